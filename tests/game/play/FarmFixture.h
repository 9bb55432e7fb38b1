#pragma once

// The farm of a bundled scenario, built headless from its scenario file and
// scene the way the play state builds it.

#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/building/Building.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/WaterArea.h"
#include "game/core/Language.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/play/ScenarioState.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "gui/TextUtils.h"
#include "tests/game/animal/AnimalMaterials.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/play/SavedFarmSeeds.h"
#include "tests/support/TestMaterials.h"

#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PlayTest
{

/// The executor as the farm tests need it: every character gets a worker on the farm; the rest is written down.
class FarmExecutor : public RecordingExecutor
{
public:
    void addWorkerFor(Game::CharacterTraits* traits) override
    {
        RecordingExecutor::addWorkerFor(traits);
        if (farm)
            farm->getWorkManager()->createWorker(traits);
    }
    Game::Farm* farm = nullptr;
};

/** The design data, the language, the headless engine with every generated
    model folder, quiet effects, an occlusion manager and a recording
    interface; a builder over them and the farm it builds. The farm goes
    before the scene. */
class FarmScene : public ContentTest::ContentWorkScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        mpWorkManager.reset(); // the farm makes its own (one job factory at a time)
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        mData.loadContentDb(OrvalenTest::dataDir() + "/scripts/game/content.db");
        mLanguage.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        mLanguage.setLanguage("EN-UK");
        TextUtils::setLanguage(&mLanguage);
        enableJobIcons();
        createFarmhouseMaterials();
        BundledFarmScene::readFarmMaterials();
        useModelFolders({"models/fields", "models/orchard", "models/wild", "models/bushes", "models/flowers",
                         "models/tilecontent"});
        // The generated scripts' materials, the first pass named as the game looks it up.
        for (const char* folder : {"models/fields", "models/orchard", "models/wild", "models/bushes", "models/flowers",
                                   "models/misc", "models/tilecontent"})
            OrvalenTest::makeFolderMaterialsOf(folder, "main");
        ContentTest::makeContentAssets();
        // The ponds' fish need the animals' materials.
        AnimalTest::readAnimalMaterials();
        mpEffects.reset(new Game::EffectManager);
        mpEffects->loadTemplates(
            writeQuietEffects(OrvalenTest::dataDir() + "/scripts/game/effects.xml", "farm_effects"));
        mpOcclusion.reset(new Game::OcclusionManager);
        mpBuilder.reset(new Game::FarmBuilder(&ui, settings()));
    }
    void TearDown() override
    {
        mpFarm.reset();
        mpBuilder.reset();
        mpOcclusion.reset();
        mpEffects.reset();
        TextUtils::setLanguage(nullptr);
        WorkerScene::TearDown();
    }

    /// The bundled data folder, a user folder of the test's own and the fixture's scene.
    Game::FarmBuildSettings settings()
    {
        Game::FarmBuildSettings s;
        s.sceneManager = mScene;
        s.dataPath = OrvalenTest::dataDir() + "/";
        s.userPath = OrvalenTest::makeTempDir("farm_user") + "/";
        s.language = &mLanguage;
        return s;
    }

    /// Builds the scenario into the fixture's farm; a fault reaches the test.
    Game::Farm& build(const std::string& scenario = "greenvale_1") { return adopt(mpBuilder->build(scenario)); }
    /// Builds a bundled scenario, a sandbox from the stored farms' choices, into the fixture's farm.
    Game::Farm& buildBundled(const std::string& name)
    {
        if (!isSandboxName(name))
            return build(name);
        return adopt(mpBuilder->buildCustom(storedSandboxChoices(name)));
    }
    /// Makes the farm the fixture's, with the fixture's executor and profile.
    Game::Farm& adopt(std::unique_ptr<Game::Farm> farm)
    {
        mpFarm = std::move(farm);
        executor.farm = mpFarm.get();
        Game::ScenarioState& state = *mpFarm->getState();
        state.setExecutor(&executor);
        state.setProfile(&profile);
        return *mpFarm;
    }

    /** Deletes the fixture's farm and, on a new scene as the play state
        clears it between plays, builds the bundled scenario's farm afresh
        (see buildBundled), ready for a load. The farms built so share one
        user folder, as the game's do. */
    Game::Farm& freshFarm(const std::string& scenario = "greenvale_1")
    {
        if (mFreshUserPath.empty())
            mFreshUserPath = settings().userPath;
        newPlay(mFreshUserPath);
        executor.calls.clear();
        return buildBundled(scenario);
    }

    /** Lets the farm, its builder and its scene go, as the play state does
        between plays, and makes a new scene and a builder over it, on the
        user folder given or on one of its own. */
    void newPlay(const std::string& userPath = std::string())
    {
        mpFarm.reset();
        mpBuilder.reset();
        // The effects' nodes go with the scene.
        mpEffects->destroyAllEffects();
        mpHost.reset();
        OrvalenTest::clearScenes();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        Game::FarmBuildSettings fresh = settings();
        if (!userPath.empty())
            fresh.userPath = userPath;
        mpBuilder.reset(new Game::FarmBuilder(&ui, fresh));
    }

    /** Every road of the farm's ground, field set by field set, as
        "<marker> open <0|1> walkable <0|1> reached <0|1>" (see routesOver). */
    static std::vector<std::string> roadStates(const Game::Farm& farm)
    {
        std::vector<std::string> states;
        for (const Game::FieldSet* set : farm.getTerrain()->getFieldSets())
        {
            for (const Game::FieldRoad* road : set->getRoads())
                states.push_back(road->getNode()->getName() + " open " + std::to_string(road->isOpen()) + " walkable " +
                                 std::to_string(road->getNavNode()->isEnabled()) + " reached " +
                                 std::to_string(routesOver(farm, *road)));
        }
        return states;
    }

    /// Removes the wild land on the area's field set as its clearing does, plan by plan.
    static void clearWildLand(Game::Farm& farm, int areaId)
    {
        Game::TileContentManager& contents = *farm.getTileContentManager();
        std::vector<Game::TileContentPlan*> wild;
        for (Game::TileContentPlan* plan : contents.getPlans())
        {
            if (plan->getType() == Game::TC_WILD && !plan->getTiles().empty() &&
                plan->getTiles().front()->getFieldSetId() == areaId)
                wild.push_back(plan);
        }
        ASSERT_FALSE(wild.empty()) << "area " << areaId << " has wild land";
        for (Game::TileContentPlan* plan : wild)
            contents.removePlan(plan);
    }

    /** Whether a worker at the farmhouse door finds a route to the road's
        marker that ends on the road's own node: the node nearest the marker
        that routes may walk over, reached from the door. */
    static bool routesOver(const Game::Farm& farm, const Game::FieldRoad& road)
    {
        Game::RouteManager& routes = *farm.getRouteManager();
        const Game::NavGraph& graph = *routes.getNavGraph();
        const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
        const Ogre::Vector2 start(door.x, door.z);
        if (graph.findNearestNode(road.getNavNode()->getPosition(), true) != road.getNavNode())
            return false;
        const std::unique_ptr<Game::Route> route(
            routes.search(start, graph.findNearestNode(start, true), road.getNavNode()));
        return route != nullptr;
    }

    /// Whether no singleton of a farm is left.
    static bool noFarmSingletons()
    {
        return Game::Terrain::singlePtr() == nullptr && Game::AnimalManager::singlePtr() == nullptr &&
               Game::AnimalFactory::singlePtr() == nullptr && Game::WaterAreaFactory::singlePtr() == nullptr &&
               Game::TileContentFactory::singlePtr() == nullptr && Game::FlowerBedFactory::singlePtr() == nullptr;
    }

    Game::Language mLanguage;
    FakeInterface ui;
    FarmExecutor executor;
    FakeProfile profile;
    std::unique_ptr<Game::EffectManager> mpEffects;
    std::unique_ptr<Game::OcclusionManager> mpOcclusion;
    std::unique_ptr<Game::FarmBuilder> mpBuilder;
    std::unique_ptr<Game::Farm> mpFarm;
    std::string mFreshUserPath; ///< the user folder of the farms built afresh
};

} // namespace PlayTest
