#include "game/work/GoRegularWorkAssignment.h"

#include "game/work/Workplace.h"
#include "qor/QorAssert.h"

namespace Game
{

GoRegularWorkAssignment::GoRegularWorkAssignment(Workplace* wp) : mpPlace(wp)
{
    QOR_ASSERT(wp != NULL);
}

GoRegularWorkAssignment::~GoRegularWorkAssignment() = default;

void GoRegularWorkAssignment::doStart(WorkerAssignment* previous)
{
    (void)previous;
    finish();
}

void GoRegularWorkAssignment::onStateDone(WorkerState* state)
{
    (void)state;
}

void GoRegularWorkAssignment::doWork(float dt)
{
    update(dt);
}

void GoRegularWorkAssignment::onJobEnded(Job* job)
{
    (void)job;
}

void GoRegularWorkAssignment::onFinished() {}

void GoRegularWorkAssignment::onAborted(bool silent)
{
    (void)silent;
}

} // namespace Game
