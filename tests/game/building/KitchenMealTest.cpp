// A meal from the order to the last portion eaten, on the farm that comes
// with the game: the generated farmhouse with its kitchen, a real cook, the
// food stack on the kitchen table and the plates served at the eating place.

#include "game/building/Building.h"
#include "game/building/FarmServices.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/EffectManager.h"
#include "game/present/Model.h"
#include "game/present/ScaleFader.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "tests/game/building/FarmFixture.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

using Game::Kitchen;
using Game::Prop;
using Game::Worker;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

/// Writes down the meals cooked and the portions eaten.
class MealEvents : public Game::GameplayListener
{
public:
    // Keeps the meals in the order they finish, while the criticals are those of the latest meal
    // only. Tests that cook several meals wait on the size of the list or clear it in between.
    void onCookingFinished(const Game::FoodTypeInfo* food, int criticals) override
    {
        cooked.push_back(food);
        cookingCriticals = criticals;
    }
    void onFoodEaten(Game::CharacterTraits* eater, const Game::FoodTypeInfo* food, std::uint8_t bonus) override
    {
        eaten.push_back({eater, food, bonus});
    }

    struct Eaten
    {
        Game::CharacterTraits* eater;
        const Game::FoodTypeInfo* food;
        // Wider than the event's std::uint8_t, which a failed expectation would print as a
        // character.
        int bonus;
    };
    std::vector<const Game::FoodTypeInfo*> cooked;
    // -1 until a meal is cooked, so that it differs from a finished meal without criticals, which
    // gives 0.
    int cookingCriticals = -1;
    std::vector<Eaten> eaten;
};

/** The bundled farm with its generated farmhouse at level 0 (one cook
    place), the farm's work manager with its kitchen, the kitchen's
    workplace with a door into the farm's paths, the prop manager with an
    eating place in the farmhouse yard, a scale fader stepped with the
    frames and an effect manager whose smokes show nothing. */
class KitchenFarm : public WorkTest::WorkerScene
{
protected:
    // Builds the farm from the outside in: design data, materials and effects, then the terrain,
    // the services, the house, the workplace with its door and last the eating place. The steps
    // take pointers and positions from those before them, so the order matters. A failed assertion
    // in here keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        WorkerScene::SetUp();
        const std::string dir = OrvalenTest::dataDir() + "/scripts/game/";
        mData.loadActivities(dir + "activities.xml");
        mData.loadContentDb(dir + "content.db");
        createFarmhouseMaterials();
        enableJobIcons();
        // The hub is a singleton and outlives the test, while events is a member of the fixture,
        // so TearDown has to take it out again.
        Game::GameplayHub::single().addGameplayListener(&events);
        makeEffects();
        loadBundledFarm();

        farm.reset(new Game::FarmServices);
        farm->setScenarioState(&state);
        farm->setInterface(&picking);
        farm->setTerrain(mpTerrain.get());
        farm->setNavGraph(&mpTerrain->getNavGraph());
        farm->setScaleFader(&fader);
        // The worker scene's own manager gives way to one with a kitchen, owned by the farm.
        // mpWorkManager is null from here on, which is why hire() creates its workers through the
        // farm.
        mpWorkManager.reset();
        farm->setWorkManager(new Game::WorkManager(new Game::Kitchen(farm.get()), mpRoutes.get(), &picking, &bubbles));
        farm->getWorkManager()->setCharacterManager(mpManager.get());
        kitchen = farm->getKitchen();
        ASSERT_NE(kitchen, nullptr);

        // Map points are Vector2 values whose y is the z of the world; the height is that of the
        // ground under the point.
        Ogre::SceneNode* houseNode = mScene->getRootSceneNode()->createChildSceneNode(
            Vector3(BundledFarmScene::kFarmhouse.x, groundHeight(BundledFarmScene::kFarmhouse),
                    BundledFarmScene::kFarmhouse.y));
        house = new Game::Building;
        farm->setBuilding(house);
        house->setFarm(farm.get());
        house->setNode(houseNode);
        house->setModelName("farmhouse");
        // The layout comes before getPart(1), which needs the parts. The kitchen joins the part's
        // listeners before setLevel, so that it is already listening when the level is set.
        house->loadLayout();
        house->getPart(1)->addListener(kitchen);
        house->setLevel(0);

        Ogre::SceneNode* iconNode =
            mScene->getRootSceneNode()->createChildSceneNode(house->getKitchenJobIconPosition());
        cooking = farm->getWorkManager()->createWorkplace(Game::Workplace::WT_KITCHEN, iconNode);
        const Vector3 door = house->getDoorEntry();
        // Walkers need a way to the workplace, so the node at the house door is linked to the path
        // and road nodes near it. Without a link no cook could walk in and the tests would only
        // time out, so the setup stops here instead.
        Game::NavNode* doorNode = new Game::NavNode(Vector2(door.x, door.z), Game::NNK_ENTRANCE);
        ASSERT_GT(mpTerrain->getNavGraph().connectNode(doorNode, Game::NNK_PATH | Game::NNK_ROAD, 3.0f), 0);
        cooking->addEntry(new Game::Entry(doorNode, 1.0f, Vector2::ZERO));
        kitchen->setWorkplace(cooking);

        farm->setPropManager(new Game::PropManager(farm.get()));
        Game::PropManager& props = *farm->getPropManager();
        const Vector3 at(kEatingPlace.x, groundHeight(kEatingPlace), kEatingPlace.y);
        eatingPlace = props.addPropPlace(Game::PPT_EATING, mScene->getRootSceneNode()->createChildSceneNode(at));
        props.registerPlace(eatingPlace, true, mScene->getRootSceneNode()->createChildSceneNode(at + Vector3(0, 2, 0)));
    }

    void TearDown() override
    {
        // The farm goes first, while the effects, the fader, the traits and the terrain that its
        // objects use still exist. Leaving it to the fixture's destructor would be too late:
        // mTraits is declared after farm and is therefore destroyed before it, under workers that
        // still point at their traits.
        farm.reset();
        effects.reset();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    void makeEffects()
    {
        const std::string dir = OrvalenTest::makeTempDir("kitchen_meal_effects") + "/";
        // The unnamed stream is closed at the end of this statement, so the file is complete when
        // loadTemplates reads it.
        std::ofstream(dir + "effects.xml") << "<effects>"
                                              "<e name='house_smoke_idle'><p/><s/><o x='0' y='0' z='0'/></e>"
                                              "<e name='house_smoke_cooking'><p/><s/><o x='0' y='0' z='0'/></e>"
                                              "<e name='food_platesmoke'><p/><s/><o x='0' y='0' z='0'/></e>"
                                              "</effects>";
        effects.reset(new Game::EffectManager);
        effects->loadTemplates(dir + "effects.xml");
    }

    /// A hand of the farm with the cooking level, at the farm's west entrance.
    Worker* hire(int cookingLevel)
    {
        // The fixture owns the traits and the worker gets a bare pointer, so an entry must outlive
        // its worker. Growing the vector moves the unique_ptrs but not the traits behind them. The
        // names count from Hand1, since the size is read after the push.
        mTraits.push_back(labourer());
        mTraits.back()->setName("Hand" + std::to_string(mTraits.size()));
        mTraits.back()->setRole(Game::CR_LABOURER);
        mTraits.back()->setBaseAttributes(4, 4, 4);
        mTraits.back()->updateAttributes();
        mTraits.back()->setSkillLevel(Game::S_COOKING, cookingLevel);
        Worker* worker = farm->getWorkManager()->createWorker(mTraits.back().get());
        const Vector2& at = BundledFarmScene::kWestEntrance;
        worker->getCharacter()->setPosition(Vector3(at.x, groundHeight(at), at.y));
        return worker;
    }

    /// One frame as the farm runs it: the fixed step with the clock, then the figures, the hub, the workers, the house and the fader.
    void tick()
    {
        state.clock += kFrame;
        farm->getWorkManager()->step();
        mpManager->update(kFrame);
        Game::GameplayHub::single().updateAnimables(kFrame);
        farm->getWorkManager()->update(kFrame);
        house->update(kFrame);
        fader.update(kFrame);
    }

    // Runs whole frames until the condition holds or the seconds of game time are used up, and
    // returns whether it came to hold. A test can also expect false, to show that something does
    // not happen for a while.
    bool tickUntil(const std::function<bool()>& condition, float seconds)
    {
        return tickFramesUntil(condition, seconds, [this] { tick(); });
    }

    // Null when the prop is null, has no controller or has one of another class, so one check in
    // the test covers all three.
    template <class Controller>
    static Controller* controllerOf(const Prop* prop)
    {
        return prop ? dynamic_cast<Controller*>(prop->getController()) : nullptr;
    }

    // The eating table stands in the farmhouse yard, beside the paths.
    const Vector2 kEatingPlace = BundledFarmScene::kFarmhouse + Vector2(0, 1);

    MealEvents events;
    WorkTest::RecordingHouseScenario state;
    WorkTest::PickRecorder picking;
    Game::ScaleFader fader{false};
    std::unique_ptr<Game::EffectManager> effects;
    std::unique_ptr<Game::FarmServices> farm;
    std::vector<std::unique_ptr<Game::CharacterTraits>> mTraits;
    Game::Building* house = nullptr;        ///< owned by the farm
    Kitchen* kitchen = nullptr;             ///< owned by the farm's work manager
    Game::Workplace* cooking = nullptr;     ///< owned by the farm's work manager
    Game::PropPlace* eatingPlace = nullptr; ///< owned by the prop manager
};

} // namespace

// The stages build on one another, so what later stages rest on is asserted fatally, while details
// such as the smoke and the bell are only expected. One plate is followed to its end; the others
// stay on the stack.
TEST_F(KitchenFarm, AMealIsCookedStackedServedAndEatenPortionByPortion)
{
    const Game::FoodTypeInfo* tea = Game::GameDesignData::single().getFoodType("herb_tea");
    ASSERT_NE(tea, nullptr);
    ASSERT_EQ(kitchen->getCookPlaces(), 1);
    // The diners are set before the phase, because the kitchen takes their number when phase 2
    // makes it ready.
    state.diners = 9;
    state.setDayPhase(2);
    ASSERT_TRUE(kitchen->startCooking(tea, 9));

    Worker* cook = hire(2);
    Game::WorkerAssignment* goCooking = cooking->createWorkerAssignment();
    ASSERT_NE(goCooking, nullptr);
    cook->pushAssignment(goCooking);
    ASSERT_TRUE(tickUntil([&] { return kitchen->hasCook(); }, 120.0f)) << "the cook walks in";
    EXPECT_FALSE(cook->isVisible());
    EXPECT_EQ(kitchen->getSmoke()->getTemplate()->name, "house_smoke_cooking");
    ASSERT_TRUE(tickUntil([&] { return !events.cooked.empty(); }, 60.0f));
    EXPECT_EQ(events.cooked, std::vector<const Game::FoodTypeInfo*>{tea});
    EXPECT_TRUE(cook->isVisible());
    EXPECT_TRUE(house->getPart(1)->getBell()->isRinging());

    // The plates stand on the kitchen table of the house level, the odd one at the bottom.
    Prop* stackProp = farm->getPropManager()->findProp("food_stack");
    ASSERT_NE(stackProp, nullptr);
    Ogre::SceneNode* table =
        house->getPart(1)->getCurrentModel()->getNode("table_kitchen1", true, Game::Model::NM_EXACT);
    ASSERT_NE(table, nullptr);
    // World positions, because the stack's node and the table need not share a parent; a
    // thousandth of a unit is left for rounding.
    EXPECT_TRUE(stackProp->getNode()->_getDerivedPosition().positionEquals(table->_getDerivedPosition(), 1e-3f));
    auto* stack = controllerOf<Game::PropFoodStack>(stackProp);
    ASSERT_NE(stack, nullptr);
    std::vector<int> plates;
    for (const Prop* plate : stack->getPlates())
    {
        const auto* salver = controllerOf<Game::PropSalver>(plate);
        ASSERT_NE(salver, nullptr);
        EXPECT_EQ(salver->getFood(), tea);
        // The test leaves open whether the meal turned out critical and asks only that each plate
        // agrees with the number the hub announced.
        EXPECT_EQ(salver->hasBonus(), events.cookingCriticals != 0);
        plates.push_back(salver->getPortions());
    }
    // 9 = 1 + 4 + 4: what is left over from the full plates of four comes first in the list, and
    // pop() takes from the other end.
    EXPECT_EQ(plates, (std::vector<int>{1, 4, 4}));

    // The top plate goes to the eating place as the prop tool carries it.
    Prop* plate = stack->pop();
    ASSERT_NE(plate, nullptr);
    // The plate leaves the stack's place before it takes the new one. restock() follows the move,
    // so that the stack deals with what it has left; without any plate it would start to shrink
    // away.
    plate->removeFromPlace();
    plate->place(eatingPlace);
    stack->restock();
    // Placing the plate is what posted this job at the eating place; the test itself never orders
    // any eating.
    Game::Job* meal = eatingPlace->getWorkplace()->getJob();
    ASSERT_NE(meal, nullptr);
    EXPECT_EQ(meal->getWorkType(), Game::W_EAT);
    std::vector<int> seats;
    for (const Game::Activity* portion : meal->getActivities())
        seats.push_back(portion->getTag());
    EXPECT_EQ(seats, (std::vector<int>{0, 1, 2, 3})) << "the plate's four seats";

    std::vector<Worker*> diners = {hire(0), hire(0), hire(0), hire(0)};
    for (Worker* diner : diners)
    {
        // The place must grant an assignment for each of the four seats, also to the last diner
        // after three have been sent.
        Game::WorkerAssignment* goEating = eatingPlace->getWorkplace()->createWorkerAssignment();
        ASSERT_NE(goEating, nullptr);
        diner->pushAssignment(goEating);
    }
    ASSERT_TRUE(tickUntil([&] { return events.eaten.size() == 4u; }, 300.0f));
    for (const MealEvents::Eaten& portion : events.eaten)
    {
        EXPECT_EQ(portion.food, tea);
        EXPECT_EQ(portion.bonus, events.cookingCriticals != 0 ? 1 : 0);
    }
    // Who finishes first is not fixed, so both lists are sorted by address before they are
    // compared. Both hold four entries, so their equality also shows that no diner ate twice.
    std::vector<Game::CharacterTraits*> eaters;
    for (const MealEvents::Eaten& portion : events.eaten)
        eaters.push_back(portion.eater);
    std::sort(eaters.begin(), eaters.end());
    std::vector<Game::CharacterTraits*> everyDiner;
    for (Worker* diner : diners)
        everyDiner.push_back(diner->getTraits());
    std::sort(everyDiner.begin(), everyDiner.end());
    EXPECT_EQ(eaters, everyDiner) << "a portion each";
    EXPECT_TRUE(tickUntil([&] { return eatingPlace->getPlacedProp() == nullptr; }, 10.0f))
        << "the empty plate shrinks away";
    // Three plates were stacked and one was carried off; serving and clearing it must leave the
    // other two alone.
    EXPECT_EQ(stack->getPlates().size(), 2u);
}

// Five portions give a stack of {1, 4}, and taking the top plate leaves one on it. The teardown
// thus meets a plate at the eating place, another on the stack and a cook inside with unfinished
// work, all at once.
TEST_F(KitchenFarm, TheFarmIsTornDownWhileTheKitchenCooksAndPlatesStand)
{
    const Game::FoodTypeInfo* tea = Game::GameDesignData::single().getFoodType("herb_tea");
    state.diners = 20;
    state.setDayPhase(2);
    ASSERT_TRUE(kitchen->startCooking(tea, 5));
    Worker* cook = hire(3);
    cook->pushAssignment(cooking->createWorkerAssignment());
    ASSERT_TRUE(tickUntil([&] { return !events.cooked.empty(); }, 180.0f));

    // A plate on the table, the rest on the stack, and a new meal on the stove.
    auto* stack = controllerOf<Game::PropFoodStack>(farm->getPropManager()->findProp("food_stack"));
    ASSERT_NE(stack, nullptr);
    Prop* plate = stack->pop();
    plate->removeFromPlace();
    plate->place(eatingPlace);
    // Both conditions matter: an order is refused while the old job is posted, and the single cook
    // place of level 0 is taken until the first cook is off the workplace's list.
    ASSERT_TRUE(tickUntil([&] { return cooking->getJob() == nullptr && cooking->getWorkers().empty(); }, 60.0f));
    ASSERT_TRUE(kitchen->startCooking(tea, 3));
    Worker* second = hire(1);
    second->pushAssignment(cooking->createWorkerAssignment());
    ASSERT_TRUE(tickUntil([&] { return kitchen->hasCook(); }, 120.0f));

    // Under the sanitizers: the props go first, then the kitchen with the workplaces, then the house.
    farm->teardown();
    EXPECT_EQ(farm->getKitchen(), nullptr);
    EXPECT_EQ(farm->getPropManager(), nullptr);
    // The second teardown finds nothing left and must do no harm. The fixture's TearDown destroys
    // the emptied farm after that.
    farm->teardown();
}

// Each case takes the cook out at one stage, checks that the work stands still and has a second
// cook finish the same order. The cases share one farm, so each ends by waiting until job and
// workers are gone, or the next order would be refused.
TEST_F(KitchenFarm, ACookWhoLeavesIsShownAgainAndTheMealWaitsForTheNextCook)
{
    // Prepared, then cooked, with an effect: the kitchen reads its cooks in every stage.
    const Game::FoodTypeInfo* soup = Game::GameDesignData::single().getFoodType("vegetable_soup");
    ASSERT_NE(soup, nullptr);
    // The soup must pass through both stages and have an effect, or the kitchen would roll no
    // criticals. If the design data changed in one of these, the cases would no longer reach the
    // code they name.
    ASSERT_GT(soup->preparationTime, 0);
    ASSERT_GT(soup->cookingTime, 0);
    ASSERT_NE(soup->effect, 0);
    struct Case
    {
        const char* name;
        int stage;    ///< where the cook leaves
        bool removed; ///< taken off the farm, else called off by the player
    };
    const Case cases[] = {
        {"taken away while preparing", Kitchen::KS_PREPARING, true},
        {"called off while preparing", Kitchen::KS_PREPARING, false},
        {"taken away while cooking", Kitchen::KS_COOKING, true},
        {"called off while cooking", Kitchen::KS_COOKING, false},
    };
    // More than the four single portions of the four cases, so that diners are left throughout.
    state.diners = 100;
    state.setDayPhase(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        events.cooked.clear();
        ASSERT_TRUE(kitchen->startCooking(soup, 1));
        Worker* cook = hire(2);
        cook->pushAssignment(cooking->createWorkerAssignment());
        // The preparing state begins with the order, before anyone is inside, so hasCook() is
        // asked as well. In the cooking cases the same cook goes through the preparation first.
        ASSERT_TRUE(tickUntil([&] { return kitchen->hasCook() && kitchen->getState() == c.stage; }, 180.0f));
        ASSERT_FALSE(cook->isVisible());

        if (c.removed)
        {
            // The pointer must not be used after this, which is why the later checks on the cook
            // are made only when he was called off.
            farm->getWorkManager()->removeWorker(cook, true);
        }
        else
        {
            cook->cancelAssignment(false);
            EXPECT_TRUE(cook->isVisible()) << "he walks out in sight";
        }
        EXPECT_TRUE(kitchen->getCooks().empty());
        EXPECT_FALSE(kitchen->hasCook());

        // Past a critical roll and the end of the preparation, had anyone cooked; under the
        // sanitizers nothing reaches a removed cook.
        const float remaining = kitchen->getRemainingWork();
        // 30 s of the scenario are 0.6 scaled seconds at the scale of 0.02, more than the 0.5
        // between two critical rolls. The comparison is exact, so even the smallest piece of work
        // would end the wait.
        ASSERT_FALSE(tickUntil([&] { return kitchen->getRemainingWork() != remaining; }, 30.0f)) << "nobody cooks";
        EXPECT_EQ(kitchen->getState(), c.stage);
        EXPECT_TRUE(events.cooked.empty());
        if (!c.removed)
        {
            EXPECT_TRUE(cook->isVisible());
        }

        // The next cook takes over once the last one is out, and the meal is served.
        ASSERT_TRUE(tickUntil([&] { return cooking->getWorkers().empty(); }, 60.0f));
        // An empty kitchen must call in a cook even in KS_COOKING, where it takes no more while
        // one is inside. With one cook place this works only after the former cook is off the
        // workplace's list.
        Game::WorkerAssignment* takeOver = cooking->createWorkerAssignment();
        ASSERT_NE(takeOver, nullptr);
        Worker* next = hire(2);
        next->pushAssignment(takeOver);
        ASSERT_TRUE(tickUntil([&] { return !events.cooked.empty(); }, 300.0f));
        EXPECT_TRUE(next->isVisible());
        ASSERT_TRUE(tickUntil([&] { return cooking->getJob() == nullptr && cooking->getWorkers().empty(); }, 60.0f));
    }
}

// The part belongs to the house and lives on, so a kitchen that goes has to take itself off the
// part's listeners. After the two resets the fixture's kitchen, cooking and eatingPlace point at
// deleted objects, and nothing below uses them.
TEST_F(KitchenFarm, AKitchenDeletedBeforeTheHouseLeavesItsPartsListeners)
{
    Game::BuildingPart* part = house->getPart(1);
    ASSERT_EQ(part->getListeners(), (std::vector<Game::BuildingPartListener*>{house, kitchen}));

    // The props let go of their workplaces first, then the kitchen goes with its work manager.
    farm->setPropManager(nullptr);
    farm->setWorkManager(nullptr);

    EXPECT_EQ(part->getListeners(), std::vector<Game::BuildingPartListener*>{house});
    // Under the sanitizers: the part's next state reaches no deleted kitchen.
    part->upgradeTo(part->getUpgradeName(part->getNextAvailableLevel()), true);
}

TEST_F(KitchenFarm, AnUpgradedKitchenMovesTheStackedPlatesToItsNewTable)
{
    const Game::FoodTypeInfo* tea = Game::GameDesignData::single().getFoodType("herb_tea");
    state.diners = 20;
    state.setDayPhase(2);
    ASSERT_TRUE(kitchen->startCooking(tea, 9));
    hire(2)->pushAssignment(cooking->createWorkerAssignment());
    ASSERT_TRUE(tickUntil([&] { return !events.cooked.empty(); }, 180.0f));
    Prop* oldStack = farm->getPropManager()->findProp("food_stack");
    // A copy of the list, because the stack it comes from is gone after the upgrade. The plates
    // themselves live on and are compared by address, so new plates with the same food would not
    // pass.
    const std::vector<Prop*> plates = controllerOf<Game::PropFoodStack>(oldStack)->getPlates();
    ASSERT_EQ(plates.size(), 3u);

    // The kitchen part takes its next state, as an upgrade's end does: the old model fades out.
    Game::BuildingPart* part = house->getPart(1);
    ASSERT_FALSE(part->isAtLastState());
    const int before = part->getCurrentLevel();
    part->upgradeTo(part->getUpgradeName(part->getNextAvailableLevel()), true);
    ASSERT_EQ(part->getCurrentLevel(), before + 1);

    std::list<Prop*> stacks;
    farm->getPropManager()->findPropsOfType("food_stack", stacks);
    ASSERT_EQ(stacks.size(), 1u) << "the old stack is gone";
    auto* stack = controllerOf<Game::PropFoodStack>(stacks.front());
    EXPECT_EQ(stack->getPlates(), plates) << "every plate, in its order";
    // The number in the table's name follows the part's level, so this looks for the table of the
    // new model while the old one is still fading out.
    Ogre::SceneNode* table = part->getCurrentModel()->getNode("table_kitchen" + std::to_string(part->getCurrentLevel()),
                                                              true, Game::Model::NM_EXACT);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(stacks.front()->getNode()->_getDerivedPosition().positionEquals(table->_getDerivedPosition(), 1e-3f));
    EXPECT_TRUE(tickUntil([&] { return part->getFadingModelCount() == 0; }, 10.0f)) << "the old kitchen faded out";
}

// Picking goes through the nodes of the part's current model, so the kitchen has to fetch them
// again after an upgrade and drop the old ones before the faded model is destroyed. The last ray
// is cast after the fading, when a kept node would be a dangling pointer.
TEST_F(KitchenFarm, TheKitchenIsPickedOnItsPartsPickNodesAndForgetsThemWhenTheyChange)
{
    Game::BuildingPart* part = house->getPart(1);
    ASSERT_FALSE(part->getPickNodes().empty());
    mScene->getRootSceneNode()->_update(true, false); // the bounds, as a rendered frame leaves them
    const Vector3 centre = part->getPickNodes().front()->_getWorldAABB().getCenter();
    // One ray drops from 50 units above the centre of the first pick node; the other is shifted
    // 200 units along x and has to miss.
    const Ogre::Ray down(centre + Vector3(0, 50, 0), Vector3::NEGATIVE_UNIT_Y);
    const Ogre::Ray aside(centre + Vector3(200, 50, 0), Vector3::NEGATIVE_UNIT_Y);
    EXPECT_TRUE(kitchen->intersects(down));
    EXPECT_FALSE(kitchen->intersects(aside));
    EXPECT_EQ(kitchen->getOwner(), cooking) << "a worker sent to the kitchen is offered the cooking";
    EXPECT_EQ(kitchen->getBindingId(), Game::AB_KITCHEN);

    part->upgradeTo(part->getUpgradeName(part->getNextAvailableLevel()), true);
    ASSERT_FALSE(part->getPickNodes().empty());
    mScene->getRootSceneNode()->_update(true, false);
    const Vector3 moved = part->getPickNodes().front()->_getWorldAABB().getCenter();
    EXPECT_TRUE(kitchen->intersects(Ogre::Ray(moved + Vector3(0, 50, 0), Vector3::NEGATIVE_UNIT_Y)));
    EXPECT_TRUE(tickUntil([&] { return part->getFadingModelCount() == 0; }, 10.0f));
    mScene->getRootSceneNode()->_update(true, false);
    EXPECT_TRUE(kitchen->intersects(Ogre::Ray(moved + Vector3(0, 50, 0), Vector3::NEGATIVE_UNIT_Y)))
        << "no node of the faded model is kept";
}

// Puts the end of a meal into the short time in which the emptied stack still exists but is on its
// way out. The first meal has a single portion, so that taking one plate empties the stack.
TEST_F(KitchenFarm, AMealReadyWhileTheEmptiedStackShrinksGoesOntoANewStack)
{
    const Game::FoodTypeInfo* tea = Game::GameDesignData::single().getFoodType("herb_tea");
    state.diners = 20;
    state.setDayPhase(2);
    ASSERT_TRUE(kitchen->startCooking(tea, 1));
    Worker* cook = hire(2);
    cook->pushAssignment(cooking->createWorkerAssignment());
    ASSERT_TRUE(tickUntil([&] { return events.cooked.size() == 1u; }, 180.0f));
    ASSERT_TRUE(tickUntil([&] { return cooking->getJob() == nullptr && cooking->getWorkers().empty(); }, 60.0f));

    // The next meal is a few steps from done when the player takes the only plate away.
    ASSERT_TRUE(kitchen->startCooking(tea, 4));
    cook->pushAssignment(cooking->createWorkerAssignment());
    // 0.0008 is the work that a pace of 1 does in 0.04 s of the scenario (0.04 x 0.02), so fewer
    // than four such steps are left at the cook's pace. The lower bound of 1 keeps the margin at
    // 0.0032 for a slower cook.
    ASSERT_TRUE(tickUntil(
        [&] {
            return kitchen->hasCook() &&
                   kitchen->getRemainingWork() < 4.0f * 0.0008f * std::max(1.0f, kitchen->getWorkForceCoef());
        },
        180.0f));
    Prop* oldStack = farm->getPropManager()->findProp("food_stack");
    auto* emptied = controllerOf<Game::PropFoodStack>(oldStack);
    ASSERT_NE(emptied, nullptr);
    Prop* plate = emptied->pop();
    plate->removeFromPlace();
    plate->place(eatingPlace);
    // restock() finds no plate left and starts the shrinking. The old stack remains until the
    // fader is done with it, and the second meal has to become ready in that gap.
    emptied->restock();
    ASSERT_TRUE(emptied->isLeaving());
    ASSERT_TRUE(fader.isScaling(oldStack->getNode()));

    ASSERT_TRUE(tickUntil([&] { return events.cooked.size() == 2u; }, 1.0f)) << "ready before the old stack is gone";
    ASSERT_TRUE(tickUntil([&] { return !fader.isScaling(oldStack->getNode()); }, 5.0f));
    tick();
    std::list<Prop*> stacks;
    farm->getPropManager()->findPropsOfType("food_stack", stacks);
    ASSERT_EQ(stacks.size(), 1u) << "the emptied stack went, a new one stands";
    auto* serving = controllerOf<Game::PropFoodStack>(stacks.front());
    ASSERT_EQ(serving->getPlates().size(), 1u) << "the new meal's plate was not lost with the old stack";
    // Four portions mark it as the second meal's plate; the first meal's plate had one and went to
    // the eating place.
    EXPECT_EQ(controllerOf<Game::PropSalver>(serving->getPlates().front())->getPortions(), 4);
}
