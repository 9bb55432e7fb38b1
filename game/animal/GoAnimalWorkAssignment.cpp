/*
 * Sends a worker into a corral, lets him tend its animals one after another or wait by an entry,
 * and leads him out again. doStart begins the first walk; after that onStateDone looks at the kind
 * and state of the task that ended and starts the next step, while checkAnimal can call a waiting
 * worker to an animal. Flags record what has to be undone: joining, visiting, being counted on the
 * place and maintaining. Maintenance must end before the animal is released. The alive checks ask
 * the work manager by id, because a workplace can go while the assignment still points to it.
 */
#include "game/animal/GoAnimalWorkAssignment.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Corral.h"
#include "game/animal/CorralFence.h"
#include "game/animal/GoToAnimalTask.h"
#include "game/terrain/NavGraph.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <algorithm>
#include <memory>

namespace Game
{

const char* const GoAnimalWorkAssignment::kChannel = "GoAnimalWorkAssignment";

namespace
{
Corral* corralOfAnimal(Animal* animal)
{
    QOR_ASSERT(dynamic_cast<Corral*>(animal->getHome()));
    return dynamic_cast<Corral*>(animal->getHome());
}

// Relies on the corral being the listener of its own workplace; isCorralAlive reads a null
// listener as a corral that is gone.
Corral* corralOfWorkplace(Workplace* wp)
{
    QOR_ASSERT(dynamic_cast<Corral*>(wp->getListener()));
    return dynamic_cast<Corral*>(wp->getListener());
}
} // namespace

// With an animal the corral is the animal's home, and the animal is locked from now on, even while
// the assignment is still queued. Without one the corral comes from the workplace.
GoAnimalWorkAssignment::GoAnimalWorkAssignment(Workplace* wp, Animal* animal)
    : mpCorralWorkplace(wp), mCorralPlaceId(wp ? wp->getId() : 0)
{
    QOR_ASSERT(wp != NULL);
    if (animal)
    {
        mpCorral = corralOfAnimal(animal);
        holdAnimal(animal);
    }
    else
    {
        mpCorral = corralOfWorkplace(wp);
    }
}

GoAnimalWorkAssignment::~GoAnimalWorkAssignment()
{
    // Deleted before it finished (the worker's queue was cleared): nothing may keep calling.
    endMaintenance(true);
    // Must follow endMaintenance, because releaseAnimal asserts that no maintenance is running.
    releaseAnimal();
    // onFinished clears both flags, so after a normal end nothing is undone a second time here.
    if (mVisiting && isCorralAlive())
        mpCorral->endVisit(this);
    if (mJoined && isPlaceHeld())
        mpCorralWorkplace->removeWorker(getWorker());
}

WorkerAssignment* GoAnimalWorkAssignment::makeWaiting(Workplace* corralWorkplace)
{
    return new GoAnimalWorkAssignment(corralWorkplace, nullptr);
}

bool GoAnimalWorkAssignment::usesWorkplace(Workplace::Id id) const
{
    // An id of 0 stands for no animal workplace, so it must not match mAnimalPlaceId while that is
    // 0.
    return id != 0 && (id == getWorkplaceId() || id == mAnimalPlaceId);
}

int GoAnimalWorkAssignment::getWorkPhase() const
{
    return mpCurrentTask ? mpCurrentTask->getKind() : 0;
}

// Needs a worker, unlike getWorkerDummy, which returns null without one.
Ogre::Vector2 GoAnimalWorkAssignment::getWorkerPosition()
{
    return getWorker()->getPosition2D();
}

Dummy* GoAnimalWorkAssignment::getWorkerDummy()
{
    return getWorker() ? getWorker()->getDummy() : nullptr;
}

// Looks the workplace up by its id and does not touch the pointer, which may be stale. With no
// worker or no manager to ask, a pointer that is set counts as held.
bool GoAnimalWorkAssignment::isPlaceHeld() const
{
    if (!mpCorralWorkplace)
        return false;
    const WorkManager* manager = getWorker() ? getWorker()->getManager() : nullptr;
    return !manager || manager->hasWorkplace(mCorralPlaceId);
}

bool GoAnimalWorkAssignment::isCorralAlive() const
{
    // The order matters: the listener is read through the workplace pointer only once isPlaceHeld
    // has confirmed it.
    return mpCorral && isPlaceHeld() && mpCorralWorkplace->getListener() != nullptr;
}

bool GoAnimalWorkAssignment::isAnimalAlive() const
{
    if (!mpAnimal)
        return false;
    // An animal that had no workplace when it was taken cannot be checked this way and counts as
    // alive.
    if (!mpAnimalPlace)
        return true;
    const WorkManager* manager = getWorker() ? getWorker()->getManager() : nullptr;
    if (manager && !manager->hasWorkplace(mAnimalPlaceId))
        return false;
    return mpAnimalPlace->getListener() != nullptr;
}

// --- Going in ---------------------------------------------------------------------

void GoAnimalWorkAssignment::doStart(WorkerAssignment* previous)
{
    (void)previous;
    // Queued while the corral went: the address may hold another workplace by now.
    if (!isCorralAlive())
    {
        // With both pointers null, the later clean-up makes no calls on the corral or its
        // workplace.
        mpCorralWorkplace = nullptr;
        mpCorral = nullptr;
        releaseAnimal();
        finish();
        return;
    }
    Worker* worker = getWorker();
    if (mpAnimal)
    {
        // Without a free entry, or without a way to it, the code falls through to waiting by the
        // entry.
        Entry* entry = mpCorralWorkplace->getNearestAvailableEntry(worker->getPosition2D());
        if (entry)
        {
            const Ogre::Vector2 gate = entry->getNavNode()->getPosition();
            // doWork opens this door once the worker comes near; mDoorOpened is reset so that it
            // happens once for each walk.
            mpDoor = mpCorral->getDoors().empty() ? nullptr : mpCorral->getClosestDoor(gate);
            mDoorOpened = false;
            WorkerTask::Journey journey;
            journey.setFromNavNode(worker->getPosition2D(), entry->getNavNode());
            WorkerTask::TaskPtr walk = std::make_shared<WorkerTask::GoToTask>(this, worker, journey);
            if (walk->getState() == WorkerTask::ACTIVE)
            {
                setCurrentTask(walk);
                return;
            }
        }
    }
    waitByEntry();
}

void GoAnimalWorkAssignment::waitByEntry()
{
    Worker* worker = getWorker();
    WorkerTask::TaskPtr walk = WorkerTask::GoToBorder::approachEntry(this, worker, mpCorralWorkplace, false);
    // The task's state right after its making tells whether there is a way. The worker joins the
    // workplace only if there is, so a failed try adds nobody.
    if (walk->getState() != WorkerTask::ACTIVE)
    {
        walk.reset();
        abort(false);
        return;
    }
    joinWorkplace();
    setCurrentTask(walk);
}

void GoAnimalWorkAssignment::joinWorkplace()
{
    // Waiting again after an animal is no second worker at the corral.
    if (mJoined)
        return;
    // Pairs the addWorker call with a single removeWorker, made by whichever end comes first.
    mJoined = true;
    mpCorralWorkplace->addWorker(getWorker());
}

void GoAnimalWorkAssignment::enterCorral()
{
    mInCorral = true;
    // One visit covers the whole stay, however often the worker goes back to the entry.
    if (!mVisiting && mpCorral)
    {
        mVisiting = true;
        mpCorral->startVisit(this);
    }
}

// --- The course of the work ---------------------------------------------------------

void GoAnimalWorkAssignment::onStateDone(WorkerState* state)
{
    // A done state is reported every frame until it is replaced.
    if (isFinished() || !mpCurrentTask)
        return;
    // This copy keeps the task alive while its own onStateDone runs, as that call may lead to
    // mpCurrentTask being replaced.
    const WorkerTask::TaskPtr task = mpCurrentTask;
    task->onStateDone(state);
    // If the task was replaced during the call, the next step has already been chosen and must not
    // be chosen again.
    if (task->getState() == WorkerTask::ACTIVE || task != mpCurrentTask)
        return;
    switch (task->getKind())
    {
    case WorkerTask::TK_GO_TO_ANIMAL:
        if (task->getState() == WorkerTask::FINISHED)
            onAnimalDone();
        else
            giveUpUnreachableAnimal();
        break;
    case WorkerTask::TK_GO_TO:
        onWalkDone(*task);
        break;
    case WorkerTask::TK_GO_TO_BORDER:
        onEntryReached();
        break;
    default:
        break;
    }
}

// Both the walk in and the walk out are go-to tasks; mLeaving tells them apart.
void GoAnimalWorkAssignment::onWalkDone(const WorkerTask::BaseTask& walk)
{
    if (mLeaving)
    {
        finishHere();
        return;
    }
    const auto& goTo = static_cast<const WorkerTask::GoToTask&>(walk);
    // A walk can count as finished and still have a leg that failed, so both are checked.
    if (walk.getState() != WorkerTask::FINISHED || goTo.hasFailedLeg())
    {
        // Stopped short of the corral: the way to an entry is tried instead.
        waitByEntry();
        return;
    }
    // Reports one arrival, which leavePlace later matches with one departure.
    if (!mCountedOnPlace)
    {
        mCountedOnPlace = true;
        mpCorralWorkplace->onWorkerArrived(getWorker());
    }
    enterCorral();
    if (mpAnimal)
    {
        Animal* animal = mpAnimal;
        // Released first because checkAnimal ignores a worker in the corral who still holds an
        // animal. goToAnimal takes it again if there is a job to do.
        releaseAnimal();
        checkAnimal(animal);
    }
    else
    {
        startIdle();
    }
}

void GoAnimalWorkAssignment::onEntryReached()
{
    if (mGiveUp)
    {
        // He counts as visiting before he is led out, so the end of the assignment also ends a
        // visit.
        enterCorral();
        leaveCorral();
        return;
    }
    // A worker already in the corral who fails to reach the entry does not abort; he idles where
    // he stands.
    if (mpCurrentTask->getState() != WorkerTask::FINISHED && !mInCorral)
    {
        // No way to the entry after all.
        abort(false);
        return;
    }
    enterCorral();
    startIdle();
}

void GoAnimalWorkAssignment::startIdle()
{
    setCurrentTask(std::make_shared<WorkerTask::IdleTask>(this, getWorker(), false));
}

// Offers an animal to the worker. On the way in it can only replace the animal he is coming for;
// inside, a free worker goes to it if it has a job nobody has begun, and otherwise returns to the
// entry.
void GoAnimalWorkAssignment::checkAnimal(Animal* animal)
{
    QOR_ASSERT(animal);
    AnimalWork* work = animal->getAnimalWork();
    QOR_ASSERT_MSG(work, "animalWork != NULL");
    if (isFinished() || mLeaving || mGiveUp || !mpCorral || animal->getYard() == nullptr ||
        animal->getHome() != mpCorral)
        return;
    if (!mInCorral)
    {
        // Still on the way: the player's new choice is the animal he comes for.
        if (mpAnimal && mpAnimal != animal && mpCurrentTask && mpCurrentTask->getKind() == WorkerTask::TK_GO_TO)
        {
            // The walk itself stays as it is, since both animals live in the same corral.
            releaseAnimal();
            holdAnimal(animal);
        }
        return;
    }
    if (mpAnimal)
        return;
    if (work->hasJob() && !work->isInProgress())
    {
        goToAnimal(animal);
        return;
    }
    const int phase = getWorkPhase();
    // Idling or already walking to the entry is waiting enough; a new walk would only restart it.
    if (phase != WorkerTask::TK_IDLE && phase != WorkerTask::TK_GO_TO_BORDER)
        waitByEntry();
}

void GoAnimalWorkAssignment::goToAnimal(Animal* animal)
{
    holdAnimal(animal);
    // Maintenance starts before the way is known, so a failed task has to be undone through
    // giveUpUnreachableAnimal.
    animal->getAnimalWork()->startMaintain(getWorker(), this);
    mMaintaining = true;
    WorkerTask::TaskPtr task = std::make_shared<WorkerTask::GoToAnimalTask>(this, getWorker(), animal);
    if (task->getState() == WorkerTask::ACTIVE)
    {
        setCurrentTask(task);
        return;
    }
    task.reset();
    giveUpUnreachableAnimal();
}

void GoAnimalWorkAssignment::giveUpUnreachableAnimal()
{
    QOR::logMessage(kChannel, "Can't find route in corral", QOR::LL_WARNING);
    endMaintenance(true);
    releaseAnimal();
    // The corral has a way of its own in: straight back to the entry.
    WorkerTask::TaskPtr walk = WorkerTask::GoToBorder::approachEntry(this, getWorker(), mpCorralWorkplace, true);
    if (walk->getState() == WorkerTask::ACTIVE)
    {
        setCurrentTask(walk);
        return;
    }
    walk.reset();
    // If mGiveUp was already set, onAborted returns without doing anything, which is why
    // leaveCorral may still be needed below.
    abort(false);
    // Already given up before: the worker still stands at the animal.
    if (!isFinished() && !mLeaving)
        leaveCorral();
}

// The next task is set before the maintenance ends. Callbacks from finishMaintain then no longer
// find the animal task, so onJobEnded and onRefusalEnded do nothing. If leaveCorral finished the
// assignment at once, the two calls at the end find nothing left to do.
void GoAnimalWorkAssignment::onAnimalDone()
{
    if (mGiveUp)
    {
        leaveCorral();
    }
    else
    {
        WorkerTask::TaskPtr walk = WorkerTask::GoToBorder::approachEntry(this, getWorker(), mpCorralWorkplace, true);
        if (walk->getState() == WorkerTask::ACTIVE)
            setCurrentTask(walk);
        else
            leaveCorral();
    }
    endMaintenance(false);
    releaseAnimal();
}

void GoAnimalWorkAssignment::onRefusalEnded()
{
    // Also called while the maintenance is being ended (the refusal goal is cancelled then).
    if (mEndingMaintenance || isFinished() || !mpAnimal || !mpCurrentTask ||
        mpCurrentTask->getKind() != WorkerTask::TK_GO_TO_ANIMAL)
        return;
    // The copy allows the state to be read after step, even if the current task has changed by
    // then.
    const WorkerTask::TaskPtr task = mpCurrentTask;
    step();
    // Only a task that has become inactive is cleaned up here; otherwise the work goes on.
    if (task->getState() != WorkerTask::INACTIVE)
        return;
    endMaintenance(true);
    releaseAnimal();
    if (mGiveUp)
        leaveCorral();
    else
        waitByEntry();
}

void GoAnimalWorkAssignment::onJobEnded(Job* job)
{
    (void)job;
    // Only the walk to the animal and the work there stop after the activity.
    auto* task = dynamic_cast<WorkerTask::GoToAnimalTask*>(mpCurrentTask.get());
    if (!task)
        return;
    task->stopAfterActivity();
}

// --- Leaving --------------------------------------------------------------------------

void GoAnimalWorkAssignment::leaveCorral()
{
    Worker* worker = getWorker();
    QOR_ASSERT_MSG(worker && mpCorralWorkplace, "pWorker && mpCorralWorkplace");
    // A second call during the walk out would restart it.
    if (mLeaving)
        return;
    Entry* entry = mpCorralWorkplace->getEntries().empty()
                       ? nullptr
                       : mpCorralWorkplace->getClosestAvailableEntry(worker->getPosition2D());
    if (!entry)
    {
        // The gates were taken away (the corral is built anew): he goes from where he stands.
        QOR::logMessage(kChannel, "No entry to leave the corral through", QOR::LL_WARNING);
        finishHere();
        return;
    }
    const Ogre::Vector2 gate = entry->getNavNode()->getPosition();
    // The door is chosen anew, as the exit gate may be another than the one he came in by.
    mpDoor = isCorralAlive() && !mpCorral->getDoors().empty() ? mpCorral->getClosestDoor(gate) : nullptr;
    mDoorOpened = false;
    // Set before the walk ends, so that onWalkDone finishes the assignment and does not treat the
    // gate as an arrival.
    mLeaving = true;
    const WorkerTask::Journey journey = WorkerTask::makeJourneyFrom(worker, mpCorralWorkplace, gate, false);
    WorkerTask::TaskPtr walk = std::make_shared<WorkerTask::GoToTask>(this, worker, journey);
    if (walk->getState() != WorkerTask::ACTIVE)
    {
        walk.reset();
        QOR::logMessage(kChannel, "No way out of the corral", QOR::LL_WARNING);
        finishHere();
        return;
    }
    setCurrentTask(walk);
}

// Ends the assignment on the spot. The task goes first, so the worker is in the blank state before
// the maintenance ends, and the place is left while its pointer is still set.
void GoAnimalWorkAssignment::finishHere()
{
    if (mpCurrentTask)
        setCurrentTask(nullptr);
    endMaintenance(false);
    releaseAnimal();
    leavePlace();
    finish();
}

void GoAnimalWorkAssignment::leavePlace()
{
    // A worker who only ever came by way of the entry wait was never counted, so no departure is
    // reported for him.
    if (!mCountedOnPlace)
        return;
    mCountedOnPlace = false;
    if (mpCorralWorkplace)
        mpCorralWorkplace->onWorkerLeft(getWorker());
}

void GoAnimalWorkAssignment::doWork(float dt)
{
    update(dt);
    // Checked after update, which may have finished the assignment or changed the door.
    if (!mpDoor || mDoorOpened || isFinished())
        return;
    const Ogre::Vector3 door = mpDoor->getPosition();
    // Compares on the ground plane, so the door's height does not matter.
    if (Ogre::Vector2(door.x, door.z).squaredDistance(getWorker()->getPosition2D()) < kDoorOpenSquaredDistance)
    {
        mpDoor->open();
        mDoorOpened = true;
    }
}

void GoAnimalWorkAssignment::onCorralRebuilt()
{
    // doWork opens no door after this until another walk chooses one.
    mpDoor = nullptr;
}

// --- Ends -------------------------------------------------------------------------------

void GoAnimalWorkAssignment::onAborted(bool silent)
{
    if (isFinished())
        return;
    // Comes before the mGiveUp test, because a worker who is finishing an animal after an earlier
    // abort can still lose that job.
    if (mMaintaining && isDroppedByAnimalWork())
    {
        // The animal's job goes right after this call, with the activities the worker is at.
        mGiveUp = true;
        getWorker()->setState(&mBlankState);
        mpCurrentTask.reset();
        endMaintenance(false);
        releaseAnimal();
        if (mInCorral)
            leaveCorral();
        else
            finishHere();
        return;
    }
    // The first abort has already set the way out in motion.
    if (mGiveUp)
        return;
    mGiveUp = true;
    if (mInCorral && !mLeaving && mpAnimal && mpCurrentTask && mpCurrentTask->getKind() == WorkerTask::TK_GO_TO_ANIMAL)
    {
        // The running maintenance is finished first; its end leads out.
        getWorker()->sayRefusal(silent);
        return;
    }
    if (mInCorral)
    {
        // The walk out runs to its end and finishes the assignment there.
        if (mLeaving)
            return;
        endMaintenance(false);
        releaseAnimal();
        leaveCorral();
        return;
    }
    finishHere();
}

void GoAnimalWorkAssignment::onFinished()
{
    endMaintenance(false);
    releaseAnimal();
    if (mVisiting && isCorralAlive())
        mpCorral->endVisit(this);
    // Cleared whether or not the corral could be told, so the destructor does not try again.
    mVisiting = false;
    mInCorral = false;
    if (mJoined && isPlaceHeld())
        mpCorralWorkplace->removeWorker(getWorker());
    mJoined = false;
}

void GoAnimalWorkAssignment::onWorkerRemoved()
{
    // leavePlace calls the workplace through its pointer, so that has to be confirmed first.
    if (isPlaceHeld())
        leavePlace();
}

// Handles two losses: if the animal's workplace goes, the worker may stay in the corral; if the
// corral's goes, the assignment ends.
void GoAnimalWorkAssignment::onWorkplaceRemoved(Workplace* workplace)
{
    if (isFinished() || !workplace)
        return;
    if (workplace->getId() == mAnimalPlaceId && workplace != mpCorralWorkplace)
    {
        // The animal goes (sold, or its corral removed): its job and activities with it.
        if (mpCurrentTask && mpCurrentTask->getKind() == WorkerTask::TK_GO_TO_ANIMAL)
        {
            getWorker()->setState(&mBlankState);
            mpCurrentTask.reset();
        }
        // The fields are cleared by hand, because endMaintenance and releaseAnimal could still
        // call the animal that is going.
        mMaintaining = false;
        mpAnimal = nullptr;
        mpAnimalPlace = nullptr;
        mAnimalPlaceId = 0;
        // A worker still on his way in keeps his walk, and with no animal left onWalkDone lets him
        // idle.
        if (mInCorral && !mLeaving && isPlaceHeld())
        {
            if (mGiveUp)
                leaveCorral();
            else if (!mpCurrentTask)
                waitByEntry();
        }
        else if (!mpCurrentTask && !mLeaving)
        {
            finishHere();
        }
        return;
    }
    if (workplace != mpCorralWorkplace)
        return;
    // The corral goes: the worker stops where he stands, with nothing left to tend.
    getWorker()->setState(&mBlankState);
    mpCurrentTask.reset();
    endMaintenance(false);
    releaseAnimal();
    if (mVisiting && mpCorral)
        mpCorral->endVisit(this);
    // The flags and pointers are cleared before finish, so onFinished makes no further calls on
    // the corral or its workplace.
    mVisiting = false;
    if (mJoined)
        workplace->removeWorker(getWorker());
    mJoined = false;
    mCountedOnPlace = false;
    mpDoor = nullptr;
    mpCorral = nullptr;
    mpCorralWorkplace = nullptr;
    finish();
}

// --- The animal -------------------------------------------------------------------------

void GoAnimalWorkAssignment::holdAnimal(Animal* animal)
{
    // One animal is held at a time; a second would leave the first locked.
    QOR_ASSERT(animal && !mpAnimal);
    mpAnimal = animal;
    mpAnimal->setLocked(true);
    const AnimalWork* work = animal->getAnimalWork();
    mpAnimalPlace = work ? work->getWorkplace() : nullptr;
    // The id is kept beside the pointer so that isAnimalAlive can ask the manager without touching
    // the pointer.
    mAnimalPlaceId = mpAnimalPlace ? mpAnimalPlace->getId() : 0;
}

void GoAnimalWorkAssignment::releaseAnimal()
{
    if (!mpAnimal)
        return;
    QOR_ASSERT(!mMaintaining);
    // An animal that is gone is not unlocked, but its pointers are dropped all the same.
    if (isAnimalAlive())
        mpAnimal->setLocked(false);
    mpAnimal = nullptr;
    mpAnimalPlace = nullptr;
    mAnimalPlaceId = 0;
}

void GoAnimalWorkAssignment::endMaintenance(bool keepGoals)
{
    if (!mMaintaining || mEndingMaintenance)
        return;
    // Cleared before the alive check, so releaseAnimal's assert holds even if the animal is gone.
    mMaintaining = false;
    if (!isAnimalAlive())
        return;
    // finishMaintain can call back into onRefusalEnded, which returns at once while this is set.
    mEndingMaintenance = true;
    if (AnimalWork* work = mpAnimal->getAnimalWork())
        if (work->getWorkplace())
            work->finishMaintain(getWorker(), this, keepGoals);
    mEndingMaintenance = false;
}

// True when the animal's work still has its workplace but no longer lists this worker there, which
// onAborted reads as the job being taken from him.
bool GoAnimalWorkAssignment::isDroppedByAnimalWork() const
{
    const AnimalWork* work = isAnimalAlive() ? mpAnimal->getAnimalWork() : nullptr;
    if (!work || !work->getWorkplace())
        return false;
    const std::vector<Worker*>& workers = work->getWorkplace()->getWorkers();
    return std::find(workers.begin(), workers.end(), getWorker()) == workers.end();
}

void GoAnimalWorkAssignment::setCurrentTask(const WorkerTask::TaskPtr& task)
{
    // Keeps the old task alive until the worker has been moved out of any state he entered for it.
    const WorkerTask::TaskPtr old = mpCurrentTask;
    mpCurrentTask = task;
    // An active new task sets the worker going itself; with none, he must be put into the blank
    // state or he would carry on with the old one.
    if (old && old != task && (!task || task->getState() != WorkerTask::ACTIVE))
        getWorker()->setState(&mBlankState);
}

} // namespace Game
