/*
 * Runs what a corral animal does while a worker tends it: waiting, acknowledging or refusing, with
 * animations chosen by species. The three composite goals share one pattern: activate() queues a
 * subgoal, process() runs it, and a goal that sets itself to GS_INACTIVE is activated again on its
 * next process(), which is how animations repeat. Counters that must span such repeats are
 * therefore not reset in activate(). GoalMaintainIdle supplies the standing still between two
 * acknowledgements.
 */
#include "game/animal/MaintenanceGoals.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/work/WorkerAssignment.h"
#include "qor/QorAssert.h"

#include <memory>

namespace Game
{

namespace
{

/// Whether the telegram is one the maintenance goals keep from their subgoals.
bool swallowsMaintenanceTelegram(const Telegram& telegram)
{
    return telegram == kClosestRepulsionChangeTelegram || telegram == kMaintainFinishedTelegram;
}

// The new goal has no owner yet; callers hand it straight to addSubgoal.
GoalPlayAnim* maintenanceAnimation(Animal* animal, MaintenanceAnimation which)
{
    GoalPlayAnim* play = new GoalPlayAnim(animal, 0.0f);
    // Other species have no such state: the goal is left without one and asserts when it starts.
    const std::string state = getMaintenanceAnimation(animal->getClassName(), which);
    if (!state.empty())
        play->setAnimation(state);
    return play;
}

bool endedOrFailed(int status)
{
    return status == GS_COMPLETED || status == GS_FAILED;
}

} // namespace

std::string getMaintenanceAnimation(const std::string& species, MaintenanceAnimation which)
{
    // The tables are indexed by MaintenanceAnimation, so their order must follow the enum:
    // MA_REFUSE is 2, which gives "cut-no" for a sheep.
    static const char* const kCow[] = {"milking", "milking-yes", "milking-no", "milking-idle"};
    static const char* const kHorse[] = {"idle", "grooming-yes", "grooming-no", "grooming-idle"};
    static const char* const kSheep[] = {"cut", "cut-yes", "cut-no", "cut-idle"};
    if (species == "cow")
        return kCow[which];
    if (species == "horse")
        return kHorse[which];
    if (species == "sheep")
        return kSheep[which];
    return std::string();
}

// GoalWaitforMaintain

const float GoalWaitforMaintain::kWaitSeconds = 50.0f;

GoalWaitforMaintain::GoalWaitforMaintain(Animal* owner)
    : GoalComposite<Animal>(owner, "GoalWaitforMaintain"), mTimeLeft(kWaitSeconds)
{
}

void GoalWaitforMaintain::activate()
{
    // The time is not wound back here: the goal is re-activated for every
    // replay of its animation, and the wait must end after 50 s in all.
    mStatus = GS_ACTIVE;
    addSubgoal(maintenanceAnimation(mpOwner, MA_WAIT));
}

int GoalWaitforMaintain::process(float dt)
{
    activateIfInactive();
    mTimeLeft -= dt;
    // Zero itself still counts as waiting: with steps of 0.5 s the 100th brings the time to 0 and
    // the 101st ends the wait.
    if (mTimeLeft < 0.0f)
    {
        // Completed for good, so that its parent drops it.
        mStatus = GS_COMPLETED;
        return mStatus;
    }
    // A failed animation is replayed just like a completed one; neither ends the wait, which only
    // the time above does here.
    if (endedOrFailed(processSubgoals(dt)))
        mStatus = GS_INACTIVE;
    return mStatus;
}

void GoalWaitforMaintain::terminate()
{
    terminateAll();
    mStatus = GS_COMPLETED;
}

bool GoalWaitforMaintain::handleMessage(const Telegram& telegram)
{
    return swallowsMaintenanceTelegram(telegram);
}

// GoalAcknowledgeMaintain

const float GoalAcknowledgeMaintain::kStillSeconds = 20.0f;

GoalAcknowledgeMaintain::GoalAcknowledgeMaintain(Animal* owner)
    : GoalComposite<Animal>(owner, "GoalAcknowledgeMaintain")
{
}

void GoalAcknowledgeMaintain::activate()
{
    mStatus = GS_ACTIVE;
    addSubgoal(maintenanceAnimation(mpOwner, MA_ACKNOWLEDGE));
    // Back to the first phase, so that a new round starts with the acknowledgement and not with
    // standing still.
    mPhase = 0;
}

int GoalAcknowledgeMaintain::process(float dt)
{
    activateIfInactive();
    if (!endedOrFailed(processSubgoals(dt)))
        return mStatus;
    // The end of the animation queues the still phase and leaves the goal active; the end of that
    // phase makes it inactive, which starts the next round.
    if (mPhase == 0)
    {
        addSubgoal(new GoalMaintainIdle(mpOwner, kStillSeconds));
        mPhase = 1;
    }
    else
        mStatus = GS_INACTIVE;
    return mStatus;
}

void GoalAcknowledgeMaintain::terminate()
{
    terminateAll();
    mStatus = GS_COMPLETED;
}

bool GoalAcknowledgeMaintain::handleMessage(const Telegram& telegram)
{
    return swallowsMaintenanceTelegram(telegram);
}

// GoalFailedMaintain

const int GoalFailedMaintain::kEscapeTries = 20;
const float GoalFailedMaintain::kEscapeNear = 1.5f;
const float GoalFailedMaintain::kEscapeFar = 10.0f;

GoalFailedMaintain::GoalFailedMaintain(Animal* owner, CorralVisitor* visitor, float refusalTime, float escapeTime)
    : GoalComposite<Animal>(owner, "GoalFailedMaintain")
    , mpCorralVisitor(visitor)
    , mRefusalTime(refusalTime)
    , mEscapeTime(escapeTime)
{
    QOR_ASSERT(mpCorralVisitor);
}

void GoalFailedMaintain::activate()
{
    mStatus = GS_ACTIVE;
    // The phase, set by process(), decides what an activation starts: another refusal or the
    // escape.
    if (mPhase == 0)
    {
        addSubgoal(maintenanceAnimation(mpOwner, MA_REFUSE));
        return;
    }

    // Away from the worker: a strip along the animal's heading.
    Rectangle2D strip;
    strip.origin = mpOwner->getPosition();
    strip.u = mpOwner->getHeading().normalisedCopy();
    strip.uMin = kEscapeNear;
    strip.uMax = kEscapeFar;
    Ogre::Vector2 fromWorker = (mpOwner->getPosition() - mpCorralVisitor->getWorkerPosition()).normalisedCopy();
    // An animal standing exactly on the worker's position gives no direction away, so the strip
    // takes the perpendicular of the heading as its second axis.
    strip.v = fromWorker.isZeroLength() ? strip.u.perpendicular() : fromWorker;
    const Boundary& boundary = *mpOwner->getYard()->getBoundary();
    for (int i = 0; i < kEscapeTries; ++i)
    {
        Ogre::Vector2 point;
        if (!findFreePositionInRectangle(boundary, strip, mpOwner->getRadius(), false, kEscapeTries, &point))
            continue;
        // A free point is not enough, it must also have a route. The unique_ptr deletes a route
        // that cannot be prepared, and release() hands a good one to the subgoals.
        std::unique_ptr<GoalNavRoute> escape(new GoalNavRoute(mpOwner, point));
        if (escape->prepare())
        {
            addSubgoal(escape.release());
            return;
        }
    }
    // Nowhere to go: refuse for the escape time more, once.
    mRepeat = false;
    // The time has already run below zero here, so the overrun is taken off: -0.1 with an escape
    // time of 5 leaves 4.9 s. The call below ends in the refusing branch, so it goes no deeper
    // than once.
    mRefusalTime += mEscapeTime;
    mPhase = 0;
    activate();
}

int GoalFailedMaintain::process(float dt)
{
    activateIfInactive();
    // The refusal time is looked at only when a subgoal has ended, so a running refusal animation
    // is played out even if the time is up. With mRepeat off the goal no longer restarts, and
    // completes once the time is below zero.
    if (endedOrFailed(processSubgoals(dt)))
    {
        if (mPhase == 1)
            mStatus = GS_COMPLETED;
        else if (mRepeat)
        {
            mStatus = GS_INACTIVE;
            if (mRefusalTime < 0.0f)
                mPhase = 1;
        }
        else if (mRefusalTime < 0.0f)
            mStatus = GS_COMPLETED;
    }
    // A switch to escaping made just above already counts here: this step comes off the escape
    // time, although the escape itself starts with the next process(). An escape time of 0
    // therefore completes the goal before any route is sought.
    if (mPhase == 0)
        mRefusalTime -= dt;
    else
    {
        mEscapeTime -= dt;
        // Ends the goal even with the animal still on its way.
        if (mEscapeTime < 0.0f)
            mStatus = GS_COMPLETED;
    }
    return mStatus;
}

void GoalFailedMaintain::terminate()
{
    terminateAll();
    mStatus = GS_COMPLETED;
}

void GoalFailedMaintain::cancel()
{
    QOR_ASSERT(mpCorralVisitor);
    // After a finish that kept the goals, the visitor is not called.
    if (!mFinished)
        mpCorralVisitor->onRefusalEnded();
}

bool GoalFailedMaintain::handleMessage(const Telegram& telegram)
{
    // A finish telegram with value 0 leaves the flag unset, so cancel() still reports the end of
    // the refusal.
    if (telegram == kMaintainFinishedTelegram && telegram.getValue())
        mFinished = true;
    return swallowsMaintenanceTelegram(telegram);
}

// GoalMaintainIdle

GoalMaintainIdle::GoalMaintainIdle(Animal* owner, float duration) : GoalIdle(owner, duration, "GoalMaintainIdle") {}

void GoalMaintainIdle::playOnce()
{
    const std::string state = getMaintenanceAnimation(mpOwner->getClassName(), MA_IDLE);
    // A species without such a state plays nothing here, whereas the animation goals above would
    // assert when started.
    if (!state.empty())
        mpOwner->getVisual()->playState(state, false);
}

} // namespace Game
