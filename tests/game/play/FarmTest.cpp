#include "game/building/GuestManager.h"
#include "game/core/CircleArea.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/content/Area.h"
#include "game/content/Bushes.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Orchard.h"
#include "game/content/Patch.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/terrain/Environment.h"
#include "game/terrain/FieldSet.h"
#include "game/work/Workplace.h"
#include "tests/game/play/FarmFixture.h"

#include <OgreSceneManager.h>

#include <string>
#include <vector>

using Game::Farm;
using Game::FarmBuilder;

namespace
{

/// Writes down the calls of a step and of a frame, with frozen time as the test sets it.
class RecordingPasses : public Game::FarmPasses
{
public:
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
    std::vector<std::string> calls;
};

} // namespace

TEST(FarmPasses, AStepAndAFrameCallTheManagersInTheirOrderAndNothingWhileTimeIsFrozen)
{
    RecordingPasses farm;
    Game::runFarmStep(farm);
    Game::runFarmUpdate(farm, 0.5f);
    const std::string half = std::to_string(0.5f);
    EXPECT_EQ(farm.calls, (std::vector<std::string>{"work", "contents", "flowers", "tick", "building " + half,
                                                     "animals " + half, "characters " + half, "workers " + half,
                                                     "sky " + half}));

    farm.calls.clear();
    farm.frozen = true;
    Game::runFarmStep(farm);
    Game::runFarmUpdate(farm, 0.5f);
    EXPECT_TRUE(farm.calls.empty());
}

TEST(FarmBuilderTiles, ATileTextNamesTwoDigitTilesAndRefusesAnythingElse)
{
    using Tiles = std::vector<std::pair<int, int>>;
    EXPECT_EQ(FarmBuilder::parseTilePieces("12;;21", "s.xml"), (Tiles{{1, 2}, {2, 1}}));
    EXPECT_EQ(FarmBuilder::parseTilePieces(";00;", "s.xml"), (Tiles{{0, 0}}));

    for (const char* bad : {"1", "123", "1x", "ab", " 12", "12; 21", "", ";;", "-1"})
    {
        SCOPED_TRACE(bad);
        try
        {
            FarmBuilder::parseTilePieces(bad, "s.xml");
            ADD_FAILURE() << "accepted";
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(std::string("Failed to parse: ") + bad, 0), 0u) << text;
            EXPECT_NE(text.find("s.xml"), std::string::npos) << text;
        }
    }
}

namespace PlayTest
{

class FarmBuild : public FarmScene
{
};

TEST_F(FarmBuild, TheFirstStoryScenarioBuildsIntoAFarmWithEveryPlaceOfItsScene)
{
    Farm& farm = build();

    EXPECT_EQ(ui.farm, &farm);
    EXPECT_EQ(farm.getScenario().getName(), "greenvale_1");
    ASSERT_NE(farm.getTerrain(), nullptr);
    EXPECT_EQ(farm.getTerrain()->getName(), "meadow");
    EXPECT_EQ(farm.getTerrain()->getFieldSets().size(), 2u);

    // The farmhouse on its node with its line-up and playground, pickable with its site and the kitchen.
    Game::Building* house = farm.getBuilding();
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->getNode(), mScene->getSceneNode("farmhouse"));
    EXPECT_EQ(house->getLineupNode(), mScene->getSceneNode("lineup"));
    EXPECT_EQ(house->getPlaygroundNode(), mScene->getSceneNode("playground"));
    EXPECT_TRUE(ui.isPickable(house));
    EXPECT_TRUE(ui.isPickable(house->getScaffold()));
    ASSERT_NE(farm.getKitchen(), nullptr);
    EXPECT_TRUE(ui.isPickable(farm.getKitchen()));
    Game::Workplace* cooking = farm.getKitchen()->getWorkplace();
    ASSERT_NE(cooking, nullptr);
    ASSERT_EQ(cooking->getEntries().size(), 1u);
    EXPECT_TRUE(cooking->getEntries().front()->isAvailable());

    // The props and places of the named nodes, and the labourers' sign.
    Game::PropManager& props = *farm.getPropManager();
    EXPECT_NE(props.findProp("well"), nullptr);
    EXPECT_NE(props.findPropPlace(Game::PPT_EATING), nullptr);
    EXPECT_NE(props.findPropPlace(Game::PPT_BABY), nullptr);
    EXPECT_EQ(farm.getGuestManager()->getSignNode(), mScene->getSceneNode("guest_sign_misc_laborersign"));

    // The numbered series end at the first missing number: two boxes, two circles.
    EXPECT_EQ(farm.getTerrain()->getCircleAreas().size(), 2u);
    EXPECT_FLOAT_EQ(farm.getTerrain()->getCircleAreas().front()->getRadius(), 3.0f);
    EXPECT_EQ(mpOcclusion->getOccluders().size(), 2u);

    // The sky, the flower beds and the bushes of the first area.
    EXPECT_NE(farm.getEnvironment()->getSun().getLight(), nullptr);
    EXPECT_FALSE(farm.getFlowerBedManager()->getAllBeds().empty());
    ASSERT_NE(farm.getBushesManager()->findBushes(1), nullptr);
    EXPECT_EQ(farm.getBushesManager()->findBushes(1)->getSpots().size(), 3u);
    EXPECT_EQ(farm.getBushesManager()->findBushes(2), nullptr);
    EXPECT_EQ(farm.getBushesOfArea(1), farm.getBushesManager()->findBushes(1));
}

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
    const std::vector<Placed> expected = {
        {Game::TC_FIELD, 1, {{0, 0}, {1, 0}}, "wheat"},
        {Game::TC_PATCH, 1, {{0, 2}}, "carrot"},
        {Game::TC_ORCHARD, 1, {{2, 2}}, "apple_red"},
        {Game::TC_WILD, 2, {{0, 0}}, nullptr},
        {Game::TC_WILD, 2, {{1, 0}}, nullptr},
        {Game::TC_WILD, 2, {{0, 1}}, nullptr},
        {Game::TC_WILD, 2, {{1, 1}}, nullptr},
    };
    const std::vector<Game::TileContentPlan*> plans(farm.getTileContentManager()->getPlans().begin(),
                                                    farm.getTileContentManager()->getPlans().end());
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
        EXPECT_EQ(tiles, expected[i].tiles);
        ASSERT_NE(plan->getContent(), nullptr);
        if (expected[i].item)
        {
            ASSERT_NE(plan->getContent()->getProperties(), nullptr);
            EXPECT_EQ(plan->getContent()->getProperties()->getItem()->name, expected[i].item);
        }
    }
    // The entries' keys: the field's fitness, the weedy patch, the orchard's tree at its stage.
    EXPECT_EQ(plans[0]->getContent()->getMaxFitness(), 60);
    EXPECT_EQ(plans[0]->getContent()->getFitness(), 60);
    EXPECT_TRUE(plans[1]->getContent()->isWeedy());
    EXPECT_EQ(static_cast<Game::Orchard*>(plans[2]->getContent())->getTreeStage(), 2);

    // The areas: the first open, the second under wild land and for sale.
    Game::AreaManager& areas = *farm.getAreaManager();
    ASSERT_EQ(areas.getAreas().size(), 2u);
    EXPECT_TRUE(areas.getArea(1)->isUnlocked());
    EXPECT_FALSE(areas.getArea(2)->isUnlocked());
    std::vector<bool> expandable;
    farm.collectExpandableAreas(expandable);
    EXPECT_EQ(expandable, std::vector<bool>{false});
}

TEST_F(FarmBuild, TheFarmTearsDownCleanAndASecondFarmCanBeBuiltAfterIt)
{
    build();
    mpBuilder->startUp();
    mpFarm->getState()->introduceCharacters();
    for (int i = 0; i < 50; ++i)
    {
        mpFarm->step();
        mpFarm->update(Farm::kStepSeconds);
    }
    mpFarm.reset();
    EXPECT_TRUE(noFarmSingletons());

    // The play state clears the scene between plays.
    mpHost.reset();
    OrvalenTest::clearScenes();
    mScene = OrvalenTest::createTestScene();
    mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
    Game::FarmBuildSettings again = settings();
    mpBuilder.reset(new FarmBuilder(&ui, again));
    build();
    EXPECT_EQ(ui.farm, mpFarm.get());
}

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
    farm.getState()->setTimeFrozen(false);
    farm.step();
    EXPECT_GT(farm.getState()->getClock(), clock);
}

} // namespace PlayTest
