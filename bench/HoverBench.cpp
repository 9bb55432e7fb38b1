// The in-game interface's hover on the full farm of the year benchmark
// (bench/FullFarm.h: 60 workers, 50 animals, every field set planned),
// headless: the farm registers what can be picked with a real Interface.
// One hover is what a frame does: the first entity the mouse ray meets,
// layers in order, within the tool's pick mask. The rays look straight
// down through the chest of each worker in turn, from 30 m up.
//
// Reference, in the same process: the engine's RaySceneQuery of the same
// ray over the same entities (the workers' figures, found by their query
// flags), nearest first. Both must find the same worker on every ray.
// Reports microseconds per hover of both and their ratio (goal: 1.0 or
// less), and the whole interface update per frame (goal: under 1 ms) with
// the cursor sweeping over the farm.

#include "bench/FullFarm.h"
#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/GameDesignData.h"
#include "game/entity/Character.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/play/ToolModeType.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "gui/Cursor.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/TextUtils.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace HoverBench
{

/// The query flag the workers' figures carry for the engine's query.
const Ogre::uint32 kWorkerQueryFlag = 1u << 20;
/// How high over a worker the ray starts.
const float kRayHeight = 30.0f;

/// Every object below the node carries the flag, and its node stands for the owner.
void flagSubtree(Ogre::SceneNode* node, Game::ActiveEntity* owner,
                 std::map<const Ogre::SceneNode*, Game::ActiveEntity*>& byNode)
{
    byNode[node] = owner;
    for (Ogre::MovableObject* object : node->getAttachedObjects())
        object->setQueryFlags(kWorkerQueryFlag);
    for (Ogre::Node* child : node->getChildren())
        flagSubtree(static_cast<Ogre::SceneNode*>(child), owner, byNode);
}
/// Passes over every worker's ray.
const int kRounds = 200;
/// Frames of the interface update.
const int kFrames = 2000;

/// A cursor that stands where it is put: the bench moves it itself.
class SweepCursor : public VelGui::Cursor
{
public:
    SweepCursor() : VelGui::Cursor(Ogre::Vector2(1280, 720)) {}
    bool hasState(const std::string&) const override { return true; }
    void load(const std::string&, VelGui::Layer*) override {}
    void setState(const std::string& name) override { mStateName = name; }
    void playState(const std::string& name) override { mStateName = name; }
    void onPositionChanged(const Ogre::Vector2&) override {}
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    Ogre::Vector2 getGroundPoint(float) override { return Ogre::Vector2::ZERO; }
    Ogre::Vector3 getTerrainPoint() override { return Ogre::Vector3::ZERO; }
};

double microsecondsSince(std::chrono::steady_clock::time_point begin, int count)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() / count;
}

void BM_Hover(benchmark::State& state)
{
    OrvalenBench::QuietFarmEngine engine;
    const Game::Language& language = engine.language();
    const std::string user = "bench_hover_user";
    std::filesystem::create_directories(user);

    double hoverMicros = 0.0;
    double queryMicros = 0.0;
    double updateMicros = 0.0;
    int mismatches = 0;
    int rays = 0;
    OrvalenBench::FullFarmCounts counts;
    for (auto _ : state)
    {
        QOR::seedRandom(35);
        {
            OrvalenBench::FarmStage stage(user);
            Ogre::SceneManager* scene = stage.getScene();
            VelGui::GuiPlatformOgre gui(std::string(ORVALEN_DATA_DIR) + "/", nullptr, scene);
            gui.setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
            Ogre::Camera* camera = scene->createCamera("HoverCamera");
            camera->setAspectRatio(16.0f / 9.0f);
            std::unique_ptr<Game::View> made(new Game::View(scene));
            Game::View* view = made.get();
            view->setCamera(camera);
            view->resetCamera();
            Game::Interface ui(&gui, std::move(made), nullptr);
            ui.setCursor(std::unique_ptr<VelGui::Cursor>(new SweepCursor));

            Game::FarmBuilder builder(&ui, OrvalenBench::buildSettings(scene, language, user));
            std::unique_ptr<Game::Farm> farm = builder.build(OrvalenBench::kFullFarmScenario);
            {
                OrvalenBench::BenchExecutor executor(*farm);
                counts = OrvalenBench::startFarm(*farm, builder, &ui, true);
                ui.registerTool(std::unique_ptr<Game::ToolMode>(new Game::ManagerTool(view, 100)));
                ui.setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);

                // The workers stand apart on a grid, so that each ray meets one of them.
                int placed = 0;
                for (Game::Worker* worker : farm->getWorkManager()->getWorkers())
                {
                    const Ogre::Vector2 at(30.0f + 3.0f * static_cast<float>(placed % 10),
                                           30.0f + 3.0f * static_cast<float>(placed / 10));
                    worker->getCharacter()->setPosition(Ogre::Vector3(at.x, farm->getTerrain()->getHeight(at), at.y));
                    worker->getCharacter()->updatePickBox();
                    ++placed;
                }
                scene->getRootSceneNode()->_update(true, false);
                // The same rays for both: straight down through each worker's chest.
                std::vector<Ogre::Ray> workerRays;
                std::vector<Game::ActiveEntity*> expected;
                std::map<const Ogre::SceneNode*, Game::ActiveEntity*> byNode;
                for (Game::Worker* worker : farm->getWorkManager()->getWorkers())
                {
                    Ogre::SceneNode* node = worker->getCharacter()->getSceneNode();
                    flagSubtree(node, worker, byNode);
                    const Ogre::Vector3 chest = node->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.9f, 0.0f);
                    workerRays.emplace_back(chest + Ogre::Vector3(0.0f, kRayHeight, 0.0f),
                                            Ogre::Vector3::NEGATIVE_UNIT_Y);
                    expected.push_back(worker);
                }
                ui.setPickMask(Game::AB_WORKER);

                std::vector<Game::ActiveEntity*> ours(workerRays.size(), nullptr);
                auto begin = std::chrono::steady_clock::now();
                for (int round = 0; round < kRounds; ++round)
                    for (size_t i = 0; i < workerRays.size(); ++i)
                        ours[i] = ui.pickEntity(workerRays[i]);
                hoverMicros = microsecondsSince(begin, kRounds * static_cast<int>(workerRays.size()));

                Ogre::RaySceneQuery* query = scene->createRayQuery(Ogre::Ray(), kWorkerQueryFlag);
                query->setSortByDistance(true);
                std::vector<Game::ActiveEntity*> theirs(workerRays.size(), nullptr);
                begin = std::chrono::steady_clock::now();
                for (int round = 0; round < kRounds; ++round)
                    for (size_t i = 0; i < workerRays.size(); ++i)
                    {
                        query->setRay(workerRays[i]);
                        Game::ActiveEntity* found = nullptr;
                        for (const Ogre::RaySceneQueryResultEntry& hit : query->execute())
                        {
                            if (!hit.movable || !hit.movable->getParentSceneNode())
                                continue;
                            auto owner = byNode.find(hit.movable->getParentSceneNode());
                            if (owner != byNode.end())
                            {
                                found = owner->second;
                                break;
                            }
                        }
                        theirs[i] = found;
                    }
                queryMicros = microsecondsSince(begin, kRounds * static_cast<int>(workerRays.size()));
                scene->destroyQuery(query);
                rays = static_cast<int>(workerRays.size());
                mismatches = 0;
                for (size_t i = 0; i < workerRays.size(); ++i)
                    if (ours[i] != expected[i] || theirs[i] != expected[i])
                        ++mismatches;

                // The whole interface update, the cursor sweeping across the window.
                ui.setPickMask(Game::ManagerTool::kPickMask);
                begin = std::chrono::steady_clock::now();
                for (int frame = 0; frame < kFrames; ++frame)
                {
                    const float x = static_cast<float>(frame % 100) / 100.0f;
                    const float y = static_cast<float>((frame / 100) % 20) / 20.0f;
                    ui.getCursor()->setPosition(Ogre::Vector2(x, y));
                    ui.update(Game::Farm::kStepSeconds);
                }
                updateMicros = microsecondsSince(begin, kFrames);
                ui.setToolMode(Game::TM_NULL, 0, nullptr, nullptr);
            }
            farm.reset();
        }
        state.SetIterationTime(hoverMicros * 1e-6);
    }

    state.counters["hover_us"] = hoverMicros;
    state.counters["ray_query_us"] = queryMicros;
    state.counters["hover_per_query"] = queryMicros > 0.0 ? hoverMicros / queryMicros : 0.0;
    state.counters["interface_update_us"] = updateMicros;
    state.counters["rays"] = rays;
    state.counters["workers"] = counts.workers;
    state.counters["animals"] = counts.animals;
    if (!counts.isFull())
    {
        const std::string lacks = "the full farm lacks workers, animals or planned tiles: " + counts.describe();
        state.SkipWithError(lacks.c_str());
    }
    else if (mismatches != 0)
    {
        const std::string differ = std::to_string(mismatches) + " of " + std::to_string(rays) +
                                   " rays found another worker than the one they aim at, on either side";
        state.SkipWithError(differ.c_str());
    }
}

BENCHMARK(BM_Hover)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace HoverBench
