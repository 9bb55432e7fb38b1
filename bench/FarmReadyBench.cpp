// How long a farm takes to be ready, against the engine's own scene loader:
// on the headless engine, the farm builder reads the bundled scenario, loads
// its scene, starts the ground from its cache (written once before the
// timing) and builds the farm; beside it, in the same process, OGRE's
// DotScene plug-in loads the same scene file into a bare scene manager. The
// meshes are loaded before either side is timed. The sides take turns for
// twenty rounds; reports the mean and the fastest round of each side and the
// ratio of the fastest rounds (the least disturbed by other work on the
// machine), and refuses a run in which the plug-in made a node that the
// farm's scene lacks, or either side made no node.

#include "bench/FarmBenchEngine.h"
#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "gui/TextUtils.h"
#include "qor/QorLog.h"

#include <OgreDotSceneLoader.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The story scenario on the largest bundled farm.
const char* const kScenario = "greenvale_3";
/// Rounds of each side, taken in turn; the fastest round of each is compared, as the least disturbed.
const int kRounds = 20;

/// The names of the node and every node below it, the node's own left out.
void collectNodeNames(const Ogre::Node* node, std::vector<std::string>& names)
{
    for (const Ogre::Node* child : node->getChildren())
    {
        names.push_back(child->getName());
        collectNodeNames(child, names);
    }
}

/// The services a farm is built with: the presentation host, the hub, quiet effects and the occluders.
struct FarmServicesOf
{
    explicit FarmServicesOf(Ogre::SceneManager* scene, const std::string& user) : host(scene)
    {
        effects.loadTemplates(OrvalenBench::quietFarmEffects(user));
    }
    OrvalenBench::BenchHost host;
    Game::GameplayHub hub;
    Game::EffectManager effects;
    Game::OcclusionManager occlusion;
};

/// Seconds of the farm's build; the names of the scene's nodes are collected after the timing.
double buildFarm(const Game::Language& language, const std::string& user, std::vector<std::string>* names)
{
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    double seconds = 0.0;
    {
        FarmServicesOf services(scene, user);
        OrvalenBench::QuietInterface ui;
        Game::FarmBuildSettings settings;
        settings.sceneManager = scene;
        settings.dataPath = std::string(ORVALEN_DATA_DIR) + "/";
        settings.userPath = user + "/";
        settings.language = &language;
        Game::FarmBuilder builder(&ui, settings);
        const auto begin = std::chrono::steady_clock::now();
        std::unique_ptr<Game::Farm> farm = builder.build(kScenario);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (names)
            collectNodeNames(scene->getSceneNode(Game::FarmBuilder::kSceneNodeName), *names);
        farm.reset();
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
    return seconds;
}

/// Seconds of the plug-in's load of the scene file; the names of its nodes are collected after the timing.
double loadWithPlugin(std::vector<std::string>* names)
{
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    const std::string file = std::string(kScenario) + ".scene";
    const auto begin = std::chrono::steady_clock::now();
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(file, Ogre::RGN_DEFAULT);
    Ogre::SceneNode* root = scene->getRootSceneNode()->createChildSceneNode(Game::FarmBuilder::kSceneNodeName);
    Ogre::DotSceneLoader loader;
    loader.load(stream, Ogre::RGN_DEFAULT, root);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (names)
        collectNodeNames(root, *names);
    Ogre::Root::getSingleton().destroySceneManager(scene);
    return seconds;
}

void BM_FarmReady(benchmark::State& state)
{
    Game::GameDesignData data;
    Game::Language language;
    OrvalenBench::farmEngineWithDesign(data, language);
    const std::string user = "bench_ready_user";
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user);

    std::ofstream nowhere;
    std::streambuf* console = std::cout.rdbuf(nowhere.rdbuf());
    const std::uint32_t savedMask = QOR::gLogMask;
    QOR::gLogMask = QOR::LL_SYSTEM | QOR::LL_WARNING;
    // Once untimed: the ground's cache is written and every mesh is loaded.
    std::vector<std::string> farmNodes;
    std::vector<std::string> pluginNodes;
    buildFarm(language, user, &farmNodes);
    loadWithPlugin(&pluginNodes);

    double farmSeconds = 0.0;
    double pluginSeconds = 0.0;
    double farmFastest = 1e9;
    double pluginFastest = 1e9;
    for (auto _ : state)
    {
        for (int round = 0; round < kRounds; ++round)
        {
            const double farm = buildFarm(language, user, nullptr);
            const double plugin = loadWithPlugin(nullptr);
            farmSeconds += farm;
            pluginSeconds += plugin;
            farmFastest = std::min(farmFastest, farm);
            pluginFastest = std::min(pluginFastest, plugin);
        }
        state.SetIterationTime(farmSeconds / kRounds);
    }
    QOR::gLogMask = savedMask;
    std::cout.rdbuf(console);
    std::cout.clear();
    TextUtils::setLanguage(nullptr);

    state.counters["farm_ready_ms"] = farmSeconds * 1000.0 / kRounds;
    state.counters["dotscene_ms"] = pluginSeconds * 1000.0 / kRounds;
    state.counters["farm_ready_fastest_ms"] = farmFastest * 1000.0;
    state.counters["dotscene_fastest_ms"] = pluginFastest * 1000.0;
    state.counters["ratio"] = farmFastest / pluginFastest;
    state.counters["ratio_of_means"] = farmSeconds / pluginSeconds;
    state.counters["farm_scene_nodes"] = static_cast<double>(farmNodes.size());
    state.counters["dotscene_nodes"] = static_cast<double>(pluginNodes.size());
    if (farmNodes.empty() || pluginNodes.empty())
        state.SkipWithError("a side made no node");
    for (const std::string& name : pluginNodes)
    {
        if (std::find(farmNodes.begin(), farmNodes.end(), name) == farmNodes.end())
        {
            state.SkipWithError(("the farm's scene lacks the node " + name).c_str());
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_FarmReady)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
