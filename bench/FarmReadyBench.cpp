// How long a farm takes to be ready, on the headless engine, in two figures
// taken in one process:
//
// SceneReader: our scene reader (SceneFiles::loadScene) against OGRE's
// DotScene plug-in on the same scene file of the bundled scenario, both
// below a fresh node of a fresh scene manager, the meshes loaded once
// before either side is timed. The sides take turns; reports the median
// and the fastest round of each side and their ratios, and refuses a run
// in which the two sides did not make the same nodes and entities.
//
// FarmReady: the whole farm as the farm builder makes it (the scenario read,
// the scene loaded, the ground started from its cache, written once before
// the timing, the house, the sky and water, the named places), reported
// with its parts as the builder tells its steps.
//
// Every figure is CPU time of the benchmark's thread, so that other work on
// a loaded machine stretches it little; medians over many rounds.

#include "bench/FarmBenchEngine.h"
#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "gui/TextUtils.h"
#include "platform/SceneFile.h"
#include "qor/QorLog.h"

#include <OgreDotSceneLoader.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace FarmReadyBench
{

/// The story scenario on the largest bundled farm.
const char* const kScenario = "greenvale_3";
/// Rounds of each scene reader, taken in turn.
const int kSceneRounds = 300;
/// Rounds of the whole farm.
const int kFarmRounds = 30;

/// The median of the figures (sorted in place).
double median(std::vector<double>& figures)
{
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

/** What a loaded scene is made of, for comparing two loaders: every node
    below the root as "parent/name", every entity as "node/name mesh",
    every light as "node/name", sorted. */
struct SceneMakeup
{
    std::vector<std::string> nodes;
    std::vector<std::string> entities;
    std::vector<std::string> lights;

    void collect(const Ogre::SceneNode* node)
    {
        for (const Ogre::Node* child : node->getChildren())
        {
            nodes.push_back(node->getName() + "/" + child->getName());
            collect(static_cast<const Ogre::SceneNode*>(child));
        }
        for (const Ogre::MovableObject* object : node->getAttachedObjects())
        {
            const std::string name = node->getName() + "/" + object->getName();
            if (object->getMovableType() == "Entity")
                entities.push_back(name + " " + static_cast<const Ogre::Entity*>(object)->getMesh()->getName());
            else if (object->getMovableType() == "Light")
                lights.push_back(name);
        }
    }
    void sort()
    {
        std::sort(nodes.begin(), nodes.end());
        std::sort(entities.begin(), entities.end());
        std::sort(lights.begin(), lights.end());
    }
    bool operator==(const SceneMakeup& other) const
    {
        return nodes == other.nodes && entities == other.entities && lights == other.lights;
    }
};

/** Loads the scenario's scene below a new node of a new scene manager with
    one of the readers; answers the thread's CPU seconds of the load and,
    when asked, what the load made. */
template <class Load>
double timeSceneLoad(Load load, SceneMakeup* makeup)
{
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    Ogre::SceneNode* root = scene->getRootSceneNode()->createChildSceneNode(Game::FarmBuilder::kSceneNodeName);
    const std::string file = std::string(kScenario) + ".scene";
    const double begin = OrvalenBench::threadSeconds();
    load(file, scene, root);
    const double seconds = OrvalenBench::threadSeconds() - begin;
    if (makeup)
    {
        makeup->collect(root);
        makeup->sort();
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
    return seconds;
}

void loadWithOurReader(const std::string& file, Ogre::SceneManager* scene, Ogre::SceneNode* root)
{
    SceneFiles::loadScene(file, scene, root, nullptr);
}

void loadWithPlugin(const std::string& file, Ogre::SceneManager*, Ogre::SceneNode* root)
{
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(file, Ogre::RGN_DEFAULT);
    Ogre::DotSceneLoader loader;
    loader.load(stream, Ogre::RGN_DEFAULT, root);
}

void BM_SceneReader(benchmark::State& state)
{
    OrvalenBench::QuietFarmEngine engine;
    // Once untimed: every mesh is loaded, and both sides show what they make.
    SceneMakeup ours;
    SceneMakeup plugin;
    timeSceneLoad(loadWithOurReader, &ours);
    timeSceneLoad(loadWithPlugin, &plugin);
    if (ours.nodes.empty() || ours.entities.empty())
    {
        state.SkipWithError("the scene made no node or no entity");
        return;
    }
    if (!(ours == plugin))
    {
        state.SkipWithError("the two readers made different nodes, entities or lights");
        return;
    }

    std::vector<double> oursSeconds;
    std::vector<double> pluginSeconds;
    for (auto _ : state)
    {
        for (int round = 0; round < kSceneRounds; ++round)
        {
            oursSeconds.push_back(timeSceneLoad(loadWithOurReader, nullptr));
            pluginSeconds.push_back(timeSceneLoad(loadWithPlugin, nullptr));
        }
    }
    const double oursMedian = median(oursSeconds);
    const double pluginMedian = median(pluginSeconds);
    state.SetIterationTime(oursMedian);
    state.counters["ours_ms"] = oursMedian * 1000.0;
    state.counters["dotscene_ms"] = pluginMedian * 1000.0;
    state.counters["ours_fastest_ms"] = oursSeconds.front() * 1000.0;
    state.counters["dotscene_fastest_ms"] = pluginSeconds.front() * 1000.0;
    state.counters["ratio"] = oursMedian / pluginMedian;
    state.counters["ratio_of_fastest"] = oursSeconds.front() / pluginSeconds.front();
    state.counters["nodes"] = static_cast<double>(ours.nodes.size());
    state.counters["entities"] = static_cast<double>(ours.entities.size());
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

/// The parts of a farm's build, as the builder tells its steps, and what they are reported as.
const std::array<std::pair<Game::FarmBuildStep, const char*>, 6> kFarmParts = {{
    {Game::FBS_SCENARIO, "scenario_ms"},
    {Game::FBS_SCENE, "scene_ms"},
    {Game::FBS_TERRAIN, "terrain_from_cache_ms"},
    {Game::FBS_HOUSE, "house_ms"},
    {Game::FBS_SKY_AND_WATER, "sky_and_water_ms"},
    {Game::FBS_PLACES, "places_ms"},
}};

/** Builds the farm on a new scene manager; answers the thread's CPU seconds
    of the whole build and adds each part's seconds to `parts` (by step).
    Counts the nodes below the farm's scene node when asked. */
double buildFarm(const Game::Language& language, const std::string& user, std::array<double, 6>& parts,
                 std::size_t* nodes)
{
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    double seconds = 0.0;
    {
        FarmServicesOf services(scene, user);
        OrvalenBench::QuietInterface ui;
        Game::FarmBuildSettings settings = OrvalenBench::buildSettings(scene, language, user);
        double last = 0.0;
        settings.stepDone = [&parts, &last](Game::FarmBuildStep step) {
            const double now = OrvalenBench::threadSeconds();
            parts[static_cast<std::size_t>(step)] += now - last;
            last = now;
        };
        Game::FarmBuilder builder(&ui, settings);
        const double begin = OrvalenBench::threadSeconds();
        last = begin;
        std::unique_ptr<Game::Farm> farm = builder.build(kScenario);
        seconds = OrvalenBench::threadSeconds() - begin;
        if (nodes)
        {
            SceneMakeup makeup;
            makeup.collect(scene->getSceneNode(Game::FarmBuilder::kSceneNodeName));
            *nodes = makeup.nodes.size();
        }
        farm.reset();
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
    return seconds;
}

void BM_FarmReady(benchmark::State& state)
{
    OrvalenBench::QuietFarmEngine engine;
    const std::string user = "bench_ready_user";
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user);
    // Once untimed: the ground's cache is written and every mesh is loaded.
    std::array<double, 6> parts{};
    std::size_t nodes = 0;
    buildFarm(engine.language(), user, parts, &nodes);
    if (nodes == 0)
    {
        state.SkipWithError("the farm's scene made no node");
        return;
    }

    parts.fill(0.0);
    std::vector<double> totals;
    for (auto _ : state)
    {
        for (int round = 0; round < kFarmRounds; ++round)
            totals.push_back(buildFarm(engine.language(), user, parts, nullptr));
    }
    const double rounds = static_cast<double>(totals.size());
    double total = 0.0;
    for (double seconds : totals)
        total += seconds;
    state.SetIterationTime(median(totals));
    state.counters["farm_ready_ms"] = totals[totals.size() / 2] * 1000.0;
    state.counters["farm_ready_mean_ms"] = total * 1000.0 / rounds;
    // The parts are means: they add up to the mean of the whole.
    for (const auto& part : kFarmParts)
        state.counters[part.second] = parts[static_cast<std::size_t>(part.first)] * 1000.0 / rounds;
    state.counters["farm_scene_nodes"] = static_cast<double>(nodes);
}

BENCHMARK(BM_SceneReader)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FarmReady)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace FarmReadyBench
