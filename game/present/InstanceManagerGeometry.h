#pragma once

#include "game/present/InstancedGeometry.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Game
{

/** Instanced geometry over the engine's instance managers, one per mesh and
    sub-mesh, drawn shader-based: each batch places up to
    kInstancesPerBatch copies by the world matrices it hands the "/Instanced"
    materials' vertex program, and every copy keeps its own skeletal
    animation states. The managers, batches and copies belong to the
    geometry. Main thread only. */
class InstanceManagerGeometry : public InstancedGeometry
{
public:
    /// Copies per batch; the shader-based instancing programs hold this many world matrices.
    static const size_t kInstancesPerBatch = 80;
    static const char* const kLogChannel; ///< "InstancedGeometry"

    InstanceManagerGeometry(Ogre::SceneManager* sceneManager, const std::string& name);
    ~InstanceManagerGeometry() override;
    InstanceManagerGeometry(const InstanceManagerGeometry&) = delete;
    InstanceManagerGeometry& operator=(const InstanceManagerGeometry&) = delete;

    InstancedCopy* addEntity(Ogre::Entity* entity) override;
    void build() override;
    void reset() override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return mVisible; }
    void setRenderQueueGroup(Ogre::uint8 group) override;
    Ogre::uint8 getRenderQueueGroup() const override { return mRenderQueueGroup; }

    /// Every batch of every manager, for checks and the debug view.
    std::vector<Ogre::InstanceBatch*> getBatches() const;

private:
    class Copy;
    typedef std::pair<std::string, unsigned short> SubMeshKey; ///< mesh name, sub-mesh index

    Ogre::InstanceManager* managerFor(const Ogre::MeshPtr& mesh, unsigned short subMesh);
    void applySettings();

    Ogre::SceneManager* mpSceneManager;                     ///< where the batches are drawn
    std::string mName;                                      ///< prefix of the managers' names
    std::map<SubMeshKey, Ogre::InstanceManager*> mManagers; ///< engine-owned, destroyed by reset
    std::vector<std::unique_ptr<Copy>> mCopies;             ///< in the order added
    bool mVisible = true;                                   ///< shown when built
    Ogre::uint8 mRenderQueueGroup = 50;                     ///< group of every batch (the engine's main group)
};

} // namespace Game
