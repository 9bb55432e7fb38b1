/*
 * Answers the hire window's questions straight from the farm and the guest; nothing is cached, so
 * each call reads their present state. The constructor asserts the farm state and the grade, which
 * the other methods then use without checking again.
 */
#include "game/ui/HireActivity.h"

#include "game/building/GuestManager.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

HireActivity::HireActivity(Farm& farm, Guest& guest) : mFarm(farm), mGuest(guest)
{
    QOR_ASSERT(farm.getState() != NULL);
    QOR_ASSERT(guest.getGrade() != NULL);
}

void HireActivity::hire()
{
    mFarm.getState()->hireGuest(&mGuest);
}

std::string HireActivity::getTypeText() const
{
    return TextUtils::translate("win/hireworker/type/" + GameEnums::skillLevelTypeName(mGuest.getGrade()->level));
}

int HireActivity::getWage() const
{
    return mGuest.getWage();
}

std::string HireActivity::getWageText() const
{
    return TextUtils::formatThousands(getWage());
}

bool HireActivity::canAfford() const
{
    // A wage equal to the spendable cash still passes: with a wage of 50, cash of 50 is enough and
    // 49 is not.
    return mFarm.getState()->getSpendableCash() >= getWage();
}

std::string HireActivity::getWageNoteText() const
{
    return TextUtils::translate(canAfford() ? "win/hireworker/wage/mealnotincluded" : "win/catalog/buy/disabled/money");
}

std::string HireActivity::getCountText() const
{
    const GuestManager* guests = mFarm.getGuestManager();
    // Without a guest manager the count reads 0.
    const int left = guests ? guests->getAvailableCount(mGuest.getGrade()) : 0;
    return TextUtils::translateWithValues("win/hireworker/count", {{"$NUM", std::to_string(left)}});
}

int HireActivity::getSkillLevel(int skill) const
{
    const CharacterTraits* traits = mGuest.getTraits();
    // The constructor does not check the traits, so they are checked at the point of use.
    QOR_ASSERT(traits != NULL);
    return traits->getSkillLevel(static_cast<SkillType>(skill));
}

} // namespace Game
