#pragma once

#include "game/content/TileContent.h"
#include "game/present/AlphaFader.h"
#include "game/work/ActivityModes.h"

#include <array>
#include <memory>
#include <set>

namespace Game
{
class EffectInstanciator;
class InstancedGeometryBuilder;
class Patch;
class PatchSlot;
class StaticGeometryBuilder;
class VegetableTypeInfo;

/** Batches the plants of a patch's four slots into instanced geometry: the
    seedlings in spring, the grown vegetables, their first and second leaves
    and the shadows in summer. Rebuilt from the models visible at that
    moment; the fader's fade-ins ending and fade-outs starting rebuild it
    too. Owned by its patch. Main thread only. */
class VegetableInstancing : public AlphaFader::Listener
{
public:
    enum Batch
    {
        VB_PLANTS = 0,
        VB_FIRST_LEAVES = 1,
        VB_SECOND_LEAVES = 2,
        VB_SHADOWS = 3,
        VB_COUNT = 4,
    };

    explicit VegetableInstancing(Patch& patch);
    ~VegetableInstancing();
    VegetableInstancing(const VegetableInstancing&) = delete;
    VegetableInstancing& operator=(const VegetableInstancing&) = delete;

    void onFadeInFinished(Ogre::Entity* entity) override;
    void onFadeOutFinished(Ogre::Entity* entity) override { (void)entity; }
    void onFadeOutStarted(Ogre::Entity* entity) override;

    /// The season the batches are made for: 0 spring (seedlings), 1 summer (vegetables).
    void setMode(int season) { mMode = season; }
    int getMode() const { return mMode; }
    void rebuild();
    /// Gives every batched model back to the scene and empties the batches.
    void clear();
    void setVisible(bool visible);
    InstancedGeometryBuilder& getBatch(Batch batch) const { return *mBatches[batch]; }

private:
    /// Gives the batch's models back to the scene and empties it.
    void release(Batch batch);

    Patch& mPatch;                                                            ///< the owner
    int mMode = 0;                                                            ///< season index
    std::array<std::unique_ptr<InstancedGeometryBuilder>, VB_COUNT> mBatches; ///< owned
};

/** A vegetable patch on one tile, in four quarter-tile slots. Workers build
    its beds, sow the vegetable the player chose in spring, water it, pick
    the grown vegetables in summer, plough the patch to restore its fitness
    and pull its weeds.

    States: under construction (the beds fade in slot by slot), built and
    bare, sowing, watering, growing, picking, ploughing; weedy besides,
    until it is weeded. The season starts move it on: the summer start deals
    the quality classes out to the slots and posts the picking, weeding or
    ploughing; the spring start clears everything for a new choice.

    Owned by its plan; owns its slots, batches, fader and effects. Main
    thread only. */
class Patch : public TileContent, public PlantSlots
{
public:
    static constexpr int kSlotCount = 4;
    /// Plants in one slot of a big vegetable and of a small one, as the slot layouts place them.
    static constexpr int kBigPlantsPerSlot = 4;
    static constexpr int kSmallPlantsPerSlot = 6;

    Patch();
    ~Patch() override;

    // What the workplace reports
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onActivityProgress(Activity* activity) override;
    void onActivityStarted(Activity* activity, Worker* worker) override;
    void onActivityFinished(Activity* activity) override;
    void onJobCancelled(Job* job) override;

    // What the planting mode of a sowing or picking worker does to the slots
    void showSeed(int slot, int plant) override;
    void preparePick(int slot, int plant) override;
    /// A copy of the shown vegetable, or null when the plant shows none.
    Ogre::Entity* cloneVegetable(int slot, int plant, Ogre::Quaternion& orientation) override;
    void pickVegetable(int slot, int plant) override;

    // The content
    TileContentType getType() const override { return TC_PATCH; }
    void build(bool restored) override;
    void applyProperties() override;
    void onSeasonStarted(const SeasonInfo& season) override;
    void onVisibilityChanged(bool visible) override;
    bool acceptsProperties() const override;
    bool needsPropertiesChoice() const override;
    void placeWorkplaceIcons() override;
    void updateWorkProgress(Job* job) override;
    Job* createFollowUpJob(Job* job) override;

    // What the job factory reads
    bool isBigVegetable() const override;
    bool isWeedy() const override { return mWeedy; }
    Ogre::SceneNode* getSlotModelNode(int slot) const override;
    Ogre::SceneNode* getSlotNode(int slot) const override;
    int getSlotPlantCount(int slot) const override;
    bool isSlotPlantGrown(int slot, int plant) const override;
    Ogre::Vector2 getSlotPlantPosition(int slot, int plant) const override;

    // Its own
    bool hasLeaves() const;
    void makeWeedy();
    void showGround();
    void showWatered();
    /// Batches the shown weeds of the four slots anew; without batches they stand on their own.
    void rebuildWeeds();
    PatchSlot& getSlot(int slot) const;
    int getFitnessToRestore() const { return mFitnessToRestore; }
    AlphaFader& getFader() const { return *mpFader; }
    VegetableInstancing& getVegetableInstancing() const { return *mpVegetableInstancing; }
    EffectInstanciator& getEffects() const { return *mpEffects; }
    StaticGeometryBuilder& getWeedBatch() const { return *mpWeedBatch; }
    bool hasSticks() const { return mpSticksEntity != nullptr; }
    bool hasGround() const { return mpGroundEntity != nullptr; }
    /// The watered look is on the patch.
    bool showsWatered() const;

protected:
    SavedContent* makeSavedKind(SavedRecordSet& records) const override;
    void takeSavedKind(const SavedContent& saved) override;

private:
    const VegetableTypeInfo& vegetableInfo() const;
    /// The slot of a patch activity's tag: the slot itself, or slot x 100 + plant.
    static int slotOfTag(int tag, bool perPlant);
    /// The patch has the slot and the slot the plant.
    bool hasSlotPlant(int slot, int plant) const;
    /// Rolls the dice for weeds and posts the weeding when the patch is weedy.
    void growWeeds(int season);
    /// Installs a new job of the work type on the plan's workplace.
    void postJob(WorkType workType);
    void firePoints(const Job* job) const;
    Ogre::Vector3 groundBelow(const Activity* activity) const;

    Ogre::Entity* mpSticksEntity = nullptr;                     ///< construction sticks, while not built
    Ogre::Entity* mpGroundEntity = nullptr;                     ///< the built patch's ground
    Ogre::Entity* mpWateredEntity = nullptr;                    ///< the watered look, made on first use
    std::unique_ptr<VegetableInstancing> mpVegetableInstancing; ///< the plant batches
    std::unique_ptr<EffectInstanciator> mpEffects;              ///< the slots' big-yield effects
    std::unique_ptr<StaticGeometryBuilder> mpWeedBatch;         ///< the visible weeds of the four slots
    std::unique_ptr<AlphaFader> mpFader;                        ///< fades the seedling and vegetable shadows
    int mFitnessToRestore = 0;                                  ///< what the next ploughing restores; not saved
    std::array<PatchSlot*, kSlotCount> mpSlots;                 ///< owned
    bool mWeedy = false;                                        ///< weeds grow on the patch
    std::set<int> mSeedPaidTags;                                ///< places paid for in the running planting job
};

} // namespace Game
