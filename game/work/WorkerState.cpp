#include "game/work/WorkerState.h"

#include "game/terrain/Route.h"
#include "game/work/Activity.h"
#include "game/work/Worker.h"

namespace Game
{

WorkerState::~WorkerState() = default;

void WorkerState::setMode(WorkerStateMode* mode)
{
    mpMode.reset(mode);
    if (mpMode)
        mpMode->setState(this);
}

void WorkerWalkCP::onActivate(WorkerState* previous)
{
    (void)previous;
}

void WorkerWalkCP::update(float dt)
{
    (void)dt;
}

void WorkerWalkCP::setTarget(const Ogre::Vector2& position, const Ogre::Vector2& direction,
                             const Ogre::Vector3& offset)
{
    (void)offset;
    mTarget = position;
    mFinalDirection = direction;
}

bool WorkerWalkCP::isReached(const Worker* worker) const
{
    (void)worker;
    return false;
}

WorkerWalkNav::WorkerWalkNav() = default;
WorkerWalkNav::~WorkerWalkNav() = default;

void WorkerWalkNav::onActivate(WorkerState* previous)
{
    (void)previous;
}

void WorkerWalkNav::update(float dt)
{
    (void)dt;
}

void WorkerWalkNav::setRoute(Route* route)
{
    mpRoute.reset(route);
}

void Cache::add(const std::string& name, int weight, int bonus)
{
    mCacheList.push_back(Item{name, weight, 0, bonus});
}

std::string Cache::getNext()
{
    return mCacheList.empty() ? std::string() : mCacheList.front().name;
}

WorkerIdle::WorkerIdle() = default;

void WorkerIdle::onActivate(WorkerState* previous)
{
    (void)previous;
}

void WorkerIdle::checkAnimation() {}

void SimpleAnimState::onActivate(WorkerState* previous)
{
    (void)previous;
}

void SimpleAnimState::checkAnimation() {}

void WorkerStare::onActivate(WorkerState* previous)
{
    (void)previous;
}

void WorkerStare::onDeactivate(WorkerState* next)
{
    (void)next;
}

void WorkerStare::update(float dt)
{
    (void)dt;
}

void WorkerStare::setCursor(CursorGround* cursor)
{
    (void)cursor;
}

void WorkerResting::onActivate(WorkerState* previous)
{
    (void)previous;
}

void WorkerResting::checkAnimation() {}

void WorkerResting::update(float dt)
{
    (void)dt;
}

void WorkerResting::requestEnd()
{
    mEnding = true;
}

void WorkerResting::queueEnd() {}

WorkerBabyCare::WorkerBabyCare() = default;
WorkerBabyCare::~WorkerBabyCare() = default;

void WorkerBabyCare::onActivate(WorkerState* previous)
{
    (void)previous;
}

void WorkerBabyCare::checkAnimation() {}

void WorkerActivity::onActivate(WorkerState* previous)
{
    (void)previous;
}

void WorkerActivity::onDeactivate(WorkerState* next)
{
    (void)next;
}

void WorkerActivity::onAnimEvent(const std::string& name, const std::string& argument)
{
    (void)name, (void)argument;
}

void WorkerActivity::update(float dt)
{
    (void)dt;
}

void WorkerActivity::onActivityEnded(Activity* activity)
{
    (void)activity;
}

void ActivityInTransition::onActivate(WorkerState* previous)
{
    (void)previous;
}

void ActivityInTransition::checkAnimation() {}

void ActivityInTransition::onAnimEvent(const std::string& name, const std::string& argument)
{
    (void)name, (void)argument;
}

void ActivityOutTransition::onActivate(WorkerState* previous)
{
    (void)previous;
}

void ActivityOutTransition::onDeactivate(WorkerState* next)
{
    (void)next;
}

void ActivityOutTransition::checkAnimation() {}

void ActivityOutTransition::onAnimEvent(const std::string& name, const std::string& argument)
{
    (void)name, (void)argument;
}

std::pair<std::string, float> chooseWalkAnimation(const Worker* worker)
{
    (void)worker;
    return {"walk", 1.0f};
}

void attachActivityTools(Worker* worker, const Activity* activity)
{
    (void)worker, (void)activity;
}

bool isFresh(const Worker* worker)
{
    (void)worker;
    return true;
}

} // namespace Game
