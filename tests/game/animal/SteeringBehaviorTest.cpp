#include "game/animal/Boundary.h"
#include "game/animal/SteeringBehavior.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/SteeringFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;
using AnimalTest::flockTuning;
using AnimalTest::henPhysics;
using AnimalTest::StandInBody;

using AnimalTest::expectNear;

namespace
{

class SteeringBehaviorTest : public AnimalTest::BodyScene
{
};

/// Tuning with every weight 0 but the ones a case sets.
SteeringTuning zeroWeights()
{
    SteeringTuning tuning = flockTuning();
    tuning.separationWeight = tuning.alignmentWeight = tuning.cohesionWeight = 0.0f;
    tuning.wallAvoidanceWeight = tuning.wanderWeight = tuning.seekWeight = tuning.fleeWeight = 0.0f;
    tuning.pursuitWeight = tuning.evadeWeight = 0.0f;
    return tuning;
}

TEST_F(SteeringBehaviorTest, AccumulatingStopsOnceTheMaximumForceIsUsedUp)
{
    struct Case
    {
        Ogre::Vector2 first, second;
        bool secondAdded;
        Ogre::Vector2 total;
    };
    // maxForce 4.
    const Case cases[] = {
        {{1, 0}, {0, 2}, true, {1, 2}},
        // The second force is cut to what is left of the budget.
        {{3, 0}, {0, 3}, true, {3, 1}},
        // A first force that uses the budget whole still counts as added...
        {{4, 0}, {0, 1}, false, {4, 0}},
        // ...and one over the budget is cut to it.
        {{0, 10}, {1, 0}, false, {0, 4}},
    };
    for (const Case& c : cases)
    {
        StandInBody* body = makeBody(Ogre::Vector2::ZERO);
        SteeringBehavior& steering = body->getSteering();
        EXPECT_TRUE(steering.accumulateForce(c.first));
        EXPECT_EQ(steering.accumulateForce(c.second), c.secondAdded) << c.first << " " << c.second;
        expectNear(steering.getForce(), c.total, "total");
    }
}

TEST_F(SteeringBehaviorTest, BehavioursAreSummedByPriorityWithinTheBudget)
{
    // The body at the origin, at rest, facing +z; maxSpeed 1.5, maxForce 4.
    struct Case
    {
        const char* what;
        int flags;
        float seekWeight, fleeWeight, wanderWeight;
        Ogre::Vector2 force;
    };
    const Case cases[] = {
        {"seek alone, weighted", SteeringBehavior::SB_SEEK, 2.0f, 0.0f, 0.0f, {3.0f, 0.0f}},
        // Flee (away from (0, -1): +z) comes before seek and both fit.
        {"flee then seek", SteeringBehavior::SB_SEEK | SteeringBehavior::SB_FLEE, 1.0f, 1.0f, 0.0f, {1.5f, 1.5f}},
        // Flee takes 3 of 4; seek gets the remaining 1 along its own direction.
        {"seek cut to what flee leaves",
         SteeringBehavior::SB_SEEK | SteeringBehavior::SB_FLEE,
         2.0f,
         2.0f,
         0.0f,
         {1.0f, 3.0f}},
        // Flee saturates the budget: seek adds nothing.
        {"flee saturates", SteeringBehavior::SB_SEEK | SteeringBehavior::SB_FLEE, 1.0f, 10.0f, 0.0f, {0.0f, 4.0f}},
        // A bit without weight adds nothing; a bit that is off is not summed.
        {"weightless seek", SteeringBehavior::SB_SEEK, 0.0f, 5.0f, 0.0f, {0.0f, 0.0f}},
        // Wander (a unit vector) runs after seek with the budget left.
        {"seek then wander",
         SteeringBehavior::SB_SEEK | SteeringBehavior::SB_WANDER,
         2.0f,
         0.0f,
         10.0f,
         {std::nanf(""), std::nanf("")}},
    };
    for (const Case& c : cases)
    {
        mBodies.clear();
        StandInBody* body = makeBody(Ogre::Vector2::ZERO);
        SteeringTuning tuning = zeroWeights();
        tuning.seekWeight = c.seekWeight;
        tuning.fleeWeight = c.fleeWeight;
        tuning.wanderWeight = c.wanderWeight;
        SteeringBehavior& steering = body->getSteering();
        steering.turnOn(c.flags);
        steering.setSeekTarget(Ogre::Vector2(5.0f, 0.0f));
        steering.setFleeTarget(Ogre::Vector2(0.0f, -1.0f));
        const Ogre::Vector2 force = steering.getSteeringForce(0.1f, nullptr, nullptr, tuning);
        if (std::isnan(c.force.x))
        {
            // Seek used 3; wander fills the last 1 in some direction.
            EXPECT_NEAR((force - Ogre::Vector2(3.0f, 0.0f)).length(), 1.0f, 1e-3f) << c.what;
        }
        else
            expectNear(force, c.force, c.what);
        EXPECT_LE(force.length(), 4.0f + 1e-4f) << c.what;
    }
}

TEST_F(SteeringBehaviorTest, AWallThatSaturatesTheBudgetStopsTheSumBeforeEvade)
{
    Boundary yard;
    buildBoundaryAroundPoints(&yard, AnimalTest::squareCorners(2.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    // Facing the +x wall from 0.5 away: the front feeler (1.5) reaches 1 beyond it.
    StandInBody* body = makeBody(Ogre::Vector2(1.5f, 0.0f));
    body->place(Ogre::Vector2(1.5f, 0.0f), Ogre::Vector2::UNIT_X);
    SteeringTuning tuning = zeroWeights();
    tuning.wallAvoidanceWeight = 10.0f;
    tuning.evadeWeight = 1.0f;
    SteeringBehavior& steering = body->getSteering();
    steering.turnOn(SteeringBehavior::SB_WALL_AVOIDANCE | SteeringBehavior::SB_EVADE);

    // Evade has no pursuer, which it would assert if it were reached.
    const Ogre::Vector2 force = steering.getSteeringForce(0.1f, &yard, nullptr, tuning);
    expectNear(force, Ogre::Vector2(-4.0f, 0.0f), "pushed back inwards, cut to the maximum force");

    // Without the wall's share evade runs and finds its target missing.
    tuning.wallAvoidanceWeight = 0.0f;
    EXPECT_ASSERTION(steering.getSteeringForce(0.1f, &yard, nullptr, tuning),
                     "mpPursuer && \"Evade target not assigned\"");
    steering.turnOff(SteeringBehavior::SB_EVADE);
    steering.turnOn(SteeringBehavior::SB_PURSUIT);
    EXPECT_ASSERTION(steering.getSteeringForce(0.1f, &yard, nullptr, tuning),
                     "mpEvader && \"pursuit target not assigned\"");
}

TEST_F(SteeringBehaviorTest, WallAvoidanceAddsEachFeelersDepthBeyondTheBodysRadiusAlongTheNearestWallsNormal)
{
    Boundary yard;
    buildBoundaryAroundPoints(&yard, AnimalTest::squareCorners(2.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    StandInBody* body = makeBody(Ogre::Vector2::ZERO);
    SteeringTuning tuning = flockTuning();
    SteeringBehavior& steering = body->getSteering();

    // The feelers feel the line the body's centre keeps behind: one radius inside each wall.
    const float line = 2.0f - henPhysics().boundingRadius;
    struct Case
    {
        Ogre::Vector2 position, heading;
        float feelerLength;
        Ogre::Vector2 force;
    };
    const float r = std::sqrt(0.5f); // sine and cosine of 45 degrees
    const Case cases[] = {
        // In the middle no feeler reaches the line.
        {{0, 0}, {0, 1}, 1.5f, {0, 0}},
        // Facing the +z wall from 2 away with feelers of 3: the front one
        // reaches 3 - line beyond the line; the side ones (1.5 long at 45
        // degrees) stay short of it.
        {{0, 0}, {0, 1}, 3.0f, {0, line - 3.0f}},
        // A feeler that stops short of the wall itself but crosses the line:
        // a wide body would otherwise press against the line unwarned.
        {{0, 1}, {0, 1}, 0.9f, {0, line - 1.9f}},
        // Near the (+x, +z) corner facing +z: the front feeler goes 3 - (line
        // - 1) beyond the +z line, the left one crosses it after (line - 1) /
        // r, the right one crosses the +x line after (line - 1.5) / r.
        {{1.5f, 1.0f},
         {0, 1},
         3.0f,
         {-(1.5f - (line - 1.5f) / r), -(3.0f - (line - 1.0f)) - (1.5f - (line - 1.0f) / r)}},
    };
    for (const Case& c : cases)
    {
        body->place(c.position, c.heading);
        tuning.wallDetectionFeelerLength = c.feelerLength;
        const Ogre::Vector2 force = steering.wallAvoidance(yard, tuning);
        expectNear(force, c.force, "feelers of " + std::to_string(c.feelerLength), 1e-3f);
    }
    // Feelers: front along the heading, then the two sides at half length.
    body->place(Ogre::Vector2::ZERO, Ogre::Vector2::UNIT_Y);
    tuning.wallDetectionFeelerLength = 2.0f;
    steering.createFeelers(tuning);
    expectNear(steering.getFeelers()[0], Ogre::Vector2(0, 2), "front");
    expectNear(steering.getFeelers()[1], Ogre::Vector2(-r, r), "turned by 315 degrees");
    expectNear(steering.getFeelers()[2], Ogre::Vector2(r, r), "turned by 45 degrees");
}

TEST_F(SteeringBehaviorTest, SeekAndFleeAimAtFullSpeedLessTheVelocity)
{
    StandInBody* body = makeBody(Ogre::Vector2(1, 1));
    body->setVelocity(Ogre::Vector2(0.5f, 0.0f));
    const SteeringBehavior& steering = body->getSteering();
    expectNear(steering.seek(Ogre::Vector2(1, 4)), Ogre::Vector2(-0.5f, 1.5f), "seek");
    expectNear(steering.flee(Ogre::Vector2(1, 4)), Ogre::Vector2(-0.5f, -1.5f), "flee");
    // Flee knows no panic distance.
    expectNear(steering.flee(Ogre::Vector2(1, 1000)), Ogre::Vector2(-0.5f, -1.5f), "flee from afar");
    // At the target itself: nothing, not minus the velocity.
    expectNear(steering.seek(Ogre::Vector2(1, 1)), Ogre::Vector2::ZERO, "seek at the target");
    expectNear(steering.flee(Ogre::Vector2(1, 1)), Ogre::Vector2::ZERO, "flee at the target");
}

TEST_F(SteeringBehaviorTest, PursuitAimsAheadUnlessTheEvaderComesHeadOn)
{
    StandInBody* hunter = makeBody(Ogre::Vector2(0, 0));
    StandInBody* prey = makeBody(Ogre::Vector2(0, 3));
    SteeringBehavior& steering = hunter->getSteering();
    steering.setEvader(prey);
    steering.setPursuer(prey);

    // Coming straight at the hunter: seek where it is now.
    prey->place(Ogre::Vector2(0, 3), Ogre::Vector2::NEGATIVE_UNIT_Y);
    prey->setVelocity(Ogre::Vector2(1.0f, -1.0f));
    expectNear(steering.pursuit(), steering.seek(Ogre::Vector2(0, 3)), "head-on");

    // Running off sideways at 1.5: look ahead 3 / (1.5 + 1.5) = 1 second.
    prey->place(Ogre::Vector2(0, 3), Ogre::Vector2::UNIT_X);
    prey->setVelocity(Ogre::Vector2(1.5f, 0.0f));
    expectNear(steering.pursuit(), steering.seek(Ogre::Vector2(1.5f, 3.0f)), "intercept");
    // Evade flees the same predicted place.
    expectNear(steering.evade(), steering.flee(Ogre::Vector2(1.5f, 3.0f)), "evade");

    // Neither moving nor able to: the present place, not a division by zero.
    LocomotionPhysics still = henPhysics();
    still.maxSpeed = 0.0f;
    StandInBody* post = makeBody(Ogre::Vector2(0, 0), still);
    StandInBody* stone = makeBody(Ogre::Vector2(2, 0), still);
    post->getSteering().setEvader(stone);
    expectNear(post->getSteering().pursuit(), Ogre::Vector2::ZERO, "still");
}

TEST_F(SteeringBehaviorTest, WanderGivesAUnitVectorTowardsACircleAhead)
{
    QOR::seedRandom(3);
    StandInBody* body = makeBody(Ogre::Vector2(2, 2));
    SteeringTuning tuning = flockTuning();
    SteeringBehavior& steering = body->getSteering();
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_NEAR(steering.wander(0.1f, tuning).length(), 1.0f, 1e-4f);
        EXPECT_NEAR(steering.getWanderTarget().length(), tuning.wanderRad, 1e-4f);
    }
    // Without jitter the target keeps its direction and takes the circle's radius.
    tuning.wanderJitterPerSec = 0.0f;
    tuning.wanderRad = 2.0f;
    const Ogre::Vector2 before = steering.getWanderTarget().normalisedCopy();
    steering.wander(0.1f, tuning);
    expectNear(steering.getWanderTarget(), before * 2.0f, "kept direction");

    // Facing +x, a target straight ahead in the local frame lies along +x.
    expectNear(pointToWorldSpace(Ogre::Vector2(0, 2), Ogre::Vector2::UNIT_X, Ogre::Vector2(1, 1)), Ogre::Vector2(3, 1),
               "ahead");
    expectNear(pointToWorldSpace(Ogre::Vector2(1, 0), Ogre::Vector2::UNIT_X, Ogre::Vector2(1, 1)), Ogre::Vector2(1, 0),
               "local +x turns to world -z");
}

TEST_F(SteeringBehaviorTest, NeighboursAreTaggedOnlyWhileAllThreeGroupBehavioursAreOn)
{
    // Range: radius 0.3 + view distance 3 = 3.3.
    StandInBody* self = makeBody(Ogre::Vector2(0, 0));
    StandInBody* near = makeBody(Ogre::Vector2(3.2f, 0));
    StandInBody* atRange = makeBody(Ogre::Vector2(0, 3.3f));
    SteerableList group;
    for (const auto& body : mBodies)
        group.add(body.get());
    SteeringBehavior& steering = self->getSteering();
    const int all = SteeringBehavior::SB_SEPARATION | SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION;
    const int subsets[] = {SteeringBehavior::SB_SEPARATION, SteeringBehavior::SB_ALIGNMENT,
                           SteeringBehavior::SB_SEPARATION | SteeringBehavior::SB_COHESION};
    for (int flags : subsets)
    {
        near->setTagged(true);
        steering.turnOff(all);
        steering.turnOn(flags);
        // Tagging ran (and cleared), so the group behaviours that are on see nobody.
        EXPECT_EQ(steering.getSteeringForce(0.1f, nullptr, &group, flockTuning()), Ogre::Vector2::ZERO) << flags;
        EXPECT_FALSE(near->isTagged()) << flags;
    }
    steering.turnOn(all);
    steering.tagNeighbours(group, flockTuning());
    EXPECT_FALSE(self->isTagged());
    EXPECT_TRUE(near->isTagged());
    EXPECT_FALSE(atRange->isTagged());
}

TEST_F(SteeringBehaviorTest, GroupBehavioursReadTheTaggedNeighbours)
{
    const int all = SteeringBehavior::SB_SEPARATION | SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION;
    StandInBody* self = makeBody(Ogre::Vector2(0, 0));
    StandInBody* east = makeBody(Ogre::Vector2(1, 0));
    StandInBody* north = makeBody(Ogre::Vector2(0, 2));
    StandInBody* far = makeBody(Ogre::Vector2(-20, 0));
    SteerableList group;
    for (const auto& body : mBodies)
    {
        body->getSteering().turnOn(all);
        group.add(body.get());
    }
    self->place(Ogre::Vector2(0, 0), Ogre::Vector2::UNIT_Y);
    east->place(Ogre::Vector2(1, 0), Ogre::Vector2::UNIT_X);
    north->place(Ogre::Vector2(0, 2), Ogre::Vector2::UNIT_X);
    far->place(Ogre::Vector2(-20, 0), Ogre::Vector2::NEGATIVE_UNIT_X);
    SteeringBehavior& steering = self->getSteering();
    steering.tagNeighbours(group, flockTuning());

    // Away from each neighbour, by the inverse of its distance.
    expectNear(steering.separation(group), Ogre::Vector2(-1.0f, -0.5f), "separation");
    // The mean heading of the others less the own heading.
    expectNear(steering.alignment(group), Ogre::Vector2(1.0f, -1.0f), "alignment");
    // Towards their centre (0.5, 1), as a unit vector.
    expectNear(steering.cohesion(group), steering.seek(Ogre::Vector2(0.5f, 1.0f)).normalisedCopy(), "cohesion");

    // A neighbour whose movement is locked is still kept apart from, but not aligned or gathered with.
    north->getLocomotion().lockMovement();
    expectNear(steering.separation(group), Ogre::Vector2(-1.0f, -0.5f), "separation, locked");
    expectNear(steering.alignment(group), Ogre::Vector2(1.0f, -1.0f), "alignment, locked");
    expectNear(steering.cohesion(group), steering.seek(Ogre::Vector2(1.0f, 0.0f)).normalisedCopy(), "cohesion, locked");
    // Neither is one that does not align or gather itself.
    north->getLocomotion().unlockMovement();
    north->getSteering().turnOff(SteeringBehavior::SB_ALIGNMENT);
    east->getSteering().turnOff(SteeringBehavior::SB_COHESION);
    expectNear(steering.alignment(group), Ogre::Vector2(1.0f, -1.0f), "alignment of aligners");
    expectNear(steering.cohesion(group), steering.seek(Ogre::Vector2(0.0f, 2.0f)).normalisedCopy(),
               "cohesion of gatherers");

    // Two bodies on one spot push each other nowhere.
    east->place(Ogre::Vector2(0, 0));
    north->place(Ogre::Vector2(0, 2.5f));
    steering.tagNeighbours(group, flockTuning());
    expectNear(steering.separation(group), Ogre::Vector2(0.0f, -0.4f), "coinciding");
}

} // namespace
