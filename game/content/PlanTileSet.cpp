/*
 * Collects the tiles of a plan, prices them and recolours their plan icons while the draft grows.
 * Once a set exists, tiles enter it through addTile, also when fillToRectangle completes the
 * shape, so the validity flag and the icon looks follow each addition. isAcceptable then combines
 * that flag with the checks of TileContentPlan to decide whether the draft may stand.
 */
#include "game/content/PlanTileSet.h"

#include "game/content/TileContentPlan.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/TilePlanIcon.h"
#include "qor/QorAssert.h"

#include <OgreSceneNode.h>

#include <algorithm>

namespace Game
{

PlanTileSet::PlanTileSet(TileContentType type, const std::vector<Tile*>& tiles) : mTiles(tiles), mType(type) {}

int PlanTileSet::getPrice() const
{
    if (!mValid)
        return 0;
    // Six tiles at a price of 5 give 30.
    return getTilePrice(mType) * getSize();
}

int PlanTileSet::getTilePrice(int type)
{
    const ContentTypeInfo* priced = GameDesignData::single().findContentType(GameEnums::tileContentTypeName(type));
    return priced ? priced->price : 0;
}

void PlanTileSet::clear()
{
    mTiles.clear();
    mValid = true;
}

// Type and validity are not compared: two sets over the same tiles for different types do not
// differ.
bool PlanTileSet::differs(const PlanTileSet& a, const PlanTileSet& b)
{
    return a.mTiles != b.mTiles;
}

void PlanTileSet::addTile(Tile* tile)
{
    QOR_ASSERT(tile);
    TilePlanIcon* icon = tile->getPlanIcon(); // asserts "mpTilePlanIcon"
    mTiles.push_back(tile);
    if (mValid && tile->getContentType() != TC_CLEAR)
    {
        mValid = false;
        setIconMode(1);
    }
    if (icon->getKind() != mType && mType != TC_CLEAR)
    {
        icon->setIcon(TileContentServices::single().createConstructionEntity(mType), mType);
        // setIcon leaves the node at the switch shared by all icons, so the icon is shown
        // explicitly here.
        icon->getNode()->setVisible(true);
    }
    // Must follow setIcon, which drops the coloured material; the new tile is already in the list
    // and is coloured with the rest.
    setIconMode(mValid ? 2 : 1);
}

void PlanTileSet::setIconMode(int mode)
{
    for (Tile* tile : mTiles)
        tile->getPlanIcon()->setMode(mode);
}

void PlanTileSet::restoreIcons()
{
    for (Tile* tile : mTiles)
        Tile::updatePlanIcon(tile);
}

bool PlanTileSet::isAcceptable() const
{
    if (mTiles.empty() || !mValid || mType == TC_CLEAR)
        return false;
    // A drag makes the set valid again before each tile it adds: a tile taken earlier must still refuse it.
    if (!TileContentPlan::areTilesFree(mTiles))
        return false;
    return TileContentPlan::isPerTileType(mType) || TileContentPlan::isValidShape(mTiles, mType);
}

void PlanTileSet::fillToRectangle()
{
    if (mTiles.empty())
        return;
    // Seeded from the first tile, which is why an empty set has to leave earlier.
    int minX = mTiles.front()->getX(), maxX = minX, minY = mTiles.front()->getY(), maxY = minY;
    for (const Tile* tile : mTiles)
    {
        minX = std::min(minX, tile->getX());
        maxX = std::max(maxX, tile->getX());
        minY = std::min(minY, tile->getY());
        maxY = std::max(maxY, tile->getY());
    }
    bool added = true;
    while (added)
    {
        added = false;
        for (int direction = 0; direction < 4; ++direction)
        {
            std::vector<Tile*> adjacent;
            TileContentPlan::getAdjacentTiles(mTiles, direction, &adjacent);
            for (Tile* tile : adjacent)
            {
                const bool inside =
                    tile->getX() >= minX && tile->getX() <= maxX && tile->getY() >= minY && tile->getY() <= maxY;
                // The set grows while this list is walked, so membership is tested against its
                // current tiles. Tiles at (0,0), (1,0) and (0,1) span 0 to 1 both ways, so only
                // (1,1) is added.
                if (inside && std::find(mTiles.begin(), mTiles.end(), tile) == mTiles.end())
                {
                    addTile(tile);
                    added = true;
                }
            }
        }
    }
}

} // namespace Game
