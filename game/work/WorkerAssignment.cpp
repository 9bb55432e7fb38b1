/*
 * Runs the assignments of a worker that are walks or pastimes: leaving the house, strolling,
 * idling, child's play, baby care, going to bed and cooking. start() leads to doStart, which
 * builds a task or sets a state; doWork advances it by dt, and onStateDone hands each ended state
 * to the task and then reads from the task whether the walk failed or arrived. Endings meet in
 * finish(), whose flag the callbacks test so that late reports do nothing. abort() only marks the
 * assignment and lets onAborted decide whether it ends at once or winds down first. The worker has
 * to be set before start().
 */
#include "game/work/WorkerAssignment.h"

#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/work/HouseDoors.h"
#include "game/work/IdleWorkRules.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <sstream>

namespace Game
{

namespace
{
const char* const kChannel = "WorkerAssignment";
/// Squared distance from the house door within which the doors swing open.
const float kDoorReachSquared = 10.0f;
const float kEatingSearchDistance = 15.0f;

std::string vectorText(const Ogre::Vector2& v)
{
    std::ostringstream text;
    text << v.x << " " << v.y;
    return text.str();
}

/// The three lines that say what a walk that could not start was asked to do.
void logJourney(const WorkerTask::Journey& journey)
{
    QOR::logMessage("", "getStartRoutePos: " + vectorText(journey.mFrom), QOR::LL_WARNING);
    QOR::logMessage("", "getFinishRoutePos: " + vectorText(journey.mTo), QOR::LL_WARNING);
    QOR::logMessage("",
                    std::string("routePosSet: ") + (journey.mSearchGraph ? "1" : "0") +
                        " routeExactFinishPos: " + (journey.mToGoalExactly ? "1" : "0"),
                    QOR::LL_WARNING);
}

/// Where a worker stands before the house: 2 units along the house's negative X axis.
Ogre::Vector2 beforeHouse(const HouseDoors* house)
{
    // The offset is turned with the house, so the spot stays on the same side of it however it is
    // rotated. An unrotated house at (10, 0, 5) gives (8, 5): world x and world z, with the height
    // dropped.
    const Ogre::Vector3 at = house->getPosition() + house->getOrientation() * Ogre::Vector3::UNIT_X * -2.0f;
    return Ogre::Vector2(at.x, at.z);
}

/// Opens the doors once, when the worker comes near them.
void openDoorsNear(Worker* worker, HouseDoors* house, float seconds, bool& opened)
{
    if (opened || !house)
        return;
    const Ogre::Vector3 door = house->getDoorPosition();
    // Compares squares, so the reach is the root of 10, about 3.16 units on the ground: at 3 units
    // (9) the doors open, at 4 units (16) they do not. The flag belongs to the calling assignment,
    // which calls this on each step of work; without it the doors would be set opening again and
    // again.
    if (worker->getPosition2D().squaredDistance(Ogre::Vector2(door.x, door.z)) < kDoorReachSquared)
    {
        house->setDoorsOpening(seconds);
        opened = true;
    }
}

/// A walk that ended without arriving: it found no way, or its graph leg found none.
bool walkFailed(const WorkerTask::BaseTask& task)
{
    if (task.getState() == WorkerTask::INACTIVE)
        return true;
    const WorkerTask::GoToTask* goTo = dynamic_cast<const WorkerTask::GoToTask*>(&task);
    // A walk to an entry keeps its actual walk inside, so the failed leg has to be asked of that
    // inner task. A task that is neither kind has no leg to fail and counts as failed only when
    // INACTIVE.
    if (const WorkerTask::GoToBorder* border = dynamic_cast<const WorkerTask::GoToBorder*>(&task))
        goTo = border->getGoToTask();
    return goTo && goTo->hasFailedLeg();
}

bool isWorkKind(int kind)
{
    return kind == AK_REGULAR_WORK || kind == AK_ANIMAL_WORK || kind == AK_COOKING;
}
} // namespace

// WorkerAssignment

WorkerAssignment::~WorkerAssignment()
{
    // The worker must not keep a state that goes with this assignment.
    if (mpWorker && mpWorker->getCurrentState() == &mBlankState)
        mpWorker->forgetState();
}

// The previous assignment may be null. Idling and the stroll choose their behaviour by its kind;
// the others ignore it.
void WorkerAssignment::start(WorkerAssignment* previous)
{
    QOR_ASSERT(mpWorker != NULL);
    doStart(previous);
}

// Does not finish anything itself: each onAborted decides when that happens. The mark is set first
// because code reached from onAborted may already ask for it, as endCooking does when the cook
// finds no way out.
void WorkerAssignment::abort(bool silent)
{
    mAborted = true;
    onAborted(silent);
}

// May be called repeatedly; only the first call has an effect. The flag is set before onFinished,
// so a finish() reached from inside it returns at once instead of cleaning up twice.
void WorkerAssignment::finish()
{
    if (mFinished)
        return;
    mFinished = true;
    onFinished();
}

// Finishes before changing the state: should the outgoing state report back during setState,
// onStateDone already sees a finished assignment and ignores it. The blank state belongs to this
// assignment, which is why the destructor makes the worker forget it.
void WorkerAssignment::fail(const std::string& message)
{
    QOR::logMessage(kChannel, message, QOR::LL_WARNING);
    finish();
    if (mpWorker)
        mpWorker->setState(&mBlankState);
}

// GoFromHouseAssignment

GoFromHouseAssignment::GoFromHouseAssignment(const Ogre::Vector2& target, int count, HouseDoors* house)
    : mTarget(target), mCount(count), mpHouse(house)
{
}

void GoFromHouseAssignment::doStart(WorkerAssignment* previous)
{
    (void)previous;
    QOR_ASSERT(mpHouse);
    Worker* worker = getWorker();
    const Ogre::Vector2 at = worker->getPosition2D();
    WorkerTask::Journey journey;
    for (int i = 0; i < mCount; ++i)
    {
        // Each round adds a point one unit along world z and then the starting spot again, so a
        // count of 2 gives four points: out, back, out, back. Every round ends where the journey
        // proper begins.
        journey.mStartPoints.push_back(WorkerTask::ControlPoint(at + Ogre::Vector2(0.0f, 1.0f), Ogre::Vector2::ZERO));
        journey.mStartPoints.push_back(WorkerTask::ControlPoint(at, Ogre::Vector2::ZERO));
    }
    journey.setFromTo(at, mTarget, false);
    mpCurrentTask = std::make_shared<WorkerTask::GoToTask>(this, worker, journey);
    // Without shuffles and without a way the walk cannot start: the worker stays where it is.
    if (mpCurrentTask->getState() != WorkerTask::ACTIVE)
    {
        fail("Warning: can't find route (GoFromHouseAssignment)");
        logJourney(journey);
    }
}

void GoFromHouseAssignment::doWork(float dt)
{
    update(dt);
    openDoorsNear(getWorker(), mpHouse, 3.0f, mDoorOpened);
}

void GoFromHouseAssignment::onStateDone(WorkerState* state)
{
    if (!mpCurrentTask || isFinished())
        return;
    mpCurrentTask->onStateDone(state);
    // Failure is asked before arrival, because the failed-leg test does not look at the task's
    // state: a finished walk with a failed leg must count as aborted, not as arrived.
    if (walkFailed(*mpCurrentTask))
        abort(false);
    else if (mpCurrentTask->getState() == WorkerTask::FINISHED)
        finish();
}

void GoFromHouseAssignment::onAborted(bool silent)
{
    (void)silent;
    finish();
}

// GoIdleAssignment

GoIdleAssignment::GoIdleAssignment(const Ogre::Vector2& target, Workplace* workplace)
    : mpWorkplace(workplace), mWorkplaceId(workplace ? workplace->getId() : 0), mTarget(target)
{
}

void GoIdleAssignment::doStart(WorkerAssignment* previous)
{
    Worker* worker = getWorker();
    // A worker whose last work ended before he reached the workplace is not standing in it, so the
    // journey must not be built as one that leaves from there.
    if (previous && isWorkKind(previous->getKind()) && !previous->isAtWorkplace())
        mpWorkplace = nullptr;
    // The workplace may have been removed while this assignment waited in the queue. The lookup
    // uses the id copied at construction, so the pointer is not followed before the manager has
    // confirmed the workplace.
    if (mpWorkplace && !(worker->getManager() && worker->getManager()->hasWorkplace(mWorkplaceId)))
        mpWorkplace = nullptr;
    const WorkerTask::Journey journey = WorkerTask::makeJourneyFrom(worker, mpWorkplace, mTarget, false);
    mpCurrentTask = std::make_shared<WorkerTask::GoToTask>(this, worker, journey);
    if (mpCurrentTask->getState() != WorkerTask::ACTIVE)
    {
        fail("Warning: can't find route (GoIdleAssignment)");
        // fail() has already finished the assignment, so the finish() in onAborted does nothing;
        // this call adds the aborted mark, which tells a failed stroll from a completed one.
        abort(false);
    }
}

void GoIdleAssignment::onStateDone(WorkerState* state)
{
    if (!mpCurrentTask || isFinished())
        return;
    mpCurrentTask->onStateDone(state);
    if (walkFailed(*mpCurrentTask))
        abort(false);
    else if (mpCurrentTask->getState() == WorkerTask::FINISHED)
        finish();
}

// Answers with the position of a graph node, not with the raw target. While the walk has a node
// task its goal node is used; otherwise, as before the start, the node nearest to the target is
// looked up. That second way needs a worker with a manager and a navigation graph.
Ogre::Vector2 GoIdleAssignment::getDestination() const
{
    const WorkerTask::GoToTask* walk = dynamic_cast<const WorkerTask::GoToTask*>(mpCurrentTask.get());
    if (walk && walk->getNodeTask())
    {
        const NavNode* pNavNode = walk->getNodeTask()->getGoalNode();
        QOR_ASSERT(pNavNode);
        return pNavNode->getPosition();
    }
    Worker* worker = getWorker();
    const RouteManager* routes = worker && worker->getManager() ? worker->getManager()->getRouteManager() : nullptr;
    const NavNode* pNavNode =
        routes && routes->getNavGraph() ? routes->getNavGraph()->findNearestNode(mTarget, false) : nullptr;
    QOR_ASSERT(pNavNode);
    return pNavNode->getPosition();
}

void GoIdleAssignment::onAborted(bool silent)
{
    (void)silent;
    finish();
}

// IdleAssignment

void IdleAssignment::doStart(WorkerAssignment* previous)
{
    // True only straight after a stroll or a walk out of the house; without a previous assignment
    // it is false.
    const bool mayStepAside = previous && (previous->getKind() == AK_GO_IDLE || previous->getKind() == AK_FROM_HOUSE);
    mpIdleTask = std::make_shared<WorkerTask::IdleTask>(this, getWorker(), mayStepAside);
    // The first mood remark comes after 1 to 3 seconds, later ones 20 to 35 seconds apart. The
    // random share keeps workers who start idling together from speaking in step.
    mMoodCountdown = 1.0f + 2.0f * QOR::rand01();
    mEatingTimer = 0.0f;
    WorkManager* manager = getWorker()->getManager();
    mEatingInterval = manager ? manager->getEatingInterval() : 0.0f;
}

void IdleAssignment::doWork(float dt)
{
    update(dt);
    // The update may have ended the idling; going on would let a finished assignment queue a
    // successor.
    if (isFinished())
        return;
    Worker* worker = getWorker();
    mMoodCountdown -= dt;
    if (mMoodCountdown < 0.0f)
    {
        worker->sayMood(true);
        mMoodCountdown = 20.0f + 15.0f * QOR::rand01();
    }
    WorkManager* manager = worker->getManager();
    if (!manager || !worker->getTraits())
        return;
    lookForFood(*manager, dt);
    // Food goes before work. Once a meal is queued, looking for work as well could push a second
    // assignment, and pushing drops the one still waiting, here the meal.
    if (!isFinished())
        lookForWork(*manager, dt);
}

void IdleAssignment::lookForFood(WorkManager& manager, float dt)
{
    Worker* worker = getWorker();
    if (worker->getTraits()->wasFedThisSeason())
        return;
    mEatingTimer += dt;
    if (mEatingTimer <= mEatingInterval)
        return;
    // Reset before the search, so a search without result also costs a whole interval and the
    // workplaces are not searched on every step.
    mEatingTimer = 0.0f;
    Workplace* place = manager.findWorkplaceNear(worker->getPosition2D(), kEatingSearchDistance, W_EAT);
    if (!place)
        return;
    if (WorkerAssignment* eating = place->createWorkerAssignment())
    {
        // The successor is queued before this assignment finishes, and the worker owns it from
        // here on. If the place offers no assignment, the idling simply goes on until the next
        // look.
        worker->pushAssignment(eating);
        finish();
    }
}

void IdleAssignment::lookForWork(WorkManager& manager, float dt)
{
    const IdleWorkRules* rules = manager.getIdleWorkRules();
    Worker* worker = getWorker();
    if (!rules || !rules->isClockRunning() || worker->getTraits()->isChild())
        return;
    // Counts only while the clock runs: a stopped clock freezes the time gathered so far rather
    // than clearing it.
    mIdleTime += dt;
    if (mIdleTime < rules->getIdleWorkDelay())
        return;
    // One look per delay: a worker who finds nothing idles the whole delay again.
    mIdleTime = 0.0f;
    if (WorkerAssignment* work = manager.createIdleWork(worker))
    {
        worker->pushAssignment(work);
        finish();
    }
}

void IdleAssignment::onStateDone(WorkerState* state)
{
    if (!mpIdleTask || isFinished())
        return;
    mpIdleTask->onStateDone(state);
    if (mpIdleTask->isFinishRequested())
        finish();
}

void IdleAssignment::onWorkerIdle()
{
    if (mpIdleTask && !isFinished())
        mpIdleTask->onWorkerIdle();
}

void IdleAssignment::onAborted(bool silent)
{
    (void)silent;
    if (!mpIdleTask)
    {
        finish();
        return;
    }
    // The idle task may need its present state to end first. In that case the assignment is
    // aborted but not yet finished, and onStateDone finishes it once the task agrees.
    mpIdleTask->requestStop();
    if (mpIdleTask->isFinishRequested())
        finish();
}

// BabyCareAssignment

void BabyCareAssignment::doStart(WorkerAssignment* previous)
{
    (void)previous;
    getWorker()->setState(&mBabyCare);
}

void BabyCareAssignment::onAborted(bool silent)
{
    (void)silent;
    finish();
}

// ChildAssignment

void ChildAssignment::doStart(WorkerAssignment* previous)
{
    (void)previous;
    mpTask = std::make_shared<WorkerTask::ChildTask>(this, getWorker());
}

void ChildAssignment::onStateDone(WorkerState* state)
{
    if (mpTask && !isFinished())
        mpTask->onStateDone(state);
}

void ChildAssignment::onWorkerIdle()
{
    if (mpTask && !isFinished())
        mpTask->onWorkerIdle();
}

// Ends at once, without asking the task to stop first as idling does.
void ChildAssignment::onAborted(bool silent)
{
    (void)silent;
    finish();
}

// GoSleepAssignment

GoSleepAssignment::GoSleepAssignment(HouseDoors* house) : mpHouse(house) {}

void GoSleepAssignment::doStart(WorkerAssignment* previous)
{
    (void)previous;
    QOR_ASSERT(mpHouse);
    Worker* worker = getWorker();
    mSleepCountdown = 1.0f + 4.0f * QOR::rand01();
    const WorkerTask::Journey journey = WorkerTask::makeJourneyFrom(worker, nullptr, beforeHouse(mpHouse), true);
    mpCurrentTask = std::make_shared<WorkerTask::GoToTask>(this, worker, journey);
    if (mpCurrentTask->getState() != WorkerTask::ACTIVE)
        fail("Warning: can't find route (GoSleepAssignment)");
}

void GoSleepAssignment::doWork(float dt)
{
    update(dt);
    openDoorsNear(getWorker(), mpHouse, 2.0f, mDoorOpened);
    mSleepCountdown -= dt;
    if (mSleepCountdown <= 0.0f)
    {
        getWorker()->say("sleep", false);
        // Puts the next saying about 11 minutes off, so in practice it is heard once per walk to
        // bed. The first comes 1 to 5 seconds after the start.
        mSleepCountdown = 666.0f;
    }
}

void GoSleepAssignment::onStateDone(WorkerState* state)
{
    if (!mpCurrentTask || isFinished() || mAsleep || mpCurrentTask->getState() == WorkerTask::FINISHED)
        return;
    mpCurrentTask->onStateDone(state);
    if (walkFailed(*mpCurrentTask))
    {
        // Stopped short of the house: the worker does not fall asleep in the field.
        fail("Warning: can't find route (GoSleepAssignment)");
        return;
    }
    if (mpCurrentTask->getState() == WorkerTask::FINISHED)
    {
        // Arriving hides the worker but does not finish the assignment: it stays current while he
        // sleeps, and the mark makes later state reports return early.
        mAsleep = true;
        getWorker()->setVisible(false);
    }
}

// GoCookingAssignment

GoCookingAssignment::GoCookingAssignment(Workplace* kitchenWorkplace, HouseDoors* house)
    : mpWorkplace(kitchenWorkplace), mWorkplaceId(kitchenWorkplace ? kitchenWorkplace->getId() : 0), mpHouse(house)
{
}

GoCookingAssignment::~GoCookingAssignment()
{
    // Covers an assignment deleted before it finished, as when the worker's assignments are
    // cleared. After a normal finish the job is null and the joined mark is off, so nothing is
    // undone twice.
    stopListening();
    if (mJoined && getWorker())
        mpWorkplace->removeWorker(getWorker());
}

void GoCookingAssignment::stopListening()
{
    if (!mpJob)
        return;
    mpJob->removeListener(this);
    mpJob = nullptr;
}

void GoCookingAssignment::doStart(WorkerAssignment* previous)
{
    (void)previous;
    QOR_ASSERT(mpWorkplace != NULL);
    QOR_ASSERT(mpHouse);
    Worker* worker = getWorker();
    const WorkerTask::Journey journey = WorkerTask::makeJourneyFrom(worker, nullptr, beforeHouse(mpHouse), true);
    mpCurrentTask = std::make_shared<WorkerTask::GoToTask>(this, worker, journey);
    // The way is tested before joining, so a cook who cannot get there leaves neither a listener
    // on the job nor a place taken in the kitchen.
    if (mpCurrentTask->getState() != WorkerTask::ACTIVE)
    {
        worker->say(kNoRouteSaying, true);
        fail("Warning: can't find route (GoCookingAssignment)");
        logJourney(journey);
        abort(false);
        return;
    }
    mpJob = mpWorkplace->getJob();
    if (!mpJob)
    {
        fail("Warning: no job there!");
        return;
    }
    mpJob->addListener(this);
    mpWorkplace->addWorker(worker);
    mJoined = true;
}

void GoCookingAssignment::doWork(float dt)
{
    update(dt);
    openDoorsNear(getWorker(), mpHouse, 2.0f, mDoorOpened);
}

void GoCookingAssignment::onStateDone(WorkerState* state)
{
    if (!mpCurrentTask || isFinished())
        return;
    if (mOnPlace && !mGoingOut)
        return; // cooking: the walk in is over
    mpCurrentTask->onStateDone(state);
    if (mGoingOut)
    {
        if (walkFailed(*mpCurrentTask) || mpCurrentTask->getState() == WorkerTask::FINISHED)
            endCooking();
        return;
    }
    if (walkFailed(*mpCurrentTask))
    {
        getWorker()->say(kNoRouteSaying, true);
        fail("Warning: can't find route (GoCookingAssignment)");
        // The cast holds because the walk in is always a plain GoToTask; the walk out, which is
        // not, returned further up. The task outlives fail(), since this assignment still holds
        // it.
        logJourney(static_cast<WorkerTask::GoToTask&>(*mpCurrentTask).getJourney());
        abort(false);
        return;
    }
    if (mpCurrentTask->getState() != WorkerTask::FINISHED)
        return;
    // Set before the state changes, so that a report caused by the change is taken for cooking and
    // ignored instead of being passed to the finished walk.
    mOnPlace = true;
    // The walk is over; the cook stays out of sight in the kitchen until he goes out.
    getWorker()->setState(&mBlankState);
    mpWorkplace->onWorkerArrived(getWorker());
}

void GoCookingAssignment::onJobEnded(Job* job)
{
    if (job != mpJob)
        return;
    // The job may go away once it has ended: no longer listen to it.
    stopListening();
    onCookingOver();
}

void GoCookingAssignment::onWorkerRemoved()
{
    // In the kitchen and not on his way out: he leaves it now, without the walk.
    if (!mOnPlace || mAbortHandled || isFinished())
        return;
    // Shared with the abort and the end of the job: whichever comes first tells the workplace that
    // the cook left, and the others then do nothing.
    mAbortHandled = true;
    mpWorkplace->onWorkerLeft(getWorker());
}

void GoCookingAssignment::releaseJob()
{
    stopListening();
    onCookingOver();
}

void GoCookingAssignment::onCookingOver()
{
    if (mAbortHandled || isFinished())
        return;
    // A cook in the kitchen walks out unaborted and so earns his experience. One still on his way
    // in has cooked nothing, and his assignment is aborted.
    if (mOnPlace)
    {
        mAbortHandled = true;
        mpWorkplace->onWorkerLeft(getWorker());
        goOut();
    }
    else
    {
        abort(false);
    }
}

void GoCookingAssignment::onAborted(bool silent)
{
    (void)silent;
    // An abort during the walk out stops here and lets him walk on, but abort() has already set
    // its mark, so endCooking will grant nothing.
    if (mAbortHandled)
        return;
    mAbortHandled = true;
    // A workplace that takes its job away cancels its workers first, then deletes the job.
    stopListening();
    if (mOnPlace)
    {
        mpWorkplace->onWorkerLeft(getWorker());
        goOut();
        return;
    }
    finish();
}

void GoCookingAssignment::goOut()
{
    mGoingOut = true;
    if (mOnPlace)
        mDoorOpened = false;
    mpCurrentTask = WorkerTask::GoToBorder::approachEntryWide(this, getWorker(), mpWorkplace, false);
    if (!mpCurrentTask || mpCurrentTask->getState() != WorkerTask::ACTIVE)
    {
        // No free way out of the kitchen: the cook is done where he stands.
        QOR::logMessage(kChannel, "Warning: no available entry", QOR::LL_WARNING);
        endCooking();
    }
}

void GoCookingAssignment::endCooking()
{
    // Only cooking that ran its course adds skill experience and fatigue, and only amounts above
    // zero. The walk out need not succeed: a failed one or none at all ends here too.
    if (!isAborted())
    {
        CharacterTraits* traits = getWorker()->getTraits();
        if (traits && mExperience > 0.0f)
            traits->addSkillExperience(S_COOKING, mExperience);
        if (traits && mFatigue > 0.0f)
            traits->addFatigue(mFatigue);
    }
    finish();
}

void GoCookingAssignment::onFinished()
{
    stopListening();
    if (mJoined)
    {
        // The finished flag is already up, so if the removal calls back into onWorkerRemoved, that
        // returns without reporting him as left.
        mpWorkplace->removeWorker(getWorker());
        mJoined = false;
    }
}

} // namespace Game
