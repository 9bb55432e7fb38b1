#pragma once

#include <OgreMath.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;

/// True for plus or minus infinity.
inline bool IsInfinite(float value)
{
    return std::fabs(value) == std::numeric_limits<float>::infinity();
}

/** A line on the ground through two points, kept with its (unnormalised)
    normal so that the side of a point is one dot product away. Used as a
    wall or border segment; a plain value. */
class Line2D
{
public:
    Line2D(const Ogre::Vector2& first, const Ogre::Vector2& second);

    /// Signed distance of the point times the segment's length; the sign gives the side.
    float distance(const Ogre::Vector2& point) const;
    /// The point of the segment nearest to the given point.
    Ogre::Vector2 closestPoint(const Ogre::Vector2& point) const;

    Ogre::Vector2 mNormal; ///< perpendicular of (second - first), not normalised
    float mD;              ///< -mNormal . mFirst
    Ogre::Vector2 mFirst;  ///< start of the segment
    Ogre::Vector2 mSecond; ///< end of the segment
};

/** Stateless helpers over the engine's math and scene types.

    The world is y-up. A ground position or direction is an Ogre::Vector2
    holding the world x in x and the world z in y. A heading is the turn
    about the world y axis, atan2(x, z): heading 0 looks along +z. */
namespace OgreUtils
{

/// Sub-entities grouped by the material they use; the key is the material's identity.
typedef std::map<Ogre::MaterialPtr, std::vector<Ogre::SubEntity*>> SubEntitiesByMaterial;

// Conversions and small values.
Ogre::Vector2 toVector2XZ(const Ogre::Vector3& v);
Ogre::Vector3 toVector3XZ(const Ogre::Vector2& ground, float height = 0.0f);
Ogre::Vector3 toVector3XY(const Ogre::Vector2& v);
Ogre::Vector2 toVector2XY(const Ogre::Vector3& v);
/// A vector of a z-up modelling tool in the y-up world: (x, z, -y).
Ogre::Vector3 convertZUpVector(const Ogre::Vector3& v);
/// A rotation of a z-up modelling tool in the y-up world.
Ogre::Quaternion convertZUpRotation(const Ogre::Quaternion& q);
/// Unit diagonals (±1, ±1) become unit length; every other vector is left alone.
Ogre::Vector2 normaliseDiagonal(const Ogre::Vector2& v);
Ogre::Vector2 clampLength(const Ogre::Vector2& v, float maxLength);
/// Whether the point lies strictly inside the rectangle centre ± tolerance.
bool isNear(const Ogre::Vector2& point, const Ogre::Vector2& centre, const Ogre::Vector2& tolerance);
inline bool isNaN(float value)
{
    return value != value;
}

// Interpolation.
Ogre::Vector3 lerp(const Ogre::Vector3& from, const Ogre::Vector3& to, float t);
float lerp(float from, float to, float t);
Ogre::Vector3 cosineInterpolate(const Ogre::Vector3& from, const Ogre::Vector3& to, float t);

// Headings and angles.
/// The ground direction the orientation's z axis points to.
Ogre::Vector2 getHeadingVector(const Ogre::Quaternion& orientation);
Ogre::Radian getHeadingAngle(const Ogre::Vector3& direction);
Ogre::Radian getHeadingAngle(const Ogre::Vector2& ground);
/// The turn about the y axis that makes local +z look along the ground direction.
Ogre::Quaternion getHeadingQuaternion(const Ogre::Vector2& ground);
/** The angle between two ground vectors in [0, pi]. Signed, it is the change
    of heading from a to b; parallel vectors give -0 or -pi. */
Ogre::Radian angleBetween(const Ogre::Vector2& a, const Ogre::Vector2& b, bool isSigned);
/// Wraps the angle into [0, 2 pi) and cuts it to whole degrees.
void normaliseAngle(Ogre::Radian* pAngle);
/// The ground vector turned by a random angle of up to fraction x 2 pi (one draw).
Ogre::Vector2 rotateRandomly(const Ogre::Vector2& v, float fraction);
/** Turns the node about the y axis towards the direction by at most maxStep
    radians. Answers true once the node faces the direction (it then snaps
    to the exact heading). pTurnSign, when given, receives +1 for a turn to
    +x from +z, -1 the other way and 0 when heading and direction are parallel.
    The direction must be flat (y = 0): the node's heading is measured flat,
    so a direction that rises or falls stays at least its elevation angle
    away; when that is more than maxStep the direction is never reached and
    the node keeps turning back and forth. Callers flatten the direction first. */
bool turnNodeTowards(Ogre::SceneNode* pSceneNode, const Ogre::Vector3& direction, float maxStep,
                     int* pTurnSign = nullptr);

// Ground geometry.
/// t in [0, 1] along a -> b and the point there; a segment without length gives t = 0.
void closestPointOnSegment(const Ogre::Vector2& point, const Ogre::Vector2& a, const Ogre::Vector2& b, float& t,
                           Ogre::Vector2& closest);
/** The nearest point on a closed outline (the last point joins the first).
    The outputs are written only when some segment is found. */
void closestPointOnPolyline(const Ogre::Vector2& point, const std::vector<Ogre::Vector2>& outline, size_t& segment,
                            Ogre::Vector2& closest);
/// As closestPointOnPolyline for an open path.
void closestPointOnPath(const Ogre::Vector2& point, const std::vector<Ogre::Vector2>& path, size_t& segment,
                        Ogre::Vector2& closest);
bool circleHitsSegment(const Ogre::Vector2& centre, float radius, const Ogre::Vector2& a, const Ogre::Vector2& b,
                       Ogre::Vector2& closest);
/** Segments a0-a1 and b0-b1 crossing strictly inside both. On a crossing the
    distance from a0 and the point are written; otherwise distance is 0
    (parallel segments leave both alone). */
bool intersectSegments(const Ogre::Vector2& a0, const Ogre::Vector2& a1, const Ogre::Vector2& b0,
                       const Ogre::Vector2& b1, float& distance, Ogre::Vector2& point);
/// Crossing of a-b and c-d by signed areas; touching ends and collinear overlaps don't count.
bool testSegments(const Ogre::Vector2& a, const Ogre::Vector2& b, const Ogre::Vector2& c, const Ogre::Vector2& d,
                  float& t, Ogre::Vector2& point);
/// testSegments of start -> start + offset against b0-b1 moved sideways (to its left) by distance.
bool intersectOffsetSegment(const Ogre::Vector2& start, const Ogre::Vector2& offset, const Ogre::Vector2& b0,
                            const Ogre::Vector2& b1, float distance, float& t, Ogre::Vector2& point);
/// Even-odd containment.
bool isPointInPolygon(const Ogre::Vector2& point, const std::vector<Ogre::Vector2>& polygon);

// Rays and scene nodes.
/** Slab test of a ray against an axis-aligned box; touching counts. The hit
    point is where the ray enters the box, the origin when it starts inside.
    The direction must be normalised: a component below 0.00001 (an
    absolute value) counts as parallel to that axis, so a very short
    direction is parallel to every axis and misses the box unless the
    origin lies inside it. */
bool rayHitsBox(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const Ogre::AxisAlignedBox& box,
                Ogre::Vector3& hitPoint);
bool rayHitsBox(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const Ogre::AxisAlignedBox& box);
/// Destroys every movable object attached to the node through its scene manager.
void destroyAttachedObjects(Ogre::SceneNode* pSceneNode);
void groupSubEntitiesByMaterial(Ogre::Entity* ent, SubEntitiesByMaterial& groups);

// Text and XML.
/// The non-empty pieces of the text between any of the delimiter characters.
std::vector<std::string> tokenize(const std::string& text, const std::string& delimiters);
/// Appends one ground point per ";"-separated piece "x y"; (0, 0) for a piece that isn't two numbers.
void parsePointList(const std::string& text, std::vector<Ogre::Vector2>& points);
/** The attribute's text of the first child element of that name; "" when the
    child lacks the attribute. Throws when there is no such child. */
std::string getChildAttribute(const TiXmlElement* element, const std::string& child, const std::string& attribute);

} // namespace OgreUtils
