#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Entity;
class SceneNode;
}

namespace Game
{
struct SavedPatchSlot;
class ContentTypeInfo;
class EffectHandle;
class FadableMaterial;
class Model;
class Patch;

/** One quarter of a vegetable patch: the plants a worker sets into it, from
    the seedling to the grown vegetable he picks, with their shadows and
    leaves; the bed shown while the patch is built; the watered bed shown
    while it is watered; and its weeds. The plant places come from the
    layout model "vegetables_big.model" or "vegetables_small.model", whose
    root holds one child node per plant.

    Each plant goes from empty to planted (its seedling is shown), to grown
    (a quality class was dealt to it at the summer start; its vegetable is
    shown), to picked; a spring start resets the slot. Owned by its patch,
    which drives it through its jobs. Main thread only. */
class PatchSlot
{
public:
    /// Per plant.
    enum PlantState
    {
        PS_EMPTY = 0,
        PS_PLANTED = 1,
        PS_GROWN = 3,
        PS_PICKED = 4,
    };

    /// Weeds of a slot, shown five per weed level.
    static constexpr int kWeedCount = 25;
    static constexpr int kWeedsPerLevel = 5;
    static constexpr int kMaxWeedLevel = 5;

    PatchSlot();
    ~PatchSlot();
    PatchSlot(const PatchSlot&) = delete;
    PatchSlot& operator=(const PatchSlot&) = delete;

    // Set-up and queries
    void setNode(Ogre::SceneNode* node) { mpNode = node; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    void setIndex(int index) { mIndex = index; }
    int getIndex() const { return mIndex; }
    void setOwner(Patch* patch) { mpOwner = patch; }
    /// The plant layout, or null before the set-up.
    Model* getSlotModel() const { return mpSlotModel.get(); }
    /** Makes the plants of the vegetable on the layout's places, all hidden;
        any earlier plants go first. */
    void setup(const ContentTypeInfo* vegetable, bool big, bool leaves, int variations);
    /// The saved flags and numbers into the record.
    void saveTo(SavedPatchSlot& saved) const;
    /// A checked record's flags and numbers, before the look is restored.
    void restoreFrom(const SavedPatchSlot& saved);
    /// Rebuilds the weeds and the look that the saved flags call for.
    void restoreLook();
    /// Deals classes from the front of the list to random planted plants (the list shrinks).
    void takeClasses(std::vector<int>& classes);
    /// Some plant is planted with a class other than 0, or some plant is grown.
    bool hasHarvest() const;
    int getPlantCount() const { return static_cast<int>(mPlantStates.size()); }
    int getPlantClass(int plant) const;
    int getPlantState(int plant) const;
    bool isGrown(int plant) const;
    /// The plant's place in the world, on the ground plane (x, z).
    Ogre::Vector2 getPlantPosition(int plant) const;
    void markPlanted(int plant);
    void markPicked(int plant);
    void markHarvested() { mHarvested = true; }
    void markBuilt() { mSlotBuilt = true; }
    /// Spring: nothing grows any more, the plants go.
    void reset();
    void setGrowth(float growth);

    // Bed and watering
    void createBed();
    void setBedProgress(float progress);
    void finishBed();
    void removeBed();
    void startWatering();
    void setWateringProgress(float progress);
    void finishWatering();
    void clearWatering();
    bool hasBed() const { return mpSlotBed != nullptr; }
    bool hasWateredBed() const { return mpWateredBed != nullptr; }

    // Plants on the workers' animation events
    void showSeed(int plant, bool atOnce);
    void preparePick(int plant, bool quiet);
    /// A copy of the shown vegetable's entity for the picker's hand, and its orientation.
    Ogre::Entity* cloneVegetable(int plant, Ogre::Quaternion& orientation) const;
    void pickVegetable(int plant);
    void showGrownVegetable(int plant);

    // Weeds
    /// The level becomes the whole part of 5 x the clamped value; true when it changed.
    bool setWeedLevel(float value);
    bool setWeedProgress(float progress) { return setWeedLevel(1.0f - progress); }
    int getWeedLevel() const { return mWeedLevel; }
    const std::vector<Model*>& getWeeds() const { return mWeeds; }
    void hideLeaves();

    // What the batches take
    bool isBig() const { return mBig; }
    bool hasLeaves() const { return mLeaves; }
    Model* getSeedModel(int plant) const { return mSeedModels[plant]; }
    Model* getSeedShadow(int plant) const { return mSeedShadows[plant]; }
    Model* getShownVegetable(int plant) const { return mShownVegetables[plant]; }
    Model* getVegetableShadow(int plant) const { return mVegetableShadows[plant]; }
    Model* getShownFirstLeaves(int plant) const { return mShownFirstLeaves[plant]; }
    Model* getShownSecondLeaves(int plant) const { return mShownSecondLeaves[plant]; }
    bool hasEffect(int plant) const { return mVegetableEffects[plant] != nullptr; }

    // The saved flags
    bool isPlanting() const { return mPlanting; }
    bool isVegGrown() const { return mVegGrown; }
    bool isVegGrowing() const { return mVegGrowing; }
    bool isHarvested() const { return mHarvested; }
    bool isSlotBuilt() const { return mSlotBuilt; }
    float getGrowth() const { return mGrowth; }
    float getYieldLevel() const { return mYieldLevel; }
    bool hasModels() const { return mModelsCreated; }

private:
    /// A hidden entity on a new node below the parent, wrapped as a model that owns both.
    static Model* wrap(Ogre::SceneNode* parent, Ogre::Entity* entity);
    /// The plants' models are deleted and the layout with them.
    void destroyModels();
    /// Every vegetable, bad vegetable, shadow and leaves hidden; not grown, not harvested.
    void resetVegetables();
    void hideSeedlings();
    void applyGrowth();
    void checkPlant(int plant) const;
    void destroyEffect(int plant);
    /// The bed entity of the slot's quarter with its own fading material, on the patch node.
    Ogre::Entity* createBedEntity(std::unique_ptr<FadableMaterial>& material);
    void destroyBedEntity(Ogre::Entity*& entity, std::unique_ptr<FadableMaterial>& material);

    bool mModelsCreated = false;                  ///< the plant models exist
    Ogre::SceneNode* mpNode = nullptr;            ///< child of the patch node, turned by index x 90 degrees; owned
    int mIndex = -1;                              ///< 0 to 3
    Ogre::Entity* mpSlotBed = nullptr;            ///< shown while the patch is built
    std::unique_ptr<FadableMaterial> mpSlotBedAlphaObject;     ///< the bed's opacity
    Ogre::Entity* mpWateredBed = nullptr;         ///< shown while the slot is watered
    std::unique_ptr<FadableMaterial> mpWateredBedAlphaObject;  ///< the watered bed's opacity
    bool mBig = true;                             ///< one plant per node "slot" + n
    bool mLeaves = true;                          ///< the vegetable grows leaves
    std::vector<Model*> mVegetableModels;         ///< per plant; owned
    std::vector<Model*> mBadVegetableModels;      ///< per plant, class 1; owned
    std::vector<Model*> mFirstLeaves;             ///< per plant; owned
    std::vector<Model*> mSecondLeaves;            ///< per plant; owned
    std::vector<Model*> mBadFirstLeaves;          ///< per plant, class 1; owned
    std::vector<Model*> mBadSecondLeaves;         ///< per plant, class 1; owned
    std::vector<Model*> mVegetableShadows;        ///< per plant; owned
    std::vector<Model*> mShownVegetables;         ///< per plant, the current look; not owned
    std::vector<Model*> mShownFirstLeaves;        ///< per plant; not owned
    std::vector<Model*> mShownSecondLeaves;       ///< per plant; not owned
    bool mVegGrowing = false;                     ///< loaded with plants still growing
    float mGrowth = 0.3f;                         ///< scale of the plant nodes
    std::vector<Model*> mSeedModels;              ///< per plant, the seedling; owned
    std::vector<Model*> mSeedShadows;             ///< per plant; owned
    std::vector<int> mPlantStates;                ///< per plant, a PlantState
    std::vector<int> mVegetableYieldType;         ///< per plant, its quality class 0 to 3
    std::vector<EffectHandle*> mVegetableEffects; ///< per plant, its big-yield effect or null; owned
    bool mPlanting = false;                       ///< seedlings are in the ground
    bool mVegGrown = false;                       ///< the plants have grown
    bool mHarvested = false;                      ///< the picking job finished
    bool mSlotBuilt = false;                      ///< the bed is finished
    int mWeedLevel = 0;                           ///< 0 to 5
    std::vector<Model*> mWeeds;                   ///< 25, made by restoreLook; owned
    std::unique_ptr<Model> mpSlotModel;           ///< the plant layout
    float mYieldLevel = 0.0f;                     ///< saved, not used otherwise
    Patch* mpOwner = nullptr;                     ///< the patch
};

} // namespace Game
