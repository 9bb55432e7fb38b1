/*
 * Lets the player lay out land use on one area at a time: it proposes tiles under the cursor,
 * collects them while the button is held, and charges for and creates the plans on release. It
 * also resizes corrals by their arrows and passes clicks on contents, flower beds and workers to
 * other windows or tools. Mouse input goes through one state, which is idle, drawing or resizing;
 * press sets it and release ends it. The node camera supplies the area order, and mAreas runs
 * parallel to its targets. What activation changes in the farm, the view and the interface,
 * deactivation takes back.
 */
#include "game/tool/PlanTool.h"

#include "game/animal/Ghosts.h"
#include "game/building/Building.h"
#include "game/content/AnimalHome.h"
#include "game/content/Area.h"
#include "game/content/TileConstructionIcon.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/OgreUtils.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"
#include "game/terrain/Environment.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TilePlanIcon.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ResizeArrowManager.h"
#include "game/tool/View.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/EnvironmentActivity.h"
#include "game/ui/Interface.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "gui/Cursor.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreEntity.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace Game
{

namespace
{
/// The plan panel's reasons for refusing a plan, as language keys.
const char* const kRefusedTaken = "plan/refused/taken";
// A prefix, not a whole key: findRefusal appends the name of the content type.
const char* const kRefusedShape = "plan/refused/shape/";
const char* const kRefusedCutOff = "plan/cutoff";
const char* const kRefusedCash = "plan/refused/cash";

bool containsTile(const std::vector<Tile*>& tiles, const Tile* tile)
{
    return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

/// The tile shows the type's construction icon unless it shows a plan's.
void showTypeIcon(Tile* tile, TileContentType type)
{
    // The kind is compared first because hover comes here while the mouse moves, and a new
    // construction entity is needed only when the icon shows another type.
    TilePlanIcon* icon = tile->getPlanIcon();
    if (!tile->getPlan() && icon->getKind() != type && type != TC_CLEAR)
        icon->setIcon(TileContentServices::single().createConstructionEntity(type), type);
}
} // namespace

PlanTool::PlanTool(View* view) : mpView(view), mpDisabledContent(std::make_shared<DisabledContent>())
{
    QOR_ASSERT(view);
}

PlanTool::~PlanTool()
{
    // The arrows are made at the first activation, so they may still be missing here; they are
    // taken down only if the tool is destroyed while they are active.
    if (mpArrows && !mpArrows->isDeactivated())
        mpArrows->deactivate(getInterface());
}

int PlanTool::getType() const
{
    return TM_PLAN;
}

// Has to run before onActivate, which uses the node camera without asking whether it exists.
void PlanTool::init()
{
    mpNodeCamera.reset(new NodeViewMode(mpView));
    mpNodeCamera->setSpeed(kCameraSpeed);
    mpNodeCamera->setSlowDownDistance(kCameraSlowDownDistance);
}

bool PlanTool::addListener(PlanToolListener* pListenerTemplate)
{
    // The walk list follows the base list, so a listener the base refuses is not told anything.
    if (!ListenerManager<PlanToolListener>::addListener(pListenerTemplate))
        return false;
    mWalk.add(pListenerTemplate);
    return true;
}

bool PlanTool::removeListener(PlanToolListener* pListenerTemplate)
{
    if (!ListenerManager<PlanToolListener>::removeListener(pListenerTemplate))
        return false;
    mWalk.remove(pListenerTemplate);
    return true;
}

// ---------------------------------------------------------------- rules

int PlanTool::neighbourForAngle(float degrees)
{
    // Each quarter includes its lower bound and leaves out its upper one: -45 gives 0, 45 gives 1,
    // -135 gives 3. What is left, from 135 up and below -135, is the quarter behind and gives 2.
    if (degrees >= -45.0f && degrees < 45.0f)
        return 0;
    if (degrees >= 45.0f && degrees < 135.0f)
        return 1;
    if (degrees >= -135.0f && degrees < -45.0f)
        return 3;
    return 2;
}

// Proposes the tiles a click would start with: the hovered tile alone for a type planned tile by
// tile, otherwise that tile and a neighbour on the cursor's side. Whether the proposal may be put
// is left to the caller.
PlanTileSet PlanTool::makeCandidate(Tile* hovered, const Ogre::Vector3& cursorGround, TileContentType type)
{
    std::vector<Tile*> tiles{hovered};
    if (!TileContentPlan::isPerTileType(type))
    {
        const Ogre::Vector3 centre = hovered->getNode()->_getDerivedPosition();
        const Ogre::Vector3 toCursor = cursorGround - centre;
        // The angle is measured from the tile's own x axis, so the quarters turn with the tile's
        // field set.
        const Ogre::Vector3 xAxis = hovered->getNode()->_getDerivedOrientation() * Ogre::Vector3::UNIT_X;
        const float degrees =
            OgreUtils::angleBetween(Ogre::Vector2(toCursor.x, toCursor.z), Ogre::Vector2(xAxis.x, xAxis.z), true)
                .valueDegrees();
        Tile* second = hovered->getNeighbour(neighbourForAngle(degrees));
        // When the neighbour on the cursor's side is missing or planned, the first unplanned one
        // in the order 0 to 3 is taken. If there is none, the candidate stays at one tile, which
        // hover reads as a refusal for these types.
        if (!second || second->getPlan())
        {
            second = nullptr;
            for (int direction = 0; direction < 4 && !second; ++direction)
            {
                Tile* neighbour = hovered->getNeighbour(direction);
                if (neighbour && !neighbour->getPlan() && neighbour != hovered)
                    second = neighbour;
            }
        }
        if (second)
            tiles.push_back(second);
    }
    return PlanTileSet(type, tiles);
}

// The plans don't exist yet, so the pointer is null and the number tells them apart. Three tiles
// of a per-tile type get 1, 2 and 3, as three plans; three tiles of a corral all get 1, as a
// single one.
std::vector<TilePlanChange> PlanTool::newPlanChanges(const PlanTileSet& plan)
{
    const bool perTile = TileContentPlan::isPerTileType(plan.getType());
    std::vector<TilePlanChange> changes;
    int number = 1;
    for (Tile* tile : plan.getTiles())
        changes.push_back(TilePlanChange{tile, RoadPlan{nullptr, perTile ? number++ : 1}});
    return changes;
}

int PlanTool::resizeCharge(int rowTiles, bool grow)
{
    // The sign carries the direction of the money: at a tile price of 10, growing by three tiles
    // gives 30 and shrinking by three gives -30, a refund when passed to spendCash.
    return (grow ? 1 : -1) * rowTiles * PlanTileSet::getTilePrice(TC_CORRAL);
}

// ---------------------------------------------------------------- farm access

TileContentManager* PlanTool::contents() const
{
    Farm* farm = getInterface()->getFarm();
    return farm ? farm->getTileContentManager() : nullptr;
}

ScenarioState* PlanTool::scenarioState() const
{
    return getInterface()->getScenarioState();
}

void PlanTool::playCursor(const char* state)
{
    if (VelGui::Cursor* cursor = getInterface()->getCursor())
        if (cursor->hasState(state))
            cursor->playState(state);
}

Tile* PlanTool::pickTile() const
{
    Terrain* terrain = Terrain::singlePtr();
    return terrain ? terrain->pickTile(getInterface()->getMouseRay()) : nullptr;
}

// The plan hit by the mouse ray comes first, and the tile's own plan counts only if the ray hits
// none. The result can therefore belong to another tile than the one given, or exist when the tile
// is null.
TileContentPlan* PlanTool::pickPlan(Tile* tile) const
{
    TileContentManager* manager = contents();
    TileContentPlan* plan = manager ? manager->pickPlan(getInterface()->getMouseRay()) : nullptr;
    if (!plan && tile)
        plan = tile->getPlan();
    return plan;
}

bool PlanTool::cutsOff(const std::vector<TilePlanChange>& changes) const
{
    Farm* farm = getInterface()->getFarm();
    Terrain* terrain = Terrain::singlePtr();
    const Building* house = farm ? farm->getBuilding() : nullptr;
    const Ogre::SceneNode* lineup = house ? house->getLineupNode() : nullptr;
    // Without a change, a terrain, a house with a line-up node or a field set there is nothing to
    // test, and the change counts as harmless. The field set is taken from the first change, so
    // the changes must lie in one field set.
    if (changes.empty() || !terrain || !lineup || !changes.front().tile->getFieldSet())
        return false;
    // The family and the hands set off from the line-up by the house.
    const Ogre::Vector3 from = lineup->_getDerivedPosition();
    const FieldSet* fieldSet = changes.front().tile->getFieldSet();
    return !fieldSet->findCutOffTiles(changes, terrain->getNavGraph(), Ogre::Vector2(from.x, from.z)).empty();
}

bool PlanTool::isInCurrentArea(const Tile* tile) const
{
    // An area whose field set isn't clean yet accepts no planning, even while the camera stands
    // over it.
    return tile && mpCurrentArea && tile->getFieldSet() && tile->getFieldSet()->isClean() &&
           tile->getFieldSet() == mpCurrentArea->getFieldSet();
}

Ogre::Vector3 PlanTool::cursorGroundPoint(float height) const
{
    const Ogre::Ray& ray = getInterface()->getMouseRay();
    const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, height));
    // A ray that doesn't reach the plane, for instance a level one, gives its own origin, so
    // callers always get a point.
    return hit.first ? ray.getPoint(hit.second) : ray.getOrigin();
}

// ---------------------------------------------------------------- activation

void PlanTool::onActivate(int forced)
{
    Interface* ui = getInterface();
    Farm* farm = ui->getFarm();
    // The tool listens before goToFirst below, so it also passes on the start of the first glide.
    mpNodeCamera->addListener(this);
    if (TileContentManager* manager = contents())
        manager->setContentsVisible(false);
    setPlanType(TC_CLEAR);
    if (ScenarioState* state = scenarioState())
        state->setTimeFrozen(true);
    ui->setPickMask(kPickMask);
    if (farm && farm->getEnvironment())
        farm->getEnvironment()->pauseWeather(false);
    // The pointers from an earlier activation are only dropped: their plans and tiles are not
    // asked to redraw.
    clearHover(false);
    mpHoveredTile = nullptr;
    mState = ST_IDLE;
    playCursor("idle");

    if (!mpArrows)
        mpArrows.reset(new ResizeArrowManager);
    mpArrows->activate(ui);
    // The ghosts are made from mCorralPlans, so the list has to be rebuilt first.
    rebuildCorralPlans();
    showCorralGhosts();

    if (VelGui::Widget* panel = ui->findWidget(kPanel))
        if (!panel->isShown())
            panel->open(this, false);
    TileConstructionIcon::setIconsVisible(true);
    if (VelGui::Widget* environment = farm ? ui->findWidget(kEnvironmentWindow) : nullptr)
        environment->open(new EnvironmentActivity(farm), false);
    rebuildProductIcons();
    // A bare interface of the tests may have no catalog.
    mpCatalog = dynamic_cast<CatalogWidget*>(ui->findWidget(kCatalogWindow));
    if (mpCatalog)
        mpCatalog->addCatalogListener(this);

    // Emptied first, so that without an area manager the tool has no current area and
    // isInCurrentArea refuses each tile.
    mAreas.clear();
    mpCurrentArea = nullptr;
    if (farm && farm->getAreaManager())
        mAreas = mpNodeCamera->setAreaTargets(*farm->getAreaManager(), mpView->getGroundPointAtHeight(0.0f));
    if (!mAreas.empty())
    {
        mpCurrentArea = mAreas.front();
        // The first target is chosen before the view gets this mode: without a target the node
        // camera would hold its pose when activated.
        mpNodeCamera->goToFirst();
        mpView->setViewMode(mpNodeCamera.get(), forced != 0);
        setPlanningLook(true, mpCurrentArea);
    }
    ui->hideTalkBubbles();
}

void PlanTool::onDeactivate()
{
    // Gives back what onActivate took: visible contents, weather, running time, road markers, job
    // icons and the windows it opened. A plan still being drawn is dropped without charge.
    Interface* ui = getInterface();
    Farm* farm = ui->getFarm();
    mpNodeCamera->removeListener(this);
    if (TileContentManager* manager = contents())
        manager->setContentsVisible(true);
    if (farm && farm->getEnvironment())
        farm->getEnvironment()->pauseWeather(true);
    if (farm && GhostManager::singlePtr())
        GhostManager::single().clearGhosts();
    if (ScenarioState* state = scenarioState())
        state->setTimeFrozen(false);
    mpArrows->deactivate(ui);
    // Comes while mpCurrentArea still names the area whose icons are showing, so that they can be
    // hidden.
    if (mpCurrentArea)
        setPlanningLook(false, mpCurrentArea);
    if (Terrain* terrain = Terrain::singlePtr())
        terrain->refreshRoads();
    // The icons are restored before the plan is emptied, since its tiles are needed to find them.
    mNewPlan.restoreIcons();
    mNewPlan.clear();
    mCandidate.clear();
    mPreviousCandidate.clear();
    mResizeRow.clear();
    mShuttingOff = false;
    mRefusal.clear();
    mpClickedEntity = nullptr;
    mState = ST_IDLE;
    // A panel that is already shut isn't closed a second time, which matters when its closing is
    // what ended the tool.
    if (VelGui::Widget* panel = ui->findWidget(kPanel))
        if (panel->isShown())
            panel->close();
    TileConstructionIcon::setIconsVisible(false);
    clearHover(false);
    if (VelGui::Widget* environment = ui->findWidget(kEnvironmentWindow))
        if (environment->isShown())
            environment->close();
    mProductIcons.clear();
    if (mpCatalog)
        mpCatalog->removeCatalogListener(this);
    mpCatalog = nullptr;
    ui->closeInfoWindows();
}

// Switches between the planning view and the normal one. Road markers, job icons and product icons
// are switched as a whole, and only the plan icons belong to the area given; a null area leaves
// those alone.
void PlanTool::setPlanningLook(bool on, Area* area)
{
    if (Terrain* terrain = Terrain::singlePtr())
        terrain->showRoadMarkers(!on);
    Farm* farm = getInterface()->getFarm();
    if (farm && farm->getWorkManager())
        farm->getWorkManager()->setJobIconsVisible(!on);
    if (FieldSet* fieldSet = area ? area->getFieldSet() : nullptr)
        for (Tile* tile : fieldSet->getTiles())
        {
            // The icon is brought up to date before it is shown, and the icon of a wild tile stays
            // hidden in either look.
            Tile::updatePlanIcon(tile);
            tile->getPlanIcon()->getNode()->setVisible(on && tile->getContentType() != TC_WILD);
        }
    mProductIcons.setVisible(on);
}

// The list serves the resize arrows and the ghosts. It is a copy of the manager's pointers, so it
// has to be rebuilt when plans are put or cleared.
void PlanTool::rebuildCorralPlans()
{
    mCorralPlans.clear();
    if (TileContentManager* manager = contents())
        for (TileContentPlan* plan : manager->getPlans())
            if (plan->getType() == TC_CORRAL)
                mCorralPlans.push_back(plan);
}

void PlanTool::showCorralGhosts()
{
    if (!GhostManager::singlePtr())
        return;
    for (TileContentPlan* plan : mCorralPlans)
    {
        // Each plan in the list is a corral, and its content must be an animal home. Ghosts are
        // shown for a working one that holds animals; the tile count sets how many animals of the
        // species are the maximum.
        AnimalHome* pAnimalHome = dynamic_cast<AnimalHome*>(plan->getContent());
        QOR_ASSERT(pAnimalHome);
        if (!plan->getContent()->isOperational() || !pAnimalHome->hasAnimals())
            continue;
        std::string species;
        if (pAnimalHome->getSpeciesName(species))
            GhostManager::single().updateGhosts(plan, species,
                                                GetMaxAnimals(species, static_cast<int>(plan->getTiles().size())));
    }
}

void PlanTool::rebuildProductIcons()
{
    // The icons are made anew from nothing, so a repeated call leaves no second icon on a plan.
    mProductIcons.clear();
    TileContentManager* manager = contents();
    if (!manager)
        return;
    Ogre::ResourceGroupManager& resources = Ogre::ResourceGroupManager::getSingleton();
    for (TileContentPlan* plan : manager->getPlans())
    {
        TileContent* content = plan->getContent();
        const ContentTypeInfo* item =
            content && content->getProperties() ? content->getProperties()->getItem() : nullptr;
        if (!item || !content->hasProductIcon())
            continue;
        const std::string mesh = TileContentCommon::getIconMeshName(item);
        // A missing model costs this plan its icon and a warning in the log; the other plans still
        // get theirs.
        if (!resources.resourceExistsInAnyGroup(mesh))
        {
            QOR::logMessage(QOR::classChannel<PlanTool>(), "No product icon model " + mesh, QOR::LL_WARNING);
            continue;
        }
        mProductIcons.add(plan, new ProductIcon(plan, mesh.c_str(), TileContentCommon::getIconMaterialName(item)));
    }
}

// ---------------------------------------------------------------- the catalog

void PlanTool::onCatalogItemBought(const ContentTypeInfo* item, int amount)
{
    (void)item;
    (void)amount;
    // The item and the amount are not used: ghosts and product icons are renewed for the whole
    // farm after each purchase.
    showCorralGhosts();
    rebuildProductIcons();
}

void PlanTool::onCatalogClosed()
{
    // The catalog is closed while an area is being planned, so there has to be a current one.
    QOR_ASSERT(mpCurrentArea);
    rebuildProductIcons();
    setPlanningLook(true, mpCurrentArea);
    Interface* ui = getInterface();
    // The arrows forget their corral and are started again, so nothing they held from before the
    // catalog remains in use.
    mpArrows->forgetCurrentPlan();
    mpArrows->deactivate(ui);
    mpArrows->activate(ui);
}

void PlanTool::onCatalogContentCleared()
{
    // The highlighted plan may be the one just cleared, so the hover is dropped without calling it
    // to restore its icons.
    clearHover(false);
    rebuildProductIcons();
    rebuildCorralPlans();
    if (GhostManager::singlePtr())
        GhostManager::single().clearGhosts();
}

// ---------------------------------------------------------------- areas and camera

void PlanTool::goToArea(bool next)
{
    // With a single area there is nowhere to go, and the look needn't be changed.
    if (mAreas.size() < 2)
        return;
    Area* old = mpCurrentArea;
    if (next)
        mpNodeCamera->goToNext();
    else
        mpNodeCamera->goToPrevious();
    // The camera has already moved its index and told of the start, so onCameraTravelStarted still
    // comes with the old area as the current one. The index fits because setAreaTargets returned
    // the areas in target order.
    mpCurrentArea = mAreas[static_cast<size_t>(mpNodeCamera->getCurrentIndex()) % mAreas.size()];
    clearHover(true);
    // The old area is switched off before the new one is switched on. The markers and job icons
    // are shared by both, so in the other order the last call would leave the planning look off.
    if (old)
        setPlanningLook(false, old);
    setPlanningLook(true, mpCurrentArea);
}

void PlanTool::nextArea()
{
    goToArea(true);
}

void PlanTool::previousArea()
{
    goToArea(false);
}

int PlanTool::getAreaContentLimit(int type) const
{
    return mpCurrentArea ? mpCurrentArea->getTileContentLimit(type) : 0;
}

void PlanTool::onTravelStarted()
{
    tell([](PlanToolListener* listener) { listener->onCameraTravelStarted(); });
}

void PlanTool::onTravelFinished()
{
    tell([](PlanToolListener* listener) { listener->onCameraArrived(); });
}

void PlanTool::onTravelHalfway()
{
    // By now mpCurrentArea is the area being flown to, so the panel changes to its state while the
    // camera is still moving. No area, no field set or one that isn't clean counts as locked.
    const bool locked = !mpCurrentArea || !mpCurrentArea->getFieldSet() || !mpCurrentArea->getFieldSet()->isClean();
    const bool expandable = mpCurrentArea && mpCurrentArea->isExpandable();
    tell([locked, expandable](PlanToolListener* listener) { listener->onQualityShown(locked, expandable); });
    tell([](PlanToolListener* listener) { listener->onCameraHalfway(); });
}

bool PlanTool::isContentDisabled(int type, bool showDialog)
{
    Farm* farm = getInterface()->getFarm();
    TileContentManager* manager = contents();
    // Both the scenario and the content manager must allow the type; without a farm or a manager
    // it counts as disabled.
    const bool enabled = farm && manager &&
                         farm->getScenario().isContentTypePermitted(static_cast<TileContentType>(type)) &&
                         manager->isTypeUnlocked(type);
    if (!enabled && showDialog)
        if (UIActivityFactory* windows = getInterface()->getUIActivityFactory())
            windows->openDialog(0, TextUtils::translate("dialog/content_disabled"), mpDisabledContent.get());
    return !enabled;
}

// ---------------------------------------------------------------- hover

void PlanTool::clearHover(bool restoreIcons)
{
    // Restoring needs the highlight and the previous candidate, so it comes before they are reset.
    // Callers pass false where the icons are dealt with elsewhere or the plans may be gone.
    if (restoreIcons)
    {
        if (mpHighlightPlan)
            mpHighlightPlan->restoreIcons();
        if (mpHighlightTile)
            Tile::updatePlanIcon(mpHighlightTile);
        for (Tile* tile : mPreviousCandidate.getTiles())
            Tile::updatePlanIcon(tile);
    }
    mpHighlightPlan = nullptr;
    mpHighlightTile = nullptr;
    mCandidate.clear();
    mPreviousCandidate.clear();
}

void PlanTool::hover()
{
    if (getInterface()->isMouseOverGui())
        return;
    Tile* tile = pickTile();
    // Over a tile of another area the present highlight stays as it is. No tile at all goes on,
    // and so clears it.
    if (tile && !isInCurrentArea(tile))
        return;
    mpHoveredTile = tile;
    TileContentPlan* plan = pickPlan(tile);
    const TileContentType type = mNewPlan.getType();
    // Over an existing plan, off the land or with no type chosen, nothing new can be proposed.
    if (plan || !tile || type == TC_CLEAR)
    {
        mCandidate.clear();
        mCandidate.setValid(false);
    }
    else
    {
        mCandidate = makeCandidate(tile, cursorGroundPoint(tile->getNode()->_getDerivedPosition().y), type);
        // A lone tile of a type that needs more found no free neighbour; it shows the type's icon
        // in mode 1, the one used here for refusals, as mode 4 is for acceptance.
        if (mCandidate.getSize() == 1 && !TileContentPlan::isPerTileType(type))
        {
            showTypeIcon(tile, type);
            tile->getPlanIcon()->setMode(1);
        }
    }
    const bool acceptable = mCandidate.isAcceptable();
    mCandidate.setValid(acceptable);
    const bool unchanged = acceptable && !PlanTileSet::differs(mCandidate, mPreviousCandidate);

    TileContentPlan* highlightPlan = plan && plan->getType() != TC_WILD ? plan : nullptr;
    Tile* highlightTile = nullptr;
    // A plan under the cursor takes the highlight. Otherwise it goes to the hovered tile, when
    // that is the whole candidate or when the candidate is refused; an acceptable candidate of
    // several tiles is drawn below instead.
    if (!highlightPlan && (mCandidate.getSize() == 1 || (mCandidate.getSize() > 0 && !acceptable)))
        highlightTile = mCandidate.getTiles().front();
    // The old highlight is restored before the new one is drawn, so tiles that are in both end
    // with the new mode.
    if (highlightPlan != mpHighlightPlan && mpHighlightPlan)
        mpHighlightPlan->restoreIcons();
    if (highlightTile != mpHighlightTile && mpHighlightTile)
        Tile::updatePlanIcon(mpHighlightTile);
    mpHighlightPlan = highlightPlan;
    mpHighlightTile = highlightTile;
    if (mpHighlightPlan)
        for (Tile* planned : mpHighlightPlan->getTiles())
            planned->getPlanIcon()->setMode(4);
    if (mpHighlightTile)
    {
        showTypeIcon(mpHighlightTile, type);
        mpHighlightTile->getPlanIcon()->setMode(acceptable ? 4 : 1);
    }
    if (!unchanged)
    {
        // Moving from the candidate A, B to B, C redraws just A; B is left alone and is set again
        // with C below.
        for (Tile* previous : mPreviousCandidate.getTiles())
            if (previous != mpHighlightTile && !containsTile(mCandidate.getTiles(), previous))
                Tile::updatePlanIcon(previous);
        if (acceptable)
            for (Tile* candidate : mCandidate.getTiles())
            {
                showTypeIcon(candidate, type);
                candidate->getPlanIcon()->setMode(4);
            }
    }
    // A refused candidate is emptied, because a press takes its tiles as the start of the new
    // plan.
    if (!acceptable)
        mCandidate.clear();
    mPreviousCandidate = mCandidate;
}

// ---------------------------------------------------------------- drawing

void PlanTool::drawTo()
{
    Tile* tile = pickTile();
    if (!tile || !isInCurrentArea(tile) || mNewPlan.getType() == TC_CLEAR)
        return;
    // A plan stays in the field set it was begun in; cutsOff depends on this, as it looks at the
    // first tile's field set.
    if (!mNewPlan.getTiles().empty() &&
        tile->getFieldSet()->getNode() != mNewPlan.getTiles().front()->getFieldSet()->getNode())
        return;
    if (tile->getContentType() == TC_WILD || containsTile(mNewPlan.getTiles(), tile))
        return;
    // The plan may have been marked invalid at an earlier tile. It is judged afresh after each
    // one, so drawing on can make a refused shape valid.
    mNewPlan.setValid(true);
    mNewPlan.addTile(tile);
    // A corral takes in the tiles missing from its rectangle, so the plan can grow by more than
    // the tile just reached; the other types keep the tiles drawn.
    if (mNewPlan.getType() == TC_CORRAL)
        mNewPlan.fillToRectangle();
    refuseUnacceptablePlan();
    tell([this](PlanToolListener* listener) { listener->onPlanChanged(&mNewPlan); });
}

void PlanTool::refuseUnacceptablePlan()
{
    const bool acceptable = mNewPlan.isAcceptable();
    // The route test runs only for a plan that is acceptable so far. One that passes both has no
    // refusal yet, even if the cash falls short: finishPlan asks for that.
    mShuttingOff = acceptable && cutsOff(newPlanChanges(mNewPlan));
    mRefusal = acceptable && !mShuttingOff ? std::string() : findRefusal(mNewPlan);
    if (acceptable && !mShuttingOff)
        return;
    mNewPlan.setValid(false);
    mNewPlan.setIconMode(1);
}

// Gives the first reason that applies, in the order taken, shape, cut off, cash; an empty string
// means none. A plan on taken tiles that also costs too much is therefore reported as taken.
// Without a scenario state the cash counts as 0.
std::string PlanTool::findRefusal(const PlanTileSet& plan) const
{
    if (plan.getTiles().empty() || plan.getType() == TC_CLEAR)
        return std::string();
    if (!TileContentPlan::areTilesFree(plan.getTiles()))
        return kRefusedTaken;
    if (!TileContentPlan::isPerTileType(plan.getType()) &&
        !TileContentPlan::isValidShape(plan.getTiles(), plan.getType()))
        return kRefusedShape + GameEnums::tileContentTypeName(plan.getType());
    if (cutsOff(newPlanChanges(plan)))
        return kRefusedCutOff;
    const ScenarioState* state = scenarioState();
    if (!isAffordable(plan.getPrice(), state ? state->getCash() : 0))
        return kRefusedCash;
    return std::string();
}

void PlanTool::finishPlan()
{
    // A release with no tile drawn skips to the clean-up: nothing is charged, and onPlanCancelled
    // isn't told.
    if (mNewPlan.getSize() > 0)
    {
        const int price = mNewPlan.getPrice();
        ScenarioState* state = scenarioState();
        const bool affordable = isAffordable(price, state ? state->getCash() : 0);
        // The tests are repeated at the release, now with the cash, which drawing doesn't check
        // for an otherwise good plan.
        const bool put = mNewPlan.isAcceptable() && affordable && !cutsOff(newPlanChanges(mNewPlan));
        // The reason stays for the panel once the plan is dropped: a quick click shows nothing else.
        mRefusal = put ? std::string() : findRefusal(mNewPlan);
        if (put)
            putPlan();
        else
        {
            mNewPlan.restoreIcons();
            tell([](PlanToolListener* listener) { listener->onPlanCancelled(); });
        }
    }
    // Emptied before onPlanChanged, so the listeners see that no plan is left, while mRefusal
    // still holds the reason.
    mNewPlan.clear();
    mCandidate.clear();
    mShuttingOff = false;
    tell([this](PlanToolListener* listener) { listener->onPlanChanged(&mNewPlan); });
    clearHover(false);
    mState = ST_IDLE;
}

// Expects a plan that finishPlan has found acceptable and affordable, and doesn't test it again.
// Its tiles must still be there, since finishPlan clears the plan afterwards.
void PlanTool::putPlan()
{
    if (ScenarioState* state = scenarioState())
        state->spendCash(mNewPlan.getPrice(), ScenarioState::OK_INVESTMENT);
    TileContentManager* manager = contents();
    QOR_ASSERT(manager);
    manager->createPlans(mNewPlan.getTiles(), mNewPlan.getType(), nullptr, false);
    // Each new plan gets its product icon with the others.
    rebuildProductIcons();
    // The arrows work from this list, so a corral just put can be resized at once.
    rebuildCorralPlans();
    mpArrows->forgetCurrentPlan();
    for (Tile* tile : mNewPlan.getTiles())
    {
        // setPlanningLook sets the visibility for a whole area when the look changes; here the new
        // tiles' icons are shown one by one.
        Tile::updatePlanIcon(tile);
        tile->getPlanIcon()->getNode()->setVisible(true);
    }
    if (PresentationHost* host = PresentationHost::singlePtr())
        host->getSoundManager().play2D(kPutSound);
    // Told while mNewPlan still holds the tiles and the price.
    tell([this](PlanToolListener* listener) { listener->onPlanPut(&mNewPlan); });
}

// ---------------------------------------------------------------- resizing

void PlanTool::startResize(ActiveEntity* arrow)
{
    // The drag has to begin first, as the dragged arrow and its side are read from the arrow
    // manager below.
    mpArrows->startDrag(arrow);
    // The hover icons are restored before the row gets its own; later, the restoring could wipe
    // out the row's icons.
    clearHover(true);
    mState = ST_RESIZING;
    const ResizeArrow* resizeArrow = mpArrows->getDraggedArrow();
    const int side = resizeArrow->getSide();
    mResizeShrink = !resizeArrow->isGrowing();
    TileContentPlan* pResizePlan = mpArrows->getCurrentPlan();
    QOR_ASSERT(pResizePlan);
    mpResizePlan = pResizePlan;
    mResizeRow.clear();
    // Shrinking marks the corral's own tiles along that side, the ones it would give up; growing
    // marks the tiles just outside it.
    if (mResizeShrink)
        TileContentPlan::getBorderTiles(pResizePlan->getTiles(), side, &mResizeRow);
    else
        TileContentPlan::getAdjacentTiles(pResizePlan->getTiles(), side, &mResizeRow);
    std::vector<TilePlanChange> changes;
    // A tile given up changes to no plan, and a tile gained changes to the corral's plan, so
    // cutsOff judges the land as it would be after the resize.
    for (Tile* tile : mResizeRow)
        changes.push_back(TilePlanChange{tile, RoadPlan{mResizeShrink ? nullptr : pResizePlan, 0}});
    mShuttingOff = cutsOff(changes);
    for (Tile* tile : mResizeRow)
    {
        TilePlanIcon* icon = tile->getPlanIcon();
        if (icon->getKind() != TC_CORRAL)
            icon->setIcon(TileContentServices::single().createConstructionEntity(TC_CORRAL), TC_CORRAL);
        // Mode 3 marks a row that follows the drag; onMouseMoved leaves a row in mode 1 still.
        icon->setMode(mShuttingOff ? 1 : 3);
        icon->getNode()->setVisible(true);
    }
    // Signed for the listeners: a row of three tells 3 when growing and -3 when shrinking.
    const int tiles = (mResizeShrink ? -1 : 1) * static_cast<int>(mResizeRow.size());
    tell([tiles](PlanToolListener* listener) { listener->onResizeStarted(tiles); });
}

void PlanTool::finishResize()
{
    QOR_ASSERT(mpClickedEntity);
    const ResizeArrow* arrow = mpArrows->getDraggedArrow();
    const int side = arrow ? arrow->getSide() : 0;
    const bool grow = !mResizeShrink;
    // A row that would shut a content off is neither charged nor refunded, and the corral stays.
    const bool apply = !mShuttingOff;
    // A refused resize counts as zero tiles, so the listeners still hear onResized, with 0, and
    // know the drag is over.
    const int rowTiles = apply ? static_cast<int>(mResizeRow.size()) : 0;
    // Growing is charged as it stands, whatever the cash: the row was shown while dragging.
    if (ScenarioState* state = scenarioState())
        if (apply)
            state->spendCash(resizeCharge(rowTiles, grow), ScenarioState::OK_INVESTMENT);
    const int tiles = (grow ? 1 : -1) * rowTiles;
    // Told after the charge but before the plan changes, so a listener that looks at the corral
    // here finds its old size.
    tell([tiles](PlanToolListener* listener) { listener->onResized(tiles); });
    // However far the arrow went, the release applies the resize.
    if (mpResizePlan && apply)
        mpResizePlan->resize(side, grow);
    // After the resize the tiles' plans have changed, so the icons now show the new border, or the
    // old state if nothing was applied.
    for (Tile* tile : mResizeRow)
        Tile::updatePlanIcon(tile);
    mResizeRow.clear();
    mShuttingOff = false;
    if (mpResizePlan)
        mProductIcons.remove(mpResizePlan);
    // Needs the entity from the press, which onMouseReleased forgets only after this method
    // returns.
    mpArrows->endDrag(mpClickedEntity);
    mpResizePlan = nullptr;
    clearHover(true);
    mState = ST_IDLE;
}

// ---------------------------------------------------------------- input

void PlanTool::onMousePressed(int button)
{
    Interface* ui = getInterface();
    if (button == 1)
    {
        nextArea();
        return;
    }
    if (button != 0 || mState != ST_IDLE)
        return;
    mpClickedEntity = ui->getHoveredEntity();
    // An arrow comes before anything beneath it, so a corral can be resized without opening its
    // window.
    if (mpClickedEntity && mpClickedEntity->getBindingId() == AB_ARROW && mpArrows->findArrow(mpClickedEntity))
    {
        // An update of no time lets the arrow manager look for the corral under the cursor, since
        // startResize demands a current plan.
        if (!mpArrows->getCurrentPlan())
            update(0.0f);
        startResize(mpClickedEntity);
        return;
    }
    Tile* tile = pickTile();
    TileContentPlan* plan = pickPlan(tile);
    // Drawing starts only on ground that holds nothing to click: no entity, plan or flower bed, no
    // wild tile, and no worker, as tested below.
    if (!mpClickedEntity && !plan && mNewPlan.getType() != TC_CLEAR && !(tile && tile->getContentType() == TC_WILD) &&
        !ManagerTool::findFlowerBedUnderCursor(*ui))
    {
        const int mask = ui->getPickMask();
        // Workers aren't in the normal pick mask as far as this tool relies on it; they are added
        // for this one pick, and the mask is put back at once so that hovering stays as before.
        ui->setPickMask(mask | AB_WORKER);
        ActiveEntity* worker = ui->pickEntity(ui->getMouseRay());
        ui->setPickMask(mask);
        if (!worker || worker->getBindingId() != AB_WORKER)
        {
            mState = ST_DRAWING;
            // The tiles proposed by hover begin the plan, so a press and release without moving
            // can already put it. With no proposal the plan starts empty, and drawTo adds tiles as
            // the mouse moves.
            const std::vector<Tile*> start = mCandidate.getTiles();
            for (Tile* candidate : start)
                mNewPlan.addTile(candidate);
            if (!start.empty())
                refuseUnacceptablePlan();
            tell([this](PlanToolListener* listener) { listener->onPlanChanged(&mNewPlan); });
            return;
        }
    }
    clickOther();
    hover();
}

// One click does one thing, in a fixed order: the window of a planned content, then the flower
// tool for a bed, then the selection of a worker in the manager tool.
void PlanTool::clickOther()
{
    Interface* ui = getInterface();
    TileContentPlan* plan = pickPlan(pickTile());
    if (plan && plan->getType() != TC_WILD && plan->getContent())
    {
        openContentWindow(plan->getContent());
        return;
    }
    if (FlowerBed* bed = ManagerTool::findFlowerBedUnderCursor(*ui))
    {
        ManagerTool::switchToFlowerTool(*ui, bed);
        return;
    }
    const int mask = ui->getPickMask();
    ui->setPickMask(mask | AB_WORKER);
    ActiveEntity* entity = ui->pickEntity(ui->getMouseRay());
    ui->setPickMask(mask);
    // The binding id is checked before the cast, so another entity hit by the widened mask ends
    // the click. A worker whose traits say child can't be selected.
    Worker* worker = entity && entity->getBindingId() == AB_WORKER ? dynamic_cast<Worker*>(entity) : nullptr;
    if (!worker || (worker->getTraits() && worker->getTraits()->isChild()))
        return;
    // The mode is changed before the worker is selected, so the selection is made in the tool that
    // is then active.
    ui->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
    if (ManagerTool* manager = dynamic_cast<ManagerTool*>(ui->getToolMode(TM_MANAGER)))
        manager->selectWorker(worker, true, false);
}

// Chooses between the info window (true) and the catalog (false). Unbuilt content gives true, and
// so does built content with an item unless it is a corral. Built crop land without an item gives
// false in spring, where a crop can be chosen, and true in the other seasons.
bool PlanTool::clickOpensInfo(TileContentType type, bool built, bool hasItem, bool spring)
{
    if (!built || (hasItem && type != TC_CORRAL))
        return true;
    // Crops are chosen in spring only: the rest of the year the window tells how the land does.
    return GameEnums::isCropContent(type) && !spring;
}

void PlanTool::openContentWindow(TileContent* content)
{
    UIActivityFactoryImpl* windows = getInterface()->getWindows();
    if (!content || !windows)
        return;
    const ScenarioState* state = scenarioState();
    // Without a scenario state it isn't spring, so empty crop land shows its info window.
    const bool spring = state && state->getSeason() == Environment::kSpring;
    const bool hasItem = content->getProperties() && content->getProperties()->getItem();
    if (clickOpensInfo(content->getType(), content->isOperational(), hasItem, spring))
        windows->toggleTileContentInfo(content);
    else
        windows->openCatalogWithItem(content);
}

void PlanTool::onMouseReleased(int button)
{
    if (button != 0)
        return;
    // What was begun by the press decides what the release ends; in the idle state only the
    // clicked entity is forgotten.
    if (mState == ST_DRAWING)
        finishPlan();
    else if (mState == ST_RESIZING)
        finishResize();
    // Comes last, because finishResize still uses the entity.
    mpClickedEntity = nullptr;
}

bool PlanTool::onKeyPressed(int key)
{
    if (key != OIS::KC_ESCAPE)
        return false;
    // Escape leaves the tool altogether, and returning true reports the key as used.
    switchToManagerTool();
    return true;
}

void PlanTool::onEntityEnter(ActiveEntity* entity)
{
    if (entity && entity->getBindingId() == AB_ARROW)
        playCursor("pointing");
}

void PlanTool::onEntityLeave(ActiveEntity* entity)
{
    (void)entity;
    playCursor("idle");
}

void PlanTool::onMouseMoved(const OIS::MouseState& state)
{
    (void)state;
    switch (mState)
    {
    case ST_IDLE:
        hover();
        break;
    case ST_DRAWING:
        drawTo();
        break;
    case ST_RESIZING:
    {
        // The row's icons follow the arrow. At a drag progress of 0.25 a growing row is shown at
        // 0.25 and a shrinking one at 0.75, as it starts complete and disappears.
        const float progress = mpArrows->getDragProgress();
        for (Tile* tile : mResizeRow)
            if (TileConstructionIcon* icon = dynamic_cast<TileConstructionIcon*>(tile->getPlanIcon()))
                if (icon->getMode() == 3)
                    icon->setResizeProgress(mResizeShrink ? 1.0f - progress : progress);
        break;
    }
    default:
        break;
    }
}

void PlanTool::update(float dt)
{
    // Also called with no time from onMousePressed. The arrows get the cursor's point at ground
    // height zero and the corral list, so a list that isn't current would offer them the wrong
    // corrals.
    if (mpArrows && !mpArrows->isDeactivated())
        mpArrows->update(dt, cursorGroundPoint(0.0f), getInterface()->getMouseRay(), mCorralPlans);
}

} // namespace Game
