/*
 * Replaces models of one entity each by instanced copies, and sorts models by material into as
 * many builders as they need. A build gives the entity's sub-entities instancing variants of their
 * materials, asks the geometry for a copy, and wraps it in an InstancedObject that the model can
 * move. Models, objects and recorded parents are matched by index, with a null object for a model
 * that could not be batched. Detaching takes only models with a copy out of the scene, and
 * restoring puts the roots back before the lists are emptied. While instancing is disabled,
 * builds, detaches and restores do nothing.
 */
#include "game/present/InstancedGeometryBuilder.h"

#include "game/present/InstancedGeometry.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <Ogre.h>

namespace Game
{

namespace
{
unsigned gInstancedBuilderCount = 0;

bool instancingDisabled()
{
    return PresentationHost::single().isInstancingDisabled();
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
}

// ------------------------------------------------------------ InstancedObject

InstancedObject::InstancedObject(InstancedCopy* copy, const Ogre::SceneNode* root, const Ogre::Node* entityNode)
    : mpCopy(copy)
    , mPosition(root->_getDerivedPosition())
    , mOrientation(root->_getDerivedOrientation())
    , mScale(root->getScale())
    , mParentScale(Ogre::Vector3::UNIT_SCALE)
    , mEntityPosition(Ogre::Vector3::ZERO)
    , mEntityOrientation(Ogre::Quaternion::IDENTITY)
    , mEntityScale(Ogre::Vector3::UNIT_SCALE)
{
    // The parent's scale is kept apart from the root's own, so that setScale can replace the
    // latter alone. It is read once, here, and later changes to the parent are not followed.
    if (root->getParent() && root->getInheritScale())
        mParentScale = root->getParent()->_getDerivedScale();
    // The entity's node relative to the root, composed the way the engine
    // derives a child's transform. An entity outside the root's subtree (on
    // a bone) is drawn at the root.
    for (const Ogre::Node* node = entityNode; node && node != root; node = node->getParent())
    {
        // The walk ended at the top of a tree without meeting the root, so what it gathered is
        // relative to something else and is discarded.
        if (!node->getParent())
        {
            mEntityPosition = Ogre::Vector3::ZERO;
            mEntityOrientation = Ogre::Quaternion::IDENTITY;
            mEntityScale = Ogre::Vector3::UNIT_SCALE;
            break;
        }
        // Each step wraps the result so far in the next node outwards. An entity node at (1,0,0)
        // under an unrotated node at (0,5,0) with scale 2 gives (1,0,0), then (2,5,0).
        mEntityPosition = node->getPosition() + node->getOrientation() * (node->getScale() * mEntityPosition);
        mEntityOrientation = node->getOrientation() * mEntityOrientation;
        mEntityScale = node->getScale() * mEntityScale;
    }
    place();
}

void InstancedObject::place()
{
    // Parent scale 2 and own scale 1.5 make 3, so an entity 1 unit from the root is drawn 3 units
    // away, along the root's turned axis. Every setter ends here because a change to one part can
    // move the result of the others.
    const Ogre::Vector3 worldScale = mParentScale * mScale;
    mpCopy->setTransform(mPosition + mOrientation * (worldScale * mEntityPosition), mOrientation * mEntityOrientation,
                         worldScale * mEntityScale);
}

void InstancedObject::setPosition(const Ogre::Vector3& position)
{
    mPosition = position;
    place();
}

void InstancedObject::setOrientation(const Ogre::Quaternion& orientation)
{
    mOrientation = orientation;
    place();
}

void InstancedObject::setScale(const Ogre::Vector3& scale)
{
    mScale = scale;
    place();
}

Ogre::AnimationState* InstancedObject::getAnimationState(const std::string& name) const
{
    return mpCopy->getAnimationState(name);
}

// --------------------------------------------------- InstancedGeometryBuilder

const char* const InstancedGeometryBuilder::kInstancedSuffix = "/Instanced";
const char* const InstancedGeometryBuilder::kInstancingSuffix = "/Instancing";
const char* const InstancedGeometryBuilder::kInstancingName = "Instancing";

InstancedGeometryBuilder::InstancedGeometryBuilder()
    : mpGeometry(
          PresentationHost::single().createInstancedGeometry("InstGeom" + std::to_string(gInstancedBuilderCount++)))
{
}

InstancedGeometryBuilder::~InstancedGeometryBuilder()
{
    destroyInstancedMaterials();
    // The models may be gone already: only our own objects go.
    mObjects.clear();
    // The objects refer to copies owned by the geometry, so the geometry goes after them.
    mpGeometry.reset();
}

void InstancedGeometryBuilder::destroyInstancedMaterials()
{
    // Holds only the variants this builder cloned itself. clear leaves them in place, so a later
    // build finds them by name instead of cloning again.
    for (const Ogre::MaterialPtr& material : mCreatedMaterials)
        Ogre::MaterialManager::getSingleton().remove(material->getHandle());
    mCreatedMaterials.clear();
}

void InstancedGeometryBuilder::dropObjects()
{
    // The order runs from the users to the used: models forget their objects, the objects go, and
    // then the copies behind them. It therefore needs every listed model to be alive, unlike the
    // destructor.
    for (Model* model : mModels)
        model->clearInstancedObjects();
    mObjects.clear();
    mpGeometry->reset();
}

bool InstancedGeometryBuilder::build(bool keepOriginals)
{
    if (instancingDisabled() || mModels.empty())
        return false;
    // Also makes a repeated build start afresh, without copies left from the one before.
    dropObjects();
    mParents.clear();
    for (Model* model : mModels)
    {
        Ogre::SceneNode* root = model->getRootNode();
        QOR_ASSERT_MSG(root, "a batched model has its nodes");
        QOR_ASSERT(model->getEntities().size() == 1);
        Ogre::Entity* entity = model->getEntities().front();
        // Stays null for a hidden entity or a mesh the geometry refuses. The null still takes its
        // place in mObjects, which keeps the three lists in step.
        InstancedCopy* copy = nullptr;
        if (entity->isVisible())
        {
            // The copy takes the materials the entity has at that moment, so the swap comes before
            // addEntity and the way back after it.
            useInstancedMaterials(entity);
            copy = mpGeometry->addEntity(entity);
            // An entity that will be drawn by itself again, because it is kept or got no copy,
            // needs its ordinary materials.
            if (keepOriginals || !copy)
                restoreEntityMaterials(entity);
            if (!mGroupSet)
                mRenderQueueGroup = entity->getRenderQueueGroup();
        }
        // A model without a copy is not batched: it keeps standing as it is.
        mObjects.emplace_back(copy ? new InstancedObject(copy, root, entity->getParentNode()) : nullptr);
        if (copy)
            model->addInstancedObject(mObjects.back().get());
        mParents.push_back(root->getParentSceneNode());
    }
    // Readies the batches the copies created; the group, which the loop may have taken from the
    // last visible entity, is applied after it.
    mpGeometry->build();
    mpGeometry->setRenderQueueGroup(mRenderQueueGroup);
    mpGeometry->setVisible(false);
    if (!keepOriginals)
    {
        for (std::size_t i = 0; i < mModels.size(); ++i)
        {
            // Models without a copy are not marked, since they go on being drawn as themselves.
            if (mObjects[i])
                mModels[i]->setInstanced(true);
        }
    }
    mKeepOriginals = keepOriginals;
    return true;
}

void InstancedGeometryBuilder::detachModels()
{
    if (instancingDisabled())
        return;
    for (std::size_t i = 0; i < mModels.size() && i < mObjects.size(); ++i)
    {
        Model* model = mModels[i];
        // Passes over models that have no copy to stand in for them, and those whose root is
        // already out of the scene.
        if (!mObjects[i] || !model->getRootNode() || !model->getRootNode()->getParent())
            continue;
        model->detach();
        model->setInstanced(false);
    }
    if (mVisible)
        mpGeometry->setVisible(true);
}

void InstancedGeometryBuilder::restoreModels()
{
    if (instancingDisabled() || !mKeepOriginals)
        return;
    for (std::size_t i = 0; i < mModels.size() && i < mParents.size(); ++i)
    {
        Model* model = mModels[i];
        Ogre::SceneNode* root = model->getRootNode();
        // Models that were never detached still have a parent and are left where they are.
        if (root && !root->getParent() && mParents[i])
            mParents[i]->addChild(root);
        if (model->isInstanced())
            model->restoreFromInstanced();
    }
    mNeedsBuild = true;
    // Only now may the model list go, as the loop reads it. This also makes the models forget
    // their instanced objects.
    clear();
}

void InstancedGeometryBuilder::clear()
{
    mpGeometry->setVisible(false);
    dropObjects();
    mModels.clear();
}

void InstancedGeometryBuilder::applyVisible(bool visible)
{
    if (!instancingDisabled())
        mpGeometry->setVisible(visible);
}

void InstancedGeometryBuilder::applyRenderQueueGroup(Ogre::uint8 group)
{
    if (instancingDisabled())
        return;
    mGroupSet = true;
    mpGeometry->setRenderQueueGroup(group);
}

std::string InstancedGeometryBuilder::createInstancedMaterial(const std::string& name)
{
    // Makes the call repeatable: an entity that already wears a variant keeps it, and no name gets
    // the suffix twice.
    if (endsWith(name, kInstancedSuffix))
        return name;
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const Ogre::MaterialPtr source = materials.getByName(name);
    // A known material "Rose" leads to "Rose/Instanced"; an unknown one falls back to the general
    // material "Instancing", which must then exist.
    const std::string target = source ? name + kInstancedSuffix : kInstancingName;
    Ogre::MaterialPtr variant = materials.getByName(target);
    if (!variant)
    {
        if (!source)
            QOR_THROW("The instancing material is missing: " + target);
        variant = source->clone(target);
        // Recorded only by the builder that made the clone. One that finds the variant by name
        // uses it without becoming responsible for its removal.
        mCreatedMaterials.push_back(variant);
        variant->load();
        Ogre::Technique* technique = variant->getBestTechnique();
        // Without a render system nothing is supported, and there are no programs to swap.
        Ogre::GpuProgramManager* programs = Ogre::GpuProgramManager::getSingletonPtr();
        if (technique && programs)
        {
            for (Ogre::Pass* pass : technique->getPasses())
            {
                const std::string instancing = pass->getVertexProgramName() + kInstancingSuffix;
                // Changing the program gives the pass new parameters. Holding the old ones across
                // the change lets constants with matching names, such as values set by the
                // material, carry over.
                Ogre::GpuProgramParametersSharedPtr kept;
                if (pass->hasVertexProgram())
                    kept = pass->getVertexProgramParameters();
                // A pass with the program "Skin" takes "Skin/Instancing" when that program exists,
                // otherwise the general "Instancing".
                pass->setVertexProgram(programs->getByName(instancing) ? instancing : std::string(kInstancingName));
                if (kept)
                    pass->getVertexProgramParameters()->copyMatchingNamedConstantsFrom(*kept);
            }
        }
    }
    variant->load();
    return target;
}

void InstancedGeometryBuilder::useInstancedMaterials(Ogre::Entity* entity)
{
    if (instancingDisabled())
        return;
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
    {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        sub->setMaterialName(createInstancedMaterial(sub->getMaterialName()));
    }
}

void InstancedGeometryBuilder::restoreEntityMaterials(Ogre::Entity* entity)
{
    if (instancingDisabled())
        return;
    const std::string suffix = kInstancedSuffix;
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
    {
        Ogre::SubEntity* sub = entity->getSubEntity(i);
        const std::string& material = sub->getMaterialName();
        // Undoes the naming of createInstancedMaterial: "Rose/Instanced" becomes "Rose". Names
        // without the suffix are left alone.
        if (endsWith(material, suffix))
            sub->setMaterialName(material.substr(0, material.size() - suffix.size()));
    }
}

// ----------------------------------------------------- InstancedGeometryGroup

InstancedGeometryGroup::~InstancedGeometryGroup()
{
    // The group owns its builders. Deleting them does not touch the models, which may already be
    // gone.
    for (InstancedGeometryBuilder* builder : mBuilders)
        delete builder;
}

void InstancedGeometryGroup::addModel(Model* model)
{
    if (instancingDisabled())
        return;
    // One entity with one sub-entity means one material per model, which is what the grouping
    // relies on.
    QOR_ASSERT(model->getEntities().size() == 1 && model->getEntities()[0]->getNumSubEntities() == 1);
    // Compared by address, so two materials with equal settings still form two groups. Groups keep
    // the order in which their materials first appeared.
    const Ogre::Material* material = model->getEntities()[0]->getSubEntity(0)->getMaterial().get();
    for (MaterialModels& entry : mMaterialModels)
    {
        if (entry.first == material)
        {
            entry.second.push_back(model);
            return;
        }
    }
    mMaterialModels.emplace_back(material, std::vector<Model*>{model});
}

void InstancedGeometryGroup::build()
{
    if (instancingDisabled())
        return;
    // Models still batched from an earlier build go back into the scene first.
    for (InstancedGeometryBuilder* builder : mBuilders)
    {
        // restoreModels clears a builder only if it was built with its originals kept; the clear
        // after it also covers builders that were filled but not built. The sorted models remain,
        // so build can be repeated after more were added.
        builder->restoreModels();
        builder->clear();
    }
    // Index of the builder being filled. Builders from earlier builds are reused in order, and new
    // ones are made only when they run out.
    std::size_t b = 0;
    for (const MaterialModels& entry : mMaterialModels)
    {
        for (std::size_t i = 0; i < entry.second.size(); ++i)
        {
            if (b == mBuilders.size())
                mBuilders.push_back(new InstancedGeometryBuilder());
            mBuilders[b]->addModel(entry.second[i]);
            // Moves on only if this material has more models, since the step after the loop moves
            // on anyway. With a limit of 10, 25 models fill builders with 10, 10 and 5, and 20
            // models fill exactly two, leaving no empty builder between materials.
            if (mBuilders[b]->getModels().size() >= kModelsPerBuilder && i + 1 < entry.second.size())
                ++b;
        }
        ++b;
    }
    // Originals are kept so that the next build or clear can put them back. Builders left over
    // from a larger earlier build are empty, and their build returns false.
    for (InstancedGeometryBuilder* builder : mBuilders)
        builder->build(true);
}

void InstancedGeometryGroup::detachModels()
{
    if (instancingDisabled())
        return;
    for (InstancedGeometryBuilder* builder : mBuilders)
        builder->detachModels();
}

void InstancedGeometryGroup::clear()
{
    if (instancingDisabled())
        return;
    // Roots return to the scene before the group forgets its models. The builders themselves stay
    // for the next build.
    for (InstancedGeometryBuilder* builder : mBuilders)
        builder->restoreModels();
    mMaterialModels.clear();
}

} // namespace Game
