/*
 * Checks the figures behind the year-end window without opening it. Two free functions come first,
 * one turning a ratio into percent text and one turning a farm value into a bar height, and then
 * the activity that hands out texts, signs and grades by number. The activity is given pointers to
 * a year and a comparison held by the fixture, whose numbers differ so that a mixed-up category,
 * row or group gives a wrong text. The farm's value comes from the scenario's recorded years
 * instead, so that test has to play a year before it can ask for it.
 */
#include "game/core/Input.h"
#include "game/play/FiscalYear.h"
#include "game/play/ScenarioState.h"
#include "game/ui/EndOfYearActivity.h"
#include "game/ui/Interface.h"
#include "qor/QorException.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <list>
#include <string>
#include <vector>

namespace
{
using Game::comparisonRatioText;
using Game::valuationBarHeight;

// The percent is cut, not rounded: 0.256 gives 25.6 and is shown as 25%. Exactly 10 is still
// written out, anything above becomes ">1000%".
TEST(EndOfYearTexts, ARatioIsATruncatedPercentUpTo1000AndAboveItNeverOverflows)
{
    struct Case
    {
        float ratio;
        bool valid;
        const char* text;
        bool negative;
    };
    // The large, infinite and not-a-number ratios have to be sorted out before the conversion to
    // int, which is undefined for them. A ratio marked invalid shows dashes and is not negative,
    // even when its number is.
    const Case cases[] = {
        {0.0f, true, "0%", false},
        {0.256f, true, "25%", false},
        {-0.5f, true, "-50%", true},
        {10.0f, true, "1000%", false},
        {10.01f, true, ">1000%", false},
        {666.0f, true, ">1000%", false},
        {3.0e7f, true, ">1000%", false}, // x 100 is past the int range
        {std::numeric_limits<float>::infinity(), true, ">1000%", false},
        {std::numeric_limits<float>::quiet_NaN(), true, "---", false},
        {-2.0f, false, "---", false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of what is expected, so a function that forgets to write the flag
        // fails.
        bool negative = !c.negative;
        EXPECT_EQ(comparisonRatioText(c.ratio, c.valid, negative), c.text) << c.ratio;
        EXPECT_EQ(negative, c.negative) << c.ratio;
    }
}

// A bar's height is 0.9 times its value divided by the greatest value in the history. With 100,
// 400 and 200, the newest year gets 0.9 x 200 / 400 = 0.45 and the oldest 0.225.
TEST(EndOfYearTexts, ValuationBarsShareTheGreatestValueAndAreNeverNegative)
{
    struct Case
    {
        const char* name;
        std::list<int> values; // oldest first
        // Counted from the newest year, which is 0, although the list begins with the oldest.
        int yearsBack;
        bool shown;
        float height;
    };
    // When no value is above 0 the division must not take place: for -100 and -300 the greatest is
    // -100, and -100 / -100 would give the full 0.9 to a loss. A year beyond the history is not
    // shown and its height is left alone.
    const Case cases[] = {
        {"one year", {500}, 0, true, 0.9f},
        {"one year, a year back", {500}, 1, false, -1.0f},
        {"the greatest", {100, 400, 200}, 1, true, 0.9f},
        {"half the greatest", {100, 400, 200}, 0, true, 0.45f},
        {"the oldest", {100, 400, 200}, 2, true, 0.225f},
        {"beyond the history", {100, 400, 200}, 3, false, -1.0f},
        {"a negative year", {-300, 600}, 1, true, 0.0f},
        {"all at 0", {0, 0}, 0, true, 0.0f},
        {"all negative", {-100, -300}, 1, true, 0.0f},
        {"the least negative", {-100, -300}, 0, true, 0.0f},
        {"one negative year", {-50}, 0, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        // No bar can have this height, so finding it again proves that a refused call wrote
        // nothing.
        float height = -1.0f;
        EXPECT_EQ(valuationBarHeight(c.values, c.yearsBack, height), c.shown) << c.name;
        EXPECT_FLOAT_EQ(height, c.height) << c.name;
    }
    float height = 0.0f;
    // The range is 0 to 8, one for each of the graph's nine bars. A year outside it is a caller's
    // mistake and asserts, unlike a year that has simply not been played.
    EXPECT_ASSERTION(valuationBarHeight({1}, 9, height), "((yearsBack) >= (0)) && ((yearsBack) <= (8))");
    EXPECT_ASSERTION(valuationBarHeight({1}, -1, height), "((yearsBack) >= (0)) && ((yearsBack) <= (8))");
}

// A year and a comparison made up for the activity's tests, every entry chosen to be told from its
// neighbours.
class EndOfYearActivityTest : public PlayTest::PlayFixture
{
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        year.grains = 10;
        year.vegetables = 20;
        year.fruits = 30;
        year.animals = 40;
        year.inventory = 50;
        // The sum of the five revenues above, as 300 is the sum of 60, 70, 80 and 90. The cost per
        // head is not part of that sum.
        year.incomes = 150;
        year.investments = 60;
        year.wages = 70;
        year.food = 80;
        // Has two decimals so that the shortening to one shows: the text is 37.5.
        year.perHead = 37.55f;
        year.otherOut = 90;
        year.outcomes = 300;
        year.result = -150;
        year.growthGrade = 3;
        // Differences start at -2 and ratios at 0, each group one step further, so a text tells
        // which group and which column it came from. Group 1 is the one whose ratio does not
        // count.
        for (int i = 0; i < Game::YearComparison::kGroupCount; ++i)
            comparison.groups[i] = {i - 2, 0.5f * static_cast<float>(i), i != 1};
        // A rise in incomes, a rise in costs and no change, which the totals have to show as +40,
        // -25 and +0.
        comparison.incomes.difference = 40;
        comparison.outcomes.difference = 25;
        comparison.result.difference = 0;
    }

    Game::FiscalYearStats year;
    Game::YearComparison comparison;
    Game::Input mInput;
};

/// Keeps the mouse motions it hears.
class MotionLog : public OIS::MouseListener
{
public:
    bool mouseMoved(const OIS::MouseEvent& arg) override
    {
        // Writes the window's size, the absolute position and the relative x as one string, so
        // whole motions can be compared. The other relative values are left out.
        motions.push_back(std::to_string(arg.state.width) + "x" + std::to_string(arg.state.height) + " " +
                          std::to_string(arg.state.X.abs) + "," + std::to_string(arg.state.Y.abs) + "," +
                          std::to_string(arg.state.Z.abs) + " " + std::to_string(arg.state.X.rel));
        return true;
    }
    // The two button events do nothing here, but the listener's interface requires them.
    bool mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
    bool mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
    std::vector<std::string> motions;
};

TEST_F(EndOfYearActivityTest, TheYearsFiguresByCategoryAndRowAndBadOnesAreRefused)
{
    Game::ScenarioState& state = makeState();
    Game::EndOfYearActivity activity(&state, &year, &comparison, &mInput);

    // Indexed by the category number, so the order here is part of what is tested.
    const int revenues[] = {10, 20, 30, 40, 50};
    for (int category : Game::EndOfYearActivity::getRevenueCategories())
        EXPECT_EQ(activity.getRevenueText(category), std::to_string(revenues[category]));
    // The fourth cost is the fraction per head; the others are whole numbers.
    const char* costs[] = {"60", "70", "80", "37.5", "90"};
    for (int category : Game::EndOfYearActivity::getCostCategories())
        EXPECT_EQ(activity.getCostText(category), costs[category]) << category;

    struct Row
    {
        const char* total;
        bool totalNegative;
        const char* change;
        bool changeNegative;
    };
    // Costs are turned round: 300 spent is shown as -300, and 25 more than last year as -25, both
    // negative. A change of 0 gets a plus sign and is not negative.
    const Row rows[] = {{"150", false, "+40", false}, {"-300", true, "-25", true}, {"-150", true, "+0", false}};
    for (int row : Game::EndOfYearActivity::getTotalRows())
    {
        bool negative = false;
        EXPECT_EQ(activity.getTotalText(row, negative), rows[row].total);
        EXPECT_EQ(negative, rows[row].totalNegative) << row;
        EXPECT_EQ(activity.getTotalChangeText(row, negative), rows[row].change);
        EXPECT_EQ(negative, rows[row].changeNegative) << row;
    }

    struct Bad
    {
        std::function<void()> call;
        const char* message;
    };
    // Each number is just outside its range, except cost 3: that is the cost per head, which has a
    // text but is refused as a whole number.
    const Bad bad[] = {
        {[&] { activity.getRevenueThisYearNumber(5); }, "getRevenueThisYearNumber"},
        {[&] { activity.getRevenueThisYearNumber(-1); }, "getRevenueThisYearNumber"},
        {[&] { activity.getCostThisYearNumber(3); }, "getCostThisYearNumber"},
        {[&] { activity.getCostThisYearNumber(5); }, "getCostThisYearNumber"},
        {[&] { activity.getTotalThisYearNumber(3); }, "getTotalThisYearNumber"},
        {[&] { activity.getTotalChangeThisYearNumber(-1); }, "getTotalChangeThisYearNumber"},
        {[&] {
             bool n;
             activity.getComparisonText(6, 0, n);
         },
         "getComparisonText"},
    };
    for (const Bad& b : bad)
    {
        try
        {
            b.call();
            // Reached only when the call did not throw.
            ADD_FAILURE() << b.message << " accepted a bad number";
        }
        catch (const QOR::Exception& e)
        {
            // The message has to name the method, so that an exception from elsewhere does not
            // pass for the refusal.
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(EndOfYearActivityTest, ComparisonLinesTakeTheGroupsInTheWindowsOrder)
{
    Game::ScenarioState& state = makeState();
    Game::EndOfYearActivity activity(&state, &year, &comparison, &mInput);
    // Groups i: difference i - 2, ratio i / 2, group 1 without a ratio. Line 4 is group 5, line 5 group 4.
    struct Case
    {
        int line;
        // Column 0 is the difference and column 1 the ratio; a column past these gives an empty
        // text.
        int column;
        const char* text;
        bool negative;
    };
    const Case cases[] = {
        {0, 0, "-2", true}, {0, 1, "0%", false},   {1, 1, "---", false}, {2, 0, "0", false},    {3, 1, "150%", false},
        {4, 0, "3", false}, {4, 1, "250%", false}, {5, 0, "2", false},   {5, 1, "200%", false}, {2, 2, "", false},
    };
    for (const Case& c : cases)
    {
        bool negative = false;
        EXPECT_EQ(activity.getComparisonText(c.line, c.column, negative), c.text) << c.line << "," << c.column;
        EXPECT_EQ(negative, c.negative) << c.line << "," << c.column;
    }
}

TEST_F(EndOfYearActivityTest, TheFarmValueGradesAndLeaving)
{
    Game::ScenarioState& state = makeState(
        PlayTest::edited(PlayTest::withoutGoals(PlayTest::kScenarioText), "<length>3</length>", "<length>1</length>"));
    Game::EndOfYearActivity activity(&state, &year, &comparison, &mInput);
    // Before the first year has closed there is no recorded value, and asking for one is a
    // caller's mistake.
    EXPECT_ASSERTION(activity.getValuation(), "size > 0");
    EXPECT_ASSERTION(activity.getValuationChange(), "size > 0");

    mFarm.value = 1200;
    state.startSession();
    // Two season changes carry play past the end of the only year, which records the farm's value.
    changeSeason();
    changeSeason();
    EXPECT_EQ(activity.getValuation(), 1200);
    // With no year before it, the first year's change is its whole value.
    EXPECT_EQ(activity.getValuationChange(), 1200);
    float height = 0.0f;
    EXPECT_TRUE(activity.getValuationBar(0, height));
    EXPECT_FLOAT_EQ(height, 0.9f);
    EXPECT_FALSE(activity.getValuationBar(1, height));
    // The bar's year and figure: the first year, at the value it closed with.
    int number = 0;
    int value = 0;
    EXPECT_TRUE(activity.getValuationFigure(0, number, value));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(value, 1200);
    EXPECT_FALSE(activity.getValuationFigure(1, number, value));
    EXPECT_TRUE(activity.isScenarioCompleted());

    EXPECT_EQ(activity.getGrowthGrade(), 3);
    // Picture names count from 1 and grades from 0.
    EXPECT_EQ(Game::EndOfYearActivity::getGradePictureName(0), "interface_yearstats_grade_1");
    EXPECT_EQ(Game::EndOfYearActivity::getGradePictureName(5), "interface_yearstats_grade_6");
    EXPECT_ASSERTION(Game::EndOfYearActivity::getGradePictureName(6), "((grade) >= (0)) && ((grade) <= (5))");

    mProfile.saving = true;
    EXPECT_TRUE(activity.isSaving());
    // Playing the year may have left requests behind, so only the one made next is compared.
    mInterface.exitRequests.clear();
    activity.requestExit();
    EXPECT_EQ(mInterface.exitRequests, (std::vector<int>{Game::Interface::ER_MAIN_MENU}));

    // Hover states are worked out anew where the pointer stands: before any
    // motion in the corner, after one where it went, and without motion.
    MotionLog motions;
    mInput.addMouseListener(&motions);
    // No motion has been heard yet, so the listener gets OIS's untouched state, whose size is 50
    // by 50.
    activity.refreshMouse();
    OIS::MouseState moved;
    moved.width = 1280;
    moved.height = 720;
    moved.X.abs = 640;
    moved.Y.abs = 300;
    moved.Z.abs = 120;
    // Given a relative motion on purpose: the refresh afterwards has to repeat the position but
    // not this movement.
    moved.X.rel = 12;
    moved.Y.rel = -4;
    moved.Z.rel = 120;
    mInput.mouseMoved(OIS::MouseEvent(nullptr, moved));
    const Ogre::Vector2 at = mInput.getAbsolutePosition();
    activity.refreshMouse();
    // The log is a local object and mInput outlives it, so it has to be taken off before the test
    // ends.
    mInput.removeMouseListener(&motions);
    EXPECT_EQ(motions.motions,
              (std::vector<std::string>{"50x50 0,0,0 0", "1280x720 640,300,120 12", "1280x720 640,300,120 0"}));
    EXPECT_EQ(mInput.getAbsolutePosition(), at) << "the pointer moved";
    // After the refresh the last movement counts as used up, so whoever reads the relative motion
    // does not move twice.
    EXPECT_EQ(mInput.getRelativeMotion(), Ogre::Vector2::ZERO);
}

} // namespace
