/*
 * Keeps a flower bed's grid of spots, what grows or stands on them, and the merged geometry that
 * draws them. Spots are grouped into square parts, and each part has one batch for flowers and
 * decorations, one for shadows and one for blooms. Planting or removing changes the spots first
 * and then rebuilds the one affected part, while mBatched is set. clearGeometry takes the bed
 * apart into single models in full bloom, and rebuildGeometry restores the phases and batches
 * again. A batch must release its models before they are deleted. The bed is also a home for
 * butterflies, whose yard it fences with its outline.
 */
#include "game/content/FlowerBed.h"

#include "game/content/AnimalHomeYards.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/core/OgreUtils.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/Terrain.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMatrix4.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace Game
{

namespace
{

// Object addresses go into the log so that two decorations of the same name can be told apart.
std::string addressOf(const void* object)
{
    std::ostringstream text;
    text << object;
    return text.str();
}

/// The point (x, 0, y) carried by the transform, back on the ground.
Ogre::Vector2 carryGroundPoint(const Ogre::Affine3& transform, const Ogre::Vector2& point)
{
    // A ground point's y is the world's z. The height that the transform gives is dropped, as
    // groundPoint supplies it later.
    const Ogre::Vector3 moved = transform * Ogre::Vector3(point.x, 0.0f, point.y);
    return Ogre::Vector2(moved.x, moved.z);
}

} // namespace

// --- FlowerBedDecoration -----------------------------------------------------

FlowerBedDecoration::~FlowerBedDecoration()
{
    releaseModels();
}

void FlowerBedDecoration::releaseModels()
{
    // The looks' clones may be on show, so the base goes back on before they are removed.
    if (Ogre::Entity* entity = getEntity())
        FlowerLooks::showMaterial(entity, mBaseMaterial);
    FlowerLooks::releaseLookMaterial(mTransparentMaterial);
    FlowerLooks::releaseLookMaterial(mHighlightMaterial);
    // The shadow lives on the model's node: it goes first.
    delete mpShadow;
    delete mpModel;
    mpShadow = mpModel = nullptr;
}

// Takes ownership of both models, which must not be the ones already held. The stored angle and
// position are not applied here; buildVisuals does that afterwards.
void FlowerBedDecoration::setModels(Model* model, Model* shadow)
{
    QOR_ASSERT(model && shadow);
    releaseModels();
    mpModel = model;
    mpShadow = shadow;
    Ogre::Entity* entity = getEntity();
    mBaseMaterial =
        entity && entity->getNumSubEntities() > 0 ? entity->getSubEntity(0)->getMaterial() : Ogre::MaterialPtr();
}

Ogre::Entity* FlowerBedDecoration::getEntity() const
{
    return mpModel && !mpModel->getEntities().empty() ? mpModel->getEntities().front() : nullptr;
}

int FlowerBedDecoration::getPrice() const
{
    // Without its design item a decoration counts as costing 0, and that is what the manager is
    // then told.
    return mpContentTypeInfo ? mpContentTypeInfo->price : 0;
}

void FlowerBedDecoration::setColourFromMaterial(const std::string& materialName)
{
    mColour = FlowerLooks::colourOfMaterial(materialName);
}

void FlowerBedDecoration::setPosition(const Ogre::Vector3& position)
{
    // Kept even without a model, so that buildVisuals can put a model made later in the right
    // place.
    mPosition = Ogre::Vector2(position.x, position.z);
    if (mpModel && mpModel->getRootNode())
        mpModel->getRootNode()->setPosition(position);
}

void FlowerBedDecoration::setAngle(float radians)
{
    mAngle = radians;
    // Sets the orientation outright, so calling it again does not add up, unlike the random turn
    // of a flower.
    if (mpModel && mpModel->getRootNode())
        mpModel->getRootNode()->setOrientation(Ogre::Quaternion(Ogre::Radian(radians), Ogre::Vector3::UNIT_Y));
}

void FlowerBedDecoration::makeTransparent()
{
    Ogre::Entity* entity = getEntity();
    if (!entity || !mBaseMaterial)
        return;
    if (mTransparentMaterial)
    {
        FlowerLooks::showMaterial(entity, mTransparentMaterial);
        return;
    }
    // The name is built from the base material, which several decorations may share, so
    // uniqueEngineName supplies the part that tells their copies apart.
    mTransparentMaterial = FlowerLooks::makeTransparentClone(
        entity, mBaseMaterial, mBaseMaterial->getName() + "clone" + uniqueEngineName("decorclone"));
}

void FlowerBedDecoration::setHighlighted(bool highlighted)
{
    Ogre::Entity* entity = getEntity();
    if (!entity || !mBaseMaterial)
        return;
    if (!highlighted)
    {
        FlowerLooks::showMaterial(entity, mBaseMaterial);
        return;
    }
    if (!mHighlightMaterial)
        mHighlightMaterial = FlowerLooks::makeHighlightClone(mBaseMaterial, entity->getName() + "matClone");
    FlowerLooks::showMaterial(entity, mHighlightMaterial);
}

void FlowerBedDecoration::releaseHighlight()
{
    Ogre::Entity* entity = getEntity();
    // The base goes back on only if the highlight is on show; a see-through look stays.
    if (mHighlightMaterial && entity && entity->getNumSubEntities() > 0 &&
        entity->getSubEntity(0)->getMaterial() == mHighlightMaterial)
        FlowerLooks::showMaterial(entity, mBaseMaterial);
    FlowerLooks::releaseLookMaterial(mHighlightMaterial);
}

// --- FlowerBedBatch -----------------------------------------------------------

FlowerBedBatch::FlowerBedBatch()
    : flowers(new StaticGeometryBuilder), shadows(new StaticGeometryBuilder), blooms(new InstancedGeometryGroup)
{
    // Growth changes nothing but a bloom's scale, so flowers and shadows can go into static
    // geometry, while the blooms are kept in a group of their own.
    shadows->setRenderQueueGroup(FlowerBedFactory::kShadowGroup);
}

FlowerBedBatch::~FlowerBedBatch() = default;

// --- FlowerBed ---------------------------------------------------------------

FlowerBed::FlowerBed()
{
    // A bed can be made without a factory and then starts with no marker. Further markers, up to
    // one for each polygon, are added by buildVisuals.
    if (FlowerBedFactory* factory = FlowerBedFactory::singlePtr())
    {
        mHelpers.push_back(factory->createEmptyBedMarker());
        mHelpers.back()->getRootNode()->setVisible(false, true);
    }
}

FlowerBed::~FlowerBed()
{
    // A yard left behind would keep its butterflies for a home that is gone.
    if (AnimalHomeYards* animals = getYards())
    {
        if (animals->findYard(*this))
            animals->removeYard(*this);
    }
    // The batches hand their models back before the models go.
    releaseBatches();
    for (FlowerSpot* spot : mSpots)
    {
        // The manager is not told of these flowers or of the decorations below, unlike in
        // removeFlower and removeDecoration.
        delete spot->flower;
        delete spot;
    }
    mSpots.clear();
    for (FlowerBedDecoration* decoration : mDecorations)
        delete decoration;
    mDecorations.clear();
    deleteModels(mHelpers);
    setSoil(nullptr);
}

// The flag is kept for a soil set later, which setSoil shows or hides by it.
void FlowerBed::setEnabled(bool enabled)
{
    mEnabled = enabled;
    if (mpSoil)
        mpSoil->setVisible(enabled);
}

// The bed owns the soil and the node it hangs on, so that node must carry nothing else that is to
// live on. Passing the soil already held would destroy it; null just removes it.
void FlowerBed::setSoil(Ogre::ManualObject* soil)
{
    if (mpSoil)
    {
        Ogre::SceneManager* scene = mpSoil->_getManager();
        // Asked for before the soil is destroyed, because afterwards there is no object left to
        // name its node.
        Ogre::SceneNode* node = mpSoil->getParentSceneNode();
        scene->destroyManualObject(mpSoil);
        if (node)
            scene->destroySceneNode(node);
    }
    mpSoil = soil;
    if (mpSoil)
        mpSoil->setVisible(mEnabled);
}

// Adds a spot to the bed and to the part its column and row fall in, making that part when it is
// the first spot there. With a batch side of 4, say, columns 0 to 3 belong to part 0, -1 to -4 to
// part -1, and -5 to part -2. Plain division would put -1 into part 0.
void FlowerBed::addSpot(const Ogre::Vector2& position, int column, int row)
{
    FlowerSpot* spot = new FlowerSpot;
    spot->position = position;
    spot->column = column;
    spot->row = row;
    mSpots.push_back(spot);
    // Floor division: the parts tile negative columns and rows as well.
    const auto part = [](int index) { return index >= 0 ? index / kBatchSide : -((-index - 1) / kBatchSide) - 1; };
    const int partColumn = part(column), partRow = part(row);
    const auto same = [&](const std::unique_ptr<FlowerBedBatch>& batch) {
        return batch->column == partColumn && batch->row == partRow;
    };
    auto it = std::find_if(mBatches.begin(), mBatches.end(), same);
    if (it == mBatches.end())
    {
        mBatches.emplace_back(new FlowerBedBatch);
        mBatches.back()->column = partColumn;
        mBatches.back()->row = partRow;
        it = mBatches.end() - 1;
    }
    (*it)->spots.push_back(spot);
    // Kept as an index into mBatches, through which planting, removing and findDecorationBatch
    // reach the part. The parts must therefore not be reordered or erased.
    spot->batch = static_cast<int>(it - mBatches.begin());
}

// Null for a place outside the grid, which getFootprintSpots relies on at the bed's edge.
FlowerSpot* FlowerBed::findSpot(int column, int row) const
{
    for (FlowerSpot* spot : mSpots)
    {
        if (spot->column == column && spot->row == row)
            return spot;
    }
    return nullptr;
}

FlowerSpot* FlowerBed::findNearestSpot(const Ogre::Vector2& point, bool includeOccupied) const
{
    FlowerSpot* nearest = nullptr;
    // The search begins at the squared grid step, so a point that is a full step or more from
    // every spot finds none. With steps of 1 and 1.5 the limit is 1.5 units. Of two spots equally
    // near, the earlier one wins.
    float nearestSq = mStepSq;
    for (FlowerSpot* spot : mSpots)
    {
        if (spot->occupied && !includeOccupied)
            continue;
        const float distanceSq = point.squaredDistance(spot->position);
        if (distanceSq < nearestSq)
        {
            nearestSq = distanceSq;
            nearest = spot;
        }
    }
    return nearest;
}

void FlowerBed::getFootprintSpots(const Ogre::Vector2& point, std::vector<FlowerSpot*>& spots, int columns,
                                  int rows) const
{
    QOR_ASSERT(columns > 0 && rows > 0);
    spots.clear();
    // Occupied spots count here, so the footprint stays under the pointer; whether it is free is
    // for isFootprintFree to say.
    FlowerSpot* nearest = findNearestSpot(point, true);
    if (!nearest)
        return;
    spots.push_back(nearest);
    if (columns <= 1 && rows <= 1)
        return;
    if (columns < 3 || rows < 3)
    {
        // Into the grid's frame: the footprint grows toward the side the point lies on.
        const Ogre::Vector2 offset = point - nearest->position;
        const float turn = -(mAngle + mYaw);
        const float c = std::cos(turn), s = std::sin(turn);
        const Ogre::Vector2 d(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
        // The sign of d.x chooses the neighbouring column and that of d.y the neighbouring row; an
        // offset of exactly 0 goes to the lower side.
        FlowerSpot* a = findSpot(nearest->column + (d.x > 0.0f ? 1 : -1), nearest->row);
        FlowerSpot* b = findSpot(nearest->column, nearest->row + (d.y > 0.0f ? 1 : -1));
        if (a)
            spots.push_back(a);
        if (b)
            spots.push_back(b);
        // The diagonal spot is looked up only when both neighbours exist. At the bed's edge fewer
        // than four spots come back, which isFootprintFree then rejects by their number.
        if (a && b)
        {
            if (FlowerSpot* corner = findSpot(a->column, b->row))
                spots.push_back(corner);
        }
        return;
    }
    // Exactly columns x rows about the nearest spot; an even side reaches one further on the far side.
    spots.clear();
    // Three rows run from -1 to 1, four from -1 to 2 and five from -2 to 2. Places outside the
    // grid are left out, so the result can be shorter than columns times rows.
    for (int row = -(rows - 1) / 2; row <= rows / 2; ++row)
    {
        for (int column = -(columns - 1) / 2; column <= columns / 2; ++column)
        {
            if (FlowerSpot* spot = findSpot(nearest->column + column, nearest->row + row))
                spots.push_back(spot);
        }
    }
}

bool FlowerBed::contains(const Ogre::Vector2& point) const
{
    // The bounding circle rejects distant points cheaply before the polygon tests. It has to
    // enclose all polygons, or points inside the bed would be refused.
    if (point.squaredDistance(mCentre) > mRadiusSq)
        return false;
    for (const std::vector<Ogre::Vector2>& polygon : mPolygons)
    {
        if (OgreUtils::isPointInPolygon(point, polygon))
            return true;
    }
    return false;
}

float FlowerBed::getOccupancy() const
{
    if (mSpots.empty())
        return 0.0f;
    // Flowers and decorations both count: 3 taken spots of 12 give 0.25.
    const long occupied = std::count_if(mSpots.begin(), mSpots.end(), [](const FlowerSpot* s) { return s->occupied; });
    return static_cast<float>(occupied) / static_cast<float>(mSpots.size());
}

// For a two by two footprint this is the middle of the four spots, where placeDecoration puts the
// model. An empty list gives the origin instead of a division by zero.
Ogre::Vector2 FlowerBed::averagePosition(const std::vector<FlowerSpot*>& spots)
{
    if (spots.empty())
        return Ogre::Vector2::ZERO;
    Ogre::Vector2 sum = Ogre::Vector2::ZERO;
    for (const FlowerSpot* spot : spots)
        sum += spot->position;
    return sum / static_cast<float>(spots.size());
}

bool FlowerBed::isFootprintFree(const std::vector<FlowerSpot*>& spots, int columns, int rows)
{
    // A footprint cut off by the edge has too few spots: two by two needs 4, so a list of 2 is not
    // free even if both spots are. Multiplying as long keeps the comparison between signed values.
    if (spots.empty() || static_cast<long>(spots.size()) != static_cast<long>(columns) * rows)
        return false;
    return std::none_of(spots.begin(), spots.end(), [](const FlowerSpot* s) { return s->occupied; });
}

// The bed keeps its own copy for the markers and for groundPoint when there is no terrain; the
// base class gets the same value.
void FlowerBed::setHeight(float height)
{
    mHeight = height;
    AnimalHome::setHeight(height);
}

void FlowerBed::setGrid(float angleRadians, float stepX, float stepY)
{
    mAngle = angleRadians;
    mStepX = stepX;
    mStepY = stepY;
    // The wider step is the reach of findNearestSpot, so a point between two spots along either
    // axis still finds one.
    const float step = std::max(stepX, stepY);
    mStepSq = step * step;
}

void FlowerBed::positionHelpers()
{
    // Marker i stands at the centre of polygon i. Whichever list is longer, its surplus is left
    // alone, as the constructor makes a marker before there are polygons.
    for (std::size_t i = 0; i < mHelpers.size() && i < mPolygonCentres.size(); ++i)
    {
        if (Ogre::SceneNode* node = mHelpers[i]->getRootNode())
            node->setPosition(mPolygonCentres[i].x, mHeight, mPolygonCentres[i].y);
    }
}

void FlowerBed::setHelpersVisible(bool visible)
{
    for (Model* helper : mHelpers)
    {
        if (Ogre::SceneNode* node = helper->getRootNode())
            node->setVisible(visible, true);
    }
}

// Moves the bed's layout from the node's frame into the world by overwriting the stored points, so
// a second call would carry them twice. An unturned node at (10, 0, 5) takes the point (1, 2) to
// (11, 7).
void FlowerBed::placeByNode(Ogre::SceneNode* node)
{
    QOR_ASSERT(node);
    mYaw = node->_getDerivedOrientation().getYaw().valueRadians();
    const Ogre::Affine3 transform = node->_getFullTransform();
    for (FlowerSpot* spot : mSpots)
    {
        spot->position = carryGroundPoint(transform, spot->position);
        // The flower's node follows its spot, at the height of the ground at the new place.
        if (spot->flower)
            spot->flower->setPosition(groundPoint(spot->position));
    }
    for (std::vector<Ogre::Vector2>& polygon : mPolygons)
    {
        for (Ogre::Vector2& point : polygon)
            point = carryGroundPoint(transform, point);
    }
    for (Ogre::Vector2& centre : mPolygonCentres)
        centre = carryGroundPoint(transform, centre);
    // The bounding circle goes with the outline, wherever the outline lies about the node.
    mCentre = carryGroundPoint(transform, mCentre);
    positionHelpers();
}

// A bed of one polygon is bounded by that polygon. Several are enclosed by one upright box:
// polygons spanning x from 0 to 2 and from 3 to 5 give a box from 0 to 5, with the gap inside. A
// bed without points gives an empty boundary.
std::vector<Ogre::Vector2> FlowerBed::getButterflyBoundary() const
{
    if (mPolygons.size() == 1)
        return mPolygons.front();
    // Starting from the opposite extremes makes the first point set both corners, wherever it
    // lies.
    Ogre::Vector2 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Ogre::Vector2 high(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    bool any = false;
    for (const std::vector<Ogre::Vector2>& polygon : mPolygons)
    {
        for (const Ogre::Vector2& point : polygon)
        {
            low.makeFloor(point);
            high.makeCeil(point);
            any = true;
        }
    }
    if (!any)
        return {};
    return {Ogre::Vector2(low.x, high.y), Ogre::Vector2(high.x, high.y), Ogre::Vector2(high.x, low.y),
            Ogre::Vector2(low.x, low.y)};
}

Ogre::Vector3 FlowerBed::groundPoint(const Ogre::Vector2& point) const
{
    if (Terrain* terrain = Terrain::singlePtr())
        return terrain->getTerrainPoint(point);
    return Ogre::Vector3(point.x, mHeight, point.y);
}

// Returns null on an occupied spot and changes nothing then. The bed owns the new flower; the
// caller gets it just to use it.
Flower* FlowerBed::plantFlower(const std::string& itemName, FlowerSpot* spot)
{
    QOR_ASSERT(spot);
    if (spot->occupied)
        return nullptr;
    Flower* flower = FlowerBedFactory::single().createFlower(itemName);
    flower->setPosition(groundPoint(spot->position));
    flower->setPhase(0.0f);
    spot->flower = flower;
    spot->occupied = true;
    // Comes after the spot is filled, because batchPart collects the models by way of the spots.
    rebatchPart(mBatches[spot->batch].get());
    if (mpManager)
        mpManager->onFlowerPlanted();
    return flower;
}

void FlowerBed::removeFlower(FlowerSpot* spot)
{
    QOR_ASSERT(spot);
    // A spot taken by a decoration has no flower and is left as it is; removeDecoration frees that
    // one.
    if (!spot->flower)
        return;
    // A batched flower's models must leave their batch before they go.
    if (mBatched)
        releaseBatch(*mBatches[spot->batch]);
    delete spot->flower;
    spot->flower = nullptr;
    spot->occupied = false;
    // The rest of the part is drawn one by one since its release above, so it has to be batched
    // again without the flower.
    rebatchPart(mBatches[spot->batch].get());
    if (mpManager)
        mpManager->onFlowerRemoved();
}

FlowerBedDecoration* FlowerBed::placeDecoration(const std::string& itemName, const std::vector<FlowerSpot*>& spots,
                                                float angle)
{
    QOR_ASSERT(!spots.empty());
    // All the spots must be free. The pointers in them are overwritten, so a flower there would be
    // lost to the bed.
    for (const FlowerSpot* spot : spots)
        QOR_ASSERT(!spot->isOccupied());
    FlowerBedDecoration* decoration = FlowerBedFactory::single().createDecoration(itemName);
    for (FlowerSpot* spot : spots)
    {
        spot->decoration = decoration;
        spot->occupied = true;
    }
    // The model stands in the middle of its spots, at the height of the ground there.
    decoration->setPosition(groundPoint(averagePosition(spots)));
    decoration->setAngle(angle);
    mDecorations.push_back(decoration);
    // The lookup works through spot->decoration, so it can find the part only now that the spots
    // are filled.
    rebatchPart(findDecorationBatch(decoration));
    if (mpManager)
        mpManager->onDecorationAdded(decoration->getPrice());
    QOR::logMessage(QOR::classChannel<FlowerBed>(),
                    "placing decoration: " + decoration->getName() + " " + addressOf(decoration) +
                        " to flower bed: " + addressOf(this),
                    QOR::LL_REPORT);
    return decoration;
}

// Deletes the decoration and hands back in freedSpots the spots it stood on; the list's earlier
// contents are dropped. The decoration must belong to this bed.
void FlowerBed::removeDecoration(FlowerBedDecoration* decoration, std::vector<FlowerSpot*>& freedSpots)
{
    QOR_ASSERT(decoration);
    QOR::logMessage(QOR::classChannel<FlowerBed>(),
                    "deleting decoration: " + decoration->getName() + " " + addressOf(decoration) +
                        " from flower bed: " + addressOf(this),
                    QOR::LL_REPORT);
    const auto it = std::find(mDecorations.begin(), mDecorations.end(), decoration);
    // When the decoration is not here, the other beds are searched, so that the log names its real
    // owner before the assertion below fails.
    if (it == mDecorations.end() && mpManager)
    {
        for (const FlowerBed* other : mpManager->getAllBeds())
        {
            if (other != this && other->hasDecoration(decoration))
                QOR::logMessage(QOR::classChannel<FlowerBed>(),
                                "decoration is from another flowerbed: " + addressOf(other), QOR::LL_WARNING);
        }
    }
    QOR_ASSERT(it != mDecorations.end());
    // Looked up while the spots still point at the decoration; once they are freed, the search
    // would return null and the part would not be rebuilt.
    FlowerBedBatch* part = findDecorationBatch(decoration);
    if (mBatched && part)
        releaseBatch(*part);
    mDecorations.erase(it);
    freedSpots.clear();
    for (FlowerSpot* spot : mSpots)
    {
        if (spot->decoration != decoration)
            continue;
        spot->decoration = nullptr;
        spot->occupied = false;
        freedSpots.push_back(spot);
    }
    QOR::logMessage(QOR::classChannel<FlowerBed>(), "\toccupied spots: " + std::to_string(freedSpots.size()),
                    QOR::LL_REPORT);
    // Read before the deletion, since the manager is told the price afterwards.
    const int price = decoration->getPrice();
    delete decoration;
    rebatchPart(part);
    if (mpManager)
        mpManager->onDecorationRemoved(price);
}

bool FlowerBed::hasDecoration(const FlowerBedDecoration* decoration) const
{
    return std::find(mDecorations.begin(), mDecorations.end(), decoration) != mDecorations.end();
}

// Gives all flowers and decorations new models, as needed after restoreSaved, and batches them.
// The phases, colours and names come from the objects themselves; the turn of a flower is drawn
// anew.
void FlowerBed::buildVisuals()
{
    // setModels deletes the old models, so no batch may hold them by then.
    releaseBatches();
    FlowerBedFactory& factory = FlowerBedFactory::single();
    const GameDesignData& design = GameDesignData::single();
    for (FlowerSpot* spot : mSpots)
    {
        Flower* flower = spot->occupied ? spot->flower : nullptr;
        if (!flower)
            continue;
        Model* bloom = nullptr;
        Model* shadow = nullptr;
        Model* model = factory.createFlowerModel(flower->getFlowerName(), flower->getColour(), bloom, shadow);
        flower->setModels(model, bloom, shadow);
        flower->setContentInfo(design.getContentType(flower->getContentName()));
        // Growth goes on from the phase the flower has, so one restored at 0.5 has half its
        // grow-up time left.
        flower->randomizeAndGrow();
        flower->setPosition(groundPoint(spot->position));
    }
    for (FlowerBedDecoration* decoration : mDecorations)
    {
        Model* shadow = nullptr;
        Model* model = factory.createDecorationModel(decoration->getName(), decoration->getColour(), shadow);
        decoration->setModels(model, shadow);
        decoration->setContentInfo(design.getContentType(decoration->getContentName()));
        // The new model's node does not know the stored angle and position yet, so both are
        // applied to it here.
        decoration->applyAngle();
        decoration->setPosition(groundPoint(decoration->getPosition()));
    }
    batchModels();
    while (mHelpers.size() < mPolygons.size())
        mHelpers.push_back(factory.createEmptyBedMarker());
    positionHelpers();
    setHelpersVisible(false);
}

// Shows the bed as single models in full bloom. The phases are remembered for rebuildGeometry, so
// the two must alternate: a second call here would remember 1 for each flower.
void FlowerBed::clearGeometry()
{
    for (FlowerSpot* spot : mSpots)
    {
        if (spot->flower)
            spot->flower->setTargetPhase(1.0f);
    }
    releaseBatches();
}

void FlowerBed::rebuildGeometry()
{
    // Read before batchModels sets mBatched again. An unbatched bed is taken as one that
    // clearGeometry has opened.
    const bool wasShownOneByOne = !mBatched;
    for (FlowerSpot* spot : mSpots)
    {
        Flower* flower = spot->flower;
        if (!flower)
            continue;
        // The base material has to be on the models before they are batched; this also ends a
        // see-through look.
        flower->setHighlighted(false);
        // Only a bed that clearGeometry put in full bloom has phases to give back.
        if (wasShownOneByOne)
        {
            // A flower at 0.4 was shown at 1 and now returns to 0.4. Growth must start after that,
            // because startGrowing works out the remaining time from the present phase, here 0.6
            // of the full time.
            flower->restorePhase();
            flower->startGrowing();
        }
        flower->releaseHighlight();
    }
    for (FlowerBedDecoration* decoration : mDecorations)
    {
        decoration->setHighlighted(false);
        decoration->releaseHighlight();
    }
    batchModels();
}

// Must run once per simulation step, as a flower's age is a count of these calls. Flowers that are
// not growing return at once.
void FlowerBed::updateFlowers()
{
    for (FlowerSpot* spot : mSpots)
    {
        if (spot->flower)
            spot->flower->update();
    }
}

void FlowerBed::onSeasonStarted(int season)
{
    if (season != 0)
        return;
    for (FlowerSpot* spot : mSpots)
    {
        if (!spot->flower)
            continue;
        // The jump to 0 also stops any growth under way; starting afterwards makes the flower take
        // its full grow-up time again. The other seasons leave the flowers alone.
        spot->flower->setTargetPhase(0.0f);
        spot->flower->startGrowing();
    }
}

// Replaces the bed's contents with the saved ones and takes ownership of them, leaving the record
// empty. Spots are matched by index, so the saved list must have the same number and order as the
// bed's. The manager is not told of the exchange.
void FlowerBed::restoreSaved(SavedFlowerBed& saved)
{
    QOR_ASSERT(saved.spots.size() == mSpots.size());
    // Flowers and decorations are deleted next, so the batches have to let go of their models
    // first.
    releaseBatches();
    for (FlowerSpot* spot : mSpots)
    {
        delete spot->flower;
        spot->flower = nullptr;
        spot->decoration = nullptr;
        spot->occupied = false;
    }
    for (FlowerBedDecoration* decoration : mDecorations)
        delete decoration;
    mDecorations = std::move(saved.decorations);
    // A vector that was moved from may hold anything, so it is emptied to keep the record from
    // pointing at decorations the bed now owns.
    saved.decorations.clear();
    for (std::size_t i = 0; i < mSpots.size(); ++i)
    {
        FlowerSpot& from = saved.spots[i];
        mSpots[i]->flower = from.flower;
        mSpots[i]->decoration = from.decoration;
        mSpots[i]->occupied = from.occupied;
    }
    // The flowers belong to the bed from here on, so their pointers must not stay behind in the
    // record.
    saved.spots.clear();
    // The batches were released above and the contents are new, so models are made and batched for
    // all of them.
    buildVisuals();
}

void FlowerBed::releaseButterflies()
{
    // Butterflies from an earlier call go first, so calling this again does not add to their
    // number.
    removeButterflies();
    setBorderPoints(getButterflyBoundary());
    addButterflyGroup();
    // The fence stands before the butterflies come, so that each finds its place inside.
    updateBoundary();
    spawnButterflies(kButterflies);
    setHeight(mHeight);
    positionHelpers();
}

// Empties the yard but leaves it in place; the destructor is what removes it. Without yards, or
// without one for this bed, nothing happens.
void FlowerBed::removeButterflies()
{
    AnimalHomeYards* animals = getYards();
    if (!animals)
        return;
    if (AnimalYard* yard = animals->findYard(*this))
        animals->clearYard(*yard);
}

void FlowerBed::releaseBatches()
{
    for (const std::unique_ptr<FlowerBedBatch>& batch : mBatches)
        releaseBatch(*batch);
    mBatched = false;
}

// Hands flower and shadow models back before the builders forget them. It also runs on batches
// that hold nothing, since batchModels and rebatchPart release before they build.
void FlowerBed::releaseBatch(FlowerBedBatch& batch)
{
    batch.flowers->restoreModels();
    batch.flowers->clear();
    batch.shadows->restoreModels();
    batch.shadows->clear();
    batch.blooms->clear();
}

void FlowerBed::batchModels()
{
    // Building again on top of a filled batch would add its models twice.
    releaseBatches();
    for (const std::unique_ptr<FlowerBedBatch>& batch : mBatches)
        batchPart(*batch);
    mHasFlowers = findsFlowers();
    mBatched = true;
}

// Expects an empty batch and fills it with the models of one part. Flowers without models are
// skipped.
void FlowerBed::batchPart(FlowerBedBatch& batch)
{
    for (FlowerSpot* spot : batch.spots)
    {
        Flower* flower = spot->occupied ? spot->flower : nullptr;
        if (!flower || !flower->getModel())
            continue;
        batch.flowers->addModel(flower->getModel());
        batch.shadows->addModel(flower->getShadowModel());
        batch.blooms->addModel(flower->getBloomModel());
    }
    for (FlowerBedDecoration* decoration : mDecorations)
    {
        // A decoration can cover spots of several parts, but findDecorationBatch names one for it,
        // so it is drawn once.
        if (!decoration->getModel() || findDecorationBatch(decoration) != &batch)
            continue;
        batch.flowers->addModel(decoration->getModel());
        batch.shadows->addModel(decoration->getShadowModel());
    }
    // The blooms hang below the flowers' nodes: they are batched before those leave the scene.
    batch.blooms->build();
    batch.blooms->detachModels();
    // The shadows sit on the flowers' nodes, so their geometry is built while those nodes are
    // still in place. Models are detached only when their build succeeds; otherwise they stay in
    // the scene and go on being drawn singly.
    const bool shadowsBuilt = batch.shadows->build(true);
    if (batch.flowers->build(true))
        batch.flowers->detachModels();
    if (shadowsBuilt)
        batch.shadows->detachModels();
}

// Does nothing on an unbatched bed, so changes made between clearGeometry and rebuildGeometry stay
// single models until the latter batches the whole bed. A null part is ignored too.
void FlowerBed::rebatchPart(FlowerBedBatch* batch)
{
    if (!mBatched || !batch)
        return;
    releaseBatch(*batch);
    batchPart(*batch);
    mHasFlowers = findsFlowers();
}

// The part of the first spot in the bed's order that holds the decoration, so the answer stays the
// same while its spots do. Null when no spot holds it.
FlowerBedBatch* FlowerBed::findDecorationBatch(const FlowerBedDecoration* decoration) const
{
    for (const FlowerSpot* spot : mSpots)
    {
        if (spot->decoration == decoration)
            return mBatches[spot->batch].get();
    }
    return nullptr;
}

// Asks for flowers that have models, not just occupied spots, so a bed holding nothing but
// decorations has none. The answer is stored in mHasFlowers when a part or the whole bed is
// batched.
bool FlowerBed::findsFlowers() const
{
    return std::any_of(mSpots.begin(), mSpots.end(), [](const FlowerSpot* spot) {
        return spot->occupied && spot->flower && spot->flower->getModel();
    });
}

} // namespace Game
