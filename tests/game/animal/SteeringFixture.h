#pragma once

#include "game/animal/Agent.h"
#include "game/animal/AnimalRelationListener.h"
#include "game/animal/Locomotion.h"
#include "game/animal/Steerable.h"
#include "game/animal/SteeringBehavior.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace AnimalTest
{

/// Both coordinates within the tolerance; the text names the case.
inline void expectNear(const Ogre::Vector2& actual, const Ogre::Vector2& expected, const std::string& what,
                       float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

/// Body values of a hen-sized animal.
inline Game::LocomotionPhysics henPhysics()
{
    Game::LocomotionPhysics physics;
    physics.boundingRadius = 0.3f;
    physics.mass = 1.0f;
    physics.maxForce = 4.0f;
    physics.maxSpeed = 1.5f;
    return physics;
}

/// Steering values that keep a flock together and off the walls.
inline Game::SteeringTuning flockTuning()
{
    Game::SteeringTuning tuning;
    tuning.wanderRad = 1.2f;
    tuning.wanderDist = 2.0f;
    tuning.wanderJitterPerSec = 40.0f;
    tuning.separationWeight = 0.5f;
    tuning.alignmentWeight = 1.0f;
    tuning.cohesionWeight = 2.0f;
    tuning.wallAvoidanceWeight = 10.0f;
    tuning.wanderWeight = 0.3f;
    tuning.seekWeight = 1.0f;
    tuning.fleeWeight = 1.0f;
    tuning.pursuitWeight = 1.0f;
    tuning.evadeWeight = 1.0f;
    tuning.viewDistance = 3.0f;
    tuning.viewDistanceSq = 9.0f;
    tuning.wallDetectionFeelerLength = 1.5f;
    tuning.threatRangeSq = 4.0f;
    tuning.pursuitRangeSq = 9.0f;
    return tuning;
}

/// What an agent told its body, in order.
class RelationLog : public Game::AnimalRelationListener
{
public:
    void onThreatGone() override { calls.push_back("threat gone"); }
    void onThreatNear() override { calls.push_back("threat near"); }
    void onPreyGone() override { calls.push_back("prey gone"); }
    void onPreyNear() override { calls.push_back("prey near"); }

    std::vector<std::string> calls;
};

/** A body that stands in for an animal: its own locomotion on a scene node,
    steering and agent, with the group relation and listener a test gives it. */
class StandInBody : public Game::Steerable
{
public:
    StandInBody(Ogre::SceneManager* scene, const Game::LocomotionPhysics& physics, const Game::SteeringTuning& tuning,
                int sampleNumber = 1)
        : mTuning(tuning)
        , mpNode(scene->getRootSceneNode()->createChildSceneNode())
        , mLocomotion(physics, sampleNumber, mpNode)
        , mSteering(this)
    {
        mAgent.setOwner(this);
    }

    Game::Locomotion& getLocomotion() override { return mLocomotion; }
    const Game::Locomotion& getLocomotion() const override { return mLocomotion; }
    Game::SteeringBehavior& getSteering() override { return mSteering; }
    const Game::SteeringBehavior& getSteering() const override { return mSteering; }
    Game::Agent& getAgent() override { return mAgent; }
    const Game::SteeringTuning& getSteeringTuning() const override { return mTuning; }
    const Game::GroupRelation* findGroupRelation() const override { return relation; }
    Game::AnimalRelationListener* getRelationListener() override { return listener; }

    /// One steering step as an animal takes it: agent, force, locomotion.
    void steer(float dt, const Game::Boundary* boundary, const Game::SteerableGroup* group)
    {
        mAgent.update();
        const Ogre::Vector2 force = mSteering.getSteeringForce(dt, boundary, group, mTuning);
        mLocomotion.update(force, dt, boundary);
    }

    /// Places the body and turns its node to face the ground direction.
    void place(const Ogre::Vector2& position, const Ogre::Vector2& heading = Ogre::Vector2::UNIT_Y)
    {
        mLocomotion.setPosition2D(position);
        mpNode->setOrientation(Ogre::Quaternion(Ogre::Radian(std::atan2(heading.x, heading.y)), Ogre::Vector3::UNIT_Y));
    }
    void setVelocity(const Ogre::Vector2& velocity) { mLocomotion.getVelocity().set(velocity); }
    const Ogre::Vector2& position() const { return mLocomotion.getPosition(); }

    const Game::GroupRelation* relation = nullptr;
    Game::AnimalRelationListener* listener = nullptr;

private:
    Game::SteeringTuning mTuning;
    Ogre::SceneNode* mpNode;
    Game::Locomotion mLocomotion;
    Game::SteeringBehavior mSteering;
    Game::Agent mAgent;
};

/// A headless scene and the bodies made in it.
class BodyScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mpScene = OrvalenTest::createTestScene();
    }
    void TearDown() override
    {
        mBodies.clear();
        OrvalenTest::clearScenes();
    }

    StandInBody* makeBody(const Ogre::Vector2& position, const Game::LocomotionPhysics& physics = henPhysics(),
                          const Game::SteeringTuning& tuning = flockTuning(), int sampleNumber = 1)
    {
        mBodies.emplace_back(new StandInBody(mpScene, physics, tuning, sampleNumber));
        mBodies.back()->place(position);
        return mBodies.back().get();
    }

    Ogre::SceneManager* mpScene = nullptr;
    std::vector<std::unique_ptr<StandInBody>> mBodies;
};

/// The four walls of the square from (-half, -half) to (half, half), normals inward.
inline std::vector<Ogre::Vector2> squareCorners(float half)
{
    return {Ogre::Vector2(-half, -half), Ogre::Vector2(half, -half), Ogre::Vector2(half, half),
            Ogre::Vector2(-half, half)};
}

} // namespace AnimalTest
