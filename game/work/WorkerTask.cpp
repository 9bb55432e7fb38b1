/*
 * Drives a worker by handing it states in sequence: walking, working an activity, idling, resting
 * or reacting. A task owns the states it uses as members, or holds a smaller task that does, makes
 * one current with Worker::setState, and picks the next in onStateDone by comparing the address of
 * the state that ended. Larger tasks pass these reports down: GoToBorder runs a GoToTask, which
 * runs a GoToNodeTask for the graph leg, and ChildTask swaps between GoAndIdle and TurnAndAnim.
 * Because the worker refers to its current state by pointer, a task must not die while one of its
 * states is current; destructors assert this or move the worker to a shared blank state.
 */
#include "game/work/WorkerTask.h"

#include "game/core/CircleArea.h"
#include "game/core/GameplayHub.h"
#include "game/design/ActivityTypes.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <OgreMath.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <initializer_list>

namespace Game
{
namespace WorkerTask
{

namespace
{

/// The widest turn of the final facing at an entry, so that waiting workers do not stand in step.
const Ogre::Degree kEntryFacingSpread(30.0f);

/** What a worker stands in when the task that owned its current state goes
    away. A blank state has no behaviour and never ends, so one serves them all. */
WorkerBlankState& leftBehindState()
{
    // Built at the first call and kept until the program exits, so it outlives the task being
    // destroyed.
    static WorkerBlankState blank;
    return blank;
}

/// When one of the states is the worker's current one, the worker is put in the blank state; true then.
bool leaveStates(Worker* worker, std::initializer_list<const WorkerState*> states)
{
    // May be null for a worker that has not been given a state; then there is nothing to leave.
    const WorkerState* current = worker->getCurrentState();
    if (!current)
        return false;
    for (const WorkerState* state : states)
    {
        if (state == current)
        {
            // Callers run this from a destructor body, before the members are destroyed, so the
            // state being replaced is still whole while the worker switches away from it.
            worker->setState(&leftBehindState());
            return true;
        }
    }
    return false;
}

/// The direction turned by a random angle of up to the spread either way.
Ogre::Vector2 randomDeviant(const Ogre::Vector2& direction, const Ogre::Radian& spread)
{
    // Scales the spread by a random factor from -1 to 1: with 30 degrees the angle lies between
    // about -0.524 and 0.524 radians.
    const float angle = spread.valueRadians() * QOR::randFloat(-1.0f, 1.0f);
    const float cosA = std::cos(angle);
    const float sinA = std::sin(angle);
    // A plain 2D rotation, which keeps the length: (1, 0) turned by 30 degrees becomes about
    // (0.866, 0.5).
    return Ogre::Vector2(cosA * direction.x - sinA * direction.y, sinA * direction.x + cosA * direction.y);
}

/** Deletes a journey's route unless a walk has taken it over. Lives in the
    route's control block, so every copy of the journey sees the hand-over. */
struct RouteDeleter
{
    bool taken = false;
    void operator()(Route* route) const
    {
        // The last copy of the journey to go runs this; once the route is taken, the walking state
        // is the one that deletes it.
        if (!taken)
            delete route;
    }
};

} // namespace

// TaskManager

bool TaskManager::addListener(TaskListener* task)
{
    // A task the base list refuses is not put in mWalk either, so the two lists hold the same
    // tasks and none is updated twice.
    if (!ListenerManager<TaskListener>::addListener(task))
        return false;
    mWalk.add(task);
    return true;
}

bool TaskManager::removeListener(TaskListener* task)
{
    if (!ListenerManager<TaskListener>::removeListener(task))
        return false;
    mWalk.remove(task);
    return true;
}

void TaskManager::update(float dt)
{
    mWalk.forEach([dt](TaskListener* task) { task->update(dt); });
}

void TaskManager::step()
{
    mWalk.forEach([](TaskListener* task) { task->step(); });
}

// BaseTask

BaseTask::BaseTask(TaskManager* manager, Worker* worker) : mpManager(manager), mpWorker(worker)
{
    // A null manager is allowed: the task is then in no list, and whoever holds it must pass on
    // update() and onStateDone() itself, as ChildTask does for its current task.
    QOR_ASSERT(mpWorker);
    if (mpManager)
        mpManager->addListener(this);
}

BaseTask::~BaseTask()
{
    // Takes the task out of the list, or the manager's next update would call a destroyed object.
    if (mpManager)
        mpManager->removeListener(this);
}

// Journey

Journey::Journey(const Journey& other) = default;
// A copy gets its own start and finish points but shares the route, so takeRoute() on one copy
// makes hasRoute() false for all of them.
Journey& Journey::operator=(const Journey& other) = default;
Journey::~Journey() = default;

// Sets only the graph leg, from the given point to the node's position; start and finish points
// already in the journey stay as they are.
void Journey::setFromNavNode(const Ogre::Vector2& from, const NavNode* pNavNode)
{
    QOR_ASSERT(pNavNode);
    mFrom = from;
    mTo = pNavNode->getPosition();
    mSearchGraph = true;
    mToGoalExactly = false;
}

void Journey::setFromTo(const Ogre::Vector2& from, const Ogre::Vector2& to, bool toGoalExactly)
{
    mFrom = from;
    mTo = to;
    mSearchGraph = true;
    mToGoalExactly = toGoalExactly;
}

// Takes ownership of a route made with new. The deleter starts with taken false, so a journey that
// is never walked still deletes its route.
void Journey::setRoute(Route* route)
{
    if (route)
        mpRoute = std::shared_ptr<Route>(route, RouteDeleter());
    else
        mpRoute.reset();
}

// Hands the route to the caller, who must delete it or pass it to a state that will. Returns null
// when there is no route or another copy of the journey has already given it away.
Route* Journey::takeRoute()
{
    if (!mpRoute)
        return nullptr;
    // Null when the pointer was not made by setRoute(); without this deleter the hand-over could
    // not be recorded.
    RouteDeleter* deleter = std::get_deleter<RouteDeleter>(mpRoute);
    QOR_ASSERT_MSG(deleter, "route set through setRoute");
    Route* route = deleter->taken ? nullptr : mpRoute.get();
    // Must come before the reset: if this is the last copy, the reset runs the deleter, which
    // would otherwise delete the route being returned.
    deleter->taken = true;
    mpRoute.reset();
    return route;
}

bool Journey::hasRoute() const
{
    if (!mpRoute)
        return false;
    const RouteDeleter* deleter = std::get_deleter<RouteDeleter>(mpRoute);
    // A pointer kept by this copy is not enough, since another copy may have handed the route
    // over; the shared flag decides.
    return !deleter || !deleter->taken;
}

// Builds the way from where the worker stands to the target. When an entry of the workplace is
// close and available, the worker first walks out through it and the graph leg begins at the
// entry's node; otherwise there are no start points. toGoalExactly is used only in the second
// case.
Journey makeJourneyFrom(Worker* pWorker, Workplace* workplace, const Ogre::Vector2& target, bool toGoalExactly)
{
    QOR_ASSERT(pWorker);
    Journey journey;
    const Ogre::Vector2 position = pWorker->getPosition2D();
    Entry* entry = nullptr;
    if (workplace && !workplace->getEntries().empty())
        entry = workplace->getClosestAvailableEntry(position);
    if (entry)
    {
        journey.mFrom = entry->getNavNode()->getPosition();
        journey.mTo = target;
        journey.mSearchGraph = true;
        journey.mToGoalExactly = false;
        if (entry->isWorkerAtWaitPosition(pWorker))
        {
            // The same sideways offset is added to the wait position and to the entry, so the way
            // out runs beside the line between them and not along it. The zero directions mean no
            // turn at the end of either step.
            const Ogre::Vector2 offset = entry->getWaitOffset(pWorker);
            journey.mStartPoints.emplace_back(entry->getWaitPosition(pWorker) + offset, Ogre::Vector2::ZERO);
            journey.mStartPoints.emplace_back(entry->getPosition() + offset, Ogre::Vector2::ZERO);
        }
        else
        {
            journey.mStartPoints.emplace_back(entry->getPosition(), Ogre::Vector2::ZERO);
        }
        return journey;
    }

    // Far from every entry, or none is open: the leg starts at the nearest
    // open one's node, or where the worker stands when there is none.
    Entry* nearest = workplace ? workplace->getNearestAvailableEntry(position) : nullptr;
    // Only the start of the search moves to the entry's node; without start points the worker goes
    // straight on to the graph leg.
    journey.mFrom = nearest ? nearest->getNavNode()->getPosition() : position;
    journey.mTo = target;
    journey.mSearchGraph = true;
    journey.mToGoalExactly = toGoalExactly;
    return journey;
}

// GoToNodeTask

GoToNodeTask::GoToNodeTask(TaskManager* manager, Worker* worker, const Ogre::Vector2& from, const Ogre::Vector2& to,
                           bool toGoalExactly)
    : BaseTask(manager, worker)
{
    // A worker without a manager, or a manager without routes, gives a null route, which
    // onNewRoute() handles as a failed search.
    WorkManager* workManager = worker->getManager();
    RouteManager* routes = workManager ? workManager->getRouteManager() : nullptr;
    onNewRoute(routes ? routes->findRoute(from, to, toGoalExactly) : nullptr);
}

GoToNodeTask::GoToNodeTask(TaskManager* manager, Worker* worker, Route* pRoute) : BaseTask(manager, worker)
{
    QOR_ASSERT(pRoute);
    onNewRoute(pRoute);
}

GoToNodeTask::~GoToNodeTask()
{
    // The walk state is a member, so the worker must have been given another state before this
    // task goes, or it would keep a pointer to a destroyed one.
    QOR_ASSERT(&mWalkNavState != getWorker()->getCurrentState());
}

// Takes the route over in either case: a usable one goes to the walk state, an empty one is
// deleted here. On failure neither the worker's state nor the task's own changes, and GoToTask
// reads that unchanged state right after construction to learn that the leg failed.
void GoToNodeTask::onNewRoute(Route* route)
{
    if (!route || route->getPoints().empty())
    {
        delete route;
        QOR::logMessage(QOR::classChannel(typeid(*this)), "onNewRoute failed.", QOR::LL_WARNING);
        return;
    }
    // Read before the route is handed to the walk state, which owns it from then on.
    mpGoalNode = route->getPoints().back().pNode;
    mWalkNavState.setRoute(route);
    getWorker()->setState(&mWalkNavState);
    setState(ACTIVE);
}

// Reports about other states are ignored, so only the end of this task's own walk finishes it.
void GoToNodeTask::onStateDone(WorkerState* pWorkerState)
{
    QOR_ASSERT(pWorkerState);
    if (pWorkerState == &mWalkNavState)
        setState(FINISHED);
}

// GoToTask

GoToTask::GoToTask(TaskManager* manager, Worker* worker, const Journey& journey)
    : BaseTask(manager, worker), mJourney(journey)
{
    // The first step starts during construction; the caller can see from getState() whether the
    // worker is on its way.
    if (!nextMoveStep())
        QOR::logMessage(QOR::classChannel(typeid(*this)), "nextMoveStep failed", QOR::LL_WARNING);
}

GoToTask::~GoToTask()
{
    QOR_ASSERT(&mWorkerWalkCP != getWorker()->getCurrentState());
}

bool GoToTask::walkPoint(std::vector<ControlPoint>& vec)
{
    QOR_ASSERT(!vec.empty());
    // Copied, not referenced: the erase that follows would shift or destroy the element under a
    // reference.
    const ControlPoint point = vec.front();
    vec.erase(vec.begin());
    // One walk state serves every point in turn, so the target is set before the state is made
    // current again.
    mWorkerWalkCP.setTarget(point.position, point.direction);
    getWorker()->setState(&mWorkerWalkCP);
    setState(ACTIVE);
    return true;
}

// Starts the next part of the journey: first the start points, one per call, then the graph leg,
// then the finish points, one per call. Returns false both when nothing is left and when the graph
// leg could not be started; mFailedLeg tells the two apart.
bool GoToTask::nextMoveStep()
{
    if (startJourneyCond())
        return walkPoint(mJourney.mStartPoints);

    if (graphJourneyCond())
    {
        std::shared_ptr<GoToNodeTask> nodeTask;
        // A journey that already carries a route walks that one; a search is made only when there
        // is none.
        if (mJourney.mSearchGraph && !mJourney.hasRoute())
            nodeTask = std::make_shared<GoToNodeTask>(getManager(), getWorker(), mJourney.mFrom, mJourney.mTo,
                                                      mJourney.mToGoalExactly);
        else
            nodeTask = std::make_shared<GoToNodeTask>(getManager(), getWorker(), mJourney.takeRoute());
        mpNodeTask = nodeTask;
        // The node task has already made its walk current in its constructor, so its state shows
        // at once whether the leg began.
        setState(mpNodeTask->getState());
        if (getState() == INACTIVE)
        {
            // The leg is given up: no later report may search it again or
            // walk the finish points as if the worker had got there.
            mFailedLeg = true;
            mJourney.mSearchGraph = false;
            mJourney.mFinishPoints.clear();
            return false;
        }
        return true;
    }

    if (finishJourneyCond())
        return walkPoint(mJourney.mFinishPoints);
    return false;
}

void GoToTask::onStateDone(WorkerState* pWorkerState)
{
    QOR_ASSERT(pWorkerState);
    // A done state is reported every frame until it is replaced.
    if (getState() != ACTIVE)
        return;
    // While the graph leg runs, the node task judges the report, since the walk state belongs to
    // it and not to this task.
    if (mpNodeTask && mpNodeTask->getState() != FINISHED)
    {
        mpNodeTask->onStateDone(pWorkerState);
        if (mpNodeTask->getState() == FINISHED)
        {
            // The leg is over: clearing the search flag and the route keeps the next step from
            // walking it a second time, so the finish points come next.
            mJourney.mSearchGraph = false;
            mJourney.mpRoute.reset();
        }
    }
    // Nothing left to walk means the journey is done. After a failed leg the task is not marked
    // FINISHED, so its owner does not take the worker for arrived.
    if (!nextMoveStep() && !mFailedLeg)
        setState(FINISHED);
}

// GoToBorder

GoToBorder::GoToBorder(TaskManager* manager, Worker* worker) : BaseTask(manager, worker)
{
    // The worker carries this mark for as long as the task lives; the destructor clears it,
    // whether or not the entry was reached.
    worker->setHeadingForEntry(true);
}

GoToBorder::~GoToBorder()
{
    getWorker()->setHeadingForEntry(false);
}

Entry* GoToBorder::findEntry(Worker* worker, Workplace* workplace)
{
    QOR_ASSERT(workplace);
    Entry* entry = workplace->getNearestAvailableEntry(worker->getPosition2D());
    if (!entry)
        QOR::logMessage("No available entry", QOR::LL_WARNING);
    return entry;
}

void GoToBorder::start(const Journey& journey)
{
    // The inner task gets no manager, so it is reached only through this one, which forwards every
    // report in onStateDone() and copies the state back.
    mpGoToTask = std::make_shared<GoToTask>(nullptr, getWorker(), journey);
    setState(mpGoToTask->getState());
}

// Builds the task and starts the walk to the nearest available entry. Without an entry the task is
// returned unstarted, with a null entry and no inner task, so callers must check for that. A
// direct approach goes straight to the wait position; otherwise the worker follows the graph to
// the entry's node and then three finish points.
std::shared_ptr<GoToBorder> GoToBorder::approach(TaskManager* manager, Worker* worker, Workplace* workplace,
                                                 bool direct, float entryOffset, float waitOffset)
{
    std::shared_ptr<GoToBorder> task(new GoToBorder(manager, worker));
    task->mpEntry = findEntry(worker, workplace);
    Entry* entry = task->mpEntry;
    if (!entry)
        return task;
    const Ogre::Vector2 wait = entry->getWaitPosition(worker);
    const Ogre::Vector2 offset = entry->getWaitOffset(worker);
    const Ogre::Vector2 facing = entry->getDirection(worker);
    Journey journey;
    if (direct)
    {
        journey.mFinishPoints.emplace_back(wait, facing);
    }
    else
    {
        journey.setFromNavNode(worker->getPosition2D(), entry->getNavNode());
        // With factors 1 and 2 the worker passes the entry one offset to the side, then a point
        // two offsets beside its wait position, and last steps onto the wait position itself,
        // where it turns to its slightly varied facing.
        journey.mFinishPoints.emplace_back(entry->getPosition() + entryOffset * offset, Ogre::Vector2::ZERO);
        journey.mFinishPoints.emplace_back(wait + waitOffset * offset, Ogre::Vector2::ZERO);
        journey.mFinishPoints.emplace_back(wait, randomDeviant(facing, kEntryFacingSpread));
    }
    task->start(journey);
    return task;
}

std::shared_ptr<GoToBorder> GoToBorder::approachEntry(TaskManager* manager, Worker* worker, Workplace* workplace,
                                                      bool direct)
{
    return approach(manager, worker, workplace, direct, 1.0f, 2.0f);
}

std::shared_ptr<GoToBorder> GoToBorder::approachEntryWide(TaskManager* manager, Worker* worker, Workplace* workplace,
                                                          bool direct)
{
    // Wider in: the last steps keep further out from the entry.
    return approach(manager, worker, workplace, direct, 2.0f, 1.5f);
}

std::shared_ptr<GoToBorder> GoToBorder::walkToEntry(TaskManager* manager, Worker* worker, Workplace* workplace)
{
    std::shared_ptr<GoToBorder> task(new GoToBorder(manager, worker));
    task->mpEntry = findEntry(worker, workplace);
    if (!task->mpEntry)
        return task;
    Journey journey;
    // No graph leg and no final direction: the worker goes straight to its wait position and keeps
    // the heading it arrives with.
    journey.mFinishPoints.emplace_back(task->mpEntry->getWaitPosition(worker), Ogre::Vector2::ZERO);
    task->start(journey);
    return task;
}

void GoToBorder::onStateDone(WorkerState* pWorkerState)
{
    QOR_ASSERT(pWorkerState);
    // There is no inner task when no entry was found, so a report then has nothing to advance.
    if (!mpGoToTask)
        return;
    mpGoToTask->onStateDone(pWorkerState);
    setState(mpGoToTask->getState());
}

// ActivityTask

ActivityTask::ActivityTask(TaskManager* manager, Worker* worker, Activity* activity, WorkerState* previous)
    : BaseTask(manager, worker), mpActivity(activity), mpInfo(activity ? activity->getInfo() : nullptr)
{
    QOR_ASSERT(mpActivity);
    mActivityInTranState.setActivity(mpActivity);
    mActivityState.setActivity(mpActivity);
    setState(ACTIVE);
    // Starts the chain by treating the worker's earlier state as just ended. It is none of this
    // task's states, so the worker gets the in-animation if the type has one, else the activity
    // state directly.
    onStateDone(previous);
}

ActivityTask::~ActivityTask()
{
    // Fetched before leaveStates() replaces it, because the log below compares against the state
    // the worker was in.
    const WorkerState* current = getWorker()->getCurrentState();
    if (!leaveStates(getWorker(), {&mActivityState, &mActivityInTranState, &mActivityOutTranState}))
        return;
    const std::string channel = QOR::classChannel(typeid(*this));
    // Gives "false" for the state that was still current and "true" for the other two.
    const auto notCurrent = [current](const WorkerState& state) {
        return std::string(&state != current ? "true" : "false");
    };
    QOR::logMessage(channel, "~ActivityTask() with active worker's state: ", QOR::LL_WARNING);
    QOR::logMessage(channel, "mActivityState " + notCurrent(mActivityState), QOR::LL_WARNING);
    QOR::logMessage(channel, "mActivityInTranState " + notCurrent(mActivityInTranState), QOR::LL_WARNING);
    QOR::logMessage(channel, "mActivityOutTranState " + notCurrent(mActivityOutTranState), QOR::LL_WARNING);
    if (mpInfo)
        QOR::logMessage(channel, "mActivityState name: " + mpInfo->name, QOR::LL_WARNING);
}

void ActivityTask::update(float dt)
{
    // The activity advances only while its own state is current, so time spent in the in- and
    // out-animations does not count. The FINISHED test matters because a type without an
    // out-animation leaves the activity state current after the task is done.
    if (getState() != FINISHED && getWorker()->getCurrentState() == &mActivityState)
        mpActivity->update(dt);
}

// Moves along in-animation, activity, out-animation, finished, leaving out an animation the type
// does not have. Ended states are reported again each frame, so once finished the task ignores
// them.
void ActivityTask::onStateDone(WorkerState* state)
{
    // Told apart by identity, not by type: the state the worker had before
    // may be another task's transition.
    if (getState() == FINISHED)
        return;
    const ActivityTypeInfo* info = mpInfo;
    if (state == &mActivityOutTranState)
    {
        setState(FINISHED);
    }
    else if (state == &mActivityState)
    {
        // Without an out-animation the worker stays in the activity state until the next task
        // gives it another.
        if (info && info->outAnim)
            getWorker()->setState(&mActivityOutTranState);
        else
            setState(FINISHED);
    }
    else if (state == &mActivityInTranState || !info || !info->inAnim)
    {
        mActivityState.setActivity(mpActivity);
        getWorker()->setState(&mActivityState);
    }
    else
    {
        mActivityInTranState.setActivity(mpActivity);
        getWorker()->setState(&mActivityInTranState);
    }
}

// WaitForAnimal

WaitForAnimal::WaitForAnimal(TaskManager* manager, Worker* worker) : BaseTask(manager, worker)
{
    // The gesture plays once and then the worker idles. Nothing here sets FINISHED, so the wait
    // lasts until the owner drops the task.
    mAnimState.setAnimName("emotion2");
    Cache& idles = mIdleState.getCache();
    // The idle state comes with a default list; clearing it first leaves just the five animations
    // added here.
    idles.clear();
    idles.add("idle1", 2, 0);
    for (const char* name : {"idle2", "idle3", "idle6", "idle7"})
        idles.add(name, 1, 0);
    getWorker()->setState(&mAnimState);
    setState(ACTIVE);
}

WaitForAnimal::~WaitForAnimal()
{
    leaveStates(getWorker(), {&mAnimState, &mIdleState});
}

void WaitForAnimal::onStateDone(WorkerState* state)
{
    if (state == &mAnimState)
        getWorker()->setState(&mIdleState);
}

// IdleTask

namespace
{
const CameraViewpoint* sIdleViewpoint = nullptr; ///< the interface's camera, or null
}

void IdleTask::setViewpoint(const CameraViewpoint* viewpoint)
{
    // Shared by all idle tasks and not owned: pass null before the camera object goes away. With
    // null, idle workers do not turn to the camera.
    sIdleViewpoint = viewpoint;
}

IdleTask::IdleTask(TaskManager* manager, Worker* worker, bool mayStepAside)
    : BaseTask(manager, worker), mMayStepAside(mayStepAside), mpWorkManager(worker->getManager())
{
    // Without a terrain the list stays empty, and then no area keeps the worker from stepping
    // aside.
    if (const Terrain* terrain = Terrain::singlePtr())
        mCircleAreas = terrain->getCircleAreas();
    // A tired worker starts by resting; mResting then holds back both the step aside and the turn
    // to the camera in update().
    if (!isFresh(worker))
    {
        worker->setState(&mRestState);
        mResting = true;
    }
    else if (worker->getCurrentState() != &mIdleState)
    {
        worker->setState(&mIdleState);
    }
    mCameraTimer = kCameraSeconds;
    setState(ACTIVE);
}

IdleTask::~IdleTask()
{
    // The owner must have replaced the idle state before destroying the task; a rest or step state
    // still current is replaced below.
    QOR_ASSERT(&mIdleState != getWorker()->getCurrentState());
    // The other states are ours too: never leave the worker holding one.
    leaveStates(getWorker(), {&mRestState, &mStepState});
}

void IdleTask::chooseIdleOrRest()
{
    if (isFresh(getWorker()))
    {
        // Setting the idle state again while it is current would activate it anew, so it is left
        // running.
        if (getWorker()->getCurrentState() != &mIdleState)
            getWorker()->setState(&mIdleState);
    }
    else
    {
        getWorker()->setState(&mRestState);
        mResting = true;
    }
}

void IdleTask::requestFinish()
{
    mFinishRequested = true;
    setState(FINISHED);
}

// Asks the task to end. An idle worker finishes at once; a resting one is first told to end its
// rest, and FINISHED follows when the rest state reports done. Further calls during that time do
// nothing.
void IdleTask::requestStop()
{
    if (mStopping)
        return;
    if (mResting)
    {
        mStopping = true;
        mRestState.requestEnd();
    }
    else
    {
        requestFinish();
    }
}

void IdleTask::onStateDone(WorkerState* state)
{
    // One state serves both for stepping aside and for turning to the camera; the two flags tell
    // which has just ended.
    if (state == &mStepState)
    {
        if (mSteppingAside)
        {
            chooseIdleOrRest();
            mSteppingAside = false;
            // From the new spot the same route may be in the way again, so it is allowed to
            // trigger another step.
            mpLastRoute = nullptr;
            mCameraTimer = kCameraSeconds;
        }
        else if (mTurningToCamera)
        {
            mTurningToCamera = false;
            chooseIdleOrRest();
        }
    }
    else if (state == &mIdleState)
    {
        chooseIdleOrRest();
    }
    else if (state == &mRestState)
    {
        if (mStopping)
        {
            requestFinish();
        }
        else
        {
            getWorker()->setState(&mIdleState);
            mResting = false;
        }
    }
}

// Lets a worker that is not selected turn to the camera, once the timer has run out. A selected
// one is checked every frame in update(), whatever the timer says.
void IdleTask::onWorkerIdle()
{
    // Between two idle animations only: a turn does not cut one short.
    if (getWorker()->getCurrentState() == &mIdleState && !mSteppingAside && !mTurningToCamera && mCameraTimer <= 0.0f)
        checkCamera();
}

void IdleTask::update(float dt)
{
    if (mMayStepAside && !mSteppingAside && !mResting)
        checkStepAside(dt);
    // Tested after checkStepAside(), which may just have started a step; a turn to the camera must
    // not replace it.
    if (mSteppingAside || mTurningToCamera || mResting)
        return;
    mCameraTimer -= dt;
    if (getWorker()->isSelected())
        checkCamera();
}

void IdleTask::checkCamera()
{
    if (!sIdleViewpoint)
        return;
    Worker* worker = getWorker();
    const Ogre::Vector3 camera = sIdleViewpoint->getCameraPosition();
    // Works on the ground plane: the camera's x and z, with its height left out.
    Ogre::Vector2 toCamera = Ogre::Vector2(camera.x, camera.z) - worker->getPosition2D();
    // Right above the worker no way of turning faces it better.
    if (toCamera.normalise() <= 0.0f)
        return;
    // Both vectors have length 1, so the product is the cosine of the angle between them: 1 when
    // facing the camera, 0 when side-on. At or above the threshold no turn is needed.
    if (toCamera.dotProduct(worker->getDirection2D().normalisedCopy()) >= kCameraFacingDot)
        return;
    // The target is the worker's own position, so the walk state only turns it on the spot.
    mStepState.setTarget(worker->getPosition2D(), toCamera);
    worker->setState(&mStepState);
    mCameraTimer = kCameraSeconds;
    mTurningToCamera = true;
}

// Steps out of the way of a worker walking a route close by. A worker inside one of the terrain's
// circle areas stays put, and its step timer does not run down there.
void IdleTask::checkStepAside(float dt)
{
    Worker* worker = getWorker();
    const Ogre::Vector2 position = worker->getPosition2D();
    for (const Coll::CircleArea* area : mCircleAreas)
    {
        if (area->contains(position))
            return;
    }
    mStepTimer -= dt;
    if (mStepTimer > 0.0f)
        return;
    mStepTimer = kStepCheckSeconds;
    if (!mpWorkManager)
        return;

    float squaredDistance = 0.0f;
    const Worker* passer = mpWorkManager->findClosestWorker(worker, &squaredDistance, WS_WALK_NAV);
    // The distance comes back squared and is compared with a squared limit.
    if (!passer || squaredDistance >= kPasserBySquaredDistance)
        return;
    // The cast below is valid only for a walk state, so the type is confirmed on the state itself.
    const WorkerState* walk = passer->getCurrentState();
    if (!walk || walk->getType() != WS_WALK_NAV)
        return;
    const Route* route = static_cast<const WorkerWalkNav*>(walk)->getRoute();
    // mpLastRoute is only compared as an address and never followed, so it does no harm if that
    // route has been deleted since.
    if (!route || route == mpLastRoute)
        return;
    // Noted before the distance is tested, so each route is judged once: a walker whose path turns
    // out to be far enough away is not measured again at the next check.
    mpLastRoute = route;

    const std::vector<RoutePoint>& points = route->getPoints();
    // A direction along the route needs two points; this also keeps the index i - 1 below from
    // going under 0.
    if (points.size() < 2)
        return;
    int index = 0;
    if (route->findNearestPoint(position, &index) >= kRouteClearance)
        return;
    const size_t i = static_cast<size_t>(index);
    // The direction of the segment after the nearest point, or of the one before it when that
    // point is the last: with 3 points and index 2 it is point 2 minus point 1.
    Ogre::Vector2 along = i + 1 < points.size() ? points[i + 1].position - points[i].position
                                                : points[i].position - points[i - 1].position;
    if (along.normalise() <= 0.0f)
        return;
    // Away from the route: walkers keep to one side of their path, so a
    // step to a fixed side could take the worker across it and into the way.
    Ogre::Vector2 side = along.perpendicular();
    // A negative product means the worker stands on the other side. For a route along (1, 0) the
    // perpendicular is (0, 1); a worker 0.5 below the line gives -0.5, so the side becomes (0,
    // -1), away from the route.
    if (side.dotProduct(position - points[i].position) < 0.0f)
        side = -side;
    mStepState.setTarget(position + side * kStepAsideDistance, Ogre::Vector2::ZERO);
    worker->setState(&mStepState);
    mSteppingAside = true;
}

// GoAndIdle

namespace
{
/// A wanderer idles this long between walks, give or take the spread.
const float kWanderIdleSeconds = 5.0f;
// The idle time is thus between 1 and 9 seconds. The spread must stay smaller than the mean,
// because update() takes a time of 0 or less as no countdown running.
const float kWanderIdleSpread = 4.0f;
} // namespace

GoAndIdle::GoAndIdle(TaskManager* manager, Worker* worker, const Ogre::SceneNode* area)
    : BaseTask(manager, worker), mpArea(area)
{
    Cache& cache = mIdleState.getCache();
    cache.clear();
    cache.add("idle1", 2, 0);
    for (const char* name : {"idle2", "idle3", "idle6", "idle7"})
        cache.add(name, 1, 0);
    setState(ACTIVE);
    // Runs last, when the idle list is ready, since without an area or a route the worker idles at
    // once.
    walkToNext();
}

GoAndIdle::~GoAndIdle()
{
    leaveStates(getWorker(), {&mIdleState, &mWalkState});
}

// Picks a point in the box that the node's scale spans around its position, turned with the node.
// Height is dropped, as routes are searched on the ground plane.
Ogre::Vector2 GoAndIdle::randomPointIn(const Ogre::SceneNode& area)
{
    // A mirrored node has a negative scale on an axis: the box is as wide either way.
    const Ogre::Vector3 size = area._getDerivedScale();
    const Ogre::Quaternion& turn = area._getDerivedOrientation();
    // For a scale of -6 the half width is 3, so the random share runs from -3 to 3; without fabs
    // the bounds would be the wrong way round.
    const float halfX = std::fabs(size.x) * 0.5f;
    const float halfZ = std::fabs(size.z) * 0.5f;
    const Ogre::Vector3 across = (turn * Ogre::Vector3::UNIT_X) * QOR::randFloat(-halfX, halfX);
    const Ogre::Vector3 along = (turn * Ogre::Vector3::UNIT_Z) * QOR::randFloat(-halfZ, halfZ);
    const Ogre::Vector3 point = area._getDerivedPosition() + across + along;
    return Ogre::Vector2(point.x, point.z);
}

void GoAndIdle::idleAWhile()
{
    mIdleTime = QOR::randFloat(-kWanderIdleSpread, kWanderIdleSpread) + kWanderIdleSeconds;
    // The timer always starts anew, but an idle animation already running is not interrupted, for
    // instance when a new search for a route has failed.
    if (getWorker()->getCurrentState() != &mIdleState)
        getWorker()->setState(&mIdleState);
}

void GoAndIdle::walkToNext()
{
    Worker* worker = getWorker();
    WorkManager* manager = worker->getManager();
    RouteManager* routes = manager ? manager->getRouteManager() : nullptr;
    Route* route = nullptr;
    if (mpArea && routes)
        route = routes->findRoute(worker->getPosition2D(), randomPointIn(*mpArea), false);
    if (!route || route->getPoints().empty())
    {
        // A route without points is still ours to delete; deleting null does nothing. The worker
        // idles and the search is tried again when the time is up.
        delete route;
        idleAWhile();
        return;
    }
    // Stops the countdown in update(), which would otherwise start another walk in the middle of
    // this one.
    mIdleTime = 0.0f;
    mWalkState.setRoute(route);
    worker->setState(&mWalkState);
}

void GoAndIdle::update(float dt)
{
    if (mIdleTime <= 0.0f)
        return;
    mIdleTime -= dt;
    if (mIdleTime <= 0.0f)
        walkToNext();
}

void GoAndIdle::onStateDone(WorkerState* state)
{
    // The end of a walk begins a pause. The idle state may also end before the timer does, and
    // then the next walk starts early.
    if (state == &mWalkState)
        idleAWhile();
    else if (state == &mIdleState)
        walkToNext();
}

// TurnAndAnim

TurnAndAnim::TurnAndAnim(TaskManager* manager, Worker* pWorker, const Ogre::Vector2& direction,
                         const std::string& animation)
    : BaseTask(manager, pWorker)
{
    QOR_ASSERT(pWorker);
    mAnimState.setAnimName(animation);
    // Aimed at the worker's own position, so the walk state only turns it towards the direction
    // before the animation plays.
    mTurnState.setTarget(pWorker->getPosition2D(), direction);
    setState(ACTIVE);
    pWorker->setState(&mTurnState);
}

TurnAndAnim::~TurnAndAnim()
{
    leaveStates(getWorker(), {&mTurnState, &mAnimState});
}

void TurnAndAnim::onStateDone(WorkerState* state)
{
    if (state == &mTurnState)
        getWorker()->setState(&mAnimState);
    else if (state == &mAnimState)
        setState(FINISHED);
}

// ChildTask

namespace
{
/// The gestures of a child: a happy one at flowers and jobs, a startled one at workers and animals.
const char* const kChildJoy = "emotion1";
const char* const kChildSurprise = "emotion3";
} // namespace

ChildTask::ChildTask(TaskManager* manager, Worker* worker)
    : BaseTask(manager, worker), mpWorkManager(worker->getManager())
{
    if (mpWorkManager)
    {
        mpPlayground = mpWorkManager->getPlayground();
        mpSurroundings = mpWorkManager->getChildSurroundings();
    }
    // Job events reach the child through the hub; the destructor signs off again, and both cope
    // with a hub that does not exist.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->addGameplayListener(this);
    setState(ACTIVE);
    wander();
}

ChildTask::~ChildTask()
{
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeGameplayListener(this);
}

void ChildTask::wander()
{
    // Made without a manager, so update() and onStateDone() of this task pass the calls on to it.
    TaskPtr next = std::make_shared<GoAndIdle>(nullptr, getWorker(), mpPlayground);
    // The task replaced goes only now: its states are no longer current.
    mpCurrent.swap(next);
}

void ChildTask::react(const Ogre::Vector2& towards, const std::string& animation)
{
    // Points from the child to what it reacts to and is not normalised, so its length is the
    // distance between them.
    const Ogre::Vector2 direction = towards - getWorker()->getPosition2D();
    TaskPtr next = std::make_shared<TurnAndAnim>(nullptr, getWorker(), direction, animation);
    mpCurrent.swap(next);
}

void ChildTask::update(float dt)
{
    if (mpCurrent)
        mpCurrent->update(dt);
    mCheckTimer -= dt;
    if (mCheckTimer > 0.0f)
        return;
    mCheckTimer = kCheckSeconds;
    // The checks run in this order and each reaction replaces the one before: when a walker and an
    // animal both come near in the same check, the child turns to the animal.
    checkWorkers();
    checkFlowers();
    checkAnimals();
}

void ChildTask::onStateDone(WorkerState* state)
{
    if (!mpCurrent)
        return;
    mpCurrent->onStateDone(state);
    // Only the turn and gesture finish; wandering goes on until a reaction replaces it. After a
    // reaction the child wanders again.
    if (mpCurrent->getState() == FINISHED)
        wander();
}

// Reacts once when a walking worker comes into range. mNearWorker stays set while any walker is
// the closest one within range, so a second walker joining the first causes no new reaction; it
// clears once a check finds none near.
void ChildTask::checkWorkers()
{
    if (!mpWorkManager)
        return;
    float squaredDistance = 0.0f;
    const Worker* walker = mpWorkManager->findClosestWorker(getWorker(), &squaredDistance, WS_WALK_NAV);
    if (!walker || squaredDistance >= kWorkerSquaredRange)
    {
        mNearWorker = false;
        return;
    }
    if (mNearWorker)
        return;
    mNearWorker = true;
    react(walker->getPosition2D(), kChildSurprise);
}

void ChildTask::checkFlowers()
{
    Ogre::Vector2 bed = Ogre::Vector2::ZERO;
    if (!mpSurroundings || !mpSurroundings->findFlowersNear(getWorker()->getPosition2D(), kFlowerSquaredRange, bed))
    {
        mNearFlowers = false;
        return;
    }
    if (mNearFlowers)
        return;
    // Set before reacting, so the child does not start the same gesture again at each check while
    // it stays by the flowers.
    mNearFlowers = true;
    react(bed, kChildJoy);
}

void ChildTask::checkAnimals()
{
    Ogre::Vector2 animal = Ogre::Vector2::ZERO;
    if (!mpSurroundings || !mpSurroundings->findAnimalNear(getWorker()->getPosition2D(), kAnimalSquaredRange, animal))
    {
        mNearAnimal = false;
        return;
    }
    if (mNearAnimal)
        return;
    mNearAnimal = true;
    react(animal, kChildSurprise);
}

// Unlike the checks above, this keeps no flag: each job event within range starts a new reaction,
// replacing the one in progress. The range here is a plain distance, not a squared one.
void ChildTask::onJobNear(const Ogre::Vector2& position)
{
    if (position.distance(getWorker()->getPosition2D()) < kJobEventRange)
        react(position, kChildJoy);
}

void ChildTask::onJobFinished(Job* job, int workType, const Ogre::Vector2& position)
{
    (void)job, (void)workType;
    onJobNear(position);
}

void ChildTask::onJobCritical(int workType, const Ogre::Vector2& iconPosition)
{
    (void)workType;
    onJobNear(iconPosition);
}

} // namespace WorkerTask
} // namespace Game
