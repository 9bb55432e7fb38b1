/*
 * Turns events from all over the game into numbered triggers and uses them to start and advance
 * tutorial lessons, one at a time. connect joins the sources as a listener; the callbacks pick a
 * trigger, often from a small table, and hand it to handleTrigger, which starts a matching lesson
 * or passes the trigger to the running one. A lesson that finishes this way is recorded in the
 * profile, and onSeasonStarted reads that record back. loadLessons has to fill the map before a
 * trigger can find a lesson, and disconnect undoes connect.
 */
#include "game/tool/TutorialManager.h"

#include "game/content/PlanTileSet.h"
#include "game/content/TileContent.h"
#include "game/core/GameplayHub.h"
#include "game/design/GameEnums.h"
#include "game/play/Farm.h"
#include "game/play/ProfileServices.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/ui/TutorialLesson.h"
#include "game/ui/TutorialTask.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <utility>
#include <vector>

namespace Game
{

namespace
{
/// The workplaces that are no tile content, as the gameplay hub names them.
const int kHouseWorkplace = 2;
const int kKitchenWorkplace = 3;
const int kAnimalWorkplace = 6;
const int kRestWorkplace = 7;
/// The day phase of meal time, when the kitchen is asked to cook.
const int kCookingPhase = 2;
/// The maternity state of a baby just born.
const int kBabyBorn = 2;

/// The trigger a value of the table maps to, or TT_NONE.
int lookUp(const std::vector<std::pair<int, int>>& table, int value)
{
    // The first entry with the value wins. Several callers use the result directly as a condition,
    // so TT_NONE must stay zero for a miss to raise nothing.
    for (const auto& entry : table)
        if (entry.first == value)
            return entry.second;
    return TT_NONE;
}
} // namespace

TutorialManager::TutorialManager(ScenarioState& state) : mState(state) {}

TutorialManager::~TutorialManager()
{
    disconnect();
}

void TutorialManager::loadLessons(const std::string& path)
{
    // Every lesson is read before any is added: a refused file adds none.
    std::vector<std::unique_ptr<TutorialLesson>> lessons = TutorialLesson::loadFile(path, mpTutWidgetsManager);
    for (std::unique_ptr<TutorialLesson>& lesson : lessons)
        addLesson(std::move(lesson));
    // Runs over the whole map, so lessons from an earlier file are judged by the scenario again
    // too. Disabled lessons stay in the map, but handleTrigger does not start them.
    const Scenario& scenario = mState.getScenario();
    for (auto& entry : mLessonsMap)
        entry.second->setEnabled(scenario.hasTutorialLesson(entry.first));
}

void TutorialManager::connect(Farm& farm)
{
    QOR_ASSERT(mpTutWidgetsManager);
    // Leaving first keeps a repeated connect from registering twice with the same source.
    disconnect();
    mpFarm = &farm;
    mpTutWidgetsManager->addListener(this);
    // Kept apart from mpTutWidgetsManager, so that disconnect leaves the manager that was joined
    // even if the other pointer has changed since.
    mpJoinedWidgets = mpTutWidgetsManager;
    if (GameplayHub* hub = GameplayHub::singlePtr())
    {
        hub->addGameplayListener(this);
        mpJoinedHub = hub;
    }
    mState.addScenarioListener(this);
    mJoinedState = true;
    Interface* ui = dynamic_cast<Interface*>(farm.getInterface());
    // Both tools are reached through the interface, so without one only the widgets, the hub and
    // the scenario are heard.
    if (!ui)
        return;
    ui->addListener(this);
    mpJoinedInterface = ui;
    if (PlanTool* plan = dynamic_cast<PlanTool*>(ui->getToolMode(TM_PLAN)))
    {
        plan->addListener(this);
        mpJoinedPlanTool = plan;
    }
    if (ManagerTool* manager = dynamic_cast<ManagerTool*>(ui->getToolMode(TM_MANAGER)))
    {
        manager->addListener(this);
        mpJoinedManagerTool = manager;
    }
}

// Each source is left only if it was joined, and the pointers are then cleared, so a second call
// does nothing. They are plain pointers: this must run while the joined objects still exist.
void TutorialManager::disconnect()
{
    if (mpJoinedWidgets)
        mpJoinedWidgets->removeListener(this);
    if (mpJoinedHub)
        mpJoinedHub->removeGameplayListener(this);
    if (mJoinedState)
        mState.removeScenarioListener(this);
    if (mpJoinedInterface)
        mpJoinedInterface->removeListener(this);
    if (mpJoinedPlanTool)
        mpJoinedPlanTool->removeListener(this);
    if (mpJoinedManagerTool)
        mpJoinedManagerTool->removeListener(this);
    mpJoinedWidgets = nullptr;
    mpJoinedHub = nullptr;
    mJoinedState = false;
    mpJoinedInterface = nullptr;
    mpJoinedPlanTool = nullptr;
    mpJoinedManagerTool = nullptr;
    mpFarm = nullptr;
}

void TutorialManager::addLesson(std::unique_ptr<TutorialLesson> lesson)
{
    QOR_ASSERT(lesson);
    const std::string name = lesson->getName();
    if (mLessonsMap.count(name) != 0)
        QOR_THROW("A second tutorial lesson named " + name);
    mLessonsMap[name] = std::move(lesson);
}

TutorialLesson* TutorialManager::findLesson(const std::string& name) const
{
    const auto it = mLessonsMap.find(name);
    return it == mLessonsMap.end() ? nullptr : it->second.get();
}

TutorialLesson& TutorialManager::getLesson(const std::string& name) const
{
    const auto it = mLessonsMap.find(name);
    QOR_ASSERT(it != mLessonsMap.end());
    return *it->second;
}

// A name without a lesson is passed over, so the profile may list lessons that are not loaded.
// Nothing is written to the profile here.
void TutorialManager::markFinished(const std::string& name)
{
    if (TutorialLesson* lesson = findLesson(name))
        lesson->setFinished(true);
}

void TutorialManager::startLesson(const std::string& name)
{
    TutorialLesson& lesson = getLesson(name);
    if (lesson.isFinished())
        return;
    // A normal lesson cannot replace an unfinished one; a high-priority lesson can. The one it
    // replaces is not marked finished, so its start trigger can begin it again later.
    if (mpCurrentLesson && !mpCurrentLesson->isFinished() && !lesson.isHighPriority())
    {
        QOR::logMessage(QOR::classChannel<TutorialManager>(), kRefusedStart, QOR::LL_WARNING);
        return;
    }
    mpCurrentLesson = &lesson;
    lesson.start();
}

void TutorialManager::handleTrigger(int trigger)
{
    // High-priority lessons are looked at first, even while another runs. The match uses up the
    // trigger: the interrupted lesson does not receive it, and no second lesson starts.
    for (const auto& entry : mLessonsMap)
    {
        const TutorialLesson& lesson = *entry.second;
        if (lesson.isEnabled() && !lesson.isFinished() && lesson.getStartTrigger() == trigger &&
            lesson.isHighPriority())
        {
            startLesson(entry.first);
            return;
        }
    }
    // With nothing running, the first enabled and unfinished lesson that waits for this trigger
    // begins. The trigger only starts it and is not also handed to it as progress.
    if (!mpCurrentLesson || mpCurrentLesson->isFinished())
    {
        for (const auto& entry : mLessonsMap)
        {
            const TutorialLesson& lesson = *entry.second;
            if (lesson.isEnabled() && !lesson.isFinished() && lesson.getStartTrigger() == trigger)
            {
                startLesson(entry.first);
                return;
            }
        }
        return;
    }
    // The reference holds on to the lesson that got the trigger, even if handling it makes another
    // one current. When this trigger finishes the lesson, no follow-up starts until another
    // trigger comes.
    TutorialLesson& running = *mpCurrentLesson;
    running.handleTrigger(trigger);
    if (running.isFinished())
        if (ProfileServices* profile = mState.getProfile())
            profile->addHintTutorial(running.getName());
}

// TutorialWidgetsListener

void TutorialManager::onTutorialClosed()
{
    handleTrigger(TT_TUTORIAL_CLOSED);
}

void TutorialManager::onTutorialNext()
{
    handleTrigger(TutorialTask::kNextTrigger);
}

// GameplayListener

void TutorialManager::onJobFinished(Job*, int workType, const Ogre::Vector2&)
{
    static const std::vector<std::pair<int, int>> kTriggers = {
        {W_BUILD_CORRAL, TT_CORRAL_BUILT},
        {W_MAINTAIN_CORRAL, TT_CORRAL_MAINTAINED},
        {W_BUILD_COOP, TT_COOP_BUILT},
        {W_HARVEST_ORCHARD, TT_ORCHARD_HARVESTED},
        {W_PLANT_PATCH, TT_PATCH_PLANTED},
        {W_HARVEST_PATCH, TT_PATCH_HARVESTED},
        {W_BUILD_PATCH, TT_PATCH_BUILT},
        {W_PLOUGH_PATCH, TT_PATCH_PLOUGHED},
        {W_WEED_PATCH, TT_PATCH_WEEDED},
        {W_WATER_PATCH, TT_PATCH_WATERED},
        {W_SOW_FIELD, TT_FIELD_SOWN},
        {W_SOW_FIELD_EXTRA, TT_FIELD_SOWN_EXTRA},
        {W_CLEAR_TREES_WILD, TT_WILD_TREES_CLEARED},
    };
    if (const int trigger = lookUp(kTriggers, workType))
        handleTrigger(trigger);
}

void TutorialManager::onJobPosted(int workType, const std::string&, const Ogre::Vector2&)
{
    // A job type can mean one thing when posted and another when done: W_HARVEST_ORCHARD says here
    // that fruit is ready, and in onJobFinished that it was harvested.
    static const std::vector<std::pair<int, int>> kTriggers = {
        {W_COOK, TT_COOKING_PREPARED},
        {W_BUILD_HOUSE, TT_HOUSE_UPGRADE_READY},
        {W_HARVEST_ORCHARD, TT_ORCHARD_FRUITS_READY},
        {W_CARE_BABY, TT_BABY_CRYING},
        {W_REST, TT_BUCKET_PLACED},
        {W_EAT, TT_SALVER_PLACED},
    };
    if (const int trigger = lookUp(kTriggers, workType))
        handleTrigger(trigger);
}

void TutorialManager::onCookingFinished(const FoodTypeInfo*, int)
{
    handleTrigger(TT_COOKING_FINISHED);
}

void TutorialManager::onWorkerAssigned(int workplaceKind, TileContent* content, Worker*)
{
    static const std::vector<std::pair<int, int>> kContentTriggers = {
        {TC_PATCH, TT_PATCH_WORKER_ASSIGNED},     {TC_WILD, TT_WILD_WORKER_ASSIGNED},
        {TC_PARK, TT_REST_WORKER_ASSIGNED},       {TC_COOP, TT_COOP_WORKER_ASSIGNED},
        {TC_ORCHARD, TT_ORCHARD_WORKER_ASSIGNED}, {TC_FIELD, TT_FIELD_WORKER_ASSIGNED},
    };
    static const std::vector<std::pair<int, int>> kWorkplaceTriggers = {
        {kHouseWorkplace, TT_HOUSE_WORKER_ASSIGNED},
        {kKitchenWorkplace, TT_KITCHEN_WORKER_ASSIGNED},
        {kAnimalWorkplace, TT_ANIMAL_WORKER_ASSIGNED},
        {kRestWorkplace, TT_REST_WORKER_ASSIGNED},
    };
    // Content decides alone when there is some: the kind is then ignored, even if the content's
    // type has no entry. TC_PARK content, and kRestWorkplace without content, raise the same
    // trigger.
    const int trigger =
        content ? lookUp(kContentTriggers, content->getType()) : lookUp(kWorkplaceTriggers, workplaceKind);
    if (trigger != TT_NONE)
        handleTrigger(trigger);
}

void TutorialManager::onWindowOpened(const std::string& windowName)
{
    static const std::vector<std::pair<std::string, int>> kTriggers = {
        {"character_info", TT_CHARACTER_INFO_OPENED},
        {"tool_manager_goals", TT_GOALS_OPENED},
        {"cooking", TT_COOKING_MENU_OPENED},
        {"job_info", TT_JOB_INFO_OPENED},
        {"tool_manager_finance", TT_FINANCE_INFO_OPENED},
    };
    for (const auto& entry : kTriggers)
        if (entry.first == windowName)
        {
            handleTrigger(entry.second);
            return;
        }
}

void TutorialManager::onContentPropertiesChanged(TileContent* content)
{
    static const std::vector<std::pair<int, int>> kTriggers = {
        {TC_PATCH, TT_PATCH_PROPERTIES_CHANGED},
        {TC_COOP, TT_COOP_PROPERTIES_CHANGED},
        {TC_FIELD, TT_FIELD_PROPERTIES_CHANGED},
    };
    if (!content)
        return;
    if (const int trigger = lookUp(kTriggers, content->getType()))
        handleTrigger(trigger);
}

void TutorialManager::onCorralPopulationChanged(Corral*)
{
    handleTrigger(TT_CORRAL_POPULATION_CHANGED);
}

void TutorialManager::onLabourerHired()
{
    handleTrigger(TT_LABOURER_HIRED);
}

// ScenarioListener

void TutorialManager::onSeasonStarted(const SeasonInfo& season)
{
    // All lessons are rewound first and those in the profile marked finished afterwards, so the
    // marks hold whatever the rewind resets.
    for (auto& entry : mLessonsMap)
        entry.second->rewind();
    if (const ProfileServices* profile = mState.getProfile())
    {
        // Copied: finishing below records nothing, but the list is the profile's.
        const std::vector<std::string> finished = profile->getHintTutorials();
        for (const std::string& name : finished)
            markFinished(name);
    }
    // A lesson still open from last season is ended here without a profile entry. Otherwise it
    // would count as running and take the triggers below, and only high-priority lessons could
    // start.
    if (mpCurrentLesson && !mpCurrentLesson->isFinished())
        mpCurrentLesson->setFinished(true);

    // The order of these triggers decides what starts: if TT_SEASON_STARTED begins a lesson,
    // TT_SPRING_STARTED is passed to that lesson instead of starting a normal one of its own.
    handleTrigger(TT_SEASON_STARTED);
    handleTrigger(season.season == 0 ? TT_SPRING_STARTED : TT_SUMMER_STARTED);
    if (season.weather == W_RAINY)
        handleTrigger(TT_WEATHER_RAINY);
    static const std::vector<std::pair<int, int>> kPassedTriggers = {
        {0, TT_SCENARIO_STARTED},  {1, TT_SEASON_1_PASSED},   {2, TT_SEASON_2_PASSED}, {3, TT_SEASON_3_PASSED},
        {4, TT_SEASON_4_PASSED},   {6, TT_SEASON_6_PASSED},   {8, TT_SEASON_8_PASSED}, {10, TT_SEASON_10_PASSED},
        {12, TT_SEASON_12_PASSED}, {14, TT_SEASON_14_PASSED},
    };
    // After 4 seasons TT_SEASON_4_PASSED is raised; after 5, or beyond 14, the table has no entry
    // and nothing is.
    if (const int passed = lookUp(kPassedTriggers, mState.getSeasonsPassed()))
        handleTrigger(passed);
    if (mState.getMaternityState() == kBabyBorn)
        handleTrigger(TT_BABY_BORN);
    if (mState.getCash() < 0)
        handleTrigger(TT_SEASON_STARTED_IN_DEBT);
}

void TutorialManager::onSeasonEnded(const SeasonInfo&)
{
    // Only the widgets go; the current lesson is left as it is until the next season starts.
    if (mpTutWidgetsManager)
        mpTutWidgetsManager->hideAll();
}

void TutorialManager::onHouseUpgraded(int)
{
    handleTrigger(TT_HOUSE_UPGRADED);
}

void TutorialManager::onDayPhaseChanged(int phase)
{
    // The value 2 is the one TimeWidget calls kMealTimePhase; its own kCookingPhase is 3.
    if (phase == kCookingPhase)
        handleTrigger(TT_COOKING_TIME);
}

void TutorialManager::onCashChanged(int)
{
    // The balance is read from the state, not from the argument. The trigger comes with every
    // change that leaves it below zero, not just the first; a cash of exactly 0 is no debt.
    if (mState.getCash() < 0)
        handleTrigger(TT_IN_DEBT);
}

void TutorialManager::onGoalFinished(ScenarioGoal*)
{
    handleTrigger(TT_GOAL_FINISHED);
}

void TutorialManager::onEnvironmentChanged(bool)
{
    // The flag is ignored: a change that leaves the level at zero or below raises nothing.
    if (mState.getEnvironmentLevel() > 0)
        handleTrigger(TT_ENVIRONMENT_CHANGED);
}

// InterfaceListener

void TutorialManager::onToolModeActivated(int type)
{
    static const std::vector<std::pair<int, int>> kTriggers = {
        {TM_ANIMAL_MOVER, TT_ANIMAL_TOOL_ENTERED},
        {TM_FLOWER, TT_FLOWER_TOOL_ENTERED},
        {TM_PLAN, TT_PLAN_TOOL_ENTERED},
        {TM_MANAGER, TT_MANAGER_TOOL_ENTERED},
    };
    if (const int trigger = lookUp(kTriggers, type))
        handleTrigger(trigger);
}

// PlanToolListener

void TutorialManager::onPlanPut(PlanTileSet* plan)
{
    if (!plan)
        return;
    if (plan->getType() == TC_PATCH)
        handleTrigger(TT_PATCH_PLAN_BUILT);
    else if (plan->getType() == TC_PARK)
        handleTrigger(TT_PARK_PLAN_BUILT);
}

// ManagerToolListener

void TutorialManager::onWorkerSelected()
{
    handleTrigger(TT_WORKER_SELECTED);
}

void TutorialManager::onWorkerDeselected()
{
    handleTrigger(TT_WORKER_UNSELECTED);
}

void TutorialManager::onBabyDialogConfirmed()
{
    handleTrigger(TT_BABY_CREATED);
}

} // namespace Game
