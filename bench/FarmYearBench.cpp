// One year of a whole farm on the headless engine (nothing drawn): the
// bundled scenario built by the farm builder and started up, every free tile
// of every field set planned (corrals, coops, fields and patches in turn,
// built at once), the family joined by servants up to 60 workers, and 50
// animals bought into the corrals and coops. The year runs at the farm's
// fixed step of 0.04 s, each step followed by one frame of the same length
// (the house, animals, figures, workers and the sky), spring to the end of
// summer with the season change and the year end between; free workers are
// sent to the posted work as the player would, and the family and servants
// are fed at the night from the salvers' tally. The executor of the run ends
// each fade at once and closes the end-of-year window.
//
// Reference, in the same process: the same year of the farm as the scenario
// starts it (its family, its contents, no animals). Reports the simulated
// seconds per real second of both, and per second of the thread's processor
// time (steadier on a busy machine), and the process's peak memory; refuses
// a run in which either side did not run the whole year (both seasons to
// their end, the year valued and graded) or the full farm lacks its workers,
// animals or planned tiles.

#include "bench/FarmBenchEngine.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/content/Area.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/GameDesignData.h"
#include "game/entity/CharacterTraits.h"
#include "game/building/GuestManager.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/play/ScenarioExecutor.h"
#include "game/play/ScenarioState.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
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
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The story scenario on the largest bundled farm (the most tiles).
const char* const kScenario = "greenvale_3";
const int kWorkers = 60;
const int kAnimals = 50;
/// Free workers are sent to the posted work this often, in steps.
const int kSendEverySteps = 25;
const int kNightEvent = 5;

/** The executor of a benchmark year: a worker for every character, the
    night event that feeds everyone, the season's clean-up; fades end at
    once and the end-of-year window is closed as soon as it opens. */
class BenchExecutor : public Game::ScenarioExecutor, public Game::ScenarioListener
{
public:
    explicit BenchExecutor(Game::Farm& farm) : mFarm(farm), mState(*farm.getState())
    {
        mState.setExecutor(this);
        mState.addScenarioListener(this);
    }
    ~BenchExecutor() override
    {
        mState.removeScenarioListener(this);
        mState.setExecutor(nullptr);
    }

    void refreshWell() override {}
    void addWorkerFor(Game::CharacterTraits* traits) override { mFarm.getWorkManager()->createWorker(traits); }
    void rebuildPortraits() override {}
    void refreshPortraits() override {}
    void showEndOfYear() override
    {
        ++yearsClosed;
        endOfYearOpen = true;
    }
    void showScenarioFailed() override { failed = true; }
    void showScenarioCompleted() override {}
    void showMoney(int, const Ogre::Vector3&) override {}
    void showPoints(int, const Ogre::Vector3&) override {}
    void playScenarioEvent(Game::ScenarioEvent* event) override
    {
        if (event->type != kNightEvent)
            return;
        Game::GameplayHub& hub = Game::GameplayHub::single();
        for (const auto& traits : mState.getCharacters())
            hub.fireFoodEaten(traits.get(), nullptr, 0);
    }
    void setWellState(int) override {}
    void spawnGuests() override {}
    void hireGuest(Game::Guest*) override {}
    void startSeasonFade() override {}
    void endSeasonFade() override { mState.onFadeOutFinished(); }
    void tallySalverFood() override {}

    void onSeasonStarted(const Game::SeasonInfo&) override
    {
        ++seasonsStarted;
        mState.getTimedEvents().emplace_back(
            new Game::ScenarioEvent{"", Game::ScenarioState::kNightClock, kNightEvent, false});
    }
    void onSeasonEnded(const Game::SeasonInfo&) override
    {
        ++seasonsEnded;
        Game::WorkManager& work = *mFarm.getWorkManager();
        work.resetDay();
        Game::PropManager& props = *mFarm.getPropManager();
        for (const char* type : {"salver", "food_stack"})
        {
            std::list<Game::Prop*> found;
            props.findPropsOfType(type, found);
            for (Game::Prop* prop : found)
                props.deleteProp(prop);
        }
        work.wakeWorkers();
    }

    int seasonsStarted = 0;
    int seasonsEnded = 0;
    int yearsClosed = 0;
    bool endOfYearOpen = false;
    bool failed = false;

private:
    Game::Farm& mFarm;
    Game::ScenarioState& mState;
};

/// What one side of the benchmark did.
struct YearRun
{
    double seconds = 0.0;      ///< real time of the year
    double cpuSeconds = 0.0;   ///< the thread's processor time of the year, which other work on the machine disturbs less
    double simulated = 0.0;    ///< scenario seconds stepped
    int steps = 0;
    int seasonsEnded = 0;
    int yearsClosed = 0;
    int workers = 0;
    int animals = 0;
    int plannedTiles = 0;
    int tiles = 0;
    int jobsSent = 0;
    bool graded = false;
    bool failed = false;
};

/** Every field set planned: the wild land of the locked areas cleared and
    the areas opened, then every free tile planned, two tiles along x for a
    corral where they are free, then a coop, a field of two, a patch, in turn;
    the roads between the plans are opened as the plan tool leaves them. */
void planEveryFieldSet(Game::Farm& farm, YearRun& run)
{
    Game::TileContentManager& contents = *farm.getTileContentManager();
    std::vector<Game::TileContentPlan*> wild;
    for (Game::TileContentPlan* plan : contents.getPlans())
        if (plan->getType() == Game::TC_WILD)
            wild.push_back(plan);
    for (Game::TileContentPlan* plan : wild)
        contents.removePlan(plan);
    for (const auto& area : farm.getAreaManager()->getAreas())
        if (!area->isUnlocked())
            area->setUnlocked(true);
    Game::GameDesignData& data = Game::GameDesignData::single();
    const Game::TileContentType kinds[] = {Game::TC_CORRAL, Game::TC_COOP, Game::TC_FIELD, Game::TC_PATCH};
    const char* items[] = {"cow_brown", "hen_white", "wheat", "carrot"};
    int turn = 0;
    for (Game::FieldSet* set : farm.getTerrain()->getFieldSets())
    {
        for (Game::Tile* tile : set->getTiles())
        {
            if (tile->getPlan())
                continue;
            for (int attempt = 0; attempt < 4; ++attempt, ++turn)
            {
                const Game::TileContentType type = kinds[turn % 4];
                std::vector<Game::Tile*> tiles = {tile};
                Game::Tile* next = tile->getNeighbour(0);
                if ((type == Game::TC_CORRAL || type == Game::TC_FIELD) && next && !next->getPlan() &&
                    next->getFieldSet() == set)
                    tiles.push_back(next);
                try
                {
                    // The homes take their animals when they are bought, the crops their item now.
                    Game::TileContentProperties* properties = nullptr;
                    if (type == Game::TC_FIELD || type == Game::TC_PATCH)
                    {
                        properties = new Game::TileContentProperties;
                        properties->setItem(data.getContentType(items[turn % 4]));
                    }
                    contents.createPlan(tiles, type, properties, true);
                    ++turn;
                    break;
                }
                catch (const std::exception&)
                {
                    // A shape the kind does not allow: the next kind.
                }
            }
        }
    }
    farm.getTerrain()->refreshRoads();
    for (Game::FieldSet* set : farm.getTerrain()->getFieldSets())
        for (const Game::Tile* tile : set->getTiles())
        {
            ++run.tiles;
            run.plannedTiles += tile->getPlan() ? 1 : 0;
        }
}

/// Animals bought into the corrals and coops in turn, up to the count.
int buyAnimals(Game::Farm& farm, Game::PickableRegistry* picking, int count)
{
    Game::AnimalFactory& factory = *farm.getAnimalManager()->getFactory();
    std::vector<Game::TileContentPlan*> homes;
    for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
        if (plan->getType() == Game::TC_CORRAL || plan->getType() == Game::TC_COOP)
            homes.push_back(plan);
    int bought = 0;
    bool room = true;
    while (bought < count && room && !homes.empty())
    {
        room = false;
        for (Game::TileContentPlan* home : homes)
        {
            if (bought == count)
                break;
            const char* item = home->getType() == Game::TC_CORRAL ? "cow_brown" : "hen_white";
            if (factory.createAnimalOfSpecies(picking, home, item))
            {
                ++bought;
                room = true;
            }
        }
    }
    return bought;
}

/// The characters of the full farm beyond the family: servants in working clothes.
void hireServants(Game::ScenarioState& state, int workers)
{
    for (int i = static_cast<int>(state.getCharacters().size()); i < workers; ++i)
    {
        std::unique_ptr<Game::CharacterTraits> t(new Game::CharacterTraits);
        t->setName("Servant" + std::to_string(i));
        t->setRole(Game::CR_SERVANT);
        t->setMale(true);
        t->setAgeGroup(Game::A_ADULT);
        t->setBody("mlaborer1");
        t->setHead("mhead1");
        t->setHair("hair2");
        t->setHairColour("color3");
        t->setHat("hat3");
        t->setClothes("clothes2");
        t->setBaseAttributes(5, 5, 8);
        t->updateAttributes();
        state.addCharacter(std::move(t));
    }
}

/// Sends every free worker to a workplace whose job has room, as the player does.
int sendFreeWorkers(Game::WorkManager& work)
{
    int sent = 0;
    for (Game::Worker* worker : work.getWorkers())
    {
        if (!worker->isFree() || !worker->getQueuedAssignments().empty())
            continue;
        for (Game::Workplace* place : work.getWorkplaces())
        {
            const int type = place->getType();
            if (type == Game::Workplace::WT_KITCHEN || type == Game::Workplace::WT_PROP || !place->getJob() ||
                place->isFull())
                continue;
            std::string reason;
            if (!work.canWorkerDoJob(worker, place->getJob(), reason))
                continue;
            if (Game::WorkerAssignment* assignment = place->createWorkerAssignment())
            {
                worker->pushAssignment(assignment);
                worker->cancelAssignment(true);
                ++sent;
                break;
            }
        }
    }
    return sent;
}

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
    std::unique_ptr<Game::Farm> farm = builder.build(kScenario);
    Game::ScenarioState& state = *farm->getState();
    {
        BenchExecutor executor(*farm);
        builder.startUp();
        if (full)
        {
            planEveryFieldSet(*farm, run);
            run.animals = buyAnimals(*farm, &ui, kAnimals);
        }
        // A farmer who never runs short: the year is closed, not failed for debt.
        state.setCash(1000000);
        state.introduceCharacters();
        if (full)
            hireServants(state, kWorkers);
        run.workers = static_cast<int>(farm->getWorkManager()->getWorkers().size());
        state.startSession();

        Game::WorkManager& work = *farm->getWorkManager();
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadSeconds();
        // Spring, the season change, summer and the year end.
        const int kMaxSteps = 2 * static_cast<int>(Game::ScenarioState::kSeasonEndClock / Game::Farm::kStepSeconds) + 100;
        for (int step = 0; step < kMaxSteps && !executor.endOfYearOpen && !executor.failed; ++step)
        {
            if (step % kSendEverySteps == 0)
                run.jobsSent += sendFreeWorkers(work);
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
    OrvalenBench::farmEngine();
    GameEnums::init();
    Game::GameDesignData data;
    data.loadDesign(std::string(ORVALEN_DATA_DIR) + "/scripts/game/");
    Game::Language language;
    language.load(std::string(ORVALEN_DATA_DIR) + "/scripts/game/language.tmx", "");
    language.setLanguage("EN-UK");
    TextUtils::setLanguage(&language);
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
    state.counters["workers"] = full.workers;
    state.counters["animals"] = full.animals;
    state.counters["tiles"] = full.tiles;
    state.counters["tiles_planned"] = full.plannedTiles;
    state.counters["jobs_sent"] = full.jobsSent;
    state.counters["reference_workers"] = reference.workers;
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
    if (full.workers != kWorkers || full.animals != kAnimals || full.plannedTiles != full.tiles)
    {
        const std::string lacks = "the full farm lacks workers, animals or planned tiles: " +
                                  std::to_string(full.workers) + " workers, " + std::to_string(full.animals) +
                                  " animals, " + std::to_string(full.plannedTiles) + " of " +
                                  std::to_string(full.tiles) + " tiles";
        state.SkipWithError(lacks.c_str());
    }
}

} // namespace

BENCHMARK(BM_FarmYear)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
