// The game's quick run played in this process on a display, through the
// real application root, main loop and play state: replays give the frames
// their times (and make long frames possible), and a watcher after every
// frame looks at the farm, closes the window as a player would, or ends the
// run. Covers replays playing back to the same farm, the year-end save and
// its load, closing the window while the game saves or fades, and the
// farm's colours through a whole day.

#include "game/app/AppRoot.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Corral.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/animal/Ghosts.h"
#include "game/design/GameDesignData.h"
#include "game/present/EffectManager.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "platform/Desktop.h"
#include "qor/QorException.h"
#include "game/app/EnginePlayServices.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/PlanTool.h"
#include "game/tool/View.h"
#include "game/content/Area.h"
#include "game/ui/EndOfYearStatsWidget.h"
#include "game/ui/Interface.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/core/ReplayManager.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioExecutorImpl.h"
#include "game/play/ScenarioState.h"
#include "game/present/ScreenFader.h"
#include "game/tool/ManagerViewMode.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/work/WorkerAssignment.h"
#include "game/design/GameEnums.h"
#include "gui/Cursor.h"
#include "gui/Element.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "game/work/Workplace.h"
#include "game/work/Worker.h"
#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"

#include <Ogre.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using OrvalenTest::GameFolder;
using OrvalenTest::readFile;

const int kSpring = 0;
const int kSummer = 1;

/// What the watcher sees after a frame, and what it may do.
struct PlayFrame
{
    Game::AppRoot& root;
    Game::QuickRun& run;
    long index = 0; ///< frames since the loop began, from 1

    Game::SessionPlayState* playState() const
    {
        Game::SessionManager* session = run.getSessionManager();
        return session ? dynamic_cast<Game::SessionPlayState*>(session->getCurrentState()) : nullptr;
    }
    Game::EnginePlayServices* services() const
    {
        Game::SessionPlayState* play = playState();
        return play ? dynamic_cast<Game::EnginePlayServices*>(&play->getServices()) : nullptr;
    }
    Game::Farm* farm() const
    {
        Game::EnginePlayServices* engine = services();
        return engine ? engine->getFarm() : nullptr;
    }
    Game::ScenarioState* state() const
    {
        Game::Farm* f = farm();
        return f ? f->getState() : nullptr;
    }
    Game::ScenarioExecutorImpl* executor() const
    {
        Game::EnginePlayServices* engine = services();
        return engine ? dynamic_cast<Game::ScenarioExecutorImpl*>(engine->getExecutor()) : nullptr;
    }
    Game::Profile* profile() const
    {
        Game::SessionPlayState* play = playState();
        return play ? play->getProfile() : nullptr;
    }
};

/// Hears the frames of a run and hands them to the test's watcher.
class FrameWatch : public Game::PostFrameListener
{
public:
    FrameWatch(Game::AppRoot& root, Game::QuickRun& run, std::function<void(PlayFrame&)> watcher)
        : mFrame{root, run, 0}
        , mWatcher(std::move(watcher))
    {
    }
    void onPostFrame(float) override
    {
        ++mFrame.index;
        mWatcher(mFrame);
    }

private:
    PlayFrame mFrame;
    std::function<void(PlayFrame&)> mWatcher;
};

/** A private game folder the game runs on in this process: the working
    folder is its executable folder, and the system's temporary folder
    (TMPDIR) one of its own, while the game runs. */
class InProcessGame
{
public:
    explicit InProcessGame(const std::string& tag)
        : mFolder(tag)
        , mTemporary(mFolder.root() + "/tmp")
    {
        // The GL library and its driver stay loaded after the engine goes,
        // so that what they keep is not taken for leaks of ours.
        dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
        // Sound through OpenAL's null output, as the game's own tests run it.
        setenv("ALSOFT_DRIVERS", "null", 1);
        const std::string driver = OrvalenTest::softwareGlDriver();
        if (!driver.empty())
            dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
        mFolder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=800\n"
                                               "screen_height=600\n[user]\nfps_limit=1000\n");
        fs::create_directory(mFolder.userFile("replays"));
        fs::create_directory(mTemporary);
    }

    const GameFolder& folder() const { return mFolder; }
    std::string runLog() const { return readFile(mFolder.userFile("Run.log")); }

    /** The profile database the last run played on, as it was when the run
        ended: a replay plays on a private copy, which goes with the run. */
    std::string playedDatabase() const { return mFolder.root() + "/played.db"; }

    /** Runs the quick run with the command line; the watcher sees every
        frame. The main loop's result. The run leaves nothing in the
        temporary folder. */
    int run(const std::string& commandLine, const std::function<void(PlayFrame&)>& watcher)
    {
        /// Back in the test's working and temporary folders however the run ends.
        struct Surroundings
        {
            fs::path working = fs::current_path();
            std::unique_ptr<std::string> temporary{std::getenv("TMPDIR") ? new std::string(std::getenv("TMPDIR"))
                                                                         : nullptr};
            ~Surroundings()
            {
                fs::current_path(working);
                if (temporary)
                    setenv("TMPDIR", temporary->c_str(), 1);
                else
                    unsetenv("TMPDIR");
            }
        } surroundings;
        fs::current_path(mFolder.binDir());
        setenv("TMPDIR", mTemporary.c_str(), 1);
        fs::remove(playedDatabase());
        bool kept = false;
        // A second name for the database keeps it when the run removes its own.
        const auto keepPlayed = [&](PlayFrame& frame) {
            const Game::ProfileManager* profiles = frame.run.getProfileManager();
            if (!kept && profiles && profiles->isConnected())
            {
                fs::create_hard_link(profiles->getPath(), playedDatabase());
                kept = true;
            }
            watcher(frame);
        };
        int result = -1;
        {
            Game::AppRoot root(mFolder.userDir() + "/", "../../");
            Game::QuickRun* quick = new Game::QuickRun(); // the run manager owns it
            root.getRunManager().addRun(quick);
            root.init(commandLine);
            FrameWatch watch(root, *quick, keepPlayed);
            root.getGameplayHub().addPostFrameListener(&watch);
            result = root.run();
            root.getGameplayHub().removePostFrameListener(&watch);
        }
        EXPECT_TRUE(fs::is_empty(mTemporary)) << "left in the temporary folder after \"" << commandLine << "\"";
        return result;
    }

    /// Writes the replay of that name; it plays on "replays/<name>-profiles.db".
    void writeReplay(const std::string& name, const OrvalenTest::ReplayWriter& replay) const
    {
        mFolder.writeUserFile("replays/" + name, replay.text(1));
    }

private:
    GameFolder mFolder;
    std::string mTemporary; ///< TMPDIR while the game runs
};

/** Where everyone on the farm stands and what the scenario's clock says:
    compared as text, so that two farms agree to the last bit. */
std::string describeFarm(const Game::Farm& farm)
{
    std::ostringstream out;
    out.precision(9);
    const Game::ScenarioState& state = *farm.getState();
    out << "season " << state.getSeason() << " clock " << state.getClock() << " cash " << state.getCash() << "\n";
    for (const Game::Worker* worker : farm.getWorkManager()->getWorkers())
    {
        const Ogre::Vector2 at = worker->getPosition2D();
        const Ogre::Vector2 facing = worker->getDirection2D();
        out << worker->getTraits()->getName() << " at " << at.x << " " << at.y << " facing " << facing.x << " "
            << facing.y << "\n";
    }
    return out.str();
}

/// Frames of the same time, one after another.
void addFrames(OrvalenTest::ReplayWriter& replay, int count, float seconds)
{
    for (int i = 0; i < count; ++i)
        replay.frame(seconds);
}

/** Holds the write lock of a database on a connection of its own, from a
    thread of its own, until it is let go or a time is up: a save that
    starts meanwhile waits for it. */
class DatabaseHold
{
public:
    DatabaseHold(const std::string& path, std::chrono::milliseconds longest)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mThread = std::thread([this, path, longest] { hold(path, longest); });
        mChanged.wait(lock, [this] { return mState != kStarting; });
    }
    ~DatabaseHold()
    {
        letGo();
        mThread.join();
    }
    bool isHeld() const { return mState == kHeld; }
    bool isOver() const { return mState == kOver; }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLetGo = true;
        mChanged.notify_all();
    }

private:
    enum State
    {
        kStarting,
        kHeld,
        kOver,
    };
    void hold(const std::string& path, std::chrono::milliseconds longest)
    {
        sqlite3* db = nullptr;
        const bool held = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                          sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        std::unique_lock<std::mutex> lock(mMutex);
        mState = held ? kHeld : kOver;
        mChanged.notify_all();
        if (held)
        {
            mChanged.wait_for(lock, longest, [this] { return mLetGo; });
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        mState = kOver;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::atomic<State> mState{kStarting};
    bool mLetGo = false;
    std::thread mThread;
};

TEST(ReplayedFarm, AMinuteOfPlayPlaysBackTwiceFromTheStoredDatabaseToTheSameFarm)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("replaytwice");
    // Recording copies the player's database beside the replay as it stands
    // then; the recorded run goes on on the database itself.
    EXPECT_EQ(game.run("quick profiles.db minute record",
                       [](PlayFrame& frame) {
                           if (frame.farm())
                               frame.root.quit();
                       }),
              0);
    const std::string stored = game.folder().userFile("replays/minute-profiles.db");
    const std::string storedBytes = readFile(stored);
    ASSERT_TRUE(OrvalenTest::databaseIsWhole(stored));

    // A minute of play in quarter seconds, the view scrolled right and
    // back with the arrow keys on the way.
    const int kRightArrow = 0xCD;
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 40, 0.25f);
    replay.keyPressed(kRightArrow);
    addFrames(replay, 20, 0.25f);
    replay.keyReleased(kRightArrow);
    addFrames(replay, 180, 0.25f);
    game.writeReplay("minute", replay);
    const int kFrames = 240;

    std::vector<std::string> starts;
    std::vector<std::string> ends;
    std::vector<long> frameCounts;
    for (int play = 0; play < 2; ++play)
    {
        SCOPED_TRACE(play == 0 ? "first play" : "second play");
        std::string start;
        std::string last;
        long frames = 0;
        const int result = game.run("quick profiles.db minute", [&](PlayFrame& frame) {
            if (Game::Farm* farm = frame.farm())
            {
                last = describeFarm(*farm);
                if (start.empty())
                    start = last;
                ++frames;
            }
        });
        EXPECT_EQ(result, 0) << game.runLog();
        EXPECT_TRUE(OrvalenTest::contains(game.runLog(), "Replay finished")) << game.runLog();
        // The replay's every frame was played on the farm, and people moved meanwhile.
        EXPECT_GE(frames, kFrames);
        frameCounts.push_back(frames);
        EXPECT_NE(last.find(" at "), std::string::npos) << "nobody on the farm";
        EXPECT_NE(start, last);
        starts.push_back(start);
        ends.push_back(last);
        // Played on a copy: the played database took the farm's progress, the stored one nothing.
        EXPECT_TRUE(readFile(stored) == storedBytes) << "the playback changed the replay's database";
        EXPECT_FALSE(readFile(game.playedDatabase()) == storedBytes) << "the playback saved nothing";
    }
    EXPECT_EQ(starts[0], starts[1]) << "first play started with\n" << starts[0] << "second with\n" << starts[1];
    EXPECT_EQ(frameCounts[0], frameCounts[1]);
    EXPECT_EQ(ends[0], ends[1]) << "first play ended with\n" << ends[0] << "second with\n" << ends[1];
}

TEST(ReplayedFarm, ARecordedRunIsWrittenAndPlaysBackToTheSameFarm)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("recordplay");
    const std::size_t kFrames = 200;
    // Fast-forward from the second frame on, in both runs alike, so that the
    // farm's people get going within the frames of real time recorded.
    const auto describeEveryFrame = [](std::vector<std::string>& farms) {
        return [&farms](PlayFrame& frame) {
            Game::Farm* farm = frame.farm();
            if (!farm)
                return;
            farms.push_back(describeFarm(*farm));
            frame.state()->setFastForward(true);
        };
    };
    std::vector<std::string> recorded;
    const auto recordFrames = describeEveryFrame(recorded);
    EXPECT_EQ(game.run("quick profiles.db walk record",
                       [&](PlayFrame& frame) {
                           recordFrames(frame);
                           if (recorded.size() == kFrames)
                               frame.root.quit();
                       }),
              0);
    ASSERT_EQ(recorded.size(), kFrames);
    ASSERT_TRUE(fs::is_regular_file(game.folder().userFile("replays/walk"))) << game.runLog();
    EXPECT_TRUE(OrvalenTest::contains(game.runLog(), "Replay recorded: " + game.folder().userFile("replays/walk")))
        << game.runLog();

    std::vector<std::string> played;
    EXPECT_EQ(game.run("quick profiles.db walk", describeEveryFrame(played)), 0);
    EXPECT_TRUE(OrvalenTest::contains(game.runLog(), "Replay finished")) << game.runLog();
    // The last recorded frame ends the playback: it plays no time.
    ASSERT_EQ(played.size(), kFrames);
    for (std::size_t i = 0; i + 1 < kFrames; ++i)
    {
        ASSERT_EQ(played[i], recorded[i]) << "frame " << i + 1;
    }
    EXPECT_NE(recorded.front(), recorded[kFrames - 2]) << "the farm stood still";
}

TEST(PlayedYear, ClosedDuringTheYearEndSaveTheGameEndsCleanlyAndTheFarmLoadsFromTheSave)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("yearsave");
    // A year and more in whole seconds; fast-forward triples them.
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 700, 1.0f);
    game.writeReplay("year", replay);

    std::unique_ptr<DatabaseHold> hold;
    std::thread release; ///< lets the database go a moment after the window was closed
    bool closed = false;
    int savedCash = 0;
    int savedSeasons = 0;
    std::string reached;
    const int result = game.run("quick profiles.db year", [&](PlayFrame& frame) {
        Game::ScenarioState* state = frame.state();
        Game::ScenarioExecutorImpl* executor = frame.executor();
        Game::Profile* profile = frame.profile();
        if (!state || !executor || !profile || closed)
            return;
        reached = "season " + std::to_string(state->getSeason()) + " of " + std::to_string(state->getSeasonsPassed()) +
                  " passed, clock " + std::to_string(state->getClock()) + (state->isTimeFrozen() ? ", frozen" : "");
        if (!state->isFastForward())
            state->setFastForward(true);
        if (profile->isSaving())
        {
            // The save waits for the database while the window closes.
            savedCash = state->getCash();
            savedSeasons = state->getSeasonsPassed();
            display.close(static_cast<Window>(frame.root.getWindowHandle()));
            closed = true;
            DatabaseHold* held = hold.get();
            release = std::thread([held] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                held->letGo();
            });
            return;
        }
        // Summer's night: the year ends soon; a save that starts waits for the database.
        if (state->getSeason() == kSummer && executor->isNight() && (!hold || hold->isOver()))
            hold.reset(new DatabaseHold(frame.run.getProfileManager()->getPath(), std::chrono::milliseconds(1500)));
    });
    if (release.joinable())
        release.join();
    hold.reset();
    ASSERT_TRUE(closed) << "the year-end save was never seen under way; the farm reached " << reached << "\n"
                        << game.runLog();
    EXPECT_EQ(result, 0);
    const std::string played = game.playedDatabase();
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(played));
    EXPECT_EQ(OrvalenTest::databaseRows(played, "SELECT id_scenario, serialized IS NOT NULL FROM progress"),
              std::vector<std::string>{"1|1"});

    // Entering the scenario again (on a replay recorded after that year)
    // reads the year-end save: the year is behind the farm, with the cash it
    // closed with.
    const std::string stored = game.folder().userFile("replays/year-profiles.db");
    fs::copy_file(played, stored, fs::copy_options::overwrite_existing);
    OrvalenTest::ReplayWriter glance;
    addFrames(glance, 3, 0.02f);
    game.writeReplay("year", glance);
    bool looked = false;
    EXPECT_EQ(game.run("quick profiles.db year", [&](PlayFrame& frame) {
                  Game::ScenarioState* state = frame.state();
                  if (!state || looked)
                      return;
                  looked = true;
                  EXPECT_EQ(state->getFarmValues().size(), 1u);
                  EXPECT_EQ(state->getSeasonsPassed(), savedSeasons);
                  EXPECT_EQ(state->getCash(), savedCash);
                  frame.root.quit();
              }),
              0);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(game.playedDatabase()));
}

TEST(PlayedSeason, ClosedDuringTheSeasonFadeTheGameEndsCleanly)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("seasonfade");
    // Spring in whole seconds (tripled by fast-forward) up to its evening,
    // then frames short enough that the half-second fade spans several.
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 160, 1.0f);
    addFrames(replay, 1200, 0.05f);
    game.writeReplay("spring", replay);

    bool closed = false;
    const int result = game.run("quick profiles.db spring", [&](PlayFrame& frame) {
        Game::ScenarioState* state = frame.state();
        Game::ScenarioExecutorImpl* executor = frame.executor();
        if (!state || !executor || closed)
            return;
        if (!state->isFastForward())
            state->setFastForward(true);
        // Spring's end: time stands still behind the fade to black.
        if (state->getSeason() == kSpring && state->isTimeFrozen() &&
            executor->getFader().getMode() == Game::ScreenFader::FM_FADING_OUT)
        {
            display.close(static_cast<Window>(frame.root.getWindowHandle()));
            closed = true;
        }
    });
    ASSERT_TRUE(closed) << "spring's fade was never seen\n" << game.runLog();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(game.playedDatabase()));
}

TEST(PlayedFarm, TheFarmhouseAndThePeopleAreDrawnAndThePeopleWalk)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("pictures");
    // Frames of a thirtieth of a second; a replay keeps the pointer from scrolling the view.
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 200, 1.0f / 30.0f);
    game.writeReplay("look", replay);
    const long kLookFrame = 60; ///< the season's opening fade and the camera's glide are over
    const long kLaterFrame = kLookFrame + 90;

    OrvalenTest::ScreenImage shown;
    OrvalenTest::ScreenImage withoutPeople;
    OrvalenTest::ScreenImage withoutHouse;
    OrvalenTest::ScreenImage later;
    int people = 0;
    const auto showPeople = [](Game::Farm& farm, bool visible) {
        for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
            worker->getCharacter()->getSceneNode()->setVisible(visible);
    };
    const int result = game.run("quick profiles.db look", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        if (!farm)
            return;
        Ogre::SceneNode* house = frame.root.getSceneManager()->getSceneNode(farm->getScenario().getHouseNodeName());
        const Window window = static_cast<Window>(frame.root.getWindowHandle());
        if (frame.index == 1)
        {
            // The camera over the house and its people, as far out as it goes.
            Ogre::Vector2 middle(house->_getDerivedPosition().x, house->_getDerivedPosition().z);
            for (Game::Worker* worker : farm->getWorkManager()->getWorkers())
            {
                middle += worker->getPosition2D();
                ++people;
            }
            Game::ManagerViewMode& camera = *static_cast<Game::ManagerTool*>(
                frame.services()->getInterface()->getToolMode(Game::TM_MANAGER))->getStrategyCamera();
            // Held where it is put, wherever the cursor stands.
            camera.setScrollingEnabled(false);
            camera.moveTo(middle / static_cast<float>(people + 1), true);
            camera.setZoom(0.0f);
        }
        else if (frame.index == kLookFrame)
        {
            shown = display.capture(window);
            showPeople(*farm, false);
        }
        else if (frame.index == kLookFrame + 1)
        {
            withoutPeople = display.capture(window);
            showPeople(*farm, true);
            house->setVisible(false);
        }
        else if (frame.index == kLookFrame + 2)
        {
            withoutHouse = display.capture(window);
            house->setVisible(true);
        }
        else if (frame.index == kLaterFrame)
        {
            later = display.capture(window);
            frame.root.quit();
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_GT(people, 0);
    ASSERT_FALSE(later.empty()) << game.runLog();

    // A drawn farm: the ground's greens and browns over much of the
    // picture, detail nearly everywhere, no colour taking over.
    const OrvalenTest::ImageContent content = OrvalenTest::measureContent(shown);
    EXPECT_GE(content.distinctColours, 24);
    EXPECT_LT(content.largestColourShare, 0.6);
    EXPECT_GT(content.groundShare, 0.3);
    EXPECT_GE(content.busyCells, 32);
    // The people and the house are in the picture: taking either away changes it.
    EXPECT_GT(OrvalenTest::compareImages(shown, withoutPeople).changedPixels, 10);
    EXPECT_GT(OrvalenTest::compareImages(withoutPeople, withoutHouse).changedPixels, 200);
    // Three seconds later the people have walked while the view stood still.
    const OrvalenTest::ImageChange walked = OrvalenTest::compareImages(shown, later);
    EXPECT_GT(walked.changedPixels, 10);
    EXPECT_LT(walked.changedShare, 0.2);
}

TEST(PlayedDay, TheFarmKeepsItsColoursFromTheMorningToBedtime)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("colours");
    // Spring in whole seconds, tripled by fast-forward, with frames to spare.
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 400, 1.0f);
    game.writeReplay("day", replay);
    const long kEveryFrames = 4; ///< between two looks at the farm

    struct Look
    {
        long frame;
        double saturation;
        std::string when;
    };
    std::vector<Look> looks;
    bool smoked = false;  ///< the kitchen's chimney smoked while the farm was looked at
    bool dayOver = false; ///< spring gave way to summer
    const int result = game.run("quick profiles.db day", [&](PlayFrame& frame) {
        Game::ScenarioState* state = frame.state();
        Game::ScenarioExecutorImpl* executor = frame.executor();
        Game::Farm* farm = frame.farm();
        if (!state || !executor || !farm || dayOver)
            return;
        if (!state->isFastForward())
        {
            state->setFastForward(true);
            // The engine's particles live by the replay's seconds too, as
            // they live by the clock in a played day.
            Ogre::ControllerManager::getSingleton().setFrameDelay(1.0f);
            // Over the house, held there wherever the pointer stands.
            const Ogre::SceneNode* houseNode =
                frame.root.getSceneManager()->getSceneNode(farm->getScenario().getHouseNodeName());
            const Ogre::Vector3 house = houseNode->_getDerivedPosition();
            Game::ManagerViewMode& camera = *static_cast<Game::ManagerTool*>(
                frame.services()->getInterface()->getToolMode(Game::TM_MANAGER))->getStrategyCamera();
            camera.setScrollingEnabled(false);
            camera.moveTo(Ogre::Vector2(house.x, house.z), true);
        }
        if (state->getSeason() != kSpring || state->getSeasonsPassed() > 0)
        {
            dayOver = true;
            frame.root.quit();
            return;
        }
        // The farm as it is shown between the morning's fade and the evening's.
        if (frame.index % kEveryFrames != 0 || state->isTimeFrozen() ||
            executor->getFader().getMode() != Game::ScreenFader::FM_IDLE)
            return;
        for (const auto& entry : frame.root.getSceneManager()->getMovableObjects("ParticleSystem"))
        {
            const auto* particles = static_cast<const Ogre::ParticleSystem*>(entry.second);
            if (entry.first.rfind("Effects/HouseSmoke", 0) == 0 && particles->getNumParticles() > 0)
                smoked = true;
        }
        const OrvalenTest::ScreenImage shown = display.capture(static_cast<Window>(frame.root.getWindowHandle()));
        looks.push_back({frame.index, OrvalenTest::meanSaturation(shown),
                         "clock " + std::to_string(state->getClock()) + ", day phase " +
                             std::to_string(state->getDayPhase()) + (smoked ? ", smoke seen" : "")});
    });
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(dayOver) << "spring never ended\n" << game.runLog();
    ASSERT_FALSE(looks.empty());
    EXPECT_TRUE(smoked) << "the chimney never smoked";

    // The morning's colours hold all day: no haze settles over the farm.
    std::ostringstream seen;
    for (const Look& look : looks)
        seen << "frame " << look.frame << ": saturation " << look.saturation << " (" << look.when << ")\n";
    const double morning = looks.front().saturation;
    const Look& palest = *std::min_element(looks.begin(), looks.end(), [](const Look& a, const Look& b) {
        return a.saturation < b.saturation;
    });
    EXPECT_GT(morning, 30.0) << seen.str();
    EXPECT_GT(palest.saturation, morning * 0.6) << "frame " << palest.frame << "\n" << seen.str();
}

/** The mouse as the input service reports it: the pointer put at a point
    of the world as the camera shows it, then a button pressed and let go. */
struct Pointer
{
    Game::AppRoot& root;

    Ogre::Vector2 pixel(const Ogre::Vector3& world) const
    {
        const Ogre::Camera* camera = root.getViewport()->getCamera();
        const Ogre::Vector3 clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        return Ogre::Vector2((clip.x + 1.0f) * 0.5f * static_cast<float>(width() - 1),
                             (1.0f - clip.y) * 0.5f * static_cast<float>(height() - 1));
    }
    int width() const { return static_cast<int>(root.getViewport()->getActualWidth()); }
    int height() const { return static_cast<int>(root.getViewport()->getActualHeight()); }
    OIS::MouseState state(const Ogre::Vector2& at) const
    {
        OIS::MouseState mouse;
        mouse.width = width();
        mouse.height = height();
        mouse.X.abs = static_cast<int>(std::lround(at.x));
        mouse.Y.abs = static_cast<int>(std::lround(at.y));
        return mouse;
    }
    void moveTo(const Ogre::Vector3& world) const
    {
        const OIS::MouseState mouse = state(pixel(world));
        root.getInput().mouseMoved(OIS::MouseEvent(nullptr, mouse));
    }
    void click() const
    {
        const OIS::MouseState mouse;
        root.getInput().mousePressed(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
        root.getInput().mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    }
    void key(OIS::KeyCode code) const
    {
        root.getInput().keyPressed(OIS::KeyEvent(nullptr, code, 0));
        root.getInput().keyReleased(OIS::KeyEvent(nullptr, code, 0));
    }
};

Game::ManagerTool* managerTool(PlayFrame& frame)
{
    Game::EnginePlayServices* services = frame.services();
    Game::Interface* ui = services ? services->getInterface() : nullptr;
    return ui && ui->getActiveToolType() == Game::TM_MANAGER
               ? static_cast<Game::ManagerTool*>(ui->getToolMode(Game::TM_MANAGER))
               : nullptr;
}

Ogre::Vector3 chestOf(const Game::Worker& worker)
{
    return worker.getCharacter()->getSceneNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.9f, 0.0f);
}

/// A planned content whose workplace has a job the worker may take, or null.
Game::TileContentPlan* fieldWithJob(Game::Farm& farm, Game::Worker* worker)
{
    for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
    {
        Game::Workplace* workplace = plan->getWorkplace();
        std::string reason;
        if (workplace && workplace->getJob() && workplace != worker->getCurrentWorkplace() &&
            farm.getWorkManager()->canWorkerDoJob(worker, workplace->getJob(), reason))
            return plan;
    }
    return nullptr;
}

TEST(ManagerToolPlay, TheMouseSelectsAWorkerAndSendsHimToWorkAndTabWalksTheWorkers)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("managertool");
    Ogre::Vector2 startTarget(-1.0f, -1.0f);
    Ogre::Vector2 expectedStart;
    Game::Worker* adult = nullptr;
    Game::Worker* child = nullptr;
    Game::Worker* selected = nullptr;
    Game::Worker* tabbed = nullptr;
    Game::Worker* childSelected = nullptr;
    Game::TileContentPlan* field = nullptr;
    const Game::Workplace* fieldWorkplace = nullptr; ///< compared only: gone with the farm
    const Game::Workplace* sentTo = nullptr;
    bool hovered = false;
    bool fieldHovered = false;
    bool selectedJobAtIcon = false;
    std::string jobHint;
    std::string expectedJobHint;
    bool ringShown = false;
    bool destinationShown = false;
    double destinationSeconds = -1.0; ///< how long the destination mark stood
    std::chrono::steady_clock::time_point ordered;
    long afterOrder = 0; ///< the frame the order's mark was done with
    bool late = false;
    bool lateHovered = false;
    Game::Worker* lateSelected = nullptr;
    long stage = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool)
            return;
        Pointer pointer{frame.root};
        Game::ManagerViewMode& camera = *tool->getStrategyCamera();
        Game::Interface& ui = *frame.services()->getInterface();
        if (stage == 0)
        {
            // The first frame looks from the scenario's start view, as near as the camera's limits let it.
            startTarget = camera.getGroundTarget();
            const Ogre::Vector2 origin = farm->getScenario().getFarmOrigin();
            Ogre::Vector2 low(1e9f, 1e9f);
            Ogre::Vector2 high(-1e9f, -1e9f);
            for (const Ogre::Vector2& corner : farm->getTerrain()->getBoundaryPolygon())
            {
                low.makeFloor(corner);
                high.makeCeil(corner);
            }
            expectedStart = Ogre::Vector2(std::min(std::max(origin.x, low.x), high.x),
                                          std::min(std::max(origin.y, low.y), high.y));
            camera.setScrollingEnabled(false);
            for (Game::Worker* worker : farm->getWorkManager()->getWorkers())
            {
                if (worker->getTraits()->isChild())
                    child = child ? child : worker;
                else
                    adult = adult ? adult : worker;
            }
            if (!adult)
            {
                frame.root.quit();
                return;
            }
            camera.moveTo(adult->getPosition2D(), true);
            stage = frame.index;
        }
        else if (frame.index == stage + 2)
            pointer.moveTo(chestOf(*adult));
        else if (frame.index == stage + 3)
        {
            hovered = ui.getHoveredEntity() == adult;
            pointer.click();
            selected = tool->getSelectedWorker();
            ringShown = tool->getSelectionRing().isShown() && tool->getSecondMark().isShown();
            field = fieldWithJob(*farm, adult);
            fieldWorkplace = field ? field->getWorkplace() : nullptr;
            if (field)
                camera.moveTo(Ogre::Vector2(field->getContentPosition().x, field->getContentPosition().z), true);
        }
        else if (frame.index == stage + 5 && field)
            pointer.moveTo(field->getContentPosition());
        else if (frame.index == stage + 6 && field)
        {
            fieldHovered = tool->getHoveredWorkplace() == fieldWorkplace;
            // The "selectedjob" node stands at the job icon of the field hovered.
            const Game::JobIcon* icon = fieldWorkplace->getJobIcon();
            selectedJobAtIcon = icon && tool->isSelectedJobShown() &&
                                tool->getSelectedJobNode()->getPosition().distance(icon->getPosition()) < 0.01f;
            // The order's hint over the field: what the worker would do there.
            jobHint = tool->getJobHint().getText();
            expectedJobHint = TextUtils::translateWithValues(
                "hint/cmd/" + GameEnums::workTypeName(fieldWorkplace->getJob()->getWorkType()), {});
            pointer.click();
            destinationShown = tool->getDestinationMark().isShown();
            ordered = std::chrono::steady_clock::now();
            // The order waits in his queue until the farm's next step.
            for (const auto& queued : adult->getQueuedAssignments())
                if (queued->getWorkplace() == fieldWorkplace)
                    sentTo = fieldWorkplace;
        }
        else if (frame.index > stage + 6 && afterOrder == 0)
        {
            // The destination mark goes by itself after its time.
            if (destinationShown && !tool->getDestinationMark().isShown())
                destinationSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - ordered).count();
            if (!destinationShown || destinationSeconds >= 0.0 || frame.index > stage + 100000)
                afterOrder = frame.index;
        }
        else if (afterOrder != 0 && frame.index == afterOrder + 1)
        {
            pointer.key(OIS::KC_TAB);
            tabbed = tool->getSelectedWorker();
            tool->deselectWorker();
            if (child)
                camera.moveTo(child->getPosition2D(), true);
        }
        else if (afterOrder != 0 && frame.index == afterOrder + 3 && child)
            pointer.moveTo(chestOf(*child));
        else if (afterOrder != 0 && frame.index == afterOrder + 4 && child)
        {
            pointer.click();
            childSelected = tool->getSelectedWorker();
        }
        else if (afterOrder != 0 && frame.index == afterOrder + 5)
        {
            // Late in the day: the clock run on past the evening.
            Game::ScenarioState& clock = *farm->getState();
            for (int i = 0; i < 100000 && !clock.isLateInDay(); ++i)
                clock.tick();
            late = clock.isLateInDay();
            tool->deselectWorker();
            camera.moveTo(adult->getPosition2D(), true);
        }
        else if (afterOrder != 0 && frame.index == afterOrder + 7)
            pointer.moveTo(chestOf(*adult));
        else if (afterOrder != 0 && frame.index == afterOrder + 8)
        {
            lateHovered = ui.getHoveredEntity() == adult;
            pointer.click();
            lateSelected = tool->getSelectedWorker();
        }
        else if (afterOrder != 0 && frame.index >= afterOrder + 9)
            frame.root.quit();
    });
    EXPECT_EQ(result, 0);
    ASSERT_NE(adult, nullptr) << game.runLog();
    EXPECT_LT(startTarget.distance(expectedStart), 0.01f) << startTarget << " " << expectedStart;
    EXPECT_TRUE(hovered);
    EXPECT_EQ(selected, adult);
    EXPECT_TRUE(fieldWorkplace) << "a planned content with a job for the worker";
    EXPECT_TRUE(ringShown) << "the marks stand under the selected worker";
    EXPECT_TRUE(fieldHovered);
    EXPECT_TRUE(selectedJobAtIcon);
    EXPECT_FALSE(expectedJobHint.empty());
    EXPECT_EQ(jobHint, expectedJobHint);
    EXPECT_EQ(sentTo, fieldWorkplace);
    EXPECT_TRUE(destinationShown) << "a mark where the order sends him";
    EXPECT_GE(destinationSeconds, 1.4) << "it stands 1.5 s";
    EXPECT_LT(destinationSeconds, 3.0);
    EXPECT_NE(tabbed, nullptr);
    EXPECT_NE(tabbed, adult) << "Tab walks on from the selected worker";
    if (child)
    {
        EXPECT_EQ(childSelected, nullptr) << "a child is not selected";
    }
    EXPECT_TRUE(late);
    EXPECT_TRUE(lateHovered);
    EXPECT_EQ(lateSelected, nullptr) << "nobody is selected late in the day";
}


/// A standing corral on the first free block of tiles of the farm (two by two, else two, else one), or null.
Game::Corral* standingCorral(Game::Farm& farm)
{
    const std::vector<std::pair<int, int>> shapes = {{2, 2}, {2, 1}, {1, 2}, {1, 1}};
    for (const auto& shape : shapes)
        for (Game::FieldSet* set : farm.getTerrain()->getFieldSets())
            for (Game::Tile* corner : set->getTiles())
            {
                std::vector<Game::Tile*> block;
                for (Game::Tile* tile : set->getTiles())
                    if (tile->getX() >= corner->getX() && tile->getX() < corner->getX() + shape.first &&
                        tile->getY() >= corner->getY() && tile->getY() < corner->getY() + shape.second &&
                        !tile->getPlan())
                        block.push_back(tile);
                if (static_cast<int>(block.size()) != shape.first * shape.second)
                    continue;
                try
                {
                    const std::vector<Game::TileContentPlan*> made =
                        farm.getTileContentManager()->createPlans(block, Game::TC_CORRAL, nullptr, true);
                    if (made.size() == 1)
                        return dynamic_cast<Game::Corral*>(made.front()->getContent());
                }
                catch (const QOR::Exception&)
                {
                    // A shape or place the corral does not take: the next block.
                }
            }
    return nullptr;
}

Ogre::Vector3 middleOf(const Game::Animal& animal)
{
    return animal.getWorldPosition() + Ogre::Vector3(0.0f, animal.getRadius(), 0.0f);
}

/// The transcript of the animal play below: what the tool showed and did at each click.
struct AnimalPlay
{
    bool animalHovered = false;
    Game::Animal* selectedAnimal = nullptr;
    bool ringUnderAnimal = false;
    bool ghostsExpected = false;
    int ghosts = -1;            ///< beside the corral while it was hovered; -1 none listed
    int expectedGhosts = 0;
    Game::Worker* selectedWorker = nullptr;
    Game::Animal* animalAfterWorker = nullptr; ///< a worker's click drops the animal
    std::string jobHint;
    std::string expectedJobHint;
    bool sentToAnimal = false;  ///< the worker's queue holds the care of that animal
    bool destinationShown = false;
    Game::Worker* selectedAfterOrder = nullptr;
    bool groundClicked = false;
    bool dustAtWalkEnd = false;  ///< "game_nop" where the ground order's walk ends
    bool walking = false;
    bool houseLit = false;       ///< the house and the kitchen, hovered with a worker selected
    bool houseNoWork = false;    ///< the hovered house gave no workplace while it had no upgrade to build
    bool houseUpgradeWork = false; ///< and its upgrade's workplace once the upgrade waited for builders
    bool houseDarkAfter = true;  ///< and once the pointer left them
};

TEST(ManagerToolPlay, AClickSelectsAnAnimalAndSendsTheSelectedWorkerToTendIt)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("manageranimals");
    AnimalPlay seen;
    Game::Worker* adult = nullptr;
    Game::Animal* cow = nullptr;
    Game::Corral* corral = nullptr;
    std::vector<Ogre::Vector3> groundSpots; ///< road nodes near the worker, tried in turn
    int step = 0;
    long next = 0;  ///< the frame of the next step
    int tries = 0;
    const int kTries = 30;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool || frame.index < next)
            return;
        Pointer pointer{frame.root};
        Game::ManagerViewMode& camera = *tool->getStrategyCamera();
        Game::Interface& ui = *frame.services()->getInterface();
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        // Aims again while the thing is not hovered yet; gives up after a while.
        const auto retry = [&](const Ogre::Vector3& at) {
            if (++tries > kTries)
                frame.root.quit();
            pointer.moveTo(at);
        };
        switch (step)
        {
        case 0:
        {
            camera.setScrollingEnabled(false);
            for (Game::Worker* worker : farm->getWorkManager()->getWorkers())
                if (!adult && !worker->getTraits()->isChild())
                    adult = worker;
            corral = standingCorral(*farm);
            if (!adult || !corral)
            {
                frame.root.quit();
                return;
            }
            cow = Game::AnimalFactory::single().createAnimalOfSpecies(&ui, corral->getPlan(), "cow_brown");
            if (!cow || !cow->getAnimalWork())
            {
                frame.root.quit();
                return;
            }
            // It stands still to be clicked, and wants milking.
            cow->lockMovement();
            cow->getAnimalWork()->ensureJob();
            seen.ghostsExpected = farm->getState()->getScenario().isContentTypePermitted(Game::TC_CORRAL);
            seen.expectedGhosts =
                std::max(0, Game::GetMaxAnimals("cow", static_cast<int>(corral->getPlan()->getTiles().size())) - 1);
            camera.moveTo(cow->getPosition(), true);
            after(2, 1);
            break;
        }
        case 1:
            pointer.moveTo(middleOf(*cow));
            after(1, 2);
            break;
        case 2:
            if (ui.getHoveredEntity() != cow->getActiveEntity())
            {
                retry(middleOf(*cow));
                break;
            }
            seen.animalHovered = true;
            if (const auto* ghosts = Game::GhostManager::single().findGhosts(corral->getPlan()))
                seen.ghosts = static_cast<int>(ghosts->size());
            pointer.click();
            seen.selectedAnimal = tool->getSelectedAnimal();
            seen.ringUnderAnimal = tool->getSelectionRing().isShown();
            camera.moveTo(adult->getPosition2D(), true);
            after(2, 3);
            break;
        case 3:
            pointer.moveTo(chestOf(*adult));
            after(1, 4);
            break;
        case 4:
            if (ui.getHoveredEntity() != adult)
            {
                retry(chestOf(*adult));
                break;
            }
            pointer.click();
            seen.selectedWorker = tool->getSelectedWorker();
            seen.animalAfterWorker = tool->getSelectedAnimal();
            camera.moveTo(cow->getPosition(), true);
            after(2, 5);
            break;
        case 5:
            pointer.moveTo(middleOf(*cow));
            after(1, 6);
            break;
        case 6:
        {
            if (ui.getHoveredEntity() != cow->getActiveEntity())
            {
                retry(middleOf(*cow));
                break;
            }
            seen.jobHint = tool->getJobHint().getText();
            seen.expectedJobHint = TextUtils::translateWithValues(
                "hint/cmd/" + GameEnums::workTypeName(cow->getAnimalWork()->getJob()->getWorkType()), {});
            pointer.click();
            seen.destinationShown = tool->getDestinationMark().isShown();
            seen.selectedAfterOrder = tool->getSelectedWorker();
            for (const auto& queued : adult->getQueuedAssignments())
                if (auto* care = dynamic_cast<Game::GoAnimalWorkAssignment*>(queued.get()))
                    seen.sentToAnimal = seen.sentToAnimal || care->getAnimal() == cow;
            // Then a walk on the ground: the road nodes a few steps from him.
            const Ogre::Vector2 from = adult->getPosition2D();
            for (const Game::NavNode* node : farm->getTerrain()->getNavGraph().getNodes())
            {
                const float distance = node->getPosition().distance(from);
                if (distance > 3.0f && distance < 12.0f)
                    groundSpots.push_back(Ogre::Vector3(node->getPosition().x,
                                                        farm->getTerrain()->getHeight(node->getPosition()),
                                                        node->getPosition().y));
            }
            camera.moveTo(from, true);
            after(2, 7);
            break;
        }
        case 7:
            pointer.moveTo(chestOf(*adult));
            after(1, 8);
            break;
        case 8:
            if (ui.getHoveredEntity() != adult)
            {
                retry(chestOf(*adult));
                break;
            }
            pointer.click();
            if (groundSpots.empty())
            {
                frame.root.quit();
                break;
            }
            pointer.moveTo(groundSpots.back());
            after(1, 9);
            break;
        case 9:
        {
            // Over bare ground: no entity, no workplace; else the next spot.
            if (ui.getHoveredEntity() || tool->getHoveredWorkplace())
            {
                groundSpots.pop_back();
                if (groundSpots.empty() || ++tries > kTries)
                    frame.root.quit();
                else
                    pointer.moveTo(groundSpots.back());
                break;
            }
            pointer.click();
            seen.groundClicked = true;
            for (const auto& queued : adult->getQueuedAssignments())
                seen.walking = seen.walking || dynamic_cast<const Game::GoIdleAssignment*>(queued.get()) != nullptr;
            // The walk ends at the graph's node nearest the ground under the cursor.
            const Ogre::Vector3 ground = farm->getTerrain()->rayToTerrain(ui.getMouseRay());
            const Game::NavNode* end =
                farm->getTerrain()->getNavGraph().findNearestNode(Ogre::Vector2(ground.x, ground.z), true);
            const Game::Effect* dust = Game::EffectManager::single().findEffect("game_nop", adult);
            seen.dustAtWalkEnd = end && dust && dust->getNode() &&
                                 dust->getNode()->getPosition().distance(Ogre::Vector3(
                                     end->getPosition().x, farm->getTerrain()->getHeight(end->getPosition()) + 0.1f,
                                     end->getPosition().y)) < 0.01f;
            after(1, 10);
            break;
        }
        case 10:
            camera.moveTo(adult->getPosition2D(), true);
            after(2, 11);
            break;
        case 11:
            pointer.moveTo(chestOf(*adult));
            after(1, 12);
            break;
        case 12:
            if (ui.getHoveredEntity() != adult)
            {
                retry(chestOf(*adult));
                break;
            }
            pointer.click();
            camera.moveTo(Ogre::Vector2(farm->getBuilding()->getPosition().x, farm->getBuilding()->getPosition().z),
                          true);
            after(2, 13);
            break;
        case 13:
            pointer.moveTo(farm->getBuilding()->getPosition() + Ogre::Vector3(0.0f, 2.0f, 0.0f));
            after(1, 14);
            break;
        case 14:
            if (ui.getHoveredEntity() != farm->getBuilding())
            {
                retry(farm->getBuilding()->getPosition() + Ogre::Vector3(0.0f, 2.0f + 0.1f * tries, 0.0f));
                break;
            }
            // Hovered the frame before: the tool lit both in that frame's update.
            seen.houseLit = tool->getSelectedWorker() == adult && tool->isHouseHighlighted() &&
                            farm->getBuilding()->isHighlighted() && farm->getKitchen() &&
                            farm->getKitchen()->isHighlighted();
            seen.houseNoWork = tool->getHoveredWorkplace() == nullptr;
            if (!farm->getBuilding()->isMaxLevel())
                farm->getBuilding()->upgrade(farm->getBuilding()->getLevel() + 1);
            after(1, 17);
            break;
        case 17:
            seen.houseUpgradeWork = ui.getHoveredEntity() == farm->getBuilding() &&
                                    farm->getBuilding()->getWorkplace() &&
                                    tool->getHoveredWorkplace() == farm->getBuilding()->getWorkplace();
            tool->deselectWorker();
            after(1, 15);
            break;
        case 15:
            seen.houseDarkAfter = !tool->isHouseHighlighted() && farm->getKitchen() &&
                                  !farm->getKitchen()->isHighlighted();
            after(1, 16);
            break;
        default:
            frame.root.quit();
            break;
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_NE(adult, nullptr) << game.runLog();
    ASSERT_NE(corral, nullptr) << "a corral on free tiles";
    ASSERT_NE(cow, nullptr);
    EXPECT_TRUE(seen.animalHovered);
    EXPECT_EQ(seen.selectedAnimal, cow) << "a click selects the animal";
    EXPECT_TRUE(seen.ringUnderAnimal);
    if (seen.ghostsExpected)
    {
        EXPECT_EQ(seen.ghosts, seen.expectedGhosts) << "ghosts for the corral's free places";
    }
    EXPECT_EQ(seen.selectedWorker, adult);
    EXPECT_EQ(seen.animalAfterWorker, nullptr) << "a worker's click drops the animal";
    EXPECT_FALSE(seen.expectedJobHint.empty());
    EXPECT_EQ(seen.jobHint, seen.expectedJobHint) << "the animal's job hinted for the worker";
    EXPECT_TRUE(seen.sentToAnimal) << "sent to tend the animal";
    EXPECT_TRUE(seen.destinationShown);
    EXPECT_EQ(seen.selectedAfterOrder, nullptr) << "an order drops the selection";
    EXPECT_TRUE(seen.groundClicked) << "a spot of bare ground near the worker";
    EXPECT_TRUE(seen.walking);
    EXPECT_TRUE(seen.dustAtWalkEnd) << "the dust rises where the walk ends";
    EXPECT_TRUE(seen.houseLit) << "the house and its kitchen light up for the selected worker";
    EXPECT_TRUE(seen.houseNoWork) << "a house with nothing to build is no workplace";
    EXPECT_TRUE(seen.houseUpgradeWork) << "a house whose upgrade waits for builders stands for its workplace";
    EXPECT_TRUE(seen.houseDarkAfter) << "the kitchen goes dark with the selection";
}


TEST(ManagerToolPlay, ARightButtonDragHoldsTheSystemPointerWhereTheCursorStands)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("managerdrag");
    bool dragging = false;
    Ogre::Vector2 cursorBefore(-1.0f, -1.0f);
    Ogre::Vector2 cursorAfter(-2.0f, -2.0f);
    std::pair<int, int> held(-1, -1);
    std::pair<int, int> expected(0, 0);
    Ogre::Vector2 targetBefore;
    Ogre::Vector2 targetAfter;
    long stage = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::ManagerTool* tool = managerTool(frame);
        if (!frame.farm() || !tool)
            return;
        Pointer pointer{frame.root};
        Game::Interface& ui = *frame.services()->getInterface();
        Game::Input& input = frame.root.getInput();
        const Desktop::WindowHandle window = frame.root.getWindowHandle();
        if (stage == 0)
        {
            tool->getStrategyCamera()->setScrollingEnabled(false);
            input.mouseMoved(OIS::MouseEvent(nullptr, pointer.state(Ogre::Vector2(400.0f, 300.0f))));
            input.mousePressed(OIS::MouseEvent(nullptr, pointer.state(Ogre::Vector2(400.0f, 300.0f))), OIS::MB_Right);
            dragging = tool->getStrategyCamera()->isDragPanning();
            cursorBefore = ui.getCursor()->getPosition();
            targetBefore = tool->getStrategyCamera()->getMoveTarget();
            // The player drags: the system pointer goes on, 60 pixels to the right.
            Desktop::setCursorPosInClient(window, 460, 300);
            OIS::MouseState moved = pointer.state(Ogre::Vector2(460.0f, 300.0f));
            moved.X.rel = 60;
            input.mouseMoved(OIS::MouseEvent(nullptr, moved));
            cursorAfter = ui.getCursor()->getPosition();
            targetAfter = tool->getStrategyCamera()->getMoveTarget();
            Desktop::getCursorPosInWindow(window, held.first, held.second);
            expected = std::make_pair(static_cast<int>(std::lround((pointer.width() - 1) * cursorBefore.x)),
                                      static_cast<int>(std::lround((pointer.height() - 1) * cursorBefore.y)));
            input.mouseReleased(OIS::MouseEvent(nullptr, moved), OIS::MB_Right);
            stage = 1;
        }
        else
            frame.root.quit();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(dragging);
    EXPECT_EQ(cursorAfter, cursorBefore) << "the game's cursor stands while the camera is dragged";
    EXPECT_NE(targetAfter, targetBefore) << "the drag moved the camera";
    EXPECT_EQ(held, expected) << "the system pointer is held at the game's cursor";
}

/** The year's statistics window as the player meets it: its widget, what
    of it shows, and its elements clicked through the input service. */
struct YearWindow
{
    Game::AppRoot& root;
    Game::Interface* ui;

    Game::EndOfYearStatsWidget* widget() const
    {
        return ui ? dynamic_cast<Game::EndOfYearStatsWidget*>(ui->findWidget("EoY")) : nullptr;
    }
    bool isOpen() const
    {
        const Game::EndOfYearStatsWidget* eoy = widget();
        return eoy && eoy->isShown();
    }
    VelGui::Element* element(const std::string& name) const { return widget()->getRootElement()->findInLayer(name); }
    bool shown(const std::string& name) const { return element(name)->isVisible(); }
    /// The grade picture's running animation with its number ("g2 a_grade"), or "".
    std::string gradeStep(int grade) const
    {
        const VelGui::ElementAnimation* running = element("yearend_g" + std::to_string(grade) + "_img")->getCurrentAnimation();
        return running ? "g" + std::to_string(grade) + " " + running->name : "";
    }
    /// The pointer put on the middle of the element, then the left button pressed and let go.
    void click(const std::string& name) const
    {
        const VelGui::Element* target = element(name);
        const Ogre::Vector2& size = target->getLayer()->getSize();
        const Ogre::Vector2& at = target->getPane()->getWorldPosition();
        const Pointer pointer{root};
        const Ogre::Vector2 pixel((at.x / size.x + 0.5f) * static_cast<float>(pointer.width() - 1),
                                  (0.5f - at.y / size.y) * static_cast<float>(pointer.height() - 1));
        root.getInput().mouseMoved(OIS::MouseEvent(nullptr, pointer.state(pixel)));
        pointer.click();
    }
};

TEST(PlayedYear, TheStatisticsWindowWaitsForTheSaveBeforeItLeadsOnAndContinueResumesPlay)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("yearstats");
    // A year in whole seconds (fast-forward triples them), then tenths of a second.
    const int kLongFrames = 700;
    const auto frameSeconds = [kLongFrames](long index) { return index <= kLongFrames ? 1.0f : 0.1f; };
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, kLongFrames, 1.0f);
    addFrames(replay, 400, 0.1f);
    game.writeReplay("year", replay);

    std::unique_ptr<DatabaseHold> hold;
    bool opened = false;
    float clockAfter = -1.0f; ///< the scenario's clock once the window closed; -1 before
    float frameAtLeadOn = 0.0f; ///< the length of the frames when the buttons came
    bool secondPage = false;
    int heldFrames = 0;
    float sinceSaved = -1.0f; ///< seconds since the save was seen ended; -1 before
    float leadOnAfter = -1.0f;
    bool continued = false;
    bool resumed = false;
    long gradeFrames[3] = {0, 0, 0}; ///< the frames each of the year's grades popped up in
    std::string problem;
    std::string reached;
    const int result = game.run("quick profiles.db year", [&](PlayFrame& frame) {
        Game::ScenarioState* state = frame.state();
        Game::ScenarioExecutorImpl* executor = frame.executor();
        Game::Profile* profile = frame.profile();
        Game::EnginePlayServices* services = frame.services();
        if (!state || !executor || !profile || !services || resumed)
            return;
        const YearWindow window{frame.root, services->getInterface()};
        reached = "season " + std::to_string(state->getSeason()) + " of " + std::to_string(state->getSeasonsPassed()) +
                  " passed" + (window.isOpen() ? ", window open" : "");
        if (!opened)
        {
            if (!state->isFastForward())
                state->setFastForward(true);
            // Summer's night: the year ends soon, and its save waits for the database.
            if (state->getSeason() == kSummer && executor->isNight() && !hold)
                hold.reset(new DatabaseHold(frame.run.getProfileManager()->getPath(), std::chrono::seconds(60)));
            if (!window.isOpen())
                return;
            opened = true;
            if (!hold || !profile->isSaving())
                problem += "the year-end save was not held when the window opened\n";
        }
        for (int g = 1; g <= 3; ++g)
            if (gradeFrames[g - 1] == 0 && window.shown("yearend_g" + std::to_string(g) + "_img"))
                gradeFrames[g - 1] = frame.index;
        const bool leadOn = window.shown("btnt_yearend") || window.shown("btnt_yearexit");
        if (!secondPage)
        {
            // The grades have popped up: on to the graph.
            if (gradeFrames[2] == 0 || window.gradeStep(3) != "" || window.widget()->getGradePhase() != -1)
                return;
            window.click("btnt_yearnxt");
            secondPage = window.widget()->getPage() == 1;
            return;
        }
        if (!continued && profile->isSaving())
        {
            if (leadOn)
                problem += "a button that leads on showed while the save waited\n";
            if (++heldFrames == 3)
                hold->letGo();
            return;
        }
        if (!continued && sinceSaved < 0.0f)
        {
            sinceSaved = 0.0f;
            return;
        }
        if (!continued)
        {
            sinceSaved += frameSeconds(frame.index);
            if (leadOn && leadOnAfter < 0.0f)
            {
                leadOnAfter = sinceSaved;
                frameAtLeadOn = frameSeconds(frame.index);
                if (!window.shown("btnt_yearend") || !window.shown("btnt_yearexit"))
                    problem += "continue and leaving did not come together\n";
                window.click("btnt_yearend");
                continued = true;
            }
            return;
        }
        if (window.isOpen())
            return;
        // Closed by Continue: spring comes and its clock runs.
        if (clockAfter < 0.0f)
            clockAfter = state->getClock();
        else if (state->getSeason() == kSpring && state->getClock() > clockAfter && !state->isTimeFrozen())
        {
            resumed = true;
            frame.root.quit();
        }
    });
    hold.reset();
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(opened) << "the statistics window never opened; the farm reached " << reached << "\n" << game.runLog();
    EXPECT_EQ(problem, "");
    EXPECT_GT(gradeFrames[0], 0) << "the grades popped up";
    EXPECT_LT(gradeFrames[0], gradeFrames[1]) << "the grades pop up one after another";
    EXPECT_LT(gradeFrames[1], gradeFrames[2]) << "the grades pop up one after another";
    EXPECT_TRUE(secondPage);
    EXPECT_GE(leadOnAfter, Game::EndOfYearStatsWidget::kLingerSeconds) << "after the save";
    // The window sees the save end in the frame it ends or the next, and counts whole frames.
    EXPECT_LE(leadOnAfter, Game::EndOfYearStatsWidget::kLingerSeconds + 2.0f * frameAtLeadOn) << "after the save";
    EXPECT_TRUE(continued);
    EXPECT_TRUE(resumed) << "play went on no further than " << reached;
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(game.playedDatabase()));
}

TEST(PlayedYear, ClosedWhileTheStatisticsWindowWaitsForTheSaveTheGameEndsCleanly)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("yearstatsclose");
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 700, 1.0f);
    game.writeReplay("year", replay);

    std::unique_ptr<DatabaseHold> hold;
    std::thread release; ///< lets the database go a moment after the window was closed
    bool closed = false;
    const int result = game.run("quick profiles.db year", [&](PlayFrame& frame) {
        Game::ScenarioState* state = frame.state();
        Game::ScenarioExecutorImpl* executor = frame.executor();
        Game::Profile* profile = frame.profile();
        Game::EnginePlayServices* services = frame.services();
        if (!state || !executor || !profile || !services || closed)
            return;
        if (!state->isFastForward())
            state->setFastForward(true);
        if (state->getSeason() == kSummer && executor->isNight() && !hold)
            hold.reset(new DatabaseHold(frame.run.getProfileManager()->getPath(), std::chrono::seconds(60)));
        const YearWindow window{frame.root, services->getInterface()};
        if (!window.isOpen() || !profile->isSaving())
            return;
        display.close(static_cast<Window>(frame.root.getWindowHandle()));
        closed = true;
        DatabaseHold* held = hold.get();
        release = std::thread([held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            held->letGo();
        });
    });
    if (release.joinable())
        release.join();
    hold.reset();
    ASSERT_TRUE(closed) << "the window was never seen waiting for the save\n" << game.runLog();
    EXPECT_EQ(result, 0);
    const std::string played = game.playedDatabase();
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(played));
    EXPECT_EQ(OrvalenTest::databaseRows(played, "SELECT id_scenario, serialized IS NOT NULL FROM progress"),
              std::vector<std::string>{"1|1"});
}

TEST(PlanToolPlay, AFieldDrawnOverTwoFreeTilesIsPaidPutAndPostedAndEscapeLeavesTheTool)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("plantool");
    std::vector<Game::Tile*> tiles;
    int cashBefore = 0;
    int cashAfter = 0;
    int price = -1;
    bool drawing = false;
    Game::TileContentPlan* put = nullptr;
    bool jobPosted = false;
    int activeAfterEscape = -1;
    long stage = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::EnginePlayServices* services = frame.services();
        Game::Interface* ui = services ? services->getInterface() : nullptr;
        if (!farm || !ui || ui->getActiveToolType() == Game::TM_NULL)
            return;
        Pointer pointer{frame.root};
        Game::PlanTool* tool = static_cast<Game::PlanTool*>(ui->getToolMode(Game::TM_PLAN));
        if (stage == 0)
        {
            // The tool bar's plan button comes with the manager's panels: the tool is switched to as it does.
            ui->setToolMode(Game::TM_PLAN, 1, nullptr, nullptr);
            stage = frame.index;
        }
        else if (stage > 0 && tiles.empty())
        {
            if (tool->getNodeCamera()->getProgress() < 1.0f)
                return;
            // Two free tiles side by side in the area the camera looks at.
            for (Game::Tile* tile : tool->getCurrentArea()->getFieldSet()->getTiles())
                if (tiles.empty() && !tile->getPlan() && tile->getNeighbour(0) && !tile->getNeighbour(0)->getPlan())
                    tiles = {tile, tile->getNeighbour(0)};
            if (tiles.empty())
            {
                frame.root.quit();
                return;
            }
            // The area's target pose is the field set's node, on the ground: the test looks down on the
            // area from above instead, as the player would need to.
            Game::View& view = static_cast<Game::View&>(ui->getView());
            view.setNodePosition(Game::TileContentPlan::getTilesCenter(tool->getCurrentArea()->getFieldSet()->getTiles()) +
                                 Ogre::Vector3(0.0f, 60.0f, 0.0f));
            view.setCameraOrientation(Ogre::Quaternion(Ogre::Degree(-90.0f), Ogre::Vector3::UNIT_X));
            tool->setPlanType(Game::TC_FIELD);
            cashBefore = frame.state()->getCash();
            const Ogre::Vector3 a = tiles[0]->getNode()->_getDerivedPosition();
            pointer.moveTo(a + (tiles[1]->getNode()->_getDerivedPosition() - a) * 0.2f);
            stage = -frame.index;
        }
        else if (frame.index == -stage + 2)
        {
            pointer.moveTo(tiles[0]->getNode()->_getDerivedPosition() +
                           (tiles[1]->getNode()->_getDerivedPosition() - tiles[0]->getNode()->_getDerivedPosition()) * 0.2f);
        }
        else if (frame.index == -stage + 3)
        {
            frame.root.getInput().mousePressed(OIS::MouseEvent(nullptr, OIS::MouseState()), OIS::MB_Left);
            drawing = tool->getState() == Game::PlanTool::ST_DRAWING;
        }
        else if (frame.index == -stage + 4)
            pointer.moveTo(tiles[1]->getNode()->_getDerivedPosition());
        else if (frame.index == -stage + 6)
        {
            frame.root.getInput().mouseReleased(OIS::MouseEvent(nullptr, OIS::MouseState()), OIS::MB_Left);
            put = tiles[0]->getPlan() == tiles[1]->getPlan() ? tiles[0]->getPlan() : nullptr;
            cashAfter = frame.state()->getCash();
            price = 2 * Game::PlanTileSet::getTilePrice(Game::TC_FIELD);
            jobPosted = put && put->getWorkplace() && put->getWorkplace()->getJob();
        }
        else if (frame.index == -stage + 8)
        {
            pointer.key(OIS::KC_ESCAPE);
            activeAfterEscape = ui->getActiveToolType();
            frame.root.quit();
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(tiles.size(), 2u) << game.runLog();
    EXPECT_TRUE(drawing);
    ASSERT_NE(put, nullptr) << "the field stands over both tiles";
    EXPECT_EQ(put->getType(), Game::TC_FIELD);
    EXPECT_GT(price, 0);
    EXPECT_EQ(cashAfter, cashBefore - price);
    EXPECT_TRUE(jobPosted) << "the build job is posted for the workers";
    EXPECT_EQ(activeAfterEscape, Game::TM_MANAGER);
}

} // namespace
