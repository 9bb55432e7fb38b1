#pragma once

#include "game/core/GameplayListener.h"
#include "game/core/ScenarioListener.h"
#include "game/play/FarmTutorial.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/PlanTool.h"
#include "game/ui/Interface.h"
#include "game/ui/TutorialWidgetsManager.h"

#include <map>
#include <memory>
#include <string>

namespace Game
{
class GameplayHub;
class ScenarioState;
class TutorialLesson;

/** The farm's tutorial: short lessons, read from the lessons file, that
    start on a game event and walk the player through their steps, each
    ended by another event. It hears the gameplay hub, the scenario state,
    the interface's tool switches, the plan and manager tools and the
    tutorial's own widgets, turns what it hears into tutorial triggers and
    feeds them to its lessons; one lesson runs at a time, unless a
    high-priority one interrupts it. A finished lesson is recorded in the
    player's profile, so that no later farm shows it again.

    Made for every story farm by the play state (the farm builder gives it
    the widgets and, with the tutorial on, its lessons), owned by the farm;
    connected once the farm stands, it leaves every list it joined when it
    goes. Main thread only. */
class TutorialManager : public TutorialWidgetsListener,
                        public GameplayListener,
                        public ScenarioListener,
                        public InterfaceListener,
                        public PlanToolListener,
                        public ManagerToolListener,
                        public FarmTutorial
{
public:
    /// The log line of a lesson that may not interrupt the one running.
    static constexpr const char* kRefusedStart = "Trying to start tutorial during another.";

    explicit TutorialManager(ScenarioState& state);
    ~TutorialManager() override;
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;

    // FarmTutorial
    void setWidgetsManager(TutorialWidgetsManager* widgets) override { mpTutWidgetsManager = widgets; }
    /** Reads the lessons of the file (a file that does not parse, a bad
        lesson or a second lesson of a name throws QOR::Exception naming the
        file, and no lesson is added); then only the lessons the scenario
        lists are enabled. */
    void loadLessons(const std::string& path) override;
    /** Joins the tutorial widgets', the gameplay hub's, the interface's,
        the scenario state's, the plan tool's and the manager tool's
        listeners; the widgets must have been given. */
    void connect(Farm& farm) override;

    /// Adds the lesson (owned); a second lesson of the name throws QOR::Exception.
    void addLesson(std::unique_ptr<TutorialLesson> lesson);
    /// The lesson of the name, or null.
    TutorialLesson* findLesson(const std::string& name) const;
    /// The lesson of the name, which must exist.
    TutorialLesson& getLesson(const std::string& name) const;
    void markFinished(const std::string& name);
    /// Starts the lesson unless finished, or refused while another runs and it is not of high priority.
    void startLesson(const std::string& name);
    /** A trigger: a high-priority lesson that starts on it starts; else,
        with no lesson running, the first (by name) that starts on it;
        else the running lesson hears it. */
    void handleTrigger(int trigger);

    TutorialLesson* getRunningLesson() const { return mpCurrentLesson; }
    const std::map<std::string, std::unique_ptr<TutorialLesson>>& getLessons() const { return mLessonsMap; }
    TutorialWidgetsManager* getWidgetsManager() const { return mpTutWidgetsManager; }

    // TutorialWidgetsListener
    void onTutorialClosed() override;
    void onTutorialNext() override;

    // GameplayListener
    void onJobFinished(Job* job, int workType, const Ogre::Vector2& position) override;
    void onJobPosted(int workType, const std::string& nameKey, const Ogre::Vector2& iconPosition) override;
    void onCookingFinished(const FoodTypeInfo* food, int portions) override;
    void onWorkerAssigned(int workplaceKind, TileContent* content, Worker* worker) override;
    void onWindowOpened(const std::string& windowName) override;
    void onContentPropertiesChanged(TileContent* content) override;
    void onCorralPopulationChanged(Corral* corral) override;
    void onLabourerHired() override;

    // ScenarioListener
    void onSeasonStarted(const SeasonInfo& season) override;
    void onSeasonEnded(const SeasonInfo& season) override;
    void onHouseUpgraded(int level) override;
    void onDayPhaseChanged(int phase) override;
    void onCashChanged(int delta) override;
    void onGoalFinished(ScenarioGoal* goal) override;
    void onEnvironmentChanged(bool increased) override;

    // InterfaceListener
    void onToolModeActivated(int type) override;

    // PlanToolListener
    void onQualityShown(bool, bool) override {}
    void onPlanChanged(PlanTileSet*) override {}
    void onPlanPut(PlanTileSet* plan) override;
    void onPlanCancelled() override {}
    void onResizeStarted(int) override {}
    void onResized(int) override {}
    void onCameraTravelStarted() override {}
    void onCameraArrived() override {}
    void onCameraHalfway() override {}

    // ManagerToolListener
    void onWorkerSelected() override;
    void onWorkerDeselected() override;
    void onBabyDialogConfirmed() override;

private:
    /// Leaves every list joined by connect.
    void disconnect();

    TutorialWidgetsManager* mpTutWidgetsManager = nullptr;              ///< not owned; null until set
    std::map<std::string, std::unique_ptr<TutorialLesson>> mLessonsMap; ///< by name, owned
    TutorialLesson* mpCurrentLesson = nullptr;                          ///< the running one, or null
    ScenarioState& mState;
    Farm* mpFarm = nullptr; ///< set by connect
    // The lists joined by connect, left again when the tutorial goes.
    TutorialWidgetsManager* mpJoinedWidgets = nullptr;
    GameplayHub* mpJoinedHub = nullptr;
    Interface* mpJoinedInterface = nullptr;
    bool mJoinedState = false;
    PlanTool* mpJoinedPlanTool = nullptr;
    ManagerTool* mpJoinedManagerTool = nullptr;
};

} // namespace Game
