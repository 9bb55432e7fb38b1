/*
 * Stores what the meal props are told: the plates' animation state, the salver's food and
 * portions, and the plates pushed on a food stack. The setters only record their values and start
 * no change in the models. The event handlers and updates are empty, and the calls that return an
 * entity, a prop, a job or an assignment return null.
 */
#include "game/work/PropMeal.h"

namespace Game
{

// Skeleton: filled in by the meal props work.

bool MealPlates::addEntity(Ogre::Entity*) { return false; }
void MealPlates::showPortions(int) {}
void MealPlates::showMeal(const FoodTypeInfo*) {}
Ogre::Entity* MealPlates::getEntity(int) const { return nullptr; }
// Keeps the pointer only; the state is neither enabled nor advanced here.
void MealPlates::setAnimationState(Ogre::AnimationState* state) { mpAnimationState = state; }
void MealPlates::setAnimationEnabled(bool) {}
void MealPlates::update(float) {}

PropSalver::PropSalver() = default;
PropSalver::~PropSalver() = default;
void PropSalver::setFood(const FoodTypeInfo* food) { mpFood = food; }
// Stored separately from the food and without a range check, so setting one does not alter the
// other.
void PropSalver::setPortions(int portions) { mPortions = portions; }
void PropSalver::onEntityCreated(Ogre::SceneNode*, Ogre::Entity*) {}
void PropSalver::onNodeAnimationStateCreated(Ogre::SceneNode*, Ogre::AnimationState*) {}
void PropSalver::setup() {}
void PropSalver::teardown() {}
void PropSalver::onUnplaced(PropPlace*) {}
void PropSalver::onPlaced() {}
void PropSalver::onWorkerArrived(Job*, Worker*) {}
void PropSalver::onActivityStarted(Activity*, Worker*) {}
void PropSalver::onActivityFinished(Activity*) {}
Job* PropSalver::onJobFinished(Job*) { return nullptr; }
void PropSalver::onWorkerAdded(int, Worker*) {}
WorkerAssignment* PropSalver::createWorkerAssignment() { return nullptr; }
void PropSalver::update(float) {}
void PropSalver::onScaleOutFinished(Ogre::Node*) {}

PropFoodStack::PropFoodStack() = default;
PropFoodStack::~PropFoodStack() = default;
void PropFoodStack::onEntityCreated(Ogre::SceneNode*, Ogre::Entity*) {}
void PropFoodStack::onNodeAnimationStateCreated(Ogre::SceneNode*, Ogre::AnimationState*) {}
void PropFoodStack::setup() {}
void PropFoodStack::teardown() {}
Prop* PropFoodStack::pop() { return nullptr; }
// The plate goes to the end of mStack; its place and visibility stay as they were.
void PropFoodStack::push(Prop* plate) { mStack.push_back(plate); }
void PropFoodStack::restock() {}
void PropFoodStack::update(float) {}
void PropFoodStack::onScaleInFinished(Ogre::Node*) {}
void PropFoodStack::onScaleOutFinished(Ogre::Node*) {}
void PropFoodStack::refresh() {}

} // namespace Game
