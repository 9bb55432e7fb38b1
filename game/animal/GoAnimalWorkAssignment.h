#pragma once

#include "game/work/Job.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerTask.h"

#include <OgreVector.h>

namespace Game
{
class Animal;
class AnimalHome;
class Corral;
class CorralDoor;
class Dummy;
class Workplace;

/** Sends a worker into a corral to tend its animals: milking, grooming or
    shearing. The worker walks to the corral (to the entry nearest him when
    he comes for an animal, to wait by an entry otherwise), goes to an
    animal whose work has a job and nobody at it, works through the
    animal's activities (a failed try makes the animal refuse and escape,
    and the worker waits for it and tries again), walks back to the entry
    and waits there, or leaves.

    States: walking to the corral; in the corral, idling by an entry (work
    phase 1) or walking to an animal and tending it, then walking back to
    the entry; leaving (the walk out through the nearest available entry);
    finished. An abort sets the give-up flag, once: a worker at an animal
    finishes the running maintenance and then leaves, one elsewhere in the
    corral leaves at once, one not yet there finishes where he stands.

    It is also the worker's face towards the corral and its animals (the
    refusal goal tells it when the animal's refusal is over) and the
    listener of the tended animal's job. The animal it holds is locked
    against the player's mover until it lets the animal go. It joins the
    corral's workplace while it waits there and its visitor list while the
    worker is in the corral.

    Made by the corral (no animal: the worker waits) and by the manager
    tool (a worker dropped on a corral animal); owned by the worker whose
    queue holds it. Main thread only. */
class GoAnimalWorkAssignment : public WorkerAssignment, public Job::Listener, public CorralVisitor
{
public:
    /// How near (squared, on the ground) the worker comes before the gate in use swings open.
    static constexpr float kDoorOpenSquaredDistance = 8.0f;
    /// The log channel of the assignment.
    static const char* const kChannel; ///< "GoAnimalWorkAssignment"

    /** Work in the corral of the workplace (asserts "wp != NULL"). With an
        animal, the corral is the animal's home (asserted) and the animal is
        locked; without one, the corral is the workplace's owner (asserted)
        and the worker waits by an entry. */
    GoAnimalWorkAssignment(Workplace* wp, Animal* animal);
    /// Lets the animal go and ends a maintenance still running.
    ~GoAnimalWorkAssignment() override;
    /** The corral's offer of the care of its herd: the worker waits by a
        gate of the corral of the workplace. The farm registers it with the
        corrals (Corral::setAnimalWorkAssignmentMaker). */
    static WorkerAssignment* makeWaiting(Workplace* corralWorkplace);

    int getKind() const override { return AK_ANIMAL_WORK; }
    Workplace* getWorkplace() const override { return mpCorralWorkplace; }
    Workplace::Id getWorkplaceId() const override { return mpCorralWorkplace ? mCorralPlaceId : 0; }
    /// Also the workplace of the animal held: the assignment hears when the animal goes.
    bool usesWorkplace(Workplace::Id id) const override;
    /// The current task's kind (1 while idling in the corral), 0 without one.
    int getWorkPhase() const override;
    bool isAtWorkplace() const override { return mInCorral; }
    void onStateDone(WorkerState* state) override;
    void doWork(float dt) override;
    void onWorkplaceRemoved(Workplace* workplace) override;
    void onWorkerRemoved() override;

    // Job::Listener
    /// The tended animal's job is done: the worker stops after the running activity.
    void onJobEnded(Job* job) override;

    // CorralVisitor
    void onVisitStarted(AnimalHome* home) override { (void)home; }
    /// The animal's refusal is over: the worker tries again, or gives the animal up.
    void onRefusalEnded() override;
    Animal* getAnimal() override { return mpAnimal; }
    Ogre::Vector2 getWorkerPosition() override;
    Dummy* getWorkerDummy() override;
    /// The gates were made anew: the one in use is forgotten.
    void onCorralRebuilt() override;

    /** The worker is sent to the animal (asserts "animalWork != NULL"): on
        the way to the corral it becomes the animal he comes for; waiting in
        the corral he goes to it when its work has a job and nobody at it.
        Ignored while he tends another, leaves, or for another corral's
        animal. */
    void checkAnimal(Animal* animal);

    Corral* getCorral() const { return mpCorral; }
    CorralDoor* getDoor() const { return mpDoor; }
    bool isDoorOpened() const { return mDoorOpened; }
    bool isGivingUp() const { return mGiveUp; }
    bool isLeaving() const { return mLeaving; }
    /// The worker is in the corral's workplace's worker list.
    bool hasJoined() const { return mJoined; }
    WorkerTask::BaseTask* getCurrentTask() const { return mpCurrentTask.get(); }

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override;
    void onAborted(bool silent) override;

private:
    /// Walks to the entry nearest the worker and waits there; aborts when that walk cannot start.
    void waitByEntry();
    /// Holds the animal, starts its maintenance and walks to it.
    void goToAnimal(Animal* animal);
    /// No way to the animal: the maintenance ends keeping its goals, the worker walks back to the entry.
    void giveUpUnreachableAnimal();
    /// The walk to the animal and the work there are over.
    void onAnimalDone();
    /// The walk into the corral ended.
    void onWalkDone(const WorkerTask::BaseTask& walk);
    /// The walk to an entry inside the corral ended: the worker idles there (or leaves).
    void onEntryReached();
    void startIdle();
    /// Walks out through the entry nearest the worker.
    void leaveCorral();
    /// Ends where the worker stands: no task, a blank state, off the place, finished.
    void finishHere();
    void enterCorral();
    void joinWorkplace();
    /// Tells the workplace the worker left, once for each arrival it heard of.
    void leavePlace();
    void holdAnimal(Animal* animal);
    void releaseAnimal();
    /// Ends the maintenance started on the held animal, when one runs.
    void endMaintenance(bool keepGoals);
    /// The tended animal's workplace took its job away (and with it the worker).
    bool isDroppedByAnimalWork() const;
    /** Makes the task current; the old one goes after it. A new task that
        did not take the worker's state over leaves him in the blank state,
        so that no state of a dropped task stays current. */
    void setCurrentTask(const WorkerTask::TaskPtr& task);
    /// The work manager still holds the corral's workplace (no manager: taken as held).
    bool isPlaceHeld() const;
    /** The corral still stands: its workplace is held and still has it as
        its owner (the tile contents may go before the work manager, taking
        the corral without a word to the workers). */
    bool isCorralAlive() const;
    /** The held animal still lives: its workplace is held and still has its
        work as the owner (a yard may delete its animals without a word). */
    bool isAnimalAlive() const;

    Workplace* mpCorralWorkplace;       ///< the corral's; null once the manager removed it
    Workplace::Id mCorralPlaceId;       ///< its id
    Animal* mpAnimal = nullptr;         ///< being gone to or tended (locked), or null
    Workplace* mpAnimalPlace = nullptr; ///< the held animal's workplace, read only while the manager holds it
    Workplace::Id mAnimalPlaceId = 0;   ///< its id, 0 without one
    CorralDoor* mpDoor = nullptr;       ///< the gate in use: nearest the entry walked to; or null
    Corral* mpCorral = nullptr;         ///< the corral; null once its workplace went
    bool mDoorOpened = false;
    bool mGiveUp = false; ///< aborted: the next end of a walk or maintenance leaves
    bool mInCorral = false;
    bool mLeaving = false;
    bool mJoined = false;            ///< in the corral workplace's worker list
    bool mCountedOnPlace = false;    ///< the workplace heard of the arrival and not yet of the leave
    bool mVisiting = false;          ///< in the corral's visitor list
    bool mMaintaining = false;       ///< a maintenance of the held animal runs
    bool mEndingMaintenance = false; ///< ending it now: the animal's goals may call back
    WorkerTask::TaskPtr mpCurrentTask;
};

} // namespace Game
