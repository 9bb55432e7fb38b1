/*
 * Carries out an animal's behaviours tick by tick, from idling, wandering and fleeing to walking a
 * planned route round other bodies. A goal's process first activates it if it is inactive, then
 * advances it and answers its status; going back to inactive asks for another start on the next
 * tick. Simple goals act on the owner's animation, node and steering flags, while composite goals
 * can queue simple ones and judge their result. The steering flags and the movement lock belong to
 * the animal and outlast a goal, so cancel or terminate must follow a goal that changed them. The
 * route goal has to be prepared before its first tick.
 */
#include "game/animal/AnimalGoals.h"

#include "game/animal/Affector.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalHomeServices.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/animal/DebugLabel.h"
#include "game/animal/DummyQueries.h"
#include "game/animal/SteeringBehavior.h"
#include "game/content/AnimalHome.h"
#include "game/core/OgreUtils.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreStringConverter.h>

#include <algorithm>
#include <limits>

namespace Game
{

namespace
{

// Shared by the goals below: fleeing and evading switch these off and cancel switches them on
// again, while wandering switches them on and its cancel takes them off.
const int kGroupFlags =
    SteeringBehavior::SB_COHESION | SteeringBehavior::SB_SEPARATION | SteeringBehavior::SB_ALIGNMENT;

/// Squared distances below this are at the target.
const float kArrivedDistanceSq = 0.01f;
/// Seconds without any change of distance after which a move gives up.
const float kStuckSeconds = 0.5f;

void playAnimalState(Animal* animal, const std::string& state, bool loop)
{
    animal->getVisual()->playState(state, loop);
}

bool animalAnimationEnded(const Animal* animal)
{
    return animal->getVisual()->isAnimationFinished();
}

// The ground vector's y is the world's z, and the zero height keeps turns level.
Ogre::Vector3 flatDirection(const Ogre::Vector2& ground)
{
    return Ogre::Vector3(ground.x, 0.0f, ground.y);
}

/** The end test of both moves: at the target, or stuck; completed within
    half the animal's radius, failed farther off. Otherwise the status. */
int moveEnd(const Animal* animal, float distanceSq, float stuckTime, int status)
{
    // With a radius of 1 the limit is 0.5, squared 0.25: stuck at a distance of 0.4 (0.16)
    // completes the move, stuck at 0.6 (0.36) fails it.
    if (distanceSq < kArrivedDistanceSq || stuckTime > kStuckSeconds)
    {
        const float halfRadius = animal->getRadius() * 0.5f;
        return distanceSq > halfRadius * halfRadius ? GS_FAILED : GS_COMPLETED;
    }
    return status;
}

/// The stuck clock of the moves: it runs while the distance stays exactly the same.
/// The squared distance to the target on the animal's debug label.
void labelDistance(Animal* animal, float distanceSq)
{
    // Tested first so that the text is not built on every tick while labels are off.
    if (DebugLabel::isSwitchedOn())
        animal->addLabelLine("distSq: " + Ogre::StringConverter::toString(distanceSq));
}

// Only an exactly equal distance counts as standing still; the smallest change resets the clock.
// With ticks of 0.2 seconds it reads 0.2, 0.4 and 0.6, so moveEnd gives up on the third unchanged
// tick.
void trackProgress(float distanceSq, float dt, float* pLastDistanceSq, float* pStuckTime)
{
    if (distanceSq != *pLastDistanceSq)
    {
        *pStuckTime = 0.0f;
        *pLastDistanceSq = distanceSq;
    }
    else
        *pStuckTime += dt;
}

/// The route goal's precondition, named as its assertion reads.
bool UseDummy(const Animal* animal)
{
    return animal->usesDummy();
}

} // namespace

// GoalIdle

GoalIdle::GoalIdle(Animal* owner, float duration) : GoalIdle(owner, duration, "GoalIdle") {}

GoalIdle::GoalIdle(Animal* owner, float duration, const std::string& name)
    : Goal<Animal>(owner, name), mTimeLeft(duration)
{
}

void GoalIdle::activate()
{
    mStatus = GS_ACTIVE;
    playOnce();
}

void GoalIdle::playOnce()
{
    playAnimalState(mpOwner, "idle", false);
}

int GoalIdle::process(float dt)
{
    activateIfInactive();
    return replay(dt);
}

// Expects the clip to have been started already, which process ensures by activating first.
int GoalIdle::replay(float dt)
{
    // The time runs on over all plays of the clip; activate does not reset it.
    mTimeLeft -= dt;
    if (!animalAnimationEnded(mpOwner))
        return mStatus;
    // The goal ends only with a finished clip, so its duration is rounded up to whole plays. With
    // 10 seconds and a clip of 3, the clip ends at 3, 6 and 9 with time left and goes inactive to
    // be played again, and the goal completes at about 12.
    mStatus = mTimeLeft < 0.0f ? GS_COMPLETED : GS_INACTIVE;
    return mStatus;
}

// GoalPlayAnim

GoalPlayAnim::GoalPlayAnim(Animal* owner, float duration) : Goal<Animal>(owner, "GoalPlayAnim"), mTimeLeft(duration) {}

// Must be called before the first process, because activate asserts that a clip was set.
void GoalPlayAnim::setAnimation(const std::string& state)
{
    mAnimation = state;
    mIsAnimSet = true;
}

void GoalPlayAnim::activate()
{
    QOR_ASSERT(mIsAnimSet);
    mStatus = GS_ACTIVE;
    playAnimalState(mpOwner, mAnimation, false);
}

int GoalPlayAnim::process(float dt)
{
    activateIfInactive();
    mTimeLeft -= dt;
    if (!animalAnimationEnded(mpOwner))
        return mStatus;
    // As in GoalIdle the clip is not cut short: a duration of 0 gives a single play, which is how
    // GoalLying sits down and stands up.
    mStatus = mTimeLeft < 0.0f ? GS_COMPLETED : GS_INACTIVE;
    return mStatus;
}

// GoalWander

GoalWander::GoalWander(Animal* owner, float duration) : Goal<Animal>(owner, "GoalWander"), mTimeLeft(duration) {}

void GoalWander::activate()
{
    mStatus = GS_ACTIVE;
    // cancel has to take off this same set of flags.
    mpOwner->getSteering().turnOn(SteeringBehavior::SB_WANDER | SteeringBehavior::SB_WALL_AVOIDANCE | kGroupFlags);
    playAnimalState(mpOwner, "move", true);
    mpOwner->unlockMovement();
}

// Time alone ends the wandering. Completion leaves the steering on and the movement unlocked until
// terminate or cancel is called.
int GoalWander::process(float dt)
{
    activateIfInactive();
    mTimeLeft -= dt;
    if (mTimeLeft < 0.0f)
        mStatus = GS_COMPLETED;
    return mStatus;
}

void GoalWander::terminate()
{
    // Inactive, so the goal can be started again, though with only the time it had left.
    mStatus = GS_INACTIVE;
    cancel();
}

void GoalWander::cancel()
{
    mpOwner->getSteering().turnOff(SteeringBehavior::SB_WANDER | SteeringBehavior::SB_WALL_AVOIDANCE | kGroupFlags);
    mpOwner->lockMovement();
}

// GoalRepulsion

GoalRepulsion::GoalRepulsion(Animal* owner) : Goal<Animal>(owner, "GoalRepulsion") {}

// Group steering goes off so that cohesion and alignment do not draw the fleeing animal back to
// its group.
void GoalRepulsion::activate()
{
    mStatus = GS_ACTIVE;
    SteeringBehavior& steering = mpOwner->getSteering();
    steering.turnOff(kGroupFlags);
    steering.turnOn(SteeringBehavior::SB_FLEE);
    playAnimalState(mpOwner, "flee", true);
    mpOwner->unlockMovement();
}

// The flee target is refreshed each tick, as the repulsor may move or another may become the
// closest. Without a repulsor the last target stays. The goal does not complete by itself; whoever
// runs it has to end it.
int GoalRepulsion::process(float)
{
    activateIfInactive();
    if (const Affector* repulsor = mpOwner->getAffectorProcessor().getClosestRepulsor())
        mpOwner->getSteering().setFleeTarget(repulsor->getPosition());
    return mStatus;
}

void GoalRepulsion::terminate()
{
    mStatus = GS_INACTIVE;
    cancel();
}

void GoalRepulsion::cancel()
{
    mpOwner->lockMovement();
    mpOwner->getSteering().turnOn(kGroupFlags);
    mpOwner->getSteering().turnOff(SteeringBehavior::SB_FLEE);
}

// GoalPursuitSimple

GoalPursuitSimple::GoalPursuitSimple(Animal* owner) : Goal<Animal>(owner, "GoalPursuitSimple") {}

// The agent must have a pursued animal by now. It is handed to the steering only here, so a later
// change in the agent takes effect with the next activation.
void GoalPursuitSimple::activate()
{
    mStatus = GS_ACTIVE;
    Steerable* mpPursuitedAnimal = mpOwner->getAgent().getPursuitedAnimal();
    QOR_ASSERT(mpPursuitedAnimal);
    mpOwner->getSteering().setEvader(mpPursuitedAnimal);
    mpOwner->getSteering().turnOn(SteeringBehavior::SB_PURSUIT);
    playAnimalState(mpOwner, "flee", true);
    mpOwner->unlockMovement();
}

// The chase has no time limit or catching test; it stays active until it is ended from outside.
int GoalPursuitSimple::process(float)
{
    activateIfInactive();
    return mStatus;
}

void GoalPursuitSimple::terminate()
{
    mStatus = GS_COMPLETED;
    cancel();
}

void GoalPursuitSimple::cancel()
{
    mpOwner->lockMovement();
    mpOwner->getSteering().turnOff(SteeringBehavior::SB_PURSUIT);
}

// GoalEvadeSimple

const float GoalEvadeSimple::kEvadeSeconds = 5.0f;

GoalEvadeSimple::GoalEvadeSimple(Animal* owner) : Goal<Animal>(owner, "GoalEvadeSimple"), mTimeLeft(kEvadeSeconds) {}

void GoalEvadeSimple::activate()
{
    mStatus = GS_ACTIVE;
    Steerable* threat = mpOwner->getAgent().getThreat();
    // With nobody to evade the goal is done at once, before any flag is changed or the movement is
    // unlocked.
    if (!threat)
    {
        mStatus = GS_COMPLETED;
        return;
    }
    SteeringBehavior& steering = mpOwner->getSteering();
    steering.turnOff(kGroupFlags);
    steering.turnOn(SteeringBehavior::SB_WALL_AVOIDANCE | SteeringBehavior::SB_WANDER);
    steering.setPursuer(threat);
    steering.turnOn(SteeringBehavior::SB_EVADE);
    playAnimalState(mpOwner, "flee", true);
    mpOwner->unlockMovement();
}

int GoalEvadeSimple::process(float dt)
{
    activateIfInactive();
    // Catches the case without a threat, where activate has already completed the goal.
    if (mStatus != GS_ACTIVE)
        return mStatus;
    mTimeLeft -= dt;
    if (mTimeLeft < 0.0f)
        mStatus = GS_COMPLETED;
    return mStatus;
}

void GoalEvadeSimple::terminate()
{
    mStatus = GS_COMPLETED;
    cancel();
}

// Undoes activate: the group flags come back, the three flags of the evasion go off and the
// movement is locked.
void GoalEvadeSimple::cancel()
{
    SteeringBehavior& steering = mpOwner->getSteering();
    steering.turnOn(kGroupFlags);
    steering.turnOff(SteeringBehavior::SB_WALL_AVOIDANCE | SteeringBehavior::SB_WANDER);
    mpOwner->lockMovement();
    steering.turnOff(SteeringBehavior::SB_EVADE);
}

// GoalMove

GoalMove::GoalMove(Animal* owner) : Goal<Animal>(owner, "GoalMove") {}

// The steering does the walking; the goal only gives it a target and then watches the distance.
// Alignment and cohesion go off because they would pull the animal away from its target, while
// separation is left as it was.
void GoalMove::activate()
{
    mStatus = GS_ACTIVE;
    mpOwner->unlockMovement();
    mStuckTime = 0.0f;
    // Infinity differs from every real distance, so the first tick cannot count as stuck.
    mLastDistanceSq = std::numeric_limits<float>::infinity();
    SteeringBehavior& steering = mpOwner->getSteering();
    steering.turnOn(SteeringBehavior::SB_SEEK);
    playAnimalState(mpOwner, "move", true);
    steering.setSeekTarget(mTarget);
    steering.turnOff(SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION);
}

int GoalMove::process(float dt)
{
    activateIfInactive();
    const float distanceSq = mpOwner->getPosition().squaredDistance(mTarget);
    labelDistance(mpOwner, distanceSq);
    trackProgress(distanceSq, dt, &mLastDistanceSq, &mStuckTime);
    mStatus = moveEnd(mpOwner, distanceSq, mStuckTime, mStatus);
    activateIfInactive();
    return mStatus;
}

void GoalMove::terminate()
{
    mStatus = GS_INACTIVE;
    cancel();
}

void GoalMove::cancel()
{
    mpOwner->lockMovement();
    mpOwner->getSteering().turnOff(SteeringBehavior::SB_SEEK);
    mpOwner->getSteering().turnOn(SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION);
}

// GoalMove2

GoalMove2::GoalMove2(Animal* owner) : Goal<Animal>(owner, "GoalMove2") {}

// Neither steering nor an unlocked movement is needed, since process sets the position itself.
void GoalMove2::activate()
{
    mStatus = GS_ACTIVE;
    mStuckTime = 0.0f;
    mLastDistanceSq = std::numeric_limits<float>::infinity();
    playAnimalState(mpOwner, "move", true);
}

int GoalMove2::process(float dt)
{
    activateIfInactive();
    const Ogre::Vector2 position = mpOwner->getPosition();
    const float distanceSq = position.squaredDistance(mTarget);
    labelDistance(mpOwner, distanceSq);
    const Ogre::Vector2 step = (mTarget - position).normalisedCopy() * dt * mpOwner->getMaxSpeed();
    // A step that would reach or pass the target lands on it instead. At speed 2 and a tick of 0.1
    // the step is 0.2, so from a distance of 0.15 the animal is put exactly on the target.
    mpOwner->setPosition(step.squaredLength() < distanceSq ? position + step : mTarget);
    trackProgress(distanceSq, dt, &mLastDistanceSq, &mStuckTime);
    // The distance was measured before the step, so a landing such as that one is noticed on the
    // next tick, when it reads 0.
    mStatus = moveEnd(mpOwner, distanceSq, mStuckTime, mStatus);
    return mStatus;
}

// GoalRotation

GoalRotation::GoalRotation(Animal* owner) : Goal<Animal>(owner, "GoalRotation") {}

void GoalRotation::setTarget(const Ogre::Vector2& target)
{
    mTarget = target;
    mDesiredDirectionSet = true;
}

void GoalRotation::activate()
{
    QOR_ASSERT(mDesiredDirectionSet);
    mStatus = GS_ACTIVE;
    // Fixed for the whole turn, even if the animal is moved meanwhile. A zero vector stays zero
    // when normalised, which process tests for.
    mWantedDirection = (mTarget - mpOwner->getPosition()).normalisedCopy();
}

int GoalRotation::process(float dt)
{
    activateIfInactive();
    // Standing on the target there is nothing to face; turning towards no
    // direction would never arrive.
    if (mWantedDirection.isZeroLength())
    {
        mStatus = GS_COMPLETED;
        return mStatus;
    }
    const float step = dt * mpOwner->getRotationRate();
    int turnSign = 0;
    // The turning happens here; the clips below only accompany it, and turnSign tells them the
    // side.
    if (OgreUtils::turnNodeTowards(mpOwner->getNode(), flatDirection(mWantedDirection), step, &turnSign))
    {
        mStatus = GS_COMPLETED;
        return mStatus;
    }
    // A new clip waits for the last one to end, or it would start afresh every tick. The first
    // does not wait, because the clip running before may be a looped one.
    if (!mAnimationStarted || animalAnimationEnded(mpOwner))
    {
        const char* state = "rotation-right";
        // The product grows as the animal comes to face the target, so small remaining angles get
        // the slow clip. For a unit heading and a limit of 0.9, 20 degrees off gives 0.94 and the
        // slow clip, 40 degrees gives 0.77 and a sideways one.
        if (mpOwner->getHeading().dotProduct(mWantedDirection) > mpOwner->getSlowRotation())
            state = "rotation-slow";
        else if (turnSign > 0)
            state = "rotation-left";
        playAnimalState(mpOwner, state, false);
        mAnimationStarted = true;
    }
    return mStatus;
}

void GoalRotation::terminate()
{
    mStatus = GS_INACTIVE;
    cancel();
}

// GoalNavRouteSimple

GoalNavRouteSimple::GoalNavRouteSimple(Animal* owner, Route* route)
    : Goal<Animal>(owner, "GoalNavRouteSimple"), mpRoute(route)
{
    // Callers have to test the found route for null before making this goal.
    QOR_ASSERT(mpRoute);
}

GoalNavRouteSimple::~GoalNavRouteSimple() = default;

// Rewinds the route, so a goal activated again walks it from the start, and keeps the starting
// direction for the turn on the spot.
void GoalNavRouteSimple::activate()
{
    QOR_ASSERT(mpRoute);
    mStatus = GS_ACTIVE;
    mFirstTurnDone = false;
    mpRoute->restart();
    mFirstDirection = mpRoute->getDirection();
    playAnimalState(mpOwner, "move", true);
}

int GoalNavRouteSimple::process(float dt)
{
    activateIfInactive();
    const float turnStep = dt * mpOwner->getRotationRate();
    // The animal first turns on the spot and starts along the route on the tick after the turn is
    // done. A starting direction too short to use skips the turn.
    if (!mFirstTurnDone)
    {
        if (mFirstDirection.length() <= kNoDirection)
            mFirstTurnDone = true;
        else
            mFirstTurnDone = OgreUtils::turnNodeTowards(mpOwner->getNode(), flatDirection(mFirstDirection), turnStep);
        return mStatus;
    }
    mpRoute->advance(dt, mpOwner->getMaxSpeed());
    // The yard's walking grid may pass nearer the fence than a wide animal's
    // radius: the animal walks beside the route there, clear of the fence.
    Ogre::Vector2 at = mpRoute->getPosition();
    // Only the animal's copy of the position is moved inward. The route keeps its own, so its
    // progress and end do not depend on the fence.
    if (const AnimalYard* yard = mpOwner->getYard())
        keepRadiusInside(*yard->getBoundary(), mpOwner->getRadius(), &at);
    mpOwner->set3DPosition(Terrain::single().getTerrainPoint(at));
    const Ogre::Vector2& direction = mpRoute->getDirection();
    if (!direction.isZeroLength())
        OgreUtils::turnNodeTowards(mpOwner->getNode(), flatDirection(direction), turnStep);
    // Tested after the position is set, so that the animal stands at the route's end when the goal
    // completes.
    if (mpRoute->isFinished())
        mStatus = GS_COMPLETED;
    return mStatus;
}

// GoalWait

GoalWait::GoalWait(Animal* owner, float duration) : GoalComposite<Animal>(owner, "GoalWait"), mTimeLeft(duration) {}

// Only counts time; no subgoals are added or processed.
int GoalWait::process(float dt)
{
    activateIfInactive();
    mTimeLeft -= dt;
    // The goal itself is completed, not only its answer: an answer alone
    // would leave it active at the front of its parent for ever.
    if (mTimeLeft < 0.0f)
        mStatus = GS_COMPLETED;
    return mStatus;
}

// GoalLying

GoalLying::GoalLying(Animal* owner, float duration) : GoalComposite<Animal>(owner, "GoalLying"), mTimeLeft(duration)
{
    mTerminateWhenPreempted = false;
}

void GoalLying::activate()
{
    mStatus = GS_ACTIVE;
    GoalPlayAnim* sit = new GoalPlayAnim(mpOwner, 0.0f);
    sit->setAnimation("sit");
    addSubgoal(sit);
    mStandingUp = false;
}

// Runs in three phases: the sitting clip, the lying clip started again whenever it ends, and the
// standing clip. Only the end of the last completes the goal, so it lasts somewhat longer than its
// duration.
int GoalLying::process(float dt)
{
    activateIfInactive();
    const int result = processSubgoals(dt);
    if (result == GS_COMPLETED || result == GS_FAILED)
    {
        if (mStandingUp)
            mStatus = GS_COMPLETED;
        else if (animalAnimationEnded(mpOwner))
            playAnimalState(mpOwner, "sitIdle", false);
    }
    mTimeLeft -= dt;
    // Harmless on the following ticks, as interrupt returns at once when standing up has begun.
    if (mTimeLeft < 0.0f)
        interrupt();
    return mStatus;
}

void GoalLying::interrupt()
{
    if (mStandingUp)
        return;
    // Active, so that a goal interrupted before its first tick does not run activate afterwards,
    // which would add the sitting clip and clear mStandingUp.
    mStatus = GS_ACTIVE;
    GoalPlayAnim* stand = new GoalPlayAnim(mpOwner, 0.0f);
    stand->setAnimation("stand");
    addSubgoal(stand);
    mStandingUp = true;
}

// GoalGoToPlace

GoalGoToPlace::GoalGoToPlace(Animal* owner, int moverKind)
    : GoalComposite<Animal>(owner, "GoalGoToPlace"), mMoverKind(moverKind)
{
}

// Without this call the walk has no limit. The seconds are counted down in place and activate does
// not restore them.
void GoalGoToPlace::setTimeLimit(float seconds)
{
    mTimeLimit = seconds;
    mHasTimeLimit = true;
}

void GoalGoToPlace::activate()
{
    mStatus = GS_ACTIVE;
    clearSubgoals("", false);
    // Kind 1 walks by steering, so flags such as wall avoidance can bend its path; any other kind
    // goes straight to the target by setting positions.
    if (mMoverKind == 1)
    {
        GoalMove* move = new GoalMove(mpOwner);
        move->setTarget(mTarget);
        addSubgoal(move);
    }
    else
    {
        GoalMove2* move = new GoalMove2(mpOwner);
        move->setTarget(mTarget);
        addSubgoal(move);
    }
    GoalRotation* rotation = new GoalRotation(mpOwner);
    rotation->setTarget(mTarget);
    addSubgoal(rotation);
}

int GoalGoToPlace::process(float dt)
{
    activateIfInactive();
    if (mHasTimeLimit)
    {
        mTimeLimit -= dt;
        // Running out of time counts as completed. The subgoals still get this tick, and a failure
        // among them replaces the answer.
        if (mTimeLimit < 0.0f)
            mStatus = GS_COMPLETED;
    }
    const int result = processSubgoals(dt);
    if (result == GS_COMPLETED || result == GS_FAILED)
        mStatus = result;
    return mStatus;
}

void GoalGoToPlace::terminate()
{
    // The subgoals have to be ended as well, because a running GoalMove holds the seek flag and
    // keeps the movement unlocked.
    terminateAll();
    mStatus = GS_INACTIVE;
}

// GoalNavRoute

const float GoalNavRoute::kBlockedWaitSeconds = 10.0f;
const int GoalNavRoute::kEscapeDirections = 10;

// The random budget of 20 to 50 seconds covers the whole walk, with its waits and detours.
GoalNavRoute::GoalNavRoute(Animal* owner, const Ogre::Vector2& target)
    : GoalComposite<Animal>(owner, "GoalNavRoute"), mTarget(target), mTimeLeft(QOR::randFloat(20.0f, 50.0f))
{
}

Dummy& GoalNavRoute::dummy() const
{
    Dummy* animalDummy = requireHomeServices(*mpOwner, "getAnimalDummy").getAnimalDummy(*mpOwner);
    QOR_ASSERT(animalDummy);
    return *animalDummy;
}

// Must be called before the first process, since activate asserts it. The goal can be run even
// after false: the dummy is left waiting, and process plans again after a pause.
bool GoalNavRoute::prepare()
{
    QOR_ASSERT(UseDummy(mpOwner));
    mStatus = GS_INACTIVE;
    mPrepared = true;
    if (buildRoute())
        return true;
    leaveWaiting();
    return false;
}

void GoalNavRoute::leaveWaiting()
{
    // An animal taken out of its yard has no home to ask for its dummy.
    AnimalHomeServices* home = findHomeServices(*mpOwner);
    Dummy* own = home ? home->getAnimalDummy(*mpOwner) : nullptr;
    if (!own)
        return;
    // The two settings work together: the blocked flag makes the next process put in an idle, and
    // the state makes it plan again when that idle ends.
    own->setRouteState(Dummy::DRS_WAITING_FOR_ROUTE);
    own->setBlocked(true);
}

// Plans from where the animal stands now. Only success adds a walk and changes the dummy; after a
// failure everything is as before and the caller decides what follows.
bool GoalNavRoute::buildRoute()
{
    RouteManager* routes = mpOwner->getHome()->getRouteManager();
    if (!routes)
        return false;
    Dummy& own = dummy();
    AnimalHomeServices& home = requireHomeServices(*mpOwner, "getMaintainingWorkerDummy");
    // The animal's own body must not count as an obstacle on its path. The worker maintaining it
    // is passed over too, here and in collectColliding.
    std::vector<Dummy*> ignored = {&own};
    if (Dummy* worker = home.getMaintainingWorkerDummy(*mpOwner))
        ignored.push_back(worker);
    std::vector<Dummy*> yardDummies;
    home.collectYardDummies(yardDummies);
    Route* route = findRouteAvoidingStatic(*routes, mpOwner->getPosition(), mTarget, yardDummies, ignored);
    if (!route)
    {
        // In a small yard the room kept round every other body can close the
        // whole grid. Bodies that walk or wait for a route make way when they
        // are met (the walk steps aside from them), so plan past them and keep
        // clear only of those that stand: bodies standing free and workers.
        yardDummies.erase(std::remove_if(yardDummies.begin(), yardDummies.end(),
                                         [](const Dummy* other) {
                                             return other->getRouteState() != Dummy::DRS_STANDING_FREE &&
                                                    other->getRouteState() != Dummy::DRS_WORKER;
                                         }),
                          yardDummies.end());
        route = findRouteAvoidingStatic(*routes, mpOwner->getPosition(), mTarget, yardDummies, ignored);
    }
    if (!route)
        return false;
    addSubgoal(new GoalNavRouteSimple(mpOwner, route));
    own.setRouteState(Dummy::DRS_ON_ROUTE);
    own.setBlocked(false);
    return true;
}

std::vector<Dummy*> GoalNavRoute::collectColliding() const
{
    AnimalHomeServices& home = requireHomeServices(*mpOwner, "collectYardDummies");
    std::vector<Dummy*> yardDummies;
    home.collectYardDummies(yardDummies);
    const Dummy* worker = home.getMaintainingWorkerDummy(*mpOwner);
    yardDummies.erase(std::remove(yardDummies.begin(), yardDummies.end(), worker), yardDummies.end());
    std::vector<Dummy*> colliding;
    collectCollidingDummies(dummy(), yardDummies, &colliding);
    return colliding;
}

// Walks the animal a little aside from the bodies it has met. False means no way out was found,
// and callers then leave the dummy waiting. The animal must be in a yard, whose boundary limits
// the search.
bool GoalNavRoute::escape(const std::vector<Dummy*>& colliding)
{
    // A body that stands still will not make way.
    if (anyDummyStandingFree(colliding))
        return false;
    const Boundary* boundary = mpOwner->getYard()->getBoundary();
    Ogre::Vector2 point;
    if (!findEscapePoint(dummy(), colliding, *boundary, &point, kEscapeDirections))
        return false;
    // The old walk is dropped before a new route is known. If none is found, the caller's
    // leaveWaiting leads to an idle on the next tick, so the goal is not left without a subgoal.
    clearSubgoals("", false);
    RouteManager* routes = mpOwner->getHome()->getRouteManager();
    Route* route = routes ? findRouteStatic(*routes, mpOwner->getPosition(), point) : nullptr;
    if (!route)
        return false;
    addSubgoal(new GoalNavRouteSimple(mpOwner, route));
    // Marked as standing although it walks: others that meet it then wait instead of stepping
    // aside too, and process knows by this state to plan for the real target once the detour is
    // done.
    dummy().setRouteState(Dummy::DRS_STANDING_FREE);
    dummy().setBlocked(false);
    return true;
}

void GoalNavRoute::activate()
{
    QOR_ASSERT(mPrepared);
    mStatus = GS_ACTIVE;
}

// The subgoals run first, then the dummy's state decides what their result means: the end of a
// walk is arrival on a route, but only a cue to plan again after a detour or a wait.
int GoalNavRoute::process(float dt)
{
    activateIfInactive();
    const int result = processSubgoals(dt);
    mTimeLeft -= dt;
    Dummy& own = dummy();
    // A waiting animal is spared here even when its time is up, so that it gets another try at a
    // route when its idle ends.
    if (mTimeLeft < 0.0f && own.getRouteState() != Dummy::DRS_WAITING_FOR_ROUTE)
    {
        mStatus = GS_FAILED;
        return mStatus;
    }

    const bool blocked = own.isBlocked();
    // Cleared as soon as it is read, so that one block causes one wait and does not replace the
    // idle on every tick.
    own.setBlocked(false);
    if (blocked)
    {
        // Someone is in the way: wait a while, then plan again.
        clearSubgoals("", false);
        addSubgoal(new GoalIdle(mpOwner, kBlockedWaitSeconds));
        return mStatus;
    }

    switch (own.getRouteState())
    {
    case Dummy::DRS_STANDING_FREE:
        // The detour is over; plan for the target again from here.
        if (result == GS_COMPLETED && !buildRoute())
            leaveWaiting();
        break;
    case Dummy::DRS_ON_ROUTE:
        if (result == GS_COMPLETED)
            mStatus = GS_COMPLETED;
        else if (result == GS_ACTIVE)
        {
            // Collisions are looked for on every tick of the walk, since the other bodies move
            // after the route was planned.
            const std::vector<Dummy*> colliding = collectColliding();
            if (!colliding.empty() && !escape(colliding))
                leaveWaiting();
        }
        break;
    case Dummy::DRS_WAITING_FOR_ROUTE:
        // The pause is over. A new route is tried first; stepping aside comes only when there is
        // none and somebody is in the way.
        if (result == GS_COMPLETED && !buildRoute())
        {
            const std::vector<Dummy*> colliding = collectColliding();
            if (colliding.empty())
            {
                // Time ends a waiting goal only when there is neither a route nor a body to step
                // aside from; otherwise another round of waiting or a detour follows.
                if (mTimeLeft < 0.0f)
                    mStatus = GS_FAILED;
                else
                    leaveWaiting();
            }
            else if (!escape(colliding))
                leaveWaiting();
        }
        break;
    default:
        break;
    }
    return mStatus;
}

void GoalNavRoute::terminate()
{
    mStatus = GS_COMPLETED;
    // The dummy must not stay marked as on a route or standing free, as other animals plan by
    // these states.
    leaveWaiting();
}

void GoalNavRoute::cancel()
{
    leaveWaiting();
}

// Answers true for the change of the closest repulsion without acting on it, and false for every
// other telegram.
bool GoalNavRoute::handleMessage(const Telegram& telegram)
{
    return telegram == kClosestRepulsionChangeTelegram;
}

} // namespace Game
