/*
 * Builds the fence of a yard as a closed ring of walls and answers where a circle of a given
 * radius fits inside it. The build functions all go through addWall, which feeds the wall list,
 * the polygon and the box together. The position searches draw random points and pass them to
 * IsPositionFree, which checks the extra dummies and then the polygon and walls. Inward normals
 * matter only to keepRadiusInside, so the order in which corners are laid decides whether it
 * pushes the right way.
 */
#include "game/animal/Boundary.h"

#include "game/core/OgreUtils.h"
#include "game/terrain/Dummy.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <algorithm>
#include <limits>

namespace Game
{

namespace
{
/// How often a random free position is drawn before the search gives up.
const int kRandomPositionTries = 150;
/// How far from 1 the length of a rectangle's axis may be.
const double cEpsilon = 0.00001;

// Lifts the ground point to 3D, turns it and drops the height again, so orientations are expected
// to turn about the vertical axis only.
Ogre::Vector2 turnGround(const Ogre::Quaternion& orientation, const Ogre::Vector2& ground)
{
    return OgreUtils::toVector2XZ(orientation * OgreUtils::toVector3XZ(ground));
}
} // namespace

Wall::Wall(const Ogre::Vector2& wallFrom, const Ogre::Vector2& wallTo) : from(wallFrom), to(wallTo)
{
    // From (0, 0) to (10, 0) the direction is (1, 0) and the normal (0, 1). The direction is
    // normalised first so that the normal can be scaled by plain distances.
    const Ogre::Vector2 d = (to - from).normalisedCopy();
    normal = Ogre::Vector2(-d.y, d.x);
}

Boundary::Boundary() : mpExtraDummies(nullptr) {}

void Boundary::clear()
{
    mWalls.clear();
    mPolygon.clear();
    mBox.setNull();
}

void Boundary::addWall(const Ogre::Vector2& from, const Ogre::Vector2& to, bool addToPolygon)
{
    mWalls.emplace_back(from, to);
    if (addToPolygon)
        mPolygon.push_back(from);
    // The start point is enough: in a closed ring each wall's end is the start of the next one, so
    // every corner gets merged.
    mBox.merge(OgreUtils::toVector3XZ(from));
}

void buildBoundaryFromPolygon(Boundary* pBoundary, const std::vector<Ogre::Vector2>& points)
{
    QOR_ASSERT(pBoundary);
    pBoundary->clear();
    if (points.empty())
        return;
    // Stops at 1 because each step also reads i - 1. Points p0, p1, p2 give p2 to p1 and p1 to p0;
    // the wall after the loop closes the ring with p0 to p2.
    for (size_t i = points.size() - 1; i > 0; --i)
        pBoundary->addWall(points[i], points[i - 1], true);
    pBoundary->addWall(points.front(), points.back(), true);
}

void buildBoundaryAroundPoints(Boundary* pBoundary, const std::vector<Ogre::Vector2>& points,
                               const Ogre::Quaternion& orientation, float margin)
{
    QOR_ASSERT(pBoundary);
    if (points.empty())
        return;
    // In the rectangle's own frame the smallest rectangle is a plain minimum and maximum; the
    // corners are turned back afterwards. Walls already in the boundary stay, as nothing is
    // cleared here.
    const Ogre::Quaternion inverse = orientation.Inverse();
    Ogre::Vector2 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Ogre::Vector2 high(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    for (const Ogre::Vector2& point : points)
    {
        const Ogre::Vector2 local = turnGround(inverse, point);
        low.makeFloor(local);
        high.makeCeil(local);
    }
    // Points spanning 0 to 10 with a margin of 4 give a side from -2 to 12.
    const float half = margin * 0.5f;
    low -= Ogre::Vector2(half, half);
    high += Ogre::Vector2(half, half);
    const Ogre::Vector2 corners[4] = {
        turnGround(orientation, Ogre::Vector2(low.x, low.y)), turnGround(orientation, Ogre::Vector2(high.x, low.y)),
        turnGround(orientation, Ogre::Vector2(high.x, high.y)), turnGround(orientation, Ogre::Vector2(low.x, high.y))};
    for (int i = 0; i < 4; ++i)
        pBoundary->addWall(corners[i], corners[(i + 1) % 4], true);
}

void buildCoopBoundary(Boundary* pBoundary, const Ogre::Vector2& centre, const Ogre::Quaternion& orientation,
                       float size)
{
    QOR_ASSERT(pBoundary);
    const float half = size * 0.5f;
    // For a size of 10 the local corners are (-5, -5), (5, -5), (5, 0), (0, 5) and (-5, 5). This
    // order keeps the normals pointing inward.
    const float cut = size * 0.5f; // the legs of the cut-off corner
    const Ogre::Vector2 local[5] = {Ogre::Vector2(-half, -half), Ogre::Vector2(half, -half),
                                    Ogre::Vector2(half, half - cut), Ogre::Vector2(half - cut, half),
                                    Ogre::Vector2(-half, half)};
    Ogre::Vector2 world[5];
    for (int i = 0; i < 5; ++i)
        world[i] = centre + turnGround(orientation, local[i]);
    for (int i = 0; i < 5; ++i)
        pBoundary->addWall(world[i], world[(i + 1) % 5], true);
}

void keepRadiusInside(const Boundary& boundary, float radius, Ogre::Vector2* pPoint)
{
    QOR_ASSERT(pPoint);
    if (!OgreUtils::isPointInPolygon(*pPoint, boundary.getPolygon()))
        return;
    for (const Wall& wall : boundary.getWalls())
    {
        const Ogre::Vector2 along = wall.to - wall.from;
        const float lengthSquared = along.squaredLength();
        // A wall without length would divide by zero below.
        if (lengthSquared <= 0.0f)
            continue;
        // Only beside the wall: past its ends the next wall is the nearer one.
        const float t = (*pPoint - wall.from).dotProduct(along) / lengthSquared;
        if (t < 0.0f || t > 1.0f)
            continue;
        // Signed distance to the wall, positive on the yard's side. At 0.3 with a radius of 1 the
        // point moves 0.7 along the normal, and the walls that follow measure from the new place.
        const float inside = (*pPoint - wall.from).dotProduct(wall.normal);
        if (inside >= 0.0f && inside < radius)
            *pPoint += wall.normal * (radius - inside);
    }
}

bool isInsideBoundary(const Boundary& boundary, const Ogre::Vector2& point, float radius)
{
    // The wall test alone would accept a point far outside the fence, where the circle touches
    // nothing.
    if (!OgreUtils::isPointInPolygon(point, boundary.getPolygon()))
        return false;
    for (const Wall& wall : boundary.getWalls())
    {
        Ogre::Vector2 closest;
        if (OgreUtils::circleHitsSegment(point, radius, wall.from, wall.to, closest))
            return false;
    }
    return true;
}

bool IsPositionFree(const Boundary& boundary, float radius, const Ogre::Vector2& point)
{
    if (const std::vector<Dummy*>* dummies = boundary.getExtraDummies())
    {
        for (const Dummy* dummy : *dummies)
            if (Dummy::isCollidingAt(*dummy, point, radius))
                return false;
    }
    return isInsideBoundary(boundary, point, radius);
}

bool findRandomFreePosition(const Boundary& boundary, float radius, Ogre::Vector2* pResult)
{
    QOR_ASSERT(pResult);
    const Ogre::AxisAlignedBox& box = boundary.getBox();
    // Without walls the box is null and has no corners to draw between.
    if (!box.isFinite())
        return false;
    const Ogre::Vector3& low = box.getMinimum();
    const Ogre::Vector3& high = box.getMaximum();
    for (int i = 0; i < kRandomPositionTries; ++i)
    {
        const float x = QOR::randFloat(low.x, high.x);
        const float z = QOR::randFloat(low.z, high.z);
        *pResult = Ogre::Vector2(x, z);
        // The box can be larger than the polygon, so draws in its empty corners are rejected here
        // and use up a try.
        if (IsPositionFree(boundary, radius, *pResult))
            return true;
    }
    return false;
}

#define ASSERT_UNIT_AXIS(axis)                                                                                         \
    QOR_ASSERT((((axis).length()) >= (1.0 - cEpsilon)) && (((axis).length()) <= (1.0 + cEpsilon)))

bool findFreePositionInRectangle(const Boundary& boundary, const Rectangle2D& rectangle, float radius, bool reserved,
                                 int attempts, Ogre::Vector2* pResult)
{
    QOR_ASSERT(pResult);
    ASSERT_UNIT_AXIS(rectangle.u);
    ASSERT_UNIT_AXIS(rectangle.v);
    QOR_ASSERT(!reserved);
    // Counting starts at 1: 5 attempts make 4 draws, and 1 or fewer make none and leave the result
    // untouched.
    for (int i = 1; i < attempts; ++i)
    {
        const float s = QOR::randFloat(rectangle.vMin, rectangle.vMax);
        const float t = QOR::randFloat(rectangle.uMin, rectangle.uMax);
        *pResult = rectangle.origin + rectangle.u * t + rectangle.v * s;
        if (IsPositionFree(boundary, radius, *pResult))
            return true;
    }
    return false;
}

#undef ASSERT_UNIT_AXIS

} // namespace Game
