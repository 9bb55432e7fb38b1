#pragma once

// The full farm of the farm benchmarks: the story scenario on the largest
// bundled farm, built by the farm builder and started up, every free tile of
// every field set planned (corrals, coops, fields and patches in turn, or
// fields first, built at once), the family joined by servants up to
// kFullFarmWorkers workers, and kFullFarmAnimals animals bought into the
// corrals and coops. The executor of a benchmark run lines the workers up by
// the house at each season start as the game's own does, feeds everyone at
// the night, ends each fade at once and closes the end-of-year window as soon
// as it opens. Free workers are sent only to work they can reach from the
// house.

#include "bench/FarmBenchEngine.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Corral.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/building/Building.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/content/Area.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/design/GameDesignData.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/play/ScenarioExecutor.h"
#include "game/play/ScenarioExecutorImpl.h"
#include "game/play/ScenarioState.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "qor/QorLog.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OrvalenBench
{

/// The story scenario on the largest bundled farm (the most tiles).
const char* const kFullFarmScenario = "greenvale_3";
const int kFullFarmWorkers = 60;
const int kFullFarmAnimals = 50;
/// The night's timed event of a benchmark year, which feeds everyone.
const int kBenchNightEvent = 5;

/** The executor of a benchmark farm: a worker for every character, the
    season's line-up by the house (the game's own), the night event that
    feeds everyone, the season's clean-up; fades end at once and the
    end-of-year window is closed as soon as it opens. */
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
    BenchExecutor(const BenchExecutor&) = delete;
    BenchExecutor& operator=(const BenchExecutor&) = delete;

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
        if (event->type != kBenchNightEvent)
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
    // The benchmarks' farms are never saved at a year's end.
    bool isYearEndSaveRunning() const override { return false; }
    bool hasYearEndSaveFailed() const override { return false; }
    void retryYearEndSave() override {}
    bool isYearEndSaveSwitchedOff() const override { return true; }

    void onSeasonStarted(const Game::SeasonInfo&) override
    {
        ++seasonsStarted;
        Game::ScenarioExecutorImpl::lineUpWorkers(mFarm);
        mState.getTimedEvents().emplace_back(
            new Game::ScenarioEvent{"", Game::ScenarioState::kNightClock, kBenchNightEvent, false});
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

/// What the full farm holds once it is filled.
struct FullFarmCounts
{
    int workers = 0;
    int animals = 0;
    int plannedTiles = 0;
    int tiles = 0;
    int wantedWorkers = kFullFarmWorkers; ///< how many the farm was to have
    int wantedAnimals = kFullFarmAnimals;

    /// Whether the farm has all its workers and animals and every tile planned.
    bool isFull() const { return workers == wantedWorkers && animals == wantedAnimals && plannedTiles == tiles; }
    std::string describe() const
    {
        return std::to_string(workers) + " workers, " + std::to_string(animals) + " animals, " +
               std::to_string(plannedTiles) + " of " + std::to_string(tiles) + " tiles planned";
    }
};

/// The order in which the kinds of content take a field set's free tiles.
enum class PlanOrder
{
    AnimalsFirst, ///< a corral, a coop, a field, a patch: a row of four ends on the field, which takes a patch
    FieldsFirst   ///< a field, a corral, a coop, a patch: every field set has fields to plough, sow and harvest
};

/** Every field set planned: the wild land of the locked areas cleared and
    the areas opened, then every free tile planned in the order's turn, a
    corral or a field two tiles along x where they are free, a coop or a
    patch one;
    the roads between the plans are opened as the plan tool leaves them.
    Counts the field sets' tiles and those planned. */
inline void planEveryFieldSet(Game::Farm& farm, FullFarmCounts& counts, PlanOrder order = PlanOrder::AnimalsFirst)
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
    const Game::TileContentType animalsFirst[] = {Game::TC_CORRAL, Game::TC_COOP, Game::TC_FIELD, Game::TC_PATCH};
    const Game::TileContentType fieldsFirst[] = {Game::TC_FIELD, Game::TC_CORRAL, Game::TC_COOP, Game::TC_PATCH};
    const Game::TileContentType* kinds = order == PlanOrder::FieldsFirst ? fieldsFirst : animalsFirst;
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
                        properties->setItem(data.getContentType(type == Game::TC_FIELD ? "wheat" : "carrot"));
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
            ++counts.tiles;
            counts.plannedTiles += tile->getPlan() ? 1 : 0;
        }
}

/// Animals bought into the corrals and coops in turn, up to the count.
inline int buyAnimals(Game::Farm& farm, Game::PickableRegistry* picking, int count)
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
inline void hireServants(Game::ScenarioState& state, int workers)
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

/** Which workplaces a worker can walk to from the house: one with entries
    that all lie beyond the farm's open roads (a patch behind a corral whose
    fence closes its field set's only way in) is left alone, as a player
    leaves work nobody can reach. A workplace without entries (an animal's)
    is walked to another way. Roads open and close as contents are built,
    so the answers hold for one round of sending. */
class ReachableWorkplaces
{
public:
    explicit ReachableWorkplaces(Game::Farm& farm) : mFarm(farm) {}

    /// Forgets the answers of the last round.
    void newRound() { mKnown.clear(); }

    bool canReach(Game::Workplace* place)
    {
        auto known = mKnown.find(place);
        if (known != mKnown.end())
            return known->second;
        bool reached = place->getEntries().empty();
        Game::RouteManager& routes = *mFarm.getWorkManager()->getRouteManager();
        const Ogre::Vector3 house = mFarm.getBuilding()->getLineupNode()->_getDerivedPosition();
        for (Game::Entry* entry : place->getEntries())
        {
            std::unique_ptr<Game::Route> route(
                routes.findRoute(Ogre::Vector2(house.x, house.z), entry->getPosition(), false));
            if (route && !route->getPoints().empty())
            {
                reached = true;
                break;
            }
        }
        if (!reached)
            mUnreachable.insert(place);
        mKnown.emplace(place, reached);
        return reached;
    }

    /** Whether a worker standing at the point can walk to the workplace: a
        route from there to one of its entries. The route search remembers
        a goal it found out of reach from a start until the roads change. */
    bool canReachFrom(const Ogre::Vector2& from, Game::Workplace* place)
    {
        Game::RouteManager& routes = *mFarm.getWorkManager()->getRouteManager();
        for (Game::Entry* entry : place->getEntries())
        {
            std::unique_ptr<Game::Route> route(routes.findRoute(from, entry->getPosition(), false));
            if (route && !route->getPoints().empty())
                return true;
        }
        return place->getEntries().empty();
    }

    /// Workplaces found with work that nobody could reach at some round.
    int countUnreachable() const { return static_cast<int>(mUnreachable.size()); }

private:
    Game::Farm& mFarm;
    std::map<const Game::Workplace*, bool> mKnown;
    std::set<const Game::Workplace*> mUnreachable;
};

/** What the workers of a benchmark farm did: the jobs they finished, the
    share of the workers' time spent at work, and their walks that found no
    route, counted from the log the tally keeps for the run in its own file
    (the benchmarks have no other). */
class WorkTally : public Game::GameplayListener
{
public:
    explicit WorkTally(const std::string& logPath) : mLogPath(logPath), mpLog(new QOR::Log(logPath.c_str()))
    {
        Game::GameplayHub::single().addGameplayListener(this);
    }
    ~WorkTally() { Game::GameplayHub::single().removeGameplayListener(this); }
    WorkTally(const WorkTally&) = delete;
    WorkTally& operator=(const WorkTally&) = delete;

    void onJobFinished(Game::Job*, int, const Ogre::Vector2&) override { ++jobsFinished; }

    /** Who of the grown-up workers has work now, who is at it and who walks;
        the shares count the looks. seasonPart is how far the season has
        gone, 0 to 1, so that the share at work is known by quarter too. */
    void sample(const Game::WorkManager& work, float seasonPart = 0.0f)
    {
        const int quarter = std::min(kQuarters - 1, std::max(0, static_cast<int>(seasonPart * kQuarters)));
        for (const Game::Worker* worker : work.getWorkers())
        {
            if (worker->getTraits()->getAgeGroup() <= Game::A_CHILD)
                continue;
            ++mWorkerSteps;
            ++mQuarterSteps[quarter];
            mWorkingSteps += worker->isWorking(false) ? 1 : 0;
            const bool atWork = isAtWork(*worker);
            mAtWorkSteps += atWork ? 1 : 0;
            mQuarterAtWorkSteps[quarter] += atWork ? 1 : 0;
            const int state = worker->getStateKind();
            mWalkingSteps += state == Game::WS_WALK_NAV || state == Game::WS_WALK_CP ? 1 : 0;
        }
    }
    /// The share of the grown-ups' time spent walking, to work or anywhere else, 0 to 1.
    double walkingShare() const { return share(mWalkingSteps); }
    /// The share of the grown-ups' time at the work itself in the quarter of the seasons, 0 to 1.
    double quarterAtWorkShare(int quarter) const
    {
        return mQuarterSteps[quarter] ? static_cast<double>(mQuarterAtWorkSteps[quarter]) / mQuarterSteps[quarter]
                                      : 0.0;
    }
    static const int kQuarters = 4;
    /// The share of the grown-ups' time spent with work (walking to it and waiting at it too), 0 to 1.
    double workingShare() const { return share(mWorkingSteps); }
    /// The share of the grown-ups' time spent at the work itself, neither walking nor waiting, 0 to 1.
    double atWorkShare() const { return share(mAtWorkSteps); }

    /// Closes the log and counts the walks in it that found no route: a worker's way to his work ("can't find
    /// route") or to an animal inside its corral ("Can't find route in corral").
    int countRouteFailures() { return countLines("an't find route"); }
    /// Closes the log and counts the warnings in it.
    int countWarnings() { return countLines("[warning]"); }

    int jobsFinished = 0;

private:
    /// Whether the worker works with his hands now: at an activity or an animal, not walking, waiting or idling.
    static bool isAtWork(const Game::Worker& worker)
    {
        if (!worker.isWorking(true))
            return false;
        switch (worker.getStateKind())
        {
        case Game::WS_ACTIVITY:
        case Game::WS_IN_TRANSITION:
        case Game::WS_OUT_TRANSITION:
        case Game::WS_SIMPLE_ANIM:
            return true;
        default:
            return false;
        }
    }

    double share(long long steps) const { return mWorkerSteps ? static_cast<double>(steps) / mWorkerSteps : 0.0; }

    int countLines(const char* text)
    {
        mpLog.reset();
        std::ifstream log(mLogPath);
        int count = 0;
        for (std::string line; std::getline(log, line);)
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
    long long mWorkerSteps = 0;
    long long mWorkingSteps = 0;
    long long mAtWorkSteps = 0;
    long long mWalkingSteps = 0;
    long long mQuarterSteps[kQuarters] = {};
    long long mQuarterAtWorkSteps[kQuarters] = {};
};

/** Sends every free worker to the nearest work he may do and can reach, as
    the player does: a workplace whose job has room, or a corral animal that
    wants tending and nobody holds, the worker dropped on the animal as the
    manager tool drops him. The kitchen's and the props' work is the
    house's own. The closest pairs of a worker and work go first, and the
    room a job has counts the workers sent there in the same round. */
inline int sendFreeWorkers(Game::Farm& farm, ReachableWorkplaces& reach)
{
    Game::WorkManager& work = *farm.getWorkManager();
    reach.newRound();
    struct Candidate
    {
        Ogre::Vector2 position; ///< where the worker walks to
        Game::Workplace* place; ///< whose job he takes, or the corral of the animal
        Game::Animal* animal;   ///< the animal he tends, or null
    };
    std::vector<Candidate> candidates;
    for (Game::Workplace* place : work.getWorkplaces())
    {
        // An animal's own care is reached through its corral, below.
        const int type = place->getType();
        if (type == Game::Workplace::WT_KITCHEN || type == Game::Workplace::WT_PROP ||
            type == Game::Workplace::WT_ANIMAL_WORK || !place->getJob() || place->isFull())
            continue;
        const Game::Entry* entry = place->getEntries().empty() ? nullptr : place->getEntries().front();
        candidates.push_back({entry ? entry->getPosition() : place->getJobIconPosition(), place, nullptr});
    }
    for (const auto& yard : farm.getAnimalManager()->getYardManager()->getYards())
    {
        Game::Corral* corral = dynamic_cast<Game::Corral*>(yard->getHome());
        Game::Workplace* corralPlace = corral && corral->getPlan() ? corral->getPlan()->getWorkplace() : nullptr;
        if (!corralPlace)
            continue;
        std::vector<Game::Animal*> herd;
        yard->collectAnimals(herd, false);
        for (Game::Animal* animal : herd)
        {
            const Game::AnimalWork* care = animal->getAnimalWork();
            if (care && care->getWorkplace() && care->getWorkplace()->getJob() && care->hasJob() &&
                !care->isInProgress())
                candidates.push_back({animal->getPosition(), corralPlace, animal});
        }
    }

    // A worker sent joins his workplace, and takes his animal, only when his
    // assignment starts at the next step: the round counts whom it sent
    // where, as the player sees the job icon's count rise with each worker
    // he drops, so that it does not send everybody to the nearest job.
    std::map<const Game::Workplace*, int> sentTo;
    std::set<const Game::Animal*> animalsTaken;
    auto isFull = [&sentTo](const Game::Workplace* place) {
        const auto it = sentTo.find(place);
        const int sentThere = it == sentTo.end() ? 0 : it->second;
        return place->isFull() ||
               static_cast<int>(place->getWorkers().size()) + sentThere >= place->getJob()->getMaxWorkers();
    };
    int sent = 0;
    // Tries the candidate for the worker: sends him when the work has room,
    // he may do it and a way leads there.
    auto trySend = [&](Game::Worker* worker, const Candidate& candidate) {
        Game::Job* job =
            candidate.animal ? candidate.animal->getAnimalWork()->getWorkplace()->getJob() : candidate.place->getJob();
        std::string reason;
        if (!job ||
            (candidate.animal ? candidate.animal->isLocked() || animalsTaken.count(candidate.animal) > 0
                              : isFull(candidate.place)) ||
            !work.canWorkerDoJob(worker, job, reason) || !reach.canReach(candidate.place) ||
            !reach.canReachFrom(worker->getPosition2D(), candidate.place))
            return false;
        if (candidate.animal)
        {
            worker->pushAssignment(new Game::GoAnimalWorkAssignment(candidate.place, candidate.animal));
            worker->cancelAssignment(false);
            animalsTaken.insert(candidate.animal);
            ++sent;
            return true;
        }
        if (Game::WorkerAssignment* assignment = candidate.place->createWorkerAssignment())
        {
            worker->pushAssignment(assignment);
            worker->cancelAssignment(true);
            ++sentTo[candidate.place];
            ++sent;
            return true;
        }
        return false;
    };
    std::vector<Game::Worker*> freeWorkers;
    for (Game::Worker* worker : work.getWorkers())
        if (worker->isFree() && worker->getQueuedAssignments().empty())
            freeWorkers.push_back(worker);
    // The player matches the nearest pairs of a free worker and work first,
    // so that a worker does not walk across the farm to the work another
    // stands beside: each worker's nearest few candidates, the closest
    // pairs of all first; whom that leaves takes the nearest work left.
    const std::size_t kNearestTried = 16;
    struct Pairing
    {
        float distance;
        std::size_t worker;
        std::size_t candidate;
    };
    std::vector<Pairing> pairings;
    std::vector<std::pair<float, std::size_t>> byDistance;
    auto sortByDistance = [&](const Game::Worker* worker, std::size_t count) {
        const Ogre::Vector2 from = worker->getPosition2D();
        byDistance.clear();
        for (std::size_t c = 0; c < candidates.size(); ++c)
            byDistance.emplace_back(candidates[c].position.squaredDistance(from), c);
        count = std::min(count, byDistance.size());
        std::partial_sort(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(count),
                          byDistance.end());
        byDistance.resize(count);
    };
    for (std::size_t w = 0; w < freeWorkers.size(); ++w)
    {
        sortByDistance(freeWorkers[w], kNearestTried);
        for (const auto& near : byDistance)
            pairings.push_back({near.first, w, near.second});
    }
    std::sort(pairings.begin(), pairings.end(), [](const Pairing& a, const Pairing& b) {
        return a.distance != b.distance ? a.distance < b.distance
               : a.worker != b.worker   ? a.worker < b.worker
                                        : a.candidate < b.candidate;
    });
    std::vector<bool> isSent(freeWorkers.size(), false);
    for (const Pairing& pairing : pairings)
        if (!isSent[pairing.worker] && trySend(freeWorkers[pairing.worker], candidates[pairing.candidate]))
            isSent[pairing.worker] = true;
    for (std::size_t w = 0; w < freeWorkers.size(); ++w)
    {
        if (isSent[w])
            continue;
        sortByDistance(freeWorkers[w], candidates.size());
        for (const auto& near : byDistance)
            if (trySend(freeWorkers[w], candidates[near.second]))
                break;
    }
    return sent;
}

/** Chooses a crop for every field and patch that asks for one, as the
    player does in the catalog in spring (wheat on the fields, carrots on
    the patches): the content posts its sowing or planting then, which its
    harvest and ploughing follow in summer. Returns the choices made. */
inline int chooseCrops(Game::Farm& farm)
{
    Game::GameDesignData& data = Game::GameDesignData::single();
    int chosen = 0;
    for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
    {
        const Game::TileContentType type = plan->getType();
        Game::TileContent* content = plan->getContent();
        if ((type != Game::TC_FIELD && type != Game::TC_PATCH) || !content || !content->needsPropertiesChoice() ||
            !content->canChangeProperties())
            continue;
        Game::TileContentProperties* choice = new Game::TileContentProperties;
        choice->setItem(data.getContentType(type == Game::TC_FIELD ? "wheat" : "carrot"));
        content->setProperties(choice);
        ++chosen;
    }
    return chosen;
}

/** Starts the scenario's farm up, fills it when asked (every field set
    planned, the animals bought, servants hired) and starts the session; the
    executor must be attached. The farmer never runs short of money, so a
    year is closed and not failed for debt. */
inline FullFarmCounts startFarm(Game::Farm& farm, Game::FarmBuilder& builder, Game::PickableRegistry* picking,
                                bool full, int workers = kFullFarmWorkers, int animals = kFullFarmAnimals,
                                PlanOrder order = PlanOrder::AnimalsFirst)
{
    FullFarmCounts counts;
    counts.wantedWorkers = workers;
    counts.wantedAnimals = animals;
    Game::ScenarioState& state = *farm.getState();
    builder.startUp();
    if (full)
    {
        planEveryFieldSet(farm, counts, order);
        counts.animals = buyAnimals(farm, picking, animals);
    }
    state.setCash(1000000);
    state.introduceCharacters();
    if (full)
        hireServants(state, workers);
    counts.workers = static_cast<int>(farm.getWorkManager()->getWorkers().size());
    state.startSession();
    return counts;
}

/// A scene with the presentation services a farm needs; the farm on it must go first.
class FarmStage
{
public:
    explicit FarmStage(const std::string& user) : mScene(Ogre::Root::getSingleton().createSceneManager())
    {
        mpHost.reset(new BenchHost(mScene));
        mpHub.reset(new Game::GameplayHub);
        mpEffects.reset(new Game::EffectManager);
        mpEffects->loadTemplates(quietFarmEffects(user));
        mpOcclusion.reset(new Game::OcclusionManager);
    }
    ~FarmStage()
    {
        mpOcclusion.reset();
        mpEffects.reset();
        mpHub.reset();
        mpHost.reset();
        Ogre::Root::getSingleton().destroySceneManager(mScene);
    }
    FarmStage(const FarmStage&) = delete;
    FarmStage& operator=(const FarmStage&) = delete;

    Ogre::SceneManager* getScene() const { return mScene; }
    BenchHost& getHost() const { return *mpHost; }

private:
    Ogre::SceneManager* mScene;
    std::unique_ptr<BenchHost> mpHost;
    std::unique_ptr<Game::GameplayHub> mpHub;
    std::unique_ptr<Game::EffectManager> mpEffects;
    std::unique_ptr<Game::OcclusionManager> mpOcclusion;
};

} // namespace OrvalenBench
