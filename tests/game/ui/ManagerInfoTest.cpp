// The view-models of the manager's info windows: finance, the house
// upgrade and the goals.

#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/design/RuleTables.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioGoal.h"
#include "game/ui/FinanceActivity.h"
#include "game/ui/GoalsActivity.h"
#include "game/ui/HomeActivity.h"
#include "game/work/Workplace.h"
#include "gui/TextUtils.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/ui/CatalogFarm.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Game::FinanceActivity;
using Game::GoalsActivity;
using Game::HomeActivity;

namespace
{

class ManagerInfo : public UiTest::CatalogFarm
{
protected:
    // The design table's row for a house level: the first number is the value of the house, the
    // second its beds. Tests take their expected figures from here, so a change of the table does
    // not break them.
    const std::pair<int, int>& houseRow(int level) const
    {
        return Game::GameDesignData::single().getRuleTables().getHouseUpgrade(level);
    }
};

class HouseAtTheTop : public ManagerInfo
{
protected:
    // Set in the constructor because the flag has to be there before the test framework calls
    // SetUp().
    HouseAtTheTop() { mStartAtTopLevel = true; }
};

class Goals : public PlayTest::PlayFixture
{
protected:
    // Finds the first goal of a kind. If there is none, it marks the test as failed but still has
    // to return a reference, so it falls back to the first goal. The list must therefore not be
    // empty.
    Game::ScenarioGoal& goalOfKind(Game::ScenarioState& state, int kind)
    {
        for (const auto& goal : state.getGoalManager().getGoals())
            if (goal->getKind() == kind)
                return *goal;
        ADD_FAILURE() << "no goal of kind " << kind;
        return *state.getGoalManager().getGoals().front();
    }
};

} // namespace

// The window reads the farm again on each call, so one object serves all rows. Debt appears as
// zero cash, and a half percent is not rounded up: 0.125 shows as 12%. The float 0.29f lies
// slightly below 0.29, so simply cutting the exact product would show 28%.
TEST_F(ManagerInfo, TheFinanceWindowShowsNoDebtAsCashAndTheRateInWholePercent)
{
    FinanceActivity finance(&farm());
    const std::pair<int, const char*> cash[] = {{1234567, "1 234 567"}, {1000, "1 000"}, {0, "0"}, {-500, "0"}};
    for (const auto& c : cash)
    {
        state().setCash(c.first);
        EXPECT_EQ(finance.getCashText(), c.second) << c.first;
    }
    const std::pair<float, const char*> rates[] = {
        {0.125f, "12%"}, {0.1f, "10%"}, {0.29f, "29%"}, {0.0f, "0%"}, {1.0f, "100%"}};
    for (const auto& r : rates)
    {
        farm().getScenario().setInterestRate(r.first);
        EXPECT_EQ(finance.getInterestRateText(), r.second) << r.first;
    }
    farm().getScenario().setCreditLimit(2500);
    EXPECT_EQ(finance.getCreditText(), "2 500");
    // A debt of 12 000 at 10 % runs up 1 200 of interest.
    farm().getScenario().setInterestRate(0.1f);
    state().setCash(0);
    // Spending from zero leaves the cash at -12 000. The credit limit of 2 500 set above does not
    // hold the spending back, and interest is shown for the whole debt.
    state().spendCash(12000, Game::ScenarioState::OK_INVESTMENT);
    EXPECT_EQ(finance.getInterestText(), "1 200");
}

// Checks the offer against the design table, then places the order. Ordering takes the money at
// once, books it as an investment of the year and opens a job at the house, but the level rises
// only when the work is finished.
TEST_F(ManagerInfo, BelowTheTopLevelTheHouseOffersTheNextLevelForItsPrice)
{
    Game::Building& house = *farm().getBuilding();
    ASSERT_FALSE(house.isMaxLevel());
    const int level = house.getLevel();
    HomeActivity home(&farm());
    const int price = farm().getScenario().getHouseUpgradePrice(level + 1);
    EXPECT_EQ(home.getNextLevel(), level + 1);
    EXPECT_EQ(home.getUpgradePrice(), price);
    EXPECT_EQ(home.getNextLevelBeds(), houseRow(level + 1).second);
    EXPECT_EQ(home.getNextLevelValue(), houseRow(level + 1).first);
    EXPECT_EQ(home.getBeds(), state().getBeds());
    EXPECT_EQ(home.getCookCapacity(), farm().getKitchen()->getCookPlaces());
    EXPECT_EQ(home.getResidentCount(), state().countWorkingCharacters());
    EXPECT_TRUE(home.isUpgradeAvailable());
    state().setCash(price - 1);
    EXPECT_FALSE(home.canAffordUpgrade());
    // Five more than the price, so the cash left after the order shows that exactly the price was
    // taken.
    state().setCash(price + 5);
    EXPECT_TRUE(home.canAffordUpgrade());

    // Remembered first, because the year may already have investments and only the difference is
    // of interest.
    const int investments = state().getThisYear().investments;
    home.upgrade();
    EXPECT_EQ(state().getCash(), 5);
    EXPECT_EQ(state().getThisYear().investments, investments + price);
    EXPECT_TRUE(home.isUpgrading());
    EXPECT_FALSE(home.isUpgradeAvailable());
    ASSERT_NE(house.getWorkplace(), nullptr);
    EXPECT_NE(house.getWorkplace()->getJob(), nullptr);
    // The upgrade runs until its builders finish: the level stays.
    EXPECT_EQ(house.getLevel(), level);
    OrvalenTest::installAssertionCapture();
    // A second order while the first is running breaks the method's precondition; callers have to
    // ask isUpgradeAvailable() beforehand.
    EXPECT_ASSERTION(home.upgrade(), "isUpgradeAvailable()");
}

// An upgrade is on offer only when the parts are not being built and the site has no job either.
// One sign alone is enough to hold it back, as the two middle rows show.
TEST_F(ManagerInfo, AJobAtTheHousesSiteHoldsTheUpgradeBackWhateverThePartsSay)
{
    Game::Building& house = *farm().getBuilding();
    HomeActivity home(&farm());
    ASSERT_TRUE(home.isUpgradeAvailable());
    home.upgrade();
    Game::Workplace* site = house.getWorkplace();
    ASSERT_NE(site, nullptr);
    ASSERT_NE(site->getJob(), nullptr);

    struct Case
    {
        const char* what;
        bool partsUpgrading; ///< the house and the kitchen say they are being built
        bool siteJob;
        bool available;
    };
    // The order of the rows matters: the job is removed for the third row and not put back, so
    // rows that need it have to come first.
    const Case cases[] = {
        {"the builders at work", true, true, false},
        // Between the order and the parts taking it up, a second order would pay twice.
        {"a job waiting at the site", false, true, false},
        {"parts building without a job", true, false, false},
        {"nothing under way", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int part : {0, 1})
            house.getPart(part)->setUpgrading(c.partsUpgrading);
        if (!c.siteJob && site->getJob())
            site->removeJob();
        // Makes sure the row was set up as it claims before the answer is judged.
        ASSERT_EQ(site->getJob() != nullptr, c.siteJob);
        EXPECT_EQ(home.isUpgradeAvailable(), c.available);
    }
}

TEST_F(ManagerInfo, TheUpgradeItselfLeavesTheCashToTheWindowThatOffersIt)
{
    // The window is modal and time stands still while it is open: it checks the cash, the upgrade does not.
    HomeActivity home(&farm());
    const int price = home.getUpgradePrice();
    // With a price of zero the house would be affordable without cash, and the checks below would
    // say nothing.
    ASSERT_GT(price, 0);
    state().setCash(0);
    EXPECT_FALSE(home.canAffordUpgrade());
    home.upgrade();
    // The order goes through with no cash at all and leaves the whole price as debt. A new caller
    // of upgrade() therefore has to check canAffordUpgrade() itself.
    EXPECT_EQ(state().getCash(), -price);
    EXPECT_TRUE(home.isUpgrading());
}

// At the top there is no next row to read, so the figures for the next level repeat those of the
// present one and the price is 0. Affordability still compares cash with that price: 0 is enough,
// -1 is not.
TEST_F(HouseAtTheTop, TheHouseCostsNothingAndShowsItsOwnFigures)
{
    Game::Building& house = *farm().getBuilding();
    // Levels count from 0, so the highest is one less than the number of rows.
    const int top = static_cast<int>(house.getUpgradeRows().size()) - 1;
    ASSERT_EQ(house.getLevel(), top);
    HomeActivity home(&farm());
    EXPECT_TRUE(home.isMaxLevel());
    EXPECT_FALSE(home.isUpgradeAvailable());
    EXPECT_EQ(home.getUpgradePrice(), 0);
    EXPECT_EQ(home.getNextLevelBeds(), houseRow(top).second);
    EXPECT_EQ(home.getNextLevelValue(), houseRow(top).first);
    EXPECT_EQ(home.getBeds(), houseRow(top).second);
    state().setCash(0);
    EXPECT_TRUE(home.canAffordUpgrade());
    state().setCash(-1);
    EXPECT_FALSE(home.canAffordUpgrade());
    OrvalenTest::installAssertionCapture();
    EXPECT_ASSERTION(home.upgrade(), "isUpgradeAvailable()");
    // The refused order must not have touched the cash.
    EXPECT_EQ(state().getCash(), -1);
}

TEST(GoalRows, TheRegularGoalHeadsTheWindowThenThePrimaryThenTheTrophy)
{
    const std::pair<int, int> rows[] = {{Game::G_REGULAR, 0}, {Game::G_PRIMARY, 1}, {Game::G_TROPHY, 2}};
    for (const auto& r : rows)
        EXPECT_EQ(GoalsActivity::getGoalRow(r.first), r.second) << r.first;
    OrvalenTest::installAssertionCapture();
    // There are three kinds of goal; a number outside them has no row and trips the assertion.
    EXPECT_ASSERTION(GoalsActivity::getGoalRow(3), "false");
}

TEST_F(Goals, EachGoalReadsItsKindTitleIconAndRewards)
{
    Game::ScenarioState& state = makeState();
    changeSeason(); // a year of three has begun: two years are left after the first summer
    changeSeason();
    ASSERT_EQ(state.getYearsLeft(), 2);
    GoalsActivity goals(&state);
    std::vector<Game::ScenarioGoal*> listed;
    goals.listGoals(listed);
    EXPECT_EQ(listed.size(), state.getGoalManager().getGoals().size());
    EXPECT_EQ(listed.size(), 3u);

    Game::ScenarioGoal& primary = goalOfKind(state, Game::G_PRIMARY);
    Game::ScenarioGoal& trophy = goalOfKind(state, Game::G_TROPHY);
    Game::ScenarioGoal& regular = goalOfKind(state, Game::G_REGULAR);
    // Setting the progress to the target completes the trophy, which the second row below needs
    // for its text and its icon.
    trophy.restoreProgress(trophy.getTarget());

    struct Case
    {
        const char* what;
        Game::ScenarioGoal* goal;
        std::string kind;
        const char* icon;
    };
    // The expected texts are built from the same translation keys, so rewording them does not
    // break the test. Where a text has a part inside it, such as the years left, that part is
    // translated first and then put in for $PARAM.
    const Case cases[] = {
        {"the primary goal with two years left", &primary,
         TextUtils::translateWithValues(
             "win/goals/G_PRIMARY",
             {{"$PARAM", TextUtils::translateWithValues("win/goals/yearsleft", {{"$NUM", "2"}})}}),
         "interface_context_goalregular"},
        {"the trophy completed", &trophy,
         TextUtils::translateWithValues("win/goals/G_TROPHY",
                                        {{"$PARAM", TextUtils::translate("win/goals/completed")}}),
         "interface_context_goalregular_completed"},
        {"the regular goal", &regular, TextUtils::translate("win/goals/G_REGULAR"), "interface_context_goalregular"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(goals.getGoalKindText(c.goal), c.kind);
        EXPECT_EQ(goals.getGoalIconName(c.goal), c.icon);
        EXPECT_EQ(goals.getGoalTitleText(c.goal->getDefinition()), TextUtils::translate("goal/" + c.goal->getName()));
        // The check above compares two translations and would also pass if both came back empty,
        // so the title is required to have text.
        EXPECT_FALSE(goals.getGoalTitleText(c.goal->getDefinition()).empty());
        EXPECT_EQ(goals.getGoalText(c.goal), c.goal->getInfoText());
        EXPECT_EQ(goals.getGoalProgressText(c.goal), c.goal->getProgressText());
        // The cash reward is plain digits, without the gaps between thousands that the finance
        // window uses.
        EXPECT_EQ(goals.getCashRewardText(c.goal->getDefinition()), std::to_string(c.goal->getDefinition()->cash));
    }

    // The rank points of a goal the profile already holds are not paid again.
    EXPECT_EQ(goals.getRankPointRewardText(&primary), "100");
    EXPECT_EQ(goals.getRankPointRewardText(&trophy), "50");
    // Each flag cancels the points of its own goal: completed takes the primary goal's 100 and
    // trophy the trophy's 50. The regular goal has no such flag and still pays its 10.
    mProfile.completed = true;
    mProfile.trophy = true;
    EXPECT_EQ(goals.getRankPointRewardText(&primary), "0");
    EXPECT_EQ(goals.getRankPointRewardText(&trophy), "0");
    EXPECT_EQ(goals.getRankPointRewardText(&regular), "10");

    // The last year is one year, not "1 years".
    changeSeason();
    changeSeason();
    // Two more changes of season bring the next year, down from two years left to one. The text
    // then comes from the key for a single year.
    ASSERT_EQ(state.getYearsLeft(), 1);
    EXPECT_EQ(goals.getGoalKindText(&primary),
              TextUtils::translateWithValues(
                  "win/goals/G_PRIMARY",
                  {{"$PARAM", TextUtils::translateWithValues("win/goals/yearleft", {{"$NUM", "1"}})}}));
    EXPECT_EQ(TextUtils::translateWithValues("win/goals/yearleft", {{"$NUM", "1"}}).find("years"), std::string::npos);

    OrvalenTest::installAssertionCapture();
    // Both reward texts need a goal definition; a null one trips the assertion.
    EXPECT_ASSERTION(goals.getCashRewardText(nullptr), "pGoal");
    EXPECT_ASSERTION(goals.getRankPointRewardText(nullptr), "pGoal");
}
