#include "game/present/InstanceManagerGeometry.h"

#include "qor/QorLog.h"

#include <Ogre.h>
#include <OgreInstanceManager.h>
#include <OgreInstanceBatch.h>
#include <OgreInstancedEntity.h>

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
            part->setPosition(position, false);
            part->setOrientation(orientation, false);
            part->setScale(scale, true);
        }
    }

    Ogre::AnimationState* getAnimationState(const std::string& name) const override
    {
        const Ogre::AnimationStateSet* states = mParts.front()->getAllAnimationStates();
        if (!states)
            OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "The instanced mesh has no animation " + name,
                        "InstanceManagerGeometry::Copy::getAnimationState");
        return states->getAnimationState(name);
    }

private:
    std::vector<Ogre::InstancedEntity*> mParts; ///< one per sub-mesh; the first shares its skeleton
};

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
    const SubMeshKey key(mesh->getName(), subMesh);
    const auto found = mManagers.find(key);
    if (found != mManagers.end())
        return found->second;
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
        Ogre::InstancedEntity* part = managerFor(mesh, i)->createInstancedEntity(
            entity->getSubEntity(i)->getMaterialName());
        if (!part)
        {
            // The material's programs do not fit the technique: the entity stays as it is.
            QOR::logMessage(kLogChannel,
                            "Cannot draw " + mesh->getName() + " with " + entity->getSubEntity(i)->getMaterialName() +
                                " instanced",
                            QOR::LL_WARNING);
            for (Ogre::InstancedEntity* made : parts)
                mpSceneManager->destroyInstancedEntity(made);
            return nullptr;
        }
        if (!parts.empty())
            parts.front()->shareTransformWith(part);
        parts.push_back(part);
    }
    if (parts.empty())
        return nullptr;
    mCopies.emplace_back(new Copy(parts));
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
