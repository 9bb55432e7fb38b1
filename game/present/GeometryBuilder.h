#pragma once

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <vector>

namespace Game
{

class Model;

/** Batches many small models into one engine batch, so that they are drawn
    with few draw calls instead of as their own scene-graph subtrees.

    A builder is empty (no models, needs a build), then models are added,
    then built (the batch exists but is hidden; the models still stand in
    the scene), then the models are detached (their roots leave the scene and
    the batch is shown when the builder is visible), and later restored
    (roots back under their parents, batch and model list cleared, a build
    needed again). clear empties the batch and the model list from any state
    without putting detached models back. The owner (a tile content or a
    flower bed) decides when each happens; the models stay the owner's.
    Main thread only. */
class GeometryBuilder
{
public:
    static const Ogre::uint8 kDefaultRenderQueueGroup = 50;

    GeometryBuilder() = default;
    virtual ~GeometryBuilder() = default;
    GeometryBuilder(const GeometryBuilder&) = delete;
    GeometryBuilder& operator=(const GeometryBuilder&) = delete;

    /// Builds the batch from the models; false when there is nothing to build.
    virtual bool build(bool keepOriginals) = 0;
    /// Takes the models out of the scene so that the batch draws them.
    virtual void detachModels() = 0;
    /// Puts the models back after a build that kept them; the base does nothing.
    virtual void restoreModels() {}
    virtual void clear() = 0;

    /** Appends the model (the same model twice is batched twice). Ignored
        while the render system cannot do instancing. */
    void addModel(Model* model);
    void setVisible(bool visible);
    bool isVisible() const { return mVisible; }
    /// Fixes the batch's group; without it a build takes the entities' group.
    void setRenderQueueGroup(Ogre::uint8 group);
    Ogre::uint8 getRenderQueueGroup() const { return mRenderQueueGroup; }
    bool needsBuild() const { return mNeedsBuild; }
    bool keepsOriginals() const { return mKeepOriginals; }
    const std::vector<Model*>& getModels() const { return mModels; }

protected:
    virtual void applyVisible(bool visible) = 0;
    virtual void applyRenderQueueGroup(Ogre::uint8 group) = 0;

    std::vector<Model*> mModels;                              ///< in the order added; not owned
    bool mNeedsBuild = true;                                  ///< set until the static builder builds, and on restore
    bool mKeepOriginals = false;                              ///< the argument of the last build
    Ogre::uint8 mRenderQueueGroup = kDefaultRenderQueueGroup; ///< group of the batch
    bool mVisible = true;                                     ///< the batch is to be shown
    bool mGroupSet = false;                                   ///< the group was set; builds keep it
};

/** A geometry builder over the engine's static geometry: the models'
    entities are merged into static meshes. Entities that the caller adds
    with addEntity are wrapped in models that the builder owns; freeing them
    leaves the caller's nodes and entities alone. */
class StaticGeometryBuilder : public GeometryBuilder
{
public:
    /// Named "StaticGeometryBuilder" and a running number, in the application's scene.
    StaticGeometryBuilder();
    ~StaticGeometryBuilder() override;

    /// Batches the caller's entity on its node like a model of its own.
    void addEntity(Ogre::SceneNode* node, Ogre::Entity* entity);
    /** Batches the entity's mesh at the world place, turn and scale, after
        the models, in the next build only. The builder keeps the entity no
        longer than that build, so one entity may stand at many places and
        the caller destroys it once the batch is built. Ignored, like a
        model, while the render system cannot do instancing. */
    void addPlacedEntity(Ogre::Entity* entity, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                         const Ogre::Vector3& scale);
    /// The models and placed entities that the last build batched.
    std::size_t getBuiltCount() const { return mBuiltCount; }
    /** The parent that the root of the first model holding the entity first
        had at the last build; null when no built model holds it. */
    Ogre::SceneNode* findEntityParent(const Ogre::Entity* entity) const;
    Ogre::StaticGeometry* getStaticGeometry() const { return mpStaticGeometry; }

    bool build(bool keepOriginals) override;
    void detachModels() override;
    void restoreModels() override;
    void clear() override;

protected:
    void applyVisible(bool visible) override;
    void applyRenderQueueGroup(Ogre::uint8 group) override;

private:
    /// An entity's mesh where one placed copy of it stands in the world.
    struct PlacedEntity
    {
        Ogre::Entity* entity;         ///< the caller's
        Ogre::Vector3 position;       ///< in the world
        Ogre::Quaternion orientation; ///< in the world
        Ogre::Vector3 scale;          ///< in the world
    };

    void freeWrappers();

    Ogre::SceneManager* mpSceneManager;            ///< owns the static geometry
    Ogre::StaticGeometry* mpStaticGeometry;        ///< the batch; destroyed with the builder
    std::vector<Ogre::SceneNode*> mParents;        ///< per model, its root's parent at the last build (or null)
    std::vector<std::unique_ptr<Model>> mWrappers; ///< the models addEntity made; owned
    std::vector<PlacedEntity> mPlaced;             ///< for the next build only; not owned
    std::size_t mBuiltCount = 0;                   ///< models and placed entities of the last build
};

} // namespace Game
