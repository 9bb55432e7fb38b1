// The plates of a meal and their stack on the kitchen table, made by the
// prop manager from the bundled design and models, eaten by real workers on
// the farm that comes with the game.

#include "game/building/PropMeal.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "tests/game/building/MealPropFixture.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreSubEntity.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Game::Activity;
using Game::Prop;
using Game::PropFoodStack;
using Game::PropSalver;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

// These tests take plates and food stacks from creation in the prop manager to their deletion. A
// plate gets its food and portions first; placing it on an eating place then posts an eating job
// at the place's workplace with an activity for each portion. The plate follows that job as the
// workplace's listener and goes when the food is gone. A stack holds plates, shows the meal of the
// top one and shrinks away once it is empty and told to restock. The farm tests add terrain and a
// nav graph, so that hired workers walk to the seats and eat.
class PropMeal : public WorkTest::MealPropScene
{
protected:
    /// A new plate of the type with the food and portions, as the kitchen makes it.
    PropSalver* plate(int portions, const std::string& food = "bread", const std::string& type = "salver")
    {
        // Without a node the prop gets one of its own, which goes when the prop is deleted.
        Prop* prop = props().createProp(type, nullptr);
        PropSalver* salver = dynamic_cast<PropSalver*>(prop->getController());
        // An ASSERT cannot stand in a function that returns a value, so the failure is only
        // recorded here.
        EXPECT_NE(salver, nullptr);
        salver->setFood(mData.getFoodType(food));
        // Portions must be set before the plate is placed, since placing lays out the activities
        // from their number.
        salver->setPortions(portions);
        return salver;
    }

    // Tests that compare positions rely on the default spot: plates pushed on the stack are
    // expected at (5, 0, 5).
    PropFoodStack* stack(const Vector3& at = Vector3(5, 0, 5))
    {
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(at);
        Prop* prop = props().createProp("food_stack", node);
        PropFoodStack* foodStack = dynamic_cast<PropFoodStack*>(prop->getController());
        EXPECT_NE(foodStack, nullptr);
        return foodStack;
    }

    // Compares addresses only and never follows the pointer, so it may be asked about a prop that
    // is already deleted.
    bool exists(const Prop* prop) const
    {
        const std::list<Prop*>& all = mFarm.getPropManager()->getProps();
        return std::find(all.begin(), all.end(), prop) != all.end();
    }

    // Slots count from 1 but the result counts from 0: meals shown in slots 1 and 3 give {true,
    // false, true, false}. A slot without an entity counts as not shown.
    static std::vector<bool> shownSlots(Game::MealPlates& plates)
    {
        std::vector<bool> shown;
        for (int slot = 1; slot <= 4; ++slot)
            shown.push_back(plates.getEntity(slot) && plates.getEntity(slot)->getVisible());
        return shown;
    }
};

TEST_F(PropMeal, PlateVisualTakesTheMealEntitiesBySlotAndWearsTheMealOfThePopularity)
{
    struct Case
    {
        // Entity names are unique within an Ogre scene, so each case needs its own.
        const char* name;
        const char* mesh;
        int slot; ///< 0: not a meal entity
    };
    // The slot comes from the digit in the name and not from the order of adding: dish4 comes
    // second and lands in slot 4. Digits outside 1 to 4, or none at all, are refused, and so is
    // rim2, whose digit would fit but whose mesh is not the meal.
    const Case cases[] = {
        {"dish1", "misc_foodplate_meal.mesh", 1}, {"dish4", "misc_foodplate_meal.mesh", 4},
        {"dish3", "misc_foodplate_meal.mesh", 3}, {"dish5", "misc_foodplate_meal.mesh", 0},
        {"dish0", "misc_foodplate_meal.mesh", 0}, {"dish", "misc_foodplate_meal.mesh", 0},
        {"rim2", "misc_foodplate_plate.mesh", 0},
    };
    Game::MealPlates plates;
    for (const Case& c : cases)
    {
        Ogre::Entity* entity = mScene->createEntity(c.name, c.mesh);
        // The std::string makes this compare characters; two plain char pointers would compare
        // addresses.
        if (std::string(c.mesh) == "misc_foodplate_plate.mesh")
            entity->setMaterialName("misc_foodplate_plate"); // whatever the mesh was loaded with before
        EXPECT_EQ(plates.addEntity(entity), c.slot != 0) << c.name;
        if (c.slot)
        {
            EXPECT_EQ(plates.getEntity(c.slot), entity) << c.name;
        }
    }
    // No dish2 was added, so this slot stays null, and the loops below have to leave it out.
    EXPECT_EQ(plates.getEntity(2), nullptr);

    // Three portions mean slots 1 to 3. Slot 2 has no entity and must be skipped without harm, and
    // slot 4 lies beyond the count, which leaves 1 and 3 visible.
    plates.showPortions(3);
    EXPECT_EQ(shownSlots(plates), (std::vector<bool>{true, false, true, false})) << "slot 2 is empty";

    const struct
    {
        const char* food;
        const char* material;
    } meals[] = {
        {"bread", "misc_foodplate_meal1"}, {"porridge", "misc_foodplate_meal2"}, {"apple_pie", "misc_foodplate_meal4"}};
    for (const auto& meal : meals)
    {
        // Popularity counts from 0 and the material names from 1: apple_pie must have popularity 3
        // to wear misc_foodplate_meal4. Checked first, so that changed design data is reported as
        // such and not as a wrong material.
        ASSERT_EQ(mData.getFoodType(meal.food)->popularity + 1,
                  meal.material[std::string(meal.material).size() - 1] - '0');
        plates.showMeal(mData.getFoodType(meal.food));
        for (int slot : {1, 3, 4})
            EXPECT_EQ(plates.getEntity(slot)->getSubEntity(0)->getMaterialName(), meal.material) << meal.food;
    }
}

TEST_F(PropMeal, ANewPlateHoldsItsFourPortionsAndARestingAnimationAndCannotBePicked)
{
    PropSalver* salver = plate(3, "omelette");
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_NE(salver->getPlates().getEntity(slot), nullptr) << slot;
    // The fourth meal entity exists but stays hidden, because visibility follows the three
    // portions and not the entities present.
    EXPECT_EQ(shownSlots(salver->getPlates()), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(salver->getPlates().getEntity(1)->getSubEntity(0)->getMaterialName(), "misc_foodplate_meal3");
    ASSERT_NE(salver->getPlates().getAnimationState(), nullptr);
    // The state is there but switched off; on a stack that has finished growing the same animation
    // is expected to be enabled.
    EXPECT_FALSE(salver->getPlates().getAnimationState()->getEnabled());
    // Compared for equality, so a plate that also fitted a further kind of place would fail here.
    EXPECT_EQ(salver->getProp()->getPlaceMask(), Game::PPT_EATING | Game::PPT_PARK);
    ASSERT_NE(salver->getProp()->getActiveEntity(), nullptr);
    EXPECT_FALSE(salver->getProp()->getActiveEntity()->isPickable());
}

TEST_F(PropMeal, PortionsAreDealtRoundTheSeatsAndWaitForTheOneBeforeThemAtTheirSeat)
{
    struct Case
    {
        // Offsets from the centre of the place, given to the prop type as its action points.
        std::vector<Vector2> seats;
        int portions;
        // Portion i goes to seat i modulo the number of seats in use.
        std::vector<int> seatOfPortion;
        // The portion one full round earlier, i minus the seats in use; the first round waits for
        // nothing.
        std::vector<int> waitsFor; ///< index of the portion waited for, -1 for none
        std::vector<bool> shown;
    };
    // With two seats, portion 2 sits at 2 % 2 = 0 and waits for portion 0. With six seats only
    // four are used, so portion 4 returns to seat 0 and waits for portion 0. The meals shown are
    // the smaller of portions and used seats: 4 portions at 2 seats show 2, and 1 portion at 4
    // seats shows 1.
    const Case cases[] = {
        {{Vector2(-1, 1), Vector2(1, 1)}, 4, {0, 1, 0, 1}, {-1, -1, 0, 1}, {true, true, false, false}},
        {{Vector2(0, 1)}, 3, {0, 0, 0}, {-1, 0, 1}, {true, false, false, false}},
        // Six seats are four: one per meal on the plate.
        {{Vector2(-1, 1), Vector2(1, 1), Vector2(-1, -1), Vector2(1, -1), Vector2(0, 2), Vector2(0, -2)},
         6,
         {0, 1, 2, 3, 0, 1},
         {-1, -1, -1, -1, 0, 1},
         {true, true, true, true}},
        {{Vector2(-1, 1), Vector2(1, 1), Vector2(-1, -1), Vector2(1, -1)}, 1, {0}, {-1}, {true, false, false, false}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        // Every case stores its seats under a type name of its own, so no case meets the seats of
        // another.
        const std::string type = "salver_case" + std::to_string(++n);
        storePropTypeLike(type, "salver", c.seats);
        // The places lie 10 apart along x, as the plates of earlier cases are still standing.
        const Vector2 at(10.0f * n, 3.0f);
        Game::PropPlace* place = placeWithWorkplace(Game::PPT_EATING, at);
        PropSalver* salver = plate(c.portions, "bread", type);
        // The job is there as soon as this returns; no update has to run before the checks below.
        salver->getProp()->place(place);

        Game::Workplace* wp = place->getWorkplace();
        EXPECT_EQ(wp->getListener(), salver);
        ASSERT_NE(wp->getJob(), nullptr);
        EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_EAT);
        const std::vector<Activity*>& eating = wp->getJob()->getActivities();
        // Has to stop the test on a mismatch, because the loop indexes the expected lists by the
        // activities found.
        ASSERT_EQ(eating.size(), c.seatOfPortion.size()) << type;
        for (std::size_t i = 0; i < eating.size(); ++i)
        {
            const Activity* a = eating[i];
            EXPECT_EQ(a->getInfo()->name, "food_eat");
            // The tag carries the index of the seat, which the position check below relies on.
            EXPECT_EQ(a->getTag(), c.seatOfPortion[i]) << type << " portion " << i;
            ASSERT_EQ(a->getSpots().size(), 1u);
            // In the first case portion 1 has seat (1, 1) on a place at (10, 3), so its spot is at
            // (11, 4).
            const Vector2 seat = at + c.seats[static_cast<std::size_t>(c.seatOfPortion[i])];
            EXPECT_TRUE(a->getSpots()[0]->getPosition().positionEquals(seat, 1e-4f)) << type << " portion " << i;
            // The eater faces the plate: from (11, 4) towards (10, 3) is (-1, -1), scaled to
            // length one.
            EXPECT_TRUE(a->getSpots()[0]->getDirection().positionEquals((at - seat).normalisedCopy(), 1e-4f));
            if (c.waitsFor[i] < 0)
            {
                EXPECT_FALSE(a->hasPrerequisites()) << type << " portion " << i;
                EXPECT_TRUE(a->isReady());
            }
            else
            {
                // Just the portion directly before at the same seat, not the whole chain: with one
                // seat, portion 2 lists portion 1 and not portion 0.
                EXPECT_EQ(a->getPrerequisites(),
                          std::vector<Activity*>{eating[static_cast<std::size_t>(c.waitsFor[i])]})
                    << type << " portion " << i;
                EXPECT_TRUE(a->isWaiting());
            }
        }
        EXPECT_EQ(shownSlots(salver->getPlates()), c.shown) << type;
        EXPECT_FALSE(salver->getProp()->isMovable());

        // The table with its shadow came with the plate.
        int tables = 0, shadows = 0;
        for (Ogre::MovableObject* object : salver->getProp()->getNode()->getAttachedObjects())
        {
            // The cast is unchecked and holds as long as only entities are attached to the plate's
            // node.
            const Ogre::Entity* entity = static_cast<const Ogre::Entity*>(object);
            if (entity->getMesh()->getName() == "misc_foodplate_table.mesh")
                ++tables;
            if (entity->getMesh()->getName() == "misc_foodplate_table_shadow.mesh")
            {
                ++shadows;
                EXPECT_EQ(entity->getRenderQueueGroup(), 40);
                // Only the first 11 characters are compared. Several plates stand in one scene,
                // where entity names must differ, so the rest of the name is left open.
                EXPECT_EQ(entity->getName().compare(0, 11, "tableshadow"), 0);
            }
        }
        EXPECT_EQ(tables, 1);
        EXPECT_EQ(shadows, 1);
    }
}

TEST_F(PropMeal, APlateOnAPlaceWhoseWorkplaceIsBusyPostsNoSecondJob)
{
    // A park place this time, which the plate's mask allows, so the busy workplace is the only
    // obstacle.
    Game::PropPlace* place = placeWithWorkplace(Game::PPT_PARK);
    WorkTest::RecordingOwner park;
    Game::Workplace* wp = place->getWorkplace();
    wp->setListener(&park);
    Game::Job* parkJob = new Game::Job(Game::W_REST);
    wp->setJob(parkJob);

    PropSalver* salver = plate(2);
    // Placing goes through even so: a busy workplace is no error, the plate just posts no job
    // there.
    EXPECT_NO_THROW(salver->getProp()->place(place));
    EXPECT_EQ(wp->getJob(), parkJob);
    EXPECT_EQ(wp->getListener(), &park);
    // The job running here is the park's, so the plate must not send anyone to it.
    EXPECT_EQ(salver->createWorkerAssignment(), nullptr);
}

/// The eating place on the farm that comes with the game, beside the path along the big field set.
class PropMealOnFarm : public PropMeal
{
protected:
    // The base class sets up the farm and the scene first. Terrain and nav graph follow before any
    // place is made, because a place can only be joined to a path that is already there.
    void SetUp() override
    {
        PropMeal::SetUp();
        loadBundledFarm();
        mFarm.setTerrain(mpTerrain.get());
        mFarm.setNavGraph(&mpTerrain->getNavGraph());
    }

    Game::PropPlace* eatingPlace(const Vector2& at)
    {
        // The y of the flat position is the world's z; the height is read from the terrain.
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(Vector3(at.x, groundHeight(at), at.y));
        Ogre::SceneNode* icon = node->createChildSceneNode(Vector3(0, 2, 0));
        Game::PropPlace* place = props().addPropPlace(Game::PPT_EATING, node);
        props().registerPlace(place, false, icon);
        return place;
    }

    Game::Worker* hire(const Vector2& at)
    {
        // The fixture keeps the traits and the worker gets a bare pointer, so they have to stay in
        // mTraits as long as the worker lives.
        mTraits.push_back(labourer());
        mTraits.back()->setName("Diner" + std::to_string(mTraits.size()));
        mTraits.back()->setBaseAttributes(4, 4, 4);
        // Must follow setBaseAttributes, so that the attributes are worked out from the new base
        // values.
        mTraits.back()->updateAttributes();
        Game::Worker* worker = mpWork->createWorker(mTraits.back().get());
        worker->getCharacter()->setPosition(Vector3(at.x, groundHeight(at), at.y));
        return worker;
    }
};

TEST_F(PropMealOnFarm, FourDinersEatFourPortionsAtTwoSeatsOneEventEachAndThePlateGoes)
{
    // Two seats for four portions: portions 2 and 3 become ready only when 0 and 1 are eaten.
    storePropTypeLike("salver_two", "salver", {Vector2(-1.2f, 0.0f), Vector2(1.2f, 0.0f)});
    Game::PropPlace* place = eatingPlace(Vector2(34.0f, 72.0f));
    Game::Workplace* wp = place->getWorkplace();
    ASSERT_NE(wp, nullptr);
    ASSERT_FALSE(wp->getEntries().empty()) << "the place is joined to the path";

    PropSalver* salver = plate(4, "vegetable_soup", "salver_two");
    salver->setBonus(true);
    Prop* prop = salver->getProp();
    // Kept for comparing addresses at the end, when the entity itself is gone.
    Game::PropActiveEntity* pickable = prop->getActiveEntity();
    prop->removeFromPlace(); // the prop tool took it off the stack
    EXPECT_TRUE(fader.isScaling(prop->getNode()));
    prop->place(place);
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(events.posted, std::vector<int>{Game::W_EAT});

    // One portion a diner: two sit down at once; the seats are taken for the other two,
    // who find nothing to eat yet and are sent again once the first two are done.
    std::vector<Game::Worker*> diners;
    // The seats are at x 32.8 and 35.2. The first two diners start 2.8 away, one on each side, and
    // the other two 4.8 away, so the first pair gets there first.
    for (float x : {30.0f, 38.0f, 28.0f, 40.0f})
        diners.push_back(hire(Vector2(x, 72.0f)));
    for (Game::Worker* diner : diners)
    {
        Game::WorkerAssignment* assignment = wp->createWorkerAssignment();
        ASSERT_NE(assignment, nullptr);
        diner->pushAssignment(assignment);
    }

    // Counted from the events, so both portions have been reported to the hub before the plate's
    // own count is read.
    ASSERT_TRUE(tickUntil([&] { return events.eaten.size() >= 2; }, 120.0f)) << "the first two portions";
    EXPECT_EQ(salver->getPortions(), 2);
    const auto idle = [](Game::Worker* diner) {
        // A worker may have no assignment at the moment of asking, so that is tested before its
        // kind.
        return diner->getCurrentAssignment() && diner->getCurrentAssignment()->getKind() == Game::AK_IDLE;
    };
    ASSERT_TRUE(tickUntil([&] { return idle(diners[2]) && idle(diners[3]); }, 60.0f));
    for (std::size_t i = 2; i < diners.size(); ++i)
    {
        Game::WorkerAssignment* assignment = wp->createWorkerAssignment();
        ASSERT_NE(assignment, nullptr);
        // Pushed before the idling is cancelled, so that the worker has a meal to turn to at once.
        diners[i]->pushAssignment(assignment);
        diners[i]->cancelAssignment(true); // out of idling, as the manager tool sends a worker
    }
    // From here on prop and salver are gone; below, only the workplace, the place and the recorded
    // events are read.
    ASSERT_TRUE(tickUntil([&] { return !exists(prop); }, 120.0f)) << "eaten up, shrunk away and deleted";

    ASSERT_EQ(events.eaten.size(), 4u);
    std::vector<Game::CharacterTraits*> eaters;
    for (const WorkTest::MealEvents::Eaten& eaten : events.eaten)
    {
        EXPECT_EQ(eaten.food, mData.getFoodType("vegetable_soup"));
        EXPECT_EQ(eaten.amount, 1) << "the kitchen's bonus";
        eaters.push_back(eaten.eater);
    }
    // Four events and four diners with one hit each: nobody ate twice and nobody was left out.
    for (Game::Worker* diner : diners)
        EXPECT_EQ(std::count(eaters.begin(), eaters.end(), diner->getTraits()), 1) << diner->getTraits()->getName();
    // all_of is true for an empty list, so without this line the next check could pass with no
    // assignment recorded.
    ASSERT_FALSE(events.assigned.empty());
    EXPECT_TRUE(std::all_of(events.assigned.begin(), events.assigned.end(),
                            [](int kind) { return kind == Game::Workplace::WT_PROP; }));
    EXPECT_EQ(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getListener(), nullptr) << "the eating place is free for the next plate";
    EXPECT_NE(std::find(picks.hoverCleared.begin(), picks.hoverCleared.end(), pickable), picks.hoverCleared.end());
    EXPECT_EQ(place->getPlacedProp(), nullptr);
}

TEST_F(PropMeal, TheStackGrowsSmokesServesItsPlatesTopFirstAndShrinksAwayWhenEmpty)
{
    PropFoodStack* foodStack = stack();
    Prop* stackProp = foodStack->getProp();
    Game::PropActiveEntity* entity = stackProp->getActiveEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(stackProp->isMovable());
    // While it grows the stack can be neither picked nor highlighted, although its pick box is
    // already made.
    EXPECT_FALSE(entity->isPickable());
    EXPECT_FALSE(entity->isHighlightable());
    EXPECT_NE(entity->getPickBox(), nullptr);
    ASSERT_NE(foodStack->getSmoke(), nullptr);
    EXPECT_TRUE(foodStack->getSmoke()->getSound()) << "smoking";
    EXPECT_EQ(shownSlots(foodStack->getPlateVisual()), std::vector<bool>(4, false));
    EXPECT_TRUE(fader.isScaling(stackProp->getNode()));

    // The kitchen's nine portions: one, four, four.
    std::vector<PropSalver*> plates = {plate(1, "bread"), plate(4, "apple_pie"), plate(4, "omelette")};
    // The last one pushed is on top, so the omelette is served first and the single bread last.
    for (PropSalver* salver : plates)
        foodStack->push(salver->getProp());
    // No frame has passed since the stack was made, so it is still growing, yet it already accepts
    // plates.
    EXPECT_FALSE(foodStack->isReady());
    EXPECT_FALSE(foodStack->isEmpty());
    for (PropSalver* salver : plates)
    {
        // Slot 1 is enough to look at, because every one of these plates has at least one portion.
        EXPECT_FALSE(salver->getPlates().getEntity(1)->getVisible()) << "stacked plates are hidden";
        EXPECT_TRUE(salver->getProp()->getNode()->_getDerivedPosition().positionEquals(Vector3(5, 0, 5)));
    }

    // The result is not used here; the next line reports it if the stack did not get ready within
    // the second.
    tickUntil([&] { return foodStack->isReady(); }, 1.0f);
    EXPECT_TRUE(foodStack->isReady());
    EXPECT_TRUE(entity->isPickable());
    EXPECT_TRUE(entity->isHighlightable());
    EXPECT_EQ(shownSlots(foodStack->getPlateVisual()), std::vector<bool>(4, true));
    EXPECT_EQ(foodStack->getPlateVisual().getEntity(1)->getSubEntity(0)->getMaterialName(), "misc_foodplate_meal3");
    EXPECT_TRUE(foodStack->getPlateVisual().getAnimationState()->getEnabled());

    EXPECT_EQ(foodStack->pop(), plates[2]->getProp());
    EXPECT_EQ(foodStack->getPlateVisual().getEntity(1)->getSubEntity(0)->getMaterialName(), "misc_foodplate_meal4");
    EXPECT_EQ(foodStack->pop(), plates[1]->getProp());
    // The bread plate is on top now, and its single portion shows slot 1 alone.
    EXPECT_EQ(shownSlots(foodStack->getPlateVisual()), (std::vector<bool>{true, false, false, false}));
    foodStack->push(plates[1]->getProp()); // the player cancelled
    EXPECT_EQ(shownSlots(foodStack->getPlateVisual()), std::vector<bool>(4, true));
    EXPECT_EQ(foodStack->pop(), plates[1]->getProp());

    Prop* last = foodStack->pop();
    ASSERT_EQ(last, plates[0]->getProp());
    EXPECT_TRUE(foodStack->isEmpty());
    // Popping an empty stack gives null and leaves the meal on show as it was.
    EXPECT_EQ(foodStack->pop(), nullptr);
    EXPECT_EQ(shownSlots(foodStack->getPlateVisual()), (std::vector<bool>{true, false, false, false}))
        << "the last plate's meal until the stack is gone";
    EXPECT_EQ(foodStack->getPlateVisual().getEntity(1)->getSubEntity(0)->getMaterialName(), "misc_foodplate_meal1");

    // The prop tool takes the plate (it grows) and the stack restocks (it shrinks).
    last->removeFromPlace();
    EXPECT_TRUE(plates[0]->getPlates().getEntity(1)->getVisible());
    EXPECT_TRUE(fader.isScaling(last->getNode()));
    // Fetched before restocking, so that the check below can still ask the effect once the stack
    // has let go of it.
    Game::Effect* smoke = foodStack->getSmoke();
    foodStack->restock();
    EXPECT_FALSE(entity->isPickable());
    // Either way of ending counts: still fading, or already without its sound.
    EXPECT_TRUE(smoke->isFading() || !smoke->getSound());
    EXPECT_TRUE(fader.isScaling(stackProp->getNode()));

    // The plate began to scale before the stack did, so it finishes first. The stack hears of that
    // too and must not take it for the end of its own shrinking, which would delete it early or
    // make it pickable again.
    tickUntil([&] { return !fader.isScaling(last->getNode()); }, 1.0f);
    ASSERT_TRUE(exists(stackProp));
    EXPECT_FALSE(entity->isPickable()) << "the plate's growth is not the stack's";
    EXPECT_TRUE(tickUntil([&] { return !exists(stackProp); }, 1.0f));
    EXPECT_NE(std::find(picks.hoverCleared.begin(), picks.hoverCleared.end(), entity), picks.hoverCleared.end());
    EXPECT_TRUE(exists(last));
}

TEST_F(PropMeal, ASeasonStartThatDestroysEveryEffectLeavesTheStackNothingToStop)
{
    PropFoodStack* foodStack = stack();
    ASSERT_NE(foodStack->getSmoke(), nullptr);
    mpEffects->destroyAllEffects();
    // The stack must notice that its effect was destroyed from outside, and not hand out a stale
    // pointer.
    EXPECT_EQ(foodStack->getSmoke(), nullptr);
    // One full round of push, grow, pop and restock without smoke, since growing and shrinking are
    // where the stack deals with it.
    foodStack->push(plate(2)->getProp());
    tickUntil([&] { return foodStack->isReady(); }, 1.0f);
    foodStack->pop();
    foodStack->restock();
    // Torn down and deleted with the farm: no stop or release reaches the deleted smoke.
    mFarm.teardown();
}

TEST_F(PropMeal, AnEmptyPlateWithoutAFaderGoesWithTheNextUpdate)
{
    // Taken away before the plate exists, so nothing about it is ever scaled.
    mFarm.setScaleFader(nullptr);
    // One seat and one portion make a job with a single activity, after which nothing is left to
    // eat.
    storePropTypeLike("salver_one", "salver", {Vector2(0, 1)});
    Game::PropPlace* place = placeWithWorkplace(Game::PPT_EATING);
    PropSalver* salver = plate(1, "bread", "salver_one");
    Prop* prop = salver->getProp();
    prop->place(place);
    Game::Workplace* wp = place->getWorkplace();
    ASSERT_NE(wp->getJob(), nullptr);
    // Called directly, in the place of the workplace. Null means there is no follow-up job.
    EXPECT_EQ(salver->onJobFinished(wp->getJob()), nullptr);
    EXPECT_EQ(wp->getListener(), nullptr);
    EXPECT_TRUE(exists(prop)) << "not while its workplace is telling it";
    // The deletion was put off to this update, because the plate's own method was still running
    // when its last portion was finished.
    Game::GameplayHub::single().updateAnimables(kFrame);
    EXPECT_FALSE(exists(prop));
}

} // namespace
