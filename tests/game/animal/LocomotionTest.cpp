#include "game/animal/Boundary.h"
#include "game/animal/Locomotion.h"
#include "game/core/OgreUtils.h"
#include "tests/game/animal/SteeringFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace Game;
using AnimalTest::henPhysics;

namespace
{

class LocomotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mpScene = OrvalenTest::createTestScene();
        mpNode = mpScene->getRootSceneNode()->createChildSceneNode();
    }
    void TearDown() override { OrvalenTest::clearScenes(); }

    Ogre::SceneManager* mpScene = nullptr;
    Ogre::SceneNode* mpNode = nullptr;
};

TEST_F(LocomotionTest, TheForceAcceleratesByTheMassUpToTheMaximumSpeed)
{
    struct Case
    {
        float mass, maxSpeed;
        Ogre::Vector2 start, force;
        float dt;
        Ogre::Vector2 velocity;
    };
    const Case cases[] = {
        // a = F / m: the same force moves a heavier body less.
        {1.0f, 10.0f, {0, 0}, {2, 0}, 0.5f, {1, 0}},
        {4.0f, 10.0f, {0, 0}, {2, 0}, 0.5f, {0.25f, 0}},
        // No friction: without a force the velocity stays.
        {1.0f, 10.0f, {0, 3}, {0, 0}, 1.0f, {0, 3}},
        // The velocity is shortened to the maximum speed, keeping its direction.
        {1.0f, 2.0f, {0, 0}, {30, 40}, 1.0f, {1.2f, 1.6f}},
        {1.0f, 2.0f, {2, 0}, {0, 2}, 1.0f, {1.41421356f, 1.41421356f}},
    };
    for (const Case& c : cases)
    {
        LocomotionPhysics physics = henPhysics();
        physics.mass = c.mass;
        physics.maxSpeed = c.maxSpeed;
        Locomotion body(physics, 1, mpNode);
        body.setPosition2D(Ogre::Vector2::ZERO);
        body.getVelocity().set(c.start);
        body.update(c.force, c.dt, nullptr);
        EXPECT_NEAR(body.getVelocityVector().x, c.velocity.x, 1e-5f) << c.mass << " " << c.force;
        EXPECT_NEAR(body.getVelocityVector().y, c.velocity.y, 1e-5f) << c.mass << " " << c.force;
        // The step is the new velocity over the time step, and the node follows.
        EXPECT_NEAR(body.getPosition().x, c.velocity.x * c.dt, 1e-5f);
        EXPECT_NEAR(body.getPosition().y, c.velocity.y * c.dt, 1e-5f);
        EXPECT_NEAR(mpNode->getPosition().z, c.velocity.y * c.dt, 1e-5f);
    }
}

TEST_F(LocomotionTest, ALockedBodyNeitherAcceleratesNorMoves)
{
    Locomotion body(henPhysics(), 1, mpNode);
    body.setPosition2D(Ogre::Vector2(1, 1));
    body.lockMovement();
    body.update(Ogre::Vector2(3, 0), 1.0f, nullptr);
    EXPECT_EQ(body.getPosition(), Ogre::Vector2(1, 1));
    EXPECT_EQ(body.getVelocityVector(), Ogre::Vector2::ZERO);
    body.unlockMovement();
    body.update(Ogre::Vector2(1, 0), 1.0f, nullptr);
    EXPECT_GT(body.getPosition().x, 1.0f);
}

TEST_F(LocomotionTest, TheHeadingIsTheAverageOfTheLastSamples)
{
    Locomotion body(henPhysics(), 3, mpNode);
    body.setPosition2D(Ogre::Vector2::ZERO);
    body.getVelocity().set(Ogre::Vector2(0, 1));
    body.update(Ogre::Vector2::ZERO, 0.1f, nullptr);
    EXPECT_NEAR(body.getHeading().x, 0.0f, 1e-5f);
    EXPECT_NEAR(body.getHeading().y, 1.0f, 1e-5f);

    // Two samples along +x against one along +z: the node faces between, nearer +x.
    body.getVelocity().set(Ogre::Vector2(1, 0));
    body.update(Ogre::Vector2::ZERO, 0.1f, nullptr);
    body.update(Ogre::Vector2::ZERO, 0.1f, nullptr);
    const Ogre::Vector2 between = Ogre::Vector2(2, 1).normalisedCopy();
    EXPECT_NEAR(body.getHeading().x, between.x, 1e-5f);
    EXPECT_NEAR(body.getHeading().y, between.y, 1e-5f);

    // Stopped for as many steps as samples are kept: the samples cancel to
    // nothing and the node turns to the world's +x.
    body.getVelocity().set(Ogre::Vector2::ZERO);
    for (int i = 0; i < 3; ++i)
        body.update(Ogre::Vector2::ZERO, 0.1f, nullptr);
    EXPECT_NEAR(body.getHeading().x, 1.0f, 1e-5f);
    EXPECT_NEAR(body.getHeading().y, 0.0f, 1e-5f);
}

// Goals turn the node themselves between two questions for the heading:
// every answer follows the node as it faces then, also back and forth.
TEST_F(LocomotionTest, TheHeadingFollowsTheNodeWhoeverTurnsIt)
{
    Locomotion body(henPhysics(), 1, mpNode);
    body.setPosition2D(Ogre::Vector2::ZERO);
    const Ogre::Vector2 facings[] = {{0, 1}, {1, 0}, {0, 1}, {-0.6f, -0.8f}, {-0.6f, -0.8f}, {1, 0}};
    for (const Ogre::Vector2& facing : facings)
    {
        mpNode->setOrientation(OgreUtils::getHeadingQuaternion(facing));
        Ogre::Vector2 expected = OgreUtils::getHeadingVector(mpNode->getOrientation());
        expected.normalise();
        EXPECT_EQ(body.getHeading(), expected) << facing;
        EXPECT_EQ(body.getHeading(), expected) << facing << ", asked again";
    }
    // Turned away between two steps that smooth to the same heading, the
    // node faces that heading again after the second.
    body.getVelocity().set(Ogre::Vector2(0, 2));
    body.update(Ogre::Vector2::ZERO, 0.1f, nullptr);
    const Ogre::Quaternion walking = mpNode->getOrientation();
    mpNode->setOrientation(OgreUtils::getHeadingQuaternion(Ogre::Vector2(1, 0)));
    body.update(Ogre::Vector2::ZERO, 0.1f, nullptr);
    EXPECT_EQ(mpNode->getOrientation(), walking);
    EXPECT_EQ(mpNode->getOrientation(), OgreUtils::getHeadingQuaternion(Ogre::Vector2(0, 1)));

    // A node the body follows anew faces its own way.
    Ogre::SceneNode* other = mpScene->getRootSceneNode()->createChildSceneNode();
    other->setOrientation(OgreUtils::getHeadingQuaternion(Ogre::Vector2(0, -1)));
    body.setNode(other);
    EXPECT_NEAR(body.getHeading().y, -1.0f, 1e-6f);
}

TEST_F(LocomotionTest, AStepIntoTheWallsMarginIsDroppedWhole)
{
    // A yard 10 wide; the body's radius keeps its centre 0.3 from every wall.
    Boundary yard;
    buildBoundaryAroundPoints(&yard, AnimalTest::squareCorners(5.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    LocomotionPhysics physics = henPhysics();
    physics.maxSpeed = 1.0f;
    Locomotion body(physics, 1, mpNode);
    body.setPosition2D(Ogre::Vector2(4.0f, 0.0f));

    // Pushed along x and z towards the +x wall: no sliding along it either.
    body.getVelocity().set(Ogre::Vector2(1.0f, 1.0f).normalisedCopy());
    for (int i = 0; i < 100; ++i)
    {
        body.update(Ogre::Vector2(1.0f, 1.0f), 0.1f, &yard);
        ASSERT_LT(body.getPosition().x, 5.0f - physics.boundingRadius);
    }
    const Ogre::Vector2 stop = body.getPosition();
    EXPECT_GT(stop.x, 4.5f); // it got close...
    body.update(Ogre::Vector2(1.0f, 1.0f), 0.1f, &yard);
    EXPECT_EQ(body.getPosition(), stop); // ...and then stays put
    EXPECT_LT(stop.y, 1.0f);

    // Away from the wall it moves again.
    body.getVelocity().set(Ogre::Vector2(-1.0f, 0.0f));
    body.update(Ogre::Vector2::ZERO, 0.1f, &yard);
    EXPECT_NEAR(body.getPosition().x, stop.x - 0.1f, 1e-5f);
}

TEST_F(LocomotionTest, ABodyWithinAWallsMarginNeverGetsNearerItButMayStepAlongOrAway)
{
    // A yard 10 wide; the body's radius is 0.3, so each of these starts lies
    // within a wall's margin, already past the line the body keeps to.
    Boundary yard;
    buildBoundaryAroundPoints(&yard, AnimalTest::squareCorners(5.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    const auto nearestWall = [&](const Ogre::Vector2& at) {
        float nearest = std::numeric_limits<float>::max();
        for (const Wall& wall : yard.getWalls())
        {
            float t;
            Ogre::Vector2 closest;
            OgreUtils::closestPointOnSegment(at, wall.from, wall.to, t, closest);
            nearest = std::min(nearest, at.distance(closest));
        }
        return nearest;
    };
    struct Case
    {
        const char* name;
        Ogre::Vector2 start;
        Ogre::Vector2 push; ///< the direction of the constant force and of the first velocity
        float dt;
        bool moves;
    };
    const Case cases[] = {
        {"pushed into the wall", {4.9f, 0.0f}, {1.0f, 0.0f}, 0.1f, false},
        {"one long step over the wall", {4.9f, 0.0f}, {1.0f, 0.0f}, 1.0f, false},
        {"pushed into the corner", {4.85f, 4.85f}, Ogre::Vector2(1.0f, 1.0f).normalisedCopy(), 0.1f, false},
        {"on the margin's line", {4.7f, 0.0f}, {1.0f, 0.0f}, 0.1f, false},
        {"along the wall", {4.9f, 0.0f}, {0.0f, 1.0f}, 0.1f, true},
        {"away from the wall", {4.9f, 0.0f}, {-1.0f, 0.0f}, 0.1f, true},
    };
    for (const Case& c : cases)
    {
        Locomotion body(henPhysics(), 1, mpNode);
        body.setPosition2D(c.start);
        body.getVelocity().set(c.push * henPhysics().maxSpeed);
        const float startGap = nearestWall(c.start);
        for (int i = 0; i < 50; ++i)
        {
            body.update(c.push, c.dt, &yard);
            ASSERT_TRUE(OgreUtils::isPointInPolygon(body.getPosition(), yard.getPolygon()))
                << c.name << " left the yard at " << body.getPosition();
            ASSERT_GE(nearestWall(body.getPosition()), startGap - 1e-5f) << c.name << " at " << body.getPosition();
        }
        EXPECT_EQ(body.getPosition() != c.start, c.moves) << c.name << " at " << body.getPosition();
    }
}

TEST_F(LocomotionTest, TooShortAStepIsDropped)
{
    Locomotion body(henPhysics(), 1, mpNode);
    body.setPosition2D(Ogre::Vector2::ZERO);
    body.getVelocity().set(Ogre::Vector2(0.003f, 0.0f));
    body.update(Ogre::Vector2::ZERO, 1.0f, nullptr);
    EXPECT_EQ(body.getPosition(), Ogre::Vector2::ZERO);
    body.getVelocity().set(Ogre::Vector2(0.004f, 0.0f));
    body.update(Ogre::Vector2::ZERO, 1.0f, nullptr);
    EXPECT_FLOAT_EQ(body.getPosition().x, 0.004f);
}

TEST_F(LocomotionTest, TheHeightOffsetRaisesTheNodeFromTheNextUpdateOn)
{
    LocomotionPhysics physics = henPhysics();
    physics.heightOffset = 0.5f;
    Locomotion body(physics, 1, mpNode);
    body.set3DPosition(Ogre::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(body.getPosition(), Ogre::Vector2(1.0f, 3.0f));
    EXPECT_EQ(mpNode->getPosition(), Ogre::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(body.getWorldPosition(), Ogre::Vector3(1.0f, 2.5f, 3.0f));
    body.update(Ogre::Vector2::ZERO, 0.1f, nullptr);
    EXPECT_EQ(mpNode->getPosition(), Ogre::Vector3(1.0f, 2.5f, 3.0f));
    // A ground position keeps the height.
    body.setPosition2D(Ogre::Vector2(-1.0f, -1.0f));
    EXPECT_EQ(mpNode->getPosition(), Ogre::Vector3(-1.0f, 2.5f, -1.0f));
}

TEST_F(LocomotionTest, ABodyNeverPlacedHasNoPosition)
{
    Locomotion body(henPhysics(), 1, mpNode);
    EXPECT_FALSE(body.isPositionSet());
    EXPECT_ASSERTION(body.getPosition(), "mWasSet");
    EXPECT_ASSERTION(body.getWorldPosition(), "mWasSet");
    EXPECT_ASSERTION(body.update(Ogre::Vector2(1, 0), 0.1f, nullptr), "mWasSet");
    EXPECT_ASSERTION(body.getVelocity().set(Ogre::Vector2(std::nanf(""), 0.0f)), "!IsNaN(velocity.x)");
}

} // namespace
