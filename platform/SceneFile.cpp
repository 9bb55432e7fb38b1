/*
 * Loads a scene file in two phases: reading, mesh loading and the name check come first, and the
 * builder creates objects below the chosen parent once these have passed. While it builds, a
 * reporter that lives for this one call receives what is created and hands it to the optional
 * scene callback. A model file that a node references is loaded and instantiated from inside the
 * same build, with the reporter passed along as the instance's callback, so that nested creations
 * reach the scene callback by the same path.
 */
#include "platform/SceneFile.h"

#include "platform/ModelFile.h"
#include "platform/SceneBuilder.h"
#include "platform/SceneDescription.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace SceneFiles
{

namespace
{

/** Passes what a scene and the model files it places create on to the
    scene callback, and places those model files. */
class SceneReporter : public SceneBuildListener, public ModelInstanceCallback
{
public:
    SceneReporter(SceneCallback* callback, Ogre::SceneManager* scene, const std::string& group)
        : mpCallback(callback), mpScene(scene), mGroup(group)
    {
    }

    // The scene's builder reports through these methods and a model instance through the "on"
    // methods below. Forwarding the first to the second keeps the null check and the callback's
    // call in one place for both.
    void nodeCreated(Ogre::SceneNode* node) override { onSceneNodeCreated(node); }
    void entityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override { onEntityCreated(node, entity); }
    void lightCreated(Ogre::SceneNode* node, Ogre::Light* light) override { onLightCreated(node, light); }
    void nodeAnimationCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override
    {
        onNodeAnimationStateCreated(node, state);
    }
    void cameraCreated(Ogre::SceneNode* node, Ogre::Camera* camera) override { onCameraCreated(node, camera); }
    void modelFileReferenced(Ogre::SceneNode* node, const std::string& fileName) override
    {
        onModelFileReferenced(node, fileName);
    }

    void onSceneNodeCreated(Ogre::SceneNode* node) override
    {
        if (mpCallback)
            mpCallback->onSceneNodeCreated(node);
    }
    void onEntityCreated(Ogre::SceneNode*, Ogre::Entity* entity) override
    {
        if (mpCallback)
            mpCallback->onEntityCreated(entity);
    }
    void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override
    {
        if (mpCallback)
            mpCallback->onNodeAnimationStateCreated(node, state);
    }
    void onLightCreated(Ogre::SceneNode*, Ogre::Light* light) override
    {
        if (mpCallback)
            mpCallback->onLightCreated(light);
    }
    void onCameraCreated(Ogre::SceneNode*, Ogre::Camera* camera) override
    {
        if (mpCallback)
            mpCallback->onCameraCreated(camera);
    }
    void onModelFileReferenced(Ogre::SceneNode* node, const std::string& fileName) override
    {
        // Asked before the load, so a refused file is not even opened. Without a callback there is
        // nobody to refuse, and the model file is placed.
        if (mpCallback && !mpCallback->shouldLoadModelFile(fileName))
            return;
        ModelFile model;
        model.load(fileName, mGroup);
        // Passing this object makes the instance report its objects here too, and passing the node
        // places the instance on it.
        model.createInstance(mpScene, node->getName(), this, nullptr, mGroup, node);
    }

private:
    SceneCallback* mpCallback;
    Ogre::SceneManager* mpScene;
    std::string mGroup;
};

} // namespace

void loadScene(const std::string& fileName, Ogre::SceneManager* scene, Ogre::SceneNode* parent, SceneCallback* callback,
               const std::string& group)
{
    // These steps throw on bad input, so they stand before build; moved behind it, a refusal would
    // come when part of the scene already exists.
    SceneDescription description;
    description.read(fileName, group);
    description.loadMeshes(group);
    SceneBuilder builder(scene, "", group);
    builder.checkNames(description, "");
    SceneReporter reporter(callback, scene, group);
    builder.build(description, parent ? parent : scene->getRootSceneNode(), reporter);
}

} // namespace SceneFiles
