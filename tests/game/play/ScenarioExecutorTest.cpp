// The game's scenario executor on the bundled farm: the timed events of
// each season, the night's bedtime with its day end, the morning line-up,
// the seasons' sounds and weather, hiring a labourer, and the year-end save
// on its own thread with and without the end-of-year window.

#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/core/GameplayHub.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/ScenarioGoal.h"
#include "game/play/ToolModeType.h"
#include "game/terrain/Environment.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "qor/QorThread.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/game/play/ProfileFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace PlayTest
{

namespace
{

/// The seconds of one frame of the tests' season changes: a fade takes two.
const float kFadeFrameSeconds = 0.3f;

/// A state that only says the worker rests.
class StillResting : public Game::WorkerState
{
public:
    Game::WorkerStateType getType() const override { return Game::WS_RESTING; }
};

/// Regular work that goes on until called off.
class EndlessWork : public Game::WorkerAssignment
{
public:
    int getKind() const override { return Game::AK_REGULAR_WORK; }
    bool isAtWorkplace() const override { return true; }
    void onStateDone(Game::WorkerState*) override {}

protected:
    void doStart(Game::WorkerAssignment*) override {}
    void onFinished() override {}
    // The abort finishes the work by itself, with no state left to play out, so a worker called
    // off from it is free after her next update. The bedtime test relies on this.
    void onAborted(bool) override { finish(); }
};

/// A window the widget manager would report as closed.
class NamedWidget : public VelGui::Widget
{
public:
    explicit NamedWidget(const std::string& name) : mName(name) {}
    std::string getName() const override { return mName; }
    void onCreate() override {}

private:
    std::string mName;
};

/** A profile whose farm save can be held at its start until the test lets
    it go, or made to fail. It notes whether the saving flag was up when the
    save began. */
class HeldProfile : public FakeProfile
{
public:
    // Runs on the executor's save thread. It notes the flag and the niceness before it takes the
    // lock and sets started, so a test that has returned from waitForStart reads settled values.
    // It then blocks while held is up and goes on to the base's save, or throws.
    bool saveFarm(const Game::Farm& farm) override
    {
        flagUpAtStart = isSaving();
        nicenessAtStart = QOR::getThreadNiceness();
        {
            std::unique_lock<std::mutex> lock(mutex);
            started = true;
            changed.notify_all();
            // Waiting gives up the mutex, so release and waitForStart can take it meanwhile. With
            // held down, as it is by default, the predicate is true at once and the save passes
            // straight through.
            changed.wait(lock, [this] { return !held; });
        }
        // Read after the lock is gone and not atomic, so the tests change it only while no save is
        // running: before the first one starts, or after waitForAutosave.
        if (throws)
        {
            // The base's saveFarm is not reached on this path, so the flag has to be lowered here.
            // Otherwise isSaving would stay true after the failure and the save would look as if
            // it were still going on.
            saving = false;
            throw std::runtime_error("the disk is full");
        }
        return FakeProfile::saveFarm(farm);
    }
    void release()
    {
        // The flag changes under the same mutex the save thread waits with. Without it the
        // notification could fall between that thread's check of held and its going to sleep, and
        // be lost.
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
        changed.notify_all();
    }
    /// Waits until the save has begun on its thread.
    bool waitForStart()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Gives false after ten seconds instead of hanging the test run when no save starts. The
        // started flag is not lowered again, so this tells of a profile's first save and returns
        // at once for later ones.
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return started; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    // Set by the tests before the season is skipped, while no save thread exists; from then on it
    // is lowered through release.
    bool held = false;
    bool started = false;
    bool throws = false;
    // Written on the save thread outside the mutex and read by the test's thread, hence atomic,
    // like the niceness below.
    std::atomic<bool> flagUpAtStart{false};
    std::atomic<int> nicenessAtStart{0}; ///< the saving thread's
};

// One timed event as the test expects it. The type is the number that shows up in the executor's
// call log: type 1 with the first spring sound is logged as "event 1 ui\ambient_spring_1.ogg", and
// an event without a sound as its number alone.
struct ExpectedEvent
{
    std::string sound;
    float time;
    int type;
};

} // namespace

// The helpers here move the game at three levels. tickPast steps the clock and its timed events,
// changeSeason and runUntilSeasonRuns update the executor and the sounds, and the base's frame is
// used where the figures must act as well. A test picks the smallest of them that shows its
// effect.
class ScenarioExecutor : public ExecutorScene
{
protected:
    // Reports a meal through the hub without any real food. It goes over all the state's
    // characters, so servants, labourers and a newborn are covered along with the family.
    void feedFamily(Game::Farm& farm)
    {
        for (const auto& traits : farm.getState()->getCharacters())
            Game::GameplayHub::single().fireFoodEaten(traits.get(), nullptr, 0);
    }

    /// Steps only the clock (no figures move) until it passes the time.
    static void tickPast(Game::ScenarioState& state, float clock)
    {
        // The comparison lets the clock stop strictly past the given time, so an event due at
        // exactly that time has had a step to fire in. The second condition ends the loop when the
        // day closes before the time is reached.
        while (state.getClock() <= clock && !state.isSeasonEnding())
            state.tick();
    }

    /** Ends the season at once with the family fed and lets the executor
        carry the change through (fades, and the year end without a window)
        until a season runs again; false when it does not within the frames. */
    bool changeSeason(Game::Farm& farm, int maxFrames = 50)
    {
        Game::ScenarioState& state = *farm.getState();
        // Read before the skip, because the wait below recognises the new season by this count
        // having moved on.
        const int seasons = state.getSeasonsPassed();
        feedFamily(farm);
        state.skipSeason();
        return runUntilSeasonRuns(farm, seasons, maxFrames);
    }

    // Updates the executor and the sounds until the season count differs from seasonsBefore and
    // the clock is no longer frozen. At 0.3 seconds a frame, the default 50 frames give 15 seconds
    // of game time and 200 give 60. It returns right away when both conditions already hold.
    bool runUntilSeasonRuns(Game::Farm& farm, int seasonsBefore, int maxFrames = 50)
    {
        Game::ScenarioState& state = *farm.getState();
        // The year-end save runs on its thread for as long as the machine
        // makes it: frames go on while it runs, up to a generous limit, and
        // only the frames without a save count against the season's budget,
        // so that a slow save leaves the season as many frames as a quick one.
        const auto saveLimit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int framesLeft = maxFrames;
        // Even with the budget at 0 the loop goes on while a save is running, within the limit.
        // Once the save is over and no frames are left, it stops.
        while (framesLeft > 0 || (mpExecutor->isAutosaveRunning() && std::chrono::steady_clock::now() < saveLimit))
        {
            // The count alone is not enough: it can already have moved while the clock is still
            // frozen for the change. The callers want a season whose time runs.
            if (state.getSeasonsPassed() != seasonsBefore && !state.isTimeFrozen())
                return true;
            // Taken before the update, so the frame in which the save comes to its end is still
            // free of charge.
            const bool saving = mpExecutor->isAutosaveRunning();
            mpExecutor->update(kFadeFrameSeconds);
            sounds.update(kFadeFrameSeconds);
            // The short sleep leaves the processor to the save thread instead of spinning through
            // thousands of frames.
            if (saving)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                --framesLeft;
        }
        // Checks once more, since the last update of the loop may have been the one that set the
        // season running.
        return state.getSeasonsPassed() != seasonsBefore && !state.isTimeFrozen();
    }

    /// A servant with the looks of the farm's first man.
    std::unique_ptr<Game::CharacterTraits> servantLike(const Game::CharacterTraits& model)
    {
        // The looks come from a figure already on the farm; the role is what sets this one apart.
        // findWorker passes it over, and bedtime does not send it to bed.
        std::unique_ptr<Game::CharacterTraits> servant(new Game::CharacterTraits);
        servant->setName("Servant");
        servant->setRole(Game::CR_SERVANT);
        servant->setMale(model.isMale());
        servant->setBody(model.getBody());
        servant->setHead(model.getHead());
        servant->setHair(model.getHair());
        servant->setHairColour(model.getHairColour());
        servant->setHat(model.getHat());
        servant->setClothes(model.getClothes());
        servant->setAgeGroup(Game::A_ADULT);
        return servant;
    }

    static Game::Worker* findWorker(Game::Farm& farm, bool male)
    {
        // The role is checked as well as the sex, so a servant or a hired labourer of the same sex
        // is not mistaken for family. The result is null when the family has no such worker, which
        // the case of the mother who left relies on.
        for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
            if (worker->getTraits()->isMale() == male && worker->getTraits()->getRole() == Game::CR_FAMILY)
                return worker;
        return nullptr;
    }

    // Looks at the queue alone. An assignment the worker has already begun is not in this count,
    // so a test that wants both must ask for the current assignment too.
    static int countQueued(const Game::Worker* worker, int kind)
    {
        int n = 0;
        for (const auto& queued : worker->getQueuedAssignments())
            n += queued->getKind() == kind ? 1 : 0;
        return n;
    }

    StillResting resting; ///< outlives the farm's workers
};

TEST_F(ScenarioExecutor, EverySeasonGetsItsTimedEventsAndTheyFireInTimeOrderAtTheFirstStepPastTheirTime)
{
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    // Set before the session starts. The single entry is the weather that the first year's summer
    // will have.
    state.getWeather() = {Game::W_SUNNY};
    state.startSession();

    for (int season : {0, 1})
    {
        SCOPED_TRACE(season);
        const std::string ambient = season == 0 ? "ui\\ambient_spring_" : "ui\\ambient_summer_";
        // This is the list order, not the time order: types 4 and 5 stand last although one is due
        // at 75 seconds. At 100 and at 455 seconds the type 3 of the old sound stands before the
        // type 1 of the next, and that order must survive into the firing below.
        const std::vector<ExpectedEvent> expected = {
            {ambient + "1.ogg", 0.0f, 1},
            {ambient + "1.ogg", 100.0f, 3},
            {ambient + "2.ogg", 100.0f, 1},
            {ambient + "2.ogg", 455.0f, 3},
            {ambient + "3.ogg", 455.0f, 1},
            {"ui\\theme-evening.ogg", 475.0f, 2},
            {"", 75.0f, 4},
            {"", 500.0f, 5},
        };
        const auto& events = state.getTimedEvents();
        ASSERT_EQ(events.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(events[i]->sound, expected[i].sound) << i;
            EXPECT_FLOAT_EQ(events[i]->time, expected[i].time) << i;
            EXPECT_EQ(events[i]->type, expected[i].type) << i;
            // Holds for the event at 0.0 as well, so changeSeason must hand over the summer before
            // its first step. A helper that let the clock run on would already have fired it.
            EXPECT_FALSE(events[i]->fired) << i;
        }

        // Through the day: the events fire by time, those of one step in their list order.
        mpExecutor->calls.clear();
        // 540 lies past the last event at 500 seconds, so the whole list has been due by the end.
        tickPast(state, 540.0f);
        const std::vector<std::string> fired = {
            "event 1 " + ambient + "1.ogg",  "event 4",
            "event 3 " + ambient + "1.ogg",  "event 1 " + ambient + "2.ogg",
            "event 3 " + ambient + "2.ogg",  "event 1 " + ambient + "3.ogg",
            "event 2 ui\\theme-evening.ogg", "event 5",
        };
        EXPECT_EQ(mpExecutor->calls, fired);
        EXPECT_TRUE(mpExecutor->isNight());
        // Only spring moves on. Ending the summer would bring in the year end and its save, which
        // this test has no need of.
        if (season == 0)
        {
            ASSERT_TRUE(changeSeason(farm));
        }
    }
}

TEST_F(ScenarioExecutor, TheSeasonsSoundsAndTheSummerWeatherFollowTheSeasonAndItsWeather)
{
    // The rain column is what the summer should show. Spring stays dry in all three cases, which
    // the last check of the loop confirms after the year has turned.
    const struct
    {
        int weather;
        bool rain;
    } cases[] = {{Game::W_SUNNY, false}, {Game::W_CLOUDY, false}, {Game::W_RAINY, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.weather);
        played.clear();
        Game::Farm& farm = startFarm();
        Game::ScenarioState& state = *farm.getState();
        state.getWeather() = {c.weather};
        state.startSession();
        // The sound manager is given a step before its music and loops are counted in the played
        // list.
        sounds.update(0.1f);
        EXPECT_EQ(countPlayed("music ui\\newstory.ogg"), 1) << "the scenario's first spring";
        EXPECT_EQ(countPlayed("music ui\\spring.ogg"), 0);

        ASSERT_TRUE(changeSeason(farm));
        ASSERT_EQ(state.getSeason(), 1);
        ASSERT_EQ(state.getSeasonWeather(), c.weather);
        sounds.update(0.1f);
        EXPECT_EQ(countPlayed("music ui\\summer.ogg"), 1);
        EXPECT_EQ(countPlayed("loop ui\\env-rain.ogg"), c.rain ? 1 : 0);
        EXPECT_EQ(farm.getEnvironment()->getWeatherFollower().isRaining(), c.rain);

        // The year ends, the save is written, and the next spring is not the story's first.
        ASSERT_TRUE(changeSeason(farm));
        ASSERT_EQ(state.getSeason(), 0);
        sounds.update(0.1f);
        EXPECT_EQ(countPlayed("music ui\\spring.ogg"), 1);
        // The list is cleared once per case and not between the seasons, so this still counts the
        // first spring's music: one in all means that the second spring did not play it again.
        EXPECT_EQ(countPlayed("music ui\\newstory.ogg"), 1);
        EXPECT_FALSE(farm.getEnvironment()->getWeatherFollower().isRaining());

        dropFarm();
    }
}

// Brings about as many of the executor's sounds as it can in one farm, first through two seasons
// of play and then by calling the executor directly, and looks up the file of each name in the
// played list.
TEST_F(ScenarioExecutor, EverySoundTheExecutorPlaysIsInTheDataFolder)
{
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    // Rain is chosen because the summer then plays its rain loop, one of the names required below.
    state.getWeather() = {Game::W_RAINY};
    state.startSession();
    tickPast(state, 540.0f);
    sounds.update(0.1f);
    ASSERT_TRUE(changeSeason(farm));
    tickPast(state, 540.0f);
    state.setFastForward(true);
    state.addRankPoints(5);
    sounds.update(0.1f);
    ASSERT_TRUE(changeSeason(farm));
    mpExecutor->onEnvironmentChanged(true);
    // Two changes have passed, so it is spring again, when an income plays no theme. The harvest
    // theme is therefore not among the names that must have been played.
    mpExecutor->onCashChanged(1);
    mpExecutor->onGoalFinished(nullptr);
    sounds.update(0.1f);

    std::set<std::string> names;
    for (const std::string& entry : played)
        names.insert(entry.substr(entry.find(' ') + 1));
    // Makes sure the file check below has something to check: with few sounds played it would pass
    // while proving little.
    for (const char* name : {"ui\\ambient_spring_3.ogg", "ui\\ambient_summer_3.ogg", "ui\\theme-evening.ogg",
                             "ui\\env-rain.ogg", "ui\\time-speedup.ogg", "ui\\rankpoints.ogg", "ui\\newstory.ogg",
                             "ui\\spring.ogg", "ui\\summer.ogg", "ui\\envbonus.ogg"})
        EXPECT_EQ(names.count(name), 1u) << name << " was not played";
    // A copy, because the separators are replaced in it. The game names its sounds with
    // backslashes, and the path looked up needs forward slashes.
    for (std::string name : names)
    {
        std::replace(name.begin(), name.end(), '\\', '/');
        EXPECT_TRUE(std::filesystem::is_regular_file(OrvalenTest::dataDir() + "/sounds/" + name)) << name;
    }
}

TEST_F(ScenarioExecutor, TheNightSendsTheFamilyToBedAndTheDayEndsOnceAllAreInBed)
{
    // Each case sets up its household before the session starts. The day may end early only when
    // the sleepers reach the number of people in the house, so inBed is 3 for man, mother and
    // baby, 2 for man and baby, and 2 of 3 with the servant, which leaves the day running.
    const struct
    {
        const char* name;
        bool servant;    ///< a servant lives on the farm
        bool newborn;    ///< the season starts with a newborn and its mother caring for it
        bool motherLeft; ///< the mother has left the farm before the birth
        bool endsEarly;  ///< the season ends at the first step after the last one went to bed
        int inBed;       ///< who counts as in bed at the end
    } cases[] = {
        {"the family", false, false, false, true, 2},
        // The mother stays with the newborn: she and the baby in its cradle count as in bed.
        {"a newborn with its mother", false, true, false, true, 3},
        // No one to care for the baby: the care is skipped with a warning, the baby sleeps in its cradle.
        {"a newborn whose mother has left", false, true, true, true, 2},
        // Servants count in the house but are never sent to bed: the day runs to its end.
        {"a servant", true, false, false, false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::Farm& farm = startFarm();
        Game::ScenarioState& state = *farm.getState();
        if (c.servant)
        {
            Game::Worker* man = findWorker(farm, true);
            ASSERT_NE(man, nullptr);
            state.addCharacter(servantLike(*man->getTraits()));
        }
        // Only the pregnancy is set. The birth comes with the season's start in startSession, so
        // this has to stand before that call.
        if (c.newborn)
            state.setMaternityState(Game::ScenarioState::MS_PREGNANT);
        if (c.motherLeft)
        {
            Game::Worker* mother = findWorker(farm, false);
            ASSERT_NE(mother, nullptr);
            // Taken off the farm before the session starts, so the birth finds no one to give the
            // care to.
            farm.getWorkManager()->removeWorker(mother, false);
        }
        state.startSession();
        if (c.motherLeft)
        {
            EXPECT_EQ(findWorker(farm, false), nullptr);
            EXPECT_NE(logText().find("No mother on the farm to care for the baby: baby care skipped"),
                      std::string::npos);
        }
        else if (c.newborn)
        {
            ASSERT_EQ(state.getMaternityState(), Game::ScenarioState::MS_NEWBORN);
            Game::Worker* mother = findWorker(farm, false);
            ASSERT_NE(mother, nullptr);
            EXPECT_EQ(countQueued(mother, Game::AK_BABY_CARE), 1) << "she cares for the baby";
            EXPECT_TRUE(mother->getTraits()->isHungerExempt());
            EXPECT_EQ(countQueued(mother, Game::AK_FROM_HOUSE), 0) << "and stays out of the line-up";
        }

        // The day is skipped by the clock alone, up to a second before night. From there whole
        // frames are needed, since the executor sends the workers to bed in its update and not in
        // the clock's step.
        tickPast(state, Game::ScenarioState::kNightClock - 1.0f);
        // The bound on the clock ends the loop if the season fails to end, so the assertion below
        // reports it instead of the test hanging.
        while (!state.isSeasonEnding() && state.getClock() < Game::ScenarioState::kSeasonEndClock + 1.0f)
            frame(farm);
        ASSERT_TRUE(state.isSeasonEnding());
        const float endClock = state.getClock();
        EXPECT_EQ(mpExecutor->getSleepers(), c.inBed);
        if (c.endsEarly)
        {
            // More than the night's first moment and less than three clock steps after it: the
            // whole household was counted within the first frames of the night.
            EXPECT_GT(endClock, Game::ScenarioState::kNightClock);
            EXPECT_LT(endClock, Game::ScenarioState::kNightClock + 3.0f * Game::ScenarioState::kStepSeconds);
        }
        else
        {
            // One sleeper is missing, so nothing but the clock ends the day: at the first step
            // past the season's end, with half a step of tolerance.
            EXPECT_GT(endClock, Game::ScenarioState::kSeasonEndClock);
            EXPECT_LT(endClock, Game::ScenarioState::kSeasonEndClock + 1.5f * Game::ScenarioState::kStepSeconds);
        }
        for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
        {
            const Game::WorkerAssignment* current = worker->getCurrentAssignment();
            // The bed may already be begun or still wait in the queue, depending on what the
            // worker was doing. Exactly one in the queue also rules out a worker sent twice.
            const bool sent =
                (current && current->getKind() == Game::AK_SLEEP) || countQueued(worker, Game::AK_SLEEP) == 1;
            const bool family = worker->getTraits()->getRole() == Game::CR_FAMILY;
            const bool caring = current && current->getKind() == Game::AK_BABY_CARE;
            // An equality, so it checks both ways: family who are not caring must have been sent,
            // and the servant and the caring mother must not.
            EXPECT_EQ(sent, family && !caring) << worker->getTraits()->getName();
        }
        dropFarm();
    }
}

TEST_F(ScenarioExecutor, AWorkerWhoseBedIsQueuedIsNotSentNorCountedAgainAndTheWorkingAreCalledOffFirst)
{
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    state.startSession();
    frame(farm); // both leave the house: free
    Game::Worker* man = findWorker(farm, true);
    Game::Worker* woman = findWorker(farm, false);
    ASSERT_TRUE(man && woman);
    ASSERT_TRUE(man->isFree() && woman->isFree());

    // Only the clock moves, so it is night but the executor has not yet had an update in which to
    // send anyone. Each step of the bedtime can then be looked at on its own.
    tickPast(state, Game::ScenarioState::kNightClock);
    ASSERT_TRUE(mpExecutor->isNight());

    // She is at work, he is sent to bed and rests on while his bed waits in the queue.
    woman->pushAssignment(new EndlessWork);
    // Cancelling what she has and updating her by zero seconds brings the queued work to the
    // front, which the assertion below confirms.
    woman->cancelAssignment(true);
    woman->update(0.0f);
    ASSERT_TRUE(woman->isWorking(false));
    // This updates the executor and not the workers, and by no time at all. What it orders
    // therefore stays in their queues, where it can be counted.
    mpExecutor->update(0.0f);
    EXPECT_TRUE(woman->isAssignmentAborted()) << "her work is called off";
    EXPECT_EQ(countQueued(woman, Game::AK_SLEEP), 0) << "she goes to bed on a later frame";
    EXPECT_EQ(countQueued(man, Game::AK_SLEEP), 1);
    EXPECT_EQ(mpExecutor->getSleepers(), 1);
    // Holds him in a state that does not end, so the queued bed is not taken up. Without it the
    // next updates would not show whether a waiting bed is respected.
    man->setState(&resting);
    ASSERT_TRUE(man->isResting());

    // Frames where he still rests: not sent again, not counted again.
    for (int i = 0; i < 3; ++i)
        mpExecutor->update(0.0f);
    EXPECT_EQ(countQueued(man, Game::AK_SLEEP), 1);
    EXPECT_EQ(mpExecutor->getSleepers(), 1);
    EXPECT_FALSE(state.isDayEnd());

    // She is free again: sent, and the whole family is on its way to bed.
    woman->update(0.0f);
    // Her own update carried out the abort, and the work finished itself. Until then the executor
    // has no free worker to send.
    ASSERT_TRUE(woman->isFree());
    mpExecutor->update(0.0f);
    EXPECT_EQ(countQueued(woman, Game::AK_SLEEP), 1);
    EXPECT_EQ(mpExecutor->getSleepers(), 2);
    // The second sleeper completes the family of two, and the day end follows in the same update.
    // With one of two it was still false above.
    EXPECT_TRUE(state.isDayEnd());
    // The state is a member of the fixture, so the worker gives it up before the farm comes down.
    man->forgetState();
}

TEST_F(ScenarioExecutor, TheMorningLinesTheWorkersUpFromTheDoorAlongTheLineupNode)
{
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    state.startSession();

    Game::Building& house = *farm.getBuilding();
    Ogre::SceneNode* houseNode = house.getNode();
    Ogre::SceneNode* lineup = house.getLineupNode();
    ASSERT_TRUE(houseNode && lineup);
    Ogre::Vector3 houseX = houseNode->_getDerivedOrientation() * Ogre::Vector3::UNIT_X;
    // Directions are flattened onto the ground before they are normalised. The other way round, a
    // tilted node would give a vector shorter than 1 and the distances measured with it would
    // shrink.
    houseX.y = 0.0f;
    houseX.normalise();
    // The door is two units from the house's origin, against its own x axis.
    const Ogre::Vector3 doorAt = houseNode->_getDerivedPosition() - houseX * 2.0f;
    // Negative z is forward by Ogre's convention; the node's x axis is then the sideways direction
    // of the line.
    Ogre::Vector3 forward = lineup->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
    forward.y = 0.0f;
    forward.normalise();
    Ogre::Vector3 side = lineup->_getDerivedOrientation() * Ogre::Vector3::UNIT_X;
    side.y = 0.0f;
    side.normalise();
    const Ogre::Vector3 scale = lineup->_getDerivedScale();

    const std::list<Game::Worker*>& workers = farm.getWorkManager()->getWorkers();
    const float n = static_cast<float>(workers.size());
    ASSERT_EQ(n, 2.0f);
    // Each worker takes an eighth of the node's length: two workers use 0.25 of it, and from eight
    // on the whole length is shared among them.
    const float width = scale.z * std::min(n * 0.125f, 1.0f);
    // Going back half the width centres the line on the node, however many stand in it.
    const Ogre::Vector3 start = lineup->_getDerivedPosition() - forward * (width / 2.0f);
    std::set<int> places;
    for (Game::Worker* worker : workers)
    {
        SCOPED_TRACE(worker->getTraits()->getName());
        const Ogre::Vector2 at = worker->getPosition2D();
        EXPECT_NEAR(at.x, doorAt.x, 1e-3f);
        // The second part of a 2D position is the world's z. The height is checked separately,
        // against the terrain.
        EXPECT_NEAR(at.y, doorAt.z, 1e-3f);
        EXPECT_NEAR(worker->getCharacter()->getSceneNode()->getPosition().y,
                    farm.getTerrain()->getHeight(Ogre::Vector2(doorAt.x, doorAt.z)), 1e-3f);
        ASSERT_EQ(worker->getQueuedAssignments().size(), 1u);
        const auto* walk =
            dynamic_cast<const Game::GoFromHouseAssignment*>(worker->getQueuedAssignments().front().get());
        ASSERT_NE(walk, nullptr);
        // Its place on the line: along the forward axis in its own step, scattered sideways within the node's width.
        const Ogre::Vector3 target(walk->getTarget().x, 0.0f, walk->getTarget().y);
        Ogre::Vector3 offset = target - start;
        offset.y = 0.0f;
        // Measured in places instead of units. With two workers a place is 0.125 of the node's
        // length, so the worker with shuffle count 0 must land in 0 to 1 and the one with count 1
        // in 1 to 2.
        const float along = offset.dotProduct(forward) / (width / n);
        EXPECT_GE(along, static_cast<float>(walk->getShuffleCount()));
        EXPECT_LT(along, static_cast<float>(walk->getShuffleCount() + 1));
        EXPECT_LE(std::abs(offset.dotProduct(side)), scale.x * 0.5f + 1e-3f);
        places.insert(walk->getShuffleCount());
    }
    EXPECT_EQ(places, (std::set<int>{0, 1})) << "one place each, counted from the first";
}

TEST_F(ScenarioExecutor, AHiredLabourerBecomesAWorkerSelectedByTheManagerToolOnlyWhenThatToolIsActive)
{
    // Attached before the farm starts, so that the season start already reaches the tool and the
    // camera.
    attachInterfaceParts();
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    state.startSession();
    EXPECT_EQ(ui.activeTool, Game::TM_MANAGER) << "the season start makes the manager tool active";
    EXPECT_EQ(managerTool.calls.back(), "resetCamera");
    Game::GuestManager& guests = *farm.getGuestManager();
    ASSERT_FALSE(guests.getGuests().empty()) << "the season offers its labourers";
    const std::size_t characters = state.getCharacters().size();
    const std::size_t workers = farm.getWorkManager()->getWorkers().size();

    // Another tool is active: the hire is refused before anything changes.
    ui.activeTool = Game::TM_PLAN;
    Game::Guest* guest = guests.getGuests().front().get();
    // The refusal comes before any change, so the same guest is still first in the list and can be
    // hired for real below.
    EXPECT_ASSERTION(state.hireGuest(guest), "manager");
    EXPECT_EQ(state.getCharacters().size(), characters);
    EXPECT_EQ(guests.getGuests().front().get(), guest);

    ui.activeTool = Game::TM_MANAGER;
    // Read before the hire, because the guest and his figure are not to be used once he has become
    // a worker.
    const Ogre::Vector3 stood = guest->getCharacter()->getSceneNode()->getPosition();
    const int environment = state.getEnvironmentLevel();
    state.hireGuest(guest);
    ASSERT_EQ(state.getCharacters().size(), characters + 1);
    // The hired one is appended to the characters, so he is the last of them.
    Game::CharacterTraits* hired = state.getCharacters().back().get();
    EXPECT_EQ(hired->getRole(), Game::CR_LABOURER);
    EXPECT_EQ(hired->getEnvironmentMorale(), environment);
    ASSERT_EQ(farm.getWorkManager()->getWorkers().size(), workers + 1);
    Game::Worker* worker = farm.getWorkManager()->findWorkerByTraits(hired);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(managerTool.selected, worker);
    // Only x and z count, so a slope between the two places does not disturb the distance.
    EXPECT_NEAR(Ogre::Vector2(managerTool.sentTo.x - stood.x, managerTool.sentTo.z - stood.z).length(), 1.2f, 1e-3f)
        << "he walks a little ahead of where he stood";
    EXPECT_TRUE(portraits.hasPortrait(worker));
    // The old pointer serves for comparison only and is not followed: the guest it pointed to has
    // left the list.
    for (const auto& standing : guests.getGuests())
        EXPECT_NE(standing.get(), guest) << "the guest is gone from the sign";

    // At the season's end the labourer is dismissed and the portraits drawn anew.
    portraits.calls.clear();
    ASSERT_TRUE(changeSeason(farm));
    EXPECT_EQ(farm.getWorkManager()->getWorkers().size(), workers);
    EXPECT_EQ(state.getCharacters().size(), characters) << "the labourer left the scenario's people too";
    EXPECT_EQ(state.countAvailableAdults(), 2) << "the kitchen cooks for the family only";
    // The selection must go with the worker, or the tool would keep pointing at someone who has
    // been dismissed.
    EXPECT_EQ(managerTool.selected, nullptr);
    ASSERT_FALSE(portraits.calls.empty());
    EXPECT_EQ(portraits.calls.front(), "clear");
    EXPECT_EQ(portraits.calls.back(), "refresh");
}

TEST_F(ScenarioExecutor, TheSeasonEndClearsTheDayAndTheNightFadesTheMusicOut)
{
    attachInterfaceParts();
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    state.startSession();
    // One second is enough for the event at time 0 to fire, so the spring's ambient sound plays
    // along with its music and there is something to fade out.
    tickPast(state, 1.0f);
    sounds.update(0.1f);
    ASSERT_FALSE(sounds.getPlaybacks().empty());
    ui.calls.clear();

    managerTool.calls.clear();
    ASSERT_TRUE(changeSeason(farm));
    EXPECT_EQ(mpExecutor->count("endSeasonFade"), 1);
    EXPECT_EQ(mpExecutor->count("startSeasonFade"), 1);
    const std::vector<std::string> cleanUp = {"clearWorldGuiRegistry", "hideTalkBubbles", "closeInfoWindows",
                                              "clearHoveredEntity"};
    // The list is compared whole, so the order of the clean-up counts, and any further call to the
    // interface, such as a change of tool, would fail here.
    EXPECT_EQ(ui.calls, cleanUp) << "the manager tool stays active";
    // Spring's music fades out; summer's begins.
    int fading = 0;
    for (const Game::SoundPlayback* playback : sounds.getPlaybacks())
    {
        const bool spring =
            playback->getName().find("spring") != std::string::npos || playback->getName() == "ui\\newstory.ogg";
        // Compared with the flag in both directions: a spring sound must be fading, and a sound of
        // the summer must not be.
        EXPECT_EQ(playback->getState() == Game::SoundPlayback::PS_FADING_OUT, spring) << playback->getName();
        fading += spring ? 1 : 0;
    }
    // Without this the loop would pass just as well if no spring sound were left in the list.
    EXPECT_GT(fading, 0);
    // The tool forgets its worker as the old season is cleared and resets the camera as the new
    // one starts, in that order.
    EXPECT_EQ(managerTool.calls, (std::vector<std::string>{"forget", "resetCamera"}));
    EXPECT_EQ(windows.calls.back(), "newSeason summer");
}

TEST_F(ScenarioExecutor, TheYearEndSaveRunsOnAThreadWithTheFlagUpFirstAndTheYearGoesOnOnceItIsWritten)
{
    // The year goes on when two things have happened, the save is done and the window, if one
    // opened, is closed. The cases bring these about in both orders, and also with no window to
    // wait for.
    const struct
    {
        const char* name;
        bool window;      ///< the end-of-year window opens
        bool closedEarly; ///< and is closed while the save still runs
        bool asked;       ///< the windows are asked (and open none when there is no window)
    } cases[] = {
        {"without the windows", false, false, false},
        {"with windows that have no end-of-year window", false, false, true},
        {"with the window closed after the save", true, false, true},
        {"with the window closed while saving", true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeldProfile held;
        windows.calls.clear();
        windows.opens = c.window;
        if (c.asked)
            attachInterfaceParts();
        Game::Farm& farm = startFarm();
        Game::ScenarioState& state = *farm.getState();
        state.setProfile(&held);
        state.startSession();
        // Spring to summer makes no save, so this passes before the profile is held.
        ASSERT_TRUE(changeSeason(farm));

        held.held = true;
        feedFamily(farm);
        // The skip is made by hand here: changeSeason would wait for the next season, which cannot
        // come while the save is held.
        state.skipSeason();
        ASSERT_EQ(mpExecutor->count("showEndOfYear"), 1);
        EXPECT_TRUE(held.isSaving()) << "the flag is up before the thread runs";
        ASSERT_TRUE(held.waitForStart());
        EXPECT_TRUE(held.flagUpAtStart);
        // A higher niceness is a lower priority, so the save thread must have raised its own above
        // that of the game's thread.
        EXPECT_GT(held.nicenessAtStart.load(), QOR::getThreadNiceness()) << "the save gives way to the frames";
        EXPECT_TRUE(mpExecutor->isAutosaveRunning());
        EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "endOfYear"), c.asked ? 1 : 0);

        // While the save runs the farm stands still and the year waits, even for a closed window.
        NamedWidget endOfYear("EoY");
        // The name tells the executor which window was closed. It has to remember this early
        // closing, since no second one is sent for this case after the save is let go.
        if (c.closedEarly)
            mpExecutor->onWidgetClosed(&endOfYear);
        // Five frames make 1.5 seconds, more than a fade needs, so a year that did not wait would
        // have moved on by now.
        for (int i = 0; i < 5; ++i)
            mpExecutor->update(kFadeFrameSeconds);
        EXPECT_TRUE(state.isTimeFrozen());
        EXPECT_EQ(state.getSeason(), 1);

        held.release();
        if (c.window && !c.closedEarly)
        {
            mpExecutor->waitForAutosave();
            for (int i = 0; i < 5; ++i)
                mpExecutor->update(kFadeFrameSeconds);
            EXPECT_EQ(state.getSeason(), 1) << "the open window holds the year";
            mpExecutor->onWidgetClosed(&endOfYear);
        }
        // One season had passed when the year end began, so the wait is for the count to leave 1.
        ASSERT_TRUE(runUntilSeasonRuns(farm, 1, 200));
        EXPECT_EQ(state.getSeason(), 0);
        EXPECT_EQ(held.saves.load(), 1);
        EXPECT_FALSE(held.isSaving());
        EXPECT_FALSE(mpExecutor->isAutosaveRunning()) << "joined";
        // One fade for the spring and one for the year end. A third would mean that the save's end
        // and the window's closing had each carried the year on.
        EXPECT_EQ(mpExecutor->count("endSeasonFade"), 2) << "the year went on once";
        // The farm's state points at the profile declared in this loop, so the farm has to go
        // before the profile does.
        dropFarm();
    }
    windows.opens = true;
}

TEST_F(ScenarioExecutor, AFailedSaveIsLoggedAndASwitchedOffSaveIsNotMadeWhileTheYearGoesOnAlike)
{
    const struct
    {
        const char* name;
        bool autosave;
        bool throws;
        int saves;
        const char* logged; ///< a line of the log, or null
    } cases[] = {
        {"a save", true, false, 1, nullptr},
        {"a save that throws", true, true, 0, "The year-end save failed: the disk is full"},
        {"dev.autosave off", false, false, 0, "The year-end save is switched off"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeldProfile failing;
        failing.throws = c.throws;
        // Set before the farm starts, and anew in each case, since the configuration is shared by
        // all three.
        config.setAutosaveOn(c.autosave);
        Game::Farm& farm = startFarm();
        Game::ScenarioState& state = *farm.getState();
        state.setProfile(&failing);
        state.startSession();
        ASSERT_TRUE(changeSeason(farm));
        // This change crosses the year end. No windows are attached, so even a failed save has no
        // one to ask and must not stop the year.
        ASSERT_TRUE(changeSeason(farm, 200)) << "the year goes on";
        EXPECT_EQ(state.getSeasonsPassed(), 2);
        // A save that throws does not reach the base profile's count, so both the failed and the
        // switched-off save show 0; the log line tells them apart.
        EXPECT_EQ(failing.saves.load(), c.saves);
        EXPECT_FALSE(failing.isSaving());
        if (c.logged)
        {
            EXPECT_NE(logText().find(c.logged), std::string::npos);
        }
        dropFarm();
    }
}

TEST_F(ScenarioExecutor, AFailedSaveUnderTheWindowKeepsTheYearUntilATryAgainWritesIt)
{
    HeldProfile failing;
    failing.throws = true;
    windows.opens = true;
    attachInterfaceParts();
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    state.setProfile(&failing);
    state.startSession();
    ASSERT_TRUE(changeSeason(farm));
    feedFamily(farm);
    state.skipSeason();
    ASSERT_EQ(mpExecutor->count("showEndOfYear"), 1);
    // Returns once the save thread is done, so the failure has been noted and the two answers
    // below no longer depend on timing.
    mpExecutor->waitForAutosave();
    EXPECT_FALSE(mpExecutor->isYearEndSaveRunning());
    EXPECT_TRUE(mpExecutor->hasYearEndSaveFailed());
    for (int i = 0; i < 10; ++i)
        mpExecutor->update(kFadeFrameSeconds);
    EXPECT_TRUE(state.isTimeFrozen()) << "the year waits for its save";
    EXPECT_EQ(state.getSeason(), 1);

    // The window's continue tries again; this time the disk has room.
    failing.throws = false;
    mpExecutor->retryYearEndSave();
    EXPECT_TRUE(failing.isSaving()) << "the flag is up before the thread runs";
    mpExecutor->waitForAutosave();
    EXPECT_FALSE(mpExecutor->hasYearEndSaveFailed());
    EXPECT_EQ(failing.saves.load(), 1);
    // Called again after the success: it must see that nothing is left to write, and the count
    // stays at 1.
    mpExecutor->retryYearEndSave();
    mpExecutor->waitForAutosave();
    EXPECT_EQ(failing.saves.load(), 1) << "a written save is not made again";
    EXPECT_NE(logText().find("The year-end save is tried again"), std::string::npos);

    NamedWidget endOfYear("EoY");
    // The window is closed only now, with the save written. Both conditions are met and the frames
    // below carry the year on.
    mpExecutor->onWidgetClosed(&endOfYear);
    ASSERT_TRUE(runUntilSeasonRuns(farm, 1, 200));
    EXPECT_EQ(state.getSeason(), 0);
    dropFarm();
}

TEST_F(ScenarioExecutor, DeletingTheExecutorWaitsForTheSaveInProgress)
{
    HeldProfile held;
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    state.setProfile(&held);
    state.startSession();
    ASSERT_TRUE(changeSeason(farm));
    held.held = true;
    feedFamily(farm);
    state.skipSeason();
    ASSERT_TRUE(held.waitForStart());

    // The release must come from another thread, because this one is blocked inside the executor's
    // destruction. The pause makes it likely that the destruction is already waiting when the save
    // is let go.
    std::thread letGo([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held.release();
    });
    mpExecutor.reset();
    // The save was whole before the executor was gone; the farm may go now.
    EXPECT_EQ(held.saves.load(), 1);
    EXPECT_FALSE(held.isSaving());
    // The state outlives its executor here, so its pointer must have been cleared.
    EXPECT_EQ(state.getExecutor(), nullptr);
    // The thread uses the profile by reference and has to be joined before the profile goes. The
    // checks above are EXPECTs for the same reason: an early return would destroy a running thread
    // and end the program.
    letGo.join();
}

TEST_F(ScenarioExecutor, TheScoreIsPostedOnceWhenTheScenarioEndsNotWhenItsPrimaryGoalIsReachedInPlay)
{
    for (bool window : {true, false})
    {
        SCOPED_TRACE(window ? "with the windows" : "without windows");
        attachInterfaceParts();
        // Only the windows are taken away; the status display stays attached, so the score can be
        // counted in both rounds.
        if (!window)
            ui.windows = nullptr;
        hud.calls.clear();
        windows.calls.clear();
        ui.exitRequests.clear();
        Game::Farm& farm = startFarm();
        Game::ScenarioState& state = *farm.getState();
        state.startSession();
        Game::ScenarioGoal* primary = state.getGoalManager().getPrimaryGoal();
        ASSERT_NE(primary, nullptr);

        // Reached in play: the completion shows, play goes on, nothing is posted.
        primary->restoreProgress(primary->getTarget());
        state.notifyGoalFinished(primary);
        EXPECT_FALSE(state.isScenarioOver());
        EXPECT_EQ(std::count(hud.calls.begin(), hud.calls.end(), "score"), 0);
        EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "completed"), window ? 1 : 0);
        EXPECT_TRUE(ui.exitRequests.empty()) << "play goes on";

        // The scenario's years run out with the goal reached: over and completed, the score posted once.
        const int years = state.getScenario().getLength();
        // Two seasons a year bound the loop, so a scenario that fails to end is caught by the
        // assertion after it.
        for (int season = 0; season < 2 * years && !state.isScenarioOver(); ++season)
        {
            const int passed = state.getSeasonsPassed();
            // A summer with windows needs its end-of-year window closed by hand, or the year would
            // wait. The other changes go through changeSeason, whose false result is accepted once
            // the scenario is over, since no further season runs then.
            if (!state.isScenarioOver() && state.getSeason() == 1 && window)
            {
                feedFamily(farm);
                state.skipSeason();
                if (state.isScenarioOver())
                    break;
                NamedWidget endOfYear("EoY");
                mpExecutor->waitForAutosave();
                mpExecutor->onWidgetClosed(&endOfYear);
                ASSERT_TRUE(runUntilSeasonRuns(farm, passed));
            }
            else
                ASSERT_TRUE(changeSeason(farm, 200) || state.isScenarioOver());
        }
        ASSERT_TRUE(state.isScenarioOver());
        EXPECT_EQ(state.getOutcome(), Game::ScenarioState::SO_COMPLETED);
        mpExecutor->showScenarioCompleted(); // a second call of the state changes nothing
        // Two calls of showScenarioCompleted, one from the state and one from the line above, and
        // still a single score.
        EXPECT_EQ(std::count(hud.calls.begin(), hud.calls.end(), "score"), 1);
        // Three windows: the goal reached in play, the end of the scenario, and the repeated call.
        // Without windows the last two each ask to leave, while reaching the goal in play asked
        // for nothing.
        if (window)
            EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "completed"), 3);
        else
            EXPECT_EQ(ui.exitRequests, (std::vector<int>{1, 1})) << "back to the menu";
        dropFarm();
    }
}

TEST_F(ScenarioExecutor, PlayingOnAfterACompletionByTimeSavesAgainAtEveryYearEnd)
{
    attachInterfaceParts();
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    state.startSession();
    Game::ScenarioGoal* primary = state.getGoalManager().getPrimaryGoal();
    ASSERT_NE(primary, nullptr);
    primary->restoreProgress(primary->getTarget());
    state.notifyGoalFinished(primary);

    // Summer ends with its statistics window, closed once the save is written, until the years run out.
    auto endTheYear = [&] {
        const int passed = state.getSeasonsPassed();
        feedFamily(farm);
        state.skipSeason();
        mpExecutor->waitForAutosave();
        if (state.isScenarioOver())
            return;
        NamedWidget endOfYear("EoY");
        mpExecutor->onWidgetClosed(&endOfYear);
        ASSERT_TRUE(runUntilSeasonRuns(farm, passed, 200));
    };
    // Each round is one year: changeSeason takes the spring into summer, and endTheYear ends that
    // summer.
    while (!state.isScenarioOver())
    {
        ASSERT_TRUE(changeSeason(farm, 200));
        endTheYear();
    }
    ASSERT_EQ(state.getOutcome(), Game::ScenarioState::SO_COMPLETED);
    EXPECT_EQ(profile.kept, 1) << "the completion keeps the save until the player chooses";
    EXPECT_EQ(profile.finished, 1);
    // Taken after the completion, so the comparison at the end measures only the year that is
    // played on.
    const int savesBefore = profile.saves.load();

    state.playOn(); // the completion window's continue
    NamedWidget endOfYear("EoY");
    mpExecutor->onWidgetClosed(&endOfYear);
    // One less than the present count makes the count's condition true from the start, so this
    // waits only for the clock to run again.
    ASSERT_TRUE(runUntilSeasonRuns(farm, state.getSeasonsPassed() - 1, 200));
    EXPECT_FALSE(state.isScenarioOver());
    EXPECT_EQ(state.getOutcome(), Game::ScenarioState::SO_COMPLETED);
    ASSERT_TRUE(changeSeason(farm, 200));
    endTheYear();
    EXPECT_EQ(profile.saves.load(), savesBefore + 1) << "the next year's end saves again";
    EXPECT_FALSE(state.isScenarioOver());
    dropFarm();
}

TEST_F(ScenarioExecutor, AScenarioWonInItsLastYearOnAHeldDatabaseIsRecordedOnceTheWindowTriesAgain)
{
    // A real profile on its own database, which another program holds as the last year ends.
    const std::string dbPath = OrvalenTest::makeTempDir("held-win") + "/profiles.db";
    Game::ProfileManager profiles;
    profiles.connect(dbPath, ProfileTest::contentDbPath(), ProfileTest::schemaPath());
    Game::Profile* ann = profiles.createProfile("Ann");
    profiles.setActiveProfile(ann);
    attachInterfaceParts();
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    const int scenarioId = 1; // the first story's, which the farm plays
    // Creates the progress row that the query below reads as "0|0|0". Without a row there would be
    // nothing to compare.
    ann->startScenario(scenarioId);
    state.setProfile(ann);
    // Reads the database file itself and not the profile's memory, so it shows what has really
    // been written. A row comes back as one text with its columns parted by bars.
    const auto progress = [&] {
        return ProfileTest::queryRows(dbPath, "SELECT max_score, is_completed, is_trophy FROM progress WHERE "
                                              "id_scenario=" +
                                                  std::to_string(scenarioId));
    };
    ASSERT_EQ(progress(), std::vector<std::string>{"0|0|0"});

    state.startSession();
    // Both goals are filled, because the trophy is recorded from its own goal and the last check
    // expects it beside the completion.
    for (Game::ScenarioGoal* goal : {state.getGoalManager().getPrimaryGoal(), state.getGoalManager().getTrophyGoal()})
    {
        ASSERT_NE(goal, nullptr);
        goal->restoreProgress(goal->getTarget());
    }
    ASSERT_TRUE(changeSeason(farm));
    // Jumps to the end without playing the years: for a length of 3 the count becomes 5, the sixth
    // and last season. It is odd, as it must be for a summer.
    state.setSeasonsPassed(2 * state.getScenario().getLength() - 1); // the last summer
    windows.calls.clear();
    {
        // The database is held until this block closes, so the attempts to record inside it fail
        // and the one after it succeeds.
        ProfileTest::HeldDatabase held(dbPath);
        feedFamily(farm);
        state.skipSeason();
        ASSERT_TRUE(state.isScenarioOver());
        EXPECT_EQ(state.getOutcome(), Game::ScenarioState::SO_COMPLETED);
        EXPECT_TRUE(state.isCompletionUnrecorded());
        EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "completed"), 1)
            << "the completion window says so";
        EXPECT_FALSE(state.recordCompletion()) << "still held";
    }
    EXPECT_EQ(progress(), std::vector<std::string>{"0|0|0"}) << "nothing written while held";
    EXPECT_NE(logText().find("The completed scenario is not recorded yet: " + dbPath + ": database is locked"),
              std::string::npos);

    // Let go, the window's try again records the win: its completion, score and trophy.
    EXPECT_TRUE(state.recordCompletion());
    EXPECT_FALSE(state.isCompletionUnrecorded());
    ASSERT_FALSE(state.getFarmValues().empty());
    // The score recorded is the last of the farm's values, followed by 1 for completed and 1 for
    // the trophy.
    EXPECT_EQ(progress(), std::vector<std::string>{std::to_string(state.getFarmValues().back()) + "|1|1"});
    EXPECT_TRUE(ann->isCurrentScenarioCompleted());
    EXPECT_TRUE(ann->hasCurrentScenarioTrophy());
    EXPECT_TRUE(ui.exitRequests.empty()) << "the window stays for the player's choice";
    // The profile belongs to the local manager, so the state lets go of it before the farm is
    // dropped.
    state.setProfile(nullptr);
    dropFarm();
}

TEST_F(ScenarioExecutor, SoundsOfTheStateEventsAndTheirExclusions)
{
    Game::Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    state.startSession();
    played.clear();

    // A rank-up and a goal in the same frame: one of the two sounds only.
    mpExecutor->onRankUp();
    mpExecutor->onRankUp();
    // No update lies between these calls, so they count as one frame. Both rank-ups sound, and the
    // goal that comes after them stays silent.
    mpExecutor->onGoalFinished(nullptr);
    EXPECT_EQ(countPlayed("play ui\\rankup.ogg"), 2);
    EXPECT_EQ(countPlayed("play ui\\goal.ogg"), 0);

    mpExecutor->onEnvironmentChanged(false);
    EXPECT_EQ(countPlayed("play ui\\envbonus.ogg"), 0);
    mpExecutor->onEnvironmentChanged(true);
    EXPECT_EQ(countPlayed("play ui\\envbonus.ogg"), 1);

    // The harvest theme: the first income of a summer, once; never in spring.
    mpExecutor->onCashChanged(10);
    ASSERT_TRUE(changeSeason(farm));
    // A loss comes first: it must not count as the summer's income. The 10 then plays the theme
    // and the 20 finds it already played.
    mpExecutor->onCashChanged(-10);
    mpExecutor->onCashChanged(10);
    mpExecutor->onCashChanged(20);
    sounds.update(0.1f);
    EXPECT_EQ(countPlayed("music ui\\theme-harvest.ogg"), 1);

    // Fast forward loops its sound while on.
    state.setFastForward(true);
    sounds.update(0.1f);
    EXPECT_EQ(countPlayed("loop ui\\time-speedup.ogg"), 1);
    state.setFastForward(false);
    bool fading = false;
    // Switched off, the loop is still in the list but fading out, so its state is looked up
    // instead of its absence.
    for (const Game::SoundPlayback* playback : sounds.getPlaybacks())
        fading = fading || (playback->getName() == "ui\\time-speedup.ogg" &&
                            playback->getState() == Game::SoundPlayback::PS_FADING_OUT);
    EXPECT_TRUE(fading);
}

TEST_F(ScenarioExecutor, MoneyAndPointsFloatOverTheFarmUnlessTheDebugToolIsOnAndNewGoalsReachTheStatus)
{
    attachInterfaceParts();
    startFarm();
    mpExecutor->showMoney(-40, Ogre::Vector3::ZERO);
    mpExecutor->showPoints(5, Ogre::Vector3::ZERO);
    config.setDebugMode(true);
    mpExecutor->showMoney(-40, Ogre::Vector3::ZERO);
    mpExecutor->showPoints(5, Ogre::Vector3::ZERO);
    config.setDebugMode(false);
    mpExecutor->onGoalAdded(nullptr);
    // The whole list is compared, so the two calls made in debug mode are shown to have added
    // nothing.
    EXPECT_EQ(hud.calls, (std::vector<std::string>{"money -40", "points 5", "goal"}));
}

TEST_F(ScenarioExecutor, TheWellFollowsTheParksAndAnUnknownWeatherIsRefused)
{
    Game::Farm& farm = startFarm();
    Game::Prop* well = farm.getPropManager()->findProp("well");
    ASSERT_NE(well, nullptr);
    auto* control = dynamic_cast<Game::PropWell*>(well->getController());
    ASSERT_NE(control, nullptr);
    // Switched on by hand first, so that the refresh below has something to turn off; otherwise a
    // refresh that did nothing would pass too.
    mpExecutor->setWellState(1);
    EXPECT_TRUE(control->isEnabled());
    mpExecutor->refreshWell(); // no park on a new farm
    EXPECT_FALSE(control->isEnabled());

    Game::ScenarioState& state = *farm.getState();
    // A value that is none of the weathers. Starting the session with it goes through, as it is
    // spring; the assertion is expected when the summer takes its weather.
    state.getWeather() = {7};
    state.startSession();
    feedFamily(farm);
    EXPECT_ASSERTION(
        {
            state.skipSeason();
            runUntilSeasonRuns(farm, 0);
        },
        "false");
}

TEST_F(ScenarioExecutor, AFailureWithoutAWindowToShowItGoesBackToTheMenu)
{
    // The window is asked for whenever there are windows, even if it then does not open. What
    // decides about the return to the menu is whether one opened, so the second case has both a
    // call and an exit.
    const struct
    {
        const char* name;
        bool asked; ///< the windows are asked
        bool opens; ///< and the failure's window opens
        std::vector<int> exits;
    } cases[] = {
        {"without the windows", false, false, {1}},
        {"with windows that have no failure window", true, false, {1}},
        {"with the failure window", true, true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.asked)
            attachInterfaceParts();
        windows.opens = c.opens;
        windows.calls.clear();
        ui.exitRequests.clear();
        startFarm();
        mpExecutor->showScenarioFailed();
        EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "failed"), c.asked ? 1 : 0);
        EXPECT_EQ(ui.exitRequests, c.exits);
        dropFarm();
    }
    windows.opens = true;
}

} // namespace PlayTest
