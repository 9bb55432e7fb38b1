/*
 * Turns the farm's cash, credit limit, interest rate and debt interest into display text, reading
 * the farm anew on each call.
 */
#include "game/ui/FinanceActivity.h"

#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{

const double kPercentPerUnit = 100.0;
/// A rate stored as a float lands a hair below its whole percent (0.29 as 28.99998...).
const double kRateTolerance = 1e-4;

} // namespace

FinanceActivity::FinanceActivity(Farm* farm) : mpFarm(farm)
{
    QOR_ASSERT(mpFarm);
}

std::string FinanceActivity::getCashText() const
{
    const int cash = mpFarm->getState()->getCash();
    // A debt of 500, held as -500, shows as "0".
    return cash <= 0 ? "0" : TextUtils::formatThousands(cash);
}

std::string FinanceActivity::getInterestRateText() const
{
    const double rate = mpFarm->getScenario().getInterestRate();
    // The cast cuts off fractions, so the tolerance is added first: 28.99998 becomes 29.00008 and
    // shows "29%", while 12.5 still shows "12%".
    return std::to_string(static_cast<int>(rate * kPercentPerUnit + kRateTolerance)) + "%";
}

std::string FinanceActivity::getCreditText() const
{
    return TextUtils::formatThousands(mpFarm->getScenario().getCreditLimit());
}

std::string FinanceActivity::getInterestText() const
{
    return TextUtils::formatThousands(mpFarm->getState()->getDebtInterest());
}

} // namespace Game
