#include "game/content/FlowerBedManager.h"
#include "game/design/RuleTables.h"
#include "game/play/DialogListener.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FlowActivities.h"
#include "gui/TextUtils.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Game;

namespace
{

/// Rank thresholds as the design database lists them, rank 0 first.
void fillRanks(RuleTables& rules, std::initializer_list<int> points)
{
    // Ranks are numbered by the order in which they are added, so the list has to begin with rank
    // 0.
    for (int p : points)
        rules.addRankPoints(p);
}

} // namespace

// Progress is the points past this rank's threshold divided by the distance to the next one, kept
// between 0 and 1. For rank 1 with 200 points that is (200 - 100) / (300 - 100) = 0.5.
TEST(FarmCommonActivity, RankProgressRunsFromThisRanksThresholdToTheNext)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> thresholds;
        int rank;
        int points;
        float progress;
    };
    // The top rank has no next threshold and equal thresholds leave a distance of 0; both give 0
    // instead of a division. 900 points at rank 1 would give 4 and are held at 1.
    const Case cases[] = {
        {"at the threshold", {0, 100, 300}, 1, 100, 0.0f},
        {"half way", {0, 100, 300}, 1, 200, 0.5f},
        {"the first rank", {0, 100, 300}, 0, 25, 0.25f},
        {"the top rank", {0, 100, 300}, 2, 5000, 0.0f},
        {"equal thresholds", {0, 100, 100, 300}, 1, 100, 0.0f},
        {"points short of the rank's threshold", {0, 100, 300}, 1, 0, 0.0f},
        {"points past the next threshold", {0, 100, 300}, 1, 900, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // New tables for each case, because thresholds are only ever added and would pile up.
        RuleTables rules;
        fillRanks(rules, c.thresholds);
        EXPECT_FLOAT_EQ(rankProgress(rules, c.rank, c.points), c.progress);
    }
}

class FarmTextsTest : public PlayTest::PlayFixture
{
protected:
    /// A one-year sandbox played to its end: completed by time and over.
    ScenarioState& completedByTime()
    {
        // Without goals and with a length of one year, reaching the end is enough to complete the
        // scenario.
        ScenarioState& state = makeState(PlayTest::edited(PlayTest::withoutGoals(PlayTest::kScenarioText),
                                                          "<length>3</length>", "<length>1</length>"));
        state.startSession();
        changeSeason();
        changeSeason();
        EXPECT_TRUE(state.isScenarioOver());
        EXPECT_EQ(state.getOutcome(), ScenarioState::SO_COMPLETED);
        // The way to the end may have used the profile and the interface, so their records start
        // again from here.
        mProfile.reset();
        mInterface.exitRequests.clear();
        return state;
    }
};

// The number in the text is the threshold less what the farm has, here 1500 - 300 = 1200. Nothing
// is said when that is 0 or less, or when the level is already 3 or higher.
TEST_F(FarmTextsTest, TheMoreTextsTellWhatTheNextEnvironmentLevelStillNeeds)
{
    struct Case
    {
        const char* what;
        const char* key;
        int level;
        int threshold;
        int farmValue;
        // Puts a blank between groups of three digits: 1 200 instead of 1200.
        bool thousands;
        std::string text;
    };
    const Case cases[] = {
        {"flowers missing", "context/moralebonus/more/flowers", 1, 1500, 300, false, "Plant 1200 more flowers"},
        {"decorations missing, grouped", "context/moralebonus/more/decorations", 2, 1500, 300, true,
         "Add decorations worth 1 200 more"},
        {"already enough", "context/moralebonus/more/flowers", 1, 300, 300, false, ""},
        {"more than enough", "context/moralebonus/more/decorations", 0, 300, 900, true, ""},
        {"level 3 needs nothing", "context/moralebonus/more/flowers", 3, 1500, 0, false, ""},
        {"above level 3 neither", "context/moralebonus/more/decorations", 4, 1500, 0, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(moreEnvironmentText(c.key, c.level, c.threshold, c.farmValue, c.thousands), c.text);
    }
}

TEST_F(FarmTextsTest, EveryFailureReasonHasItsTextsAndOthersAreRefused)
{
    // Has to be in place before the two calls at the end, which assert.
    OrvalenTest::installAssertionCapture();
    struct Case
    {
        int reason;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {ScenarioState::SO_OUT_OF_TIME, "Out of time", "The years are played and the farm's goal was not reached."},
        {ScenarioState::SO_HUNGER, "The family went hungry", "Someone on the farm went hungry too long."},
        {ScenarioState::SO_DEBT, "In debt", "The farm ended the year with less than nothing."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        // The key is built from the section and the reason and then looked up, so a key missing
        // from the language file fails here as well.
        EXPECT_EQ(translate(mLanguage, scenarioFailedTextKey("caption", c.reason)), c.caption);
        EXPECT_EQ(translate(mLanguage, scenarioFailedTextKey("text", c.reason)), c.text);
    }
    // A completed scenario is no failure and has no such text, and without a section there is no
    // key to build.
    EXPECT_ASSERTION(scenarioFailedTextKey("text", ScenarioState::SO_COMPLETED), "false");
    EXPECT_ASSERTION(scenarioFailedTextKey("", ScenarioState::SO_DEBT), "section != \"\"");
}

TEST_F(FarmTextsTest, AfterAFailureReloadKeepsTheSaveAndRestartDropsItFirst)
{
    struct Case
    {
        const char* what;
        bool restart;
        int dropped;
    };
    const Case cases[] = {{"reload", false, 0}, {"restart", true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScenarioState& state = makeState();
        // Cleared after makeState, so that only what the activity does is counted.
        mProfile.reset();
        mInterface.exitRequests.clear();
        ScenarioFailedActivity failed(state);
        if (c.restart)
        {
            // Restarting writes to the profile and can fail, so it tells whether it went through.
            EXPECT_TRUE(failed.restart());
        }
        else
        {
            failed.reload();
        }
        EXPECT_EQ(mProfile.dropped, c.dropped);
        // Both choices raise the same request; the only difference between them is whether the
        // save was dropped before.
        EXPECT_EQ(mInterface.exitRequests, std::vector<int>{2});
    }
}

TEST_F(FarmTextsTest, ProfilesThatCannotBeWrittenKeepTheWindowsChoiceOpenAndThePlayerIsTold)
{
    PlayTest::RecordingWindows windows;
    // The fixture only points to this local recorder, which is why the pointer is taken back at
    // the end of the test.
    mInterface.windows = &windows;
    // The reason in brackets is the text set in heldBy further down, so the player is told what
    // the profile reported.
    const std::string told = "dialog Your profiles could not be read or written (/home/u/profiles.db: database is "
                             "locked). Another program may be holding the file. Nothing was changed: try again in a "
                             "moment.";
    struct Case
    {
        const char* what;
        bool failed; ///< the failed scenario's window, else the completed one's
        std::function<bool(ScenarioState&)> click;
    };
    // Each click makes a new activity over the given state, so nothing can be carried from the
    // failed try to the second one except the state itself.
    const Case cases[] = {
        {"start afresh", true, [](ScenarioState& s) { return ScenarioFailedActivity(s).restart(); }},
        {"finish", false, [](ScenarioState& s) { return ScenarioCompletedActivity(s).finish(); }},
        {"play on", false, [](ScenarioState& s) { return ScenarioCompletedActivity(s).continuePlaying(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A failed scenario's window needs only a state, while the completed one's needs a
        // scenario played to its end.
        ScenarioState& state = c.failed ? makeState() : completedByTime();
        mProfile.reset();
        mInterface.exitRequests.clear();
        windows.calls.clear();
        // As long as this holds a text, writing the profiles fails with it as the reason.
        mProfile.heldBy = "/home/u/profiles.db: database is locked";
        EXPECT_FALSE(c.click(state));
        EXPECT_EQ(windows.calls, std::vector<std::string>{told});
        EXPECT_TRUE(mInterface.exitRequests.empty()) << "play stays where it was";
        // A refused write must count as neither a drop nor a finish.
        EXPECT_EQ(mProfile.dropped + mProfile.finished, 0);
        if (!c.failed)
        {
            EXPECT_TRUE(state.isScenarioOver()) << "the year waits for the finish to be recorded";
        }

        // Tried again once the database is free, it goes through.
        mProfile.heldBy.clear();
        // The same state is used again on purpose: the failed try must have left it fit for
        // another.
        EXPECT_TRUE(c.click(state));
        // Starting afresh drops the save and the other two choices record a finish, so the sum is
        // 1 in each case.
        EXPECT_EQ(mProfile.dropped + mProfile.finished, 1);
    }
    mInterface.windows = nullptr;
}

TEST_F(FarmTextsTest, ACompletedScenarioFinishesWithoutItsSaveOrPlaysOnWithIt)
{
    {
        SCOPED_TRACE("finish");
        completedByTime();
        // The state completedByTime has just made is also the fixture's current one, which is used
        // here.
        ScenarioCompletedActivity completed(*mpState);
        completed.finish();
        EXPECT_EQ(mProfile.finished, 1);
        // Finishing records the scenario without keeping its save; playing on, below, does both.
        EXPECT_EQ(mProfile.kept, 0);
        EXPECT_EQ(mInterface.exitRequests, std::vector<int>{1});
    }
    {
        SCOPED_TRACE("continue");
        ScenarioState& state = completedByTime();
        ScenarioCompletedActivity completed(state);
        completed.continuePlaying();
        EXPECT_EQ(mProfile.finished, 1);
        EXPECT_EQ(mProfile.kept, 1);
        EXPECT_TRUE(mInterface.exitRequests.empty()) << "play goes on";
        EXPECT_FALSE(state.isScenarioOver()) << "later year ends save again";
        // Playing on clears only the end of the scenario. The outcome stays, so the completion is
        // not lost.
        EXPECT_EQ(state.getOutcome(), ScenarioState::SO_COMPLETED);
    }
}

namespace
{

/// The HUD's view-model over the first story's farm, built headless.
class FarmCommonOnAFarm : public PlayTest::FarmScene
{
protected:
    // The farm has to be built and started up before the activity is made over it.
    void SetUp() override
    {
        FarmScene::SetUp();
        build();
        mpBuilder->startUp();
        common.reset(new FarmCommonActivity(mpFarm.get()));
    }
    void TearDown() override
    {
        // The activity was given a pointer to the farm, so it goes before the farm is taken down.
        common.reset();
        FarmScene::TearDown();
    }

    std::unique_ptr<FarmCommonActivity> common;
};

} // namespace

TEST_F(FarmCommonOnAFarm, TheHungerWarningComesWithTheSecondHungrySeason)
{
    ScenarioState& state = *mpFarm->getState();
    state.introduceCharacters();
    // The next line takes the first character, so an empty list has to stop the test here.
    ASSERT_FALSE(state.getCharacters().empty());
    CharacterTraits& hungriest = *state.getCharacters().front();
    // One hungry season is still tolerated; the warning starts with the second and stays on after
    // it.
    const struct
    {
        int hungrySeasons;
        bool critical;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& c : cases)
    {
        // The characters are carried over from case to case. Feeding all of them leaves only the
        // chosen one to go hungry.
        for (const auto& traits : state.getCharacters())
            traits->setFed(true);
        // A season fed, then as many without a meal.
        for (int season = 0; season <= c.hungrySeasons; ++season)
            hungriest.growOlder();
        ASSERT_EQ(hungriest.getHungrySeasons(), c.hungrySeasons);
        // The warning is read after a new season has begun, as it would be in play.
        state.startNewSeason();
        EXPECT_EQ(common->isHungerCritical(), c.critical) << c.hungrySeasons << " hungry seasons";
    }
}

TEST_F(FarmCommonOnAFarm, TheEnvironmentTextsReadTheLevelAndWhatTheBedsHold)
{
    // The scenario's rows: level 1 at 10 flowers, 2 at 25 and 100 of decorations, 3 at 50 and 300.
    struct Case
    {
        int levelFlowers; ///< the counts the scenario's level was reached with
        int levelDecorations;
        int level;
        int bedFlowers; ///< what the beds hold now
        int bedDecorations;
        const char* status;
        const char* moreFlowers;
        const char* moreDecorations;
    };
    // The texts compare the next level's needs with what the beds hold now. At level 1 with 4
    // flowers and 40 of decorations, 25 - 4 = 21 flowers and 100 - 40 = 60 are missing. Level 1
    // itself asks for no decorations, so at level 0 that text is empty. At level 2, 60 flowers
    // already pass the 50 needed.
    const Case cases[] = {
        {0, 0, 0, 4, 7, "Next bonus: +1 morale", "Plant 6 more flowers", ""},
        {10, 0, 1, 4, 40, "Next bonus: +2 morale", "Plant 21 more flowers", "Add decorations worth 60 more"},
        // Grouped by three, a whole group of digits begins with a blank.
        {25, 100, 2, 60, 1, "Next bonus: +3 morale", "", "Add decorations worth 299 more"},
        {50, 300, 3, 0, 0, "The farm is as pleasant as it gets.", "", ""},
    };
    ScenarioState& state = *mpFarm->getState();
    for (const Case& c : cases)
    {
        // The level is set from counts of its own, and the beds are given others afterwards. That
        // shows that the level does not follow the beds by itself, while the missing amounts do.
        state.updateEnvironment(c.levelFlowers, c.levelDecorations);
        // The texts depend on the level, so a wrong one stops the test before they are compared.
        ASSERT_EQ(common->getEnvironmentLevel(), c.level);
        mpFarm->getFlowerBedManager()->restoreCounters(c.bedFlowers, c.bedDecorations);
        SCOPED_TRACE("level " + std::to_string(c.level));
        EXPECT_EQ(common->isEnvironmentMaxed(), c.level == 3);
        EXPECT_EQ(common->getEnvironmentStatusText(), c.status);
        EXPECT_EQ(common->getMoreFlowersText(), c.moreFlowers);
        EXPECT_EQ(common->getMoreDecorationsText(), c.moreDecorations);
    }
}
