#include "game/animal/Affector.h"
#include "game/animal/AffectorManager.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/AffectorReceiverListener.h"
#include "game/animal/Boundary.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/SteeringFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Game;
using AnimalTest::StandInBody;

namespace
{

class FlockTest : public AnimalTest::BodyScene
{
};

/// A frame of 30 per second: each steers once, with the frame time.
const float kFrameSeconds = 1.0f / 30.0f;

/** Whether every body can be reached from the first through bodies that are
    within the range of each other: the flock has not split. */
bool isOneFlock(const std::vector<std::unique_ptr<StandInBody>>& bodies, float range)
{
    std::vector<bool> reached(bodies.size(), false);
    std::vector<size_t> open = {0};
    reached[0] = true;
    while (!open.empty())
    {
        const size_t from = open.back();
        open.pop_back();
        for (size_t to = 0; to < bodies.size(); ++to)
        {
            if (!reached[to] && bodies[from]->position().distance(bodies[to]->position()) < range)
            {
                reached[to] = true;
                open.push_back(to);
            }
        }
    }
    return std::find(reached.begin(), reached.end(), false) == reached.end();
}

/// The largest distance of a body of the group from the group's centre.
float spreadOf(const std::vector<std::unique_ptr<StandInBody>>& bodies)
{
    Ogre::Vector2 centre = Ogre::Vector2::ZERO;
    for (const auto& body : bodies)
        centre += body->position();
    centre /= static_cast<float>(bodies.size());
    float spread = 0.0f;
    for (const auto& body : bodies)
        spread = std::max(spread, body->position().distance(centre));
    return spread;
}

TEST_F(FlockTest, AFlockKeepsTogetherInsideItsYardForAMinute)
{
    QOR::seedRandom(21);
    Boundary yard;
    buildBoundaryAroundPoints(&yard, AnimalTest::squareCorners(4.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    SteerableList flock;
    for (int i = 0; i < 10; ++i)
    {
        StandInBody* hen = makeBody(Ogre::Vector2((i % 4 - 1.5f) * 0.8f, (i / 4 - 1) * 0.8f));
        hen->getSteering().turnOn(SteeringBehavior::SB_WALL_AVOIDANCE | SteeringBehavior::SB_SEPARATION |
                                  SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION |
                                  SteeringBehavior::SB_WANDER);
        flock.add(hen);
    }

    const float radius = AnimalTest::henPhysics().boundingRadius;
    const float sight = radius + AnimalTest::flockTuning().viewDistance;
    float widest = 0.0f;
    float travelled = 0.0f;
    float closestToWall = 4.0f;
    for (int frame = 0; frame < 60 * 30; ++frame)
    {
        for (const auto& hen : mBodies)
        {
            const Ogre::Vector2 before = hen->position();
            hen->steer(kFrameSeconds, &yard, &flock);
            travelled += before.distance(hen->position());
            const Ogre::Vector2& at = hen->position();
            closestToWall = std::min(closestToWall, 4.0f - std::max(std::fabs(at.x), std::fabs(at.y)));
            // Never closer to a wall than its radius, let alone outside.
            ASSERT_TRUE(isInsideBoundary(yard, hen->position(), radius * 0.99f))
                << "frame " << frame << " at " << hen->position();
        }
        widest = std::max(widest, spreadOf(mBodies));
        // Each within sight of the rest: no hen strays off alone or in a small party.
        ASSERT_TRUE(isOneFlock(mBodies, sight)) << "frame " << frame;
    }
    // In a yard 8 wide.
    EXPECT_LT(widest, 3.5f) << "the flock spread over the yard";
    // The walls turned them, more than once it may be, but they did meet them.
    EXPECT_LT(closestToWall, 1.0f);
    // They did walk about: on average more than a quarter of their top speed.
    EXPECT_GT(travelled / mBodies.size(), 60.0f * 1.5f / 4.0f);
}

/** A brain that flees the closest repulsor and otherwise walks home, the
    way an animal's repulsion goal sends it off and back. */
class HomingBrain : public AffectorReceiverListener
{
public:
    HomingBrain(StandInBody* body, const AffectorProcessor& processor, const Ogre::Vector2& home)
        : mpBody(body), mProcessor(processor), mHome(home)
    {
        goHome();
    }
    void onClosestAttractionChanged() override {}
    void onClosestRepulsionChanged() override
    {
        ++changes;
        if (const Affector* repulsor = mProcessor.getClosestRepulsor())
        {
            mpBody->getSteering().turnOff(SteeringBehavior::SB_SEEK);
            mpBody->getSteering().turnOn(SteeringBehavior::SB_FLEE);
            mpBody->getSteering().setFleeTarget(repulsor->getPosition());
        }
        else
            goHome();
    }
    int changes = 0;

private:
    void goHome()
    {
        mpBody->getSteering().turnOff(SteeringBehavior::SB_FLEE);
        mpBody->getSteering().turnOn(SteeringBehavior::SB_SEEK);
        mpBody->getSteering().setSeekTarget(mHome);
    }

    StandInBody* mpBody;
    const AffectorProcessor& mProcessor;
    Ogre::Vector2 mHome;
};

TEST_F(FlockTest, ABodyFleesARepulsorAndComesBackWhenItHasGone)
{
    Boundary yard;
    buildBoundaryAroundPoints(&yard, AnimalTest::squareCorners(10.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    const Ogre::Vector2 home(0.0f, 0.0f);
    StandInBody* cow = makeBody(home);
    AffectorProcessor processor;
    HomingBrain brain(cow, processor, home);
    const int cowId = 3;

    AffectorManager affectors(&yard, nullptr);
    Affector* repulsor = new Affector();
    repulsor->setKind(Affector::AK_REPULSOR);
    repulsor->setPosition(Ogre::Vector2(1.0f, 0.0f));
    repulsor->setRadius(3.0f);
    repulsor->setLifetime(5.0f);
    affectors.addAffector(repulsor);
    const Ogre::Vector2 repulsorPlace = repulsor->getPosition();

    float nearestWhileAlive = 100.0f;
    float nearestHomeAfter = 100.0f;
    bool left = false;
    for (int frame = 0; frame < 20 * 30; ++frame)
    {
        const float seconds = static_cast<float>(frame) * kFrameSeconds;
        cow->steer(kFrameSeconds, &yard, nullptr);
        affectors.update(kFrameSeconds);
        // The yard's entering and leaving of affectors.
        for (const auto& affector : affectors.getAffectors())
        {
            const bool inside =
                cow->position().squaredDistance(affector->getPosition()) <= affector->getRadiusSquared();
            const bool feel = affector->isAlive() && inside;
            if (processor.isInAffector(affector.get()) && !feel)
                processor.removeAffector(affector.get(), cow->position(), &brain, cowId);
            else if (!processor.isInAffector(affector.get()) && feel)
                processor.addAffector(affector.get(), cow->position(), &brain, cowId);
        }
        const float fromRepulsor = cow->position().distance(repulsorPlace);
        if (seconds < 5.0f)
        {
            left = left || fromRepulsor > 3.0f;
            if (seconds > 3.0f)
                nearestWhileAlive = std::min(nearestWhileAlive, fromRepulsor);
        }
        else if (seconds > 10.0f)
            nearestHomeAfter = std::min(nearestHomeAfter, cow->position().distance(home));
    }
    EXPECT_TRUE(left) << "it never got out of the repulsor's reach";
    // Once out it keeps near the edge of the reach...
    EXPECT_GT(nearestWhileAlive, 2.5f);
    // ...and after the repulsor died it walks home.
    EXPECT_TRUE(affectors.getAffectors().empty());
    EXPECT_EQ(processor.getClosestRepulsor(), nullptr);
    EXPECT_LT(nearestHomeAfter, 0.3f);
    EXPECT_GE(brain.changes, 2);
}

} // namespace
