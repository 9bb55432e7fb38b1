/*
 * Runs fishing places: a pond offers a job at its workplace, and a worker who arrives gets a
 * series of casts, each ending in a catch that is reported as produced fish. The manager builds
 * the ponds from records, and the workplace then drives each pond through the listener calls for
 * arrival, activity start and finish, job end and departure. The pond's fishing spot puts a rod in
 * the fisher's hand and animates it every frame while an activity runs. The workplace must be set
 * before the spot is created, because the spot adds its entrance there.
 */
#include "game/content/Fishpond.h"

#include "game/content/AreaSites.h"
#include "game/content/TileContentFactory.h"
#include "game/content/WaterArea.h"
#include "game/core/GameplayHub.h"
#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/entity/Character.h"
#include "game/present/PresentationHost.h"
#include "game/present/SimpleAnimBlender.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <memory>

namespace Game
{

namespace
{
const char* const kFishContent = "fish";
const char* const kCastStart = "fishing_start";
const char* const kCastWait = "fishing_wait";
const char* const kFishingRodMesh = "tool_fishingrod.mesh";
const char* const kFishingRodPrefix = "fishingrod";
/// How far the fishing spot's entrance reaches for paths and roads.
const float kFishingEntryReach = 1.0f;
/// The entrance's weight among a workplace's entries.
const float kFishingEntryWeight = 0.1f;

/// The node's +Z on the ground (x, z), not normalised.
Ogre::Vector2 groundFacingOf(const Ogre::SceneNode* node)
{
    const Ogre::Vector3 facing = node->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z;
    return Ogre::Vector2(facing.x, facing.z);
}

Ogre::Vector2 fishingGroundOf(const Ogre::SceneNode* node)
{
    const Ogre::Vector3& at = node->_getDerivedPosition();
    return Ogre::Vector2(at.x, at.z);
}

// Makes one step of a cast at the spot. The step waits for the activity given as its prerequisite,
// null for the first step, and the counted flag decides whether it is a task of the job. The
// caller takes ownership.
Activity* castActivity(const char* type, const FishingSpot& spot, Activity* after, bool counted)
{
    std::unique_ptr<Activity> activity(new Activity(GameDesignData::single().getActivityType(type)));
    activity->setTask(counted);
    activity->addSpot(spot.makeSpot());
    activity->addPrerequisite(after);
    return activity.release();
}
} // namespace

// --- FishingSpot -----------------------------------------------------------------

const char* const FishingSpot::kRodRestAnimation = "fishing-start";
// The one rod animation for which beginActivity passes true to blendTo; the other casts pass
// false.
const char* const FishingSpot::kRodLoopAnimation = "fishing-idle";

FishingSpot::FishingSpot(Fishpond& owner, Ogre::SceneNode* node, Ogre::Entity* marker, Ogre::Entity* shadow)
    : mOwner(owner), mpNode(node), mpMarker(marker), mpShadow(shadow)
{
    QOR_ASSERT(node != NULL);
    GameplayHub::single().addAnimable(this);
}

FishingSpot::~FishingSpot()
{
    // The hub holds a bare pointer to this spot from the constructor on, so it is taken out before
    // anything is torn down.
    GameplayHub::single().removeAnimable(this);
    // The rod itself is not destroyed here; it hangs on the fisher's figure, and the spot knows it
    // by name alone.
    mpRodBlender.reset();
    for (Ogre::Entity* entity : {mpMarker, mpShadow})
    {
        if (!entity)
            continue;
        if (entity->getParentSceneNode())
            entity->detachFromParent();
        entity->_getManager()->destroyEntity(entity);
    }
}

void FishingSpot::update(float dt)
{
    if (!mActive)
        return;
    // The fisher puts his tools away on his own: a rod that is gone ends the cast.
    if (!mpNode->getCreator()->hasEntity(mRodName))
    {
        // The rod is looked up by name because a pointer to a destroyed entity cannot be tested.
        // The blender works on that entity's animation states, so it must go before it could be
        // updated again.
        endActivity();
        return;
    }
    if (mpRodBlender)
        mpRodBlender->update(dt);
}

// Gives the worker a new rod for this activity and starts its animation. It runs for each step of
// a cast, so one cast of start, wait and catch goes through three rods.
void FishingSpot::beginActivity(const Activity* activity, Worker* worker)
{
    QOR_ASSERT(activity != NULL);
    QOR_ASSERT(worker != NULL);
    Character* figure = worker->getCharacter();
    QOR_ASSERT(figure != NULL);
    // Drops the blender of the previous rod while that rod still exists; the rod is destroyed
    // further down.
    endActivity();

    Ogre::SceneManager* scene = mpNode->getCreator();
    std::string name;
    // Ogre refuses a second entity of the same name, so names are drawn until one is free in the
    // scene.
    do
        name = kFishingRodPrefix + uniqueEngineName("");
    while (scene->hasEntity(name));
    Ogre::Entity* rod = scene->createEntity(name, kFishingRodMesh);
    mRodName = name;

    std::unique_ptr<SimpleAnimBlender> blender(new SimpleAnimBlender(rod->getAllAnimationStates()));
    blender->setAnimation(kRodRestAnimation, false);
    const ActivityTypeInfo* type = activity->getInfo();
    // The rest pose is set first, so an activity type without progress animations leaves the rod
    // in it; otherwise the first listed animation is blended in from there.
    if (type && !type->progressAnims.empty())
    {
        const std::string& cast = type->progressAnims.front()->animName;
        blender->blendTo(cast, cast == kRodLoopAnimation);
    }
    mpRodBlender = std::move(blender);

    // A cast follows a cast: the rod of the one before is still in the hand.
    if (Ogre::Entity* held = figure->detachTool(false))
        held->_getManager()->destroyEntity(held);
    figure->attachTool(rod, Character::HT_RIGHT, Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
    mActive = true;
}

// Stops the animation but leaves the rod in the hand, where the next beginActivity finds and
// destroys it. Calling it with nothing running changes nothing.
void FishingSpot::endActivity()
{
    mpRodBlender.reset();
    mActive = false;
}

// The caller owns the returned spot. The facing is normalised here because groundFacingOf drops
// the y part, which shortens the vector whenever the node is tilted.
ActivitySpot* FishingSpot::makeSpot() const
{
    Ogre::Vector2 facing = groundFacingOf(mpNode);
    facing.normalise();
    return new ActivitySpot(fishingGroundOf(mpNode), facing);
}

// --- Fishpond --------------------------------------------------------------------

const char* const Fishpond::kCatchActivity = "fishing_end_ok";

Fishpond::Fishpond(int id, WorkManager& work, TileContentFactory& factory) : mId(id), mWork(work), mFactory(factory) {}

Fishpond::~Fishpond()
{
    PickableRegistry* picking = mWork.getPicking();
    if (mPickRegistered && picking)
        picking->forgetPickable(this);
    if (mpWorkplace)
    {
        // The listener is cleared before the workplace is removed, so that the removal cannot call
        // back into a pond being destroyed.
        mpWorkplace->setListener(nullptr);
        mWork.removeWorkplace(mpWorkplace);
    }
    // The marker is listed among the pond's entities but destroyed by the fishing spot, so the
    // list is cleared while the marker still exists.
    clearEntities();
    mpFishingSpot.reset();
}

void Fishpond::setWorkplace(Workplace* workplace)
{
    mpWorkplace = workplace;
    if (workplace)
        workplace->setListener(this);
}

void Fishpond::registerPicking()
{
    PickableRegistry* picking = mWork.getPicking();
    // Without a registry the flag stays unset, so a later call can still register; once it is set,
    // further calls do nothing.
    if (!picking || mPickRegistered)
        return;
    picking->addPickable(this, kPickLayer);
    mPickRegistered = true;
}

void Fishpond::createFishingSpot(Ogre::SceneManager* scene, const std::string& nodeName)
{
    QOR_ASSERT(scene != NULL);
    QOR_ASSERT(mpWorkplace != NULL);
    QOR_ASSERT(!mpFishingSpot);
    if (!scene->hasSceneNode(nodeName))
        QOR_THROW("Fishing spot node not found: " + nodeName + " (fishpond of area " + std::to_string(mId) + ")");
    Ogre::SceneNode* node = scene->getSceneNode(nodeName);
    Ogre::Entity* shadow = nullptr;
    Ogre::Entity* marker = mFactory.addFishingSpot(node, shadow);
    mpFishingSpot.reset(new FishingSpot(*this, node, marker, shadow));
    addEntity(marker);

    NavGraph& graph = Terrain::single().getNavGraph();
    std::unique_ptr<NavNode> nn(new NavNode(fishingGroundOf(node), NNK_ENTRANCE));
    graph.connectNode(nn.get(), NNK_PATH | NNK_ROAD, kFishingEntryReach);
    // The entrance has to find a path or road within 1.0 of the spot, or no worker could walk to
    // it.
    QOR_ASSERT(nn->numLinks() > 0);
    // Workers wait across the way in, which runs against the spot's facing.
    const Ogre::Quaternion across =
        node->_getDerivedOrientation() * Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    // The entry takes over the node. For an unrotated spot the facing is (0, 1), so the way in is
    // (0, -1) and the waiting orientation turns +Z towards +X.
    mpWorkplace->addEntry(new Entry(nn.release(), across, kFishingEntryWeight, -groundFacingOf(node)));
    graph.update();
}

void Fishpond::setAvailable(bool available)
{
    // Clearing the flag takes nothing back: postJob just returns, and a job already on the
    // workplace stays.
    mAvailable = available;
    postJob();
}

void Fishpond::postJob()
{
    // A workplace that has a job keeps it, so calling this at each season start neither replaces
    // nor doubles running work.
    if (!mAvailable || !mpWorkplace || mpWorkplace->getJob())
        return;
    std::unique_ptr<Job> job(new Job(W_HARVEST_FISH));
    // The unique_ptr lets go only after setJob has returned, so the job is not leaked if that call
    // throws.
    mpWorkplace->setJob(job.get());
    job.release();
}

void Fishpond::onWorkerArrived(Job* job, Worker* worker)
{
    (void)worker;
    // Activities are laid out on the first arrival; a second worker finds them there and adds
    // none.
    if (!job || job->hasActivities() || !mpFishingSpot)
        return;
    // Only the catches count: starting and waiting prepare them.
    job->setTaskCount(kCastsPerJob);
    for (int cast = 0; cast < kCastsPerJob; ++cast)
    {
        // Within a cast, start, wait and catch form a chain by prerequisite. The casts are not
        // linked to each other: every start step has a null prerequisite. Each cast adds three
        // activities and one counted task, which matches the task count set above.
        Activity* start = castActivity(kCastStart, *mpFishingSpot, nullptr, false);
        job->addActivity(start);
        Activity* wait = castActivity(kCastWait, *mpFishingSpot, start, false);
        job->addActivity(wait);
        job->addActivity(castActivity(kCatchActivity, *mpFishingSpot, wait, true));
    }
}

void Fishpond::onActivityStarted(Activity* activity, Worker* worker)
{
    if (mpFishingSpot)
        mpFishingSpot->beginActivity(activity, worker);
}

void Fishpond::onActivityFinished(Activity* activity)
{
    // Start and wait steps earn nothing; the catch alone reports the fish with its revenue, at the
    // spot's position. Every finished step still ends the rod's animation below.
    if (activity && activity->getInfo() && activity->getInfo()->name == kCatchActivity && mpFishingSpot)
    {
        const ContentTypeInfo* fish = GameDesignData::single().getContentType(kFishContent);
        GameplayHub::single().fireProduced(fish, fish->revenue, mpFishingSpot->getNode()->_getDerivedPosition());
    }
    if (mpFishingSpot)
        mpFishingSpot->endActivity();
}

Job* Fishpond::onJobFinished(Job* job)
{
    (void)job;
    // The new job has no activities yet, which is what lets onWorkerArrived lay out a fresh set of
    // casts.
    return new Job(W_HARVEST_FISH);
}

void Fishpond::onJobCancelled(Job* job)
{
    (void)job;
    if (mpFishingSpot)
        mpFishingSpot->endActivity();
}

void Fishpond::onWorkerLeft(Worker* worker)
{
    (void)worker;
    // The animation stops even if another fisher remains; his next activity start brings it back
    // with a new rod.
    if (mpFishingSpot)
        mpFishingSpot->endActivity();
    Job* job = mpWorkplace ? mpWorkplace->getJob() : nullptr;
    if (!job)
        return;
    // Another fisher still on the place (sent before the place was full, or
    // arrived while this one walked off) is working the casts: they stay his.
    if (mpWorkplace->getNumWorkersOnPlace() > 0)
        return;
    // The catches counted so far go too, or the next worker's job would end before his third.
    job->clear();
    // With the list empty, hasActivities is false again and the next arrival gets the full set of
    // casts.
    job->clearActivities();
}

WorkerAssignment* Fishpond::createWorkerAssignment()
{
    // Null means that no worker can be taken now: the pond has no workplace, or its places are
    // full.
    if (!mpWorkplace || mpWorkplace->isFull())
        return nullptr;
    return mpWorkplace->createRegularWorkAssignment();
}

bool Fishpond::intersects(const Ogre::Ray& ray)
{
    return mpFishingSpot && intersectsWorldBoundingBox(mpFishingSpot->getMarker(), ray);
}

// --- FishpondManager -------------------------------------------------------------

FishpondManager::FishpondManager(WorkManager& work, TileContentFactory& factory, WaterAreaManager& water,
                                 Ogre::SceneManager* scene)
    : mWork(work), mFactory(factory), mWater(water), mpScene(scene)
{
    QOR_ASSERT(scene != NULL);
}

FishpondManager::~FishpondManager()
{
    // Newest first, as the workplaces came.
    while (!mFishponds.empty())
        mFishponds.pop_back();
}

void FishpondManager::createFishponds(const std::vector<FishpondRecord>& records)
{
    for (const FishpondRecord& record : records)
    {
        const std::string area = std::to_string(record.areaId);
        // The checks run before anything is made for the record, so a bad one throws without
        // leaving a workplace behind. Ponds from earlier records stay.
        if (findFishpond(record.areaId))
            QOR_THROW("The fishpond of area " + area + " is given twice");
        if (!mpScene->hasSceneNode(record.workplaceNode))
            QOR_THROW("Fishpond node not found: " + record.workplaceNode + " (area " + area + ")");
        if (!mpScene->hasSceneNode(record.spotNode))
            QOR_THROW("Fishing spot node not found: " + record.spotNode + " (fishpond of area " + area + ")");
        // Held here until complete: if a later step throws, the pond's destructor takes back its
        // picking entry and workplace.
        std::unique_ptr<Fishpond> pond(new Fishpond(record.areaId, mWork, mFactory));
        pond->setWaterArea(mWater.getWaterArea(record.areaId));
        pond->setWorkplace(mWork.createWorkplace(Workplace::WT_FISHPOND, mpScene->getSceneNode(record.workplaceNode)));
        pond->registerPicking();
        pond->createFishingSpot(mpScene, record.spotNode);
        mFishponds.push_back(std::move(pond));
    }
}

void FishpondManager::onSeasonStarted()
{
    for (const std::unique_ptr<Fishpond>& pond : mFishponds)
        pond->postJob();
}

Fishpond* FishpondManager::getFishpond(int id) const
{
    return getAreaSite(mFishponds, id, "Fishpond");
}

Fishpond* FishpondManager::findFishpond(int id) const
{
    return findAreaSite(mFishponds, id);
}

} // namespace Game
