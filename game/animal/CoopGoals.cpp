/*
 * Drives birds into and out of their coop and keeps chicks walking in a line, with goals that
 * queue smaller walk, animation and wait goals. The entering goal steps through phases: whenever
 * its queued subgoal completes, process queues the next one until the settled wait is over. The
 * leaving goal plays one animation and then turns the bird round when it is terminated or
 * cancelled. Both report to the hen brain through its in-coop flag, set after the climb and
 * cleared after the exit. The flying variants reuse this flow and change just positions,
 * animations and times. The formation goal has no end of its own: after each step it goes inactive
 * and plans afresh.
 */
#include "game/animal/CoopGoals.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalGoals.h"
#include "game/animal/AnimalHomeServices.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/animal/Brain.h"
#include "game/animal/SteeringBehavior.h"
#include "game/content/AnimalHome.h"
#include "game/core/OgreUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <vector>

namespace Game
{

namespace
{

const int kCoopGroupFlags =
    SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION | SteeringBehavior::SB_SEPARATION;

/// Turns the bird's node at once to face along the orientation's heading.
void faceHeadingOf(Animal* animal, const Ogre::Quaternion& orientation)
{
    // The heading is flat, so its y component becomes the world's z.
    const Ogre::Vector2 heading = OgreUtils::getHeadingVector(orientation);
    OgreUtils::turnNodeTowards(animal->getNode(), Ogre::Vector3(heading.x, 0.0f, heading.y), Ogre::Math::PI);
}

// The formation of the chicks.
const char* const kChickClass = "chicken";
/// The leader's steps: this far ahead, give or take a random turn of up to 2 pi x pi/20.
const float kLeaderStepMin = 0.5f;
const float kLeaderStepMax = 1.5f;
const float kLeaderTurnFraction = Ogre::Math::PI / 20.0f;
const float kLeaderStepSeconds = 5.0f;
/// A follower aims this far behind its predecessor, and walks only farther than the squared distance.
const float kFollowDistance = 0.3f;
// Squared, so the square root is never needed: 0.02 stands for about 0.14 units.
const float kFollowMinDistanceSq = 0.02f;
const float kFollowStepSeconds = 0.5f;
const float kFormationIdleSeconds = 1.0f;
/// Another animal nearer than the radii plus this gap makes a chick step away.
const float kThreatGap = 0.2f;
const float kEscapeDistance = 0.5f;
const float kEscapeTurnFraction = Ogre::Math::PI / 4.0f;
const float kEscapeSeconds = 3.0f;

} // namespace

HenBrain* findHenBrain(const Animal* pAnimal)
{
    // A missing brain or one of another type gives null and trips the assertion. Callers use the
    // result unchecked.
    HenBrain* pHenBrain = dynamic_cast<HenBrain*>(pAnimal->getBrain());
    QOR_ASSERT(pHenBrain);
    return pHenBrain;
}

// GoalGoToCoop

GoalGoToCoop::GoalGoToCoop(Animal* owner) : GoalComposite<Animal>(owner, "GoalGoToCoop")
{
    // The place is taken when the goal is made, before the walk begins, so it is already held
    // while the bird is on its way.
    AnimalHome* coop = mpOwner->getHome();
    coop->takeCoopPlace();
    mpPlaceHolder = coop;
}

// Leaves mpPlaceHolder null, so the destructor has nothing to give back.
GoalGoToCoop::GoalGoToCoop(Animal* owner, const char* name) : GoalComposite<Animal>(owner, name) {}

GoalGoToCoop::~GoalGoToCoop()
{
    // Only a goal that ran through its settled wait is GS_COMPLETED, and then the place stays
    // taken. A goal that failed, was terminated or never ran returns it here.
    if (mpPlaceHolder && mStatus != GS_COMPLETED)
        mpPlaceHolder->giveBackCoopPlace();
}

Ogre::Vector2 GoalGoToCoop::getWalkTarget(const AnimalHome& coop) const
{
    return coop.getCoopLadderPosition();
}

float GoalGoToCoop::drawSettledSeconds() const
{
    return QOR::randFloat(10.0f, 60.0f);
}

void GoalGoToCoop::activate()
{
    mStatus = GS_ACTIVE;
    // A walk that was terminated starts over rather than finishing behind the new one.
    clearSubgoals("", false);
    // Alignment, cohesion and separation would pull the bird towards or away from its flock while
    // it heads for one exact point.
    mpOwner->getSteering().turnOff(kCoopGroupFlags);
    const Ogre::Vector2 target = getWalkTarget(*mpOwner->getHome());
    GoalGoToPlace* walk = new GoalGoToPlace(mpOwner, 2);
    walk->setTarget(target);
    addSubgoal(walk);
    // A restarted goal may still hold phase 1 or 2 from its earlier run, and process would then
    // skip the climb.
    mPhase = 0;
}

int GoalGoToCoop::process(float dt)
{
    activateIfInactive();
    // The queue holds one subgoal at a time, so a completed result means the step named by mPhase
    // is over: the walk in 0, the climb in 1, the wait in 2.
    const int result = processSubgoals(dt);
    if (result == GS_FAILED)
    {
        mpOwner->lockMovement();
        mStatus = GS_FAILED;
        return mStatus;
    }
    if (result != GS_COMPLETED)
        return mStatus;
    switch (mPhase)
    {
    // The climb is queued after this call's processSubgoals, so it first runs on the next call. By
    // then the bird faces along the ladder's orientation and is locked in place.
    case 0:
    {
        GoalPlayAnim* climb = new GoalPlayAnim(mpOwner, 0.0f);
        climb->setAnimation(getClimbAnimation());
        addSubgoal(climb);
        mPhase = 1;
        faceHeadingOf(mpOwner, mpOwner->getHome()->getCoopLadderOrientation());
        mpOwner->lockMovement();
        break;
    }
    case 1:
        // Set only once the climb animation has completed, so a bird stopped halfway up does not
        // count as being in the coop.
        findHenBrain(mpOwner)->setInCoop(true);
        addSubgoal(new GoalWait(mpOwner, drawSettledSeconds()));
        mPhase = 2;
        break;
    default:
        mStatus = GS_COMPLETED;
        break;
    }
    return mStatus;
}

void GoalGoToCoop::terminate()
{
    // Inactive rather than completed: the next process call activates the goal anew, and the
    // destructor still gives a held place back.
    terminateAll();
    mStatus = GS_INACTIVE;
    cancel();
}

void GoalGoToCoop::cancel()
{
    mpOwner->lockMovement();
    mpOwner->getSteering().turnOn(kCoopGroupFlags);
}

// FlyOnCoop

FlyOnCoop::FlyOnCoop(Animal* owner) : GoalGoToCoop(owner, "FlyOnCoop") {}

Ogre::Vector2 FlyOnCoop::getWalkTarget(const AnimalHome& coop) const
{
    return coop.getCoopFencePosition();
}

float FlyOnCoop::drawSettledSeconds() const
{
    return QOR::randFloat(5.0f, 10.0f);
}

// GoalGoOutOfCoop

GoalGoOutOfCoop::GoalGoOutOfCoop(Animal* owner) : GoalGoOutOfCoop(owner, "GoalGoOutOfCoop") {}

GoalGoOutOfCoop::GoalGoOutOfCoop(Animal* owner, const char* name) : GoalComposite<Animal>(owner, name) {}

Ogre::Quaternion GoalGoOutOfCoop::getExitOrientation(const AnimalHome& coop) const
{
    return coop.getCoopLadderOrientation();
}

void GoalGoOutOfCoop::activate()
{
    mStatus = GS_ACTIVE;
    GoalPlayAnim* leave = new GoalPlayAnim(mpOwner, 0.0f);
    leave->setAnimation(getLeaveAnimation());
    addSubgoal(leave);
}

int GoalGoOutOfCoop::process(float dt)
{
    activateIfInactive();
    if (processSubgoals(dt) == GS_COMPLETED)
    {
        // The flag stays set until the exit animation is over, so the brain counts the bird as
        // inside while it is still climbing out.
        findHenBrain(mpOwner)->setInCoop(false);
        mStatus = GS_COMPLETED;
    }
    return mStatus;
}

void GoalGoOutOfCoop::terminate()
{
    terminateAll();
    mStatus = GS_INACTIVE;
    cancel();
}

void GoalGoOutOfCoop::cancel()
{
    // A bird taken out of its yard, or carried off to a home that is no
    // coop, has no coop to turn away from.
    const AnimalHome* coop = findAnimalHome(*mpOwner);
    if (!coop)
        return;
    Ogre::Quaternion exit;
    // A home without a ladder or fence to ask about answers with an exception. The bird then
    // simply keeps the way it faces.
    try
    {
        exit = getExitOrientation(*coop);
    }
    catch (const QOR::Exception&)
    {
        return;
    }
    // Half a turn about the upright axis: an exit yaw of 30 degrees makes the bird face 210
    // degrees.
    faceHeadingOf(mpOwner, exit * Ogre::Quaternion(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y));
}

// FlyDownOfCoop

FlyDownOfCoop::FlyDownOfCoop(Animal* owner) : GoalGoOutOfCoop(owner, "FlyDownOfCoop") {}

Ogre::Quaternion FlyDownOfCoop::getExitOrientation(const AnimalHome& coop) const
{
    return coop.getCoopFenceOrientation();
}

// GoalMoveInFormation

GoalMoveInFormation::GoalMoveInFormation(Animal* owner) : GoalComposite<Animal>(owner, "GoalMoveInFormation") {}

void GoalMoveInFormation::walkTo(const Ogre::Vector2& target, float timeLimit)
{
    GoalGoToPlace* walk = new GoalGoToPlace(mpOwner, 2);
    walk->setTarget(target);
    walk->setTimeLimit(timeLimit);
    addSubgoal(walk);
}

// Plans a single step from where the chicks stand now. process comes back here after the step is
// done, so the line follows a moving predecessor by many short walks.
void GoalMoveInFormation::activate()
{
    AnimalYard* yard = mpOwner->getYard();
    QOR_ASSERT(yard);
    const Boundary& boundary = *yard->getBoundary();
    std::vector<Animal*> animals;
    yard->collectAnimals(animals, false);

    const Animal* leader = nullptr;
    const Animal* predecessor = nullptr;
    // One pass finds both the smallest id and the largest id below the owner's. With chicks 4, 7
    // and 9, the leader is 4, 9 follows 7, and 7 follows 4.
    for (const Animal* animal : animals)
    {
        if (animal->getClassName() != kChickClass)
            continue;
        if (!leader || animal->getId() < leader->getId())
            leader = animal;
        if (animal->getId() < mpOwner->getId() && (!predecessor || animal->getId() >= predecessor->getId()))
            predecessor = animal;
    }

    const float radius = mpOwner->getRadius();
    const Ogre::Vector2 position = mpOwner->getPosition();
    // The leader has no predecessor. The second test also covers an owner that is not among the
    // gathered chicks and has no smaller id before it, so predecessor is never null in the other
    // branch.
    if (leader == mpOwner || !predecessor)
    {
        const Ogre::Vector2 direction = OgreUtils::rotateRandomly(mpOwner->getHeading(), kLeaderTurnFraction);
        Ogre::Vector2 target = position + direction * QOR::randFloat(kLeaderStepMin, kLeaderStepMax);
        if (!IsPositionFree(boundary, radius, target))
            findRandomFreePosition(boundary, radius, &target);
        walkTo(target, kLeaderStepSeconds);
    }
    else
    {
        const Ogre::Vector2 target = predecessor->getPosition() - predecessor->getHeading() * kFollowDistance;
        // A chick 0.1 units from its spot (0.01 squared) idles, while one 0.2 units off (0.04)
        // walks. Without this threshold it would shuffle about on tiny corrections. A blocked spot
        // also means idling.
        if (target.squaredDistance(position) >= kFollowMinDistanceSq && IsPositionFree(boundary, radius, target))
            walkTo(target, kFollowStepSeconds);
        else
            addSubgoal(new GoalIdle(mpOwner, kFormationIdleSeconds));
    }
    mStatus = GS_ACTIVE;
    // Forgotten with each new plan, so the same animal can drive the chick off again if it is
    // still close.
    mLastThreatId = -1;
}

void GoalMoveInFormation::escapeFrom(const Animal* pAnimal)
{
    const Boundary& boundary = *mpOwner->getYard()->getBoundary();
    const Ogre::Vector2 position = mpOwner->getPosition();
    const Ogre::Vector2 away = OgreUtils::rotateRandomly(position - pAnimal->getPosition(), kEscapeTurnFraction);
    // Normalising makes the step half a unit long however near the other animal is.
    Ogre::Vector2 target = position + away.normalisedCopy() * kEscapeDistance;
    const float radius = mpOwner->getRadius();
    // The straight step is tried first, then a random free spot. The warning is logged only when
    // both fail.
    if (!IsPositionFree(boundary, radius, target) && !findRandomFreePosition(boundary, radius, &target))
        QOR::logMessage("Fail in GoalMoveInFormation::escapeFrom(const Animal* pAnimal)", QOR::LL_WARNING);
    walkTo(target, kEscapeSeconds);
}

int GoalMoveInFormation::process(float dt)
{
    activateIfInactive();
    std::vector<Animal*> animals;
    mpOwner->getYard()->collectAnimals(animals, false);
    const Ogre::Vector2 position = mpOwner->getPosition();
    for (const Animal* other : animals)
    {
        if (other == mpOwner)
            continue;
        // With radii of 0.1 and 0.3 the reach is 0.6, so an animal 0.5 units away counts as too
        // close (0.25 against 0.36).
        const float reach = mpOwner->getRadius() + kThreatGap + other->getRadius();
        if (position.squaredDistance(other->getPosition()) >= reach * reach)
            continue;
        // The same animal staying close must not restart the escape on every call, or the walk
        // would never get under way. A different one replaces the current step at once.
        if (other->getId() != mLastThreatId)
        {
            mLastThreatId = other->getId();
            clearSubgoals("", false);
            escapeFrom(other);
        }
        // One animal is handled per call: the first in the yard's order that is too close, not
        // necessarily the nearest.
        break;
    }

    const int result = processSubgoals(dt);
    // Inactive instead of completed, so the next process call plans a new step.
    if (result == GS_COMPLETED)
        mStatus = GS_INACTIVE;
    else if (result == GS_FAILED)
    {
        // A failed walk is dropped for a short idle. The goal stays active and plans again once
        // the idle completes.
        clearSubgoals("", false);
        addSubgoal(new GoalIdle(mpOwner, kFormationIdleSeconds));
    }
    return mStatus;
}

} // namespace Game
