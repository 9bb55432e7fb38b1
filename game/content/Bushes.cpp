/*
 * Grows the strawberry bushes of the farm areas and has them picked. Each Bushes object places one
 * BushSpot per cluster in the scene and listens to one workplace. A harvest job is posted when the
 * area is open and the berries are ripe, whichever of setUnlocked and onSeasonStarted comes last.
 * The first worker to arrive fills the job with activities, whose progress hides the berries and
 * whose end reports the revenue. The tag on a picking activity is the index of its spot, so the
 * order of the spots must not change while a job runs.
 */
#include "game/content/Bushes.h"

#include "game/content/AreaSites.h"
#include "game/content/TileContentFactory.h"
#include "game/core/GameplayHub.h"
#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace Game
{

namespace
{
const char* const kBushClusterModel = "vegetable_strawbery_cluster";
const char* const kBushShadowEnding = "_shadow";
const char* const kBerryContent = "berry";
const char* const kBerryPickingStart = "berry_picking_start";
const char* const kBerryPickingEnd = "berry_picking_end";
/// How far the bushes' entrance reaches for paths and roads.
const float kBushEntryReach = 4.0f;
/// The entrance's weight among a workplace's entries.
const float kBushEntryWeight = 0.1f;

// The length is checked first because the subtraction is unsigned: a 2-letter text with a 7-letter
// ending would wrap round to a huge position and make compare throw.
bool bushNameEndsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

Ogre::Vector2 bushGroundOf(const Ogre::SceneNode* node)
{
    const Ogre::Vector3& at = node->_getDerivedPosition();
    return Ogre::Vector2(at.x, at.z);
}

Activity* berryActivity(const char* type, const Ogre::Vector2& at, Activity* after)
{
    std::unique_ptr<Activity> activity(new Activity(GameDesignData::single().getActivityType(type)));
    activity->addSpot(new ActivitySpot(at, Ogre::Vector2::ZERO));
    activity->addPrerequisite(after);
    return activity.release();
}
} // namespace

// --- BushSpot --------------------------------------------------------------------

const char* const BushSpot::kFruitName = "strawbery";

BushSpot::BushSpot(Bushes& owner, Ogre::SceneNode* node, const std::string& modelFile, const std::string& instanceName)
    : Model(instanceName), mOwner(owner), mpNode(node)
{
    QOR_ASSERT(node != NULL);
    // When a constructor throws, its own destructor does not run, so the berries that ~BushSpot
    // would destroy have to be destroyed here before the exception goes on.
    try
    {
        load(modelFile);
        createInstance(node->getCreator());
    }
    catch (...)
    {
        // The failed instance took its nodes and entities with it; the berries are ours.
        showBerries(0);
        for (Ogre::Entity* berry : mBerries)
            berry->_getManager()->destroyEntity(berry);
        mBerries.clear();
        throw;
    }
    Ogre::SceneNode* root = getRootNode();
    // An Ogre node can have just one parent, so the root must leave its present one before it is
    // hung under the cluster's node.
    root->getParent()->removeChild(root);
    node->addChild(root);
}

BushSpot::~BushSpot()
{
    for (Ogre::Entity* berry : mBerries)
    {
        if (berry->getParentSceneNode())
            berry->detachFromParent();
        berry->_getManager()->destroyEntity(berry);
    }
}

// A node whose name ends in a digit carries a berry, and that last digit picks the kind: a name
// ending in "12" gives 2. The berry is recorded before it is attached, so the constructor's
// cleanup finds it if attaching throws.
void BushSpot::onSceneNodeCreated(Ogre::SceneNode* node)
{
    const std::string& name = node->getName();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.back())))
        return;
    Ogre::Entity* berries = mOwner.getFactory().createVegetableFruits(kFruitName, name.back() - '0');
    mBerries.push_back(berries);
    node->attachObject(berries);
}

void BushSpot::onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity)
{
    Model::onEntityCreated(node, entity);
    if (!bushNameEndsWith(entity->getName(), kBushShadowEnding))
        mOwner.addEntity(entity);
}

// Shows the berries from the front of the list: with 5 berries and a count of 3, the first three
// are visible and the last two hidden. A count above the size shows them all.
void BushSpot::showBerries(std::size_t count)
{
    for (std::size_t i = 0; i < mBerries.size(); ++i)
        mBerries[i]->setVisible(i < count);
}

std::size_t BushSpot::countShownBerries() const
{
    std::size_t shown = 0;
    for (const Ogre::Entity* berry : mBerries)
        shown += berry->getVisible() ? 1 : 0;
    return shown;
}

// --- Bushes ----------------------------------------------------------------------

const char* const Bushes::kPickingActivity = "berry_picking";

Bushes::Bushes(int id, WorkManager& work, TileContentFactory& factory) : mId(id), mWork(work), mFactory(factory) {}

// The order matters: the listener is cleared before the workplace is removed, so the removal
// cannot call back into an object being destroyed, and the entity list is emptied before the spots
// that made those entities go.
Bushes::~Bushes()
{
    PickableRegistry* picking = mWork.getPicking();
    if (mPickRegistered && picking)
        picking->forgetPickable(this);
    if (mpWorkplace)
    {
        mpWorkplace->setListener(nullptr);
        mWork.removeWorkplace(mpWorkplace);
    }
    clearEntities();
    mSpots.clear();
}

std::string Bushes::instanceName(int areaId, int cluster)
{
    return "bushes" + std::to_string(areaId) + "_cluster" + std::to_string(cluster);
}

void Bushes::createSpots(const std::vector<BushCluster>& clusters, Ogre::SceneManager* scene)
{
    QOR_ASSERT(scene != NULL);
    for (std::size_t i = 0; i < clusters.size(); ++i)
    {
        const BushCluster& cluster = clusters[i];
        if (!scene->hasSceneNode(cluster.nodeName))
            QOR_THROW("Bush cluster node not found: " + cluster.nodeName + " (bushes of area " + std::to_string(mId) +
                      ")");
        // Variant 2 loads "vegetable_strawbery_cluster2.model"; the cluster's index keeps the
        // instance names within the area apart.
        mSpots.emplace_back(new BushSpot(*this, scene->getSceneNode(cluster.nodeName),
                                         kBushClusterModel + std::to_string(cluster.variant) + ".model",
                                         instanceName(mId, static_cast<int>(i))));
        mSpots.back()->showBerries(mRipe ? mSpots.back()->getBerries().size() : 0);
    }
}

void Bushes::setWorkplace(Workplace* workplace)
{
    mpWorkplace = workplace;
    if (workplace)
        workplace->setListener(this);
}

// Puts a single entrance at the mean position of the spots: spots at (0, 0) and (4, 2) give (2,
// 1). Workplace and spots must exist by now, and a path or road must lie within reach of that
// point, not merely of some bush.
void Bushes::createEntry()
{
    QOR_ASSERT(mpWorkplace != NULL);
    QOR_ASSERT(!mSpots.empty());
    Ogre::Vector2 sum = Ogre::Vector2::ZERO;
    for (const std::unique_ptr<BushSpot>& spot : mSpots)
        sum += bushGroundOf(spot->getNode());
    NavGraph& graph = Terrain::single().getNavGraph();
    std::unique_ptr<NavNode> nn(new NavNode(sum / static_cast<float>(mSpots.size()), NNK_ENTRANCE));
    graph.connectNode(nn.get(), NNK_PATH | NNK_ROAD, kBushEntryReach);
    QOR_ASSERT(nn->numLinks() > 0);
    mpWorkplace->addEntry(new Entry(nn.release(), kBushEntryWeight, Ogre::Vector2::ZERO));
    graph.update();
}

void Bushes::registerPicking()
{
    PickableRegistry* picking = mWork.getPicking();
    if (!picking || mPickRegistered)
        return;
    picking->addPickable(this, kPickLayer);
    mPickRegistered = true;
}

bool Bushes::hasJob() const
{
    return mpWorkplace && mpWorkplace->getJob();
}

void Bushes::postJob()
{
    QOR_ASSERT(mpWorkplace != NULL);
    std::unique_ptr<Job> job(new Job(W_HARVEST_BUSH));
    // The job is released after setJob has returned, so that one that throws leaves it to be
    // deleted here.
    mpWorkplace->setJob(job.get());
    job.release();
}

// Applying the open state again is harmless, because a workplace that has a job gets no second
// one. Locking stores the flag and leaves a posted job alone.
void Bushes::setUnlocked(bool unlocked)
{
    mUnlocked = unlocked;
    if (mUnlocked && mRipe && mpWorkplace && !mpWorkplace->getJob())
        postJob();
}

// Berries are ripe in season 1 and hidden in the others. The flag is kept for locked bushes too,
// so setUnlocked can post the job later in the same season.
void Bushes::onSeasonStarted(int season)
{
    mRipe = season == 1;
    for (const std::unique_ptr<BushSpot>& spot : mSpots)
        spot->showBerries(mRipe ? spot->getBerries().size() : 0);
    if (!mpWorkplace)
        return;
    // Last summer's picking would pick berries that are not there, or not the ones grown anew.
    if (mpWorkplace->getJob())
        mpWorkplace->removeJob();
    if (mUnlocked && mRipe)
        postJob();
}

// Plans the job once; later arrivals find activities and change nothing. Each spot gets a chain of
// start, picking and end, tied by prerequisites, while the chains do not depend on each other.
// Three spots make nine activities, with the pickings tagged 0, 1 and 2.
void Bushes::onWorkerArrived(Job* job, Worker* worker)
{
    (void)worker;
    if (!job || job->hasActivities())
        return;
    int k = 0;
    for (const std::unique_ptr<BushSpot>& spot : mSpots)
    {
        const Ogre::Vector2 at = bushGroundOf(spot->getNode());
        Activity* start = berryActivity(kBerryPickingStart, at, nullptr);
        job->addActivity(start);
        Activity* picking = berryActivity(kPickingActivity, at, start);
        picking->setTag(k++);
        job->addActivity(picking);
        job->addActivity(berryActivity(kBerryPickingEnd, at, picking));
    }
}

BushSpot* Bushes::pickedSpot(const Activity* activity) const
{
    if (!activity || !activity->getInfo() || activity->getInfo()->name != kPickingActivity)
        return nullptr;
    const int tag = activity->getTag();
    if (tag < 0 || static_cast<std::size_t>(tag) >= mSpots.size())
        return nullptr;
    return mSpots[static_cast<std::size_t>(tag)].get();
}

void Bushes::onActivityProgress(Activity* activity)
{
    BushSpot* spot = pickedSpot(activity);
    if (!spot)
        return;
    const float left = 1.0f - activity->getProgress();
    const float berries = static_cast<float>(spot->getBerries().size());
    spot->showBerries(static_cast<std::size_t>(std::max(0.0f, std::ceil(left * berries))));
}

// Revenue is reported once per spot, whatever its number of berries. The first finished spot
// already clears mRipe, so setUnlocked posts no further job until season 1 starts again; the
// running job keeps its other activities.
void Bushes::onActivityFinished(Activity* activity)
{
    BushSpot* spot = pickedSpot(activity);
    if (!spot)
        return;
    const ContentTypeInfo* berry = GameDesignData::single().getContentType(kBerryContent);
    GameplayHub::single().fireProduced(berry, berry->revenue, spot->getNode()->_getDerivedPosition());
    spot->showBerries(0);
    mRipe = false;
}

Job* Bushes::onJobFinished(Job* job)
{
    (void)job;
    return nullptr;
}

WorkerAssignment* Bushes::createWorkerAssignment()
{
    return mpWorkplace ? mpWorkplace->createRegularWorkAssignment() : nullptr;
}

bool Bushes::intersects(const Ogre::Ray& ray)
{
    for (const std::unique_ptr<BushSpot>& spot : mSpots)
    {
        for (const Ogre::Entity* entity : spot->getEntities())
        {
            if (intersectsWorldBoundingBox(entity, ray))
                return true;
        }
        for (const Ogre::Entity* berry : spot->getBerries())
        {
            // A hidden berry still has a bounding box, so without the visibility check picked
            // berries would go on catching the ray.
            if (berry->getVisible() && intersectsWorldBoundingBox(berry, ray))
                return true;
        }
    }
    return false;
}

// --- BushesManager ---------------------------------------------------------------

BushesManager::BushesManager(WorkManager& work, TileContentFactory& factory, Ogre::SceneManager* scene)
    : mWork(work), mFactory(factory), mpScene(scene)
{
    QOR_ASSERT(scene != NULL);
}

// A vector does not promise the order in which it destroys its elements, hence the explicit loop
// from the back.
BushesManager::~BushesManager()
{
    // Newest first, as the workplaces came.
    while (!mBushes.empty())
        mBushes.pop_back();
}

// The record is checked before anything is built. createEntry comes after the spots and the
// workplace because it needs both. The bushes join the list last, so a throw on the way destroys
// the half-built ones while those of earlier records stay.
void BushesManager::createBushes(const std::vector<BushesRecord>& records)
{
    for (const BushesRecord& record : records)
    {
        const std::string area = std::to_string(record.areaId);
        if (findBushes(record.areaId))
            QOR_THROW("Bushes of area " + area + " are given twice");
        if (record.clusters.empty())
            QOR_THROW("Bushes without clusters in area " + area);
        if (!mpScene->hasSceneNode(record.nodeName))
            QOR_THROW("Bushes node not found: " + record.nodeName + " (area " + area + ")");
        std::unique_ptr<Bushes> bushes(new Bushes(record.areaId, mWork, mFactory));
        bushes->createSpots(record.clusters, mpScene);
        bushes->setWorkplace(mWork.createWorkplace(Workplace::WT_BUSHES, mpScene->getSceneNode(record.nodeName)));
        bushes->registerPicking();
        bushes->createEntry();
        mBushes.push_back(std::move(bushes));
    }
}

void BushesManager::onSeasonStarted(int season)
{
    for (const std::unique_ptr<Bushes>& bushes : mBushes)
        bushes->onSeasonStarted(season);
}

// Throws for an area without bushes, for example "Bushes not found id: 7"; findBushes answers null
// instead.
Bushes* BushesManager::getBushes(int id) const
{
    return getAreaSite(mBushes, id, "Bushes");
}

Bushes* BushesManager::findBushes(int id) const
{
    return findAreaSite(mBushes, id);
}

} // namespace Game
