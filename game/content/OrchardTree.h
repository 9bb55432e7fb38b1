#pragma once

#include "game/content/DroppingPhase.h"
#include "game/core/Animable.h"
#include "game/present/Occlusion.h"
#include "game/present/TagPoints.h"

#include <OgreGpuProgramParams.h>
#include <OgreMaterial.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class AnimationState;
class Entity;
class SceneNode;
}

namespace Game
{
class AttachmentSet;
class EffectInstanciator;
class InstancedGeometryBuilder;
class MovableModel;
class Orchard;
class OrchardTree;
class SavedOrchardTree;
class SavedRecordSet;
class ScaleFader;

/** Batches the blossoms (while the tree blossoms) or the fruit (from the
    summer on) that the tree shows into one instanced geometry, and builds
    it anew whenever either set of tag points changes what it shows: the
    hidden ones stay out, the shown ones leave the scene while the batch
    draws them. The batch draws with instanced copies of the blossom or
    fruit material; the first copy a build makes is told to the listener,
    whose growth then drives the batch's "blend". Owned by its tree. Main
    thread only. */
class OrchardTreeStaticGeom : public TagPointsListener
{
public:
    /// Hears of the instanced material a build made.
    class Listener
    {
    public:
        virtual void onBlossomMaterial(const Ogre::MaterialPtr& material) = 0;
        virtual void onFruitMaterial(const Ogre::MaterialPtr& material) = 0;

    protected:
        ~Listener() = default;
    };

    OrchardTreeStaticGeom(OrchardTree& tree, Listener& listener);
    ~OrchardTreeStaticGeom();
    OrchardTreeStaticGeom(const OrchardTreeStaticGeom&) = delete;
    OrchardTreeStaticGeom& operator=(const OrchardTreeStaticGeom&) = delete;

    void onTagPointsChanged(TagPoints* tagPoints) override;
    /// Builds the batch from what the tree shows now, unless held.
    void rebuild();
    /** Gives the batched models back to the scene, empties the batch and
        destroys the instanced materials it made. */
    void dissolve();
    /// While held, changes of the tag points wait for the release, which rebuilds once.
    void hold() { mHeld = true; }
    void release();
    void setVisible(bool visible);
    InstancedGeometryBuilder& getBuilder() const { return *mpBuilder; }

private:
    OrchardTree& mTree;
    Listener& mListener;
    std::unique_ptr<InstancedGeometryBuilder> mpBuilder; ///< the blossoms or fruit shown
    bool mHeld = false;                                  ///< the tree is building its visuals
};

/** The growth of the tree's blossoms (spring) or fruit (summer): how far
    the shown ones have grown, driven through the "blend" constant of their
    material and the scale of their tag points, and animated over game time
    towards full growth. Owned by its tree. */
class GrowthPhase
{
public:
    /// Game seconds per unit of a phase's duration.
    static constexpr float kSecondsPerDuration = 50.0f;

    GrowthPhase(OrchardTree& tree, bool fruit);

    void clear();
    /// Shows the leading share of the tag points' entities; returns how many it showed.
    int showFraction(float fraction);
    void apply();
    void setGrowth(float growth);
    void update(float dt);
    void bind(TagPoints* tagPoints);
    /// The "blend" constant is set on this material from now on, at once to the growth so far.
    void rebind(const Ogre::MaterialPtr& material);
    /// The material whose "blend" constant the growth drives: the tag points' own, or their batch's.
    const Ogre::MaterialPtr& getMaterial() const { return mMaterial; }
    /// The parameters the "blend" constant goes to; null while the material has no fragment program.
    const Ogre::GpuProgramParametersSharedPtr& getParameters() const { return mParams; }
    /// From the current growth to full growth over the duration.
    void animate(float start, float duration);
    void stop() { mAnimating = false; }

    float getGrowth() const { return mGrowth; }
    int getGrown() const { return mGrown; }
    bool isAnimating() const { return mAnimating; }
    /// A loaded tree's saved numbers.
    void restore(float growth, int grown);

private:
    OrchardTree& mTree;
    bool mFruit;                                 ///< fruit in summer, else blossoms in spring
    TagPoints* mpTagPoints = nullptr;            ///< the tree's; not owned
    Ogre::MaterialPtr mMaterial;                 ///< where "blend" goes
    Ogre::GpuProgramParametersSharedPtr mParams; ///< of the material's fragment program, when it has one
    bool mAnimating = false;
    float mStart = 0.0f;
    float mElapsed = 0.0f;
    float mDuration = 0.0f;
    float mGrowth = 0.0f; ///< 0 to 1; saved
    int mGrown = 0;       ///< how many are shown; saved
};

/** The branches an unpruned tree grows: the more its orchard lost of its
    fitness, the more branches show and the further its material's "blend"
    constant goes. Owned by its tree. */
class OverGrowing
{
public:
    explicit OverGrowing(OrchardTree& tree) : mTree(tree) {}

    void bind(Ogre::Entity* treeEntity, const std::string& kindName, int stage);
    void setOvergrowth(float value);
    void apply();
    void clear();

    float getOvergrowth() const { return mOvergrowth; }
    int getShown() const { return mShown; }
    /// The parameters of the crown's vertex program; null while it has none.
    const Ogre::GpuProgramParametersSharedPtr& getParameters() const { return mParams; }
    const std::vector<Ogre::Entity*>& getBranches() const { return mBranches; }

private:
    OrchardTree& mTree;
    Ogre::MaterialPtr mClone;                    ///< the tree's second part's material, copied
    Ogre::GpuProgramParametersSharedPtr mParams; ///< of its vertex program, when it has one
    std::vector<Ogre::Entity*> mBranches;        ///< made by the factory; owned
    int mShown = 0;
    float mOvergrowth = 0.0f; ///< 0 to 1; saved
};

/** The fruit tree of one orchard: its meshes at one of five stages, the
    wind, the blossoms and fruit on the tree's tag points, and the phases of
    its year: blossoms grow in spring, fruit grows and ripens in summer,
    then falls to the ground in piles that workers pick; branches overgrow
    while the orchard goes unpruned. The blossoms and fruit are models of
    their own, each carried by a tag point of the tree; the shown ones are
    batched into one instanced geometry.

    States: blossoms growing (0), blossomed (1), fruit growing (2), ripe
    with nothing to drop (3), dropping (4), all fruit down and the harvest
    posted (5). Spring enters 0, summer 2. Owned by its orchard; registered
    with the gameplay hub while it lives. Main thread only. */
class OrchardTree : public Animable, public OrchardTreeStaticGeom::Listener, public Occluder
{
public:
    enum State
    {
        TS_BLOSSOMING = 0,
        TS_BLOSSOMED = 1,
        TS_FRUIT_GROWING = 2,
        TS_RIPE = 3,
        TS_DROPPING = 4,
        TS_HARVEST = 5,
    };
    static constexpr int kMaxStage = 5;
    /// The tree scales in over this long when it is planted.
    static constexpr float kScaleInSeconds = 0.5f;

    OrchardTree(Orchard& owner, Ogre::SceneNode* parentNode);
    ~OrchardTree() override;
    OrchardTree(const OrchardTree&) = delete;
    OrchardTree& operator=(const OrchardTree&) = delete;

    void buildVisuals(bool restored);
    void clearVisuals();
    /// The tree's state into its saved record (its piles made in the set).
    void saveTo(SavedOrchardTree& saved, SavedRecordSet& records) const;
    /// A checked saved record's state, before the visuals are built.
    void restoreFrom(const SavedOrchardTree& saved);
    void enterBlossomPhase();
    void enterFruitPhase();
    void onBlossomed() { mState = TS_BLOSSOMED; }
    void onFruitRipe();
    void onFruitDropped();
    /// Asserts "mpTreeEnt != NULL".
    void stageUp();
    void setStage(int stage) { mStage = stage < kMaxStage + 1 ? stage : kMaxStage; }
    void scaleIn();
    void setOvergrowth(float value) { mOverGrowing.setOvergrowth(value); }
    void setDropAreaPick(int index, float progress) { mDropping.setPickProgress(index, progress); }
    void clearDropAreaEffect(int index);
    int getDropAreaClass(int index) const;
    /// Whether the piles of this year have one of that index.
    bool hasDropArea(int index) const
    {
        return index >= 0 && index < static_cast<int>(mDropping.getDropAreas().size());
    }
    /// The orchard's produce over the classes that yield something (1 to 3).
    int getProduceTotal() const;
    void setVisible(bool visible);

    void update(float dt) override;
    const OBB* getOcclusionBox() override { return mpBox.get(); }
    /// The blossoms' batch was built anew: their growth drives its material.
    void onBlossomMaterial(const Ogre::MaterialPtr& material) override;
    /// The fruit's batch was built anew: their growth drives its material.
    void onFruitMaterial(const Ogre::MaterialPtr& material) override;

    int getStage() const { return mStage; }
    int getState() const { return mState; }
    Orchard& getOwner() const { return mOwner; }
    Ogre::SceneNode* getParentNode() const { return mpParentNode; }
    Ogre::SceneNode* getTreeNode() const { return mpTreeNode; }
    Ogre::Entity* getTreeEntity() const { return mpTreeEnt; }
    const Ogre::MaterialPtr& getFruitMaterial() const { return mFruitMaterial; }
    const Ogre::MaterialPtr& getBlossomMaterial() const { return mBlossomMaterial; }
    /// One per tag point, in the tag points' order; each carries its model.
    const std::vector<MovableModel*>& getFruitModels() const { return mFruitModels; }
    const std::vector<MovableModel*>& getBlossomModels() const { return mBlossomModels; }
    OrchardTreeStaticGeom& getStaticGeom() const { return *mpStaticGeom; }
    EffectInstanciator* getEffects() const { return mpEffects.get(); }
    TagPoints& getFruitTagPoints() { return mFruitTagPoints; }
    TagPoints& getBlossomTagPoints() { return mBlossomTagPoints; }
    GrowthPhase& getGrowthPhase() { return mGrowthPhase; }
    GrowthPhase& getFruitGrowthPhase() { return mFruitGrowthPhase; }
    DroppingPhase& getDroppingPhase() { return mDropping; }
    OverGrowing& getOverGrowing() { return mOverGrowing; }
    const Ogre::Vector3& getPosition() const { return mPosition; }

private:
    /** A model of the entity on a node of its own below the tag models'
        node, carried by the tag point of that name; added to the list and
        the tag points. */
    void hangModel(Ogre::Entity* entity, const std::string& point, bool turned, std::vector<MovableModel*>& models,
                   TagPoints& tagPoints);
    void destroyTagModels(std::vector<MovableModel*>& models, TagPoints& tagPoints);
    /// Every carried model takes its tag point's place in the world now.
    void syncTagModels();

    Orchard& mOwner;
    Ogre::SceneNode* mpParentNode;         ///< the orchard's content node
    Ogre::SceneNode* mpTreeNode = nullptr; ///< own node, turned half round; a child of the parent while visuals exist
    int mStage = 1;                        ///< 1 to 5; saved as "treeStage"
    int mState = TS_BLOSSOMING;            ///< saved without a key
    GrowthPhase mGrowthPhase;              ///< blossoms; saved as "growthPhase"
    GrowthPhase mFruitGrowthPhase;         ///< fruit; saved as "fruitGrowthPhase"
    DroppingPhase mDropping;               ///< saved as "droppingPhase"
    OverGrowing mOverGrowing;              ///< saved as "overGrowing"
    Ogre::Vector3 mPosition = Ogre::Vector3::ZERO; ///< where the tree stands, for occlusion
    std::unique_ptr<OBB> mpBox;                    ///< the tree model's box, while visuals exist
    Ogre::Entity* mpTreeEnt = nullptr;             ///< null while no visuals exist
    Ogre::Entity* mpShadowEnt = nullptr;
    Ogre::AnimationState* mpWind = nullptr;        ///< the tree's "wind"
    std::unique_ptr<AttachmentSet> mpAttachments;  ///< the tree model's tag points
    std::unique_ptr<EffectInstanciator> mpEffects; ///< the piles' glow; null without an effect manager
    std::unique_ptr<ScaleFader> mpScaleFader;
    TagPoints mFruitTagPoints;
    TagPoints mBlossomTagPoints;
    /** Holds the blossom and fruit models in world space: a child of the
        scene's root at the origin, out of the scene while the tree is hidden. */
    Ogre::SceneNode* mpTagModelsNode = nullptr;
    std::vector<MovableModel*> mFruitModels;             ///< owned, one per tag point
    std::vector<MovableModel*> mBlossomModels;           ///< owned, one per tag point
    Ogre::MaterialPtr mFruitMaterial;                    ///< the tree entity's name + "_fruMatCl"
    Ogre::MaterialPtr mBlossomMaterial;                  ///< the tree entity's name + "_bloMatCl"
    std::unique_ptr<OrchardTreeStaticGeom> mpStaticGeom; ///< the shown blossoms or fruit, batched
};

} // namespace Game
