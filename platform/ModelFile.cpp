/*
 * Turns a parsed scene description into instances in a scene manager. Loading reads the file and
 * its meshes once; after that each instance passes a nesting check, a name check and the building
 * of its nodes, in that order, so a refused request leaves the scene untouched. What the builder
 * makes is reported through an adapter to the caller's callback, which may create further
 * instances from inside a report; a process-wide count of running creations bounds that recursion.
 */
#include "platform/ModelFile.h"

#include "platform/SceneBuilder.h"
#include "qor/QorException.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace SceneFiles
{

namespace
{

/// How many instances are being created inside one another right now.
int gNesting = 0;

// Counts one running createInstance for as long as it is in scope, also when an exception leaves
// it.
class NestingGuard
{
public:
    explicit NestingGuard(const std::string& file)
    {
        // Checked before the increment: a throwing constructor gets no destructor call, so the
        // count stays balanced. With a limit of 16, the sixteenth nested instance (count 15)
        // passes and the seventeenth throws.
        if (gNesting >= ModelFile::kMaxNesting)
            QOR_THROW("Model files nest too deeply (does " + file + " refer to itself?)");
        ++gNesting;
    }
    ~NestingGuard() { --gNesting; }
    // A copy would lower the count a second time when destroyed.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

/// Passes the builder's reports on to a model-instance callback.
class InstanceReporter : public SceneBuildListener
{
public:
    explicit InstanceReporter(ModelInstanceCallback* callback) : mpCallback(callback) {}

    void nodeCreated(Ogre::SceneNode* node) override
    {
        if (mpCallback)
            mpCallback->onSceneNodeCreated(node);
    }
    void entityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override
    {
        if (!mpCallback)
            return;
        // The entity goes first, so the callback knows it before its animation states arrive.
        mpCallback->onEntityCreated(node, entity);
        // Null for an entity without animation.
        if (Ogre::AnimationStateSet* states = entity->getAllAnimationStates())
        {
            for (const auto& state : states->getAnimationStates())
                mpCallback->onAnimationStateCreated(entity, state.second);
        }
    }
    void nodeAnimationCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override
    {
        if (mpCallback)
            mpCallback->onNodeAnimationStateCreated(node, state);
    }
    void lightCreated(Ogre::SceneNode* node, Ogre::Light* light) override
    {
        if (mpCallback)
            mpCallback->onLightCreated(node, light);
    }
    void cameraCreated(Ogre::SceneNode* node, Ogre::Camera* camera) override
    {
        if (mpCallback)
            mpCallback->onCameraCreated(node, camera);
    }
    void modelFileReferenced(Ogre::SceneNode* node, const std::string& fileName) override
    {
        if (mpCallback)
            mpCallback->onModelFileReferenced(node, fileName);
    }

private:
    ModelInstanceCallback* mpCallback;
};

} // namespace

void ModelFile::load(const std::string& fileName, const std::string& group)
{
    // Cleared first and set last, so a throw in between leaves the file unloaded, even when an
    // earlier load had succeeded.
    mLoaded = false;
    SceneDescription description;
    description.read(fileName, group);
    description.loadMeshes(group);
    mDescription = std::move(description);
    mLoaded = true;
}

Ogre::SceneNode* ModelFile::createInstance(Ogre::SceneManager* scene, const std::string& instanceName,
                                           ModelInstanceCallback* callback, Ogre::SceneNode* parent,
                                           const std::string& group, Ogre::SceneNode* existingNode) const
{
    if (!mLoaded)
        QOR_THROW("An instance of a model file that is not loaded: " + instanceName);
    NestingGuard nesting(mDescription.fileName);
    SceneBuilder builder(scene, instanceName, group);
    // An existing root already bears its name, so only a root still to be made has its name
    // checked.
    builder.checkNames(mDescription, existingNode ? std::string() : instanceName);

    Ogre::SceneNode* root = existingNode;
    if (!root)
        root = (parent ? parent : scene->getRootSceneNode())->createChildSceneNode(instanceName);
    InstanceReporter reporter(callback);
    try
    {
        builder.build(mDescription, root, reporter);
    }
    catch (...)
    {
        // A root given by the caller remains the caller's; only one made here is destroyed.
        if (!existingNode)
            scene->destroySceneNode(root);
        throw;
    }
    return root;
}

} // namespace SceneFiles
