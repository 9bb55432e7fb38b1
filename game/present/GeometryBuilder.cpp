/*
 * Merges the entities of many models into one static geometry and swaps it with the models in the
 * scene. build copies each entity's world transform into the batch and records the parent of every
 * model's root; detachModels then takes the roots out and shows the batch, and restoreModels uses
 * the recorded parents to put them back. The model list and the parent list are matched by index,
 * so the order of models must not change between a build and a restore. Visibility and render
 * queue group are remembered in the base class and passed on to the batch by virtual calls.
 */
#include "game/present/GeometryBuilder.h"

#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"

#include <Ogre.h>

namespace Game
{

namespace
{
// Keeps the names of static geometries distinct within the scene manager, which refuses a
// duplicate name.
unsigned gStaticBuilderCount = 0;
}

void GeometryBuilder::addModel(Model* model)
{
    if (PresentationHost::single().isInstancingDisabled())
        return;
    QOR_ASSERT(model);
    mModels.push_back(model);
}

void GeometryBuilder::setVisible(bool visible)
{
    mVisible = visible;
    applyVisible(visible);
}

void GeometryBuilder::setRenderQueueGroup(Ogre::uint8 group)
{
    mRenderQueueGroup = group;
    mGroupSet = true;
    applyRenderQueueGroup(group);
}

StaticGeometryBuilder::StaticGeometryBuilder()
    : mpSceneManager(PresentationHost::single().getSceneManager())
    , mpStaticGeometry(
          mpSceneManager->createStaticGeometry("StaticGeometryBuilder" + std::to_string(gStaticBuilderCount++)))
{
}

StaticGeometryBuilder::~StaticGeometryBuilder()
{
    // The list may point at wrappers, so it is emptied before they are freed.
    mModels.clear();
    freeWrappers();
    mpSceneManager->destroyStaticGeometry(mpStaticGeometry);
}

void StaticGeometryBuilder::addEntity(Ogre::SceneNode* node, Ogre::Entity* entity)
{
    // The wrapper lives on the heap, so the raw pointer put in the model list stays valid when
    // mWrappers grows.
    mWrappers.emplace_back(new Model(node, entity, true));
    mModels.push_back(mWrappers.back().get());
}

void StaticGeometryBuilder::addPlacedEntity(Ogre::Entity* entity, const Ogre::Vector3& position,
                                            const Ogre::Quaternion& orientation, const Ogre::Vector3& scale)
{
    if (PresentationHost::single().isInstancingDisabled())
        return;
    QOR_ASSERT(entity);
    mPlaced.push_back(PlacedEntity{entity, position, orientation, scale});
}

void StaticGeometryBuilder::freeWrappers()
{
    // Each wrapper lets go of the caller's node and entity before it is deleted.
    for (const std::unique_ptr<Model>& wrapper : mWrappers)
        wrapper->forgetOriginal();
    mWrappers.clear();
}

Ogre::SceneNode* StaticGeometryBuilder::findEntityParent(const Ogre::Entity* entity) const
{
    // Models added since the last build have no recorded parent yet, hence the second bound. Only
    // the first entity of a model is compared.
    for (std::size_t i = 0; i < mModels.size() && i < mParents.size(); ++i)
    {
        const std::vector<Ogre::Entity*>& entities = mModels[i]->getEntities();
        if (!entities.empty() && entities.front() == entity)
            return mParents[i];
    }
    return nullptr;
}

bool StaticGeometryBuilder::build(bool keepOriginals)
{
    // Returns before the reset, so an earlier batch is left as it was.
    if (mModels.empty() && mPlaced.empty())
        return false;
    // A rebuild starts from nothing, otherwise the models would be batched twice. Placed entities
    // of an earlier build vanish here unless they were added again.
    mpStaticGeometry->reset();
    mParents.clear();
    for (Model* model : mModels)
    {
        Ogre::SceneNode* root = model->getRootNode();
        QOR_ASSERT_MSG(root, "a batched model has its nodes");
        // A model that lists no entities is batched through its node tree instead: the engine
        // collects the entities attached to the root and its children.
        if (model->getEntities().empty())
            mpStaticGeometry->addSceneNode(root);
        for (Ogre::Entity* entity : model->getEntities())
        {
            // Each entity where it stands: on its own node, which may lie below the root.
            const Ogre::Node* node = entity->getParentNode() ? entity->getParentNode() : root;
            mpStaticGeometry->addEntity(entity, node->_getDerivedPosition(), node->_getDerivedOrientation(),
                                        node->_getDerivedScale());
            // The last entity decides for the whole batch: entities in groups 50 and then 60 put
            // everything in 60.
            if (!mGroupSet)
                mRenderQueueGroup = entity->getRenderQueueGroup();
        }
        // Pushed once per model, even when null, to keep the index equal to that in mModels.
        mParents.push_back(root->getParentSceneNode());
    }
    for (const PlacedEntity& placed : mPlaced)
    {
        mpStaticGeometry->addEntity(placed.entity, placed.position, placed.orientation, placed.scale);
        if (!mGroupSet)
            mRenderQueueGroup = placed.entity->getRenderQueueGroup();
    }
    // Counted before the placed list is emptied: 3 models and 5 placed entities give 8.
    mBuiltCount = mModels.size() + mPlaced.size();
    // The static geometry took the placed meshes: their entities may go.
    mPlaced.clear();
    mpStaticGeometry->build();
    mpStaticGeometry->setRenderQueueGroup(mRenderQueueGroup);
    // The models still stand in the scene, and showing the batch now would draw them twice.
    mpStaticGeometry->setVisible(false);
    mNeedsBuild = false;
    mKeepOriginals = keepOriginals;
    return true;
}

void StaticGeometryBuilder::detachModels()
{
    for (Model* model : mModels)
    {
        // A root without a parent is already out of the scene.
        if (model->getRootNode() && model->getRootNode()->getParent())
            model->detach();
    }
    if (mVisible)
        mpStaticGeometry->setVisible(true);
}

void StaticGeometryBuilder::restoreModels()
{
    // After a build that did not keep the originals this changes nothing, not even the model list.
    if (!mKeepOriginals)
        return;
    mpStaticGeometry->setVisible(false);
    for (std::size_t i = 0; i < mModels.size() && i < mParents.size(); ++i)
    {
        Ogre::SceneNode* root = mModels[i]->getRootNode();
        // The engine accepts only a child that has no parent. A root that had none at the build
        // stays outside the scene.
        if (root && !root->getParent() && mParents[i])
            mParents[i]->addChild(root);
    }
    mNeedsBuild = true;
    // Comes last, because the loop above still needs the models and clear may free some of them as
    // wrappers.
    clear();
}

void StaticGeometryBuilder::clear()
{
    mpStaticGeometry->setVisible(false);
    mpStaticGeometry->reset();
    mModels.clear();
    mPlaced.clear();
    mBuiltCount = 0;
    freeWrappers();
}

void StaticGeometryBuilder::applyVisible(bool visible)
{
    QOR_ASSERT(mpStaticGeometry);
    mpStaticGeometry->setVisible(visible);
}

void StaticGeometryBuilder::applyRenderQueueGroup(Ogre::uint8 group)
{
    mpStaticGeometry->setRenderQueueGroup(group);
}

} // namespace Game
