#pragma once

#include "platform/SceneDescription.h"

#include <OgrePrerequisites.h>
#include <OgreResourceGroupManager.h>

#include <string>

namespace SceneFiles
{

/** Told what an instance of a model file creates, in creation order. Every
    operation does nothing unless overridden. */
class ModelInstanceCallback
{
public:
    virtual ~ModelInstanceCallback() = default;

    virtual void onSceneNodeCreated(Ogre::SceneNode* node) { (void)node; }
    virtual void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity)
    {
        (void)node;
        (void)entity;
    }
    /// Once for every skeletal animation state of an entity just created.
    virtual void onAnimationStateCreated(Ogre::Entity* entity, Ogre::AnimationState* state)
    {
        (void)entity;
        (void)state;
    }
    /** A node animation of the file was made, its state in the scene
        manager under the instance name and the animation's name. Whoever
        destroys the instance's nodes destroys the animation and its state
        first (SceneManager::destroyAnimationState, destroyAnimation). */
    virtual void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state)
    {
        (void)node;
        (void)state;
    }
    virtual void onLightCreated(Ogre::SceneNode* node, Ogre::Light* light)
    {
        (void)node;
        (void)light;
    }
    virtual void onCameraCreated(Ogre::SceneNode* node, Ogre::Camera* camera)
    {
        (void)node;
        (void)camera;
    }
    /** A node of the instance names another model file. The model file does
        not load it: the callback decides what to place there. */
    virtual void onModelFileReferenced(Ogre::SceneNode* node, const std::string& fileName)
    {
        (void)node;
        (void)fileName;
    }
};

/** One parsed model file (".model"), from which any number of instances are
    created in scene managers. The file is a scene file (see
    data/models/README.txt): its top-level nodes become the children of the
    instance's root node, and every node, entity, light and camera of an
    instance is named with the instance name in front of its name in the
    file. Main thread only. */
class ModelFile
{
public:
    /// Instances may not nest deeper than this; deeper means a file refers to itself.
    static const int kMaxNesting = 16;

    /** Reads and parses the file from the group and loads the meshes it
        names. A missing or malformed file, a missing mesh or a mesh whose
        skeleton is missing throws QOR::Exception naming the file; the
        model file then stays unloaded. */
    void load(const std::string& fileName, const std::string& group = Ogre::RGN_DEFAULT);

    bool isLoaded() const { return mLoaded; }
    const std::string& getFileName() const { return mDescription.fileName; }

    /** Creates an instance and returns its root node: the existing node when
        one is given, else a new node named instanceName below the parent
        (or the scene's root node). The callback may be null. Nothing is
        created when a name is taken already or the file is not loaded
        (QOR::Exception); when the callback throws, what this instance
        created is destroyed again and the error goes on. */
    Ogre::SceneNode* createInstance(Ogre::SceneManager* scene, const std::string& instanceName,
                                    ModelInstanceCallback* callback, Ogre::SceneNode* parent = nullptr,
                                    const std::string& group = Ogre::RGN_DEFAULT,
                                    Ogre::SceneNode* existingNode = nullptr) const;

private:
    SceneDescription mDescription; ///< the parsed file
    bool mLoaded = false;          ///< the file was read and its meshes loaded
};

} // namespace SceneFiles
