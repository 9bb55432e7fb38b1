#pragma once

#include "game/present/GeometryBuilder.h"
#include "game/present/Model.h"

#include <OgreMaterial.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Game
{

class InstancedCopy;
class InstancedGeometry;

/** Draws one batched model through its copy in an instanced geometry. It
    holds the model's transform as the model gives it (world position and
    orientation, the root's own scale) and the place of the model's entity
    below the root as it was at the build, and keeps the copy where the
    entity would stand. Owned by the builder that made it. */
class InstancedObject : public InstancedModelObject
{
public:
    InstancedObject(InstancedCopy* copy, const Ogre::SceneNode* root, const Ogre::Node* entityNode);

    Ogre::Vector3 getPosition() const override { return mPosition; }
    Ogre::Quaternion getOrientation() const override { return mOrientation; }
    Ogre::Vector3 getScale() const override { return mScale; }
    void setPosition(const Ogre::Vector3& position) override;
    void setOrientation(const Ogre::Quaternion& orientation) override;
    void setScale(const Ogre::Vector3& scale) override;
    Ogre::AnimationState* getAnimationState(const std::string& name) const override;

private:
    void place();

    InstancedCopy* mpCopy;               ///< draws the entity; owned by the geometry
    Ogre::Vector3 mPosition;             ///< the model's world position
    Ogre::Quaternion mOrientation;       ///< the model's world orientation
    Ogre::Vector3 mScale;                ///< the model root's own scale
    Ogre::Vector3 mParentScale;          ///< the world scale of the root's parent at the build
    Ogre::Vector3 mEntityPosition;       ///< the entity's node relative to the root
    Ogre::Quaternion mEntityOrientation; ///< the entity's node relative to the root
    Ogre::Vector3 mEntityScale;          ///< the entity's node relative to the root
};

/** A geometry builder over instanced geometry: many copies of one mesh drawn
    by a vertex program that places each. Every model must consist of one
    entity. While batched, a model is drawn by its instanced object and its
    own root is out of the scene. The entities take "/Instanced" variants of
    their materials for the batch; the builder owns the variants it made.
    Models whose entity is hidden at the build are left out of the batch and
    stay as they are. Nothing happens while the render system cannot do
    instancing. */
class InstancedGeometryBuilder : public GeometryBuilder
{
public:
    static const char* const kInstancedSuffix;  ///< "/Instanced": a material's instanced variant
    static const char* const kInstancingSuffix; ///< "/Instancing": a vertex program's instanced variant
    static const char* const kInstancingName;   ///< "Instancing": the data's fall-back material and program

    /// Its geometry is named "InstGeom" and a running number.
    InstancedGeometryBuilder();
    ~InstancedGeometryBuilder() override;

    bool build(bool keepOriginals) override;
    void detachModels() override;
    void restoreModels() override;
    void clear() override;

    /** The name of the material's instanced variant, made on the first
        request as a clone whose passes use instancing vertex programs. */
    std::string createInstancedMaterial(const std::string& name);
    /// Gives every sub-entity the instanced variant of its material.
    void useInstancedMaterials(Ogre::Entity* entity);
    /// Gives every sub-entity with an instanced variant its own material back.
    void restoreEntityMaterials(Ogre::Entity* entity);
    /// The variants this builder made, in the order made.
    const std::vector<Ogre::MaterialPtr>& getCreatedMaterials() const { return mCreatedMaterials; }
    /// Removes the variants this builder made from the material manager.
    void destroyInstancedMaterials();

    InstancedGeometry& getGeometry() const { return *mpGeometry; }

protected:
    void applyVisible(bool visible) override;
    void applyRenderQueueGroup(Ogre::uint8 group) override;

private:
    void dropObjects();

    std::unique_ptr<InstancedGeometry> mpGeometry;          ///< the batch
    std::vector<Ogre::MaterialPtr> mCreatedMaterials;       ///< "/Instanced" clones made here
    std::vector<Ogre::SceneNode*> mParents;                 ///< per model, its root's parent at the last build
    std::vector<std::unique_ptr<InstancedObject>> mObjects; ///< per model, what draws it; null when left out
};

/** Spreads models over instanced builders: one per material, and no more
    than kModelsPerBuilder models in one builder. A flower bed owns one for
    its blooms. The builders are owned and kept across builds; the models
    stay the caller's. Nothing happens while the render system cannot do
    instancing. */
class InstancedGeometryGroup
{
public:
    static const std::size_t kModelsPerBuilder = 70;

    InstancedGeometryGroup() = default;
    ~InstancedGeometryGroup();
    InstancedGeometryGroup(const InstancedGeometryGroup&) = delete;
    InstancedGeometryGroup& operator=(const InstancedGeometryGroup&) = delete;

    /// The model must have one entity with one sub-entity.
    void addModel(Model* model);
    /** Batches every model added since the last clear; the batches are hidden
        and the models still stand in the scene. */
    void build();
    void detachModels();
    /// Puts the models back and forgets them; the builders stay.
    void clear();

    const std::vector<InstancedGeometryBuilder*>& getBuilders() const { return mBuilders; }

private:
    typedef std::pair<const Ogre::Material*, std::vector<Model*>> MaterialModels;
    std::vector<MaterialModels> mMaterialModels;      ///< the models by material, materials in the order first added
    std::vector<InstancedGeometryBuilder*> mBuilders; ///< owned; reused by index
};

} // namespace Game
