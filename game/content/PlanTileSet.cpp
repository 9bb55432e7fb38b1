#include "game/content/PlanTileSet.h"

#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"

namespace Game
{

PlanTileSet::PlanTileSet(TileContentType type, const std::vector<Tile*>& tiles)
    : mTiles(tiles)
    , mType(type)
{
}

int PlanTileSet::getPrice() const
{
    if (!mValid)
        return 0;
    return getTilePrice(mType) * getSize();
}

int PlanTileSet::getTilePrice(int type)
{
    const ContentTypeInfo* priced =
        GameDesignData::single().findContentType(GameEnums::tileContentTypeName(type));
    return priced ? priced->price : 0;
}

void PlanTileSet::clear()
{
    mTiles.clear();
    mValid = true;
}

bool PlanTileSet::differs(const PlanTileSet& a, const PlanTileSet& b)
{
    return a.mTiles != b.mTiles;
}

} // namespace Game
