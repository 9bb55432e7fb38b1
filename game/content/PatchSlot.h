#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <map>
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
class PlacedMeshSet;
class StaticGeometryBuilder;

/** One quarter of a vegetable patch: the plants a worker sets into it, from
    the seedling to the grown vegetable he picks, with their shadows and
    leaves; the bed shown while the patch is built; the watered bed shown
    while it is watered; and its weeds. The plant places come from the
    layout model "vegetables_big.model" or "vegetables_small.model", whose
    root holds one child node per plant.

    A plant's looks (its variants and its turn) are drawn when the slot is
    set up, but the models of a look are made only when the plant first
    shows it: the seedling when it is set, the vegetable of its class with
    its shadow and leaves when it grows. The seedlings go when summer comes.
    A farm of many patches would otherwise carry every look of every plant
    all year. A weed keeps only what it is: its look, drawn when the slot's
    look is first restored, and its place and turn, drawn each time it is
    shown. The patch batches the shown weeds with entities of their looks
    that live only while the batch is built; on a renderer without batches
    the shown weeds stand in one set of placed meshes on the slot's node,
    which draws each as an entity of its look on a node of its own would,
    for a small share of what those entities and nodes would hold.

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

    /// One weed of the slot: its look, and while shown where it stands on the slot's node.
    struct Weed
    {
        int look = 0;                                              ///< the variant of the weed's mesh
        bool shown = false;                                        ///< it stands in the slot
        Ogre::Vector3 position = Ogre::Vector3::ZERO;              ///< on the slot's node
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY; ///< on the slot's node
    };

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
    /** Lays the vegetable's plants out on the layout's places and draws
        their looks; nothing is shown, and no model made. Any earlier plants
        go first. */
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
    /// 25 once the look is restored.
    const std::vector<Weed>& getWeeds() const { return mWeeds; }
    /** Adds the shown weeds to the batch where they stand, each as the
        entity of its look in the list, made there when the list has none;
        the caller destroys the list's entities once the batch is built. */
    void addWeedsTo(StaticGeometryBuilder& batch, std::map<int, Ogre::Entity*>& lookEntities) const;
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
    /// The plants are laid out.
    bool hasModels() const { return mModelsCreated; }
    /// The models the plant's looks have now: seedling, vegetables, shadows and leaves.
    int countPlantModels(int plant) const;

private:
    /// What a plant was drawn to look like at the set-up; 0 is a vegetable's plain look.
    struct PlantLooks
    {
        int vegetable = 0;    ///< the variant of the vegetable
        int badVegetable = 0; ///< the variant of the bad vegetable
        int leaves = 0;       ///< the variant of the leaves
        int badLeaves = 0;    ///< the variant of the bad leaves
    };

    /// A hidden entity on a new node below the parent, wrapped as a model that owns both.
    static Model* wrap(Ogre::SceneNode* parent, Ogre::Entity* entity);
    /// The plants' models are deleted and the layout with them.
    void destroyModels();
    /** Without batches the shown weeds stand in the slot's set of placed
        meshes, drawn as an entity of their look on a node of their own
        would draw them; the set goes with the last of them. */
    void standWeeds();
    void removeStandingWeeds();
    /// The seedling and its shadow of the plant, hidden, unless it has them.
    void makeSeedling(int plant);
    /// The seedlings go, unless a fade of the patch may still hold a shadow of theirs.
    void dropSeedlings();
    /// The vegetable of the plant's look, its shadow and leaves, hidden, unless it has them.
    void makeVegetable(int plant, bool bad);
    /// Every vegetable, bad vegetable, shadow and leaves hidden; not grown, not harvested.
    void resetVegetables();
    void hideSeedlings();
    void applyGrowth();
    void checkPlant(int plant) const;
    void destroyEffect(int plant);
    /// The bed entity of the slot's quarter with its own fading material, on the patch node.
    Ogre::Entity* createBedEntity(std::unique_ptr<FadableMaterial>& material);
    void destroyBedEntity(Ogre::Entity*& entity, std::unique_ptr<FadableMaterial>& material);

    bool mModelsCreated = false;       ///< the plants are laid out
    Ogre::SceneNode* mpNode = nullptr; ///< child of the patch node, turned by index x 90 degrees; owned
    int mIndex = -1;                   ///< 0 to 3
    Ogre::Entity* mpSlotBed = nullptr; ///< shown while the patch is built
    std::unique_ptr<FadableMaterial> mpSlotBedAlphaObject;    ///< the bed's opacity
    Ogre::Entity* mpWateredBed = nullptr;                     ///< shown while the slot is watered
    std::unique_ptr<FadableMaterial> mpWateredBedAlphaObject; ///< the watered bed's opacity
    bool mBig = true;                                         ///< one plant per node "slot" + n
    bool mLeaves = true;                                      ///< the vegetable grows leaves
    std::string mCropName;                                    ///< the vegetable's name in its meshes' names
    std::string mCropMaterial;                                ///< the material the vegetable's looks wear
    std::vector<PlantLooks> mPlantLooks;                      ///< per plant, drawn at the set-up
    std::vector<Ogre::SceneNode*> mPlantNodes;                ///< per plant, its place; owned by the layout
    std::vector<Model*> mVegetableModels;                     ///< per plant, or null until shown; owned
    std::vector<Model*> mBadVegetableModels;                  ///< per plant, class 1, or null until shown; owned
    std::vector<Model*> mFirstLeaves;                         ///< per plant, or null until shown; owned
    std::vector<Model*> mSecondLeaves;                        ///< per plant, or null until shown; owned
    std::vector<Model*> mBadFirstLeaves;                      ///< per plant, class 1, or null until shown; owned
    std::vector<Model*> mBadSecondLeaves;                     ///< per plant, class 1, or null until shown; owned
    std::vector<Model*> mVegetableShadows;                    ///< per plant, or null until shown; owned
    std::vector<Model*> mShownVegetables;                     ///< per plant, the current look or null; not owned
    std::vector<Model*> mShownFirstLeaves;                    ///< per plant, or null; not owned
    std::vector<Model*> mShownSecondLeaves;                   ///< per plant, or null; not owned
    bool mVegGrowing = false;                                 ///< loaded with plants still growing
    float mGrowth = 0.3f;                                     ///< scale of the plant nodes
    std::vector<Model*> mSeedModels;                          ///< per plant, the seedling, or null while not set; owned
    std::vector<Model*> mSeedShadows;                         ///< per plant, or null while not set; owned
    std::vector<int> mPlantStates;                            ///< per plant, a PlantState
    std::vector<int> mVegetableYieldType;                     ///< per plant, its quality class 0 to 3
    std::vector<EffectHandle*> mVegetableEffects;             ///< per plant, its big-yield effect or null; owned
    bool mPlanting = false;                                   ///< seedlings are in the ground
    bool mVegGrown = false;                                   ///< the plants have grown
    bool mHarvested = false;                                  ///< the picking job finished
    bool mSlotBuilt = false;                                  ///< the bed is finished
    int mWeedLevel = 0;                                       ///< 0 to 5
    std::vector<Weed> mWeeds;                                 ///< 25, their looks drawn by restoreLook
    std::unique_ptr<PlacedMeshSet> mpStandingWeeds;           ///< without batches, the shown weeds on the slot's node
    std::unique_ptr<Model> mpSlotModel;                       ///< the plant layout
    float mYieldLevel = 0.0f;                                 ///< saved, not used otherwise
    Patch* mpOwner = nullptr;                                 ///< the patch
};

} // namespace Game
