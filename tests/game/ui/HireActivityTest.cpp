/*
 * Checks the hire offer made to one standing labourer: its wage, its texts and whether the farm
 * can pay it. The farm comes from the scene fixture, and guests are spawned only when none is
 * standing yet. One offer is kept while the cash beneath it changes, so its answers have to follow
 * the farm's current state. A separate test pins the wage of each skill level.
 */
#include "game/ui/HireActivity.h"

#include "game/building/GuestManager.h"
#include "game/design/GameEnums.h"
#include "game/design/GameRules.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

using namespace Game;

namespace
{

/// The first story's farm with its labourers standing by the sign.
class HireActivityTest : public PlayTest::FarmScene
{
protected:
    /// The first labourer standing; the farm's own when the season's start spawned them.
    Guest& standingGuest(Farm& farm)
    {
        GuestManager& guests = *farm.getGuestManager();
        if (guests.getGuests().empty())
        {
            // The scenario's grades are added before the spawning; a farm that already has guests
            // skips both steps and its own are used.
            for (const auto& grade : farm.getScenario().getLabourerGrades())
                guests.addGrade(grade.get());
            guests.spawnGuests();
        }
        EXPECT_FALSE(guests.getGuests().empty());
        return *guests.getGuests().front();
    }
};

} // namespace

TEST_F(HireActivityTest, TheWageIsOfferedOnlyWhileTheSpendableCashCoversIt)
{
    Farm& farm = build();
    Guest& guest = standingGuest(farm);
    ScenarioState& state = *farm.getState();
    HireActivity offer(farm, guest);
    ASSERT_EQ(guest.getGrade()->level, L_NOVICE);
    ASSERT_EQ(offer.getWage(), 200);
    EXPECT_EQ(offer.getWageText(), " 200"); // grouped by three as every sum of money is
    EXPECT_EQ(offer.getTypeText(), "Novice labourer");
    // Two of the grade are offered: one stands, one more waits.
    EXPECT_EQ(offer.getCountText(), "1 more waiting");
    for (int skill = 0; skill < 5; ++skill)
        EXPECT_EQ(offer.getSkillLevel(skill), guest.getTraits()->getSkillLevel(static_cast<SkillType>(skill)));

    struct Case
    {
        const char* what;
        int spendableOverWage;
        bool affordable;
        const char* noteKey;
    };
    const Case cases[] = {
        {"just enough", 0, true, "win/hireworker/wage/mealnotincluded"},
        {"one short", -1, false, "win/catalog/buy/disabled/money"},
        {"plenty", 5000, true, "win/hireworker/wage/mealnotincluded"},
    };
    const int credit = farm.getScenario().getCreditLimit();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Spendable cash is the cash plus the credit limit, so the limit is taken off to land on
        // the wanted sum: "one short" of a wage of 200 leaves 199 to spend, whatever credit the
        // scenario grants.
        state.setCash(offer.getWage() + c.spendableOverWage - credit);
        ASSERT_EQ(state.getSpendableCash(), offer.getWage() + c.spendableOverWage);
        EXPECT_EQ(offer.canAfford(), c.affordable);
        EXPECT_EQ(offer.getWageNoteText(), translate(mLanguage, c.noteKey));
    }
}

TEST(LabourerWage, EachSkillLevelAsksItsWageAndAnUnknownLevelFails)
{
    EXPECT_EQ(GameRules::labourerWage(L_NOVICE), 200);
    EXPECT_EQ(GameRules::labourerWage(L_ORDINARY), 350);
    EXPECT_EQ(GameRules::labourerWage(L_MASTER), 500);
    // 3 is none of the three levels above, so the call has to trip an assertion.
    EXPECT_ASSERTION(GameRules::labourerWage(3), "false");
}
