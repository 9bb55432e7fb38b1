#include "game/animal/Affector.h"

#include "game/core/OgreUtils.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cstring>
#include <limits>

namespace Game
{

namespace
{
int sNextAffectorId = 0;
} // namespace

Affector::Affector()
    : mOwnerKey(kNoOwner)
    , mPosition(Ogre::Vector2::ZERO)
    , mRadius(0.0f)
    , mRadiusSquared(0.0f)
    , mKind(AK_ATTRACTOR)
    , mLifetime(std::numeric_limits<float>::infinity())
    , mId(sNextAffectorId++)
    , mpMarkerNode(nullptr)
{
}

Affector::~Affector()
{
    setMarkerNode(nullptr);
}

void Affector::setPosition(const Ogre::Vector2& point)
{
    // A worker's repulsor is set every frame, and most workers stand at
    // their work: the marker, which stands where the affector stood, stays.
    const bool moved = std::memcmp(point.ptr(), mPosition.ptr(), 2 * sizeof(float)) != 0;
    mPosition = point;
    if (mpMarkerNode && moved)
        mpMarkerNode->setPosition(OgreUtils::toVector3XZ(point));
}

void Affector::setRadius(float radius)
{
    mRadius = radius;
    mRadiusSquared = radius * radius;
}

bool Affector::isAlive() const
{
    return mLifetime > 0.0f; // an infinite lifetime is above 0 for ever
}

void Affector::setMarkerNode(Ogre::SceneNode* node)
{
    if (mpMarkerNode && mpMarkerNode != node)
        mpMarkerNode->getCreator()->destroySceneNode(mpMarkerNode);
    mpMarkerNode = node;
    if (mpMarkerNode)
        mpMarkerNode->setPosition(OgreUtils::toVector3XZ(mPosition));
}

} // namespace Game
