/*
 * Runs served meals with two controllers, a stack of plates and a single plate, which both show
 * their portions through MealPlates. The stack becomes pickable once it has grown and hands out
 * plates from the top. A plate put on a place takes the workplace there and posts an eating job
 * with one activity per portion; finished portions are reported to the gameplay hub. When a plate
 * is eaten or the stack is empty, its node shrinks, the fader's callback sets mGone, and the next
 * update deletes the prop. Without a fader the same states are reached directly.
 */
#include "game/building/PropMeal.h"

#include "game/building/FarmServices.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/core/GameplayHub.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/present/PresentationHost.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <algorithm>

namespace Game
{

namespace
{
const char* const kMealMaterial = "BaseWhite"; ///< what marks a meal entity in a plate model
const char* const kMealMaterialPrefix = "misc_foodplate_meal";
const char* const kEatActivity = "food_eat";
const char* const kTableMesh = "misc_foodplate_table.mesh";
const char* const kTableShadowMesh = "misc_foodplate_table_shadow.mesh";
const char* const kSmokeEffect = "food_platesmoke";
const Ogre::uint8 kMealShadowRenderQueue = 40;
const float kScaleInSeconds = 0.6f;
const float kScaleOutSeconds = 0.8f;
const float kStackPickHalfSize = 1.0f;
// The place types a plate may stand on, handed to the prop in setup.
const int kSalverPlaceMask = PPT_EATING | PPT_PARK;

/// The application's scale fader as the prop's farm gives it; null without one.
ScaleFader* scaleFaderOf(const Prop* prop)
{
    // Each link may be missing, for example for a prop made without a farm, and callers then do
    // without the scaling.
    if (!prop || !prop->getManager() || !prop->getManager()->getFarm())
        return nullptr;
    return prop->getManager()->getFarm()->getScaleFader();
}

/// The direction from the point to the target on the ground, normalised; zero when they meet.
Ogre::Vector2 facing(const Ogre::Vector2& from, const Ogre::Vector2& to)
{
    Ogre::Vector2 direction = to - from;
    // Points that coincide have no direction, so the zero vector is returned as it is.
    if (direction.squaredLength() > 0.0f)
        direction.normalise();
    return direction;
}
} // namespace

// ---------------------------------------------------------------- MealPlates

bool MealPlates::addEntity(Ogre::Entity* entity)
{
    // The marker material is only there on a fresh model, since showMeal replaces it. Entities
    // must therefore be collected before the first meal is shown.
    if (!entity || entity->getNumSubEntities() == 0 || entity->getSubEntity(0)->getMaterialName() != kMealMaterial)
        return false;
    const std::string& name = entity->getName();
    if (name.empty())
        return false;
    // The last character of the name is the slot: a name ending in 3 goes to index 2. A later
    // entity with the same digit replaces the earlier one.
    const char last = name.back();
    if (last < '1' || last > '4')
        return false;
    mEntities[static_cast<std::size_t>(last - '1')] = entity;
    return true;
}

void MealPlates::showPortions(int portions)
{
    for (int slot = 1; slot <= static_cast<int>(mEntities.size()); ++slot)
    {
        // With 3 portions the slots 1 to 3 show and 4 is hidden; 6 portions show all four, and 0
        // or less hides them. Slots the model lacks are skipped.
        if (Ogre::Entity* entity = mEntities[static_cast<std::size_t>(slot - 1)])
            entity->setVisible(slot <= portions);
    }
}

void MealPlates::showMeal(const FoodTypeInfo* food)
{
    if (!food)
        return;
    // The material number is one above the popularity, so popularity 0 uses
    // "misc_foodplate_meal1". Without a food the entities keep the material they have.
    const std::string material = kMealMaterialPrefix + std::to_string(food->popularity + 1);
    for (Ogre::Entity* entity : mEntities)
    {
        if (entity)
            entity->setMaterialName(material, Ogre::RGN_AUTODETECT);
    }
}

Ogre::Entity* MealPlates::getEntity(int slot) const
{
    // Slots count from 1 while the array counts from 0; callers holding a seat index add 1 and
    // must expect null.
    if (slot < 1 || slot > static_cast<int>(mEntities.size()))
        return nullptr;
    return mEntities[static_cast<std::size_t>(slot - 1)];
}

void MealPlates::setAnimationState(Ogre::AnimationState* state)
{
    mpAnimationState = state;
    // The animation starts switched off and runs only once setAnimationEnabled asks for it.
    if (mpAnimationState)
        mpAnimationState->setEnabled(false);
}

void MealPlates::setAnimationEnabled(bool enabled)
{
    if (mpAnimationState)
        mpAnimationState->setEnabled(enabled);
}

void MealPlates::update(float dt)
{
    if (mpAnimationState && mpAnimationState->getEnabled())
        mpAnimationState->addTime(dt);
}

void MealPlates::destroyAnimation(Ogre::SceneManager* scene)
{
    if (!mpAnimationState)
        return;
    // The name is copied because it belongs to the state destroyed below. The pointer is cleared
    // at once, so later updates and a second call do nothing.
    const std::string name = mpAnimationState->getAnimationName();
    mpAnimationState = nullptr;
    if (!scene)
        return;
    if (scene->hasAnimationState(name))
        scene->destroyAnimationState(name);
    if (scene->hasAnimation(name))
        scene->destroyAnimation(name);
}

// ---------------------------------------------------------------- PropSalver

PropSalver::PropSalver() = default;

PropSalver::~PropSalver()
{
    // The destructor repeats part of what teardown does, for a plate that never got that far; the
    // mInHub flag makes the second leave harmless.
    mLease.giveBack();
    leaveServices();
    // The fader must drop both the node and this listener, or it would go on scaling and calling
    // something that no longer exists.
    if (mpScaleFader && mpProp)
        mpScaleFader->removeNode(mpProp->getNode());
    if (mpScaleFader)
        mpScaleFader->forgetListener(this);
}

void PropSalver::leaveServices()
{
    // The hub may be gone before the prop at shutdown, so it is asked for by pointer and not
    // assumed.
    if (mInHub && GameplayHub::singlePtr())
        GameplayHub::single().removeAnimable(this);
    mInHub = false;
}

void PropSalver::setFood(const FoodTypeInfo* food)
{
    mpFood = food;
    mPlates.showMeal(food);
}

void PropSalver::setPortions(int portions)
{
    mPortions = portions;
    mPlates.showPortions(portions);
}

void PropSalver::onEntityCreated(Ogre::SceneNode*, Ogre::Entity* entity)
{
    mPlates.addEntity(entity);
}

void PropSalver::onNodeAnimationStateCreated(Ogre::SceneNode*, Ogre::AnimationState* state)
{
    mPlates.setAnimationState(state);
}

void PropSalver::setup()
{
    QOR_ASSERT(mpProp);
    mpProp->setPlaceMask(kSalverPlaceMask);
    // The plate itself cannot be picked; the player gets it through the stack's pick entity.
    if (PropActiveEntity* entity = mpProp->getActiveEntity())
        entity->setPickable(false);
    GameplayHub::single().addAnimable(this);
    mInHub = true;
    mpScaleFader = scaleFaderOf(mpProp);
    if (mpScaleFader)
        mpScaleFader->addListener(this);
}

void PropSalver::teardown()
{
    leaveServices();
    Ogre::SceneNode* node = mpProp ? mpProp->getNode() : nullptr;
    // The animation belongs to the scene manager and not to the node, so it has to be destroyed by
    // name here.
    mPlates.destroyAnimation(node ? node->getCreator() : nullptr);
}

void PropSalver::onUnplaced(PropPlace*)
{
    if (mpScaleFader)
        mpScaleFader->scaleIn(mpProp->getNode(), kScaleInSeconds, ScaleFader::SC_OVERSHOOT);
    // A plate waiting in the stack was hidden by push; taking it out shows it again with its full
    // number of portions.
    mpProp->setVisible(true);
    mPlates.showPortions(mPortions);
    mPlates.setAnimationEnabled(false);
}

void PropSalver::onPlaced()
{
    // Once served, the plate stays where it is until it is eaten.
    mpProp->setMovable(false);
    PropPlace* place = mpProp->getPlace();
    // A workplace busy with a job of its own keeps it: no second job is posted there.
    if (!mLease.take(place, this))
    {
        QOR::logMessage(QOR::classChannel<PropSalver>(), "The plate's place takes no eating job.", QOR::LL_WARNING);
        return;
    }

    const ActivityTypeInfo* eating = GameDesignData::single().getActivityType(kEatActivity);
    Job* job = new Job(W_EAT);
    std::vector<Activity*> portions;
    for (int i = 0; i < mPortions; ++i)
    {
        Activity* activity = new Activity(eating);
        job->addActivity(activity);
        portions.push_back(activity);
    }
    // The job is posted with bare activities; their spots, tags and order are filled in below,
    // within the same call.
    mLease.getWorkplace()->setJob(job);
    // Everything is hidden first, so that only the seats that receive a portion show a meal.
    mPlates.hideAll();

    std::vector<Ogre::Vector2> actionPoints;
    for (int i = 0; i < mpProp->getActionPointCount(); ++i)
        actionPoints.push_back(mpProp->getActionPoint(i));
    // The seats are dealt out by a remainder, so there must be at least one action point to divide
    // by.
    QOR_ASSERT(!actionPoints.empty());
    // One seat per meal entity: a plate has no more than four.
    if (static_cast<int>(actionPoints.size()) > kMaxSeats)
        actionPoints.resize(kMaxSeats);

    const Ogre::Vector2 centre = place->getPosition2D();
    std::vector<Activity*> lastAtSeat(actionPoints.size(), nullptr);
    for (std::size_t i = 0; i < portions.size(); ++i)
    {
        // Portions go round the table: 6 portions on 4 seats take the seats 0, 1, 2, 3, 0, 1. The
        // fifth then waits for the first and the sixth for the second.
        const std::size_t seat = i % actionPoints.size();
        Activity* activity = portions[i];
        activity->addSpot(new ActivitySpot(actionPoints[seat], facing(actionPoints[seat], centre)));
        // The tag carries the seat to onActivityFinished, which adds 1 to find the meal entity.
        activity->setTag(static_cast<int>(seat));
        if (Ogre::Entity* meal = mPlates.getEntity(static_cast<int>(seat) + 1))
            meal->setVisible(true);
        // Portions at one seat are eaten one after the other.
        if (lastAtSeat[seat])
            activity->addPrerequisite(lastAtSeat[seat]);
        lastAtSeat[seat] = activity;
    }

    Ogre::SceneNode* node = mpProp->getNode();
    Ogre::SceneManager* scene = node->getCreator();
    PresentationHost& host = PresentationHost::single();
    // Entity names must be unique within a scene, and several tables can stand at once, hence the
    // host's unique suffix.
    node->attachObject(scene->createEntity("table" + host.getUniqueName(), kTableMesh));
    Ogre::Entity* shadow = scene->createEntity("tableshadow" + host.getUniqueName(), kTableShadowMesh);
    shadow->setRenderQueueGroup(kMealShadowRenderQueue);
    node->attachObject(shadow);
    if (mpScaleFader)
        mpScaleFader->scaleIn(node, kScaleInSeconds, ScaleFader::SC_OVERSHOOT);
}

void PropSalver::onWorkerArrived(Job*, Worker*) {}

void PropSalver::onActivityStarted(Activity* activity, Worker* worker)
{
    // Remembered here because the finish callback receives the activity without its worker.
    mEaters[activity] = worker;
}

void PropSalver::onActivityFinished(Activity* activity)
{
    if (Ogre::Entity* meal = mPlates.getEntity(activity->getTag() + 1))
        meal->setVisible(false);
    --mPortions;
    const auto eater = mEaters.find(activity);
    // The portion is already hidden and counted off by now; without a known eater just the report
    // to the hub is left out.
    if (eater == mEaters.end() || !eater->second)
    {
        QOR::logMessage(QOR::classChannel<PropSalver>(), "A portion was eaten by nobody.", QOR::LL_WARNING);
        return;
    }
    // Taken out of the entry before the erase, which invalidates the iterator.
    Worker* worker = eater->second;
    mEaters.erase(eater);
    GameplayHub::single().fireFoodEaten(worker->getTraits(), mpFood, mBonus ? 1 : 0);
}

Job* PropSalver::onJobFinished(Job*)
{
    // The workplace is given back before the shrinking starts, so it is not held during the fade.
    mLease.giveBack();
    mEaten = true;
    if (mpScaleFader)
        mpScaleFader->scaleOut(mpProp->getNode(), kScaleOutSeconds, ScaleFader::SC_BIG_OVERSHOOT);
    else
        mGone = true; // nothing to shrink: the empty plate goes with the next update
    return nullptr;
}

void PropSalver::onWorkerAdded(int workplaceType, Worker* worker)
{
    GameplayHub::single().fireWorkerAssigned(workplaceType, nullptr, worker);
}

WorkerAssignment* PropSalver::createWorkerAssignment()
{
    Workplace* workplace = mLease.getWorkplace();
    return workplace ? workplace->createRegularWorkAssignment() : nullptr;
}

void PropSalver::update(float dt)
{
    // Deleting the prop destroys this object, so no member may be touched after the call.
    if (mGone)
    {
        // Last: the prop and this controller are deleted.
        mpProp->getManager()->deleteProp(mpProp);
        return;
    }
    mPlates.update(dt);
}

void PropSalver::onScaleOutFinished(Ogre::Node* node)
{
    // Deleted by the next update, not while the fader tells its listeners.
    if (mEaten && mpProp && node == mpProp->getNode())
        mGone = true;
}

// ---------------------------------------------------------------- PropFoodStack

PropFoodStack::PropFoodStack()
{
    // Made without a hub (outside play) the stack simply stands still.
    if (GameplayHub* hub = GameplayHub::singlePtr())
    {
        // Joins the hub on construction, before setup, so update can run while there is no
        // animation yet; MealPlates allows for that.
        hub->addAnimable(this);
        mInHub = true;
    }
}

PropFoodStack::~PropFoodStack()
{
    if (mpScaleFader && mpProp)
        mpScaleFader->removeNode(mpProp->getNode());
    if (mpScaleFader)
        mpScaleFader->forgetListener(this);
    leaveServices();
    // Teardown stops the smoke but keeps hold of it; the reference is let go here, and the holder
    // is emptied after it.
    if (mSmoke)
        mSmoke->release();
    mSmoke.forget();
}

void PropFoodStack::leaveServices()
{
    if (mInHub && GameplayHub::singlePtr())
        GameplayHub::single().removeAnimable(this);
    mInHub = false;
}

void PropFoodStack::onEntityCreated(Ogre::SceneNode*, Ogre::Entity* entity)
{
    // Meal entities are kept out of the pick entity; everything else of the model makes up what
    // the player can point at.
    if (mPlates.addEntity(entity))
        return;
    if (mpProp && mpProp->getActiveEntity())
        mpProp->getActiveEntity()->addEntity(entity);
}

void PropFoodStack::onNodeAnimationStateCreated(Ogre::SceneNode*, Ogre::AnimationState* state)
{
    mPlates.setAnimationState(state);
}

void PropFoodStack::setup()
{
    QOR_ASSERT(mpProp);
    Ogre::SceneNode* node = mpProp->getNode();
    if (EffectManager* effects = EffectManager::singlePtr())
    {
        Effect* smoke = effects->createEffect(kSmokeEffect, true);
        // The position is taken once, so the smoke does not follow a node that is moved later.
        smoke->setPosition(node->_getDerivedPosition());
        smoke->start();
        mSmoke.hold(smoke);
    }
    mpProp->setMovable(false);
    PropActiveEntity* entity = mpProp->getActiveEntity();
    if (entity)
    {
        entity->setHighlightable(false);
        // Neither highlighted nor picked while it grows; onScaleInFinished turns both on.
        entity->setPickable(false);
    }
    mPlates.hideAll();
    mpScaleFader = scaleFaderOf(mpProp);
    if (mpScaleFader)
    {
        mpScaleFader->addListener(this);
        mpScaleFader->scaleIn(node, kScaleInSeconds, ScaleFader::SC_OVERSHOOT);
    }
    if (entity)
        entity->createPickBox(kStackPickHalfSize);
    // Without a fader the stack stands at full size at once.
    if (!mpScaleFader)
        onScaleInFinished(node);
}

void PropFoodStack::teardown()
{
    Ogre::SceneNode* node = mpProp ? mpProp->getNode() : nullptr;
    mPlates.destroyAnimation(node ? node->getCreator() : nullptr);
    leaveServices();
    // A smoke that fades out already stops by itself; stopping it now would end the fade under its feet.
    if (mSmoke && !mSmoke->isFading())
        mSmoke->stop();
}

Prop* PropFoodStack::pop()
{
    if (mStack.empty())
        return nullptr;
    // The plate pushed last comes out first, and still hidden: its own onUnplaced makes it
    // visible. The stack keeps bare pointers, so a plate taken out is no longer its concern.
    Prop* plate = mStack.back();
    mStack.pop_back();
    refresh();
    return plate;
}

void PropFoodStack::push(Prop* plate)
{
    QOR_ASSERT(plate);
    plate->setVisible(false);
    mStack.push_back(plate);
    Ogre::SceneNode* plateNode = plate->getNode();
    // The hidden plate is moved onto the stack and turned straight, so that it starts from there
    // when taken.
    plateNode->_setDerivedPosition(mpProp->getNode()->_getDerivedPosition());
    plateNode->_setDerivedOrientation(Ogre::Quaternion::IDENTITY);
    // A plate put back (the player cancelled) shows on the ready stack again.
    if (mReady)
        refresh();
}

void PropFoodStack::restock()
{
    // Acts on an empty stack, and once: mEmptied keeps a repeated call from starting the shrinking
    // again. Nothing is refilled; the stack is retired.
    if (!mStack.empty() || mEmptied)
        return;
    mEmptied = true;
    if (PropActiveEntity* entity = mpProp->getActiveEntity())
        entity->setPickable(false);
    // Fading marks the smoke, and teardown then leaves it alone.
    if (mSmoke)
        mSmoke->stopFade(0.0f);
    if (mpScaleFader)
        mpScaleFader->scaleOut(mpProp->getNode(), kScaleOutSeconds, ScaleFader::SC_BIG_OVERSHOOT);
    else
        mGone = true; // nothing to shrink: the empty stack goes with the next update
}

void PropFoodStack::update(float dt)
{
    if (mGone)
    {
        // Last: the prop and this controller are deleted.
        mpProp->getManager()->deleteProp(mpProp);
        return;
    }
    mPlates.update(dt);
}

void PropFoodStack::onScaleInFinished(Ogre::Node* node)
{
    // Only the stack's own growth: a plate taken from it grows while the empty stack shrinks.
    if (!mpProp || node != mpProp->getNode() || mEmptied)
        return;
    // From now on push refreshes the display; plates pushed while the stack was growing are shown
    // by the refresh below.
    mReady = true;
    refresh();
    if (PropActiveEntity* entity = mpProp->getActiveEntity())
    {
        entity->setHighlightable(true);
        entity->setPickable(true);
    }
}

void PropFoodStack::onScaleOutFinished(Ogre::Node* node)
{
    // Deleted by the next update, not while the fader tells its listeners.
    if (mEmptied && mpProp && node == mpProp->getNode())
        mGone = true;
}

void PropFoodStack::refresh()
{
    // With no plate left the display stays as it was for the last one, until a plate is put back
    // or restock retires the stack.
    if (mStack.empty())
        return;
    // Only the top plate is shown, with its food and portions. Every plate pushed must therefore
    // have a PropSalver as its controller.
    PropSalver* stackedSalver = dynamic_cast<PropSalver*>(mStack.back()->getController());
    QOR_ASSERT(stackedSalver);
    mPlates.showPortions(stackedSalver->getPortions());
    mPlates.showMeal(stackedSalver->getFood());
    mPlates.setAnimationEnabled(true);
}

} // namespace Game
