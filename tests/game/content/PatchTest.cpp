// Vegetable patches on the farm that comes with the game, run headless the
// way the farm runs them: a patch is built, sown, watered, grown, picked and
// ploughed by workers sent to it, its slots showing each stage; and the
// rules of its slots, weeds and follow-up jobs case by case.

#include "game/content/Patch.h"
#include "game/content/PatchSlot.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameRules.h"
#include "game/present/EffectManager.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/InstancedGeometry.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"
#include "game/terrain/FieldSet.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/game/content/HeadlessBatch.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/TestMaterials.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Game::Patch;
using Game::PatchSlot;
using Game::TileContentPlan;
using Game::Workplace;

namespace
{

using namespace BundledFarmScene;

/// Hears what the patches produce and earn.
class PatchEvents : public Game::GameplayListener
{
public:
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3&) override
    {
        produced.emplace_back(product, amount);
    }
    void onPointsEarned(int points, const Ogre::Vector3&) override { this->points.push_back(points); }
    std::vector<std::pair<const Game::ContentTypeInfo*, int>> produced;
    std::vector<int> points;
};

/** The bundled farm with its routes, the whole design (activities, rules,
    contents), the job icons, the patches' generated materials and a work
    manager that makes workers on real figures; a tile-content manager over
    them with a recording scenario in spring. Patches are the factory's own
    kind; their batches draw through a geometry that keeps its copies. */
class PatchFarm : public ContentTest::ContentWorkScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        const std::string design = OrvalenTest::dataDir() + "/scripts/game/";
        mData.loadActivities(design + "activities.xml");
        mData.loadContentDb(design + "content.db");
        enableJobIcons();
        openBundledFarm();
        mpHost->makeInstancedGeometry = [](const std::string&) { return new HeadlessBatch::Geometry; };
        useContentModels();
        ContentTest::makeContentAssets();
        for (const char* script : {"tilecontent.material", "patches.material"})
            OrvalenTest::makeMaterialsOf(std::string("models/tilecontent/") + script);
        // The batches' own material.
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (!materials.resourceExists("Instancing"))
            materials.create("Instancing", Ogre::RGN_DEFAULT);
        // Every effect of the game (the workers' marks play some), without particles or sound.
        const std::string effectsPath = writeQuietEffects(design + "effects.xml", "patch_effects");
        ASSERT_FALSE(HasFailure());
        effects.reset(new Game::EffectManager);
        effects->loadTemplates(effectsPath);
        startContents(scenario, events);
        QOR::seedRandom(2902);
    }
    void TearDown() override
    {
        manager.reset();
        Game::GameplayHub::single().removeGameplayListener(&events);
        effects.reset();
        WorkerScene::TearDown();
    }

    /// The generated models of the tile contents, in the default group once per process.
    static void useContentModels() { useModelFolders({"models/tilecontent"}); }

    const Game::ContentTypeInfo* vegetable(const std::string& name) const { return mData.getContentType(name); }

    /// A patch on the tile of field set 1; built at once when instant.
    Patch& plantPatch(int x, int y, bool instant)
    {
        std::vector<TileContentPlan*> made =
            manager->createPlans({mpTerrain->getTile(1, x, y)}, Game::TC_PATCH, nullptr, instant);
        Patch* patch = made.size() == 1u ? dynamic_cast<Patch*>(made.front()->getContent()) : nullptr;
        if (!patch)
            throw std::logic_error("no patch made");
        return *patch;
    }

    /// The player's choice of a vegetable for the patch.
    static void choose(Patch& patch, const Game::ContentTypeInfo* item)
    {
        Game::TileContentProperties* props = new Game::TileContentProperties;
        props->setItem(item);
        patch.setProperties(props);
    }

    /** The workers go to the patch as the player sends them there, as many as
        the job takes, once those of the last job have left it. */
    void send(const std::vector<Game::Worker*>& workers, Patch& patch)
    {
        ASSERT_TRUE(tickUntil([&] { return workplaceOf(patch)->getWorkers().empty(); }, 120.0f));
        for (Game::Worker* worker : workers)
        {
            Game::WorkerAssignment* assignment = patch.createWorkerAssignment();
            if (assignment)
                worker->pushAssignment(assignment);
        }
    }

    /// Starts and finishes the job's activities one by one through the workplace, without workers.
    static void finishEveryActivity(Workplace* wp) { finishActivities(wp, -1); }
    /// The same for the first activities of the job only (all of them for a negative count).
    static void finishActivities(Workplace* wp, int count, const std::function<void()>& after = nullptr)
    {
        Game::Job* job = wp->getJob();
        ASSERT_NE(job, nullptr);
        int finished = 0;
        for (Game::Activity* activity : job->getActivities())
        {
            if (finished++ == count)
                return;
            wp->onActivityStarted(activity, nullptr);
            activity->finish();
            wp->step();
            if (after)
                after();
            if (wp->getJob() != job)
                return;
        }
    }

    /// A seed whose first two dice make the sum 5 to 9 (weeds grow), or one whose do not.
    static std::uint32_t seedRolling(bool weeds)
    {
        for (std::uint32_t seed = 1;; ++seed)
        {
            QOR::seedRandom(seed);
            if (GameRules::rollTwoDice(nullptr) == weeds)
                return seed;
        }
    }

    static Workplace* workplaceOf(const Patch& patch) { return patch.getPlan()->getWorkplace(); }
    static Game::WorkType jobOf(const Patch& patch)
    {
        const Game::Job* job = workplaceOf(patch)->getJob();
        return job ? job->getWorkType() : Game::W_NONE;
    }

    static bool shown(const Game::Model* model) { return model && model->getEntities().front()->isVisible(); }
    /// How many plants of the patch's slots are in the state.
    static int countPlants(const Patch& patch, int state)
    {
        int count = 0;
        for (int s = 0; s < Patch::kSlotCount; ++s)
            for (int p = 0; p < patch.getSlot(s).getPlantCount(); ++p)
                count += patch.getSlot(s).getPlantState(p) == state ? 1 : 0;
        return count;
    }
    static int countShown(const Patch& patch, const std::function<const Game::Model*(const PatchSlot&, int)>& part)
    {
        int count = 0;
        for (int s = 0; s < Patch::kSlotCount; ++s)
            for (int p = 0; p < patch.getSlot(s).getPlantCount(); ++p)
                count += shown(part(patch.getSlot(s), p)) ? 1 : 0;
        return count;
    }
    static std::size_t batched(const Patch& patch, Game::VegetableInstancing::Batch batch)
    {
        return patch.getVegetableInstancing().getBatch(batch).getModels().size();
    }
    static int shownWeeds(const PatchSlot& slot)
    {
        return static_cast<int>(std::count_if(slot.getWeeds().begin(), slot.getWeeds().end(),
                                              [](const PatchSlot::Weed& weed) { return weed.shown; }));
    }
    /// The entities standing in the scene now.
    std::size_t entityCount() const { return mScene->getMovableObjects(Ogre::EntityFactory::FACTORY_TYPE_NAME).size(); }

    ContentTest::RecordingScenario scenario;
    PatchEvents events;
    std::unique_ptr<Game::EffectManager> effects;
};

TEST_F(PatchFarm, APatchIsBuiltWeededSownWateredPickedAndPloughedByWorkersSlotBySlot)
{
    scenario.areaValues[{1, Game::TC_PATCH}] = 3;
    Patch& patch = plantPatch(1, 1, false);
    Workplace* wp = workplaceOf(patch);
    ASSERT_EQ(jobOf(patch), Game::W_BUILD_PATCH);
    EXPECT_EQ(wp->getJob()->getActivities().size(), 4u);
    EXPECT_FALSE(wp->getEntries().empty()) << "no road or path within reach of the patch's sides";
    EXPECT_TRUE(patch.hasSticks());
    for (int s = 0; s < Patch::kSlotCount; ++s)
        EXPECT_TRUE(patch.getSlot(s).hasBed()) << "slot " << s;

    std::vector<Game::Worker*> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(hire(i % 2 ? kEastEntrance : kWestEntrance));

    // Building: the beds fill in slot by slot, then the ground replaces sticks and beds.
    send(workers, patch);
    ASSERT_TRUE(tickUntil([&] { return patch.isOperational(); }, 400.0f));
    EXPECT_TRUE(patch.hasGround());
    EXPECT_FALSE(patch.hasSticks());
    for (int s = 0; s < Patch::kSlotCount; ++s)
    {
        EXPECT_FALSE(patch.getSlot(s).hasBed()) << "slot " << s;
        EXPECT_TRUE(patch.getSlot(s).isSlotBuilt()) << "slot " << s;
    }
    EXPECT_TRUE(patch.needsPropertiesChoice());

    // A spring start brings weeds: the patch waits for its weeding before it takes a vegetable.
    QOR::seedRandom(seedRolling(true));
    manager->onSeasonStarted(Game::SeasonInfo{0, 0});
    ASSERT_TRUE(patch.isWeedy());
    ASSERT_EQ(jobOf(patch), Game::W_WEED_PATCH);
    EXPECT_FALSE(patch.needsPropertiesChoice());
    EXPECT_EQ(patch.getWeedBatch().getBuiltCount(), 100u);
    // Weeding: each slot's weeds go level by level as its worker pulls them.
    send(workers, patch);
    const auto levels = [&patch] {
        std::vector<int> weedLevels;
        for (int s = 0; s < Patch::kSlotCount; ++s)
            weedLevels.push_back(patch.getSlot(s).getWeedLevel());
        return weedLevels;
    };
    ASSERT_TRUE(tickUntil(
        [&] {
            const std::vector<int> now = levels();
            return std::any_of(now.begin(), now.end(), [](int level) { return level > 0 && level < 5; });
        },
        300.0f));
    ASSERT_TRUE(tickUntil([&] { return jobOf(patch) == Game::W_NONE; }, 300.0f));
    EXPECT_EQ(levels(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(patch.getWeedBatch().getBuiltCount(), 0u);
    EXPECT_FALSE(patch.isWeedy());
    EXPECT_TRUE(patch.needsPropertiesChoice());

    // Sowing: a carrot seedling in every place of every slot, each paid for.
    const Game::ContentTypeInfo* carrot = vegetable("carrot");
    ASSERT_NE(carrot, nullptr);
    choose(patch, carrot);
    ASSERT_EQ(jobOf(patch), Game::W_PLANT_PATCH);
    const int places = 4 * patch.getSlot(0).getPlantCount();
    EXPECT_EQ(places, 24) << "six small vegetables per slot";
    EXPECT_EQ(static_cast<int>(wp->getJob()->getActivities().size()), places);
    send(workers, patch);
    ASSERT_TRUE(tickUntil([&] { return jobOf(patch) == Game::W_WATER_PATCH; }, 600.0f));
    EXPECT_EQ(countPlants(patch, PatchSlot::PS_PLANTED), places);
    EXPECT_EQ(countShown(patch, [](const PatchSlot& s, int p) { return s.getSeedModel(p); }), places);
    EXPECT_EQ(static_cast<int>(scenario.payments.size()), places);
    EXPECT_EQ(Game::TileContentCommon::getSowingCount(carrot), places);
    EXPECT_EQ(patch.getProperties()->mAmount, places);
    // Once their shadows have faded in, the seedlings are drawn in one batch.
    ASSERT_TRUE(tickUntil([&] { return patch.getFader().getFadeCount() == 0; }, 5.0f));
    EXPECT_EQ(batched(patch, Game::VegetableInstancing::VB_PLANTS), static_cast<std::size_t>(places));

    // Watering: the patch shows wet and its work is counted in full.
    send(workers, patch);
    ASSERT_TRUE(tickUntil([&] { return jobOf(patch) == Game::W_NONE; }, 400.0f));
    EXPECT_TRUE(patch.showsWatered());
    EXPECT_FLOAT_EQ(patch.getProperties()->mWorkFactor, 1.0f);

    // Summer: the quality classes are dealt out, the vegetables grow, picking is posted.
    scenario.season = 1;
    scenario.weather = 1;
    manager->onSeasonStarted(Game::SeasonInfo{1, 1});
    EXPECT_FALSE(patch.showsWatered());
    const std::map<int, int> classes = patch.getProperties()->mAmountByQuality;
    const int grown = places - classes.at(0);
    ASSERT_GT(grown, 0);
    EXPECT_EQ(countPlants(patch, PatchSlot::PS_GROWN), grown);
    EXPECT_EQ(countShown(patch, [](const PatchSlot& s, int p) { return s.getSeedModel(p); }), 0);
    EXPECT_EQ(countShown(patch, [](const PatchSlot& s, int p) { return s.getShownVegetable(p); }), grown);
    EXPECT_EQ(batched(patch, Game::VegetableInstancing::VB_PLANTS), static_cast<std::size_t>(grown));
    ASSERT_EQ(jobOf(patch), Game::W_HARVEST_PATCH);
    EXPECT_EQ(static_cast<int>(wp->getJob()->getActivities().size()), grown);
    const int tier = GameRules::getFitnessTier(carrot);
    EXPECT_EQ(patch.getFitness(), 3 - tier);
    EXPECT_EQ(patch.getFitnessToRestore(), tier);

    // Picking: every grown carrot is taken and sold by its class; the ploughing follows.
    int revenue = 0;
    for (const auto& quality : classes)
        if (quality.first != 0)
            revenue += quality.second * GameRules::getProductRevenue(carrot, quality.first);
    send(workers, patch);
    // The pickers take each vegetable into the hand: a copy of the one that grew.
    bool vegetableInHand = false;
    ASSERT_TRUE(tickUntil(
        [&] {
            for (const Game::Worker* worker : workers)
            {
                const Ogre::Entity* inHand = worker->getCharacter()->getToolEntity(true);
                vegetableInHand = vegetableInHand || (inHand && inHand->getName().find("clone") != std::string::npos);
            }
            return jobOf(patch) == Game::W_PLOUGH_PATCH;
        },
        600.0f));
    EXPECT_TRUE(vegetableInHand);
    EXPECT_EQ(countPlants(patch, PatchSlot::PS_PICKED), grown);
    EXPECT_EQ(countShown(patch, [](const PatchSlot& s, int p) { return s.getShownVegetable(p); }), 0);
    ASSERT_EQ(static_cast<int>(events.produced.size()), grown);
    int sold = 0;
    for (const auto& product : events.produced)
    {
        EXPECT_EQ(product.first, carrot);
        sold += product.second;
    }
    EXPECT_EQ(sold, revenue);
    EXPECT_EQ(patch.getProperties(), nullptr);
    for (int s = 0; s < Patch::kSlotCount; ++s)
        EXPECT_TRUE(patch.getSlot(s).isHarvested()) << "slot " << s;

    // Ploughing: the fitness comes back and the work earns its points.
    const std::size_t pointsBefore = events.points.size();
    send(workers, patch);
    ASSERT_TRUE(tickUntil([&] { return jobOf(patch) == Game::W_NONE; }, 400.0f));
    EXPECT_EQ(patch.getFitness(), 3);
    EXPECT_GT(events.points.size(), pointsBefore);
}

TEST_F(PatchFarm, PickingIsFollowedByPloughingOnlyWhenThereIsFitnessToRestore)
{
    // A scenario area without a value for patches leaves them no fitness to lose.
    struct Case
    {
        int areaValue;
        Game::WorkType followUp;
    };
    for (const Case& c : {Case{3, Game::W_PLOUGH_PATCH}, Case{0, Game::W_NONE}})
    {
        SCOPED_TRACE("area value " + std::to_string(c.areaValue));
        scenario.season = 0;
        scenario.areaValues[{1, Game::TC_PATCH}] = c.areaValue;
        Patch& patch = plantPatch(c.areaValue == 0 ? 0 : 2, 0, true);
        choose(patch, vegetable("pumpkin"));
        finishEveryActivity(workplaceOf(patch));
        ASSERT_EQ(jobOf(patch), Game::W_WATER_PATCH);
        finishEveryActivity(workplaceOf(patch));
        patch.getProperties()->mAmountByQuality = {{0, 0}, {1, 0}, {2, 16}, {3, 0}};
        scenario.season = 1;
        patch.startSeason(Game::SeasonInfo{1, 1});
        ASSERT_EQ(jobOf(patch), Game::W_HARVEST_PATCH);
        finishEveryActivity(workplaceOf(patch));
        EXPECT_EQ(jobOf(patch), c.followUp);
        EXPECT_EQ(countPlants(patch, PatchSlot::PS_PICKED), 16);

        // Next spring the workplace is free for the player's next vegetable.
        if (workplaceOf(patch)->getJob())
            finishEveryActivity(workplaceOf(patch));
        EXPECT_EQ(patch.getFitness(), patch.getMaxFitness());
        scenario.season = 0;
        workplaceOf(patch)->resetForNewDay();
        if (workplaceOf(patch)->getJob())
            workplaceOf(patch)->removeJob();
        patch.startSeason(Game::SeasonInfo{0, 0});
        if (workplaceOf(patch)->getJob())
            finishEveryActivity(workplaceOf(patch));
        choose(patch, vegetable("carrot"));
        EXPECT_EQ(jobOf(patch), Game::W_PLANT_PATCH);
    }
}

TEST_F(PatchFarm, WeedsGoLevelByLevelAsTheWeedingProgresses)
{
    Patch& patch = plantPatch(1, 1, true);
    PatchSlot& slot = patch.getSlot(2);
    ASSERT_EQ(slot.getWeeds().size(), 25u);
    // The weeds keep no engine objects: the batch draws them.
    const std::size_t entities = entityCount();
    patch.makeWeedy();
    EXPECT_FALSE(patch.needsPropertiesChoice()) << "a weedy patch asks for weeding first";
    EXPECT_EQ(shownWeeds(slot), 25);
    EXPECT_EQ(patch.getWeedBatch().getBuiltCount(), 100u);
    EXPECT_TRUE(patch.getWeedBatch().getModels().empty());
    EXPECT_EQ(entityCount(), entities);

    struct Case
    {
        float progress;
        bool changes;
        int weeds;
    };
    const Case cases[] = {
        {0.0f, false, 25}, {0.01f, true, 20}, {0.19f, false, 20}, {0.21f, true, 15},
        {0.5f, true, 10},  {0.79f, true, 5},  {0.81f, true, 0},   {1.0f, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("progress " + std::to_string(c.progress));
        EXPECT_EQ(slot.setWeedProgress(c.progress), c.changes);
        EXPECT_EQ(shownWeeds(slot), c.weeds);
        EXPECT_EQ(slot.getWeedLevel(), c.weeds / PatchSlot::kWeedsPerLevel);
    }
    // Levels outside 0 to 1 are held to it.
    EXPECT_TRUE(slot.setWeedLevel(7.5f));
    EXPECT_EQ(shownWeeds(slot), 25);
    EXPECT_TRUE(slot.setWeedLevel(-1.0f));
    EXPECT_EQ(shownWeeds(slot), 0);
    // Only the weeds still standing go into the batch.
    patch.rebuildWeeds();
    EXPECT_EQ(patch.getWeedBatch().getBuiltCount(), 75u);
    EXPECT_EQ(entityCount(), entities);
    // Weeds that come back stand somewhere new, each of its look.
    const std::vector<PatchSlot::Weed> pulled = slot.getWeeds();
    EXPECT_TRUE(slot.setWeedLevel(0.5f));
    EXPECT_EQ(shownWeeds(slot), 10);
    for (std::size_t i = 0; i < pulled.size(); ++i)
    {
        EXPECT_EQ(slot.getWeeds()[i].look, pulled[i].look) << "weed " << i;
        if (i < 10)
        {
            EXPECT_NE(slot.getWeeds()[i].position, pulled[i].position) << "weed " << i;
        }
    }
    patch.rebuildWeeds();
    EXPECT_EQ(patch.getWeedBatch().getBuiltCount(), 85u);
    EXPECT_EQ(entityCount(), entities);
}

TEST_F(PatchFarm, WeedingAfterASummerStartWithFitnessLostIsFollowedByPloughingAndEarnsNoPoints)
{
    struct Case
    {
        int fitness; ///< of 4 at the summer start
        Game::WorkType followUp;
    };
    // A single point lost is enough for the ploughing; with none lost the weeding earns its points.
    const Case cases[] = {{2, Game::W_PLOUGH_PATCH}, {3, Game::W_PLOUGH_PATCH}, {4, Game::W_NONE}};
    int x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("fitness " + std::to_string(c.fitness));
        scenario.areaValues[{1, Game::TC_PATCH}] = 4;
        Patch& patch = plantPatch(x++, 1, true);
        patch.setFitness(c.fitness);
        patch.makeWeedy();
        scenario.season = 1;
        patch.startSeason(Game::SeasonInfo{1, 1});
        // The weeding holds the workplace: the ploughing waits for it.
        ASSERT_EQ(jobOf(patch), Game::W_WEED_PATCH);
        EXPECT_EQ(patch.getFitnessToRestore(), 4 - c.fitness);

        const std::size_t points = events.points.size();
        finishEveryActivity(workplaceOf(patch));
        EXPECT_FALSE(patch.isWeedy());
        ASSERT_EQ(jobOf(patch), c.followUp);
        EXPECT_EQ(events.points.size(), points + (c.followUp == Game::W_NONE ? 1 : 0));
        if (c.followUp != Game::W_NONE)
            finishEveryActivity(workplaceOf(patch));
        EXPECT_EQ(patch.getFitness(), 4);
        EXPECT_EQ(jobOf(patch), Game::W_NONE);
    }
}

TEST_F(PatchFarm, EachPloughedSlotGivesBackItsShareOfTheFitnessLost)
{
    scenario.areaValues[{1, Game::TC_PATCH}] = 4;
    Patch& patch = plantPatch(1, 1, true);
    patch.setFitness(1);
    scenario.season = 1;
    QOR::seedRandom(seedRolling(false));
    patch.startSeason(Game::SeasonInfo{1, 1});
    ASSERT_EQ(jobOf(patch), Game::W_PLOUGH_PATCH);
    ASSERT_EQ(workplaceOf(patch)->getJob()->getTaskCount(), 4);
    // Three points over four slots: floor(k x 3 / 4) back after k slots, the rest with the job.
    std::vector<int> fitness;
    finishActivities(workplaceOf(patch), -1, [&] { fitness.push_back(patch.getFitness()); });
    EXPECT_EQ(fitness, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(PatchFarm, ACancelledPickingCostsAPointAndACancelledWateringKeepsItsShare)
{
    struct Case
    {
        Game::WorkType cancelled;
        int finished; ///< activities of the job finished before it is cancelled
        int fitnessLost;
        float workFactor;
    };
    const float before = 0.6f;
    const Case cases[] = {
        {Game::W_HARVEST_PATCH, 2, 1, before},
        {Game::W_WATER_PATCH, 1, 0, 0.25f},
        {Game::W_WATER_PATCH, 3, 0, 0.75f},
        {Game::W_WATER_PATCH, 0, 0, before},
    };
    int placed = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cancelled) + " after " + std::to_string(c.finished));
        scenario.season = 0;
        // Enough fitness that the picking's own loss leaves a point to lose.
        scenario.areaValues[{1, Game::TC_PATCH}] = 5;
        Patch& patch = plantPatch(placed % 3, placed / 3, true);
        ++placed;
        choose(patch, vegetable("pumpkin"));
        finishEveryActivity(workplaceOf(patch));
        ASSERT_EQ(jobOf(patch), Game::W_WATER_PATCH);
        patch.getProperties()->mWorkFactor = before;
        if (c.cancelled == Game::W_HARVEST_PATCH)
        {
            finishEveryActivity(workplaceOf(patch));
            patch.getProperties()->mWorkFactor = before;
            patch.getProperties()->mAmountByQuality = {{0, 0}, {1, 0}, {2, 16}, {3, 0}};
            scenario.season = 1;
            patch.startSeason(Game::SeasonInfo{1, 1});
        }
        ASSERT_EQ(jobOf(patch), c.cancelled);
        finishActivities(workplaceOf(patch), c.finished);
        const int fitness = patch.getFitness();
        workplaceOf(patch)->removeJob();
        EXPECT_EQ(patch.getFitness(), fitness - c.fitnessLost);
        ASSERT_NE(patch.getProperties(), nullptr);
        EXPECT_FLOAT_EQ(patch.getProperties()->mWorkFactor, c.workFactor);
    }
}

TEST_F(PatchFarm, APlantingStartedAgainPaysItsSeedOnceAndTheNextPlantingPaysAnew)
{
    Patch& patch = plantPatch(1, 1, true);
    const Game::ContentTypeInfo* carrot = vegetable("carrot");
    choose(patch, carrot);
    ASSERT_EQ(jobOf(patch), Game::W_PLANT_PATCH);
    Workplace* wp = workplaceOf(patch);
    const std::vector<Game::Activity*>& places = wp->getJob()->getActivities();
    ASSERT_EQ(places.size(), 24u);
    // The first place is started, given up and started again: its seed is paid once.
    ASSERT_TRUE(places.front()->tryStart());
    wp->onActivityStarted(places.front(), nullptr);
    places.front()->abort();
    ASSERT_TRUE(places.front()->tryStart());
    wp->onActivityStarted(places.front(), nullptr);
    EXPECT_EQ(scenario.payments.size(), 1u);
    finishEveryActivity(wp);
    ASSERT_EQ(jobOf(patch), Game::W_WATER_PATCH);
    EXPECT_EQ(scenario.payments, std::vector<const Game::ContentTypeInfo*>(24, carrot));
    EXPECT_EQ(patch.getProperties()->mAmount, 24);

    // Next spring's planting is a planting of its own, paid in full.
    wp->removeJob();
    QOR::seedRandom(seedRolling(false));
    patch.startSeason(Game::SeasonInfo{0, 0});
    choose(patch, carrot);
    ASSERT_EQ(jobOf(patch), Game::W_PLANT_PATCH);
    finishEveryActivity(wp);
    EXPECT_EQ(scenario.payments.size(), 48u);
}

TEST_F(PatchFarm, ASummerStartOverSpringsWorkLeftOverPostsThePickingInItsPlace)
{
    struct Case
    {
        const char* name;
        int planted;             ///< places of the planting finished
        bool watered;            ///< the watering finished too
        Game::WorkType leftOver; ///< the job still set at the summer start
        Game::WorkType posted;   ///< the job set after it
        bool fitnessLost;
    };
    const Case cases[] = {
        {"planting half done", 8, false, Game::W_PLANT_PATCH, Game::W_HARVEST_PATCH, true},
        {"watering not done", 16, false, Game::W_WATER_PATCH, Game::W_HARVEST_PATCH, true},
        // Other work keeps its place, as it does on a field, and the picking takes nothing without its job.
        {"weeding not done", 16, true, Game::W_WEED_PATCH, Game::W_WEED_PATCH, false},
    };
    int x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scenario.season = 0;
        scenario.areaValues[{1, Game::TC_PATCH}] = 3;
        Patch& patch = plantPatch(x++, 2, true);
        const Game::ContentTypeInfo* pumpkin = vegetable("pumpkin");
        choose(patch, pumpkin);
        finishActivities(workplaceOf(patch), c.planted);
        if (c.watered)
            finishEveryActivity(workplaceOf(patch));
        if (c.leftOver == Game::W_WEED_PATCH)
        {
            patch.makeWeedy();
            workplaceOf(patch)->setJob(new Game::Job(Game::W_WEED_PATCH));
        }
        ASSERT_EQ(jobOf(patch), c.leftOver);
        patch.getProperties()->mAmountByQuality = {{0, 0}, {1, 0}, {2, c.planted}, {3, 0}};
        scenario.season = 1;
        ASSERT_NO_THROW(patch.startSeason(Game::SeasonInfo{1, 1}));
        ASSERT_EQ(jobOf(patch), c.posted);
        if (c.posted == Game::W_HARVEST_PATCH)
        {
            EXPECT_EQ(static_cast<int>(workplaceOf(patch)->getJob()->getActivities().size()), c.planted);
        }
        EXPECT_EQ(patch.getFitness(), 3 - (c.fitnessLost ? GameRules::getFitnessTier(pumpkin) : 0));
    }
}

TEST_F(PatchFarm, ASummerStartWithNothingToPickRollsForWeedsBeforeThePloughing)
{
    struct Case
    {
        bool weeds;
        Game::WorkType posted;
    };
    int x = 0;
    for (const Case& c : {Case{true, Game::W_WEED_PATCH}, Case{false, Game::W_PLOUGH_PATCH}})
    {
        SCOPED_TRACE(c.weeds ? "weeds" : "no weeds");
        scenario.areaValues[{1, Game::TC_PATCH}] = 3;
        Patch& patch = plantPatch(x++, 2, true);
        patch.setFitness(1);
        scenario.season = 1;
        QOR::seedRandom(seedRolling(c.weeds));
        patch.startSeason(Game::SeasonInfo{1, 1});
        EXPECT_EQ(patch.isWeedy(), c.weeds);
        // The weeding holds the workplace, so the ploughing is not posted beside it.
        EXPECT_EQ(jobOf(patch), c.posted);
        EXPECT_EQ(patch.getFitnessToRestore(), 2);
    }
}

TEST_F(PatchFarm, SlotsLayTheirPlantsOutByTheVegetablesSizeAndDealClassesToPlantedOnes)
{
    Patch& patch = plantPatch(1, 1, true);
    struct Case
    {
        const char* vegetable;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {"carrot", {"slot00", "slot01", "slot02", "slot10", "slot11", "slot12"}},
        {"pumpkin", {"slot1", "slot2", "slot3", "slot4"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vegetable);
        const Game::ContentTypeInfo* item = vegetable(c.vegetable);
        const auto& info = dynamic_cast<const Game::VegetableTypeInfo&>(*item->specificInfo);
        PatchSlot& slot = patch.getSlot(3);
        slot.setup(item, info.isBig, info.hasLeaves, info.variations);
        ASSERT_EQ(slot.getPlantCount(), static_cast<int>(c.places.size()));
        // What the catalog says sowing costs counts the places the slots lay out.
        EXPECT_EQ(Game::TileContentCommon::getSowingCount(item), Patch::kSlotCount * slot.getPlantCount());
        const Game::Model* layout = slot.getSlotModel();
        for (std::size_t p = 0; p < c.places.size(); ++p)
        {
            EXPECT_NE(layout->getNode(c.places[p], false, Game::Model::NM_EXACT), nullptr) << c.places[p];
            // Every place lies in the slot's quarter of the tile (slot 3: toward -x, +z).
            const Ogre::Vector2 at = slot.getPlantPosition(static_cast<int>(p));
            const Ogre::Vector3 centre = patch.getNode()->_getDerivedPosition();
            EXPECT_LT(at.x, centre.x);
            EXPECT_GT(at.y, centre.z);
            EXPECT_LT(at.distance(Ogre::Vector2(centre.x, centre.z)), 4.25f);
        }
    }

    // Three classes for six planted carrots: three random plants grow, the others lose their seedlings.
    const Game::ContentTypeInfo* carrot = vegetable("carrot");
    PatchSlot& slot = patch.getSlot(1);
    slot.setup(carrot, false, true, 3);
    for (int p = 0; p < slot.getPlantCount(); ++p)
        slot.showSeed(p, true);
    std::vector<int> classes = {1, 2, 3, 2};
    slot.takeClasses(classes);
    EXPECT_TRUE(classes.empty()) << "a slot takes classes while it has planted plants";
    std::vector<int> grown;
    for (int p = 0; p < slot.getPlantCount(); ++p)
    {
        EXPECT_FALSE(shown(slot.getSeedModel(p)));
        if (slot.isGrown(p))
            grown.push_back(slot.getPlantClass(p));
        else
            EXPECT_EQ(slot.getPlantClass(p), 0);
    }
    std::sort(grown.begin(), grown.end());
    EXPECT_EQ(grown, (std::vector<int>{1, 2, 2, 3}));
    EXPECT_TRUE(slot.isVegGrown());
    EXPECT_TRUE(slot.hasHarvest());
    // Only planted places take classes: the rest of the list is left for the next slot.
    PatchSlot& half = patch.getSlot(2);
    half.setup(carrot, false, true, 3);
    for (int p = 0; p < half.getPlantCount(); p += 2)
        half.showSeed(p, true);
    std::vector<int> more = {3, 3, 3, 3};
    half.takeClasses(more);
    EXPECT_EQ(more, std::vector<int>{3});
    for (int p = 0; p < half.getPlantCount(); ++p)
    {
        EXPECT_EQ(half.isGrown(p), p % 2 == 0) << p;
        EXPECT_EQ(half.getPlantClass(p), p % 2 == 0 ? 3 : 0) << p;
    }
    half.reset();

    // A bad carrot shows its poor look, a big one its effect.
    for (int p = 0; p < slot.getPlantCount(); ++p)
    {
        if (!slot.isGrown(p))
            continue;
        const std::string mesh = slot.getShownVegetable(p)->getEntities().front()->getMesh()->getName();
        EXPECT_EQ(mesh.find("_bad") != std::string::npos, slot.getPlantClass(p) == 1) << mesh;
        EXPECT_EQ(slot.hasEffect(p), slot.getPlantClass(p) == 3);
    }

    // The picker takes a copy of the shown vegetable in his hand.
    for (int p = 0; p < slot.getPlantCount(); ++p)
    {
        if (!slot.isGrown(p))
            continue;
        Ogre::Quaternion turn;
        Ogre::Entity* copy = slot.cloneVegetable(p, turn);
        const std::string original = slot.getShownVegetable(p)->getEntities().front()->getName();
        EXPECT_EQ(copy->getName().compare(0, original.size() + 5, original + "clone"), 0) << copy->getName();
        EXPECT_EQ(copy->getMesh(), slot.getShownVegetable(p)->getEntities().front()->getMesh());
        mScene->destroyEntity(copy);
        break;
    }

    // Spring takes it all away.
    slot.reset();
    EXPECT_FALSE(slot.hasModels());
    EXPECT_EQ(slot.getPlantCount(), 0);
    EXPECT_FALSE(slot.hasHarvest());
}

TEST_F(PatchFarm, APlantHasModelsForTheLookItShowsOnlyAndLosesItsSeedlingInSummer)
{
    const Game::ContentTypeInfo* carrot = vegetable("carrot");
    // A leafy vegetable: grown, a plant has its vegetable, the vegetable's shadow and two leaves.
    const int kGrownModels = 4;
    const int kSeedlingModels = 2;
    struct Case
    {
        const char* name;
        bool fading; ///< the seedlings' shadows still fade in at the summer start
    };
    int x = 0;
    for (const Case& c : {Case{"set at once", false}, Case{"shadows fading", true}})
    {
        SCOPED_TRACE(c.name);
        scenario.season = 0;
        Patch& patch = plantPatch(x++, 1, true);
        choose(patch, carrot);
        ASSERT_EQ(jobOf(patch), Game::W_PLANT_PATCH);
        PatchSlot& slot = patch.getSlot(1);
        const int plants = slot.getPlantCount();
        ASSERT_EQ(plants, 6);
        const auto models = [&slot] {
            std::vector<int> counts;
            for (int p = 0; p < slot.getPlantCount(); ++p)
                counts.push_back(slot.countPlantModels(p));
            return counts;
        };
        EXPECT_EQ(models(), std::vector<int>(plants, 0)) << "laid out, a plant shows nothing";

        const int sown = 4;
        for (int p = 0; p < sown; ++p)
        {
            if (c.fading)
                patch.showSeed(1, p);
            else
                slot.showSeed(p, true);
        }
        // The seedlings stand in the patch's batches, as they do once their shadows have faded in.
        patch.getVegetableInstancing().rebuild();
        EXPECT_EQ(models(), (std::vector<int>{2, 2, 2, 2, 0, 0}));
        ASSERT_EQ(patch.getFader().getFadeCount() > 0, c.fading);

        // Two of the four seedlings grow, one of them poor.
        patch.getProperties()->mAmountByQuality = {{0, 2}, {1, 1}, {2, 1}};
        scenario.season = 1;
        patch.startSeason(Game::SeasonInfo{1, 1});
        ASSERT_EQ(countPlants(patch, PatchSlot::PS_GROWN), 2);
        // A fading shadow keeps its seedling to the spring: the fade holds the entity itself.
        const int kept = c.fading ? kSeedlingModels : 0;
        for (int p = 0; p < plants; ++p)
        {
            const int grown = slot.getPlantClass(p) != 0 ? kGrownModels : 0;
            EXPECT_EQ(slot.countPlantModels(p), grown + (p < sown ? kept : 0)) << "plant " << p;
        }
        EXPECT_EQ(batched(patch, Game::VegetableInstancing::VB_PLANTS), 2u);
        // The fades end on the entities they started on.
        patch.getFader().update(1.0f);
        EXPECT_EQ(patch.getFader().getFadeCount(), 0u);

        // The picker's leaves are among the looks made at the growth.
        const std::vector<int> grownModels = models();
        for (int p = 0; p < plants; ++p)
            patch.preparePick(1, p);
        EXPECT_EQ(models(), grownModels);

        // Spring takes every look away.
        workplaceOf(patch)->removeJob();
        QOR::seedRandom(seedRolling(false));
        scenario.season = 0;
        patch.startSeason(Game::SeasonInfo{0, 0});
        EXPECT_FALSE(slot.hasModels());
    }
}

} // namespace
