#include "game/ui/TileContentInfoActivity.h"

#include "game/content/TileContent.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameEnums.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <cmath>

namespace Game
{

TileContentInfoActivity::TileContentInfoActivity(Farm* farm, TileContent* content) : mpFarm(farm), mpContent(content)
{
    QOR_ASSERT(content != NULL);
}

void TileContentInfoActivity::setContent(TileContent* content)
{
    QOR_ASSERT(content != NULL);
    mpContent = content;
}

std::string TileContentInfoActivity::getTypeText() const
{
    return TextUtils::translate("plan/" + GameEnums::tileContentTypeName(mpContent->getType()));
}

std::string TileContentInfoActivity::getNameText() const
{
    if (hasItem())
        return TextUtils::translate("content/" + getItem()->name);
    return TextUtils::translate("planmode/tcinfo/" + GameEnums::tileContentTypeName(mpContent->getType()));
}

bool TileContentInfoActivity::hasItem() const
{
    return mpContent->getProperties() && mpContent->getProperties()->getItem();
}

const ContentTypeInfo* TileContentInfoActivity::getItem() const
{
    QOR_ASSERT(mpContent->getProperties());
    return mpContent->getProperties()->getItem();
}

bool TileContentInfoActivity::isFitnessDisplayed() const
{
    return mpContent->getMaxFitness() != 0;
}

int TileContentInfoActivity::getFitnessCapacity() const
{
    return mpContent->getMaxFitness();
}

int TileContentInfoActivity::getFitness() const
{
    QOR_ASSERT(isFitnessDisplayed());
    return mpContent->getFitness();
}

bool TileContentInfoActivity::hasFitnessRecord() const
{
    return mpContent->getProperties() && mpContent->getProperties()->hasYieldInfo();
}

int TileContentInfoActivity::getProgressPercent() const
{
    const TileContentProperties* properties = mpContent->getProperties();
    return properties ? static_cast<int>(std::floor(properties->mGrowthProgress * 100.0f)) : 0;
}

} // namespace Game
