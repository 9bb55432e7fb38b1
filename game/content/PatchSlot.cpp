/*
 * Carries the plants, beds and weeds of one quarter of a patch through the year, mostly by
 * switching models on and off. After setNode, setup sizes the per-plant lists to the layout's
 * child count, so one plant index fits them all. makeSeedling and makeVegetable fill those lists
 * with hidden models on demand, and the show methods reveal them. takeClasses turns seedlings into
 * vegetables by dealing quality classes, which then decide the models, leaves and effect.
 * restoreLook rebuilds the same picture from flags and plant states. The mShown lists only point
 * into the owned lists, so destroyModels empties both together.
 */
#include "game/content/PatchSlot.h"

#include "game/content/Patch.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentFactory.h"
#include "game/design/DesignRecords.h"
#include "game/present/EffectManager.h"
#include "game/present/FadableMaterial.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/MaterialClonePool.h"
#include "game/present/Model.h"
#include "game/present/PlacedMeshSet.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <typeinfo>

namespace Game
{

namespace
{
const char* const kPatchBigLayout = "vegetables_big.model";
const char* const kPatchSmallLayout = "vegetables_small.model";
/// Places per row of a small vegetable's layout: its nodes are "slot" + row + place.
const int kSlotPlantsPerRow = 3;
const int kPatchWeedLooks = 6;
/// Weeds are spread over the slot's quarter of the tile, this far along x and z of its node.
const float kPatchWeedSpread = 3.0f;
/// The seedling's shadow fades in this long when a worker sets the seedling.
const float kSeedShadowFadeSeconds = 0.5f;
const Ogre::uint8 kSeedShadowFadeGroup = 60;
/// A picked vegetable's shadow fades out this long.
const float kVegetableShadowFadeSeconds = 1.0f;
const Ogre::uint8 kVegetableShadowFadeGroup = 40;
/// The quality class of a bad plant, and of a big yield.
const int kSlotBadClass = 1;
const int kSlotBigYieldClass = 3;
/// The bed meshes of the four slots: "tilecontent_patch_build" + a + b.
const int kSlotBedDigits[Patch::kSlotCount][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::string slotChannel()
{
    return QOR::classChannel(typeid(PatchSlot));
}

// Accepts null and models without entities, so callers can pass the entry of a look that was never
// made. Only the first entity is switched; wrap gives each plant model exactly one.
void showModel(Model* model, bool visible)
{
    if (model && !model->getEntities().empty())
        model->getEntities().front()->setVisible(visible);
}

bool isModelShown(const Model* model)
{
    return model && !model->getEntities().empty() && model->getEntities().front()->isVisible();
}

/// The name of a plant's node in the layout.
std::string slotPlantName(int plant, bool big)
{
    // Big layouts count from one and small ones from zero by row and place: plant 4 is "slot5"
    // when big and "slot11" when small (4 / 3 = 1, 4 % 3 = 1).
    if (big)
        return "slot" + std::to_string(plant + 1);
    return "slot" + std::to_string(plant / kSlotPlantsPerRow) + std::to_string(plant % kSlotPlantsPerRow);
}
} // namespace

PatchSlot::PatchSlot() = default;

PatchSlot::~PatchSlot()
{
    // The plant models and standing weeds hang below mpNode, so they go while that node still
    // exists.
    destroyModels();
    removeStandingWeeds();
    // Both beds are attached to the parent of mpNode, so destroying the slot's own node would not
    // take them along.
    destroyBedEntity(mpSlotBed, mpSlotBedAlphaObject);
    destroyBedEntity(mpWateredBed, mpWateredBedAlphaObject);
    if (mpNode)
    {
        mpNode->removeAndDestroyAllChildren();
        mpNode->getCreator()->destroySceneNode(mpNode);
        mpNode = nullptr;
    }
}

// --- Set-up -----------------------------------------------------------------

Model* PatchSlot::wrap(Ogre::SceneNode* parent, Ogre::Entity* entity)
{
    Ogre::SceneNode* node = parent->createChildSceneNode();
    node->attachObject(entity);
    // A new look starts hidden, so making one changes nothing on screen until showModel reveals
    // it.
    entity->setVisible(false);
    return new Model(node, entity, false);
}

// Needs the slot's node to be set. The vegetable's material and base name are kept because its
// models are made much later, in makeVegetable.
void PatchSlot::setup(const ContentTypeInfo* vegetable, bool big, bool leaves, int variations)
{
    QOR_ASSERT(vegetable != NULL);
    QOR_ASSERT(mpNode != NULL);
    // Clearing the earlier plants also empties the class and effect lists, which the assertions
    // below require, and the looks and nodes, which are appended to rather than replaced.
    if (mModelsCreated)
        destroyModels();
    mpSlotModel.reset();

    mCropMaterial = TileContentCommon::GetMaterialName(vegetable);
    TileContentCommon::getItemBaseName(vegetable, mCropName);

    const char* layout = big ? kPatchBigLayout : kPatchSmallLayout;
    mpSlotModel.reset(new Model);
    mpSlotModel->load(layout);
    mpSlotModel->createInstance(mpNode->getCreator());
    Ogre::SceneNode* root = mpSlotModel->getRootNode();
    // An Ogre node can have only one parent, so the layout's root must leave its present one
    // before it is added below the slot's node.
    if (root->getParent())
        root->getParent()->removeChild(root);
    mpNode->addChild(root);
    root->setPosition(Ogre::Vector3::ZERO);
    mBig = big;
    mLeaves = leaves;

    // The layout decides how many plants there are: each child of its root counts as one. A child
    // count that does not match the expected names ends in an exception, not in a plant without a
    // place.
    const int plants = static_cast<int>(root->numChildren());
    for (int plant = 0; plant < plants; ++plant)
    {
        Ogre::SceneNode* node = mpSlotModel->getNode(slotPlantName(plant, big), false, Model::NM_EXACT);
        if (!node)
            QOR_THROW(std::string("Plant place missing: ") + slotPlantName(plant, big) + " in " + layout);
        // Every look is drawn here, in this order, whether the plant ever
        // shows it or not: the farm's later draws stay where they are.
        PlantLooks looks;
        looks.vegetable = TileContentFactory::drawVariant(variations);
        looks.badVegetable = TileContentFactory::drawVariant(variations);
        if (leaves)
        {
            looks.leaves = TileContentFactory::drawVariant(variations);
            looks.badLeaves = TileContentFactory::drawVariant(variations);
        }
        mPlantLooks.push_back(looks);
        mPlantNodes.push_back(node);
        // The turn is applied to the place, so seedling, vegetable, leaves and shadow of a plant
        // all share it. It is one more random draw per plant, after the two or four variants.
        node->yaw(Ogre::Degree(QOR::randFloat(0.0f, 360.0f)));
    }

    const std::size_t count = static_cast<std::size_t>(plants);
    // Each list gets one null entry per plant. Code that has checked the plant index can then read
    // any of them without a further size check.
    for (std::vector<Model*>* models :
         {&mVegetableModels, &mBadVegetableModels, &mFirstLeaves, &mSecondLeaves, &mBadFirstLeaves, &mBadSecondLeaves,
          &mVegetableShadows, &mSeedModels, &mSeedShadows, &mShownVegetables, &mShownFirstLeaves, &mShownSecondLeaves})
        models->assign(count, nullptr);
    // This list's size is what getPlantCount returns, so from here on the plants exist for
    // checkPlant and for the loops over the slot.
    mPlantStates.assign(count, PS_EMPTY);
    QOR_ASSERT(mVegetableYieldType.empty());
    mVegetableYieldType.assign(count, 0);
    QOR_ASSERT(mVegetableEffects.empty());
    mVegetableEffects.assign(count, nullptr);
    mModelsCreated = true;
}

void PatchSlot::makeSeedling(int plant)
{
    // Seedling and shadow are made and deleted as a pair, so testing the seedling covers both.
    if (mSeedModels[plant])
        return;
    Ogre::Entity* shadow = nullptr;
    Ogre::Entity* seedling = TileContentFactory::single().createSeedling(shadow);
    mSeedModels[plant] = wrap(mPlantNodes[plant], seedling);
    mSeedShadows[plant] = wrap(mPlantNodes[plant], shadow);
}

void PatchSlot::dropSeedlings()
{
    const auto made = [](const Model* model) { return model != nullptr; };
    // With no seedling made there is nothing to delete, and the patch's batches are left as they
    // are.
    if (std::none_of(mSeedModels.begin(), mSeedModels.end(), made))
        return;
    // A seedling's shadow fades in on the entity itself, which must outlive its fade.
    if (mpOwner && mpOwner->getFader().getFadeCount() > 0)
        return;
    // The patch's batches may draw seedlings: they let go of every model first and are built again after.
    if (mpOwner)
        mpOwner->getVegetableInstancing().clear();
    for (std::vector<Model*>* models : {&mSeedModels, &mSeedShadows})
    {
        for (Model*& model : *models)
        {
            delete model;
            model = nullptr;
        }
    }
}

// Makes only what is still missing, so repeated calls are harmless to existing models. A plant has
// one shadow for both qualities, while vegetable and leaves have separate good and bad lists. The
// variants come from the looks drawn in setup, so nothing random is drawn here for them.
void PatchSlot::makeVegetable(int plant, bool bad)
{
    TileContentFactory& factory = TileContentFactory::single();
    Ogre::SceneNode* node = mPlantNodes[plant];
    const PlantLooks& looks = mPlantLooks[plant];
    const auto withCrop = [this](Ogre::Entity* entity) {
        entity->setMaterialName(mCropMaterial);
        return entity;
    };
    // Below the plant's place the looks stand in one order: vegetable, shadow, bad vegetable, leaves.
    if (!bad && !mVegetableModels[plant])
        mVegetableModels[plant] =
            wrap(node, withCrop(factory.createVegetableEntity(mCropName, looks.vegetable, "", false)));
    if (!mVegetableShadows[plant])
        mVegetableShadows[plant] = wrap(node, factory.createVegetableShadow(mCropName));
    if (bad && !mBadVegetableModels[plant])
        mBadVegetableModels[plant] =
            wrap(node, withCrop(factory.createVegetableEntity(mCropName, looks.badVegetable, "", true)));
    std::vector<Model*>& first = bad ? mBadFirstLeaves : mFirstLeaves;
    std::vector<Model*>& second = bad ? mBadSecondLeaves : mSecondLeaves;
    // First and second leaves are created by one factory call, so the first entry alone tells
    // whether the pair exists.
    if (!mLeaves || first[plant])
        return;
    Ogre::Entity* firstEntity = nullptr;
    Ogre::Entity* secondEntity = nullptr;
    factory.createVegetableLeaves(mCropName, bad ? looks.badLeaves : looks.leaves, firstEntity, secondEntity, bad);
    first[plant] = wrap(node, withCrop(firstEntity));
    second[plant] = wrap(node, withCrop(secondEntity));
}

int PatchSlot::countPlantModels(int plant) const
{
    checkPlant(plant);
    int count = 0;
    // The mShown lists are left out because they point to models already counted in the owned
    // lists.
    for (const std::vector<Model*>* models :
         {&mVegetableModels, &mBadVegetableModels, &mFirstLeaves, &mSecondLeaves, &mBadFirstLeaves, &mBadSecondLeaves,
          &mVegetableShadows, &mSeedModels, &mSeedShadows})
        count += (*models)[plant] ? 1 : 0;
    return count;
}

// Chooses one of three pictures, in this order: seedlings while planting, vegetables while growing
// or grown, or the finished bed of a patch not yet in operation. The plants must already be laid
// out and their states and classes restored, since the loops read both.
void PatchSlot::restoreLook()
{
    QOR_ASSERT(mpNode != NULL);
    // The looks are drawn once per slot. A later restore keeps them and uses up no random draws
    // for weeds.
    if (mWeeds.empty())
    {
        mWeeds.resize(kWeedCount);
        for (Weed& weed : mWeeds)
            weed.look = TileContentFactory::drawVariant(kPatchWeedLooks);
    }
    if (mPlanting)
    {
        resetVegetables();
        for (int plant = 0; plant < getPlantCount(); ++plant)
        {
            // Restored seedlings appear with their shadow at once, without the fade a worker's
            // planting gives.
            if (mPlantStates[plant] == PS_PLANTED)
                showSeed(plant, true);
        }
    }
    else if (mVegGrowing || mVegGrown)
    {
        for (int plant = 0; plant < getPlantCount(); ++plant)
        {
            // Quiet, so that the batches are not rebuilt once for each plant of the loop.
            preparePick(plant, true);
            if (mPlantStates[plant] == PS_GROWN)
                showGrownVegetable(plant);
            else if (mPlantStates[plant] == PS_PICKED)
            {
                // A picked plant passes through the grown look first, because that fills the
                // mShown entries and makes the shadow that pickVegetable works on. It also sets
                // the state to grown, so the picked state has to be written back.
                showGrownVegetable(plant);
                mPlantStates[plant] = PS_PICKED;
                pickVegetable(plant);
            }
        }
        applyGrowth();
        if (!mVegGrown && mGrowth != 1.0f)
            mVegGrowing = true;
    }
    else if (mSlotBuilt && mpOwner && !mpOwner->isOperational())
    {
        createBed();
        finishBed();
    }
}

// Ends the planting and deals the classes. With planted plants 0, 1 and 2, a shuffled order of 2,
// 0, 1 and the classes {3, 1}, plant 2 gets 3, plant 0 gets 1, and plant 1 keeps 0 and shows no
// vegetable. Classes left over when the planted plants run out stay in the caller's list.
void PatchSlot::takeClasses(std::vector<int>& classes)
{
    mPlanting = false;
    std::fill(mVegetableYieldType.begin(), mVegetableYieldType.end(), 0);
    const int count = getPlantCount();
    if (!classes.empty() && count > 0)
    {
        std::vector<int> order(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            order[i] = i;
        // Each position is swapped with a random one, so the classes at the front of the list do
        // not always land on the first places of the layout.
        for (int i = 0; i < count; ++i)
            std::swap(order[i], order[QOR::randInt(0, count - 1)]);
        for (int plant : order)
        {
            if (classes.empty())
                break;
            // A place without a seedling is passed over without using up a class.
            if (mPlantStates[plant] != PS_PLANTED)
                continue;
            mVegetableYieldType[plant] = classes.front();
            classes.erase(classes.begin());
        }
    }
    int grown = 0;
    for (int plant = 0; plant < count; ++plant)
    {
        // Hidden before dropSeedlings runs, because that may keep the models while a fade is still
        // going on.
        showModel(mSeedModels[plant], false);
        showModel(mSeedShadows[plant], false);
    }
    dropSeedlings();
    for (int plant = 0; plant < count; ++plant)
    {
        if (mVegetableYieldType[plant] != 0)
        {
            showGrownVegetable(plant);
            ++grown;
        }
    }
    // When no plant received a class, the growth and the growing and grown flags stay as they
    // were.
    if (grown > 0)
    {
        mGrowth = 1.0f;
        applyGrowth();
        mVegGrowing = false;
        mVegGrown = true;
    }
}

bool PatchSlot::hasHarvest() const
{
    for (int plant = 0; plant < getPlantCount(); ++plant)
    {
        if ((mPlantStates[plant] == PS_PLANTED && mVegetableYieldType[plant] != 0) || mPlantStates[plant] == PS_GROWN)
            return true;
    }
    return false;
}

// Throws for a negative index or one past the last plant. Before setup and after reset the count
// is 0, so every index is refused.
void PatchSlot::checkPlant(int plant) const
{
    if (plant < 0 || plant >= getPlantCount())
        QOR_THROW("No such plant in the patch slot: " + std::to_string(plant));
}

int PatchSlot::getPlantClass(int plant) const
{
    checkPlant(plant);
    return mVegetableYieldType[plant];
}

int PatchSlot::getPlantState(int plant) const
{
    checkPlant(plant);
    return mPlantStates[plant];
}

bool PatchSlot::isGrown(int plant) const
{
    return getPlantState(plant) == PS_GROWN;
}

Ogre::Vector2 PatchSlot::getPlantPosition(int plant) const
{
    checkPlant(plant);
    // The derived position is in world space, so it includes the slot's turn and the patch's
    // place. The world z ends up in the y of the returned vector.
    const Ogre::Vector3 at = mPlantNodes[plant]->_getDerivedPosition();
    return Ogre::Vector2(at.x, at.z);
}

void PatchSlot::markPlanted(int plant)
{
    checkPlant(plant);
    mPlantStates[plant] = PS_PLANTED;
}

void PatchSlot::markPicked(int plant)
{
    checkPlant(plant);
    // Only a grown plant can become picked; for any other state the call changes nothing.
    if (mPlantStates[plant] == PS_GROWN)
        mPlantStates[plant] = PS_PICKED;
}

// The first two calls clear the planting, growing, grown and harvested flags, which destroyModels
// does not touch. Afterwards the slot has no plants until setup runs again, while beds, weeds and
// the growth value remain.
void PatchSlot::reset()
{
    resetVegetables();
    hideSeedlings();
    if (mModelsCreated)
        destroyModels();
}

void PatchSlot::setGrowth(float growth)
{
    mGrowth = growth;
    applyGrowth();
}

void PatchSlot::applyGrowth()
{
    if (!mModelsCreated || !mpSlotModel || !mpSlotModel->getRootNode())
        return;
    // The scale is set on the plants' places and passes down to the models below them. At a growth
    // of 0.3 a vegetable, its leaves and its shadow all stand at 30 percent of their size,
    // including those made after this call.
    for (Ogre::Node* plant : mpSlotModel->getRootNode()->getChildren())
        plant->setScale(mGrowth, mGrowth, mGrowth);
}

// Only hides and clears flags: the models, plant states and classes stay, and seedlings are left
// to hideSeedlings.
void PatchSlot::resetVegetables()
{
    mHarvested = false;
    mVegGrown = false;
    mVegGrowing = false;
    for (int plant = 0; plant < getPlantCount(); ++plant)
    {
        showModel(mVegetableModels[plant], false);
        showModel(mBadVegetableModels[plant], false);
        showModel(mVegetableShadows[plant], false);
        if (mLeaves && plant < static_cast<int>(mFirstLeaves.size()))
        {
            showModel(mFirstLeaves[plant], false);
            showModel(mSecondLeaves[plant], false);
            showModel(mBadFirstLeaves[plant], false);
            showModel(mBadSecondLeaves[plant], false);
        }
    }
}

void PatchSlot::hideSeedlings()
{
    mPlanting = false;
    for (int plant = 0; plant < getPlantCount(); ++plant)
    {
        showModel(mSeedModels[plant], false);
        showModel(mSeedShadows[plant], false);
    }
}

void PatchSlot::destroyEffect(int plant)
{
    if (!mVegetableEffects[plant])
        return;
    // Effects are created through the owner's effect manager, so they are given back there as long
    // as the slot has an owner.
    if (mpOwner)
        mpOwner->getEffects().destroyEffect(mVegetableEffects[plant]);
    else
        delete mVegetableEffects[plant];
    mVegetableEffects[plant] = nullptr;
}

void PatchSlot::destroyModels()
{
    // Runs over the effect list itself, so it also works when the slot was never set up and the
    // list is empty.
    for (int plant = 0; plant < static_cast<int>(mVegetableEffects.size()); ++plant)
        destroyEffect(plant);
    for (std::vector<Model*>* models :
         {&mVegetableModels, &mBadVegetableModels, &mFirstLeaves, &mSecondLeaves, &mBadFirstLeaves, &mBadSecondLeaves,
          &mVegetableShadows, &mSeedModels, &mSeedShadows})
        deleteModels(*models);
    // These lists do not own their models, which were deleted through the lists above; they are
    // only emptied so that no pointer is left behind.
    mShownVegetables.clear();
    mShownFirstLeaves.clear();
    mShownSecondLeaves.clear();
    mPlantStates.clear();
    mVegetableYieldType.clear();
    mVegetableEffects.clear();
    mPlantLooks.clear();
    mPlantNodes.clear();
    // The layout goes after the models, because their nodes are children of its nodes.
    mpSlotModel.reset();
    mModelsCreated = false;
}

// --- Bed and watering -------------------------------------------------------

Ogre::Entity* PatchSlot::createBedEntity(std::unique_ptr<FadableMaterial>& material)
{
    // The index picks the mesh of this quarter, for example index 2 the one ending in "11", so
    // setIndex must have been called before a bed is made.
    QOR_ASSERT(mIndex >= 0 && mIndex < Patch::kSlotCount);
    QOR_ASSERT(mpNode != NULL && mpNode->getParentSceneNode() != NULL);
    Ogre::Entity* bed =
        TileContentFactory::single().createPatchStage(kSlotBedDigits[mIndex][0], kSlotBedDigits[mIndex][1]);
    material.reset(new FadableMaterial(bed, &TileContentFactory::single().getBedClones()));
    // The bed hangs on the patch's node, not the slot's, so the turn of the slot's node does not
    // apply to it.
    mpNode->getParentSceneNode()->attachObject(bed);
    // Starts fully transparent; the progress calls then raise the opacity to 1.
    material->setAlpha(0.0f);
    return bed;
}

void PatchSlot::destroyBedEntity(Ogre::Entity*& entity, std::unique_ptr<FadableMaterial>& material)
{
    // Without a bed there is no material of its own to let go either.
    if (!entity)
        return;
    // The entity goes first, so that it no longer wears the material when the clone is handed back
    // below.
    TileContent::destroyOwnEntity(entity);
    // The next bed wears the clone again; without the factory, which went first, it is removed.
    if (material)
    {
        TileContentFactory* factory = TileContentFactory::singlePtr();
        material->destroy(factory ? &factory->getBedClones() : nullptr);
    }
    material.reset();
}

void PatchSlot::createBed()
{
    // Any earlier bed is removed first, so a repeated call leaves just one bed on the patch's
    // node.
    destroyBedEntity(mpSlotBed, mpSlotBedAlphaObject);
    mpSlotBed = createBedEntity(mpSlotBedAlphaObject);
}

void PatchSlot::setBedProgress(float progress)
{
    // Progress reported while there is no bed is ignored without a message.
    if (mpSlotBedAlphaObject)
        mpSlotBedAlphaObject->setAlpha(progress);
}

// Needs a bed from createBed. The built flag outlasts removeBed, and restoreLook relies on it to
// bring the bed back.
void PatchSlot::finishBed()
{
    QOR_ASSERT(mpSlotBed != NULL);
    mpSlotBedAlphaObject->setAlpha(1.0f);
    mSlotBuilt = true;
}

void PatchSlot::removeBed()
{
    destroyBedEntity(mpSlotBed, mpSlotBedAlphaObject);
}

void PatchSlot::startWatering()
{
    // The watered bed is a second entity with its own opacity, so it can fade in without touching
    // the building bed.
    destroyBedEntity(mpWateredBed, mpWateredBedAlphaObject);
    mpWateredBed = createBedEntity(mpWateredBedAlphaObject);
    QOR::logMessage(slotChannel(), "wateringStarted", QOR::LL_REPORT);
}

void PatchSlot::setWateringProgress(float progress)
{
    // The material exists only between startWatering and clearWatering; a progress call outside
    // that span leaves a warning and does nothing else.
    if (!mpWateredBedAlphaObject)
    {
        QOR::logMessage("", "mpWateredBedAlphaObject is NULL", QOR::LL_WARNING);
        return;
    }
    mpWateredBedAlphaObject->setAlpha(progress);
}

void PatchSlot::finishWatering()
{
    QOR_ASSERT(mpWateredBedAlphaObject);
    mpWateredBedAlphaObject->setAlpha(1.0f);
}

void PatchSlot::clearWatering()
{
    // Clearing a slot that is not watered is allowed and writes no log line.
    if (!mpWateredBed)
        return;
    destroyBedEntity(mpWateredBed, mpWateredBedAlphaObject);
    QOR::logMessage(slotChannel(), "clearWatering", QOR::LL_REPORT);
}

// --- Plants -----------------------------------------------------------------

void PatchSlot::showSeed(int index, bool atOnce)
{
    mPlanting = true;
    QOR_ASSERT(index < (int)mSeedModels.size());
    checkPlant(index);
    makeSeedling(index);
    showModel(mSeedModels[index], true);
    // The shadow is made hidden. Without atOnce it appears through the owner's fader, and a slot
    // without an owner leaves it hidden.
    if (atOnce)
        showModel(mSeedShadows[index], true);
    else if (mpOwner)
        mpOwner->getFader().fadeInEntity(mSeedShadows[index]->getEntities().front(), kSeedShadowFadeSeconds, false,
                                         false, kSeedShadowFadeGroup);
    mPlantStates[index] = PS_PLANTED;
}

// Swaps the first leaves for the second ones before the vegetable is taken. Slots without leaves
// and plants of class 0 are left alone.
void PatchSlot::preparePick(int plant, bool quiet)
{
    if (!mLeaves)
        return;
    checkPlant(plant);
    const int quality = mVegetableYieldType[plant];
    if (quality == 0)
        return;
    // Makes sure the leaves exist before they are looked up, since a restored plant may not have
    // any yet.
    makeVegetable(plant, quality == kSlotBadClass);
    Model* first = quality == kSlotBadClass ? mBadFirstLeaves[plant] : mFirstLeaves[plant];
    Model* second = quality == kSlotBadClass ? mBadSecondLeaves[plant] : mSecondLeaves[plant];
    showModel(first, false);
    showModel(second, true);
    // The batches take their leaves from these entries, so they are set before the rebuild below.
    mShownFirstLeaves[plant] = first;
    mShownSecondLeaves[plant] = second;
    if (!quiet && mpOwner)
        mpOwner->getVegetableInstancing().rebuild();
}

// Throws when no vegetable was ever shown for the plant. The caller receives the new entity and
// has to place and destroy it.
Ogre::Entity* PatchSlot::cloneVegetable(int plant, Ogre::Quaternion& orientation) const
{
    checkPlant(plant);
    const Model* shown = mShownVegetables[plant];
    if (!shown)
        QOR_THROW("The patch slot's plant shows no vegetable to take: " + std::to_string(plant));
    Ogre::Entity* entity = shown->getEntities().front();
    orientation = shown->getOrientation();
    // Ogre refuses two entities of the same name in one scene manager, so a unique part is added
    // to the copy's name.
    return entity->clone(entity->getName() + "clone" + PresentationHost::single().getUniqueName());
}

// Changes only what is seen. The plant's state stays as it is; markPicked moves it on.
void PatchSlot::pickVegetable(int index)
{
    QOR_ASSERT(index < (int)mVegetableModels.size());
    checkPlant(index);
    showModel(mShownVegetables[index], false);
    // A plant that never grew has no shadow to fade.
    if (Model* shadow = mVegetableShadows[index])
    {
        // The shadow leaves the instancing first, so that the visibility test and the fade below
        // work on its own entity.
        if (shadow->isInstanced())
            shadow->restoreFromInstanced();
        // A shadow that is already hidden is not faded, as there is nothing left to fade out.
        if (mpOwner && isModelShown(shadow))
            mpOwner->getFader().fadeOutModel(shadow, kVegetableShadowFadeSeconds, false, true,
                                             kVegetableShadowFadeGroup);
        else
            showModel(shadow, false);
    }
    if (mVegetableYieldType[index] == kSlotBigYieldClass)
        destroyEffect(index);
}

// Class 0 shows nothing and leaves the state alone. Class 1 uses the bad models, classes 2 and 3
// the good ones, and class 3 adds the big-yield effect when the slot has an owner.
void PatchSlot::showGrownVegetable(int index)
{
    QOR_ASSERT(index < (int)mVegetableModels.size());
    checkPlant(index);
    const int quality = mVegetableYieldType[index];
    if (quality == 0)
        return;
    makeVegetable(index, quality == kSlotBadClass);
    mShownVegetables[index] = quality == kSlotBadClass ? mBadVegetableModels[index] : mVegetableModels[index];
    showModel(mShownVegetables[index], true);
    showModel(mVegetableShadows[index], true);
    if (mLeaves)
    {
        mShownFirstLeaves[index] = quality == kSlotBadClass ? mBadFirstLeaves[index] : mFirstLeaves[index];
        mShownSecondLeaves[index] = quality == kSlotBadClass ? mBadSecondLeaves[index] : mSecondLeaves[index];
        showModel(mShownFirstLeaves[index], true);
        showModel(mShownSecondLeaves[index], true);
    }
    mPlantStates[index] = PS_GROWN;
    // The test for an existing effect keeps a repeated call, such as one from restoreLook, from
    // starting a second one for the same plant.
    if (quality == kSlotBigYieldClass && mpOwner && !mVegetableEffects[index])
    {
        EffectHandle* effect =
            mpOwner->getEffects().createEffect(mBig ? "bigyield_vegetable_big" : "bigyield_vegetable_small");
        effect->setPosition(mPlantNodes[index]->_getDerivedPosition());
        effect->start();
        mVegetableEffects[index] = effect;
    }
}

// --- Weeds ------------------------------------------------------------------

bool PatchSlot::setWeedLevel(float value)
{
    const float clamped = std::min(std::max(value, 0.0f), 1.0f);
    // The fraction is cut off: 0.5 gives 5 x 0.5 = 2.5, so level 2 and ten weeds. Level 5 needs
    // the full value of 1.
    const int level = static_cast<int>(static_cast<float>(kMaxWeedLevel) * clamped);
    // An unchanged level returns before any random draw, so standing weeds keep their places and
    // the farm's draws do not advance.
    if (level == mWeedLevel)
        return false;
    const int shownBefore = kWeedsPerLevel * mWeedLevel;
    // Limited to the weeds that exist, since the list is empty until restoreLook has filled it.
    const int shownAfter = std::min(kWeedsPerLevel * level, static_cast<int>(mWeeds.size()));
    for (int i = shownBefore; i < shownAfter; ++i)
    {
        // A weed that comes back stands somewhere new; z is drawn before x, as the farm's draws always ran.
        Weed& weed = mWeeds[i];
        const float z = QOR::randFloat(0.0f, kPatchWeedSpread);
        const float x = QOR::randFloat(0.0f, kPatchWeedSpread);
        weed.position = Ogre::Vector3(x, 0.0f, z);
        weed.orientation = Ogre::Quaternion(Ogre::Radian(QOR::rand01() * Ogre::Math::PI), Ogre::Vector3::UNIT_Y);
        weed.shown = true;
    }
    // Runs only when the level falls: from level 4 to 2 it hides weeds 19 down to 10, and the
    // first ten stay where they are.
    for (int i = std::min(shownBefore, static_cast<int>(mWeeds.size())) - 1; i >= kWeedsPerLevel * level; --i)
        mWeeds[i].shown = false;
    mWeedLevel = level;
    standWeeds();
    return true;
}

void PatchSlot::addWeedsTo(StaticGeometryBuilder& batch, std::map<int, Ogre::Entity*>& lookEntities) const
{
    QOR_ASSERT(mpNode != NULL);
    // Where the weed's own node below the slot's would stand, worked out as the engine does for a child node.
    const Ogre::Vector3& scale = mpNode->_getDerivedScale();
    for (const Weed& weed : mWeeds)
    {
        if (!weed.shown)
            continue;
        // A look not yet in the map is added as null and filled through the reference, so weeds of
        // the same look share one entity.
        Ogre::Entity*& entity = lookEntities[weed.look];
        if (!entity)
            entity = TileContentFactory::single().createWeedEntity("patch", weed.look);
        batch.addPlacedEntity(entity, mpNode->convertLocalToWorldPosition(weed.position),
                              mpNode->convertLocalToWorldOrientation(weed.orientation), scale);
    }
}

void PatchSlot::standWeeds()
{
    // With instancing on, the patch batches the weeds through addWeedsTo, and no set is kept here.
    if (!PresentationHost::single().isInstancingDisabled())
        return;
    const bool anyShown = std::any_of(mWeeds.begin(), mWeeds.end(), [](const Weed& weed) { return weed.shown; });
    if (!anyShown)
    {
        removeStandingWeeds();
        return;
    }
    if (!mpStandingWeeds)
    {
        mpStandingWeeds.reset(new PlacedMeshSet);
        mpNode->attachObject(mpStandingWeeds.get());
    }
    // The set is refilled from scratch on each change, which also drops the weeds that are no
    // longer shown.
    mpStandingWeeds->clear();
    for (const Weed& weed : mWeeds)
    {
        if (weed.shown)
            mpStandingWeeds->add(TileContentFactory::weedMeshName("patch", weed.look), weed.position, weed.orientation);
    }
}

void PatchSlot::removeStandingWeeds()
{
    if (!mpStandingWeeds)
        return;
    // The set is an object attached to the slot's node, so it is taken off before it is deleted.
    if (mpStandingWeeds->isAttached())
        mpStandingWeeds->detachFromParent();
    mpStandingWeeds.reset();
}

void PatchSlot::hideLeaves()
{
    if (!mLeaves)
        return;
    // Goes through both qualities, because the plants of one slot can have different classes.
    // Entries never made are null, which showModel accepts.
    for (std::vector<Model*>* leaves : {&mFirstLeaves, &mSecondLeaves, &mBadFirstLeaves, &mBadSecondLeaves})
    {
        for (Model* model : *leaves)
            showModel(model, false);
    }
}

} // namespace Game
