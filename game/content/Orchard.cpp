/*
 * Takes an orchard tile from the dug hole through planting to yearly growth and harvest, driven by
 * callbacks from jobs and seasons. A finished build job makes the tile operational,
 * applyProperties then sets the plant job, and plantTree replaces the seedling with an
 * OrchardTree. From then on spring may raise the tree's stage and set a pruning job, summer brings
 * the fruit, and requestHarvest makes a harvest job whose activities carry the index of a drop
 * area as their tag. Fitness ties the years together: the end of summer takes a point, pruning
 * gives it back, and its share of the maximum decides growth and overgrowth. Much of the code runs
 * with no tree yet, so mpTree is tested before use or asserted.
 */
#include "game/content/Orchard.h"

#include "game/content/ContentEntries.h"
#include "game/content/ContentScenario.h"
#include "game/content/OrchardTree.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/design/RuleTables.h"
#include "game/entity/Character.h"
#include "game/present/AlphaFader.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/JobIcon.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Game
{

namespace
{
/// Entrances stand this far from the tree and join paths and roads this near.
const float kOrchardEntryRadius = 2.5f;
const float kOrchardEntryReach = 2.0f;
/// The pit and the seedling start at a fifth of their size.
const float kOrchardSmallScale = 0.2f;
/// Where the dirt pile lies, in the digger's frame.
const Ogre::Vector3 kDirtPileOffset(0.7f, 0.0f, -0.7f);
/// The pile reaches its last level this much before the dig's end.
const float kDirtPileLead = 0.07f;
const int kDirtPileLevels = 5;
/// The dug earth fades away over this long once the pit is done, drawn after the ground.
const float kDirtPileFadeSeconds = 3.0f;
const std::uint8_t kDirtPileFadeGroup = 60;
/// A season counts as good when it starts with at least this share of the fitness.
const float kOrchardGoodSeasonRatio = 0.5f;
/// The seasons.
const int kOrchardSpring = 0;
const int kOrchardSummer = 1;

// Lets getProduceAmounts return a reference even when the orchard has no properties; being static,
// the map outlives the call.
const std::map<int, int>& noOrchardAmounts()
{
    static const std::map<int, int> sNone = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    return sNone;
}
} // namespace

// --- DirtPile -----------------------------------------------------------------

Orchard::DirtPile::DirtPile(Ogre::SceneNode* sn) : mpNode(sn)
{
    // The pile takes the node over: its destructor destroys it along with the entity.
    QOR_ASSERT(sn != NULL);
}

Orchard::DirtPile::~DirtPile()
{
    Ogre::SceneManager* scene = mpNode->getCreator();
    if (mpEntity)
        scene->destroyEntity(mpEntity);
    scene->destroySceneNode(mpNode);
}

// Turns the activity's progress into progress since the pile was started, which must not go
// backwards, and swaps the model when a higher level is due.
void Orchard::DirtPile::update(float progress)
{
    QOR_ASSERT(isStarted() && mProgress <= progress - mStartProgress);
    mProgress = progress - mStartProgress;
    // Relative progress 0.5 gives floor(5 * 0.57) = 2. From about 0.93 on the sum is capped at 1,
    // which gives level 5 and no more.
    const int target = static_cast<int>(std::floor(kDirtPileLevels * std::min(mProgress + kDirtPileLead, 1.0f)));
    if (mStage >= target)
        return;
    // One call adds one level at most, so after a jump in progress the pile catches up over the
    // following updates.
    ++mStage;
    Ogre::SceneManager* scene = mpNode->getCreator();
    if (mpEntity)
    {
        mpNode->detachObject(mpEntity);
        scene->destroyEntity(mpEntity);
    }
    mpEntity = TileContentFactory::single().createDirtPile(mStage);
    mpNode->attachObject(mpEntity);
}

// --- Orchard ------------------------------------------------------------------

Orchard::Orchard() = default;

Orchard::~Orchard()
{
    destroySeedling();
    destroyHole();
    mpDirtPile.reset();
    mpTree.reset();
}

// Can be called with no seedling or twice in a row, because both pointers are tested and then
// cleared; plantTree relies on this.
void Orchard::destroySeedling()
{
    if (mpTreeSeedlingEntity)
        mpTreeSeedlingEntity->_getManager()->destroyEntity(mpTreeSeedlingEntity);
    mpTreeSeedlingEntity = nullptr;
    if (mpSeedlingNode)
        mpSeedlingNode->getCreator()->destroySceneNode(mpSeedlingNode);
    mpSeedlingNode = nullptr;
}

void Orchard::destroyHole()
{
    if (!mpHoleNode)
        return;
    Ogre::SceneManager* scene = mpHoleNode->getCreator();
    // Detaching shortens the list, so index 0 stays valid until the node is empty. The objects
    // have to go first, as destroying a node does not destroy what is attached to it.
    while (mpHoleNode->numAttachedObjects() > 0)
        scene->destroyMovableObject(mpHoleNode->detachObject(static_cast<unsigned short>(0)));
    scene->destroySceneNode(mpHoleNode);
    mpHoleNode = nullptr;
}

void Orchard::build(bool restored)
{
    addEntryRing(*this, kOrchardEntryRadius, NNK_PATH | NNK_ROAD, kOrchardEntryReach);

    TileContentFactory& factory = TileContentFactory::single();
    // A tile that is already operational shows the finished pit at full size. Otherwise the sticks
    // mark the place, and the pit gets a child node of its own so that onActivityProgress can
    // scale it without scaling the tile.
    if (isOperational())
        getNode()->attachObject(factory.createOrchardBuild());
    else
    {
        mpSticks = factory.createOrchardSticks();
        getNode()->attachObject(mpSticks);
        mpHoleNode = getNode()->createChildSceneNode(getNode()->getName() + "_hole");
        mpHoleNode->attachObject(factory.createOrchardBuild());
        mpHoleNode->setScale(Ogre::Vector3(kOrchardSmallScale));
    }

    // A tree that exists before the visuals are built only needs its yield, occluder, models and
    // overgrowth brought up to date. A new one is planted only when the tile is not being
    // restored; a restored tile without a tree stays without one here, and if mPlanted is set the
    // next season start plants it.
    if (mpTree)
    {
        updateYieldAmount();
        if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
            occlusion->addOccluder(mpTree.get());
        mpTree->buildVisuals(true);
        applyOvergrowth();
    }
    else if (isOperational() && !restored && getProperties())
        plantTree();

    if (JobIcon* icon = getPlan()->getWorkplace()->getJobIcon())
        static_cast<Occludee*>(icon)->setEnabled(false);
}

void Orchard::applyProperties()
{
    if (!getProperties())
        return;
    // The plant job needs a free workplace, so the properties must not be applied while another
    // job is set.
    QOR_ASSERT(!getPlan()->getWorkplace()->getJob());
    JobFactory::single().createPlantJob(getPlan());
}

void Orchard::onPropertiesRecomputed()
{
    // The properties can be recomputed before there is a tree, and applyOvergrowth asserts one.
    if (mpTree)
        applyOvergrowth();
}

void Orchard::onSeasonStarted(const SeasonInfo& season)
{
    if (!isOperational())
    {
        // An interrupted dig starts over.
        mpDirtPile.reset();
        if (mpHoleNode)
            mpHoleNode->setScale(Ogre::Vector3(kOrchardSmallScale));
    }
    // The seedling is in the ground but the planting job did not finish: the new season completes
    // it. The job is removed first, and unlike a finished job this earns no points. The code then
    // goes on into the season branches below, so in spring the new tree can count a good season at
    // once.
    if (mPlanted && !mpTree)
    {
        if (getPlan()->getWorkplace()->getJob())
            getPlan()->getWorkplace()->removeJob();
        plantTree();
    }
    if (!mpTree)
        return;
    if (season.season == kOrchardSummer)
        mpTree->enterFruitPhase();
    else if (season.season == kOrchardSpring)
    {
        // With a maximum fitness of 4, a fitness of 2 gives 0.5 and counts, while 1 gives 0.25 and
        // does not. A poor spring adds nothing but keeps the seasons already counted.
        if (getFitnessRatio() >= kOrchardGoodSeasonRatio)
            ++mGrow;
        // The stage limit is tested first, so the table is not asked for a level beyond the last.
        // If the next level needs 2, the second good spring raises the stage; the count then
        // restarts at 0, so a tree gains at most one stage a spring.
        if (mpTree->getStage() < OrchardTree::kMaxStage &&
            mGrow >= GameDesignData::single().getRuleTables().getOrchardLevel(mpTree->getStage() + 1).first)
        {
            mpTree->stageUp();
            mGrow = 0;
            // Has to follow stageUp, because the amount is looked up by the tree's current stage.
            updateYieldAmount();
        }
        // Fruit nobody picked rots with last year's piles: its harvest goes with them.
        Workplace* workplace = getPlan()->getWorkplace();
        if (workplace->getJob() && workplace->getJob()->getWorkType() == W_HARVEST_ORCHARD)
            workplace->removeJob();
        mpTree->enterBlossomPhase();
        // Another job still set keeps the place: the pruning waits for the next spring.
        if (getFitness() != getMaxFitness() && !workplace->getJob())
            JobFactory::single().createMaintainJob(getPlan());
    }
    // Refreshes the look in every season, as fitness may have changed since the last one.
    applyOvergrowth();
}

void Orchard::onSeasonEnded(const SeasonInfo& season)
{
    // This lost point is what makes fitness differ from its maximum next spring, when
    // onSeasonStarted sets the pruning job.
    if (mpTree && season.season == kOrchardSummer)
        removeFitness(1);
}

void Orchard::onVisibilityChanged(bool visible)
{
    if (mpTree)
        mpTree->setVisible(visible);
}

bool Orchard::needsPropertiesChoice() const
{
    return isOperational() && !getProperties();
}

void Orchard::placeWorkplaceIcons()
{
    TileContent::placeWorkplaceIcons();
    getPlan()->getWorkplace()->placeQueryIcon(getNode()->_getDerivedPosition(), getNode()->_getDerivedOrientation());
}

void Orchard::updateWorkProgress(Job* job)
{
    // Fills the job with its activities. Harvest activities depend on where this tree's fruit
    // lies, so they are made here; the build job is left as it is, and other jobs are prepared by
    // the factory.
    switch (job->getWorkType())
    {
    case W_HARVEST_ORCHARD:
        buildHarvestActivities(job);
        break;
    case W_BUILD_ORCHARD:
        break;
    default:
        JobFactory::single().prepareJob(job, getPlan());
        break;
    }
}

// Makes one activity in a group of its own for each drop area, tagged with the area's index. The
// progress and finish callbacks use that tag to find the pile again, so the areas must keep their
// order while the job exists.
void Orchard::buildHarvestActivities(Job* job)
{
    QOR_ASSERT(mpTree);
    Ogre::SceneNode* node = mpTree->getParentNode();
    const auto& areas = mpTree->getDroppingPhase().getDropAreas();
    for (std::size_t i = 0; i < areas.size(); ++i)
    {
        const Ogre::Vector3& pick = areas[i]->pick;
        std::unique_ptr<ActivityGroup> group(new ActivityGroup);
        std::unique_ptr<Activity> activity(new Activity(GameDesignData::single().getActivityType("orchard_pick")));
        ActivitySpot* spot = new ActivitySpot;
        makeSpotPosition(node, Ogre::Vector2(pick.x, pick.z), *spot);
        // The pick point is relative to the tree's node, so its negative points from the pile back
        // to the trunk and the picker faces the tree.
        makeSpotDirection(node, Ogre::Vector2(-pick.x, -pick.z), *spot);
        activity->addSpot(spot);
        activity->setTag(static_cast<int>(i));
        // Area 4 waits for area 0, 5 for 1, 8 for 4, which leaves at most four chains open side by
        // side. The lookup works because earlier activities were added to the job in previous
        // rounds of the loop.
        if (i >= 4)
            activity->addPrerequisite(job->getActivityByTag(static_cast<int>(i) - 4));
        // The group gets the plain pointer before release hands the activity to the job; the other
        // way round, get would return null.
        group->addActivity(activity.get());
        job->addActivity(activity.release());
        job->addActivityGroup(group.release());
    }
}

// Applies the result of a finished job to the orchard. It returns null in every case, so no
// further job follows from here.
Job* Orchard::createFollowUpJob(Job* job)
{
    const Ogre::Vector3 at = getNode()->_getDerivedPosition();
    switch (job->getWorkType())
    {
    case W_BUILD_ORCHARD:
        // There are no sticks on a tile that was already operational when built.
        if (mpSticks)
        {
            getNode()->detachObject(mpSticks);
            mpSticks->_getManager()->destroyEntity(mpSticks);
            mpSticks = nullptr;
        }
        // A copy of the pile fades on the application's fader; the pile itself goes at once.
        if (mpDirtPile && mpDirtPile->getEntity())
            getFader().fadeOutEntity(mpDirtPile->getEntity(), kDirtPileFadeSeconds, true, true, kDirtPileFadeGroup);
        mpDirtPile.reset();
        setState(true, true);
        break;
    case W_PLANT_ORCHARD:
        mPlanted = true;
        plantTree();
        // Only a tree from a finished planting job scales in and earns points; one made by build
        // or by a season start does neither.
        mpTree->scaleIn();
        GameplayHub::single().firePointsEarned(job->getRankPoints(), at);
        break;
    case W_MAINTAIN_ORCHARD:
        // Fills the fitness up whatever the single points added by onActivityFinished came to.
        setFitness(getMaxFitness());
        GameplayHub::single().firePointsEarned(job->getRankPoints(), at);
        break;
    default:
        break;
    }
    return nullptr;
}

void Orchard::onWorkerArrived(Job* job, Worker* worker)
{
    (void)job, (void)worker;
}

void Orchard::onActivityStarted(Activity* activity, Worker* worker)
{
    const Job* job = activity->getOwner();
    QOR_ASSERT(job != NULL);
    switch (job->getWorkType())
    {
    case W_BUILD_ORCHARD:
    {
        // A dig taken up again after an abort keeps the pile it had.
        if (mpDirtPile)
        {
            mpDirtPile->resume();
            break;
        }
        Ogre::SceneManager* scene = getNode()->getCreator();
        Ogre::SceneNode* figure = worker->getCharacter()->getSceneNode();
        const Ogre::Quaternion turn = figure->_getDerivedOrientation();
        // The offset is turned with the digger so that the pile lies beside the figure. The node
        // hangs under the scene root and not under the figure, so the pile stays put when the
        // worker moves.
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(
            figure->_getDerivedPosition() + turn * kDirtPileOffset, turn);
        mpDirtPile.reset(new DirtPile(node));
        break;
    }
    case W_PLANT_ORCHARD:
        // The worker may be in another mode, in which case the cast gives null and there is
        // nothing to bind.
        if (auto* planting = dynamic_cast<TreePlantingActivityMode*>(getCurrentMode(worker)))
            planting->setOrchard(this);
        break;
    case W_HARVEST_ORCHARD:
        // The picker shrinks the piles: their models stand in the scene from now on.
        if (mpTree)
            mpTree->getDroppingPhase().dissolveBatch();
        if (auto* picking = dynamic_cast<FruitActivityMode*>(getCurrentMode(worker)))
            picking->setOrchard(this);
        break;
    default:
        break;
    }
}

// Hands the orchard to a picking mode outside onActivityStarted. Here the activity may have no
// owner yet, which the other activity callbacks assert.
void Orchard::bindActivityMode(Activity* activity, WorkerStateMode* mode)
{
    const Job* job = activity->getOwner();
    if (!job || job->getWorkType() != W_HARVEST_ORCHARD)
        return;
    if (auto* picking = dynamic_cast<FruitActivityMode*>(mode))
        picking->setOrchard(this);
}

// The orchard keeps no pointer to this entity, unlike the one plantSeedling makes, so
// destroySeedling does not touch it.
Ogre::Entity* Orchard::createSeedlingEntity()
{
    return TileContentFactory::single().createTreeStageEntity(getTreeKindName(), 1);
}

void Orchard::plantOwnSeedling()
{
    // The planting animation may run more than one cycle: the seedling goes in once.
    if (mpTree)
        return;
    setPlanted();
    // plantSeedling asserts that no seedling is there, so a repeated animation cycle must stop
    // here.
    if (!mpTreeSeedlingEntity)
        plantSeedling();
}

std::string Orchard::getFruitMaterialName() const
{
    QOR_ASSERT(getProperties());
    return TileContentCommon::GetMaterialName(getProperties()->getItem());
}

void Orchard::onActivityProgress(Activity* activity)
{
    const Job* job = activity->getOwner();
    QOR_ASSERT(job != NULL);
    const float progress = activity->getProgress();
    if (job->getWorkType() == W_BUILD_ORCHARD)
    {
        if (mpHoleNode)
            mpHoleNode->setScale(
                Ogre::Vector3(std::min(0.1f * std::floor(10.0f * progress) + kOrchardSmallScale, 1.0f)));
        if (mpDirtPile)
        {
            if (!mpDirtPile->isStarted())
                mpDirtPile->start(progress - mpDirtPile->getProgress());
            mpDirtPile->update(progress);
        }
    }
    else if (job->getWorkType() == W_HARVEST_ORCHARD && mpTree && mpTree->hasDropArea(activity->getTag()))
        mpTree->setDropAreaPick(activity->getTag(), progress);
}

void Orchard::onActivityFinished(Activity* activity)
{
    const Job* job = activity->getOwner();
    QOR_ASSERT(job != NULL);
    if (job->getWorkType() == W_HARVEST_ORCHARD && mpTree && mpTree->hasDropArea(activity->getTag()))
    {
        const int area = activity->getTag();
        // Progress updates need not have ended exactly at 1, so the pile is set to fully picked
        // before its effect is cleared.
        mpTree->setDropAreaPick(area, 1.0f);
        mpTree->clearDropAreaEffect(area);
        const ContentTypeInfo* item = getProperties()->getItem();
        const int revenue = GameRules::getProductRevenue(item, mpTree->getDropAreaClass(area));
        Ogre::Vector2 spot = Ogre::Vector2::ZERO;
        if (!activity->getSpots().empty())
            spot = activity->getSpots().front()->getPosition();
        // The spot is a ground point, so its y becomes the world's z and the height comes from the
        // tile's node. Without a spot the event is placed at x and z 0.
        GameplayHub::single().fireProduced(item, revenue,
                                           Ogre::Vector3(spot.x, getNode()->_getDerivedPosition().y, spot.y));
    }
    else if (job->getWorkType() == W_MAINTAIN_ORCHARD)
        addFitness(1);
}

// Puts a tree in place of the seedling, or of an earlier tree, in the phase that suits the season.
// It needs no job, as build, a season start and a finished planting all come through here.
void Orchard::plantTree()
{
    destroySeedling();
    mpTree.reset(new OrchardTree(*this, getNode()));
    if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
        occlusion->addOccluder(mpTree.get());
    // Without a manager to ask, the season counts as spring and the tree starts in blossom.
    const bool spring = !getManager() || getManager()->isSpring();
    updateYieldAmount();
    if (spring)
        mpTree->enterBlossomPhase();
    else
        mpTree->enterFruitPhase();
    mpTree->setOvergrowth(0.0f);
    // The tree itself now shows that planting is done; left set, the flag would mean a seedling
    // still waiting for its tree.
    mPlanted = false;
}

void Orchard::plantSeedling()
{
    QOR_ASSERT(mpTreeSeedlingEntity == NULL);
    TileContentFactory& factory = TileContentFactory::single();
    // The seedling gets a child node of its own, so the small scale does not reach the rest of the
    // tile.
    mpSeedlingNode = getNode()->createChildSceneNode();
    mpTreeSeedlingEntity = factory.createTreeStageEntity(getTreeKindName(), 1);
    mpSeedlingNode->attachObject(mpTreeSeedlingEntity);
    mpSeedlingNode->setScale(Ogre::Vector3(kOrchardSmallScale));
}

AlphaFader& Orchard::getFader() const
{
    return PresentationHost::single().getAlphaFader();
}

std::string Orchard::getTreeKindName() const
{
    QOR_ASSERT(getProperties());
    QOR_ASSERT(getProperties()->getItem() != NULL);
    const std::string& name = getProperties()->getItem()->name;
    // Takes the part before the first underscore, so "apple_x" gives "apple". Without an
    // underscore find returns npos and the whole name is kept.
    return name.substr(0, name.find('_'));
}

int Orchard::getTreeStage() const
{
    // Stage 0 stands for no tree.
    return mpTree ? mpTree->getStage() : 0;
}

void Orchard::setTreeStage(int stage)
{
    if (!mpTree)
        return;
    // A stage above the last is taken as the last; a lower bound is not checked here.
    mpTree->setStage(std::min(stage, OrchardTree::kMaxStage));
    updateYieldAmount();
}

void Orchard::updateYieldAmount()
{
    if (!getProperties() || !mpTree)
        return;
    // The level's second value is the yield, its first the good seasons needed to reach it. The
    // amount is stored in the properties and does not follow the tree by itself, so a change of
    // stage has to be followed by this call.
    getProperties()->mAmount = GameDesignData::single().getRuleTables().getOrchardLevel(mpTree->getStage()).second;
}

void Orchard::requestHarvest()
{
    // A job still set (a pruning nobody finished) gives way: the fruit would rot on the ground.
    if (Job* job = getPlan()->getWorkplace()->getJob())
    {
        // A harvest already set stays as it is, so repeated requests do not throw away the
        // progress made.
        if (job->getWorkType() == W_HARVEST_ORCHARD)
            return;
        getPlan()->getWorkplace()->removeJob();
    }
    JobFactory::single().createHarvestJob(getPlan());
}

float Orchard::getOvergrowthValue() const
{
    // Guards the division. With a maximum of 4 and a fitness of 3 the overgrowth is 0.25; without
    // a maximum the tree counts as not overgrown.
    if (getMaxFitness() <= 0)
        return 0.0f;
    return static_cast<float>(getMaxFitness() - getFitness()) / static_cast<float>(getMaxFitness());
}

float Orchard::getFitnessRatio() const
{
    // Without a maximum the ratio is 0, below the share a good season needs, so such a tree does
    // not grow.
    if (getMaxFitness() <= 0)
        return 0.0f;
    return static_cast<float>(getFitness()) / static_cast<float>(getMaxFitness());
}

void Orchard::applyOvergrowth()
{
    QOR_ASSERT(mpTree);
    mpTree->setOvergrowth(getOvergrowthValue());
}

const std::map<int, int>& Orchard::getProduceAmounts() const
{
    return getProperties() ? getProperties()->mAmountByQuality : noOrchardAmounts();
}

float Orchard::getRipeningFactor() const
{
    QOR_ASSERT(getProperties());
    return 1.0f;
}

} // namespace Game
