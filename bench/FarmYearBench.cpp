// One year of a whole farm on the headless engine (nothing drawn): the
// working estate of bench/WorkingEstate.h, a farm the build's asset generator
// lays out when the benchmark runs with field sets in proportion to the
// workers (kFieldSetsPer60Workers), built by the farm builder and filled as
// the full farm of bench/FullFarm.h is: every free tile of every field set
// planned (fields, corrals, coops and patches in turn, built at once), the
// family joined by servants up to the workers asked for, and the animals
// asked for bought into the corrals and coops. The crops of the fields and
// patches are chosen in spring as the player chooses them, so that the
// fields are sown, tended, harvested and ploughed in the year. The year runs at the farm's
// fixed step of 0.04 s, each step followed by one frame of the same length
// (the house, animals, figures, workers and the sky), spring to the end of
// summer with the season change and the year end between; free workers are
// sent to the posted work as the player would, and the family and servants
// are fed at the night from the salvers' tally. The executor of the run
// lines the workers up by the house at each season start as the game's
// does, ends each fade at once and closes the end-of-year window.
//
// Reference, in the same process: the same year of the bundled story on the
// largest bundled farm as the scenario starts it (its family, its contents,
// no animals). Reports the simulated
// seconds per real second of both, and per second of the thread's processor
// time (steadier on a busy machine), counting the farm's own work only (not
// the benchmark's player sending the workers), the processor time per worker
// and simulated second, the process's peak memory, the machine's load, the jobs the
// workers finished and the share of their time they spent at work; refuses
// a run in which either side did not run the whole year (both seasons to
// their end, the year valued and graded), the full farm lacks its workers,
// animals or planned tiles, a walk found no route, or the full farm's
// workers did too little work. The arguments are the full farm's workers
// and animals, so that the runs draw a curve.
//
// BM_FarmYearAddedWorker tells what a worker added between the two largest
// of three counts of workers costs against one added between the two
// smallest (the averages per worker hide it: the smaller farms' costs are
// much of them fixed). Its rounds (ORVALEN_ROUNDS, 5 unless told otherwise)
// each run the three full farms' years one after another, and it reports the
// median of the rounds' ratios: a ratio of single runs, each at another
// moment of a busy machine, came out anywhere from 0.97 to 2.74.
//
// The report lines go to standard error, so that the benchmark library's
// output stays as asked (--benchmark_format=json).

#include "bench/FullFarm.h"
#include "bench/WorkingEstate.h"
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace FarmYearBench
{

/// The benchmark's player looks at who works this often, in steps, and sends the free workers every few looks.
const int kLookEverySteps = 5;
const int kSendEverySteps = 5 * kLookEverySteps;
/// The least work a full farm's year must see: jobs finished, and the share of the grown-ups' time at work.
const int kLeastJobsFinished = 20;
const double kLeastWorkingShare = 0.2;
/** The least share of the time the full farm's workers spend at the work
    itself, at every count: the estate grows with the workers. */
const double kLeastAtWorkShare = 0.5;
/// The most warnings a year may log: more means the farm or its player does something the game refuses.
const int kMostWarnings = 300;

/** The working estate has this many field sets for every 60 workers, so
    that each worker finds as much work: 60 workers finish as many jobs on
    it as on a larger one, and more land only lengthens the walks. */
const int kFieldSetsPer60Workers = 20;

/// The field sets of the estate that keeps so many workers at work.
int estateFieldSets(int workers)
{
    return std::max(1, (workers * kFieldSetsPer60Workers + 59) / 60);
}

/// What one side of the benchmark did.
struct YearRun
{
    double seconds = 0.0;    ///< real time of the year
    double cpuSeconds = 0.0; ///< the thread's processor time of the year, which other work on the machine disturbs less
    double simulated = 0.0;  ///< scenario seconds stepped
    int steps = 0;
    int seasonsEnded = 0;
    int yearsClosed = 0;
    OrvalenBench::FullFarmCounts farm; ///< workers, animals and planned tiles
    int jobsSent = 0;
    int jobsFinished = 0;
    double workingShare = 0.0; ///< of the grown-up workers' time, walking to the work and waiting at it included
    double atWorkShare = 0.0;  ///< of the grown-up workers' time, at the work itself
    double walkingShare = 0.0; ///< of the grown-up workers' time, walking
    double quarterAtWork[OrvalenBench::WorkTally::kQuarters] = {}; ///< the share at work by quarter of the seasons
    int routeFailures = 0;                                         ///< walks that found no route
    int warnings = 0;                                              ///< warnings the year logged
    int unreachable = 0;                                           ///< workplaces with work nobody could reach
    bool graded = false;
    bool failed = false;
};

/** Builds the scenario's farm, fills it when asked, and runs one year;
    the farm and the scene go again afterwards. */
YearRun runYear(Ogre::SceneManager* scene, const Game::Language& language, const std::string& user, bool full,
                int workers, int animals)
{
    YearRun run;
    OrvalenBench::QuietInterface ui;
    Game::FarmBuildSettings settings = OrvalenBench::buildSettings(scene, language, user);
    std::string scenario = OrvalenBench::kFullFarmScenario;
    if (full)
    {
        const OrvalenBench::Estate estate = OrvalenBench::makeEstate(user, estateFieldSets(workers));
        settings.dataPath = estate.dataPath;
        scenario = estate.scenario;
    }
    Game::FarmBuilder builder(&ui, settings);
    std::unique_ptr<Game::Farm> farm = builder.build(scenario);
    Game::ScenarioState& state = *farm->getState();
    {
        OrvalenBench::BenchExecutor executor(*farm);
        OrvalenBench::WorkTally tally(user + (full ? "/year.log" : "/year_reference.log"));
        run.farm =
            OrvalenBench::startFarm(*farm, builder, &ui, full, workers, animals, OrvalenBench::PlanOrder::FieldsFirst);
        OrvalenBench::ReachableWorkplaces reach(*farm);

        Game::WorkManager& work = *farm->getWorkManager();
        // Only the farm's own work is timed: the benchmark's player, who
        // sends the free workers and looks at who works, is not. His turns
        // come every few steps and are timed alone, to be taken off the
        // whole year's time: clocks read around every step would cost the
        // farm a share of its own.
        std::chrono::steady_clock::duration playerTime{};
        double playerCpu = 0.0;
        const auto yearBegin = std::chrono::steady_clock::now();
        const double yearCpuBegin = OrvalenBench::threadSeconds();
        // Spring, the season change, summer and the year end.
        const int kMaxSteps =
            2 * static_cast<int>(Game::ScenarioState::kSeasonEndClock / Game::Farm::kStepSeconds) + 100;
        for (int step = 0; step < kMaxSteps && !executor.endOfYearOpen && !executor.failed; ++step)
        {
            if (step % kLookEverySteps == 0)
            {
                const auto begin = std::chrono::steady_clock::now();
                const double cpuBegin = OrvalenBench::threadSeconds();
                tally.sample(work, state.getClock() / Game::ScenarioState::kSeasonEndClock);
                if (step % kSendEverySteps == 0)
                {
                    if (full)
                        OrvalenBench::chooseCrops(*farm);
                    run.jobsSent += OrvalenBench::sendFreeWorkers(*farm, reach);
                }
                playerCpu += OrvalenBench::threadSeconds() - cpuBegin;
                playerTime += std::chrono::steady_clock::now() - begin;
            }
            farm->step();
            farm->update(Game::Farm::kStepSeconds);
            Game::GameplayHub::single().updateAnimables(Game::Farm::kStepSeconds);
            ++run.steps;
        }
        const double yearCpu = OrvalenBench::threadSeconds() - yearCpuBegin;
        const auto farmTime = std::chrono::steady_clock::now() - yearBegin - playerTime;
        const double farmCpu = yearCpu - playerCpu;
        run.seconds = std::chrono::duration<double>(farmTime).count();
        run.cpuSeconds = farmCpu;
        run.simulated = run.steps * Game::Farm::kStepSeconds;
        run.seasonsEnded = executor.seasonsEnded;
        run.yearsClosed = executor.yearsClosed;
        run.failed = executor.failed;
        run.jobsFinished = tally.jobsFinished;
        run.workingShare = tally.workingShare();
        run.atWorkShare = tally.atWorkShare();
        run.walkingShare = tally.walkingShare();
        for (int quarter = 0; quarter < OrvalenBench::WorkTally::kQuarters; ++quarter)
            run.quarterAtWork[quarter] = tally.quarterAtWorkShare(quarter);
        run.routeFailures = tally.countRouteFailures();
        run.warnings = tally.countWarnings();
        run.unreachable = reach.countUnreachable();
        run.graded = state.getFarmValues().size() == 1 && state.getThisYear().growthGrade >= 0 &&
                     state.getThisYear().harvestGrade >= 0 && state.getThisYear().happinessGrade >= 0;
    }
    farm.reset();
    return run;
}

/// The machine's load over the last minute, which the figures by the clock depend on.
double machineLoad()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

/// The processor time the farm spent per worker and simulated second, in microseconds.
double microsPerWorkerSecond(const YearRun& run)
{
    return run.farm.workers > 0 && run.simulated > 0.0 ? run.cpuSeconds * 1e6 / run.simulated / run.farm.workers : 0.0;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FarmYear(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    const int animals = static_cast<int>(state.range(1));
    OrvalenBench::QuietFarmEngine engine;
    const Game::Language& language = engine.language();
    const std::string user = "bench_year_user";
    std::filesystem::create_directories(user);
    YearRun reference;
    YearRun full;
    for (auto _ : state)
    {
        for (bool isFull : {false, true})
        {
            QOR::seedRandom(35);
            OrvalenBench::FarmStage stage(user);
            // The headless engine has no render system, so no program places
            // instanced copies: the farm leaves its models as on a renderer
            // without instancing rather than trying each one again.
            stage.getHost().instancingDisabled = true;
            (isFull ? full : reference) = runYear(stage.getScene(), language, user, isFull, workers, animals);
        }
        state.SetIterationTime(full.seconds);
    }

    state.counters["sim_per_real"] = full.simulated / full.seconds;
    state.counters["reference_sim_per_real"] = reference.simulated / reference.seconds;
    state.counters["sim_per_cpu"] = full.simulated / full.cpuSeconds;
    state.counters["reference_sim_per_cpu"] = reference.simulated / reference.cpuSeconds;
    state.counters["us_per_worker_s"] = microsPerWorkerSecond(full);
    state.counters["peak_mb"] = peakMegabytes();
    state.counters["load"] = machineLoad();
    state.counters["simulated_s"] = full.simulated;
    state.counters["workers"] = full.farm.workers;
    state.counters["animals"] = full.farm.animals;
    state.counters["tiles"] = full.farm.tiles;
    state.counters["tiles_planned"] = full.farm.plannedTiles;
    state.counters["jobs_sent"] = full.jobsSent;
    state.counters["jobs_finished"] = full.jobsFinished;
    state.counters["working_share"] = full.workingShare;
    state.counters["at_work_share"] = full.atWorkShare;
    state.counters["walking_share"] = full.walkingShare;
    state.counters["unreachable_workplaces"] = full.unreachable;
    state.counters["warnings"] = full.warnings;
    state.counters["reference_warnings"] = reference.warnings;
    state.counters["reference_jobs_finished"] = reference.jobsFinished;
    state.counters["reference_working_share"] = reference.workingShare;
    state.counters["reference_workers"] = reference.farm.workers;
    state.counters["reference_jobs_sent"] = reference.jobsSent;
    // The figures are printed whatever comes of the checks, so that a refused run shows why.
    std::fprintf(
        stderr,
        "%d workers, %d animals: %.0fx by processor time (reference %.0fx), %.0fx by the clock (reference "
        "%.0fx); %d jobs finished (reference %d); %.2f of the time with work, %.2f at it (reference %.2f, "
        "%.2f); %.1f us per worker and simulated second; %d warnings (reference %d); peak %.0f MB; load %.1f\n",
        full.farm.workers, full.farm.animals, full.simulated / full.cpuSeconds,
        reference.simulated / reference.cpuSeconds, full.simulated / full.seconds,
        reference.simulated / reference.seconds, full.jobsFinished, reference.jobsFinished, full.workingShare,
        full.atWorkShare, reference.workingShare, reference.atWorkShare, microsPerWorkerSecond(full), full.warnings,
        reference.warnings, peakMegabytes(), machineLoad());
    std::fprintf(stderr, "  %.2f of the time walking; at work by quarter of the seasons: %.2f %.2f %.2f %.2f\n",
                 full.walkingShare, full.quarterAtWork[0], full.quarterAtWork[1], full.quarterAtWork[2],
                 full.quarterAtWork[3]);
    for (const YearRun* run : {&reference, &full})
    {
        if (run->failed || run->seasonsEnded != 2 || run->yearsClosed != 1 || !run->graded)
        {
            const std::string short_ =
                std::string(run == &full ? "the full farm" : "the reference") +
                " did not run its whole year to a graded year end: " + std::to_string(run->seasonsEnded) +
                " seasons, " + std::to_string(run->yearsClosed) + " years closed" + (run->failed ? ", failed" : "");
            state.SkipWithError(short_.c_str());
        }
    }
    // Nobody is sent to bed, so both days run to their hard end: the same steps.
    if (full.steps != reference.steps)
        state.SkipWithError("the sides ran different years");
    for (const YearRun* run : {&reference, &full})
        if (run->routeFailures > 0)
        {
            const std::string lost = std::string(run == &full ? "the full farm's" : "the reference's") +
                                     " workers found no route " + std::to_string(run->routeFailures) + " times";
            state.SkipWithError(lost.c_str());
        }
    for (const YearRun* run : {&reference, &full})
        if (run->warnings > kMostWarnings)
        {
            const std::string warned = std::string(run == &full ? "the full farm's" : "the reference's") +
                                       " year logged " + std::to_string(run->warnings) + " warnings";
            state.SkipWithError(warned.c_str());
        }
    if (full.jobsFinished < kLeastJobsFinished || full.workingShare < kLeastWorkingShare)
    {
        const std::string idle = "the full farm's workers did too little: " + std::to_string(full.jobsFinished) +
                                 " jobs finished, " + std::to_string(full.workingShare) + " of their time at work";
        state.SkipWithError(idle.c_str());
    }
    if (full.atWorkShare < kLeastAtWorkShare)
    {
        const std::string idle = "the full farm's " + std::to_string(workers) + " workers spent " +
                                 std::to_string(full.atWorkShare) + " of their time at the work itself";
        state.SkipWithError(idle.c_str());
    }
    if (!full.farm.isFull())
    {
        const std::string lacks = "the full farm lacks workers, animals or planned tiles: " + full.farm.describe();
        state.SkipWithError(lacks.c_str());
    }
}

/// The rounds of BM_FarmYearAddedWorker: ORVALEN_ROUNDS, or 5.
int roundCount()
{
    const char* text = std::getenv("ORVALEN_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 5;
}

/// The median of the figures (at least one).
double median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    const std::size_t half = figures.size() / 2;
    return figures.size() % 2 ? figures[half] : (figures[half - 1] + figures[half]) / 2.0;
}

/** Rounds of the full farm's year at three counts of workers (the first
    three arguments, smallest first) with the animals of the fourth, the
    three years of a round one after another; a round's ratio is the cost
    of a worker added between the two largest counts against one added
    between the two smallest, by processor time per simulated second.
    Reports the median of the rounds' ratios and of either cost; refuses a
    run in which a year did not run whole. */
void BM_FarmYearAddedWorker(benchmark::State& state)
{
    const int asked[3] = {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                          static_cast<int>(state.range(2))};
    const int animals = static_cast<int>(state.range(3));
    const int rounds = roundCount();
    OrvalenBench::QuietFarmEngine engine;
    const Game::Language& language = engine.language();
    const std::string user = "bench_year_user";
    std::filesystem::create_directories(user);
    std::vector<double> ratios;
    std::vector<double> uppers;
    std::vector<double> lowers;
    std::string failure;
    for (auto _ : state)
    {
        double seconds = 0.0;
        for (int round = 0; round < rounds && failure.empty(); ++round)
        {
            double cost[3] = {};
            int workers[3] = {};
            for (int i = 0; i < 3 && failure.empty(); ++i)
            {
                QOR::seedRandom(35);
                OrvalenBench::FarmStage stage(user);
                stage.getHost().instancingDisabled = true; // as in BM_FarmYear
                const YearRun run = runYear(stage.getScene(), language, user, true, asked[i], animals);
                seconds += run.seconds;
                if (run.failed || run.seasonsEnded != 2 || run.yearsClosed != 1 || !run.graded ||
                    run.simulated <= 0.0 || !run.farm.isFull())
                    failure = "the full farm of " + std::to_string(asked[i]) +
                              " workers did not run its whole year to a graded year end: " + run.farm.describe();
                cost[i] = run.simulated > 0.0 ? run.cpuSeconds * 1e6 / run.simulated : 0.0;
                workers[i] = run.farm.workers;
            }
            if (!failure.empty())
                break;
            const double lower = (cost[1] - cost[0]) / (workers[1] - workers[0]);
            const double upper = (cost[2] - cost[1]) / (workers[2] - workers[1]);
            lowers.push_back(lower);
            uppers.push_back(upper);
            ratios.push_back(lower > 0.0 ? upper / lower : 0.0);
            std::fprintf(stderr,
                         "round %d: %.1f, %.1f and %.1f us per worker and simulated second at %d, %d and %d workers; "
                         "a worker added between %d and %d costs %.1f us, one added between %d and %d %.1f us: "
                         "%.2fx; load %.1f\n",
                         round + 1, cost[0] / workers[0], cost[1] / workers[1], cost[2] / workers[2], workers[0],
                         workers[1], workers[2], workers[1], workers[2], upper, workers[0], workers[1], lower,
                         ratios.back(), machineLoad());
        }
        state.SetIterationTime(seconds);
    }
    if (!failure.empty())
    {
        state.SkipWithError(failure.c_str());
        return;
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    state.counters["rounds"] = static_cast<double>(ratios.size());
    state.counters["added_worker_ratio"] = median(ratios);
    state.counters["added_worker_ratio_least"] = sorted.front();
    state.counters["added_worker_ratio_most"] = sorted.back();
    state.counters["us_per_added_worker_s"] = median(uppers);
    state.counters["us_per_added_worker_s_below"] = median(lowers);
    state.counters["load"] = machineLoad();
    std::fprintf(stderr,
                 "median of %zu rounds: a worker added between the two largest counts costs %.1f us per simulated "
                 "second, one added between the two smallest %.1f us; the rounds' ratios' median %.2fx (%.2fx to "
                 "%.2fx)\n",
                 ratios.size(), median(uppers), median(lowers), median(ratios), sorted.front(), sorted.back());
}

BENCHMARK(BM_FarmYear)
    ->ArgNames({"workers", "animals"})
    ->Args({OrvalenBench::kFullFarmWorkers, OrvalenBench::kFullFarmAnimals})
    ->Args({200, OrvalenBench::kFullFarmAnimals})
    ->Args({600, OrvalenBench::kFullFarmAnimals})
    ->Args({OrvalenBench::kFullFarmWorkers, 500})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_FarmYearAddedWorker)
    ->ArgNames({"workers", "", "", "animals"})
    ->Args({OrvalenBench::kFullFarmWorkers, 200, 600, OrvalenBench::kFullFarmAnimals})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace FarmYearBench
