#pragma once

#include "game/core/ScenarioListener.h"
#include "game/play/DialogListener.h"
#include "game/play/ScenarioExecutor.h"
#include "gui/Widget.h"

#include <OgrePrerequisites.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace Game
{
class AppConfig;
class Farm;
class PlayInterface;
class PlayManagerTool;
class PortraitManager;
class ReplayManager;
class ScenarioState;
class ScreenFader;
class SoundManager;
class UIActivityFactory;
class Worker;

/** Carries out what the scenario state decides: it is the state's link to
    the scene, the workers, the props, the windows, the season fades, the
    music and the year-end save. It listens to the state's events (season
    start and end, the house, cash, rank, goals, environment, fast
    forward) and to the GUI's window events.

    The night: from the night event (clock 500) to the next season start,
    the family is sent to bed frame by frame, each member once; once as
    many are in bed as the house counts (a mother caring for the newborn
    and the babies in the cradle count as in bed, servants are never sent),
    the state hears that the day may end.

    The year-end save runs on a thread of its own, started when the
    end-of-year window opens, while the farm stands still; the thread gives
    way to the main thread's frames. The executor
    keeps the thread: waitForAutosave and the destructor join it, so the
    farm and the profile must outlive the executor. A save that fails (a
    full disk, the database locked by another program) keeps the window's
    year: the window says so and the player tries again
    (retryYearEndSave) until one is written, or leaves without it.

    Windows, portraits, the manager tool and the HUD widgets are reached
    through the farm's interface and skipped where it has none; without a
    window factory play goes on as each window's default choice would: past
    the end of the year once the save is written, back to the menu after
    the scenario's outcome. The year also waits for its save when the
    end-of-year window is closed early.

    Made by the play state after the farm and its interface's tools, on the
    farm it serves; deleted first when the play state leaves. Main thread
    only, but for the save's thread. */
class ScenarioExecutorImpl : public ScenarioExecutor,
                             public ScenarioListener,
                             public VelGui::WidgetEventListener,
                             public DialogListener
{
public:
    /// Seconds of the season fades.
    static const float kSeasonFadeSeconds;
    /// Name of the end-of-year window, whose closing continues the year change.
    static const char* const kEndOfYearWindowName;

    /** Becomes the farm's executor and one of its state's listeners, hears
        the interface's window events and makes its fader (heard by the
        state). The configuration (dev.autosave, the debug switch) and the
        sound manager must outlive the executor. */
    ScenarioExecutorImpl(Farm& farm, const AppConfig& config, SoundManager& sounds);
    /// Waits for a year-end save still running, then undoes the registrations.
    ~ScenarioExecutorImpl() override;
    ScenarioExecutorImpl(const ScenarioExecutorImpl&) = delete;
    ScenarioExecutorImpl& operator=(const ScenarioExecutorImpl&) = delete;

    /// Every frame: the fader, the year end waiting for its save, and the family's bedtime at night.
    void update(float dt);

    /** The season's morning line-up: every worker but a mother caring for
        the baby comes out of the house door and walks to his place in the
        line by the house's lineup node, the grown-ups from the lowest
        morale, the children after them. Whoever runs a farm's seasons does
        this at each season start. */
    static void lineUpWorkers(Farm& farm);

    /// Whether the year-end save's thread is running or not yet joined.
    bool isAutosaveRunning() const { return mAutosave.joinable(); }
    /// Waits for the year-end save, if one runs.
    void waitForAutosave();
    /** The replays, which decide in which frame a recorded or replayed
        run sees its year-end save finished; null (the default): as soon as
        it finishes. Must outlive the executor. */
    void setReplay(ReplayManager* replay) { mpReplay = replay; }

    bool isNight() const { return mNight; }
    /// Family members sent to bed this night.
    int getSleepers() const { return mSleepers; }
    ScreenFader& getFader() const { return *mpFader; }

    // ScenarioExecutor
    void refreshWell() override;
    void addWorkerFor(CharacterTraits* traits) override;
    void rebuildPortraits() override;
    void refreshPortraits() override;
    void showEndOfYear() override;
    void showScenarioFailed() override;
    void showScenarioCompleted() override;
    void showMoney(int amount, const Ogre::Vector3& position) override;
    void showPoints(int points, const Ogre::Vector3& position) override;
    void playScenarioEvent(ScenarioEvent* event) override;
    void setWellState(int value) override;
    void spawnGuests() override;
    void hireGuest(Guest* guest) override;
    void startSeasonFade() override;
    void endSeasonFade() override;
    void tallySalverFood() override;
    bool isYearEndSaveRunning() const override { return !mSaveSeenDone; }
    bool hasYearEndSaveFailed() const override { return mSaveSeenDone && mAutosaveFailed; }
    void retryYearEndSave() override;
    bool isYearEndSaveSwitchedOff() const override;

    // ScenarioListener
    void onSeasonStarted(const SeasonInfo& season) override;
    void onSeasonEnded(const SeasonInfo& season) override;
    void onHouseUpgraded(int level) override;
    void onCashChanged(int delta) override;
    void onRankPointsChanged(int points) override;
    void onRankUp() override;
    void onGoalAdded(ScenarioGoal* goal) override;
    void onGoalFinished(ScenarioGoal* goal) override;
    void onEnvironmentChanged(bool increased) override;
    void onFastForwardChanged(bool on) override;

    // VelGui::WidgetEventListener
    void onWidgetClosed(VelGui::Widget* widget) override;

private:
    /// The interface's exit request back to the main menu.
    static const int kExitToMenu = 1;

    PlayInterface* ui() const;
    /// Once a frame while the year-end save runs: whether play sees it finished now.
    void seeAutosave();
    /// The interface's window factory, or null.
    UIActivityFactory* windows() const;
    /// The manager tool when it is the active tool, else null.
    PlayManagerTool* activeManagerTool() const;
    /// Who is in bed at nightfall without being sent: a mother caring for the newborn, the babies.
    int countAlreadyInBed() const;
    /// The night's bedtime for one frame.
    void sendFamilyToBed();
    /// A worker for every child without one; new bodies for those that grew.
    void updateWorkers();
    void renewWorker(Worker* old);
    void addSeasonEvents(const SeasonInfo& season);
    void applySummerWeather(const SeasonInfo& season);
    void startBabyCare();
    void placeEmptyCradle();
    void placeCradle();
    /// Both portraits of the worker and a refresh, when it has none yet.
    void requestPortraits(Worker* worker);
    /// The year-end save, on its thread.
    void startAutosave();
    void continueAfterEndOfYear();

    Farm& mFarm;
    ScenarioState& mState;
    const AppConfig& mConfig;
    SoundManager& mSounds;
    PortraitManager* mpPortraitManager = nullptr;     ///< the interface's, or null
    VelGui::WidgetManager* mpWidgetManager = nullptr; ///< whose window events we hear, or null
    std::unique_ptr<ScreenFader> mpFader;             ///< heard by the scenario state
    bool mNight = false;                              ///< from the night event to the next season start
    int mSleepers = 0;                                ///< family members sent to bed this night
    bool mHarvestThemePlayed = false;                 ///< the summer's first income was greeted
    bool mEndOfYearPending = false;                   ///< the year goes on once the save is written
    bool mScorePosted = false;                        ///< the scenario's score went out
    std::thread mAutosave;                            ///< the year-end save, until joined
    std::atomic<bool> mAutosaveDone{true};            ///< set by the save's thread as it ends
    std::atomic<bool> mAutosaveFailed{false};         ///< set by the save's thread before it ends
    bool mSaveSeenDone = true;                        ///< play has seen the year-end save end (once a frame)
    ReplayManager* mpReplay = nullptr;                ///< not owned; may be null
};

} // namespace Game
