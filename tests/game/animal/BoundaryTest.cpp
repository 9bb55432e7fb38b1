/*
 * Checks the pens that hold animals: builders turn a point list, a set of points with an
 * orientation, or a coop's centre and size into walls, a polygon and a box. The tests then ask the
 * finished boundary whether places are inside or free, push points away from its walls, and search
 * it for random places. The queries work on what the builders left, so a boundary without walls
 * offers no free place. Searches draw from the shared random generator, so a test that depends on
 * the numbers drawn seeds it first.
 */
#include "game/animal/Boundary.h"
#include "game/core/OgreUtils.h"
#include "game/terrain/Dummy.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/SteeringFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Game;
using AnimalTest::squareCorners;

using AnimalTest::expectNear;

namespace
{

/// Every wall's normal points into the polygon.
void expectInwardNormals(const Boundary& boundary)
{
    for (const Wall& wall : boundary.getWalls())
    {
        // Probes just off the middle of the wall, on the side its normal points to. For the wall
        // (4, 0) to (4, 4) with normal (-1, 0) the probe is (3.99, 2), which is inside; a flipped
        // normal would give (4.01, 2).
        const Ogre::Vector2 middle = (wall.from + wall.to) * 0.5f;
        EXPECT_TRUE(OgreUtils::isPointInPolygon(middle + wall.normal * 0.01f, boundary.getPolygon()))
            << wall.from << " -> " << wall.to;
    }
}

TEST(Boundary, APolygonIsWalledInReverseOrderAndClosed)
{
    // Clockwise seen with x to the right and z up: the walls run the other way round.
    const std::vector<Ogre::Vector2> points = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    Boundary boundary;
    boundary.addWall(Ogre::Vector2(9, 9), Ogre::Vector2(8, 8), true); // cleared first
    buildBoundaryFromPolygon(&boundary, points);

    // The input read backwards is (4, 0), (4, 4), (0, 4), (0, 0). Each wall runs from one of these
    // to the next, and the last returns to (4, 0), so four points give four walls.
    const std::vector<std::pair<Ogre::Vector2, Ogre::Vector2>> walls = {
        {{4, 0}, {4, 4}}, {{4, 4}, {0, 4}}, {{0, 4}, {0, 0}}, {{0, 0}, {4, 0}}};
    ASSERT_EQ(boundary.getWalls().size(), walls.size());
    for (size_t i = 0; i < walls.size(); ++i)
    {
        EXPECT_EQ(boundary.getWalls()[i].from, walls[i].first) << i;
        EXPECT_EQ(boundary.getWalls()[i].to, walls[i].second) << i;
    }
    EXPECT_EQ(boundary.getPolygon(), (std::vector<Ogre::Vector2>{{4, 0}, {4, 4}, {0, 4}, {0, 0}}));
    expectNear(boundary.getWalls()[0].normal, Ogre::Vector2(-1, 0), "normal of the first wall");
    expectInwardNormals(boundary);
    EXPECT_EQ(boundary.getBox().getMinimum(), Ogre::Vector3(0, 0, 0));
    EXPECT_EQ(boundary.getBox().getMaximum(), Ogre::Vector3(4, 0, 4));

    // An empty list still clears the walls of the previous build, and the box goes back to null
    // instead of keeping its old extent.
    buildBoundaryFromPolygon(&boundary, {});
    EXPECT_TRUE(boundary.getWalls().empty());
    EXPECT_TRUE(boundary.getBox().isNull());
}

TEST(Boundary, TheRectangleAroundPointsLiesInTheFrameOfTheOrientation)
{
    // A quarter turn: local x runs along world -z, local z along world +x.
    const Ogre::Quaternion quarter(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    const std::vector<Ogre::Vector2> points = {{1, 1}, {3, 2}, {2, 5}};
    Boundary boundary;
    buildBoundaryAroundPoints(&boundary, points, quarter, 1.0f);

    // World x spans 1..3 and z spans 1..5; widened by 0.5 on each side.
    ASSERT_EQ(boundary.getWalls().size(), 4u);
    ASSERT_EQ(boundary.getPolygon().size(), 4u);
    EXPECT_NEAR(boundary.getBox().getMinimum().x, 0.5f, 1e-4f);
    EXPECT_NEAR(boundary.getBox().getMaximum().x, 3.5f, 1e-4f);
    EXPECT_NEAR(boundary.getBox().getMinimum().z, 0.5f, 1e-4f);
    EXPECT_NEAR(boundary.getBox().getMaximum().z, 5.5f, 1e-4f);
    // The first corner is the local (min x, min z): world (0.5, 5.5).
    expectNear(boundary.getWalls()[0].from, Ogre::Vector2(0.5f, 5.5f), "first corner");
    expectInwardNormals(boundary);
    // The point (1, 1) lies exactly 0.5 from two of the walls, so asking for 0.49 leaves room for
    // the rounding that the quarter turn brings in.
    for (const Ogre::Vector2& point : points)
        EXPECT_TRUE(isInsideBoundary(boundary, point, 0.49f)) << point;

    // It adds to what is there, and no points add nothing.
    buildBoundaryAroundPoints(&boundary, {}, quarter, 1.0f);
    // A single point has no extent, yet the widening alone makes a full rectangle around it. Its
    // four walls join the four already there, which gives eight.
    buildBoundaryAroundPoints(&boundary, {{10, 10}}, Ogre::Quaternion::IDENTITY, 2.0f);
    EXPECT_EQ(boundary.getWalls().size(), 8u);
}

TEST(Boundary, ACoopYardIsASquareWithOneCornerCut)
{
    Boundary boundary;
    buildCoopBoundary(&boundary, Ogre::Vector2(10, 20), Ogre::Quaternion::IDENTITY, 6.0f);
    // Half of 6 is 3, so the square spans x 7 to 13 and z 17 to 23. The corner (13, 23) is
    // replaced by (13, 20) and (10, 23), the middles of its two sides, which leaves five corners
    // and five walls.
    const std::vector<Ogre::Vector2> expected = {{7, 17}, {13, 17}, {13, 20}, {10, 23}, {7, 23}};
    EXPECT_EQ(boundary.getPolygon(), expected);
    ASSERT_EQ(boundary.getWalls().size(), 5u);
    EXPECT_EQ(boundary.getWalls()[4].from, Ogre::Vector2(7, 23));
    EXPECT_EQ(boundary.getWalls()[4].to, Ogre::Vector2(7, 17));
    expectInwardNormals(boundary);
    // The cut corner lies outside.
    EXPECT_FALSE(isInsideBoundary(boundary, Ogre::Vector2(12.5f, 22.5f), 0.1f));
    EXPECT_TRUE(isInsideBoundary(boundary, Ogre::Vector2(10, 20), 0.1f));

    // Turned half round, the cut corner moves to the opposite side.
    Boundary turned;
    buildCoopBoundary(&turned, Ogre::Vector2(10, 20), Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_Y), 6.0f);
    // This is the point tested above, (12.5, 22.5), mirrored through the centre (10, 20). The next
    // check shows that the corner cut before is now part of the yard.
    EXPECT_FALSE(isInsideBoundary(turned, Ogre::Vector2(7.5f, 17.5f), 0.1f));
    EXPECT_TRUE(isInsideBoundary(turned, Ogre::Vector2(12.5f, 22.5f), 0.1f));
    expectInwardNormals(turned);
}

TEST(Boundary, APositionIsFreeInsideAndClearOfWallsAndDummies)
{
    Boundary boundary;
    buildBoundaryAroundPoints(&boundary, squareCorners(5.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    Dummy dummy(0.5f);
    dummy.setPosition(Ogre::Vector2(2, 2));
    // The boundary is given the address of this list, so the list has to outlive the queries
    // below.
    const std::vector<Dummy*> dummies = {&dummy};

    struct Case
    {
        Ogre::Vector2 point;
        bool withDummies;
        bool free;
        const char* what;
    };
    // The two limits treat equality differently. At exactly the radius from a wall (5 - 4.5 = 0.5)
    // a point is not free, while at exactly both radii from a dummy (3 - 2 = 0.5 + 0.5) it is.
    const Case cases[] = {
        {{0, 0}, false, true, "the middle"},
        {{4.5f, 0}, false, false, "exactly the radius from a wall"},
        {{4.49f, 0}, false, true, "just more than the radius from a wall"},
        {{4.8f, 0}, false, false, "inside but nearer than the radius to a wall"},
        {{6, 0}, false, false, "outside"},
        {{2.9f, 2}, false, true, "on a dummy while dummies are not considered"},
        {{2.9f, 2}, true, false, "on a dummy"},
        {{3.0f, 2}, true, true, "touching a dummy"},
    };
    for (const Case& c : cases)
    {
        // One boundary serves all cases, so the list is set or taken away each time; otherwise a
        // case would inherit the dummies of the one before.
        boundary.setExtraDummies(c.withDummies ? &dummies : nullptr);
        EXPECT_EQ(IsPositionFree(boundary, 0.5f, c.point), c.free) << c.what;
    }
}

TEST(Boundary, APointNearerAWallThanTheRadiusIsMovedStraightAwayFromIt)
{
    Boundary boundary;
    buildBoundaryAroundPoints(&boundary, squareCorners(5.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    struct Case
    {
        Ogre::Vector2 point, kept;
        const char* what;
    };
    // Only the offending coordinate changes. In the corner both walls push: x goes from 4.9 to 4.5
    // and z from 4.7 to 4.5. A point outside is not brought back in.
    const Case cases[] = {
        {{0, 0}, {0, 0}, "the middle stays"},
        {{4.5f, 1}, {4.5f, 1}, "exactly the radius from a wall stays"},
        {{4.8f, 1}, {4.5f, 1}, "beside the +x wall"},
        {{1, -4.9f}, {1, -4.5f}, "beside the -z wall"},
        {{4.9f, 4.7f}, {4.5f, 4.5f}, "in a corner, away from both walls"},
        {{6, 1}, {6, 1}, "outside stays"},
    };
    for (const Case& c : cases)
    {
        Ogre::Vector2 point = c.point;
        keepRadiusInside(boundary, 0.5f, &point);
        expectNear(point, c.kept, c.what);
        // Points that did not move are skipped, because the one outside would fail. The slightly
        // smaller radius of 0.499 absorbs rounding in the move.
        if (point != c.point)
        {
            EXPECT_TRUE(isInsideBoundary(boundary, point, 0.499f)) << c.what;
        }
    }
}

TEST(Boundary, ARandomFreePositionIsFreeOrTheSearchSaysSo)
{
    QOR::seedRandom(7);
    Boundary boundary;
    buildCoopBoundary(&boundary, Ogre::Vector2(0, 0), Ogre::Quaternion::IDENTITY, 6.0f);
    for (int i = 0; i < 50; ++i)
    {
        Ogre::Vector2 point;
        ASSERT_TRUE(findRandomFreePosition(boundary, 0.4f, &point));
        EXPECT_TRUE(IsPositionFree(boundary, 0.4f, point)) << point;
    }
    // No place in a 6 wide coop holds a body of radius 3.
    Ogre::Vector2 last(99, 99);
    // The output is written even when the search fails. It starts at 99 and must end within the
    // yard's x range of -3 to 3, so callers have to test the result before using the point.
    EXPECT_FALSE(findRandomFreePosition(boundary, 3.0f, &last));
    EXPECT_LE(std::fabs(last.x), 3.0f);
    // Nor is there any in a boundary without walls.
    Boundary empty;
    EXPECT_FALSE(findRandomFreePosition(empty, 0.1f, &last));
}

TEST(Boundary, TheRectangleSearchMakesOneAttemptFewerThanAsked)
{
    Boundary boundary;
    buildBoundaryAroundPoints(&boundary, squareCorners(5.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    Rectangle2D inside;
    inside.uMin = -1.0f;
    inside.uMax = 1.0f;
    inside.vMin = -1.0f;
    inside.vMax = 1.0f;
    Rectangle2D outside = inside;
    // Moves the rectangle far beyond the walls at 5, so every attempt in it fails and the number
    // of attempts can be counted.
    outside.origin = Ogre::Vector2(20, 20);

    Ogre::Vector2 point;
    // Asking for 2 makes a single attempt, and that is enough: the whole rectangle is at least 4
    // away from the walls.
    EXPECT_TRUE(findFreePositionInRectangle(boundary, inside, 0.5f, false, 2, &point));
    EXPECT_LE(point.length(), std::sqrt(2.0f));

    // Every failed attempt draws two numbers: twenty asked for, nineteen made.
    const int counts[] = {1, 20};
    for (int attempts : counts)
    {
        QOR::seedRandom(11);
        EXPECT_FALSE(findFreePositionInRectangle(boundary, outside, 0.5f, false, attempts, &point));
        // The next raw number shows how far the search has advanced the generator. Replaying the
        // same seed with the expected draws must arrive at the same number.
        const uint32_t after = QOR::randRaw();
        QOR::seedRandom(11);
        // Starts at 1 to make one round fewer than asked for: 20 gives 19 rounds and 38 draws,
        // while 1 gives none at all.
        for (int i = 1; i < attempts; ++i)
        {
            QOR::randFloat(0.0f, 1.0f);
            QOR::randFloat(0.0f, 1.0f);
        }
        EXPECT_EQ(after, QOR::randRaw()) << attempts;
    }

    Rectangle2D skewed = inside;
    // This axis has a length of about 1.005, the root of 1.01. The search insists on a unit axis
    // within cEpsilon, and the expected text repeats that condition word for word.
    skewed.u = Ogre::Vector2(1.0f, 0.1f);
    EXPECT_ASSERTION(
        findFreePositionInRectangle(boundary, skewed, 0.5f, false, 5, &point),
        "(((rectangle.u).length()) >= (1.0 - cEpsilon)) && (((rectangle.u).length()) <= (1.0 + cEpsilon))");
}

TEST(Boundary, MissingBoundariesAreBrokenInvariants)
{
    // The other arguments are harmless in themselves, as an empty point list is accepted for a
    // real boundary above. Only the null pointer can trip the assertion.
    EXPECT_ASSERTION(buildBoundaryFromPolygon(nullptr, {}), "pBoundary");
    EXPECT_ASSERTION(buildBoundaryAroundPoints(nullptr, {}, Ogre::Quaternion::IDENTITY, 0.0f), "pBoundary");
    EXPECT_ASSERTION(buildCoopBoundary(nullptr, Ogre::Vector2::ZERO, Ogre::Quaternion::IDENTITY, 6.0f), "pBoundary");
}

} // namespace
