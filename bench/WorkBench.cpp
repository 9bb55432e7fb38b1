// The farm's workforce for one simulated day on the headless engine (no
// window, nothing drawn): workers on the bundled farm, the argument's number
// (3 or 30: 60 or 600 workers) to each of twenty workplaces spread along its
// paths. Each workplace holds a job of
// six weeding activities and posts the next one when it ends; a worker who
// is free again is sent back to his workplace. The day runs at the farm's
// fixed step of 0.04 s, each step followed by one frame of the same length
// (figures, icons, workers). Reports the simulated seconds per real second
// and the lines the day wrote to the log, which runs as in the game: on a
// file, with the game's level mask.

#include "bench/BenchEngine.h"
#include "game/core/GameplayHub.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/WorkplaceListener.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/support/MaterialsByName.h"
#include "tests/support/NullTexture.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace WorkBench
{

const int kWorkplaces = 20;
const int kActivitiesPerJob = 6;
const float kStepSeconds = 0.04f;
const float kDaySeconds = 550.0f; ///< a season's day: from its start to the end of the night

/// The engine without a window, with the people, tools, icons and the farm; made once.
void headlessEngine()
{
    static bool sMade = false;
    if (sMade)
        return;
    OrvalenBench::headlessEngine(
        {"/models/characters", "/models/tools", "/models/buildings", "/models/farms/meadow", "/models/misc"});
    new WorkTest::NullTextureManager();
    OrvalenBench::parseMaterialScript(std::string(ORVALEN_DATA_DIR) + "/models/misc/misc_icons.material");
    // The figures' script names shader programs, which need a renderer: their materials are made by name.
    OrvalenTest::makeMaterialsByName(std::string(ORVALEN_DATA_DIR) + "/models/characters/characters.material", "main");
    BundledFarmScene::readFarmMaterials();
    sMade = true;
}

/// Owns one workplace: posts a new weeding job whenever the last one ends.
class WeedingPlot : public Game::WorkplaceListener
{
public:
    WeedingPlot(const Ogre::Vector2& at, const Game::ActivityTypeInfo* type) : mAt(at), mpType(type) {}

    Game::Job* makeJob() const
    {
        Game::Job* job = new Game::Job(Game::W_WEED_PATCH);
        for (int i = 0; i < kActivitiesPerJob; ++i)
        {
            Game::Activity* activity = new Game::Activity(mpType);
            activity->setTag(i + 1);
            const Ogre::Vector2 spot = mAt + Ogre::Vector2(-2.5f + float(i % 3) * 2.5f, 2.0f + float(i / 3) * 1.5f);
            activity->addSpot(new Game::ActivitySpot(spot, Ogre::Vector2::UNIT_Y));
            job->addActivity(activity);
        }
        return job;
    }
    void onWorkerArrived(Game::Job*, Game::Worker*) override {}
    Game::Job* onJobFinished(Game::Job*) override
    {
        ++finished;
        return makeJob();
    }
    Game::WorkerAssignment* createWorkerAssignment() override { return place->createRegularWorkAssignment(); }

    Game::Workplace* place = nullptr;
    int finished = 0;

private:
    Ogre::Vector2 mAt;
    const Game::ActivityTypeInfo* mpType;
};

void BM_WorkDay(benchmark::State& state)
{
    const int workersPerPlace = static_cast<int>(state.range(0));
    headlessEngine();
    GameEnums::init();
    QOR::seedRandom(7);
    Game::GameDesignData data;
    data.loadDesign(std::string(ORVALEN_DATA_DIR) + "/scripts/game/");
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    {
        OrvalenBench::BenchHost host(scene);
        Game::GameplayHub hub;
        Game::Terrain terrain;
        const std::string user = "bench_work_user";
        std::filesystem::create_directories(user);
        if (!BundledFarmScene::loadFarm(&terrain, scene, std::string(ORVALEN_DATA_DIR) + "/", user + "/"))
        {
            state.SkipWithError("the bundled farm did not load");
            return;
        }
        Game::NavGraph& graph = terrain.getNavGraph();
        Game::RouteManager routes;
        routes.setNavGraph(&graph);
        Game::CharacterManager characters;
        std::vector<std::unique_ptr<Game::CharacterTraits>> traits;
        std::vector<std::unique_ptr<WeedingPlot>> plots;
        std::vector<std::pair<Game::Worker*, Game::Workplace*>> crew;
        {
            Game::WorkManager manager(nullptr, &routes);
            manager.setCharacterManager(&characters);

            // Workplaces beside path nodes spread over the farm.
            std::vector<Game::NavNode*> paths;
            for (Game::NavNode* node : graph.getNodes())
            {
                const Ogre::Vector2& p = node->getPosition();
                const bool inland = p.x > 8.0f && p.x < 88.0f && p.y > 8.0f && p.y < 88.0f;
                if (node->getKind() == Game::NNK_PATH && node->isEnabled() && inland)
                    paths.push_back(node);
            }
            const Game::ActivityTypeInfo* weeding = data.getActivityType("patch_weed");
            for (int i = 0; i < kWorkplaces && !paths.empty(); ++i)
            {
                const Ogre::Vector2 at =
                    paths[(paths.size() * size_t(i)) / kWorkplaces]->getPosition() + Ogre::Vector2(0, 1);
                plots.emplace_back(new WeedingPlot(at, weeding));
                Game::Workplace* wp = manager.createWorkplace(Game::Workplace::WT_BUSHES, nullptr);
                wp->setListener(plots.back().get());
                plots.back()->place = wp;
                wp->placeJobIcon(Ogre::Vector3(at.x, terrain.getHeight(at) + 2.0f, at.y), Ogre::Quaternion::IDENTITY);
                Game::NavNode* node = new Game::NavNode(at, Game::NNK_ENTRANCE);
                graph.connectNode(node, Game::NNK_PATH | Game::NNK_ROAD, 3.0f);
                wp->addEntry(new Game::Entry(node, 1.0f, Ogre::Vector2::ZERO));
                wp->setJob(plots.back()->makeJob());
                for (int k = 0; k < workersPerPlace; ++k)
                {
                    traits.emplace_back(new Game::CharacterTraits);
                    Game::CharacterTraits& t = *traits.back();
                    t.setName("Hand" + std::to_string(traits.size()));
                    t.setRole(Game::CR_LABOURER);
                    t.setMale(true);
                    t.setAgeGroup(Game::A_ADULT);
                    t.setBody("mlaborer1");
                    t.setHead("mhead1");
                    t.setHair("hair2");
                    t.setHairColour("color3");
                    t.setHat("hat3");
                    t.setBaseAttributes(5, 5, 8);
                    t.updateAttributes();
                    Game::Worker* worker = manager.createWorker(&t);
                    const Ogre::Vector2 start =
                        i % 2 ? BundledFarmScene::kWestEntrance : BundledFarmScene::kEastEntrance;
                    worker->getCharacter()->setPosition(Ogre::Vector3(start.x, terrain.getHeight(start), start.y));
                    crew.emplace_back(worker, wp);
                }
            }

            const int steps = static_cast<int>(kDaySeconds / kStepSeconds);
            // The game's log: its file in the user folder and its mask. Its
            // console copy goes nowhere, as for a game started from the desktop.
            const std::string logPath = user + "/Run.log";
            const std::uint32_t savedMask = QOR::gLogMask;
            QOR::gLogMask = QOR::LL_SYSTEM | QOR::LL_WARNING | QOR::LL_REPORT;
            std::ofstream nowhere;
            std::streambuf* console = std::cout.rdbuf(nowhere.rdbuf());
            std::unique_ptr<QOR::Log> log(new QOR::Log(logPath.c_str()));
            for (auto _ : state)
            {
                const auto begin = std::chrono::steady_clock::now();
                for (int step = 0; step < steps; ++step)
                {
                    // Free workers (those whose work ended, or who gave up) go back to their plot.
                    if (step % 25 == 0)
                    {
                        for (auto& member : crew)
                        {
                            if (member.first->isFree() && !member.first->getCurrentWorkplace() &&
                                !member.second->isFull())
                            {
                                // As the player sends him: queued, and the idling ends.
                                member.first->pushAssignment(member.second->createWorkerAssignment());
                                member.first->cancelAssignment(true);
                            }
                        }
                    }
                    if (std::getenv("WORKBENCH_TRACE") && step % 1000 == 0)
                    {
                        int working = 0, free = 0, onPlace = 0, done = 0;
                        for (auto& member : crew)
                        {
                            working += member.first->isWorking(false) ? 1 : 0;
                            free += member.first->isFree() ? 1 : 0;
                            onPlace += member.first->getStateKind() == Game::WS_ACTIVITY ? 1 : 0;
                        }
                        for (const auto& plot : plots)
                            done += plot->finished;
                        std::fprintf(stderr, "t=%d working=%d free=%d activity=%d done=%d\n", step / 25, working, free,
                                     onPlace, done);
                    }
                    manager.step();
                    characters.update(kStepSeconds);
                    hub.updateAnimables(kStepSeconds);
                    manager.update(kStepSeconds);
                }
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                state.SetIterationTime(seconds);
                state.counters["simulated_s"] = kDaySeconds;
                state.counters["sim_per_real"] = kDaySeconds / seconds;
            }
            log.reset();
            std::cout.rdbuf(console);
            std::cout.clear(); // the writes that went nowhere marked the stream bad
            QOR::gLogMask = savedMask;
            std::ifstream written(logPath);
            int lines = 0;
            for (std::string line; std::getline(written, line);)
                ++lines;
            state.counters["log_lines"] = lines;
            int jobs = 0;
            for (const auto& plot : plots)
                jobs += plot->finished;
            state.counters["workers"] = static_cast<double>(manager.getWorkers().size());
            state.counters["jobs_done"] = jobs;
        }
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

BENCHMARK(BM_WorkDay)->Arg(3)->Arg(30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace WorkBench
