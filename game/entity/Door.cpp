#include "game/entity/Door.h"

#include "game/core/OgreUtils.h"
#include "qor/QorAssert.h"

#include <OgreSceneNode.h>

#include <cmath>

namespace Game
{

namespace
{
const Ogre::Radian kQuarterTurn(Ogre::Math::HALF_PI);

/** The angle wrapped into [0, 2 pi). Unlike OgreUtils::normaliseAngle it
    keeps the fraction of a degree: cut to whole degrees, a door on a house
    turned by 90 degrees (a yaw of 89.99999 in floats) would close at 89. */
Ogre::Radian wrapYaw(Ogre::Radian angle)
{
    QOR_ASSERT(!IsInfinite(angle.valueRadians()));
    float radians = std::fmod(angle.valueRadians(), Ogre::Math::TWO_PI);
    if (radians < 0.0f)
        radians += Ogre::Math::TWO_PI;
    // A tiny negative angle wraps up to exactly 2 pi.
    return Ogre::Radian(radians >= Ogre::Math::TWO_PI ? 0.0f : radians);
}

/// The node's heading about the world's vertical axis, wrapped.
Ogre::Radian worldYaw(const Ogre::SceneNode* pNode)
{
    return wrapYaw(pNode->_getDerivedOrientation().getYaw(true));
}
} // namespace

Door::Door(Ogre::SceneNode* pDoorNode, bool left)
    : mpDoorNode(pDoorNode)
    , mLeft(left)
    , mOpenTime(0.0f)
    , mSwingAngle(left ? kQuarterTurn : -kQuarterTurn)
    , mStartYaw(0.0f)
    , mTargetYaw(0.0f)
    , mClosedYaw(0.0f)
    , mOpenDirection(-1.0f)
    , mSwinging(false)
    , mSwingElapsed(0.0f)
    , mSwingDuration(kSwingSeconds)
{
    QOR_ASSERT(mpDoorNode);
    mClosedYaw = worldYaw(mpDoorNode);
    mStartOrientation = mpDoorNode->getOrientation();
    mTargetOrientation = mStartOrientation;
}

void Door::setOpening(float time)
{
    // No time to stay open: a closed door stays shut and an open one closes
    // now, rather than standing open with no time left to count down.
    if (time <= 0.0f)
    {
        if (mOpenTime > 0.0f)
            startSwing(false);
        return;
    }
    if (mOpenTime > 0.0f)
    {
        mOpenTime = time;
        return;
    }
    startSwing(true);
    mOpenTime = time;
}

void Door::update(float dt)
{
    if (mSwinging)
    {
        mSwingElapsed += dt;
        float t = 1.0f;
        if (mSwingElapsed < mSwingDuration)
            t = mSwingElapsed / mSwingDuration;
        else
            mSwinging = false;
        // Fast at first, slowing down towards the end.
        mpDoorNode->setOrientation(Ogre::Quaternion::Slerp(std::sqrt(t), mStartOrientation, mTargetOrientation, true));
    }
    if (mOpenTime > 0.0f)
    {
        mOpenTime -= dt;
        if (mOpenTime <= 0.0f)
            startSwing(false);
    }
}

Ogre::Vector3 Door::getPosition() const
{
    return mpDoorNode->_getDerivedPosition();
}

void Door::startSwing(bool opening)
{
    mStartYaw = worldYaw(mpDoorNode);
    if (opening)
    {
        mTargetYaw = mClosedYaw + mSwingAngle * mOpenDirection;
    }
    else
    {
        mOpenTime = 0.0f;
        mTargetYaw = mClosedYaw;
    }
    mTargetYaw = wrapYaw(mTargetYaw);

    const Ogre::SceneNode* pParent = mpDoorNode->getParentSceneNode();
    const Ogre::Quaternion parentWorld = pParent ? pParent->_getDerivedOrientation() : Ogre::Quaternion::IDENTITY;
    mStartOrientation = mpDoorNode->getOrientation();
    mTargetOrientation = parentWorld.Inverse() * Ogre::Quaternion(mTargetYaw, Ogre::Vector3::UNIT_Y);
    mSwinging = true;
    mSwingElapsed = 0.0f;
    mSwingDuration = kSwingSeconds;
}

} // namespace Game
