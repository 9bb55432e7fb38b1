/*
 * Plays small farms and checks what the state does to cash, books, people, clock and windows. Most
 * tests build a farm with makeState or makeSandbox, call startSession before time has to pass, and
 * then move on by tick, tickPast, skipSeason or changeSeason. Results come from the state's
 * getters and from what mExecutor, mLog, mHub and mProfile recorded on the way. The running farm
 * lives in mpState, so a second makeState replaces it and references into the first farm must not
 * be used afterwards.
 */
#include "game/play/ScenarioState.h"

#include "game/design/DesignRecords.h"
#include "game/entity/CharacterRules.h"
#include "game/entity/CharacterTraits.h"
#include "game/work/Worker.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Game;
using PlayTest::edited;
using PlayTest::kScenarioText;
using PlayTest::withoutGoals;

namespace
{

class ScenarioStateTest : public PlayTest::PlayFixture
{
protected:
    /// A scenario without goals that lasts the years.
    ScenarioState& makeSandbox(int years)
    {
        // With the goals taken out, the years, debt or hunger are left to end the farm. The length
        // is swapped as text, so the search string has to match kScenarioText literally.
        return makeState(edited(withoutGoals(kScenarioText), "<length>3</length>",
                                "<length>" + std::to_string(years) + "</length>"));
    }

    // Gives a content to mData and returns the stored object. The pointer does not own anything
    // and stays usable for as long as mData keeps the content.
    const ContentTypeInfo* storeContent(const std::string& name, TileContentType home, int price)
    {
        std::unique_ptr<ContentTypeInfo> content(new ContentTypeInfo);
        content->name = name;
        content->home = home;
        content->price = price;
        mData.storeContentType(std::move(content));
        // The move above emptied the local pointer, so the content has to be looked up again by
        // its name.
        return mData.getContentType(name);
    }

    // Looks the person up in mpState at the time of the call, so it follows a new makeState. The
    // index is not checked; tests that depend on the family's size assert it first.
    CharacterTraits& person(size_t i) { return *mpState->getCharacters()[i]; }
};

} // namespace

// The second person's name is blanked in the text to show that the state fills in a name of its
// own, while the first keeps the one from the file.
TEST_F(ScenarioStateTest, StartingUpTakesTheScenarioFamilyCashHouseAndGoals)
{
    ScenarioState& state = makeState(edited(kScenarioText, "<name>Bob</name>", "<name></name>"));
    EXPECT_EQ(state.getCash(), 5000);
    // Spendable cash is the 5000 in hand plus the credit limit of 2000 from the scenario text.
    EXPECT_EQ(state.getSpendableCash(), 7000);
    EXPECT_EQ(state.getHouseLevel(), 0);
    EXPECT_EQ(state.getBeds(), 3);
    ASSERT_EQ(state.getCharacters().size(), 2u);
    EXPECT_EQ(person(0).getName(), "Ann");
    EXPECT_FALSE(person(1).getName().empty()) << "an unnamed person gets a name";
    // The people are handed over, not copied: the state now holds them and the scenario's own list
    // is left empty.
    EXPECT_TRUE(state.getScenario().getInitialCharacters().empty());
    EXPECT_EQ(state.countWorkingCharacters(), 2);
    EXPECT_FALSE(state.isHouseFull());
    EXPECT_EQ(state.countDiners(), 2);
    EXPECT_TRUE(state.getGoalManager().getPrimaryGoal());
    EXPECT_TRUE(state.getGoalManager().getTrophyGoal());
    EXPECT_EQ(state.getYearsLeft(), 3);
    EXPECT_EQ(state.getLastBirth(), -666);
}

// The phase goes from 0 straight to 2 when the clock passes 75, unless something has already moved
// it on.
TEST_F(ScenarioStateTest, MorningTurnsToMealTimeAtTheFirstStepAfter75)
{
    ScenarioState& state = makeState();
    state.startSession();
    EXPECT_EQ(state.getDayPhase(), 0);
    // Looks one step ahead, so the loop stops on the last clock value that is not yet past 75 and
    // the phase can be checked just before the change.
    while (state.getClock() + ScenarioState::kStepSeconds <= 75.0f)
        state.tick();
    EXPECT_EQ(state.getDayPhase(), 0);
    // Two steps bring the clock over 75 and let the phase follow, whichever of the two a step does
    // first. They also show that a further step does not announce the phase again.
    state.tick();
    state.tick();
    EXPECT_GT(state.getClock(), 75.0f);
    EXPECT_EQ(state.getDayPhase(), 2);
    EXPECT_EQ(mLog.count("phase 2"), 1);

    // A phase the kitchen set before meal time stays.
    makeState();
    mpState->startSession();
    // Set well before 75, so the step that passes 75 finds phase 3 and must not turn it back to 2.
    mpState->setDayPhase(3);
    tickPast(80.0f);
    EXPECT_EQ(mpState->getDayPhase(), 3);
}

// Hunger starts counting at 75 and gains a point per 25, so the first point comes at 100 and the
// sixth at 225. Children, fed people and exempt people are left out.
TEST_F(ScenarioStateTest, HungerRisesEvery25AfterMealTimeUpTo6)
{
    // The looks of the second person are part of the search text, so the age changes for that
    // person and not for the first.
    ScenarioState& state =
        makeState(edited(kScenarioText, "<age>A_ADULT</age><partner>true</partner>\n      <looks body=\"man1\"",
                         "<age>A_CHILD</age><partner>true</partner>\n      <looks body=\"man1\""));
    state.startSession();
    CharacterTraits& adult = person(0);
    CharacterTraits& child = person(1);
    ASSERT_TRUE(child.isChild());
    struct Step
    {
        float clock;
        int hunger;
    };
    // Clocks rise because time cannot be turned back between rows. Just before 100 hunger is 0 and
    // just after it 1; at 150 it is (150 - 75) / 25 = 3; at 225 it reaches 6 and is still 6 at
    // 400.
    const Step steps[] = {{99.9f, 0}, {100.05f, 1}, {150.05f, 3}, {224.9f, 5}, {225.05f, 6}, {400.0f, 6}};
    for (const Step& s : steps)
    {
        tickPast(s.clock);
        EXPECT_EQ(adult.getHunger(), s.hunger) << s.clock;
        EXPECT_EQ(child.getHunger(), 0) << s.clock;
    }

    // A fed person and a mother caring for her baby stay as they are.
    makeState();
    // This is a new farm, so the code goes through mpState and person(); state, adult and child
    // belonged to the farm that was just replaced.
    mpState->startSession();
    // The meal is reported through the hub, as the state listens there. Without it the first
    // person would have a hunger of 5 just after 200.
    mHub.fireFoodEaten(&person(0), nullptr, 0);
    person(1).setHungerExempt(true);
    tickPast(200.0f);
    EXPECT_EQ(person(0).getHunger(), 0);
    EXPECT_EQ(person(1).getHunger(), 0);
}

// Sleep can bring the end forward from 550, but not to before 500. Once the end has begun, time
// stands still and the fade is requested a single time.
TEST_F(ScenarioStateTest, ASeasonEndsAbove550OrAbove500OnceTheFamilySleeps)
{
    struct Case
    {
        const char* what;
        float dayEndAt; ///< clock at which the executor sets the day end; negative for never
        float endsAfter;
        float endsBy;
    };
    // Sleep at 300 still waits for 500, sleep at 520 ends the season on the spot, and without
    // sleep it runs to 550. The late case has the wider margin because one step has to reach 520
    // before the next can end the season.
    const Case cases[] = {
        {"nobody sleeps", -1.0f, 550.0f, 550.05f},
        {"asleep early", 300.0f, 500.0f, 500.05f},
        {"asleep late", 520.0f, 520.0f, 520.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScenarioState& state = makeState();
        state.startSession();
        feedFamily();
        while (!state.isSeasonEnding())
        {
            // Set before the step, so that this same step already sees the sleeping family.
            // Setting it again on later steps changes nothing for the early case, which goes on to
            // 500.
            if (c.dayEndAt >= 0.0f && state.getClock() >= c.dayEndAt)
                state.setDayEnd(true);
            state.tick();
        }
        EXPECT_GT(state.getClock(), c.endsAfter);
        EXPECT_LT(state.getClock(), c.endsBy);
        EXPECT_TRUE(state.isTimeFrozen());
        EXPECT_TRUE(mHub.isPaused());
        EXPECT_EQ(mExecutor.count("endSeasonFade"), 1);
        // Steps the farm once more while the season is already ending; a second fade request here
        // would run the season change twice.
        state.tick();
        EXPECT_EQ(mExecutor.count("endSeasonFade"), 1) << "never twice";
    }
}

// Events are kept in the order of their times, and several may share one time. An event fires on
// the first step beyond its time and then not again.
TEST_F(ScenarioStateTest, TimedEventsFireAtTheFirstStepPastTheirTime)
{
    ScenarioState& state = makeState();
    state.startSession();
    // Two events share the time 1 to show that one step can fire more than one and keeps their
    // order.
    const std::pair<const char*, float> events[] = {{"a", 0.0f}, {"b", 1.0f}, {"c", 1.0f}, {"d", 2.0f}};
    for (const auto& e : events)
    {
        std::unique_ptr<ScenarioEvent> event(new ScenarioEvent);
        event->sound = e.first;
        event->time = e.second;
        state.getTimedEvents().push_back(std::move(event));
    }
    state.tick();
    EXPECT_EQ(mExecutor.calls.back(), "event a");
    tickPast(1.0f);
    std::vector<std::string> fired;
    // The executor records other calls as well, so those that begin with "event" are picked out.
    // Comparing the whole list checks the order, the lack of repeats and that d, due at 2, has not
    // fired yet.
    for (const std::string& call : mExecutor.calls)
        if (call.rfind("event", 0) == 0)
            fired.push_back(call);
    EXPECT_EQ(fired, (std::vector<std::string>{"event a", "event b", "event c"}));
    tickPast(3.0f);
    EXPECT_EQ(mExecutor.count("event d"), 1);
}

// An outcome lowers the cash, adds to the year's total and goes into one field chosen by its kind.
TEST_F(ScenarioStateTest, SpendingIsBookedByKind)
{
    ScenarioState& state = makeState();
    struct Case
    {
        int kind;
        // A pointer to member lets one loop check a different field of the year's books for each
        // kind.
        int FiscalYearStats::*field;
    };
    const Case cases[] = {{ScenarioState::OK_INVESTMENT, &FiscalYearStats::investments},
                          {ScenarioState::OK_FOOD, &FiscalYearStats::food},
                          {ScenarioState::OK_WAGES, &FiscalYearStats::wages}};
    int cash = state.getCash();
    int outcomes = 0;
    for (const Case& c : cases)
    {
        state.spendCash(120, c.kind);
        cash -= 120;
        outcomes += 120;
        EXPECT_EQ(state.getThisYear().*c.field, 120) << c.kind;
        EXPECT_EQ(state.getCash(), cash);
        EXPECT_EQ(state.getThisYear().outcomes, outcomes);
    }
    EXPECT_EQ(mLog.count("cash -120"), 3);
    state.spendCash(0, ScenarioState::OK_FOOD);
    // Three lines for the three spendings above: spending 0 must not even send a cash signal.
    EXPECT_EQ(mLog.lines.size(), 3u) << "nothing for 0";
    // The kind has to be checked before any money moves, or the cash would fall without a matching
    // entry in the books.
    EXPECT_QOR_EXCEPTION(state.spendCash(10, 7), "Unrecognized outcome type!");
    EXPECT_EQ(state.getCash(), cash) << "a refused spending changes nothing";
}

// Ten product types map to fewer fields: egg, milk, wool and fish share animals, while void, wood
// and livestock share inventory.
TEST_F(ScenarioStateTest, IncomeIsBookedByProductGroup)
{
    ScenarioState& state = makeState();
    struct Case
    {
        ProductType type;
        int FiscalYearStats::*field;
    };
    const Case cases[] = {{C_GRAIN, &FiscalYearStats::grains},   {C_VEGETABLE, &FiscalYearStats::vegetables},
                          {C_FRUIT, &FiscalYearStats::fruits},   {C_EGG, &FiscalYearStats::animals},
                          {C_MILK, &FiscalYearStats::animals},   {C_WOOL, &FiscalYearStats::animals},
                          {C_FISH, &FiscalYearStats::animals},   {C_VOID, &FiscalYearStats::inventory},
                          {C_WOOD, &FiscalYearStats::inventory}, {C_LIVESTOCK, &FiscalYearStats::inventory}};
    for (const Case& c : cases)
    {
        // Fields shared by several types already hold earlier income, so the check is on the
        // increase and not on the total.
        const int before = state.getThisYear().*c.field;
        state.addIncome(c.type, 10);
        EXPECT_EQ(state.getThisYear().*c.field, before + 10) << c.type;
    }
    // Ten types at 10 each make 100, which also lifts the cash from 5000 to 5100.
    EXPECT_EQ(state.getThisYear().incomes, 100);
    EXPECT_EQ(state.getCash(), 5100);
    // The cast forces in a value that addIncome has no group for. It throws before touching cash
    // or books, as the two checks after it show.
    EXPECT_QOR_EXCEPTION(state.addIncome(static_cast<ProductType>(10), 5), "Unrecognized commodity!");
    EXPECT_EQ(state.getCash(), 5100);
    EXPECT_EQ(state.getThisYear().incomes, 100);
}

// The amount booked must be price times count, as taken from the cash. Three cows at 300 go to
// investments as 900, four roses at 20 go to otherOut as 80, and outcomes holds both, 980.
TEST_F(ScenarioStateTest, ContentsBoughtSeveralAtATimeAreBookedAtTheirFullPrice)
{
    ScenarioState& state = makeState();
    const ContentTypeInfo* cow = storeContent("cow", TC_CORRAL, 300);
    const ContentTypeInfo* rose = storeContent("rose", TC_FLOWERBED, 20);
    state.payForContent(cow, 3);
    state.payForContent(rose, 4);
    EXPECT_EQ(state.getCash(), 5000 - 900 - 80);
    EXPECT_EQ(state.getThisYear().investments, 900);
    EXPECT_EQ(state.getThisYear().otherOut, 80);
    EXPECT_EQ(state.getThisYear().outcomes, 980);
    EXPECT_EQ(5000 - state.getThisYear().outcomes, state.getCash()) << "the books agree with the cash";

    // Pays for a single piece and shows the amount at the given place, so the investments grow
    // from 900 to 1200.
    state.payForContentAt(cow, Ogre::Vector3::ZERO);
    EXPECT_EQ(mExecutor.calls.back(), "showMoney -300");
    EXPECT_EQ(state.getThisYear().investments, 1200);
    EXPECT_ASSERTION(state.payForContent(nullptr, 1), "content != NULL");
}

// The income is half the price, and a tenth of that for a flower, multiplied by the count before
// fractions are dropped or the sum is rounded to a ten.
TEST_F(ScenarioStateTest, SellingHalvesThePriceAndFlowersSellForATenth)
{
    ScenarioState& state = makeState();
    std::unique_ptr<ContentTypeInfo> flower(new ContentTypeInfo);
    flower->name = "tulip";
    flower->price = 130;
    flower->specificInfo.reset(new FlowerbedPropTypeInfo);
    // This flag makes the tulip a flower. The bench has the flowerbed as its home but lacks this
    // info, so it sells for half its price.
    static_cast<FlowerbedPropTypeInfo&>(*flower->specificInfo).isFlower = true;
    mData.storeContentType(std::move(flower));
    const ContentTypeInfo* tulip = mData.getContentType("tulip");
    const ContentTypeInfo* bench = storeContent("bench", TC_FLOWERBED, 77);
    struct Case
    {
        const ContentTypeInfo* item;
        int count;
        bool round;
        int income;
    };
    // Three tulips give 130 / 2 / 10 * 3 = 19.5, so 19, or 20 when rounded. Three benches give 77
    // / 2 * 3 = 115.5, so 115 or 120. Dropping the fraction per piece would give 18 and 114
    // instead.
    const Case cases[] = {{tulip, 3, false, 19}, {tulip, 3, true, 20}, {bench, 3, false, 115}, {bench, 3, true, 120}};
    for (const Case& c : cases)
    {
        const int before = state.getCash();
        sellContentItems(&state, c.item, c.count, c.round);
        EXPECT_EQ(state.getCash() - before, c.income) << c.item->name << " " << c.round;
    }
    EXPECT_ASSERTION(sellContentItems(nullptr, tulip, 1, false), "pScenarioState && pInfo");
}

// Interest is a tenth of the debt, taken when summer starts. It is booked as an outcome so that
// books and cash still agree.
TEST_F(ScenarioStateTest, DebtInterestIsChargedBookedAndAnnouncedAtTheSummerStart)
{
    ScenarioState& state = makeSandbox(3);
    state.startSession();
    // Goes 1000 into debt, which stays within the credit limit. Debt at the end of spring does not
    // fail the scenario, so summer is reached.
    state.spendCash(6000, ScenarioState::OK_INVESTMENT);
    EXPECT_EQ(state.getCash(), -1000);
    EXPECT_EQ(state.getDebtInterest(), 100);
    changeSeason();
    ASSERT_EQ(state.getSeason(), 1);
    EXPECT_EQ(state.getCash(), -1100);
    EXPECT_EQ(mLog.count("cash -100"), 1);
    EXPECT_EQ(state.getThisYear().otherOut, 100);
    // The 6000 spent plus the interest of 100.
    EXPECT_EQ(state.getThisYear().outcomes, 6100);
    // A tenth of the new debt of 1100, so unpaid interest itself bears interest.
    EXPECT_EQ(state.getDebtInterest(), 110) << "the next interest follows the new cash";
}

// Plays three years. The books of a year move to getPrevYear when its summer ends, where they are
// valued, graded and compared with the year before.
TEST_F(ScenarioStateTest, TheYearEndClosesTheBooksAndGradesTheYear)
{
    ScenarioState& state = makeSandbox(3);
    state.startSession();
    mFarm.value = 20000;
    state.addIncome(C_GRAIN, 3000);
    state.spendCash(400, ScenarioState::OK_WAGES);
    state.spendCash(200, ScenarioState::OK_FOOD);
    changeSeason();
    // Set during summer, so that it is in place when the next season change grades the harvest.
    state.setHarvestQuality(0.8f);
    changeSeason();

    const FiscalYearStats& year = state.getPrevYear();
    EXPECT_EQ(year.valuation, 20000);
    EXPECT_EQ(year.incomes, 3000);
    EXPECT_EQ(year.outcomes, 600);
    EXPECT_EQ(year.result, 2400);
    // The outcomes of 600 shared by the two people of the family.
    EXPECT_FLOAT_EQ(year.perHead, 300.0f);
    EXPECT_EQ(year.growthGrade, 0) << "a first year with a value grows by 0.5";
    EXPECT_EQ(year.harvestGrade, 1);
    EXPECT_EQ(year.happinessGrade, 3) << "the morale of everyone lies between the ends";
    // These lists count the years by grade: the index is the grade and the value the number of
    // years that got it. Growth grade 0, harvest grade 1 and happiness grade 3 each count one
    // year.
    EXPECT_EQ(state.getGrowthGrades()[0], 1);
    EXPECT_EQ(state.getHarvestGrades()[1], 1);
    EXPECT_EQ(state.getHappinessGrades()[3], 1);
    EXPECT_EQ(state.getFarmValues(), (std::list<int>{20000}));
    EXPECT_EQ(mExecutor.count("showEndOfYear"), 1);
    EXPECT_EQ(state.getThisYear().incomes, 0) << "a new year starts in spring";

    // The second year compares with the first.
    mFarm.value = 26000;
    changeSeason();
    changeSeason();
    const YearComparison& compared = state.getYearComparison();
    EXPECT_EQ(compared.valuation.difference, 6000);
    EXPECT_TRUE(compared.valuation.ratioValid);
    // The gain of 6000 over last year's 20000. Growth of 0.5 earned grade 0 in the first year, and
    // 0.3 earns grade 1.
    EXPECT_FLOAT_EQ(compared.valuation.ratio, 0.3f);
    EXPECT_EQ(state.getPrevYear().growthGrade, 1);
    EXPECT_EQ(compared.incomes.difference, -3000);
    // Nothing was earned in the second year, so the whole 3000 is lost: -3000 / 3000.
    EXPECT_FLOAT_EQ(compared.incomes.ratio, -1.0f);
    EXPECT_EQ(compared.groups[5].difference, compared.groups[4].difference);

    // An unchanged value is no growth, whatever last year's ratio was.
    changeSeason();
    changeSeason();
    EXPECT_FALSE(state.getYearComparison().valuation.ratioValid);
    EXPECT_EQ(state.getPrevYear().growthGrade, 4);
}

// The total and the product groups follow different rules, so both are compared on the same
// numbers.
TEST_F(ScenarioStateTest, YearComparisonRatios)
{
    struct Case
    {
        int previous;
        int current;
        float total;
        bool groupValid;
    };
    // The total's ratio is the difference over the previous value, as in (150 - 100) / 100 = 0.5,
    // but it comes out as 666 when the previous value is 0 or negative. A group's ratio is valid
    // when the previous value is not 0 and the two years differ, so -50 to 50 is valid.
    const Case cases[] = {{0, 100, 666.0f, false},
                          {100, 100, 0.0f, false},
                          {100, 150, 0.5f, true},
                          {200, 100, -0.5f, true},
                          {-50, 50, 666.0f, true}};
    for (const Case& c : cases)
    {
        FiscalYearStats previous;
        FiscalYearStats current;
        // Grains is group 0. Giving it the same amount as the incomes lets one case check both
        // rules.
        previous.incomes = previous.grains = c.previous;
        current.incomes = current.grains = c.current;
        YearComparison comparison;
        comparison.compare(previous, current);
        EXPECT_FLOAT_EQ(comparison.incomes.ratio, c.total) << c.previous << " " << c.current;
        EXPECT_EQ(comparison.groups[0].ratioValid, c.groupValid) << c.previous << " " << c.current;
        EXPECT_EQ(comparison.groups[0].difference, c.current - c.previous);
    }
}

// Guards the averages per person against a division by zero once everybody has left.
TEST_F(ScenarioStateTest, AFarmWithoutPeopleHasNoCostPerHeadAndNoHappiness)
{
    ScenarioState& state = makeSandbox(3);
    state.startSession();
    // Leaves outcomes of 100, so a plain division by no people would give infinity and not 0.
    state.spendCash(100, ScenarioState::OK_WAGES);
    // Removing a person shortens the list, so the front is taken afresh each time instead of
    // walking along with an iterator.
    while (!state.getCharacters().empty())
        state.removeCharacter(state.getCharacters().front().get());
    changeSeason();
    changeSeason();
    EXPECT_EQ(state.getPrevYear().perHead, 0.0f);
    EXPECT_EQ(state.getHappinessAverage(), 0.0f);
    EXPECT_FALSE(std::isnan(state.getPrevYear().perHead));
    EXPECT_EQ(state.getPrevYear().happinessGrade, 5);
}

// Failure is judged when a season ends. Debt counts at the end of summer but not of spring, hunger
// needs more than one season, and debt is reported when both apply.
TEST_F(ScenarioStateTest, FailuresAtTheSeasonEnd)
{
    struct Case
    {
        const char* what;
        int seasons;
        std::function<void(int)> beforeEnd; ///< with the index of the season about to end
        int outcome;
    };
    // Goes through mpState because each case builds a new farm; a captured state reference would
    // belong to an old one.
    const auto spend = [this](int amount) { mpState->spendCash(amount, ScenarioState::OK_INVESTMENT); };
    const Case cases[] = {
        {"debt in summer", 2,
         [&](int i) {
             // The family is fed so that hunger cannot be the cause. Spending 5001 of 5000 leaves
             // a debt of 1, which passes the end of spring and fails at the end of summer.
             feedFamily();
             if (i == 0)
                 spend(5001);
         },
         ScenarioState::SO_DEBT},
        {"debt in spring is no failure", 1,
         [&](int) {
             feedFamily();
             spend(5001);
         },
         ScenarioState::SO_NONE},
        {"more than one hungry season", 3, [](int) {}, ScenarioState::SO_HUNGER},
        {"debt wins over hunger", 4,
         [&](int i) {
             // Food in the first season alone leaves the family hungry from season 1 on. By the
             // end of season 3, a summer, the hunger has lasted three seasons and the cash is
             // negative too, so both failures meet.
             if (i == 0)
                 feedFamily();
             if (i == 3)
                 spend(6000);
         },
         ScenarioState::SO_DEBT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScenarioState& state = makeSandbox(3);
        state.startSession();
        // Stops as soon as the scenario is over, since no further season follows a failure.
        for (int i = 0; i < c.seasons && !state.isScenarioOver(); ++i)
        {
            c.beforeEnd(i);
            state.skipSeason();
            // The season that was just ended: 0 for spring when i is even, 1 for summer when it is
            // odd.
            continueSeasonChange(i % 2);
        }
        EXPECT_EQ(state.getOutcome(), c.outcome);
        EXPECT_EQ(state.isScenarioOver(), c.outcome != ScenarioState::SO_NONE);
        EXPECT_EQ(mExecutor.count("showScenarioFailed"), c.outcome != ScenarioState::SO_NONE ? 1 : 0);
    }
}

// A one-year scenario is settled at the end of its summer. Without goals it completes, and with
// goals the primary one decides.
TEST_F(ScenarioStateTest, TheScenarioEndsWhenItsYearsArePlayed)
{
    struct Case
    {
        const char* what;
        bool goals;
        bool primaryDone;
        int outcome;
        const char* window;
    };
    const Case cases[] = {
        {"a farm without goals completes", false, false, ScenarioState::SO_COMPLETED, "showScenarioCompleted"},
        {"an unreached primary goal runs out of time", true, false, ScenarioState::SO_OUT_OF_TIME,
         "showScenarioFailed"},
        {"a reached primary goal completes", true, true, ScenarioState::SO_COMPLETED, "showScenarioCompleted"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The profile's counters outlive a farm, so they are cleared to count the finishes of this
        // case alone.
        mProfile.reset();
        const std::string text = edited(kScenarioText, "<length>3</length>", "<length>1</length>");
        ScenarioState& state = makeState(c.goals ? text : withoutGoals(text));
        // The primary goal asks for a farm value of 50000, which 60000 reaches and 100 misses.
        mFarm.value = c.primaryDone ? 60000 : 100;
        state.startSession();
        changeSeason();
        EXPECT_FALSE(state.isScenarioOver());
        changeSeason();
        EXPECT_EQ(state.getOutcome(), c.outcome);
        EXPECT_TRUE(state.isScenarioOver());
        EXPECT_EQ(mExecutor.count(c.window), 1);
        EXPECT_EQ(mProfile.finished, c.outcome == ScenarioState::SO_COMPLETED ? 1 : 0);
        EXPECT_EQ(mProfile.kept, mProfile.finished) << "the player's choice drops the save, not the state";
    }
}

// Once a scenario is completed, its outcome is final: neither debt nor hunger may turn it into a
// failure.
TEST_F(ScenarioStateTest, PlayingOnAfterACompletionByTimeNeverFails)
{
    ScenarioState& state = makeSandbox(1);
    state.startSession();
    changeSeason();
    changeSeason(); // completed by time; the player plays on
    ASSERT_EQ(state.getOutcome(), ScenarioState::SO_COMPLETED);
    ASSERT_EQ(state.getSeason(), 0);
    // Takes the cash from 5000 to -5000. That is beyond the credit limit, which spendCash itself
    // does not enforce.
    state.spendCash(10000, ScenarioState::OK_INVESTMENT);
    for (int season = 0; season < 4; ++season)
    {
        state.skipSeason(); // the family goes hungry and the farm is in debt
        continueSeasonChange(season % 2);
    }
    EXPECT_EQ(state.getOutcome(), ScenarioState::SO_COMPLETED);
    EXPECT_EQ(mExecutor.count("showScenarioFailed"), 0);
    EXPECT_EQ(mExecutor.count("showScenarioCompleted"), 1);
    // The first year end opened the completion window instead of this one, so just the two years
    // played on are counted.
    EXPECT_EQ(mExecutor.count("showEndOfYear"), 2);
    EXPECT_EQ(mProfile.finished, 1);
}

// One call raises the rank by one level at most: 1000 points bring rank 1, and the next call
// brings rank 2 although it adds a single point.
TEST_F(ScenarioStateTest, RankPointsRaiseTheRankOneLevelAtATime)
{
    ScenarioState& state = makeState();
    state.addRankPoints(1000);
    EXPECT_EQ(state.getRankPoints(), 1000);
    EXPECT_EQ(state.getRank(), 1);
    EXPECT_EQ(mLog.count("rankup"), 1);
    EXPECT_EQ(mLog.count("points 1000"), 1);
    state.addRankPoints(1);
    EXPECT_EQ(state.getRank(), 2);
    // The state reads its rank from the profile. At rank 4 further points are still accepted but
    // no longer raise it or send a signal.
    mProfile.rank = 4;
    state.addRankPoints(5000);
    EXPECT_EQ(state.getRank(), 4) << "the highest rank";
    EXPECT_EQ(mLog.count("rankup"), 2);

    mHub.firePointsEarned(7, Ogre::Vector3::ZERO);
    EXPECT_EQ(mExecutor.calls.back(), "showPoints 7");
}

// A signal goes out on each update, even when the level stays. A fall from 2 to 0 is reported as
// "env same", so listeners cannot tell it from no change.
TEST_F(ScenarioStateTest, EnvironmentChangesReachThePeopleAndAreAlwaysAnnounced)
{
    ScenarioState& state = makeState();
    state.updateEnvironment(25, 5);
    EXPECT_EQ(state.getEnvironmentLevel(), 2);
    EXPECT_EQ(person(0).getEnvironmentMorale(), 2);
    EXPECT_EQ(person(1).getEnvironmentMorale(), 2);
    state.updateEnvironment(25, 5);
    state.updateEnvironment(0, 0);
    EXPECT_EQ(mLog.lines, (std::vector<std::string>{"env up", "env same", "env same"}));
    EXPECT_EQ(person(0).getEnvironmentMorale(), 0);
}

// The scenario's counts of 2 sunny, 1 cloudy and 1 rainy make a cycle of four summers, which is
// used up before a new one begins. The 16 seasons hold 8 summers and so two cycles.
TEST_F(ScenarioStateTest, SummerWeatherComesInShuffledCycles)
{
    QOR::seedRandom(77);
    ScenarioState& state = makeSandbox(20);
    state.startSession();
    std::vector<int> summers;
    for (int season = 0; season < 16; ++season)
    {
        if (state.getSeason() == 1)
            summers.push_back(state.getSeasonWeather());
        else
            EXPECT_EQ(state.getSeasonWeather(), 0);
        changeSeason();
    }
    ASSERT_EQ(summers.size(), 8u);
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        std::vector<int> one(summers.begin() + cycle * 4, summers.begin() + cycle * 4 + 4);
        // The order inside a cycle is random, so it is sorted and the contents are compared.
        std::sort(one.begin(), one.end());
        EXPECT_EQ(one, (std::vector<int>{1, 1, 2, 3})) << "cycle " << cycle;
    }
}

TEST_F(ScenarioStateTest, FastForwardAndFrozenTimeDriveTheHub)
{
    ScenarioState& state = makeState();
    state.setFastForward(true);
    EXPECT_FLOAT_EQ(mHub.getTimeScale(), 3.0f);
    // Repeating the same value must not send a second "ff on"; the log below holds one.
    state.setFastForward(true);
    // A finished job ends fast forward by itself, through the hub signal.
    mHub.fireJobFinished(nullptr, 0, Ogre::Vector2::ZERO);
    EXPECT_FALSE(state.isFastForward());
    EXPECT_FLOAT_EQ(mHub.getTimeScale(), 1.0f);
    EXPECT_EQ(mLog.lines, (std::vector<std::string>{"ff on", "ff off"}));

    state.setTimeFrozen(true);
    EXPECT_TRUE(mHub.isPaused());
    state.setTimeFrozen(false);
    EXPECT_FALSE(mHub.isPaused());
}

// Maternity advances one stage per season change: pregnant, newborn, infant and back to idle. The
// child joins the family when the pregnancy ends.
TEST_F(ScenarioStateTest, ABabyIsBornAtTheSeasonStartAfterThePregnancy)
{
    ScenarioState& state = makeState();
    state.startSession();
    state.updateMaternity(true);
    EXPECT_EQ(state.getMaternityState(), ScenarioState::MS_PREGNANT);
    changeSeason();
    ASSERT_EQ(state.getCharacters().size(), 3u);
    EXPECT_EQ(state.getMaternityState(), ScenarioState::MS_NEWBORN);
    EXPECT_EQ(state.getLastBirth(), 1);
    EXPECT_EQ(person(2).getRole(), CR_FAMILY);
    EXPECT_FALSE(person(2).getName().empty());
    // A new pregnancy may begin from idle; while the baby is newborn the request is an assertion
    // failure.
    EXPECT_ASSERTION(state.updateMaternity(true), "(mMaternityState == MS_PREGNANT) || (mMaternityState == MS_IDLE)");
    changeSeason();
    EXPECT_EQ(state.getMaternityState(), ScenarioState::MS_INFANT);
    changeSeason();
    EXPECT_EQ(state.getMaternityState(), ScenarioState::MS_IDLE);
}

TEST_F(ScenarioStateTest, CharactersJoinThroughTheExecutor)
{
    ScenarioState& state = makeState();
    std::unique_ptr<CharacterTraits> guest(new CharacterTraits);
    guest->setName("Cy");
    // Raises the environment to level 1 before the guest joins, to show that a newcomer takes on
    // the current level and does not wait for the next change.
    state.updateEnvironment(10, 0);
    // The state takes ownership of the guest. The returned pointer refers to the person it now
    // holds and is meant for use up to the removal.
    CharacterTraits* added = state.addCharacter(std::move(guest));
    EXPECT_EQ(added->getEnvironmentMorale(), 1);
    EXPECT_EQ(mExecutor.calls.back(), "addWorkerFor Cy");
    state.removeCharacter(added);
    EXPECT_EQ(state.getCharacters().size(), 2u);

    state.setExecutor(nullptr);
    EXPECT_ASSERTION(state.addCharacter(std::unique_ptr<CharacterTraits>(new CharacterTraits)), "mpExecutor != NULL");
}

// Workers reach the housing numbers through one static pointer shared by the program. It must
// follow each change to the family or house and be cleared when the farm goes.
TEST_F(ScenarioStateTest, TheWorkersMoodsSeeTheFamilyAndTheHouseAsTheyChange)
{
    EXPECT_EQ(Worker::getFarmHousing(), nullptr);
    ScenarioState& state = makeState();
    const auto expectHousing = [&state](int working, const char* when) {
        const FarmHousing* housing = Worker::getFarmHousing();
        // A failed ASSERT leaves this lambda and not the test. That is enough to protect the two
        // reads below from a null pointer.
        ASSERT_NE(housing, nullptr) << when;
        EXPECT_EQ(housing->workingCharacters, working) << when;
        EXPECT_EQ(housing->houseCapacity, state.getBeds()) << when;
    };
    expectHousing(2, "at the start");

    state.startSession();
    state.updateMaternity(true);
    changeSeason();
    // The baby counts as well, so the number rises from 2 to 3.
    expectHousing(3, "after a birth");

    std::unique_ptr<CharacterTraits> maid(new CharacterTraits);
    maid->setName("Cy");
    maid->setRole(CR_SERVANT);
    CharacterTraits* hired = state.addCharacter(std::move(maid));
    expectHousing(4, "after a hire");
    state.removeCharacter(hired);
    expectHousing(3, "after leaving");

    const int beds = state.getBeds();
    state.setHouseLevel(2);
    // If the level left the beds unchanged, the next check would pass even with an outdated
    // capacity.
    ASSERT_NE(state.getBeds(), beds);
    expectHousing(3, "after an upgrade");

    // Destroys the farm, so the state reference and the lambda that captured it must not be used
    // after this.
    mpState.reset();
    EXPECT_EQ(Worker::getFarmHousing(), nullptr) << "a farm that is gone leaves no housing behind";
}

// Ending a season has two halves. skipSeason tallies the food and asks for the fade, and the rest
// waits until onFadeOutFinished reports that the screen is dark.
TEST_F(ScenarioStateTest, TheSeasonChangeRunsInItsOrder)
{
    ScenarioState& state = makeState();
    state.startSession();
    EXPECT_EQ(mInterface.cursorShown, 1);
    // Drops what starting the session recorded, so the lists below hold the season change alone.
    mExecutor.calls.clear();
    mLog.lines.clear();
    feedFamily();
    state.skipSeason();
    EXPECT_EQ(mExecutor.calls, (std::vector<std::string>{"tallySalverFood", "endSeasonFade"}));
    state.onFadeOutFinished();
    EXPECT_EQ(mExecutor.calls,
              (std::vector<std::string>{"tallySalverFood", "endSeasonFade", "spawnGuests", "startSeasonFade"}));
    EXPECT_EQ(mLog.lines.front(), "end 0");
    EXPECT_EQ(mLog.lines.back(), "start 1");
    EXPECT_EQ(state.getSeasonsPassed(), 1);
    EXPECT_FALSE(state.isTimeFrozen());
    EXPECT_EQ(state.getClock(), 0.0f);

    // The change is over, so a late or repeated fade report must not advance the season again.
    state.onFadeOutFinished();
    EXPECT_EQ(state.getSeason(), 1) << "a fade outside a season change changes nothing";
}

TEST_F(ScenarioStateTest, AFadeThatEndsAtOnceLeavesTheNewSeasonRunning)
{
    // An executor whose fade to black is over as soon as it starts (a screen
    // already covered, fades switched off): the season change happens inside
    // the call, before the state hears back from it.
    class InstantFade : public PlayTest::RecordingExecutor
    {
    public:
        void endSeasonFade() override
        {
            RecordingExecutor::endSeasonFade();
            // Re-enters the state while it is still inside its own call. If it froze time after
            // that call returned, the freeze would hit the new season and its clock would stand
            // still.
            state->onFadeOutFinished();
        }
        ScenarioState* state = nullptr;
    };
    InstantFade executor;
    ScenarioState& state = makeState();
    executor.state = &state;
    // This executor is a local object, so the fixture's own one is put back at the end, before
    // this one is destroyed.
    state.setExecutor(&executor);
    state.startSession();
    struct Change
    {
        const char* what;
        std::function<void()> end; ///< ends the running season as the game does
        int season;                ///< the season that runs afterwards
    };
    const Change changes[] = {
        {"spring ends",
         [&] {
             feedFamily();
             // Waits for the season count and not for isSeasonEnding, because the ending begins
             // and completes within one step and is never seen from outside.
             while (state.getSeasonsPassed() == 0)
                 state.tick();
         },
         1},
        {"the year ends and its window closes",
         [&] {
             feedFamily();
             state.skipSeason();
             // Closes the year's window, which holds up the change after summer; then spring,
             // season 0, runs.
             state.endSpring();
         },
         0},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.end();
        EXPECT_EQ(state.getSeason(), change.season);
        EXPECT_FALSE(state.isTimeFrozen());
        EXPECT_FALSE(mHub.isPaused());
        const float clock = state.getClock();
        state.tick();
        EXPECT_GT(state.getClock(), clock) << "the new season's clock runs";
    }
    state.setExecutor(&mExecutor);
}

// Eight seasons hold four summers, which is one whole weather cycle, so sunny, cloudy and rainy
// all come up.
TEST_F(ScenarioStateTest, EverySeasonStartSetsTheSkyOfItsWeather)
{
    QOR::seedRandom(5);
    EnvironmentDefinitions definitions;
    // Builds the smallest definitions text that names each required sun animation and cloud layer.
    std::string file = "<environment>";
    for (const std::string& sun : EnvironmentDefinitions::kRequiredSunAnimations)
        file += "<sun name='" + sun + "'><k t='0'><a/><s/></k></sun>";
    for (const std::string& clouds : EnvironmentDefinitions::kRequiredClouds)
        file += "<clouds name='" + clouds + "' texture='" + clouds + ".dds' speed='1' textureWorldSize='9'/>";
    definitions.loadFromText(file + "</environment>", "sky.xml");

    ScenarioState& state = makeSandbox(20);
    Environment environment(&definitions, &state, nullptr);
    // Connected before the session starts, so that the first spring sets its sky too.
    state.setEnvironment(&environment);
    state.startSession();
    for (int season = 0; season < 8; ++season)
    {
        const char* clouds = "spring";
        const char* sun = "spring";
        if (state.getSeason() == 1)
        {
            const int weather = state.getSeasonWeather();
            // Each summer weather has its own clouds, but the sun has two animations: rain uses
            // summer_cloudy, while cloudy weather keeps summer_sunny.
            clouds = weather == W_RAINY ? "rainy" : weather == W_CLOUDY ? "cloudy" : "sunny";
            sun = weather == W_RAINY ? "summer_cloudy" : "summer_sunny";
        }
        EXPECT_TRUE(environment.getCloudsShadows().isEnabled()) << season;
        EXPECT_EQ(environment.getCloudsShadows().getCloudsName(), clouds) << season;
        EXPECT_EQ(environment.getSun().getColorAnimation(), definitions.getSunColorAnimation(sun)) << season;
        changeSeason();
    }
    // The environment is a local object, so the state has to let go of it before it is destroyed.
    state.setEnvironment(nullptr);
}
