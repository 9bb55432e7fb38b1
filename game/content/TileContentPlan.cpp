/*
 * Keeps a plan and its tiles linked both ways: the plan lists its tiles and each tile points back
 * to the plan. Tiles come first, then the content is handed over and built. Whenever the tiles
 * change, the placement is worked out again from their scene nodes, giving the content's position
 * and the rectangle tested against the pointer's ray. The static functions answer the same kind of
 * questions for plain tile lists that have no plan yet, and compare them with shape templates
 * filled on first use.
 */
#include "game/content/TileContentPlan.h"

#include "game/content/TileContent.h"
#include "game/content/TileContentFactory.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/TilePlanIcon.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreRay.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace Game
{

namespace
{
/// Side of a tile and the gap between two tiles, in world units.
const float kTileSide = 6.0f;
// Gaps count only between tiles, so two tiles side by side measure 2 * 6 + 1 * 1.5 = 13.5 units.
const float kTileGap = 1.5f;
/// Where the search for the least coordinates starts.
const int kNoMinimum = 99999;
// Starting bound for getCornerTile; a tile with x or y above it can never be chosen.
const int kNoCorner = 666;

// Both lists stay empty until initShapeTemplates runs, so the shape checks call it before they
// match.
std::vector<TileContentPlan::ShapeTemplate> gFieldShapes;
std::vector<TileContentPlan::ShapeTemplate> gCorralShapes;

/// A shape of the cells (row, column).
TileContentPlan::ShapeTemplate shapeOf(std::initializer_list<std::pair<int, int>> cells)
{
    // The cells start at zero and each listed pair adds one to the count, so a pair must not be
    // listed twice: matching relies on the count being equal to the cells set.
    TileContentPlan::ShapeTemplate shape;
    for (const std::pair<int, int>& cell : cells)
    {
        shape.cells[cell.first][cell.second] = 1;
        ++shape.tiles;
    }
    return shape;
}

bool contains(const std::vector<Tile*>& tiles, const Tile* tile)
{
    return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}
} // namespace

TileContentPlan::TileContentPlan() = default;

namespace
{
TileContentPlanWatcher* gPlanWatcher = nullptr; ///< not owned
} // namespace

void TileContentPlan::setWatcher(TileContentPlanWatcher* pWatcher)
{
    // Replaces an earlier watcher without telling it.
    gPlanWatcher = pWatcher;
}

TileContentPlanWatcher* TileContentPlan::getWatcher()
{
    return gPlanWatcher;
}

TileContentPlan::~TileContentPlan()
{
    // The watcher is told first, while the plan still has its content and its tiles still point to
    // it.
    if (gPlanWatcher)
        gPlanWatcher->onPlanDeleted(this);
    for (Tile* tile : mTilesOccupied)
        tile->clearPlan();
    // Resetting here destroys the content while the plan's other members still exist; by then the
    // tiles no longer refer to the plan.
    mpContent.reset();
}

void TileContentPlan::initShapeTemplates()
{
    // The field list stands for both, since the two are always filled together; a second pass
    // would add every shape again.
    if (!gFieldShapes.empty())
        return;
    // Pairs are (row, column), so {1, 0} is the tile one step along y and {0, 1} the one along x.
    gFieldShapes.push_back(shapeOf({{0, 0}, {1, 0}}));
    gFieldShapes.push_back(shapeOf({{0, 0}, {0, 1}}));
    gCorralShapes.push_back(shapeOf({{0, 0}, {0, 1}}));
    gCorralShapes.push_back(shapeOf({{0, 0}, {1, 0}}));
    gCorralShapes.push_back(shapeOf({{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    gCorralShapes.push_back(shapeOf({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    gCorralShapes.push_back(shapeOf({{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
}

void TileContentPlan::setTiles(const std::vector<Tile*>& tiles, TileContentType type)
{
    QOR_ASSERT(mTilesOccupied.empty());
    QOR_ASSERT(!tiles.empty());
    for (Tile* tile : tiles)
    {
        // The plan's own type is not set here; the type passed in only chooses the icons.
        addTile(tile);
        if (type != TC_WILD)
        {
            TileContentFactory& factory = TileContentFactory::single();
            tile->getPlanIcon()->setIcon(factory.createConstructionEntity(type), type);
        }
    }
    updatePlacement(false);
}

void TileContentPlan::setContent(TileContent* tc)
{
    QOR_ASSERT(tc != NULL);
    QOR_ASSERT(mpContent == NULL);
    mpContent.reset(tc);
}

void TileContentPlan::buildContent(bool restored)
{
    QOR_ASSERT(mpContent != NULL);
    // A content that already has a node replaces the orientation taken from the first tile, and
    // does so before setup runs.
    if (mpContent->getNode())
        mContentOrientation = mpContent->getNode()->_getDerivedOrientation();
    mpContent->setup(restored);
}

void TileContentPlan::addTile(Tile* tile)
{
    QOR_ASSERT(tile != NULL);
    // Links both sides but leaves the placement as it was; setTiles and resize call
    // updatePlacement once after the last tile.
    tile->setPlan(this);
    mTilesOccupied.push_back(tile);
}

void TileContentPlan::removeTile(Tile* tile)
{
    QOR_ASSERT(tile != NULL);
    tile->setPlan(nullptr);
    // The remaining tiles keep their order. If the first one goes, the next becomes the front
    // tile, from which updatePlacement takes the orientation.
    mTilesOccupied.erase(std::remove(mTilesOccupied.begin(), mTilesOccupied.end(), tile), mTilesOccupied.end());
}

JobSiteContent* TileContentPlan::getSiteContent() const
{
    return mpContent.get();
}

bool TileContentPlan::intersects(const Ogre::Ray& ray) const
{
    return rayHitsOrientedRect(ray, mPickRect);
}

Ogre::Vector2 TileContentPlan::getSizeInTiles() const
{
    // Tiles with x from 4 to 6 give 6 - 4 + 1 = 3. Only the extent is measured, so holes go
    // unnoticed, and without tiles the result is meaningless; updatePlacement returns before
    // asking in that case.
    int minX = kNoMinimum;
    int minY = kNoMinimum;
    getMinTileCoords(mTilesOccupied, minX, minY);
    int maxX = 0;
    int maxY = 0;
    for (const Tile* tile : mTilesOccupied)
    {
        maxX = std::max(maxX, tile->getX());
        maxY = std::max(maxY, tile->getY());
    }
    return Ogre::Vector2(static_cast<float>(maxX - minX + 1), static_cast<float>(maxY - minY + 1));
}

Tile* TileContentPlan::getCornerTile() const
{
    Tile* corner = nullptr;
    int bestX = kNoCorner;
    int bestY = kNoCorner;
    for (Tile* tile : mTilesOccupied)
    {
        // Both coordinates must be no greater than the best so far. In a rectangle this ends at
        // the least corner whatever the order, but for tiles (1, 0) and (0, 1) alone whichever
        // comes first would stay.
        if (tile->getX() <= bestX && tile->getY() <= bestY)
        {
            corner = tile;
            bestX = tile->getX();
            bestY = tile->getY();
        }
    }
    return corner;
}

void TileContentPlan::getOuterNeighbours(std::vector<Tile*>& list, int direction) const
{
    for (const Tile* tile : mTilesOccupied)
    {
        Tile* neighbour = tile->getNeighbour(direction);
        // A neighbour held by another plan is listed too; resize checks separately whether the
        // tiles found are free.
        if (neighbour && neighbour->getPlan() != this)
            list.push_back(neighbour);
    }
}

void TileContentPlan::getOwnBorderTiles(std::vector<Tile*>& list, int direction) const
{
    for (Tile* tile : mTilesOccupied)
    {
        const Tile* neighbour = tile->getNeighbour(direction);
        if (!neighbour || neighbour->getPlan() != this)
            list.push_back(tile);
    }
}

void TileContentPlan::refreshTileIcons(TileContentPlan* pTileContentPlan)
{
    QOR_ASSERT(pTileContentPlan);
    for (Tile* tile : pTileContentPlan->mTilesOccupied)
        Tile::updatePlanIcon(tile);
}

void TileContentPlan::updatePlacement(bool useContentOrientation)
{
    // A plan that has lost all its tiles keeps its last placement.
    if (mTilesOccupied.empty())
        return;
    if (mTilesOccupied.size() == 1)
        mContentPosition = mTilesOccupied.front()->getNode()->_getDerivedPosition();
    else
    {
        const float share = 1.0f / static_cast<float>(mTilesOccupied.size());
        mContentPosition = Ogre::Vector3::ZERO;
        for (const Tile* tile : mTilesOccupied)
            mContentPosition += tile->getNode()->_getDerivedPosition() * share;
    }
    // The pick rectangle always follows the first tile, even when the content is turned, because
    // its width and depth are measured along the grid's x and y.
    const Ogre::Quaternion firstOrientation = mTilesOccupied.front()->getNode()->_getDerivedOrientation();
    if (useContentOrientation && mpContent && mpContent->getNode())
        mContentOrientation = mpContent->getNode()->_getDerivedOrientation();
    else
        mContentOrientation = firstOrientation;

    // A plan of 3 by 2 tiles gets a width of 3 * 6 + 2 * 1.5 = 21 and a depth of 2 * 6 + 1.5 =
    // 13.5.
    const Ogre::Vector2 size = getSizeInTiles();
    mPickRect.mCentre = mContentPosition;
    mPickRect.mOrientation = firstOrientation;
    mPickRect.mWidth = size.x * kTileSide + (size.x - 1.0f) * kTileGap;
    mPickRect.mDepth = size.y * kTileSide + (size.y - 1.0f) * kTileGap;
}

void TileContentPlan::getMinTileCoords(const std::vector<Tile*>& tiles, int& x, int& y)
{
    if (tiles.empty())
        return;
    x = kNoMinimum;
    y = kNoMinimum;
    for (const Tile* tile : tiles)
    {
        x = std::min(x, tile->getX());
        y = std::min(y, tile->getY());
    }
}

void TileContentPlan::getAdjacentTiles(const std::vector<Tile*>& tiles, int direction,
                                       std::vector<Tile*>* pAdjacentTiles)
{
    QOR_ASSERT(pAdjacentTiles);
    for (const Tile* tile : tiles)
    {
        Tile* neighbour = tile->getNeighbour(direction);
        // Membership is tested against the list and not by plan, so this also works for tiles that
        // are merely drawn and have no plan.
        if (neighbour && !contains(tiles, neighbour))
            pAdjacentTiles->push_back(neighbour);
    }
}

void TileContentPlan::getBorderTiles(const std::vector<Tile*>& tiles, int direction, std::vector<Tile*>* pBorderTiles)
{
    QOR_ASSERT(pBorderTiles);
    for (Tile* tile : tiles)
    {
        const Tile* neighbour = tile->getNeighbour(direction);
        if (!neighbour || !contains(tiles, neighbour))
            pBorderTiles->push_back(tile);
    }
}

Ogre::Vector3 TileContentPlan::getTilesCenter(const std::vector<Tile*>& tiles)
{
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    for (const Tile* tile : tiles)
        sum += tile->getNode()->_getDerivedPosition();
    // An empty list gives the zero vector instead of a division by zero.
    return tiles.empty() ? sum : sum / static_cast<float>(tiles.size());
}

void TileContentPlan::getTilePositions2D(const std::vector<Tile*>& tiles, std::vector<Ogre::Vector2>* pVector2s)
{
    QOR_ASSERT(pVector2s);
    for (const Tile* tile : tiles)
    {
        const Ogre::Vector3 at = tile->getNode()->_getDerivedPosition();
        pVector2s->push_back(Ogre::Vector2(at.x, at.z));
    }
}

bool TileContentPlan::areTilesFree(const std::vector<Tile*>& tiles)
{
    // True for an empty list as well, which is why the callers that grow an area test for
    // emptiness first.
    return std::none_of(tiles.begin(), tiles.end(), [](const Tile* tile) { return tile->getPlan() != nullptr; });
}

bool TileContentPlan::isPerTileType(int type)
{
    // TC_CLEAR throws here, whereas isValidShape answers false for it.
    switch (type)
    {
    case TC_FIELD:
    case TC_CORRAL:
        return false;
    case TC_PATCH:
    case TC_ORCHARD:
    case TC_COOP:
    case TC_WILD:
    case TC_PARK:
        return true;
    default:
        QOR_THROW("Undefined property for given content type");
    }
}

bool TileContentPlan::isValidShape(const std::vector<Tile*>& tiles, int type)
{
    switch (type)
    {
    case TC_CLEAR:
        return false;
    case TC_FIELD:
        return !tiles.empty() && isValidFieldShape(tiles);
    case TC_CORRAL:
        return !tiles.empty() && isValidCorralShape(tiles);
    case TC_PATCH:
    case TC_ORCHARD:
    case TC_COOP:
    case TC_WILD:
    case TC_PARK:
        return tiles.size() == 1;
    default:
        QOR_THROW("Can't evaluate");
    }
}

bool TileContentPlan::isValidFieldShape(const std::vector<Tile*>& tiles)
{
    initShapeTemplates();
    return tiles.size() >= 2 && tiles.size() <= 3 && matchesShapeTemplate(tiles, gFieldShapes);
}

bool TileContentPlan::isValidCorralShape(const std::vector<Tile*>& tiles)
{
    initShapeTemplates();
    // The range only rules out hopeless sizes early: 3 or 5 tiles pass it but fail the match, as
    // the templates have 2, 4 or 6.
    return tiles.size() >= 2 && tiles.size() <= 6 && matchesShapeTemplate(tiles, gCorralShapes);
}

bool TileContentPlan::matchesShapeTemplate(const std::vector<Tile*>& tiles, const std::vector<ShapeTemplate>& shapes)
{
    int minX = kNoMinimum;
    int minY = kNoMinimum;
    getMinTileCoords(tiles, minX, minY);
    for (const ShapeTemplate& shape : shapes)
    {
        // With equal counts and no tile listed twice, every tile lying on a set cell means that
        // the shape is filled exactly. Tiles (4, 7) and (5, 7) become columns 0 and 1 of row 0,
        // wherever they lie on the farm.
        if (shape.tiles != static_cast<int>(tiles.size()))
            continue;
        const bool matches = std::all_of(tiles.begin(), tiles.end(), [&](const Tile* tile) {
            const int column = tile->getX() - minX;
            const int row = tile->getY() - minY;
            // The bounds are tested before the cell is read, so a widely spread list cannot index
            // outside the template.
            return column >= 0 && column < ShapeTemplate::kSide && row >= 0 && row < ShapeTemplate::kSide &&
                   shape.cells[row][column] != 0;
        });
        if (matches)
            return true;
    }
    return false;
}

bool TileContentPlan::canResize(int direction, bool grow, std::vector<Tile*> tiles, int type)
{
    std::vector<Tile*> candidate;
    if (grow)
    {
        getAdjacentTiles(tiles, direction, &candidate);
        if (candidate.empty() || !areTilesFree(candidate))
            return false;
        // Order does not matter to the shape check. A 2 by 2 corral gains two tiles on a side and
        // passes as a shape of six.
        candidate.insert(candidate.end(), tiles.begin(), tiles.end());
    }
    else
    {
        std::vector<Tile*> border;
        getBorderTiles(tiles, direction, &border);
        for (Tile* tile : tiles)
        {
            if (!contains(border, tile))
                candidate.push_back(tile);
        }
    }
    // Shrinking a row one tile deep across its depth leaves nothing, and an empty list is no valid
    // shape.
    return isValidShape(candidate, type);
}

void TileContentPlan::resize(int direction, bool grow)
{
    if (!grow)
    {
        // The border is collected before any tile is freed; freeing changes both the list being
        // walked and the neighbour test, so the next row would count as border too.
        std::vector<Tile*> border;
        getOwnBorderTiles(border, direction);
        for (Tile* tile : border)
            removeTile(tile);
    }
    else
    {
        std::vector<Tile*> outer;
        getOuterNeighbours(outer, direction);
        // Growth is all or nothing: one occupied neighbour leaves the plan unchanged and the
        // content unnotified. The resulting shape is not checked here; canResize answers that
        // beforehand.
        if (outer.empty() || !areTilesFree(outer))
            return;
        for (Tile* tile : outer)
            addTile(tile);
    }
    // The content keeps its own orientation, and it hears of the change last, when tiles and
    // placement are already new.
    updatePlacement(true);
    if (mpContent)
        mpContent->onResized(direction, grow);
}

} // namespace Game
