/*
 * Holds the small state of the well and bucket controllers, an enabled flag and a fill state.
 * Their event handlers are empty, and the calls that return a prop, a job, a controller or an
 * assignment return null.
 */
#include "game/work/PropControllers.h"

#include "game/work/PropCradle.h"
#include "game/work/PropMeal.h"
#include "qor/QorException.h"

namespace Game
{

// Skeleton: filled in by the props work.

bool WorkplaceLease::take(PropPlace*, WorkplaceListener*) { return false; }
// Nothing is held after take(), which answers false, so there is nothing to hand back here.
void WorkplaceLease::giveBack() {}

PropController* createPropController(const std::string&) { return nullptr; }

PropWell::PropWell() = default;
PropWell::~PropWell() = default;
void PropWell::setState(bool enabled) { mEnabled = enabled; }
void PropWell::setup() {}
void PropWell::teardown() {}
Prop* PropWell::pop() { return nullptr; }
void PropWell::push(Prop*) {}
void PropWell::restock() {}
void PropWell::putOnWell(Prop*) {}

PropBucket::PropBucket() = default;
PropBucket::~PropBucket() = default;
// Stores the number as given, with no range check and no change to the prop's look.
void PropBucket::setFillState(int state) { mFillState = state; }
void PropBucket::setup() {}
void PropBucket::onPlaced() {}
void PropBucket::onUnplaced(PropPlace*) {}
void PropBucket::onWorkerArrived(Job*, Worker*) {}
void PropBucket::onActivityProgress(Activity*) {}
Job* PropBucket::onJobFinished(Job*) { return nullptr; }
void PropBucket::onWorkerAdded(int, Worker*) {}
WorkerAssignment* PropBucket::createWorkerAssignment() { return nullptr; }
void PropBucket::onScaleOutFinished(Ogre::Node*) {}

} // namespace Game
