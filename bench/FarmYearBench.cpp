// One year of a whole farm on the headless engine (nothing drawn): the full
// farm of bench/FullFarm.h, the bundled scenario built by the farm builder
// and started up, every free tile of every field set planned (corrals,
// coops, fields and patches in turn, built at once), the family joined by
// servants up to 60 workers, and 50 animals bought into the corrals and
// coops. The year runs at the farm's fixed step of 0.04 s, each step
// followed by one frame of the same length (the house, animals, figures,
// workers and the sky), spring to the end of summer with the season change
// and the year end between; free workers are sent to the posted work as the
// player would, and the family and servants are fed at the night from the
// salvers' tally. The executor of the run ends each fade at once and closes
// the end-of-year window.
//
// Reference, in the same process: the same year of the farm as the scenario
// starts it (its family, its contents, no animals). Reports the simulated
// seconds per real second of both, and per second of the thread's processor
// time (steadier on a busy machine), and the process's peak memory; refuses
// a run in which either side did not run the whole year (both seasons to
// their end, the year valued and graded) or the full farm lacks its workers,
// animals or planned tiles.

#include "bench/FullFarm.h"
#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/play/ScenarioState.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "game/work/WorkManager.h"
#include "gui/TextUtils.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace
{

/// Free workers are sent to the posted work this often, in steps.
const int kSendEverySteps = 25;

/// What one side of the benchmark did.
struct YearRun
{
    double seconds = 0.0;      ///< real time of the year
    double cpuSeconds = 0.0;   ///< the thread's processor time of the year, which other work on the machine disturbs less
    double simulated = 0.0;    ///< scenario seconds stepped
    int steps = 0;
    int seasonsEnded = 0;
    int yearsClosed = 0;
    OrvalenBench::FullFarmCounts farm; ///< workers, animals and planned tiles
    int jobsSent = 0;
    bool graded = false;
    bool failed = false;
};

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/** Builds the scenario's farm, fills it when asked, and runs one year;
    the farm and the scene go again afterwards. */
YearRun runYear(Ogre::SceneManager* scene, const Game::Language& language, const std::string& user, bool full)
{
    YearRun run;
    OrvalenBench::QuietInterface ui;
    Game::FarmBuildSettings settings;
    settings.sceneManager = scene;
    settings.dataPath = std::string(ORVALEN_DATA_DIR) + "/";
    settings.userPath = user + "/";
    settings.language = &language;
    Game::FarmBuilder builder(&ui, settings);
    std::unique_ptr<Game::Farm> farm = builder.build(OrvalenBench::kFullFarmScenario);
    Game::ScenarioState& state = *farm->getState();
    {
        OrvalenBench::BenchExecutor executor(*farm);
        run.farm = OrvalenBench::startFarm(*farm, builder, &ui, full);

        Game::WorkManager& work = *farm->getWorkManager();
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadSeconds();
        // Spring, the season change, summer and the year end.
        const int kMaxSteps = 2 * static_cast<int>(Game::ScenarioState::kSeasonEndClock / Game::Farm::kStepSeconds) + 100;
        for (int step = 0; step < kMaxSteps && !executor.endOfYearOpen && !executor.failed; ++step)
        {
            if (step % kSendEverySteps == 0)
                run.jobsSent += OrvalenBench::sendFreeWorkers(work);
            farm->step();
            farm->update(Game::Farm::kStepSeconds);
            Game::GameplayHub::single().updateAnimables(Game::Farm::kStepSeconds);
            ++run.steps;
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        run.cpuSeconds = threadSeconds() - cpuBegin;
        run.simulated = run.steps * Game::Farm::kStepSeconds;
        run.seasonsEnded = executor.seasonsEnded;
        run.yearsClosed = executor.yearsClosed;
        run.failed = executor.failed;
        run.graded = state.getFarmValues().size() == 1 && state.getThisYear().growthGrade >= 0 &&
                     state.getThisYear().harvestGrade >= 0 && state.getThisYear().happinessGrade >= 0;
    }
    farm.reset();
    return run;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FarmYear(benchmark::State& state)
{
    Game::GameDesignData data;
    Game::Language language;
    OrvalenBench::farmEngineWithDesign(data, language);
    const std::string user = "bench_year_user";
    std::filesystem::create_directories(user);

    std::ofstream nowhere;
    std::streambuf* console = std::cout.rdbuf(nowhere.rdbuf());
    const std::uint32_t savedMask = QOR::gLogMask;
    QOR::gLogMask = QOR::LL_SYSTEM | QOR::LL_WARNING;
    YearRun reference;
    YearRun full;
    for (auto _ : state)
    {
        for (bool isFull : {false, true})
        {
            QOR::seedRandom(35);
            Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
            {
                OrvalenBench::BenchHost host(scene);
                Game::GameplayHub hub;
                Game::EffectManager effects;
                effects.loadTemplates(OrvalenBench::quietFarmEffects(user));
                Game::OcclusionManager occlusion;
                (isFull ? full : reference) = runYear(scene, language, user, isFull);
            }
            Ogre::Root::getSingleton().destroySceneManager(scene);
        }
        state.SetIterationTime(full.seconds);
    }
    QOR::gLogMask = savedMask;
    std::cout.rdbuf(console);
    std::cout.clear();
    TextUtils::setLanguage(nullptr);

    state.counters["sim_per_real"] = full.simulated / full.seconds;
    state.counters["reference_sim_per_real"] = reference.simulated / reference.seconds;
    state.counters["sim_per_cpu"] = full.simulated / full.cpuSeconds;
    state.counters["reference_sim_per_cpu"] = reference.simulated / reference.cpuSeconds;
    state.counters["peak_mb"] = peakMegabytes();
    state.counters["simulated_s"] = full.simulated;
    state.counters["workers"] = full.farm.workers;
    state.counters["animals"] = full.farm.animals;
    state.counters["tiles"] = full.farm.tiles;
    state.counters["tiles_planned"] = full.farm.plannedTiles;
    state.counters["jobs_sent"] = full.jobsSent;
    state.counters["reference_workers"] = reference.farm.workers;
    state.counters["reference_jobs_sent"] = reference.jobsSent;
    for (const YearRun* run : {&reference, &full})
    {
        if (run->failed || run->seasonsEnded != 2 || run->yearsClosed != 1 || !run->graded)
        {
            const std::string short_ = std::string(run == &full ? "the full farm" : "the reference") +
                                       " did not run its whole year to a graded year end: " +
                                       std::to_string(run->seasonsEnded) + " seasons, " +
                                       std::to_string(run->yearsClosed) + " years closed" +
                                       (run->failed ? ", failed" : "");
            state.SkipWithError(short_.c_str());
        }
    }
    // Nobody is sent to bed, so both days run to their hard end: the same steps.
    if (full.steps != reference.steps)
        state.SkipWithError("the sides ran different years");
    if (!full.farm.isFull())
    {
        const std::string lacks = "the full farm lacks workers, animals or planned tiles: " + full.farm.describe();
        state.SkipWithError(lacks.c_str());
    }
}

} // namespace

BENCHMARK(BM_FarmYear)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
