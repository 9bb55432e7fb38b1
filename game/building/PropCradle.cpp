/*
 * Drives the cradle between calm, crying and cared for, and gives the empty cradle its hints.
 * Placing the cradle leases the workplace; update counts down and then posts a care job there,
 * which locks the cradle against being moved. The job's callbacks build the activity, fade the
 * crying and play the cradle's node animations, and the end of the job makes it calm again. The
 * model callbacks must come before setup, since setup already switches the baby's animations.
 */
#include "game/building/PropCradle.h"

#include "game/building/Prop.h"
#include "game/core/GameplayHub.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/GameRules.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Game
{

namespace
{
const char* const kQueryHint = "hint/cradle/query";
const char* const kOnWayHint = "hint/cradle/onway";
const char* const kCareActivity = "baby_care";
const char* const kCryEffect = "baby_cry";
const char* const kBabyMeshPrefix = "character";
const char* const kCryAnimation = "cry1";
const char* const kIdleAnimation = "idle1";
const char* const kWorkEvent = "work";
// The keys of the animation map. The argument of a work event is looked up in the same map, so it
// has to be one of these three to move the cradle.
const char* const kStartKey = "cradle-start";
const char* const kEndKey = "cradle-end";
const char* const kRockKey = "cradle";
const float kCryFadeSeconds = 3.5f;
// 1 + 4 = 5: the cradle fits the baby spot and the parks' places.
const int kCradlePlaceMask = PPT_BABY | PPT_PARK;

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail.
bool nameEndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void setEnabled(Ogre::AnimationState* state, bool enabled)
{
    if (state)
        state->setEnabled(enabled);
}

// Disabled states stand still, so update can pass both baby animations and only the enabled one
// moves.
void advance(Ogre::AnimationState* state, float dt)
{
    if (state && state->getEnabled())
        state->addTime(dt);
}
} // namespace

const char* const PropCradle::kMoveHint = "Move it";

// ---------------------------------------------------------------- PropCradleEmpty

PropCradleEmpty::PropCradleEmpty() = default;

void PropCradleEmpty::setup()
{
    QOR_ASSERT(mpProp);
    mHintText = translateHint(kQueryHint);
    mpProp->setMovable(false);
    if (PropActiveEntity* entity = mpProp->getActiveEntity())
    {
        entity->setHighlightable(true);
        entity->setPickable(true);
        entity->setBindingId(kBindingId);
        entity->setTextHint(this);
    }
}

void PropCradleEmpty::setBabyOnWay(bool onWay)
{
    mHintText = translateHint(onWay ? kOnWayHint : kQueryHint);
}

// ---------------------------------------------------------------- PropCradle

PropCradle::PropCradle()
{
    // Made without a hub (outside play) the cradle simply stands still.
    if (GameplayHub* hub = GameplayHub::singlePtr())
    {
        hub->addAnimable(this);
        // Remembered so that the destructor leaves the hub only if the cradle joined it.
        mInHub = true;
    }
}

PropCradle::~PropCradle()
{
    mLease.giveBack();
    // The hub may be gone before the cradle, so it is looked up again.
    if (mInHub && GameplayHub::singlePtr())
        GameplayHub::single().removeAnimable(this);
    if (mCryEffect)
        mCryEffect->release();
    mCryEffect.forget();
}

// Uses find so that an unknown key adds no null entry, which teardown would dereference.
Ogre::AnimationState* PropCradle::getCradleAnimation(const std::string& key) const
{
    const auto it = mAnimations.find(key);
    return it == mAnimations.end() ? nullptr : it->second;
}

void PropCradle::onEntityCreated(Ogre::SceneNode*, Ogre::Entity* entity)
{
    if (mpProp && mpProp->getActiveEntity())
        mpProp->getActiveEntity()->addEntity(entity);
    // Any mesh whose name begins with the prefix counts as the baby; a shorter name simply does
    // not match. Other entities have only joined the pickable one above.
    if (entity->getMesh()->getName().compare(0, std::string(kBabyMeshPrefix).size(), kBabyMeshPrefix) != 0)
        return;
    mpBaby = entity;
    // Ogre throws for an unknown animation name, so it is asked first; a null state is skipped
    // later.
    mpCry = entity->hasAnimationState(kCryAnimation) ? entity->getAnimationState(kCryAnimation) : nullptr;
    mpIdle = entity->hasAnimationState(kIdleAnimation) ? entity->getAnimationState(kIdleAnimation) : nullptr;
}

// Sorts by the end of the name: "x_start" goes to the start key, "x_end" to the end key, all
// others to the rocking key. A later state with the same key replaces the earlier one.
void PropCradle::onNodeAnimationStateCreated(Ogre::SceneNode*, Ogre::AnimationState* state)
{
    const std::string& name = state->getAnimationName();
    if (nameEndsWith(name, "start"))
        mAnimations[kStartKey] = state;
    else if (nameEndsWith(name, "end"))
        mAnimations[kEndKey] = state;
    else
        mAnimations[kRockKey] = state;
}

void PropCradle::setup()
{
    QOR_ASSERT(mpProp);
    mpProp->setPlaceMask(kCradlePlaceMask);
    if (PropActiveEntity* entity = mpProp->getActiveEntity())
        entity->setTextHint(this);
    calmDown();
}

// Used at setup and after each care job. It draws a new waiting time and undoes the locks that
// startCrying set.
void PropCradle::calmDown()
{
    mState = CS_CALM;
    mTimeToCry = GameRules::randomPercent50To100();
    mpProp->setMovable(true);
    if (PropActiveEntity* entity = mpProp->getActiveEntity())
        entity->setPickable(true);
    mHintText = kMoveHint;
    setBabyCrying(false);
}

// Keeps one of the two animations enabled, so they do not blend on the baby.
void PropCradle::setBabyCrying(bool crying)
{
    setEnabled(mpCry, crying);
    setEnabled(mpIdle, !crying);
}

void PropCradle::teardown()
{
    if (mCryEffect)
        mCryEffect->release();
    mCryEffect.forget();
    // The node animations move the prop's nodes, which go with the prop: the animations go first.
    Ogre::SceneManager* scene = mpProp && mpProp->getNode() ? mpProp->getNode()->getCreator() : nullptr;
    for (const auto& keyed : mAnimations)
    {
        // Copied, because destroying the state would leave a reference to its name dangling before
        // the animation is looked up.
        const std::string name = keyed.second->getAnimationName();
        if (scene && scene->hasAnimationState(name))
            scene->destroyAnimationState(name);
        if (scene && scene->hasAnimation(name))
            scene->destroyAnimation(name);
    }
    mAnimations.clear();
    // It pointed to one of the states just destroyed, and update would still advance it.
    mpCurrentAnimation = nullptr;
}

void PropCradle::onPlaced()
{
    // If the lease is refused, the cradle stays calm on this place, as startCrying needs a leased
    // workplace.
    mLease.take(mpProp->getPlace(), this);
}

void PropCradle::onUnplaced(PropPlace*)
{
    mLease.giveBack();
}

void PropCradle::update(float dt)
{
    if (GameplayHub::single().isPaused())
        return;
    if (mState == CS_CALM)
    {
        mTimeToCry -= dt;
        // The time also runs while the cradle is off its place, so it may cry on the first update
        // after being placed. As long as startCrying returns early, the next update tries again.
        if (mTimeToCry < 0.0f && mpProp->getPlace())
            startCrying();
    }
    if (mpCurrentAnimation && mpCurrentAnimation->getEnabled())
    {
        mpCurrentAnimation->addTime(dt);
        // Ogre reports an end only for animations that do not loop; a looping one runs until
        // another is played.
        if (mpCurrentAnimation->hasEnded())
            mpCurrentAnimation->setEnabled(false);
    }
    advance(mpCry, dt);
    advance(mpIdle, dt);
}

void PropCradle::startCrying()
{
    Workplace* workplace = mLease.getWorkplace();
    // Only on a place whose workplace is the cradle's and free of other work.
    if (!workplace || workplace->getJob())
        return;
    // The lease already makes this cradle the workplace's listener, so the callbacks of the job
    // come here.
    workplace->setJob(new Job(W_CARE_BABY));
    mpProp->setMovable(false);
    if (PropActiveEntity* entity = mpProp->getActiveEntity())
        entity->setPickable(false);
    if (EffectManager* effects = EffectManager::singlePtr())
    {
        Effect* cry = effects->attachEffect(kCryEffect, this, mpProp->getNode(), true);
        cry->start();
        mCryEffect.hold(cry);
    }
    setBabyCrying(true);
    // Set last, so the early return above leaves the cradle calm. It also stops the countdown,
    // which prevents a second job.
    mState = CS_CRYING;
}

void PropCradle::onWorkerArrived(Job* job, Worker*)
{
    const Ogre::Vector2 centre = mpProp->getPlace() ? mpProp->getPlace()->getPosition2D() : Ogre::Vector2::ZERO;
    Activity* care = new Activity(GameDesignData::single().getActivityType(kCareActivity));
    for (int i = 0; i < mpProp->getActionPointCount(); ++i)
    {
        const Ogre::Vector2 point = mpProp->getActionPoint(i);
        Ogre::Vector2 direction = centre - point;
        // An action point exactly at the centre has no direction and keeps a zero vector.
        if (direction.squaredLength() > 0.0f)
            direction.normalise();
        care->addSpot(new ActivitySpot(point, direction));
    }
    job->addActivity(care);
}

// The sound fades out over 3.5 seconds and the handle lets go of it, so teardown does not cut it
// short. The baby keeps its crying animation until calmDown.
void PropCradle::onActivityStarted(Activity*, Worker*)
{
    mState = CS_CARED;
    if (mCryEffect)
        mCryEffect->stopFade(kCryFadeSeconds);
    mCryEffect.forget();
    setBabyCrying(true);
}

void PropCradle::playCradleAnimation(const std::string& key)
{
    // The old animation is switched off first, or both would move the same nodes.
    setEnabled(mpCurrentAnimation, false);
    // A key the model lacks leaves the cradle still.
    mpCurrentAnimation = getCradleAnimation(key);
    if (!mpCurrentAnimation)
        return;
    // Back to the start, so playing the same key again restarts it.
    mpCurrentAnimation->setTimePosition(0.0f);
    mpCurrentAnimation->setEnabled(true);
}

void PropCradle::onActivityAnimEvent(Activity*, const std::string& name, const std::string& argument)
{
    if (name == kWorkEvent)
        playCradleAnimation(argument);
}

Job* PropCradle::onJobFinished(Job* job)
{
    // calmDown touches only the baby's animations, so the closing movement plays on. The lease is
    // kept: the cradle still stands here and can cry again.
    playCradleAnimation(kEndKey);
    calmDown();
    GameplayHub::single().firePointsEarned(job->getRankPoints(), mpProp->getNode()->_getDerivedPosition());
    return nullptr;
}

// Returns null while no workplace is leased, so the caller must expect that.
WorkerAssignment* PropCradle::createWorkerAssignment()
{
    Workplace* workplace = mLease.getWorkplace();
    return workplace ? workplace->createRegularWorkAssignment() : nullptr;
}

} // namespace Game
