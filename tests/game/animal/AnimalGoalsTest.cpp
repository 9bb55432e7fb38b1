/*
 * Drives an animal's goals frame by frame and checks when they end, with which status, and what
 * they leave behind on the animal. Most tests make an animal with no brain and process the goal
 * directly, so nothing else picks a goal for it; the fence test gives its bull a brain and lets
 * the whole scene live instead. Goals act through state the tests can read back: steering flags,
 * the movement lock, position and heading. Route goals also work through the animal's dummy, which
 * carries route state and a blocked flag; their tests build the grid first, then prepare the goal,
 * then process it.
 */
#include "game/animal/AnimalGoals.h"
#include "game/animal/Boundary.h"
#include "game/animal/Brain.h"
#include "game/animal/Locomotion.h"
#include "game/animal/SteeringBehavior.h"
#include "game/core/OgreUtils.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/MindsFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <OgreSceneNode.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::Animal;
using Game::SteeringBehavior;

// Kept as one mask because the goals under test switch these three together. Testing getFlags() &
// kGroup against 0 demands that all three bits are clear.
const int kGroup = SteeringBehavior::SB_COHESION | SteeringBehavior::SB_SEPARATION | SteeringBehavior::SB_ALIGNMENT;

/// A parent that runs its goals in order, as a brain's goal list does.
class GoalList : public Game::GoalComposite<Animal>
{
public:
    // Subgoals are handed over with new and the tests do not delete them, so treat a pointer to
    // one as borrowed once it is in the list.
    explicit GoalList(Animal* owner) : GoalComposite(owner, "GoalList") {}
    void activate() override { mStatus = Game::GS_ACTIVE; }
    int process(float dt) override
    {
        // Activation has to come first so that mStatus is GS_ACTIVE while the subgoals run. The
        // result of processSubgoals is returned but not stored here, so callers judge progress by
        // the subgoals that remain.
        activateIfInactive();
        return processSubgoals(dt);
    }
    void cancel() override {}
};

class AnimalGoals : public AnimalTest::MindsScene
{
};

TEST_F(AnimalGoals, AnIdleGoalReplaysItsAnimationUntilACycleEndsAfterItsTime)
{
    // The bundled idle animations last 3 s: 10 s of idling end with the
    // fourth cycle, at about 12 s.
    Animal* horse = make("horse", "bay", nullptr);
    Game::GoalIdle idle(horse, 10.0f);
    int cycles = 0;
    float time = 0.0f;
    int status = Game::GS_ACTIVE;
    // The 20 s bound lets a goal that does not complete fail the checks below instead of hanging
    // the test.
    while (time < 20.0f && status != Game::GS_COMPLETED)
    {
        status = idle.process(kFrame);
        time += kFrame;
        // The goal reports GS_INACTIVE when a cycle ends with time still left and GS_COMPLETED on
        // the last one. With 3 s cycles that is inactive at about 3, 6 and 9 s and completed at
        // about 12 s, the first end past 10 s, hence four.
        if (status == Game::GS_INACTIVE || status == Game::GS_COMPLETED)
            ++cycles;
        // The goal waits for the animation to reach its end, so the visual must be advanced by the
        // same step as the goal.
        horse->getVisual()->update(kFrame);
    }
    EXPECT_EQ(status, Game::GS_COMPLETED);
    EXPECT_EQ(cycles, 4);
    EXPECT_GE(time, 12.0f);
    // The margin of 0.6 s allows for a few frames of delay at the cycle changes, but not for a
    // fifth cycle, which would end at 15 s.
    EXPECT_LT(time, 12.6f);
}

TEST_F(AnimalGoals, APlayAnimationGoalOfNoDurationPlaysOneCycleAndNeedsItsState)
{
    Animal* cow = make("cow", "brown", nullptr);
    Game::GoalPlayAnim sit(cow, 0.0f);
    sit.setAnimation("sit");
    // The bundled lying-down animation lasts 1.2 s.
    const float time = runToEnd(sit, cow, 5.0f);
    EXPECT_EQ(sit.getStatus(), Game::GS_COMPLETED);
    EXPECT_GE(time, 1.2f);
    EXPECT_LT(time, 1.5f);

    // Without setAnimation the goal has nothing to play, and the first process must assert instead
    // of ending quietly.
    Game::GoalPlayAnim nameless(cow, 0.0f);
    EXPECT_ASSERTION(nameless.process(kFrame), "mIsAnimSet");
}

TEST_F(AnimalGoals, AWaitGoalWhoseTimeRanOutIsCompletedAndLeavesItsParent)
{
    Animal* hen = make("hen", "white", nullptr);
    GoalList list(hen);
    list.addSubgoal(new Game::GoalWait(hen, 1.0f));
    // addSubgoal puts the new goal in front, so the one added last runs first. With no duration it
    // ends after a single cycle of 3 s, and the 150 frames have to cover that plus the one-second
    // wait.
    list.addSubgoal(new Game::GoalIdle(hen, 0.0f));
    // The idle goal runs first; the wait follows and must go once its second is over.
    run(list, hen, 150);
    // The streamed text is evaluated only when the check fails, that is, when the list still has a
    // front goal to name.
    EXPECT_TRUE(list.getSubgoals().empty()) << "front: " << list.getFrontSubgoal()->getName();

    Game::GoalWait wait(hen, 0.5f);
    // The counts depend on kFrame: ten frames must be shorter than 0.5 s and twenty at least as
    // long.
    run(wait, hen, 10);
    EXPECT_EQ(wait.getStatus(), Game::GS_ACTIVE);
    run(wait, hen, 10);
    EXPECT_EQ(wait.getStatus(), Game::GS_COMPLETED);
}

TEST_F(AnimalGoals, SteeringGoalsSetTheirBehavioursAndUndoThemOnCancel)
{
    struct Case
    {
        std::string name;
        std::function<Game::Goal<Animal>*(Animal*)> make;
        // The four masks state what must be on or off after the first process and again after
        // cancel. A mask of 0 asks for nothing: its off check passes by itself, and its on check
        // after cancel is skipped.
        int onAfterActivate;
        int offAfterActivate;
        int onAfterCancel;
        int offAfterCancel;
    };
    // Cancel is not a plain restore. The move must leave alignment and cohesion on, although the
    // test cleared both before the goal started. Separation is left out of its expectations after
    // cancel.
    const Case cases[] = {
        {"wander", [](Animal* a) { return new Game::GoalWander(a, 3.0f); },
         SteeringBehavior::SB_WANDER | SteeringBehavior::SB_WALL_AVOIDANCE | kGroup, 0, 0,
         SteeringBehavior::SB_WANDER | SteeringBehavior::SB_WALL_AVOIDANCE | kGroup},
        {"repulsion", [](Animal* a) { return new Game::GoalRepulsion(a); }, SteeringBehavior::SB_FLEE, kGroup, kGroup,
         SteeringBehavior::SB_FLEE},
        {"move",
         [](Animal* a) {
             Game::GoalMove* move = new Game::GoalMove(a);
             move->setTarget(Ogre::Vector2(3.0f, 0.0f));
             return move;
         },
         SteeringBehavior::SB_SEEK | SteeringBehavior::SB_SEPARATION,
         SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION,
         SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION, SteeringBehavior::SB_SEEK},
    };
    for (const Case& test : cases)
    {
        Animal* hen = make("hen", "white", nullptr);
        hen->getSteering().turnOff(0xffff);
        // Starting from separation alone makes the changes visible: the other flags a goal needs
        // must come from the goal itself, and repulsion has a group flag to clear.
        hen->getSteering().turnOn(SteeringBehavior::SB_SEPARATION);
        // Locked beforehand so that the check after process proves the goal released the movement;
        // cancel must then lock it again.
        hen->lockMovement();
        std::unique_ptr<Game::Goal<Animal>> goal(test.make(hen));
        goal->process(kFrame);
        EXPECT_TRUE(hen->getSteering().isOn(test.onAfterActivate)) << test.name;
        EXPECT_EQ(hen->getSteering().getFlags() & test.offAfterActivate, 0) << test.name;
        EXPECT_FALSE(hen->isMovementLocked()) << test.name;
        goal->cancel();
        // isOn with an empty mask would say nothing about the steering, so the wander, which
        // leaves no flag to expect, skips this check.
        if (test.onAfterCancel)
        {
            EXPECT_TRUE(hen->getSteering().isOn(test.onAfterCancel)) << test.name;
        }
        EXPECT_EQ(hen->getSteering().getFlags() & test.offAfterCancel, 0) << test.name;
        EXPECT_TRUE(hen->isMovementLocked()) << test.name;
    }
}

TEST_F(AnimalGoals, AWanderEndsAfterItsTimeAndATerminatedOneComesBack)
{
    Animal* hen = make("hen", "white", nullptr);
    Game::GoalWander wander(hen, 1.0f);
    run(wander, hen, 10);
    // Terminating sets the goal back to inactive, not completed, so the next process activates it
    // again and releases the movement lock once more.
    wander.terminate();
    EXPECT_EQ(wander.getStatus(), Game::GS_INACTIVE);
    EXPECT_TRUE(hen->isMovementLocked());
    run(wander, hen, 1);
    EXPECT_FALSE(hen->isMovementLocked());
    // At least one frame of the wander has been spent since it came back, so what remains must be
    // shorter than its full second.
    EXPECT_EQ(runToEnd(wander, hen, 5.0f) < 1.0f, true);
    EXPECT_EQ(wander.getStatus(), Game::GS_COMPLETED);
}

/// How far the point is from the nearest wall of the fence.
float distanceToFence(const Game::Boundary& fence, const Ogre::Vector2& point)
{
    // Stays at the largest float if the fence has no walls, so a distance check against a minimum
    // would then pass without testing anything.
    float nearest = std::numeric_limits<float>::max();
    for (const Game::Wall& wall : fence.getWalls())
    {
        const Ogre::Vector2 along = wall.to - wall.from;
        // The point is projected onto the wall, and t is the share of the wall's length at its
        // foot. For a wall from (6, -6) to (6, 6) and the point (4.8, 3), t is 108 / 144 = 0.75,
        // the foot is (6, 3) and the distance 1.2. The clamp keeps the foot on the wall; without
        // it a point past an end would be measured to the endless line. A wall needs a length
        // above zero, since its square is the divisor.
        const float t = Ogre::Math::Clamp((point - wall.from).dotProduct(along) / along.squaredLength(), 0.0f, 1.0f);
        nearest = std::min(nearest, point.distance(wall.from + along * t));
    }
    return nearest;
}

TEST_F(AnimalGoals, ABullWanderingAlongTheFenceKeepsItsRadiusOffItAndNeverStandsStill)
{
    // A bull is wide (radius 1.2) for its feelers (2.25 ahead, half that to
    // the sides): it sets off beside the fence at a shallow angle into it.
    const float line = mHalf - 1.2f; // where its centre must stay behind
    struct Case
    {
        const char* what;
        Ogre::Vector2 start;
        Ogre::Vector2 velocity;
        std::uint32_t seed;
    };
    // The first two start 0.05 inside the line and drift towards it at 0.1 a second, so they would
    // reach it after about half a second if nothing turned them. The third heads diagonally at
    // both walls of a corner.
    const Case cases[] = {
        {"along the +x fence", {line - 0.05f, -3.0f}, {0.1f, 0.79f}, 3},
        {"along the -z fence", {2.0f, 0.05f - line}, {-0.79f, -0.1f}, 5},
        {"into a corner", {line - 0.5f, line - 0.5f}, {0.56f, 0.56f}, 8},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Wandering draws random numbers, so each case fixes its seed before the bull is made;
        // otherwise a failure could not be repeated.
        QOR::seedRandom(test.seed);
        Animal* bull = make("cow", "bull", new Game::StupidBrain, test.start);
        // The start points were worked out with a literal 1.2. If the bull's radius changes, the
        // cases no longer begin beside the fence, so the test stops here.
        ASSERT_FLOAT_EQ(bull->getRadius(), 1.2f);
        // Written straight into the locomotion so that the bull is already moving at the chosen
        // angle in its first frame.
        bull->getLocomotion().getVelocity().set(test.velocity);
        const float seconds = 120.0f;
        float nearest = mHalf;
        float still = 0.0f;
        float longestStill = 0.0f;
        float travelled = 0.0f;
        for (float time = 0.0f; time < seconds; time += kFrame)
        {
            const Ogre::Vector2 before = bull->getPosition();
            live(kFrame);
            const float step = before.distance(bull->getPosition());
            travelled += step;
            // The condition of the ?: is the whole "moved or locked". A locked animal is meant to
            // stand, so such frames reset the count, and only unbroken stretches of unlocked
            // standstill add up.
            still = step > 0.0f || bull->isMovementLocked() ? 0.0f : still + kFrame;
            longestStill = std::max(longestStill, still);
            nearest = std::min(nearest, distanceToFence(*mYard->getBoundary(), bull->getPosition()));
        }
        // The slack of 1e-4 absorbs float rounding; it is not an allowance for overlapping the
        // fence.
        EXPECT_GE(nearest, bull->getRadius() - 1e-4f);
        // Turning round it slows down for a moment, but it never stands at the fence.
        EXPECT_LT(longestStill, 2.0f);
        // Half the distance of two minutes at full speed, so the bull may slow down in turns or
        // pause, but creeping along the fence does not pass.
        EXPECT_GT(travelled, seconds * bull->getMaxSpeed() / 2.0f);
        // The home and the yard let go of the bull before it is deleted, so that neither is left
        // with a dangling pointer and the next case starts without it.
        mHome->forget(*bull);
        mYard->removeAnimal(bull);
        delete bull;
    }
}

TEST_F(AnimalGoals, AnEvadeWithoutAThreatIsCompletedAtOnce)
{
    Animal* hen = make("hen", "white", nullptr);
    Game::GoalEvadeSimple evade(hen);
    EXPECT_EQ(evade.process(kFrame), Game::GS_COMPLETED);
    EXPECT_FALSE(hen->getSteering().isOn(SteeringBehavior::SB_EVADE));

    // Unlike evading, which is simply done when there is no threat, pursuing without an animal to
    // pursue counts as a caller's error and asserts.
    Game::GoalPursuitSimple pursuit(hen);
    EXPECT_ASSERTION(pursuit.process(kFrame), "mpPursuitedAnimal");
}

TEST_F(AnimalGoals, AStraightMoveLandsExactlyOnANearTargetAndCompletes)
{
    struct Case
    {
        Ogre::Vector2 target;
        int frames; ///< at most
    };
    const Case cases[] = {
        {Ogre::Vector2(0.01f, 0.0f), 3},   // nearer than one step: on it at once
        {Ogre::Vector2(2.0f, -1.0f), 120}, // about 2.3 units at 0.9 a second
    };
    for (const Case& test : cases)
    {
        Animal* hen = make("hen", "white", nullptr, Ogre::Vector2::ZERO);
        Game::GoalMove2 move(hen);
        move.setTarget(test.target);
        // Only the goal is processed here, not the animal, so this one call must itself place the
        // hen on the near target. The check is exact: a step longer than the remaining distance
        // has to end on the target, not beyond it.
        move.process(kFrame);
        if (test.frames == 3)
        {
            EXPECT_EQ(hen->getPosition(), test.target);
        }
        runToEnd(move, hen, test.frames * kFrame);
        EXPECT_EQ(move.getStatus(), Game::GS_COMPLETED) << test.target;
        // The limit is a squared distance: 0.01 means within 0.1 units.
        EXPECT_LT(hen->getPosition().squaredDistance(test.target), 0.01f) << test.target;
        hen->setVisible(false);
    }
}

TEST_F(AnimalGoals, ASteeringMoveArrivesOrFailsWhenAWallHoldsItFarFromTheTarget)
{
    struct Case
    {
        Ogre::Vector2 target;
        int expected;
    };
    const Case cases[] = {
        {Ogre::Vector2(2.0f, 0.0f), Game::GS_COMPLETED},
        {Ogre::Vector2(20.0f, 0.0f), Game::GS_FAILED}, // beyond the fence at 6
    };
    for (const Case& test : cases)
    {
        Animal* hen = make("hen", "white", nullptr, Ogre::Vector2::ZERO);
        // Clears the flags the hen was made with, so that the steering comes from what the move
        // itself turns on.
        hen->getSteering().turnOff(0xffff);
        Game::GoalMove move(hen);
        move.setTarget(test.target);
        float time = 0.0f;
        // Failure is an expected end here, so both end states leave the loop; 60 s bounds a goal
        // that reaches neither.
        while (time < 60.0f && move.getStatus() != Game::GS_COMPLETED && move.getStatus() != Game::GS_FAILED)
        {
            move.process(kFrame);
            hen->update(kFrame);
            time += kFrame;
        }
        EXPECT_EQ(move.getStatus(), test.expected) << test.target;
        move.cancel();
        hen->setVisible(false);
    }
}

TEST_F(AnimalGoals, AMoveHeldShortOfItsTargetCountsAsArrivedWithinHalfTheRadius)
{
    struct Case
    {
        float halfRadii; ///< how far short it is held, in halves of the animal's radius
        int expected;
    };
    const Case cases[] = {
        {0.9f, Game::GS_COMPLETED},
        {1.1f, Game::GS_FAILED},
    };
    for (const Case& test : cases)
    {
        Animal* cow = make("cow", "brown", nullptr, Ogre::Vector2::ZERO);
        Game::GoalMove move(cow);
        // The limit is half the radius, so the cases sit just on either side of it: 0.9 gives 0.45
        // of the radius and counts as arrived, 1.1 gives 0.55 and fails.
        move.setTarget(Ogre::Vector2(cow->getRadius() * 0.5f * test.halfRadii, 0.0f));
        // The animal is never stepped: the distance stays the same until the move gives up.
        const float time = runToEnd(move, cow, 5.0f);
        EXPECT_EQ(move.getStatus(), test.expected) << test.halfRadii;
        // Both cases take equally long. Even the one within the limit is decided only after more
        // than half a second without progress, so the distance settles the status, not the moment
        // of ending.
        EXPECT_GT(time, 0.5f) << test.halfRadii;
        EXPECT_LT(time, 0.7f) << test.halfRadii;
        move.cancel();
        cow->setVisible(false);
        mHome->forget(*cow);
    }
}

TEST_F(AnimalGoals, ARotationTurnsTheAnimalToFaceItsTargetAndATargetUnderfootNeedsNoTurn)
{
    Animal* cow = make("cow", "brown", nullptr, Ogre::Vector2::ZERO);
    // Heading and target direction are at right angles: from (0, 1) to (-1, 0) is a quarter turn,
    // 1.571 / 1.2 or about 1.31 s.
    cow->getNode()->setOrientation(OgreUtils::getHeadingQuaternion(Ogre::Vector2(0.0f, 1.0f)));
    Game::GoalRotation turn(cow);
    turn.setTarget(Ogre::Vector2(-5.0f, 0.0f));
    // A quarter turn at 1.2 radians a second.
    const float time = runToEnd(turn, cow, 10.0f);
    EXPECT_EQ(turn.getStatus(), Game::GS_COMPLETED);
    EXPECT_NEAR(time, Ogre::Math::HALF_PI / 1.2f, 0.1f);
    AnimalTest::expectNear(cow->getHeading(), Ogre::Vector2(-1.0f, 0.0f), "facing the target");

    Game::GoalRotation underfoot(cow);
    // A target at the animal's own position gives a direction of zero length, from which no
    // heading follows, so the goal must finish in its first frame.
    underfoot.setTarget(cow->getPosition());
    EXPECT_EQ(underfoot.process(kFrame), Game::GS_COMPLETED);

    Game::GoalRotation aimless(cow);
    EXPECT_ASSERTION(aimless.process(kFrame), "mDesiredDirectionSet");
}

TEST_F(AnimalGoals, GoingToAPlaceTurnsFirstThenWalksOrStopsAtItsTimeLimit)
{
    struct Case
    {
        float timeLimit; ///< 0: none
        bool arrives;
    };
    // A half turn takes the hen about a second.
    const Case cases[] = {{0.0f, true}, {2.0f, false}};
    for (const Case& test : cases)
    {
        Animal* hen = make("hen", "white", nullptr, Ogre::Vector2::ZERO);
        hen->getNode()->setOrientation(OgreUtils::getHeadingQuaternion(Ogre::Vector2(0.0f, 1.0f)));
        const Ogre::Vector2 target(0.0f, -3.0f); // behind the hen
        Game::GoalGoToPlace go(hen, 2);
        go.setTarget(target);
        if (test.timeLimit > 0.0f)
            go.setTimeLimit(test.timeLimit);
        run(go, hen, 3);
        EXPECT_EQ(hen->getPosition(), Ogre::Vector2::ZERO) << "turning first";
        const float time = runToEnd(go, hen, 20.0f);
        // Running out of time also counts as completed, not failed; only the distance tells the
        // two cases apart.
        EXPECT_EQ(go.getStatus(), Game::GS_COMPLETED);
        EXPECT_EQ(hen->getPosition().squaredDistance(target) < 0.01f, test.arrives);
        if (!test.arrives)
        {
            EXPECT_NEAR(time, test.timeLimit, 0.1f);
        }
        AnimalTest::expectNear(hen->getHeading(), Ogre::Vector2(0.0f, -1.0f), "facing the place");
        hen->setVisible(false);
    }
}

TEST_F(AnimalGoals, ALyingAnimalStandsUpWhenItsTimeEndsAndBeforeAnyGoalPutInFront)
{
    Animal* cow = make("cow", "brown", nullptr);
    {
        // The inner block destroys this goal before the list below puts a second lying goal on the
        // same cow.
        Game::GoalLying lying(cow, 3.0f);
        const float time = runToEnd(lying, cow, 20.0f);
        EXPECT_EQ(lying.getStatus(), Game::GS_COMPLETED);
        EXPECT_TRUE(lying.isStandingUp());
        // Down, lie until 3 s, then 1.2 s to stand up.
        EXPECT_GT(time, 4.2f);
        EXPECT_LT(time, 5.0f);
    }

    GoalList list(cow);
    // With 60 s to lie, its own time cannot end it within this test, so any standing up comes from
    // the goal put in front.
    Game::GoalLying* lying = new Game::GoalLying(cow, 60.0f);
    list.addSubgoal(lying);
    run(list, cow, 60);
    list.addSubgoal(new Game::GoalIdle(cow, 0.0f));
    // The lying goal keeps the front and stands up first.
    ASSERT_EQ(list.getFrontSubgoal(), lying);
    // This already holds before the list is processed again: adding the idle goal is itself what
    // tells the lying goal to stand up.
    EXPECT_TRUE(lying->isStandingUp());
    float time = 0.0f;
    // From here on the pointer is compared but not followed, because the list drops the goal once
    // the cow is up.
    while (list.getFrontSubgoal() == lying && time < 5.0f)
    {
        run(list, cow, 1);
        time += kFrame;
    }
    // Standing up takes 1.2 s; the rest is margin for the frames around it.
    EXPECT_LT(time, 1.6f);
    EXPECT_EQ(list.getFrontSubgoal()->getName(), "GoalIdle");
}

TEST_F(AnimalGoals, ARouteIsWalkedOnTheGroundAfterTurningToItsStart)
{
    mHome->buildGrid(5);
    Animal* cow = make("cow", "brown", nullptr, Ogre::Vector2(-3.0f, -3.0f));
    // Faces away from the route, so the cow has to turn before its first step and must still be at
    // its start after five frames.
    cow->getNode()->setOrientation(OgreUtils::getHeadingQuaternion(Ogre::Vector2(-1.0f, 0.0f)));
    Game::Route* route = findRouteStatic(*mHome->getRouteManager(), cow->getPosition(), Ogre::Vector2(3.0f, 3.0f));
    ASSERT_NE(route, nullptr);
    Game::GoalNavRouteSimple walk(cow, route);
    run(walk, cow, 5);
    EXPECT_EQ(cow->getPosition(), Ogre::Vector2(-3.0f, -3.0f)) << "turning first";
    runToEnd(walk, cow, 30.0f);
    EXPECT_EQ(walk.getStatus(), Game::GS_COMPLETED);
    EXPECT_LT(cow->getPosition().distance(Ogre::Vector2(3.0f, 3.0f)), 0.5f);
    // On the ground (the empty terrain lies at height 0).
    EXPECT_FLOAT_EQ(cow->getWorldPosition().y, cow->getTemplate().getPhysics().heightOffset);

    // The assertion comes from the constructor, so building the goal without a route is enough to
    // trigger it.
    EXPECT_ASSERTION({ Game::GoalNavRouteSimple routeless(cow, nullptr); }, "mpRoute");
}

TEST_F(AnimalGoals, ARouteGoalWalksAroundTheYardToItsTargetAndSwallowsRepulsion)
{
    mHome->buildGrid(5);
    Animal* cow = make("cow", "brown", nullptr, Ogre::Vector2(-3.0f, 0.0f));
    Game::GoalNavRoute walk(cow, Ogre::Vector2(3.0f, 0.0f));
    // prepare plans the route and already marks the dummy as on its route, before the first
    // process.
    ASSERT_TRUE(walk.prepare());
    Game::Dummy* dummy = mHome->getAnimalDummy(*cow);
    EXPECT_EQ(dummy->getRouteState(), Game::Dummy::DRS_ON_ROUTE);
    // True means the goal has dealt with the message, so a repulsion does not interrupt the walk;
    // the attraction is refused and left to others.
    EXPECT_TRUE(walk.handleMessage(Game::Telegram(Game::kClosestRepulsionChangeTelegram)));
    EXPECT_FALSE(walk.handleMessage(Game::Telegram(Game::kClosestAttractionChangeTelegram)));
    runToEnd(walk, cow, 20.0f);
    EXPECT_EQ(walk.getStatus(), Game::GS_COMPLETED);
    EXPECT_LT(cow->getPosition().distance(Ogre::Vector2(3.0f, 0.0f)), 0.5f);
    walk.cancel();
    // Cancelling does not leave the dummy on its route, even after the walk has completed: it
    // waits for a route again and is marked as blocked.
    EXPECT_EQ(dummy->getRouteState(), Game::Dummy::DRS_WAITING_FOR_ROUTE);
    EXPECT_TRUE(dummy->isBlocked());

    Game::GoalNavRoute unprepared(cow, Ogre::Vector2::ZERO);
    EXPECT_ASSERTION(unprepared.process(kFrame), "mPrepared");
    Animal* hen = make("hen", "white", nullptr);
    // The hen is an animal without a dummy, and a planned route needs one, so prepare itself must
    // assert.
    Game::GoalNavRoute dummyless(hen, Ogre::Vector2::ZERO);
    EXPECT_ASSERTION(dummyless.prepare(), "UseDummy(mpOwner)");
}

TEST_F(AnimalGoals, ARouteIsPlannedPastBodiesThatMakeWayButNotPastStandingOnes)
{
    // A row of bodies across the yard: the room kept round each closes every way past them.
    mHome->buildGrid(5);
    std::vector<Game::Dummy*> row;
    for (int y = -5; y <= 5; ++y)
        row.push_back(mHome->addOtherDummy(Ogre::Vector2(0.0f, float(y)), 0.5f, Game::Dummy::DRS_ON_ROUTE));
    struct Case
    {
        const char* name;
        Game::Dummy::RouteState row;    ///< of every body of the row
        Game::Dummy::RouteState middle; ///< of the one in the middle
        bool planned;
    };
    const Case cases[] = {
        {"walking their routes", Game::Dummy::DRS_ON_ROUTE, Game::Dummy::DRS_ON_ROUTE, true},
        {"waiting for a route", Game::Dummy::DRS_WAITING_FOR_ROUTE, Game::Dummy::DRS_WAITING_FOR_ROUTE, true},
        {"one standing among waiting ones", Game::Dummy::DRS_WAITING_FOR_ROUTE, Game::Dummy::DRS_STANDING_FREE, true},
        {"standing free", Game::Dummy::DRS_STANDING_FREE, Game::Dummy::DRS_STANDING_FREE, false},
        {"workers", Game::Dummy::DRS_WORKER, Game::Dummy::DRS_WORKER, false},
    };
    for (const Case& test : cases)
    {
        for (Game::Dummy* body : row)
            body->setRouteState(test.row);
        // Eleven bodies stand at y = -5 to 5, so index 11 / 2 = 5 is the one at y = 0, right on
        // the line from the cow to its target. In the mixed case the route must go round it,
        // through a waiting neighbour.
        row[row.size() / 2]->setRouteState(test.middle);
        Animal* cow = make("cow", "brown", nullptr, Ogre::Vector2(-3.0f, 0.0f));
        {
            // The goal's own block ends its life before the cow is hidden and forgotten below.
            Game::GoalNavRoute walk(cow, Ogre::Vector2(3.0f, 0.0f));
            EXPECT_EQ(walk.prepare(), test.planned) << test.name;
            EXPECT_EQ(mHome->getAnimalDummy(*cow)->getRouteState(),
                      test.planned ? Game::Dummy::DRS_ON_ROUTE : Game::Dummy::DRS_WAITING_FOR_ROUTE)
                << test.name;
        }
        cow->setVisible(false);
        // The next cow is made at the same place, so this one's body must be gone from the home by
        // then.
        mHome->forget(*cow);
    }
}

TEST_F(AnimalGoals, ABlockedRouteGoalWaitsTenSecondsAndThenPlansAgain)
{
    mHome->buildGrid(5);
    Animal* cow = make("cow", "brown", nullptr, Ogre::Vector2(-3.0f, 0.0f));
    Game::GoalNavRoute walk(cow, Ogre::Vector2(1.0f, 0.0f));
    ASSERT_TRUE(walk.prepare());
    run(walk, cow, 2);
    Game::Dummy* dummy = mHome->getAnimalDummy(*cow);
    // The state and the flag are set by hand, standing in for a meeting with another body. The
    // next process must take note of the flag, clear it and put an idle goal in front.
    dummy->setRouteState(Game::Dummy::DRS_WAITING_FOR_ROUTE);
    dummy->setBlocked(true);
    run(walk, cow, 1);
    EXPECT_FALSE(dummy->isBlocked());
    ASSERT_NE(walk.getFrontSubgoal(), nullptr);
    EXPECT_EQ(walk.getFrontSubgoal()->getName(), "GoalIdle");
    const Ogre::Vector2 waiting = cow->getPosition();
    run(walk, cow, int(9.0f / kFrame));
    EXPECT_EQ(cow->getPosition(), waiting);
    // Past the ten seconds (and the end of an idle cycle) a new route is walked.
    run(walk, cow, int(3.5f / kFrame));
    EXPECT_EQ(walk.getFrontSubgoal()->getName(), "GoalNavRouteSimple");
    EXPECT_EQ(dummy->getRouteState(), Game::Dummy::DRS_ON_ROUTE);
    runToEnd(walk, cow, 30.0f);
    EXPECT_EQ(walk.getStatus(), Game::GS_COMPLETED);
}

TEST_F(AnimalGoals, ARouteGoalStepsAsideFromAMovingBodyButNotFromAStandingOne)
{
    struct Case
    {
        float row;
        Game::Dummy::RouteState other;
        Game::Dummy::RouteState after;
        bool blocked;
    };
    // Meeting a body on its route leaves the cow standing free and unblocked; meeting a standing
    // one leaves it blocked and waiting for a new route. The rows are 6 units apart because the
    // bodies of the first case stay in the home during the second.
    const Case cases[] = {
        {-3.0f, Game::Dummy::DRS_ON_ROUTE, Game::Dummy::DRS_STANDING_FREE, false},
        {3.0f, Game::Dummy::DRS_STANDING_FREE, Game::Dummy::DRS_WAITING_FOR_ROUTE, true},
    };
    mHome->buildGrid(5);
    for (const Case& test : cases)
    {
        Animal* cow = make("cow", "brown", nullptr, Ogre::Vector2(-2.0f, test.row));
        Game::GoalNavRoute walk(cow, Ogre::Vector2(3.0f, test.row));
        ASSERT_TRUE(walk.prepare());
        run(walk, cow, 1);
        // Added after planning and right ahead of the cow. Placed earlier, it would have been
        // taken into account by prepare.
        mHome->addOtherDummy(cow->getPosition() + Ogre::Vector2(0.5f, 0.0f), 1.0f, test.other);
        run(walk, cow, 1);
        Game::Dummy* dummy = mHome->getAnimalDummy(*cow);
        EXPECT_EQ(dummy->getRouteState(), test.after) << test.other;
        EXPECT_EQ(dummy->isBlocked(), test.blocked) << test.other;
        cow->setVisible(false);
    }
}

} // namespace
