#include "game/work/WorkerTask.h"

namespace Game
{
namespace WorkerTask
{

void TaskManager::update(float dt)
{
    (void)dt;
}

void TaskManager::step() {}

BaseTask::BaseTask(TaskManager* manager, Worker* worker) : mpManager(manager), mpWorker(worker) {}

BaseTask::~BaseTask() = default;

Journey::Journey(const Journey& other) = default;
Journey& Journey::operator=(const Journey& other) = default;
Journey::~Journey() = default;

void Journey::setFromNavNode(const Ogre::Vector2& from, const NavNode* navNode)
{
    (void)navNode;
    mFrom = from;
}

void Journey::setFromTo(const Ogre::Vector2& from, const Ogre::Vector2& to, bool toGoalExactly)
{
    mFrom = from;
    mTo = to;
    mToGoalExactly = toGoalExactly;
}

void Journey::setRoute(Route* route)
{
    (void)route;
}

Route* Journey::takeRoute()
{
    return nullptr;
}

Journey makeJourneyFrom(Worker* pWorker, Workplace* workplace, const Ogre::Vector2& target, bool toGoalExactly)
{
    (void)pWorker, (void)workplace, (void)target, (void)toGoalExactly;
    return Journey();
}

GoToNodeTask::GoToNodeTask(TaskManager* manager, Worker* worker, const Ogre::Vector2& from, const Ogre::Vector2& to,
                           bool toGoalExactly)
    : BaseTask(manager, worker)
{
    (void)from, (void)to, (void)toGoalExactly;
}

GoToNodeTask::GoToNodeTask(TaskManager* manager, Worker* worker, Route* route) : BaseTask(manager, worker)
{
    (void)route;
}

GoToNodeTask::~GoToNodeTask() = default;

void GoToNodeTask::onStateDone(WorkerState* state)
{
    (void)state;
}

void GoToNodeTask::onNewRoute(Route* route)
{
    (void)route;
}

GoToTask::GoToTask(TaskManager* manager, Worker* worker, const Journey& journey)
    : BaseTask(manager, worker), mJourney(journey)
{
}

GoToTask::~GoToTask() = default;

void GoToTask::onStateDone(WorkerState* state)
{
    (void)state;
}

bool GoToTask::nextMoveStep()
{
    return false;
}

bool GoToTask::walkPoint(std::vector<ControlPoint>& points)
{
    (void)points;
    return false;
}

GoToBorder::GoToBorder(TaskManager* manager, Worker* worker) : BaseTask(manager, worker) {}

GoToBorder::~GoToBorder() = default;

void GoToBorder::onStateDone(WorkerState* state)
{
    (void)state;
}

std::shared_ptr<GoToBorder> GoToBorder::approachEntry(TaskManager* manager, Worker* worker, Workplace* workplace,
                                                      bool direct)
{
    (void)workplace, (void)direct;
    return std::shared_ptr<GoToBorder>(new GoToBorder(manager, worker));
}

std::shared_ptr<GoToBorder> GoToBorder::approachEntryWide(TaskManager* manager, Worker* worker, Workplace* workplace,
                                                          bool direct)
{
    (void)workplace, (void)direct;
    return std::shared_ptr<GoToBorder>(new GoToBorder(manager, worker));
}

std::shared_ptr<GoToBorder> GoToBorder::walkToEntry(TaskManager* manager, Worker* worker, Workplace* workplace)
{
    (void)workplace;
    return std::shared_ptr<GoToBorder>(new GoToBorder(manager, worker));
}

ActivityTask::ActivityTask(TaskManager* manager, Worker* worker, Activity* activity, WorkerState* previous)
    : BaseTask(manager, worker), mpActivity(activity)
{
    (void)previous;
}

ActivityTask::~ActivityTask() = default;

void ActivityTask::update(float dt)
{
    (void)dt;
}

void ActivityTask::onStateDone(WorkerState* state)
{
    (void)state;
}

WaitForAnimal::WaitForAnimal(TaskManager* manager, Worker* worker) : BaseTask(manager, worker) {}

WaitForAnimal::~WaitForAnimal() = default;

void WaitForAnimal::onStateDone(WorkerState* state)
{
    (void)state;
}

IdleTask::IdleTask(TaskManager* manager, Worker* worker, bool mayStepAside)
    : BaseTask(manager, worker), mMayStepAside(mayStepAside)
{
}

IdleTask::~IdleTask() = default;

void IdleTask::update(float dt)
{
    (void)dt;
}

void IdleTask::onStateDone(WorkerState* state)
{
    (void)state;
}

void IdleTask::onWorkerIdle() {}

void IdleTask::requestStop() {}

void IdleTask::chooseIdleOrRest() {}

} // namespace WorkerTask
} // namespace Game
