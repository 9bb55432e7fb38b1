#include "game/work/JobFactory.h"

#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/present/PresentationHost.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobSite.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <memory>

namespace Game
{

namespace
{
/// Patches are laid out in four slots.
const int kPatchSlots = 4;
/// Corners of a patch, in the patch node's ground coordinates, in the order they are worked.
const Ogre::Vector2 kPatchCorners[kPatchSlots] = {
    Ogre::Vector2(-2.0f, -2.0f),
    Ogre::Vector2(2.0f, -2.0f),
    Ogre::Vector2(2.0f, 2.0f),
    Ogre::Vector2(-2.0f, 2.0f),
};
/// Where a slot is ploughed or weeded, in the slot node's ground coordinates.
const Ogre::Vector2 kSlotWorkSpot(1.5f, 1.5f);
/// Distance of the pruning spots from the tree.
const float kPruneRadius = 1.5f;
/// Plants per row of a small vegetable's slot model.
const int kSmallPlantsPerRow = 3;

/// The content on the job site; a plan without one is a broken program.
JobSiteContent& contentOf(const JobSite* tcplan)
{
    JobSiteContent* content = tcplan->getSiteContent();
    QOR_ASSERT(content != NULL);
    return *content;
}

/// One stage of building a coop: where the builder stands and how he is turned, in the coop node's frame.
struct CoopStage
{
    Ogre::Vector2 point;          ///< ground x, z
    Ogre::Quaternion orientation; ///< its heading is the builder's facing
};
/// The coop is built in six stages, one after another.
const CoopStage kCoopStages[] = {
    {Ogre::Vector2(3.3f, 1.9f), Ogre::Quaternion(0.0f, -0.73f, 0.0f, 0.67f)},
    {Ogre::Vector2(0.82f, 2.82f), Ogre::Quaternion(0.0f, 0.95f, 0.0f, 0.3f)},
    {Ogre::Vector2(0.14f, 1.23f), Ogre::Quaternion(0.0f, 0.96f, 0.0f, 0.25f)},
    {Ogre::Vector2(-0.13f, -0.7f), Ogre::Quaternion(0.0f, 0.41f, 0.0f, 0.9f)},
    {Ogre::Vector2(1.44f, -0.704f), Ogre::Quaternion(0.0f, -0.25f, 0.0f, 0.97f)},
    {Ogre::Vector2(1.42f, 0.42f), Ogre::Quaternion(0.0f, 0.0f, 0.0f, 1.0f)},
};
/// The tag of the first coop stage; the others follow on.
const int kFirstCoopStageTag = 2;

/// A new activity of the named type; an unknown name throws from the design data.
std::unique_ptr<Activity> makeActivity(const std::string& typeName, int tag)
{
    std::unique_ptr<Activity> activity(new Activity(GameDesignData::single().getActivityType(typeName)));
    activity->setTag(tag);
    return activity;
}

/// A spot at a point of the node's ground frame, facing along a direction of that frame (zero: none).
ActivitySpot* makeLocalSpot(const Ogre::Node* node, const Ogre::Vector2& point,
                            const Ogre::Vector2& direction = Ogre::Vector2::ZERO)
{
    ActivitySpot* spot = new ActivitySpot;
    makeSpotPosition(node, point, *spot);
    if (direction != Ogre::Vector2::ZERO)
        makeSpotDirection(node, direction, *spot);
    return spot;
}

/// A spot at the node's own world position.
ActivitySpot* makeNodeSpot(const Ogre::Node* node)
{
    return makeLocalSpot(node, Ogre::Vector2::ZERO);
}

/// The job's work type, or asserts the job.
WorkType workTypeOf(const Job* job)
{
    QOR_ASSERT(job != NULL);
    return job->getWorkType();
}

/// The ground heading of a turn: the unit Z axis turned, on the ground, normalised.
Ogre::Vector2 headingOf(Ogre::Quaternion orientation)
{
    orientation.normalise();
    const Ogre::Vector3 axis = orientation * Ogre::Vector3::UNIT_Z;
    return Ogre::Vector2(axis.x, axis.z).normalisedCopy();
}

/// The child of the slot model whose name ends with the plant's name ("slot" and its number).
Ogre::SceneNode* findPlantNode(Ogre::SceneNode* model, const std::string& plantName)
{
    for (Ogre::Node* child : model->getChildren())
    {
        const std::string& name = child->getName();
        if (name.size() >= plantName.size() &&
            name.compare(name.size() - plantName.size(), plantName.size(), plantName) == 0)
            return static_cast<Ogre::SceneNode*>(child);
    }
    QOR_THROW("Can't find plant node: " + plantName + " in slot model: " + model->getName());
}

/// "slot" and the plant's number: counted from 1 for a big vegetable, row and place for a small one.
std::string plantNodeName(int plant, bool big)
{
    if (big)
        return "slot" + std::to_string(plant + 1);
    return "slot" + std::to_string(plant / kSmallPlantsPerRow) + std::to_string(plant % kSmallPlantsPerRow);
}

// The layouts of the work types whose activities do not depend on what the content holds.

void prepareOrchardDig(Job* job, JobSite* tcplan)
{
    std::unique_ptr<Activity> dig = makeActivity("orchard_build_dig", 0);
    dig->addSpot(makeNodeSpot(contentOf(tcplan).getContentNode()));
    job->addActivity(dig.release());
}

void prepareOrchardPlant(Job* job, JobSite* tcplan)
{
    std::unique_ptr<Activity> plant = makeActivity("orchard_build_plant", 0);
    plant->addSpot(makeNodeSpot(contentOf(tcplan).getContentNode()));
    std::unique_ptr<Activity> finish = makeActivity("orchard_build_finish", 0);
    finish->addSpot(makeNodeSpot(contentOf(tcplan).getContentNode()));
    finish->addPrerequisite(plant.get());
    job->addActivity(plant.release());
    job->addActivity(finish.release());
}

/** A worker each to the sides of the tree a quarter turn apart, one per
    point of fitness lost. A tree that lost none needs no pruning: the job
    then gets no activities. */
void prepareOrchardPrune(Job* job, JobSite* tcplan)
{
    const int maxFitness = contentOf(tcplan).getMaxFitness();
    const int activities = maxFitness == 0 ? 1 : maxFitness - contentOf(tcplan).getFitness();
    const Ogre::SceneNode* node = contentOf(tcplan).getContentNode();
    for (int i = 0; i < activities; ++i)
    {
        std::unique_ptr<ActivityGroup> group(new ActivityGroup);
        std::unique_ptr<Activity> prune = makeActivity("orchard_prune", i);
        const float angle = -Ogre::Math::HALF_PI * static_cast<float>(i);
        const Ogre::Vector2 around(std::cos(angle), std::sin(angle));
        prune->addSpot(makeLocalSpot(node, around * kPruneRadius, -around));
        group->addActivity(prune.get());
        job->addActivity(prune.release());
        job->addActivityGroup(group.release());
    }
}

/// One activity at each corner of the patch.
void preparePatchCorners(Job* job, JobSite* tcplan, const std::string& typeName)
{
    for (int corner = 0; corner < kPatchSlots; ++corner)
    {
        std::unique_ptr<Activity> activity = makeActivity(typeName, corner);
        activity->addSpot(makeLocalSpot(contentOf(tcplan).getContentNode(), kPatchCorners[corner]));
        job->addActivity(activity.release());
    }
}

/// One activity in each slot of the patch.
void preparePatchSlots(Job* job, JobSite* tcplan, const std::string& typeName)
{
    for (int slot = 0; slot < kPatchSlots; ++slot)
    {
        std::unique_ptr<Activity> activity = makeActivity(typeName, slot);
        activity->addSpot(makeLocalSpot(contentOf(tcplan).getSlotNode(slot), kSlotWorkSpot));
        job->addActivity(activity.release());
    }
}

/// Ploughing restores lost fitness; a patch that lost none gets no activities.
void preparePatchPlough(Job* job, JobSite* tcplan)
{
    if (contentOf(tcplan).getMaxFitness() - contentOf(tcplan).getFitness() <= 0)
        return;
    preparePatchSlots(job, tcplan, "patch_plough");
}

void preparePatchWeed(Job* job, JobSite* tcplan)
{
    if (contentOf(tcplan).isWeedy())
        preparePatchSlots(job, tcplan, "patch_weed");
}

/// One sowing per plant place of each slot's model; every slot is one worker's group.
void preparePatchSow(Job* job, JobSite* tcplan)
{
    const bool big = contentOf(tcplan).isBigVegetable();
    for (int slot = 0; slot < kPatchSlots; ++slot)
    {
        ActivityGroup* group = new ActivityGroup;
        job->addActivityGroup(group);
        Ogre::SceneNode* model = contentOf(tcplan).getSlotModelNode(slot);
        const int plants = static_cast<int>(model->numChildren());
        for (int plant = 0; plant < plants; ++plant)
        {
            const Ogre::SceneNode* plantNode = findPlantNode(model, plantNodeName(plant, big));
            std::unique_ptr<Activity> sow = makeActivity("patch_sow", 100 * slot + plant);
            sow->addSpot(makeNodeSpot(plantNode));
            group->addActivity(sow.get());
            job->addActivity(sow.release());
        }
    }
}

/// One picking per grown plant; a slot with any is one worker's group.
void preparePatchPick(Job* job, JobSite* tcplan)
{
    const std::string typeName = std::string("patch_pick_") + (contentOf(tcplan).isBigVegetable() ? "big" : "small");
    for (int slot = 0; slot < kPatchSlots; ++slot)
    {
        std::unique_ptr<ActivityGroup> group(new ActivityGroup);
        group->setTag(slot);
        const int plants = contentOf(tcplan).getSlotPlantCount(slot);
        for (int plant = 0; plant < plants; ++plant)
        {
            if (!contentOf(tcplan).isSlotPlantGrown(slot, plant))
                continue;
            std::unique_ptr<Activity> pick = makeActivity(typeName, 100 * slot + plant);
            pick->addSpot(new ActivitySpot(contentOf(tcplan).getSlotPlantPosition(slot, plant), Ogre::Vector2::ZERO));
            group->addActivity(pick.get());
            job->addActivity(pick.release());
        }
        if (!group->isEmpty())
            job->addActivityGroup(group.release());
    }
}

/// The stages of the coop, each waiting for the one before.
void prepareCoopBuild(Job* job, JobSite* tcplan)
{
    const Ogre::SceneNode* node = contentOf(tcplan).getContentNode();
    Activity* previous = nullptr;
    int tag = kFirstCoopStageTag;
    for (const CoopStage& stage : kCoopStages)
    {
        std::unique_ptr<Activity> build = makeActivity("coop_build", tag++);
        build->addSpot(makeLocalSpot(node, stage.point, headingOf(stage.orientation)));
        build->addPrerequisite(previous);
        previous = build.get();
        job->addActivity(previous);
        build.release();
    }
}

/** Installs the job on the plan's workplace; a workplace that refuses it
    (it holds a job already) leaves it to be freed here. */
Job* install(std::unique_ptr<Job> job, JobSite* tcplan)
{
    Workplace* workplace = tcplan->getWorkplace();
    QOR_ASSERT(workplace != NULL);
    workplace->setJob(job.get());
    return job.release();
}
} // namespace

const char* const JobFactory::kEggVisitNameKey = "job/coop_eggs";

JobFactory::JobFactory() = default;

JobFactory::~JobFactory() = default;

Job* JobFactory::createBuildJob(JobSite* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    std::unique_ptr<Job> job;
    switch (tcplan->getContentType())
    {
    case TC_FIELD:
        job.reset(new Job(W_BUILD_FIELD));
        contentOf(tcplan).createTilthRows(job.get(), true);
        break;
    case TC_CORRAL:
        job.reset(new Job(W_BUILD_CORRAL));
        contentOf(tcplan).addFenceParts(job.get());
        break;
    case TC_PATCH:
        job.reset(new Job(W_BUILD_PATCH));
        preparePatchCorners(job.get(), tcplan, "patch_build");
        break;
    case TC_ORCHARD:
        job.reset(new Job(W_BUILD_ORCHARD));
        prepareOrchardDig(job.get(), tcplan);
        break;
    case TC_COOP:
        job.reset(new Job(W_BUILD_COOP));
        prepareCoopBuild(job.get(), tcplan);
        break;
    default:
        QOR_THROW("Not a buildable tile content!");
    }
    return install(std::move(job), tcplan);
}

Job* JobFactory::createMaintainJob(JobSite* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    std::unique_ptr<Job> job;
    switch (tcplan->getContentType())
    {
    case TC_FIELD:
        job.reset(new Job(W_PLOUGH_FIELD));
        break;
    case TC_CORRAL:
        job.reset(new Job(W_MAINTAIN_CORRAL));
        break;
    case TC_PATCH:
        job.reset(new Job(W_PLOUGH_PATCH));
        break;
    case TC_ORCHARD:
        job.reset(new Job(W_MAINTAIN_ORCHARD));
        break;
    case TC_COOP:
        job.reset(new Job(W_MAINTAIN_COOP));
        // After the season's first feeding every visit collects the eggs too: the log and the job say so.
        if (contentOf(tcplan).isEggVisitDue())
            job->setNameKey(kEggVisitNameKey);
        break;
    case TC_WILD:
        if (contentOf(tcplan).hasUncutTrees())
        {
            job.reset(new Job(W_CLEAR_TREES_WILD));
            contentOf(tcplan).prepareTreeJob(job.get());
        }
        else
        {
            job.reset(new Job(W_CLEAR_STONES_WILD));
            contentOf(tcplan).prepareStoneJob(job.get());
        }
        break;
    default:
        QOR_THROW("Not a maintainable tile content!");
    }
    return install(std::move(job), tcplan);
}

Job* JobFactory::createPlantJob(JobSite* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    std::unique_ptr<Job> job;
    switch (tcplan->getContentType())
    {
    case TC_FIELD:
        job.reset(new Job(W_SOW_FIELD));
        break;
    case TC_PATCH:
        job.reset(new Job(W_PLANT_PATCH));
        break;
    case TC_ORCHARD:
        job.reset(new Job(W_PLANT_ORCHARD));
        break;
    default:
        QOR_THROW("Not a plantable tile content!");
    }
    return install(std::move(job), tcplan);
}

Job* JobFactory::createHarvestJob(JobSite* tcplan)
{
    QOR_ASSERT(tcplan != NULL);
    std::unique_ptr<Job> job;
    switch (tcplan->getContentType())
    {
    case TC_PATCH:
        job.reset(new Job(W_HARVEST_PATCH));
        break;
    case TC_ORCHARD:
        job.reset(new Job(W_HARVEST_ORCHARD));
        break;
    case TC_FIELD:
        QOR_THROW("Job created within tile content!");
    default:
        QOR_THROW("Not a harvestable tile content!");
    }
    return install(std::move(job), tcplan);
}

void JobFactory::prepareJob(Job* job, JobSite* tcplan)
{
    const WorkType workType = workTypeOf(job);
    QOR_ASSERT(tcplan != NULL);
    QOR_ASSERT(!job->isPrepared());
    switch (workType)
    {
    case W_PLANT_ORCHARD:
        prepareOrchardPlant(job, tcplan);
        break;
    case W_MAINTAIN_ORCHARD:
        prepareOrchardPrune(job, tcplan);
        break;
    case W_PLANT_PATCH:
        preparePatchSow(job, tcplan);
        break;
    case W_HARVEST_PATCH:
        preparePatchPick(job, tcplan);
        break;
    case W_PLOUGH_PATCH:
        preparePatchPlough(job, tcplan);
        break;
    case W_WEED_PATCH:
        preparePatchWeed(job, tcplan);
        break;
    case W_WATER_PATCH:
        preparePatchCorners(job, tcplan, "patch_water");
        break;
    default:
        QOR_THROW("Can't prepare work for type: " + GameEnums::workTypeName(workType));
    }
}

Ogre::Entity* JobFactory::createToolEntity(const std::string& toolName)
{
    Ogre::SceneManager* scene = PresentationHost::single().getSceneManager();
    QOR_ASSERT(scene != NULL);
    const std::string meshName = "tool_" + toolName + ".mesh";
    if (!Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(meshName))
        QOR_THROW("Can't create tool: " + meshName + " is missing");
    // The counter restarts with every factory, while the scene may keep tools of an earlier one.
    std::string name;
    do
        name = "ct_tool_" + std::to_string(++mToolCounter);
    while (scene->hasEntity(name));
    try
    {
        return scene->createEntity(name, meshName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    }
    catch (const Ogre::Exception& e)
    {
        QOR_THROW("Can't create tool: " + meshName + ": " + e.getDescription());
    }
}

void JobFactory::destroyToolEntity(Ogre::Entity* entity)
{
    if (entity)
        entity->_getManager()->destroyEntity(entity);
}

} // namespace Game
