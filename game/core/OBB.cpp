/*
 * Geometry tests on turned boxes and flat rectangles: box against box, and a ray against either
 * shape. The box overlap searches for a separating axis, using the axes that setOrientation keeps
 * in step with the quaternion. The ray tests instead turn the ray into the shape's own frame,
 * where simple range checks are enough. A scene node can be copied into a box, or tested against a
 * ray directly.
 */
#include "game/core/OBB.h"

#include "game/core/OgreUtils.h"
#include "qor/QorAssert.h"

#include <OgreAxisAlignedBox.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <cstring>

namespace
{
/// Added to every |R[i][j]| so that (nearly) parallel axes can't produce a false separation.
const float kParallelSlack = 0.00001f;

/// The ray against a box given by centre, orientation and half sizes.
bool rayHitsTurnedBox(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const Ogre::Vector3& centre,
                      const Ogre::Quaternion& orientation, const Ogre::Vector3& halfSizes)
{
    // Turning the ray back about the centre leaves the box axis-aligned in place. With the centre
    // at (10,0,0) and a quarter turn about y, origin (10,0,5) becomes (5,0,0) and direction
    // (0,0,-1) becomes (1,0,0). Half sizes must not be negative, or the minimum corner would pass
    // the maximum.
    const Ogre::Quaternion inverse = orientation.Inverse();
    const Ogre::Vector3 localOrigin = centre + inverse * (origin - centre);
    const Ogre::Vector3 localDirection = inverse * direction;
    return OgreUtils::rayHitsBox(localOrigin, localDirection,
                                 Ogre::AxisAlignedBox(centre - halfSizes, centre + halfSizes));
}
} // namespace

// The axes must match the identity here, since setOrientation returns early when given that same
// quaternion.
OBB::OBB()
    : mCentre(Ogre::Vector3::ZERO)
    , mOrientation(Ogre::Quaternion::IDENTITY)
    , mAxes{Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Z}
    , mHalfSizes(Ogre::Vector3::ZERO)
{
}

// The caller owns the returned box. It is a snapshot of the node's world transform and doesn't
// follow later moves.
OBB* OBB::fromSceneNode(const Ogre::SceneNode* sceneNode)
{
    QOR_ASSERT(sceneNode);
    OBB* box = new OBB();
    box->setCentre(sceneNode->_getDerivedPosition());
    box->setOrientation(sceneNode->_getDerivedOrientation());
    box->setHalfSizes(sceneNode->_getDerivedScale());
    return box;
}

void OBB::setOrientation(const Ogre::Quaternion& orientation)
{
    // A figure's pick box is set every frame, mostly to the orientation it
    // has; compared bit for bit, so that the axes are the same as worked out anew.
    if (std::memcmp(orientation.ptr(), mOrientation.ptr(), 4 * sizeof(float)) == 0)
        return;
    mOrientation = orientation;
    orientation.ToAxes(mAxes);
}

// Boxes are apart if their projections on one of 15 axes don't overlap: three face axes each, then
// nine cross products. Touching counts as overlap. Aligned boxes of half size 1 with centres 3
// apart along x part at once, as 3 exceeds about 2.00003.
bool OBB::intersects(const OBB& first, const OBB& second)
{
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = first.mAxes[i].dotProduct(second.mAxes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kParallelSlack;
        }

    // The centres' offset in the first box's frame.
    const Ogre::Vector3 offset = second.mCentre - first.mCentre;
    const float t[3] = {offset.dotProduct(first.mAxes[0]), offset.dotProduct(first.mAxes[1]),
                        offset.dotProduct(first.mAxes[2])};
    const Ogre::Vector3& a = first.mHalfSizes;
    const Ogre::Vector3& b = second.mHalfSizes;

    for (int i = 0; i < 3; ++i)
    {
        const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::fabs(t[i]) > a[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j)
    {
        const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        const float distance = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(distance) > ra + b[j])
            return false;
    }
    // first axis i cross second axis j
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The cross product is not normalised: distance and both radii carry the same factor,
            // so the comparison holds.
            const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            const float distance = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(distance) > ra + rb)
                return false;
        }
    }
    return true;
}

bool OBB::intersectsRay(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const OBB& box)
{
    return rayHitsTurnedBox(origin, direction, box.mCentre, box.mOrientation, box.mHalfSizes);
}

bool rayHitsNodeBox(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const Ogre::SceneNode* sceneNode)
{
    QOR_ASSERT(sceneNode);
    return rayHitsTurnedBox(origin, direction, sceneNode->_getDerivedPosition(), sceneNode->_getDerivedOrientation(),
                            sceneNode->_getDerivedScale() * 0.5f);
}

bool rayHitsOrientedRect(const Ogre::Ray& ray, const OrientedRect& rect)
{
    const Ogre::Plane plane(rect.mOrientation.yAxis(), rect.mCentre);
    const std::pair<bool, float> hit = ray.intersects(plane);
    if (!hit.first)
        return false;
    // In the rectangle's frame the hit point's y is about zero, so x and z decide. The edge itself
    // misses: at width 4, x = 1.9 passes and 2 doesn't.
    const Ogre::Vector3 local = rect.mOrientation.Inverse() * (ray.getPoint(hit.second) - rect.mCentre);
    return rect.mWidth * 0.5f > std::fabs(local.x) && rect.mDepth * 0.5f > std::fabs(local.z);
}
