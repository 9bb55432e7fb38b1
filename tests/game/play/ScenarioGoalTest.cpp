/*
 * Tests how scenario goals count farm events, complete, pay out, get replaced and survive loading.
 * Most tests build a scenario state over a fake farm, add a goal through the goal manager, then
 * fire hub events or call the state directly, and compare progress, cash, profile points and log
 * lines. Completing and finishing are separate steps: progress can reach the target at once, while
 * the finish comes with a later tick. The last two tests use a second fixture that loads the
 * game's own content database and checks the bundled scenario files. A goal works from a
 * definition it is handed by pointer, so the definition has to stay alive as long as the goal
 * does.
 */
#include "game/play/ScenarioGoal.h"

#include "game/design/DesignRecords.h"
#include "qor/QorException.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Game;
using PlayTest::edited;
using PlayTest::kScenarioText;

namespace
{

class ScenarioGoalTest : public PlayTest::PlayFixture
{
protected:
    // The base set-up has to run first, because storing contents needs the tables it prepares.
    void SetUp() override
    {
        PlayFixture::SetUp();
        mWheat = storeContent("wheat", TC_FIELD, C_GRAIN);
        mCarrot = storeContent("carrot", TC_PATCH, C_VEGETABLE);
    }

    // Ownership moves into the data tables, so the pointer is read back by name. The hub events
    // and the goals then refer to the same stored record.
    const ContentTypeInfo* storeContent(const std::string& name, TileContentType home, ProductType product)
    {
        std::unique_ptr<ContentTypeInfo> content(new ContentTypeInfo);
        content->name = name;
        content->home = home;
        content->product = product;
        mData.storeContentType(std::move(content));
        return mData.getContentType(name);
    }

    /// A regular goal of the name added to a fresh state.
    ScenarioGoal& addGoal(const std::string& name, const std::string& parameter, int target)
    {
        // The definition is a fixture member shared by all goals added here, so a second call
        // rewrites the one an earlier goal was given. Tests that add several goals therefore read
        // each one before adding the next.
        mDefinition.id = 9;
        mDefinition.kind = G_REGULAR;
        mDefinition.name = name;
        mDefinition.parameter = parameter;
        mDefinition.target = target;
        // Reward points and cash are not touched here, so a test can set them before calling and
        // they stay in force.
        mDefinition.life = ScenarioGoalManager::kRegularGoalLife;
        return *mpState->getGoalManager().addGoal(&mDefinition);
    }

    FoodTypeInfo mFood[4];
    const ContentTypeInfo* mWheat = nullptr;
    const ContentTypeInfo* mCarrot = nullptr;
    ScenarioGoalDefinition mDefinition;
};

// A fixed position for produced events; the expected counts depend only on the content and the
// number of events.
const Ogre::Vector3 kSomewhere(1.0f, 0.0f, 2.0f);

} // namespace

TEST_F(ScenarioGoalTest, EveryEvaluatorCountsItsOwnEvents)
{
    // One row per evaluator. The lambdas reach the state and farm through the fixture when they
    // run, so they act on the state made for their own row, not on one that existed when the table
    // was built.
    struct Case
    {
        const char* name;
        const char* parameter;
        int target;
        std::function<void()> before; ///< the farm before the goal is added
        std::function<void()> events;
        int progress;
        const char* progressText;
    };
    // Two valuations on either side of the row's parameter of 50 000: closing both years counts 1,
    // for the 60 000 only, while the text shows the latest value, 40 000.
    FiscalYearStats rich;
    rich.valuation = 60000;
    FiscalYearStats poor;
    poor.valuation = 40000;
    // Popularities 0, 1, 2 and 3 let the happymeal row check its threshold: with parameter 2, the
    // last two meals count and progress is 2.
    for (int i = 0; i < 4; ++i)
        mFood[i].popularity = i;
    const Case cases[] = {
        {"valuation", "50000", 3, nullptr,
         [&] {
             mpState->getGoalManager().onYearClosed(rich, mpState->getYearComparison());
             mpState->getGoalManager().onYearClosed(poor, mpState->getYearComparison());
         },
         1, "40 000"},
        {"income", "", 1000, nullptr,
         [&] {
             // Income is summed over all products: 300 + 200 gives 500 of 1000.
             mpState->addIncome(C_GRAIN, 300);
             mpState->addIncome(C_EGG, 200);
         },
         500, "500/1000"},
        {"commodity", "C_EGG", 5, nullptr,
         [&] {
             // Sales are counted, not amounts. The two egg sales of 5 and 1 make 2, and the milk
             // is ignored.
             mpState->addIncome(C_EGG, 5);
             mpState->addIncome(C_MILK, 5);
             mpState->addIncome(C_EGG, 1);
         },
         2, "2/5"},
        {"grains", "wheat", 5, nullptr,
         [&] {
             // Each harvest of the named content counts once whatever its amount, so 10 and 3
             // wheat give 2 and the carrots none.
             mHub.fireProduced(mWheat, 10, kSomewhere);
             mHub.fireProduced(mCarrot, 10, kSomewhere);
             mHub.fireProduced(mWheat, 3, kSomewhere);
         },
         2, "2/5"},
        {"vegetables", "carrot", 5, nullptr, [&] { mHub.fireProduced(mCarrot, 4, kSomewhere); }, 1, "1/5"},
        {"expansion", "", 1,
         [&] {
             // One area is still false when the goal is added. An empty list would already count
             // as reached, as the next test shows.
             mFarm.areas = {true, false};
         },
         [&] {
             mpState->notifyWildCleared();
             mFarm.areas = {true, true};
             mpState->notifyWildCleared();
         },
         1, "-"},
        {"maxfitness", "TC_FIELD", 5, nullptr,
         [&] {
             mFarm.contents = {
                 {TC_FIELD, true, 6.0f}, {TC_FIELD, true, 5.9f}, {TC_PATCH, true, 6.0f}, {TC_FIELD, false, 6.0f}};
             mHub.fireContentCritical(nullptr);
         },
         2, "2/5"},
        {"champions", "cow", 5, nullptr,
         [&] {
             // Only the cow at 6.0 counts: the second cow is at 5.0 and the sheep is another
             // species.
             mFarm.animals = {{"cow", 6.0f}, {"cow", 5.0f}, {"sheep", 6.0f}};
             mHub.fireAnimalCritical(nullptr);
         },
         1, "1/5"},
        {"livestock", "", 10,
         [&] {
             mFarm.animals = {{"cow", 6.0f}};
         },
         [&] {
             // Progress is set to the size of the herd, not added up: it goes from 1 to 3. Adding
             // the new count to the old one would give 4.
             mFarm.animals = {{"cow", 6.0f}, {"cow", 1.0f}, {"hen", 2.0f}};
             mHub.fireCorralPopulationChanged(nullptr);
         },
         3, "3/10"},
        {"contents", "TC_COOP", 5, nullptr,
         [&] {
             // Only the coop whose flag is true counts; the other coop and the field leave
             // progress at 1.
             mFarm.contents = {{TC_COOP, true, 0.0f}, {TC_COOP, false, 0.0f}, {TC_FIELD, true, 0.0f}};
             mHub.fireContentStateChanged(nullptr);
         },
         1, "1/5"},
        {"house", "2", 1, nullptr,
         [&] {
             mpState->setHouseLevel(1);
             mpState->setHouseLevel(2);
         },
         1, "-"},
        {"happymeal", "2", 5, nullptr,
         [&] {
             for (const FoodTypeInfo& food : mFood)
                 mHub.fireCookingFinished(&food, 4);
         },
         2, "-"},
        {"flowers", "", 50, nullptr,
         [&] {
             mFarm.flowers = 12;
             mpState->updateEnvironment(12, 0);
         },
         12, "12/50"},
        {"rank", "1", 1, nullptr, [&] { mpState->addRankPoints(100); }, 1, "-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh farm and state for each row keep the animals, areas and income of one evaluator
        // from reaching the next.
        mFarm = PlayTest::FakeFarm();
        makeState(PlayTest::withoutGoals(kScenarioText));
        if (c.before)
            c.before();
        // This must come after the row's preparation, because adding a goal already measures the
        // farm. The reference is good only until the next state is made.
        ScenarioGoal& goal = addGoal(c.name, c.parameter, c.target);
        c.events();
        EXPECT_EQ(goal.getProgress(), c.progress);
        EXPECT_EQ(goal.getProgressText(), c.progressText);
    }
}

// No event is fired here, so the progress can only come from the measurement made while the goal
// is being added.
TEST_F(ScenarioGoalTest, AddedGoalsStartFromTheFarmAsItStands)
{
    struct Case
    {
        const char* name;
        const char* parameter;
        std::function<void()> farm;
        int progress;
    };
    // The level goals with parameter 0 are met by the starting house and rank, so their farm step
    // is empty.
    const Case cases[] = {
        {"expansion", "", [&] { mFarm.areas = {}; }, 1},
        {"maxfitness", "TC_ORCHARD",
         [&] {
             mFarm.contents = {{TC_ORCHARD, true, 6.0f}};
         },
         1},
        {"livestock", "",
         [&] {
             mFarm.animals = {{"cow", 1.0f}, {"cow", 1.0f}};
         },
         2},
        {"flowers", "", [&] { mFarm.flowers = 4; }, 4},
        {"house", "0", [] {}, 1},
        {"rank", "0", [] {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mFarm = PlayTest::FakeFarm();
        makeState(PlayTest::withoutGoals(kScenarioText));
        // Runs after the state is made but before the goal is added, so the goal finds these facts
        // in place.
        c.farm();
        ScenarioGoal& goal = addGoal(c.name, c.parameter, 10);
        EXPECT_EQ(goal.getProgress(), c.progress);
        // The starting progress must be announced too, and just once; a listener would otherwise
        // not learn of a goal that begins part way.
        EXPECT_EQ(mLog.count("progress " + std::string(c.name) + " " + std::to_string(c.progress)), 1);
    }
}

// 900 + 500 would be 1400, but progress stops at the target of 1000. Another 500 changes nothing,
// so the count of notices stays at 1.
TEST_F(ScenarioGoalTest, ProgressNeverPassesTheTarget)
{
    makeState(PlayTest::withoutGoals(kScenarioText));
    ScenarioGoal& goal = addGoal("income", "", 1000);
    mpState->addIncome(C_GRAIN, 900);
    mpState->addIncome(C_GRAIN, 500);
    EXPECT_EQ(goal.getProgress(), 1000);
    EXPECT_TRUE(goal.isCompleted());
    EXPECT_EQ(mLog.count("progress income 1000"), 1);
    mpState->addIncome(C_GRAIN, 500);
    EXPECT_EQ(mLog.count("progress income 1000"), 1) << "no change, no notice";
}

TEST_F(ScenarioGoalTest, UnknownNamesAndBadParametersAreRefused)
{
    EXPECT_QOR_EXCEPTION(createScenarioGoalEvaluator("harvest"), "Unknown ScenarioGoalEvaluator class name: harvest");
    makeState(PlayTest::withoutGoals(kScenarioText));
    // The evaluator name is valid here and the parameter is not, so the refusal comes while the
    // goal is being added. The empty list below shows that the exception leaves no goal behind.
    EXPECT_QOR_EXCEPTION(addGoal("grains", "rye", 5), "Can't find content: rye");
    EXPECT_QOR_EXCEPTION(addGoal("contents", "TC_GARDEN", 5), "Unknown enum name: TC_GARDEN");
    EXPECT_TRUE(mpState->getGoalManager().getGoals().empty()) << "nothing half added";
}

TEST_F(ScenarioGoalTest, AGoalCompleteWhenAddedIsFinishedAndPaidAtTheNextStep)
{
    makeState(PlayTest::withoutGoals(kScenarioText));
    mpState->startSession();
    const int cash = mpState->getCash();
    // Set before the helper runs, which leaves these two fields as they are.
    mDefinition.rankPoints = 30;
    mDefinition.cash = 200;
    ScenarioGoal& goal = addGoal("house", "0", 1);
    // Parameter 0 is met by the starting house, so the goal is complete at once, but finishing and
    // paying wait for the tick.
    EXPECT_TRUE(goal.isCompleted());
    EXPECT_FALSE(goal.isFinished());
    mpState->tick();
    EXPECT_TRUE(goal.isFinished());
    EXPECT_EQ(mpState->getCash(), cash + 200);
    EXPECT_EQ(mProfile.points, 30);
    EXPECT_EQ(mpState->getThisYear().inventory, 200) << "the reward is booked as inventory";
    mpState->tick();
    EXPECT_EQ(mpState->getCash(), cash + 200) << "paid once";
    EXPECT_EQ(mLog.count("finished house"), 1);
}

TEST_F(ScenarioGoalTest, AGoalReachedAgainInAReplayPaysCashButNoRankPoints)
{
    struct Case
    {
        GoalKind kind;
        bool completedBefore;
        bool trophyBefore;
        int points;
    };
    // Each kind looks at its own flag in the profile: a primary goal loses its points if the
    // scenario was completed before, a trophy goal if the trophy was won before. The opposite flag
    // has no effect, and a regular goal pays 50 points even with both set.
    const Case cases[] = {
        {G_PRIMARY, false, false, 50}, {G_PRIMARY, true, false, 0}, {G_TROPHY, false, true, 0},
        {G_TROPHY, true, false, 50},   {G_REGULAR, true, true, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        makeState(PlayTest::withoutGoals(kScenarioText));
        mProfile.reset();
        // The flags describe an earlier playthrough, so they are set after the reset and before
        // the session starts.
        mProfile.completed = c.completedBefore;
        mProfile.trophy = c.trophyBefore;
        const int cash = mpState->getCash();
        // The definition is filled by hand because the helper would force the regular kind.
        mDefinition.kind = c.kind;
        mDefinition.rankPoints = 50;
        mDefinition.cash = 300;
        mDefinition.name = "income";
        mDefinition.target = 10;
        mpState->startSession();
        mpState->getGoalManager().addGoal(&mDefinition);
        mpState->addIncome(C_GRAIN, 10);
        mpState->tick();
        EXPECT_EQ(mProfile.points, c.points);
        // Cash is paid in every row, also where the points are withheld: 10 from the sale plus the
        // reward of 300.
        EXPECT_EQ(mpState->getCash(), cash + 10 + 300);
        EXPECT_EQ(mpState->getGoalManager().getGoals().back()->getProgress(), 10)
            << "the reward does not count as income of the goal";
    }
}

TEST_F(ScenarioGoalTest, APrimaryGoalReachedAtTheYearEndIsPaidOnceAndAnnouncedNextSeason)
{
    makeState();
    mpState->startSession();
    // Set before the year closes, since that is when the valuation goal looks at the farm.
    mFarm.value = 60000; // the primary goal: a valuation of 50 000
    changeSeason();
    feedFamily();
    mpState->skipSeason(); // the year end
    ScenarioGoal* primary = mpState->getGoalManager().getPrimaryGoal();
    ASSERT_TRUE(primary);
    EXPECT_TRUE(primary->isCompleted());
    EXPECT_FALSE(primary->isFinished()) << "its notice waits while the season ends";
    // The points are credited at the year end, before the goal is finished. The same 100 is
    // checked again after the finish to show that finishing does not credit them a second time.
    EXPECT_EQ(mProfile.points, 100);
    EXPECT_EQ(mExecutor.count("showScenarioCompleted"), 0);

    // The finish and the executor's notice come only once spring has been ended, the fade-out
    // reported and the state ticked.
    mpState->endSpring();
    mpState->onFadeOutFinished();
    mpState->tick();
    EXPECT_TRUE(primary->isFinished());
    EXPECT_EQ(mProfile.points, 100) << "rewarded once";
    EXPECT_EQ(mExecutor.count("showScenarioCompleted"), 1);
    EXPECT_EQ(mLog.count("finished valuation"), 1);
}

// The scenario has two regular goals, so the third year starts over with the first. Ten seasons at
// two a year make five years, which is why the length is raised from 3 to 10.
TEST_F(ScenarioGoalTest, RegularGoalsComeOneAYearInOrderAndWrapAround)
{
    makeState(edited(kScenarioText, "<length>3</length>", "<length>10</length>"));
    mpState->startSession();
    std::vector<std::string> offered;
    for (int season = 0; season < 10; ++season)
    {
        const ScenarioGoal* regular = mpState->getGoalManager().getRegularGoal();
        ASSERT_TRUE(regular) << season;
        // Recorded before the season changes, so each entry pairs a season number with the goal
        // active in it: 0 for spring, 1 for summer.
        offered.push_back(std::to_string(mpState->getSeason()) + " " + regular->getName());
        changeSeason();
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"0 income", "1 income", "0 commodity", "1 commodity", "0 income",
                                                 "1 income", "0 commodity", "1 commodity", "0 income", "1 income"}));
    EXPECT_TRUE(logContains("Goals queue empty!"));
}

TEST_F(ScenarioGoalTest, ACompletedRegularGoalStaysUntilTheSummerEnds)
{
    makeState();
    mpState->startSession();
    mpState->addIncome(C_GRAIN, 1000);
    mpState->tick();
    ScenarioGoal* regular = mpState->getGoalManager().getRegularGoal();
    ASSERT_TRUE(regular);
    EXPECT_TRUE(regular->isFinished());
    changeSeason(); // spring ends
    // The same pointer shows that the finished goal itself was kept, not replaced by an equal one.
    EXPECT_EQ(mpState->getGoalManager().getRegularGoal(), regular);
    EXPECT_EQ(regular->getLife(), 1);
    // The goal's life runs out here and the manager moves on to the next one, so the old pointer
    // is not used any more and the goal is fetched again.
    changeSeason(); // summer ends
    ASSERT_TRUE(mpState->getGoalManager().getRegularGoal());
    EXPECT_EQ(mpState->getGoalManager().getRegularGoal()->getName(), "commodity");
}

// The session is never started, so no regular goal has been offered. The season end is sent to the
// manager directly, and the two goals that came with the state must remain.
TEST_F(ScenarioGoalTest, ASeasonEndWithoutARegularGoalWarnsAndGoesOn)
{
    makeState();
    ScenarioGoalManager& goals = mpState->getGoalManager();
    ASSERT_EQ(goals.getRegularGoal(), nullptr) << "regular goals come with the first season";
    SeasonInfo summer;
    summer.season = 1;
    goals.onSeasonEnded(summer);
    EXPECT_TRUE(logContains("No active regular goal at the season end"));
    EXPECT_EQ(goals.getGoals().size(), 2u);
}

TEST_F(ScenarioGoalTest, GoalsWithoutACounterShowADash)
{
    makeState(PlayTest::withoutGoals(kScenarioText));
    struct Case
    {
        const char* name;
        const char* parameter;
        const char* text;
    };
    // Reach-it-or-not goals and meals show a dash, income shows its counter, and valuation shows
    // the last farm value, which is 0 before any year has closed.
    const Case cases[] = {{"house", "4", "-"},     {"expansion", "", "-"}, {"rank", "3", "-"},
                          {"happymeal", "1", "-"}, {"income", "", "0/10"}, {"valuation", "1234567", "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(addGoal(c.name, c.parameter, 10).getProgressText(), c.text) << c.name;
}

// Unlike the test above, a missing regular goal is normal here, so the season change must not log
// the warning.
TEST_F(ScenarioGoalTest, ASetUpWithoutGoalsLeavesTheManagerDisabled)
{
    makeState(PlayTest::withoutGoals(kScenarioText));
    mpState->startSession();
    EXPECT_FALSE(mpState->getGoalManager().areGoalsEnabled());
    changeSeason();
    EXPECT_TRUE(mpState->getGoalManager().getGoals().empty());
    EXPECT_FALSE(logContains("No active regular goal"));
}

TEST_F(ScenarioGoalTest, SavedGoalsAreBoundAgainAfterLoading)
{
    makeState();
    // A saved goal is given only its id and progress. Rebinding finds the definition by id, which
    // is where the name comes from, and progress 1 is enough for the goal to count as finished.
    std::unique_ptr<ScenarioGoal> saved(new ScenarioGoal);
    saved->setId(1);
    saved->restoreProgress(1);
    ScenarioGoalManager& goals = mpState->getGoalManager();
    // Taken before the saved goal is added: the new goal goes to the end of the list, so the old
    // size is its index.
    const size_t before = goals.getGoals().size();
    goals.addSavedGoal(std::move(saved));
    goals.rebindAfterLoad();
    const ScenarioGoal& loaded = *goals.getGoals()[before];
    EXPECT_EQ(loaded.getName(), "valuation");
    EXPECT_TRUE(loaded.isFinished());
    EXPECT_EQ(loaded.getProgress(), 1);

    // A goal the scenario no longer defines is dropped; the others stay bound.
    std::unique_ptr<ScenarioGoal> unknown(new ScenarioGoal);
    // No definition has id 42. The list must go back to one goal more than at the start, with the
    // first saved goal still at its index.
    unknown->setId(42);
    goals.addSavedGoal(std::move(unknown));
    goals.rebindAfterLoad();
    ASSERT_EQ(goals.getGoals().size(), before + 1);
    EXPECT_EQ(goals.getGoals()[before]->getName(), "valuation");
}

TEST_F(ScenarioGoalTest, GoalTextsCarryTheirParameterInEveryLanguage)
{
    makeState(PlayTest::withoutGoals(kScenarioText));
    EXPECT_EQ(addGoal("rank", "3", 1).getInfoText(), "Reach rank 3");
    EXPECT_EQ(addGoal("valuation", "50000", 1).getInfoText(), "Reach a farm value of 50 000 at a year end");
    // House levels count from 0 in the parameter and from 1 in the text, so parameter 2 reads as
    // level 3.
    EXPECT_EQ(addGoal("house", "2", 1).getInfoText(), "Extend the farmhouse to level 3");
    EXPECT_EQ(addGoal("income", "", 1).getInfoText(), "Earn money with the farm");
    // The figure of six digits once came with a blank before it ("of  100 000"), the meal's morale with a
    // dash ("by 1-").
    EXPECT_EQ(addGoal("valuation", "100000", 1).getInfoText(), "Reach a farm value of 100 000 at a year end");
    EXPECT_EQ(addGoal("happymeal", "1", 1).getInfoText(), "Cook meals that cheer everyone up by 1 or more");
    for (const char* language : {"EN-UK", "DE"})
    {
        // The goal is added after the language is switched, and its text is read at once.
        mLanguage.setLanguage(language);
        for (const auto& goal : {std::make_pair("valuation", "100000"), std::make_pair("happymeal", "1")})
        {
            const std::string text = addGoal(goal.first, goal.second, 1).getInfoText();
            EXPECT_EQ(text.find("  "), std::string::npos) << language << ": " << text;
            EXPECT_EQ(text.find(std::string(goal.second) + "-"), std::string::npos) << language << ": " << text;
        }
    }
    mLanguage.setLanguage("EN-UK");

    // Kept by hand: a new evaluator has to be added here for its name and its texts in both
    // languages to be checked.
    const char* const names[] = {"valuation", "income",     "commodity", "grains",    "vegetables",
                                 "expansion", "maxfitness", "champions", "livestock", "contents",
                                 "house",     "happymeal",  "flowers",   "rank"};
    for (const char* name : names)
    {
        EXPECT_TRUE(isScenarioGoalEvaluatorName(name)) << name;
        for (const char* language : {"EN-UK", "DE"})
            EXPECT_FALSE(mLanguage.getTranslation(language, "goal/" + std::string(name) + "/info").empty())
                << name << " " << language;
    }
}

namespace
{

/// The rule tables and texts of the fixture with the game's own design database.
class BundledScenarioGoals : public PlayTest::PlayFixture
{
protected:
    // The content database comes on top of the base tables, so that goal parameters naming the
    // game's contents can be resolved.
    void SetUp() override
    {
        PlayFixture::SetUp();
        mData.loadContentDb(OrvalenTest::dataDir() + "/scripts/game/content.db");
    }
};

// The closing slash is part of the result, which is also passed to the scenario loader as its
// folder.
std::string storiesFolder()
{
    return OrvalenTest::dataDir() + "/scripts/game/scenarios/";
}

/// The bundled stories: the scenarios that name their farm (the sandbox
/// ones get theirs from the player and have no goals).
std::vector<std::string> storyNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(storiesFolder()))
    {
        std::ifstream file(entry.path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A plain text search, not XML parsing: the farm attribute must directly follow the tag
        // name after one blank, or the story is left out. The order of the names is whatever the
        // directory yields; the tests do not depend on it.
        if (entry.path().extension() == ".xml" && text.find("<scenario farm=") != std::string::npos)
            names.push_back(entry.path().stem().string());
    }
    return names;
}

} // namespace

TEST_F(BundledScenarioGoals, EveryGoalOfEveryBundledScenarioReadsItsParameterAndHasItsTexts)
{
    // A goal is made only when it is offered (the regular ones a year at a time),
    // so a parameter its evaluator cannot read would stop a farm years into play.
    const std::string folder = storiesFolder();
    const std::vector<std::string> stories = storyNames();
    for (const std::string& name : stories)
    {
        SCOPED_TRACE(name);
        // The state takes ownership of the scenario, so the definitions are read back through the
        // state afterwards.
        std::unique_ptr<Scenario> scenario(new Scenario);
        scenario->load(name, folder);
        ScenarioState state(std::move(scenario));
        // The executor, profile and farm facts are handed over before the start-up, which creates
        // the primary and trophy goals.
        state.setExecutor(&mExecutor);
        state.setProfile(&mProfile);
        state.setFarmFacts(&mFarm);
        state.startUp();
        for (const auto& definition : state.getScenario().getGoalDefinitions())
        {
            SCOPED_TRACE(definition->name + " " + definition->parameter);
            ScenarioGoal* goal = nullptr;
            // Regular goals are not all present after the start-up, so each is added by hand; the
            // other two kinds are looked up. A throw leaves the pointer null, and the assertion
            // below then ends the whole test, not just this story.
            if (definition->kind == G_REGULAR)
                EXPECT_NO_THROW(goal = state.getGoalManager().addGoal(definition.get()));
            else
                goal = definition->kind == G_PRIMARY ? state.getGoalManager().getPrimaryGoal()
                                                     : state.getGoalManager().getTrophyGoal();
            ASSERT_NE(goal, nullptr);
            // A leftover $PARAM means the parameter was not filled in; a leftover content/ means a
            // text key was shown instead of its translation.
            EXPECT_EQ(goal->getInfoText().find("$PARAM"), std::string::npos) << goal->getInfoText();
            EXPECT_EQ(goal->getInfoText().find("content/"), std::string::npos) << goal->getInfoText();
        }
    }
    // Without this the test would pass unnoticed if the folder held no stories.
    EXPECT_FALSE(stories.empty());
}

TEST_F(BundledScenarioGoals, EveryStoryOffersADifferentRegularGoalInEachOfItsYears)
{
    // A regular goal is taken at every spring start and goes with its summer;
    // a story with fewer goals than years would empty the queue and start over.
    const std::string folder = storiesFolder();
    const std::vector<std::string> stories = storyNames();
    for (const std::string& name : stories)
    {
        SCOPED_TRACE(name);
        Scenario scenario;
        scenario.load(name, folder);
        int regular = 0;
        for (const auto& definition : scenario.getGoalDefinitions())
            regular += definition->kind == G_REGULAR ? 1 : 0;
        // One regular goal is used up per year, so a story of 3 years needs at least 3; having
        // more is fine.
        EXPECT_GE(regular, scenario.getLength());
    }
    EXPECT_FALSE(stories.empty());
}
