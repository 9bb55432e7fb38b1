#pragma once

#include <OgreVector.h>

namespace Game
{

/** The moving collision proxy of a walking animal or worker: a circle on
    the ground. Its owner (the animal or the worker) moves it every frame;
    the route search and the animals' steering read it. The steering side
    (escape points, yards) belongs to the animals. */
class Dummy
{
public:
    /// A clearance of 1.5 times the radius is kept around the dummy.
    static constexpr float kClearanceFactor = 1.5f;

    explicit Dummy(float radius)
        : mPosition(Ogre::Vector2::ZERO), mRadius(radius), mClearanceRadius(radius * kClearanceFactor)
    {
    }
    virtual ~Dummy() = default;

    /// True when the point lies nearer the dummy's centre than its radius plus the margin.
    static bool isCollidingAt(const Dummy& dummy, const Ogre::Vector2& point, float margin)
    {
        const float reach = dummy.mRadius + margin;
        return dummy.mPosition.squaredDistance(point) < reach * reach;
    }

    void setPosition(const Ogre::Vector2& position) { mPosition = position; }
    const Ogre::Vector2& getPosition() const { return mPosition; }
    float getRadius() const { return mRadius; }
    float getClearanceRadius() const { return mClearanceRadius; }

private:
    Ogre::Vector2 mPosition; ///< centre on the ground (world x, z)
    float mRadius;           ///< radius of the body
    float mClearanceRadius;  ///< margin others keep when routing around it
};

} // namespace Game
