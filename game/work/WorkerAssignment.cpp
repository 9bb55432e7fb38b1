#include "game/work/WorkerAssignment.h"

#include "game/work/Worker.h"

namespace Game
{

WorkerAssignment::~WorkerAssignment() = default;

void WorkerAssignment::start(WorkerAssignment* previous) { doStart(previous); }

void WorkerAssignment::abort(bool silent)
{
    mAborted = true;
    onAborted(silent);
}

void WorkerAssignment::finish()
{
    if (mFinished)
        return;
    mFinished = true;
    onFinished();
}

void WorkerAssignment::fail(const std::string& message)
{
    (void)message;
    finish();
}

// GoFromHouseAssignment

GoFromHouseAssignment::GoFromHouseAssignment(const Ogre::Vector2& target, int count, Building* house)
    : mTarget(target), mCount(count), mpHouse(house)
{
}

void GoFromHouseAssignment::onStateDone(WorkerState* state) { (void)state; }
void GoFromHouseAssignment::doWork(float dt) { update(dt); }
void GoFromHouseAssignment::doStart(WorkerAssignment* previous) { (void)previous; }
void GoFromHouseAssignment::onAborted(bool silent) { (void)silent; }

// GoIdleAssignment

GoIdleAssignment::GoIdleAssignment(const Ogre::Vector2& target, Workplace* workplace)
    : mpWorkplace(workplace), mTarget(target)
{
}

void GoIdleAssignment::onStateDone(WorkerState* state) { (void)state; }
Ogre::Vector2 GoIdleAssignment::getDestination() const { return mTarget; }
void GoIdleAssignment::doStart(WorkerAssignment* previous) { (void)previous; }
void GoIdleAssignment::onAborted(bool silent) { (void)silent; }

// IdleAssignment

void IdleAssignment::onStateDone(WorkerState* state) { (void)state; }
void IdleAssignment::onWorkerIdle() {}
void IdleAssignment::doWork(float dt) { update(dt); }
void IdleAssignment::doStart(WorkerAssignment* previous) { (void)previous; }
void IdleAssignment::onAborted(bool silent) { (void)silent; }

// BabyCareAssignment

void BabyCareAssignment::doStart(WorkerAssignment* previous) { (void)previous; }
void BabyCareAssignment::onAborted(bool silent) { (void)silent; }

// ChildAssignment

void ChildAssignment::onStateDone(WorkerState* state) { (void)state; }
void ChildAssignment::onWorkerIdle() {}
void ChildAssignment::doStart(WorkerAssignment* previous) { (void)previous; }
void ChildAssignment::onAborted(bool silent) { (void)silent; }

// GoSleepAssignment

GoSleepAssignment::GoSleepAssignment(Building* house) : mpHouse(house) {}

void GoSleepAssignment::onStateDone(WorkerState* state) { (void)state; }
void GoSleepAssignment::doWork(float dt) { update(dt); }
void GoSleepAssignment::doStart(WorkerAssignment* previous) { (void)previous; }

// GoCookingAssignment

GoCookingAssignment::GoCookingAssignment(Workplace* kitchenWorkplace, Building* house)
    : mpWorkplace(kitchenWorkplace), mpHouse(house)
{
}

void GoCookingAssignment::onStateDone(WorkerState* state) { (void)state; }
void GoCookingAssignment::doWork(float dt) { update(dt); }
void GoCookingAssignment::onJobEnded(Job* job) { (void)job; }
void GoCookingAssignment::releaseJob() {}
void GoCookingAssignment::doStart(WorkerAssignment* previous) { (void)previous; }
void GoCookingAssignment::onFinished() {}
void GoCookingAssignment::onAborted(bool silent) { (void)silent; }
void GoCookingAssignment::goOut() {}

} // namespace Game
