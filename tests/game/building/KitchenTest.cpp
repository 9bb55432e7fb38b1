/*
 * Drives a kitchen by hand: an order posts a job at the workplace, cooks are put inside through
 * the kitchen's own callbacks, and each step moves the scenario's clock before the kitchen. Orders
 * run through KS_PREPARING, where the cooks' pace counts, and KS_COOKING, where it does not, to
 * KS_READY. The results are read from the kitchen, the recording scenario state, the hub's
 * listener and the smokes. The expected figures rest on 0.35 units of work per unit of preparation
 * and 0.02 scaled seconds per scenario second, hence 0.0008 per step of 0.04 s.
 */
#include "game/building/Kitchen.h"

#include "game/building/FarmServices.h"
#include "game/core/AppConfig.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/EffectManager.h"
#include "game/present/SoundManager.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "platform/SoundEngine.h"
#include "tests/game/building/FarmFixture.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using Game::Kitchen;
using Game::Worker;

namespace
{

/// Writes down the meals and assignments the gameplay hub announces.
class MealRecorder : public Game::GameplayListener
{
public:
    void onCookingFinished(const Game::FoodTypeInfo* food, int criticals) override
    {
        meals.push_back({food, criticals});
    }
    // The content is reduced to whether it was null, since that is all the tests ask about it.
    void onWorkerAssigned(int kind, Game::TileContent* content, Worker* worker) override
    {
        assigned.push_back({kind, content == nullptr, worker});
    }

    struct Meal
    {
        const Game::FoodTypeInfo* food;
        int criticals;
    };
    struct Assigned
    {
        int kind;
        bool noContent;
        Worker* worker;
    };
    std::vector<Meal> meals;
    std::vector<Assigned> assigned;
};

/** A kitchen of a farm with a recording scenario state and picking, its
    cooking workplace (with a job icon) in the headless scene, the effect
    manager with the two smokes (neither particles nor sound), and real
    workers on figures to cook. The house is at level 1: two cook places. */
class KitchenTest : public WorkTest::WorkerScene
{
protected:
    // The kitchen is made after the effects and the scenario state it works with, and the house
    // level is set once the kitchen is there. Tests that make a new kitchen and depend on its cook
    // places keep the same order.
    void SetUp() override
    {
        WorkerScene::SetUp();
        Game::GameplayHub::single().addGameplayListener(&meals);
        const std::string dir = OrvalenTest::makeTempDir("kitchen_effects") + "/";
        // The temporary stream closes with this statement, so the file is complete before it is
        // loaded.
        std::ofstream(dir + "effects.xml") << "<effects>"
                                              "<e name='house_smoke_idle'><p/><s/><o x='0' y='0' z='0'/></e>"
                                              "<e name='house_smoke_cooking'><p/><s/><o x='0' y='0' z='0'/></e>"
                                              "</effects>";
        effects.reset(new Game::EffectManager);
        effects->loadTemplates(dir + "effects.xml");
        farm.setScenarioState(&state);
        farm.setInterface(&picking);
        makeKitchen();
        state.setHouseLevel(1);
    }

    void TearDown() override
    {
        // The assignments go before the job and the workplace they hold on to.
        for (Worker* worker : cooks)
            worker->clearAssignments();
        // The kitchen goes before the workplace it points at and before the effect manager that
        // holds its smoke. The hub then has to forget the recorder, which dies with the fixture.
        kitchen.reset();
        workplace.reset();
        effects.reset();
        Game::GameplayHub::single().removeGameplayListener(&meals);
        WorkerScene::TearDown();
    }

    /// A new kitchen and workplace; the ones before go, the kitchen first (as the work manager does).
    void makeKitchen()
    {
        // Emptied first, because the old kitchen points at the workplace that the next line
        // deletes. Workers who hold an assignment for that workplace must have been cleared before
        // the call.
        kitchen.reset();
        workplace.reset(new Game::Workplace(Game::Workplace::WT_KITCHEN, "kitchen", mpWorkManager.get(), nullptr));
        workplace->setJobIcon(new Game::JobIcon(mScene->getRootSceneNode()->createChildSceneNode()));
        workplace->placeJobIcon(Ogre::Vector3(3, 0, 4), Ogre::Quaternion::IDENTITY);
        kitchen.reset(new Kitchen(&farm));
        kitchen->setWorkplace(workplace.get());
    }

    // The pointer stays valid for the whole test: adding at the end of a deque does not move its
    // elements, as it could in a vector. The names count up with the deque, so no two foods share
    // one.
    const Game::FoodTypeInfo* food(int preparation, int cooking, int effect = 0, int cost = 5)
    {
        Game::FoodTypeInfo info;
        info.name = "food" + std::to_string(foods.size());
        info.portionCosts = cost;
        info.preparationTime = preparation;
        info.cookingTime = cooking;
        info.effect = effect;
        foods.push_back(info);
        return &foods.back();
    }

    /// A worker with the cooking level, not yet in the kitchen.
    Worker* worker(int cookingLevel, const Ogre::Vector2& at = Ogre::Vector2::ZERO)
    {
        std::unique_ptr<Game::CharacterTraits> traits = labourer();
        traits->setSkillLevel(Game::S_COOKING, cookingLevel);
        Worker* w = makeWorker(std::move(traits), at);
        cooks.push_back(w);
        return w;
    }

    /// A worker with the cooking level who has just come into the kitchen.
    Worker* cook(int cookingLevel)
    {
        // Calling the callback directly skips the walk and the assignment. The worker is not on
        // the workplace's list, and the kitchen logs the missing assignment but still takes him as
        // a cook. An order has to be placed before, or there is no job to pass.
        Worker* w = worker(cookingLevel);
        kitchen->onWorkerEntered(workplace->getJob(), w);
        return w;
    }

    /// One fixed step of the scenario: the clock, then the kitchen.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // 0.04 s of the scenario are 0.0008 scaled seconds, the work that a pace of 1 does in
            // one step.
            state.clock += 0.04f;
            kitchen->updateCooking();
        }
    }

    /// Steps until the kitchen leaves the state; false when it did not within the steps.
    bool stepWhile(int kitchenState, int steps = 20000)
    {
        // The limit of 20000 steps, 800 s of the scenario or 16 scaled seconds, keeps a kitchen
        // that does not get on from hanging the test. A kitchen already in another state gives
        // true at once, without a step.
        for (int i = 0; i < steps && kitchen->getState() == kitchenState; ++i)
            step();
        return kitchen->getState() != kitchenState;
    }

    // The pace that one cook adds at his cooking level; the kitchen's work force is expected to be
    // the sum over the cooks inside.
    static float cookingFactor(int level)
    {
        return Game::GameDesignData::single().getRuleTables().getCookingFactor(level);
    }

    // Counts over the whole log text and not just over what was added since the last call.
    int countLog(const std::string& text) const
    {
        const std::string log = logText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    WorkTest::RecordingHouseScenario state;
    WorkTest::PickRecorder picking;
    MealRecorder meals;
    Game::FarmServices farm;
    std::unique_ptr<Game::EffectManager> effects;
    std::unique_ptr<Game::Workplace> workplace;
    std::unique_ptr<Kitchen> kitchen;
    std::deque<Game::FoodTypeInfo> foods;
    // Not owned here; kept so that TearDown can clear their assignments before the workplace goes.
    std::vector<Worker*> cooks;
};

} // namespace

// The work is 0.35 x preparation x portions: 2 x 4 gives 2.8 and 1 x 5 gives 1.75. Without
// preparation the total is 0, yet 0.01 is left to do, so a cook still has to come in before the
// meal goes on. The groups follow the house level: one at level 0, two at 1 and three at 3.
TEST_F(KitchenTest, AnOrderPaysPostsOneGroupPerCookPlaceAndSetsTheWork)
{
    struct Case
    {
        const char* name;
        int preparation, cooking, effect, portions, houseLevel;
        float totalWork, remainingWork;
        int groups;
        int criticalLimit; ///< (preparation x portions + cooking) x 1 per activity of W_COOK, with an effect only
    };
    // Only the last case has an effect and with it a critical limit, (1 x 5 + 2) x 1 = 7.
    const std::vector<Case> cases = {
        {"prepared", 2, 3, 0, 4, 1, 2.8f, 2.8f, 2, 0},
        {"without preparation", 0, 1, 0, 3, 0, 0.0f, 0.01f, 1, 0},
        {"with an effect", 1, 2, 1, 5, 3, 1.75f, 1.75f, 3, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh workplace, since an order is refused while the last job is
        // posted.
        makeKitchen();
        state.setHouseLevel(c.houseLevel);
        state.spendings.clear();
        state.dayPhases.clear();
        const Game::FoodTypeInfo* meal = food(c.preparation, c.cooking, c.effect, 6);

        ASSERT_TRUE(kitchen->startCooking(meal, c.portions));

        Game::Job* job = workplace->getJob();
        ASSERT_NE(job, nullptr);
        EXPECT_EQ(job->getWorkType(), Game::W_COOK);
        EXPECT_EQ(job->getActivityGroups().size(), static_cast<std::size_t>(c.groups));
        EXPECT_EQ(job->getCriticalLimit(), c.criticalLimit);
        EXPECT_EQ(kitchen->getState(), Kitchen::KS_PREPARING);
        EXPECT_FLOAT_EQ(kitchen->getTotalWork(), c.totalWork);
        EXPECT_FLOAT_EQ(kitchen->getRemainingWork(), c.remainingWork);
        // At a cost of 6 the whole meal is paid in one spending when it is ordered: 24, 18 and 30
        // for the three cases.
        EXPECT_EQ(state.spendings, (std::vector<std::pair<int, int>>{{6 * c.portions, 1}}));
        EXPECT_EQ(state.dayPhases, std::vector<int>{3});
        EXPECT_FALSE(kitchen->hasCook());
    }
}

TEST_F(KitchenTest, ASecondOrderWhileAJobIsPostedIsRefusedBeforeAnythingIsPaid)
{
    ASSERT_TRUE(kitchen->startCooking(food(1, 1), 2));
    Game::Job* job = workplace->getJob();
    state.spendings.clear();

    // The posted job alone is the reason, though no cook has come yet. The total stays at 1 x 2 x
    // 0.35 = 0.7, where the second order would have made it 3 x 4 x 0.35 = 4.2.
    EXPECT_FALSE(kitchen->startCooking(food(3, 3), 4));

    EXPECT_EQ(workplace->getJob(), job);
    EXPECT_TRUE(state.spendings.empty());
    EXPECT_EQ(kitchen->getPortions(), 2);
    EXPECT_FLOAT_EQ(kitchen->getTotalWork(), 0.7f);
}

TEST_F(KitchenTest, AnOrderOfNoPortionsIsRefusedBeforeAnythingIsPaid)
{
    // With -4 portions at a cost of 5 the spending would be -20, money gained instead of paid, so
    // a negative number has to be refused just like zero.
    for (int portions : {0, -4})
    {
        SCOPED_TRACE(portions);
        makeKitchen();
        state.spendings.clear();
        state.dayPhases.clear();
        const int cash = state.cash;

        EXPECT_FALSE(kitchen->startCooking(food(1, 1), portions));

        EXPECT_EQ(workplace->getJob(), nullptr);
        EXPECT_TRUE(state.spendings.empty());
        EXPECT_EQ(state.cash, cash);
        EXPECT_TRUE(state.dayPhases.empty());
        EXPECT_NE(kitchen->getState(), Kitchen::KS_PREPARING);
        EXPECT_EQ(kitchen->getFood(), nullptr);
        EXPECT_EQ(kitchen->createWorkerAssignment(), nullptr) << "no cook is called in";
        EXPECT_TRUE(kitchen->startCooking(food(1, 1), 1)) << "a real order is still taken";
    }
}

TEST_F(KitchenTest, TheTimeLeftIsTheWorkLeftAtTheCooksPaceThenTheCookingStagesOwn)
{
    EXPECT_FLOAT_EQ(kitchen->getCookingTimeLeft(), 0.0f) << "nothing ordered";
    ASSERT_TRUE(kitchen->startCooking(food(2, 3), 2));
    EXPECT_FLOAT_EQ(kitchen->getCookingTimeLeft(), 1.4f) << "no cook yet: all the work";
    cook(3);
    const float coef = cookingFactor(3);
    step(10);
    EXPECT_NEAR(kitchen->getCookingTimeLeft(), kitchen->getRemainingWork() / coef, 1e-6f);

    ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
    ASSERT_EQ(kitchen->getState(), Kitchen::KS_COOKING);
    EXPECT_FLOAT_EQ(kitchen->getCookingTimeLeft(), 0.7f) << "the cooking stage at its start";
    step(100);
    EXPECT_NEAR(kitchen->getCookingTimeLeft(), 0.7f - 100 * 0.0008f, 1e-4f) << "one unit per scaled second";

    ASSERT_TRUE(stepWhile(Kitchen::KS_COOKING));
    EXPECT_FLOAT_EQ(kitchen->getCookingTimeLeft(), 0.0f) << "served";
}

TEST_F(KitchenTest, CriticalsAreRolledEveryHalfScaledSecond)
{
    // A long preparation with a limit out of reach: every roll shows as a change of the amount.
    ASSERT_TRUE(kitchen->startCooking(food(10, 1, 1), 20));
    cook(0);
    Game::Job* job = workplace->getJob();
    std::vector<float> rolledAt; ///< scenario seconds
    int amount = job->getCriticalAmount();
    for (int i = 0; i < 2400 && kitchen->getState() == Kitchen::KS_PREPARING; ++i) // 96 s, 1.92 scaled
    {
        step();
        if (job->getCriticalAmount() != amount)
            rolledAt.push_back(state.clock);
        amount = job->getCriticalAmount();
    }
    ASSERT_EQ(kitchen->getState(), Kitchen::KS_PREPARING);
    ASSERT_EQ(rolledAt.size(), 3u) << "0.5 scaled seconds (25 s of the scenario) apart";
    // The tolerance of 0.3 s is about seven steps, because a roll can only fall on a step and the
    // clock adds up rounded values.
    for (std::size_t i = 0; i < rolledAt.size(); ++i)
        EXPECT_NEAR(rolledAt[i], 25.0f * static_cast<float>(i + 1), 0.3f) << "roll " << i;
}

TEST_F(KitchenTest, PreparationAdvancesOnlyWhileCooksAreIn)
{
    struct Case
    {
        const char* name;
        int preparation;
        float remaining; ///< before any cook
    };
    for (const Case& c : {Case{"prepared", 1, 0.7f}, Case{"without preparation", 0, 0.01f}})
    {
        SCOPED_TRACE(c.name);
        makeKitchen();
        state.setHouseLevel(1);
        ASSERT_TRUE(kitchen->startCooking(food(c.preparation, 1), 2));

        // 200 steps are 0.16 scaled seconds. At a pace of 1 they would use up the 0.01 of the
        // second case many times over and take a clear part of the 0.7, so unchanged work shows
        // that no one's pace was counted.
        step(200);
        EXPECT_FLOAT_EQ(kitchen->getRemainingWork(), c.remaining) << "nobody cooks";
        EXPECT_FLOAT_EQ(kitchen->getCookingTimeLeft(), c.remaining) << "all the work is left, no assertion";

        cook(2);
        const float coef = cookingFactor(2);
        EXPECT_FLOAT_EQ(kitchen->getWorkForceCoef(), coef);
        EXPECT_TRUE(kitchen->hasCook());
        step();
        EXPECT_NEAR(kitchen->getRemainingWork(), c.remaining - 0.0008f * coef, 1e-6f);
        // With a cook inside the time left is divided by his pace, unlike the check before he
        // came, where the pace was still zero.
        EXPECT_NEAR(kitchen->getCookingTimeLeft(), kitchen->getRemainingWork() / coef, 1e-6f);
    }
}

// The list is not fully sorted, since skill decides only the front place: level 3 goes ahead of
// level 1, but level 2 is added behind level 1. At the end of the preparation everyone except the
// cook in front is sent out.
TEST_F(KitchenTest, TheBestCookGoesFirstAndAloneStaysForTheCooking)
{
    state.setHouseLevel(3); // three cook places
    ASSERT_TRUE(kitchen->startCooking(food(1, 2), 4));
    Worker* average = cook(1);
    EXPECT_EQ(kitchen->getSmoke()->getTemplate()->name, "house_smoke_cooking");
    Worker* best = cook(3);
    Worker* good = cook(2);

    EXPECT_EQ(kitchen->getCooks(), (std::vector<Worker*>{best, average, good}));
    EXPECT_FLOAT_EQ(kitchen->getWorkForceCoef(), cookingFactor(1) + cookingFactor(3) + cookingFactor(2));
    for (Worker* w : {average, best, good})
        EXPECT_FALSE(w->isVisible());
    // cook() brings them in without an assignment, so the kitchen complains once for each of the
    // three. Two of them leave at the end of the preparation, which gives the two messages
    // expected further down.
    EXPECT_EQ(countLog("Worker entered house without cooking assignment!!!"), 3);

    ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
    EXPECT_EQ(kitchen->getState(), Kitchen::KS_COOKING);
    EXPECT_EQ(kitchen->getCooks(), std::vector<Worker*>{best});
    EXPECT_FALSE(best->isVisible());
    EXPECT_TRUE(average->isVisible());
    EXPECT_TRUE(good->isVisible());
    // 1 x 0.35: neither the cooking time of 2 nor the four portions count here.
    EXPECT_FLOAT_EQ(kitchen->getRemainingWork(), 0.35f) << "the preparation time decides the cooking stage";
    ASSERT_EQ(workplace->getJob()->getActivityGroups().size(), 1u);
    EXPECT_EQ(countLog("Cook leaving house without cooking assignment!!!"), 2);
}

// Leaving and being taken off the workplace come in through different callbacks and must have the
// same result. When the front cook goes, the best of the rest takes his place, so the levels {3,
// 1, 2} become {2, 1}.
TEST_F(KitchenTest, ACookWhoLeavesIsShownNoLongerCountsAndTheBestLeftGoesFirst)
{
    state.setHouseLevel(3); // three cook places
    ASSERT_TRUE(kitchen->startCooking(food(1, 2), 4));
    Worker* average = cook(1);
    Worker* best = cook(3);
    Worker* good = cook(2);
    ASSERT_EQ(kitchen->getCooks(), (std::vector<Worker*>{best, average, good}));

    kitchen->onWorkerLeft(best); // called off inside
    EXPECT_TRUE(best->isVisible());
    EXPECT_EQ(kitchen->getCooks(), (std::vector<Worker*>{good, average}));
    EXPECT_FLOAT_EQ(kitchen->getWorkForceCoef(), cookingFactor(2) + cookingFactor(1));

    kitchen->onWorkerRemoved(average); // taken off the workplace
    EXPECT_TRUE(average->isVisible());
    EXPECT_EQ(kitchen->getCooks(), std::vector<Worker*>{good});
    EXPECT_FLOAT_EQ(kitchen->getWorkForceCoef(), cookingFactor(2));

    kitchen->onWorkerLeft(good);
    EXPECT_TRUE(kitchen->getCooks().empty());
    EXPECT_FALSE(kitchen->hasCook());
    const float remaining = kitchen->getRemainingWork();
    step(200);
    EXPECT_FLOAT_EQ(kitchen->getRemainingWork(), remaining) << "nobody cooks";
    // The caller owns a created assignment, so the unique_ptr frees it right after the check.
    EXPECT_NE(std::unique_ptr<Game::WorkerAssignment>(kitchen->createWorkerAssignment()), nullptr)
        << "new cooks are called in";
}

// Each meal has four portions: 6 diners leave 2, 4 leave 0, and 2 leave -2, as the count is not
// held at zero. Only a number above zero brings the idle smoke back.
TEST_F(KitchenTest, AFinishedMealIsAnnouncedFinishesTheJobAndCountsTheDinersDown)
{
    struct Case
    {
        const char* name;
        int cooking; ///< 0: no cooking stage
        int diners;
        bool smokeAfter; ///< diners are left: the idle smoke shows
    };
    const std::vector<Case> cases = {
        {"diners left", 2, 6, true},
        {"the last diners", 1, 4, false},
        {"more portions than diners, no cooking stage", 0, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        makeKitchen();
        state.setHouseLevel(1);
        meals.meals.clear();
        state.diners = c.diners;
        state.setDayPhase(2);
        EXPECT_EQ(kitchen->getDinersLeft(), c.diners);
        const Game::FoodTypeInfo* meal = food(1, c.cooking);
        ASSERT_TRUE(kitchen->startCooking(meal, 4));
        Worker* chef = cook(2);
        Game::Job* job = workplace->getJob();

        ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
        // With a cooking time of 0 the kitchen goes from the preparation straight to ready.
        // Waiting for the cooking stage would then pass at once and show nothing.
        if (c.cooking > 0)
        {
            ASSERT_TRUE(stepWhile(Kitchen::KS_COOKING));
        }

        EXPECT_EQ(kitchen->getState(), Kitchen::KS_READY);
        EXPECT_EQ(kitchen->getDinersLeft(), c.diners - 4);
        ASSERT_EQ(meals.meals.size(), 1u);
        EXPECT_EQ(meals.meals[0].food, meal);
        EXPECT_EQ(meals.meals[0].criticals, 0) << "a food without an effect rolls no criticals";
        EXPECT_TRUE(job->isFinished());
        EXPECT_TRUE(chef->isVisible());
        EXPECT_TRUE(kitchen->getCooks().empty());
        EXPECT_FALSE(kitchen->hasCook());
        EXPECT_EQ(kitchen->getFood(), nullptr);
        EXPECT_EQ(kitchen->getSmoke() != nullptr, c.smokeAfter);
        if (c.smokeAfter)
        {
            EXPECT_EQ(kitchen->getSmoke()->getTemplate()->name, "house_smoke_idle");
        }

        // The finished job stays at the workplace until its next step, which is why job could
        // still be asked above. A new order has to wait for this step too.
        workplace->step();
        EXPECT_EQ(workplace->getJob(), nullptr) << "no follow-up job";
    }
}

// The loop variable is both the food's effect and the expected number of criticals: none without
// an effect, one with it. The limit is 1 x 4 + 2 = 6.
TEST_F(KitchenTest, OnlyAFoodWithAnEffectCanTurnOutCritical)
{
    for (int effect : {0, 1})
    {
        SCOPED_TRACE(effect);
        makeKitchen();
        state.setHouseLevel(1);
        meals.meals.clear();
        ASSERT_TRUE(kitchen->startCooking(food(1, 2, effect), 4));
        cook(2); // each roll is at least 3: two rolls reach the limit of 6
        ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
        ASSERT_TRUE(stepWhile(Kitchen::KS_COOKING));
        ASSERT_EQ(meals.meals.size(), 1u);
        EXPECT_EQ(meals.meals[0].criticals, effect);
    }
}

// The job can be taken away while the meal is on the stove. The kitchen then finishes from its own
// state: it still announces the meal, with 0 criticals although the food has an effect, and logs
// the missing job once.
TEST_F(KitchenTest, AMealWhoseJobWentAwayFinishesWithoutCriticals)
{
    ASSERT_TRUE(kitchen->startCooking(food(1, 1, 1), 4));
    cook(3);
    ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
    workplace->removeJob();

    ASSERT_TRUE(stepWhile(Kitchen::KS_COOKING));

    ASSERT_EQ(meals.meals.size(), 1u);
    EXPECT_EQ(meals.meals[0].criticals, 0);
    EXPECT_EQ(countLog("Cooking job is NULL!!!"), 1);
    EXPECT_EQ(kitchen->getCriticalCount(), 0);
}

TEST_F(KitchenTest, CancellingSendsTheCooksOutAndGoesBackToReady)
{
    ASSERT_TRUE(kitchen->startCooking(food(2, 2), 4));
    Worker* first = cook(1);
    Worker* second = cook(2);
    // startCooking has already recorded phase 3; cleared here, the list shows only the change that
    // stopCooking makes.
    state.dayPhases.clear();

    kitchen->stopCooking();

    EXPECT_EQ(workplace->getJob(), nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(kitchen->getCooks().empty());
    EXPECT_EQ(kitchen->getState(), Kitchen::KS_READY);
    EXPECT_EQ(state.dayPhases, std::vector<int>{1});
    ASSERT_NE(kitchen->getSmoke(), nullptr);
    EXPECT_EQ(kitchen->getSmoke()->getTemplate()->name, "house_smoke_idle");
    EXPECT_TRUE(kitchen->startCooking(food(1, 1), 1)) << "a new order is taken";
}

// Phase 1 leaves a reset kitchen alone. Phase 2 makes it ready, takes over the number of diners
// and lights the idle smoke, so the diners have to be set before it.
TEST_F(KitchenTest, TheDayAndTheHouseSetTheKitchenUp)
{
    kitchen->reset();
    state.diners = 5;
    state.setDayPhase(1);
    EXPECT_EQ(kitchen->getState(), Kitchen::KS_RESET) << "only the cooking time readies the kitchen";
    EXPECT_EQ(kitchen->getSmoke(), nullptr);

    state.setDayPhase(2);
    EXPECT_EQ(kitchen->getState(), Kitchen::KS_READY);
    EXPECT_EQ(kitchen->getDinersLeft(), 5);
    ASSERT_NE(kitchen->getSmoke(), nullptr);
    EXPECT_EQ(kitchen->getSmoke()->getTemplate()->name, "house_smoke_idle");

    struct Level
    {
        int level, cookPlaces;
    };
    // The places do not simply follow the level: levels 0 and 1 give one more than their number,
    // levels 3 and 4 give exactly their number.
    for (const Level& l : {Level{0, 1}, Level{1, 2}, Level{3, 3}, Level{4, 4}})
    {
        state.setHouseLevel(l.level);
        EXPECT_EQ(kitchen->getCookPlaces(), l.cookPlaces) << "level " << l.level;
    }
}

TEST_F(KitchenTest, CooksAreTakenWhilePreparingUpToTheCookPlaces)
{
    EXPECT_EQ(kitchen->createWorkerAssignment(), nullptr) << "nothing ordered";
    ASSERT_TRUE(kitchen->startCooking(food(1, 1), 2));

    std::unique_ptr<Game::WorkerAssignment> assignment(kitchen->createWorkerAssignment());
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(assignment->getKind(), Game::AK_COOKING);
    EXPECT_EQ(assignment->getWorkplace(), workplace.get());

    Worker* first = worker(1);
    Worker* second = worker(1);
    // The places are counted by the workplace's list of workers, so one is taken before its worker
    // has come in. Assignments that were created but given to no one do not count.
    workplace->addWorker(first);
    EXPECT_NE(std::unique_ptr<Game::WorkerAssignment>(kitchen->createWorkerAssignment()), nullptr);
    workplace->addWorker(second);
    EXPECT_EQ(kitchen->createWorkerAssignment(), nullptr) << "both places taken";
    ASSERT_EQ(meals.assigned.size(), 2u);
    EXPECT_EQ(meals.assigned[1].kind, Game::Workplace::WT_KITCHEN);
    EXPECT_TRUE(meals.assigned[1].noContent);
    EXPECT_EQ(meals.assigned[1].worker, second);
    // Both are taken off again, so that the last check fails because of the stage and not because
    // the places are full.
    workplace->removeWorker(first);
    workplace->removeWorker(second);

    kitchen->onWorkerEntered(workplace->getJob(), first);
    ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
    EXPECT_EQ(kitchen->createWorkerAssignment(), nullptr) << "cooking, no more cooks";
}

// A worker who has gone in is hidden, so he must not stay selected. Someone else going in has to
// leave the selection as it is.
TEST_F(KitchenTest, TheSelectedWorkerIsDeselectedWhenHeGoesIn)
{
    ASSERT_TRUE(kitchen->startCooking(food(1, 1), 2));
    Worker* other = worker(1);
    Worker* selected = worker(1);
    picking.selected = selected;
    kitchen->onWorkerEntered(workplace->getJob(), other);
    EXPECT_EQ(picking.selected, selected);
    kitchen->onWorkerEntered(workplace->getJob(), selected);
    EXPECT_EQ(picking.selected, nullptr);
}

TEST_F(KitchenTest, ShownSmokeIsTrackedSoThatItNeverPilesUp)
{
    state.diners = 100;
    state.setDayPhase(2);
    for (int meal = 0; meal < 3; ++meal)
    {
        SCOPED_TRACE(meal);
        Game::Effect* idle = kitchen->getSmoke();
        ASSERT_NE(idle, nullptr);
        // One portion and no cooking stage keep each round short, and with 100 diners some are
        // left every time, so the idle smoke comes back.
        ASSERT_TRUE(kitchen->startCooking(food(1, 0), 1));
        cook(2);
        EXPECT_NE(kitchen->getSmoke(), idle) << "cooking smoke in place of the idle one";
        ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
        workplace->step();

        // The next cooking time shows the smoke the kitchen already shows.
        Game::Effect* after = kitchen->getSmoke();
        state.setDayPhase(2);
        EXPECT_EQ(kitchen->getSmoke(), after);
        // The update gives the manager a chance to clear away smokes that are done. If the kitchen
        // lost hold of one, it would stay and the count would grow with each meal.
        effects->update(0.0f);
        EXPECT_LE(effects->getEffectCount(), 2u) << "the smoke shown and the last one faded out";
    }
}

// The effect manager can delete a smoke the kitchen still points at, so the kitchen has to learn
// of it. The effects go at three moments: during the preparation, after the meal while the smoke
// for the remaining diners shows, and after the cooking was stopped.
TEST_F(KitchenTest, SmokeDeletedWithAllEffectsIsNeverTouchedAgain)
{
    state.diners = 100;
    state.setDayPhase(2);
    ASSERT_TRUE(kitchen->startCooking(food(1, 1), 4));
    cook(2);
    ASSERT_NE(kitchen->getSmoke(), nullptr);

    effects->destroyAllEffects(); // a season starts
    EXPECT_EQ(kitchen->getSmoke(), nullptr);

    // Under the sanitizers: no fade, stop or release reaches a deleted effect.
    ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
    ASSERT_TRUE(stepWhile(Kitchen::KS_COOKING));
    ASSERT_NE(kitchen->getSmoke(), nullptr) << "a new smoke for the diners left";
    effects->destroyAllEffects();
    kitchen->stopCooking();
    effects->destroyAllEffects();
    // Deleted here and not in TearDown, so that the kitchen's destructor runs while its last smoke
    // is already gone.
    kitchen.reset();
}

// The gain is that of the row for the cook's dexterity, times the scaled seconds inside, times
// 1.25. A dexterity four above the last row has to use the last row instead of reading past the
// table.
TEST_F(KitchenTest, ExperienceFollowsTheTimeInTheKitchenAtAClampedDexterity)
{
    loadBundledFarm();
    WorkTest::StubHouse house(Ogre::Vector3(BundledFarmScene::kFarmhouse.x, 0.0f, BundledFarmScene::kFarmhouse.y));
    const Game::RuleTables& rules = Game::GameDesignData::single().getRuleTables();
    struct Case
    {
        int dexterity;
        int row; ///< of "exp gain"
    };
    const int lastRow = rules.getExpGainRowCount() - 1;
    for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{lastRow + 4, lastRow}})
    {
        SCOPED_TRACE(c.dexterity);
        // The assignment of the round before points at the workplace that makeKitchen() is about
        // to delete.
        for (Worker* w : cooks)
            w->clearAssignments();
        makeKitchen();
        state.setHouseLevel(1);
        ASSERT_TRUE(kitchen->startCooking(food(1, 1), 2));
        Worker* chef = worker(2, BundledFarmScene::kWestEntrance);
        chef->getTraits()->setBaseAttributes(0, c.dexterity, 0);
        chef->getTraits()->updateAttributes();
        ASSERT_EQ(chef->getTraits()->getDexterity(), c.dexterity);
        auto* assignment = new Game::GoCookingAssignment(workplace.get(), &house);
        chef->pushAssignment(assignment);
        // The frame makes the pushed assignment the current one. It has to be that before the
        // worker comes in, since the kitchen writes the start time and the experience to it.
        frame(kFrame);
        ASSERT_EQ(chef->getCurrentAssignment(), assignment);

        // A start other than 0 shows that the stay is measured from the entry and not from the
        // beginning of the clock.
        state.clock = 10.0f;
        kitchen->onWorkerEntered(workplace->getJob(), chef);
        EXPECT_FLOAT_EQ(assignment->getStartTime(), 10.0f);
        ASSERT_TRUE(stepWhile(Kitchen::KS_PREPARING));
        const float inside = state.clock - 10.0f;
        // The experience is already credited when the preparation ends, although this cook, being
        // the only one, stays on for the cooking stage.
        EXPECT_NEAR(assignment->getExperience(), rules.getExpGain(c.row) * inside * 0.02f * 1.25f, 1e-3f);
    }
}

// Full plates hold four and a smaller one takes what is left over: 6 gives {2, 4}, while 8 divides
// evenly and needs none. No portions give no plates rather than an empty one.
TEST(Kitchen, MealsGoOnPlatesOfFourWithTheRestFirst)
{
    struct Case
    {
        int portions;
        std::vector<int> plates;
    };
    const std::vector<Case> cases = {
        {9, {1, 4, 4}}, {8, {4, 4}}, {4, {4}}, {3, {3}}, {6, {2, 4}}, {0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kitchen::plateSizes(c.portions), c.plates) << c.portions << " portions";
}

// The second lookup shows that a missing file gives null, so a result from the first proves that
// the file is there. The silent engine makes this work without a sound device.
TEST(Kitchen, TheMealReadySoundIsBundled)
{
    Game::SoundManager sound;
    Game::AppConfig config;
    sound.init(config, OrvalenTest::dataDir() + "/", SoundEngine::createSilent());
    const SoundEngine::SoundPtr noon = sound.play2DTracked("ui\\theme-noon.ogg", false, false);
    ASSERT_NE(noon, nullptr);
    EXPECT_GT(noon->getPlayLength(), 0);
    EXPECT_EQ(sound.play2DTracked("ui\\theme-none.ogg", false, false), nullptr) << "a name that is not there";
}
