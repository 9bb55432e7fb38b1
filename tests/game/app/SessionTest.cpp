/*
 * Tests the session layer, from the manager that switches states to the choice of the player, with
 * the engine replaced by fakes that append their calls to a shared journal. The play tests send a
 * state change or a frame through SessionManager into a real SessionPlayState, which drives the
 * recording services; then they compare the journal, the profile's rows in the database and the
 * log. The profile needs a recent scenario before play is entered, and a journal must outlive the
 * states that write to it, since leaving a state still adds entries.
 */
#include "game/app/Run.h"
#include "game/app/SessionMainMenu.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/play/NetRequests.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "qor/QorException.h"
#include "tests/game/play/ProfileFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Where a test compares the whole list, a missing, additional or reordered call fails just as a
// wrong one does.
typedef std::vector<std::string> Calls;

/// A state that writes down what the manager does with it, and what it saw active.
class LoggingState : public Game::SessionState
{
public:
    LoggingState(const std::string& name, Calls& calls) : SessionState(name), mCalls(calls) {}
    // The suffix records isActive() at the moment of the call. The manager is expected to set the
    // flag before enter and to clear it before leave, so the journals show "enter play active" but
    // plain "leave play".
    void enter() override { mCalls.push_back("enter " + getName() + (isActive() ? " active" : "")); }
    void leave() override { mCalls.push_back("leave " + getName() + (isActive() ? " active" : "")); }
    void update(float dt) override { mCalls.push_back("update " + getName() + " " + std::to_string(dt)); }

private:
    // A reference, so the journal has to live at least as long as the state may still be entered,
    // updated or left.
    Calls& mCalls;
};

/// Parameters that tell when they go.
class CountedParams : public Game::SessionStateParams
{
public:
    explicit CountedParams(int& deleted) : mDeleted(deleted) {}
    ~CountedParams() override { ++mDeleted; }

private:
    // The count lives outside the object, because the test reads it after the parameters are gone.
    int& mDeleted;
};

TEST(SessionManager, ChangesStatesLeavingTheCurrentOneFirst)
{
    Calls calls;
    int deleted = 0;
    Game::SessionManager session;
    session.registerState(std::unique_ptr<Game::SessionState>(new LoggingState("menu", calls)));
    session.registerState(std::unique_ptr<Game::SessionState>(new LoggingState("play", calls)));
    EXPECT_TRUE(session.hasState("menu"));
    EXPECT_FALSE(session.hasState("credits"));
    EXPECT_EQ(session.getState("play")->getOwner(), &session);

    session.update(0.5f); // nothing is current yet
    session.changeState("menu", std::unique_ptr<Game::SessionStateParams>(new CountedParams(deleted)));
    session.update(0.25f);
    session.changeState("play", nullptr);
    EXPECT_EQ(deleted, 1) << "the menu's parameters go when it is left";
    // Changing to the current state leaves it and enters it again.
    session.changeState("play", nullptr);
    session.leaveCurrentState();
    EXPECT_EQ(session.getCurrentState(), nullptr);
    EXPECT_FALSE(session.getState("play")->isActive());

    // std::to_string writes six decimals, so 0.25 reads 0.250000. The update of 0.5 made before
    // the first change leaves no entry.
    const Calls expected = {"enter menu active", "update menu 0.250000", "leave menu", "enter play active",
                            "leave play",        "enter play active",    "leave play"};
    EXPECT_EQ(calls, expected);
}

TEST(SessionManager, AnUnknownStateThrowsBeforeTheCurrentOneIsLeft)
{
    Calls calls;
    int deleted = 0;
    Game::SessionManager session;
    session.registerState(std::unique_ptr<Game::SessionState>(new LoggingState("play", calls)));
    session.changeState("play", std::unique_ptr<Game::SessionStateParams>(new CountedParams(deleted)));

    // The name has to be looked up before anything is touched. If the current state were left
    // first, a wrong name would leave the session with no state and the parameters of play
    // deleted.
    EXPECT_QOR_EXCEPTION(session.changeState("menu", nullptr), "Unknown session state: menu");
    Game::SessionState* play = session.getState("play");
    EXPECT_EQ(session.getCurrentState(), play);
    EXPECT_TRUE(play->isActive());
    EXPECT_NE(play->getParams(), nullptr);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(calls, Calls({"enter play active"}));
    EXPECT_ASSERTION(session.registerState(nullptr), "state");
}

TEST(SessionMainMenu, TheGreetingWaitsForTheIntroAndAnAnswerThatDidNotFail)
{
    using Game::SessionMainMenu;
    // The reply is parsed from text and handed to the request directly, so the test needs no
    // server. Of the three requests one gets a reply, one an error, and the third neither, like
    // one whose answer is still on its way.
    TiXmlDocument reply;
    reply.Parse("<hello live=\"true\" key=\"K-1\" msg=\"Welcome\"><s id=\"1\" median=\"10\"/></hello>");
    Game::HelloRequest answered(1);
    answered.deliverReply(reply);
    ASSERT_TRUE(answered.isFinished());
    ASSERT_FALSE(answered.isFailed());
    Game::HelloRequest failed(1);
    failed.deliverError();
    Game::HelloRequest waiting(1);
    struct Case
    {
        const char* what;
        int state;
        bool introRunning;
        const Game::HelloRequest* hello;
        bool due;
    };
    // The first row meets every condition, and each later row breaks just one of them, so a
    // condition that gets lost shows up under its own name. A null request is valid input and
    // means that no greeting is due.
    const Case cases[] = {
        {"answered after the intro", SessionMainMenu::HS_SENT, false, &answered, true},
        {"answered during the intro", SessionMainMenu::HS_SENT, true, &answered, false},
        {"failed", SessionMainMenu::HS_SENT, false, &failed, false},
        {"no answer yet", SessionMainMenu::HS_SENT, false, &waiting, false},
        {"no request", SessionMainMenu::HS_SENT, false, nullptr, false},
        {"not sent", SessionMainMenu::HS_NOT_SENT, false, &answered, false},
        {"shown already", SessionMainMenu::HS_SHOWN, false, &answered, false},
        {"closed already", SessionMainMenu::HS_CLOSED, false, &answered, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionMainMenu::isGreetingDue(c.state, c.introRunning, c.hello), c.due) << c.what;
}

TEST(StepAccumulator, RunsWholeFixedStepsAndCarriesTheRestOver)
{
    struct Case
    {
        const char* what;
        std::vector<float> frames; ///< scaled seconds, one frame each
        std::vector<int> steps;    ///< due after each frame
        float left;                ///< seconds carried over at the end
    };
    // A step lasts 0.04 s. A frame of 0.1 s holds two steps and leaves 0.02; 0.5 s holds twelve,
    // or 0.48 s, and leaves 0.02. The three short frames add up to 0.03, 0.035 and 0.045 s, so
    // only the last one makes a step due, with 0.005 left.
    const Case cases[] = {
        {"a frame of 0.1 s", {0.1f}, {2}, 0.02f},
        {"the same frame fast-forwarded", {0.1f * Game::StepAccumulator::kFastForwardSpeed}, {7}, 0.02f},
        {"short frames run none until a step is due", {0.03f, 0.005f, 0.01f}, {0, 0, 1}, 0.005f},
        {"a step exactly", {0.04f}, {1}, 0.0f},
        {"a long frame is not cut short", {0.5f}, {12}, 0.02f},
    };
    for (const Case& c : cases)
    {
        // A new accumulator for each row, as the rest carried over from one row would change the
        // step counts of the next.
        Game::StepAccumulator accumulator;
        std::vector<int> steps;
        for (float frame : c.frames)
            steps.push_back(accumulator.advance(frame));
        EXPECT_EQ(steps, c.steps) << c.what;
        EXPECT_NEAR(accumulator.getSeconds(), c.left, 1e-5f) << c.what;
        // The tolerance above would let a rest slightly below zero pass, as rounding could produce
        // in the row with exactly one step. These two checks hold the rest to the range from zero
        // up to, but not including, a whole step.
        EXPECT_GE(accumulator.getSeconds(), 0.0f) << c.what;
        EXPECT_LT(accumulator.getSeconds(), Game::StepAccumulator::kStepSeconds) << c.what;
    }
}

/// The engine side of play written down call by call, with the answers the test sets.
class RecordingPlayServices : public Game::PlayServices
{
public:
    explicit RecordingPlayServices(Calls& calls) : mCalls(calls) {}

    void loadReplay(const std::string& name) override { mCalls.push_back("loadReplay " + name); }
    void recordReplay(const std::string& name, const std::string& db, int profileId) override
    {
        mCalls.push_back("recordReplay " + name + " " + db + " " + std::to_string(profileId));
    }
    void finishRecording() override
    {
        // The entry is made before the throw, here and in buildFarm and loadFarm, so a call that
        // fails still shows in the journal at its place.
        mCalls.push_back("finishRecording");
        if (failFinish)
            QOR_THROW("Can't write the replay replays/spring: the disk is full");
    }
    void createInterface() override { mCalls.push_back("createInterface"); }
    void buildFarm(Game::Profile& profile, int scenarioId) override
    {
        mCalls.push_back("buildFarm " + profile.getName() + " " + std::to_string(scenarioId));
        if (failBuild)
            QOR_THROW("File not found: scripts/game/scenarios/riverbend_1.xml");
    }
    void loadFarm(const std::string& savedFarm) override
    {
        mCalls.push_back("loadFarm " + savedFarm);
        if (failLoad)
            QOR_THROW("farm.sav: area 9 is not in the scenario");
    }
    void startUpFarm() override { mCalls.push_back("startUpFarm"); }
    void startSession(Game::ReplayManager::Listener&) override { mCalls.push_back("startSession"); }
    void setIdleWorkDelay(float seconds) override { idleWorkDelay = seconds; }
    void showMessage(const std::string& key, const std::map<std::string, std::string>& values) override
    {
        // The values come from a std::map, so they are appended in the order of their keys and the
        // text doesn't depend on how the caller filled the map.
        std::string call = "showMessage " + key;
        for (const auto& value : values)
            call += " " + value.first + "=" + value.second;
        mCalls.push_back(call);
    }
    bool isFastForward() const override { return fastForward; }
    // Counted instead of logged, so the journals compared after an update don't depend on how many
    // steps the frame held.
    void stepFarm() override { ++steps; }
    void updateFrame(float dt, float scaledDt) override
    {
        mCalls.push_back("updateFrame " + std::to_string(dt) + " " + std::to_string(scaledDt));
    }
    int takeExitRequest() override
    {
        // Reading the request also clears it, so a test that sets it once gets one exit. If it
        // stayed, a restart would be asked for again at each following frame. Zero means no
        // request, 1 the way back to the menu and 2 a restart.
        const int request = exitRequest;
        exitRequest = 0;
        return request;
    }
    // The two goals answer differently, so a menu given the results the wrong way round would be
    // noticed.
    bool isPrimaryGoalCompleted() const override { return true; }
    bool isTrophyGoalCompleted() const override { return false; }
    void exitApplication() override { mCalls.push_back("exitApplication"); }
    void tearDown() override
    {
        mCalls.push_back("tearDown");
        // Runs after the entry is made and while play is still being torn down, which lets a test
        // look at the profile at that very moment. It is empty unless a test sets it, and calling
        // an empty std::function throws, hence the check.
        if (onTearDown)
            onTearDown();
    }

    bool failBuild = false;
    bool failLoad = false;
    bool failFinish = false;
    bool fastForward = false;
    int exitRequest = 0;
    int steps = 0;
    // Starts at a value that no test expects, so a play state which never sets the delay can't
    // pass by chance.
    float idleWorkDelay = -1.0f;
    std::function<void()> onTearDown;

private:
    Calls& mCalls;
};

/** A profile database with an active player, a session manager on it and a
    play state over recording services. */
class PlayStateTest : public ProfileTest::ProfileFixture
{
protected:
    // The player is made active and the manager handed to the session before a test enters play,
    // since play takes its profile from there. No recent scenario is set here; each test chooses
    // one itself or through giveSave.
    void SetUp() override
    {
        ProfileFixture::SetUp();
        Game::ProfileManager& profiles = connect();
        mpPlayer = profiles.createProfile("Ann");
        profiles.setActiveProfile(mpPlayer);
        mSession.setProfileManager(&profiles);
        // The plain pointer is kept because ownership passes to the play state on the next line,
        // while the tests go on setting answers and reading counts. It is valid as long as the
        // session keeps the state.
        mpServices = new RecordingPlayServices(calls);
        mpPlay = new Game::SessionPlayState(std::unique_ptr<Game::PlayServices>(mpServices));
        mSession.registerState(std::unique_ptr<Game::SessionState>(mpPlay));
    }
    void TearDown() override
    {
        // Comes before the fixture's own clean-up, because leaving play still works with the
        // profile: it waits for a save in progress and finishes a recording. Tests that have left
        // play themselves arrive here with no current state.
        mSession.leaveCurrentState();
        ProfileFixture::TearDown();
    }

    /// Enters play with the parameters a menu gives (no replay), or the ones given.
    void enterPlay(std::unique_ptr<Game::SessionPlayStateParams> params = nullptr)
    {
        // Null stands for the defaults, so a test that passes nothing still hands play a parameter
        // object of the right type.
        if (!params)
            params.reset(new Game::SessionPlayStateParams);
        mSession.changeState("play", std::move(params));
    }

    /// What giveSave stores as the saved farm.
    static constexpr const char* kSave = "22 serialization::archive";

    /// The profile's record of the scenario, written with a saved farm.
    void giveSave(int scenarioId)
    {
        // Starting the scenario also makes it the profile's recent one, which is why the tests
        // that call giveSave enter play without setting it. The ASSERT on the next line returns
        // from this helper only; the calling test runs on.
        mpPlayer->startScenario(scenarioId);
        ASSERT_TRUE(mpPlayer->saveFarm(writing(kSave)));
    }

    std::vector<std::string> savedFarms() const
    {
        // Each row comes back as text with its columns joined by a bar: "2|0" is a record of
        // scenario 2 without a saved farm, "3|1" one of scenario 3 with a farm.
        return ProfileTest::queryRows(mDbPath, "SELECT id_scenario, serialized IS NOT NULL FROM progress");
    }

    // Declared before the session and so destroyed after it, because the states and services that
    // the session owns hold a reference to this list.
    Calls calls;
    Game::SessionManager mSession;
    Game::Profile* mpPlayer = nullptr;
    RecordingPlayServices* mpServices = nullptr; ///< owned by the play state
    Game::SessionPlayState* mpPlay = nullptr;    ///< owned by the session
};

TEST_F(PlayStateTest, AScenarioWithoutARecordGetsOneAndStartsFresh)
{
    // Only the recent id is set, without startScenario, so the profile has no record of scenario 2
    // until play makes one.
    mpPlayer->setRecentScenarioId(2);
    ASSERT_EQ(mpPlayer->findProgress(2), nullptr);
    enterPlay();

    EXPECT_EQ(calls, Calls({"createInterface", "buildFarm Ann 2", "startUpFarm", "startSession"}));
    ASSERT_NE(mpPlayer->findProgress(2), nullptr);
    // The record is in the database as soon as play has begun, not only in memory, and its save
    // column is still NULL.
    EXPECT_EQ(savedFarms(), std::vector<std::string>({"2|0"}));
    EXPECT_EQ(mpPlay->getProfile(), mpPlayer);
    EXPECT_EQ(mpPlay->getScenarioId(), 2);
    EXPECT_TRUE(logContains("[report] class Game::SessionPlayState: Building complete. Entering loop..."));
}

TEST_F(PlayStateTest, ASavedFarmIsLoadedInsteadOfTheStartingContents)
{
    giveSave(3);
    enterPlay();
    // loadFarm stands where a fresh start has startUpFarm. Running both would put the starting
    // contents on top of the loaded farm.
    EXPECT_EQ(calls, Calls({"createInterface", "buildFarm Ann 3", "loadFarm " + std::string(kSave), "startSession"}));
    EXPECT_TRUE(mpPlayer->findProgress(3)->mHasSave);
}

TEST_F(PlayStateTest, ASaveThatDoesNotLoadIsKeptBesideTheDatabaseDroppedFromItAndThePlayerIsTold)
{
    giveSave(3);
    mpServices->failLoad = true;
    // 2026-12-17 09:05:02 in the machine's time.
    std::tm local = {};
    // tm_year counts from 1900 and tm_mon from 0, hence 126 and 11.
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 17;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 2;
    // A negative value lets mktime find out whether daylight saving time applies, so the hour
    // stays 9 in whatever time zone the test runs.
    local.tm_isdst = -1;
    const int now = static_cast<int>(std::mktime(&local));
    // The file's name contains the local time, so the clock is held at one second to make the name
    // predictable and the clash with the older file certain.
    mpPlayer->getOwner().setClock([now] { return now; });
    // A damaged save of the same second is there already: the new one takes the next name.
    const std::string taken = mDir + "/damaged-Ann-scenario3-20261217-090502.sav";
    std::ofstream(taken.c_str()) << "an older one";
    enterPlay();

    const std::string kept = "damaged-Ann-scenario3-20261217-090502-2.sav";
    const std::string load = "loadFarm " + std::string(kSave);
    // A failed load is followed by a tear-down and a complete second set-up, so nothing that was
    // loaded before the error is left in the farm. The second pass has startUpFarm in place of
    // loadFarm, and the player is told last, once the session has started.
    EXPECT_EQ(calls,
              Calls({"createInterface", "buildFarm Ann 3", load, "tearDown", "createInterface", "buildFarm Ann 3",
                     "startUpFarm", "startSession", "showMessage dialog/damagedsave/kept $FILE=" + kept}));
    EXPECT_EQ(OrvalenTest::readLines(mDir + "/" + kept), std::vector<std::string>({"22 serialization::archive"}));
    EXPECT_EQ(OrvalenTest::readLines(taken), std::vector<std::string>({"an older one"}));
    // The save has to leave the record in memory as well as the row. If either still claimed it, a
    // later start could try the same damaged farm again.
    EXPECT_FALSE(mpPlayer->findProgress(3)->mHasSave);
    EXPECT_EQ(savedFarms(), std::vector<std::string>({"3|0"}));
    EXPECT_TRUE(logContains("[warning] class Game::SessionPlayState: The saved farm of scenario 3 can't be loaded; the "
                            "scenario starts afresh: farm.sav: area 9 is not in the scenario"));
    EXPECT_TRUE(logContains("[warning] class Game::SessionPlayState: The saved farm of scenario 3 is kept in " + mDir +
                            "/" + kept));
}

TEST_F(PlayStateTest, ADamagedSaveOfAPlayerWithALongNameIsKeptUnderTheNamesFirstSixteenLetters)
{
    // A name put into the database may be of any length: the file's name takes the first letters of it.
    mpPlayer->setName(std::string(300, 'N') + "ame");
    giveSave(3);
    mpServices->failLoad = true;
    enterPlay();

    // An ASSERT, because calling back() on an empty list is undefined and the test could not go
    // on.
    ASSERT_FALSE(calls.empty());
    const std::string told = "showMessage dialog/damagedsave/kept $FILE=";
    ASSERT_EQ(calls.back().substr(0, told.size()), told);
    // This test sets no clock, so the file's name is read back from the message instead of being
    // spelled out.
    const std::string kept = calls.back().substr(told.size());
    // The 35 characters are 8 for "damaged-", 16 for the shortened name and 11 for "-scenario3-".
    EXPECT_EQ(kept.substr(0, 35), "damaged-" + std::string(16, 'N') + "-scenario3-") << kept;
    EXPECT_EQ(OrvalenTest::readLines(mDir + "/" + kept), std::vector<std::string>({"22 serialization::archive"}));
    EXPECT_FALSE(mpPlayer->findProgress(3)->mHasSave);
    EXPECT_EQ(savedFarms(), std::vector<std::string>({"3|0"})) << "kept, the save leaves the database";
}

TEST_F(PlayStateTest, ASaveThatDoesNotLoadNorGoIntoAFileStaysInTheDatabaseAndStillGivesAFreshFarm)
{
    // Two ways in which keeping the save goes wrong. In the first, the trigger aborts each update
    // of the table: the file is written, but the row keeps its save. In the second, the record in
    // memory claims a save while the row holds NULL, so there is nothing to load and nothing to
    // write to a file, and the player gets the other message.
    const struct
    {
        const char* what;
        const char* sql;   ///< what happens to the database first
        const char* told;  ///< the start of the message's call
        const char* saved; ///< the progress row afterwards
        const char* logged;
        bool read; ///< the row held a save to load
    } cases[] = {
        {"the database does not let the save go",
         "CREATE TRIGGER frozen BEFORE UPDATE ON progress "
         "BEGIN SELECT RAISE(ABORT, 'progress is frozen'); END;",
         "showMessage dialog/damagedsave/kept $FILE=damaged-Ann-scenario3-", "3|1", "can't be dropped from ", true},
        {"the record's save is not in the row", "UPDATE progress SET serialized = NULL",
         "showMessage dialog/damagedsave/notkept", "3|0", "stays in ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The trigger from the first row would also abort the update that giveSave makes in the
        // second, so it has to go first. IF EXISTS covers the first round, where there is none
        // yet.
        ProfileTest::runSql(mDbPath, "DROP TRIGGER IF EXISTS frozen");
        giveSave(3);
        mpServices->failLoad = true;
        // Runs after giveSave, which has to store an intact save, and before play reads the row.
        ProfileTest::runSql(mDbPath, c.sql);
        calls.clear();
        enterPlay();

        Calls setUp = {"createInterface", "buildFarm Ann 3", "tearDown",    "createInterface",
                       "buildFarm Ann 3", "startUpFarm",     "startSession"};
        // Position 2 is right after the first buildFarm. With no save in the row, play gives up
        // before it reaches loadFarm, so that call is missing from the second case.
        if (c.read)
            setUp.insert(setUp.begin() + 2, "loadFarm " + std::string(kSave));
        // The size is settled first, so that the last entry can be split off below. It is compared
        // only by its beginning, because the rest of the file's name depends on the time.
        ASSERT_EQ(calls.size(), setUp.size() + 1);
        EXPECT_EQ(Calls(calls.begin(), calls.end() - 1), setUp);
        EXPECT_EQ(calls.back().substr(0, std::string(c.told).size()), c.told);
        // The record in memory gives up its save in both cases, even in the first, where the row
        // still holds it.
        EXPECT_FALSE(mpPlayer->findProgress(3)->mHasSave);
        EXPECT_EQ(savedFarms(), std::vector<std::string>({c.saved}));
        EXPECT_TRUE(logContains("[warning] class Game::SessionPlayState: The saved farm of scenario 3 " +
                                std::string(c.logged) + mDbPath))
            << c.logged;
        mSession.leaveCurrentState();
    }
}

TEST_F(PlayStateTest, ProfilesAnotherProgramHoldsAreNoDamagedSaveThePlayerGoesBackToTheMenuAndTheSaveStays)
{
    giveSave(3);
    // Taken before the database is held and compared after each round, score included, to show
    // that a failed read changes nothing in the row.
    const std::vector<std::string> stored =
        ProfileTest::queryRows(mDbPath, "SELECT id_scenario, serialized, max_score FROM progress");
    const auto damagedFiles = [this] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(mDir))
            count += entry.path().filename().string().rfind("damaged-", 0) == 0;
        return count;
    };

    // Without a menu (the quick run) the fault ends the program, with nothing written.
    {
        ProfileTest::HeldDatabase held(mDbPath);
        EXPECT_QOR_EXCEPTION(enterPlay(), mDbPath + ": database is locked");
    }
    mSession.leaveCurrentState();
    // Compared after leaving as well, so it also shows that a play which built nothing tears
    // nothing down.
    EXPECT_EQ(calls, Calls()) << "nothing is built before the save is read";

    // This list ends with the test, but the session belongs to the fixture and lives on. The menu
    // must therefore not be current when the test returns, or leaving it would write to a
    // destroyed list.
    Calls menuCalls;
    mSession.registerState(std::unique_ptr<Game::SessionState>(new LoggingState("menu", menuCalls)));
    // At "Continue", and at a restart of the scenario in play.
    for (const bool restart : {false, true})
    {
        SCOPED_TRACE(restart ? "a restart" : "continue");
        calls.clear();
        menuCalls.clear();
        std::unique_ptr<ProfileTest::HeldDatabase> held;
        if (restart)
        {
            // Play has to be entered before the database is held; otherwise the entry itself would
            // fail and there would be no scenario to restart.
            enterPlay();
            held.reset(new ProfileTest::HeldDatabase(mDbPath));
            calls.clear();
            mpServices->exitRequest = 2;
            mSession.update(0.01f);
            // The restart tears the old farm down first and then fails to read the save, so no
            // createInterface follows.
            EXPECT_EQ(calls, Calls({"updateFrame 0.010000 0.010000", "tearDown"}));
        }
        else
        {
            held.reset(new ProfileTest::HeldDatabase(mDbPath));
            enterPlay();
            EXPECT_EQ(calls, Calls());
        }
        EXPECT_EQ(menuCalls, Calls({"enter menu active"}));
        EXPECT_EQ(mSession.getCurrentState(), mSession.getState("menu"));
        const auto* told = dynamic_cast<const Game::SessionMainMenuParams*>(mSession.getState("menu")->getParams());
        ASSERT_NE(told, nullptr);
        // The menu gets the reason as text in this field, while mFailedToStart stays false. That
        // is how it can tell profiles in use from a scenario that can't be built.
        EXPECT_EQ(told->mProfilesInUse, mDbPath + ": database is locked");
        EXPECT_FALSE(told->mFailedToStart);
        EXPECT_EQ(told->mScenarioId, 3);
        EXPECT_TRUE(logContains("[warning] class Game::SessionPlayState: The profiles can't be read; scenario 3 is "
                                "left as it is stored: " +
                                mDbPath + ": database is locked"));
        // The hold has to end before the rows are queried below, since a held database can't be
        // read.
        held.reset();

        // The save stays, in the database and in the record, and is not taken for a damaged one.
        EXPECT_TRUE(mpPlayer->findProgress(3)->mHasSave);
        EXPECT_EQ(ProfileTest::queryRows(mDbPath, "SELECT id_scenario, serialized, max_score FROM progress"), stored);
        EXPECT_EQ(damagedFiles(), 0);

        // Once the other program lets go, "Continue" plays on from it.
        calls.clear();
        enterPlay();
        EXPECT_EQ(calls,
                  Calls({"createInterface", "buildFarm Ann 3", "loadFarm " + std::string(kSave), "startSession"}));
        mSession.leaveCurrentState();
    }
}

TEST_F(PlayStateTest, AScenarioThatCannotBeBuiltGoesBackToTheMenuWhichSaysSo)
{
    mpPlayer->setRecentScenarioId(5);
    mpServices->failBuild = true;

    // Without a menu (the quick run) the fault ends the program as it is.
    EXPECT_THROW(enterPlay(), QOR::Exception);
    mSession.leaveCurrentState();

    // With one, whatever was made goes and the menu takes over, told why.
    Calls menuCalls;
    mSession.registerState(std::unique_ptr<Game::SessionState>(new LoggingState("menu", menuCalls)));
    // Drops what the attempt without a menu logged, so the comparison covers the second attempt
    // alone.
    calls.clear();
    enterPlay();
    EXPECT_EQ(calls, Calls({"createInterface", "buildFarm Ann 5", "tearDown"}));
    EXPECT_EQ(menuCalls, Calls({"enter menu active"}));
    // The menu is current by the time the call that entered play returns. Code that enters play
    // can't rely on play being the active state afterwards.
    EXPECT_EQ(mSession.getCurrentState(), mSession.getState("menu"));
    EXPECT_FALSE(mpPlay->isActive());
    const auto* told = dynamic_cast<const Game::SessionMainMenuParams*>(mSession.getState("menu")->getParams());
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->mFailedToStart);
    EXPECT_EQ(told->mScenarioId, 5);
    // The services would answer true for the primary goal, so false here shows that no goal
    // results are taken from a farm that never came up.
    EXPECT_FALSE(told->mPrimaryCompleted);
    EXPECT_TRUE(logContains("[warning] class Game::SessionPlayState: Scenario 5 can't be set up: File not found: "
                            "scripts/game/scenarios/riverbend_1.xml"));

    // A menu left for good (the run's stop) tears nothing down twice.
    calls.clear();
    mSession.leaveCurrentState();
    EXPECT_EQ(calls, Calls());
}

TEST_F(PlayStateTest, TheFirstScenarioLetsIdleWorkersWaitLonger)
{
    // The long delay comes first on purpose: the 3 s expected afterwards show that the delay is
    // set at each entry and that the first scenario's 60 s don't stay behind.
    const std::pair<int, float> cases[] = {{1, 60.0f}, {2, 3.0f}, {101, 3.0f}};
    for (const auto& c : cases)
    {
        mpPlayer->setRecentScenarioId(c.first);
        enterPlay();
        EXPECT_EQ(mpServices->idleWorkDelay, c.second) << "scenario " << c.first;
        mSession.leaveCurrentState();
    }
}

TEST_F(PlayStateTest, AProfileWithoutARecentScenarioIsABrokenInvariant)
{
    // Zero means that there is no recent scenario. SessionRun::activatePlayer gives a profile
    // whose scenario has ended the first one again, so play may rely on a real id.
    mpPlayer->setRecentScenarioId(0);
    EXPECT_ASSERTION(enterPlay(), "scenarioId != 0");
}

TEST_F(PlayStateTest, FramesStepTheFarmAtTheFixedStepFasterWithFastForward)
{
    mpPlayer->setRecentScenarioId(1);
    enterPlay();
    calls.clear();
    mSession.update(0.1f);
    EXPECT_EQ(mpServices->steps, 2);
    EXPECT_NEAR(mpPlay->getAccumulator().getSeconds(), 0.02f, 1e-5f);
    mpServices->fastForward = true;
    mSession.update(0.1f);
    // The rest of 0.02 s and the 0.3 s make 0.32 s, which is eight steps of 0.04 s. The 0.3 s
    // alone would give seven, so the count also proves that the rest is carried over from frame to
    // frame.
    EXPECT_EQ(mpServices->steps, 2 + 8) << "0.02 s left over and 0.3 s more";
    // The once-a-frame work sees the frame's own time and the scaled one.
    EXPECT_EQ(calls, Calls({"updateFrame 0.100000 0.100000", "updateFrame 0.100000 0.300000"}));
}

TEST_F(PlayStateTest, ExitRequestsEndTheProgramGoToTheMenuOrRestart)
{
    mpPlayer->setRecentScenarioId(1);
    enterPlay();

    // Without a menu (the quick run) going back to the menu ends the program.
    calls.clear();
    // Request 1 asks for the menu. It is acted on after the frame's own work, so updateFrame comes
    // first in the journal.
    mpServices->exitRequest = 1;
    mSession.update(0.01f);
    EXPECT_EQ(calls, Calls({"updateFrame 0.010000 0.010000", "exitApplication"}));
    // Asking the application to exit doesn't leave play; the state stays current until the run
    // itself stops.
    EXPECT_EQ(mSession.getCurrentState(), mpPlay);

    // A restart builds the farm again on the state that stays current; the replay is not set up again.
    calls.clear();
    mpServices->exitRequest = 2;
    mSession.update(0.01f);
    EXPECT_EQ(calls, Calls({"updateFrame 0.010000 0.010000", "tearDown", "createInterface", "buildFarm Ann 1",
                            "startUpFarm", "startSession"}));
    EXPECT_TRUE(mpPlay->isActive());

    // With a menu, it takes over with the scenario's results.
    Calls menuCalls;
    // From here on the same request 1 has another outcome, because play now finds a state called
    // menu in the session.
    mSession.registerState(std::unique_ptr<Game::SessionState>(new LoggingState("menu", menuCalls)));
    calls.clear();
    mpServices->exitRequest = 1;
    mSession.update(0.01f);
    EXPECT_EQ(calls, Calls({"updateFrame 0.010000 0.010000", "tearDown"}));
    EXPECT_EQ(menuCalls, Calls({"enter menu active"}));
    const auto* results = dynamic_cast<const Game::SessionMainMenuParams*>(mSession.getState("menu")->getParams());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->mScenarioId, 1);
    EXPECT_TRUE(results->mPrimaryCompleted);
    EXPECT_FALSE(results->mTrophyCompleted);
    mSession.leaveCurrentState(); // while the menu's journal is there
}

TEST_F(PlayStateTest, LeavingWaitsForTheSaveInProgressBeforeTheFarmGoes)
{
    mpPlayer->setRecentScenarioId(1);
    enterPlay();

    // The year-end save is under way on its own thread and writes slowly.
    std::promise<void> writing;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Marked before the thread starts, so the profile counts as saving from this point on, however
    // late the thread gets to run.
    mpPlayer->markSaving();
    std::thread saver([&] {
        mpPlayer->saveFarm([&](std::ostream& out) {
            writing.set_value();
            released.wait();
            out << "22 serialization::archive";
        });
    });
    writing.get_future().wait();
    // The release needs a thread of its own, because this one is about to block in
    // leaveCurrentState; releasing after that call would never happen. The pause gives a leave
    // that doesn't wait time to reach the tear-down while the save is still held.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release.set_value();
    });

    // Starts as true, so the check below also fails if the tear-down never runs.
    bool savingAtTearDown = true;
    mpServices->onTearDown = [&] { savingAtTearDown = mpPlayer->isSaving(); };
    mSession.leaveCurrentState();
    EXPECT_FALSE(savingAtTearDown);
    EXPECT_EQ(savedFarms(), std::vector<std::string>({"1|1"})) << "the save landed before the farm went";
    // Both threads use this test's local variables and must end before those do. Destroying a
    // std::thread that is still joinable also ends the program.
    releaser.join();
    saver.join();
}

TEST_F(PlayStateTest, ReplaysArePlayedOrRecordedUnderPlainNamesOnly)
{
    mpPlayer->setRecentScenarioId(1);
    std::unique_ptr<Game::SessionPlayStateParams> play(new Game::SessionPlayStateParams);
    play->mReplayName = "spring";
    // A path with a folder is accepted here, since a replay is played on the copy of the database
    // kept beside it.
    play->mProfileDbName = "replays/spring-profiles.db";
    enterPlay(std::move(play));
    // The replay is set up before the interface and the farm.
    EXPECT_EQ(calls.front(), "loadReplay spring");
    mSession.leaveCurrentState();

    calls.clear();
    std::unique_ptr<Game::SessionPlayStateParams> record(new Game::SessionPlayStateParams);
    record->mReplayName = "spring";
    record->mProfileDbName = "profiles.db";
    record->mRecord = true;
    enterPlay(std::move(record));
    EXPECT_EQ(calls.front(), "recordReplay spring profiles.db " + std::to_string(mpPlayer->getId()));
    mSession.leaveCurrentState();

    struct Refusal
    {
        std::string replay;
        std::string database;
        bool record;
        std::string message;
    };
    // The replay name is refused both when playing and when recording. The rows with a bad
    // database name are recordings, because playing takes a path, as above.
    const Refusal refusals[] = {
        {"../spring", "profiles.db", false,
         "the replay name must be a plain file name, without a folder or \"..\": "
         "\"../spring\""},
        {"..", "profiles.db", true, "the replay name must be a plain file name, without a folder or \"..\": \"..\""},
        {"spring", "../profiles.db", true,
         "the profile database name must be a plain file name, without a folder or "
         "\"..\": \"../profiles.db\""},
        {"spring", "dbs\\profiles.db", true,
         "the profile database name must be a plain file name, without a folder "
         "or \"..\": \"dbs\\profiles.db\""},
    };
    for (const Refusal& r : refusals)
    {
        calls.clear();
        std::unique_ptr<Game::SessionPlayStateParams> params(new Game::SessionPlayStateParams);
        params->mReplayName = r.replay;
        params->mProfileDbName = r.database;
        params->mRecord = r.record;
        EXPECT_QOR_EXCEPTION(enterPlay(std::move(params)), "Quick run: " + r.message);
        // The names are checked before the first call to the services, so nothing has to be
        // undone, and leaving adds no tearDown either.
        EXPECT_EQ(calls, Calls()) << r.replay << " " << r.database;
        mSession.leaveCurrentState();
    }
}

TEST_F(PlayStateTest, ARecordedReplayIsWrittenOnceWhenPlayIsLeft)
{
    mpPlayer->setRecentScenarioId(1);
    // The round that succeeds comes first, so its check that the log holds no warning can't meet
    // the one from the failing round.
    for (const bool fail : {false, true})
    {
        SCOPED_TRACE(fail ? "the replay can't be written" : "the replay is written");
        calls.clear();
        mpServices->failFinish = fail;
        std::unique_ptr<Game::SessionPlayStateParams> record(new Game::SessionPlayStateParams);
        record->mReplayName = "spring";
        record->mProfileDbName = "profiles.db";
        record->mRecord = true;
        enterPlay(std::move(record));
        calls.clear();
        // A restart goes on with the same recording.
        mpServices->exitRequest = 2;
        // The restart tears the farm down without finishRecording; only leaving play ends the
        // recording, which therefore covers both farms.
        mSession.update(0.01f);
        mSession.leaveCurrentState();
        // Written once, before the farm goes; the farm goes also when it can't be written.
        EXPECT_EQ(calls, Calls({"updateFrame 0.010000 0.010000", "tearDown", "createInterface", "buildFarm Ann 1",
                                "startUpFarm", "startSession", "finishRecording", "tearDown"}));
        EXPECT_EQ(logContains("[warning] class Game::SessionPlayState: The replay is lost: Can't write the replay "
                              "replays/spring: the disk is full"),
                  fail);
    }

    // Play without a recording writes none.
    calls.clear();
    // The play before this one was a recording, so the missing finishRecording shows that nothing
    // of it is carried into a play with default parameters.
    enterPlay();
    mSession.leaveCurrentState();
    EXPECT_EQ(calls, Calls({"createInterface", "buildFarm Ann 1", "startUpFarm", "startSession", "tearDown"}));
}

// Needs only the profile database: activatePlayer works on a profile manager, without a session or
// a play state.
class SessionRunTest : public ProfileTest::ProfileFixture
{
};

TEST_F(SessionRunTest, PlaysTheMostRecentProfileOrAFirstOne)
{
    // A first start makes the player, who begins with the first scenario.
    Game::Profile& first = Game::SessionRun::activatePlayer(connect());
    EXPECT_EQ(first.getName(), "Player");
    EXPECT_EQ(first.getRecentScenarioId(), 1);
    EXPECT_EQ(mpManager->getActiveProfile(), &first);
    EXPECT_EQ(names(), std::vector<std::string>({"Player"}));

    // Later starts take the profile played last, with the scenario it plays.
    Game::Profile* ann = mpManager->createProfile("Ann");
    mpManager->setActiveProfile(ann);
    ann->startScenario(3);
    // The next start makes a new connection, so Ann's row has to be in the database by now.
    ann->writeProfileRow();
    Game::Profile& again = Game::SessionRun::activatePlayer(connect());
    EXPECT_EQ(again.getName(), "Ann");
    EXPECT_EQ(again.getRecentScenarioId(), 3);
    // Still two names, so a start that finds a profile doesn't make another "Player".
    EXPECT_EQ(names().size(), 2u);

    // A profile whose scenario has ended starts the first one again.
    again.finishScenario(100, true, false, false);
    EXPECT_EQ(Game::SessionRun::activatePlayer(connect()).getRecentScenarioId(), 1);
}

TEST_F(SessionRunTest, AProfileWhoseRecentScenarioIsNoScenarioStartsAsOnAFirstStart)
{
    struct Case
    {
        int recent;  ///< the profile row's recent scenario
        int played;  ///< what the player plays
        bool warned; ///< the start is logged as a warning
    };
    // The rows stand on both sides of the gap between the two ranges of valid ids: 10 is played
    // and 11 is not, 99 is not and 101 is.
    const Case cases[] = {
        {11, 1, true},                        // beyond the design database's scenarios
        {99, 1, true},                        // the last id below the custom ones
        {10, 10, false},                      // the design database's last scenario
        {101, 101, false}, {150, 150, false}, // every id from 100 on is built as a custom scenario
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.recent);
        connect();
        // Written with SQL to put ids into the row that play itself would not. The tables are
        // emptied first, so Ann is the only profile and therefore the one that the start picks.
        ProfileTest::runSql(mDbPath, "DELETE FROM profiles; DELETE FROM progress; "
                                     "INSERT INTO profiles (name, rank_points, id_rank, id_scenario, last_session) "
                                     "VALUES ('Ann', 0, 1, " +
                                         std::to_string(c.recent) + ", 1)");
        Game::Profile& player = Game::SessionRun::activatePlayer(connect());
        EXPECT_EQ(player.getName(), "Ann");
        EXPECT_EQ(player.getRecentScenarioId(), c.played);
        // The text contains the row's own id, so a warning logged for an earlier row can't satisfy
        // or spoil the check of a later one.
        EXPECT_EQ(logContains("[warning] class Game::SessionRun: " + mDbPath + ": the recent scenario " +
                              std::to_string(c.recent) +
                              " of profile \"Ann\" is not a scenario of the game; the "
                              "profile starts as on a first start, with scenario 1"),
                  c.warned);
    }
}

} // namespace
