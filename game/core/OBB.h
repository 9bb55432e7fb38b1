#pragma once

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

/** An oriented box in the world: a centre, an orientation (kept with its
    three axes) and half sizes along those axes. A plain value owned by its
    user; a new box sits at the origin, unturned and without size. */
class OBB
{
public:
    OBB();

    /** A new box (owned by the caller) with the node's world position and
        orientation, and the node's scale as half sizes. */
    static OBB* fromSceneNode(const Ogre::SceneNode* sceneNode);
    /// Separating-axis test; touching boxes overlap.
    static bool intersects(const OBB& first, const OBB& second);
    /// The ray test of OgreUtils::rayHitsBox in the box's frame: the direction must be normalised.
    static bool intersectsRay(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const OBB& box);

    const Ogre::Vector3& getCentre() const { return mCentre; }
    void setCentre(const Ogre::Vector3& centre) { mCentre = centre; }
    const Ogre::Quaternion& getOrientation() const { return mOrientation; }
    void setOrientation(const Ogre::Quaternion& orientation);
    /// Axis 0, 1 or 2 (x, y, z) of the orientation.
    const Ogre::Vector3& getAxis(size_t index) const { return mAxes[index]; }
    const Ogre::Vector3& getHalfSizes() const { return mHalfSizes; }
    void setHalfSizes(const Ogre::Vector3& halfSizes) { mHalfSizes = halfSizes; }

private:
    Ogre::Vector3 mCentre;         ///< world position of the centre
    Ogre::Quaternion mOrientation; ///< world orientation
    Ogre::Vector3 mAxes[3];        ///< x, y and z axes of mOrientation
    Ogre::Vector3 mHalfSizes;      ///< half extents along mAxes
};

/** A rectangle in the plane through its centre whose normal is the
    orientation's y axis; width runs along the orientation's x axis, depth
    along its z axis. */
struct OrientedRect
{
    Ogre::Vector3 mCentre = Ogre::Vector3::ZERO;
    float mWidth = 0.0f;
    float mDepth = 0.0f;
    Ogre::Quaternion mOrientation = Ogre::Quaternion::IDENTITY;
};

/** Whether the ray hits the node's box: a unit cube centred on the node and
    turned and scaled with it (half sizes are half the node's scale). The
    direction must be normalised, as for OgreUtils::rayHitsBox. */
bool rayHitsNodeBox(const Ogre::Vector3& origin, const Ogre::Vector3& direction, const Ogre::SceneNode* sceneNode);
/// Whether the ray hits the rectangle strictly inside its edges.
bool rayHitsOrientedRect(const Ogre::Ray& ray, const OrientedRect& rect);
