#pragma once

#include <OgrePrerequisites.h>

#include <string>
#include <vector>

namespace SceneFiles
{

struct SceneDescription;
struct NodeDescription;

/// What a SceneBuilder reports while it creates a scene's objects, in creation order.
class SceneBuildListener
{
public:
    virtual void nodeCreated(Ogre::SceneNode* node) = 0;
    virtual void entityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) = 0;
    virtual void lightCreated(Ogre::SceneNode* node, Ogre::Light* light) = 0;
    virtual void cameraCreated(Ogre::SceneNode* node, Ogre::Camera* camera) = 0;
    /// An animation of the node was made, with its state in the scene manager.
    virtual void nodeAnimationCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) = 0;
    /// A node names a model file; the node and everything above it exist already.
    virtual void modelFileReferenced(Ogre::SceneNode* node, const std::string& fileName) = 0;

protected:
    ~SceneBuildListener() = default;
};

/** Creates the nodes, entities, lights and cameras of a scene description
    below a given node, each named with a prefix (an instance name) in front
    of its name in the file. A short-lived helper of the model and scene
    files; the scene manager owns what it creates. */
class SceneBuilder
{
public:
    SceneBuilder(Ogre::SceneManager* scene, const std::string& prefix, const std::string& group);

    /** Throws QOR::Exception naming the file when a name the description
        would create is in use in the scene already or twice in the file;
        extraNodeName is checked as well when not empty (the instance's root). */
    void checkNames(const SceneDescription& description, const std::string& extraNodeName) const;

    /** Creates everything below the root, telling the listener. When a
        step throws (also a listener), whatever this builder created is
        destroyed again before the error goes on; nodes that others hung
        below them are left detached for their owners. An error of the
        engine, and a node that would lie too far out or be stretched too
        much in the world, becomes QOR::Exception naming the file. */
    void build(const SceneDescription& description, Ogre::SceneNode* root, SceneBuildListener& listener);

    /// The full name of an object named in the file.
    std::string fullName(const std::string& name) const { return mPrefix + name; }

    /// The name in the file of the numbered camera without a name ("Camera0", ...).
    static std::string automaticCameraName(unsigned number);

private:
    void buildNode(const NodeDescription& node, Ogre::SceneNode* parent, SceneBuildListener& listener,
                   double parentScale, double parentReach);
    void destroyCreated();

    Ogre::SceneManager* mpScene;
    std::string mPrefix;
    std::string mGroup;
    std::string mFile;                          ///< the file being built, for messages
    unsigned mCameraCount = 0;                  ///< for cameras without a name
    std::vector<Ogre::SceneNode*> mNodes;       ///< created so far, in creation order
    std::vector<Ogre::MovableObject*> mObjects; ///< entities, lights and cameras created so far
    std::vector<std::string> mAnimations;       ///< node animations (and their states) created so far
};

} // namespace SceneFiles
