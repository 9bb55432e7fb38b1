#pragma once

#include "game/app/SessionManager.h"
#include "game/core/ReplayManager.h"

#include <map>
#include <memory>
#include <string>

namespace QOR
{
class Exception;
}

namespace Game
{
class Profile;
struct ScenarioProgress;

/** Scaled frame time turned into whole fixed simulation steps: what is
    left over waits for the next frame. */
class StepAccumulator
{
public:
    static const float kStepSeconds;      ///< one fixed step of the farm
    static const float kFastForwardSpeed; ///< scaled time per second of fast-forward

    /// Adds scaled seconds; the number of whole steps due now (no cap).
    int advance(float scaledSeconds);
    void clear() { mSeconds = 0.0f; }
    /// Scaled seconds not yet simulated.
    float getSeconds() const { return mSeconds; }

private:
    float mSeconds = 0.0f;
};

/** What the play state does to the engine, the farm and the interface,
    one call per step of its set-up, frame and teardown. The game carries
    the calls out on the application root; keeping them apart lets the
    play state's order and decisions be tested without a window. */
class PlayServices
{
public:
    virtual ~PlayServices() = default;

    /// Loads the replay to play later in the set-up.
    virtual void loadReplay(const std::string& name) = 0;
    /** Copies the profile database (relative to the user folder) beside the
        replay and starts recording the replay for the profile. */
    virtual void recordReplay(const std::string& name, const std::string& profileDbName, int profileId) = 0;
    /** Writes the replay being recorded to the replays' folder under its
        name; a file that can't be written throws QOR::Exception. */
    virtual void finishRecording() = 0;

    /// The GUI platform on the window's viewport, the interface with its view on the camera.
    virtual void createInterface() = 0;
    /** The scenario's farm for the profile: built, given the profile and
        its permitted contents, the tools made and the executor on it. */
    virtual void buildFarm(Profile& profile, int scenarioId) = 0;
    /** Reads the saved farm (the archive the profile database holds) over
        the farm just built; a save that does not read throws QOR::Exception. */
    virtual void loadFarm(const std::string& savedFarm) = 0;
    /// Places the starting contents of a farm without a save.
    virtual void startUpFarm() = 0;
    /** The rest of the set-up: roads, a loaded replay started (told to the
        listener when it runs out), the characters introduced, the session
        started, the interface active; the builders go. */
    virtual void startSession(ReplayManager::Listener& replayListener) = 0;
    virtual void setIdleWorkDelay(float seconds) = 0;
    /** A message with an OK button over the farm, once the session runs:
        the text of the key in the player's language, its placeholders
        ("$FILE") filled with the values. */
    virtual void showMessage(const std::string& key, const std::map<std::string, std::string>& values) = 0;

    virtual bool isFastForward() const = 0;
    /// One fixed step of the farm.
    virtual void stepFarm() = 0;
    /// The once-a-frame work: interface (unscaled), farm (scaled), executor (unscaled).
    virtual void updateFrame(float dt, float scaledDt) = 0;
    /// 0 none, 1 back to the main menu, 2 restart the scenario; the request is cleared.
    virtual int takeExitRequest() = 0;
    virtual bool isPrimaryGoalCompleted() const = 0;
    virtual bool isTrophyGoalCompleted() const = 0;
    /// Ends the program after this pass of the main loop.
    virtual void exitApplication() = 0;

    /** Effects, the sound listener, the executor (which ends its save
        thread), the interface's farm activities (every window closes), the
        farm, the interface and the GUI platform; a fresh scene; the
        gameplay hub cleared. What was never made is skipped. */
    virtual void tearDown() = 0;
};

/** "play": one scenario played on one farm for the active profile. Enter
    sets up the replay, then the farm (loading the scenario's save or
    starting it fresh; a scenario that cannot be built goes back to the
    menu, which says so, or ends the program without one); every frame steps the farm at the fixed step (three
    times as fast with fast-forward) and reads the interface's exit request:
    back to the menu (or the program's end without one), or a restart that
    tears the farm down and builds it again. Leave writes a replay being
    recorded, then tears everything down, after any save in progress has
    ended.

    Registered with and owned by the run's session manager; owns its
    services, which own the farm, the interface, the GUI platform and the
    executor. Main thread only. */
class SessionPlayState : public SessionState, public ReplayManager::Listener
{
public:
    static const char* const kName; ///< "play"
    /// Seconds before idle workers act in scenario 1; every other scenario keeps ScenarioState::kIdleWorkDelay.
    static const float kFirstScenarioIdleWorkDelay;
    /// How often a leave looks whether the profile's save has ended, in milliseconds.
    static const int kSaveWaitMilliseconds;
    /// The message of a saved farm that did not load and was kept in the file "$FILE".
    static const char* const kDamagedSaveKeptKey;
    /// The message of a saved farm that did not load and stays in the database.
    static const char* const kDamagedSaveNotKeptKey;

    explicit SessionPlayState(std::unique_ptr<PlayServices> services);
    ~SessionPlayState() override;

    void enter() override;
    void leave() override;
    void update(float dt) override;

    /// The replay has run out: the program ends.
    void onReplayFinished() override;

    /// Plays or records the replay the parameters name, if any.
    void setUpReplay();
    /** The profile's recent scenario built on a farm, from its save or
        fresh. A save that does not load is kept aside and the farm starts
        afresh; profiles that cannot be read send the player back to the
        menu with the save untouched. */
    void setUpFarm();

    /// How long idle workers of the scenario wait before they look for work themselves.
    static float idleWorkDelayFor(int scenarioId);
    /** The profile's record of its recent scenario; one is made when it has
        none. A profile without a recent scenario is a broken invariant. */
    static ScenarioProgress& requireRecentProgress(Profile& profile);

    Profile* getProfile() const { return mpProfile; }
    /// The scenario set up last, 0 before the first.
    int getScenarioId() const { return mScenarioId; }
    const StepAccumulator& getAccumulator() const { return mAccumulator; }
    PlayServices& getServices() const { return *mpServices; }

private:
    /// Waits for the profile's save, then tears the farm down.
    void tearDown();
    /** Keeps the recent scenario's save that did not load in a file beside
        the database (Profile::keepRecentSave), then drops it from the
        database. The kept file's path, or empty when it could not be
        written: the database then keeps the save (logged). Either way the
        record forgets it, so that the set-up starts the farm afresh
        instead of reading it again. */
    std::string keepBrokenSave(ScenarioProgress& progress);
    /// Drops the recent scenario's save from the database; when the database refuses, logged.
    void dropBrokenSave(ScenarioProgress& progress);
    void handleExitRequest(int request);
    /** The farm of the scenario could not be built: everything made goes,
        and the menu takes over saying so. Without a menu the fault is
        thrown on, which ends the program. */
    void giveUpScenario(const QOR::Exception& fault);
    /** The profiles could not be read (another program holds the database,
        say): nothing stored is touched, whatever was made goes, and the menu
        takes over saying so, where the player may try again. Without a menu
        the fault is thrown on. */
    void leaveForProfilesInUse(const QOR::Exception& fault);

    std::unique_ptr<PlayServices> mpServices; ///< the farm, the interface and the engine
    Profile* mpProfile = nullptr;             ///< the active profile; not owned
    int mScenarioId = 0;                      ///< the scenario on the farm
    bool mRecording = false;                  ///< a replay is recorded, to be written on leave
    StepAccumulator mAccumulator;             ///< scaled time not yet stepped
    bool mFarmUp = false;                     ///< a farm is set up and not yet torn down
};

} // namespace Game
