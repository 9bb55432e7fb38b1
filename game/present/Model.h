#pragma once

#include "game/core/WalkList.h"
#include "platform/ModelFile.h"

#include <OgreAxisAlignedBox.h>
#include <OgreMovableObject.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace Game
{

class Model;

/** Told when a model's animation states move between its entity and the
    instanced objects that draw it, and when the model goes. */
class ModelListener
{
public:
    /// The animation states must be looked up again (Model::getAnimationState).
    virtual void onModelChanged() = 0;
    /** The model is being destroyed: forget it and everything taken from it
        (entities, animation states); do not call it back. */
    virtual void onModelDestroyed(Model* model) = 0;

protected:
    ~ModelListener() = default;
};

/** One object of a batch of instanced geometry that draws a model while the
    model is batched. The batching code implements it; the model only
    forwards transforms and animation lookups to it. */
class InstancedModelObject
{
public:
    virtual Ogre::Vector3 getPosition() const = 0;
    virtual Ogre::Quaternion getOrientation() const = 0;
    virtual Ogre::Vector3 getScale() const = 0;
    virtual void setPosition(const Ogre::Vector3& position) = 0;
    virtual void setOrientation(const Ogre::Quaternion& orientation) = 0;
    virtual void setScale(const Ogre::Vector3& scale) = 0;
    virtual Ogre::AnimationState* getAnimationState(const std::string& name) const = 0;

protected:
    ~InstancedModelObject() = default;
};

/** The game's handle on one visible object in the scene graph: the subtree
    of scene nodes and the entities that a model file's instance created, or
    a node and entities that the caller made and hands over.

    A model made by name is loaded (load), then instanced (createInstance:
    its root node exists), may be batched (setInstanced: transforms and
    animation states then go to its instanced objects) and restored, and is
    released or destroyed. The model owns its nodes (unless the root is
    borrowed), its entities and the models of nested model files; it tells
    its listeners before it goes. Main thread only. */
class Model : public SceneFiles::ModelInstanceCallback
{
public:
    /// How getNode compares a node's name with the searched text.
    enum NodeMatch
    {
        NM_PREFIX = 0, ///< the node's name starts with the model's name and the given name
        NM_SUFFIX = 1, ///< the node's name ends with the given name
        NM_EXACT = 2,  ///< the node's name is the model's name and the given name
    };

    /// An empty name is replaced by "Model_" and a running number.
    explicit Model(const std::string& name = "");
    /// Wraps an existing node and entities; a borrowed root is never destroyed by the model.
    Model(Ogre::SceneNode* rootNode, const std::vector<Ogre::Entity*>& entities, bool borrowedRoot);
    Model(Ogre::SceneNode* rootNode, Ogre::Entity* entity, bool borrowedRoot);
    ~Model() override;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    /** Reads the model file from the default resource group; its errors
        (QOR::Exception) reach the caller. */
    void load(const std::string& fileName);
    /// Creates the file's instance under the scene's root node; once only.
    void createInstance(Ogre::SceneManager* sceneManager);

    const std::string& getName() const { return mName; }
    Ogre::SceneNode* getRootNode() const { return mpRootNode; }
    const std::vector<Ogre::Entity*>& getEntities() const { return mEntities; }
    const std::vector<Model*>& getChildModels() const { return mChildModels; }
    void attachToSceneRoot();
    void detach();

    /** A node of the model by name. The root's direct children are compared
        by the match mode in the engine's child order (the order they were
        added in); with recursive, each child's subtree is then searched in
        the same order, where only exact names match. Null when none does. */
    Ogre::SceneNode* getNode(const std::string& name, bool recursive, NodeMatch match) const;
    /** The first entity, in creation order, whose name equals the text or,
        with bySuffix, ends with it (the name's tail compared in lower case). */
    Ogre::Entity* findEntity(const std::string& name, bool bySuffix) const;
    Ogre::Entity* setAnimatedEntity(const std::string& name, bool bySuffix);
    Ogre::Entity* getAnimatedEntity() const { return mpAnimatedEntity; }
    /// The named state of the animated entity, or of the first instanced object while batched.
    Ogre::AnimationState* getAnimationState(const std::string& name) const;

    Ogre::Vector3 getPosition() const;
    Ogre::Quaternion getOrientation() const;
    Ogre::Vector3 getScale() const;
    void setPosition(const Ogre::Vector3& position);
    void setOrientation(const Ogre::Quaternion& orientation);
    void setScale(const Ogre::Vector3& scale);

    void addInstancedObject(InstancedModelObject* object) { mInstancedObjects.push_back(object); }
    bool hasInstancedObjects() const { return !mInstancedObjects.empty(); }
    void clearInstancedObjects() { mInstancedObjects.clear(); }
    bool isInstanced() const { return mIsInstancedGeomObject; }
    void setInstanced(bool releaseOriginal);
    void restoreFromInstanced();
    /// Destroys the child models, the entities and (unless borrowed) the nodes.
    void releaseOriginal();
    /** Lets go of the root node and the entities without destroying them, for
        a model that only wraps what its caller keeps; deleting it afterwards
        leaves them in the scene. */
    void forgetOriginal();

    void addListener(ModelListener* listener) { mListeners.add(listener); }
    void removeListener(ModelListener* listener) { mListeners.remove(listener); }

    // Model file instance callbacks.
    void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override;
    void onModelFileReferenced(Ogre::SceneNode* node, const std::string& fileName) override;
    /// The model destroys the node animations of its instance with its nodes.
    void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override;
    const std::vector<Ogre::AnimationState*>& getNodeAnimationStates() const { return mNodeAnimationStates; }

private:
    friend class ModelPrototype;

    /// After a failed instance: the file's instance destroyed its own objects.
    void forgetFailedInstance();
    void notifyChanged();

    Ogre::SceneNode* mpRootNode = nullptr;                   ///< top of the model's subtree; null before an instance
    bool mBorrowedRoot = false;                              ///< the root belongs to the caller
    SceneFiles::ModelFile mModelFile;                        ///< the parsed file, when this model loads its own
    std::string mName;                                       ///< instance name, prefix of the instance's node names
    std::vector<Ogre::Entity*> mEntities;                    ///< every entity of the model, in creation order
    Ogre::Entity* mpAnimatedEntity = nullptr;                ///< whose animation states the model gives
    std::vector<Model*> mChildModels;                        ///< models of nested model files; owned
    std::vector<Ogre::AnimationState*> mNodeAnimationStates; ///< of the instance's node animations; owned
    bool mLoaded = false;                                    ///< a file is parsed, or a node is wrapped
    WalkList<ModelListener> mListeners;                      ///< told of changes; not owned
    std::vector<InstancedModelObject*> mInstancedObjects;    ///< draw the model while batched; not owned
    bool mIsInstancedGeomObject = false;                     ///< the instanced objects draw the model now
};

/** A model file loaded once, from which many models are stamped out in one
    scene manager. Instances are named with the prototype's name, "_" and a
    running number of the prototype. Main thread only. */
class ModelPrototype : public SceneFiles::ModelFile
{
public:
    /** Loads the file at once (default resource group); an empty name is
        replaced by "MF_" and a running number. Load errors reach the caller. */
    ModelPrototype(Ogre::SceneManager* sceneManager, const std::string& fileName, const std::string& name = "");

    /// A new model with its own instance; the caller owns it.
    Model* createModel();
    const std::string& getName() const { return mName; }

private:
    std::string mName;                  ///< prefix of the instances' names
    bool mLoaded = false;               ///< the file is loaded
    Ogre::SceneManager* mpSceneManager; ///< where the instances go
    unsigned mInstanceCount = 0;        ///< number of the next instance
};

/** An engine object that carries a model, so that the model follows the node
    or bone tag point the object is attached to. It draws nothing itself. It
    owns the model. */
class MovableModel : public Ogre::MovableObject
{
public:
    static const char* const kMovableType; ///< "MovableModel"

    MovableModel();
    ~MovableModel() override;

    /// Set before the object is attached; the object takes the model over.
    void setModel(Model* model) { mpModel = model; }
    Model* getModel() const { return mpModel; }
    /// Copies the parent's world position, orientation and scale to the model.
    void syncModel();

    const Ogre::String& getMovableType() const override;
    void _notifyAttached(Ogre::Node* parent, bool isTagPoint = false) override;
    void _notifyMoved() override;
    const Ogre::AxisAlignedBox& getBoundingBox() const override;
    Ogre::Real getBoundingRadius() const override;
    void _updateRenderQueue(Ogre::RenderQueue* queue) override;
    void visitRenderables(Ogre::Renderable::Visitor* visitor, bool debugRenderables = false) override;

private:
    Ogre::Entity* firstEntity() const;

    Model* mpModel = nullptr; ///< the carried model; owned
};

/// A model of the file, instanced in the scene manager; the caller owns it.
Model* createModelFromFile(Ogre::SceneManager* pSceneMngr, const std::string& fileName);

/// Deletes every model of the list (null entries are skipped) and empties it.
void deleteModels(std::vector<Model*>& models);

} // namespace Game
