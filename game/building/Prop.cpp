#include "game/building/Prop.h"

#include "game/building/PropControllers.h"
#include "game/core/OBB.h"
#include "game/core/OgreUtils.h"
#include "game/design/DesignRecords.h"
#include "game/entity/HoverText.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"

#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <string>
#include <vector>

namespace Game
{

namespace
{

/// Whether the ray hits the node's world box or that of any node below it.
bool rayHitsNodeTree(const Ogre::SceneNode* node, const Ogre::Ray& ray)
{
    if (ray.intersects(node->_getWorldAABB()).first)
        return true;
    for (const Ogre::Node* child : node->getChildren())
    {
        const auto* childNode = dynamic_cast<const Ogre::SceneNode*>(child);
        if (childNode && rayHitsNodeTree(childNode, ray))
            return true;
    }
    return false;
}

/// Destroys what is attached to every node below the node; the nodes stay.
void destroyObjectsBelow(Ogre::SceneNode* node)
{
    for (Ogre::Node* child : node->getChildren())
    {
        auto* childNode = dynamic_cast<Ogre::SceneNode*>(child);
        if (!childNode)
            continue;
        OgreUtils::destroyAttachedObjects(childNode);
        destroyObjectsBelow(childNode);
    }
}

/// Whether the node is the root or lies below it.
bool isAtOrBelow(const Ogre::Node* node, const Ogre::Node* root)
{
    for (; node; node = node->getParent())
        if (node == root)
            return true;
    return false;
}

/** Destroys every node animation of the scene (and its state) that moves
    a node below the root, or the root itself when `withRoot`: a model
    instance's animations go with the nodes they move. */
void destroyNodeAnimations(Ogre::SceneNode* root, bool withRoot)
{
    Ogre::SceneManager* scene = root->getCreator();
    std::vector<std::string> doomed;
    for (const auto& entry : scene->getAnimations())
    {
        for (const auto& track : entry.second->_getNodeTrackList())
        {
            const Ogre::Node* moved = track.second->getAssociatedNode();
            if (moved && (moved != root || withRoot) && isAtOrBelow(moved, root))
            {
                doomed.push_back(entry.first);
                break;
            }
        }
    }
    for (const std::string& name : doomed)
    {
        if (scene->hasAnimationState(name))
            scene->destroyAnimationState(name);
        scene->destroyAnimation(name);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// PropActiveEntity

PropActiveEntity::PropActiveEntity(Prop* prop) : mpProp(prop)
{
    QOR_ASSERT(prop);
}

PropActiveEntity::~PropActiveEntity() = default;

void PropActiveEntity::createPickBox(float halfSize)
{
    if (mpPickBox)
        return;
    mpPickBox.reset(new OBB);
    mpPickBox->setCentre(mpProp->getNode()->_getDerivedPosition());
    mpPickBox->setOrientation(Ogre::Quaternion::IDENTITY);
    mpPickBox->setHalfSizes(Ogre::Vector3(halfSize, halfSize, halfSize));
}

bool PropActiveEntity::intersects(const Ogre::Ray& ray)
{
    if (mpPickBox)
    {
        // The box goes where the prop stands now: a food stack is made at the
        // origin and only then put on the kitchen table, and moves with it.
        mpPickBox->setCentre(mpProp->getNode()->_getDerivedPosition());
        return OBB::intersectsRay(ray.getOrigin(), ray.getDirection().normalisedCopy(), *mpPickBox);
    }
    return rayHitsNodeTree(mpProp->getNode(), ray);
}

const std::string* PropActiveEntity::getTextHint()
{
    return mpTextHint ? &mpTextHint->getText() : nullptr;
}

// ---------------------------------------------------------------------------
// PropPlace

PropPlace::PropPlace(Ogre::SceneNode* node, bool ownsNode, int placeType)
    : mpNode(node), mPlaceType(placeType), mOwnsNode(ownsNode)
{
}

PropPlace::~PropPlace() = default;

void PropPlace::setPlacedProp(Prop* prop)
{
    QOR_ASSERT(mpPlacedProp == NULL);
    mpPlacedProp = prop;
    if (!prop || !mpNode)
        return;
    Ogre::SceneNode* propNode = prop->getNode();
    propNode->_setDerivedPosition(mpNode->_getDerivedPosition());
    propNode->_setDerivedOrientation(mpNode->_getDerivedOrientation());
}

void PropPlace::setMarkerVisible(bool visible)
{
    mEnabled = visible;
    if (mpNode)
        mpNode->setVisible(isPickable(), true);
}

Ogre::Vector2 PropPlace::getPosition2D() const
{
    return OgreUtils::toVector2XZ(mpNode->_getDerivedPosition());
}

Ogre::Quaternion PropPlace::getOrientation() const
{
    return mpNode->_getDerivedOrientation();
}

void PropPlace::destroyNode()
{
    if (mpNode && mOwnsNode)
        mpNode->getCreator()->destroySceneNode(mpNode);
    mpNode = nullptr;
}

bool PropPlace::intersects(const Ogre::Ray& ray)
{
    return mpNode && ray.intersects(mpNode->_getWorldAABB()).first;
}

bool PropPlace::isPickable()
{
    // A workplace busy with a job (a park's own work, say) takes no prop: the
    // prop would post a second job on it.
    const bool busy = mpWorkplace && mpWorkplace->getJob();
    return mEnabled && !mpPlacedProp && !busy;
}

// ---------------------------------------------------------------------------
// Prop

Prop::Prop(const PropTypeInfo* info, Ogre::SceneNode* node, bool ownsNode)
    : mpInfo(info), mpNode(node), mOwnsNode(ownsNode)
{
    QOR_ASSERT(info);
}

Prop::~Prop()
{
    mpActiveEntity.reset();
    mpController.reset();
    if (!mpNode)
        return;
    OgreUtils::destroyAttachedObjects(mpNode);
    // Whatever a model instance hung below the node goes with the prop, its animations first.
    destroyNodeAnimations(mpNode, mOwnsNode);
    destroyObjectsBelow(mpNode);
    if (mOwnsNode)
    {
        mpNode->removeAndDestroyAllChildren();
        mpNode->getCreator()->destroySceneNode(mpNode);
    }
    mpNode = nullptr;
}

void Prop::place(PropPlace* place)
{
    QOR_ASSERT(mpPlace == NULL);
    place->setPlacedProp(this);
    mpPlace = place;
    if (mpController)
        mpController->onPlaced();
}

void Prop::removeFromPlace()
{
    PropPlace* old = mpPlace;
    if (old)
        old->clearPlacedProp();
    mpPlace = nullptr;
    if (mpController)
        mpController->onUnplaced(old);
}

void Prop::detach()
{
    if (mpController)
        mpController->teardown();
    if (mpPlace && mpPlace->getPlacedProp() == this)
        mpPlace->clearPlacedProp();
}

void Prop::setVisible(bool visible)
{
    mpNode->setVisible(visible, true);
}

int Prop::getActionPointCount() const
{
    return static_cast<int>(mpInfo->actionPoints.size());
}

Ogre::Vector2 Prop::getActionPoint(int i) const
{
    const Ogre::Vector2& local = mpInfo->actionPoints.at(static_cast<size_t>(i));
    return OgreUtils::toVector2XZ(mpNode->_getFullTransform() * Ogre::Vector3(local.x, 0.0f, local.y));
}

void Prop::setActiveEntity(PropActiveEntity* entity)
{
    mpActiveEntity.reset(entity);
}

void Prop::setController(PropController* controller)
{
    mpController.reset(controller);
}

} // namespace Game
