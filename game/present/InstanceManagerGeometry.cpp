/*
 * Draws copies of entities through the engine's instance managers, with one manager for each pair
 * of mesh and sub-mesh. addEntity checks that every sub-mesh's material can place copies, makes
 * one instanced entity per sub-mesh and ties them together in a Copy, which the caller then moves
 * and animates as one. Visibility and render queue group are stored here and pushed to all
 * existing batches whenever they change. Batches that came into being after the last push get the
 * settings from build, so build follows the adding. reset ends the life of every returned copy.
 */
#include "game/present/InstanceManagerGeometry.h"

#include "qor/QorLog.h"

#include <Ogre.h>
#include <OgreInstanceBatch.h>
#include <OgreInstanceManager.h>
#include <OgreInstancedEntity.h>

#include <algorithm>

namespace Game
{

const char* const InstanceManagerGeometry::kLogChannel = "InstancedGeometry";

/// The instanced entities of one entity's sub-meshes, placed together.
class InstanceManagerGeometry::Copy : public InstancedCopy
{
public:
    explicit Copy(std::vector<Ogre::InstancedEntity*> parts) : mParts(std::move(parts)) {}

    void setTransform(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                      const Ogre::Vector3& scale) override
    {
        for (Ogre::InstancedEntity* part : mParts)
        {
            // The first two calls postpone the engine's update and setScale triggers it, so each
            // part is updated once with the complete transform.
            part->setPosition(position, false);
            part->setOrientation(orientation, false);
            part->setScale(scale, true);
        }
    }

    Ogre::AnimationState* getAnimationState(const std::string& name) const override
    {
        // There is a first part in every Copy, because addEntity makes none for an entity without
        // sub-meshes.
        const Ogre::AnimationStateSet* states = mParts.front()->getAllAnimationStates();
        // A mesh without animation has no set at all. Throwing the item-not-found error here
        // matches what the engine's set does for an unknown name, so callers handle one kind of
        // failure.
        if (!states)
            OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "The instanced mesh has no animation " + name,
                        "InstanceManagerGeometry::Copy::getAnimationState");
        return states->getAnimationState(name);
    }

private:
    std::vector<Ogre::InstancedEntity*> mParts; ///< one per sub-mesh; the first shares its skeleton
};

namespace
{

/** How many copies of a mesh with the given number of bones the material's
    first pass can place: the length of its vertex program's array of world
    matrices (three rows each) per bone; 0 when it has none. The engine
    throws, and leaks its batch, on a material without one. */
size_t copiesPlaceable(const std::string& materialName, size_t bones)
{
    const Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(materialName);
    if (!material)
        return 0;
    // Loading compiles the techniques, without which there is no best technique and no program
    // parameters to look at.
    material->load();
    const Ogre::Technique* technique = material->getBestTechnique();
    if (!technique || technique->getNumPasses() == 0 || !technique->getPass(0)->hasVertexProgram())
        return 0;
    const Ogre::GpuProgramParametersSharedPtr params = technique->getPass(0)->getVertexProgramParameters();
    for (const auto& entry : params->getConstantDefinitions().map)
    {
        const Ogre::GpuConstantDefinition& constant = entry.second;
        // Integer constants are indexed in a buffer of their own, so their physical index would
        // mean nothing to the float lookup below.
        if (!constant.isFloat())
            continue;
        const Ogre::GpuProgramParameters::AutoConstantEntry* automatic =
            params->_findRawAutoConstantEntryFloat(constant.physicalIndex);
        if (!automatic || automatic->paramType != Ogre::GpuProgramParameters::ACT_WORLD_MATRIX_ARRAY_3x4)
            continue;
        // An array declared as four-float rows counts rows, three to a matrix: 240 rows are 80
        // matrices. An array declared as matrices is counted directly.
        const size_t matrices = constant.constType == Ogre::GCT_FLOAT4 ? constant.arraySize / 3 : constant.arraySize;
        // A mesh without bones still needs one matrix per copy, and the 1 also avoids dividing by
        // zero. With 80 matrices, no bones give 80 copies, 20 bones give 4, and 81 bones give 0,
        // which makes addEntity refuse the mesh.
        return matrices / std::max<size_t>(1, bones);
    }
    return 0;
}

}

InstanceManagerGeometry::InstanceManagerGeometry(Ogre::SceneManager* sceneManager, const std::string& name)
    : mpSceneManager(sceneManager), mName(name)
{
}

InstanceManagerGeometry::~InstanceManagerGeometry()
{
    reset();
}

Ogre::InstanceManager* InstanceManagerGeometry::managerFor(const Ogre::MeshPtr& mesh, unsigned short subMesh)
{
    // The material is not part of the key: one manager serves several materials and keeps separate
    // batches for each.
    const SubMeshKey key(mesh->getName(), subMesh);
    const auto found = mManagers.find(key);
    if (found != mManagers.end())
        return found->second;
    // Manager names must be unique in the scene manager. A geometry named "InstGeom0" with
    // sub-mesh 1 of "Rose.mesh" gives "InstGeom0/Rose.mesh/1".
    Ogre::InstanceManager* manager = mpSceneManager->createInstanceManager(
        mName + "/" + mesh->getName() + "/" + std::to_string(subMesh), mesh->getName(), mesh->getGroup(),
        Ogre::InstanceManager::ShaderBased, kInstancesPerBatch, 0, subMesh);
    mManagers[key] = manager;
    return manager;
}

InstancedCopy* InstanceManagerGeometry::addEntity(Ogre::Entity* entity)
{
    const Ogre::MeshPtr& mesh = entity->getMesh();
    std::vector<Ogre::InstancedEntity*> parts;
    for (unsigned short i = 0; i < entity->getNumSubEntities(); ++i)
    {
        const std::string& material = entity->getSubEntity(i)->getMaterialName();
        const Ogre::SubMesh* subMesh = mesh->getSubMesh(i);
        // A sub-mesh with its own vertices has its own bone map; one that uses the shared vertices
        // leaves it empty, and the mesh's shared map counts. Both are empty for a mesh without a
        // skeleton.
        const size_t bones = subMesh->blendIndexToBoneIndexMap.empty() ? mesh->sharedBlendIndexToBoneIndexMap.size()
                                                                       : subMesh->blendIndexToBoneIndexMap.size();
        // The check comes before managerFor, so a material that cannot place copies never reaches
        // the engine and creates no manager.
        Ogre::InstancedEntity* part =
            copiesPlaceable(material, bones) > 0 ? managerFor(mesh, i)->createInstancedEntity(material) : nullptr;
        if (!part)
        {
            // The material's programs do not place copies: the entity stays as it is.
            QOR::logMessage(kLogChannel, "Cannot draw " + mesh->getName() + " instanced with " + material,
                            QOR::LL_WARNING);
            // An entity is drawn instanced as a whole or not at all: if sub-mesh 2 fails, the
            // parts made for 0 and 1 are destroyed. Managers made on the way stay for later
            // entities.
            for (Ogre::InstancedEntity* made : parts)
                mpSceneManager->destroyInstancedEntity(made);
            return nullptr;
        }
        // The first part leads and the later ones follow its skeleton, so the animation state
        // handed out by the Copy drives all sub-meshes.
        if (!parts.empty())
            parts.front()->shareTransformWith(part);
        parts.push_back(part);
    }
    if (parts.empty())
        return nullptr;
    mCopies.emplace_back(new Copy(parts));
    // The Copy stays at its address when mCopies grows, so the pointer is good until reset.
    return mCopies.back().get();
}

std::vector<Ogre::InstanceBatch*> InstanceManagerGeometry::getBatches() const
{
    std::vector<Ogre::InstanceBatch*> batches;
    for (const auto& entry : mManagers)
    {
        Ogre::InstanceManager::InstanceBatchMapIterator materials = entry.second->getInstanceBatchMapIterator();
        while (materials.hasMoreElements())
        {
            // The key has to be read before moveNext steps past it.
            Ogre::InstanceManager::InstanceBatchIterator each =
                entry.second->getInstanceBatchIterator(materials.peekNextKey());
            materials.moveNext();
            while (each.hasMoreElements())
                batches.push_back(each.getNext());
        }
    }
    return batches;
}

void InstanceManagerGeometry::applySettings()
{
    for (Ogre::InstanceBatch* batch : getBatches())
    {
        batch->setVisible(mVisible);
        batch->setRenderQueueGroup(mRenderQueueGroup);
    }
}

void InstanceManagerGeometry::build()
{
    applySettings();
}

void InstanceManagerGeometry::reset()
{
    // Copies hold raw pointers to instanced entities that die with their managers, so they go
    // first.
    mCopies.clear();
    for (const auto& entry : mManagers)
        mpSceneManager->destroyInstanceManager(entry.second);
    mManagers.clear();
}

void InstanceManagerGeometry::setVisible(bool visible)
{
    mVisible = visible;
    applySettings();
}

void InstanceManagerGeometry::setRenderQueueGroup(Ogre::uint8 group)
{
    mRenderQueueGroup = group;
    applySettings();
}

} // namespace Game
