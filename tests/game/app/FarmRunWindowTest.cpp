// The game's quick run played in this process on a display, through the
// real application root, main loop and play state: replays give the frames
// their times (and make long frames possible), and a watcher after every
// frame looks at the farm, closes the window as a player would, or ends the
// run. Covers replays playing back to the same farm, the year-end save and
// its load, closing the window while the game saves or fades, and the
// farm's colours through a whole day.

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/animal/Corral.h"
#include "game/animal/Ghosts.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/InterfaceBuilder.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropCradle.h"
#include "game/building/PropManager.h"
#include "game/content/Area.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/core/ReplayManager.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/PortraitManager.h"
#include "game/play/DialogListener.h"
#include "game/play/Farm.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioExecutorImpl.h"
#include "game/play/ScenarioGoal.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/EffectManager.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/present/ScreenFader.h"
#include "game/present/SoundManager.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TilePlanIcon.h"
#include "game/tool/AnimalMoverTool.h"
#include "game/tool/FlowerTool.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/MoverToolWidget.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/PlanTool.h"
#include "game/tool/PropTool.h"
#include "game/tool/View.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/CookingActivity.h"
#include "game/ui/EndOfYearStatsWidget.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FinanceActivity.h"
#include "game/ui/GoalsActivity.h"
#include "game/ui/HintProviders.h"
#include "game/ui/HireWidget.h"
#include "game/ui/HomeActivity.h"
#include "game/ui/Interface.h"
#include "game/ui/JobInfoActivity.h"
#include "game/ui/JobInfoWidget.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/TalkBubblePool.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/ui/WorldGuiRegistry.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "gui/Control.h"
#include "gui/Cursor.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "platform/Desktop.h"
#include "qor/QorException.h"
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
#include <iterator>
#include <limits>
#include <list>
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
        // The tutorial's bubbles stay out of the way of the clicks on the world; its own played test has them.
        mFolder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=800\n"
                                               "screen_height=600\n[user]\nfps_limit=1000\ntutorial=false\n");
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

/** The HUD's status panel closed, so that it never stands between the
    pointer and what a test clicks in the world (an animal or a bubble near
    the window's corner when the camera's limits keep it there). */
void keepStatusPanelAway(Game::Interface& ui)
{
    if (VelGui::Widget* status = ui.findWidget("status"))
        status->close();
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
    std::chrono::steady_clock::time_point lastFrame;
    double orderFrame = 0.0; ///< seconds of the frame the order was given in
    long afterOrder = 0; ///< the frame the order's mark was done with
    bool late = false;
    bool lateHovered = false;
    Game::Worker* lateSelected = nullptr;
    int lateAims = 0;
    const int kLateAims = 30;
    long lateClicked = 0; ///< the frame of the late click, or of giving up
    long stage = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        // When this frame began, as near as the watcher sees it: when the last one ended.
        const auto frameBegan = lastFrame;
        lastFrame = std::chrono::steady_clock::now();
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool)
            return;
        Pointer pointer{frame.root};
        Game::ManagerViewMode& camera = *tool->getStrategyCamera();
        Game::Interface& ui = *frame.services()->getInterface();
        if (stage == 0)
        {
            keepStatusPanelAway(ui);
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
            // The mark lives on the frames' time: the next frame's step counts this frame whole for it.
            orderFrame = std::chrono::duration<double>(ordered - frameBegan).count();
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
        else if (afterOrder != 0 && frame.index >= afterOrder + 7 && lateClicked == 0)
        {
            // He walks to his order: on a slow frame he may have left the
            // pointer behind, which is aimed at him again until it finds him.
            if (lateAims > 0 && ui.getHoveredEntity() == adult)
            {
                lateHovered = true;
                pointer.click();
                lateSelected = tool->getSelectedWorker();
                lateClicked = frame.index;
            }
            else if (++lateAims > kLateAims)
                lateClicked = frame.index;
            else
                pointer.moveTo(chestOf(*adult));
        }
        else if (lateClicked != 0 && frame.index > lateClicked)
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
    // Its time runs on the frames' steps: the order's frame counts whole, and the
    // watcher sees the mark go a frame late at most, whose length the load decides.
    EXPECT_GE(destinationSeconds, 1.5 - orderFrame - 0.15) << "it stands 1.5 s, to a frame or two";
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


/** A standing content of the type on the first free block of tiles of one of the shapes, in their order, or
    null; with an item, that is its choice (a park's kind, say). */
Game::TileContent* standingContent(Game::Farm& farm, Game::TileContentType type,
                                   const std::vector<std::pair<int, int>>& shapes, const std::string& item = "")
{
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
                    Game::TileContentProperties* choice = nullptr;
                    if (!item.empty())
                    {
                        choice = new Game::TileContentProperties;
                        choice->setItemByName(item);
                    }
                    const std::vector<Game::TileContentPlan*> made =
                        farm.getTileContentManager()->createPlans(block, type, choice, true);
                    if (made.size() == 1)
                        return made.front()->getContent();
                }
                catch (const QOR::Exception&)
                {
                    // A shape or place the content does not take: the next block.
                }
            }
    return nullptr;
}

/// A standing corral on the first free block of tiles of the farm (two by two, else two, else one), or null.
Game::Corral* standingCorral(Game::Farm& farm)
{
    return dynamic_cast<Game::Corral*>(standingContent(farm, Game::TC_CORRAL, {{2, 2}, {2, 1}, {1, 2}, {1, 1}}));
}

Ogre::Vector3 middleOf(const Game::Animal& animal)
{
    return animal.getWorldPosition() + Ogre::Vector3(0.0f, animal.getRadius(), 0.0f);
}

/// The transcript of the animal play below: what the tool showed and did at each click.
struct AnimalPlay
{
    bool animalHovered = false;
    bool groundBehindOutside = false; ///< the ground the pointer meets behind the animal is not the corral's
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
    bool houseNoWork = false;    ///< the hovered house stood for the kitchen's workplace
    bool houseUpgradeWork = false; ///< and still did once an upgrade waited for builders (its site stands for that)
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
            keepStatusPanelAway(ui);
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
            {
                /* At the fence on the far side as the camera looks: the ground
                   seen behind her lies outside the corral, yet she stands for it. */
                const Ogre::Vector3 look = ui.getMouseRay().getDirection();
                const Ogre::Vector2 away = Ogre::Vector2(look.x, look.z).normalisedCopy();
                const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(corral->getPlan()->getTiles());
                const Game::Boundary& fence = *cow->getYard()->getBoundary();
                Ogre::Vector2 at(middle.x, middle.z);
                for (float step = 0.05f;; step += 0.05f)
                {
                    const Ogre::Vector2 further = Ogre::Vector2(middle.x, middle.z) + away * step;
                    if (!Game::isInsideBoundary(fence, further, cow->getRadius()))
                        break;
                    at = further;
                }
                cow->set3DPosition(Ogre::Vector3(at.x, cow->getWorldPosition().y, at.y));
                cow->placeDummy();
            }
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
            seen.groundBehindOutside =
                farm->getTileContentManager()->pickPlan(ui.getMouseRay()) != corral->getPlan();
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
            seen.houseNoWork = tool->getHoveredWorkplace() == farm->getKitchen()->getWorkplace();
            if (!farm->getBuilding()->isMaxLevel())
                farm->getBuilding()->upgrade(farm->getBuilding()->getLevel() + 1);
            after(1, 17);
            break;
        case 17:
            seen.houseUpgradeWork = ui.getHoveredEntity() == farm->getBuilding() &&
                                    farm->getBuilding()->getWorkplace() &&
                                    tool->getHoveredWorkplace() == farm->getKitchen()->getWorkplace();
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
    EXPECT_TRUE(seen.groundBehindOutside) << "the cow stands at the far fence";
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
    EXPECT_TRUE(seen.houseNoWork) << "the house stands for its kitchen";
    EXPECT_TRUE(seen.houseUpgradeWork) << "and so it does while an upgrade waits for builders";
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

// ---------------------------------------------------------------- The info windows, by input

/** The screen pixel at the middle of the element, found over a grid of the
    window as a control finds the pointer over it; (-1, -1) when it is
    nowhere to be clicked. */
Ogre::Vector2 infoWindowPixel(const Pointer& pointer, const VelGui::Element* element)
{
    const int kGrid = 160;
    Ogre::Vector2 sum = Ogre::Vector2::ZERO;
    int hits = 0;
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j)
        {
            const float u = static_cast<float>(i) / kGrid;
            const float v = static_cast<float>(j) / kGrid;
            float x = u;
            float y = v;
            element->getLayer()->screenToLayer(x, y);
            if (element->isVisible() && element->containsPoint(x, y))
            {
                sum += Ogre::Vector2(u, v);
                ++hits;
            }
        }
    if (hits == 0)
        return Ogre::Vector2(-1.0f, -1.0f);
    const Ogre::Vector2 at = sum / static_cast<float>(hits);
    return Ogre::Vector2(at.x * static_cast<float>(pointer.width() - 1), at.y * static_cast<float>(pointer.height() - 1));
}

/// Puts the pointer over the window's element of the name; false when it cannot be reached.
bool pointAtInfoElement(const Pointer& pointer, Game::Interface& ui, const std::string& window,
                        const std::string& name)
{
    const VelGui::Element* root = ui.getWidget(window)->getRootElement();
    const VelGui::Element* element = root->findChild(name, true, false);
    const Ogre::Vector2 at = element ? infoWindowPixel(pointer, element) : Ogre::Vector2(-1.0f, -1.0f);
    if (at.x < 0.0f)
        return false;
    pointer.root.getInput().mouseMoved(OIS::MouseEvent(nullptr, pointer.state(at)));
    return true;
}

/// Whether the window is up and done growing in: its buttons stand where they will be clicked.
bool infoWindowSettled(Game::Interface& ui, const std::string& window)
{
    const VelGui::Widget* widget = ui.getWidget(window);
    return widget->isShown() && !VelGui::isElementAnimationPlaying(widget->getRootElement(), "a_show");
}

std::string infoText(Game::Interface& ui, const std::string& window, const std::string& name)
{
    const VelGui::Element* element = ui.getWidget(window)->getRootElement()->findChild(name, true, false);
    const auto* text = dynamic_cast<const VelGui::TextElement*>(element);
    return text ? text->getText() : "<no text " + name + ">";
}

float infoAlpha(Game::Interface& ui, const std::string& window, const std::string& name)
{
    const VelGui::Element* element = ui.getWidget(window)->getRootElement()->findChild(name, true, false);
    return element ? element->getPane()->getAlpha() : -1.0f;
}

/// The worker idles where he is put, as an idle worker the player could send.
void idleWorkerAt(Game::Worker& worker, const Ogre::Vector2& at)
{
    worker.clearAssignments();
    worker.pushAssignment(new Game::IdleAssignment());
    worker.update(0.0f);
    const Ogre::Vector3 now = worker.getCharacter()->getSceneNode()->getPosition();
    worker.getCharacter()->getSceneNode()->setPosition(at.x, now.y, at.y);
}

TEST(InfoWindowsPlay, TheSelectedWorkerClickedAgainOpensHisWindowWhoseButtonsWalkTheWorkers)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("characterinfo");
    Game::Worker* adult = nullptr;
    Game::Worker* next = nullptr;
    bool openAfterFirstClick = true;
    bool openAfterSecondClick = false;
    std::string strengthBonus, dexterityBonus;
    float strengthAlpha = -1.0f;
    float dexterityAlpha = -1.0f;
    std::string expectedAge;
    Game::Worker* afterNext = nullptr;
    Game::Worker* afterPrevious = nullptr;
    std::string ageAfterNext, expectedAgeAfterNext;
    bool jobClosedByOthers = false;
    bool characterSpared = false;
    bool closedByThirdClick = false;
    bool reopened = false;
    bool closedWhenForgotten = false;
    bool panelClosedWhenForgotten = false;
    int step = 0;
    long next_ = 0;
    int tries = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool || frame.index < next_)
            return;
        Pointer pointer{frame.root};
        Game::ManagerViewMode& camera = *tool->getStrategyCamera();
        Game::Interface& ui = *frame.services()->getInterface();
        Game::WorkManager& work = *farm->getWorkManager();
        const auto after = [&](int frames, int nextStep) {
            next_ = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        const auto aimAt = [&](const Ogre::Vector3& at) {
            if (++tries > 30)
                frame.root.quit();
            pointer.moveTo(at);
        };
        // He stands still to be clicked: idle where he is.
        if (adult)
            idleWorkerAt(*adult, adult->getPosition2D());
        switch (step)
        {
        case 0:
            camera.setScrollingEnabled(false);
            for (Game::Worker* worker : work.getWorkers())
                if (!adult && !worker->getTraits()->isChild())
                    adult = worker;
            if (!adult || work.getWorkers().size() < 2)
            {
                frame.root.quit();
                return;
            }
            next = work.getNextWorker(adult);
            // No bonus to strength, two to dexterity.
            adult->getTraits()->clearModifiers();
            adult->getTraits()->addModifier(new Game::TraitModifier(Game::CA_DEXTERITY, 2, "meal"));
            adult->getTraits()->updateAttributes();
            camera.moveTo(adult->getPosition2D(), true);
            after(2, 1);
            break;
        case 1:
            aimAt(chestOf(*adult));
            after(1, 2);
            break;
        case 2:
            if (ui.getHoveredEntity() != adult)
            {
                aimAt(chestOf(*adult));
                break;
            }
            pointer.click();
            openAfterFirstClick = ui.isWindowVisible("character_info");
            after(1, 3);
            break;
        case 3:
            aimAt(chestOf(*adult));
            after(1, 4);
            break;
        case 4:
            if (ui.getHoveredEntity() != adult)
            {
                aimAt(chestOf(*adult));
                break;
            }
            pointer.click();
            openAfterSecondClick = ui.isWindowVisible("character_info");
            after(1, 5);
            break;
        case 5:
            // The buttons are aimed at once the window stands at its full size.
            if (!infoWindowSettled(ui, "character_info"))
            {
                if (++tries > 200)
                    frame.root.quit();
                break;
            }
            strengthBonus = infoText(ui, "character_info", "charinfo_a1bon");
            strengthAlpha = infoAlpha(ui, "character_info", "charinfo_a1bon");
            dexterityBonus = infoText(ui, "character_info", "charinfo_a2bon");
            dexterityAlpha = infoAlpha(ui, "character_info", "charinfo_a2bon");
            expectedAge = TextUtils::translate("character/age") + ": " +
                          TextUtils::translate("age/" + GameEnums::ageTypeName(adult->getTraits()->getAgeGroup()));
            if (!pointAtInfoElement(pointer, ui, "character_info", "btnt_charnxt"))
                frame.root.quit();
            after(1, 6);
            break;
        case 6:
            pointer.click();
            afterNext = tool->getSelectedWorker();
            after(1, 7);
            break;
        case 7:
            ageAfterNext = infoText(ui, "character_info", "con_charnfo_txt1");
            expectedAgeAfterNext =
                TextUtils::translate("character/age") + ": " +
                TextUtils::translate("age/" + GameEnums::ageTypeName(afterNext->getTraits()->getAgeGroup()));
            if (!pointAtInfoElement(pointer, ui, "character_info", "btnt_charprv"))
                frame.root.quit();
            after(1, 8);
            break;
        case 8:
            pointer.click();
            afterPrevious = tool->getSelectedWorker();
            after(1, 9);
            break;
        case 9:
        {
            // Another info window opening closes the job window, never the worker's.
            Game::Workplace* place = nullptr;
            for (Game::Workplace* candidate : work.getWorkplaces())
                if (!place && candidate->getJob() && candidate->getJobIcon())
                    place = candidate;
            if (!place)
            {
                frame.root.quit();
                return;
            }
            ui.getWindows()->openJobInfo(tool, place->getJob());
            const bool jobOpen = ui.isWindowVisible("job_info");
            ui.closeOtherInfoWindows("rank");
            jobClosedByOthers = jobOpen && !ui.isWindowVisible("job_info");
            characterSpared = ui.isWindowVisible("character_info");
            after(1, 10);
            break;
        }
        case 10:
            aimAt(chestOf(*adult));
            after(1, 11);
            break;
        case 11:
            if (ui.getHoveredEntity() != adult)
            {
                aimAt(chestOf(*adult));
                break;
            }
            pointer.click();
            closedByThirdClick = !ui.isWindowVisible("character_info");
            after(1, 12);
            break;
        case 12:
            if (ui.getHoveredEntity() != adult)
            {
                aimAt(chestOf(*adult));
                break;
            }
            pointer.click();
            // He leaves the farm while his window is up: it closes rather than show nobody.
            reopened = ui.isWindowVisible("character_info");
            ui.forgetWorker(adult);
            after(2, 13);
            break;
        case 13:
            closedWhenForgotten = !ui.isWindowVisible("character_info");
            panelClosedWhenForgotten = !ui.findWidget("tool_manager_worker")->isShown();
            frame.root.quit();
            break;
        default: frame.root.quit();
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_NE(adult, nullptr) << game.runLog();
    EXPECT_FALSE(openAfterFirstClick) << "the first click selects him";
    EXPECT_TRUE(openAfterSecondClick) << "the second opens his window";
    EXPECT_EQ(strengthBonus, "+0");
    EXPECT_FLOAT_EQ(strengthAlpha, 0.2f);
    EXPECT_EQ(dexterityBonus, "+2");
    EXPECT_FLOAT_EQ(dexterityAlpha, 1.0f);
    EXPECT_EQ(afterNext, next);
    EXPECT_NE(afterNext, adult);
    EXPECT_EQ(ageAfterNext, expectedAgeAfterNext) << "the window follows the selection";
    EXPECT_EQ(afterPrevious, adult);
    EXPECT_TRUE(jobClosedByOthers);
    EXPECT_TRUE(characterSpared);
    EXPECT_TRUE(closedByThirdClick) << "a third click closes it again";
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(closedWhenForgotten);
    EXPECT_TRUE(panelClosedWhenForgotten) << "his panel shows nobody either";
}

TEST(InfoWindowsPlay, AJobIconOpensItsWindowThatSendsAnIdleWorkerAndClosesWhenTheJobEndsAndTheStatusPanelOpensTheRank)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("jobinfo");
    Game::Workplace* place = nullptr;
    Game::Job* job = nullptr;
    Game::Worker* idle = nullptr;
    bool opened = false;
    bool showsTheJob = false;
    bool sendEnabled = false;
    bool sent = false;
    bool openBeforeTheEnd = false;
    bool closedByTheEnd = false;
    bool removedOpen = false;
    bool closedByTheRemoval = false;
    bool rankOpened = false;
    bool rankClosed = false;
    bool criticalShownRight = false;
    int step = 0;
    long next = 0;
    int tries = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool || frame.index < next)
            return;
        Pointer pointer{frame.root};
        Game::ManagerViewMode& camera = *tool->getStrategyCamera();
        Game::Interface& ui = *frame.services()->getInterface();
        Game::WorkManager& work = *farm->getWorkManager();
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        const auto giveUp = [&] {
            if (++tries > 200)
                frame.root.quit();
        };
        // Until it is sent, one grown worker idles a few steps from the icon; nobody else idles.
        if (idle && !sent)
        {
            for (Game::Worker* worker : work.getWorkers())
                if (worker != idle && worker->getCurrentAssignment() &&
                    worker->getCurrentAssignment()->getKind() == Game::AK_IDLE)
                    worker->cancelAssignment(true);
            idleWorkerAt(*idle, place->getJobIconPosition() + Ogre::Vector2(4.0f, 3.0f));
        }
        switch (step)
        {
        case 0:
            camera.setScrollingEnabled(false);
            tool->deselectWorker();
            for (Game::Workplace* candidate : work.getWorkplaces())
                if (!place && candidate->getJob() && candidate->getJobIcon() && !candidate->isFull() &&
                    candidate->getJob()->getWorkType() != Game::W_MAINTAIN_CORRAL &&
                    candidate->getJob()->getWorkType() != Game::W_EAT)
                    place = candidate;
            for (Game::Worker* worker : work.getWorkers())
                if (!idle && !worker->getTraits()->isChild())
                    idle = worker;
            if (!place || !idle)
            {
                frame.root.quit();
                return;
            }
            job = place->getJob();
            {
                // Where the icon is drawn: the workplace's ground position of it is not always that place.
                const Ogre::Vector3 icon = place->getJobIcon()->getRootNode()->_getDerivedPosition();
                camera.moveTo(Ogre::Vector2(icon.x, icon.z), true);
            }
            after(2, 1);
            break;
        case 1:
            // The icon, pointed at until the interface has it under the cursor.
            if (ui.getHoveredEntity() != place->getJobIcon())
            {
                giveUp();
                pointer.moveTo(place->getJobIcon()->getRootNode()->_getWorldAABB().getCenter());
                break;
            }
            pointer.click();
            opened = ui.isWindowVisible("job_info");
            showsTheJob = opened && ui.getWidget("job_info")->getActivitySecure<Game::JobInfoActivity>()->getJob() == job;
            after(1, 2);
            break;
        case 2:
        {
            // The send button asks once a second whether a worker may be sent.
            const auto* window = dynamic_cast<Game::JobInfoWidget*>(ui.getWidget("job_info"));
            if (!window || !window->getSendButton()->isEnabled())
            {
                giveUp();
                break;
            }
            sendEnabled = true;
            {
                // The critical work's picture and bar show only for a job whose work type has a content effect.
                const VelGui::Element* root = ui.getWidget("job_info")->getRootElement();
                const bool critical =
                    ui.getWidget("job_info")->getActivitySecure<Game::JobInfoActivity>()->hasCriticalEffect();
                criticalShownRight = root->findChild("con_jobinfo_img2", true, false)->isVisible() == critical &&
                                     root->findChild("con_jobinfo_pro2", true, false)->isVisible() == critical;
            }
            if (!pointAtInfoElement(pointer, ui, "job_info", "btn_jobgoto"))
                frame.root.quit();
            after(1, 3);
            break;
        }
        case 3:
            pointer.click();
            for (const auto& queued : idle->getQueuedAssignments())
                if (queued->getWorkplace() == place)
                    sent = true;
            after(1, 4);
            break;
        case 4:
            // The job ends as its last activity's end ends it: the window closes within the job's walk.
            openBeforeTheEnd = ui.isWindowVisible("job_info");
            if (place->getJob() == job)
                job->finish();
            closedByTheEnd = !ui.isWindowVisible("job_info");
            after(3, 5);
            break;
        case 5:
        {
            // A job taken off its workplace unfinished (its content changed its mind) closes its window too.
            Game::Workplace* other = nullptr;
            for (Game::Workplace* candidate : work.getWorkplaces())
                if (!other && candidate->getJob() && candidate->getJobIcon() &&
                    candidate->getJob()->getWorkType() != Game::W_EAT)
                    other = candidate;
            if (!other)
            {
                frame.root.quit();
                return;
            }
            ui.getWindows()->openJobInfo(tool, other->getJob());
            removedOpen = ui.isWindowVisible("job_info");
            other->removeJob();
            closedByTheRemoval = !ui.isWindowVisible("job_info");
            // The frames after it run over a window that let go of the job.
            after(3, 6);
            break;
        }
        case 6:
            // The status panel's rank button opens the rank window; its own close button closes it.
            if (!pointAtInfoElement(pointer, ui, "status", "btn_indrank"))
                frame.root.quit();
            after(1, 7);
            break;
        case 7:
            pointer.click();
            rankOpened = ui.isWindowVisible("rank");
            after(1, 8);
            break;
        case 8:
            // Its close button is aimed at once the window stands at its full size.
            if (!infoWindowSettled(ui, "rank"))
            {
                giveUp();
                break;
            }
            if (!pointAtInfoElement(pointer, ui, "rank", "btn_rankcls"))
                frame.root.quit();
            after(1, 9);
            break;
        case 9:
            pointer.click();
            rankClosed = !ui.isWindowVisible("rank");
            after(1, 10);
            break;
        default: frame.root.quit();
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_NE(place, nullptr) << game.runLog();
    EXPECT_TRUE(opened) << "a click on the job's icon opens its window";
    EXPECT_TRUE(showsTheJob);
    EXPECT_TRUE(sendEnabled) << "a worker idles near the icon";
    EXPECT_TRUE(sent) << "the button sends him";
    EXPECT_TRUE(openBeforeTheEnd);
    EXPECT_TRUE(closedByTheEnd);
    EXPECT_TRUE(removedOpen);
    EXPECT_TRUE(closedByTheRemoval);
    EXPECT_TRUE(criticalShownRight);
    EXPECT_TRUE(rankOpened) << "the status panel's rank button";
    EXPECT_TRUE(rankClosed);
}

TEST(InfoWindowsPlay, TheSelectedAnimalClickedAgainOpensItsWindowWhoseNextButtonStepsToTheNextAnimal)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("animalinfo");
    std::vector<Game::Animal*> cows;
    Game::Animal* expectedNext = nullptr;
    Game::Animal* expectedPrevious = nullptr;
    bool openAfterSecondClick = false;
    std::string name, expectedName;
    Game::Animal* afterNext = nullptr;
    Game::Animal* afterPrevious = nullptr;
    bool spared = false;
    bool closedWhenDropped = false;
    int step = 0;
    long next = 0;
    int tries = 0;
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
        const auto aimAt = [&](const Ogre::Vector3& at) {
            if (++tries > 30)
                frame.root.quit();
            pointer.moveTo(at);
        };
        switch (step)
        {
        case 0:
        {
            camera.setScrollingEnabled(false);
            tool->deselectWorker();
            Game::Corral* corral = standingCorral(*farm);
            if (!corral)
            {
                frame.root.quit();
                return;
            }
            // Three, so that the next one and the one before differ.
            for (int i = 0; i < 3; ++i)
                if (Game::Animal* cow = Game::AnimalFactory::single().createAnimalOfSpecies(&ui, corral->getPlan(), "cow_brown"))
                {
                    cow->lockMovement();
                    cows.push_back(cow);
                }
            if (cows.size() != 3)
            {
                frame.root.quit();
                return;
            }
            Game::AnimalManager& animals = *farm->getAnimalManager();
            expectedNext = animals.getNextAnimalTraits(cows[0])->owner;
            expectedPrevious = animals.getPreviousAnimalTraits(cows[0])->owner;
            camera.moveTo(cows[0]->getPosition(), true);
            after(2, 1);
            break;
        }
        case 1:
        case 2:
            if (ui.getHoveredEntity() != cows[0]->getActiveEntity())
            {
                aimAt(middleOf(*cows[0]));
                break;
            }
            pointer.click();
            if (step == 2)
                openAfterSecondClick = ui.isWindowVisible("animal_info");
            after(1, step + 1);
            break;
        case 3:
            if (!infoWindowSettled(ui, "animal_info"))
            {
                if (++tries > 200)
                    frame.root.quit();
                break;
            }
            name = infoText(ui, "animal_info", "con_aniinfo_txt1");
            expectedName = TextUtils::translate("content/cow_brown");
            if (!pointAtInfoElement(pointer, ui, "animal_info", "btn_animnxt"))
                frame.root.quit();
            after(1, 4);
            break;
        case 4:
            pointer.click();
            afterNext = tool->getSelectedAnimal();
            after(1, 5);
            break;
        case 5:
            if (!pointAtInfoElement(pointer, ui, "animal_info", "btn_animprv"))
                frame.root.quit();
            after(1, 6);
            break;
        case 6:
            pointer.click();
            afterPrevious = tool->getSelectedAnimal();
            // Another info window opening leaves the animal's window alone.
            ui.closeOtherInfoWindows("job_info");
            spared = ui.isWindowVisible("animal_info");
            after(1, 7);
            break;
        case 7:
            // The selection dropped (the animal sold or gone) while its window is up: it closes.
            tool->deselectAnimal();
            after(2, 8);
            break;
        case 8:
            closedWhenDropped = !ui.isWindowVisible("animal_info");
            frame.root.quit();
            break;
        default: frame.root.quit();
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(cows.size(), 3u) << game.runLog();
    EXPECT_TRUE(openAfterSecondClick);
    EXPECT_EQ(name, expectedName);
    EXPECT_NE(expectedNext, expectedPrevious);
    EXPECT_EQ(afterNext, expectedNext) << "the next button steps to the next animal";
    EXPECT_EQ(afterPrevious, cows[0]) << "and the previous one back";
    EXPECT_TRUE(spared);
    EXPECT_TRUE(closedWhenDropped);
}

// ---------------------------------------------------------------- what the farm tells the player

/// The transcript of the bubbles' play below.
struct BubblePlay
{
    bool fieldHovered = false;
    int hintFrames = -1;            ///< frames from the hover to the "hint_tc" bubble
    std::string hintText;           ///< shown in "con_tchint_txt"
    std::string expectedHintText;
    bool qualityShown = false;
    bool qualityExpected = false;
    bool progressShown = false;
    bool progressExpected = false;
    long rebuildsWhileStill = -1;   ///< the hint layer's rebuilds over frames without a change
    Game::Worker* selected = nullptr;
    bool talking = false;           ///< a bubble over the refused worker
    std::string said;
    bool bubbleUnderPointer = false; ///< nothing of the GUI covers the bubble clicked
    bool hidingNextFrame = false;   ///< clicked, it hides on the next frame
    int entriesOfTheDismissed = -1; ///< registry entries on the dismissed speaker's node
    int bubblesInUseAfterDismissal = -1;
};

/// The pool's bubble anchored on the node, or null.
Game::TalkBubbleWidget* bubbleOver(Game::Interface& ui, const Ogre::SceneNode* node)
{
    for (Game::TalkBubbleWidget* bubble : ui.getTalkBubblePool().getBubbles())
        if (bubble->isInUse() && bubble->getEntry() && bubble->getEntry()->node == node)
            return bubble;
    return nullptr;
}

TEST(BubblesPlay, AHoveredFieldsHintARefusedOrderSaidInABubbleClickedAwayAndADismissedSpeaker)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("bubbles");
    BubblePlay seen;
    Game::Worker* adult = nullptr;
    Game::TileContentPlan* field = nullptr;
    Game::Job* job = nullptr;
    long hoveredAt = 0;
    long stillFrom = 0;
    unsigned long rebuildsBefore = 0;
    int showWaits = 0; ///< frames waited for the hint bubble's show animation
    Game::TalkBubbleWidget* talk = nullptr;
    const Ogre::SceneNode* dismissedNode = nullptr;
    int step = 0;
    long next = 0;
    int tries = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool || frame.index < next)
            return;
        Pointer pointer{frame.root};
        Game::ManagerViewMode& camera = *tool->getStrategyCamera();
        Game::Interface& ui = *frame.services()->getInterface();
        VelGui::HintManager& hints = frame.services()->getGuiPlatform()->getHintManager();
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        const auto giveUp = [&] {
            if (++tries > 60)
                frame.root.quit();
        };
        switch (step)
        {
        case 0:
            camera.setScrollingEnabled(false);
            keepStatusPanelAway(ui);
            for (Game::Worker* worker : farm->getWorkManager()->getWorkers())
                if (!adult && !worker->getTraits()->isChild())
                    adult = worker;
            field = adult ? fieldWithJob(*farm, adult) : nullptr;
            if (!field)
            {
                frame.root.quit();
                return;
            }
            job = field->getWorkplace()->getJob();
            camera.moveTo(Ogre::Vector2(field->getContentPosition().x, field->getContentPosition().z), true);
            after(2, 1);
            break;
        case 1:
            pointer.moveTo(field->getContentPosition());
            hoveredAt = frame.index;
            after(1, 2);
            break;
        case 2:
        {
            seen.fieldHovered = seen.fieldHovered || tool->getHoveredWorkplace() == field->getWorkplace();
            VelGui::HintBubble* bubble = hints.getActiveBubble();
            if (!bubble || bubble->getName() != "hint_tc")
            {
                giveUp();
                break;
            }
            seen.hintFrames = static_cast<int>(frame.index - hoveredAt);
            const Game::TileContentHint& hint = tool->getTileContentHint();
            VelGui::Element* root = bubble->getRootElement();
            seen.hintText = VelGui::toTextElement(root->findInLayer("con_tchint_txt"))->getText();
            seen.expectedHintText = hint.getText();
            seen.qualityExpected = hint.hasFitness();
            seen.qualityShown = root->findInLayer("con_tchint_top1")->isVisible();
            seen.progressExpected = hint.hasProgress();
            seen.progressShown = root->findInLayer("con_tcinfo_botp1")->isVisible();
            after(1, 3);
            break;
        }
        case 3:
            if (!hints.getActiveBubble())
            {
                giveUp();
                break;
            }
            // Its show animation plays out first: on fast frames it outlasts the frames waited.
            if (VelGui::isElementAnimationPlaying(hints.getActiveBubble()->getRootElement(), "a_show"))
            {
                if (++showWaits > 600)
                    giveUp();
                break;
            }
            rebuildsBefore = static_cast<VelGui::OgLayer*>(hints.getActiveBubble()->getRootElement()->getLayer())
                                 ->getRebuildCount();
            stillFrom = frame.index;
            // The farm stands still meanwhile: a worker at the field, or its crop
            // growing over slow frames, would change what the hint says.
            farm->getState()->setTimeFrozen(true);
            after(15, 4);
            break;
        case 4:
            farm->getState()->setTimeFrozen(false);
            if (hints.getActiveBubble())
                seen.rebuildsWhileStill =
                    static_cast<long>(static_cast<VelGui::OgLayer*>(hints.getActiveBubble()->getRootElement()->getLayer())
                                          ->getRebuildCount() -
                                      rebuildsBefore);
            (void)stillFrom;
            camera.moveTo(adult->getPosition2D(), true);
            after(2, 5);
            break;
        case 5:
            pointer.moveTo(chestOf(*adult));
            after(1, 6);
            break;
        case 6:
            if (ui.getHoveredEntity() != adult)
            {
                giveUp();
                pointer.moveTo(chestOf(*adult));
                break;
            }
            pointer.click();
            seen.selected = tool->getSelectedWorker();
            camera.moveTo(Ogre::Vector2(field->getContentPosition().x, field->getContentPosition().z), true);
            after(2, 7);
            break;
        case 7:
            pointer.moveTo(field->getContentPosition());
            after(1, 8);
            break;
        case 8:
            if (tool->getHoveredWorkplace() != field->getWorkplace())
            {
                giveUp();
                pointer.moveTo(field->getContentPosition());
                break;
            }
            // The farm cannot pay for the job: the order is refused, and he says so.
            job->setNoCash(true);
            pointer.click();
            job->setNoCash(false);
            talk = bubbleOver(ui, adult->getCharacter()->getSceneNode());
            seen.talking = talk != nullptr;
            if (talk)
                seen.said = talk->getTextElement()->getText();
            camera.moveTo(adult->getPosition2D(), true);
            after(3, talk ? 9 : 99);
            break;
        case 9:
        {
            // A click on the bubble, where the interface placed it over him.
            VelGui::Element* picture = talk->getRootElement()->findChild(talk->getRootElement()->getName() + "_img",
                                                                           false, false);
            VelGui::Layer* layer = picture->getLayer();
            const Ogre::Vector2 size = layer->getSize();
            const Ogre::Vector2 at = picture->getPane()->getWorldPosition();
            const Ogre::Vector2 pixel((at.x / size.x + 0.5f) * static_cast<float>(pointer.width() - 1),
                                      (0.5f - at.y / size.y) * static_cast<float>(pointer.height() - 1));
            frame.root.getInput().mouseMoved(OIS::MouseEvent(nullptr, pointer.state(pixel)));
            seen.bubbleUnderPointer = ui.getHoveredElement() == picture;
            pointer.click();
            after(1, 10);
            break;
        }
        case 10:
            seen.hidingNextFrame = VelGui::isElementAnimationPlaying(talk->getRootElement(), "a_hide") ||
                                   !talk->isInUse();
            // That the bubble is free once its hide has played is the pool's own test: here
            // he may speak again at once, and take it back.
            after(40, 11);
            break;
        case 11:
        {
            // Another worker talks, and is taken off the farm while his bubble shows.
            Game::Worker* other = nullptr;
            for (Game::Worker* worker : farm->getWorkManager()->getWorkers())
                if (worker != adult && worker->getCharacter())
                    other = worker;
            if (!other)
            {
                after(1, 99);
                break;
            }
            other->say("exhausted", true);
            dismissedNode = other->getCharacter()->getSceneNode();
            if (!bubbleOver(ui, dismissedNode))
            {
                after(1, 99);
                break;
            }
            ui.forgetWorker(other);
            farm->getWorkManager()->removeWorker(other, true);
            seen.entriesOfTheDismissed = 0;
            for (const auto& entry : ui.getWorldGuiRegistry().getEntries())
                seen.entriesOfTheDismissed += entry->node == dismissedNode ? 1 : 0;
            seen.bubblesInUseAfterDismissal = 0;
            // His bubble went with him; the adult's, should he speak again, stays.
            for (Game::TalkBubbleWidget* bubble : ui.getTalkBubblePool().getBubbles())
                seen.bubblesInUseAfterDismissal +=
                    bubble->isInUse() && !(bubble->getEntry() &&
                                           bubble->getEntry()->node == adult->getCharacter()->getSceneNode())
                        ? 1
                        : 0;
            // A few frames project the registry with the node gone.
            after(5, 99);
            break;
        }
        default:
            frame.root.quit();
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_NE(field, nullptr) << game.runLog();
    EXPECT_TRUE(seen.fieldHovered);
    EXPECT_GE(seen.hintFrames, 1) << "after the hint delay";
    EXPECT_FALSE(seen.expectedHintText.empty());
    EXPECT_EQ(seen.hintText, seen.expectedHintText);
    EXPECT_TRUE(seen.qualityExpected) << "the field's soil has a quality";
    EXPECT_EQ(seen.qualityShown, seen.qualityExpected) << "the soil quality's half steps where it has them";
    EXPECT_EQ(seen.progressShown, seen.progressExpected) << "the crop's progress where it grows";
    EXPECT_EQ(seen.rebuildsWhileStill, 0) << "nothing changed: the hint layer is not built anew";
    EXPECT_EQ(seen.selected, adult);
    EXPECT_TRUE(seen.talking) << "the refused order is said over the worker";
    EXPECT_EQ(seen.said, "We can't pay for that.");
    EXPECT_TRUE(seen.bubbleUnderPointer) << "the pointer is on the bubble, not on another window";
    EXPECT_TRUE(seen.hidingNextFrame) << "clicked away, it hides on the next frame";
    EXPECT_EQ(seen.entriesOfTheDismissed, 0) << "no entry keeps the dismissed speaker's node";
    EXPECT_EQ(seen.bubblesInUseAfterDismissal, 0);
}

/** The pointer put on the middle of the GUI element (as its layer places
    it now), then the left button pressed and let go. */
void clickElement(Game::AppRoot& root, const VelGui::Element* target)
{
    const Ogre::Vector2& size = target->getLayer()->getSize();
    const Ogre::Vector2& at = target->getPane()->getWorldPosition();
    const Pointer pointer{root};
    const Ogre::Vector2 pixel((at.x / size.x + 0.5f) * static_cast<float>(pointer.width() - 1),
                              (0.5f - at.y / size.y) * static_cast<float>(pointer.height() - 1));
    root.getInput().mouseMoved(OIS::MouseEvent(nullptr, pointer.state(pixel)));
    pointer.click();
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
    void click(const std::string& name) const { clickElement(root, element(name)); }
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

// The flow of play's windows, clicked through the input service as a player would.

/// The GUI element of the name in any layer of the game's interface, or null.
VelGui::Element* findGuiElement(Game::Interface& ui, const std::string& name)
{
    for (VelGui::Layer* layer : ui.getWidgetManager()->getPlatform()->getLayers())
        if (VelGui::Element* element = layer->getRoot() ? layer->getRoot()->findChild(name, true, false) : nullptr)
            return element;
    return nullptr;
}

/// The text of the GUI element of the name, or "(none)".
std::string guiText(Game::Interface& ui, const std::string& name)
{
    auto* text = dynamic_cast<VelGui::TextElement*>(findGuiElement(ui, name));
    return text ? text->getText() : "(none)";
}

/// Whether the window's button of the tag shows and takes clicks.
bool buttonUsable(Game::Interface& ui, const std::string& window, int tag)
{
    const auto* button = dynamic_cast<Game::Button*>(ui.getWidget(window)->findControl(tag));
    return button && button->getRoot()->isVisible() && button->isEnabled();
}

/// The GUI element of the name clicked (clickElement); false when there is no such element.
bool clickGui(PlayFrame& frame, const std::string& name)
{
    const VelGui::Element* element = findGuiElement(*frame.services()->getInterface(), name);
    if (!element || !element->getLayer())
        return false;
    clickElement(frame.root, element);
    return true;
}

/** Steps of a played test, one after another: each runs once the step
    before is a while past and its own condition holds; a run that gets
    stuck ends after its time. */
class PlaySteps
{
public:
    using Step = std::function<bool(PlayFrame&)>; ///< true when done

    explicit PlaySteps(std::chrono::seconds longest) : mDeadline(std::chrono::steady_clock::now() + longest) {}
    void add(const std::string& name, Step step) { mSteps.emplace_back(name, std::move(step)); }
    /// The next step, when it is due; false once every step is done.
    void run(PlayFrame& frame)
    {
        const auto now = std::chrono::steady_clock::now();
        if (now > mDeadline)
        {
            frame.root.quit();
            return;
        }
        if (mNext >= mSteps.size() || now - mDone < kPause)
            return;
        if (mSteps[mNext].second(frame))
        {
            ++mNext;
            mDone = now;
        }
    }
    /// The steps done, "all" when every one is.
    std::string reached() const { return mNext >= mSteps.size() ? "all" : "before " + mSteps[mNext].first; }
    bool allDone() const { return mNext >= mSteps.size(); }

private:
    /// The windows' animations come in within half a second.
    static constexpr std::chrono::milliseconds kPause{600};

    std::vector<std::pair<std::string, Step>> mSteps;
    size_t mNext = 0;
    std::chrono::steady_clock::time_point mDone{};
    std::chrono::steady_clock::time_point mDeadline;
};

/** The frames as the engine renders them: a restart of play clears the
    gameplay hub, and the run's own watch with it, so a test that plays on
    after one hears its frames from the engine's root from the start. */
class EngineFrames : public Ogre::FrameListener
{
public:
    explicit EngineFrames(std::function<void(PlayFrame&)> watcher) : mWatcher(std::move(watcher)) {}
    /// From the first frame of the run on, every frame comes here instead.
    void hookOnto(PlayFrame& frame)
    {
        if (mpFrame)
            return;
        mpFrame.reset(new PlayFrame{frame.root, frame.run, frame.index});
        frame.root.getOgreRoot()->addFrameListener(this);
    }
    bool isHooked() const { return mpFrame != nullptr; }
    bool frameEnded(const Ogre::FrameEvent&) override
    {
        ++mpFrame->index;
        mWatcher(*mpFrame);
        return true;
    }

private:
    std::function<void(PlayFrame&)> mWatcher;
    std::unique_ptr<PlayFrame> mpFrame;
};

/// Play has begun: the farm under the manager tool, no window up, the season's banner gone.
bool playing(PlayFrame& frame)
{
    Game::EnginePlayServices* services = frame.services();
    Game::Interface* ui = services ? services->getInterface() : nullptr;
    return frame.farm() && managerTool(frame) && ui && !ui->isModalWindowOpen() && !ui->isWindowVisible("newseason") &&
           !ui->isMouseOverGui();
}

const int kFlowPlaySeconds = 120;

TEST(FlowWindowsPlay, EscapeOpensTheMenuWhoseLeaveAsksFirstAndYesEndsPlay)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("ingamemenu");
    PlaySteps steps{std::chrono::seconds(kFlowPlaySeconds)};
    std::vector<std::string> seen;
    std::string unsaved; ///< the question, as the game words it
    const auto ui = [](PlayFrame& frame) -> Game::Interface& { return *frame.services()->getInterface(); };
    const auto escape = [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        unsaved = TextUtils::translate("dialog/unsaved");
        Pointer{frame.root}.key(OIS::KC_ESCAPE);
        seen.push_back(std::string("menu ") + (ui(frame).isWindowVisible("ingame_menu") ? "up" : "missing") +
                       (ui(frame).isModalWindowOpen() ? ", modal" : ""));
        return true;
    };
    const auto leave = [&](PlayFrame& frame) {
        clickGui(frame, "btnt_igmexit");
        seen.push_back(std::string("dialog ") + (ui(frame).isWindowVisible("dialog") ? "up: " : "missing: ") +
                       guiText(ui(frame), "dlg_simple_txt"));
        seen.push_back(std::string("yes ") + (buttonUsable(ui(frame), "dialog", 0) ? "usable" : "not usable") +
                       ", no " + (buttonUsable(ui(frame), "dialog", 1) ? "usable" : "not usable"));
        return true;
    };
    steps.add("escape", escape);
    steps.add("leave", leave);
    steps.add("no", [&](PlayFrame& frame) {
        clickGui(frame, "btnt_dlgno");
        seen.push_back(std::string("after no: ") + (ui(frame).isModalWindowOpen() ? "a window is up" : "playing") +
                       ", exit request " + std::to_string(ui(frame).getExitRequest()));
        return true;
    });
    steps.add("escape again", escape);
    steps.add("leave again", leave);
    steps.add("yes", [&](PlayFrame& frame) {
        clickGui(frame, "btnt_dlgyes");
        seen.push_back("yes clicked");
        return true;
    });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { steps.run(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, (std::vector<std::string>{"menu up, modal", "dialog up: " + unsaved, "yes usable, no usable",
                                              "after no: playing, exit request 0", "menu up, modal",
                                              "dialog up: " + unsaved, "yes usable, no usable", "yes clicked"}));
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(game.playedDatabase()));
}

/// Hears the answers of the dialogs a test opens.
class AnswerLog : public Game::DialogListener
{
public:
    void onDialogResult(int result) override { answers.push_back(result); }
    std::vector<int> answers;
};

TEST(FlowWindowsPlay, AnOkMessageThenAYesNoQuestionBothAnswerTheirClicks)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("dialogs");
    PlaySteps steps{std::chrono::seconds(kFlowPlaySeconds)};
    AnswerLog log;
    std::vector<std::string> seen;
    const auto buttons = [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        const auto state = [&](int tag) { return buttonUsable(ui, "dialog", tag) ? "on" : "off"; };
        return std::string("yes ") + state(0) + ", no " + state(1) + ", ok " + state(2);
    };
    steps.add("message", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        // The dialog and the hire window draw above every other window.
        Game::Interface& ui = *frame.services()->getInterface();
        for (const char* name : {"dialog", "hire", "ingame_menu", "scenario_fail", "scenario_complete", "newseason"})
        {
            const auto* layer = static_cast<VelGui::OgLayer*>(ui.getWidget(name)->getRootElement()->getLayer());
            seen.push_back(std::string(name) + " " + std::to_string(layer->priority));
        }
        frame.services()->getInterface()->getUIActivityFactory()->openDialog(0, "Noted?", &log);
        return true;
    });
    steps.add("ok", [&](PlayFrame& frame) {
        seen.push_back(buttons(frame));
        clickGui(frame, "btnt_dlgok");
        seen.push_back(frame.services()->getInterface()->isWindowVisible("dialog") ? "still up" : "closed");
        return true;
    });
    steps.add("question", [&](PlayFrame& frame) {
        frame.services()->getInterface()->getUIActivityFactory()->openDialog(1, "Sure?", &log);
        return true;
    });
    steps.add("yes", [&](PlayFrame& frame) {
        seen.push_back(buttons(frame));
        clickGui(frame, "btnt_dlgyes");
        seen.push_back(frame.services()->getInterface()->isWindowVisible("dialog") ? "still up" : "closed");
        frame.root.quit();
        return true;
    });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { steps.run(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    const std::string above = std::to_string(Game::InterfaceBuilder::kNewLayerPriority);
    const std::string windows = std::to_string(Game::InterfaceBuilder::kWindowsPriority);
    EXPECT_EQ(seen, (std::vector<std::string>{"dialog " + above, "hire " + above, "ingame_menu " + windows,
                                              "scenario_fail " + windows, "scenario_complete " + windows,
                                              "newseason " + windows, "yes off, no off, ok on", "closed",
                                              "yes on, no on, ok off", "closed"}));
    EXPECT_EQ(log.answers, (std::vector<int>{Game::DialogListener::DR_OK, Game::DialogListener::DR_YES}));
}

TEST(FlowWindowsPlay, AFailedScenarioReloadsFromItsSaveOrRestartsAfreshWithoutIt)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("failure");
    PlaySteps steps{std::chrono::seconds(kFlowPlaySeconds * 2)};
    const int kSavedCash = 1234;
    const int kDebt = -1000000;
    int startCash = 0;
    std::vector<std::string> seen;
    const Game::Farm* failedFarm = nullptr; ///< compared only
    const auto state = [](PlayFrame& frame) { return frame.state(); };
    // In debt at the end of summer: spring is skipped, then summer, whose end finds the debt.
    const auto skipSpring = [&](PlayFrame& frame) {
        if (!playing(frame) || state(frame)->getSeason() != kSpring)
            return false;
        state(frame)->skipSeason();
        return true;
    };
    const auto failInSummer = [&](PlayFrame& frame) {
        if (!playing(frame) || state(frame)->getSeason() != kSummer || state(frame)->isTimeFrozen())
            return false;
        state(frame)->setCash(kDebt);
        state(frame)->skipSeason();
        failedFarm = frame.farm();
        return true;
    };
    const auto failureShown = [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        if (!ui.isWindowVisible("scenario_fail"))
            return false;
        seen.push_back("failed: " + guiText(ui, "scenfail_txt1") + " / " + guiText(ui, "scenfail_txt3"));
        return true;
    };
    const auto farmAgain = [&](PlayFrame& frame) {
        if (!playing(frame) || frame.farm() == failedFarm || state(frame)->getCash() == kDebt)
            return false;
        seen.push_back("cash " + std::to_string(state(frame)->getCash()) + ", season " +
                       std::to_string(state(frame)->getSeason()) + ", seasons passed " +
                       std::to_string(state(frame)->getSeasonsPassed()));
        return true;
    };
    std::string failed; ///< what the window says of a farm in debt
    std::string summer; ///< what the season's banner shows as summer begins
    steps.add("save", [&](PlayFrame& frame) {
        if (!playing(frame) || !frame.profile())
            return false;
        failed = "failed: " + TextUtils::translate("win/scenariofail/caption/debt") + " / " +
                 TextUtils::translate("win/scenariofail/text/debt");
        summer = "banner " + TextUtils::translate("win/newseason/summer") + ", summer 1, spring 0";
        startCash = state(frame)->getCash();
        state(frame)->setCash(kSavedCash);
        seen.push_back(frame.profile()->saveFarm(*frame.farm()) ? "saved" : "not saved");
        return true;
    });
    steps.add("skip spring", skipSpring);
    steps.add("summer's banner", [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        if (state(frame)->getSeason() != kSummer || !ui.isWindowVisible("newseason"))
            return false;
        const auto alpha = [&](const char* name) { return findGuiElement(ui, name)->getPane()->getAlpha(); };
        seen.push_back("banner " + guiText(ui, "newseason_txt1") + ", summer " +
                       std::to_string(static_cast<int>(alpha("newseason_summer"))) + ", spring " +
                       std::to_string(static_cast<int>(alpha("newseason_spring"))) +
                       (ui.isModalWindowOpen() ? ", modal" : ""));
        return true;
    });
    steps.add("fail", failInSummer);
    steps.add("failure shown", failureShown);
    steps.add("reload", [&](PlayFrame& frame) { return clickGui(frame, "btnt_sfailcls"); });
    steps.add("reloaded", farmAgain);
    steps.add("skip spring again", skipSpring);
    steps.add("fail again", failInSummer);
    steps.add("failure shown again", failureShown);
    steps.add("restart", [&](PlayFrame& frame) { return clickGui(frame, "btnt_sfailres"); });
    steps.add("restarted", [&](PlayFrame& frame) {
        if (!farmAgain(frame))
            return false;
        frame.root.quit();
        return true;
    });
    EngineFrames frames([&](PlayFrame& frame) { steps.run(frame); });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { frames.hookOnto(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, (std::vector<std::string>{"saved", summer, failed, "cash 1234, season 0, seasons passed 0", failed,
                                              "cash " + std::to_string(startCash) + ", season 0, seasons passed 0"}));
    // The restart dropped the save: entering the scenario again starts it afresh.
    EXPECT_EQ(OrvalenTest::databaseRows(game.playedDatabase(), "SELECT id_scenario, serialized IS NULL FROM progress"),
              std::vector<std::string>{"1|1"});
}

TEST(FlowWindowsPlay, AClickedLabourerIsHiredForHisWageWhichTheFarmMustHave)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("hire");
    PlaySteps steps{std::chrono::seconds(kFlowPlaySeconds)};
    Game::Guest* guest = nullptr;
    int wage = 0;
    int credit = 0;
    int cashBefore = 0;
    size_t workersBefore = 0;
    std::vector<std::string> seen;
    std::string wageText; ///< the texts as the game words them
    std::string money;
    std::string meals;
    const auto pointAtGuest = [&](PlayFrame& frame) {
        Pointer{frame.root}.moveTo(guest->getCharacter()->getSceneNode()->_getDerivedPosition() +
                                   Ogre::Vector3(0.0f, 0.9f, 0.0f));
        return true;
    };
    const auto clickGuest = [&](PlayFrame& frame) {
        if (frame.services()->getInterface()->getHoveredEntity() != guest)
            return pointAtGuest(frame) && false;
        Pointer{frame.root}.click();
        return true;
    };
    const auto window = [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        return std::string(ui.isWindowVisible("hire") ? "up" : "closed") + ", hire " +
               (buttonUsable(ui, "hire", Game::HireWidget::T_HIRE) ? "on" : "off") + ", " +
               guiText(ui, "hirework_txt4") + ", " + guiText(ui, "hirework_txt5");
    };
    steps.add("find a labourer", [&](PlayFrame& frame) {
        if (!playing(frame) || frame.farm()->getGuestManager()->getGuests().empty())
            return false;
        guest = frame.farm()->getGuestManager()->getGuests().front().get();
        wage = guest->getWage();
        credit = frame.farm()->getScenario().getCreditLimit();
        Game::ManagerViewMode& camera = *managerTool(frame)->getStrategyCamera();
        camera.setScrollingEnabled(false);
        camera.moveTo(Ogre::Vector2(guest->getCharacter()->getSceneNode()->_getDerivedPosition().x,
                                    guest->getCharacter()->getSceneNode()->_getDerivedPosition().z),
                      true);
        wageText = TextUtils::formatThousands(wage);
        money = TextUtils::translate("win/catalog/buy/disabled/money");
        meals = TextUtils::translate("win/hireworker/wage/mealnotincluded");
        // One short of the wage.
        frame.state()->setCash(wage - 1 - credit);
        return true;
    });
    steps.add("point", pointAtGuest);
    steps.add("click while short", clickGuest);
    steps.add("hire while short", [&](PlayFrame& frame) {
        workersBefore = frame.farm()->getWorkManager()->getWorkers().size();
        seen.push_back(window(frame));
        clickGui(frame, "btnt_hireyes");
        seen.push_back(window(frame) + ", " +
                       std::to_string(frame.farm()->getWorkManager()->getWorkers().size() - workersBefore) +
                       " hired");
        return true;
    });
    steps.add("not now", [&](PlayFrame& frame) {
        clickGui(frame, "btnt_hireno");
        seen.push_back(frame.services()->getInterface()->isWindowVisible("hire") ? "still up" : "closed");
        cashBefore = wage + 1000;
        frame.state()->setCash(cashBefore);
        return true;
    });
    steps.add("point again", pointAtGuest);
    steps.add("click", clickGuest);
    steps.add("hire", [&](PlayFrame& frame) {
        seen.push_back(window(frame));
        clickGui(frame, "btnt_hireyes");
        seen.push_back(std::string(frame.services()->getInterface()->isWindowVisible("hire") ? "up" : "closed") +
                       ", " + std::to_string(frame.farm()->getWorkManager()->getWorkers().size() - workersBefore) +
                       " hired, paid " + std::to_string(cashBefore - frame.state()->getCash()));
        frame.root.quit();
        return true;
    });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { steps.run(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "up, hire off, " + wageText + ", " + money,
                        "up, hire off, " + wageText + ", " + money + ", 0 hired",
                        "closed", "up, hire on, " + wageText + ", " + meals,
                        "closed, 1 hired, paid " + std::to_string(wage)}));
}

TEST(FlowWindowsPlay, TheEmptyCradleAsksForABabyAndYesPutsOneOnItsWay)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("baby");
    PlaySteps steps{std::chrono::seconds(kFlowPlaySeconds)};
    Game::Prop* cradle = nullptr;
    std::vector<std::string> seen;
    std::vector<std::string> expected; ///< the texts as the game words them
    const auto cradleHint = [&] {
        auto* empty = dynamic_cast<Game::PropCradleEmpty*>(cradle->getController());
        return empty ? empty->getText() : std::string("(no empty cradle)");
    };
    const auto point = [&](PlayFrame& frame) {
        Pointer{frame.root}.moveTo(cradle->getNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.2f, 0.0f));
        return true;
    };
    steps.add("find the cradle", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        cradle = frame.farm()->getPropManager()->findProp("cradle_empty");
        if (!cradle)
        {
            frame.root.quit();
            return false;
        }
        expected = {TextUtils::translate("hint/cradle/query"), "asked: " + TextUtils::translate("dialog/baby"),
                    "maternity " + std::to_string(Game::ScenarioState::MS_PREGNANT),
                    TextUtils::translate("hint/cradle/onway")};
        Game::ManagerViewMode& camera = *managerTool(frame)->getStrategyCamera();
        camera.setScrollingEnabled(false);
        const Ogre::Vector3 at = cradle->getNode()->_getDerivedPosition();
        camera.moveTo(Ogre::Vector2(at.x, at.z), true);
        seen.push_back(cradleHint());
        return true;
    });
    steps.add("point", point);
    steps.add("click", [&](PlayFrame& frame) {
        if (frame.services()->getInterface()->getHoveredEntity() != cradle->getActiveEntity())
            return point(frame) && false;
        Pointer{frame.root}.click();
        return true;
    });
    steps.add("yes", [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        seen.push_back(std::string(ui.isWindowVisible("dialog") ? "asked: " : "not asked: ") +
                       guiText(ui, "dlg_simple_txt"));
        clickGui(frame, "btnt_dlgyes");
        seen.push_back(std::string("maternity ") + std::to_string(frame.state()->getMaternityState()));
        seen.push_back(cradleHint());
        frame.root.quit();
        return true;
    });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { steps.run(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(cradle) << "the first story's farm has an empty cradle to ask at\n" << game.runLog();
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, expected);
}

/// The plan tool of the frame's interface while it is the active tool, else null.
Game::PlanTool* activePlanTool(PlayFrame& frame)
{
    Game::EnginePlayServices* services = frame.services();
    Game::Interface* ui = services ? services->getInterface() : nullptr;
    return ui && ui->getActiveToolType() == Game::TM_PLAN ? static_cast<Game::PlanTool*>(ui->getToolMode(Game::TM_PLAN))
                                                         : nullptr;
}

/** Two free tiles side by side in the plan tool's current area, both in the
    window and clear of its edges, the pair nearest the area's middle first.
    Empty when there are none. */
std::vector<Game::Tile*> freePairInView(const Game::PlanTool& tool, const Pointer& pointer)
{
    const std::vector<Game::Tile*>& tiles = tool.getCurrentArea()->getFieldSet()->getTiles();
    const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(tiles);
    const auto usable = [&](const Game::Tile* tile) {
        const Ogre::Vector2 at = pointer.pixel(tile->getNode()->_getDerivedPosition());
        const float margin = 0.1f * static_cast<float>(pointer.height());
        return !tile->getPlan() && at.x > margin && at.y > margin && at.x < static_cast<float>(pointer.width()) - margin &&
               at.y < static_cast<float>(pointer.height()) - margin;
    };
    std::vector<Game::Tile*> best;
    float nearest = std::numeric_limits<float>::max();
    for (Game::Tile* tile : tiles)
    {
        Game::Tile* next = tile->getNeighbour(0);
        if (!next || !usable(tile) || !usable(next))
            continue;
        const float distance = tile->getNode()->_getDerivedPosition().distance(middle);
        if (distance < nearest)
        {
            nearest = distance;
            best = {tile, next};
        }
    }
    return best;
}

/// The world point on the tile a little towards the other, so that a new plan's second tile is that one.
Ogre::Vector3 towards(const Game::Tile& tile, const Game::Tile& other)
{
    const Ogre::Vector3 at = tile.getNode()->_getDerivedPosition();
    return at + (other.getNode()->_getDerivedPosition() - at) * 0.2f;
}

/// The resize arrows' materials the engine holds: the plain one and the two clones the arrows make.
int resizeArrowMaterials()
{
    int count = 0;
    for (const auto& resource : Ogre::MaterialManager::getSingleton().getResourceIterator())
        if (resource.second->getName().compare(0, 16, "misc_resizearrow") == 0)
            ++count;
    return count;
}

TEST(PlanToolPlay, AFieldDrawnByDragIsPaidPutAndWorkedOnEscapeDropsADrawingAndRestartsLeakNothing)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("plantool");
    PlaySteps steps{std::chrono::seconds(kFlowPlaySeconds * 2)};
    const auto ui = [](PlayFrame& frame) -> Game::Interface& { return *frame.services()->getInterface(); };
    const auto sounds = []() -> Game::SoundManager& { return Game::PresentationHost::single().getSoundManager(); };

    // What the camera showed once it arrived at the first area.
    float eyeAboveArea = 0.0f;
    bool areaMiddleInView = false;
    // The field drawn, put and worked on.
    std::vector<Game::Tile*> tiles;
    bool fieldTabChose = false;
    bool previewed = false;
    bool drawing = false;
    int drawnTiles = 0;
    int cashBefore = 0;
    int cashAfter = 0;
    int price = 0;
    bool soundBefore = true;
    bool soundAfter = false;
    Game::TileContentPlan* put = nullptr; ///< gone with the farm at the restart
    int putType = -1;
    bool jobPosted = false;
    bool iconsShown = false;
    std::vector<std::string> missingProductIcons;
    bool worked = false;
    // The drawing dropped by Escape.
    int cashAtEscape = 0;
    int activeAfterEscape = -1;
    bool droppedFree = false;
    int cashAfterDrop = -1;
    // The restarts, each with the plan tool built.
    const Game::Farm* lastFarm = nullptr; ///< compared only
    std::vector<int> arrowMaterials;
    int restarts = 0;

    const auto enterPlanTool = [&](PlayFrame& frame) {
        if (!playing(frame) || frame.farm() == lastFarm)
            return false;
        keepStatusPanelAway(ui(frame));
        // The tool bar's plan button switches so, with the camera gliding.
        ui(frame).setToolMode(Game::TM_PLAN, 0, nullptr, nullptr);
        return true;
    };
    const auto arrived = [&](PlayFrame& frame) {
        Game::PlanTool* tool = activePlanTool(frame);
        return tool && tool->getCurrentArea() && tool->getNodeCamera()->getProgress() >= 1.0f;
    };
    steps.add("plan tool", enterPlanTool);
    steps.add("arrived", [&](PlayFrame& frame) {
        if (!arrived(frame))
            return false;
        Game::PlanTool& tool = *activePlanTool(frame);
        Pointer pointer{frame.root};
        const Ogre::Camera& camera = *frame.root.getViewport()->getCamera();
        const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(tool.getCurrentArea()->getFieldSet()->getTiles());
        eyeAboveArea = camera.getDerivedPosition().y - middle.y;
        const Ogre::Vector2 at = pointer.pixel(middle);
        areaMiddleInView = (camera.getViewMatrix() * middle).z < 0.0f && at.x >= 0.0f && at.y >= 0.0f &&
                           at.x < static_cast<float>(pointer.width()) && at.y < static_cast<float>(pointer.height());
        tiles = freePairInView(tool, pointer);
        if (tiles.empty())
            frame.root.quit();
        return true;
    });
    // A drawing that Escape drops: the tool goes, the land stays free and the cash whole.
    steps.add("field tab", [&](PlayFrame& frame) { return clickGui(frame, "btn2_field"); });
    // The pointer leaves the panel for the first tile; the tool previews once the interface sees it over the world.
    const auto hovered = [&](PlayFrame& frame) {
        Pointer{frame.root}.moveTo(towards(*tiles[0], *tiles[1]));
        return activePlanTool(frame)->getCandidate().getTiles() == tiles;
    };
    steps.add("aim", [&](PlayFrame& frame) {
        Game::PlanTool& tool = *activePlanTool(frame);
        fieldTabChose = tool.getPlanType() == Game::TC_FIELD;
        tool.setPlanType(Game::TC_FIELD);
        Pointer{frame.root}.moveTo(towards(*tiles[0], *tiles[1]));
        return true;
    });
    steps.add("hover", hovered);
    const auto pressAndDrag = [&](PlayFrame& frame) {
        frame.root.getInput().mousePressed(OIS::MouseEvent(nullptr, OIS::MouseState()), OIS::MB_Left);
        drawing = activePlanTool(frame)->getState() == Game::PlanTool::ST_DRAWING;
        Pointer{frame.root}.moveTo(tiles[1]->getNode()->_getDerivedPosition());
        return true;
    };
    steps.add("press", pressAndDrag);
    steps.add("escape", [&](PlayFrame& frame) {
        if (activePlanTool(frame)->getNewPlan().getSize() != 2)
            return false;
        cashAtEscape = frame.state()->getCash();
        Pointer{frame.root}.key(OIS::KC_ESCAPE);
        activeAfterEscape = ui(frame).getActiveToolType();
        frame.root.getInput().mouseReleased(OIS::MouseEvent(nullptr, OIS::MouseState()), OIS::MB_Left);
        droppedFree = !tiles[0]->getPlan() && !tiles[1]->getPlan();
        cashAfterDrop = frame.state()->getCash();
        return true;
    });
    // The same drawing let go: the field is put, paid for and built.
    steps.add("plan tool again", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        ui(frame).setToolMode(Game::TM_PLAN, 0, nullptr, nullptr);
        return true;
    });
    steps.add("field tab again", [&](PlayFrame& frame) { return arrived(frame) && clickGui(frame, "btn2_field"); });
    steps.add("aim again", [&](PlayFrame& frame) {
        previewed = activePlanTool(frame)->getPlanType() == Game::TC_FIELD;
        activePlanTool(frame)->setPlanType(Game::TC_FIELD);
        Pointer{frame.root}.moveTo(towards(*tiles[0], *tiles[1]));
        return true;
    });
    steps.add("hover again", hovered);
    steps.add("press again", pressAndDrag);
    steps.add("release", [&](PlayFrame& frame) {
        Game::PlanTool& tool = *activePlanTool(frame);
        drawnTiles = tool.getNewPlan().getSize();
        cashBefore = frame.state()->getCash();
        price = 2 * Game::PlanTileSet::getTilePrice(Game::TC_FIELD);
        soundBefore = sounds().isPlaying(Game::PlanTool::kPutSound);
        frame.root.getInput().mouseReleased(OIS::MouseEvent(nullptr, OIS::MouseState()), OIS::MB_Left);
        soundAfter = sounds().isPlaying(Game::PlanTool::kPutSound);
        cashAfter = frame.state()->getCash();
        put = tiles[0]->getPlan() == tiles[1]->getPlan() ? tiles[0]->getPlan() : nullptr;
        putType = put ? put->getType() : -1;
        jobPosted = put && put->getWorkplace() && put->getWorkplace()->getJob() &&
                    put->getWorkplace()->getJob()->getWorkType() == Game::W_BUILD_FIELD;
        iconsShown = put && std::all_of(tiles.begin(), tiles.end(), [](const Game::Tile* tile) {
                         Ogre::SceneNode* node = tile->getPlanIcon()->getNode();
                         return tile->getPlanIcon()->getKind() == Game::TC_FIELD && node->numAttachedObjects() > 0 &&
                                node->getAttachedObject(0)->getVisible();
                     });
        // Every plan with an item floats its product over it.
        for (Game::TileContentPlan* plan : frame.farm()->getTileContentManager()->getPlans())
        {
            const Game::TileContent* content = plan->getContent();
            if (content && content->hasProductIcon() && content->getProperties() &&
                content->getProperties()->getItem() && !tool.getProductIcons().find(plan))
                missingProductIcons.push_back(content->getProperties()->getItem()->name);
        }
        Pointer{frame.root}.key(OIS::KC_ESCAPE);
        return true;
    });
    // A worker sent to the build job, as the manager tool's order does; the farm runs fast meanwhile.
    steps.add("order", [&](PlayFrame& frame) {
        Game::ManagerTool* manager = managerTool(frame);
        if (!put)
            frame.root.quit();
        if (!put || !manager)
            return false;
        for (Game::Worker* worker : frame.farm()->getWorkManager()->getWorkers())
        {
            std::string reason;
            if (!worker->getTraits()->isChild() && put->getWorkplace()->getJob() &&
                frame.farm()->getWorkManager()->canWorkerDoJob(worker, put->getWorkplace()->getJob(), reason) &&
                manager->orderToWorkplace(worker, put->getWorkplace()))
            {
                frame.state()->setFastForward(true);
                return true;
            }
        }
        return false;
    });
    // The whole build takes its two dozen activities (the field's own tests see it to the end): the
    // first one done shows the worker at it.
    steps.add("at work", [&](PlayFrame& frame) {
        const Game::Job* job = put->getWorkplace()->getJob();
        if (!job || job->getProgress() <= 0.0f)
            return false;
        worked = job->getWorkType() == Game::W_BUILD_FIELD;
        frame.state()->setFastForward(false);
        return true;
    });
    // Play restarted twice with the plan tool built, and left with it active.
    const auto restart = [&](PlayFrame& frame) {
        arrowMaterials.push_back(resizeArrowMaterials());
        lastFarm = frame.farm();
        ui(frame).setExitRequest(Game::Interface::ER_RESTART);
        ++restarts;
        return true;
    };
    steps.add("restart", restart);
    for (const char* round : {"first", "second"})
    {
        steps.add(std::string("plan tool after the ") + round + " restart", enterPlanTool);
        steps.add(std::string("arrived after the ") + round + " restart", [&](PlayFrame& frame) {
            if (!arrived(frame))
                return false;
            return restarts < 2 ? restart(frame) : (arrowMaterials.push_back(resizeArrowMaterials()), true);
        });
    }
    steps.add("leave", [&](PlayFrame& frame) {
        frame.root.quit();
        return true;
    });
    EngineFrames frames([&](PlayFrame& frame) { steps.run(frame); });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { frames.hookOnto(frame); });

    EXPECT_EQ(result, 0);
    // The camera came to look down on the area, not along the ground from its field set's node.
    EXPECT_GT(eyeAboveArea, 5.0f);
    EXPECT_TRUE(areaMiddleInView) << "the area's middle shows in the window";
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_TRUE(fieldTabChose) << "the panel's field tab chooses the field";
    EXPECT_TRUE(previewed) << "and again after the tool was left";
    EXPECT_TRUE(drawing);
    EXPECT_EQ(drawnTiles, 2);
    EXPECT_TRUE(put) << "the field stands over both tiles";
    EXPECT_EQ(putType, Game::TC_FIELD);
    EXPECT_GT(price, 0);
    EXPECT_EQ(cashAfter, cashBefore - price);
    EXPECT_FALSE(soundBefore);
    EXPECT_TRUE(soundAfter) << "the put sound plays";
    EXPECT_TRUE(jobPosted) << "the build job is posted for the workers";
    EXPECT_TRUE(iconsShown) << "the new field's tiles show its plan icon";
    EXPECT_EQ(missingProductIcons, std::vector<std::string>{}) << "plans whose item floats no product";
    EXPECT_TRUE(worked) << "a worker is building the field";
    EXPECT_EQ(activeAfterEscape, Game::TM_MANAGER);
    EXPECT_TRUE(droppedFree) << "Escape dropped the drawing";
    EXPECT_EQ(cashAfterDrop, cashAtEscape);
    // The arrows' clones go with their tool: each restart made them again without a clash.
    ASSERT_EQ(arrowMaterials.size(), 3u);
    EXPECT_GT(arrowMaterials.front(), 0);
    EXPECT_EQ(arrowMaterials, std::vector<int>(3, arrowMaterials.front()));
    EXPECT_FALSE(OrvalenTest::contains(game.runLog(), "No product icon model")) << game.runLog();
}

} // namespace

// ---------------------------------------------------------------- The catalog and the house window, by input

/** The screen pixel at the middle of the element, found over a grid of the
    screen as a control finds the pointer over it; (-1, -1) when it is
    nowhere to be clicked. */
Ogre::Vector2 windowElementPixel(const Pointer& pointer, const VelGui::Element* element)
{
    const int kGrid = 200;
    Ogre::Vector2 sum = Ogre::Vector2::ZERO;
    int hits = 0;
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j)
        {
            const float u = static_cast<float>(i) / kGrid;
            const float v = static_cast<float>(j) / kGrid;
            float x = u;
            float y = v;
            element->getLayer()->screenToLayer(x, y);
            if (element->containsPoint(x, y))
            {
                sum += Ogre::Vector2(u, v);
                ++hits;
            }
        }
    if (hits == 0)
        return Ogre::Vector2(-1.0f, -1.0f);
    const Ogre::Vector2 at = sum / static_cast<float>(hits);
    return Ogre::Vector2(at.x * static_cast<float>(pointer.width() - 1), at.y * static_cast<float>(pointer.height() - 1));
}

VelGui::Element* windowElement(Game::Interface& ui, const std::string& window, const std::string& name)
{
    VelGui::Widget* widget = ui.findWidget(window);
    return widget ? widget->getRootElement()->findInLayer(name) : nullptr;
}

/// The element and every element above it are visible.
bool isWindowElementShown(Game::Interface& ui, const std::string& window, const std::string& name)
{
    const VelGui::Element* element = windowElement(ui, window, name);
    for (const VelGui::Element* at = element; at; at = at->getParent())
        if (!at->isVisible())
            return false;
    return element != nullptr;
}

std::string windowText(Game::Interface& ui, const std::string& window, const std::string& name)
{
    const auto* text = dynamic_cast<const VelGui::TextElement*>(windowElement(ui, window, name));
    return text ? text->getText() : "<no text " + name + ">";
}

/** Clicks the window's element of the name as the player would: the pointer
    over it, the left button pressed and let go. False when the element is
    not shown anywhere to be clicked. */
bool clickWindowElement(const Pointer& pointer, Game::Interface& ui, const std::string& window,
                        const std::string& name)
{
    const VelGui::Element* element = windowElement(ui, window, name);
    if (!element || !isWindowElementShown(ui, window, name))
        return false;
    const Ogre::Vector2 at = windowElementPixel(pointer, element);
    if (at.x < 0.0f)
        return false;
    pointer.root.getInput().mouseMoved(OIS::MouseEvent(nullptr, pointer.state(at)));
    pointer.click();
    return true;
}

/** Frames a window may take to play its opening: they pass quickly when the
    frames do, and the animation runs on the frames' time. */
const int kSettleFrames = 3000;

/// The window is open and its opening animation has played.
bool isWindowSettled(Game::Interface& ui, const std::string& window)
{
    const VelGui::Widget* widget = ui.findWidget(window);
    return widget && widget->isShown() && !VelGui::isElementAnimationPlaying(widget->getRootElement(), "a_show");
}

/// The slot 0..11 of the catalog's page that shows the item of the name, or -1.
int catalogSlotOf(const Game::CatalogWidget& catalog, const std::string& name)
{
    for (int slot = 0; slot < Game::CatalogWidget::kSlots; ++slot)
        if (const Game::ContentTypeInfo* item = catalog.getSlotItem(slot))
            if (item->name == name)
                return slot;
    return -1;
}

Ogre::Vector3 tileMiddle(const Game::Tile& tile)
{
    return tile.getNode()->_getDerivedPosition();
}

/// What the catalog showed and did for a field planned in the test.
struct FieldCatalogPlay
{
    bool opened = false;           ///< by the click on the field
    bool onTheField = false;       ///< the catalog's target is the field
    bool fieldTabOnly = false;     ///< the field's section tab shows, the corrals' does not
    const Game::ContentTypeInfo* chosen = nullptr; ///< compared only: gone with the farm
    int chosenHome = -1;
    std::string chosenName;                        ///< translated
    bool buyShown = false;
    std::string buyLabel;
    std::string plantLabel; ///< "win/catalog/plant" in the game's language
    std::string detailsName;
    int cashBefore = 0;
    int cashAfter = -1;
    const Game::ContentTypeInfo* crop = nullptr; ///< the field's after the click on "plant"
    bool closed = false;
};

TEST(CatalogPlay, AClickOnAFieldOpensTheCatalogOnItsCropsAndPlantingOneGivesTheFieldItsCropUnpaid)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("catalogfield");
    FieldCatalogPlay seen;
    Game::TileContent* field = nullptr;
    int step = 0;
    long next = 0;
    int tries = 0;
    const int kTries = 40;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool || frame.index < next)
            return;
        Pointer pointer{frame.root};
        Game::Interface& ui = *frame.services()->getInterface();
        auto* catalog = dynamic_cast<Game::CatalogWidget*>(ui.findWidget("catalog"));
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        const auto giveUp = [&]() {
            if (++tries > kTries)
                frame.root.quit();
        };
        switch (step)
        {
        case 0:
        {
            tool->getStrategyCamera()->setScrollingEnabled(false);
            keepStatusPanelAway(ui);
            frame.profile()->setRank(10);
            field = standingContent(*farm, Game::TC_FIELD, {{2, 1}, {1, 2}});
            if (!field || !catalog)
            {
                frame.root.quit();
                return;
            }
            const Ogre::Vector3 middle = tileMiddle(*field->getPlan()->getTiles().front());
            tool->getStrategyCamera()->moveTo(Ogre::Vector2(middle.x, middle.z), true);
            after(2, 1);
            break;
        }
        case 1:
            pointer.moveTo(tileMiddle(*field->getPlan()->getTiles()[static_cast<size_t>(tries) %
                                                                     field->getPlan()->getTiles().size()]));
            after(1, 2);
            break;
        case 2:
            if (tool->getHoveredWorkplace() != field->getPlan()->getWorkplace() || ui.getHoveredEntity())
            {
                giveUp();
                pointer.moveTo(tileMiddle(*field->getPlan()->getTiles()[static_cast<size_t>(tries) %
                                                                         field->getPlan()->getTiles().size()]));
                break;
            }
            pointer.click();
            after(1, 3);
            break;
        case 3:
        {
            if (!isWindowSettled(ui, "catalog"))
            {
                if (++tries > kSettleFrames)
                    frame.root.quit();
                break;
            }
            seen.opened = true;
            const Game::CatalogActivity* activity = catalog->getState().activity;
            seen.onTheField = activity && activity->getTarget() == field;
            seen.fieldTabOnly = isWindowElementShown(ui, "catalog", "btn2_catfld") &&
                                !isWindowElementShown(ui, "catalog", "btn2_catcorr");
            // The first crop the farm may buy.
            int slot = -1;
            for (int i = 0; i < Game::CatalogWidget::kSlots && slot < 0 && activity; ++i)
            {
                const Game::ContentTypeInfo* item = catalog->getSlotItem(i);
                if (item && !activity->isLockedByRank(item) && activity->canAfford(item, 1) &&
                    activity->canBuyHere(item, 1))
                    slot = i;
            }
            if (slot < 0 || !clickWindowElement(pointer, ui, "catalog", "cat_slot" + std::to_string(slot + 1)))
            {
                frame.root.quit();
                return;
            }
            after(1, 4);
            break;
        }
        case 4:
            seen.chosen = catalog->getState().item;
            if (seen.chosen)
            {
                seen.chosenHome = seen.chosen->home;
                seen.chosenName = TextUtils::translate("content/" + seen.chosen->name);
            }
            seen.buyShown = isWindowElementShown(ui, "catalog", "btnt_catbuy");
            seen.buyLabel = windowText(ui, "catalog", "btnt_catbuy_txt");
            seen.plantLabel = TextUtils::translate("win/catalog/plant");
            seen.detailsName = windowText(ui, "catalog", "catalog_txt1");
            seen.cashBefore = farm->getState()->getCash();
            if (!clickWindowElement(pointer, ui, "catalog", "btnt_catbuy"))
            {
                frame.root.quit();
                return;
            }
            seen.cashAfter = farm->getState()->getCash();
            seen.crop = field->getProperties() ? field->getProperties()->getItem() : nullptr;
            after(1, 5);
            break;
        case 5:
            seen.closed = !catalog->isShown();
            frame.root.quit();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(seen.opened) << "a click on the field opens the catalog";
    EXPECT_TRUE(seen.onTheField) << "on the field";
    EXPECT_TRUE(seen.fieldTabOnly) << "with the fields' section alone";
    ASSERT_NE(seen.chosen, nullptr) << "a click on a slot chooses its crop";
    EXPECT_EQ(seen.chosenHome, Game::TC_FIELD);
    EXPECT_EQ(seen.detailsName, seen.chosenName) << "the details name the crop";
    EXPECT_TRUE(seen.buyShown);
    EXPECT_EQ(seen.buyLabel, seen.plantLabel);
    EXPECT_EQ(seen.crop, seen.chosen) << "planting gives the field its crop";
    EXPECT_EQ(seen.cashAfter, seen.cashBefore) << "a field's crop is paid when it is sown, not in the catalog";
    EXPECT_TRUE(seen.closed) << "planting closes the catalog";
}

bool hasPlan(const Game::Farm& farm, const Game::TileContentPlan* plan)
{
    const auto& plans = farm.getTileContentManager()->getPlans();
    return std::find(plans.begin(), plans.end(), plan) != plans.end();
}

/// What the catalog showed and did for a corral: a cow, a bull, a second bull, then clearing it.
struct CorralCatalogPlay
{
    int openings = 0;                 ///< by clicks on the corral
    std::vector<int> animalsAfterBuy; ///< the corral's animals after each purchase
    std::vector<int> paid;            ///< the cash each purchase took
    std::vector<int> prices;
    bool cowInTheCorral = false;      ///< the bought cow's home is the corral
    bool secondBullBuyShown = true;
    bool secondBullReasonShown = false;
    std::string secondBullReason;
    std::string oneMaleReason; ///< in the game's language
    bool keptUntilAnswered = false;   ///< "clear" asked first: the corral stood until the answer
    bool asked = false;               ///< the question showed in the dialog window
    std::string question;
    bool removed = false;
    int refund = -1;                  ///< what the answer paid back
    int expectedRefund = 0;
};

TEST(CatalogPlay, ACowBoughtIntoACorralStandsInItASecondBullIsRefusedAndClearingAsksThenRefunds)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("catalogcorral");
    CorralCatalogPlay seen;
    Game::Corral* corral = nullptr;
    Game::TileContentPlan* plan = nullptr;
    const char* const wanted[] = {"cow_brown", "cow_bull", "cow_bull"};
    int round = 0;
    int cash = 0;
    int step = 0;
    long next = 0;
    int tries = 0;
    const int kTries = 60;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool || frame.index < next)
            return;
        Pointer pointer{frame.root};
        Game::Interface& ui = *frame.services()->getInterface();
        auto* catalog = dynamic_cast<Game::CatalogWidget*>(ui.findWidget("catalog"));
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        const auto giveUp = [&]() {
            if (++tries > kTries)
                frame.root.quit();
        };
        /* A ghost beside the herd once there is one (a click on the corral's
           ground then opens nothing: its herd's care keeps its choice), at a
           point of it in turn: an animal of the herd may stand in front of
           part of it. Else a tile of the corral in turn: the fence may stand
           in the way of one. */
        const auto aim = [&]() {
            const auto* ghosts = Game::GhostManager::single().findGhosts(plan);
            if (round > 0 && ghosts && !ghosts->empty())
            {
                // Across the ghost's body, in its radius.
                static const float kPoints[][3] = {{0.0f, 0.3f, 0.0f},   {0.5f, 0.3f, 0.0f},  {-0.5f, 0.3f, 0.0f},
                                                   {0.0f, 0.3f, 0.5f},   {0.0f, 0.3f, -0.5f}, {0.0f, 1.0f, 0.0f},
                                                   {0.6f, 1.0f, 0.6f},   {-0.6f, 1.0f, -0.6f}, {0.6f, 1.0f, -0.6f},
                                                   {-0.6f, 1.0f, 0.6f}};
                const size_t count = ghosts->size();
                const Game::Ghost& ghost = *(*ghosts)[static_cast<size_t>(tries) % count];
                const float* point = kPoints[(static_cast<size_t>(tries) / count) % std::size(kPoints)];
                const float radius = ghost.getRadius();
                pointer.moveTo(ghost.getPosition() + Ogre::Vector3(point[0], point[1], point[2]) * radius);
                return;
            }
            const std::vector<Game::Tile*>& tiles = plan->getTiles();
            const Ogre::Vector3 middle = tileMiddle(*tiles[static_cast<size_t>(tries / 3) % tiles.size()]);
            const float shift = 0.6f * static_cast<float>(tries % 3 - 1);
            pointer.moveTo(middle + Ogre::Vector3(shift, 0.0f, -shift));
        };
        switch (step)
        {
        case 0:
        {
            tool->getStrategyCamera()->setScrollingEnabled(false);
            keepStatusPanelAway(ui);
            frame.profile()->setRank(10);
            farm->getState()->setCash(100000);
            corral = standingCorral(*farm);
            if (!corral || !catalog)
            {
                frame.root.quit();
                return;
            }
            plan = corral->getPlan();
            const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(plan->getTiles());
            tool->getStrategyCamera()->moveTo(Ogre::Vector2(middle.x, middle.z), true);
            after(2, 1);
            break;
        }
        case 1:
            aim();
            after(1, 2);
            break;
        case 2:
        {
            Game::ActiveEntity* entity = ui.getHoveredEntity();
            const bool onGhost = entity && entity->getBindingId() == Game::AB_GHOST;
            if (tool->getHoveredWorkplace() != plan->getWorkplace() || (entity && !onGhost) || (round > 0 && !onGhost))
            {
                giveUp();
                aim();
                break;
            }
            pointer.click();
            after(1, 3);
            break;
        }
        case 3:
        {
            if (!isWindowSettled(ui, "catalog"))
            {
                if (++tries > kSettleFrames)
                    frame.root.quit();
                break;
            }
            const Game::CatalogActivity* activity = catalog->getState().activity;
            if (!activity || activity->getTarget() != corral)
            {
                frame.root.quit();
                return;
            }
            ++seen.openings;
            const int slot = catalogSlotOf(*catalog, wanted[round]);
            if (slot < 0 || !clickWindowElement(pointer, ui, "catalog", "cat_slot" + std::to_string(slot + 1)))
            {
                frame.root.quit();
                return;
            }
            after(1, 4);
            break;
        }
        case 4:
            if (round < 2)
            {
                cash = farm->getState()->getCash();
                if (!clickWindowElement(pointer, ui, "catalog", "btnt_catbuy"))
                {
                    frame.root.quit();
                    return;
                }
                seen.paid.push_back(cash - farm->getState()->getCash());
                seen.prices.push_back(catalog->getState().item ? catalog->getState().item->price : -1);
                seen.animalsAfterBuy.push_back(corral->getAnimalCount());
                if (round == 0)
                {
                    // It stands on the corral's tiles.
                    std::vector<Game::Animal*> herd;
                    corral->collectAnimals(herd, false);
                    std::string species;
                    const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(plan->getTiles());
                    float reach = 0.0f;
                    for (const Game::Tile* tile : plan->getTiles())
                        reach = std::max(reach, tileMiddle(*tile).distance(middle) * 1.5f + 1.5f);
                    seen.cowInTheCorral = herd.size() == 1 && corral->getSpeciesName(species) && species == "cow" &&
                                          Ogre::Vector2(herd[0]->getWorldPosition().x - middle.x,
                                                        herd[0]->getWorldPosition().z - middle.z)
                                                  .length() < reach;
                }
                // The herd stands still, so that the ghosts beside it stay where the pointer aims.
                std::vector<Game::Animal*> standing;
                corral->collectAnimals(standing, false);
                for (Game::Animal* animal : standing)
                    animal->lockMovement();
                ++round;
                after(2, 1);
                break;
            }
            // The second bull.
            seen.secondBullBuyShown = isWindowElementShown(ui, "catalog", "btnt_catbuy");
            seen.secondBullReasonShown = isWindowElementShown(ui, "catalog", "catalog_bdistxt2");
            seen.secondBullReason = windowText(ui, "catalog", "catalog_bdistxt2");
            seen.oneMaleReason = TextUtils::translate("win/catalog/buy/disabled/one_male");
            seen.expectedRefund = catalog->getState().activity->getPlanRefund() +
                                  catalog->getState().activity->getHomeRefund();
            cash = farm->getState()->getCash();
            if (!clickWindowElement(pointer, ui, "catalog", "btnt_catclr"))
            {
                frame.root.quit();
                return;
            }
            seen.keptUntilAnswered = hasPlan(*farm, plan);
            after(1, 5);
            break;
        case 5:
            if (!isWindowSettled(ui, "dialog"))
            {
                if (++tries > kSettleFrames)
                    frame.root.quit();
                break;
            }
            seen.asked = true;
            seen.question = windowText(ui, "dialog", "dlg_simple_txt");
            clickWindowElement(pointer, ui, "dialog", "btnt_dlgyes");
            seen.removed = !hasPlan(*farm, plan);
            seen.refund = farm->getState()->getCash() - cash;
            frame.root.quit();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seen.openings, 3) << "each click on the corral opens the catalog on it";
    ASSERT_EQ(seen.animalsAfterBuy.size(), 2u);
    EXPECT_EQ(seen.animalsAfterBuy[0], 1) << "the cow stands in the corral";
    EXPECT_TRUE(seen.cowInTheCorral);
    EXPECT_EQ(seen.animalsAfterBuy[1], 2) << "so does the first bull";
    EXPECT_EQ(seen.paid, seen.prices) << "each animal is paid at its price";
    EXPECT_FALSE(seen.secondBullBuyShown) << "a second bull cannot be bought";
    EXPECT_TRUE(seen.secondBullReasonShown);
    EXPECT_FALSE(seen.oneMaleReason.empty());
    EXPECT_EQ(seen.secondBullReason, seen.oneMaleReason);
    EXPECT_TRUE(seen.keptUntilAnswered) << "a corral with animals is cleared only once the player says yes";
    EXPECT_TRUE(seen.asked) << "the dialog asks";
    EXPECT_FALSE(seen.question.empty());
    EXPECT_TRUE(seen.removed);
    EXPECT_GT(seen.expectedRefund, 0);
    EXPECT_EQ(seen.refund, seen.expectedRefund) << "half the plan's price and half the herd's value come back";
}

/// What the house window showed and did, without the cash and with it.
struct HouseWindowPlay
{
    bool openedPoor = false;
    bool buyShownPoor = true;
    bool reasonShownPoor = false;
    std::string reasonPoor;
    std::string moneyReason; ///< in the game's language
    bool closedByItsButton = false;
    bool openedRich = false;
    bool buyShownRich = false;
    int price = 0;
    int paid = -1;
    bool upgrading = false;
    bool closedAfterBuying = false;
};

TEST(HouseWindowPlay, AClickOnTheHouseShowsWhyItCannotGrowWithoutTheCashAndUpgradesItWithTheCash)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("housewindow");
    HouseWindowPlay seen;
    int step = 0;
    long next = 0;
    int tries = 0;
    const int kTries = 40;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool || frame.index < next)
            return;
        Pointer pointer{frame.root};
        Game::Interface& ui = *frame.services()->getInterface();
        Game::Building* house = farm->getBuilding();
        VelGui::Widget* window = ui.findWidget("tool_manager_home");
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        const auto aim = [&]() {
            pointer.moveTo(house->getPosition() + Ogre::Vector3(0.0f, 2.0f + 0.1f * static_cast<float>(tries), 0.0f));
        };
        // Clicks the house once it is hovered; gives up after a while.
        const auto clickHouse = [&](int nextStep) {
            if (ui.getHoveredEntity() != house)
            {
                if (++tries > kTries)
                    frame.root.quit();
                aim();
                return;
            }
            pointer.click();
            after(1, nextStep);
        };
        switch (step)
        {
        case 0:
            if (!house || !window || house->isMaxLevel())
            {
                frame.root.quit();
                return;
            }
            tool->getStrategyCamera()->setScrollingEnabled(false);
            seen.price = Game::HomeActivity(farm).getUpgradePrice();
            farm->getState()->setCash(seen.price - 1);
            tool->getStrategyCamera()->moveTo(Ogre::Vector2(house->getPosition().x, house->getPosition().z), true);
            after(2, 1);
            break;
        case 1:
            aim();
            after(1, 2);
            break;
        case 2:
            clickHouse(3);
            break;
        case 3:
            if (!isWindowSettled(ui, "tool_manager_home"))
            {
                if (++tries > kSettleFrames)
                    frame.root.quit();
                break;
            }
            seen.openedPoor = true;
            seen.buyShownPoor = isWindowElementShown(ui, "tool_manager_home", "btnt_upgbuy");
            seen.reasonShownPoor = isWindowElementShown(ui, "tool_manager_home", "houseupg_distxt2");
            seen.reasonPoor = windowText(ui, "tool_manager_home", "houseupg_distxt2");
            seen.moneyReason = TextUtils::translate("win/houseupg/buy/disabled/money");
            clickWindowElement(pointer, ui, "tool_manager_home", "btnt_upgcls");
            after(1, 4);
            break;
        case 4:
            seen.closedByItsButton = !window->isShown();
            farm->getState()->setCash(seen.price + 1000);
            aim();
            after(1, 5);
            break;
        case 5:
            clickHouse(6);
            break;
        case 6:
        {
            if (!isWindowSettled(ui, "tool_manager_home"))
            {
                if (++tries > kSettleFrames)
                    frame.root.quit();
                break;
            }
            seen.openedRich = true;
            seen.buyShownRich = isWindowElementShown(ui, "tool_manager_home", "btnt_upgbuy");
            const int cash = farm->getState()->getCash();
            clickWindowElement(pointer, ui, "tool_manager_home", "btnt_upgbuy");
            seen.paid = cash - farm->getState()->getCash();
            const Game::Workplace* site = house->getWorkplace();
            seen.upgrading = house->isUpgrading() || (site && site->getJob());
            after(1, 7);
            break;
        }
        case 7:
            seen.closedAfterBuying = !window->isShown();
            frame.root.quit();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(seen.openedPoor) << "a click on the house opens its window";
    EXPECT_FALSE(seen.buyShownPoor) << "without the cash the house cannot be bought up";
    EXPECT_TRUE(seen.reasonShownPoor);
    EXPECT_FALSE(seen.moneyReason.empty());
    EXPECT_EQ(seen.reasonPoor, seen.moneyReason);
    EXPECT_TRUE(seen.closedByItsButton);
    EXPECT_TRUE(seen.openedRich);
    EXPECT_TRUE(seen.buyShownRich);
    EXPECT_GT(seen.price, 0);
    EXPECT_EQ(seen.paid, seen.price) << "the upgrade is paid at its price";
    EXPECT_TRUE(seen.upgrading) << "and the house starts to grow";
    EXPECT_TRUE(seen.closedAfterBuying);
}

/// What the status panel's goals and finance buttons opened.
struct ManagerInfoPlay
{
    bool goalsOpened = false;
    int goals = 0;              ///< the scenario's goals as the window lists them
    int rowsRight = 0;          ///< each in the row of its kind, with its title and kind
    bool financeOpened = false;
    bool goalsClosedByFinance = false; ///< one info window at a time
    std::string cashShown;
    std::string cashExpected;
    bool financeClosedAgain = false;
};

TEST(ManagerInfoPlay, TheStatusPanelsButtonsOpenTheGoalsInTheirRowsAndTheFinancesOneWindowAtATime)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("managerinfo");
    ManagerInfoPlay seen;
    int step = 0;
    long next = 0;
    int tries = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::ManagerTool* tool = managerTool(frame);
        if (!farm || !tool || frame.index < next)
            return;
        Pointer pointer{frame.root};
        Game::Interface& ui = *frame.services()->getInterface();
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        // Waits for the window to settle; gives up after a while.
        const auto settled = [&](const char* window) {
            if (isWindowSettled(ui, window))
                return true;
            if (++tries > kSettleFrames)
                frame.root.quit();
            return false;
        };
        switch (step)
        {
        case 0:
            if (!settled("status"))
                break;
            if (!clickWindowElement(pointer, ui, "status", "btn2_goals"))
            {
                frame.root.quit();
                return;
            }
            after(1, 1);
            break;
        case 1:
        {
            if (!settled("tool_manager_goals"))
                break;
            seen.goalsOpened = true;
            Game::GoalsActivity goals(farm->getState());
            std::vector<Game::ScenarioGoal*> listed;
            goals.listGoals(listed);
            seen.goals = static_cast<int>(listed.size());
            for (const Game::ScenarioGoal* goal : listed)
            {
                const std::string row =
                    "con_goal" + std::to_string(Game::GoalsActivity::getGoalRow(goal->getDefinition()->kind) + 1);
                if (windowText(ui, "tool_manager_goals", row + "_txt1") ==
                        goals.getGoalTitleText(goal->getDefinition()) &&
                    windowText(ui, "tool_manager_goals", row + "_txt3") == goals.getGoalKindText(goal))
                    ++seen.rowsRight;
            }
            clickWindowElement(pointer, ui, "status", "btn_indmoney");
            after(1, 2);
            break;
        }
        case 2:
            if (!settled("tool_manager_finance"))
                break;
            seen.financeOpened = true;
            seen.goalsClosedByFinance = !ui.findWidget("tool_manager_goals")->isShown();
            seen.cashShown = windowText(ui, "tool_manager_finance", "con_fininfo_val1");
            seen.cashExpected = Game::FinanceActivity(farm).getCashText();
            clickWindowElement(pointer, ui, "status", "btn_indmoney");
            after(1, 3);
            break;
        case 3:
            seen.financeClosedAgain = !ui.findWidget("tool_manager_finance")->isShown();
            frame.root.quit();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(seen.goalsOpened) << "the status panel's goals button opens the goals";
    EXPECT_GT(seen.goals, 0);
    EXPECT_EQ(seen.rowsRight, seen.goals) << "each goal stands in the row of its kind";
    EXPECT_TRUE(seen.financeOpened) << "its money button opens the finances";
    EXPECT_TRUE(seen.goalsClosedByFinance);
    EXPECT_FALSE(seen.cashExpected.empty());
    EXPECT_EQ(seen.cashShown, seen.cashExpected);
    EXPECT_TRUE(seen.financeClosedAgain) << "a second click closes the finances";
}

// The kitchen and its cooking window, played through the input service.

TEST(CookingPlay, TheKitchenOpensTheWindowWhereTwoPortionsAreBoughtAndAStopAskedForStopsTheMeal)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("cooking");
    PlaySteps steps{std::chrono::seconds(kFlowPlaySeconds)};
    Game::Kitchen* kitchen = nullptr;
    int cashBefore = 0;
    int probe = 0; ///< the next point tried over the house for the kitchen
    std::vector<std::string> seen;
    std::vector<std::string> expected; ///< the texts as the game words them
    const auto cookingWindow = [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        return std::string(ui.isWindowVisible("cooking") ? "up: " : "closed: ") + guiText(ui, "cooking_txt1");
    };
    // Points over the kitchen's part of the house are tried until the pointer finds the kitchen, not the house.
    const auto pointAtKitchen = [&](PlayFrame& frame) {
        if (frame.services()->getInterface()->getHoveredEntity() == kitchen)
            return true;
        const std::vector<Ogre::SceneNode*>& nodes = frame.farm()->getBuilding()->getPart(1)->getPickNodes();
        if (nodes.empty())
            return false;
        const int side = 5;
        const int at = probe++;
        const Ogre::AxisAlignedBox& box = nodes[static_cast<size_t>(at / (side * side * side)) % nodes.size()]->_getWorldAABB();
        const int cell = at % (side * side * side);
        const Ogre::Vector3 share((0.5f + static_cast<float>(cell % side)) / side,
                                  (0.5f + static_cast<float>(cell / side % side)) / side,
                                  (0.5f + static_cast<float>(cell / (side * side))) / side);
        Pointer{frame.root}.moveTo(box.getMinimum() + share * box.getSize());
        return false;
    };
    steps.add("cooking time", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        kitchen = frame.farm()->getKitchen();
        if (!kitchen)
        {
            frame.root.quit();
            return false;
        }
        Game::Interface& ui = *frame.services()->getInterface();
        keepStatusPanelAway(ui);
        Game::ManagerViewMode& camera = *managerTool(frame)->getStrategyCamera();
        camera.setScrollingEnabled(false);
        const Ogre::Vector3 house = frame.farm()->getBuilding()->getPosition();
        camera.moveTo(Ogre::Vector2(house.x, house.z), true);
        frame.state()->setDayPhase(2);
        frame.state()->setCash(1000);
        const std::string idle = TextUtils::translate("win/cooking/progress/idle");
        const std::string preparing = TextUtils::translate("win/cooking/progress/preparing");
        expected = {"up: " + idle,
                    "chose bread, 2 portions, 2 x 4 = 8",
                    "closed: " + idle + ", preparing bread for 2, paid 8",
                    "indicator preparing interface_icon_bread",
                    "up: " + preparing,
                    "asked: " + TextUtils::translate("win/cooking/canceldialog"),
                    "closed: " + preparing + ", kitchen ready, no meal", "indicator gone"};
        return kitchen->getState() == Game::Kitchen::KS_READY && kitchen->getDinersLeft() >= 2;
    });
    steps.add("point at the kitchen", pointAtKitchen);
    steps.add("click the kitchen", [&](PlayFrame& frame) {
        if (!pointAtKitchen(frame))
            return false;
        Pointer{frame.root}.click();
        return true;
    });
    steps.add("choose bread", [&](PlayFrame& frame) {
        seen.push_back(cookingWindow(frame));
        return clickGui(frame, "cook_slot1");
    });
    steps.add("two portions", [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        auto* activity = ui.getWidget("cooking")->getActivitySecure<Game::CookingActivity>();
        if (activity->getPortions() > 2)
        {
            clickGui(frame, "btn_portrem");
            return false;
        }
        seen.push_back("chose " + (activity->isRecipeSelected() ? activity->getSelectedRecipe()->name : "nothing") +
                       ", " + guiText(ui, "cooking_val2") + " portions, " + guiText(ui, "cooking_val3"));
        return true;
    });
    steps.add("cook", [&](PlayFrame& frame) {
        cashBefore = frame.state()->getCash();
        clickGui(frame, "btnt_cokbuy");
        seen.push_back(cookingWindow(frame) + ", " + (kitchen->getState() == Game::Kitchen::KS_PREPARING ? "preparing " : "not preparing ") +
                       (kitchen->getFood() ? kitchen->getFood()->name : "nothing") + " for " +
                       std::to_string(kitchen->getPortions()) + ", paid " +
                       std::to_string(cashBefore - frame.state()->getCash()));
        return true;
    });
    steps.add("the indicator", [&](PlayFrame& frame) {
        // The manager tool's kitchen indicator shows the meal and, after a loop of its button, what the kitchen does.
        Game::Interface& ui = *frame.services()->getInterface();
        const VelGui::Element* indicator = findGuiElement(ui, "ind_cook");
        const std::string phase = guiText(ui, "btn_indcook_txt1");
        if (!indicator || !indicator->isVisible() || phase.empty())
            return false;
        const bool preparing = phase == TextUtils::translate("win/cooking/progress/nocooks") ||
                               phase == TextUtils::translate("win/cooking/progress/preparing/short");
        seen.push_back(std::string("indicator ") + (preparing ? "preparing " : "says " + phase + " ") +
                       dynamic_cast<VelGui::PictureElement*>(findGuiElement(ui, "btn_indcook_food"))->getPicture());
        return true;
    });
    steps.add("point at the kitchen again", pointAtKitchen);
    steps.add("click the kitchen again", [&](PlayFrame& frame) {
        if (!pointAtKitchen(frame))
            return false;
        Pointer{frame.root}.click();
        return true;
    });
    steps.add("stop", [&](PlayFrame& frame) {
        seen.push_back(cookingWindow(frame));
        return clickGui(frame, "btnt_cokcan");
    });
    steps.add("yes", [&](PlayFrame& frame) {
        Game::Interface& ui = *frame.services()->getInterface();
        seen.push_back(std::string(ui.isWindowVisible("dialog") ? "asked: " : "not asked: ") +
                       guiText(ui, "dlg_simple_txt"));
        clickGui(frame, "btnt_dlgyes");
        seen.push_back(cookingWindow(frame) + ", kitchen " +
                       (kitchen->getState() == Game::Kitchen::KS_READY ? "ready" : "not ready") + ", " +
                       (kitchen->getFood() ? "a meal" : "no meal"));
        return true;
    });
    steps.add("the indicator goes", [&](PlayFrame& frame) {
        const VelGui::Element* indicator = findGuiElement(*frame.services()->getInterface(), "ind_cook");
        if (indicator && indicator->isVisible())
            return false;
        seen.push_back("indicator gone");
        frame.root.quit();
        return true;
    });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { steps.run(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(kitchen) << "the first story's farm has a kitchen\n" << game.runLog();
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen, expected);
}

TEST(CookingPlay, TheGameClosedWhileTheCookingWindowIsOpenEndsCleanly)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("cookingclose");
    bool asked = false;
    bool closed = false;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        if (closed || (!asked && !playing(frame)))
            return;
        Game::Interface& ui = *frame.services()->getInterface();
        if (!asked)
        {
            frame.state()->setDayPhase(2);
            ui.getUIActivityFactory()->openCooking();
            asked = true;
            return;
        }
        if (!ui.isWindowVisible("cooking"))
        {
            frame.root.quit();
            return;
        }
        // The window's view-model reads the farm until it goes: the farm must outlast it.
        display.close(static_cast<Window>(frame.root.getWindowHandle()));
        closed = true;
    });
    EXPECT_TRUE(closed) << "the cooking window never opened\n" << game.runLog();
    EXPECT_EQ(result, 0);
}

/// What the prop play below saw at each step.
struct PropPlay
{
    Game::Prop* firstBucket = nullptr;
    bool firstTaken = false;        ///< the click on the well's bucket gave the prop tool the bucket
    std::string panelName;          ///< what the prop tool's panel named the bucket in hand
    std::string bucketName;         ///< the bucket's name in the game's language
    bool panelClosed = false;       ///< the panel went with the tool
    bool placeHinted = false;       ///< the free place said where to put it
    bool firstPut = false;          ///< on the free place, the manager tool back
    bool restocked = false;         ///< the well hung a new bucket
    Game::Prop* secondBucket = nullptr;
    bool groundReturned = false;    ///< a click off the places hung it back on the well
    bool f12Ignored = false;        ///< F12 left the prop tool as it was
    Game::Prop* thirdBucket = nullptr;
    bool seasonChanged = false;
    bool backOnWell = false;        ///< the season's start brought the manager tool and the bucket home
    bool heldBucketKept = false;    ///< no bucket was lost or made by the season's start
};

TEST(PropToolPlay, TheWellsBucketGoesToAParkOrBackAndTheSeasonsStartReturnsTheOneInHand)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("proptool");
    PlaySteps steps{std::chrono::seconds(kFlowPlaySeconds)};
    PropPlay seen;
    Game::Prop* well = nullptr;
    Game::PropPlace* freePlace = nullptr;
    int startSeason = -1;
    size_t bucketsInHand = 0;

    const auto wellOf = [&](PlayFrame&) { return dynamic_cast<Game::PropWell*>(well->getController()); };
    const auto interfaceOf = [](PlayFrame& frame) -> Game::Interface& { return *frame.services()->getInterface(); };
    const auto propTool = [&](PlayFrame& frame) {
        return static_cast<Game::PropTool*>(interfaceOf(frame).getToolMode(Game::TM_PROP));
    };
    const auto buckets = [](PlayFrame& frame) {
        std::list<Game::Prop*> found;
        frame.farm()->getPropManager()->findPropsOfType("bucket", found);
        return found.size();
    };
    const auto lookAt = [](Game::ManagerViewMode& camera, const Ogre::Vector3& at) {
        camera.moveTo(Ogre::Vector2(at.x, at.z), true);
    };
    // The pointer over the bucket on the well's rim until the well is hovered, then a click.
    const auto clickBucket = [&](PlayFrame& frame) {
        Game::Prop* bucket = wellOf(frame)->getStackedBucket();
        if (!bucket)
            return false;
        Pointer{frame.root}.moveTo(bucket->getNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.2f, 0.0f));
        if (interfaceOf(frame).getHoveredEntity() != well->getActiveEntity())
            return false;
        Pointer{frame.root}.click();
        return true;
    };
    const auto toWell = [&](PlayFrame& frame) {
        Game::ManagerTool* manager = managerTool(frame);
        if (!manager)
            return false;
        lookAt(*manager->getStrategyCamera(), well->getNode()->_getDerivedPosition());
        return true;
    };

    steps.add("a park beside the well", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        Game::Farm& farm = *frame.farm();
        well = farm.getPropManager()->findProp("well");
        Game::TileContent* park = standingContent(farm, Game::TC_PARK, {{1, 1}}, "park_bench");
        for (Game::PropPlace* place : farm.getPropManager()->getPropPlaces())
            if (place->getPlaceType() == Game::PPT_PARK && !place->getPlacedProp())
                freePlace = place;
        if (!well || !park || !freePlace || !wellOf(frame)->getStackedBucket())
        {
            frame.root.quit();
            return false;
        }
        keepStatusPanelAway(interfaceOf(frame));
        managerTool(frame)->getStrategyCamera()->setScrollingEnabled(false);
        startSeason = frame.state()->getSeason();
        return toWell(frame);
    });
    steps.add("click the well's bucket", [&](PlayFrame& frame) {
        seen.firstBucket = wellOf(frame)->getStackedBucket();
        return clickBucket(frame);
    });
    steps.add("to the park", [&](PlayFrame& frame) {
        seen.firstTaken = interfaceOf(frame).getActiveToolType() == Game::TM_PROP &&
                          propTool(frame)->getGrabbedProp() == seen.firstBucket;
        if (!seen.firstTaken)
        {
            frame.root.quit();
            return false;
        }
        if (interfaceOf(frame).isWindowVisible(Game::PropTool::kPanel))
            seen.panelName = guiText(interfaceOf(frame), "prop_name_txt");
        seen.bucketName = TextUtils::translate("prop/bucket");
        propTool(frame)->getCameraMode()->setScrollingEnabled(false);
        lookAt(*propTool(frame)->getCameraMode(), freePlace->getNode()->_getDerivedPosition());
        return true;
    });
    steps.add("click the free place", [&](PlayFrame& frame) {
        Pointer{frame.root}.moveTo(freePlace->getNode()->_getDerivedPosition());
        if (interfaceOf(frame).getHoveredEntity() != freePlace)
            return false;
        seen.placeHinted = propTool(frame)->getPlaceHint().getText() == TextUtils::translate("hint/placeit");
        Pointer{frame.root}.click();
        seen.firstPut = interfaceOf(frame).getActiveToolType() == Game::TM_MANAGER &&
                        seen.firstBucket->getPlace() == freePlace;
        Game::Prop* hung = wellOf(frame)->getStackedBucket();
        seen.restocked = hung && hung != seen.firstBucket;
        seen.panelClosed = !interfaceOf(frame).isWindowVisible(Game::PropTool::kPanel);
        return toWell(frame);
    });
    steps.add("click the new bucket", [&](PlayFrame& frame) {
        seen.secondBucket = wellOf(frame)->getStackedBucket();
        return clickBucket(frame);
    });
    steps.add("click the ground", [&](PlayFrame& frame) {
        if (interfaceOf(frame).getActiveToolType() != Game::TM_PROP)
        {
            frame.root.quit();
            return false;
        }
        // Off the well and the places: a step aside on the terrain.
        const Ogre::Vector3 at = well->getNode()->_getDerivedPosition();
        Pointer{frame.root}.moveTo(frame.farm()->getTerrain()->getTerrainPoint(Ogre::Vector2(at.x + 4.0f, at.z + 4.0f)));
        if (interfaceOf(frame).getHoveredEntity())
            return false;
        Pointer{frame.root}.click();
        seen.groundReturned = interfaceOf(frame).getActiveToolType() == Game::TM_MANAGER &&
                              wellOf(frame)->getStackedBucket() == seen.secondBucket &&
                              !seen.secondBucket->getPlace();
        return toWell(frame);
    });
    steps.add("take it once more", [&](PlayFrame& frame) {
        seen.thirdBucket = wellOf(frame)->getStackedBucket();
        return clickBucket(frame);
    });
    steps.add("F12, then the season's end", [&](PlayFrame& frame) {
        if (interfaceOf(frame).getActiveToolType() != Game::TM_PROP)
        {
            frame.root.quit();
            return false;
        }
        Pointer{frame.root}.key(OIS::KC_F12);
        seen.f12Ignored = interfaceOf(frame).getActiveToolType() == Game::TM_PROP &&
                          propTool(frame)->getGrabbedProp() == seen.thirdBucket;
        bucketsInHand = buckets(frame);
        // The season ends as the time panel's skip ends it; the next one starts behind the fade.
        frame.state()->skipSeason();
        return true;
    });
    steps.add("the next season", [&](PlayFrame& frame) {
        if (frame.state()->getSeason() == startSeason || interfaceOf(frame).getActiveToolType() != Game::TM_MANAGER)
            return false;
        seen.seasonChanged = true;
        seen.backOnWell = wellOf(frame)->getStackedBucket() == seen.thirdBucket && !seen.thirdBucket->getPlace() &&
                          !propTool(frame)->getGrabbedProp();
        // The bucket on the park's place goes with the season; the one in hand is not lost.
        seen.heldBucketKept = buckets(frame) == bucketsInHand - 1;
        frame.root.quit();
        return true;
    });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { steps.run(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(well && freePlace) << "the first story's farm has a well, and a park beside it a free place\n"
                                   << game.runLog();
    EXPECT_TRUE(seen.firstTaken) << "a click on the well's bucket takes the prop tool";
    EXPECT_FALSE(seen.bucketName.empty());
    EXPECT_EQ(seen.panelName, seen.bucketName) << "the panel names the prop in hand";
    EXPECT_TRUE(seen.panelClosed);
    EXPECT_TRUE(seen.placeHinted);
    EXPECT_TRUE(seen.firstPut) << "a click on a free place puts it there";
    EXPECT_TRUE(seen.restocked) << "the well hangs a new bucket";
    EXPECT_TRUE(seen.groundReturned) << "a click on the ground hangs it back on the well";
    EXPECT_TRUE(seen.f12Ignored) << "F12 does nothing in the prop tool";
    EXPECT_TRUE(seen.seasonChanged);
    EXPECT_TRUE(seen.backOnWell) << "the season's start returns the bucket in hand to the well";
    EXPECT_TRUE(seen.heldBucketKept);
    EXPECT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
}

// ---------------------------------------------------------------- The animal mover, by input

/** Clicks the cow in the manager tool and hands the selected cow to the
    animal mover, as the animal panel's move button does; one frame a step. */
struct CowIntoMover
{
    int stage = 0;
    int tries = 0;
    bool failed = false;

    /// True once the mover is active; failed after too many aims.
    bool step(PlayFrame& frame, Game::Animal* cow)
    {
        Game::ManagerTool* tool = managerTool(frame);
        Game::Interface& ui = *frame.services()->getInterface();
        Pointer pointer{frame.root};
        if (!tool || ui.isModalWindowOpen())
            return false;
        switch (stage)
        {
        case 0:
            tool->getStrategyCamera()->setScrollingEnabled(false);
            tool->getStrategyCamera()->moveTo(cow->getPosition(), true);
            stage = 1;
            return false;
        case 1:
            pointer.moveTo(middleOf(*cow));
            stage = 2;
            return false;
        default:
            if (ui.getHoveredEntity() != cow->getActiveEntity() || tool->getSelectedAnimal() == cow)
            {
                failed = ++tries > 60;
                pointer.moveTo(middleOf(*cow));
                // A cow selected before this click is clicked no more: its window would open.
                if (tool->getSelectedAnimal() == cow)
                    tool->deselectAnimal();
                return false;
            }
            pointer.click();
            if (tool->getSelectedAnimal() != cow)
                return false;
            tool->startMovingSelectedAnimal();
            return ui.getActiveToolType() == Game::TM_ANIMAL_MOVER;
        }
    }
};

Game::AnimalMoverTool* moverTool(PlayFrame& frame)
{
    Game::EnginePlayServices* services = frame.services();
    Game::Interface* ui = services ? services->getInterface() : nullptr;
    return ui && ui->getActiveToolType() == Game::TM_ANIMAL_MOVER
               ? static_cast<Game::AnimalMoverTool*>(ui->getToolMode(Game::TM_ANIMAL_MOVER))
               : nullptr;
}

/// The animals with traits (those the player keeps and the farm saves) of every yard.
int keptAnimals()
{
    int count = 0;
    for (const auto& yard : Game::AnimalYardManager::single().getYards())
    {
        std::vector<Game::Animal*> animals;
        yard->collectAnimals(animals, true);
        count += static_cast<int>(animals.size());
    }
    return count;
}

/// Whether the world point shows inside the window.
bool onScreen(const Pointer& pointer, const Ogre::Vector3& world)
{
    const Ogre::Vector2 at = pointer.pixel(world);
    return at.x > 20.0f && at.y > 20.0f && at.x < static_cast<float>(pointer.width() - 20) &&
           at.y < static_cast<float>(pointer.height() - 120);
}

/** Once the mover's camera has arrived, the test looks down at the point
    from above and behind: the field sets' nodes it glides to do not frame
    the field sets yet. True once looked at. */
bool lookDownAt(PlayFrame& frame, Game::AnimalMoverTool* mover, const Ogre::Vector3& point, float distance)
{
    if (mover->getNodeCamera()->getProgress() < 1.0f)
        return false;
    Game::View& view = *frame.services()->getView();
    const Ogre::Vector3 eye = point + Ogre::Vector3(0.0f, 1.1f, 0.9f) * std::max(distance, 12.0f);
    const Ogre::Vector3 back = (eye - point).normalisedCopy();
    const Ogre::Vector3 right = Ogre::Vector3::UNIT_Y.crossProduct(back).normalisedCopy();
    const Ogre::Vector3 up = back.crossProduct(right);
    const Ogre::Quaternion node = view.getCameraNode()->getOrientation();
    view.setCameraOrientation(node.Inverse() * Ogre::Quaternion(right, up, back));
    view.setNodePosition(eye - node * view.getCameraRelativePosition());
    return true;
}

/// What the mover did with two cows lifted out of one corral and put into another.
struct MoverDropPlay
{
    Game::Animal* held = nullptr;     ///< the cow handed over by the manager tool
    int heldAfterClick = 0;           ///< after the second cow was clicked in the mover
    bool firstInTarget = false;       ///< the first dropped stands in the target corral
    int heldAfterFirstDrop = -1;
    int toolAfterFirstDrop = -1;
    bool secondInTarget = false;
    int toolAfterLastDrop = -1;
    bool walked = false;              ///< the first moved off its drop point inside the target
};

TEST(MoverPlay, TwoCowsLiftedOneDroppedIntoACorralWithRoomWalksThereAndTheLastDropGoesBackToTheManagerTool)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("moverdrop");
    // Frames of a fixed time, so that the herd's choices come out the same at every run.
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 4000, 0.05f);
    game.writeReplay("drop", replay);
    MoverDropPlay seen;
    Game::Corral* from = nullptr;
    Game::Corral* into = nullptr;
    Game::Animal* cows[2] = {nullptr, nullptr};
    CowIntoMover enter;
    Ogre::Vector2 dropped = Ogre::Vector2::ZERO;
    int step = 0;
    long next = 0;
    int tries = 0;
    const int result = game.run("quick profiles.db drop", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::EnginePlayServices* services = frame.services();
        if (!farm || !services || !services->getInterface() || frame.index < next)
            return;
        Game::Interface& ui = *services->getInterface();
        Pointer pointer{frame.root};
        Game::AnimalMoverTool* mover = moverTool(frame);
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        const auto giveUp = [&](int most) {
            if (++tries > most)
                frame.root.quit();
        };
        // A free point of the target's yard, on screen (else the next field set is looked at).
        const auto aimIntoTarget = [&](Game::Animal* cow) {
            Ogre::Vector2 free;
            if (!Game::Animal::findFreePosition(cow->getRadius() * 1.5f, &free, into->getAnimalYard(), false))
                return false;
            const Ogre::Vector3 world(free.x, into->getHeight(), free.y);
            if (!onScreen(pointer, world))
                return false;
            pointer.moveTo(world);
            return true;
        };
        switch (step)
        {
        case 0:
            keepStatusPanelAway(ui);
            from = standingCorral(*farm);
            into = standingCorral(*farm);
            if (!from || !into)
            {
                frame.root.quit();
                return;
            }
            for (Game::Animal*& cow : cows)
            {
                cow = Game::AnimalFactory::single().createAnimalOfSpecies(&ui, from->getPlan(), "cow_brown");
                if (!cow)
                {
                    frame.root.quit();
                    return;
                }
                cow->lockMovement();
            }
            after(1, 1);
            break;
        case 1:
            if (enter.failed)
                frame.root.quit();
            if (!enter.step(frame, cows[0]))
                break;
            seen.held = moverTool(frame)->getHeldAnimals().empty() ? nullptr : moverTool(frame)->getHeldAnimals()[0];
            after(1, 2);
            break;
        case 2:
        {
            // Both corrals in sight once the mover's camera has glided to the nearest field set.
            const Ogre::Vector3 a = Game::TileContentPlan::getTilesCenter(from->getPlan()->getTiles());
            const Ogre::Vector3 b = Game::TileContentPlan::getTilesCenter(into->getPlan()->getTiles());
            if (!mover || !lookDownAt(frame, mover, (a + b) * 0.5f, a.distance(b) + 8.0f))
            {
                giveUp(3000);
                break;
            }
            after(1, 21);
            break;
        }
        case 21:
            pointer.moveTo(middleOf(*cows[1]));
            after(1, 3);
            break;
        case 3:
            if (ui.getHoveredEntity() != cows[1]->getActiveEntity())
            {
                giveUp(60);
                pointer.moveTo(middleOf(*cows[1]));
                break;
            }
            pointer.click();
            seen.heldAfterClick = mover->getHeldAnimalCount();
            for (Game::Animal* cow : cows)
                cow->unlockMovement();
            after(1, 4);
            break;
        case 4:
        case 6:
            if (!mover || !aimIntoTarget(cows[step == 4 ? 0 : 1]))
            {
                giveUp(600);
                break;
            }
            after(1, step + 1);
            break;
        case 5:
        case 7:
        {
            Game::Animal* cow = cows[step == 5 ? 0 : 1];
            // Over another animal the click would take that one.
            if (ui.getHoveredEntity())
            {
                after(1, step - 1);
                break;
            }
            pointer.click();
            const bool inTarget = cow->getYard() && cow->getYard()->getHome() == into && cow->isVisible();
            if (!inTarget)
            {
                // The point was taken after all: another one.
                giveUp(30);
                step = step - 1;
                break;
            }
            if (step == 5)
            {
                seen.firstInTarget = true;
                seen.heldAfterFirstDrop = mover->getHeldAnimalCount();
                seen.toolAfterFirstDrop = ui.getActiveToolType();
                after(1, 6);
            }
            else
            {
                seen.secondInTarget = true;
                seen.toolAfterLastDrop = ui.getActiveToolType();
                dropped = cows[0]->getPosition();
                after(1, 8);
            }
            break;
        }
        case 8:
            // Time runs again: the first cow walks about its new corral, after an idle or two.
            if (!farm->getState()->isFastForward())
                farm->getState()->setFastForward(true);
            if (cows[0]->getPosition().distance(dropped) > 0.5f)
            {
                seen.walked = cows[0]->getYard() && cows[0]->getYard()->getHome() == into;
                frame.root.quit();
                break;
            }
            giveUp(3000);
            break;
        default:
            frame.root.quit();
            break;
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(from && into) << "two corrals on free tiles\n" << game.runLog();
    EXPECT_EQ(seen.held, cows[0]) << "the mover takes the selected cow over";
    EXPECT_EQ(seen.heldAfterClick, 2) << "a click on the second cow lifts it too";
    EXPECT_TRUE(seen.firstInTarget) << "the first lifted is the first dropped, where the click was";
    EXPECT_EQ(seen.heldAfterFirstDrop, 1);
    EXPECT_EQ(seen.toolAfterFirstDrop, Game::TM_ANIMAL_MOVER) << "a cow still in hand keeps the tool";
    EXPECT_TRUE(seen.secondInTarget);
    EXPECT_EQ(seen.toolAfterLastDrop, Game::TM_MANAGER) << "the last drop goes back to the manager tool";
    EXPECT_TRUE(seen.walked) << "the dropped cow walks about the corral it was put into";
}

TEST(MoverPlay, AYearEndSaveWithACowInTheMoversHandsKeepsEveryAnimalInTheSavedFarm)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("moversave");
    // A year and more in whole seconds; fast-forward triples them.
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 700, 1.0f);
    game.writeReplay("year", replay);

    Game::Corral* corral = nullptr;
    Game::Animal* cow = nullptr;
    CowIntoMover enter;
    bool held = false;         ///< the mover held the cow through summer
    bool valued = false;       ///< the year was valued (its save under way or done)
    bool homeAtSave = false;   ///< the cow stood in its corral again when the year was saved
    int toolAtSave = -1;
    int animalsBefore = -1;    ///< kept on the farm as the cow was handed to the mover
    int animalsAtSave = -1;
    int step = 0;
    const int result = game.run("quick profiles.db year", [&](PlayFrame& frame) {
        Game::ScenarioState* state = frame.state();
        Game::Farm* farm = frame.farm();
        Game::Profile* profile = frame.profile();
        if (!state || !farm || !profile || !frame.services()->getInterface())
            return;
        Game::Interface& ui = *frame.services()->getInterface();
        switch (step)
        {
        case 0:
            // Summer, after its start brought the manager tool back.
            if (state->getSeason() != kSummer || state->isTimeFrozen() || ui.isModalWindowOpen() ||
                !managerTool(frame))
            {
                if (!state->isFastForward())
                    state->setFastForward(true);
                break;
            }
            state->setFastForward(false);
            keepStatusPanelAway(ui);
            corral = standingCorral(*farm);
            cow = corral ? Game::AnimalFactory::single().createAnimalOfSpecies(&ui, corral->getPlan(), "cow_brown")
                         : nullptr;
            if (!cow)
            {
                frame.root.quit();
                return;
            }
            cow->lockMovement();
            step = 1;
            break;
        case 1:
            if (enter.failed)
                frame.root.quit();
            if (!enter.step(frame, cow))
                break;
            held = moverTool(frame)->getHeldAnimalCount() == 1 && !cow->getYard();
            animalsBefore = keptAnimals() + 1;
            // The clock runs on with the cow in hand, to the year's end.
            state->setTimeFrozen(false);
            state->setFastForward(true);
            step = 2;
            break;
        case 2:
            if (state->getFarmValues().empty())
                break;
            valued = true;
            toolAtSave = ui.getActiveToolType();
            homeAtSave = cow->getYard() && cow->getYard()->getHome() == corral && cow->isVisible();
            animalsAtSave = keptAnimals();
            step = 3;
            break;
        case 3:
            if (!profile->isSaving())
                frame.root.quit();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(held) << "the mover held the cow\n" << game.runLog();
    ASSERT_TRUE(valued) << "the year ended";
    EXPECT_EQ(toolAtSave, Game::TM_MANAGER) << "the year's end brings the manager tool back";
    EXPECT_TRUE(homeAtSave) << "the cow in hand went back to its corral before the save";

    // The saved farm holds every animal, the cow among them.
    const std::string stored = game.folder().userFile("replays/year-profiles.db");
    fs::copy_file(game.playedDatabase(), stored, fs::copy_options::overwrite_existing);
    OrvalenTest::ReplayWriter glance;
    addFrames(glance, 3, 0.02f);
    game.writeReplay("year", glance);
    int loaded = -1;
    EXPECT_EQ(game.run("quick profiles.db year", [&](PlayFrame& frame) {
                  if (!frame.state() || loaded >= 0)
                      return;
                  loaded = keptAnimals();
                  frame.root.quit();
              }),
              0);
    EXPECT_GE(animalsAtSave, animalsBefore) << "no animal was lost in hand";
    EXPECT_EQ(loaded, animalsAtSave);
}

/// What the mover's panel showed and did for two cows held, a "no", a "yes", and a cow still held at the end.
struct MoverSalePlay
{
    std::vector<int> cells;          ///< the panel's codes with both cows held
    bool cellsShown = false;         ///< the first two cells visible, the third not
    std::string value;               ///< the value shown
    int price = 0;                   ///< what both cows sell for
    std::string closePicture;        ///< the close button's picture with cows held
    std::string question;
    std::string expectedQuestion;    ///< in the game's language
    std::string cursorAfterNo;
    int heldAfterNo = -1;
    int toolAfterNo = -1;
    int earned = -1;                 ///< the cash the "yes" brought
    int heldAfterYes = -1;
    int toolAfterYes = -1;
    int cowsLeft = -1;               ///< in the corral they were lifted from
    bool heldAtTheEnd = false;       ///< a third cow in hand as play ends
};

TEST(MoverPlay, TheClosedPanelSellsTheHeldCowsForTheirPriceAfterYesAndNoKeepsTheToolPicking)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("moversale");
    MoverSalePlay seen;
    Game::Corral* corral = nullptr;
    Game::Animal* cows[3] = {nullptr, nullptr, nullptr};
    CowIntoMover enter;
    CowIntoMover enterAgain;
    int cash = 0;
    int step = 0;
    long next = 0;
    int tries = 0;
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) {
        Game::Farm* farm = frame.farm();
        Game::EnginePlayServices* services = frame.services();
        if (!farm || !services || !services->getInterface() || frame.index < next)
            return;
        Game::Interface& ui = *services->getInterface();
        Pointer pointer{frame.root};
        Game::AnimalMoverTool* mover = moverTool(frame);
        auto* panel = dynamic_cast<Game::MoverToolWidget*>(ui.findWidget("tool_mover"));
        const auto after = [&](int frames, int nextStep) {
            next = frame.index + frames;
            step = nextStep;
            tries = 0;
        };
        const auto settled = [&](const char* window) {
            if (isWindowSettled(ui, window))
                return true;
            if (++tries > kSettleFrames)
                frame.root.quit();
            return false;
        };
        switch (step)
        {
        case 0:
            keepStatusPanelAway(ui);
            corral = standingCorral(*farm);
            if (!corral || !panel)
            {
                frame.root.quit();
                return;
            }
            for (Game::Animal*& cow : cows)
            {
                cow = Game::AnimalFactory::single().createAnimalOfSpecies(&ui, corral->getPlan(), "cow_brown");
                if (!cow)
                {
                    frame.root.quit();
                    return;
                }
                cow->lockMovement();
            }
            after(1, 1);
            break;
        case 1:
            if (enter.failed)
                frame.root.quit();
            if (enter.step(frame, cows[0]))
                after(1, 2);
            break;
        case 2:
            if (!mover || !lookDownAt(frame, mover, cows[1]->getWorldPosition(), 0.0f))
            {
                if (++tries > 3000)
                    frame.root.quit();
                break;
            }
            after(1, 21);
            break;
        case 21:
            pointer.moveTo(middleOf(*cows[1]));
            after(1, 3);
            break;
        case 3:
            if (ui.getHoveredEntity() != cows[1]->getActiveEntity())
            {
                if (++tries > 60)
                    frame.root.quit();
                pointer.moveTo(middleOf(*cows[1]));
                break;
            }
            pointer.click();
            after(1, 4);
            break;
        case 4:
        {
            if (!settled("tool_mover"))
                break;
            for (int cell = 0; cell < Game::MoverToolWidget::kCells; ++cell)
                seen.cells.push_back(panel->getCellCode(cell));
            seen.cellsShown = isWindowElementShown(ui, "tool_mover", "mov_ico1") &&
                              isWindowElementShown(ui, "tool_mover", "mov_ico2") &&
                              !isWindowElementShown(ui, "tool_mover", "mov_ico3");
            seen.value = windowText(ui, "tool_mover", "mov_value_val");
            seen.price = mover->getHeldAnimalsPrice();
            const auto* close =
                dynamic_cast<const VelGui::PictureElement*>(windowElement(ui, "tool_mover", "btn_movclose_img"));
            seen.closePicture = close ? close->getPicture() : "";
            if (!clickWindowElement(pointer, ui, "tool_mover", "btn_movclose"))
            {
                frame.root.quit();
                return;
            }
            after(1, 5);
            break;
        }
        case 5:
            if (!settled("dialog"))
                break;
            seen.question = windowText(ui, "dialog", "dlg_simple_txt");
            seen.expectedQuestion = TextUtils::translate("dialog/mover/exit");
            clickWindowElement(pointer, ui, "dialog", "btnt_dlgno");
            seen.cursorAfterNo = ui.getCursor()->getStateName();
            seen.heldAfterNo = mover ? mover->getHeldAnimalCount() : -1;
            seen.toolAfterNo = ui.getActiveToolType();
            after(1, 6);
            break;
        case 6:
            if (isWindowSettled(ui, "dialog") || !settled("tool_mover"))
                break;
            if (!clickWindowElement(pointer, ui, "tool_mover", "btn_movclose"))
            {
                frame.root.quit();
                return;
            }
            after(1, 7);
            break;
        case 7:
            if (!settled("dialog"))
                break;
            cash = farm->getState()->getCash();
            clickWindowElement(pointer, ui, "dialog", "btnt_dlgyes");
            seen.earned = farm->getState()->getCash() - cash;
            seen.heldAfterYes =
                static_cast<Game::AnimalMoverTool*>(ui.getToolMode(Game::TM_ANIMAL_MOVER))->getHeldAnimalCount();
            seen.toolAfterYes = ui.getActiveToolType();
            seen.cowsLeft = corral->getAnimalCount();
            after(1, 8);
            break;
        case 8:
            // Play ends with the third cow in hand: it goes home with the rest of the farm.
            if (enterAgain.failed)
                frame.root.quit();
            if (!enterAgain.step(frame, cows[2]))
                break;
            seen.heldAtTheEnd = moverTool(frame)->getHeldAnimalCount() == 1;
            frame.root.quit();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(result, 0);
    ASSERT_NE(corral, nullptr) << game.runLog();
    EXPECT_EQ(seen.cells, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0})) << "a cow's cell for each cow in hand";
    EXPECT_TRUE(seen.cellsShown);
    EXPECT_GT(seen.price, 0);
    EXPECT_EQ(seen.value, std::to_string(seen.price));
    EXPECT_EQ(seen.closePicture, "interface_topicon_ico_sell") << "with cows in hand the button sells";
    EXPECT_FALSE(seen.expectedQuestion.empty());
    EXPECT_EQ(seen.question, seen.expectedQuestion) << "the close button asks first";
    EXPECT_EQ(seen.cursorAfterNo, "picking") << "no goes back to picking";
    EXPECT_EQ(seen.heldAfterNo, 2);
    EXPECT_EQ(seen.toolAfterNo, Game::TM_ANIMAL_MOVER);
    EXPECT_EQ(seen.earned, seen.price) << "yes sells the cows for their price";
    EXPECT_EQ(seen.heldAfterYes, 0);
    EXPECT_EQ(seen.toolAfterYes, Game::TM_MANAGER) << "and leaves the tool";
    EXPECT_EQ(seen.cowsLeft, 1) << "the sold cows are gone, the third still grazes";
    EXPECT_TRUE(seen.heldAtTheEnd);
}

// ---------------------------------------------------------------- The flower tool, by input

/// The window's picture of the scene as it stands now: drawn again and read back before it is shown.
std::vector<std::uint8_t> drawnPicture(Game::AppRoot& root)
{
    Ogre::RenderTarget* target = root.getViewport()->getTarget();
    target->update(false);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(target->getWidth()) * target->getHeight() * 4);
    const Ogre::PixelBox picture(target->getWidth(), target->getHeight(), 1, Ogre::PF_BYTE_RGBA, pixels.data());
    target->copyContentsToMemory(Ogre::Box(0, 0, target->getWidth(), target->getHeight()), picture,
                                 Ogre::RenderTarget::FB_BACK);
    return pixels;
}

/** The bed's spots whose marker shows on screen: the window's picture with
    the spot markers and the one without them differ where the ground under
    the spot's centre is drawn. */
int spotsMarkedOnScreen(Game::AppRoot& root, const Game::FlowerToolHelpers& markers, const Game::FlowerBed& bed)
{
    // Far above what the picture's noise changes of a pixel's red, green and blue together.
    const int kMarkedChange = 24;
    std::vector<Game::Model*> shown;
    for (const char* kind : {"empty", "occupied"})
        for (int i = 0; i < markers.countShown(kind); ++i)
            shown.push_back(markers.getPool(kind)[static_cast<std::size_t>(i)]);
    const std::vector<std::uint8_t> marked = drawnPicture(root);
    for (Game::Model* model : shown)
        model->getRootNode()->setVisible(false, true);
    const std::vector<std::uint8_t> bare = drawnPicture(root);
    for (Game::Model* model : shown)
        model->getRootNode()->setVisible(true, true);

    const Pointer pointer{root};
    const Ogre::Viewport* viewport = root.getViewport();
    const int width = static_cast<int>(viewport->getTarget()->getWidth());
    const int height = static_cast<int>(viewport->getTarget()->getHeight());
    int seen = 0;
    for (const Game::FlowerSpot* spot : bed.getSpots())
    {
        const Ogre::Vector2 at = pointer.pixel(bed.groundPoint(spot->position));
        const long x = std::lround(at.x) + viewport->getActualLeft();
        const long y = std::lround(at.y) + viewport->getActualTop();
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        const std::size_t first =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        int change = 0;
        for (std::size_t channel = 0; channel < 3; ++channel)
            change += std::abs(static_cast<int>(marked[first + channel]) - static_cast<int>(bare[first + channel]));
        if (change > kMarkedChange)
            ++seen;
    }
    return seen;
}

/// What the flower tool showed and did, from the click on a bed to its close button.
struct FlowerPlay
{
    std::string hoverCursor;      ///< the cursor's state over the bed before the click
    std::string hoverHint;        ///< the hint's text then
    std::string expectedHoverHint;
    bool opened = false;          ///< the click on the bed switched to the flower tool
    bool atTheBed = false;        ///< at the bed clicked
    bool frozen = false;          ///< the farm's time stands while the tool is active
    int spots = -1;               ///< the bed's spots, all free when the tool arrives
    int spotsMarked = -1;         ///< those whose marker the window shows over the ground
    bool catalogOpened = false;   ///< by the click on an empty pack
    std::string packText;         ///< the first pack's count after the purchase
    std::string packPicture;
    int flowersBefore = -1;
    int flowersAfter = -1;
    bool planted = false;         ///< the spot clicked holds a full-grown flower
    bool nextShowsOtherBed = false; ///< the next arrow moved on to another bed, with a marker on each spot
    bool previousShowsBed = false;  ///< the previous arrow came back, the bed shown one model at a time
    bool batchedAfter = false;    ///< the bed is batched again after leaving
    int toolAfterClose = -1;
    bool frozenAfterClose = true;
};

TEST(FlowerToolPlay, AClickOnABedOpensTheToolThereSeedsBoughtInTheCatalogArePlantedTheArrowsStepAndCloseGivesTimeBack)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    InProcessGame game("flowertool");
    FlowerPlay seen;
    Game::FlowerBed* bed = nullptr;
    Game::FlowerSpot* spot = nullptr;
    PlaySteps steps(std::chrono::seconds(240));
    int tries = 0;
    auto ui = [](PlayFrame& frame) -> Game::Interface& { return *frame.services()->getInterface(); };
    auto flowerTool = [&](PlayFrame& frame) { return static_cast<Game::FlowerTool*>(ui(frame).getToolMode(Game::TM_FLOWER)); };
    auto bedPoint = [&]() {
        return Ogre::Vector3(bed->getPosition().x, bed->getBedHeight(), bed->getPosition().y);
    };
    steps.add("look at a bed", [&](PlayFrame& frame) {
        Game::ManagerTool* tool = managerTool(frame);
        if (!frame.farm() || !tool)
            return false;
        keepStatusPanelAway(ui(frame));
        tool->getStrategyCamera()->setScrollingEnabled(false);
        // The first area's second bed, in a corner by the west path where no content stands.
        const std::vector<Game::FlowerBed*>& beds = frame.farm()->getFlowerBedManager()->getFlowerBed(1);
        if (beds.size() < 2)
        {
            frame.root.quit();
            return false;
        }
        bed = beds[1];
        tool->getStrategyCamera()->moveTo(bed->getPosition(), true);
        seen.flowersBefore = frame.farm()->getFlowerBedManager()->getFlowerCount();
        return true;
    });
    steps.add("point at it", [&](PlayFrame& frame) {
        Pointer{frame.root}.moveTo(bedPoint());
        return true;
    });
    steps.add("click it", [&](PlayFrame& frame) {
        Game::ManagerTool* tool = managerTool(frame);
        if (!tool)
            return false;
        if (ui(frame).getHoveredEntity() || tool->getHoveredWorkplace() || tool->findFlowerBedUnderCursor() != bed)
        {
            if (++tries > 200)
                frame.root.quit();
            Pointer{frame.root}.moveTo(bedPoint() + Ogre::Vector3(0.1f * (tries % 5), 0.0f, 0.1f * (tries % 3)));
            return false;
        }
        // Over the bed the hand and the hint tell that a click opens the flower tool.
        seen.hoverCursor = ui(frame).getCursor()->getStateName();
        seen.hoverHint = tool->getTextHint().getText();
        seen.expectedHoverHint = TextUtils::translateWithValues("hint/flowerbed", {});
        Pointer{frame.root}.click();
        seen.opened = ui(frame).getActiveToolType() == Game::TM_FLOWER;
        seen.atTheBed = seen.opened && flowerTool(frame)->getCurrentFlowerBed() == bed;
        seen.frozen = frame.state()->isTimeFrozen();
        return true;
    });
    steps.add("arrive", [&](PlayFrame& frame) {
        if (flowerTool(frame)->getCamera()->getProgress() < 1.0f || !isWindowSettled(ui(frame), "tool_flower_menu"))
            return false;
        seen.spots = static_cast<int>(bed->getSpots().size());
        // The hand that clicked the bed stays where it was and may cover a spot: it is left out of the pictures.
        ui(frame).getCursor()->setVisible(false);
        seen.spotsMarked = spotsMarkedOnScreen(frame.root, flowerTool(frame)->getHelpers(), *bed);
        ui(frame).getCursor()->setVisible(true);
        return true;
    });
    steps.add("open the catalog", [&](PlayFrame& frame) {
        if (!clickWindowElement(Pointer{frame.root}, ui(frame), "tool_flower_menu", "btn2_flow1"))
            return false;
        return true;
    });
    steps.add("choose roses", [&](PlayFrame& frame) {
        if (!isWindowSettled(ui(frame), "catalog"))
            return false;
        seen.catalogOpened = true;
        auto* catalog = dynamic_cast<Game::CatalogWidget*>(ui(frame).findWidget("catalog"));
        const int slot = catalog ? catalogSlotOf(*catalog, "rose_red") : -1;
        if (slot < 0 || !clickWindowElement(Pointer{frame.root}, ui(frame), "catalog", "cat_slot" + std::to_string(slot + 1)))
        {
            frame.root.quit();
            return false;
        }
        return true;
    });
    steps.add("three packs", [&](PlayFrame& frame) {
        return clickWindowElement(Pointer{frame.root}, ui(frame), "catalog", "btnt_fnum2");
    });
    steps.add("buy", [&](PlayFrame& frame) {
        return clickWindowElement(Pointer{frame.root}, ui(frame), "catalog", "btnt_catbuy");
    });
    steps.add("see the pack", [&](PlayFrame& frame) {
        if (ui(frame).findWidget("catalog")->isShown())
            return false;
        seen.packText = windowText(ui(frame), "tool_flower_menu", "btn2_flow1_txt");
        const auto* picture =
            dynamic_cast<const VelGui::PictureElement*>(windowElement(ui(frame), "tool_flower_menu", "btn2_flow1_img"));
        seen.packPicture = picture ? picture->getPicture() : "";
        // A free spot of the bed, away from its edge.
        for (Game::FlowerSpot* candidate : bed->getSpots())
            if (!spot && !candidate->isOccupied())
                spot = candidate;
        tries = 0;
        return spot != nullptr;
    });
    steps.add("aim at a spot", [&](PlayFrame& frame) {
        Pointer{frame.root}.moveTo(Ogre::Vector3(spot->position.x, bed->getBedHeight(), spot->position.y));
        return true;
    });
    steps.add("plant", [&](PlayFrame& frame) {
        if (ui(frame).isMouseOverGui())
        {
            if (++tries > 50)
                frame.root.quit();
            return false;
        }
        Pointer{frame.root}.click();
        seen.planted = spot->flower && spot->flower->getPhase() >= 1.0f;
        seen.flowersAfter = frame.farm()->getFlowerBedManager()->getFlowerCount();
        return true;
    });
    steps.add("next bed", [&](PlayFrame& frame) {
        if (!clickWindowElement(Pointer{frame.root}, ui(frame), "tool_flower_menu", "btn_flonext"))
            return false;
        const Game::FlowerTool* tool = flowerTool(frame);
        const Game::FlowerBed* other = tool->getCurrentFlowerBed();
        const Game::FlowerToolHelpers& markers = tool->getHelpers();
        seen.nextShowsOtherBed = other && other != bed && bed->isBatched() &&
                                 markers.countShown("empty") + markers.countShown("occupied") ==
                                     static_cast<int>(other->getSpots().size());
        return true;
    });
    steps.add("previous bed", [&](PlayFrame& frame) {
        if (!clickWindowElement(Pointer{frame.root}, ui(frame), "tool_flower_menu", "btn_floprev"))
            return false;
        seen.previousShowsBed = flowerTool(frame)->getCurrentFlowerBed() == bed && !bed->isBatched() &&
                                flowerTool(frame)->getHelpers().countShown("occupied") == 1;
        return true;
    });
    steps.add("close", [&](PlayFrame& frame) {
        if (!clickWindowElement(Pointer{frame.root}, ui(frame), "tool_flower_menu", "btn_floclose"))
            return false;
        seen.toolAfterClose = ui(frame).getActiveToolType();
        seen.frozenAfterClose = frame.state()->isTimeFrozen();
        seen.batchedAfter = bed->isBatched();
        frame.root.quit();
        return true;
    });
    const int result = game.run("quick profiles.db", [&](PlayFrame& frame) { steps.run(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen.hoverCursor, "flowerbed");
    EXPECT_FALSE(seen.expectedHoverHint.empty());
    EXPECT_EQ(seen.hoverHint, seen.expectedHoverHint);
    EXPECT_TRUE(seen.opened) << "a click on a flower bed opens the flower tool";
    EXPECT_TRUE(seen.atTheBed);
    EXPECT_TRUE(seen.frozen);
    EXPECT_GT(seen.spots, 0);
    EXPECT_EQ(seen.spotsMarked, seen.spots) << "every spot's marker is drawn over the ground";
    EXPECT_TRUE(seen.catalogOpened) << "an empty pack opens the catalog";
    EXPECT_EQ(seen.packText, "30") << "three packs of ten seeds";
    EXPECT_EQ(seen.packPicture, "interface_icon_rose_red");
    EXPECT_TRUE(seen.planted);
    EXPECT_EQ(seen.flowersAfter, seen.flowersBefore + 1) << "the environment counts the flower";
    EXPECT_TRUE(seen.nextShowsOtherBed);
    EXPECT_TRUE(seen.previousShowsBed);
    EXPECT_EQ(seen.toolAfterClose, Game::TM_MANAGER);
    EXPECT_FALSE(seen.frozenAfterClose) << "leaving the tool gives time back";
    EXPECT_TRUE(seen.batchedAfter);
}
