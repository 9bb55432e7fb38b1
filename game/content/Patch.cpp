/*
 * Runs a vegetable patch through its year: building, sowing, watering, picking, ploughing and
 * weeding. Season starts and finished jobs decide which job comes next, while activity callbacks
 * turn an activity's tag into a slot and plant and change that slot's look. The slots hold the
 * models; the instancing class gathers the visible ones into batches and takes the single models
 * out of the scene. Slots may therefore replace or delete models only after the batches have given
 * them back, and a change in what is visible needs a rebuild to reach the screen.
 */
#include "game/content/Patch.h"

#include "game/content/ContentScenario.h"
#include "game/content/PatchSlot.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameRules.h"
#include "game/present/EffectManager.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/JobIcon.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <cmath>
#include <map>

namespace Game
{

namespace
{
/// Entries stand this far from the patch's centre, one toward each side.
const float kPatchEntryDistance = 3.0f;
/// An entry joins the roads, paths and tile centres nearer than this.
const float kPatchEntryReach = 1.5f;
const char* const kPatchWateredMaterial = "tilecontent_patch_watered";
/// Activities of sowing and picking are tagged slot x 100 + plant.
const int kPatchPlantTagFactor = 100;
// Season indexes as SeasonInfo::season and the batch mode carry them. The code tests for summer
// only, so another value is handled like spring.
const int kPatchSummer = 1;
const int kPatchSpring = 0;

// The model's first entity answers for the whole model. A null model or one without entities
// counts as not shown, so callers can pass a slot's answer straight in.
bool isPatchModelShown(const Model* model)
{
    return model && !model->getEntities().empty() && model->getEntities().front()->isVisible();
}

} // namespace

// --- VegetableInstancing ----------------------------------------------------

VegetableInstancing::VegetableInstancing(Patch& patch) : mPatch(patch)
{
    // The batches exist from here to the end of the object, so the other methods use them without
    // a null check.
    for (std::unique_ptr<InstancedGeometryBuilder>& batch : mBatches)
        batch.reset(new InstancedGeometryBuilder);
}

// Defined here because the header only forward-declares InstancedGeometryBuilder, and unique_ptr
// needs the complete type to delete it.
VegetableInstancing::~VegetableInstancing() = default;

// Which entity finished does not matter: the batches are remade as a whole from what is visible
// now.
void VegetableInstancing::onFadeInFinished(Ogre::Entity* entity)
{
    (void)entity;
    rebuild();
}

void VegetableInstancing::onFadeOutStarted(Ogre::Entity* entity)
{
    (void)entity;
    rebuild();
}

void VegetableInstancing::release(Batch batch)
{
    // Restoring comes before clearing, while the batch still holds the models it has to give back.
    mBatches[batch]->restoreModels();
    mBatches[batch]->clear();
}

// Call this before slots replace, reset or delete their models; otherwise a batch would go on
// referring to models that are gone.
void VegetableInstancing::clear()
{
    for (int batch = 0; batch < VB_COUNT; ++batch)
        release(static_cast<Batch>(batch));
}

void VegetableInstancing::setVisible(bool visible)
{
    for (std::unique_ptr<InstancedGeometryBuilder>& batch : mBatches)
        batch->setVisible(visible);
}

void VegetableInstancing::rebuild()
{
    // This check has to come first, because isBigVegetable() and hasLeaves() below assert that a
    // vegetable is chosen. Without one the batches are left just as they are.
    if (!mPatch.getProperties())
        return;
    const bool leafy = mPatch.isBigVegetable() && mPatch.hasLeaves();
    const bool summer = mMode == kPatchSummer;
    // The old batches give their models back before the loop asks what is visible, so models taken
    // out by the last rebuild can be gathered again.
    release(VB_PLANTS);
    release(VB_SHADOWS);
    if (!summer || leafy)
    {
        release(VB_FIRST_LEAVES);
        release(VB_SECOND_LEAVES);
    }
    for (int index = 0; index < Patch::kSlotCount; ++index)
    {
        const PatchSlot& slot = mPatch.getSlot(index);
        for (int plant = 0; plant < slot.getPlantCount(); ++plant)
        {
            if (!summer)
            {
                // In spring the shadow's visibility decides for the seedling and its shadow
                // together; a seedling whose shadow is hidden stays out of the batch.
                if (isPatchModelShown(slot.getSeedShadow(plant)))
                {
                    mBatches[VB_PLANTS]->addModel(slot.getSeedModel(plant));
                    mBatches[VB_SHADOWS]->addModel(slot.getSeedShadow(plant));
                }
                continue;
            }
            // In summer it is the vegetable itself that decides, and its shadow follows it into
            // the batch.
            if (isPatchModelShown(slot.getShownVegetable(plant)))
            {
                mBatches[VB_PLANTS]->addModel(slot.getShownVegetable(plant));
                mBatches[VB_SHADOWS]->addModel(slot.getVegetableShadow(plant));
            }
            // The two leaf layers are tested apart from the vegetable, so leaves can stay batched
            // after their vegetable has been picked.
            if (leafy && isPatchModelShown(slot.getShownFirstLeaves(plant)))
                mBatches[VB_FIRST_LEAVES]->addModel(slot.getShownFirstLeaves(plant));
            if (leafy && isPatchModelShown(slot.getShownSecondLeaves(plant)))
                mBatches[VB_SECOND_LEAVES]->addModel(slot.getShownSecondLeaves(plant));
        }
    }
    // Models stay in the scene until their batch stands: a batch that could not be built draws nothing.
    const bool plantsBuilt = mBatches[VB_PLANTS]->build(true);
    const bool shadowsBuilt = mBatches[VB_SHADOWS]->build(true);
    // The short circuit leaves the leaf batches unbuilt in spring and for vegetables without
    // leaves, and the false result then skips their detaching.
    const bool leavesBuilt = summer && leafy && mBatches[VB_FIRST_LEAVES]->build(true);
    const bool secondLeavesBuilt = summer && leafy && mBatches[VB_SECOND_LEAVES]->build(true);
    // Without a plant batch none of the others is switched over either: plants, shadows and leaves
    // all stay in the scene as single models.
    if (!plantsBuilt)
        return;
    mBatches[VB_PLANTS]->detachModels();
    if (shadowsBuilt)
        mBatches[VB_SHADOWS]->detachModels();
    if (leavesBuilt)
        mBatches[VB_FIRST_LEAVES]->detachModels();
    if (secondLeavesBuilt)
        mBatches[VB_SECOND_LEAVES]->detachModels();
}

// --- Patch ------------------------------------------------------------------

Patch::Patch()
    : mpVegetableInstancing(new VegetableInstancing(*this))
    , mpEffects(new EffectInstanciator(EffectManager::single()))
    , mpWeedBatch(new StaticGeometryBuilder)
    , mpFader(new AlphaFader(true, TileContentFactory::sharedFadeClones()))
{
    // From here on the fader's events rebuild the batches. The destructor undoes this link before
    // either side is deleted.
    mpFader->addListener(mpVegetableInstancing.get());
    for (PatchSlot*& slot : mpSlots)
    {
        // A slot knows only its owner at this point; its node and index follow in build(), which
        // needs the patch's own scene node.
        slot = new PatchSlot;
        slot->setOwner(this);
    }
}

Patch::~Patch()
{
    // The batches hand their models back before the slots delete them.
    mpVegetableInstancing->clear();
    mpWeedBatch->restoreModels();
    mpWeedBatch->clear();
    // The listener is taken off while both objects are alive, and the fader goes before the slots,
    // so no fade can start a rebuild over slots that are being deleted.
    mpFader->removeListener(mpVegetableInstancing.get());
    mpFader.reset();
    for (PatchSlot*& slot : mpSlots)
    {
        delete slot;
        slot = nullptr;
    }
    destroyOwnEntity(mpSticksEntity);
    destroyOwnEntity(mpGroundEntity);
    destroyOwnEntity(mpWateredEntity);
    mpVegetableInstancing.reset();
    mpWeedBatch.reset();
    mpEffects.reset();
}

// Throws on a slot outside 0 to 3, so a wrong tag stops here instead of reading past the array.
// Callers that may get a bad slot ask hasSlotPlant() first.
PatchSlot& Patch::getSlot(int slot) const
{
    if (slot < 0 || slot >= kSlotCount)
        QOR_THROW("No such patch slot: " + std::to_string(slot));
    return *mpSlots[slot];
}

// Needs a chosen vegetable, so callers test getProperties() first. An item of another kind fails
// the cast and throws with its name.
const VegetableTypeInfo& Patch::vegetableInfo() const
{
    QOR_ASSERT(getProperties());
    const ContentTypeInfo* item = getProperties()->getItem();
    QOR_ASSERT(item != NULL);
    const VegetableTypeInfo* info = dynamic_cast<const VegetableTypeInfo*>(item->specificInfo.get());
    if (!info)
        QOR_THROW("Patch content without vegetable data: " + item->name);
    return *info;
}

bool Patch::isBigVegetable() const
{
    return vegetableInfo().isBig;
}

bool Patch::hasLeaves() const
{
    return vegetableInfo().hasLeaves;
}

// With perPlant, tag 203 gives 203 / 100 = slot 2, and the caller gets plant 3 from 203 % 100.
// Building, watering, weeding and ploughing tags are the slot number itself. This works while a
// slot has fewer than 100 plants.
int Patch::slotOfTag(int tag, bool perPlant)
{
    return perPlant ? tag / kPatchPlantTagFactor : tag;
}

// --- Build ------------------------------------------------------------------

void Patch::build(bool restored)
{
    (void)restored;
    Ogre::SceneNode* node = getNode();
    QOR_ASSERT(node != NULL);
    for (int i = 0; i < kSlotCount; ++i)
    {
        // A slot that already has its node keeps it, so a second pass does not create a child node
        // under the same name.
        if (mpSlots[i]->getNode())
            continue;
        Ogre::SceneNode* slotNode = node->createChildSceneNode(node->getName() + "slot" + std::to_string(i));
        // The four slots share one layout, turned by a quarter each: 0, 90, 180 and 270 degrees.
        slotNode->yaw(Ogre::Degree(90.0f * static_cast<float>(i)));
        mpSlots[i]->setNode(slotNode);
        mpSlots[i]->setIndex(i);
    }

    if (Terrain* terrain = Terrain::singlePtr())
    {
        const Ogre::Affine3& transform = node->_getFullTransform();
        for (int k = 0; k < kSlotCount; ++k)
        {
            // In the patch's own space k = 0 gives (3, 0, 0) and k = 1 gives (0, 0, 3). The node's
            // full transform then carries these points into the world, so the entries turn with
            // the patch.
            const float angle = Ogre::Math::HALF_PI * static_cast<float>(k);
            const Ogre::Vector3 at = transform * Ogre::Vector3(kPatchEntryDistance * std::cos(angle), 0.0f,
                                                               kPatchEntryDistance * std::sin(angle));
            const Ogre::Vector2 ground(at.x, at.z);
            NavNode* nav = new NavNode(ground, NNK_ENTRANCE);
            // Zero connections mean that nothing walkable is in reach on this side. The node is
            // deleted and the side gets no entry, so a patch may end up with fewer than four.
            if (terrain->getNavGraph().connectNode(nav, NNK_PATH | NNK_ROAD | NNK_TILE, kPatchEntryReach) == 0)
            {
                delete nav;
                continue;
            }
            getPlan()->getWorkplace()->addEntry(
                new Entry(nav, getHeadingTo(ground), getEntryWeight(), Ogre::Vector2::ZERO));
        }
    }

    // A finished patch shows its ground; one still under construction gets sticks and a bed in
    // each slot, which createFollowUpJob() removes when the building job ends.
    if (isOperational())
        showGround();
    else
    {
        mpSticksEntity = TileContentFactory::single().createPatchSticks();
        node->attachObject(mpSticksEntity);
        for (PatchSlot* slot : mpSlots)
            slot->createBed();
    }

    for (PatchSlot* slot : mpSlots)
    {
        // Only a patch that already has its vegetable can set up plants here; vegetableInfo()
        // would assert without one.
        if (getProperties())
        {
            const VegetableTypeInfo& info = vegetableInfo();
            slot->setup(getProperties()->getItem(), info.isBig, info.hasLeaves, info.variations);
        }
        slot->restoreLook();
        if (mWeedy)
            slot->setWeedLevel(1.0f);
    }
    rebuildWeeds();
    // The mode is set before the rebuild because it chooses between seedlings and vegetables.
    // Without a manager the patch counts as being in spring.
    mpVegetableInstancing->setMode(getManager() ? getManager()->getScenario().getSeasonIndex() : kPatchSpring);
    mpVegetableInstancing->rebuild();
}

void Patch::showGround()
{
    // Made once, so calling this again only marks the slots as built once more.
    if (!mpGroundEntity)
    {
        mpGroundEntity = TileContentFactory::single().createPatchSlots();
        getNode()->attachObject(mpGroundEntity);
    }
    for (PatchSlot* slot : mpSlots)
        slot->markBuilt();
}

void Patch::showWatered()
{
    // The overlay is made once and kept. A season start only detaches it, and the next watering
    // attaches the same entity again.
    if (!mpWateredEntity)
    {
        mpWateredEntity = TileContentFactory::single().createPatchSlotsOverlay();
        mpWateredEntity->getSubEntity(0)->setMaterialName(kPatchWateredMaterial);
    }
    // Ogre does not accept an object that is already attached, so a patch that still shows the
    // look is left alone.
    if (!mpWateredEntity->getParentSceneNode())
        getNode()->attachObject(mpWateredEntity);
}

bool Patch::showsWatered() const
{
    return mpWateredEntity && mpWateredEntity->getParentSceneNode();
}

void Patch::makeWeedy()
{
    mWeedy = true;
    // The levels are set before the batch is remade, since rebuildWeeds() collects the weeds from
    // the slots as they stand.
    for (PatchSlot* slot : mpSlots)
        slot->setWeedLevel(1.0f);
    rebuildWeeds();
    // A weedy patch does not ask for a vegetable until it is weeded.
    updateQueryIcon();
}

void Patch::rebuildWeeds()
{
    // The old batch is emptied before the instancing check, so with instancing disabled the patch
    // is left with no weed batch at all.
    mpWeedBatch->restoreModels();
    mpWeedBatch->clear();
    if (PresentationHost::single().isInstancingDisabled())
        return;
    // The weeds keep no engine objects: an entity per look stands for them until the batch is built.
    std::map<int, Ogre::Entity*> lookEntities;
    // The map is shared by the four slots, so a look that appears in several of them needs just
    // one entity.
    for (PatchSlot* slot : mpSlots)
        slot->addWeedsTo(*mpWeedBatch, lookEntities);
    // Nothing stands in the scene for the batch to take out: this shows the batch.
    if (mpWeedBatch->build(false))
        mpWeedBatch->detachModels();
    for (auto& look : lookEntities)
        destroyOwnEntity(look.second);
}

// --- Properties, seasons, visibility ----------------------------------------

void Patch::applyProperties()
{
    // A choice leads to planting in spring only; clearing the properties with null also ends here
    // and posts nothing.
    if (!getProperties() || !getManager() || !getManager()->isSpring())
        return;
    // The planting job needs a free workplace. A weedy patch has its weeding job there, which is
    // why needsPropertiesChoice() holds the question back until the weeds are gone.
    QOR_ASSERT(!getPlan()->getWorkplace()->getJob());
    JobFactory::single().createPlantJob(getPlan());
}

bool Patch::acceptsProperties() const
{
    return getManager() && getManager()->isSpring();
}

bool Patch::needsPropertiesChoice() const
{
    return isOperational() && acceptsProperties() && !getProperties() && !mWeedy;
}

void Patch::placeWorkplaceIcons()
{
    Workplace* workplace = getPlan()->getWorkplace();
    const Ogre::Vector3 at = getNode()->_getDerivedPosition();
    const Ogre::Quaternion turn = getNode()->_getDerivedOrientation();
    workplace->placeJobIcon(at, turn);
    workplace->placeQueryIcon(at, turn);
}

void Patch::onVisibilityChanged(bool visible)
{
    if (getProperties())
        mpVegetableInstancing->setVisible(visible);
    mpWeedBatch->setVisible(visible);
}

// Does nothing when the workplace already has a job, so the first one posted wins. The order of
// calls in onSeasonStarted() is thus the order of priority.
void Patch::postJob(WorkType workType)
{
    Workplace* workplace = getPlan()->getWorkplace();
    QOR_ASSERT(workplace != NULL);
    if (workplace->getJob())
        return;
    workplace->setJob(new Job(workType));
}

void Patch::growWeeds(int season)
{
    // A patch still weedy from an earlier season skips the dice and only has its weeding posted
    // again.
    if (!mWeedy && GameRules::rollTwoDice(&season))
        makeWeedy();
    if (mWeedy)
        postJob(W_WEED_PATCH);
}

// Clears the watered look and sets the batch mode for every season, then splits. Summer deals out
// the yield and posts one job, with picking before weeding before ploughing; otherwise the patch
// is emptied for a new choice. The mode has to be set before the rebuilds in either branch.
void Patch::onSeasonStarted(const SeasonInfo& season)
{
    if (mpWateredEntity && mpWateredEntity->getParentSceneNode())
        mpWateredEntity->detachFromParent();
    for (PatchSlot* slot : mpSlots)
    {
        slot->clearWatering();
        if (!slot->isSlotBuilt())
            slot->setBedProgress(0.0f);
    }
    mpVegetableInstancing->setMode(season.season);
    Workplace* workplace = getPlan()->getWorkplace();

    if (season.season == kPatchSummer)
    {
        // Spring's planting and watering have no place in summer; any other job that survived stays.
        const Job* survivor = workplace->getJob();
        if (survivor && (survivor->getWorkType() == W_PLANT_PATCH || survivor->getWorkType() == W_WATER_PATCH))
            workplace->removeJob();
        std::vector<int> classes;
        if (TileContentProperties* props = getProperties())
        {
            // Turns counts into a list with one entry per vegetable: 2 of class 1 and 1 of class 3
            // give 1, 1, 3. A negative count is taken as 0, since the cast to size_t would make it
            // enormous.
            for (const auto& amount : props->mAmountByQuality)
                classes.insert(classes.end(), static_cast<std::size_t>(std::max(amount.second, 0)), amount.first);
            const int count = static_cast<int>(classes.size());
            // Swapping entries at random keeps one class from filling the first slots. With an
            // empty list the loop does not run, so randInt() never gets the range 0 to -1.
            for (int i = 0; i < count; ++i)
                std::swap(classes[i], classes[QOR::randInt(0, count - 1)]);
        }
        for (PatchSlot* slot : mpSlots)
        {
            slot->takeClasses(classes);
            mpVegetableInstancing->rebuild();
        }
        bool harvest = false;
        // One slot with something to pick is enough, because a single job serves the whole patch.
        // A harvest also rules out the weed roll below, even when a surviving job kept the picking
        // from being posted.
        for (PatchSlot* slot : mpSlots)
        {
            if (!slot->hasHarvest())
                continue;
            // The picking takes its fitness only when it is posted.
            if (!workplace->getJob())
            {
                postJob(W_HARVEST_PATCH);
                removeFitness(GameRules::getFitnessTier(getProperties()->getItem()));
            }
            harvest = true;
            break;
        }
        if (!harvest && !workplace->getJob() && isOperational())
            growWeeds(season.season);
        // Measured after the harvest has taken its fitness, so that loss is included: with a
        // maximum of 5 and 3 left, 2 are to be restored. When picking or weeding holds the
        // workplace, ploughing comes later through createFollowUpJob().
        mFitnessToRestore = getMaxFitness() - getFitness();
        if (mFitnessToRestore > 0 && !workplace->getJob())
            postJob(W_PLOUGH_PATCH);
        return;
    }

    // The batches give their models back before the slots are reset.
    mpVegetableInstancing->clear();
    setProperties(nullptr);
    for (PatchSlot* slot : mpSlots)
    {
        slot->reset();
        slot->setGrowth(1.0f);
    }
    // Weeds grow on built patches only: a patch under construction has its building to do first.
    if (isOperational())
        growWeeds(season.season);
    mpVegetableInstancing->rebuild();
    // With 0 here, a weeding done in spring is not followed by ploughing, even if fitness is
    // missing.
    mFitnessToRestore = 0;
}

// --- Jobs -------------------------------------------------------------------

void Patch::onWorkerArrived(Job* job, Worker* worker)
{
    // Every patch job has its activities from its start.
    (void)job, (void)worker;
}

// Prepares the patch for a job of its own kinds. Building has no case here and falls through to
// the default, which does nothing.
void Patch::updateWorkProgress(Job* job)
{
    switch (job->getWorkType())
    {
    case W_PLANT_PATCH:
    {
        QOR_ASSERT(getProperties());
        // A new planting: nothing of it has been paid for yet.
        mSeedPaidTags.clear();
        const VegetableTypeInfo& info = vegetableInfo();
        // The batches let go of the plants that the slots now replace.
        mpVegetableInstancing->clear();
        // The slots need their plants before prepareJob() runs, because the job factory reads
        // plant counts and positions from them.
        for (PatchSlot* slot : mpSlots)
            slot->setup(getProperties()->getItem(), info.isBig, info.hasLeaves, info.variations);
        JobFactory::single().prepareJob(job, getPlan());
        break;
    }
    case W_HARVEST_PATCH:
    case W_PLOUGH_PATCH:
    case W_WEED_PATCH:
    case W_WATER_PATCH:
        JobFactory::single().prepareJob(job, getPlan());
        break;
    default:
        break;
    }
}

// Takes the activity's first spot, whose 2D y is the world's z. Without spots the world origin is
// used, and without terrain the height is 0.
Ogre::Vector3 Patch::groundBelow(const Activity* activity) const
{
    const Ogre::Vector2 at =
        activity->getSpots().empty() ? Ogre::Vector2::ZERO : activity->getSpots().front()->getPosition();
    if (Terrain* terrain = Terrain::singlePtr())
        return terrain->getTerrainPoint(at);
    return Ogre::Vector3(at.x, 0.0f, at.y);
}

void Patch::onActivityProgress(Activity* activity)
{
    const float progress = activity->getProgress();
    switch (activity->getOwner()->getWorkType())
    {
    case W_BUILD_PATCH:
        getSlot(slotOfTag(activity->getTag(), false)).setBedProgress(progress);
        break;
    case W_WATER_PATCH:
        getSlot(slotOfTag(activity->getTag(), false)).setWateringProgress(progress);
        break;
    case W_WEED_PATCH:
        // The slot's answer decides whether the weed batch is remade, so not every progress report
        // has to cost a rebuild.
        if (getSlot(slotOfTag(activity->getTag(), false)).setWeedProgress(progress))
            rebuildWeeds();
        break;
    default:
        break;
    }
}

void Patch::onActivityStarted(Activity* activity, Worker* worker)
{
    const WorkType workType = activity->getOwner()->getWorkType();
    if (workType == W_PLANT_PATCH || workType == W_HARVEST_PATCH)
    {
        // Links the worker's mode to this patch, so that its sowing and picking steps reach
        // showSeed(), preparePick(), cloneVegetable() and pickVegetable(). A worker in another
        // mode fails the cast and is left alone.
        if (auto* planting = dynamic_cast<PatchPlantingActivityMode*>(getCurrentMode(worker)))
            planting->setPatch(this);
    }
    switch (workType)
    {
    case W_PLANT_PATCH:
        // A planting that was aborted and is started again has had its seed already.
        if (!mSeedPaidTags.insert(activity->getTag()).second)
            break;
        QOR_ASSERT(getProperties());
        QOR_ASSERT(getManager() != NULL);
        getManager()->payForSeed(getProperties()->getItem(), groundBelow(activity));
        break;
    case W_WATER_PATCH:
        getSlot(slotOfTag(activity->getTag(), false)).startWatering();
        break;
    default:
        break;
    }
}

// Guards the calls from the worker's mode: a slot or plant out of range is ignored there rather
// than thrown on. The slot is checked first because getSlot() throws.
bool Patch::hasSlotPlant(int slot, int plant) const
{
    return slot >= 0 && slot < kSlotCount && plant >= 0 && plant < getSlot(slot).getPlantCount();
}

void Patch::showSeed(int slot, int plant)
{
    // A seedling already shown is not shown again, so a repeated call changes nothing.
    if (hasSlotPlant(slot, plant) && !isPatchModelShown(getSlot(slot).getSeedModel(plant)))
        getSlot(slot).showSeed(plant, false);
}

void Patch::preparePick(int slot, int plant)
{
    if (hasSlotPlant(slot, plant))
        getSlot(slot).preparePick(plant, false);
}

// When the result is null, orientation is left as the caller passed it.
Ogre::Entity* Patch::cloneVegetable(int slot, int plant, Ogre::Quaternion& orientation)
{
    if (!hasSlotPlant(slot, plant) || !isPatchModelShown(getSlot(slot).getShownVegetable(plant)))
        return nullptr;
    return getSlot(slot).cloneVegetable(plant, orientation);
}

void Patch::pickVegetable(int slot, int plant)
{
    // Once the vegetable is hidden a further call does nothing, so a plant is not picked twice.
    if (hasSlotPlant(slot, plant) && isPatchModelShown(getSlot(slot).getShownVegetable(plant)))
        getSlot(slot).pickVegetable(plant);
}

void Patch::onActivityFinished(Activity* activity)
{
    Job* job = activity->getOwner();
    QOR_ASSERT(job != NULL);
    const int tag = activity->getTag();
    switch (job->getWorkType())
    {
    case W_PLANT_PATCH:
    {
        // Sowing and picking tags name slot and plant together, unlike those of the other patch
        // jobs.
        PatchSlot& slot = getSlot(slotOfTag(tag, true));
        const int plant = tag % kPatchPlantTagFactor;
        // A sowing that ended without its animation's mark still leaves its seedling.
        if (!isPatchModelShown(slot.getSeedModel(plant)))
        {
            slot.showSeed(plant, true);
            mpVegetableInstancing->rebuild();
        }
        slot.markPlanted(plant);
        QOR_ASSERT(getProperties());
        // The amount grows by one with each finished sowing, so plants whose sowing never finished
        // are not counted.
        getProperties()->mAmount += 1;
        break;
    }
    case W_HARVEST_PATCH:
    {
        PatchSlot& slot = getSlot(slotOfTag(tag, true));
        const int plant = tag % kPatchPlantTagFactor;
        // Covers a picking that ended before the worker's mode had taken the vegetable off;
        // otherwise it is already hidden.
        if (isPatchModelShown(slot.getShownVegetable(plant)))
            slot.pickVegetable(plant);
        slot.markPicked(plant);
        QOR_ASSERT(getProperties());
        const ContentTypeInfo* item = getProperties()->getItem();
        // The revenue depends on the quality class this one plant holds, so plants of the same
        // patch can bring different sums.
        GameplayHub::single().fireProduced(item, GameRules::getProductRevenue(item, slot.getPlantClass(plant)),
                                           groundBelow(activity));
        break;
    }
    case W_BUILD_PATCH:
        getSlot(slotOfTag(tag, false)).finishBed();
        break;
    case W_PLOUGH_PATCH:
    {
        // The amount fixed at the season start is what gets shared out, not the loss remaining
        // now, which shrinks with every slot ploughed.
        restorePloughedShare(*job, mFitnessToRestore);
        getSlot(slotOfTag(tag, false)).hideLeaves();
        mpVegetableInstancing->rebuild();
        break;
    }
    case W_WATER_PATCH:
        getSlot(slotOfTag(tag, false)).finishWatering();
        break;
    default:
        break;
    }
}

void Patch::onJobCancelled(Job* job)
{
    if (!job)
        return;
    // Giving up a harvest costs one more fitness point on top of what was taken when it was
    // posted. A cancelled watering keeps credit for the part already done.
    if (job->getWorkType() == W_HARVEST_PATCH)
        removeFitness(1);
    else if (job->getWorkType() == W_WATER_PATCH)
        keepWorkShareOf(*job);
}

void Patch::firePoints(const Job* job) const
{
    // Nothing is announced for a job that earned no points.
    const int points = job->getRankPoints();
    if (points > 0)
        GameplayHub::single().firePointsEarned(points, getNode()->_getDerivedPosition());
}

// Does the closing work of a finished job and returns the next one, or null when the chain ends.
// Planting leads to watering; picking and weeding lead to ploughing if fitness is missing.
Job* Patch::createFollowUpJob(Job* job)
{
    // A ploughing restores lost fitness: one with nothing to restore would have no work and never end.
    const bool fitnessLost = getMaxFitness() - getFitness() >= 1;
    switch (job->getWorkType())
    {
    case W_BUILD_PATCH:
        destroyOwnEntity(mpSticksEntity);
        // The construction look goes before the finished ground is shown, and only then is the
        // patch's state changed.
        for (PatchSlot* slot : mpSlots)
            slot->removeBed();
        showGround();
        setState(true, true);
        firePoints(job);
        return nullptr;
    case W_PLANT_PATCH:
        firePoints(job);
        return new Job(W_WATER_PATCH);
    case W_WATER_PATCH:
        // The full work factor is set before the yield is recomputed. The properties can be
        // missing, hence the check.
        if (getProperties())
            getProperties()->mWorkFactor = 1.0f;
        recomputeYield();
        showWatered();
        for (PatchSlot* slot : mpSlots)
            slot->clearWatering();
        firePoints(job);
        return nullptr;
    case W_HARVEST_PATCH:
        // The slots are marked while the vegetable is still set; after the next statement
        // vegetableInfo() can no longer be used.
        for (PatchSlot* slot : mpSlots)
            slot->markHarvested();
        setProperties(nullptr);
        if (JobIcon* icon = getPlan()->getWorkplace()->getJobIcon())
            icon->hide(true);
        return fitnessLost ? new Job(W_PLOUGH_PATCH) : nullptr;
    case W_PLOUGH_PATCH:
        if (getFitness() != getMaxFitness())
            addFitness(getMaxFitness());
        firePoints(job);
        return nullptr;
    case W_WEED_PATCH:
        // Cleared before the icon is updated, because needsPropertiesChoice() answers no while the
        // patch is weedy.
        mWeedy = false;
        updateQueryIcon();
        // Both must hold: a loss noted at the summer start and one that still exists now. When
        // ploughing follows, no points are fired for the weeding here.
        if (mFitnessToRestore >= 1 && fitnessLost)
            return new Job(W_PLOUGH_PATCH);
        firePoints(job);
        return nullptr;
    default:
        return nullptr;
    }
}

// --- What the job factory reads ---------------------------------------------

Ogre::SceneNode* Patch::getSlotModelNode(int slot) const
{
    const Model* model = getSlot(slot).getSlotModel();
    // The slots must have been set up with a vegetable before this is asked; an empty slot throws
    // instead of returning null.
    if (!model || !model->getRootNode())
        QOR_THROW("Patch slot without plants: " + std::to_string(slot));
    return model->getRootNode();
}

Ogre::SceneNode* Patch::getSlotNode(int slot) const
{
    return getSlot(slot).getNode();
}

int Patch::getSlotPlantCount(int slot) const
{
    return getSlot(slot).getPlantCount();
}

bool Patch::isSlotPlantGrown(int slot, int plant) const
{
    return getSlot(slot).isGrown(plant);
}

Ogre::Vector2 Patch::getSlotPlantPosition(int slot, int plant) const
{
    return getSlot(slot).getPlantPosition(plant);
}

} // namespace Game
