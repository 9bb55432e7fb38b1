/*
 * Checks how JobFactory turns a planned content into jobs: which work type a create call picks,
 * where prepareJob puts the activities, and which calls are refused. PlanDouble plays plan and
 * content at once, so a test sets its fields, calls the factory and reads the outcome from the
 * job, the workplace or the double's list of calls. Create calls install the job at the fixture's
 * single workplace, which must be emptied before the next one; jobs from prepared() stay with the
 * test and are not installed. Expected spots are written in the content's own frame and turned
 * into world points by world(), so the layout is checked together with the node's place and turn.
 */
#include "game/design/GameEnums.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/JobSite.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/game/work/JobFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/ResourceFolder.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Game::Activity;
using Game::ActivityGroup;
using Game::Job;
using Game::JobFactory;
using Game::Workplace;
using Ogre::Vector2;
using ::testing::ElementsAre;

namespace
{

/** A planned content as the factory sees it, plan and content in one: a
    type, a node, fitness values, four patch slots and a workplace; writes
    down what the factory asks it to build. */
class PlanDouble : public Game::JobSite, public Game::JobSiteContent
{
public:
    // The cast is needed because a const method has to hand out a mutable content, and here that
    // content is the plan itself.
    Game::JobSiteContent* getSiteContent() const override { return const_cast<PlanDouble*>(this); }
    int getContentType() const override { return type; }
    Workplace* getWorkplace() const override { return workplace; }
    Ogre::SceneNode* getContentNode() const override { return node; }
    int getFitness() const override { return fitness; }
    int getMaxFitness() const override { return maxFitness; }

    void createTilthRows(Job* job, bool build) override
    {
        // The flag goes into the text, so a test can tell building rows ("tilth rows build") from
        // laying them otherwise ("tilth rows").
        calls.push_back(std::string("tilth rows") + (build ? " build" : ""));
        addOwn(job, 11);
    }
    void addFenceParts(Job* job) override
    {
        calls.push_back("fence parts");
        addOwn(job, 12);
    }
    bool isEggVisitDue() const override { return fed; }
    bool hasUncutTrees() const override { return uncutTrees; }
    void prepareTreeJob(Job* job) override
    {
        calls.push_back("trees");
        addOwn(job, 13);
    }
    void prepareStoneJob(Job* job) override
    {
        calls.push_back("stones");
        addOwn(job, 14);
    }

    bool isBigVegetable() const override { return big; }
    bool isWeedy() const override { return weedy; }
    // Slots are read with at(), so a slot number outside the filled range throws instead of
    // reading past the end.
    Ogre::SceneNode* getSlotModelNode(int slot) const override { return slotModels.at(slot); }
    Ogre::SceneNode* getSlotNode(int slot) const override { return slotNodes.at(slot); }
    int getSlotPlantCount(int slot) const override { return static_cast<int>(grown.at(slot).size()); }
    bool isSlotPlantGrown(int slot, int plant) const override { return grown.at(slot).at(plant); }
    // Slot and plant can be read back from the x value: slot 3, plant 1 gives (31, 0.5). This
    // stays unambiguous while a slot has fewer than ten plants.
    Vector2 getSlotPlantPosition(int slot, int plant) const override { return Vector2(10.0f * slot + plant, 0.5f); }

    /// An activity of the content's own layout, tagged so the test can find it.
    void addOwn(Job* job, int tag)
    {
        // The four layout calls share this one activity type, so only the tag, 11 to 14, tells
        // which of them added the activity.
        Activity* a = new Activity(Game::GameDesignData::single().getActivityType("field_plough"));
        a->setTag(tag);
        job->addActivity(a);
    }

    int type = Game::TC_PATCH;
    Workplace* workplace = nullptr;
    Ogre::SceneNode* node = nullptr;
    int fitness = 0;
    int maxFitness = 0;
    bool uncutTrees = false;
    bool fed = false; ///< a coop's flock was fed: its next visit collects the eggs
    bool big = false;
    bool weedy = false;
    // Indexed by slot and filled in SetUp. The scene owns these nodes; the double only points at
    // them.
    std::vector<Ogre::SceneNode*> slotModels;
    std::vector<Ogre::SceneNode*> slotNodes;
    // One list per slot, one flag per plant. The four empty lists keep at(slot) valid for a patch
    // where nothing stands.
    std::vector<std::vector<bool>> grown{{}, {}, {}, {}};
    // Grows over the whole test; a test that compares it case by case clears it first.
    std::vector<std::string> calls;
};

/** The factory over a headless scene: a content node at (100, 0, 200)
    turned a quarter to the left (its +x lies along world -z), four slot
    nodes below it, and the plan's workplace with its owner and job icon. */
class JobFactoryTest : public WorkTest::WorkplaceScene
{
protected:
    // The base fixture runs first because the scene and the workplace used below come from it.
    void SetUp() override
    {
        WorkplaceScene::SetUp();
        host.reset(new OrvalenTest::PresentTestHost(scene));
        factory.reset(new JobFactory);
        plan.workplace = place.get();
        plan.node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(100, 0, 200));
        // The turn makes a skipped rotation visible: a local point (x, z) lands at world (100 + z,
        // 200 - x), so (-2, -2) becomes (98, 202) and not (98, 198).
        plan.node->yaw(Ogre::Degree(90));
        for (int slot = 0; slot < 4; ++slot)
        {
            // Slots lie three units apart along the content's x axis; slot 3, at local (9, 0), is
            // at world (100, 191).
            Ogre::SceneNode* slotNode = plan.node->createChildSceneNode(Ogre::Vector3(slot * 3.0f, 0, 0));
            plan.slotNodes.push_back(slotNode);
            // The model node hangs below its slot node, and its name turns up in the factory's
            // message about a bad model.
            plan.slotModels.push_back(slotNode->createChildSceneNode("patch_model_" + std::to_string(slot)));
        }
    }
    // Undoes SetUp backwards, so the factory is gone before the host and the scene it was created
    // after.
    void TearDown() override
    {
        factory.reset();
        host.reset();
        WorkplaceScene::TearDown();
    }

    /// A job of the work type prepared for the plan; the test owns it.
    std::unique_ptr<Job> prepared(Game::WorkType workType)
    {
        // Calls prepareJob directly and never touches the workplace, so one test can prepare
        // several jobs without removing any. The result is freed with the returned pointer, also
        // when an assertion ends the test early.
        std::unique_ptr<Job> job(new Job(workType));
        factory->prepareJob(job.get(), &plan);
        return job;
    }

    /// The world point of a point of the content node's ground frame.
    Vector2 world(const Vector2& local) const { return world(plan.node, local); }
    static Vector2 world(Ogre::SceneNode* node, const Vector2& local)
    {
        // Uses the derived position and orientation, so the turn of a parent counts for slot and
        // plant nodes too. Scale is left out. The y of the ground vector is the scene's z: local
        // (1.5, 0) of the content node gives (100, 198.5).
        const Ogre::Vector3 at =
            node->_getDerivedPosition() + node->_getDerivedOrientation() * Ogre::Vector3(local.x, 0, local.y);
        return Vector2(at.x, at.z);
    }

    // Keeps the order in which the job holds its activities, which the callers compare as well as
    // the values.
    static std::vector<int> tags(const Job& job)
    {
        std::vector<int> result;
        for (const Activity* a : job.getActivities())
            result.push_back(a->getTag());
        return result;
    }
    static std::vector<std::string> typeNames(const Job& job)
    {
        std::vector<std::string> result;
        for (const Activity* a : job.getActivities())
            result.push_back(a->getInfo()->name);
        return result;
    }
    // Looks at the first spot only; an activity without spots throws here.
    static Vector2 spotOf(const Activity* a) { return a->getSpots().at(0)->getPosition(); }
    static Vector2 facingOf(const Activity* a) { return a->getSpots().at(0)->getDirection(); }

    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    std::unique_ptr<JobFactory> factory;
    PlanDouble plan;
};

// Compares by distance, since rotating by a quarter turn leaves small rounding errors that an
// exact comparison would trip over.
void expectNear(const Vector2& actual, const Vector2& expected, const std::string& what)
{
    EXPECT_LT(actual.distance(expected), 1e-3f) << what << ": " << actual << " expected " << expected;
}

using Create = Job* (JobFactory::*)(Game::JobSite*);

// One row of the table below: a create method, the content type it meets, and either the work type
// that must result or the message of the refusal.
struct CreateCase
{
    const char* name;
    Create create;
    int contentType;
    int workType;        ///< W_NONE: refused
    // Compared as a whole text; left empty and not read for rows that expect a job.
    const char* refusal; ///< the exception's message when refused
};

// The work type does not follow from the method's name alone: maintaining a field or a patch gives
// a ploughing job. Maintaining a wild content has no row because its work type also depends on the
// trees, which a later test covers.
const CreateCase kCreateCases[] = {
    {"build field", &JobFactory::createBuildJob, Game::TC_FIELD, Game::W_BUILD_FIELD, ""},
    {"build corral", &JobFactory::createBuildJob, Game::TC_CORRAL, Game::W_BUILD_CORRAL, ""},
    {"build patch", &JobFactory::createBuildJob, Game::TC_PATCH, Game::W_BUILD_PATCH, ""},
    {"build orchard", &JobFactory::createBuildJob, Game::TC_ORCHARD, Game::W_BUILD_ORCHARD, ""},
    {"build coop", &JobFactory::createBuildJob, Game::TC_COOP, Game::W_BUILD_COOP, ""},
    {"build wild", &JobFactory::createBuildJob, Game::TC_WILD, Game::W_NONE, "Not a buildable tile content!"},
    {"build park", &JobFactory::createBuildJob, Game::TC_PARK, Game::W_NONE, "Not a buildable tile content!"},
    {"maintain field", &JobFactory::createMaintainJob, Game::TC_FIELD, Game::W_PLOUGH_FIELD, ""},
    {"maintain corral", &JobFactory::createMaintainJob, Game::TC_CORRAL, Game::W_MAINTAIN_CORRAL, ""},
    {"maintain patch", &JobFactory::createMaintainJob, Game::TC_PATCH, Game::W_PLOUGH_PATCH, ""},
    {"maintain orchard", &JobFactory::createMaintainJob, Game::TC_ORCHARD, Game::W_MAINTAIN_ORCHARD, ""},
    {"maintain coop", &JobFactory::createMaintainJob, Game::TC_COOP, Game::W_MAINTAIN_COOP, ""},
    {"maintain park", &JobFactory::createMaintainJob, Game::TC_PARK, Game::W_NONE, "Not a maintainable tile content!"},
    {"plant field", &JobFactory::createPlantJob, Game::TC_FIELD, Game::W_SOW_FIELD, ""},
    {"plant patch", &JobFactory::createPlantJob, Game::TC_PATCH, Game::W_PLANT_PATCH, ""},
    {"plant orchard", &JobFactory::createPlantJob, Game::TC_ORCHARD, Game::W_PLANT_ORCHARD, ""},
    {"plant coop", &JobFactory::createPlantJob, Game::TC_COOP, Game::W_NONE, "Not a plantable tile content!"},
    {"harvest patch", &JobFactory::createHarvestJob, Game::TC_PATCH, Game::W_HARVEST_PATCH, ""},
    {"harvest orchard", &JobFactory::createHarvestJob, Game::TC_ORCHARD, Game::W_HARVEST_ORCHARD, ""},
    {"harvest field", &JobFactory::createHarvestJob, Game::TC_FIELD, Game::W_NONE, "Job created within tile content!"},
    {"harvest corral", &JobFactory::createHarvestJob, Game::TC_CORRAL, Game::W_NONE, "Not a harvestable tile content!"},
};

} // namespace

TEST_F(JobFactoryTest, EachContentTypeGetsItsWorkTypeInstalledOrARefusal)
{
    for (const CreateCase& c : kCreateCases)
    {
        SCOPED_TRACE(c.name);
        // A workplace that still has a job makes the factory refuse the next one, so every row
        // starts from an empty place. The call is also made when there is no job, as on the first
        // row.
        place->removeJob();
        plan.type = c.contentType;
        if (c.workType == Game::W_NONE)
        {
            // A refused type leaves nothing behind: no job installed, none leaked.
            EXPECT_EQ(OrvalenTest::qorMessage([&] { ((*factory).*c.create)(&plan); }), c.refusal);
            EXPECT_EQ(place->getJob(), nullptr);
            continue;
        }
        Job* job = ((*factory).*c.create)(&plan);
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->getWorkType(), c.workType);
        // The link is checked from both ends: the workplace holds this very job, and the job knows
        // its workplace.
        EXPECT_EQ(place->getJob(), job);
        EXPECT_EQ(job->getWorkplace(), place.get());
    }
}

// For these contents the factory leaves the layout to the content. Exactly one call and one tagged
// activity must come out, so an extra activity added by the factory itself would fail the test.
TEST_F(JobFactoryTest, ContentsWithTheirOwnLayoutBuildTheirActivities)
{
    struct Case
    {
        Create create;
        int contentType;
        bool uncutTrees;
        const char* call;
        int ownTag;
    };
    const Case cases[] = {
        {&JobFactory::createBuildJob, Game::TC_FIELD, false, "tilth rows build", 11},
        {&JobFactory::createBuildJob, Game::TC_CORRAL, false, "fence parts", 12},
        {&JobFactory::createMaintainJob, Game::TC_WILD, true, "trees", 13},
        {&JobFactory::createMaintainJob, Game::TC_WILD, false, "stones", 14},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        place->removeJob();
        plan.calls.clear();
        plan.type = c.contentType;
        // Read only for the wild content here: uncut trees are cleared first, and stones get their
        // turn once no tree is left.
        plan.uncutTrees = c.uncutTrees;
        Job* job = ((*factory).*c.create)(&plan);
        EXPECT_THAT(plan.calls, ElementsAre(c.call));
        EXPECT_THAT(tags(*job), ElementsAre(c.ownTag));
    }
    // The loop above looked at the layout; the work types that go with trees and stones are
    // checked from here on.
    place->removeJob();
    plan.type = Game::TC_WILD;
    plan.uncutTrees = true;
    EXPECT_EQ(factory->createMaintainJob(&plan)->getWorkType(), Game::W_CLEAR_TREES_WILD);
    place->removeJob();
    plan.uncutTrees = false;
    EXPECT_EQ(factory->createMaintainJob(&plan)->getWorkType(), Game::W_CLEAR_STONES_WILD);
}

TEST_F(JobFactoryTest, MaintenancePlantingAndHarvestJobsStartWithoutActivities)
{
    // An orchard serves because all three methods accept it. These jobs are created empty and get
    // their activities from prepareJob later, unlike the build jobs, which come with their layout.
    for (Create create : {&JobFactory::createMaintainJob, &JobFactory::createPlantJob, &JobFactory::createHarvestJob})
    {
        place->removeJob();
        plan.type = Game::TC_ORCHARD;
        EXPECT_FALSE(((*factory).*create)(&plan)->hasActivities());
    }
}

// The work type stays the same in both cases; only the name key changes, so code that goes by the
// work type sees no difference.
TEST_F(JobFactoryTest, ACoopsVisitAfterAFeedingIsNamedForTheEggsItCollects)
{
    plan.type = Game::TC_COOP;
    for (const bool fed : {false, true})
    {
        place->removeJob();
        plan.fed = fed;
        const Job* visit = factory->createMaintainJob(&plan);
        EXPECT_EQ(visit->getWorkType(), Game::W_MAINTAIN_COOP);
        EXPECT_EQ(visit->getNameKey(), fed ? "job/coop_eggs" : "job/W_MAINTAIN_COOP") << fed;
    }
}

TEST_F(JobFactoryTest, AJobForAWorkplaceThatHasOneIsRefusedAndFreed)
{
    plan.type = Game::TC_PATCH;
    // The message names the job already in place, W_BUILD_PATCH, and not the harvest job that was
    // turned away. The first job must survive the refusal.
    Job* first = factory->createBuildJob(&plan);
    // The refused job is freed by the factory: the leak check of the test run would report it otherwise.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { factory->createHarvestJob(&plan); }),
              "Trying to replace job: W_BUILD_PATCH");
    EXPECT_EQ(place->getJob(), first);
}

TEST_F(JobFactoryTest, BuildLayoutsOfPatchOrchardAndCoop)
{
    plan.type = Game::TC_PATCH;
    const Job* patch = factory->createBuildJob(&plan);
    EXPECT_THAT(tags(*patch), ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(typeNames(*patch), ElementsAre("patch_build", "patch_build", "patch_build", "patch_build"));
    // Listed in the order of the tags and in the content's frame: corner 1, (2, -2), is expected
    // at world (98, 198).
    const Vector2 corners[] = {Vector2(-2, -2), Vector2(2, -2), Vector2(2, 2), Vector2(-2, 2)};
    for (int i = 0; i < 4; ++i)
    {
        expectNear(spotOf(patch->getActivities()[i]), world(corners[i]), "corner " + std::to_string(i));
        // A zero direction means the spot asks for no particular facing, unlike the coop's stages
        // below.
        EXPECT_EQ(facingOf(patch->getActivities()[i]), Vector2::ZERO);
    }

    place->removeJob();
    plan.type = Game::TC_ORCHARD;
    const Job* orchard = factory->createBuildJob(&plan);
    EXPECT_THAT(typeNames(*orchard), ElementsAre("orchard_build_dig"));
    // The dig spot is the content node's own origin, so no offset has to be turned.
    expectNear(spotOf(orchard->getActivities()[0]), Vector2(100, 200), "dig");

    place->removeJob();
    plan.type = Game::TC_COOP;
    const Job* coop = factory->createBuildJob(&plan);
    // Stage tags start at 2, so the stage at index i carries tag i + 2; the checks below go by
    // index, not by tag.
    EXPECT_THAT(tags(*coop), ElementsAre(2, 3, 4, 5, 6, 7));
    const std::vector<Activity*>& stages = coop->getActivities();
    // Built in order: only the first stage is ready, each other one waits for the one before.
    EXPECT_TRUE(stages[0]->isReady());
    // Each stage names exactly its direct predecessor, which makes one chain of six: finishing a
    // stage can release only the next one.
    for (std::size_t i = 1; i < stages.size(); ++i)
    {
        EXPECT_TRUE(stages[i]->isWaiting()) << i;
        EXPECT_THAT(stages[i]->getPrerequisites(), ElementsAre(stages[i - 1])) << i;
    }
    expectNear(spotOf(stages[0]), world(Vector2(3.3f, 1.9f)), "first stage");
    expectNear(spotOf(stages[5]), world(Vector2(1.42f, 0.42f)), "last stage");
    // Headings of half turns about tilted axes (2 (a.z) a - z), worked out by hand, in the coop's frame.
    const struct
    {
        int stage;
        Vector2 heading;
    } headings[] = {{0, Vector2(-0.9963f, -0.0855f)},
                    {1, Vector2(0.5743f, -0.8186f)},
                    {3, Vector2(0.7545f, 0.6563f)},
                    {5, Vector2(0.0f, 1.0f)}};
    // Headings are directions, so the node's position must drop out: subtracting the turned origin
    // leaves the rotation alone. The last stage's (0, 1) becomes (1, 0) in the world.
    for (const auto& h : headings)
        expectNear(facingOf(stages[h.stage]), world(h.heading) - world(Vector2::ZERO),
                   "heading " + std::to_string(h.stage));
}

TEST_F(JobFactoryTest, OrchardPlantingFinishesAfterThePlanting)
{
    std::unique_ptr<Job> job = prepared(Game::W_PLANT_ORCHARD);
    EXPECT_THAT(typeNames(*job), ElementsAre("orchard_build_plant", "orchard_build_finish"));
    // Both activities stand on the same point, so it is this prerequisite that keeps the finishing
    // after the planting.
    EXPECT_THAT(job->getActivities()[1]->getPrerequisites(), ElementsAre(job->getActivities()[0]));
    expectNear(spotOf(job->getActivities()[0]), Vector2(100, 200), "plant");
    expectNear(spotOf(job->getActivities()[1]), Vector2(100, 200), "finish");
}

// The number of pruners is the maximum fitness minus the present one, never below zero: 4 and 3
// give one, 3 and 5 give none. A maximum of zero is the exception and gives one.
TEST_F(JobFactoryTest, PruningPutsOneWorkerPerLostFitnessAroundTheTree)
{
    struct Case
    {
        int maxFitness;
        int fitness;
        int activities;
    };
    // A tree without a fitness scale is pruned once; one that lost nothing is not pruned at all.
    const Case cases[] = {{0, 0, 1}, {4, 0, 4}, {4, 3, 1}, {4, 4, 0}, {3, 5, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.maxFitness) + "/" + std::to_string(c.fitness));
        plan.maxFitness = c.maxFitness;
        plan.fitness = c.fitness;
        std::unique_ptr<Job> job = prepared(Game::W_MAINTAIN_ORCHARD);
        // Stops the test on a wrong count, since the loop below indexes both lists by it.
        ASSERT_EQ(job->getActivities().size(), static_cast<std::size_t>(c.activities));
        ASSERT_EQ(job->getActivityGroups().size(), static_cast<std::size_t>(c.activities));
        for (int i = 0; i < c.activities; ++i)
        {
            const Activity* prune = job->getActivities()[i];
            EXPECT_EQ(prune->getTag(), i);
            // Every pruner has a group of his own, holding nothing but his activity.
            EXPECT_EQ(prune->getGroup(), job->getActivityGroups()[i]);
            EXPECT_THAT(job->getActivityGroups()[i]->getActivities(), ElementsAre(prune));
            // Four places a quarter turn apart, 1.5 units from the tree, in the content's frame.
            // Pruner 0 stands at world (100, 198.5) and looks along (0, 1.5) / 1.5 = (0, 1), a
            // direction of length one.
            const Vector2 aroundLocal[] = {Vector2(1.5f, 0), Vector2(0, -1.5f), Vector2(-1.5f, 0), Vector2(0, 1.5f)};
            const Vector2 spot = spotOf(prune);
            expectNear(spot, world(aroundLocal[i % 4]), "spot " + std::to_string(i));
            // Every pruner faces the tree.
            expectNear(facingOf(prune), (Vector2(100, 200) - spot) / 1.5f, "facing " + std::to_string(i));
        }
    }
}

// Ploughing needs lost fitness and weeding needs weeds. The last row shows that lost fitness alone
// brings no weeding.
TEST_F(JobFactoryTest, PatchSlotWorkStandsInEverySlotAndNeedsACause)
{
    struct Case
    {
        Game::WorkType workType;
        int maxFitness;
        int fitness;
        bool weedy;
        const char* typeName; ///< null: no activities
    };
    const Case cases[] = {
        {Game::W_PLOUGH_PATCH, 5, 2, false, "patch_plough"},
        {Game::W_PLOUGH_PATCH, 5, 5, false, nullptr}, // nothing to restore
        {Game::W_WEED_PATCH, 5, 5, true, "patch_weed"},
        {Game::W_WEED_PATCH, 5, 2, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GameEnums::workTypeName(c.workType) + (c.typeName ? " works" : " idle"));
        plan.maxFitness = c.maxFitness;
        plan.fitness = c.fitness;
        plan.weedy = c.weedy;
        std::unique_ptr<Job> job = prepared(c.workType);
        if (!c.typeName)
        {
            EXPECT_FALSE(job->hasActivities());
            continue;
        }
        EXPECT_THAT(tags(*job), ElementsAre(0, 1, 2, 3));
        for (int slot = 0; slot < 4; ++slot)
        {
            EXPECT_EQ(job->getActivities()[slot]->getInfo()->name, c.typeName);
            // The offset is measured from the slot node and not from the content: slot 2, at local
            // (6, 0), gives local (7.5, 1.5) and world (101.5, 192.5).
            expectNear(spotOf(job->getActivities()[slot]), world(plan.slotNodes[slot], Vector2(1.5f, 1.5f)),
                       "slot " + std::to_string(slot));
        }
    }

    std::unique_ptr<Job> water = prepared(Game::W_WATER_PATCH);
    EXPECT_THAT(typeNames(*water), ElementsAre("patch_water", "patch_water", "patch_water", "patch_water"));
    // Watering goes by the content's corners instead of the slots: the third activity stands at
    // local (2, 2), which is world (102, 198).
    expectNear(spotOf(water->getActivities()[2]), world(Vector2(2, 2)), "watering corner");
}

// The activities must follow the numbers in the node names, whatever order the model made the
// nodes in. The node lists are shuffled for that reason.
TEST_F(JobFactoryTest, SowingNumbersPlantNodesByVegetableSize)
{
    struct Case
    {
        bool big;
        std::vector<std::string> nodeNames; ///< slot 0's plant nodes, in the order the model made them
    };
    const Case cases[] = {
        {true, {"slot3", "slot1", "slot2"}},
        {false, {"slot10", "slot00", "slot02", "slot01"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.big ? "big" : "small");
        plan.big = c.big;
        // Remembers where each named node ended up in the world, so that a spot shows which node
        // the factory picked.
        std::map<std::string, Vector2> placed;
        // Clears the nodes of the case before, which would otherwise stay among the plant nodes of
        // this one.
        plan.slotModels[0]->removeAndDestroyAllChildren();
        // Each node gets its own x, so no two share a spot. With big vegetables slot3 is made
        // first and lies at (101, 200), slot1 lies at (101, 199), and activity 0 must be at the
        // latter.
        for (std::size_t i = 0; i < c.nodeNames.size(); ++i)
        {
            // Model nodes carry the model's name before their own.
            Ogre::SceneNode* n = plan.slotModels[0]->createChildSceneNode(
                std::string(c.big ? "big_" : "small_") + "model_" + c.nodeNames[i], Ogre::Vector3(float(i), 0, 1));
            placed[c.nodeNames[i]] = world(n, Vector2::ZERO);
        }
        // Slot 2 gets a single plant node while slots 1 and 3 stay bare, so a group number that
        // counted only the filled slots would show.
        plan.slotModels[2]->removeAndDestroyAllChildren();
        plan.slotModels[2]->createChildSceneNode(std::string(c.big ? "b" : "s") + "_slot_2_" +
                                                 (c.big ? "slot1" : "slot00"));

        std::unique_ptr<Job> job = prepared(Game::W_PLANT_PATCH);
        // Every slot gets its group, also the ones without plant places.
        ASSERT_EQ(job->getActivityGroups().size(), 4u);
        const std::size_t plants = c.nodeNames.size();
        // Slot 0's nodes plus the one in slot 2.
        ASSERT_EQ(job->getActivities().size(), plants + 1);
        for (std::size_t n = 0; n < plants; ++n)
        {
            const Activity* sow = job->getActivities()[n];
            EXPECT_EQ(sow->getTag(), static_cast<int>(n));
            EXPECT_EQ(sow->getGroup(), job->getActivityGroups()[0]);
            // Big plants count from 1 in a single row. Small ones are named by row and column with
            // three to a row, both from 0: activity 3 belongs to slot10.
            const std::string expected =
                c.big ? "slot" + std::to_string(n + 1) : "slot" + std::to_string(n / 3) + std::to_string(n % 3);
            expectNear(spotOf(sow), placed.at(expected), expected);
        }
        // Tags are the slot times 100 plus the plant's number, so the first plant of slot 2 has
        // 200.
        EXPECT_EQ(job->getActivities()[plants]->getTag(), 200);
        EXPECT_EQ(job->getActivities()[plants]->getGroup(), job->getActivityGroups()[2]);
        EXPECT_TRUE(job->getActivityGroups()[1]->isEmpty());
        EXPECT_TRUE(job->getActivityGroups()[3]->isEmpty());
    }
}

// Two small plant nodes call for slot00 and slot01; slot7 fits neither, and the message names the
// node looked for and the slot model searched.
TEST_F(JobFactoryTest, SowingAModelWithoutTheNamedPlantNodeIsABadModel)
{
    plan.big = false;
    plan.slotModels[1]->createChildSceneNode("m_slot00");
    plan.slotModels[1]->createChildSceneNode("m_slot7");
    // This job lives on the stack, so prepareJob must leave it to its caller when it throws. Only
    // the create methods free the job they made.
    Job job(Game::W_PLANT_PATCH);
    EXPECT_EQ(OrvalenTest::qorMessage([&] { factory->prepareJob(&job, &plan); }),
              "Can't find plant node: slot01 in slot model: patch_model_1");
}

TEST_F(JobFactoryTest, PickingGroupsOnlySlotsWithGrownPlants)
{
    // Slot 0 has plants 0 and 2 ready, slot 1 has plants but none grown, slot 2 has no plants, and
    // slot 3 has only plant 1 ready, hence the tags 0, 2 and 301.
    plan.grown = {{true, false, true}, {false, false}, {}, {false, true}};
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big" : "small");
        plan.big = big;
        std::unique_ptr<Job> job = prepared(Game::W_HARVEST_PATCH);
        EXPECT_THAT(tags(*job), ElementsAre(0, 2, 301));
        const std::string typeName = big ? "patch_pick_big" : "patch_pick_small";
        EXPECT_THAT(typeNames(*job), ElementsAre(typeName, typeName, typeName));
        // Unlike sowing, picking makes no group for a slot without work. The index of a group is
        // therefore not its slot: group 1 belongs to slot 3, and its tag says so.
        ASSERT_EQ(job->getActivityGroups().size(), 2u);
        EXPECT_EQ(job->getActivityGroups()[0]->getTag(), 0);
        EXPECT_EQ(job->getActivityGroups()[1]->getTag(), 3);
        EXPECT_EQ(job->getActivities()[2]->getGroup(), job->getActivityGroups()[1]);
        // The plant's position is taken over as the content gives it, with no turn applied, so an
        // exact comparison holds.
        EXPECT_EQ(spotOf(job->getActivities()[1]), Vector2(2.0f, 0.5f));
        EXPECT_EQ(spotOf(job->getActivities()[2]), Vector2(31.0f, 0.5f));
    }
}

TEST_F(JobFactoryTest, PreparingRefusesOtherWorkTypesAndPreparedJobs)
{
    Job other(Game::W_PLOUGH_FIELD);
    // An unsuitable work type raises an exception, while the broken preconditions further down are
    // assertions.
    EXPECT_QOR_EXCEPTION(factory->prepareJob(&other, &plan), "Can't prepare work for type: W_PLOUGH_FIELD");
    EXPECT_FALSE(other.hasActivities());

    std::unique_ptr<Job> water = prepared(Game::W_WATER_PATCH);
    EXPECT_ASSERTION(factory->prepareJob(water.get(), &plan), "!job->isPrepared()");
    EXPECT_ASSERTION(factory->prepareJob(nullptr, &plan), "job != NULL");
    // The job is still unprepared, so the missing plan is the only precondition broken. It has to
    // be noticed before the work type, which would raise the exception above.
    EXPECT_ASSERTION(factory->prepareJob(&other, nullptr), "tcplan != NULL");
    EXPECT_ASSERTION(factory->createBuildJob(nullptr), "tcplan != NULL");
}

TEST_F(JobFactoryTest, ToolsAreNewEntitiesOfTheirMeshes)
{
    OrvalenTest::useGeneratedModels();
    Ogre::Entity* first = factory->createToolEntity("hoe");
    Ogre::Entity* second = factory->createToolEntity("hoe");
    EXPECT_EQ(first->getMesh()->getName(), "tool_hoe.mesh");
    EXPECT_NE(first, second);
    // Ogre refuses a second entity of the same name in one scene, so the factory has to give two
    // tools of one mesh different names.
    EXPECT_NE(first->getName(), second->getName());

    // A new factory starts counting again while the scene still holds the first one's tools.
    factory.reset();
    // The old factory is released beforehand because the new one is constructed before reset()
    // would drop the old, and two at once trip the single-instance assertion.
    factory.reset(new JobFactory);
    Ogre::Entity* third = factory->createToolEntity("basket");
    EXPECT_EQ(third->getMesh()->getName(), "tool_basket.mesh");

    // Copied before the entity is destroyed, as the pointer must not be used afterwards.
    const std::string name = first->getName();
    factory->destroyToolEntity(first);
    EXPECT_FALSE(scene->hasEntity(name));
    // Destroying no tool is allowed and does nothing that the test has to undo.
    factory->destroyToolEntity(nullptr);
    // This tool was made by the earlier factory; the present one must be able to destroy it as
    // well.
    factory->destroyToolEntity(second);
    factory->destroyToolEntity(third);

    // The message gives the mesh name built from the tool's name, not the bare name that was
    // passed in.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { factory->createToolEntity("trowel"); }),
              "Can't create tool: tool_trowel.mesh is missing");
}

TEST_F(JobFactoryTest, ASecondFactoryIsAProgrammingError)
{
    // The fixture's own factory is alive here, so constructing another one is enough to trip the
    // assertion.
    EXPECT_ASSERTION(JobFactory second, "mSingle == NULL");
}
