#pragma once

#include <OgreVector.h>

namespace Coll
{

/** A region of the ground plane that answers whether a ground point (world
    x, z) lies in it. Areas are plain values owned by whoever made them. */
class Area
{
public:
    virtual ~Area() = default;
    virtual bool contains(const Ogre::Vector2& point) const = 0;
};

/// A disc on the ground; its rim belongs to it.
class CircleArea : public Area
{
public:
    CircleArea(const Ogre::Vector2& centre, float radius);

    bool contains(const Ogre::Vector2& point) const override;

    const Ogre::Vector2& getCentre() const { return mCentre; }
    float getRadius() const { return mRadius; }

private:
    Ogre::Vector2 mCentre; ///< centre on the ground
    float mRadius;         ///< radius
    float mRadiusSq;       ///< radius squared, for the containment test
};

} // namespace Coll
