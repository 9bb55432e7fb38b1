#include "game/animal/GoToAnimalTask.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/design/ActivityTypes.h"
#include "game/terrain/Route.h"
#include "game/work/Activity.h"
#include "game/work/Worker.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <memory>
#include <vector>

namespace Game
{
namespace WorkerTask
{

namespace
{
const char* const kPathChannel = "FindPathToAnimal";

/// The activity the animal's work is at (asserts "pAnimal->getWork()" and "pActivity").
Activity* currentActivityOf(const Animal* pAnimal)
{
    QOR_ASSERT_MSG(pAnimal->getAnimalWork(), "pAnimal->getWork()");
    Activity* pActivity = pAnimal->getAnimalWork()->getCurrentActivity();
    QOR_ASSERT(pActivity);
    return pActivity;
}

/// The offset of the activity's type, where a worker tends the animal from.
Ogre::Vector3 standOffsetOf(const Activity* pActivity)
{
    return pActivity->getInfo() ? pActivity->getInfo()->offset : Ogre::Vector3::ZERO;
}

void addDummy(std::vector<Dummy*>& dummies, Dummy* dummy)
{
    if (dummy)
        dummies.push_back(dummy);
}
} // namespace

Route* findPathToAnimal(const Animal* pAnimal, const Worker* pWorker, Ogre::Vector2* pStandPoint,
                        Ogre::Vector2* pFacing)
{
    QOR_ASSERT(pAnimal);
    QOR_ASSERT(pWorker);
    QOR_ASSERT(pStandPoint && pFacing);
    const Activity* pActivity = currentActivityOf(pAnimal);
    const Ogre::Vector2 from = pWorker->getPosition2D();
    *pStandPoint = pAnimal->getWorkerStandPoint(standOffsetOf(pActivity), from, true, pFacing);

    // The walker's own dummy comes first: the search lets it start inside it.
    std::vector<Dummy*> allowed;
    addDummy(allowed, pWorker->getDummy());
    addDummy(allowed, pAnimal->usesDummy() ? pAnimal->getDummy() : nullptr);
    if (Route* route = pAnimal->findRouteInYard(from, *pStandPoint, allowed))
        return route;

    QOR::logMessage(kPathChannel, "second try (now ignoring animals)", QOR::LL_WARNING);
    allowed.clear();
    addDummy(allowed, pWorker->getDummy());
    if (const AnimalYard* yard = pAnimal->getYard())
    {
        std::vector<Animal*> herd;
        yard->collectAnimals(herd, false);
        for (const Animal* animal : herd)
            addDummy(allowed, animal->usesDummy() ? animal->getDummy() : nullptr);
    }
    if (Route* route = pAnimal->findRouteInYard(from, *pStandPoint, allowed))
        return route;

    QOR::logMessage(kPathChannel, "third try (farther slot)", QOR::LL_WARNING);
    pActivity = currentActivityOf(pAnimal);
    // The other of the two stand points: the animal's side away from the worker.
    const Ogre::Vector2 nearer = *pStandPoint;
    *pStandPoint = pAnimal->getPosition() * 2.0f - nearer;
    *pFacing = (pAnimal->getPosition() - *pStandPoint).normalisedCopy();
    return pAnimal->findRouteInYard(from, *pStandPoint, allowed);
}

GoToAnimalTask::GoToAnimalTask(TaskManager* manager, Worker* worker, Animal* animal)
    : BaseTask(manager, worker), mpAnimal(animal)
{
    QOR_ASSERT_MSG(mpAnimal, "pAnimal");
    goToAnimal();
}

GoToAnimalTask::~GoToAnimalTask() = default;

GoToAnimalTask::WalkStart GoToAnimalTask::startWalk()
{
    Ogre::Vector2 standPoint;
    Ogre::Vector2 facing;
    std::unique_ptr<Route> route(findPathToAnimal(mpAnimal, getWorker(), &standPoint, &facing));
    if (!route)
        return WALK_NO_ROUTE;
    const std::vector<RoutePoint>& points = route->getPoints();
    if (points.size() == 2 && points.front().position == points.back().position)
        return WALK_AT_ANIMAL;

    Journey journey;
    journey.setRoute(route.release());
    journey.mFinishPoints.emplace_back(standPoint, facing);
    // The new walk takes the worker's state over before the old sub-tasks go.
    std::shared_ptr<GoToTask> walk = std::make_shared<GoToTask>(nullptr, getWorker(), journey);
    QOR_ASSERT(walk->getState() == ACTIVE);
    mpGoToTask = walk;
    mpActivityTask.reset();
    mpWaitTask.reset();
    return WALK_BEGUN;
}

void GoToAnimalTask::step()
{
    goToAnimal();
}

void GoToAnimalTask::goToAnimal()
{
    switch (startWalk())
    {
    case WALK_BEGUN:
        setState(ACTIVE);
        break;
    case WALK_AT_ANIMAL:
        // Already standing where he tends the animal: the work starts here,
        // rather than the worker taking it for no way there and going back.
        startActivity(getWorker()->getCurrentState());
        setState(ACTIVE);
        break;
    case WALK_NO_ROUTE:
        setState(INACTIVE);
        break;
    }
}

void GoToAnimalTask::startActivity(WorkerState* previous)
{
    QOR_ASSERT_MSG(mpAnimal->getAnimalWork(), "pAnimal->getWork()");
    Activity* pActivity = mpAnimal->getAnimalWork()->getCurrentActivity();
    QOR_ASSERT(pActivity);
    pActivity->tryStart();
    mActivityTag = pActivity->getTag();
    mpActivityTask = std::make_shared<ActivityTask>(getManager(), getWorker(), pActivity, previous);
    mpGoToTask.reset();
    mpWaitTask.reset();
}

void GoToAnimalTask::onStateDone(WorkerState* pWorkerState)
{
    QOR_ASSERT(pWorkerState);
    if (getState() == FINISHED)
        return;
    if (mpActivityTask)
    {
        mpActivityTask->onStateDone(pWorkerState);
        if (mpActivityTask->getState() != FINISHED)
            return;
        if (mStopAfterActivity || mActivityTag != AnimalWork::kFailureTag)
        {
            setState(FINISHED);
            return;
        }
        // A failed try: the worker waits at the animal until it has had its refusal.
        mpWaitTask = std::make_shared<WaitForAnimal>(nullptr, getWorker());
        mpActivityTask.reset();
        mpGoToTask.reset();
    }
    else if (mpGoToTask)
    {
        mpGoToTask->onStateDone(pWorkerState);
        if (mpGoToTask->getState() == ACTIVE)
            return;
        if (mpGoToTask->getState() != FINISHED || mpGoToTask->hasFailedLeg())
        {
            // The walk stopped short of the animal: no way there after all. The
            // walk keeps the worker's state until the owner gives him another.
            setState(INACTIVE);
            return;
        }
        if (mStopAfterActivity)
        {
            setState(FINISHED);
            return;
        }
        startActivity(pWorkerState);
    }
    else if (mpWaitTask)
    {
        mpWaitTask->onStateDone(pWorkerState);
    }
}

void GoToAnimalTask::finishActivityNow()
{
    QOR_ASSERT(mpActivityTask);
    if (getWorker()->getCurrentState() == &mpActivityTask->getActivityState())
        mpActivityTask->onStateDone(&mpActivityTask->getActivityState());
}

void GoToAnimalTask::stopAfterActivity()
{
    mStopAfterActivity = true;
    if (mpActivityTask)
        finishActivityNow();
}

} // namespace WorkerTask
} // namespace Game
