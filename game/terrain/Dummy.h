#pragma once

#include <OgreVector.h>

namespace Game
{

/** The moving collision proxy of a walking animal or worker: a circle on
    the ground. Its owner (the animal or the worker) moves it every frame;
    the route search and the animals' steering read it. The steering side
    (escape points, yards) belongs to the animals.

    Its route state tells what the body behind it is doing: standing free,
    following a route, or waiting for a new route (what an animal's route
    goal writes), or being a worker, who never gives way. */
class Dummy
{
public:
    /// What the body behind the dummy is doing, as the route search and the animals' route goal see it.
    enum RouteState
    {
        DRS_STANDING_FREE = 0,
        DRS_ON_ROUTE = 1,
        DRS_WAITING_FOR_ROUTE = 2,
        DRS_WORKER = 3
    };

    /// A clearance of 1.5 times the radius is kept around the dummy.
    static constexpr float kClearanceFactor = 1.5f;

    /// A new dummy at (0, 0), waiting for a route; it takes the next id of the process.
    explicit Dummy(float radius)
        : mId(sNextId++)
        , mPosition(Ogre::Vector2::ZERO)
        , mRouteState(DRS_WAITING_FOR_ROUTE)
        , mBlocked(false)
        , mRadius(radius)
        , mClearanceRadius(radius * kClearanceFactor)
    {
    }
    virtual ~Dummy() = default;

    Dummy(const Dummy&) = delete;
    Dummy& operator=(const Dummy&) = delete;

    /// True when the point lies nearer the dummy's centre than its radius plus the margin.
    static bool isCollidingAt(const Dummy& dummy, const Ogre::Vector2& point, float margin)
    {
        const float reach = dummy.mRadius + margin;
        return dummy.mPosition.squaredDistance(point) < reach * reach;
    }

    int getId() const { return mId; }
    void setPosition(const Ogre::Vector2& position) { mPosition = position; }
    const Ogre::Vector2& getPosition() const { return mPosition; }
    float getRadius() const { return mRadius; }
    /// Also the distance an animal's dummy steps aside when it looks for an escape point.
    float getClearanceRadius() const { return mClearanceRadius; }
    RouteState getRouteState() const { return mRouteState; }
    void setRouteState(RouteState state) { mRouteState = state; }
    bool isBlocked() const { return mBlocked; }
    void setBlocked(bool blocked) { mBlocked = blocked; }

private:
    static inline int sNextId = 0; ///< the id of the next dummy made in the process

    int mId;                 ///< unique in the process, from 0 up
    Ogre::Vector2 mPosition; ///< centre on the ground (world x, z)
    RouteState mRouteState;  ///< what the body behind the dummy is doing
    bool mBlocked;           ///< set while an animal's route is blocked by another body
    float mRadius;           ///< radius of the body
    float mClearanceRadius;  ///< margin others keep when routing around it
};

} // namespace Game
