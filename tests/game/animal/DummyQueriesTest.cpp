/*
 * Checks how circular bodies on a plane detect overlap and how one finds a free spot to step aside
 * to. The bodies are placed by hand and passed as lists of raw pointers, which may include the
 * asking body itself; it must not count as its own obstacle. The escape searches draw their
 * starting angle from the shared random generator, so those tests seed it first to make runs
 * repeatable.
 */
#include "game/animal/Boundary.h"
#include "game/animal/DummyQueries.h"
#include "game/terrain/Dummy.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/SteeringFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Game;

namespace
{

TEST(Dummy, ANewDummyWaitsForARouteWithTheNextId)
{
    Dummy first(0.4f);
    Dummy second(0.4f);
    EXPECT_EQ(second.getId(), first.getId() + 1);
    EXPECT_EQ(first.getRouteState(), Dummy::DRS_WAITING_FOR_ROUTE);
    EXPECT_FALSE(first.isBlocked());
    // Clearance is 1.5 times the radius: 0.4 gives 0.6, and the walkers of radius 1 below step
    // 1.5.
    EXPECT_FLOAT_EQ(first.getClearanceRadius(), 0.6f);
    EXPECT_EQ(first.getPosition(), Ogre::Vector2::ZERO);
}

TEST(Dummy, OverlapsAndCollisionsLeaveTouchingCirclesAlone)
{
    Dummy centre(1.0f);
    Dummy touching(0.5f);
    touching.setPosition(Ogre::Vector2(1.5f, 0.0f));
    Dummy overlapping(0.5f);
    overlapping.setPosition(Ogre::Vector2(0.0f, 1.4f));
    Dummy away(0.5f);
    away.setPosition(Ogre::Vector2(5.0f, 5.0f));
    const std::vector<Dummy*> all = {&centre, &touching, &overlapping, &away};

    // The radii sum to 1.0 + 0.5 = 1.5, so centres exactly 1.5 apart only touch, while 1.4 apart
    // overlaps: the comparison is strict.
    EXPECT_FALSE(dummiesOverlap(centre, touching));
    EXPECT_TRUE(dummiesOverlap(centre, overlapping));
    std::vector<Dummy*> collided;
    collectCollidingDummies(centre, all, &collided);
    EXPECT_EQ(collided, std::vector<Dummy*>{&overlapping});
    EXPECT_ASSERTION(collectCollidingDummies(centre, all, nullptr), "pCollided");

    EXPECT_FALSE(Dummy::isCollidingAt(centre, Ogre::Vector2(1.5f, 0.0f), 0.5f));
    EXPECT_TRUE(Dummy::isCollidingAt(centre, Ogre::Vector2(1.49f, 0.0f), 0.5f));

    // New bodies wait for a route, so none counts as standing free until its state is set.
    EXPECT_FALSE(anyDummyStandingFree(all));
    away.setRouteState(Dummy::DRS_STANDING_FREE);
    EXPECT_TRUE(anyDummyStandingFree(all));
    EXPECT_FALSE(anyDummyStandingFree({}));
}

TEST(Dummy, AnEscapePointLiesOneClearanceAwayInsideAndUnblocked)
{
    QOR::seedRandom(5);
    Boundary yard;
    buildBoundaryAroundPoints(&yard, AnimalTest::squareCorners(5.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    Dummy walker(1.0f); // steps 1.5 aside
    walker.setPosition(Ogre::Vector2::ZERO);
    Ogre::Vector2 point;

    // Free all round: some direction is taken, at the clearance distance.
    ASSERT_TRUE(findEscapePoint(walker, {&walker}, yard, &point, 10));
    EXPECT_NEAR(point.length(), 1.5f, 1e-4f);

    // Ten directions, 36 degrees apart from a random start: over many
    // searches in a corner where only a narrow fan fits, every point found
    // is one of them and lies inside.
    walker.setPosition(Ogre::Vector2(3.5f, 3.5f));
    Dummy blocker(1.0f);
    // A walker of radius 1 must keep its centre at or below 4 on both axes here and at least 2
    // from the blocker. From (3.5, 3.5) that leaves a fan of about 50 degrees towards -x.
    blocker.setPosition(Ogre::Vector2(3.5f, 1.2f));
    const std::vector<Dummy*> dummies = {&walker, &blocker};
    int found = 0;
    for (int i = 0; i < 200; ++i)
    {
        if (!findEscapePoint(walker, dummies, yard, &point, 10))
            continue;
        ++found;
        EXPECT_NEAR(point.distance(walker.getPosition()), 1.5f, 1e-4f);
        EXPECT_TRUE(isInsideBoundary(yard, point, walker.getRadius())) << point;
        EXPECT_FALSE(Dummy::isCollidingAt(blocker, point, walker.getRadius())) << point;
    }
    // Without this the loop would also pass if no search ever succeeded.
    EXPECT_GT(found, 0);

    // Hemmed in all round: no escape.
    Dummy ring[6] = {Dummy(1.0f), Dummy(1.0f), Dummy(1.0f), Dummy(1.0f), Dummy(1.0f), Dummy(1.0f)};
    std::vector<Dummy*> crowd = {&walker};
    walker.setPosition(Ogre::Vector2::ZERO);
    for (int i = 0; i < 6; ++i)
    {
        const float angle = static_cast<float>(i) * Ogre::Math::TWO_PI / 6.0f;
        // Even midway between two neighbours, 30 degrees off each, a step of 1.5 ends about 0.9
        // from their centres, well under the 2 needed.
        ring[i].setPosition(Ogre::Vector2(std::cos(angle), std::sin(angle)) * 1.8f);
        crowd.push_back(&ring[i]);
    }
    EXPECT_FALSE(findEscapePoint(walker, crowd, yard, &point, 10));
    EXPECT_ASSERTION(findEscapePoint(walker, crowd, yard, nullptr, 10), "pResult");
}

TEST(Dummy, TheEscapeDirectionsAreSpreadEvenlyFromARandomStart)
{
    Boundary open;
    buildBoundaryAroundPoints(&open, AnimalTest::squareCorners(50.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    Dummy walker(1.0f);
    QOR::seedRandom(9);
    // Takes the same first draw the search will make; reseeding with 9 before each search makes it
    // start at this angle.
    const float start = QOR::randFloat(0.0f, Ogre::Math::TWO_PI);
    // The world x axis turned about the up axis by the angle, 1.5 long.
    auto direction = [](float angle) { return Ogre::Vector2(std::cos(angle), -std::sin(angle)) * 1.5f; };

    Ogre::Vector2 point;
    QOR::seedRandom(9);
    ASSERT_TRUE(findEscapePoint(walker, {}, open, &point, 4));
    EXPECT_NEAR(point.x, direction(start).x, 1e-4f);
    EXPECT_NEAR(point.y, direction(start).y, 1e-4f);

    // With the first direction blocked the next is a quarter turn on.
    Dummy blocker(0.1f);
    // Sits exactly on the first candidate. The next one is 1.5 * sqrt(2), about 2.12, away, beyond
    // the radii's sum of 1.1, so it is free.
    blocker.setPosition(direction(start));
    QOR::seedRandom(9);
    ASSERT_TRUE(findEscapePoint(walker, {&blocker}, open, &point, 4));
    EXPECT_NEAR(point.x, direction(start + Ogre::Math::HALF_PI).x, 1e-4f);
    EXPECT_NEAR(point.y, direction(start + Ogre::Math::HALF_PI).y, 1e-4f);
}

} // namespace
