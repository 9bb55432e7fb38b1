/*
 * Checks how a farm is built from a scenario, a farm script and a scene, then started, run, valued
 * and torn down. The first two tests need no scene: one records pass calls, the other feeds tile
 * texts to the parser. The others stand on a fixture whose builder works in two stages: build
 * makes the farm with its ground, house and places, and startUp then puts the starting contents on
 * the tiles. Tests of bad input write edited copies of the bundled files to a temporary folder and
 * compare the error text. Where a test goes on with a fresh scene, the farm goes first, then the
 * host, then the scene, and a new builder is made last.
 */
#include "game/animal/Animal.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/Coop.h"
#include "game/animal/Corral.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/animal/PlaygroundSights.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/content/Area.h"
#include "game/content/Bushes.h"
#include "game/content/Fishpond.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Orchard.h"
#include "game/content/Patch.h"
#include "game/content/PlanTileSet.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/content/WaterArea.h"
#include "game/core/CircleArea.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/entity/Character.h"
#include "game/play/Scenario.h"
#include "game/terrain/Environment.h"
#include "game/terrain/FieldSet.h"
#include "game/work/Job.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "tests/game/play/FarmFixture.h"

#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <sstream>
#include <string>
#include <vector>

using Game::Farm;
using Game::FarmBuilder;

namespace
{

/// Every step of a build, in the order a build that succeeds tells them.
const std::vector<Game::FarmBuildStep> kBuildSteps = {Game::FBS_SCENARIO, Game::FBS_SCENE,         Game::FBS_TERRAIN,
                                                      Game::FBS_HOUSE,    Game::FBS_SKY_AND_WATER, Game::FBS_PLACES};

/// Writes down the calls of a step and of a frame, with frozen time as the test sets it.
class RecordingPasses : public Game::FarmPasses
{
public:
    // The flag is read on each query, so a test can freeze time between two calls on the same
    // object.
    bool isTimeFrozen() const override { return frozen; }
    void stepWork() override { calls.push_back("work"); }
    void stepTileContents() override { calls.push_back("contents"); }
    void stepFlowerBeds() override { calls.push_back("flowers"); }
    void tickScenario() override { calls.push_back("tick"); }
    void updateBuilding(float dt) override { calls.push_back("building " + std::to_string(dt)); }
    void updateAnimals(float dt) override { calls.push_back("animals " + std::to_string(dt)); }
    void updateCharacters(float dt) override { calls.push_back("characters " + std::to_string(dt)); }
    void updateWorkers(float dt) override { calls.push_back("workers " + std::to_string(dt)); }
    void updateSky(float dt) override { calls.push_back("sky " + std::to_string(dt)); }

    bool frozen = false;
    // One list takes the calls of both the step and the frame, so their order relative to each
    // other can be compared as well.
    std::vector<std::string> calls;
};

} // namespace

// The step is expected to make the first four calls and the frame the other five. Comparing the
// whole list also catches a call made twice or one too many.
TEST(FarmPasses, AStepAndAFrameCallTheManagersInTheirOrderAndNothingWhileTimeIsFrozen)
{
    RecordingPasses farm;
    Game::runFarmStep(farm);
    Game::runFarmUpdate(farm, 0.5f);
    // The expected text goes through the same conversion as the recorded one, so both read
    // 0.500000 and the frame time is shown to reach each update unchanged.
    const std::string half = std::to_string(0.5f);
    EXPECT_EQ(farm.calls,
              (std::vector<std::string>{"work", "contents", "flowers", "tick", "building " + half, "animals " + half,
                                        "characters " + half, "workers " + half, "sky " + half}));

    // Without clearing, the nine calls of the first half would still be there and the check for an
    // empty list could not hold.
    farm.calls.clear();
    farm.frozen = true;
    Game::runFarmStep(farm);
    Game::runFarmUpdate(farm, 0.5f);
    EXPECT_TRUE(farm.calls.empty());
}

// A good text is a row of pieces split at semicolons, each exactly two digits: the first is x and
// the second is y.
TEST(FarmBuilderTiles, ATileTextNamesTwoDigitTilesAndRefusesAnythingElse)
{
    using Tiles = std::vector<std::pair<int, int>>;
    // The empty piece between the two semicolons is skipped, so three pieces give two tiles.
    EXPECT_EQ(FarmBuilder::parseTilePieces("12;;21", "s.xml"), (Tiles{{1, 2}, {2, 1}}));
    // Separators at the start and the end are skipped too, which leaves the single tile 0,0.
    EXPECT_EQ(FarmBuilder::parseTilePieces(";00;", "s.xml"), (Tiles{{0, 0}}));

    // The refused texts cover pieces that are too short or too long, letters, and blanks, which
    // are not trimmed: the second piece of "12; 21" has three characters. "-1" has the right
    // length but a sign in place of a digit. Texts with no piece at all are refused as well,
    // rather than giving an empty list.
    for (const char* bad : {"1", "123", "1x", "ab", " 12", "12; 21", "", ";;", "-1"})
    {
        SCOPED_TRACE(bad);
        try
        {
            FarmBuilder::parseTilePieces(bad, "s.xml");
            // This records a failure without leaving the loop, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "accepted";
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for a prefix. The message has to quote the whole text, not just the faulty
            // piece.
            EXPECT_EQ(text.rfind(std::string("Failed to parse: ") + bad, 0), 0u) << text;
            EXPECT_NE(text.find("s.xml"), std::string::npos) << text;
        }
    }
}

namespace PlayTest
{

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class FarmBuild : public FarmScene
{
};

// Stops after build, before startUp, so it looks only at what the build itself makes: the ground,
// the house, the managers and the places tied to scene nodes.
TEST_F(FarmBuild, TheFirstStoryScenarioBuildsIntoAFarmWithEveryPlaceOfItsScene)
{
    Farm& farm = build();

    // The build makes the farm known to the interface object that was handed to the builder.
    EXPECT_EQ(ui.farm, &farm);
    EXPECT_EQ(farm.getScenario().getName(), "greenvale_1");
    ASSERT_NE(farm.getTerrain(), nullptr);
    EXPECT_EQ(farm.getTerrain()->getName(), "meadow");
    EXPECT_EQ(farm.getTerrain()->getFieldSets().size(), 2u);

    // The farmhouse on its node with its line-up and playground, pickable with its site and the kitchen.
    Game::Building* house = farm.getBuilding();
    ASSERT_NE(house, nullptr);
    // The nodes are compared by pointer with the scene's own, so a copy or a second node of the
    // same name would not pass.
    EXPECT_EQ(house->getNode(), mScene->getSceneNode("farmhouse"));
    EXPECT_EQ(house->getLineupNode(), mScene->getSceneNode("lineup"));
    EXPECT_EQ(house->getPlaygroundNode(), mScene->getSceneNode("playground"));
    EXPECT_TRUE(ui.isPickable(house));
    EXPECT_TRUE(ui.isPickable(house->getScaffold()));
    ASSERT_NE(farm.getKitchen(), nullptr);
    EXPECT_TRUE(ui.isPickable(farm.getKitchen()));
    Game::Workplace* cooking = farm.getKitchen()->getWorkplace();
    ASSERT_NE(cooking, nullptr);
    // The size is asserted, not just expected, because the next line takes the front entry, which
    // an empty list does not have.
    ASSERT_EQ(cooking->getEntries().size(), 1u);
    EXPECT_TRUE(cooking->getEntries().front()->isAvailable());

    // The props and places of the named nodes, and the labourers' sign.
    Game::PropManager& props = *farm.getPropManager();
    EXPECT_NE(props.findProp("well"), nullptr);
    EXPECT_NE(props.findPropPlace(Game::PPT_EATING), nullptr);
    EXPECT_NE(props.findPropPlace(Game::PPT_BABY), nullptr);
    EXPECT_EQ(farm.getGuestManager()->getSignNode(), mScene->getSceneNode("guest_sign_misc_laborersign"));
    // The scenario's labourers are offered at the first spot, all of them still to come.
    const auto& grades = farm.getScenario().getLabourerGrades();
    ASSERT_EQ(grades.size(), 1u);
    EXPECT_EQ(farm.getGuestManager()->getSpawnNode(grades.front().get()), mScene->getSceneNode("guest_1"));
    EXPECT_EQ(farm.getGuestManager()->getAvailableCount(grades.front().get()), 2);

    // The numbered circles without dodging, each of its node's x scale.
    ASSERT_EQ(farm.getTerrain()->getCircleAreas().size(), 2u);
    EXPECT_FLOAT_EQ(farm.getTerrain()->getCircleAreas()[0]->getRadius(), 3.0f);
    // This 1.5 is the x scale of the second circle; the case no_dodging_without_radius below sets
    // it to 0 and expects the build to refuse it.
    EXPECT_FLOAT_EQ(farm.getTerrain()->getCircleAreas()[1]->getRadius(), 1.5f);

    // The sky, the flower beds and the bushes of the first area.
    EXPECT_NE(farm.getEnvironment()->getSun().getLight(), nullptr);
    EXPECT_FALSE(farm.getFlowerBedManager()->getAllBeds().empty());
    ASSERT_NE(farm.getBushesManager()->findBushes(1), nullptr);
    EXPECT_EQ(farm.getBushesManager()->findBushes(1)->getSpots().size(), 3u);
    // An area without bushes gives null from the find call, not an exception, and the same holds
    // below for water areas and fishponds.
    EXPECT_EQ(farm.getBushesManager()->findBushes(2), nullptr);
    // The farm's lookup by area has to lead to the very object the manager holds.
    EXPECT_EQ(farm.getBushesOfArea(1), farm.getBushesManager()->findBushes(1));

    // The children play on the playground and look round it.
    EXPECT_EQ(farm.getWorkManager()->getPlayground(), mScene->getSceneNode("playground"));
    EXPECT_EQ(farm.getWorkManager()->getChildSurroundings(), farm.getPlaygroundSights());
    ASSERT_NE(farm.getPlaygroundSights(), nullptr);

    // The pond of the first area with its fish, and its fishpond fished from the spot by the road.
    ASSERT_NE(farm.getWaterAreaManager()->findWaterArea(1), nullptr);
    const Game::WaterArea& pond = *farm.getWaterAreaManager()->findWaterArea(1);
    EXPECT_GT(pond.getAnimalCount(), 0);
    EXPECT_EQ(farm.getWaterAreaManager()->findWaterArea(2), nullptr);
    ASSERT_NE(farm.getFishpondManager()->findFishpond(1), nullptr);
    const Game::Fishpond& fishpond = *farm.getFishpondManager()->findFishpond(1);
    EXPECT_EQ(fishpond.getWaterArea(), &pond);
    ASSERT_NE(fishpond.getWorkplace(), nullptr);
    EXPECT_EQ(fishpond.getWorkplace()->getNodeName(), "fishpond1");
    // The fishpond itself listens to its workplace, so what happens at the workplace is reported
    // to the object that owns the fishing.
    EXPECT_EQ(fishpond.getWorkplace()->getListener(), &fishpond);
    ASSERT_NE(fishpond.getFishingSpot(), nullptr);
    EXPECT_EQ(fishpond.getFishingSpot()->getNode(), mScene->getSceneNode("fishpond1spot"));
    EXPECT_EQ(farm.getFishpondOfArea(1), farm.getFishpondManager()->findFishpond(1));
    EXPECT_EQ(farm.getFishpondOfArea(2), nullptr);
    // The animals are made by the farm's factory, which works through the farm's work manager.
    ASSERT_NE(farm.getAnimalManager()->getFactory(), nullptr);
    // Both must share one work manager; with another one, work on the animals would go to a
    // manager that does not hold the farm's workers.
    EXPECT_EQ(farm.getAnimalManager()->getFactory()->getWorkManager(), farm.getWorkManager());
}

TEST_F(FarmBuild, ABuildTellsEachOfItsStepsOnceAndInOrder)
{
    std::vector<Game::FarmBuildStep> steps;
    Game::FarmBuildSettings recording = settings();
    // The callback appends to the local list by reference, so what is compared below is the exact
    // sequence, repeats included.
    recording.stepDone = [&steps](Game::FarmBuildStep step) { steps.push_back(step); };
    // The settings are passed to the builder when it is made, so it is replaced before build is
    // called.
    mpBuilder.reset(new FarmBuilder(&ui, recording));
    build();
    EXPECT_EQ(steps, kBuildSteps);
}

// Compares the result of startUp plan by plan, then looks at the values carried by the scenario's
// entries and at the areas and jobs that follow from the contents.
TEST_F(FarmBuild, StartingUpPlacesTheContentsOfTheOpenAreaAndWildLandOnTheOther)
{
    Farm& farm = build();
    mpBuilder->startUp();

    Game::ScenarioState& state = *farm.getState();
    EXPECT_EQ(state.getCash(), 2500);
    EXPECT_EQ(state.getCharacters().size(), 2u);
    EXPECT_EQ(farm.getBuilding()->getLevel(), state.getHouseLevel());

    struct Placed
    {
        Game::TileContentType type;
        int fieldSet;
        std::vector<std::pair<int, int>> tiles;
        const char* item; ///< the choice, or null
    };
    // The rows stand in the order of placement: first the contents of the scenario, then the wild
    // land of the second area, with x running before y. The test compares by position, so a change
    // in that order fails even if the same contents are there.
    const std::vector<Placed> expected = {
        {Game::TC_FIELD, 1, {{0, 0}, {1, 0}}, "wheat"}, {Game::TC_PATCH, 1, {{2, 0}}, "carrot"},
        {Game::TC_ORCHARD, 1, {{1, 1}}, "apple_red"},   {Game::TC_WILD, 2, {{0, 0}}, nullptr},
        {Game::TC_WILD, 2, {{1, 0}}, nullptr},          {Game::TC_WILD, 2, {{0, 1}}, nullptr},
        {Game::TC_WILD, 2, {{1, 1}}, nullptr},
    };
    // The plans are copied into a vector so that they can be reached by index, in step with the
    // expected rows.
    const std::vector<Game::TileContentPlan*> plans(farm.getTileContentManager()->getPlans().begin(),
                                                    farm.getTileContentManager()->getPlans().end());
    // The loop indexes both lists with one counter, so unequal sizes have to end the test here.
    ASSERT_EQ(plans.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Game::TileContentPlan* plan = plans[i];
        EXPECT_EQ(plan->getType(), expected[i].type);
        std::vector<std::pair<int, int>> tiles;
        for (const Game::Tile* tile : plan->getTiles())
        {
            EXPECT_EQ(tile->getFieldSetId(), expected[i].fieldSet);
            tiles.emplace_back(tile->getX(), tile->getY());
        }
        // The order of tiles within a plan counts too: the field must hold 0,0 before 1,0.
        EXPECT_EQ(tiles, expected[i].tiles);
        ASSERT_NE(plan->getContent(), nullptr);
        // Wild land has no chosen item, so its rows skip the look into the properties.
        if (expected[i].item)
        {
            ASSERT_NE(plan->getContent()->getProperties(), nullptr);
            EXPECT_EQ(plan->getContent()->getProperties()->getItem()->name, expected[i].item);
        }
    }
    // The entries' keys: the field's fitness, the weedy patch, the orchard's tree at its stage.
    EXPECT_EQ(plans[0]->getContent()->getMaxFitness(), 6);
    EXPECT_EQ(plans[0]->getContent()->getFitness(), 6);
    EXPECT_TRUE(plans[1]->getContent()->isWeedy());
    // The cast relies on the third plan being an orchard, which the third row above states.
    EXPECT_EQ(static_cast<Game::Orchard*>(plans[2]->getContent())->getTreeStage(), 2);

    // The areas: the first open, the second under wild land and for sale.
    Game::AreaManager& areas = *farm.getAreaManager();
    ASSERT_EQ(areas.getAreas().size(), 2u);
    EXPECT_TRUE(areas.getArea(1)->isUnlocked());
    EXPECT_FALSE(areas.getArea(2)->isUnlocked());
    std::vector<bool> expandable;
    farm.collectExpandableAreas(expandable);
    // There are two areas but a single flag, so the list is not one entry for each area.
    EXPECT_EQ(expandable, std::vector<bool>{false});

    // The open area's fishpond wants its fisher; every new season posts the job again when it has none.
    Game::Fishpond& fishpond = *farm.getFishpondManager()->getFishpond(1);
    EXPECT_TRUE(fishpond.isAvailable());
    Game::Workplace* fishing = fishpond.getWorkplace();
    ASSERT_NE(fishing->getJob(), nullptr);
    EXPECT_EQ(fishing->getJob()->getWorkType(), Game::W_HARVEST_FISH);
    // The job from the start is taken away first; if it stayed, the check after the new season
    // would pass without anything having been posted.
    fishing->removeJob();
    state.startNewSeason();
    ASSERT_NE(fishing->getJob(), nullptr);
    EXPECT_EQ(fishing->getJob()->getWorkType(), Game::W_HARVEST_FISH);
}

// The value is computed from the contents alone at first, then with house levels added, so the two
// shares can be told apart.
TEST_F(FarmBuild, TheFarmIsValuedByItsContentsBeyondTheAreasGrantsAndItsHouseLevels)
{
    Farm& farm = build();
    mpBuilder->startUp();
    // The field's two tiles are granted (500); the patch takes one of two granted tiles, no tile beyond (25);
    // the orchard's tree is worth its price (80); wild land adds nothing. 605 rounds nicely to 610.
    EXPECT_EQ(farm.computeFarmValue(), 610);
    // Two house levels add their prices and 75 each: 1575 + 3075.
    farm.getState()->setHouseLevel(2);
    // The levels bring 1500 + 75 and 3000 + 75, together 4650, and 610 + 4650 = 5260.
    EXPECT_EQ(farm.computeFarmValue(), 5260);

    std::vector<Game::FarmContentFact> contents;
    farm.collectContents(contents);
    // Seven facts match the seven plans of the start: three built contents and four tiles of wild
    // land. The wild land is therefore listed although it adds no value.
    ASSERT_EQ(contents.size(), 7u);
    EXPECT_EQ(contents[0].type, Game::TC_FIELD);
    EXPECT_TRUE(contents[0].built);
    EXPECT_FLOAT_EQ(contents[0].fitness, 6.0f);
}

TEST_F(FarmBuild, AContentSmallerThanItsGrantAddsItsBaseValueAndNoFarmIsWorthLessThanNothing)
{
    // Only the small contents left: a one-tile patch where the area grants more is worth a patch.
    const auto keepOnly = [](Farm& farm, Game::TileContentType kept) {
        Game::TileContentManager& contents = *farm.getTileContentManager();
        // Works on a copy of the list, because removePlan changes the manager's list while the
        // loop is still running.
        const std::vector<Game::TileContentPlan*> plans(contents.getPlans().begin(), contents.getPlans().end());
        for (Game::TileContentPlan* plan : plans)
            if (plan->getType() != kept)
                contents.removePlan(plan);
    };
    Farm& first = build();
    mpBuilder->startUp();
    keepOnly(first, Game::TC_PATCH);
    ASSERT_EQ(first.getTileContentManager()->getPlans().size(), 1u);
    ASSERT_EQ(first.getTileContentManager()->getPlans().front()->getTiles().size(), 1u);
    // The patch fills only one of its two granted tiles, yet it counts with its base value of 25
    // and the missing tile is not subtracted. With the field and the orchard gone, nothing else
    // adds to the sum.
    EXPECT_EQ(first.computeFarmValue(), 25);

    // Every bundled farm as it starts, and stripped to its patches, the contents that fill their grants least.
    for (const char* name : kBundledScenarioNames)
    {
        SCOPED_TRACE(name);
        Farm& farm = freshFarm(name);
        mpBuilder->startUp();
        // The value is checked twice, once with the contents as they start and once with only
        // patches left, where unfilled grants would pull hardest towards a negative sum.
        EXPECT_GE(farm.computeFarmValue(), 0);
        keepOnly(farm, Game::TC_PATCH);
        EXPECT_GE(farm.computeFarmValue(), 0);
    }
}

// Ties the balance of the bundled scenario to its goal: a change to prices, grants, the goal or
// the starting cash that puts the goal out of reach fails here.
TEST_F(FarmBuild, TheFirstStorysValueGoalIsWithinReachOfItsStartingCash)
{
    // The first story teaches the game: a new player who raises the house
    // once and plants two fields on the open area's free tiles reaches its value
    // goal, and the starting cash pays for both.
    Farm& farm = build();
    mpBuilder->startUp();
    const Game::Scenario& scenario = farm.getScenario();
    // Zero stands for a goal that was not found, so the assertion after the loop stops the test
    // when the scenario has no primary valuation goal.
    int goal = 0;
    for (const auto& definition : scenario.getGoalDefinitions())
        if (definition->kind == Game::G_PRIMARY && definition->name == "valuation")
            goal = std::stoi(definition->parameter);
    ASSERT_GT(goal, 0);

    Game::Terrain& ground = *farm.getTerrain();
    // The cost is added up by hand and compared with the starting cash at the end.
    int spent = scenario.getHouseUpgradePrice(1);
    // Two fields of two tiles each on the free columns beside the orchard.
    for (const int x : {0, 2})
    {
        // At the start the first area holds contents on 0,0, 1,0, 2,0 and 1,1, so rows 1 and 2 of
        // columns 0 and 2 are free. A result of one plan means that both tiles joined into a
        // single field; two plans would be two small fields with another value.
        ASSERT_EQ(farm.getTileContentManager()
                      ->createPlans({ground.getTile(1, x, 1), ground.getTile(1, x, 2)}, Game::TC_FIELD, nullptr, true)
                      .size(),
                  1u);
        // The price is for one tile, so each field adds it twice and the two fields add it four
        // times.
        spent += 2 * Game::PlanTileSet::getTilePrice(Game::TC_FIELD);
    }
    farm.getState()->setHouseLevel(1);
    EXPECT_GE(farm.computeFarmValue(), goal);
    EXPECT_LE(spent, scenario.getStartingCash());
}

// The farm is torn down after it has run for a while, not fresh from the build, so characters and
// work under way have to be released as well.
TEST_F(FarmBuild, TheFarmTearsDownCleanAndASecondFarmCanBeBuiltAfterIt)
{
    build();
    mpBuilder->startUp();
    mpFarm->getState()->introduceCharacters();
    for (int i = 0; i < 50; ++i)
    {
        // A step and a frame alternate, each pair moving the farm on by one step's length.
        mpFarm->step();
        mpFarm->update(Farm::kStepSeconds);
    }
    // The farm goes while its host and scene still exist; the singletons have to be gone at this
    // point, before the scene is cleared.
    mpFarm.reset();
    EXPECT_TRUE(noFarmSingletons());

    // The play state clears the scene between plays.
    mpHost.reset();
    OrvalenTest::clearScenes();
    mScene = OrvalenTest::createTestScene();
    // The old host was made for the old scene, so it is released before the scenes are cleared and
    // a new one is made for the new scene.
    mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
    // The settings are asked for again after the scene was replaced, and the builder is made from
    // them.
    Game::FarmBuildSettings again = settings();
    mpBuilder.reset(new FarmBuilder(&ui, again));
    build();
    // The interface must point to the second farm and not still to the first.
    EXPECT_EQ(ui.farm, mpFarm.get());
}

// Clearing alone leaves the roads of the area shut, and a later refreshRoads decides which of them
// open. The test looks at both moments, for an area that began under wild land and for one that
// was open.
TEST_F(FarmBuild, ClearingTheLastWildLandOfAnAreaClosesItsRoadsUntilARefreshOpensTheRightOnes)
{
    struct Case
    {
        const char* what;
        int area;
        bool lockedAtStart; ///< otherwise wild land is placed on a free tile of the open area first
    };
    const Case cases[] = {
        {"the area under wild land", 2, true},
        {"the area open from the start", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first case builds the farm, and each later case starts from a fresh one, so no roads
        // or plans carry over.
        Farm& farm = mpFarm ? freshFarm() : build();
        mpBuilder->startUp();
        Game::Terrain& ground = *farm.getTerrain();
        ground.refreshRoads();
        // The states are noted after a refresh, so they can be compared with those after the
        // refresh at the end of the case.
        const std::vector<std::string> started = roadStates(farm);
        if (!c.lockedAtStart)
        {
            Game::TileContentProperties* wild = new Game::TileContentProperties;
            wild->mWildVariant = 1;
            // Tile 1,2 is free at the start, as the orchard stands on 1,1 and the other contents
            // on row 0. The wild land put here gives the open area something to clear.
            farm.getTileContentManager()->createPlans({ground.getTile(c.area, 1, 2)}, Game::TC_WILD, wild, false);
            ground.refreshRoads();
        }
        clearWildLand(farm, c.area);
        ASSERT_TRUE(farm.getAreaManager()->getArea(c.area)->isUnlocked());
        const Game::FieldSet& set = *ground.getFieldSet(c.area);
        for (const Game::FieldRoad* road : set.getRoads())
        {
            // The road and its navigation node are checked apart, because path finding relies on
            // the node: a closed road with an enabled node could still be walked.
            EXPECT_FALSE(road->isOpen()) << road->getNode()->getName();
            EXPECT_FALSE(road->getNavNode()->isEnabled()) << road->getNode()->getName();
        }

        ground.refreshRoads();
        int reached = 0;
        for (const Game::FieldRoad* road : set.getRoads())
        {
            EXPECT_EQ(road->getNavNode()->isEnabled(), road->isOpen()) << road->getNode()->getName();
            // An open road adds 1 if a route runs over it. The route is looked for only on open
            // roads, since the right side is not evaluated for closed ones.
            reached += road->isOpen() && routesOver(farm, *road);
        }
        EXPECT_GT(reached, 0) << "workers walk over open roads of the area";
        // Only the area that was open before can return to its first state; the other one has
        // changed for good from wild to open land.
        if (!c.lockedAtStart)
        {
            EXPECT_EQ(roadStates(farm), started) << "the roads are as they were before the wild land";
        }
    }
}

// Freezes the farm in the middle of a session and shows that steps and frames leave the clock
// where it was.
TEST_F(FarmBuild, WithTimeFrozenAStepAndAFrameChangeNothing)
{
    Farm& farm = build();
    mpBuilder->startUp();
    farm.getState()->introduceCharacters();
    farm.getState()->startSession();
    farm.step();
    const float clock = farm.getState()->getClock();
    farm.getState()->setTimeFrozen(true);
    for (int i = 0; i < 25; ++i)
    {
        farm.step();
        farm.update(Farm::kStepSeconds);
    }
    EXPECT_FLOAT_EQ(farm.getState()->getClock(), clock);
    // After the thaw one step must move the clock again, which shows that the flag held it and not
    // a session that had stopped by itself.
    farm.getState()->setTimeFrozen(false);
    farm.step();
    EXPECT_GT(farm.getState()->getClock(), clock);
}

} // namespace PlayTest

namespace PlayTest
{

namespace
{
// Opening in binary mode keeps the line ends as they are on disk. The check does not end the test,
// since the fatal form cannot be used in a function that returns a value; a missing file is
// reported and gives an empty text.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The text with every line that holds the marker removed.
std::string withoutLinesOf(const std::string& text, const std::string& marker)
{
    // Works line by line, so an element can be removed cleanly only if it stands on a line of its
    // own. Reading drops each line end and the loop puts one back, so the result ends with a line
    // break even if the text did not.
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find(marker) == std::string::npos)
            out += line + "\n";
    return out;
}

/// Writes down the jobs that end.
class JobLog : public Game::GameplayListener
{
public:
    // Keeps the work type and not the job, so nothing here depends on how long a finished job
    // lives. Types are kept in the order of their ends, with repeats.
    void onJobFinished(Game::Job*, int workType, const Ogre::Vector2&) override { finished.push_back(workType); }
    std::vector<int> finished;
};
} // namespace

/** Broken copies of the bundled scenario, its farm script and its scene in a
    data folder of the test's own (the scene in a resource folder of its own). */
class BrokenFarm : public FarmScene
{
protected:
    // Files that the cases leave unchanged are copied once: the environment and the animal
    // templates. The scenario, the farm script and the scene are only read as text, because each
    // case writes its own edited version.
    void SetUp() override
    {
        FarmScene::SetUp();
        mDataDir = OrvalenTest::makeTempDir("farm_data");
        std::filesystem::create_directories(mDataDir + "/scripts/game/scenarios");
        std::filesystem::copy_file(OrvalenTest::dataDir() + "/scripts/game/scenarios/environment.xml",
                                   mDataDir + "/scripts/game/scenarios/environment.xml");
        std::filesystem::copy(OrvalenTest::dataDir() + "/" + Game::kAnimalTemplateFolder,
                              mDataDir + "/" + Game::kAnimalTemplateFolder, std::filesystem::copy_options::recursive);
        mSceneDir = OrvalenTest::makeTempDir("farm_scenes");
        const std::string scenarios = OrvalenTest::dataDir() + "/scripts/game/scenarios/";
        mScenario = readText(scenarios + "greenvale_1.xml");
        mFarmScript = readText(scenarios + "farm_meadow.xml");
        mSceneText = readText(OrvalenTest::dataDir() + "/models/farms/meadow/greenvale_1.scene");
    }
    void TearDown() override
    {
        // The default resource group is shared by the whole process, so folders left in it would
        // still be searched by later tests.
        for (const std::string& dir : mSceneDirs)
            Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(dir, Ogre::RGN_DEFAULT);
        FarmScene::TearDown();
    }

    /** The case's files under the name (the scenario names its farm script
        "<name>_farm"); an empty scene text writes no scene. */
    void writeCase(const std::string& name, const std::string& scenario, const std::string& farmScript,
                   const std::string& scene)
    {
        const std::string folder = mDataDir + "/scripts/game/scenarios/";
        // The bundled scenario names the farm script farm_meadow. The name is swapped so that the
        // case "no_scene", for example, reads no_scene_farm.xml. A text without that attribute is
        // written as it is.
        std::string text = scenario;
        const std::string farm = "farm=\"farm_meadow\"";
        if (text.find(farm) != std::string::npos)
            text.replace(text.find(farm), farm.size(), "farm=\"" + name + "_farm\"");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(folder + name + ".xml") << text;
        std::ofstream(folder + name + "_farm.xml") << farmScript;
        if (scene.empty())
            return;
        // The engine lists a folder's files when the folder is added: each scene gets its own.
        const std::string dir = mSceneDir + "/" + name;
        // The folder has to exist before the stream opens a file in it, and the scene has to be
        // written before the folder is added to the resource group.
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/" + name + ".scene") << scene;
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(dir, "FileSystem", Ogre::RGN_DEFAULT);
        mSceneDirs.push_back(dir);
    }

    // Uses the fixture's settings with only the data folder changed. Tests that replace the scene
    // call it again afterwards, so the builder gets settings made for the new scene.
    std::unique_ptr<FarmBuilder> brokenBuilder()
    {
        Game::FarmBuildSettings s = settings();
        s.dataPath = mDataDir + "/";
        return std::unique_ptr<FarmBuilder>(new FarmBuilder(&ui, s));
    }

    std::string mDataDir;
    std::string mSceneDir;
    std::vector<std::string> mSceneDirs; ///< added to the default group, one per case
    std::string mScenario;
    std::string mFarmScript;
    std::string mSceneText; ///< the bundled scene's text
};

// Each case spoils one thing and expects three results: a message that starts with the fault and
// names the file or part, the exact steps finished before it, and nothing left behind.
TEST_F(BrokenFarm, BrokenFilesAndScenesAreRefusedNamingTheFileAndLeaveNothingBuilt)
{
    struct Case
    {
        const char* name;
        std::string scenario, farmScript, scene;
        const char* fault;  ///< the message begins so
        const char* naming; ///< and names this
        int stepsDone;      ///< the build's steps told finished before the fault
    };
    // The last number counts the entries of kBuildSteps that were told. With 1 the scenario was
    // done and the scene failed; with 5 everything but the places was done, as for the missing
    // well.
    const std::vector<Case> cases = {
        {"no_scenario_root", "<?xml version=\"1.0\"?>\n", mFarmScript, mSceneText,
         "Failed to load scenario: no_scenario_root", "no_scenario_root.xml", 0},
        {"farm_script_not_xml", mScenario, "<farmscript><farm>", mSceneText,
         "Failed to load farm script: ", "farm_script_not_xml_farm.xml", 0},
        {"farm_script_without_areas", mScenario, "<farmscript><farm><origin x='0' y='0'/></farm></farmscript>",
         mSceneText, "Failed to load farm script: ", "farm_script_without_areas_farm.xml", 0},
        {"no_scene", mScenario, mFarmScript, "", "", "no_scene.scene", 1},
        {"scene_not_xml", mScenario, mFarmScript, "<scene><nodes>", "", "scene_not_xml.scene", 1},
        {"scene_without_ground", mScenario, mFarmScript, withoutLinesOf(mSceneText, "meadow_terrain.mesh"),
         "The farm scene has no terrain entity", "scene_without_ground.scene", 2},
        {"scene_without_well", mScenario, mFarmScript, edited(mSceneText, "name=\"well\"", "name=\"wall\""),
         "Scene node not found: well", "scene_without_well.scene", 5},
        {"scene_without_lineup", mScenario, mFarmScript, edited(mSceneText, "name=\"lineup\"", "name=\"queue\""),
         "Scene node not found: lineup", "scene_without_lineup.scene", 3},
        {"house_node_missing", edited(mScenario, "node=\"farmhouse\"", "node=\"barn\""), mFarmScript, mSceneText,
         "Scene node not found: barn", "house_node_missing.scene", 3},
        {"house_layout_missing", edited(mScenario, "model=\"farmhouse\"", "model=\"castle\""), mFarmScript, mSceneText,
         "", "castle", 3},
        {"bushes_node_missing", mScenario, edited(mFarmScript, "node=\"bushes1cluster2\"", "node=\"bushes9\""),
         mSceneText, "Bush cluster node not found: bushes9", "bushes_node_missing.scene", 4},
        {"scene_without_playground", mScenario, mFarmScript,
         edited(mSceneText, "name=\"playground\"", "name=\"sandpit\""), "The farm scene has no \"playground\" node",
         "scene_without_playground.scene", 2},
        {"fishpond_spot_missing", mScenario, edited(mFarmScript, "node=\"fishpond1spot\"", "node=\"fishpond9spot\""),
         mSceneText, "Fishing spot node not found: fishpond9spot", "fishpond_spot_missing.scene", 4},
        {"no_dodging_without_radius", mScenario, mFarmScript,
         edited(mSceneText, "<scale x=\"1.5\" y=\"1\" z=\"1.5\"/>", "<scale x=\"0\" y=\"1\" z=\"1.5\"/>"),
         "The area without dodging nododge_02 has no radius", "no_dodging_without_radius.scene", 5},
    };
    std::vector<Game::FarmBuildStep> steps;
    Game::FarmBuildSettings recording = settings();
    recording.dataPath = mDataDir + "/";
    recording.stepDone = [&steps](Game::FarmBuildStep step) { steps.push_back(step); };
    // One builder and one scene serve all the cases, so each case also shows that the failed build
    // before it did not spoil the next.
    std::unique_ptr<FarmBuilder> builder(new FarmBuilder(&ui, recording));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeCase(c.name, c.scenario, c.farmScript, c.scene);
        // The callback keeps writing to the same list, so the steps of the case before must go
        // first.
        steps.clear();
        try
        {
            std::unique_ptr<Farm> farm = builder->build(c.name);
            ADD_FAILURE() << "built";
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(c.fault, 0), 0u) << text;
            EXPECT_NE(text.find(c.naming), std::string::npos) << text;
        }
        // Takes the first stepsDone entries of the full order, so a step told too early, twice or
        // out of turn fails as well.
        EXPECT_EQ(steps, std::vector<Game::FarmBuildStep>(kBuildSteps.begin(), kBuildSteps.begin() + c.stepsDone));
        // Nothing of the farm is left: no singleton, no scene, no overlay, no animation of the sun.
        EXPECT_TRUE(noFarmSingletons());
        // These names are looked up in the scene itself, because the next case builds into the
        // same scene manager and would meet whatever stayed there.
        EXPECT_FALSE(mScene->hasSceneNode(FarmBuilder::kSceneNodeName));
        EXPECT_FALSE(mScene->hasEntity("TerrainOverlay"));
        EXPECT_FALSE(mScene->hasAnimation("light_sunday"));
        EXPECT_EQ(ui.farm, nullptr);
        // Reset by hand, so that a pointer left by one case does not make the following ones fail
        // too.
        ui.farm = nullptr;
    }
    // The same scene manager takes the bundled farm afterwards.
    build();
    // This farm comes from the fixture's own builder and the bundled data, after all the failures
    // above.
    EXPECT_NE(mpFarm->getBuilding(), nullptr);
}

// Here the build succeeds and startUp refuses the contents. The texts are checked before the first
// plan is made, so a farm is never left with only part of its contents.
TEST_F(BrokenFarm, BrokenStartingContentsAreRefusedBeforeAnythingIsPlaced)
{
    // These are the tiles of the wheat field, 0,0 and 1,0, as they stand in the bundled scenario.
    const std::string field = "tiles=\"00;10\"";
    struct Case
    {
        const char* name;
        std::string scenario, farmScript;
        const char* fault;
    };
    // The last case is the strictest: the scenario is sound and only one wild tile of the farm
    // script lies outside, yet the scenario's contents must not have been placed either.
    const std::vector<Case> cases = {
        {"tile_of_one_digit", edited(mScenario, field, "tiles=\"0;10\""), mFarmScript, "Failed to parse: 0;10"},
        {"tile_not_a_number", edited(mScenario, field, "tiles=\"0x;10\""), mFarmScript, "Failed to parse: 0x;10"},
        {"no_tiles", edited(mScenario, field, "tiles=\";\""), mFarmScript, "Failed to parse: ;"},
        {"tile_outside", edited(mScenario, "tiles=\"11\"", "tiles=\"33\""), mFarmScript,
         "Tile for built content not found! coords: 33"},
        {"unknown_crop", edited(mScenario, ">wheat<", ">moonbeans<"), mFarmScript, "Can't find content: moonbeans"},
        {"wild_outside", mScenario, edited(mFarmScript, "<tile x=\"1\" y=\"1\"", "<tile x=\"4\" y=\"1\""),
         "Tile to place wild not found:  fid:2 x:4 y:1"},
    };
    std::unique_ptr<FarmBuilder> builder = brokenBuilder();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeCase(c.name, c.scenario, c.farmScript, mSceneText);
        // The farm is held outside the try block, so it survives the exception and its plans can
        // be counted afterwards.
        std::unique_ptr<Farm> farm = builder->build(c.name);
        try
        {
            builder->startUp();
            ADD_FAILURE() << "started";
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(c.fault, 0), 0u) << text;
            // The message names the scenario file even in the last case, where the wrong tile
            // stands in the farm script.
            EXPECT_NE(text.find(std::string(c.name) + ".xml"), std::string::npos) << text;
        }
        EXPECT_TRUE(farm->getTileContentManager()->getPlans().empty());
        // Each case leaves a farm that was built, so the scene is replaced before the next one:
        // farm first, then host, then scenes. The new builder comes last, once the new scene is in
        // place.
        farm.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        builder = brokenBuilder();
    }
}

TEST_F(FarmBuild, TheSkyGoesWithTheFarmBeforeTheGroundAndTheScene)
{
    // Taken before the build, so effects that do not belong to the farm are not counted against
    // it.
    const std::size_t before = mpEffects->getEffectCount();
    Farm& farm = build();
    mpBuilder->startUp();
    farm.getState()->introduceCharacters();
    farm.getState()->startSession();
    // Without an effect in play at this point, the equal counts at the end would prove nothing.
    ASSERT_GT(mpEffects->getEffectCount(), before) << "the season's rain, made and held by the sky";

    mpFarm.reset();
    // The count is compared after one update without the farm, not straight after the farm was
    // destroyed.
    mpEffects->update(0.04f);
    EXPECT_EQ(mpEffects->getEffectCount(), before) << "every effect of the farm's sky was let go";
    EXPECT_TRUE(noFarmSingletons());
}

// Plays two whole seasons through the ordinary step and frame calls, with real workers doing real
// jobs, where the other tests look at single parts.
TEST_F(FarmBuild, TheFarmRunsItsDaysWithTheFamilyAtWork)
{
    Farm& farm = build();
    mpBuilder->startUp();
    JobLog jobs;
    // The hub is given the address of a local object, so the listener is removed again at the end
    // of the test.
    Game::GameplayHub::single().addGameplayListener(&jobs);
    Game::ScenarioState& state = *farm.getState();
    state.introduceCharacters();
    const std::list<Game::Worker*>& family = farm.getWorkManager()->getWorkers();
    ASSERT_EQ(family.size(), 2u);
    const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
    // Both workers are set at the house door, so they begin their walk to the field from a known
    // point.
    for (Game::Worker* worker : family)
        worker->getCharacter()->setPosition(door);
    state.startSession();

    // Spring: the player chooses wheat again, and the family is sent to the sowing whenever it has room.
    Game::TileContentPlan* plan = farm.getTileContentManager()->getPlans().front();
    Game::Workplace* field = plan->getWorkplace();
    ASSERT_NE(field, nullptr);
    // The field starts with wheat but asks for a new choice; the job of sowing is there only once
    // properties have been set.
    ASSERT_TRUE(plan->getContent()->needsPropertiesChoice());
    Game::TileContentProperties* wheat = new Game::TileContentProperties;
    wheat->setItemByName("wheat");
    plan->getContent()->setProperties(wheat);
    ASSERT_NE(field->getJob(), nullptr) << "the wheat waits to be sown";
    // Sends a worker only if the field has a job and room and the worker is free with nothing
    // queued. It runs before each step, so without the look at the queue the same worker would
    // pile up assignments.
    const auto sendFamily = [&] {
        for (Game::Worker* worker : family)
        {
            if (!field->getJob() || field->isFull() || !worker->isFree() || !worker->getQueuedAssignments().empty())
                continue;
            // The workplace may give no assignment; then the worker is left alone and asked again
            // at the next step.
            if (Game::WorkerAssignment* assignment = field->createWorkerAssignment())
                worker->pushAssignment(assignment);
        }
    };
    const auto playSeason = [&] {
        // The limit keeps the test from running for ever if the season never ends; the function
        // then returns false and the caller's assertion fails.
        for (int step = 0; step < 20000 && !state.isSeasonEnding(); ++step)
        {
            sendFamily();
            farm.step();
            farm.update(Farm::kStepSeconds);
        }
        return state.isSeasonEnding();
    };
    ASSERT_TRUE(playSeason());
    EXPECT_NE(std::find(jobs.finished.begin(), jobs.finished.end(), Game::W_SOW_FIELD), jobs.finished.end())
        << "the family sowed the field";
    EXPECT_GT(state.getClock(), Game::ScenarioState::kNightClock);

    // The night: the season changes behind the fade, and summer starts on a new clock.
    const int season = state.getSeason();
    // Called directly in place of the end of the screen's fade, since it is this call that changes
    // the season.
    state.onFadeOutFinished();
    // Compared for a difference and not for the next number, so the check does not depend on how
    // the seasons are numbered.
    EXPECT_NE(state.getSeason(), season);
    EXPECT_LT(state.getClock(), 1.0f);
    ASSERT_TRUE(playSeason());
    // Must come before the log goes out of scope, as the hub would otherwise keep a pointer to a
    // destroyed object.
    Game::GameplayHub::single().removeGameplayListener(&jobs);
}

} // namespace PlayTest

namespace PlayTest
{

/// The bundled scenario with a corral and a coop added to the open area's contents.
std::string withStock(const std::string& scenario, const std::string& corral, const std::string& coop)
{
    // The end of the orchard's entry serves as the place to insert. The corral goes on 0,1 and 0,2
    // and the coop on 1,2, which the bundled contents leave free.
    const std::string orchard = "<value key=\"stage\">2</value></content>";
    return edited(scenario, orchard,
                  orchard + "\n<content tiles=\"01;02\" type=\"TC_CORRAL\">" + corral + "</content>" +
                      "\n<content tiles=\"12\" type=\"TC_COOP\">" + coop + "</content>");
}

// Runs the keys of a corral and a coop through startUp and reads the animals and eggs back from
// the contents.
TEST_F(BrokenFarm, AScenariosCorralIsStockedAndItsCoopsEggsAreFixedAtTheStart)
{
    struct Case
    {
        const char* name;
        std::string corral, coop;
        const char* animal; ///< the content type of every animal in the corral
        int animals;
        int eggs;
    };
    // The rows show the defaults: an animal without a count gives one, a count of 0 gives none, a
    // count without an animal gives none, and a coop without an egg key has 0.
    const std::vector<Case> cases = {
        {"three_cows", "<value key=\"animal\">cow_brown</value><value key=\"count\">3</value>",
         "<value key=\"eggs\">4</value>", "cow_brown", 3, 4},
        {"one_sheep_by_default", "<value key=\"animal\">sheep_white</value>", "", "sheep_white", 1, 0},
        {"none_for_no_count", "<value key=\"animal\">horse_bay</value><value key=\"count\">0</value>",
         "<value key=\"eggs\">0</value>", "", 0, 0},
        {"none_without_an_animal", "<value key=\"count\">2</value>", "", "", 0, 0},
    };
    std::unique_ptr<FarmBuilder> builder = brokenBuilder();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeCase(c.name, withStock(mScenario, c.corral, c.coop), mFarmScript, mSceneText);
        std::unique_ptr<Farm> farm = builder->build(c.name);
        builder->startUp();
        Game::Corral* corral = nullptr;
        Game::Coop* coop = nullptr;
        for (Game::TileContentPlan* plan : farm->getTileContentManager()->getPlans())
        {
            // The type of the content is tested by a cast that gives null for other kinds, and the
            // first match is kept.
            corral = corral ? corral : dynamic_cast<Game::Corral*>(plan->getContent());
            coop = coop ? coop : dynamic_cast<Game::Coop*>(plan->getContent());
        }
        ASSERT_NE(corral, nullptr);
        ASSERT_NE(coop, nullptr);
        EXPECT_TRUE(corral->isOperational());
        std::vector<Game::Animal*> herd;
        corral->collectAnimals(herd, true);
        // Asserted before the loop, because an empty herd would skip it without comparing
        // anything; for the last two rows that is the expected result.
        ASSERT_EQ(static_cast<int>(herd.size()), c.animals);
        for (const Game::Animal* animal : herd)
        {
            EXPECT_EQ(animal->getTraits()->getTypeName(), c.animal);
            EXPECT_FALSE(animal->isYoung());
        }
        EXPECT_EQ(coop->getFixedEggs(), c.eggs);

        // A built corral with animals and no job sends a worker to wait by its gate and tend them.
        Game::WorkerAssignment* care = corral->getPlan()->getWorkplace()->createWorkerAssignment();
        // An assignment must be there exactly when the corral has animals, so the rows without any
        // expect null.
        EXPECT_EQ(care != nullptr, c.animals > 0);
        if (care)
        {
            EXPECT_EQ(care->getKind(), Game::AK_ANIMAL_WORK);
            // The static cast relies on the kind checked on the line before.
            EXPECT_EQ(static_cast<Game::GoAnimalWorkAssignment*>(care)->getCorral(), corral);
        }
        // The assignment was not given to a worker, so it is deleted here, before the farm and its
        // corral go. Deleting null does nothing.
        delete care;

        farm.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        builder = brokenBuilder();
    }
    // No farm, no care of corral animals to send anyone to.
    EXPECT_TRUE(noFarmSingletons());
}

TEST_F(BrokenFarm, BadStockOfAScenarioIsRefusedNamingTheFile)
{
    struct Case
    {
        const char* name;
        std::string corral, coop;
        const char* fault;
    };
    // Each row breaks a different rule: a type that does not exist, one that exists but does not
    // belong in a corral, one cow more than the three that fit, and a negative number of eggs.
    const std::vector<Case> cases = {
        {"unknown_animal", "<value key=\"animal\">cow_purple</value>", "", "No content type cow_purple"},
        {"hens_in_a_corral", "<value key=\"animal\">hen_white</value>", "", "No corral animal hen_white"},
        {"too_many_cows", "<value key=\"animal\">cow_brown</value><value key=\"count\">4</value>", "",
         "4 cow above the capacity 3"},
        {"negative_eggs", "", "<value key=\"eggs\">-2</value>", "A negative egg count -2"},
    };
    std::unique_ptr<FarmBuilder> builder = brokenBuilder();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeCase(c.name, withStock(mScenario, c.corral, c.coop), mFarmScript, mSceneText);
        // The build does not look at the stock, so it has to succeed; the refusal comes from
        // startUp.
        std::unique_ptr<Farm> farm = builder->build(c.name);
        try
        {
            builder->startUp();
            ADD_FAILURE() << "started";
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(c.fault, 0), 0u) << text;
            EXPECT_NE(text.find(std::string(c.name) + ".xml"), std::string::npos) << text;
        }
        // The farm whose start failed is destroyed like any other before its host and scene are
        // replaced for the next case.
        farm.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        builder = brokenBuilder();
    }
}

} // namespace PlayTest
