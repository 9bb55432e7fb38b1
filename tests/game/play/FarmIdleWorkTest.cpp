// The first story scenario's farm left to its family for a year. The player
// plans one patch near the house at the start, gives every field and patch that asks for it
// its crop and, at every meal time, orders the meal and carries its plates
// to the eating place; he sends nobody anywhere. Whoever
// has idled for the scenario's idle-work delay takes up work by himself:
// the plan is built, the crops are tended and harvested, the meal is cooked
// and eaten, and the locked area's wild land is left alone.
//
// Frames run as the play state runs them at fast-forward speed (three fixed
// steps to a frame), so the run is short under the sanitizers and the same
// on a loaded machine.

#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/content/Area.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/GameDesignData.h"
#include "game/entity/CharacterTraits.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/play/ExecutorFixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace PlayTest
{

namespace
{

/// Fixed steps of one frame: the play state at fast-forward speed.
const int kLeftAloneStepsPerFrame = 3;
/// The play state's idle-work delay for the first scenario, in seconds.
const float kFirstScenarioIdleDelay = 60.0f;

/** Who worked where: every frame the workers standing at their work are
    noted by workplace, and a job that finishes credits those noted there. */
class LeftAloneWorkLog : public Game::GameplayListener
{
public:
    void noteWorkers(const Game::WorkManager& work, float clock)
    {
        for (const Game::Worker* worker : work.getWorkers())
        {
            const Game::WorkerAssignment* current = worker->getCurrentAssignment();
            if (!current || !current->getWorkplace())
                continue;
            const int kind = current->getKind();
            if (kind != Game::AK_REGULAR_WORK && kind != Game::AK_COOKING)
                continue;
            takenUp[worker->getTraits()->getName()].insert(current->getWorkplace()->getType());
            workedAt.insert(current->getWorkplace());
            if (firstWorkClock < 0.0f)
                firstWorkClock = clock;
            if (current->isAtWorkplace())
                working[current->getWorkplace()].insert(worker->getTraits()->getName());
        }
    }
    void onJobFinished(Game::Job* job, int workType, const Ogre::Vector2&) override
    {
        ++jobsDone[workType];
        Game::Workplace* place = job ? job->getWorkplace() : nullptr;
        for (const std::string& name : working[place])
            finishedBy[name].insert(workType);
        working.erase(place);
    }
    void onFoodEaten(Game::CharacterTraits* eater, const Game::FoodTypeInfo*, std::uint8_t) override
    {
        eaten[season].insert(eater->getName());
    }

    int season = 0;
    float firstWorkClock = -1.0f;                              ///< the scenario clock when someone first went to work
    std::set<const Game::Workplace*> workedAt;                 ///< every workplace someone went to work at
    std::map<std::string, std::set<int>> takenUp;              ///< by worker: the kinds of workplace he went to work at
    std::map<Game::Workplace*, std::set<std::string>> working; ///< who stood at work there since its last job ended
    std::map<std::string, std::set<int>> finishedBy; ///< by worker: the work types of the jobs he helped finish
    std::map<int, int> jobsDone;                     ///< by work type
    std::map<int, std::set<std::string>> eaten;      ///< by seasons passed: who ate
};

} // namespace

/** The bundled first scenario with the game's executor, as the play state
    starts it, with the first scenario's idle-work delay. */
class FarmLeftAlone : public ExecutorScene
{
protected:
    void SetUp() override
    {
        ExecutorScene::SetUp();
        Game::GameplayHub::single().addGameplayListener(&work);
    }
    void TearDown() override
    {
        Game::GameplayHub::single().removeGameplayListener(&work);
        ExecutorScene::TearDown();
    }

    Game::Farm& startLeftAlone(const std::string& scenario = "greenvale_1", float idleDelay = kFirstScenarioIdleDelay)
    {
        QOR::seedRandom(35);
        Game::Farm& farm = startFarm(scenario);
        const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
        for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
            worker->getCharacter()->setPosition(door);
        farm.getState()->setIdleWorkDelay(idleDelay);
        farm.getState()->startSession();
        food = Game::GameDesignData::single().getFoodType("porridge");
        return farm;
    }

    /** The player's meal: ordered at meal time, its plates carried to the
        eating place one at a time. */
    void serveMeal(Game::Farm& farm)
    {
        Game::ScenarioState& state = *farm.getState();
        if (mpExecutor->isNight() || state.isTimeFrozen())
            return;
        Game::Kitchen& kitchen = *farm.getKitchen();
        if (state.getDayPhase() == 2 && kitchen.getState() == Game::Kitchen::KS_READY &&
            !kitchen.getWorkplace()->getJob() && !mealOrdered)
        {
            mealOrdered = kitchen.startCooking(food, state.countAvailableAdults());
            EXPECT_TRUE(mealOrdered) << "the meal is ordered at meal time";
        }
        Game::PropManager& props = *farm.getPropManager();
        Game::PropPlace* eating = props.findPropPlace(Game::PPT_EATING);
        Game::Prop* stackProp = props.findProp("food_stack");
        auto* stack = stackProp ? dynamic_cast<Game::PropFoodStack*>(stackProp->getController()) : nullptr;
        if (!stack || stack->getPlates().empty() || eating->getPlacedProp())
            return;
        if (Game::Prop* plate = stack->pop())
        {
            plate->removeFromPlace();
            plate->place(eating);
            stack->restock();
        }
    }

    /** The player's crops: a field or patch that asks for one gets the
        scenario's (wheat, carrots), as the catalog would sow it. */
    static void chooseCrops(Game::Farm& farm)
    {
        for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
        {
            Game::TileContent* content = plan->getContent();
            if (!content || !content->needsPropertiesChoice() ||
                (plan->getType() != Game::TC_FIELD && plan->getType() != Game::TC_PATCH))
                continue;
            Game::TileContentProperties* crop = new Game::TileContentProperties;
            crop->setItemByName(plan->getType() == Game::TC_FIELD ? "wheat" : "carrot");
            content->setProperties(crop);
        }
    }

    /// Whether the player gives the fields and patches their crops.
    bool cropsChosen = true;
    /// Called once a frame before the farm steps: what else the player does.
    std::function<void(Game::Farm&)> playerFrame;

    /// Plays the running season to its end; false when it did not end within the limit.
    bool playSeason(Game::Farm& farm)
    {
        Game::ScenarioState& state = *farm.getState();
        mealOrdered = false;
        const int season = state.getSeasonsPassed();
        work.season = season;
        const auto ended = [&] { return state.getSeasonsPassed() != season || state.isSeasonEnding(); };
        const int maxFrames = static_cast<int>(Game::ScenarioState::kSeasonEndClock / Game::Farm::kStepSeconds) /
                                  kLeftAloneStepsPerFrame +
                              100;
        for (int frame = 0; frame < maxFrames && !ended(); ++frame)
        {
            if (cropsChosen)
                chooseCrops(farm);
            serveMeal(farm);
            if (playerFrame)
                playerFrame(farm);
            for (int i = 0; i < kLeftAloneStepsPerFrame && !ended(); ++i)
                farm.step();
            const float dt = kLeftAloneStepsPerFrame * Game::Farm::kStepSeconds;
            farm.update(dt);
            Game::GameplayHub::single().updateAnimables(dt);
            mpEffects->update(dt);
            mpExecutor->update(dt);
            sounds.update(dt);
            work.noteWorkers(*farm.getWorkManager(), state.getClock());
        }
        return ended();
    }

    LeftAloneWorkLog work;
    const Game::FoodTypeInfo* food = nullptr;
    bool mealOrdered = false;
};

TEST_F(FarmLeftAlone, IdleWorkersTakeUpTheFarmsWorkBuildWhatIsPlannedHarvestAndEatWithoutAnOrder)
{
    Game::Farm& farm = startLeftAlone();
    Game::ScenarioState& state = *farm.getState();
    ASSERT_NE(food, nullptr);
    ASSERT_EQ(state.getCharacters().size(), 2u);

    // The player's one plan, drawn in the plan tool (leaving it opens the roads the plan changed): a patch on
    // the open area's free tile nearest the house door.
    const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
    const auto away = [&door](const Game::Tile* tile) { return tile->getNode()->_getDerivedPosition().distance(door); };
    Game::Tile* free = nullptr;
    for (Game::Tile* tile : farm.getTerrain()->getFieldSet(1)->getTiles())
        if (!tile->getPlan() && (!free || away(tile) < away(free)))
            free = tile;
    ASSERT_NE(free, nullptr);
    Game::TileContentPlan* patch =
        farm.getTileContentManager()->createPlans({free}, Game::TC_PATCH, nullptr, false).front();
    farm.getTerrain()->refreshRoads();
    ASSERT_NE(patch->getWorkplace()->getJob(), nullptr);
    ASSERT_EQ(patch->getWorkplace()->getJob()->getWorkType(), Game::W_BUILD_PATCH);
    ASSERT_FALSE(patch->getContent()->isOperational());

    ASSERT_TRUE(playSeason(farm)) << "spring ends";
    ASSERT_TRUE(finishSeasonChange(farm, 0, kLeftAloneStepsPerFrame)) << "summer starts";
    ASSERT_TRUE(playSeason(farm)) << "summer ends";
    EXPECT_EQ(mpExecutor->count("showEndOfYear"), 1);
    EXPECT_FALSE(state.isScenarioOver()) << "outcome " << state.getOutcome();
    const Game::FiscalYearStats year = state.getThisYear();

    // Both grown-ups went to work by themselves and helped finish jobs.
    EXPECT_EQ(work.takenUp.size(), 2u);
    EXPECT_EQ(work.finishedBy.size(), 2u);
    for (const auto& worker : work.finishedBy)
        EXPECT_FALSE(worker.second.empty()) << worker.first;
    // The spring's sowing was finished before anything else, and the crops were harvested and sold.
    EXPECT_GE(work.jobsDone[Game::W_SOW_FIELD], 1) << "a field was sown";
    EXPECT_GT(year.grains + year.vegetables + year.fruits, 0);
    EXPECT_GT(year.incomes, 0);
    // Each season's meal was cooked by someone who went to the kitchen by himself and eaten by whoever went
    // to the table by himself; nobody went hungry.
    EXPECT_EQ(work.jobsDone[Game::W_COOK], 2);
    EXPECT_FALSE(work.eaten[0].empty());
    EXPECT_FALSE(work.eaten[1].empty());
    EXPECT_EQ(state.getHungriest(), 0);
    // Nobody went before he had idled the delay, first out of the house in the morning.
    EXPECT_GE(work.firstWorkClock, kFirstScenarioIdleDelay);
    // The locked area's wild land, whose clearing jobs stand posted, was left to the player.
    EXPECT_FALSE(farm.getAreaManager()->getArea(2)->isUnlocked());
    int wildPosted = 0;
    for (const Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
    {
        if (plan->getType() != Game::TC_WILD)
            continue;
        wildPosted += plan->getWorkplace()->getJob() ? 1 : 0;
        EXPECT_EQ(work.workedAt.count(plan->getWorkplace()), 0u) << "nobody went to the locked area's wild land";
    }
    EXPECT_GT(wildPosted, 0);
    EXPECT_EQ(work.jobsDone[Game::W_CLEAR_TREES_WILD] + work.jobsDone[Game::W_CLEAR_STONES_WILD], 0);
    for (const auto& worker : work.takenUp)
        EXPECT_EQ(worker.second.count(Game::Workplace::WT_ANIMAL_WORK), 0u) << worker.first;

    // The plan, begun when the family had nothing nearer to do, stands built in the next spring.
    ASSERT_TRUE(finishSeasonChange(farm, 1, kLeftAloneStepsPerFrame)) << "the next spring starts";
    ASSERT_TRUE(playSeason(farm)) << "the next spring ends";
    EXPECT_TRUE(patch->getContent()->isOperational()) << "the planned patch was built";
    EXPECT_EQ(work.jobsDone[Game::W_BUILD_PATCH], 1);
    EXPECT_FALSE(state.isScenarioOver()) << "outcome " << state.getOutcome();
    EXPECT_FALSE(work.eaten[2].empty());
    EXPECT_EQ(state.getHungriest(), 0);
}

/** What became of every visit a coop posted: when it was posted (by the
    workplace's posting order), whether it collects the eggs, and whether a
    worker took it up. */
struct CoopVisits
{
    struct Visit
    {
        bool eggs = false;
        bool taken = false;
        float postedAt = 0.0f; ///< the scenario clock
        int season = 0;        ///< seasons passed when it was posted
    };

    void note(const std::vector<Game::TileContentPlan*>& coops, float clock, int season)
    {
        for (const Game::TileContentPlan* coop : coops)
        {
            const Game::Workplace* place = coop->getWorkplace();
            const Game::Job* job = place->getJob();
            if (!job || job->getWorkType() != Game::W_MAINTAIN_COOP)
                continue;
            const bool eggs = job->getNameKey() == Game::JobFactory::kEggVisitNameKey;
            Visit& visit = visits.emplace(place->getJobPostOrder(), Visit{eggs, false, clock, season}).first->second;
            visit.taken = visit.taken || !place->getWorkers().empty();
        }
    }

    std::map<std::uint64_t, Visit> visits; ///< by the job's posting order
};

TEST_F(FarmLeftAlone, IdleWorkersTakeEveryEggVisitBeforeAnotherCatchOrMoreBerries)
{
    // The third story's farm, with its pond and bushes and the game's idle-work delay; the family is fed,
    // and the player plans three coops beside the house and buys each its flock once it stands, and sows
    // nothing. Nobody is sent anywhere.
    cropsChosen = false;
    Game::Farm& farm = startLeftAlone("greenvale_3", Game::ScenarioState::kIdleWorkDelay);
    Game::ScenarioState& state = *farm.getState();
    bool pond = false;
    bool bushes = false;
    for (const Game::Workplace* place : farm.getWorkManager()->getWorkplaces())
    {
        pond = pond || (place->getType() == Game::Workplace::WT_FISHPOND && place->getJob());
        bushes = bushes || place->getType() == Game::Workplace::WT_BUSHES;
    }
    ASSERT_TRUE(pond && bushes) << "the pond has work posted all the time, the bushes each summer";

    const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
    const auto away = [&door](const Game::Tile* tile) { return tile->getNode()->_getDerivedPosition().distance(door); };
    std::vector<Game::Tile*> free;
    for (Game::Tile* tile : farm.getTerrain()->getFieldSet(1)->getTiles())
        if (!tile->getPlan())
            free.push_back(tile);
    ASSERT_GE(free.size(), 3u);
    std::stable_sort(free.begin(), free.end(),
                     [&](const Game::Tile* a, const Game::Tile* b) { return away(a) < away(b); });
    std::vector<Game::TileContentPlan*> coops;
    for (int i = 0; i < 3; ++i)
        coops.push_back(farm.getTileContentManager()->createPlans({free[i]}, Game::TC_COOP, nullptr, false).front());
    farm.getTerrain()->refreshRoads();

    const Game::ContentTypeInfo* hens = Game::GameDesignData::single().getContentType("hen_white");
    ASSERT_NE(hens, nullptr);
    CoopVisits visits;
    playerFrame = [&](Game::Farm& played) {
        for (Game::TileContentPlan* coop : coops)
        {
            Game::TileContent* content = coop->getContent();
            if (!content->needsPropertiesChoice())
                continue;
            Game::TileContentProperties* flock = new Game::TileContentProperties;
            flock->setItem(hens);
            content->setProperties(flock);
            played.getState()->payForContent(hens, 1);
        }
        visits.note(coops, played.getState()->getClock(), played.getState()->getSeasonsPassed());
    };

    ASSERT_TRUE(playSeason(farm)) << "spring ends";
    for (const Game::TileContentPlan* coop : coops)
        ASSERT_TRUE(coop->getContent()->isOperational()) << "the family built the coops in spring";
    ASSERT_TRUE(finishSeasonChange(farm, 0, kLeftAloneStepsPerFrame)) << "summer starts";
    ASSERT_TRUE(playSeason(farm)) << "summer ends";
    ASSERT_TRUE(finishSeasonChange(farm, 1, kLeftAloneStepsPerFrame)) << "the next spring starts";
    ASSERT_TRUE(playSeason(farm)) << "the next spring ends";
    EXPECT_FALSE(state.isScenarioOver()) << "outcome " << state.getOutcome();

    // Every visit posted in the two seasons with flocks was taken up, the egg visits with them, while the
    // pond and the bushes stood open all the time; only one posted in the last minute before nightfall, when
    // the family goes to bed, may wait for the next season.
    int eggVisits = 0;
    for (const auto& posted : visits.visits)
    {
        const CoopVisits::Visit& visit = posted.second;
        if (visit.season == 0)
            continue;
        eggVisits += visit.eggs ? 1 : 0;
        if (visit.postedAt < Game::ScenarioState::kNightClock - 60.0f)
        {
            EXPECT_TRUE(visit.taken) << (visit.eggs ? "egg visit" : "feeding") << " posted at " << visit.postedAt
                                     << " in season " << visit.season;
        }
    }
    EXPECT_GE(eggVisits, 6) << "each coop asked for its eggs in each season";
    EXPECT_GT(work.jobsDone[Game::W_MAINTAIN_COOP], eggVisits);
    EXPECT_GT(work.jobsDone[Game::W_HARVEST_FISH] + work.jobsDone[Game::W_HARVEST_BUSH], 0)
        << "the chores were done in between";
    EXPECT_EQ(state.getHungriest(), 0);
}

} // namespace PlayTest
