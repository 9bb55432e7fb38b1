/*
 * Drives a scene subtree and its entities through one handle, whose transform and animation calls
 * go to the root node and the animated entity or, while batched, to the instanced objects.
 * Callbacks collect an instance's entities, node animations and nested models into the lists that
 * a release later walks. Listeners hear of each switch between the two modes, since the animation
 * states then come from another object. A prototype stamps out models from one loaded file, and a
 * movable object copies its parent's world transform onto the model it carries.
 */
#include "game/present/Model.h"

#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

#include <memory>

namespace Game
{

namespace
{
unsigned gModelCount = 0;        ///< number of the next model named "Model_"
unsigned gPrototypeCount = 0;    ///< number of the next prototype named "MF_"
unsigned gMovableModelCount = 0; ///< number of the next "MovableModel"

std::string modelName(const std::string& name)
{
    return name.empty() ? "Model_" + std::to_string(gModelCount++) : name;
}

bool matches(const std::string& nodeName, const std::string& text, Model::NodeMatch match)
{
    switch (match)
    {
    case Model::NM_PREFIX:
        // Compare clamps the length to the node's name, so a name shorter than the text simply
        // differs and needs no size check.
        return nodeName.compare(0, text.size(), text) == 0;
    case Model::NM_SUFFIX:
        // The size check comes first because the subtraction is unsigned and would wrap. For
        // "Model_3Arm" and "Arm" the comparison starts at 10 - 3 = 7.
        return nodeName.size() >= text.size() &&
               nodeName.compare(nodeName.size() - text.size(), text.size(), text) == 0;
    case Model::NM_EXACT:
        return nodeName == text;
    }
    return false;
}

/// Whether the name's tail, lower-cased, is the text; an empty text never matches.
bool endsWithLowerCase(const std::string& name, const std::string& text)
{
    if (text.empty() || name.size() < text.size())
        return false;
    std::string tail = name.substr(name.size() - text.size());
    // Only the name's tail is lowered, not the text: "Wheel_LEFT" matches "left", but a text of
    // "Left" can match nothing.
    Ogre::StringUtil::toLowerCase(tail);
    return tail == text;
}

/// Depth-first in child order; the children's own children come after all children of a level.
Ogre::SceneNode* findNode(const Ogre::Node* parent, const std::string& text, Model::NodeMatch match, bool recursive)
{
    for (Ogre::Node* child : parent->getChildren())
    {
        // A child that is no scene node cannot be returned, yet the second loop still descends
        // through it.
        Ogre::SceneNode* sceneNode = dynamic_cast<Ogre::SceneNode*>(child);
        if (sceneNode && matches(child->getName(), text, match))
            return sceneNode;
    }
    if (!recursive)
        return nullptr;
    for (Ogre::Node* child : parent->getChildren())
    {
        if (Ogre::SceneNode* found = findNode(child, text, Model::NM_EXACT, true))
            return found;
    }
    return nullptr;
}
} // namespace

Model::Model(const std::string& name) : mName(modelName(name)) {}

// Wrapping counts as loaded, and with a root already set createInstance returns without making
// anything. The model takes the next "Model_" number as its name.
Model::Model(Ogre::SceneNode* rootNode, const std::vector<Ogre::Entity*>& entities, bool borrowedRoot)
    : mpRootNode(rootNode), mBorrowedRoot(borrowedRoot), mName(modelName("")), mEntities(entities), mLoaded(true)
{
}

Model::Model(Ogre::SceneNode* rootNode, Ogre::Entity* entity, bool borrowedRoot)
    : Model(rootNode, std::vector<Ogre::Entity*>{entity}, borrowedRoot)
{
}

Model::~Model()
{
    // The listeners (animation blenders) hold states of our entities: they
    // let go before anything is destroyed.
    mListeners.forEach([this](ModelListener* listener) { listener->onModelDestroyed(this); });
    releaseOriginal();
}

void Model::load(const std::string& fileName)
{
    mModelFile.load(fileName);
    mLoaded = true;
}

void Model::createInstance(Ogre::SceneManager* sceneManager)
{
    QOR_ASSERT(mLoaded);
    if (mpRootNode)
        return;
    try
    {
        mpRootNode = mModelFile.createInstance(sceneManager, mName, this);
    }
    catch (...)
    {
        // The root is still null here, as the assignment never ran. The collected lists must be
        // emptied too, or the destructor would destroy entities that are already gone.
        forgetFailedInstance();
        throw;
    }
}

void Model::forgetFailedInstance()
{
    mpAnimatedEntity = nullptr;
    mNodeAnimationStates.clear();
    mEntities.clear();
    deleteModels(mChildModels);
}

void Model::attachToSceneRoot()
{
    // The engine refuses a node that already has a parent, so a model must be detached before it
    // is attached here.
    mpRootNode->getCreator()->getRootSceneNode()->addChild(mpRootNode);
}

void Model::detach()
{
    if (!mpRootNode->getParent())
        QOR::logMessage("Model", "No parent to detach from!", QOR::LL_WARNING);
    QOR_ASSERT(mpRootNode->getParent());
    mpRootNode->getParent()->removeChild(mpRootNode);
}

Ogre::SceneNode* Model::getNode(const std::string& name, bool recursive, NodeMatch match) const
{
    QOR_ASSERT(!name.empty());
    if (!mpRootNode)
        return nullptr;
    // In a model named "Model_3", looking for "Arm" by prefix or exactly compares with
    // "Model_3Arm", while a suffix search compares with "Arm" alone. Below the first level that
    // same text must be the node's whole name.
    const std::string text = match == NM_SUFFIX ? name : mName + name;
    return findNode(mpRootNode, text, match, recursive);
}

Ogre::Entity* Model::findEntity(const std::string& name, bool bySuffix) const
{
    for (Ogre::Entity* entity : mEntities)
    {
        if (bySuffix ? endsWithLowerCase(entity->getName(), name) : entity->getName() == name)
            return entity;
    }
    return nullptr;
}

Ogre::Entity* Model::setAnimatedEntity(const std::string& name, bool bySuffix)
{
    QOR_ASSERT(!mIsInstancedGeomObject);
    // A failed search overwrites the earlier choice with null before the assertion reports it.
    mpAnimatedEntity = findEntity(name, bySuffix);
    QOR_ASSERT(mpAnimatedEntity);
    return mpAnimatedEntity;
}

Ogre::AnimationState* Model::getAnimationState(const std::string& name) const
{
    if (mIsInstancedGeomObject)
    {
        QOR_ASSERT_MSG(!mInstancedObjects.empty(), "a batched model has no instanced object to animate");
        return mInstancedObjects.front()->getAnimationState(name);
    }
    QOR_ASSERT_MSG(mpAnimatedEntity, "no animated entity chosen with setAnimatedEntity");
    return mpAnimatedEntity->getAnimationState(name);
}

Ogre::Vector3 Model::getPosition() const
{
    // Unbatched, this reads the root's world position, while setPosition writes the one relative
    // to its parent. The two agree only under a parent without a transform of its own, such as the
    // scene's root node. Orientation works the same way, but scale is read and written relative to
    // the parent.
    return mIsInstancedGeomObject ? mInstancedObjects.front()->getPosition() : mpRootNode->_getDerivedPosition();
}

Ogre::Quaternion Model::getOrientation() const
{
    return mIsInstancedGeomObject ? mInstancedObjects.front()->getOrientation() : mpRootNode->_getDerivedOrientation();
}

Ogre::Vector3 Model::getScale() const
{
    return mIsInstancedGeomObject ? mInstancedObjects.front()->getScale() : mpRootNode->getScale();
}

void Model::setPosition(const Ogre::Vector3& position)
{
    if (!mIsInstancedGeomObject)
    {
        mpRootNode->setPosition(position);
        return;
    }
    // Every instanced object gets the same model transform, whereas the getters ask just the first
    // one.
    for (InstancedModelObject* object : mInstancedObjects)
        object->setPosition(position);
}

void Model::setOrientation(const Ogre::Quaternion& orientation)
{
    if (!mIsInstancedGeomObject)
    {
        mpRootNode->setOrientation(orientation);
        return;
    }
    for (InstancedModelObject* object : mInstancedObjects)
        object->setOrientation(orientation);
}

void Model::setScale(const Ogre::Vector3& scale)
{
    if (!mIsInstancedGeomObject)
    {
        mpRootNode->setScale(scale);
        return;
    }
    for (InstancedModelObject* object : mInstancedObjects)
        object->setScale(scale);
}

void Model::setInstanced(bool releaseOriginal)
{
    mIsInstancedGeomObject = true;
    // Listeners are told after the flag is set, so their lookups reach the instanced objects, and
    // before any release, so the entity's old states still exist while they switch over.
    notifyChanged();
    if (releaseOriginal)
        this->releaseOriginal();
}

void Model::restoreFromInstanced()
{
    QOR_ASSERT_MSG(mpRootNode, "geometry instanced model released resources of original model");
    // The scale is read while the flag still sends getScale to the instanced object; after the
    // flag is cleared it would come from the root node.
    const Ogre::Vector3 scale = getScale();
    mIsInstancedGeomObject = false;
    mpRootNode->setScale(scale);
    notifyChanged();
}

void Model::notifyChanged()
{
    mListeners.forEach([](ModelListener* listener) { listener->onModelChanged(); });
}

void Model::releaseOriginal()
{
    mpAnimatedEntity = nullptr;
    // Child models hang their roots under our nodes, so they are deleted before those nodes are
    // destroyed with all their children. A repeated call, as from the destructor after
    // setInstanced(true), finds the lists empty.
    deleteModels(mChildModels);
    // The animations move our nodes: they go first.
    for (Ogre::AnimationState* state : mNodeAnimationStates)
    {
        Ogre::SceneManager* scene = mpRootNode ? mpRootNode->getCreator() : nullptr;
        if (!scene)
            break;
        // The name is copied because destroying the state would end the string it owns, and the
        // animation is destroyed by the same name afterwards.
        const std::string name = state->getAnimationName();
        scene->destroyAnimationState(name);
        scene->destroyAnimation(name);
    }
    mNodeAnimationStates.clear();
    for (Ogre::Entity* entity : mEntities)
        entity->_getManager()->destroyEntity(entity);
    mEntities.clear();
    // A borrowed root stays in the scene and the pointer to it is kept; only an owned root is
    // destroyed and set to null.
    if (mpRootNode && !mBorrowedRoot)
    {
        mpRootNode->removeAndDestroyAllChildren();
        mpRootNode->getCreator()->destroySceneNode(mpRootNode);
        mpRootNode = nullptr;
    }
}

void Model::forgetOriginal()
{
    // Clearing the pointers would leak nested models and node animations, which the model owns, so
    // there must be none.
    QOR_ASSERT_MSG(mChildModels.empty() && mNodeAnimationStates.empty(), "only a wrapping model forgets its content");
    mpAnimatedEntity = nullptr;
    mEntities.clear();
    mpRootNode = nullptr;
}

void Model::onEntityCreated(Ogre::SceneNode*, Ogre::Entity* entity)
{
    mEntities.push_back(entity);
}

void Model::onNodeAnimationStateCreated(Ogre::SceneNode*, Ogre::AnimationState* state)
{
    mNodeAnimationStates.push_back(state);
}

void Model::onModelFileReferenced(Ogre::SceneNode* node, const std::string& fileName)
{
    // The unique pointer deletes the child if loading or instancing throws; ownership passes to
    // the list at the end.
    std::unique_ptr<Model> child(new Model());
    child->load(fileName);
    child->createInstance(node->getCreator());
    Ogre::SceneNode* childRoot = child->getRootNode();
    // A new instance starts under the scene's root node, and a node can have one parent only, so
    // it is unhooked before it joins the referencing node.
    childRoot->getParent()->removeChild(childRoot);
    node->addChild(childRoot);
    mChildModels.push_back(child.release());
}

ModelPrototype::ModelPrototype(Ogre::SceneManager* sceneManager, const std::string& fileName, const std::string& name)
    : mName(name.empty() ? "MF_" + std::to_string(gPrototypeCount++) : name), mpSceneManager(sceneManager)
{
    load(fileName);
    mLoaded = true;
}

Model* ModelPrototype::createModel()
{
    QOR_ASSERT(mLoaded);
    std::unique_ptr<Model> model(new Model());
    // The number is used up even if the instance fails, so a name is not tried twice. The third
    // call on "MF_0" makes "MF_0_2".
    const std::string instanceName = mName + "_" + std::to_string(mInstanceCount++);
    try
    {
        model->mpRootNode = createInstance(mpSceneManager, instanceName, model.get());
    }
    catch (...)
    {
        // Rethrowing deletes the model, whose destructor would otherwise release entities that the
        // failed instance already destroyed.
        model->forgetFailedInstance();
        throw;
    }
    return model.release();
}

const char* const MovableModel::kMovableType = "MovableModel";

MovableModel::MovableModel() : Ogre::MovableObject("MovableModel" + std::to_string(gMovableModelCount++)) {}

MovableModel::~MovableModel()
{
    delete mpModel;
    mpModel = nullptr; // the engine detaches this object after us
}

void MovableModel::syncModel()
{
    Ogre::Node* parent = getParentNode();
    // Detaching also ends up here, with a null parent, and leaves the model where it last stood.
    if (!parent || !mpModel)
        return;
    // World values are written as the root's own, so the model follows exactly when its root sits
    // under a parent without a transform, such as the scene's root node.
    mpModel->setPosition(parent->_getDerivedPosition());
    mpModel->setOrientation(parent->_getDerivedOrientation());
    mpModel->setScale(parent->_getDerivedScale());
}

const Ogre::String& MovableModel::getMovableType() const
{
    // The engine wants a reference, so the string lives in a static made on the first call.
    static const Ogre::String type = kMovableType;
    return type;
}

void MovableModel::_notifyAttached(Ogre::Node* parent, bool isTagPoint)
{
    // The base class records the parent first, and syncModel then reads it through getParentNode.
    Ogre::MovableObject::_notifyAttached(parent, isTagPoint);
    syncModel();
}

void MovableModel::_notifyMoved()
{
    Ogre::MovableObject::_notifyMoved();
    syncModel();
}

Ogre::Entity* MovableModel::firstEntity() const
{
    // The first entity alone stands for the whole model's bounds, so further entities do not widen
    // them.
    QOR_ASSERT_MSG(mpModel && !mpModel->getEntities().empty(), "a movable model's bounds need a model with an entity");
    return mpModel->getEntities().front();
}

const Ogre::AxisAlignedBox& MovableModel::getBoundingBox() const
{
    return firstEntity()->getBoundingBox();
}

Ogre::Real MovableModel::getBoundingRadius() const
{
    return firstEntity()->getBoundingRadius();
}

void MovableModel::_updateRenderQueue(Ogre::RenderQueue*)
{
    // The model's entities are drawn through their own nodes.
}

void MovableModel::visitRenderables(Ogre::Renderable::Visitor*, bool) {}

Model* createModelFromFile(Ogre::SceneManager* pSceneMngr, const std::string& fileName)
{
    QOR_ASSERT(pSceneMngr);
    std::unique_ptr<Model> model(new Model());
    model->load(fileName);
    model->createInstance(pSceneMngr);
    return model.release();
}

void deleteModels(std::vector<Model*>& models)
{
    for (Model* model : models)
        delete model;
    models.clear();
}

} // namespace Game
