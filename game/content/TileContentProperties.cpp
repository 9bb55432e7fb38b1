/*
 * Ties a content's properties to an item of the design data, looked up by name, and has the game
 * rules split the amount over the quality classes.
 */
#include "game/content/TileContentProperties.h"

#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"

namespace Game
{

TileContentProperties::TileContentProperties()
{
    for (int quality = 0; quality < kQualityClasses; ++quality)
        mAmountByQuality[quality] = 0;
}

void TileContentProperties::setItemByName(const std::string& name)
{
    mpItem = GameDesignData::single().getContentType(name);
}

bool TileContentProperties::hasYieldInfo() const
{
    // Without an item the answer is false.
    return mpItem && mpItem->getYieldInfo();
}

void TileContentProperties::splitAmountByQuality()
{
    GameRules::distributeQuality(mYieldFactor, mAmount, mAmountByQuality);
}

} // namespace Game
