/*
 * Gathers the house's figures from the building (its level), the farm's state and kitchen (what it
 * has now), and the scenario and rule tables (price and next level). No figure is stored, so each
 * call reads afresh.
 */
#include "game/ui/HomeActivity.h"

#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"

namespace Game
{

// The null test lets a null farm reach the assertions below instead of being dereferenced here.
HomeActivity::HomeActivity(Farm* farm) : mpFarm(farm), mpBuilding(farm ? farm->getBuilding() : nullptr)
{
    QOR_ASSERT(mpFarm);
    QOR_ASSERT(mpBuilding);
}

bool HomeActivity::isUpgradeAvailable() const
{
    // A job at the building site is an upgrade under way, even before its builders arrive.
    const Workplace* site = mpBuilding->getWorkplace();
    if (site && site->getJob())
        return false;
    return !isMaxLevel() && !isUpgrading();
}

int HomeActivity::getNextLevel() const
{
    return mpBuilding->getLevel() + 1;
}

bool HomeActivity::isMaxLevel() const
{
    return mpBuilding->isMaxLevel();
}

bool HomeActivity::isUpgrading() const
{
    return mpBuilding->isUpgrading();
}

int HomeActivity::getBeds() const
{
    return mpFarm->getState()->getBeds();
}

int HomeActivity::getCookCapacity() const
{
    const Kitchen* kitchen = mpFarm->getKitchen();
    return kitchen ? kitchen->getCookPlaces() : 0;
}

int HomeActivity::getResidentCount() const
{
    return mpFarm->getState()->countWorkingCharacters();
}

int HomeActivity::getUpgradePrice() const
{
    // The top level has no next one, so the scenario is not asked for a price beyond it.
    if (isMaxLevel())
        return 0;
    return mpFarm->getScenario().getHouseUpgradePrice(getNextLevel());
}

bool HomeActivity::canAffordUpgrade() const
{
    return mpFarm->getState()->getCash() >= getUpgradePrice();
}

const std::pair<int, int>& HomeActivity::nextLevelRow() const
{
    // Below the top a house at level 2 reads row 3; at the top it reads its own row, so no row
    // past the last is requested. The pair holds cook places first and beds second.
    const int level = isMaxLevel() ? mpBuilding->getLevel() : getNextLevel();
    return GameDesignData::single().getRuleTables().getHouseUpgrade(level);
}

int HomeActivity::getNextLevelBeds() const
{
    return nextLevelRow().second;
}

int HomeActivity::getNextLevelValue() const
{
    return nextLevelRow().first;
}

void HomeActivity::upgrade()
{
    QOR_ASSERT(isUpgradeAvailable());
    // Price and target level both derive from the building's present level, so the payment is
    // worked out before the building is told to upgrade.
    mpFarm->getState()->spendCash(getUpgradePrice(), ScenarioState::OK_INVESTMENT);
    mpBuilding->upgrade(getNextLevel());
}

} // namespace Game
