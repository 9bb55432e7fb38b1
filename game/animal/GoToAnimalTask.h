#pragma once

#include "game/work/WorkerTask.h"

#include <OgreVector.h>

#include <memory>

namespace Game
{
class Animal;
class Route;
class Worker;

namespace WorkerTask
{

/** Where a worker stands to tend an animal and the way there inside its
    yard. The stand point is the animal's, for the offset of the activity
    the animal's work is at; the route keeps clear of the yard's dummies but
    the worker's and the animal's own, then, failing that, of none of the
    herd, and last it aims at the stand point on the animal's farther side.
    Null route when there is no way; the caller owns the route. Asserts
    "pAnimal", "pWorker", "pAnimal->getWork()" and "pActivity". */
Route* findPathToAnimal(const Animal* pAnimal, const Worker* pWorker, Ogre::Vector2* pStandPoint,
                        Ogre::Vector2* pFacing);

/** Walks a worker to an animal of a corral, plays the activities of the
    animal's work there one at a time and, after a failed try (an activity
    of the failure tag), waits at the animal until its owner steps it again.

    States: walking to the animal; working (in-transition, activity,
    out-transition); waiting at the animal after a failed try. At most one
    of its three sub-tasks is held at a time. FINISHED after an activity
    that was not a failed try, or after any activity once asked to stop;
    INACTIVE when no way leads to the animal (also when, at construction,
    the worker already stands at it).

    The animal and its work are not owned; the owner (the animal-work
    assignment) drops the task before it lets the animal go. Main thread
    only. */
class GoToAnimalTask : public BaseTask
{
public:
    GoToAnimalTask(TaskManager* manager, Worker* worker, Animal* animal);
    ~GoToAnimalTask() override;
    int getKind() const override { return TK_GO_TO_ANIMAL; }
    /// Tries the animal again: walks, works at once when already there, or turns INACTIVE.
    void step() override;
    void onStateDone(WorkerState* state) override;

    /// Ends the running activity now (asserts "mpActivityTask").
    void finishActivityNow();
    /** As finishActivityNow when an activity runs; in every case the task
        finishes after the activity now running (or next reached). */
    void stopAfterActivity();

    Animal* getAnimal() const { return mpAnimal; }
    bool isStoppingAfterActivity() const { return mStopAfterActivity; }
    GoToTask* getGoToTask() const { return mpGoToTask.get(); }
    ActivityTask* getActivityTask() const { return mpActivityTask.get(); }
    WaitForAnimal* getWaitTask() const { return mpWaitTask.get(); }

private:
    enum WalkStart
    {
        WALK_BEGUN,
        WALK_AT_ANIMAL,
        WALK_NO_ROUTE,
    };
    WalkStart startWalk();
    /// Walks to the animal, or works at it when already there (ACTIVE either way), or turns INACTIVE.
    void goToAnimal();
    void startActivity(WorkerState* previous);

    std::shared_ptr<GoToTask> mpGoToTask;
    std::shared_ptr<WaitForAnimal> mpWaitTask;
    std::shared_ptr<ActivityTask> mpActivityTask;
    Animal* mpAnimal; ///< not owned
    bool mStopAfterActivity = false;
    int mActivityTag = 0; ///< the running activity's tag, kept for after its job is gone
};

} // namespace WorkerTask
} // namespace Game
