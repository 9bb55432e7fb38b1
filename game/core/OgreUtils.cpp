/*
 * Holds the stateless maths behind ground geometry, headings, ray tests and scene node upkeep,
 * plus small text and XML readers. The nearest-point functions all come down to
 * closestPointOnSegment, which clamps to the segment's ends; the outline and path versions differ
 * only in how many segments they hand to one shared loop. Headings are atan2(x, z) throughout, so
 * the vector, angle and quaternion forms and turnNodeTowards agree on which way is positive. The
 * functions keep no state between calls, and some leave their output parameters untouched when
 * they find nothing, so callers must check the result or set the outputs beforehand.
 */
#include "game/core/OgreUtils.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"

#include <OgreAxisAlignedBox.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>
#include <tinyxml.h>

#include <algorithm>

namespace
{
const float kHalfSqrt2 = 0.70710677f;
/// Below this a ray's direction on an axis counts as parallel to that axis' slabs.
const float kParallelEpsilon = 0.00001f;
/// Guards the cosine of angleBetween against division by (nearly) zero lengths.
const float kMinLengthProduct = 1e-6f;

// Zero gives 0, and so does NaN, because both comparisons fail.
float signOf(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

/// Nearest point over the segments (points[i], points[i + 1]), i < count; the last may wrap.
void closestPointOnSegments(const Ogre::Vector2& point, const std::vector<Ogre::Vector2>& points, size_t count,
                            size_t& segment, Ogre::Vector2& closest)
{
    float bestSquared = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < count; ++i)
    {
        const Ogre::Vector2& a = points[i];
        // The modulo matters only when count equals the number of points: with 4 points, segment 3
        // then joins points[3] to points[0]. An open path passes 3 and never wraps.
        const Ogre::Vector2& b = points[(i + 1) % points.size()];
        float t;
        Ogre::Vector2 candidate;
        OgreUtils::closestPointOnSegment(point, a, b, t, candidate);
        const float squared = point.squaredDistance(candidate);
        // Strictly nearer, so at equal distances the segment with the lower index is kept.
        if (squared < bestSquared)
        {
            bestSquared = squared;
            segment = i;
            closest = candidate;
        }
    }
}
} // namespace

// mD is computed from mNormal, so mNormal must stay declared before mD in the class. For (0, 2) to
// (3, 2) the normal is (0, 3) and mD is -6.
Line2D::Line2D(const Ogre::Vector2& first, const Ogre::Vector2& second)
    : mNormal((second - first).perpendicular()), mD(-mNormal.dotProduct(first)), mFirst(first), mSecond(second)
{
}

// With the segment (0, 2) to (3, 2), the point (1, 4) gives 3 * 4 - 6 = 6: 2 units away times the
// length 3. Divide by the normal's length before comparing with a real distance.
float Line2D::distance(const Ogre::Vector2& point) const
{
    return mNormal.dotProduct(point) + mD;
}

Ogre::Vector2 Line2D::closestPoint(const Ogre::Vector2& point) const
{
    float t;
    Ogre::Vector2 closest;
    OgreUtils::closestPointOnSegment(point, mFirst, mSecond, t, closest);
    return closest;
}

namespace OgreUtils
{

Ogre::Vector2 toVector2XZ(const Ogre::Vector3& v)
{
    return Ogre::Vector2(v.x, v.z);
}

Ogre::Vector3 toVector3XZ(const Ogre::Vector2& ground, float height)
{
    return Ogre::Vector3(ground.x, height, ground.y);
}

Ogre::Vector3 toVector3XY(const Ogre::Vector2& v)
{
    return Ogre::Vector3(v.x, v.y, 0.0f);
}

Ogre::Vector2 toVector2XY(const Ogre::Vector3& v)
{
    return Ogre::Vector2(v.x, v.y);
}

// This mapping is a quarter turn about x, not a mirroring, so lengths and handedness survive: up
// (0, 0, 1) becomes (0, 1, 0).
Ogre::Vector3 convertZUpVector(const Ogre::Vector3& v)
{
    return Ogre::Vector3(v.x, v.z, -v.y);
}

Ogre::Quaternion convertZUpRotation(const Ogre::Quaternion& q)
{
    Ogre::Radian angle;
    Ogre::Vector3 axis;
    // Since the change of axes is itself a pure rotation, the angle carries over and only the axis
    // needs converting.
    q.ToAngleAxis(angle, axis);
    return Ogre::Quaternion(angle, convertZUpVector(axis));
}

Ogre::Vector2 normaliseDiagonal(const Ogre::Vector2& v)
{
    if (std::fabs(v.x) == 1.0f && std::fabs(v.y) == 1.0f)
        return Ogre::Vector2(signOf(v.x) * kHalfSqrt2, signOf(v.y) * kHalfSqrt2);
    return v;
}

Ogre::Vector2 clampLength(const Ogre::Vector2& v, float maxLength)
{
    // Returning short vectors as they are also keeps a zero vector away from the normalisation.
    // For a limit of 2, (3, 4) becomes (1.2, 1.6).
    if (v.length() <= maxLength)
        return v;
    return v.normalisedCopy() * maxLength;
}

bool isNear(const Ogre::Vector2& point, const Ogre::Vector2& centre, const Ogre::Vector2& tolerance)
{
    return centre.x - tolerance.x < point.x && point.x < centre.x + tolerance.x && centre.y - tolerance.y < point.y &&
           point.y < centre.y + tolerance.y;
}

Ogre::Vector3 lerp(const Ogre::Vector3& from, const Ogre::Vector3& to, float t)
{
    // t isn't clamped: values outside 0 to 1 run on past the end points.
    return (1.0f - t) * from + t * to;
}

float lerp(float from, float to, float t)
{
    return (1.0f - t) * from + t * to;
}

Ogre::Vector3 cosineInterpolate(const Ogre::Vector3& from, const Ogre::Vector3& to, float t)
{
    // Eases in and out: t = 0.25 gives a weight of about 0.146, and t = 0.5 gives 0.5. Past t = 1
    // the weight falls again, back towards from.
    const float a = (1.0f - std::cos(t * Ogre::Math::PI)) * 0.5f;
    return (1.0f - a) * from + a * to;
}

Ogre::Vector2 getHeadingVector(const Ogre::Quaternion& orientation)
{
    // Normalised before the height is dropped, so the ground vector has unit length only for a
    // level orientation; pitched by 60 degrees, its length is 0.5.
    const Ogre::Vector3 forward = (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
    return Ogre::Vector2(forward.x, forward.z);
}

Ogre::Radian getHeadingAngle(const Ogre::Vector3& direction)
{
    return Ogre::Radian(std::atan2(direction.x, direction.z));
}

Ogre::Radian getHeadingAngle(const Ogre::Vector2& ground)
{
    return Ogre::Radian(std::atan2(ground.x, ground.y));
}

Ogre::Quaternion getHeadingQuaternion(const Ogre::Vector2& ground)
{
    return Ogre::Quaternion(getHeadingAngle(ground), Ogre::Vector3::UNIT_Y);
}

Ogre::Radian angleBetween(const Ogre::Vector2& a, const Ogre::Vector2& b, bool isSigned)
{
    // When either vector is zero the cosine becomes 0, so the answer is a quarter turn rather than
    // NaN.
    const float lengths = std::max(a.length() * b.length(), kMinLengthProduct);
    // Rounding can push the quotient just past 1, where acos would give NaN.
    const float cosine = Ogre::Math::Clamp(a.dotProduct(b) / lengths, -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    if (!isSigned)
        return Ogre::Radian(angle);
    // From +z (0, 1) to +x (1, 0) this product is -1; negating it below gives +pi/2, matching the
    // growth of atan2(x, z).
    const float side = signOf(a.perpendicular().dotProduct(b));
    // Parallel vectors count as turning the negative way: 0 becomes -0, pi becomes -pi.
    return Ogre::Radian(angle * (side == 0.0f ? -1.0f : -side));
}

void normaliseAngle(Ogre::Radian* pAngle)
{
    QOR_ASSERT(pAngle);
    // An infinite or NaN angle would turn into NaN in fmod, and converting that to int is
    // undefined.
    QOR_ASSERT(!IsInfinite(pAngle->valueRadians()));
    QOR_ASSERT(!isNaN(pAngle->valueRadians()));
    // fmod keeps the sign of its input, so -pi/2 stays negative here and becomes 3 pi/2 by the
    // addition below.
    float radians = std::fmod(pAngle->valueRadians(), Ogre::Math::TWO_PI);
    if (radians < 0.0f)
        radians += Ogre::Math::TWO_PI;
    // A tiny negative angle wraps up to exactly 2 pi, hence the modulo.
    const int degrees = static_cast<int>(Ogre::Radian(radians).valueDegrees()) % 360;
    *pAngle = Ogre::Degree(static_cast<float>(degrees));
}

Ogre::Vector2 rotateRandomly(const Ogre::Vector2& v, float fraction)
{
    const float angle = QOR::rand01() * Ogre::Math::TWO_PI * fraction;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A positive angle turns +x towards +z, which lowers the heading.
    return Ogre::Vector2(c * v.x - s * v.y, s * v.x + c * v.y);
}

bool turnNodeTowards(Ogre::SceneNode* pSceneNode, const Ogre::Vector3& direction, float maxStep, int* pTurnSign)
{
    QOR_ASSERT(pSceneNode);
    // The orientation is relative to the parent node, so the direction has to be given in the
    // parent's space too.
    const Ogre::Vector2 headingGround = getHeadingVector(pSceneNode->getOrientation());
    const Ogre::Vector3 heading(headingGround.x, 0.0f, headingGround.y);
    const float angle = heading.angleBetween(direction).valueRadians();
    const int sign = static_cast<int>(signOf(heading.crossProduct(direction).y));
    if (pTurnSign)
        *pTurnSign = sign;

    // More than one step remains. With 1.0 radian to go and a step of 0.3, three calls turn the
    // node and the fourth snaps to the heading and answers true.
    if (angle - maxStep > 0.0f)
    {
        // A sign of 0 here means the direction lies straight behind; without a chosen side the
        // node would never start turning. pTurnSign still reports 0.
        const float turn = (sign == 0 ? -1.0f : static_cast<float>(sign)) * maxStep;
        pSceneNode->yaw(Ogre::Radian(turn), Ogre::Node::TS_LOCAL);
        return false;
    }
    // Replaces the whole orientation, so any pitch or roll the node had is lost on arrival.
    pSceneNode->setOrientation(getHeadingQuaternion(Ogre::Vector2(direction.x, direction.z)));
    return true;
}

void closestPointOnSegment(const Ogre::Vector2& point, const Ogre::Vector2& a, const Ogre::Vector2& b, float& t,
                           Ogre::Vector2& closest)
{
    const Ogre::Vector2 ab = b - a;
    const float squaredLength = ab.squaredLength();
    // Projects the point onto the line and clamps to the ends: for (0, 0) to (4, 0), the point (5,
    // 3) gives 20 / 16 = 1.25, cut to 1. The length check avoids 0 / 0.
    t = squaredLength > 0.0f ? Ogre::Math::Clamp((point - a).dotProduct(ab) / squaredLength, 0.0f, 1.0f) : 0.0f;
    closest = a + t * ab;
}

void closestPointOnPolyline(const Ogre::Vector2& point, const std::vector<Ogre::Vector2>& outline, size_t& segment,
                            Ogre::Vector2& closest)
{
    closestPointOnSegments(point, outline, outline.size(), segment, closest);
}

void closestPointOnPath(const Ogre::Vector2& point, const std::vector<Ogre::Vector2>& path, size_t& segment,
                        Ogre::Vector2& closest)
{
    // The size is unsigned, so subtracting 1 from an empty path would wrap to a huge count. A
    // single point has no segment and leaves the outputs alone.
    closestPointOnSegments(point, path, path.empty() ? 0 : path.size() - 1, segment, closest);
}

bool circleHitsSegment(const Ogre::Vector2& centre, float radius, const Ogre::Vector2& a, const Ogre::Vector2& b,
                       Ogre::Vector2& closest)
{
    float t;
    closestPointOnSegment(centre, a, b, t, closest);
    // Touching counts as a hit, and closest is written on a miss as well.
    return centre.squaredDistance(closest) <= radius * radius;
}

bool intersectSegments(const Ogre::Vector2& a0, const Ogre::Vector2& a1, const Ogre::Vector2& b0,
                       const Ogre::Vector2& b1, float& distance, Ogre::Vector2& point)
{
    const float denominator = (b1.y - b0.y) * (a1.x - a0.x) - (a1.y - a0.y) * (b1.x - b0.x);
    if (denominator == 0.0f)
        return false;
    // ua and ub are the crossing's fractions along a and b. For (0, 0)-(4, 0) and (1, -1)-(1, 1)
    // the denominator is 8, ua is 0.25 and ub is 0.5, so the distance is 1.
    const float ua = ((b1.x - b0.x) * (a0.y - b0.y) - (b1.y - b0.y) * (a0.x - b0.x)) / denominator;
    const float ub = ((a1.x - a0.x) * (a0.y - b0.y) - (a1.y - a0.y) * (a0.x - b0.x)) / denominator;
    if (ua > 0.0f && ua < 1.0f && ub > 0.0f && ub < 1.0f)
    {
        distance = ua * (a1 - a0).length();
        point = a0 + ua * (a1 - a0);
        return true;
    }
    distance = 0.0f;
    return false;
}

namespace
{
// Twice the triangle's area, positive when p, q, r run from x towards y, and 0 when they are
// collinear.
float signedArea(const Ogre::Vector2& p, const Ogre::Vector2& q, const Ogre::Vector2& r)
{
    return (p.x - r.x) * (q.y - r.y) - (q.x - r.x) * (p.y - r.y);
}
} // namespace

bool testSegments(const Ogre::Vector2& a, const Ogre::Vector2& b, const Ogre::Vector2& c, const Ogre::Vector2& d,
                  float& t, Ogre::Vector2& point)
{
    const float a1 = signedArea(a, b, d);
    const float a2 = signedArea(a, b, c);
    // c and d must lie on opposite sides of a-b. Written as a negation so that NaN is rejected
    // too.
    if (!(a1 * a2 < 0.0f))
        return false;
    const float a3 = signedArea(c, d, a);
    // The area of c, d, b follows from the other three, which saves computing it. For (0, 0)-(4,
    // 0) against (1, -1)-(1, 1): 2 + (-4) - 4 = -6, and t becomes 2 / 8 = 0.25.
    const float a4 = a3 + a2 - a1;
    if (!(a3 * a4 < 0.0f))
        return false;
    t = a3 / (a3 - a4);
    point = a + t * (b - a);
    return true;
}

bool intersectOffsetSegment(const Ogre::Vector2& start, const Ogre::Vector2& offset, const Ogre::Vector2& b0,
                            const Ogre::Vector2& b1, float distance, float& t, Ogre::Vector2& point)
{
    // For (0, 0) to (5, 0) and a distance of 2 the segment moves to y = 2; a negative distance
    // moves it to the other side. Its length is unchanged.
    const Ogre::Vector2 shift = (b1 - b0).perpendicular().normalisedCopy() * distance;
    return testSegments(start, start + offset, b0 + shift, b1 + shift, t, point);
}

bool isPointInPolygon(const Ogre::Vector2& point, const std::vector<Ogre::Vector2>& polygon)
{
    bool inside = false;
    if (polygon.empty())
        return inside;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const Ogre::Vector2& pi = polygon[i];
        const Ogre::Vector2& pj = polygon[j];
        // Half open in y, so a corner level with the point isn't counted for both edges passing
        // through it. Horizontal edges never span, which keeps the division below from hitting
        // zero.
        const bool spans = (pi.y < point.y && point.y <= pj.y) || (pj.y < point.y && point.y <= pi.y);
        // Counts the edges to the left of the point. In a square from 0 to 4, (1, 2) has one and
        // is inside, while (5, 2) has two and is outside.
        if (spans && point.x > pi.x + (point.y - pi.y) / (pj.y - pi.y) * (pj.x - pi.x))
            inside = !inside;
    }
    return inside;
}

bool rayHitsBox(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const Ogre::AxisAlignedBox& box,
                Ogre::Vector3& hitPoint)
{
    if (box.isNull())
        return false;
    if (box.isInfinite())
    {
        hitPoint = origin;
        return true;
    }
    const Ogre::Vector3& low = box.getMinimum();
    const Ogre::Vector3& high = box.getMaximum();
    // Starting at 0 rejects boxes behind the origin and makes a ray that starts inside hit at its
    // origin.
    float tMin = 0.0f;
    float tMax = std::numeric_limits<float>::max();
    for (size_t axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(direction[axis]) < kParallelEpsilon)
        {
            if (origin[axis] < low[axis] || origin[axis] > high[axis])
                return false;
            continue;
        }
        float t1 = (low[axis] - origin[axis]) / direction[axis];
        // Going down an axis the ray meets the high side first; the swap makes t1 the entry and t2
        // the exit.
        float t2 = (high[axis] - origin[axis]) / direction[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        // The latest entry must not come after the earliest exit. From z = -5 along +z, a box from
        // -1 to 1 gives 4 and 6, so the hit is at z = -1.
        if (tMin > tMax)
            return false;
    }
    hitPoint = origin + direction * tMin;
    return true;
}

bool rayHitsBox(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const Ogre::AxisAlignedBox& box)
{
    Ogre::Vector3 hitPoint;
    return rayHitsBox(origin, direction, box, hitPoint);
}

// A null node is ignored. Pointers to the destroyed objects kept elsewhere are left dangling.
void destroyAttachedObjects(Ogre::SceneNode* pSceneNode)
{
    if (!pSceneNode)
        return;
    Ogre::SceneManager* creator = pSceneNode->getCreator();
    // Destroying an object detaches it, which changes the node's list: walk a copy.
    const std::vector<Ogre::MovableObject*> objects(pSceneNode->getAttachedObjects().begin(),
                                                    pSceneNode->getAttachedObjects().end());
    for (Ogre::MovableObject* object : objects)
        creator->destroyMovableObject(object);
    pSceneNode->detachAllObjects();
}

// Adds to groups without clearing it, so several entities can be gathered in one map. The stored
// pointers belong to the entity and must not outlive it.
void groupSubEntitiesByMaterial(Ogre::Entity* ent, SubEntitiesByMaterial& groups)
{
    QOR_ASSERT(ent);
    for (Ogre::SubEntity* subEntity : ent->getSubEntities())
        groups[subEntity->getMaterial()].push_back(subEntity);
}

std::vector<std::string> tokenize(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> pieces;
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos)
    {
        const std::string::size_type end = text.find_first_of(delimiters, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // After the last piece end is npos, and searching from there yields npos again, which ends
        // the loop.
        start = text.find_first_not_of(delimiters, end);
    }
    return pieces;
}

void parsePointList(const std::string& text, std::vector<Ogre::Vector2>& points)
{
    std::string::size_type start = 0;
    while (start <= text.size())
    {
        std::string::size_type end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            points.push_back(Ogre::StringConverter::parseVector2(text.substr(start, end - start), Ogre::Vector2::ZERO));
        // Stepping past the separator also ends the loop, since after the last piece start exceeds
        // the size. "1 2;;3 4;" gives two points, the empty pieces being skipped.
        start = end + 1;
    }
}

std::string getChildAttribute(const TiXmlElement* element, const std::string& child, const std::string& attribute)
{
    // A null element is treated like a missing child and ends in the same exception.
    const TiXmlElement* childElement = element ? element->FirstChildElement(child) : nullptr;
    if (!childElement)
        QOR_THROW(child + " element not found.");
    const char* value = childElement->Attribute(attribute.c_str());
    // Attribute answers null when the attribute is absent, and a std::string must not be built
    // from null.
    return value ? value : "";
}

} // namespace OgreUtils
