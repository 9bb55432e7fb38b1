/*
 * Runs one row of a field's blocks from sown ground to harvested crop, and batches the blocks of
 * the field's rows that stand still. A sowing adds block activities to the job, and sowBlock then
 * marks each block and fades its ground in. At harvest time the yields handed in become quality
 * classes, which decide the model, effect and activity a block gets, and the crop replaces the
 * sown ground. The sown flags outlive the ground entities: they carry from sowing to harvest which
 * blocks count. StaticFieldGeom reads the rows' blocks, gathers the still ones into a crop and a
 * sown batch, and rebuilds the sown one when the fader reports that its fades are done.
 */
#include "game/content/FieldCropRow.h"

#include "game/content/Field.h"
#include "game/content/FieldLayout.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentFactory.h"
#include "game/core/GameplayHub.h"
#include "game/present/EffectManager.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/Model.h"
#include "game/present/SimpleAnimBlender.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Game
{

namespace
{
// Each sown block starts with this material; sowBlock swaps it for the next one when an extra
// sowing reaches the block.
const char* const kSownMaterial = "tilecontent_field_sown3";
const char* const kSownExtraMaterial = "tilecontent_field_sown";
const char* const kBigYieldEffect = "bigyield_field";
/// Sown ground fades in over this long, as a copy in its own render-queue group.
const float kSownFadeSeconds = 10.0f;
// Goes to the fader with the fade, while the finished ground is batched in a group of its own.
const std::uint8_t kSownFadeGroup = 90;
/// A harvested crop fades out over this long.
const float kHarvestFadeSeconds = 0.5f;
const std::uint8_t kHarvestFadeGroup = 60;
/// The sown batch draws in this group.
const Ogre::uint8 kSownBatchGroup = 30;
/// Where the harvest's parts fall: at these shares of the activity's progress.
const float kFrontFalls = 0.2f;
const float kMidFalls = 0.5f;
const float kBackFalls = 0.85f;
} // namespace

// Both lists have their full size from the start, so restoreSaved can write flags by index before
// anything is built.
FieldCropRow::FieldCropRow() : mCropBlocks(kBlocks), mSownBlocks(kBlocks) {}

FieldCropRow::~FieldCropRow()
{
    // The hub may already be gone when the field is torn down, so it is asked for by pointer. The
    // row is taken off whether or not it is shaking.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
    destroySownBlocks();
    destroyCropBlocks();
    mSownBlocks.clear();
    mCropBlocks.clear();
}

std::string FieldCropRow::getSuffix() const
{
    // A row without a field counts as vertical.
    return mpField && mpField->isRotated() ? "_horizontal" : "_vertical";
}

// Advances the shake and fall animations of the crops being harvested. Once no blender is active,
// or the crop is no longer grown and the loop is skipped, the row takes itself off the hub's list.
void FieldCropRow::update(float dt)
{
    bool shaking = false;
    for (int i = 0; mCropGrown && i < kBlocks; ++i)
    {
        CropBlock& crop = mCropBlocks[i];
        // Blocks given back by a saved farm have no crop model and no blender.
        if (!mSownBlocks[i].enabled || crop.enabled || crop.mClass == 1 || !crop.mpBlender ||
            !crop.mpBlender->isActive())
            continue;
        crop.mpBlender->update(dt);
        // The animations are not looped, so a finished one is switched off here; otherwise the row
        // would stay registered with nothing left to move.
        if (crop.mpBlender->isComplete())
            crop.mpBlender->deactivate();
        shaking = shaking || crop.mpBlender->isActive();
    }
    if (!shaking)
        stopShaking();
}

void FieldCropRow::startShaking()
{
    // The flag mirrors the registration with the hub, so repeated harvest events add the row just
    // once.
    if (mShaking)
        return;
    mShaking = true;
    GameplayHub::single().addAnimable(this);
}

void FieldCropRow::stopShaking()
{
    if (!mShaking)
        return;
    mShaking = false;
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

// The field and the row index have to be set before this call, since the position of each block
// comes from them.
void FieldCropRow::build()
{
    QOR_ASSERT(mpField != NULL);
    QOR_ASSERT(mRowIdx != -1);
    createSownBlocks();
}

void FieldCropRow::createSownBlocks()
{
    QOR_ASSERT(mpField->getNode() != NULL);
    mSownBlocks.resize(kBlocks);
    // A field of many rows left unsown would carry their hidden ground: it is made block by block as it is sown.
    mSownLaidOut = true;
}

// Does nothing for a block that already has its node, so an extra sowing reuses the ground of the
// first. The entity starts hidden and sowBlock shows it.
void FieldCropRow::makeSownBlock(int block)
{
    SownBlock& sown = mSownBlocks[block];
    if (sown.mpNode)
        return;
    sown.mpNode = mpField->getNode()->createChildSceneNode(
        Ogre::Vector3(FieldLayout::blockX(block), 0, FieldLayout::rowZ(mRowIdx)));
    sown.mpEntity = TileContentFactory::single().createFieldCropEntity("sown", getSuffix());
    sown.mpEntity->setMaterialName(kSownMaterial);
    sown.mpEntity->setVisible(false);
    sown.mpNode->attachObject(sown.mpEntity);
}

// Removes nodes and entities but leaves the enabled flags alone: prepareHarvest drops the ground
// this way and the flags go on telling which blocks bear a crop. With mSownLaidOut off, sowBlock
// makes no new ground until createSownBlocks runs again.
void FieldCropRow::destroySownBlocks()
{
    for (SownBlock& sown : mSownBlocks)
    {
        if (sown.mpEntity)
            sown.mpEntity->_getManager()->destroyEntity(sown.mpEntity);
        if (sown.mpNode)
            sown.mpNode->getCreator()->destroySceneNode(sown.mpNode);
        sown.mpEntity = nullptr;
        sown.mpNode = nullptr;
    }
    mSownLaidOut = false;
}

void FieldCropRow::destroyCropBlock(CropBlock& block)
{
    // The blender was made on the model, so it goes before the model does.
    delete block.mpBlender;
    block.mpBlender = nullptr;
    if (block.mpEffect)
        mpField->getEffects().destroyEffect(block.mpEffect);
    block.mpEffect = nullptr;
    // The model owns the node and the entity.
    delete block.mpModel;
    block.mpModel = nullptr;
    block.mpNode = nullptr;
    block.mpEntity = nullptr;
    block.mpActivity = nullptr;
    block.mClass = 0;
    block.mFallStage = 0;
    block.mDirection = 1;
    block.enabled = false;
}

void FieldCropRow::destroyCropBlocks()
{
    for (CropBlock& block : mCropBlocks)
        destroyCropBlock(block);
}

void FieldCropRow::setCropGrown(bool grown)
{
    if (grown == mCropGrown)
        return;
    mCropGrown = grown;
    if (!grown)
        stopShaking();
}

// Brings the row back to bare, unsown ground. The sown flags need their own loop because
// destroySownBlocks keeps them, and createSownBlocks comes last because it turns mSownLaidOut back
// on for the next sowing.
void FieldCropRow::clear()
{
    setCropGrown(false);
    destroyCropBlocks();
    destroySownBlocks();
    for (SownBlock& sown : mSownBlocks)
        sown.enabled = false;
    createSownBlocks();
}

void FieldCropRow::prepareSowing(Job* job)
{
    QOR_ASSERT(job != NULL);
    mSownBlocks.resize(kBlocks);
    // A first sowing forgets what was sown before; an extra sowing keeps the flags and the visible
    // ground and goes over the blocks again.
    const bool fresh = job->getWorkType() == W_SOW_FIELD;
    if (fresh)
    {
        for (SownBlock& sown : mSownBlocks)
        {
            sown.enabled = false;
            if (sown.mpEntity)
                sown.mpEntity->setVisible(false);
        }
    }
    const std::string type = fresh ? "field_sow" : "field_sow_extra";
    std::vector<std::pair<int, Activity*>> activities;
    // Activities are made for the whole row, whatever the flags say; a block counts as sown only
    // when sowBlock is called for it.
    for (int i = 0; i < kBlocks; ++i)
        activities.emplace_back(i, FieldLayout::makeBlockActivity(type, mpField->getNode(), mRowIdx, i));
    FieldLayout::addHalfRows(job, activities);
}

void FieldCropRow::sowBlock(Activity* act, int block)
{
    QOR_ASSERT(act->getOwner()->getWorkType() == W_SOW_FIELD_EXTRA || act->getOwner()->getWorkType() == W_SOW_FIELD);
    QOR_ASSERT(block >= 0 && block < kBlocks);
    SownBlock& sown = mSownBlocks[block];
    // Once the crop took the sown ground's place, a sowing shows none.
    if (mSownLaidOut)
        makeSownBlock(block);
    if (act->getOwner()->getWorkType() == W_SOW_FIELD_EXTRA && sown.mpEntity)
        sown.mpEntity->setMaterialName(kSownExtraMaterial);
    QOR_ASSERT(!mCropGrown);
    // Set before the entity is checked, so the block counts for the harvest even when there is no
    // ground to show.
    sown.enabled = true;
    if (!sown.mpEntity)
        return;
    sown.mpEntity->setVisible(true);
    // Sown again by the extra sowing while batched: the fade needs the node where it stands.
    Ogre::SceneNode* batchParent = mpField->getStaticGeom().getSownBatch().findEntityParent(sown.mpEntity);
    // A batched block has been taken off its parent, so its node hangs loose. It is put back just
    // for the start of the fade and then taken off again, which leaves it as it was found.
    const bool reattach = batchParent && !sown.mpNode->getParent();
    if (reattach)
        batchParent->addChild(sown.mpNode);
    mpField->getFader().fadeInEntity(sown.mpEntity, kSownFadeSeconds, true, true, kSownFadeGroup);
    if (reattach)
        batchParent->removeChild(sown.mpNode);
}

// Takes one yield from the front of the caller's list for each sown block, so the list needs at
// least that many entries and is shorter afterwards. Yields other than zero keep their order. For
// example 2,0,3,0,2,0,1,2 has three zeros: two go to the end and one to the front, giving
// 0,2,3,2,1,2,0,0.
void FieldCropRow::assignClasses(std::deque<int>& yieldsRandVec)
{
    std::deque<int> yieldsForRow;
    int zeros = 0;
    for (int i = 0; i < kBlocks; ++i)
    {
        if (!mSownBlocks[i].enabled || mCropBlocks[i].enabled)
            continue;
        QOR_ASSERT(!yieldsRandVec.empty());
        const int quality = yieldsRandVec.front();
        yieldsRandVec.pop_front();
        if (quality != 0)
            yieldsForRow.push_back(quality);
        else
            ++zeros;
    }
    // Failed blocks gather at the ends of the row, the larger share at its end.
    const int half = static_cast<int>(static_cast<float>(zeros) * 0.5f + 0.5f);
    for (int i = 0; i < half; ++i)
        yieldsForRow.push_back(0);
    for (int i = 0; i < zeros - half; ++i)
        yieldsForRow.push_front(0);

    QOR_ASSERT(mpField->getProperties());
    for (CropBlock& crop : mCropBlocks)
        crop.mClass = 0;
    for (int i = 0; i < kBlocks; ++i)
    {
        if (!mSownBlocks[i].enabled || mCropBlocks[i].enabled)
            continue;
        QOR_ASSERT(!yieldsForRow.empty());
        mCropBlocks[i].mClass = yieldsForRow.front();
        yieldsForRow.pop_front();
        // A failed block stops counting as sown, so prepareHarvest gives it neither a model nor an
        // activity.
        if (mCropBlocks[i].mClass == 0)
            mSownBlocks[i].enabled = false;
    }
    // Both loops pass over the same blocks, because a flag is cleared only after its own block has
    // been tested; each yield put in is therefore taken out again.
    QOR_ASSERT(yieldsForRow.empty());
}

// The class decides the outfit: 1 is a bad crop with no blender, so it never shakes or falls; 3
// also gets the big-yield effect; the others are plain crops that can be animated.
void FieldCropRow::makeCropModel(int i)
{
    CropBlock& crop = mCropBlocks[i];
    TileContentFactory& factory = TileContentFactory::single();
    crop.mpNode =
        mpField->getNode()->createChildSceneNode(Ogre::Vector3(FieldLayout::blockX(i), 0, FieldLayout::rowZ(mRowIdx)));
    crop.mpNode->yaw(Ogre::Degree(mpField->isRotated() ? 90.0f : 180.0f));
    std::string cropName;
    TileContentCommon::getItemBaseName(mpField->getCropItem(), cropName);
    const bool bad = crop.mClass == 1;
    crop.mpEntity = factory.createFieldCrop(cropName, getSuffix(), bad);
    crop.mpNode->attachObject(crop.mpEntity);
    // From here on the model owns the node and the entity, so they are released by deleting the
    // model and not one by one.
    crop.mpModel = new Model(crop.mpNode, crop.mpEntity, false);
    if (bad)
        return;
    crop.mpEntity->setVisible(true);
    crop.mpModel->setAnimatedEntity(crop.mpEntity->getName(), false);
    crop.mpBlender = new SimpleAnimBlender(crop.mpModel);
    crop.mpBlender->setAnimation("dir1-front-shake", true);
    // The crop holds still until advanceHarvest blends to an animation; update passes over
    // inactive blenders.
    crop.mpBlender->deactivate();
    if (crop.mClass == 3)
    {
        crop.mpEffect = mpField->getEffects().createEffect(kBigYieldEffect);
        crop.mpEffect->setPosition(crop.mpNode->_getDerivedPosition());
        crop.mpEffect->start();
    }
}

// The order matters: old crops go first, the classes come before the models that depend on them,
// and the activities are made only for blocks that did not fail. The materials are set separately
// by setCropMaterials, which needs the entities made here.
void FieldCropRow::prepareHarvest(Job* job, std::deque<int>& yieldsRandVec)
{
    QOR_ASSERT(job != NULL);
    destroyCropBlocks();
    mCropBlocks.resize(kBlocks);
    assignClasses(yieldsRandVec);
    for (int i = 0; i < kBlocks; ++i)
    {
        if (mSownBlocks[i].enabled && !mCropBlocks[i].enabled)
            makeCropModel(i);
    }

    std::vector<std::pair<int, Activity*>> activities;
    for (int i = 0; i < kBlocks; ++i)
    {
        if (!mSownBlocks[i].enabled)
            continue;
        CropBlock& crop = mCropBlocks[i];
        const char* type = crop.mClass == 1 ? "field_harvest_bad" : "field_harvest";
        Activity* activity = FieldLayout::makeBlockActivity(type, mpField->getNode(), mRowIdx, i);
        crop.mFallStage = 0;
        crop.mpActivity = activity;
        activities.emplace_back(i, activity);
    }
    FieldLayout::addHalfRows(job, activities);
    // When each block of the row failed there is no activity, and the row does not count as grown.
    setCropGrown(!activities.empty());
    // The crop stands where the sown ground was.
    destroySownBlocks();
}

void FieldCropRow::setCropMaterials(const Ogre::MaterialPtr& badMaterial, const Ogre::MaterialPtr& cropMaterial)
{
    for (CropBlock& crop : mCropBlocks)
    {
        if (crop.mpEntity)
            crop.mpEntity->setMaterial(crop.mClass == 1 ? badMaterial : cropMaterial);
    }
}

void FieldCropRow::setBlockDirection(int block, int direction)
{
    QOR_ASSERT(block >= 0 && block < kBlocks);
    // 1 selects the "dir1" animations in advanceHarvest, any other value "dir2".
    mCropBlocks[block].mDirection = direction;
}

bool FieldCropRow::hasCropsToHarvest() const
{
    for (int i = 0; i < kBlocks; ++i)
    {
        if (mSownBlocks[i].enabled && !mCropBlocks[i].enabled)
            return true;
    }
    return false;
}

int FieldCropRow::findActivityBlock(const Activity* activity) const
{
    for (int i = 0; i < kBlocks; ++i)
    {
        // Harvested blocks hold a null activity, so without the null test a null argument would
        // match one of them.
        if (activity && mCropBlocks[i].mpActivity == activity)
            return i;
    }
    return -1;
}

// Lets the crop fall in three parts, front, middle and back, by the activity's progress. Calls at
// 0.1, 0.3, 0.4, 0.6, 0.7 and 0.9 play front shake, front fall, mid shake, mid fall, back shake
// and back fall. A call moves on by one stage at most, so a first call at 0.9 still plays the
// front fall and the next two calls catch up. After stage 3 nothing more is played.
void FieldCropRow::advanceHarvest(Activity* activity, const std::string& event, const std::string& argument)
{
    (void)event, (void)argument;
    const int index = findActivityBlock(activity);
    if (index < 0)
        return;
    CropBlock& crop = mCropBlocks[index];
    if (crop.mClass == 1 || !crop.mpBlender)
        return;
    const float p = activity->getProgress();
    const std::string prefix = crop.mDirection == 1 ? "dir1" : "dir2";
    std::string animation;
    switch (crop.mFallStage)
    {
    case 0:
        animation = p < kFrontFalls ? "-front-shake" : "-front-fall";
        crop.mFallStage = p < kFrontFalls ? 0 : 1;
        break;
    case 1:
        animation = p < kMidFalls ? "-mid-shake" : "-mid-fall";
        crop.mFallStage = p < kMidFalls ? 1 : 2;
        break;
    case 2:
        if (p < kBackFalls)
            animation = "-back-shake";
        else if (p <= 1.0f)
        {
            animation = "-back-fall";
            crop.mFallStage = 3;
        }
        break;
    default:
        break;
    }
    if (!animation.empty())
    {
        crop.mpBlender->blendTo(prefix + animation, false);
        // Only a row whose crop moves is walked every frame: a large farm's grown fields stand still.
        startShaking();
    }
}

void FieldCropRow::onBlockHarvested(Activity* activity)
{
    if (!mCropGrown)
        return;
    const int index = findActivityBlock(activity);
    if (index < 0)
        return;
    CropBlock& crop = mCropBlocks[index];
    // Without its activity the block is no longer found here or by advanceHarvest, and the crop
    // batches leave it out.
    crop.mpActivity = nullptr;
    if (crop.mpEntity)
    {
        mpField->getFader().fadeOutEntity(crop.mpEntity, kHarvestFadeSeconds, true, true, kHarvestFadeGroup);
        // Hidden only after the fade was started from it. The model itself stays until
        // destroyCropBlocks.
        crop.mpEntity->setVisible(false);
    }
    if (crop.mpEffect)
    {
        mpField->getEffects().destroyEffect(crop.mpEffect);
        crop.mpEffect = nullptr;
    }
}

// Brings back flags only: no ground, model or activity is made. This is why the other methods test
// these pointers before they use them.
void FieldCropRow::restoreSaved(bool cropGrown, const std::vector<bool>& sown, const std::vector<bool>& cropFlags)
{
    QOR_ASSERT(sown.size() == static_cast<std::size_t>(kBlocks) &&
               cropFlags.size() == static_cast<std::size_t>(kBlocks));
    setCropGrown(cropGrown);
    for (int i = 0; i < kBlocks; ++i)
    {
        mSownBlocks[i].enabled = sown[i];
        mCropBlocks[i].enabled = cropFlags[i];
    }
}

// --- StaticFieldGeom ---------------------------------------------------------

StaticFieldGeom::StaticFieldGeom(Field* field, AlphaFader& fader)
    : mpField(field), mFader(fader), mpCrops(new StaticGeometryBuilder), mpSown(new StaticGeometryBuilder)
{
    mFader.addListener(this);
}

StaticFieldGeom::~StaticFieldGeom()
{
    // Taken off the fader first, so no finished fade can start a rebuild while the batches are
    // going.
    mFader.removeListener(this);
    reset();
}

void StaticFieldGeom::reset()
{
    // The models taken out of the scene are given back before the builders are emptied.
    mpCrops->restoreModels();
    mpSown->restoreModels();
    mpCrops->clear();
    mpSown->clear();
}

void StaticFieldGeom::setVisible(bool visible)
{
    // Reaches the batches only; blocks that draw on their own keep their own visibility.
    mpCrops->setVisible(visible);
    mpSown->setVisible(visible);
}

void StaticFieldGeom::rebuildCrops()
{
    for (int row = 0; row < Field::kRows; ++row)
    {
        for (const CropBlock& crop : mpField->getCropRow(row)->getCropBlocks())
        {
            // A harvested crop still has its hidden model but no activity, which keeps it out of
            // the batch.
            if (crop.mpModel && crop.mpActivity)
                mpCrops->addModel(crop.mpModel);
        }
    }
    // The single models leave the scene only once the batch stands in for them, or they would be
    // drawn twice. If nothing was built they go on drawing themselves.
    if (mpCrops->build(true))
        mpCrops->detachModels();
}

// Frees the crop about to be harvested: batched geometry cannot play its shake and fall, so this
// block stays out and draws its own model. The old batch is undone first, and the crops still
// waiting are gathered anew.
void StaticFieldGeom::rebuildCropsExcept(const Activity* activity)
{
    mpCrops->restoreModels();
    mpCrops->clear();
    for (int row = 0; row < Field::kRows; ++row)
    {
        for (const CropBlock& crop : mpField->getCropRow(row)->getCropBlocks())
        {
            // Only crops whose harvest has not begun: one handed out a moment ago has no progress yet.
            if (crop.mpModel && crop.mpActivity && crop.mpActivity != activity &&
                crop.mpActivity->getProgress() == 0.0f && !crop.mpActivity->isInProgress() &&
                !crop.mpActivity->isFinished())
                mpCrops->addModel(crop.mpModel);
        }
    }
    if (mpCrops->build(true))
        mpCrops->detachModels();
}

void StaticFieldGeom::onFadeInFinished(Ogre::Entity* entity)
{
    (void)entity;
    // A sowing fades its blocks in one after the other, each for longer than
    // a block takes: the batch is made once the last of them is done, not
    // again for every block. The blocks done before draw on their own till then.
    if (mFader.isFadingIn())
        return;
    // Blocks of the earlier batch come back into the scene first, so the loop below gathers old
    // and new ones alike.
    mpSown->restoreModels();
    mpSown->clear();
    for (int row = 0; row < Field::kRows; ++row)
    {
        for (const SownBlock& sown : mpField->getCropRow(row)->getSownBlocks())
        {
            // Ground that was made but is hidden belongs to a block not sown in the current round,
            // so it stays out.
            if (sown.mpEntity && sown.mpEntity->getVisible())
                mpSown->addEntity(sown.mpNode, sown.mpEntity);
        }
    }
    mpSown->setRenderQueueGroup(kSownBatchGroup);
    if (mpSown->build(true))
        mpSown->detachModels();
}

} // namespace Game
