#pragma once

#include "game/work/Job.h"
#include "game/work/WorkerState.h"
#include "game/work/WorkerTask.h"
#include "game/work/Workplace.h"

#include <OgreVector.h>

#include <memory>
#include <string>

namespace Game
{
class AnimalHome;
class Animal;
class Dummy;
class Entry;
class HouseDoors;
class Worker;
class WorkManager;
class Workplace;

/// What a worker says (a "talk/" key) when no route takes him where he was sent.
const char* const kNoRouteSaying = "noroute";

/// Assignment kinds.
enum AssignmentKind
{
    AK_REGULAR_WORK = 0,
    AK_ANIMAL_WORK = 1,
    AK_COOKING = 2,
    AK_FROM_HOUSE = 3,
    AK_GO_IDLE = 4,
    AK_IDLE = 5,
    AK_BABY_CARE = 6,
    AK_CHILD = 7,
    AK_SLEEP = 8,
};

/** One order in a worker's queue: go and work somewhere, cook, leave the
    house, walk somewhere and idle, idle, care for a baby, play, sleep. It
    runs worker tasks one after another and reacts when a state or a task
    has ended. The finished and aborted flags only go from false to true;
    finishing runs onFinished once, however often it is asked for. */
class WorkerAssignment : public WorkerTask::TaskManager
{
public:
    WorkerAssignment() = default;
    ~WorkerAssignment() override;
    WorkerAssignment(const WorkerAssignment&) = delete;
    WorkerAssignment& operator=(const WorkerAssignment&) = delete;

    virtual int getKind() const = 0;
    virtual Workplace* getWorkplace() const { return nullptr; }
    /** The id of the workplace getWorkplace() names, 0 without one; ask the
        work manager by it whether that workplace still exists. */
    virtual Workplace::Id getWorkplaceId() const { return 0; }
    /** Whether the assignment relies on the workplace of the id, so that the
        work manager tells it (onWorkplaceRemoved) when that workplace goes:
        its own workplace, and any other it works at besides. */
    virtual bool usesWorkplace(Workplace::Id id) const { return id != 0 && getWorkplaceId() == id; }
    virtual int getWorkPhase() const { return 0; }
    virtual bool isAtWorkplace() const = 0;
    /// The worker reports its current state has raised its done flag.
    virtual void onStateDone(WorkerState* state) = 0;
    /// The front animation block of the worker's figure ended.
    virtual void onWorkerIdle() {}
    /// Every frame, from the worker.
    virtual void doWork(float dt) { update(dt); }
    /** The work manager is about to delete the workplace (with its job and
        entries): an assignment that uses it ends where the worker stands. */
    virtual void onWorkplaceRemoved(Workplace* workplace) { (void)workplace; }
    /** The work manager is taking the worker away (the assignment is
        deleted next): one that has him on its workplace tells the
        workplace he left, so that he is not counted there any more. */
    virtual void onWorkerRemoved() {}

    /// Asserts the worker, then starts the kind's work.
    void start(WorkerAssignment* previous);
    /// Sets the aborted flag, then the kind's abort.
    void abort(bool silent);
    /// Sets the finished flag and runs onFinished, once.
    void finish();
    /// Logs the message, finishes and leaves the worker in the blank state.
    void fail(const std::string& message);

    bool isFinished() const { return mFinished; }
    bool isAborted() const { return mAborted; }
    Worker* getWorker() const { return mpWorker; }
    void setWorker(Worker* worker) { mpWorker = worker; }

protected:
    virtual void doStart(WorkerAssignment* previous) = 0;
    virtual void onFinished() = 0;
    virtual void onAborted(bool silent) = 0;

    WorkerBlankState mBlankState; ///< the worker's state when the assignment gives up

private:
    bool mFinished = false;
    bool mAborted = false;
    Worker* mpWorker = nullptr;
};

/** The face through which a corral and its animals reach the worker who
    tends them. */
class CorralVisitor
{
public:
    virtual void onVisitStarted(AnimalHome* home) = 0;
    virtual void onRefusalEnded() = 0;
    virtual Animal* getAnimal() = 0;
    virtual Ogre::Vector2 getWorkerPosition() = 0;
    virtual Dummy* getWorkerDummy() = 0;
    /** The corral's gates and mangers were made anew (its tiles changed):
        a visitor that remembers one of its gates forgets it. */
    virtual void onCorralRebuilt() {}

protected:
    ~CorralVisitor() = default;
};

/// Walks out of the house to a target, after shuffling count times at the door.
class GoFromHouseAssignment : public WorkerAssignment
{
public:
    GoFromHouseAssignment(const Ogre::Vector2& target, int count, HouseDoors* house);
    int getKind() const override { return AK_FROM_HOUSE; }
    const Ogre::Vector2& getTarget() const { return mTarget; }
    /// Shuffles at the door before the walk.
    int getShuffleCount() const { return mCount; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(WorkerState* state) override;
    void doWork(float dt) override;

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override {}
    void onAborted(bool silent) override;

private:
    WorkerTask::TaskPtr mpCurrentTask;
    Ogre::Vector2 mTarget;
    int mCount;
    HouseDoors* mpHouse;
    bool mDoorOpened = false;
};

/// Walks to a point (leaving a workplace, when given) and idles there.
class GoIdleAssignment : public WorkerAssignment
{
public:
    GoIdleAssignment(const Ogre::Vector2& target, Workplace* workplace);
    int getKind() const override { return AK_GO_IDLE; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(WorkerState* state) override;
    /// Where the walk ends on the graph.
    Ogre::Vector2 getDestination() const;

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override {}
    void onAborted(bool silent) override;

private:
    Workplace* mpWorkplace;     ///< left on the way; null when none or once it is gone
    Workplace::Id mWorkplaceId; ///< its id, to see whether it is still there at the start
    WorkerTask::TaskPtr mpCurrentTask;
    Ogre::Vector2 mTarget;
};

/** Idles where the worker stands. A worker who has not eaten goes to an
    eating place near him once the eating interval has passed; a grown
    worker who has idled for the farm's idle-work delay (counted while the
    farm's time runs) looks once for work he may take up by himself (see
    WorkManager::createIdleWork) and, finding none, idles the delay again. */
class IdleAssignment : public WorkerAssignment
{
public:
    int getKind() const override { return AK_IDLE; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(WorkerState* state) override;
    void onWorkerIdle() override;
    void doWork(float dt) override;

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override {}
    void onAborted(bool silent) override;

private:
    /// Sends the worker to eat when the interval has passed and an eating place is near.
    void lookForFood(WorkManager& manager, float dt);
    /// Sends the worker to work he takes up by himself once he has idled the farm's delay.
    void lookForWork(WorkManager& manager, float dt);

    std::shared_ptr<WorkerTask::IdleTask> mpIdleTask;
    float mMoodCountdown = 0.0f;
    float mEatingTimer = 0.0f;
    float mEatingInterval = 0.0f;
    float mIdleTime = 0.0f; ///< seconds idled while the farm's time ran, since the start or the last look
};

/// Cares for the baby on a stool until replaced.
class BabyCareAssignment : public WorkerAssignment
{
public:
    int getKind() const override { return AK_BABY_CARE; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(WorkerState* state) override { (void)state; }

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override {}
    void onAborted(bool silent) override;

private:
    WorkerBabyCare mBabyCare;
};

/// A child's day.
class ChildAssignment : public WorkerAssignment
{
public:
    int getKind() const override { return AK_CHILD; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(WorkerState* state) override;
    void onWorkerIdle() override;

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override {}
    void onAborted(bool silent) override;

private:
    WorkerTask::TaskPtr mpTask;
};

/// Walks into the house and sleeps there; cannot be called away.
class GoSleepAssignment : public WorkerAssignment
{
public:
    explicit GoSleepAssignment(HouseDoors* house);
    int getKind() const override { return AK_SLEEP; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(WorkerState* state) override;
    void doWork(float dt) override;
    bool isAsleep() const { return mAsleep; }

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override {}
    void onAborted(bool silent) override { (void)silent; }

private:
    HouseDoors* mpHouse;
    WorkerTask::TaskPtr mpCurrentTask;
    bool mAsleep = false;
    bool mDoorOpened = false;
    float mSleepCountdown = 0.0f;
};

/// Walks into the kitchen, cooks while the kitchen's job lasts, walks out.
class GoCookingAssignment : public WorkerAssignment, public Job::Listener
{
public:
    GoCookingAssignment(Workplace* kitchenWorkplace, HouseDoors* house);
    /// Deleted while still cooking (the worker is cleared or removed): leaves job and kitchen.
    ~GoCookingAssignment() override;
    int getKind() const override { return AK_COOKING; }
    Workplace* getWorkplace() const override { return mpWorkplace; }
    Workplace::Id getWorkplaceId() const override { return mWorkplaceId; }
    bool isAtWorkplace() const override { return mOnPlace; }
    void onStateDone(WorkerState* state) override;
    void doWork(float dt) override;
    void onJobEnded(Job* job) override;
    void onWorkerRemoved() override;
    /// The kitchen is done with the cook: as if the job had ended.
    void releaseJob();
    void setRewards(float experience, float fatigue)
    {
        mExperience = experience;
        mFatigue = fatigue;
    }
    /// The cooking experience credited when the cook comes out.
    void setExperience(float experience) { mExperience = experience; }
    float getExperience() const { return mExperience; }
    /// The scenario clock when the cook entered the kitchen.
    void setStartTime(float clock) { mStartTime = clock; }
    float getStartTime() const { return mStartTime; }

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override;
    void onAborted(bool silent) override;

private:
    void goOut();
    /// The job ended or the kitchen let the cook go: out when in the kitchen, else abort.
    void onCookingOver();
    /// The cook is out (or cannot get out): rewards unless aborted, then finish.
    void endCooking();
    void stopListening();
    Workplace* mpWorkplace;
    Workplace::Id mWorkplaceId;
    Job* mpJob = nullptr;
    WorkerTask::TaskPtr mpCurrentTask;
    bool mOnPlace = false;
    bool mDoorOpened = false;
    bool mAbortHandled = false;
    bool mGoingOut = false; ///< the current task is the walk out
    bool mJoined = false;   ///< in the kitchen workplace's worker list
    HouseDoors* mpHouse;
    float mExperience = 0.0f;
    float mFatigue = 0.0f;
    float mStartTime = 0.0f; ///< the scenario clock when the cook entered
};

} // namespace Game
