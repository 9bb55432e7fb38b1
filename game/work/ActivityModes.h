#pragma once

#include "game/work/WorkerState.h"

#include <OgreQuaternion.h>

#include <string>
#include <vector>

namespace Ogre
{
class Entity;
}

namespace Game
{
class Activity;
class Character;
class Worker;

// What the modes ask of the contents that bind them. The contents live above
// the workers, so each mode reads its owner through one of these small faces,
// which the owner implements and hands to the mode when the activity starts.

/// The stones of wild land, as the rock-picking mode lifts and carries them.
class StoneSource
{
public:
    /// The stone lying at the index leaves the ground.
    virtual void liftStone(int index) = 0;
    /// A new copy of the stone's entity (the caller owns it) and the stone's orientation.
    virtual Ogre::Entity* cloneStone(int index, Ogre::Quaternion& orientation) = 0;

protected:
    ~StoneSource() = default;
};

/// The slots of a vegetable patch, as the planting mode sets and picks their plants.
class PlantSlots
{
public:
    virtual void showSeed(int slot, int plant) = 0;
    virtual void preparePick(int slot, int plant) = 0;
    /// A new copy of the vegetable's entity (the caller owns it) and the vegetable model's orientation.
    virtual Ogre::Entity* cloneVegetable(int slot, int plant, Ogre::Quaternion& orientation) = 0;
    virtual void pickVegetable(int slot, int plant) = 0;

protected:
    ~PlantSlots() = default;
};

/// A coop's count of the egg-taking activities started since its care job was prepared.
class EggActivitySource
{
public:
    /// Started "coop_eggs_ok" and "coop_eggs_end" activities; the starting one is counted already.
    virtual int getEggActivitiesStarted() const = 0;

protected:
    ~EggActivitySource() = default;
};

/// An orchard, as the tree-planting and fruit modes read and plant it.
class OrchardWork
{
public:
    /// A new entity of the orchard's tree kind at the first stage; the caller owns it.
    virtual Ogre::Entity* createSeedlingEntity() = 0;
    /// The orchard's own seedling goes into the pit, and the orchard counts as planted.
    virtual void plantOwnSeedling() = 0;
    /// The material of the orchard's fruit.
    virtual std::string getFruitMaterialName() const = 0;

protected:
    ~OrchardWork() = default;
};

/** Field work done while walking along a row, and the walk of rock picking:
    every step of the activity's animation that has a walk distance moves the
    figure that far along its facing, at the speed fitted to the animation, so
    that the feet match the ground. What a step leaves unwalked when the next
    step starts or the activity ends is covered in one jump, so every row is
    walked to its end. */
class WalkActivityMode : public WorkerStateMode
{
public:
    void onDeactivate(WorkerState* next) override;
    void onNotify(const AnimationStep& step) override;
    void update(float dt) override;
    bool isWalking() const { return mWalking; }
    float getDistanceLeft() const { return mDistanceLeft; }

private:
    void finishWalk();
    void moveBy(float distance);
    bool mWalking = false;      ///< a walking step plays
    float mDistanceLeft = 0.0f; ///< of that step, in units
    FaceHint mGround;           ///< where the walk last found the ground
};

/** Rock picking: walks like the field work and, at the pick, lifts the stone
    off the ground and carries a copy of it in the left hand out of the
    activity. */
class RockPickingActivityMode : public WalkActivityMode
{
public:
    void onAnimEvent(const std::string& name, const std::string& argument) override;
    void setWild(StoneSource* wild) { mpWild = wild; }
    StoneSource* getWild() const { return mpWild; }

private:
    StoneSource* mpWild = nullptr; ///< bound by the wild land; not owned
};

/** Planting and picking on a vegetable patch: a seedling in the left hand
    that goes into the ground, or the picked vegetable taken into the hand. */
class PatchPlantingActivityMode : public WorkerStateMode
{
public:
    void onAnimEvent(const std::string& name, const std::string& argument) override;
    void setPatch(PlantSlots* patch) { mpPatch = patch; }
    PlantSlots* getPatch() const { return mpPatch; }

private:
    PlantSlots* mpPatch = nullptr; ///< bound by the patch when the activity starts; not owned
};

/** Taking eggs in a coop: a small basket in the left hand that fills as the
    eggs are put in, an egg in the right hand between pick and put. */
class EggsActivityMode : public WorkerStateMode
{
public:
    /// The count of started egg activities from which the basket shows eggs.
    static constexpr int kFullBasketCount = 2;
    void onActivate(WorkerState* previous) override;
    void onAnimEvent(const std::string& name, const std::string& argument) override;
    void setCoop(const EggActivitySource* coop) { mpCoop = coop; }
    const EggActivitySource* getCoop() const { return mpCoop; }

private:
    const EggActivitySource* mpCoop = nullptr; ///< bound by the coop when the activity starts; not owned
};

/// Fishing: the rod is put away when the activity state ends.
class FishingActivityMode : public WorkerStateMode
{
public:
    void onActivate(WorkerState* previous) override;
};

/** Planting a tree: a seedling of the orchard's kind goes to the left hand
    and, at the planting, into the orchard, which then shows its own. The
    mode owns the seedling it made; a new activation replaces it. */
class TreePlantingActivityMode : public WorkerStateMode
{
public:
    /// The seedling is held at a fifth of its size.
    static constexpr float kSeedlingScale = 0.2f;
    ~TreePlantingActivityMode() override;
    void onActivate(WorkerState* previous) override;
    void onAnimEvent(const std::string& name, const std::string& argument) override;
    void setOrchard(OrchardWork* orchard) { mpOrchard = orchard; }
    OrchardWork* getOrchard() const { return mpOrchard; }
    Ogre::Entity* getSeedling() const { return mpSeedling; }

private:
    /// Takes the seedling out of the hand when it is there, and destroys it.
    void destroySeedling();
    Ogre::Entity* mpSeedling = nullptr; ///< owned, or null
    std::string mSeedlingName;          ///< its name, to see whether it still stands
    OrchardWork* mpOrchard = nullptr;   ///< bound by the orchard; not owned
};

/** Picking fruit: the basket shows the orchard's fruit, each pick puts a
    fruit in the left hand and each put takes it out again. */
class FruitActivityMode : public WorkerStateMode
{
public:
    void onActivate(WorkerState* previous) override;
    void onAnimEvent(const std::string& name, const std::string& argument) override;
    void setOrchard(OrchardWork* orchard) { mpOrchard = orchard; }
    OrchardWork* getOrchard() const { return mpOrchard; }
    const std::string& getLastEvent() const { return mLastEvent; }

private:
    Ogre::Entity* makeFruit() const;
    std::string mLastEvent;           ///< the argument of the last "work" event
    OrchardWork* mpOrchard = nullptr; ///< bound by the orchard; not owned
};

/** The mode an activity of the named type is played with, owned by the
    caller, or null. Modes go by the start of the name: "coop_eggs" eggs,
    "field" walking along a row, "rock_pick_big" rock picking, "fishing"
    fishing, "patch_pick" and "patch_sow" patch planting, "orchard_pick"
    fruit, "orchard_build_plant" tree planting. */
WorkerStateMode* createActivityMode(const std::string& activityTypeName);

/// The activity of the mode's state: that of an activity state or an in-transition, else null.
Activity* getModeActivity(const WorkerStateMode& mode);

/// The mode of the worker's current state, or null.
WorkerStateMode* getCurrentMode(const Worker* worker);

/// Every tool the modes put into a hand, by the name the job factory makes it from.
const std::vector<std::string>& getActivityModeTools();

} // namespace Game
