#include "game/work/GoRegularWorkAssignment.h"

#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/ActivityModes.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreStringConverter.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace Game
{

namespace
{
std::string workerName(const Worker* worker)
{
    return worker->getTraits() ? worker->getTraits()->getName() : std::string();
}

/** Rest, eating and baby care are what a worker too tired for work may
    still do: the fatigue check does not end them. */
bool isWorkForTheTired(const Job* job)
{
    const int workType = job->getWorkType();
    return GameEnums::isRestWork(workType) || GameEnums::isBabyCareWork(workType);
}

/// Stands the figure (when it has one) on the ground at the point, facing along the direction.
void placeFigure(Worker* worker, const Ogre::Vector2& point, const Ogre::Vector2& facing)
{
    Character* character = worker->getCharacter();
    if (!character)
        return;
    Terrain* terrain = Terrain::singlePtr();
    character->setPosition(terrain ? terrain->getTerrainPoint(point) : Ogre::Vector3(point.x, 0.0f, point.y));
    if (facing != Ogre::Vector2::ZERO)
        character->setDirection(facing);
}
} // namespace

GoRegularWorkAssignment::GoRegularWorkAssignment(Workplace* wp) : mpPlace(wp), mPlaceId(wp ? wp->getId() : 0)
{
    QOR_ASSERT(wp != NULL);
}

GoRegularWorkAssignment::~GoRegularWorkAssignment()
{
    // Deleted before it finished (the worker's queue was cleared): the job must not keep calling.
    if (mpJob)
        mpJob->removeListener(this);
}

void GoRegularWorkAssignment::doStart(WorkerAssignment* previous)
{
    Worker* worker = getWorker();
    WorkManager* manager = worker->getManager();
    // Queued while the workplace went: the address may hold another workplace by now.
    if (!isPlaceHeld())
    {
        mpPlace = nullptr;
        mpJob = nullptr;
        finish();
        return;
    }
    Job* job = mpPlace->getJob();
    if (!job)
    {
        fail("Warning: no job there!");
        return;
    }
    mpJob = job;
    mpJob->addListener(this);
    mpPlace->addWorker(worker);
    mJoined = true;

    const std::vector<Entry*> entries = mpPlace->getAvailableEntriesByDistance(worker->getPosition2D());
    if (entries.empty())
    {
        fail("Warning: no available entry");
        abort(false);
        return;
    }
    Workplace* from = nullptr;
    if (previous && previous->isAtWorkplace() && manager && manager->hasWorkplace(previous->getWorkplaceId()))
        from = previous->getWorkplace();
    WorkerTask::Journey journey = WorkerTask::makeJourneyFrom(worker, from, entries.front()->getPosition(), false);
    // The nearest entry may face neighbours whose fences and plans shut its
    // roads off from the rest of the farm while another side stays open:
    // the worker then goes in by the nearest entry a route reaches, which
    // the walk takes over as it is.
    if (RouteManager* routes = manager && entries.size() > 1 ? manager->getRouteManager() : nullptr)
    {
        for (Entry* entry : entries)
        {
            std::unique_ptr<Route> route(routes->findRoute(journey.mFrom, entry->getPosition(), false));
            if (route && !route->getPoints().empty())
            {
                journey = WorkerTask::makeJourneyFrom(worker, from, entry->getPosition(), false);
                journey.setRoute(route.release());
                break;
            }
        }
    }
    mpCurrentTask = std::make_shared<WorkerTask::GoToTask>(this, worker, journey);
    if (mpCurrentTask->getState() != WorkerTask::ACTIVE)
        failRoute(journey);
}

void GoRegularWorkAssignment::failRoute(const WorkerTask::Journey& journey)
{
    // Sent there and no way leads in: he says so rather than stand about without a word.
    if (Worker* worker = getWorker())
        worker->say(kNoRouteSaying, true);
    fail("Warning: can't find route (GoRegularWorkAssignment)");
    QOR::logMessage("", "getStartRoutePos: " + Ogre::StringConverter::toString(journey.mFrom), QOR::LL_WARNING);
    QOR::logMessage("", "getFinishRoutePos: " + Ogre::StringConverter::toString(journey.mTo), QOR::LL_WARNING);
    QOR::logMessage("",
                    "routePosSet: " + Ogre::StringConverter::toString(journey.mSearchGraph) +
                        " routeExactFinishPos: " + Ogre::StringConverter::toString(journey.mToGoalExactly),
                    QOR::LL_WARNING);
    // The worker stands in the blank state now, so the walk can go.
    mpCurrentTask.reset();
    abort(false);
}

void GoRegularWorkAssignment::onStateDone(WorkerState* state)
{
    // A done state is reported every frame until it is replaced: a finished assignment only waits to go.
    if (isFinished())
        return;
    if (mpCurrentTask)
        onWalkDone(state);
    else
        onWorkStateDone(state);
}

void GoRegularWorkAssignment::onWalkDone(WorkerState* state)
{
    // The walk's state stays the worker's state until the next one is made current.
    const WorkerTask::TaskPtr walk = mpCurrentTask;
    walk->onStateDone(state);
    if (walk->getState() == WorkerTask::ACTIVE)
        return;
    Worker* worker = getWorker();
    if (mLeaving)
    {
        leavePlace();
        finish();
        return;
    }
    const WorkerTask::GoToTask* goTo =
        walk->getKind() == WorkerTask::TK_GO_TO ? static_cast<const WorkerTask::GoToTask*>(walk.get()) : nullptr;
    if (walk->getState() != WorkerTask::FINISHED || (goTo && goTo->hasFailedLeg()))
    {
        // A walk that ended short of the entry is no arrival.
        failRoute(goTo ? goTo->getJourney() : WorkerTask::Journey());
        return;
    }
    mpCurrentTask.reset();
    mOnPlace = true;
    mCountedOnPlace = true;
    mpPlace->onWorkerArrived(worker);
    // The owner may have taken the job away on hearing of the arrival.
    if (isFinished() || mLeaveRequested)
        return;
    if (!mpJob)
        leave(state);
    else
        nextActivity(state);
}

void GoRegularWorkAssignment::onWorkStateDone(WorkerState* state)
{
    if (state == &mWalkCP)
    {
        if (isAborted() || !mpJob)
            leave(state);
        else
            startActivity(state);
    }
    else if (state == &mInTransition)
    {
        startActivity(state);
    }
    else if (state == &mActivityState)
    {
        mpActivity = nullptr;
        mpActSpot = nullptr;
        if (!isAborted() && mpJob && !mpJob->getAttributes().isRest)
            nextActivity(state);
        else
            leave(state);
    }
    else if (state == &mOutTransition)
    {
        if (mAfterOutTransition == AFTER_LEAVE)
            walkOut();
        else
            getWorker()->setState(&mWalkCP);
    }
}

void GoRegularWorkAssignment::nextActivity(WorkerState* previous)
{
    QOR_ASSERT(mpJob);
    Worker* worker = getWorker();
    if (!isAborted() && !worker->isAbleToWork() && !isWorkForTheTired(mpJob))
        abort(false); // turns the work into leaving below
    if (isAborted())
    {
        leave(previous);
        return;
    }

    Activity* activity = mpPlace->findNextActivity(worker);
    if (!activity)
    {
        leave(previous);
        return;
    }
    const auto channel = [this] { return QOR::classChannel(typeid(*this)); };
    QOR_LOG(channel(),
            "nextActivity: " + activity->getInfo()->name + " " + QOR::addressText(activity) +
                " job: " + GameEnums::workTypeName(mpJob->getWorkType()) + " " + QOR::addressText(mpJob) +
                " worker: " + workerName(worker) + " " + QOR::addressText(worker),
            QOR::LL_REPORT);

    mpActSpot = nullptr;
    ActivityGroup* group = activity->getGroup();
    if (group && !group->isReserved())
    {
        QOR_LOG(channel(), "\tis grouped", QOR::LL_REPORT);
        mpJob->reserveGroup(group, worker);
        activity = mpPlace->findNextActivity(worker);
        if (!activity)
        {
            leave(previous);
            return;
        }
        if (activity->hasStartSpot())
            mpActSpot = const_cast<ActivitySpot*>(&activity->getStartSpot());
    }
    mpActivity = activity;
    if (mpActSpot)
        mpActivity->setInProgress();
    else
        mpActSpot = mpActivity->takeSpot(worker->getPosition2D());
    QOR_ASSERT(mpActSpot != NULL);
    mpPlace->onWorkerAtSpot(mpActivity, worker, mpActSpot);

    const Ogre::Vector2& spot = mpActSpot->getPosition();
    const Ogre::Vector2 facing = mpActSpot->getDirection() != Ogre::Vector2::ZERO
                                     ? mpActSpot->getDirection()
                                     : (spot - worker->getPosition2D()).normalisedCopy();
    const Ogre::Vector2& toolPos = mpActivity->getInfo()->staticToolPos;
    mWalkCP.setTarget(spot, facing, Ogre::Vector3(toolPos.x, 0.0f, toolPos.y));
    if (mWalkCP.isReached(worker))
    {
        placeFigure(worker, mWalkCP.getTarget(), facing);
        startActivity(previous && previous->getType() == WS_RESTING ? previous : nullptr);
    }
    else if (!playOutTransition(previous, AFTER_WALK_TO_SPOT))
    {
        worker->setState(&mWalkCP);
    }
}

void GoRegularWorkAssignment::startActivity(WorkerState* previous)
{
    QOR_ASSERT(mpActivity != NULL);
    const ActivityTypeInfo* type = mpActivity->getInfo();
    const bool inTransition = previous && previous->getType() != WS_IN_TRANSITION && type->inAnim;
    const bool newMode = inTransition || mModeType.empty() || mModeType != type->name;
    WorkerStateMode* mode = newMode ? createActivityMode(type->name) : nullptr;
    mpWorkedType = type;
    if (inTransition)
    {
        mInTransition.setMode(mode);
        if (mode)
            mpPlace->bindActivityMode(mpActivity, mode);
        mInTransition.setActivity(mpActivity);
        getWorker()->setState(&mInTransition);
        return;
    }
    if (newMode)
    {
        mActivityState.setMode(mode);
        mModeType = type->name;
        if (mode)
            mpPlace->bindActivityMode(mpActivity, mode);
    }
    mActivityState.setActivity(mpActivity);
    getWorker()->setState(&mActivityState);
}

bool GoRegularWorkAssignment::playOutTransition(WorkerState* previous, int next)
{
    if (previous != &mActivityState || !mpWorkedType || !mpWorkedType->outAnim)
        return false;
    mAfterOutTransition = next;
    getWorker()->setState(&mOutTransition);
    return true;
}

void GoRegularWorkAssignment::leave(WorkerState* previous)
{
    // Both an abort and the end of the work may ask for it; the worker walks out once.
    if (mLeaveRequested)
        return;
    QOR_ASSERT(mOnPlace);
    mLeaveRequested = true;
    if (!playOutTransition(previous, AFTER_LEAVE))
        walkOut();
}

void GoRegularWorkAssignment::walkOut()
{
    QOR_ASSERT(!mLeaving);
    mLeaveRequested = true;
    Worker* worker = getWorker();
    WorkerTask::TaskPtr walk = WorkerTask::GoToBorder::walkToEntry(this, worker, mpPlace);
    if (walk->getState() != WorkerTask::ACTIVE)
    {
        leaveInPlace();
        return;
    }
    mpCurrentTask = walk;
    mLeaving = true;
}

void GoRegularWorkAssignment::leaveInPlace()
{
    QOR::logMessage(QOR::classChannel(typeid(*this)), "No entry to leave through: leaving where the worker stands",
                    QOR::LL_WARNING);
    mLeaving = true;
    getWorker()->setState(&mBlankState);
    leavePlace();
    finish();
}

void GoRegularWorkAssignment::doWork(float dt)
{
    update(dt);
    // A done activity state has heard its activity end (the job tells it in
    // its step, after the frame that finished the work): the worker moves on
    // later in this frame and the activity is not worked again.
    if (!mpActivity || getWorker()->getCurrentState() != &mActivityState ||
        mActivityState.getActivity() != mpActivity || mActivityState.isDone())
        return;
    // Finished by this worker in an earlier frame: the job's next fixed step
    // tells the state, and frames drawn before that step wait for it.
    if (mpActivity->isFinished())
        return;
    if (mpActivity->getUnfinishedTime() <= 0.0f)
        QOR::logMessage(QOR::classChannel(typeid(*this)), "Calling doWork on not started/finished activity.",
                        QOR::LL_WARNING);
    mpActivity->update(dt);
}

void GoRegularWorkAssignment::onJobEnded(Job* job)
{
    if (job != mpJob)
        return;
    forgetJob();
    if (!mOnPlace)
    {
        // Still walking in: the walk stops where the worker is.
        getWorker()->setState(&mBlankState);
        finish();
    }
    else if (!mLeaveRequested)
    {
        leave(getWorker()->getCurrentState());
    }
    mpActivity = nullptr;
    mpActSpot = nullptr;
}

bool GoRegularWorkAssignment::isDroppedByWorkplace() const
{
    if (!mJoined || !mpPlace)
        return false;
    const std::vector<Worker*>& workers = mpPlace->getWorkers();
    return std::find(workers.begin(), workers.end(), getWorker()) == workers.end();
}

void GoRegularWorkAssignment::onAborted(bool silent)
{
    if (isFinished())
        return;
    // Heard even when an earlier abort was handled: the job goes with its activities right after.
    if (isDroppedByWorkplace())
    {
        onDroppedByWorkplace();
        return;
    }
    if (mAbortHandled)
        return;
    mAbortHandled = true;
    Worker* worker = getWorker();
    if (!mOnPlace)
    {
        worker->setState(&mBlankState);
        finish();
        return;
    }
    WorkerState* current = worker->getCurrentState();
    const bool working = current == &mActivityState;
    const bool walkingToSpot = current == &mWalkCP;
    if (!mpCurrentTask && !working && !walkingToSpot)
        leave(current);
    // An activity not yet worked goes back to the job for someone else.
    if (walkingToSpot || current == &mOutTransition || current == &mInTransition)
    {
        if (mpActivity && mpActivity->isInProgress())
            mpActivity->abort();
        mpActivity = nullptr;
        mpActSpot = nullptr;
    }
    if (working)
        worker->sayRefusal(silent);
}

void GoRegularWorkAssignment::onDroppedByWorkplace()
{
    mAbortHandled = true;
    mJoined = false;
    forgetJob();
    mpActivity = nullptr;
    mpActSpot = nullptr;
    if (!mOnPlace)
    {
        getWorker()->setState(&mBlankState);
        finish();
    }
    else if (!mLeaving)
    {
        // Also from the walk to a spot, an activity or a transition already leading out.
        walkOut();
    }
}

void GoRegularWorkAssignment::leavePlace()
{
    if (!mCountedOnPlace)
        return;
    mCountedOnPlace = false;
    mpPlace->onWorkerLeft(getWorker());
}

bool GoRegularWorkAssignment::isPlaceHeld() const
{
    const WorkManager* manager = getWorker()->getManager();
    return !manager || manager->hasWorkplace(mPlaceId);
}

void GoRegularWorkAssignment::onWorkerRemoved()
{
    if (mpPlace && isPlaceHeld())
        leavePlace();
}

void GoRegularWorkAssignment::onWorkplaceRemoved(Workplace* workplace)
{
    if (workplace != mpPlace || isFinished())
        return;
    // The walk may lead to one of its entries and the work is on its job: both go now,
    // the worker's state first, so that no task or activity is left behind in it.
    getWorker()->setState(&mBlankState);
    forgetJob();
    mpCurrentTask.reset();
    mpActivity = nullptr;
    mpActSpot = nullptr;
    if (mJoined)
        workplace->removeWorker(getWorker());
    mJoined = false;
    mCountedOnPlace = false;
    mpPlace = nullptr;
    finish();
}

void GoRegularWorkAssignment::forgetJob()
{
    if (!mpJob)
        return;
    mpJob->releaseGroup(getWorker());
    mpJob->removeListener(this);
    mpJob = nullptr;
}

void GoRegularWorkAssignment::onFinished()
{
    if (mpPlace && !isPlaceHeld())
    {
        // The workplace went with its job: nothing left to leave.
        mpPlace = nullptr;
        mpJob = nullptr;
        mJoined = false;
        mCountedOnPlace = false;
        return;
    }
    forgetJob();
    if (mJoined)
    {
        mJoined = false;
        mpPlace->removeWorker(getWorker());
    }
}

} // namespace Game
