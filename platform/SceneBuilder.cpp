/*
 * Turns a scene description into live engine objects below a given node, and takes them down again
 * when a step fails. checkNames walks the description without creating anything, so a clash of
 * names can be found before the scene is touched; build does not call it. build recurses depth
 * first through buildNode, which makes a node, then its entities, lights, cameras and animations,
 * and only then its children. Each creation is recorded in mNodes, mObjects or mAnimations, from
 * which destroyCreated works after a failure and which build empties on success.
 */
#include "platform/SceneBuilder.h"

#include "platform/SceneDescription.h"
#include "qor/QorException.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreKeyFrame.h>
#include <OgreLight.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <OgreException.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace SceneFiles
{

namespace
{

/// Largest factor by which a node of a file may end up stretched in the world, all parents together.
const double kMaxWorldScale = 1.0e4;
/// Farthest a node of a file may end up from the world's origin, in metres.
const double kMaxWorldReach = 1.0e7;

// Uses absolute values, so a mirroring scale of (-3, 1, 2) counts as 3.
double largestFactor(const Ogre::Vector3& scale)
{
    return std::max({std::fabs(static_cast<double>(scale.x)), std::fabs(static_cast<double>(scale.y)),
                     std::fabs(static_cast<double>(scale.z))});
}

/// How far the node's parents together stretch and move its children at most (from the local transforms).
void findChainBounds(const Ogre::Node* node, double& scale, double& reach)
{
    // Parents can only be reached upwards, but the sums need the outermost node first, so the
    // chain is collected and then walked backwards. The node itself is the last link and counts
    // too.
    std::vector<const Ogre::Node*> chain;
    for (const Ogre::Node* n = node; n; n = n->getParent())
        chain.push_back(n);
    scale = 1.0;
    reach = 0.0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        // A node's offset is stretched by everything above it but not by its own scale, so reach
        // is updated before scale. A parent at 10 m scaled by 2 with a child at 5 m scaled by 3
        // gives reach 10 and scale 2, then reach 20 and scale 6. Adding lengths ignores
        // directions, which makes this an upper bound.
        reach += static_cast<double>((*it)->getPosition().length()) * scale;
        scale *= largestFactor((*it)->getScale());
    }
}

// Gathers the full names one description would take and throws at the first that is taken already,
// in the scene or earlier in the walk. Nodes, entities and animations have a set each, so a node
// and an entity may share a name; lights and cameras share one set. It keeps references to the
// prefix and file name, which must outlive it.
struct NameCheck
{
    const Ogre::SceneManager* scene;
    const std::string& prefix;
    const std::string& file;
    std::unordered_set<std::string> nodes;
    std::unordered_set<std::string> entities;
    std::unordered_set<std::string> others;
    std::unordered_set<std::string> animations;

    void node(const std::string& name)
    {
        if (!nodes.insert(name).second || scene->hasSceneNode(name))
            QOR_THROW("The scene file " + file + " would make a second scene node " + name);
    }
    void entity(const std::string& name)
    {
        if (!entities.insert(name).second || scene->hasEntity(name))
            QOR_THROW("The scene file " + file + " would make a second entity " + name);
    }
    // The caller asks the scene, because lights and cameras need different lookups there.
    void other(const std::string& name, bool inUse)
    {
        if (!others.insert(name).second || inUse)
            QOR_THROW("The scene file " + file + " would make a second light or camera " + name);
    }
    unsigned cameraCount = 0; ///< as the builder counts cameras without a name

    void walk(const NodeDescription& description)
    {
        if (!description.name.empty())
            node(prefix + description.name);
        for (const EntityDescription& entity : description.entities)
        {
            if (!entity.name.empty())
                this->entity(prefix + entity.name);
        }
        for (const LightDescription& light : description.lights)
        {
            if (!light.name.empty())
                other(prefix + light.name, scene->hasLight(prefix + light.name));
        }
        for (const CameraDescription& camera : description.cameras)
        {
            // This count has to advance as in buildNode: the node's own cameras first, then those
            // of its children, and only for cameras without a name. A camera that the file itself
            // names Camera0 therefore clashes with the first unnamed one.
            const std::string name =
                prefix + (camera.name.empty() ? SceneBuilder::automaticCameraName(cameraCount++) : camera.name);
            other(name, scene->hasCamera(name));
        }
        for (const NodeAnimationDescription& animation : description.animations)
        {
            // The scene manager holds animations by name for the whole scene, so two nodes of one
            // file can't each have an animation of the same name.
            if (!animations.insert(prefix + animation.name).second || scene->hasAnimation(prefix + animation.name))
                QOR_THROW("The scene file " + file + " would make a second animation " + prefix + animation.name);
        }
        for (const NodeDescription& child : description.children)
            walk(child);
    }
};

} // namespace

SceneBuilder::SceneBuilder(Ogre::SceneManager* scene, const std::string& prefix, const std::string& group)
    : mpScene(scene), mPrefix(prefix), mGroup(group)
{
}

void SceneBuilder::checkNames(const SceneDescription& description, const std::string& extraNodeName) const
{
    NameCheck check{mpScene, mPrefix, description.fileName, {}, {}, {}, {}, 0};
    // Compared as given, without the prefix. It goes in first, so a node of the file that would
    // get the same full name is found as a duplicate.
    if (!extraNodeName.empty())
        check.node(extraNodeName);
    for (const NodeDescription& node : description.nodes)
        check.walk(node);
}

std::string SceneBuilder::automaticCameraName(unsigned number)
{
    return "Camera" + std::to_string(number);
}

void SceneBuilder::build(const SceneDescription& description, Ogre::SceneNode* root, SceneBuildListener& listener)
{
    mFile = description.fileName;
    // The root's own place and scale count against the limits, so a file accepted below one node
    // may be refused below another.
    double scale = 1.0;
    double reach = 0.0;
    findChainBounds(root, scale, reach);
    try
    {
        for (const NodeDescription& node : description.nodes)
            buildNode(node, root, listener, scale, reach);
    }
    catch (const Ogre::Exception& error)
    {
        // The engine's own text names no file.
        destroyCreated();
        QOR_THROW("Can't build the scene file " + mFile + ": " + error.getDescription());
    }
    catch (...)
    {
        // Reached by errors other than the engine's, such as a listener's; they go on unchanged
        // once the objects are gone.
        destroyCreated();
        throw;
    }
    // The objects now belong to the scene alone. Forgetting them keeps a later failed build from
    // destroying them.
    mNodes.clear();
    mObjects.clear();
    mAnimations.clear();
}

void SceneBuilder::buildNode(const NodeDescription& description, Ogre::SceneNode* parent, SceneBuildListener& listener,
                             double parentScale, double parentReach)
{
    // Bounds of the world transform, so that the engine's boxes stay finite.
    const double reach = parentReach + static_cast<double>(description.position.length()) * parentScale;
    const double scale = parentScale * largestFactor(description.scale);
    // Checked before the node is created. The reader limits each node by itself, which is not
    // enough for nested ones: two nodes scaled by 200, one in the other, make 40000 and are
    // refused here.
    if (scale > kMaxWorldScale || reach > kMaxWorldReach)
        QOR_THROW("The node " + (description.name.empty() ? std::string("without a name") : description.name) +
                  " of the scene file " + mFile + " would lie too far out or be stretched too much");
    Ogre::SceneNode* node = description.name.empty() ? parent->createChildSceneNode()
                                                     : parent->createChildSceneNode(fullName(description.name));
    // Recorded at once, as are the objects and animations below, so that an error in any later
    // step finds them in the lists.
    mNodes.push_back(node);
    node->setPosition(description.position);
    node->setOrientation(description.orientation);
    node->setScale(description.scale);
    // The listener gets the node with its transform set but nothing attached yet.
    listener.nodeCreated(node);

    for (const EntityDescription& entityDescription : description.entities)
    {
        Ogre::Entity* entity =
            entityDescription.name.empty()
                ? mpScene->createEntity(entityDescription.meshFile)
                : mpScene->createEntity(fullName(entityDescription.name), entityDescription.meshFile, mGroup);
        mObjects.push_back(entity);
        entity->setCastShadows(entityDescription.castShadows);
        entity->setVisible(entityDescription.visible);
        // A negative value means that the file names no queue, and the engine's default stays.
        if (entityDescription.renderQueue >= 0)
            entity->setRenderQueueGroup(static_cast<Ogre::uint8>(entityDescription.renderQueue));
        for (const auto& material : entityDescription.materials)
        {
            // An index the mesh lacks is passed over here; SceneDescription::loadMeshes is the
            // step that reports it as an error.
            if (material.first < entity->getNumSubEntities())
                entity->getSubEntity(material.first)->setMaterialName(material.second, mGroup);
        }
        node->attachObject(entity);
        listener.entityCreated(node, entity);
    }
    for (const LightDescription& lightDescription : description.lights)
    {
        Ogre::Light* light = lightDescription.name.empty() ? mpScene->createLight()
                                                           : mpScene->createLight(fullName(lightDescription.name));
        mObjects.push_back(light);
        light->setType(lightDescription.type);
        light->setDiffuseColour(lightDescription.diffuse);
        light->setSpecularColour(lightDescription.specular);
        light->setCastShadows(lightDescription.castShadows);
        light->setVisible(lightDescription.visible);
        node->attachObject(light);
        // The node itself is turned, starting from the orientation set above, and whatever hangs
        // on it turns along. This must come before setInitialState, or the keys would start from
        // the unturned node. A point light has no direction and leaves the node alone.
        if (lightDescription.type != Ogre::Light::LT_POINT)
            node->setDirection(lightDescription.direction, Ogre::Node::TS_LOCAL);
        listener.lightCreated(node, light);
    }
    for (const CameraDescription& cameraDescription : description.cameras)
    {
        const std::string name = cameraDescription.name.empty() ? fullName(automaticCameraName(mCameraCount++))
                                                                : fullName(cameraDescription.name);
        Ogre::Camera* camera = mpScene->createCamera(name);
        mObjects.push_back(camera);
        camera->setFOVy(Ogre::Degree(cameraDescription.fovDegrees));
        camera->setNearClipDistance(cameraDescription.nearClip);
        camera->setFarClipDistance(cameraDescription.farClip);
        camera->setProjectionType(cameraDescription.orthographic ? Ogre::PT_ORTHOGRAPHIC : Ogre::PT_PERSPECTIVE);
        node->attachObject(camera);
        listener.cameraCreated(node, camera);
    }
    if (!description.animations.empty())
        node->setInitialState(); // the keys move the node from where the file places it
    for (const NodeAnimationDescription& animationDescription : description.animations)
    {
        const std::string name = fullName(animationDescription.name);
        Ogre::Animation* animation = mpScene->createAnimation(name, animationDescription.length);
        mAnimations.push_back(name);
        // Handle 0 is enough, since each animation has this single track.
        Ogre::NodeAnimationTrack* track = animation->createNodeTrack(0, node);
        for (const NodeKeyFrame& key : animationDescription.keyFrames)
        {
            Ogre::TransformKeyFrame* frame = track->createNodeKeyFrame(key.time);
            frame->setTranslate(key.translation);
            frame->setRotation(key.rotation);
            frame->setScale(key.scale);
        }
        // The engine takes the state's length from the animation of that name, so the animation
        // must exist first.
        Ogre::AnimationState* state = mpScene->createAnimationState(name);
        state->setEnabled(animationDescription.enabled);
        state->setLoop(animationDescription.loop);
        listener.nodeAnimationCreated(node, state);
    }
    for (const std::string& modelFile : description.modelFiles)
        listener.modelFileReferenced(node, modelFile);
    for (const NodeDescription& child : description.children)
        buildNode(child, node, listener, scale, reach);
}

// Animations go first, as their tracks refer to the nodes, then the attached objects, then the
// nodes. The lists may stop at any point of the creation order.
void SceneBuilder::destroyCreated()
{
    for (const std::string& name : mAnimations)
    {
        mpScene->destroyAnimationState(name);
        mpScene->destroyAnimation(name);
    }
    mAnimations.clear();
    for (auto it = mObjects.rbegin(); it != mObjects.rend(); ++it)
        mpScene->destroyMovableObject(*it);
    // Children first; a node that someone else hung below ours is only detached.
    for (auto it = mNodes.rbegin(); it != mNodes.rend(); ++it)
        mpScene->destroySceneNode(*it);
    mObjects.clear();
    mNodes.clear();
}

} // namespace SceneFiles
