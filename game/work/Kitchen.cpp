/*
 * Keeps the farm, the workplace and the state of the kitchen. setWorkplace() stores its pointer
 * and reset() sets the state to KS_RESET. The other operations change nothing and answer with a
 * neutral value: false, zero or null.
 */
#include "game/work/Kitchen.h"

#include "game/work/Farm.h"
#include "game/work/Workplace.h"

namespace Game
{

// Skeleton: filled in by the kitchen work.

Kitchen::Kitchen(Farm* farm) : mpFarm(farm) {}
Kitchen::~Kitchen() = default;
void Kitchen::setWorkplace(Workplace* workplace) { mpWorkplace = workplace; }
// Answers false for whatever food and number it is given and leaves the state alone, so a caller
// cannot count on cooking having begun.
bool Kitchen::startCooking(const FoodTypeInfo*, int) { return false; }
void Kitchen::stopCooking() {}
void Kitchen::updateCooking() {}
void Kitchen::reset() { mState = KS_RESET; }
float Kitchen::getJobProgress() const { return 0.0f; }
float Kitchen::getCookingTimeLeft() const { return 0.0f; }
bool Kitchen::intersects(const Ogre::Ray&) { return false; }
void Kitchen::onPartUnloading(BuildingPart*) {}
void Kitchen::onPartLoaded(BuildingPart*) {}
void Kitchen::onWorkerArrived(Job*, Worker*) {}
void Kitchen::onWorkerEntered(Job*, Worker*) {}
Job* Kitchen::onJobFinished(Job*) { return nullptr; }
void Kitchen::onJobCancelled(Job*) {}
void Kitchen::onWorkerAdded(int, Worker*) {}
WorkerAssignment* Kitchen::createWorkerAssignment() { return nullptr; }
void Kitchen::onDayPhaseChanged(int) {}
void Kitchen::onHouseUpgraded(int) {}
void Kitchen::clear() {}
void Kitchen::setSmoke(bool) {}
void Kitchen::rollCriticals() {}
void Kitchen::finishPreparation() {}
void Kitchen::finishMeal() {}
void Kitchen::releaseCooks(std::size_t) {}
// The answer is null, so a caller has to check it before using the node.
Ogre::SceneNode* Kitchen::findTableNode() const { return nullptr; }

} // namespace Game
