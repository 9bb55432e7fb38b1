/*
 * Gives a worker's activity its visible side: tools and goods in the hands, the walk along a row,
 * and changes to the stones, plants, seedling or basket worked on. createActivityMode() picks a
 * mode by the type's name; hooks that need the figure or the activity look them up through the
 * mode's state each time and cope with a missing one. Animation events named "work" drive the
 * hands, their argument telling what happens. A hand holds one tool at a time, so putInHand()
 * destroys the old one before it attaches the new.
 */
#include "game/work/ActivityModes.h"

#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/present/AnimationBlock.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/Worker.h"
#include "qor/QorLog.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace Game
{

namespace
{

/// Only marks of this event drive the modes; their argument names what happens.
const char* const kModeWorkEvent = "work";
/// The activity tags of stones and patch plants keep the index below this.
const int kModeTagFactor = 100;
/// The fruit's look is set on this sub-entity of the carried basket.
const unsigned kBasketFruitSubEntity = 1;

const char* const kSeedlingTool = "seedling";
const char* const kSmallBasketTool = "smallbasket";
const char* const kEggBasketTool = "smallbasket_eggs";
const char* const kEggTool = "egg";
const char* const kFruitTool = "apple";

// Null as soon as the state, its worker or the worker's figure is missing, so one check of the
// result covers all three.
Character* modeFigure(const WorkerStateMode& mode)
{
    WorkerState* state = mode.getState();
    Worker* worker = state ? state->getWorker() : nullptr;
    return worker ? worker->getCharacter() : nullptr;
}

/// The activity's job's work type, or -1 without a job.
int modeWorkType(const Activity* activity)
{
    const Job* job = activity ? activity->getOwner() : nullptr;
    return job ? job->getWorkType() : -1;
}

// A reference is returned, so the empty name for a missing activity or type has to be a static
// one.
const std::string& modeActivityTypeName(const Activity* activity)
{
    static const std::string sNone;
    return activity && activity->getInfo() ? activity->getInfo()->name : sNone;
}

/// Takes the hand's tool out and destroys it.
void dropFromHand(Character* chr, bool left)
{
    JobFactory::single().destroyToolEntity(chr->detachTool(left));
}

/// Puts the entity into the hand, after whatever the hand held went away.
void putInHand(Character* chr, Ogre::Entity* entity, bool left, const Ogre::Quaternion& orientation, float scale)
{
    // The old tool is destroyed, not just detached, so the entity passed in must not be the one
    // this hand already holds.
    dropFromHand(chr, left);
    chr->attachTool(entity, left ? Character::HT_LEFT : Character::HT_RIGHT, orientation, scale, Ogre::Vector3::ZERO);
}

/// A new tool of the job factory in the hand, upright and at full size.
void putToolInHand(Character* chr, const char* tool, bool left)
{
    putInHand(chr, JobFactory::single().createToolEntity(tool), left, Ogre::Quaternion::IDENTITY, 1.0f);
}

/// The orientation that shows a thing picked off the ground as it lay, from the figure's hand.
Ogre::Quaternion asItLay(const Character* chr, const Ogre::Quaternion& lying)
{
    // Taking out the figure's own rotation lets the thing keep its world orientation: a stone
    // lying at 30 degrees about the upright axis, taken by a figure turned to 90, is held at -60.
    return chr->getSceneNode()->getOrientation().Inverse() * lying;
}

/// The activity state keeps (or lets go of) its tools when it ends.
void keepToolsOnLeave(WorkerState* state, bool release)
{
    if (state && state->getType() == WS_ACTIVITY)
        static_cast<WorkerActivity*>(state)->setReleaseToolsOnLeave(release);
}

/// The entity still stands in the scene (a state may have destroyed it with the hand's tools).
bool entityStands(const Ogre::Entity* entity, const std::string& name, Ogre::SceneManager* scene)
{
    // Ogre's getEntity() throws for an unknown name, so hasEntity() comes first. Comparing the
    // pointers rules out another entity that bears the same name.
    return entity && scene && scene->hasEntity(name) && scene->getEntity(name) == entity;
}

bool nameBegins(const std::string& name, const char* prefix)
{
    return name.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

// Two state types carry an activity, and each cast relies on the type check before it; for other
// states the result is null.
Activity* getModeActivity(const WorkerStateMode& mode)
{
    const WorkerState* state = mode.getState();
    if (!state)
        return nullptr;
    if (state->getType() == WS_ACTIVITY)
        return static_cast<const WorkerActivity*>(state)->getActivity();
    if (state->getType() == WS_IN_TRANSITION)
        return static_cast<const ActivityInTransition*>(state)->getActivity();
    return nullptr;
}

WorkerStateMode* getCurrentMode(const Worker* worker)
{
    const WorkerState* state = worker ? worker->getCurrentState() : nullptr;
    return state ? state->getMode() : nullptr;
}

// Matches by prefix, so "coop_eggs_start" gets the eggs mode too. No prefix here begins another,
// so the order of the tests is free; a longer form of an existing prefix would have to stand
// before it. The mode is made with new and handed to the caller; null means that the type has
// none.
WorkerStateMode* createActivityMode(const std::string& activityTypeName)
{
    if (nameBegins(activityTypeName, "coop_eggs"))
        return new EggsActivityMode;
    if (nameBegins(activityTypeName, "field"))
        return new WalkActivityMode;
    if (nameBegins(activityTypeName, "rock_pick_big"))
        return new RockPickingActivityMode;
    if (nameBegins(activityTypeName, "fishing"))
        return new FishingActivityMode;
    if (nameBegins(activityTypeName, "patch_pick") || nameBegins(activityTypeName, "patch_sow"))
        return new PatchPlantingActivityMode;
    if (nameBegins(activityTypeName, "orchard_pick"))
        return new FruitActivityMode;
    if (nameBegins(activityTypeName, "orchard_build_plant"))
        return new TreePlantingActivityMode;
    return nullptr;
}

// Holds the tools this code asks the job factory for; a tool added to a mode belongs here too.
const std::vector<std::string>& getActivityModeTools()
{
    static const std::vector<std::string> sTools = {kSeedlingTool, kSmallBasketTool, kEggBasketTool, kEggTool,
                                                    kFruitTool};
    return sTools;
}

// Walking along a row

void WalkActivityMode::onNotify(const AnimationStep& step)
{
    // What the step before left unwalked is covered now, whatever comes next.
    if (mWalking)
        finishWalk();
    // fitTime serves as the distance of one cycle here: 1.5 over 4 cycles makes 6 units to walk. A
    // step with 0 stands still.
    const float distance = step.fitTime * static_cast<float>(step.cycleCount);
    mWalking = distance > 0.0f;
    mDistanceLeft = mWalking ? distance : 0.0f;
}

void WalkActivityMode::update(float dt)
{
    if (!mWalking)
        return;
    Character* chr = modeFigure(*this);
    if (!chr)
        return;
    // The last stretch is cut to what is left, so the walk does not overrun: speed 2 for 0.1 s
    // would give 0.2, but with 0.05 left the figure moves 0.05.
    const float distance = std::min(chr->getMoveSpeed() * dt, mDistanceLeft);
    moveBy(distance);
    mDistanceLeft -= distance;
    if (mDistanceLeft <= 0.0f)
    {
        mDistanceLeft = 0.0f;
        mWalking = false;
    }
}

void WalkActivityMode::onDeactivate(WorkerState* next)
{
    (void)next;
    // Leaving early still covers the rest, in one move.
    if (mWalking)
        finishWalk();
}

void WalkActivityMode::finishWalk()
{
    moveBy(mDistanceLeft);
    mDistanceLeft = 0.0f;
    mWalking = false;
}

void WalkActivityMode::moveBy(float distance)
{
    Character* chr = modeFigure(*this);
    if (!chr || distance <= 0.0f)
        return;
    // Flattened and normalised again so that a figure looking up or down still covers the full
    // distance on the ground. normalise() returns the old length; 0 means there is no ground
    // direction, and the figure stays.
    Ogre::Vector3 facing = chr->getDirection();
    facing.y = 0.0f;
    if (facing.normalise() <= 0.0f)
        return;
    Ogre::Vector3 next = chr->getSceneNode()->getPosition() + facing * distance;
    if (Terrain* terrain = Terrain::singlePtr())
        terrain->snapToTerrain(next, mGround);
    else
        next.y = 0.0f;
    chr->setPosition(next);
}

// Rock picking

void RockPickingActivityMode::onAnimEvent(const std::string& name, const std::string& argument)
{
    if (name != kModeWorkEvent || argument != "pick" || !mpWild)
        return;
    const Activity* activity = getModeActivity(*this);
    Character* chr = modeFigure(*this);
    if (!activity || !chr)
        return;
    // The tag's last two digits are the stone: 307 is stone 7.
    const int stone = activity->getTag() % kModeTagFactor;
    // The stone is lifted even when no copy can be made for the hand.
    mpWild->liftStone(stone);
    Ogre::Quaternion lying = Ogre::Quaternion::IDENTITY;
    Ogre::Entity* copy = mpWild->cloneStone(stone, lying);
    if (!copy)
        return;
    putInHand(chr, copy, true, asItLay(chr, lying), 1.0f);
    // The stone is carried out of the activity to where it is dropped.
    keepToolsOnLeave(getState(), false);
}

// Planting and picking on a patch

void PatchPlantingActivityMode::onAnimEvent(const std::string& name, const std::string& argument)
{
    if (name != kModeWorkEvent || !mpPatch)
        return;
    const Activity* activity = getModeActivity(*this);
    Character* chr = modeFigure(*this);
    if (!activity || !chr)
        return;
    // Tag 203 means slot 2, plant 3, so plant indices within a slot run from 0 to 99.
    const int slot = activity->getTag() / kModeTagFactor;
    const int plant = activity->getTag() % kModeTagFactor;
    switch (modeWorkType(activity))
    {
    case W_PLANT_PATCH:
        if (argument == "seedling")
            putToolInHand(chr, kSeedlingTool, true);
        else if (argument == "planted")
        {
            mpPatch->showSeed(slot, plant);
            dropFromHand(chr, true);
        }
        break;
    case W_HARVEST_PATCH:
        if (argument == "prepare")
            mpPatch->preparePick(slot, plant);
        else if (argument == "pick")
        {
            Ogre::Quaternion lying = Ogre::Quaternion::IDENTITY;
            // The copy is asked for before pickVegetable() is called, and the pick goes through
            // even when no copy comes back.
            if (Ogre::Entity* copy = mpPatch->cloneVegetable(slot, plant, lying))
                putInHand(chr, copy, true, asItLay(chr, lying), 1.0f);
            mpPatch->pickVegetable(slot, plant);
        }
        break;
    default:
        break;
    }
}

// Taking eggs

void EggsActivityMode::onActivate(WorkerState* previous)
{
    (void)previous;
    keepToolsOnLeave(getState(), true);
    const std::string& type = modeActivityTypeName(getModeActivity(*this));
    if (type == "coop_eggs_start" || type == "coop_feed")
        return;
    Character* chr = modeFigure(*this);
    if (!chr)
        return;
    // Enough started egg activities show the basket with eggs from the beginning; without a coop
    // it is the plain one.
    const bool full = mpCoop && mpCoop->getEggActivitiesStarted() >= kFullBasketCount;
    putToolInHand(chr, full ? kEggBasketTool : kSmallBasketTool, true);
}

void EggsActivityMode::onAnimEvent(const std::string& name, const std::string& argument)
{
    if (name != kModeWorkEvent)
        return;
    Character* chr = modeFigure(*this);
    if (!chr)
        return;
    if (argument == "pick")
        putToolInHand(chr, kEggTool, false);
    else if (argument == "put")
    {
        // The egg leaves the right hand, and the basket in the left is replaced by the one with
        // eggs.
        dropFromHand(chr, false);
        putToolInHand(chr, kEggBasketTool, true);
    }
}

// Fishing

void FishingActivityMode::onActivate(WorkerState* previous)
{
    (void)previous;
    keepToolsOnLeave(getState(), true);
}

// Planting a tree

TreePlantingActivityMode::~TreePlantingActivityMode()
{
    destroySeedling();
}

void TreePlantingActivityMode::destroySeedling()
{
    if (!mpSeedling)
        return;
    Ogre::SceneManager* scene = mpSeedling->_getManager();
    // Tools are let go of by the states too: the seedling may be gone already.
    if (entityStands(mpSeedling, mSeedlingName, scene))
    {
        Character* chr = modeFigure(*this);
        // Detached first, so that the figure is not left holding an entity that is destroyed
        // below. Another tool in the hand stays.
        if (chr && chr->getToolEntity(true) == mpSeedling)
            chr->detachTool(true);
        scene->destroyEntity(mpSeedling);
    }
    mpSeedling = nullptr;
    mSeedlingName.clear();
}

void TreePlantingActivityMode::onActivate(WorkerState* previous)
{
    (void)previous;
    // A mode kept for another activity holds the seedling of the one before.
    destroySeedling();
    if (!mpOrchard)
        return;
    mpSeedling = mpOrchard->createSeedlingEntity();
    if (mpSeedling)
        mSeedlingName = mpSeedling->getName();
}

void TreePlantingActivityMode::onAnimEvent(const std::string& name, const std::string& argument)
{
    if (name != kModeWorkEvent || modeWorkType(getModeActivity(*this)) != W_PLANT_ORCHARD)
        return;
    Character* chr = modeFigure(*this);
    if (!chr)
        return;
    // Without the last test a repeated mark would make putInHand() destroy the very seedling it is
    // about to attach.
    if (argument == "seedling" && mpSeedling && chr->getToolEntity(true) != mpSeedling)
        putInHand(chr, mpSeedling, true, Ogre::Quaternion::IDENTITY, kSeedlingScale);
    else if (argument == "planted")
    {
        if (mpOrchard)
            mpOrchard->plantOwnSeedling();
        // The seedling leaves the hand but is not destroyed here: mpSeedling keeps it until the
        // next activation or the end of the mode. Another tool in the hand is left alone.
        if (mpSeedling && chr->getToolEntity(true) == mpSeedling)
            chr->detachTool(true);
    }
}

// Picking fruit

void FruitActivityMode::onActivate(WorkerState* previous)
{
    (void)previous;
    Character* chr = modeFigure(*this);
    Ogre::Entity* basket = chr ? chr->getCarriedEntity() : nullptr;
    if (!basket)
    {
        QOR::logMessage(QOR::classChannel(typeid(*this)), "Character has no static tool.", QOR::LL_WARNING);
        return;
    }
    // A basket without a part for its contents keeps its look.
    if (mpOrchard && basket->getNumSubEntities() > kBasketFruitSubEntity)
        basket->getSubEntity(kBasketFruitSubEntity)->setMaterialName(mpOrchard->getFruitMaterialName());
}

Ogre::Entity* FruitActivityMode::makeFruit() const
{
    Ogre::Entity* fruit = JobFactory::single().createToolEntity(kFruitTool);
    // Set on the whole entity, so every part of the fruit gets the orchard's material; without an
    // orchard the tool keeps its own.
    if (mpOrchard)
        fruit->setMaterialName(mpOrchard->getFruitMaterialName());
    return fruit;
}

void FruitActivityMode::onAnimEvent(const std::string& name, const std::string& argument)
{
    if (name != kModeWorkEvent)
        return;
    Character* chr = modeFigure(*this);
    if (chr && argument == "pick")
        putInHand(chr, makeFruit(), true, Ogre::Quaternion::IDENTITY, 1.0f);
    else if (chr && argument == "put")
        dropFromHand(chr, true);
    // Recorded for any "work" event, even with an unknown argument or without a figure; events of
    // other names leave it unchanged.
    mLastEvent = argument;
}

} // namespace Game
