#include "game/animal/Locomotion.h"

#include "game/animal/Boundary.h"
#include "game/core/OgreUtils.h"
#include "qor/QorAssert.h"

#include <OgreSceneNode.h>

#include <cstring>
#include <vector>

namespace Game
{

namespace
{
/// True for a value that is not a number.
bool IsNaN(float value)
{
    return value != value;
}

/** True when a body of the radius may take the step: it crosses no wall's
    margin line, leaves the polygon it stands in only back inwards, and does
    not end nearer a wall than the radius while heading towards that wall.
    The last catches a body already within a margin, whose margin line lies
    behind it. */
bool stepKeepsOffTheWalls(const Boundary& boundary, const Ogre::Vector2& place, const Ogre::Vector2& step, float radius)
{
    const Ogre::Vector2 end = place + step;
    const std::vector<Ogre::Vector2>& polygon = boundary.getPolygon();
    if (OgreUtils::isPointInPolygon(place, polygon) && !OgreUtils::isPointInPolygon(end, polygon))
        return false;
    for (const Wall& wall : boundary.getWalls())
    {
        float t;
        Ogre::Vector2 crossing;
        if (OgreUtils::intersectOffsetSegment(place, step, wall.from, wall.to, radius, t, crossing))
            return false;
        Ogre::Vector2 closest;
        if (step.dotProduct(wall.normal) < 0.0f &&
            OgreUtils::circleHitsSegment(end, radius, wall.from, wall.to, closest))
            return false;
    }
    return true;
}
} // namespace

const Ogre::Vector2& Position::getPosition() const
{
    QOR_ASSERT(mWasSet);
    return mPlace;
}

Ogre::Vector3 Position::getWorldPosition(float height) const
{
    QOR_ASSERT(mWasSet);
    return Ogre::Vector3(mPlace.x, height, mPlace.y);
}

void Position::setPlace(const Ogre::Vector2& place)
{
    mPlace = place;
    mWasSet = true;
}

void Position::move(float radius, const Ogre::Vector2& step, const Boundary* boundary)
{
    QOR_ASSERT(mWasSet);
    QOR_ASSERT(!IsNaN(mPlace.x));
    QOR_ASSERT(!IsNaN(step.x));
    if (step.squaredLength() <= kMinStepSquared)
        return;
    if (boundary && !stepKeepsOffTheWalls(*boundary, mPlace, step, radius))
        return;
    mPlace += step;
    QOR_ASSERT(!IsNaN(mPlace.x));
}

void Velocity::set(const Ogre::Vector2& velocity)
{
    QOR_ASSERT(!IsNaN(velocity.x));
    mVelocity = OgreUtils::clampLength(velocity, mPhysics.maxSpeed);
    QOR_ASSERT(!IsNaN(mVelocity.x));
}

Locomotion::Locomotion(const LocomotionPhysics& physics, int sampleNumber, Ogre::SceneNode* node)
    : mHeight(0.0f)
    , mPhysics(physics)
    , mVelocity(mPhysics)
    , mSampleNumber(sampleNumber > 0 ? static_cast<size_t>(sampleNumber) : 0)
    , mMovementLocked(false)
    , mpNode(node)
{
    QOR_ASSERT(mpNode);
}

void Locomotion::setNode(Ogre::SceneNode* node)
{
    QOR_ASSERT(node);
    mpNode = node;
}

void Locomotion::setPosition2D(const Ogre::Vector2& point)
{
    mPosition.setPlace(point);
    mpNode->setPosition(point.x, mHeight, point.y);
}

void Locomotion::set3DPosition(const Ogre::Vector3& point)
{
    mHeight = point.y + mPhysics.heightOffset;
    mPosition.setPlace(Ogre::Vector2(point.x, point.z));
    mpNode->setPosition(point);
}

Ogre::Vector3 Locomotion::getWorldPosition() const
{
    return mPosition.getWorldPosition(mHeight);
}

Ogre::Vector2 Locomotion::getHeading() const
{
    // Compared bit for bit: a turn to the same orientation with a zero of
    // the other sign could give a heading of other bits.
    const Ogre::Quaternion& orientation = mpNode->getOrientation();
    if (mHeadingKnown && std::memcmp(orientation.ptr(), mHeadingOrientation.ptr(), 4 * sizeof(float)) == 0)
        return mHeading;
    Ogre::Vector2 heading = OgreUtils::getHeadingVector(orientation);
    heading.normalise();
    mHeadingOrientation = orientation;
    mHeading = heading;
    mHeadingKnown = true;
    return heading;
}

Ogre::Vector2 Locomotion::smoothedHeading() const
{
    Ogre::Vector2 sum = Ogre::Vector2::ZERO;
    for (const Ogre::Vector2& sample : mHeadingSamples)
        sum += sample;
    if (mHeadingSamples.empty() || sum == Ogre::Vector2::ZERO)
        return Ogre::Vector2::UNIT_X;
    return sum / static_cast<float>(mHeadingSamples.size());
}

void Locomotion::update(const Ogre::Vector2& force, float dt, const Boundary* boundary)
{
    if (mMovementLocked)
        return;

    const Ogre::Vector2 change = force / mPhysics.mass * dt;
    QOR_ASSERT(!IsNaN(change.x));
    mVelocity.add(change);
    const Ogre::Vector2 step = mVelocity.get() * dt;

    Ogre::Vector2 direction = mVelocity.get();
    if (direction != Ogre::Vector2::ZERO)
        direction.normalise();
    mHeadingSamples.push_back(direction);
    while (mHeadingSamples.size() > mSampleNumber)
        mHeadingSamples.pop_front();
    const Ogre::Vector2 heading = smoothedHeading();
    if (!mTurnKnown || std::memcmp(heading.ptr(), mTurnHeading.ptr(), 2 * sizeof(float)) != 0)
    {
        mTurn = OgreUtils::getHeadingQuaternion(heading);
        mTurnHeading = heading;
        mTurnKnown = true;
    }
    mpNode->setOrientation(mTurn);

    QOR_ASSERT(!IsNaN(step.x));
    mPosition.move(mPhysics.boundingRadius, step, boundary);
    mpNode->setPosition(getWorldPosition());
}

} // namespace Game
