/*
 * Carries a field through building, sowing, harvest and ploughing by reacting to what its
 * workplace reports. The season start and createFollowUpJob choose the next job, and workers'
 * arrivals, progress and finished activities then change the rows. FieldLayout turns an activity's
 * tag into a row and a block, which is how a report finds its piece of ground. Crop rows live as
 * long as the field, while tilth rows come and go with building and ploughing. The fader and the
 * static geometry hold on to the rows' entities and must let go before rows are deleted.
 */
#include "game/content/Field.h"

#include "game/content/FieldCropRow.h"
#include "game/content/FieldLayout.h"
#include "game/content/FieldTilthRow.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameRules.h"
#include "game/present/AlphaFader.h"
#include "game/present/EffectManager.h"
#include "game/present/MaterialClonePool.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/JobIcon.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

namespace Game
{

namespace
{
/// Entry nodes stand this far from the tile's centre toward the row ends.
const float kEntryInset = 2.75f;
/// Entry nodes are joined to roads, paths and tile centres this close.
const float kEntryReach = 2.4f;
const int kEntryLinkKinds = NNK_PATH | NNK_ROAD | NNK_TILE;
const char* const kFieldRowsMaterial = "tilecontent_field_row_";

bool isFieldWork(int workType)
{
    return workType == W_BUILD_FIELD || workType == W_SOW_FIELD || workType == W_SOW_FIELD_EXTRA ||
           workType == W_PLOUGH_FIELD || workType == W_HARVEST_FIELD;
}

// A missing activity or owner gives W_NONE, so callers can compare the type without checking for
// null themselves.
int workTypeOf(const Activity* activity)
{
    return activity && activity->getOwner() ? activity->getOwner()->getWorkType() : W_NONE;
}
} // namespace

Field::Field()
    : mpFader(new AlphaFader(true, TileContentFactory::sharedFadeClones()))
    , mpEffects(new EffectInstanciator(EffectManager::single()))
{
    for (int row = 0; row < kRows; ++row)
    {
        mpCropRows[row] = new FieldCropRow;
        mpCropRows[row]->setRowIndex(row);
        mpCropRows[row]->setField(this);
    }
    // The geometry gets this field and a reference to its fader, so the fader and the crop rows
    // are made before it.
    mpStaticGeom.reset(new StaticFieldGeom(this, *mpFader));
}

Field::~Field()
{
    // The fades and batches let go of the rows' entities before the rows destroy them.
    mpFader->clear();
    // Goes while the fader it refers to still exists; the fader itself is destroyed last.
    mpStaticGeom.reset();
    for (FieldTilthRow*& row : mpTilthRows)
    {
        delete row;
        row = nullptr;
    }
    for (FieldCropRow*& row : mpCropRows)
    {
        delete row;
        row = nullptr;
    }
    destroyOwnEntity(mpGroundEntity);
    destroyOwnEntity(mpRowsEntity);
    destroyOwnEntity(mpSticksEntity);
    releaseCropMaterial();
    mpEffects.reset();
    mpFader.reset();
}

Workplace* Field::getWorkplace() const
{
    QOR_ASSERT(getPlan() != NULL);
    return getPlan()->getWorkplace();
}

const ContentTypeInfo* Field::getCropItem() const
{
    QOR_ASSERT(getProperties());
    return getProperties()->getItem();
}

Ogre::Vector3 Field::groundBelow(const Activity* activity) const
{
    // The y of a ground position is the world's z. An activity without spots is placed by its
    // start spot.
    const Ogre::Vector2& at = activity->getSpots().empty() ? activity->getStartSpot().getPosition()
                                                           : activity->getSpots().front()->getPosition();
    if (Terrain* terrain = Terrain::singlePtr())
        return terrain->getTerrainPoint(at);
    // Without a terrain the field node's own height has to do, or 0 before there is a node.
    return Ogre::Vector3(at.x, getNode() ? getNode()->_getDerivedPosition().y : 0.0f, at.y);
}

// --- What the workplace reports ---------------------------------------------

void Field::onWorkerArrived(Job* job, Worker* worker)
{
    (void)worker;
    switch (job->getWorkType())
    {
    case W_PLOUGH_FIELD:
        // Ploughing gets its rows and their activities only now, when a worker arrives, not when
        // the job is posted.
        createTilthRows(job, false);
        break;
    case W_SOW_FIELD:
        // A new sowing: nothing of it has been paid for yet.
        mSeedPaidTags.clear();
        for (FieldCropRow* row : mpCropRows)
            row->prepareSowing(job);
        break;
    // The paid tags stay as they are here, since onActivityStarted charges for W_SOW_FIELD alone.
    case W_SOW_FIELD_EXTRA:
        for (FieldCropRow* row : mpCropRows)
            row->prepareSowing(job);
        break;
    default:
        break;
    }
}

void Field::onActivityProgress(Activity* activity)
{
    const int workType = workTypeOf(activity);
    if (workType != W_BUILD_FIELD && workType != W_PLOUGH_FIELD)
        return;
    const int row = FieldLayout::rowOfTag(activity->getTag());
    // Tags outside the rows, and rows that have no tilth, are passed over.
    if (row >= 0 && row < kRows && mpTilthRows[row])
        mpTilthRows[row]->setBlockProgress(activity->getProgress(), FieldLayout::blockOfTag(activity->getTag()));
}

void Field::onActivityStarted(Activity* activity, Worker* worker)
{
    (void)worker;
    if (workTypeOf(activity) != W_SOW_FIELD)
        return;
    // An activity that was aborted and is started again has had its seed already.
    if (!mSeedPaidTags.insert(activity->getTag()).second)
        return;
    QOR_ASSERT(getManager() != NULL);
    const ContentTypeInfo* seedOf = getProperties() ? getProperties()->getItem() : nullptr;
    getManager()->payForSeed(seedOf, groundBelow(activity));
}

void Field::onWorkerAtSpot(Activity* activity, Worker* worker, ActivitySpot* spot)
{
    (void)worker;
    const int workType = workTypeOf(activity);
    if (!isFieldWork(workType))
        return;
    // Activities chained below have a prerequisite from then on, so this runs for the one that
    // opens a pass and not again for its followers.
    if (!activity->hasPrerequisites() && spot && !activity->getSpots().empty())
    {
        const ActivitySpot& first = *activity->getSpots().front();
        // 1 means that the worker stands at the first spot and works toward rising tags, -1 that
        // he works toward falling ones. Position and heading both have to match.
        const int direction =
            spot->getPosition() == first.getPosition() && spot->getDirection() == first.getDirection() ? 1 : -1;
        ActivityGroup* group = activity->getGroup();
        if (group)
        {
            // One worker works the half row in one pass from the end where he started.
            Activity* previous = activity;
            // Starting at tag 4 with direction 1, tag 5 waits for 4 and 6 for 5, until the group
            // has no activity with the next tag.
            for (int tag = activity->getTag() + direction;; tag += direction)
            {
                Activity* next = group->getActivityByTag(tag);
                if (!next)
                    break;
                next->addPrerequisite(previous);
                // Only the spot on the side the worker comes from is kept: spot 0 for direction 1,
                // spot 1 for -1. An activity with a single spot keeps it.
                if (next->getSpots().size() > 1)
                    next->removeSpot(direction == 1 ? 1 : 0);
                previous = next;
            }
            if (workType == W_HARVEST_FIELD)
            {
                // All blocks of the group learn the direction, including those the worker reaches
                // later, because the whole pass runs one way.
                for (Activity* member : group->getActivities())
                {
                    const int row = FieldLayout::rowOfTag(member->getTag());
                    if (row >= 0 && row < kRows)
                        mpCropRows[row]->setBlockDirection(FieldLayout::blockOfTag(member->getTag()), direction);
                }
            }
        }
    }
    // The block being harvested is left out of the static crops, so that it can change while the
    // others stay batched.
    if (workType == W_HARVEST_FIELD)
        mpStaticGeom->rebuildCropsExcept(activity);
}

void Field::onActivityFinished(Activity* activity)
{
    Job* job = activity->getOwner();
    const int row = FieldLayout::rowOfTag(activity->getTag());
    const int block = FieldLayout::blockOfTag(activity->getTag());
    // The row is used as an index below, so a tag from outside the field has to be turned away
    // first.
    if (row < 0 || row >= kRows)
        return;
    switch (job->getWorkType())
    {
    case W_BUILD_FIELD:
    case W_PLOUGH_FIELD:
        if (mpTilthRows[row])
            mpTilthRows[row]->finishBlock(block);
        // Each ploughed block gives back its share of what the last harvest took.
        if (job->getWorkType() == W_PLOUGH_FIELD)
            restorePloughedShare(*job, mFitnessToRestore);
        break;
    case W_SOW_FIELD:
        mpCropRows[row]->sowBlock(activity, block);
        if (getProperties())
            getProperties()->mAmount += 1;
        break;
    case W_SOW_FIELD_EXTRA:
        // Unlike the main sowing, the extra work does not raise mAmount, or its blocks would count
        // twice.
        mpCropRows[row]->sowBlock(activity, block);
        break;
    case W_HARVEST_FIELD:
    {
        // The class is read before the row handles the harvest, so the revenue follows what the
        // block bore until then.
        const int quality = mpCropRows[row]->getCropBlocks()[block].mClass;
        mpCropRows[row]->onBlockHarvested(activity);
        if (getProperties() && getProperties()->getItem())
            GameplayHub::single().fireProduced(getCropItem(), GameRules::getProductRevenue(getCropItem(), quality),
                                               groundBelow(activity));
        break;
    }
    default:
        break;
    }
}

void Field::onJobCancelled(Job* job)
{
    if (!job)
        return;
    // A cancelled harvest costs one step of fitness. Cancelled extra sowing keeps the share of
    // work done, whereas a finished one sets the factor to 1 in createFollowUpJob.
    if (job->getWorkType() == W_HARVEST_FIELD)
        removeFitness(1);
    else if (job->getWorkType() == W_SOW_FIELD_EXTRA)
        keepWorkShareOf(*job);
}

void Field::onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument)
{
    if (workTypeOf(activity) != W_HARVEST_FIELD)
        return;
    // The event goes to every crop row together with its activity; the field does not work out the
    // row from the tag here.
    for (FieldCropRow* row : mpCropRows)
        row->advanceHarvest(activity, name, argument);
}

// --- The tile content's operations ------------------------------------------

void Field::build(bool restored)
{
    (void)restored;
    TileContentFactory& factory = TileContentFactory::single();
    const int tiles = getTileCount();
    // The ground and row entities are made once and kept when the field is built again.
    if (!mpGroundEntity)
        mpGroundEntity = factory.createFieldGround(tiles);
    if (!mpRowsEntity)
        mpRowsEntity = factory.createFieldRows(tiles);
    setRowsMaterial();
    // Tilth rows present at this point get their visuals here, so restoreTilthRows has to run
    // before the build.
    for (FieldTilthRow* row : mpTilthRows)
    {
        if (row)
            row->build();
    }
    for (FieldCropRow* row : mpCropRows)
        row->build();
    createEntries();
    // An unfinished field shows its sticks; its ground and rows already exist but stay out of the
    // scene until removeTilthRows attaches them.
    if (isOperational())
    {
        if (!mpGroundEntity->getParentSceneNode())
            getNode()->attachObject(mpGroundEntity);
        if (!mpRowsEntity->getParentSceneNode())
            getNode()->attachObject(mpRowsEntity);
    }
    else if (!mpSticksEntity)
    {
        mpSticksEntity = factory.createFieldSticks();
        getNode()->attachObject(mpSticksEntity);
    }
}

void Field::createEntries()
{
    std::vector<Tile*> ends;
    // A direction and the one two further on are opposite: 0 and 2, or 1 and 3 for a rotated
    // field. These are the row ends.
    const int firstDirection = mRotated ? 1 : 0;
    getPlan()->getOwnBorderTiles(ends, firstDirection);
    getPlan()->getOwnBorderTiles(ends, firstDirection + 2);
    Terrain* terrain = Terrain::singlePtr();
    QOR_ASSERT(terrain != NULL);
    Workplace* workplace = getWorkplace();
    for (std::size_t i = 0; i < ends.size(); ++i)
    {
        // The first tile puts its entries at 2.75 along the row axis and the other at -2.75; k =
        // 0, 1, 2 spreads them across at -2, 0 and 2.
        const float side = i == 0 ? -1.0f : 1.0f;
        const Ogre::Matrix4& frame = ends[i]->getNode()->_getFullTransform();
        for (int k = 0; k < 3; ++k)
        {
            const float across = 2.0f * static_cast<float>(k) - 2.0f;
            const Ogre::Vector3 local = mRotated ? Ogre::Vector3(across, 0, -kEntryInset * side)
                                                 : Ogre::Vector3(-kEntryInset * side, 0, across);
            const Ogre::Vector3 at = frame * local;
            const Ogre::Vector2 ground(at.x, at.z);
            NavNode* node = new NavNode(ground, NNK_ENTRANCE);
            // A node that links to nothing could not be reached, so it is deleted before an entry
            // takes it.
            if (terrain->getNavGraph().connectNode(node, kEntryLinkKinds, kEntryReach) == 0)
            {
                delete node;
                continue;
            }
            workplace->addEntry(new Entry(node, getHeadingTo(ground), getEntryWeight(), Ogre::Vector2::ZERO));
        }
    }
}

void Field::applyProperties()
{
    // Choosing a crop in spring is what posts the sowing job, and the workplace must have no other
    // job then.
    if (getProperties() && getManager() && getManager()->isSpring())
    {
        QOR_ASSERT(!getWorkplace()->getJob());
        JobFactory* jobs = JobFactory::singlePtr();
        QOR_ASSERT(jobs != NULL);
        jobs->createPlantJob(getPlan());
    }
    // The clone was made from the former crop's material; letting it go makes prepareCropMaterial
    // take one of the new crop's.
    releaseCropMaterial();
}

void Field::releaseCropMaterial()
{
    if (!mCropMaterial)
        return;
    // Removing a material walks all of its group's: the next field's harvest wears the clone again.
    if (TileContentFactory* factory = TileContentFactory::singlePtr())
        factory->getCropClones().giveBack(mCropMaterial);
    else
        Ogre::MaterialManager::getSingleton().remove(mCropMaterial);
    mCropMaterial.reset();
}

void Field::prepareCropMaterial(Ogre::MaterialPtr& badMaterial)
{
    const std::string name = TileContentCommon::GetMaterialName(getCropItem());
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr origMat = materials.getByName(name);
    QOR_ASSERT_MSG(origMat, "Wheat material not found.");
    badMaterial = materials.getByName(name + "_bad");
    QOR_ASSERT_MSG(badMaterial, "Bad wheat material not found.");
    // The bad material is an output and is looked up on every call; the clone is taken once and
    // kept, so the early return comes after the lookup.
    if (mCropMaterial)
        return;
    mCropMaterial = TileContentFactory::single().getCropClones().take(origMat);
    if (!mCropMaterial->isLoaded())
        mCropMaterial->load();
    // A crop drawn by a program that bends it by its height learns the field's height.
    Ogre::Technique* best = mCropMaterial->getBestTechnique();
    Ogre::Pass* pass = best && best->getNumPasses() > 0 ? best->getPass(0) : nullptr;
    if (pass && pass->hasVertexProgram())
    {
        Ogre::GpuProgramParametersSharedPtr params = pass->getVertexProgramParameters();
        // The height is set on this field's clone, so fields at different heights do not overwrite
        // each other's value.
        if (params && params->_findNamedConstantDefinition("height"))
            params->setNamedConstant("height", getNode()->_getDerivedPosition().y);
    }
}

void Field::prepareHarvestJob(const Ogre::MaterialPtr& badMaterial)
{
    TileContentProperties* props = getProperties();
    int bearing = 0;
    // Class 0 bears nothing and is left out of the sum. If all blocks are of class 0 no harvest is
    // posted, and onSeasonStarted turns to ploughing.
    for (int quality = 1; quality < TileContentProperties::kQualityClasses; ++quality)
        bearing += props->mAmountByQuality[quality];
    if (!hasCropsToHarvest() || bearing < 1)
        return;

    // One entry per block: amounts of 1, 2 and 5 for classes 0, 1 and 2 give 0, 1, 1, 2, 2, 2, 2,
    // 2. Negative amounts are raised to 0, since the cast to an unsigned size would make them
    // huge.
    std::deque<int> classes;
    for (int quality = 0; quality < TileContentProperties::kQualityClasses; ++quality)
        classes.insert(classes.end(), static_cast<std::size_t>(std::max(props->mAmountByQuality[quality], 0)), quality);
    // Every sown block takes a class: where the split fell short, the rest grows nothing.
    std::size_t sown = 0;
    // Blocks that already have a crop are not counted. Ten sown blocks without one would add two
    // zeros to a list of 8.
    for (FieldCropRow* row : mpCropRows)
        for (std::size_t i = 0; i < row->getSownBlocks().size(); ++i)
            sown += row->getSownBlocks()[i].enabled && !row->getCropBlocks()[i].enabled ? 1 : 0;
    while (classes.size() < sown)
        classes.push_back(0);
    const int last = static_cast<int>(classes.size()) - 1;
    // Swapping each entry with a random one scatters the classes; unshuffled, the low classes
    // would stand together at the front of the list.
    for (int i = 0; i <= last; ++i)
        std::swap(classes[static_cast<std::size_t>(i)], classes[static_cast<std::size_t>(QOR::randInt(0, last))]);

    // The pointer owns the job while the rows fill it, and the workplace takes it over only when
    // it is complete.
    std::unique_ptr<Job> job(new Job(W_HARVEST_FIELD));
    for (FieldCropRow* row : mpCropRows)
    {
        row->prepareHarvest(job.get(), classes);
        row->setCropMaterials(badMaterial, mCropMaterial);
    }
    getWorkplace()->setJob(job.release());
    // The harvest's toll is taken when the job is posted, not when it is done; onSeasonStarted
    // counts on that when it works out what to restore.
    removeFitness(GameRules::getFitnessTier(getCropItem()));
}

void Field::onSeasonStarted(const SeasonInfo& season)
{
    // The clones stay for the season's fades: removing a material walks all of its group's.
    mpFader->stopAll();
    // The static geometry is emptied before the rows below it are deleted or cleared.
    mpStaticGeom->reset();
    setRowsMaterial();

    if (isOperational())
    {
        for (FieldTilthRow*& row : mpTilthRows)
        {
            delete row;
            row = nullptr;
        }
    }
    else
    {
        // An unfinished field keeps its tilth rows, because building goes on into the new season.
        for (FieldTilthRow* row : mpTilthRows)
        {
            if (row)
                row->resetUnfinished();
        }
    }

    // Season 0 starts with no crop, no paid seed and nothing to restore. No job is posted here:
    // sowing follows from the choice of a crop in applyProperties.
    if (season.season == 0)
    {
        setProperties(nullptr);
        for (FieldCropRow* row : mpCropRows)
            row->clear();
        mFitnessToRestore = 0;
        mSeedPaidTags.clear();
        return;
    }

    Workplace* workplace = getWorkplace();
    if (isOperational())
    {
        // Spring's sowing has no place in summer; any other job that survived stays and is not posted again.
        Job* survivor = workplace->getJob();
        if (survivor && (survivor->getWorkType() == W_SOW_FIELD || survivor->getWorkType() == W_SOW_FIELD_EXTRA))
            workplace->removeJob();
        if (getProperties())
        {
            Ogre::MaterialPtr badMaterial;
            prepareCropMaterial(badMaterial);
            // A job that survived keeps its own activities, but the crop material and the static
            // crops are still set up for it.
            if (!workplace->getJob())
                prepareHarvestJob(badMaterial);
            mpStaticGeom->rebuildCrops();
        }
        // Reached without a job when the field has no crop or nothing on it bears, so ploughing is
        // all that is left to do.
        if (!workplace->getJob())
        {
            if (JobIcon* icon = workplace->getJobIcon())
                icon->hide(true);
            workplace->setJob(new Job(W_PLOUGH_FIELD));
        }
    }
    // Taken after prepareHarvestJob has lowered the fitness, so this harvest's toll is included:
    // with a maximum of 4 and 3 left, ploughing has 1 to give back.
    mFitnessToRestore = getMaxFitness() - getFitness();
}

void Field::onVisibilityChanged(bool visible)
{
    mpStaticGeom->setVisible(visible);
}

bool Field::acceptsProperties() const
{
    return getManager() && getManager()->isSpring();
}

bool Field::needsPropertiesChoice() const
{
    // A finished field asks for a crop only in spring and only until one is set.
    return isOperational() && getManager() && getManager()->isSpring() && !getProperties();
}

void Field::placeWorkplaceIcons()
{
    TileContent::placeWorkplaceIcons();
    Ogre::Quaternion orientation = getPlan()->getContentOrientation();
    if (mRotated)
        orientation = orientation * Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y);
    getWorkplace()->placeQueryIcon(getPlan()->getContentPosition(), orientation);
}

// The caller gets the new job, and null ends the chain. Sowing leads to extra sowing and harvest
// to ploughing; building, extra sowing and ploughing lead to nothing here.
Job* Field::createFollowUpJob(Job* job)
{
    GameplayHub& hub = GameplayHub::single();
    switch (job->getWorkType())
    {
    case W_BUILD_FIELD:
        setState(true, true);
        // Until now the scene showed only sticks and tilth, so the finished ground and rows are
        // attached as the tilth goes.
        removeTilthRows(true);
        setRowsMaterial();
        destroyOwnEntity(mpSticksEntity);
        hub.firePointsEarned(job->getRankPoints(), getPlan()->getContentPosition());
        return nullptr;
    case W_SOW_FIELD:
        hub.firePointsEarned(job->getRankPoints(), getNode()->_getDerivedPosition());
        return new Job(W_SOW_FIELD_EXTRA);
    case W_SOW_FIELD_EXTRA:
        // Extra work done to the end counts in full, and the factor is set before the yield is
        // computed anew.
        if (getProperties())
            getProperties()->mWorkFactor = 1.0f;
        recomputeYield();
        return nullptr;
    case W_PLOUGH_FIELD:
        setRowsMaterial();
        // The ground and rows of a ploughed field are already in the scene, so nothing is
        // attached.
        removeTilthRows(false);
        // Each finished block gave back a share; this makes up whatever is still short of the
        // maximum.
        if (getFitness() != getMaxFitness())
            setFitness(getMaxFitness());
        hub.firePointsEarned(job->getRankPoints(), getPlan()->getContentPosition());
        return nullptr;
    case W_HARVEST_FIELD:
        // The crop is gone with its harvest, which also lets needsPropertiesChoice ask for a new
        // one next spring.
        setProperties(nullptr);
        return new Job(W_PLOUGH_FIELD);
    default:
        return nullptr;
    }
}

void Field::createTilthRows(Job* job, bool build)
{
    for (int i = 0; i < kRows; ++i)
    {
        // The slots must be empty, since storing a new row over an old one would lose it
        // undeleted.
        QOR_ASSERT(mpTilthRows[i] == NULL);
        mpTilthRows[i] = new FieldTilthRow;
        mpTilthRows[i]->setRowIndex(i);
        mpTilthRows[i]->setField(this);
        mpTilthRows[i]->build();
        mpTilthRows[i]->addActivities(job, build);
    }
}

void Field::removeTilthRows(bool attach)
{
    if (attach)
    {
        // Ogre refuses to attach an object that already has a parent node, hence the check.
        if (mpGroundEntity && !mpGroundEntity->getParentSceneNode())
            getNode()->attachObject(mpGroundEntity);
        if (mpRowsEntity && !mpRowsEntity->getParentSceneNode())
            getNode()->attachObject(mpRowsEntity);
    }
    for (FieldTilthRow*& row : mpTilthRows)
    {
        delete row;
        row = nullptr;
    }
}

void Field::setRowsMaterial()
{
    // The fitness completes the name, so a fitness of 3 gives "tilecontent_field_row_3". A
    // material has to exist for every fitness a field can have.
    if (mpRowsEntity)
        mpRowsEntity->setMaterialName(kFieldRowsMaterial + std::to_string(getFitness()));
}

bool Field::hasCropsToHarvest() const
{
    for (const FieldCropRow* row : mpCropRows)
    {
        if (row->hasCropsToHarvest())
            return true;
    }
    return false;
}

// The field takes over the rows and deletes them later. Empty entries are allowed and leave their
// slot empty.
void Field::restoreTilthRows(FieldTilthRow* rows[kRows])
{
    for (int i = 0; i < kRows; ++i)
    {
        QOR_ASSERT(mpTilthRows[i] == NULL);
        mpTilthRows[i] = rows[i];
        if (rows[i])
        {
            rows[i]->setField(this);
            rows[i]->setRowIndex(i);
        }
    }
}

} // namespace Game
