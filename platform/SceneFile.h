#pragma once

#include <OgrePrerequisites.h>
#include <OgreResourceGroupManager.h>

#include <string>

namespace SceneFiles
{

/** Told what loading a scene file creates, in creation order, including
    what the model files that the scene places create. Every operation does
    nothing (or agrees) unless overridden. */
class SceneCallback
{
public:
    virtual ~SceneCallback() = default;

    virtual void onSceneNodeCreated(Ogre::SceneNode* node) { (void)node; }
    virtual void onEntityCreated(Ogre::Entity* entity) { (void)entity; }
    /// A node animation of the scene; it stays in the scene manager with the scene.
    virtual void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state)
    {
        (void)node;
        (void)state;
    }
    virtual void onLightCreated(Ogre::Light* light) { (void)light; }
    virtual void onCameraCreated(Ogre::Camera* camera) { (void)camera; }
    /// Asked before a model file that the scene places is loaded; false skips it.
    virtual bool shouldLoadModelFile(const std::string& fileName)
    {
        (void)fileName;
        return true;
    }
};

/** Loads a scene file (a farm, the portrait set) into a scene manager below
    a parent node (or the scene's root node). Node, entity, light and camera
    names are those of the file. A model file that a node names is placed on
    that node, its objects named with the node's name in front. A missing
    or malformed file, a missing mesh or skeleton, or a name in use throws
    QOR::Exception naming the file, before anything of the file is created.
    When a placed model file fails, the scene file's own objects are
    destroyed again and the error goes on; objects of model files placed
    before it stay with the scene manager, detached. Main thread only. */
void loadScene(const std::string& fileName, Ogre::SceneManager* scene, Ogre::SceneNode* parent, SceneCallback* callback,
               const std::string& group = Ogre::RGN_DEFAULT);

} // namespace SceneFiles
