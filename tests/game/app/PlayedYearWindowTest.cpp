// The farm's days, seasons and years played in this process on a display,
// through the real application root, main loop and play state: replays give
// the frames their times (and make long frames possible), and a watcher
// after every frame looks at the farm, closes the window as a player would,
// or ends the run. Covers replays playing back to the same farm, the
// year-end save and its load, the year's statistics window, closing the
// window while the game saves or fades, and the farm's colours through a
// whole day.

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
#include "tests/game/app/PlayedFarm.h"
#include "tests/game/app/PlayedGame.h"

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

// A named namespace: the folder's window tests are built as one batch.
namespace PlayedYearTests
{

namespace fs = std::filesystem;
using namespace OrvalenTest;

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

/// The longest a test holds the database: only a test gone wrong lets the hold run out.
const std::chrono::seconds kLongestHold(60);

/** The game's window closed while the year-end save waits for the
    database: the test holds the database on a connection of its own from
    summer's night, closes the window once the save is seen under way and
    lets the database go in the frame the game takes the close. The save
    then waits for the test about a frame, whatever the machine's load, and
    never ends before the game has taken the close. */
class CloseDuringTheSave
{
public:
    ~CloseDuringTheSave() { finish(); }
    /// Holds the database until the close has been taken, unless it is held already.
    void hold(PlayFrame& frame)
    {
        if (!mpHold)
            mpHold.reset(new DatabaseHold(frame.run.getProfileManager()->getPath(), kLongestHold));
    }
    /// Closes the window as the player would; the game takes the close in a later frame.
    void close(OrvalenTest::PlayDisplay& display, PlayFrame& frame)
    {
        display.close(static_cast<Window>(frame.root.getWindowHandle()));
        mClosed = true;
    }
    bool closed() const { return mClosed; }
    /// After the close: lets the database go once the game has taken the close.
    void watch(PlayFrame& frame)
    {
        if (!mpHold || mTaken || !frame.root.isQuitRequested())
            return;
        mTaken = true;
        mTakenWhileSaving = frame.profile() && frame.profile()->isSaving();
        mpHold->letGo();
    }
    /// Whether the game took the close while the save was under way.
    bool takenWhileSaving() const { return mTakenWhileSaving; }
    /// Once the game has ended: the database let go for good.
    void finish() { mpHold.reset(); }

private:
    std::unique_ptr<DatabaseHold> mpHold;
    bool mClosed = false;
    bool mTaken = false;            ///< the game has taken the close
    bool mTakenWhileSaving = false; ///< ... while the save waited for the database
};

/// Writes the replay "year": a year and more in whole seconds, which fast-forward triples.
void writeAYear(const PlayedGame& game)
{
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 700, 1.0f);
    game.writeReplay("year", replay);
}

/// The run ended well, on a whole database that holds the farm's save.
void expectTheFarmSaved(int result, const PlayedGame& game)
{
    EXPECT_EQ(result, 0);
    const std::string played = game.playedDatabase();
    EXPECT_TRUE(OrvalenTest::databaseIsWhole(played));
    EXPECT_EQ(OrvalenTest::databaseRows(played, "SELECT id_scenario, serialized IS NOT NULL FROM progress"),
              std::vector<std::string>{"1|1"});
}

TEST(ReplayedFarm, AMinuteOfPlayPlaysBackTwiceFromTheStoredDatabaseToTheSameFarm)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("replaytwice");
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
    PlayedGame game("recordplay");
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
    PlayedGame game("yearsave");
    writeAYear(game);
    CloseDuringTheSave save;
    int savedCash = 0;
    int savedSeasons = 0;
    std::string reached;
    const int result = game.run("quick profiles.db year", [&](PlayFrame& frame) {
        Game::ScenarioState* state = frame.state();
        Game::ScenarioExecutorImpl* executor = frame.executor();
        Game::Profile* profile = frame.profile();
        if (save.closed())
            save.watch(frame);
        if (!state || !executor || !profile || save.closed())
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
            save.close(display, frame);
            return;
        }
        // Summer's night: the year ends soon; a save that starts waits for the database.
        if (state->getSeason() == kSummer && executor->isNight())
            save.hold(frame);
    });
    save.finish();
    ASSERT_TRUE(save.closed()) << "the year-end save was never seen under way; the farm reached " << reached << "\n"
                               << game.runLog();
    EXPECT_TRUE(save.takenWhileSaving()) << "the game took the close after the save\n" << game.runLog();
    expectTheFarmSaved(result, game);
    const std::string played = game.playedDatabase();

    // Entering the scenario again (on a replay recorded after that year)
    // reads the year-end save: the year is behind the farm, with the cash it
    // closed with.
    const std::string stored = game.folder().userFile("replays/year-profiles.db");
    fs::copy_file(played, stored, fs::copy_options::overwrite_existing);
    OrvalenTest::ReplayWriter glance;
    addFrames(glance, 3, 0.02f);
    game.writeReplay("year", glance);
    bool looked = false;
    EXPECT_EQ(game.run("quick profiles.db year",
                       [&](PlayFrame& frame) {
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
    PlayedGame game("seasonfade");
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
    PlayedGame game("pictures");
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
            Game::ManagerViewMode& camera =
                *static_cast<Game::ManagerTool*>(frame.services()->getInterface()->getToolMode(Game::TM_MANAGER))
                     ->getStrategyCamera();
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
    PlayedGame game("colours");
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
            Game::ManagerViewMode& camera =
                *static_cast<Game::ManagerTool*>(frame.services()->getInterface()->getToolMode(Game::TM_MANAGER))
                     ->getStrategyCamera();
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
    const Look& palest = *std::min_element(looks.begin(), looks.end(),
                                           [](const Look& a, const Look& b) { return a.saturation < b.saturation; });
    EXPECT_GT(morning, 30.0) << seen.str();
    EXPECT_GT(palest.saturation, morning * 0.6) << "frame " << palest.frame << "\n" << seen.str();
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
        const VelGui::ElementAnimation* running =
            element("yearend_g" + std::to_string(grade) + "_img")->getCurrentAnimation();
        return running ? "g" + std::to_string(grade) + " " + running->name : "";
    }
    /// The pointer put on the middle of the element, then the left button pressed and let go.
    void click(const std::string& name) const { clickElement(root, *element(name)); }
};

TEST(PlayedYear, TheStatisticsWindowWaitsForTheSaveBeforeItLeadsOnAndContinueResumesPlay)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("yearstats");
    // A year in whole seconds (fast-forward triples them), then tenths of a second.
    const int kLongFrames = 700;
    const auto frameSeconds = [kLongFrames](long index) { return index <= kLongFrames ? 1.0f : 0.1f; };
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, kLongFrames, 1.0f);
    addFrames(replay, 400, 0.1f);
    game.writeReplay("year", replay);

    std::unique_ptr<DatabaseHold> hold;
    bool opened = false;
    float clockAfter = -1.0f;   ///< the scenario's clock once the window closed; -1 before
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
                hold.reset(new DatabaseHold(frame.run.getProfileManager()->getPath(), kLongestHold));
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
    PlayedGame game("yearstatsclose");
    writeAYear(game);
    CloseDuringTheSave save;
    const int result = game.run("quick profiles.db year", [&](PlayFrame& frame) {
        Game::ScenarioState* state = frame.state();
        Game::ScenarioExecutorImpl* executor = frame.executor();
        Game::Profile* profile = frame.profile();
        Game::EnginePlayServices* services = frame.services();
        if (save.closed())
            save.watch(frame);
        if (!state || !executor || !profile || !services || save.closed())
            return;
        if (!state->isFastForward())
            state->setFastForward(true);
        if (state->getSeason() == kSummer && executor->isNight())
            save.hold(frame);
        const YearWindow window{frame.root, services->getInterface()};
        if (!window.isOpen() || !profile->isSaving())
            return;
        save.close(display, frame);
    });
    save.finish();
    ASSERT_TRUE(save.closed()) << "the window was never seen waiting for the save\n" << game.runLog();
    EXPECT_TRUE(save.takenWhileSaving()) << "the game took the close after the save\n" << game.runLog();
    expectTheFarmSaved(result, game);
}

/** The player's own click on the element: the pointer moved there and the
    button pressed on the display, so that the game's devices deliver them
    in a later frame, as they deliver a player's, and a recording keeps
    them. False when the element is nowhere to be clicked. */
bool clickOnTheDisplay(PlayFrame& frame, const VelGui::Element& element)
{
    const Ogre::Vector2 at = Pointer(frame.root).clickablePixel(element);
    if (at.x < 0.0f)
        return false;
    const std::string command = "xdotool mousemove --sync --window " + std::to_string(frame.root.getWindowHandle()) +
                                " " + std::to_string(std::lround(at.x)) + " " + std::to_string(std::lround(at.y)) +
                                " click 1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(ReplayedFarm, ARecordedYearEndPlaysBackThroughTheNextYearWhenTheSaveTakesLonger)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    if (std::system("xdotool version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    PlayedGame game("yearreplay");
    // Spring and summer skipped from the clock in both runs alike, the
    // year's window clicked through by the player in the recording only,
    // and some frames of the next spring.
    const long kNextYearFrames = 40;
    struct Run
    {
        bool recording = false;
        std::vector<std::string> farms; ///< every frame with a farm, described
        std::unique_ptr<DatabaseHold> hold;
        bool opened = false;
        bool secondPage = false;
        bool continued = false;
        long closedAt = 0; ///< the frame with a farm the window was seen closed in, from 1; 0 before
        std::string problem;
    };
    const auto watch = [](Run& run) {
        return [&run](PlayFrame& frame) {
            Game::Farm* farm = frame.farm();
            Game::ScenarioState* state = frame.state();
            Game::EnginePlayServices* services = frame.services();
            if (!farm || !state || !services)
                return;
            run.farms.push_back(describeFarm(*farm));
            const YearWindow window{frame.root, services->getInterface()};
            if (!run.opened)
            {
                if (window.isOpen())
                    run.opened = true;
                else if (!state->isTimeFrozen())
                {
                    // The played-back save waits for the database a while: it ends some frames later than
                    // it did in the recording.
                    if (!run.recording && state->getSeason() == kSummer && !run.hold)
                        run.hold.reset(new DatabaseHold(frame.run.getProfileManager()->getPath(),
                                                        std::chrono::milliseconds(1500)));
                    state->skipSeason();
                }
                return;
            }
            const long frames = static_cast<long>(run.farms.size());
            if (run.closedAt == 0 && !window.isOpen())
                run.closedAt = frames;
            if (run.closedAt != 0)
            {
                if (run.recording && frames >= run.closedAt + kNextYearFrames)
                    frame.root.quit();
                return;
            }
            if (!run.recording)
                return;
            // The player: on to the graph once the grades are in, then on to the next year.
            if (!run.secondPage)
            {
                if (!window.shown("yearend_g3_img") || window.gradeStep(3) != "" ||
                    window.widget()->getGradePhase() != -1)
                    return;
                if (!clickOnTheDisplay(frame, *window.element("btnt_yearnxt")))
                    run.problem += "the graph's button could not be clicked\n";
                run.secondPage = true;
                return;
            }
            if (!run.continued && window.shown("btnt_yearend"))
            {
                if (!clickOnTheDisplay(frame, *window.element("btnt_yearend")))
                    run.problem += "the next year's button could not be clicked\n";
                run.continued = true;
            }
        };
    };

    Run recorded;
    recorded.recording = true;
    EXPECT_EQ(game.run("quick profiles.db yearend record", watch(recorded)), 0) << game.runLog();
    ASSERT_TRUE(recorded.opened) << "the year's window never opened\n" << game.runLog();
    ASSERT_NE(recorded.closedAt, 0) << "the recording never left the year's window\n" << game.runLog();
    EXPECT_EQ(recorded.problem, "");

    Run played;
    EXPECT_EQ(game.run("quick profiles.db yearend", watch(played)), 0) << game.runLog();
    played.hold.reset();
    EXPECT_TRUE(OrvalenTest::contains(game.runLog(), "Replay finished")) << game.runLog();
    EXPECT_TRUE(played.opened);
    EXPECT_EQ(played.closedAt, recorded.closedAt) << "the year's window closed in another frame, or never";
    // The last recorded frame ends the playback: it plays no time.
    ASSERT_GE(played.farms.size() + 1, recorded.farms.size());
    for (std::size_t i = 0; i + 1 < recorded.farms.size(); ++i)
        ASSERT_EQ(played.farms[i], recorded.farms[i]) << "frame " << i + 1 << " of " << recorded.farms.size();
}

} // namespace PlayedYearTests
