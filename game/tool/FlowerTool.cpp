/*
 * Runs flower bed editing: activation gathers the beds and gives the camera one target for each,
 * and the mouse then plants, lifts and turns items on the current bed. A pick notice from the hand
 * creates a see-through model, which update() moves to the spots under the cursor while pooled
 * markers show whether it fits. The bed list and the camera's targets share one order, so the
 * camera's index chooses the current bed. That bed's batched geometry is cleared while it is
 * edited and rebuilt when the tool leaves it. init() must come before activation, since it makes
 * the camera and the services.
 */
#include "game/tool/FlowerTool.h"

#include "game/content/Area.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileContentPlan.h"
#include "game/design/DesignRecords.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/present/Model.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/View.h"
#include "game/ui/EnvironmentActivity.h"
#include "game/ui/Interface.h"
#include "gui/Cursor.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{
/// The footprint side of an item; at least one spot.
int sideOf(const ContentTypeInfo* item)
{
    // An item that is null or has no flower bed properties counts as one spot, and a side of 0 is
    // raised to 1, so callers can use the result as a grid size.
    const FlowerbedPropTypeInfo* prop =
        item ? dynamic_cast<const FlowerbedPropTypeInfo*>(item->specificInfo.get()) : nullptr;
    return prop ? std::max(1, prop->side) : 1;
}

// False for a null item or one without flower bed properties too, so callers that branch on this
// treat such an item as a decoration.
bool isFlower(const ContentTypeInfo* item)
{
    const FlowerbedPropTypeInfo* prop =
        item ? dynamic_cast<const FlowerbedPropTypeInfo*>(item->specificInfo.get()) : nullptr;
    return prop && prop->isFlower;
}

/// Every flower and decoration of the bed shows its own look again.
void clearHighlights(FlowerBed* bed)
{
    for (FlowerSpot* spot : bed->getSpots())
        if (spot->flower && spot->flower->getHighlightMaterial())
            spot->flower->setHighlighted(false);
    for (FlowerBedDecoration* decoration : bed->getDecorations())
        if (decoration->getHighlightMaterial())
            decoration->setHighlighted(false);
}

// Compares pointers, not positions: the spot must be the bed's own object.
bool holdsSpot(const FlowerBed* bed, const FlowerSpot* spot)
{
    const std::vector<FlowerSpot*>& spots = bed->getSpots();
    return std::find(spots.begin(), spots.end(), spot) != spots.end();
}
} // namespace

// ---------------------------------------------------------------- the carried item

FlowerToolCarriedItem::~FlowerToolCarriedItem()
{
    clearModels();
}

// Both pointers are set to null after the delete, so calling this again does no harm. The angle,
// side and kind stay as they were; place() still reads the angle after the models are gone.
void FlowerToolCarriedItem::clearModels()
{
    delete mpFlower;
    mpFlower = nullptr;
    delete mpDecoration;
    mpDecoration = nullptr;
}

void FlowerToolCarriedItem::setVisible(bool visible)
{
    // mIsFlower decides which model is switched, so the pick methods set it before they call this.
    if (mIsFlower)
    {
        if (mpFlower && mpFlower->getNode())
            mpFlower->getNode()->setVisible(visible, true);
    }
    else if (mpDecoration && mpDecoration->getModel() && mpDecoration->getModel()->getRootNode())
        mpDecoration->getModel()->getRootNode()->setVisible(visible, true);
}

void FlowerToolCarriedItem::setPosition(const Ogre::Vector3& position)
{
    if (mpFlower)
        mpFlower->setPosition(position);
    if (mpDecoration)
        mpDecoration->setPosition(position);
}

// ---------------------------------------------------------------- the markers

FlowerToolHelpers::~FlowerToolHelpers()
{
    clear();
}

// Deletes the markers, unlike reset(), which keeps them for reuse. The indexes must go to 0 along
// with the pools, or the next reset() would reach into empty vectors.
void FlowerToolHelpers::clear()
{
    for (std::vector<Model*>* pool : {&mHelperEmpty, &mHelperOccupied, &mHelperPlacementOccupied, &mHelperPlacementOK})
    {
        for (Model* model : *pool)
            delete model;
        pool->clear();
    }
    mHelperEmptyIndex = mHelperOccupiedIndex = mHelperPlacementOccupiedIndex = mHelperPlacementOKIndex = 0;
}

// The first index entries of a pool are the ones in the scene. With an index of 3, models 0 to 2
// are detached and the index returns to 0, ready to be handed out again.
void FlowerToolHelpers::reset()
{
    const std::pair<std::vector<Model*>*, int*> pools[] = {{&mHelperEmpty, &mHelperEmptyIndex},
                                                           {&mHelperOccupied, &mHelperOccupiedIndex},
                                                           {&mHelperPlacementOccupied, &mHelperPlacementOccupiedIndex},
                                                           {&mHelperPlacementOK, &mHelperPlacementOKIndex}};
    for (const auto& pool : pools)
    {
        for (int i = 0; i < *pool.second; ++i)
            (*pool.first)[static_cast<size_t>(i)]->detach();
        *pool.second = 0;
    }
}

Model* FlowerToolHelpers::take(std::vector<Model*>& pool, int& index, const char* kind)
{
    if (index >= static_cast<int>(pool.size()))
    {
        // A bed with more spots than the pool holds: the pool grows by its first size again.
        const bool spotKind = &pool == &mHelperEmpty || &pool == &mHelperOccupied;
        // An empty pool starts at the fixed size for its kind, and a used-up one doubles: 8
        // markers become 16, then 32.
        const int more = pool.empty() ? (spotKind ? kSpotMarkers : kPlacementMarkers) : static_cast<int>(pool.size());
        for (int i = 0; i < more; ++i)
        {
            Model* model = FlowerBedFactory::single().createSpotMarker(kind);
            model->detach();
            // setOrientation turns just the markers that exist when it is called, so later ones
            // take the stored angle here. Empty-spot markers are left unturned in both places.
            if (&pool != &mHelperEmpty)
                model->setOrientation(Ogre::Quaternion(Ogre::Radian(mAngle), Ogre::Vector3::UNIT_Y));
            pool.push_back(model);
        }
    }
    return pool[static_cast<size_t>(index++)];
}

// Rebuilds the display from nothing on each call: a null bed just hides the markers, and a null
// footprint shows the bed without a placement preview.
void FlowerToolHelpers::update(const FlowerBed* bed, const std::vector<FlowerSpot*>* footprint, int columns, int rows)
{
    reset();
    if (!bed)
        return;
    // Each marker lies just above the ground under its spot, where the spot's flower stands: a bed
    // on a slope has ground above its own height, which would hide a marker laid flat at that height.
    auto show = [bed](Model* model, const FlowerSpot* spot) {
        model->setPosition(bed->groundPoint(spot->position) + Ogre::Vector3(0.0f, kMarkerLift, 0.0f));
        model->attachToSceneRoot();
    };
    if (footprint)
    {
        // One verdict covers the whole footprint: a single occupied spot under a 2 by 2 item gives
        // its four spots the occupied placement marker.
        const bool valid = FlowerBed::isFootprintFree(*footprint, columns, rows);
        for (const FlowerSpot* spot : *footprint)
            show(valid ? takePlacementOk() : takePlacementOccupied(), spot);
    }
    for (const FlowerSpot* spot : bed->getSpots())
    {
        // Footprint spots already have a placement marker, so each spot gets one marker. A 2 by 2
        // footprint on a bed of 20 spots leaves 16 for this loop.
        if (footprint && std::find(footprint->begin(), footprint->end(), spot) != footprint->end())
            continue;
        show(spot->isOccupied() ? takeOccupied() : takeEmpty(), spot);
    }
}

void FlowerToolHelpers::setOrientation(float angle)
{
    mAngle = angle;
    const Ogre::Quaternion turn(Ogre::Radian(angle), Ogre::Vector3::UNIT_Y);
    for (std::vector<Model*>* pool : {&mHelperPlacementOK, &mHelperPlacementOccupied, &mHelperOccupied})
        for (Model* model : *pool)
            model->setOrientation(turn);
}

// The pool indexes double as counts of the markers in the scene, so no separate count is kept. An
// unknown kind gives 0, whereas getPool falls back to the empty-spot pool.
int FlowerToolHelpers::countShown(const std::string& kind) const
{
    if (kind == "empty")
        return mHelperEmptyIndex;
    if (kind == "occupied")
        return mHelperOccupiedIndex;
    if (kind == "placementoccupied")
        return mHelperPlacementOccupiedIndex;
    if (kind == "placementok")
        return mHelperPlacementOKIndex;
    return 0;
}

const std::vector<Model*>& FlowerToolHelpers::getPool(const std::string& kind) const
{
    if (kind == "occupied")
        return mHelperOccupied;
    if (kind == "placementoccupied")
        return mHelperPlacementOccupied;
    if (kind == "placementok")
        return mHelperPlacementOK;
    return mHelperEmpty;
}

size_t FlowerToolHelpers::poolSize() const
{
    return mHelperEmpty.size() + mHelperOccupied.size() + mHelperPlacementOccupied.size() + mHelperPlacementOK.size();
}

// ---------------------------------------------------------------- the tool

FlowerTool::FlowerTool(View* view)
    : mpView(view), mpCarriedItem(new FlowerToolCarriedItem), mpHelpers(new FlowerToolHelpers)
{
    QOR_ASSERT(view);
}

FlowerTool::~FlowerTool()
{
    // The farm's bed manager may still point at the stock state inside the services, so it is
    // unhooked before the members are destroyed.
    hookStock(nullptr);
}

int FlowerTool::getType() const
{
    return TM_FLOWER;
}

void FlowerTool::init()
{
    QOR_ASSERT(getInterface());
    mpCamera.reset(new NodeViewMode(mpView));
    mpCamera->setSpeed(kCameraSpeed);
    mpCamera->setSlowDownDistance(kCameraSlowDownDistance);
    mpFlowerToolServices.reset(new FlowerToolServicesImpl(getInterface(), this));
    // Must follow the making of the services: without them hookStock would note the farm but give
    // it no stock, and a later call with the same farm would return at once.
    hookStock(getInterface()->getFarm());
}

void FlowerTool::hookStock(Farm* farm)
{
    if (mpStockFarm == farm)
        return;
    // The old farm's stock is cleared just when it is still this tool's own, so a stock set by
    // someone else stays. The old farm must still be alive here, because its bed manager is asked.
    if (mpStockFarm && mpStockFarm->getFlowerBedManager() &&
        mpStockFarm->getFlowerBedManager()->getFlowerStock() ==
            (mpFlowerToolServices ? &mpFlowerToolServices->getState() : nullptr))
        mpStockFarm->getFlowerBedManager()->setFlowerStock(nullptr);
    mpStockFarm = farm;
    if (farm && farm->getFlowerBedManager() && mpFlowerToolServices)
        farm->getFlowerBedManager()->setFlowerStock(&mpFlowerToolServices->getState());
}

// Call this while the former farm still exists, since hookStock reaches into it. The current bed
// is forgotten without a geometry rebuild.
void FlowerTool::onFarmChanged(Farm* farm)
{
    // What the farm made (its beds, its factory's models) goes with it; a lifted item has no bed to go back to.
    if (mpFlowerToolServices && hand()->isPickedItem() && !hand()->isFromCache())
        hand()->drop();
    mpCarriedItem->clearModels();
    mpHelpers->clear();
    mpCurrentFlowerBed = nullptr;
    mFlowerBeds.clear();
    hookStock(farm);
}

FlowerToolServices* FlowerTool::getServices() const
{
    QOR_ASSERT(mpFlowerToolServices);
    return mpFlowerToolServices.get();
}

PickedItemManipulator* FlowerTool::hand() const
{
    return getServices()->getPickedItemManipulator();
}

// In radians, as setOrientation takes it: a bed at 0.5 in a park turned by 0.2 gets markers at
// 0.7.
float FlowerTool::helperAngle(const FlowerBed* bed)
{
    // A park's bed is laid out in the park's frame: its grid turns with the park.
    return bed->getAngle() + bed->getYaw();
}

void FlowerTool::playCursor(const char* state)
{
    if (VelGui::Cursor* cursor = getInterface()->getCursor())
        if (cursor->hasState(state))
            cursor->playState(state);
}

// The cursor is projected at the current bed's height, so the point matches the spots on a raised
// bed. Without a cursor the result is the origin.
Ogre::Vector2 FlowerTool::cursorPoint() const
{
    VelGui::Cursor* cursor = getInterface()->getCursor();
    const float height = mpCurrentFlowerBed ? mpCurrentFlowerBed->getBedHeight() : 0.0f;
    return cursor ? cursor->getGroundPoint(height) : Ogre::Vector2::ZERO;
}

// ---------------------------------------------------------------- activation

void FlowerTool::onActivate(int forced)
{
    Interface* ui = getInterface();
    Farm* farm = ui->getFarm();
    hookStock(farm);
    if (ScenarioState* state = ui->getScenarioState())
        state->setTimeFrozen(true);
    getServices()->addPickedItemListener(this);
    ui->setPickMask(0);
    if (VelGui::Widget* panel = ui->findWidget(kPanel))
        if (!panel->isShown())
            panel->open(this, false);
    // Targets and beds are emptied together, because target i must belong to bed i.
    mpCamera->clearTargets();
    mFlowerBeds.clear();

    // The tool bar's button brings no place: the camera's ground point chooses the first bed.
    ActivateToolPlaceParam* place = dynamic_cast<ActivateToolPlaceParam*>(getActivateParam());
    const Ogre::Vector3 start =
        place ? Ogre::Vector3(place->mPosition.x, 0.0f, place->mPosition.y) : mpView->getGroundPointAtHeight(0.0f);
    collectFlowerBeds(start);
    if (mFlowerBeds.empty())
    {
        QOR::logMessage(QOR::classChannel<FlowerTool>(), "No flower bed on the open land", QOR::LL_WARNING);
        return;
    }
    mpCamera->goToFirst();
    if (place)
    {
        // Squared distances are enough to find the nearest bed: an offset of 3 and 4 compares as
        // 25, with no root needed.
        FlowerBed* pClosestFlowerBed = nullptr;
        float closest = 0.0f;
        for (FlowerBed* bed : mFlowerBeds)
        {
            const float distance = bed->getPosition().squaredDistance(place->mPosition);
            if (!pClosestFlowerBed || distance < closest)
            {
                pClosestFlowerBed = bed;
                closest = distance;
            }
        }
        QOR_ASSERT(pClosestFlowerBed);
        FlowerBed* current = nullptr;
        // Step 0 checks the bed the camera already stands at, and each later step moves on first.
        // If the nearest is the third bed along, goToNext runs twice. The bound ends the walk
        // after as many checks as there are beds.
        for (size_t step = 0; step < mFlowerBeds.size() && current != pClosestFlowerBed; ++step)
        {
            if (step > 0)
                mpCamera->goToNext();
            current = mFlowerBeds[static_cast<size_t>(mpCamera->getCurrentIndex())];
        }
    }
    mpCurrentFlowerBed = mFlowerBeds[static_cast<size_t>(mpCamera->getCurrentIndex())];
    mpHelpers->setOrientation(helperAngle(mpCurrentFlowerBed));
    mpView->setViewMode(mpCamera.get(), forced != 0);
    mpCurrentFlowerBed->clearGeometry();
    showHelpers();
    if (VelGui::Widget* environment = farm ? ui->findWidget(kEnvironmentWindow) : nullptr)
        environment->open(new EnvironmentActivity(farm), false);
}

// Adds each bed and its camera target in the same pass, which keeps the two lists in step. Areas
// are taken in the order orderAreas gives for the start point; those whose field set is missing,
// not clean or without beds are passed over.
void FlowerTool::collectFlowerBeds(const Ogre::Vector3& start)
{
    Farm* farm = getInterface()->getFarm();
    AreaManager* areas = farm ? farm->getAreaManager() : nullptr;
    FlowerBedManager* beds = farm ? farm->getFlowerBedManager() : nullptr;
    if (!areas || !beds)
        return;
    for (Area* area : NodeViewMode::orderAreas(*areas, start))
    {
        const FieldSet* fieldSet = area->getFieldSet();
        if (!fieldSet || !fieldSet->isClean() || !beds->hasFieldSet(fieldSet->getId()))
            continue;
        for (FlowerBed* bed : beds->getFlowerBed(fieldSet->getId()))
        {
            mFlowerBeds.push_back(bed);
            addCameraTarget(bed);
        }
    }
}

void FlowerTool::addCameraTarget(FlowerBed* bed)
{
    const Terrain* terrain = Terrain::singlePtr();
    const FieldSet* fieldSet = terrain ? terrain->getFieldSet(bed->getFieldSet()) : nullptr;
    QOR_ASSERT(fieldSet);
    // A camera spot placed in the field set is used if there is one; otherwise a node is made
    // above the bed.
    Ogre::SceneNode* node = fieldSet->getCameraSpot(bed->getId());
    if (!node)
    {
        // Straight down on the bed from above, the picture's top toward the field set's x axis.
        const Ogre::Quaternion frame = fieldSet->getNode()->_getDerivedOrientation();
        const Ogre::Vector2& centre = bed->getPosition();
        Ogre::SceneManager* scene = fieldSet->getNode()->getCreator();
        node = scene->getRootSceneNode()->createChildSceneNode();
        node->setPosition(Ogre::Vector3(centre.x, bed->getBedHeight() + kCameraHeight, centre.y) +
                          frame * Ogre::Vector3(-1.0f, 0.0f, 0.0f));
        // The right-hand turn applies first: pitching by -90 degrees swings the view from -Z to
        // straight down and the picture's top to -Z. The yaw of -90 degrees then brings that top
        // to +X, and frame turns it with the field set.
        node->setOrientation(frame * Ogre::Quaternion(Ogre::Degree(-90.0f), Ogre::Vector3::UNIT_Y) *
                             Ogre::Quaternion(Ogre::Degree(-90.0f), Ogre::Vector3::UNIT_X));
        // Just the nodes made here are noted, so onDeactivate destroys them and leaves the field
        // set's own camera spots alone.
        mCameraNodes.push_back(node);
    }
    // The camera looks down on the bed from above, in the strategy camera's turn and far enough to see
    // the whole bed, whatever way the spot's node is turned.
    const Ogre::Vector3 bedCentre(bed->getPosition().x, bed->getBedHeight(), bed->getPosition().y);
    // The distance grows with the bed: a squared radius of 9 gives 3 plus the margin. The max
    // keeps a negative value out of the square root, which would give NaN.
    mpCamera->addOverheadTarget(node, bedCentre, std::sqrt(std::max(bed->getRadiusSq(), 0.0f)) + kBedViewMargin);
}

void FlowerTool::onDeactivate()
{
    Interface* ui = getInterface();
    if (ScenarioState* state = ui->getScenarioState())
        state->setTimeFrozen(false);
    for (Ogre::SceneNode* node : mCameraNodes)
        node->getCreator()->destroySceneNode(node);
    mCameraNodes.clear();
    // From here on the tool no longer hears drops, so the carried models are cleared directly
    // instead of through onItemDropped.
    getServices()->removePickedItemListener(this);
    mpCarriedItem->clearModels();
    for (const char* name : {kEnvironmentWindow, kPanel})
        if (VelGui::Widget* widget = ui->findWidget(name))
            if (widget->isShown())
                widget->close();
    // A lifted item still in the hand goes back onto its bed before the bed is batched again.
    getServices()->dropPickedItem(this);
    // The current bed is kept until the hand is empty, because place() starts from it. Highlights
    // go before the rebuild, so the bed is batched with its normal look.
    if (mpCurrentFlowerBed)
    {
        clearHighlights(mpCurrentFlowerBed);
        mpHelpers->reset();
        mpCurrentFlowerBed->rebuildGeometry();
        mpCurrentFlowerBed = nullptr;
    }
    ui->clearHint();
}

// ---------------------------------------------------------------- beds

void FlowerTool::showHelpers()
{
    mpHelpers->update(mpCurrentFlowerBed, nullptr, 0, 0);
}

// Call after the camera has moved and just with a filled bed list. The bed being left is rebuilt
// before the pointer changes. The hand is not emptied, so a lifted item can outlast the switch;
// place() finds its own bed again.
void FlowerTool::switchBed()
{
    if (mpCurrentFlowerBed)
    {
        clearHighlights(mpCurrentFlowerBed);
        mpCurrentFlowerBed->rebuildGeometry();
    }
    mpCurrentFlowerBed = mFlowerBeds[static_cast<size_t>(mpCamera->getCurrentIndex())];
    mpCurrentFlowerBed->clearGeometry();
    mpHelpers->setOrientation(helperAngle(mpCurrentFlowerBed));
    showHelpers();
}

void FlowerTool::nextFlowerBed()
{
    if (mFlowerBeds.empty())
        return;
    mpCamera->goToNext();
    switchBed();
}

void FlowerTool::previousFlowerBed()
{
    if (mFlowerBeds.empty())
        return;
    mpCamera->goToPrevious();
    switchBed();
}

// ---------------------------------------------------------------- the hand

void FlowerTool::onItemDropped()
{
    mpCarriedItem->clearModels();
}

// The listener call that gives the hand its model, for packs and lifted items alike.
void FlowerTool::onItemPicked(const ContentTypeInfo* item, bool)
{
    if (isFlower(item))
        createCarriedFlower(item);
    else
        createCarriedDecoration(item);
}

void FlowerTool::createCarriedFlower(const ContentTypeInfo* item)
{
    mpCarriedItem->clearModels();
    Flower* flower = FlowerBedFactory::single().createFlower(item->name);
    // The carried flower appears fully grown at once, while a planted one is given phase 1 as a
    // target to reach.
    flower->setPhase(1.0f);
    flower->makeTransparent();
    mpCarriedItem->mpFlower = flower;
    mpCarriedItem->mSide = sideOf(item);
    mpCarriedItem->mIsFlower = true;
    // Hidden until update() finds spots under the cursor, so the model does not flash at a place
    // it was never put.
    mpCarriedItem->setVisible(false);
}

void FlowerTool::createCarriedDecoration(const ContentTypeInfo* item)
{
    mpCarriedItem->clearModels();
    // A new decoration starts unturned. Lifting one from a bed therefore has to restore its angle
    // after the pick.
    mpCarriedItem->mAngle = 0.0f;
    FlowerBedDecoration* decoration = FlowerBedFactory::single().createDecoration(item->name);
    decoration->makeTransparent();
    mpCarriedItem->mpDecoration = decoration;
    mpCarriedItem->mSide = sideOf(item);
    mpCarriedItem->mIsFlower = false;
    mpCarriedItem->setVisible(false);
}

void FlowerTool::place(const ContentTypeInfo* item, const std::vector<FlowerSpot*>& spots)
{
    // The item goes back onto the bed it was lifted from, which need not be the one looked at now.
    FlowerBed* bed = mpCurrentFlowerBed;
    // The first spot is enough to find the bed, as a footprint comes from a single bed. If no bed
    // in the list holds it, the current one stays chosen.
    if (!spots.empty() && bed && !holdsSpot(bed, spots.front()))
        for (FlowerBed* other : mFlowerBeds)
            if (holdsSpot(other, spots.front()))
                bed = other;
    QOR_ASSERT(bed);
    QOR_ASSERT(item && !spots.empty());
    if (isFlower(item))
    {
        if (Flower* flower = bed->plantFlower(item->name, spots.front()))
            flower->setTargetPhase(1.0f);
    }
    else
        bed->placeDecoration(item->name, spots, mpCarriedItem->mAngle);
}

// ---------------------------------------------------------------- input

bool FlowerTool::onKeyPressed(int key)
{
    if (key != OIS::KC_ESCAPE)
        return false;
    switchToManagerTool();
    return true;
}

// Clears the last highlight before setting a new one, so at most one item is lit. With something
// in the hand nothing is lit, and just the cursor changes.
void FlowerTool::onMouseMoved(const OIS::MouseState&)
{
    Interface* ui = getInterface();
    if (ui->isMouseOverGui() || !mpCurrentFlowerBed)
        return;
    clearHighlights(mpCurrentFlowerBed);
    FlowerSpot* spot = mpCurrentFlowerBed->findNearestSpot(cursorPoint(), true);
    if (!spot)
        playCursor("idle");
    else if (hand()->isPickedItem())
        playCursor("picking");
    else if (spot->flower)
    {
        spot->flower->setHighlighted(true);
        playCursor("picking");
    }
    else if (spot->decoration)
    {
        spot->decoration->setHighlighted(true);
        playCursor("picking");
    }
    else
        playCursor("idle");
}

void FlowerTool::onMousePressed(int button)
{
    if (button == OIS::MB_Right)
    {
        // The angle adds up without wrapping and is kept even when no decoration is carried;
        // picking a decoration resets it.
        mpCarriedItem->mAngle += Ogre::Degree(kTurnDegrees).valueRadians();
        if (mpCarriedItem->mpDecoration)
            mpCarriedItem->mpDecoration->setAngle(mpCarriedItem->mAngle);
    }
    else if (button == OIS::MB_Left && mpCurrentFlowerBed)
        handleLeftClick(cursorPoint());
}

// With a full hand this plants or places the item; with an empty one it lifts what stands on the
// clicked spot. A footprint that is not free leaves the hand and the bed as they are.
void FlowerTool::handleLeftClick(const Ogre::Vector2& point)
{
    FlowerBed* bed = mpCurrentFlowerBed;
    if (!bed)
        return;
    std::vector<FlowerSpot*> spots;
    if (hand()->isPickedItem())
    {
        const int side = std::max(1, mpCarriedItem->mSide);
        bed->getFootprintSpots(point, spots, side, side);
        // Passing this check must mean there is at least one spot, since the first one is read
        // below.
        if (!FlowerBed::isFootprintFree(spots, side, side))
            return;
        const ContentTypeInfo* item = hand()->getItem();
        if (isFlower(item))
        {
            // A flower is planted at the first spot of its footprint, whereas a decoration is
            // given the whole list.
            if (Flower* flower = bed->plantFlower(item->name, spots.front()))
                flower->setTargetPhase(1.0f);
        }
        else
            bed->placeDecoration(item->name, spots, mpCarriedItem->mAngle);
        // The item is used up after it stands on the bed, because the item pointer came from the
        // hand.
        hand()->useItem();
        showHelpers();
        return;
    }
    bed->getFootprintSpots(point, spots, 1, 1);
    if (spots.empty())
        return;
    FlowerSpot* spot = spots.front();
    if (spot->flower && spot->flower->getContentInfo())
    {
        // The pick comes before the removal, as the item's record is read through the flower that
        // removeFlower takes away.
        hand()->pickFromGround(spot->flower->getContentInfo(), spots);
        bed->removeFlower(spot);
    }
    else if (spot->decoration && spot->decoration->getContentInfo())
    {
        FlowerBedDecoration* decoration = spot->decoration;
        // Item and angle are read before the removal, after which the decoration is no longer
        // touched. Here the removal has to come first, because it supplies the freed spots that
        // the hand needs to put the item back.
        const ContentTypeInfo* item = decoration->getContentInfo();
        const float angle = decoration->getAngle();
        std::vector<FlowerSpot*> freed;
        bed->removeDecoration(decoration, freed);
        hand()->pickFromGround(item, freed);
        // The pick made a new carried decoration at angle 0: it takes the one it was lifted at.
        mpCarriedItem->mAngle = angle;
        if (mpCarriedItem->mpDecoration)
            mpCarriedItem->mpDecoration->setAngle(angle);
    }
    else
        return;
    showHelpers();
}

// Runs the preview each frame while a model is carried; otherwise the markers stay as the last
// action left them.
void FlowerTool::update(float)
{
    if (!mpCarriedItem->hasModel() || !mpCurrentFlowerBed)
        return;
    if (getInterface()->isMouseOverGui())
    {
        mpCarriedItem->setVisible(false);
        // Over the interface a click would not aim at the bed, so the placement markers give way
        // to the plain ones.
        showHelpers();
        return;
    }
    const int side = std::max(1, mpCarriedItem->mSide);
    std::vector<FlowerSpot*> spots;
    mpCurrentFlowerBed->getFootprintSpots(cursorPoint(), spots, side, side);
    if (spots.empty())
    {
        mpCarriedItem->setVisible(false);
        return;
    }
    mpHelpers->update(mpCurrentFlowerBed, &spots, side, side);
    // The model sits in the middle of its footprint: spots at x 0 and 1 put it at 0.5.
    const Ogre::Vector2 centre = FlowerBed::averagePosition(spots);
    mpCarriedItem->setPosition(Ogre::Vector3(centre.x, mpCurrentFlowerBed->getBedHeight(), centre.y));
    mpCarriedItem->setVisible(true);
}

} // namespace Game
