// A whole year of the first story scenario on the headless engine: the
// farm built from its bundled files, the family at work, meals ordered,
// cooked, carried out and eaten, the family sent to bed at night, both
// seasons changing behind their fades, and the year closed, valued, graded
// and its goals paid.
//
// The game's scenario executor runs the night's bedtime, the season's timed
// events, line-up and clean-up, the labourers by their sign, the salvers'
// tally, the fades and the year-end save, as in the game without its windows
// (the end of the year goes on once the save is written); every call the
// scenario state makes of it is written down. The player is played by the test:
// it orders the meal at meal time, sends a cook, carries the plates to the
// eating place and sends the family to eat, gives the field and the patch
// their crops, and keeps free family members at the posted work of the
// places they can walk to from the house.
//
// The scenario's own day is kept; frames run as the play state runs them at
// fast-forward speed (three fixed steps to a frame), which keeps the run short
// under the sanitizers without changing a rule of the simulation.

#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/ScenarioGoal.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/support/FarmHands.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace PlayTest
{

namespace
{

/// Fixed steps of one frame: the play state at fast-forward speed.
const int kStepsPerFrame = 3;
/// The family's farm work is looked at this often, in frames.
const int kSendEveryFrames = 8;

bool isFamily(const Game::Worker* worker)
{
    return worker->getTraits() && worker->getTraits()->getRole() == Game::CR_FAMILY;
}

bool isSentToBed(const Game::Worker* worker)
{
    const Game::WorkerAssignment* current = worker->getCurrentAssignment();
    if (current && current->getKind() == Game::AK_SLEEP)
        return true;
    for (const auto& queued : worker->getQueuedAssignments())
        if (queued->getKind() == Game::AK_SLEEP)
            return true;
    return false;
}

/// The game's executor, noting the most labourers standing by their sign after a season's offer.
class YearExecutor : public RecordedExecutor
{
public:
    YearExecutor(Game::Farm& farm, const Game::AppConfig& config, Game::SoundManager& sounds)
        : RecordedExecutor(farm, config, sounds), mFarm(farm)
    {
    }
    void spawnGuests() override
    {
        RecordedExecutor::spawnGuests();
        guestsStanding = std::max(guestsStanding, static_cast<int>(mFarm.getGuestManager()->getGuests().size()));
    }

    int guestsStanding = 0;

private:
    Game::Farm& mFarm;
};

/** Counts, at each season end, the family members in bed or on their way
    there; registered before the executor, it looks before the day is cleared. */
class BedCount : public Game::ScenarioListener
{
public:
    void onSeasonEnded(const Game::SeasonInfo&) override
    {
        int inBed = 0;
        for (const Game::Worker* worker : farm->getWorkManager()->getWorkers())
            inBed += isFamily(worker) && isSentToBed(worker) ? 1 : 0;
        sentToBedAtEnd.push_back(inBed);
    }

    Game::Farm* farm = nullptr;
    std::vector<int> sentToBedAtEnd; ///< family members in or on their way to bed at each season end
};

/// Writes down the meals cooked and the portions eaten, by season, and what the work finished and earned.
class MealLog : public Game::GameplayListener
{
public:
    void onCookingFinished(const Game::FoodTypeInfo* food, int) override { cooked.push_back({season, food}); }
    void onFoodEaten(Game::CharacterTraits* eater, const Game::FoodTypeInfo* food, std::uint8_t) override
    {
        eaten[season].insert(eater->getName());
        (void)food;
    }
    void onJobFinished(Game::Job*, int workType, const Ogre::Vector2&) override { ++jobsDone[workType]; }
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3&) override
    {
        const int type = product ? product->product : Game::C_VOID;
        if (type == Game::C_VOID || type == Game::C_WOOD || type == Game::C_LIVESTOCK)
            inventorySold += amount;
    }
    void onPointsEarned(int points, const Ogre::Vector3&) override { pointsEarned += std::max(points, 0); }

    int season = 0; ///< the seasons passed, set by the run
    std::vector<std::pair<int, const Game::FoodTypeInfo*>> cooked;
    std::map<int, std::set<std::string>> eaten;
    std::map<int, int> jobsDone;
    int inventorySold = 0; ///< what the work earned that the books keep under inventory
    int pointsEarned = 0;  ///< rank points of the work
};

/// The year's scenario events, with the clock at each season end.
class YearLog : public ScenarioLog
{
public:
    void onSeasonEnded(const Game::SeasonInfo& s) override
    {
        ScenarioLog::onSeasonEnded(s);
        if (!state)
            return;
        endClocks.push_back(state->getClock());
    }

    const Game::ScenarioState* state = nullptr;
    std::vector<float> endClocks;
};

} // namespace

/** The bundled scenario's farm with the year's executor, the player's
    hand and the logs. */
class FarmYear : public ExecutorScene
{
protected:
    void SetUp() override
    {
        ExecutorScene::SetUp();
        Game::GameplayHub::single().addGameplayListener(&meals);
    }
    void TearDown() override
    {
        Game::GameplayHub::single().removeGameplayListener(&meals);
        if (mpFarm)
        {
            mpFarm->getState()->removeScenarioListener(&log);
            mpFarm->getState()->removeScenarioListener(&beds);
        }
        ExecutorScene::TearDown();
    }

    YearExecutor& year() const { return static_cast<YearExecutor&>(*mpExecutor); }

    Game::Farm& startYear()
    {
        QOR::seedRandom(35);
        Game::Farm& farm = build();
        beds.farm = &farm;
        farm.getState()->addScenarioListener(&beds);
        mpBuilder->startUp();
        mpExecutor.reset(new YearExecutor(farm, config, sounds));
        // The play state's set-up: the roads between the plans opened, then the family and the first season.
        farm.getTerrain()->refreshRoads();
        Game::ScenarioState& state = *farm.getState();
        log.state = &state;
        state.addScenarioListener(&log);
        state.introduceCharacters();
        const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
        for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
            worker->getCharacter()->setPosition(door);
        food = Game::GameDesignData::single().getFoodType("porridge");
        hands.setMeal(food);
        state.startSession();
        return farm;
    }

    /** The player's part of a frame: the meal at meal time, a cook for it,
        its plates carried to the eating place and the family sent to eat;
        free family members to the farm's posted work. */
    void playerFrame(Game::Farm& farm, int frame)
    {
        Game::ScenarioState& state = *farm.getState();
        if (mpExecutor->isNight() || state.isTimeFrozen())
            return;
        hands.serve(farm);

        if (frame % kSendEveryFrames != 0)
            return;
        // Fields and patches that wait for their crop get the scenario's, once a season.
        for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
        {
            Game::TileContent* content = plan->getContent();
            if (frame != 0 || !content || !content->needsPropertiesChoice())
                continue;
            Game::TileContentProperties* crop = new Game::TileContentProperties;
            crop->setItemByName(plan->getType() == Game::TC_FIELD ? "wheat" : "carrot");
            content->setProperties(crop);
        }
        // The places the family can walk to from the house, looked at once a season.
        if (frame == 0)
            reachable = OrvalenTest::placesReachedFromTheDoor(farm);
        // Free hands to the contents first, then the bushes, then the fishpond.
        OrvalenTest::sendFreeHands(farm, OrvalenTest::isGrownUpFamily, [&](const Game::Workplace* place) {
            if (!reachable.count(place))
                return -1;
            switch (place->getType())
            {
            case Game::Workplace::WT_TILE_CONTENT:
                return 0;
            case Game::Workplace::WT_BUSHES:
                return 1;
            case Game::Workplace::WT_FISHPOND:
                return 2;
            default:
                return -1;
            }
        });
    }

    /** Plays the running season to its end, frame by frame; false when it
        did not end within the limit. */
    bool playSeason(Game::Farm& farm)
    {
        Game::ScenarioState& state = *farm.getState();
        hands.newSeason();
        const int season = state.getSeasonsPassed();
        meals.season = season;
        // Spring's end runs through at once behind its fade; summer's waits for the end-of-year window.
        const auto ended = [&] { return state.getSeasonsPassed() != season || state.isSeasonEnding(); };
        const int maxFrames =
            static_cast<int>(Game::ScenarioState::kSeasonEndClock / Game::Farm::kStepSeconds) / kStepsPerFrame + 100;
        for (int frame = 0; frame < maxFrames && !ended(); ++frame)
        {
            playerFrame(farm, frame);
            for (int i = 0; i < kStepsPerFrame && !ended(); ++i)
                farm.step();
            const float dt = kStepsPerFrame * Game::Farm::kStepSeconds;
            farm.update(dt);
            Game::GameplayHub::single().updateAnimables(dt);
            mpEffects->update(dt);
            mpExecutor->update(dt);
            sounds.update(dt);
        }
        return ended();
    }

    BedCount beds;
    MealLog meals;
    YearLog log;
    const Game::FoodTypeInfo* food = nullptr;
    OrvalenTest::MealServer hands;              ///< the player's hand at meal time
    std::set<const Game::Workplace*> reachable; ///< this season's places the family can walk to
};

TEST_F(FarmYear, OneScenarioRunsAWholeYearWithMealsSleepFadesTheYearEndAndAGoalPaidOnce)
{
    Game::Farm& farm = startYear();
    Game::ScenarioState& state = *farm.getState();
    ASSERT_NE(food, nullptr);
    ASSERT_EQ(state.getCharacters().size(), 2u);
    const int startCash = state.getCash();

    // Spring, then the night and the fade into summer.
    ASSERT_TRUE(playSeason(farm)) << "spring ends";
    ASSERT_TRUE(finishSeasonChange(farm, 0, kStepsPerFrame)) << "the fade's end starts summer";
    EXPECT_EQ(state.getSeason(), 1) << "the fade's end started summer";
    EXPECT_FALSE(state.isTimeFrozen()) << "summer runs after the fade";
    EXPECT_GE(state.getSeasonWeather(), Game::W_SUNNY);
    EXPECT_LE(state.getSeasonWeather(), Game::W_RAINY);

    // Summer, then the year end and its window.
    ASSERT_TRUE(playSeason(farm)) << "summer ends";
    EXPECT_EQ(year().count("showEndOfYear"), 1);
    EXPECT_TRUE(state.isTimeFrozen()) << "the end-of-year window holds the farm";
    EXPECT_FALSE(state.isScenarioOver()) << "outcome " << state.getOutcome();
    const Game::FiscalYearStats closed = state.getThisYear();

    // No window holds the year: once the farm is saved the fade runs into the next spring.
    ASSERT_TRUE(finishSeasonChange(farm, 1, kStepsPerFrame));
    EXPECT_EQ(profile.saves.load(), 1) << "the year-end save";
    EXPECT_FALSE(mpExecutor->isAutosaveRunning());
    EXPECT_EQ(state.getSeason(), 0);
    EXPECT_EQ(state.getSeasonsPassed(), 2);
    EXPECT_FALSE(state.isTimeFrozen());

    // Seasons changed behind their fades: spring's end and the year's end faded out and in again.
    EXPECT_EQ(year().count("endSeasonFade"), 2);
    EXPECT_EQ(year().count("startSeasonFade"), 2);
    EXPECT_EQ(log.count("start 0"), 2);
    EXPECT_EQ(log.count("start 1"), 1);
    EXPECT_EQ(log.count("end 0"), 1);
    EXPECT_EQ(log.count("end 1"), 1);
    EXPECT_EQ(year().count("event 5"), 2) << "a night each season";
    EXPECT_GT(year().guestsStanding, 0) << "labourers waited by their sign";

    // Meals: one a season, cooked and eaten by both grown-ups.
    ASSERT_EQ(meals.cooked.size(), 2u);
    EXPECT_EQ(meals.cooked[0].first, 0);
    EXPECT_EQ(meals.cooked[1].first, 1);
    EXPECT_EQ(meals.cooked[0].second, food);
    EXPECT_EQ(hands.refusedOrders(), 0) << "each meal is ordered at meal time";
    EXPECT_EQ(hands.platesServed(), 2) << "a plate of two portions a day";
    const std::set<std::string> family = {"Martha", "Henry"};
    EXPECT_EQ(meals.eaten[0], family);
    EXPECT_EQ(meals.eaten[1], family);
    EXPECT_EQ(state.getHungriest(), 0);
    EXPECT_GT(closed.food, 0) << "the meals were paid";

    // Workers slept: each night the family went to bed, and the day ended with that, before its hard end.
    ASSERT_EQ(log.endClocks.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GT(log.endClocks[i], Game::ScenarioState::kNightClock);
        EXPECT_LT(log.endClocks[i], Game::ScenarioState::kSeasonEndClock);
        EXPECT_EQ(beds.sentToBedAtEnd[i], 2);
    }

    // The year is valued and graded.
    ASSERT_EQ(state.getFarmValues().size(), 1u);
    EXPECT_GT(closed.valuation, 0);
    EXPECT_EQ(state.getFarmValues().back(), closed.valuation);
    EXPECT_EQ(closed.result, closed.incomes - closed.outcomes);
    EXPECT_EQ(state.getPrevYear().valuation, closed.valuation) << "the closed year is the previous one now";
    for (int grade : {closed.growthGrade, closed.harvestGrade, closed.happinessGrade})
    {
        EXPECT_GE(grade, 0);
        EXPECT_LT(grade, Game::ScenarioState::kGradeCount);
    }
    for (const auto* grades : {&state.getGrowthGrades(), &state.getHarvestGrades(), &state.getHappinessGrades()})
        EXPECT_EQ(std::accumulate(grades->begin(), grades->end(), 0), 1);
    EXPECT_EQ(state.getCash(), startCash + closed.incomes - closed.outcomes) << "the books agree with the cash";

    // Work was done and earned: the year's first goal, an income, was reached and paid once.
    EXPECT_GT(meals.jobsDone.size(), 1u);
    const Game::ScenarioGoalDefinition* income = nullptr;
    for (const auto& definition : state.getScenario().getGoalDefinitions())
        if (definition->kind == Game::G_REGULAR && !income)
            income = definition.get();
    ASSERT_NE(income, nullptr);
    ASSERT_EQ(income->name, "income");
    EXPECT_GE(closed.incomes - income->cash, income->target);
    EXPECT_EQ(log.count("added income"), 1);
    EXPECT_EQ(log.count("finished income"), 1);
    EXPECT_EQ(log.count("progress income " + std::to_string(income->target)), 1) << "stops at its target";
    EXPECT_EQ(closed.inventory, meals.inventorySold + income->cash) << "the cash reward, booked once";
    EXPECT_EQ(profile.points, meals.pointsEarned + income->rankPoints) << "the rank points, given once";
    // The reached goal went with the summer; the next spring offers the next one, which can be made.
    EXPECT_EQ(state.getGoalManager().getRegularGoal()->getName(), "grains");
    EXPECT_EQ(log.count("added grains"), 1);
}

} // namespace PlayTest
