// The farmhouse: its layout file, the states of its house and kitchen, the
// bell, picking, and the upgrades from the order to the new level, headless
// on the generated farmhouse and on small layouts written for the test.

#include "game/building/Building.h"

#include "game/building/FarmServices.h"
#include "game/building/Kitchen.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/Door.h"
#include "game/present/Model.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "tests/game/building/FarmFixture.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/ResourceFolder.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <boost/archive/text_oarchive.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Game::Building;
using Game::BuildingPart;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

using namespace BundledFarmScene;

/// Writes down the points the gameplay hub hands out.
class PointsRecorder : public Game::GameplayListener
{
public:
    // Points are appended while the place is overwritten, so a test that earns several times sees
    // every amount but only the last position.
    void onPointsEarned(int points, const Vector3& position) override
    {
        earned.push_back(points);
        where = position;
    }
    // The kind arrives as a plain int and is compared with Workplace::WT_BUILDING; the tile
    // content and the worker are dropped. One entry per call, so a worker assigned twice shows up
    // as two entries.
    void onWorkerAssigned(int kind, Game::TileContent*, Game::Worker*) override { assigned.push_back(kind); }
    std::vector<int> earned;
    std::vector<int> assigned;
    Vector3 where = Vector3::ZERO;
};

/// A kitchen model that carries the bell, as every main kitchen state's model must.
const char* const kBellModel = "<scene formatVersion='1.0'><nodes><node name='bell'>"
                               "<entity name='bell' meshFile='farmhouse_bell.mesh'/></node></nodes></scene>";

/// The names of a part's states, with "+" after an add-on.
std::string statesOf(const BuildingPart* part)
{
    std::string text;
    // The separator goes in only once some text is there, so a part without states gives an empty
    // string. The states main, main and add-on of the bundled house give "house1 house2 porch+".
    for (const BuildingPart::UpgradeState& state : part->getUpgradeStates())
        text += (text.empty() ? "" : " ") + state.name + (state.type == 1 ? "+" : "");
    return text;
}

/** The headless engine with the generated people and farmhouse, the design
    data with the activities, a gameplay hub, and a farm holding a scenario
    state that writes down the house levels, a work manager and the
    farmhouse on its node. The farm that comes with the game is loaded on
    request. */
class BuildingScene : public WorkTest::WorkerScene
{
protected:
    // The base fixture goes first because the design data and the scene used here belong to it.
    // The materials and the job icons must be ready before a test builds a house, and the listener
    // and the scenario must be in place before the first setLevel, or the early levels and points
    // would go unrecorded.
    void SetUp() override
    {
        WorkerScene::SetUp();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        createFarmhouseMaterials();
        WorkTest::WorkerScene::enableJobIcons();
        Game::GameplayHub::single().addGameplayListener(&points);
        farm.setScenarioState(&scenario);
    }
    // The reverse of SetUp: the farm lets go of its house, workers and work manager while the
    // scene, the routes and the character manager of the base fixture still exist. The recorder
    // leaves the hub before it is destroyed, since the hub is a single object that outlives the
    // test and would keep a dangling pointer.
    void TearDown() override
    {
        farm.teardown();
        Game::GameplayHub::single().removeGameplayListener(&points);
        WorkerScene::TearDown();
    }

    /// The farm's work manager in place of the fixture's, making the farm's kitchen.
    void giveFarmAWorkManager()
    {
        // The fixture's own manager goes before the new one is made, so that two managers never
        // work on the same routes and characters. The new one is handed to the farm, and tests
        // must reach it through farm.getWorkManager(), as mpWorkManager is empty from here on.
        mpWorkManager.reset();
        farm.setWorkManager(new Game::WorkManager(new Game::Kitchen(&farm), mpRoutes.get(), &picking, &bubbles));
        farm.getWorkManager()->setCharacterManager(mpManager.get());
    }

    /// A building of the model name on a node at the position, turned by the yaw, its layout read.
    Building* build(const std::string& modelName = "farmhouse", const Vector3& at = Vector3::ZERO,
                    const Ogre::Degree& yaw = Ogre::Degree(0))
    {
        Ogre::SceneNode* node =
            mScene->getRootSceneNode()->createChildSceneNode(at, Ogre::Quaternion(Ogre::Radian(yaw), Vector3::UNIT_Y));
        // The raw pointer is handed to the farm, and no test deletes it; farm.setBuilding(nullptr)
        // is how a test makes the house go early.
        Building* building = new Building;
        farm.setBuilding(building);
        building->setFarm(&farm);
        building->setNode(node);
        building->setModelName(modelName);
        // The layout comes last because it needs all that was set before: the model name gives the
        // file's name, the node turns the layout's positions into world positions, and the farm
        // supplies the ground and the paths they are checked against. No level is shown yet; that
        // takes a setLevel.
        building->loadLayout();
        return building;
    }

    /// The farmhouse on the bundled farm where its scene puts it, with the farm's work manager.
    Building* buildOnFarm(const Ogre::Degree& yaw = Ogre::Degree(0))
    {
        // The order matters: the terrain must be loaded before its height is asked for and before
        // the farm is given its navigation graph, and all of it must stand before build reads the
        // layout, which checks the upgrade entry against the paths.
        loadBundledFarm();
        farm.setTerrain(mpTerrain.get());
        farm.setNavGraph(&mpTerrain->getNavGraph());
        giveFarmAWorkManager();
        return build("farmhouse", Vector3(kFarmhouse.x, groundHeight(kFarmhouse), kFarmhouse.y), yaw);
    }

    // Moves what the hub animates, such as the fades, and nothing else: the building's own update,
    // which drives the bell and the doors, is not called. Whole frames are run until the time is
    // reached, so it may overshoot by up to one frame.
    void runHub(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            Game::GameplayHub::single().updateAnimables(kFrame);
    }

    /// Finishes every activity of the site's job and lets the workplace end it.
    static void finishSite(Building* building)
    {
        Game::Workplace* site = building->getWorkplace();
        // A failed ASSERT leaves this helper only, not the test that called it, so the checks
        // after the call still run and fail on their own.
        ASSERT_NE(site, nullptr);
        ASSERT_NE(site->getJob(), nullptr);
        for (Game::Activity* activity : site->getJob()->getActivities())
            activity->finish();
        // The activities are only marked as finished above; the workplace notices it when it is
        // stepped. One step is enough for a single finished spot to be seen, as the timber test
        // shows, and after the two steps here the callers expect the job itself to be gone.
        site->step();
        site->step();
    }

    // Entities of a model carry the model's name in front of their own, because names must be
    // unique within a scene manager. "timber2" of the site's model is therefore found under the
    // model's name followed by "timber2".
    static std::string nodeName(const Game::Model* model, const std::string& name) { return model->getName() + name; }

    // Declared before the recorders and the traits, so it is destroyed after them. What it holds
    // that points to them must be gone by then, which farm.teardown() in TearDown sees to.
    Game::FarmServices farm;
    WorkTest::RecordingHouseScenario scenario;
    WorkTest::PickRecorder picking;
    PointsRecorder points;
    // The manager gets a bare pointer to the traits when it makes a worker, so they are kept here
    // for as long as the worker lives.
    std::vector<std::unique_ptr<Game::CharacterTraits>> mTraits; ///< of the workers the farm makes
};

// ---------------------------------------------------------------------------
// The layout file

/// A layout of rows (house, houseType, kitchen, kitchenType, upgrademodel) and what the parts make of it.
struct LayoutCase
{
    const char* name;
    const char* rows;
    // The expected lists are written as statesOf prints them: names in the order of first use,
    // parted by spaces, with "+" after an add-on.
    const char* houseStates;
    const char* kitchenStates;
    // Counts rows and not states: a state kept over two rows appears once in the lists above but
    // adds two here.
    int rowCount;
};

// Traced for the kept state: the house column reads h1, h1, h2 and gives "h1 h2", the kitchen
// column reads k1, k2, k2 and gives "k1 k2", and the row count is 3. Every row but the last names
// an upgrademodel, since a row with a successor is refused without one.
const LayoutCase kLayouts[] = {
    {"two levels",
     "<r house='h1' houseType='main' kitchen='k1' kitchenType='main' upgrademodel='a'/>"
     "<r house='h2' houseType='main' kitchen='k2' kitchenType='main'/>",
     "h1 h2", "k1 k2", 2},
    // A state kept over rows is listed once; the level still climbs by the row.
    {"a kept house state",
     "<r house='h1' houseType='main' kitchen='k1' kitchenType='main' upgrademodel='a'/>"
     "<r house='h1' houseType='main' kitchen='k2' kitchenType='main' upgrademodel='b'/>"
     "<r house='h2' houseType='main' kitchen='k2' kitchenType='main'/>",
     "h1 h2", "k1 k2", 3},
    // The rows' element names are not looked at.
    {"an add-on",
     "<a house='h1' houseType='main' kitchen='k1' kitchenType='main' upgrademodel='a'/>"
     "<b house='porch' houseType='addon' kitchen='k1' kitchenType='main'/>",
     "h1 porch+", "k1", 2},
};

class BuildingLayout : public BuildingScene, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(BuildingLayout, ListsEachStateOnceInTheOrderOfFirstUse)
{
    OrvalenTest::ResourceFolder folder("building_layout");
    const LayoutCase& layout = GetParam();
    // The unknown element has to be passed over without an error. The upgrade entry is there
    // because a layout with more than one row is refused without it; its missing coordinates are
    // accepted.
    folder.write("testhouse.xml", std::string("<layout><unknown/><upgradeentry x='1'/><upgrades>") + layout.rows +
                                      "</upgrades></layout>");
    // The kitchen models must exist already when the layout is read, because reading it checks
    // each kitchen state for its bell. The house states need no model files here, as no level is
    // ever shown.
    folder.write("testhouse_k1.model", kBellModel);
    folder.write("testhouse_k2.model", kBellModel);
    Building* building = build("testhouse");
    EXPECT_EQ(statesOf(building->getPart(0)), layout.houseStates);
    EXPECT_EQ(statesOf(building->getPart(1)), layout.kitchenStates);
    EXPECT_EQ(int(building->getUpgradeRows().size()), layout.rowCount);
    // Reading the layout lists the states but applies none, so the level stays below the first
    // row's index 0 until setLevel is called.
    EXPECT_EQ(building->getLevel(), -1);
    EXPECT_FALSE(building->isMaxLevel());
    EXPECT_FALSE(building->isUpgrading());
}

INSTANTIATE_TEST_SUITE_P(Layouts, BuildingLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "two
                             // levels" becomes "two_levels". The cast to unsigned char is needed
                             // because isalnum is undefined for negative values, which a plain
                             // char can have.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(BuildingScene, LayoutPositionsComeFromTheHousesFrameIntoTheWorld)
{
    OrvalenTest::ResourceFolder folder("building_positions");
    folder.write("turnedhouse.xml",
                 "<layout><upgradeentry x='1' y='0' z='2'/><doorentry x='-3' y='1' z='0'/>"
                 "<kitchenjobicon x='0' y='5' z='4'/><upgrades>"
                 "<r house='h1' houseType='main' kitchen='k1' kitchenType='main'/></upgrades></layout>");
    folder.write("turnedhouse_k1.model", kBellModel);
    // A quarter turn about the up axis takes +x to -z and +z to +x.
    Building* building = build("turnedhouse", Vector3(10, 0, 20), Ogre::Degree(90));
    // Worked through for the entry at (1, 0, 2): the turn makes x = 1 into z = -1 and z = 2 into x
    // = 2, giving (2, 0, -1), and the house's place (10, 0, 20) added to it gives (12, 0, 19). The
    // door's (-3, 1, 0) becomes (0, 1, 3) and then (10, 1, 23). Turning after moving, or leaving
    // out the turn, would fail all three checks.
    EXPECT_TRUE(building->getUpgradeEntry().positionEquals(Vector3(12, 0, 19), 1e-4f));
    EXPECT_TRUE(building->getDoorEntry().positionEquals(Vector3(10, 1, 23), 1e-4f));
    EXPECT_TRUE(building->getKitchenJobIconPosition().positionEquals(Vector3(14, 5, 20), 1e-4f));
}

// Unlike the test above, the farm has a terrain here. The height is compared with the ground under
// the icon's own x and z and not under the house, so a slope between the two would show.
TEST_F(BuildingScene, TheKitchenJobIconStandsJustAboveTheGround)
{
    Building* building = buildOnFarm();
    const Vector3 icon = building->getKitchenJobIconPosition();
    EXPECT_NEAR(icon.y, mpTerrain->getHeight(Vector2(icon.x, icon.z)) + 0.1f, 1e-4f);
}

/// A layout's text and the words its error must carry.
struct BadLayout
{
    // The null case leaves badhouse.xml unwritten while the kitchen models are still there, so
    // that the layout is the one thing that can't be opened.
    const char* text; ///< null: no file at all
    // Searched for as a part of the message, so the error may say more around it but must name the
    // file and, where given, the row or element. Rows are counted from 1.
    const char* expected;
};

// Covers both halves of a refusal: the message must tell the writer of a layout where to look, and
// the building must be left as empty as before the attempt.
TEST_F(BuildingScene, ABrokenLayoutIsRefusedNamingTheFile)
{
    const BadLayout cases[] = {
        {nullptr, "Can't open the XML file: badhouse.xml"},
        {"<layout><upgradeentry x='1'/></layout>", "Farmhouse layout without upgrade rows: badhouse.xml"},
        {"<layout><upgrades></upgrades></layout>", "Farmhouse layout without upgrade rows: badhouse.xml"},
        {"<layout><upgrades><r house='h1' houseType='main' kitchenType='main'/></upgrades></layout>",
         "Farmhouse upgrade row without \"kitchen\": badhouse.xml, element r"},
        {"<layout><upgrades><r house='h1' houseType='main' kitchen='k1' kitchenType='main'/>"
         "<r house='h2' houseType='main' kitchen='k1' kitchenType='main'/></upgrades></layout>",
         "Farmhouse upgrade row without \"upgrademodel\": badhouse.xml, row 1"},
        {"<layout><upgrades>", "There was an error with the XML file: badhouse.xml"},
        // Each of these would end the game later, at an upgrade or a meal.
        {"<layout><upgrades><r house='h1' houseType='main' kitchen='k1' kitchenType='main' upgrademodel='s'/>"
         "<r house='h2' houseType='main' kitchen='k1' kitchenType='main'/></upgrades></layout>",
         "Farmhouse layout without <upgradeentry>, where the workers enter the building site: badhouse.xml"},
        {"<layout><upgradeentry x='1'/><upgrades>"
         "<r house='h1' houseType='main' kitchen='k1' kitchenType='main' upgrademodel='s'/>"
         "<r house='h1' houseType='main' kitchen='k1' kitchenType='main'/></upgrades></layout>",
         "Farmhouse upgrade row that changes nothing: badhouse.xml, row 2"},
        {"<layout><upgradeentry x='1'/><upgrades>"
         "<r house='a' houseType='main' kitchen='k1' kitchenType='main' upgrademodel='s'/>"
         "<r house='b' houseType='main' kitchen='k1' kitchenType='main' upgrademodel='t'/>"
         "<r house='a' houseType='main' kitchen='k1' kitchenType='main'/></upgrades></layout>",
         "Farmhouse upgrade row returns to the earlier house state \"a\": badhouse.xml, row 3"},
        {"<layout><upgrades><r house='h1' houseType='main' kitchen='nobell' kitchenType='main'/></upgrades></layout>",
         "Farmhouse kitchen state without its bell: badhouse.xml (badhouse_nobell.model)"},
        {"<layout><upgrades><r house='h1' houseType='main' kitchen='k1' kitchenType='Main'/></upgrades></layout>",
         "Farmhouse upgrade row whose \"kitchenType\" is neither \"main\" nor \"addon\": badhouse.xml, row 1"},
        {"<layout><upgrades><r house='porch' houseType='addon' kitchen='k1' kitchenType='main'/></upgrades></layout>",
         "Farmhouse layout whose first house state is an add-on: badhouse.xml, row 1"},
        {"<layout><upgrades><r house='../h1' houseType='main' kitchen='k1' kitchenType='main'/></upgrades></layout>",
         "Farmhouse upgrade row with a \"house\" that is not a plain name: badhouse.xml, row 1"},
        {"<layout><doorentry x='nan'/><upgrades><r house='h1' houseType='main' kitchen='k1' kitchenType='main'/>"
         "</upgrades></layout>",
         "Farmhouse layout with a bad coordinate \"x\": badhouse.xml, element doorentry"},
    };
    for (const BadLayout& bad : cases)
    {
        OrvalenTest::ResourceFolder folder("building_bad");
        if (bad.text)
            folder.write("badhouse.xml", bad.text);
        // One kitchen state has its bell and the other has not. Cases about something else use k1,
        // so they can't be refused for the bell before the fault they are about is reached.
        folder.write("badhouse_k1.model", kBellModel);
        folder.write("badhouse_nobell.model", "<scene formatVersion='1.0'><nodes><node name='table_kitchen1'/>"
                                              "</nodes></scene>");
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode();
        // A building on the stack without a farm: these checks need neither terrain nor paths. The
        // check of the entry against the paths is tested separately, with a farm.
        Building building;
        building.setNode(node);
        building.setModelName("badhouse");
        try
        {
            building.loadLayout();
            // Reached only when loadLayout returned without throwing; the catch below is then
            // skipped and the case is named by its text.
            ADD_FAILURE() << "accepted: " << (bad.text ? bad.text : "no file");
        }
        catch (const QOR::Exception& error)
        {
            EXPECT_NE(std::string(error.what()).find(bad.expected), std::string::npos)
                << error.what() << "\nwanted: " << bad.expected;
        }
        // Nothing of a refused layout may stay behind, even if the fault sits in its third row
        // after two good ones. Otherwise a building could go on with half a list of states.
        EXPECT_TRUE(building.getUpgradeRows().empty());
        EXPECT_TRUE(building.getPart(0)->getUpgradeStates().empty());
        EXPECT_TRUE(building.getPart(1)->getUpgradeStates().empty());
    }
}

// The layout is sound in itself; what is wrong shows only against the farm's navigation graph. The
// limit is a distance of 5 from the entry's place in the world, and an entry 900 off the house on
// both axes is far beyond it.
TEST_F(BuildingScene, AnUpgradeEntryThatNoPathReachesIsRefusedOnTheFarm)
{
    OrvalenTest::ResourceFolder folder("building_entry");
    const std::string rows =
        "<upgrades><r house='h1' houseType='main' kitchen='k1' kitchenType='main' upgrademodel='s'/>"
        "<r house='h2' houseType='main' kitchen='k1' kitchenType='main'/></upgrades></layout>";
    folder.write("farhouse.xml", "<layout><upgradeentry x='900' y='0' z='900'/>" + rows);
    folder.write("farhouse_k1.model", kBellModel);
    loadBundledFarm();
    // Must be set before loadLayout, which measures the entry against this graph. The terrain is
    // not given to the farm, as this check does without it.
    farm.setNavGraph(&mpTerrain->getNavGraph());
    Ogre::SceneNode* node =
        mScene->getRootSceneNode()->createChildSceneNode(Vector3(kFarmhouse.x, groundHeight(kFarmhouse), kFarmhouse.y));
    Building building;
    building.setFarm(&farm);
    building.setNode(node);
    building.setModelName("farhouse");
    try
    {
        building.loadLayout();
        ADD_FAILURE() << "accepted";
    }
    catch (const QOR::Exception& error)
    {
        EXPECT_NE(
            std::string(error.what()).find("Farmhouse upgrade entry with no path or road nearer than 5: farhouse.xml"),
            std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(building.getUpgradeRows().empty());
}

// The rows behind the four levels are house1 with kitchen1, house2 with kitchen1, house2 with
// kitchen2, and the porch with kitchen2. That makes three house states and two kitchen states, and
// many tests below rely on which part changes at which level.
TEST_F(BuildingScene, TheBundledFarmhouseClimbsFourLevels)
{
    Building* building = build();
    EXPECT_EQ(statesOf(building->getPart(0)), "house1 house2 porch+");
    EXPECT_EQ(statesOf(building->getPart(1)), "kitchen1 kitchen2");
    ASSERT_EQ(building->getUpgradeRows().size(), 4u);
    // A row names the site that leads away from it, so the first row already holds the model used
    // on the way to the second level.
    EXPECT_EQ(building->getUpgradeRows()[0].upgradeModel, "level1");
}

// ---------------------------------------------------------------------------
// Levels applied at once

TEST_F(BuildingScene, TheFirstLevelShowsHouseAndKitchenAndPreparesTheSite)
{
    Building* building = build();
    building->setLevel(0);
    EXPECT_EQ(building->getLevel(), 0);
    EXPECT_EQ(scenario.houseLevels, std::vector<int>({0}));

    const BuildingPart* house = building->getPart(0);
    const BuildingPart* kitchen = building->getPart(1);
    // The building counts its levels from 0 by rows, while a part counts its states from 1, with 0
    // for none shown. Building level 0 is therefore part level 1 for both parts.
    EXPECT_EQ(house->getCurrentLevel(), 1);
    EXPECT_EQ(kitchen->getCurrentLevel(), 1);
    ASSERT_NE(house->getCurrentModel(), nullptr);
    EXPECT_EQ(house->getPickNodes().size(), 1u);
    EXPECT_NE(house->getLeftDoor(), nullptr);
    EXPECT_NE(house->getRightDoor(), nullptr);
    // The bell belongs to the kitchen and the doors to the house; each part reports null for what
    // its current model does not carry.
    EXPECT_EQ(house->getBell(), nullptr);
    ASSERT_NE(kitchen->getBell(), nullptr);
    EXPECT_EQ(kitchen->getLeftDoor(), nullptr);
    // What the kitchen finds on its part.
    const Game::Model* kitchenModel = kitchen->getCurrentModel();
    EXPECT_NE(kitchenModel->getNode("smoke", true, Game::Model::NM_EXACT), nullptr);
    EXPECT_NE(kitchenModel->getNode("table_kitchen1", true, Game::Model::NM_EXACT), nullptr);
    // Both parts sit on the building's node.
    EXPECT_EQ(house->getCurrentModel()->getRootNode()->getParent(), building->getNode());

    // The site of the next level is ready but out of the scene.
    ASSERT_NE(building->getUpgradeModel(), nullptr);
    // The model is loaded and its nodes and entities can be looked up, but its root hangs on no
    // parent, so nothing of it is drawn. Ordering the upgrade attaches it and makes the scaffold
    // pickable.
    EXPECT_EQ(building->getUpgradeModel()->getRootNode()->getParent(), nullptr);
    ASSERT_NE(building->getIconNode(), nullptr);
    EXPECT_EQ(building->getIconNode()->getName(), "building_upgradejobicon");
    EXPECT_EQ(building->getScaffold()->getPickEntities().size(), 2u);
    EXPECT_FALSE(building->getScaffold()->isPickable());
    EXPECT_FALSE(building->isMaxLevel());
}

TEST_F(BuildingScene, TheLastLevelHasNoSiteAndKeepsTheHouseUnderItsAddOn)
{
    Building* building = build();
    // A jump to level 3 runs through the levels in between, which is why the scenario hears 0, 1,
    // 2 and 3 and not just the last.
    building->setLevel(3);
    EXPECT_EQ(building->getLevel(), 3);
    EXPECT_TRUE(building->isMaxLevel());
    EXPECT_EQ(building->getUpgradeModel(), nullptr);
    EXPECT_EQ(building->getIconNode(), nullptr);
    EXPECT_TRUE(building->getScaffold()->getPickEntities().empty());
    // Every level was told once, in order.
    EXPECT_EQ(scenario.houseLevels, std::vector<int>({0, 1, 2, 3}));

    const BuildingPart* house = building->getPart(0);
    // The house's third state is the porch, an add-on: it raises the part's level but is put
    // beside the main model instead of replacing it. The current model therefore stays that of
    // house2, first in the list of two.
    EXPECT_EQ(house->getCurrentLevel(), 3);
    ASSERT_EQ(house->getCurrentModels().size(), 2u) << "the main model and the porch";
    EXPECT_EQ(house->getCurrentModels()[0], house->getCurrentModel());
    EXPECT_EQ(house->getPickNodes().size(), 2u) << "the main model's and the porch's";
    // The kitchen has only two states, so it stands at its level 2 while the building is at level
    // 3 and the house at its own 3. The three counts must not be mixed up.
    EXPECT_EQ(building->getPart(1)->getCurrentLevel(), 2);
    EXPECT_NE(building->getPart(1)->getCurrentModel()->getNode("table_kitchen2", true, Game::Model::NM_EXACT), nullptr);
}

TEST_F(BuildingScene, TheReplacedMainModelFadesOutAndGoes)
{
    Building* building = build();
    building->setLevel(1);
    BuildingPart* house = building->getPart(0);
    // house1 fades out behind house2, shrunk a little; it goes when its fade ends.
    EXPECT_EQ(house->getFadingModelCount(), 1u);
    // The fade is moved on by the hub's animables and not by the building's update, so running the
    // hub alone must bring the count of fading models to zero.
    runHub(5.2f);
    EXPECT_EQ(house->getFadingModelCount(), 0u);
    EXPECT_EQ(house->getCurrentLevel(), 2);
    // The new model must be left visible after the old one has gone; the fade may touch only the
    // model it was started for.
    EXPECT_TRUE(house->getCurrentModel()->getEntities().front()->isVisible());
}

TEST_F(BuildingScene, DoorsGoWithTheModelTheyHangOn)
{
    // A house whose second state has no doors: the first state's doors must
    // not outlive its model, which goes once its fade has ended.
    OrvalenTest::ResourceFolder folder("building_doors");
    folder.write("doorhouse.xml", "<layout><upgradeentry x='1'/><upgrades>"
                                  "<r house='a' houseType='main' kitchen='k' kitchenType='main' upgrademodel='s'/>"
                                  "<r house='b' houseType='main' kitchen='k' kitchenType='main'/>"
                                  "</upgrades></layout>");
    // Both house states share this beginning and the same body, so the only difference between
    // them is the door node that state a adds.
    const std::string house = "<scene formatVersion='1.0'><nodes>"
                              "<node name='pick'><entity name='body' meshFile='farmhouse_house1.mesh'/></node>";
    folder.write("doorhouse_a.model", house + "<node name='door_left'><position x='-3' y='0' z='1'/>"
                                              "<entity name='leaf' meshFile='farmhouse_door.mesh'/></node>"
                                              "</nodes></scene>");
    folder.write("doorhouse_b.model", house + "</nodes></scene>");
    folder.write("doorhouse_k.model", "<scene formatVersion='1.0'><nodes><node name='bell'>"
                                      "<entity name='bell' meshFile='farmhouse_bell.mesh'/></node></nodes></scene>");
    folder.write("doorhouse_s_upgrade.model", "<scene formatVersion='1.0'><nodes><node name='jobicon'/>"
                                              "</nodes></scene>");
    Building* building = build("doorhouse", Vector3(7, 0, 9));
    building->setLevel(0);
    ASSERT_NE(building->getPart(0)->getLeftDoor(), nullptr);
    // Only the house differs between the two rows, since the kitchen keeps k. Bringing this one
    // part to state b is therefore enough for the building to count as having reached level 1.
    building->getPart(0)->upgradeTo("b", true);
    EXPECT_EQ(building->getLevel(), 1);
    EXPECT_EQ(building->getPart(0)->getLeftDoor(), nullptr);
    runHub(5.2f);
    EXPECT_EQ(building->getPart(0)->getFadingModelCount(), 0u);
    // Called after the old model is gone: opening and updating the doors must cope with a house
    // that has none, and would reach into freed nodes if the part still kept the old door.
    building->setDoorsOpening(2.0f);
    building->update(0.1f);
    EXPECT_TRUE(building->getDoorPosition().positionEquals(Vector3(7, 0, 9))) << "no doors: the house's place";
}

TEST_F(BuildingScene, ALoadedLevelKeepsTheUpgradeUnderWay)
{
    Building* building = build();
    // Set before the level, in the order in which a load may find them. setLevel must raise the
    // house without ending the upgrade that the kitchen is marked for.
    building->getPart(1)->setUpgrading(true);
    building->setLevel(1);
    EXPECT_FALSE(building->getPart(0)->isUpgrading());
    EXPECT_TRUE(building->getPart(1)->isUpgrading());
    EXPECT_TRUE(building->isUpgrading());
    // The pending state is worked out from the rows: after level 1 comes the row with kitchen2.
    // The kitchen itself still shows its first state, so its own level stays 1.
    EXPECT_EQ(building->getPart(1)->getPendingUpgrade(), "kitchen2");
    EXPECT_EQ(building->getPart(1)->getCurrentLevel(), 1);
}

TEST_F(BuildingScene, BrokenExpectationsAreAssertionsWithTheirTexts)
{
    Building* building = build();
    BuildingPart* house = building->getPart(0);
    // No level was set after build, so the part's level is still 0, which is no valid state to ask
    // for.
    EXPECT_ASSERTION(house->getCurrentLevel(), "mCurrentLevel > 0");
    EXPECT_ASSERTION(house->getUpgradeName(0), "level > 0 && level <= (int)mUpgradeStates.size()");
    // The next state from 0 is house1, so starting with house2 would skip one; the states have to
    // be taken in the order of the layout. upgradeTo below keeps the same rule.
    EXPECT_ASSERTION(house->startUpgrade("house2"), "getUpgradeName(getNextAvailableLevel()) == name");
    EXPECT_ASSERTION(house->upgradeTo("", true), "!upgradeName.empty()");
    EXPECT_ASSERTION(house->upgradeTo("house2", true), "upgradeName == getUpgradeName(getNextAvailableLevel())");
    EXPECT_ASSERTION(house->getLevelIndex("castle"), "false");
    EXPECT_ASSERTION(building->getPart(7), "it != mpParts.end()");
    // The building is at -1, so the only level it may be upgraded to is 0. An upgrade goes up one
    // row at a time, unlike setLevel, which may jump.
    EXPECT_ASSERTION(building->upgrade(1), "mLevel + 1 == level");
    // At the last level the house is at 3 of 3 states. There is no next state whose name could be
    // compared, so the range check has to come before the name check used above.
    building->setLevel(3);
    EXPECT_ASSERTION(house->upgradeTo("porch", true), "mCurrentLevel < (int)mUpgradeStates.size()");
    EXPECT_ASSERTION(house->startUpgrade("porch"), "mCurrentLevel < (int)mUpgradeStates.size()");
}

// ---------------------------------------------------------------------------
// The bell, the doors and picking

TEST_F(BuildingScene, TheHouseAndItsSiteLeavePickingAndTheHoverWhenTheyGo)
{
    farm.setInterface(&picking);
    Building* building = build();
    // Fetched now, because the scaffold goes together with its building and can't be asked for
    // afterwards.
    Game::Scaffold* site = building->getScaffold();
    // As the farm builder registers them.
    picking.addPickable(building, 1);
    picking.addPickable(site, 1);

    farm.setBuilding(nullptr);

    // By now these are mere addresses for comparing with what the recorder wrote down and must not
    // be followed. The site has to leave before the building, for the hover and for picking alike.
    const std::vector<Game::ActiveEntity*> gone = {site, building};
    EXPECT_EQ(picking.hoverCleared, gone);
    EXPECT_EQ(picking.removed, gone);
}

TEST_F(BuildingScene, TheBellRingsWholeSwings)
{
    Building* building = build();
    building->setLevel(0);
    BuildingPart* kitchen = building->getPart(1);
    Game::BuildingBell* bell = kitchen->getBell();
    ASSERT_NE(bell, nullptr);
    Ogre::AnimationState* swing = bell->getAnimationState();
    // The expected times in the table below hold only for a swing of one second, so a changed
    // animation stops the test here instead of failing each case.
    ASSERT_FLOAT_EQ(swing->getLength(), 1.0f);

    // Asked seconds -> how long it rings: a whole number of one-second swings.
    const std::pair<float, float> cases[] = {{3.0f, 3.0f}, {0.4f, 0.0f}, {0.6f, 1.0f}, {2.4f, 2.0f}};
    // The asked time is rounded to the nearest whole swing: 2.4 gives 2, 0.6 gives 1, and 0.4
    // gives 0, which means the bell does not start at all and its animation stays disabled.
    for (const auto& c : cases)
    {
        kitchen->ringBell(c.first);
        EXPECT_EQ(bell->isRinging(), c.second > 0.0f) << c.first;
        EXPECT_EQ(swing->getEnabled(), c.second > 0.0f) << c.first;
        float rang = 0.0f;
        // The second condition ends the loop after ten seconds, so a bell that never stops fails
        // the comparison instead of hanging the test.
        while (bell->isRinging() && rang < 10.0f)
        {
            building->update(0.1f);
            rang += 0.1f;
        }
        // Time is counted in steps of 0.1, so the end may be noticed one step late; the tolerance
        // is that step and a little for rounding.
        EXPECT_NEAR(rang, c.second, 0.11f) << c.first;
        EXPECT_FALSE(swing->getEnabled());
        // Back at the start of the swing, so that the bell hangs still and the next ring begins
        // from rest. The next case in the table depends on it.
        EXPECT_EQ(swing->getTimePosition(), 0.0f);
    }
}

TEST_F(BuildingScene, TheHouseDoorsOpenForTheWorkers)
{
    Building* building = build("farmhouse", Vector3(5, 0, 5));
    building->setLevel(0);
    const Vector3 door = building->getDoorPosition();
    // The house stands at x = 5 and its doors 3.05 towards -x, which puts the door position at x =
    // 1.95.
    EXPECT_NEAR(door.x, 5.0f - 3.05f, 1e-4f) << "on the house's front";
    building->setDoorsOpening(2.0f);
    EXPECT_TRUE(building->getPart(0)->getLeftDoor()->isSwinging());
    EXPECT_TRUE(building->getPart(0)->getRightDoor()->isSwinging());
    building->update(1.0f);
    // The doors were asked to open for 2 seconds and only 1 has passed, so some of the time must
    // be left.
    EXPECT_GT(building->getPart(0)->getLeftDoor()->getOpenTimeLeft(), 0.0f);
}

TEST_F(BuildingScene, PickingTheHouseReachesTheKitchenOnlyWhenWidened)
{
    Building* building = build();
    building->setLevel(0);
    // The engine works out world transforms and bounds when the scene graph is updated, which
    // normally happens as a frame is drawn. No frame is drawn here, so without this call the rays
    // would be tested against stale places.
    mScene->getRootSceneNode()->_update(true, false);
    // From above: the house's middle, and the kitchen built on at +z.
    const Ogre::Ray atHouse(Vector3(0, 50, 0), Vector3::NEGATIVE_UNIT_Y);
    const Ogre::Ray atKitchen(Vector3(0.5f, 50, 7.0f), Vector3::NEGATIVE_UNIT_Y);
    const Ogre::Ray beside(Vector3(20, 50, 20), Vector3::NEGATIVE_UNIT_Y);
    EXPECT_TRUE(building->intersects(atHouse));
    EXPECT_FALSE(building->intersects(atKitchen));
    EXPECT_FALSE(building->intersects(beside));
    // Widening adds the kitchen to what a pick on the house can hit; it must not turn into a hit
    // on everything nearby, which is what the ray beside the house checks.
    building->setPickKitchen(true);
    EXPECT_TRUE(building->intersects(atKitchen));
    EXPECT_FALSE(building->intersects(beside));
}

TEST_F(BuildingScene, TheHousesHighlightEndingEndsTheKitchensButNotWhenTheHouseGoes)
{
    // The house shows no state yet: nothing of it needs a highlight pass.
    giveFarmAWorkManager();
    Building* building = build();
    Game::Kitchen* kitchen = farm.getKitchen();
    ASSERT_NE(kitchen, nullptr);
    EXPECT_EQ(building->getOwner(), kitchen->getWorkplace());
    // The kitchen is lit by its own call, so what follows shows that ending the house's highlight
    // also ends a highlight that the house did not start.
    kitchen->setHighlighted(true, true);
    building->setHighlighted(true, false);
    ASSERT_TRUE(building->isHighlighted());
    EXPECT_TRUE(kitchen->isHighlighted());
    building->setHighlighted(false, false);
    EXPECT_FALSE(kitchen->isHighlighted());

    kitchen->setHighlighted(true, true);
    building->setHighlighted(true, false);
    // The house goes while it is still highlighted. Its end must not be taken for the pointer
    // leaving it, so the kitchen keeps its highlight.
    farm.setBuilding(nullptr);
    EXPECT_TRUE(kitchen->isHighlighted());
}

// ---------------------------------------------------------------------------
// Upgrades

TEST_F(BuildingScene, AnOrderedUpgradePostsOneJobWithAnActivityPerWorkSpot)
{
    Building* building = buildOnFarm();
    building->setLevel(0);
    building->upgrade(1);

    Game::Workplace* site = building->getWorkplace();
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->getType(), Game::Workplace::WT_BUILDING);
    EXPECT_EQ(site->getListener(), building);
    EXPECT_EQ(building->getScaffold()->getWorkplace(), site);
    EXPECT_EQ(building->getScaffold()->getOwner(), site);
    ASSERT_EQ(site->getEntries().size(), 1u);
    // A node without links would be an entry no worker could walk to. The entry must be tied into
    // the farm's navigation graph and not merely placed at the right spot.
    EXPECT_GT(site->getEntries().front()->getNavNode()->numLinks(), 0u);
    EXPECT_TRUE(site->getEntries().front()->getPosition().positionEquals(
        Vector2(building->getUpgradeEntry().x, building->getUpgradeEntry().z)));

    Game::Job* job = site->getJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->getWorkType(), Game::W_BUILD_HOUSE);
    ASSERT_EQ(job->getActivities().size(), 3u);
    // Each spot is its work spot node's place, facing along the node's z axis: the first one faces +x.
    const Game::Activity* first = job->getActivities()[0];
    // The tag is the index of the work spot, counted from 0. It ties an activity to its spot in
    // the model: the second activity, with tag 1, goes with the entity timber2.
    EXPECT_EQ(first->getTag(), 0);
    EXPECT_EQ(job->getActivities()[2]->getTag(), 2);
    const Game::ActivitySpot* spot = first->getSpots().front();
    // The work spot lies at (-4.5, -3) from the house, which is not turned here, so its place is
    // simply added to the farmhouse's. The test below turns the same spot.
    EXPECT_TRUE(spot->getPosition().positionEquals(kFarmhouse + Vector2(-4.5f, -3.0f), 1e-3f));
    EXPECT_TRUE(spot->getDirection().positionEquals(Vector2::UNIT_X, 1e-4f));

    // Only the house changes on the way to the second level; the site is in the scene.
    EXPECT_TRUE(building->getPart(0)->isUpgrading());
    EXPECT_FALSE(building->getPart(1)->isUpgrading());
    EXPECT_EQ(building->getPart(0)->getPendingUpgrade(), "house2");
    EXPECT_EQ(building->getUpgradeModel()->getRootNode()->getParent(), building->getNode());
    EXPECT_TRUE(building->getScaffold()->isPickable());

    // Asked again while it runs: nothing changes.
    building->upgrade(1);
    // The level is still 0 while the site is being worked on, so asking for level 1 is a valid
    // request. It must keep the running job and the progress in it, and not post a second one.
    EXPECT_EQ(building->getWorkplace(), site);
    EXPECT_EQ(site->getJob(), job);
}

TEST_F(BuildingScene, TheWorkSpotsOfATurnedHouseFaceTheTurnedHouse)
{
    Building* building = buildOnFarm(Ogre::Degree(180));
    building->setLevel(0);
    building->upgrade(1);
    const Game::ActivitySpot* spot = building->getWorkplace()->getJob()->getActivities()[0]->getSpots().front();
    // Half a turn flips both signs: the offset (-4.5, -3) becomes (4.5, 3), and the direction +x
    // becomes -x. The turn must reach the direction as well as the place, or the workers would
    // build with their backs to the house.
    EXPECT_TRUE(spot->getPosition().positionEquals(kFarmhouse + Vector2(4.5f, 3.0f), 1e-3f));
    EXPECT_TRUE(spot->getDirection().positionEquals(Vector2::NEGATIVE_UNIT_X, 1e-4f));
}

TEST_F(BuildingScene, AFinishedUpgradeRaisesTheLevelAndPreparesTheNextSite)
{
    // The site's model carries the job icon's node: at the job's end the
    // icon goes and the site leaves the scene before the parts load their
    // new states, which replace the site's model.
    Building* building = buildOnFarm();
    building->setLevel(0);
    building->upgrade(1);
    finishSite(building);

    EXPECT_EQ(building->getLevel(), 1);
    EXPECT_EQ(scenario.houseLevels, std::vector<int>({0, 1}));
    EXPECT_EQ(building->getPart(0)->getCurrentLevel(), 2);
    EXPECT_FALSE(building->isUpgrading());
    // The workplace outlasts its job. It stays with the building, without job and icon, until the
    // next order replaces it.
    EXPECT_EQ(building->getWorkplace()->getJob(), nullptr);
    EXPECT_EQ(building->getWorkplace()->getJobIcon(), nullptr);
    // The expected points are read from a fresh job of the same work type, so the test follows the
    // design data. They must be above zero, or the comparison below could not tell earned points
    // from none.
    const int rankPoints = Game::Job(Game::W_BUILD_HOUSE).getRankPoints();
    ASSERT_GT(rankPoints, 0);
    EXPECT_EQ(points.earned, std::vector<int>({rankPoints}));
    EXPECT_TRUE(points.where.positionEquals(building->getPosition()));
    // The next site waits out of the scene.
    ASSERT_NE(building->getUpgradeModel(), nullptr);
    EXPECT_EQ(building->getUpgradeModel()->getRootNode()->getParent(), nullptr);
    EXPECT_EQ(building->getScaffold()->getPickEntities().front()->getName(), "building_upgradepick_level2_upgrade_1");

    // The next upgrade replaces the old site's workplace with a new one.
    const Game::Workplace::Id oldSite = building->getWorkplace()->getId();
    // The old workplace is looked up by the id kept from before, because a pointer to it may no
    // longer be valid once this call has replaced it.
    building->upgrade(2);
    EXPECT_FALSE(farm.getWorkManager()->hasWorkplace(oldSite));
    EXPECT_TRUE(farm.getWorkManager()->hasWorkplace(building->getWorkplace()->getId()));
    EXPECT_EQ(building->getPart(1)->getPendingUpgrade(), "kitchen2");
    // The step from the second to the third level changes the kitchen only. A part whose state is
    // the same in both rows must not be marked as upgrading.
    EXPECT_FALSE(building->getPart(0)->isUpgrading()) << "house2 stays";
    finishSite(building);
    EXPECT_EQ(building->getLevel(), 2);
    EXPECT_EQ(building->getPart(1)->getCurrentLevel(), 2);
}

TEST_F(BuildingScene, TheUpgradeToTheLastLevelLeavesNoSite)
{
    Building* building = buildOnFarm();
    // Starts from the last level but one, so the single upgrade that follows is the one that adds
    // the porch and finds no further row to prepare a site for.
    building->setLevel(2);
    building->upgrade(3);
    finishSite(building);
    EXPECT_EQ(building->getLevel(), 3);
    EXPECT_TRUE(building->isMaxLevel());
    EXPECT_EQ(building->getUpgradeModel(), nullptr);
    EXPECT_EQ(building->getIconNode(), nullptr);
    EXPECT_EQ(building->getPart(0)->getCurrentModels().size(), 2u);
}

TEST_F(BuildingScene, AFinishedWorkSpotsTimberFadesAwayAndStaysHiddenOnResume)
{
    Building* building = buildOnFarm();
    building->setLevel(0);
    building->upgrade(1);
    Game::Job* job = building->getWorkplace()->getJob();
    // Looked up through the scene manager by its full name, and kept as a pointer because the
    // checks below follow this very entity through the fade and the resume.
    Ogre::Entity* timber = mScene->getEntity(nodeName(building->getUpgradeModel(), "timber2"));
    ASSERT_TRUE(timber->isVisible());
    // The activity with index 1 belongs to timber2, as the timbers are numbered from 1. Only that
    // one may vanish; timber1 and timber3 belong to work still to be done.
    job->getActivities()[1]->finish();
    building->getWorkplace()->step();
    EXPECT_FALSE(timber->isVisible()) << "a copy of it fades in its place";
    runHub(0.6f);
    // Checked again after the copy has had time to fade, since the end of a fade must not make the
    // original visible again.
    EXPECT_FALSE(timber->isVisible());
    EXPECT_TRUE(mScene->getEntity(nodeName(building->getUpgradeModel(), "timber1"))->isVisible());

    // A farm loaded in the middle of the upgrade shows the site as it was.
    building->getUpgradeModel()->detach();
    // Undoes what the finished spot did to the timber, so that the scene looks like a freshly
    // loaded one. resumeUpgrade has to hide it again from nothing but the state of the job's
    // activities.
    timber->setVisible(true);
    building->resumeUpgrade();
    EXPECT_EQ(building->getUpgradeModel()->getRootNode()->getParent(), building->getNode());
    EXPECT_FALSE(timber->isVisible());
    EXPECT_TRUE(mScene->getEntity(nodeName(building->getUpgradeModel(), "timber3"))->isVisible());
}

// The one test here in which the job is done by a worker who walks to the site and works, instead
// of by marking the activities as finished.
TEST_F(BuildingScene, AWorkerBuildsTheUpgradeAndTheHouseRises)
{
    Building* building = buildOnFarm();
    building->setLevel(0);
    building->upgrade(1);

    mTraits.push_back(labourer());
    mTraits.back()->setName("Builder");
    mTraits.back()->setRole(Game::CR_LABOURER);
    mTraits.back()->setBaseAttributes(4, 4, 4);
    // Must follow the base attributes, from which the effective ones are worked out before the
    // worker is made.
    mTraits.back()->updateAttributes();
    Game::Worker* worker = farm.getWorkManager()->createWorker(mTraits.back().get());
    worker->getCharacter()->setPosition(Vector3(kWestEntrance.x, groundHeight(kWestEntrance), kWestEntrance.y));
    Game::WorkerAssignment* assignment = building->getWorkplace()->createWorkerAssignment();
    ASSERT_NE(assignment, nullptr);
    worker->pushAssignment(assignment);

    bool done = false;
    // Bounded by ten minutes of simulated time, so a worker who gets stuck ends the test with a
    // message instead of an endless loop.
    for (float t = 0.0f; t < 600.0f && !done; t += kFrame)
    {
        // The pass plays one frame of the game: work is handed out, characters move, fades and
        // other animables advance, and then the work and the house are updated. All of them are
        // needed, for a worker who is never moved would not reach the site.
        farm.getWorkManager()->step();
        mpManager->update(kFrame);
        Game::GameplayHub::single().updateAnimables(kFrame);
        farm.getWorkManager()->update(kFrame);
        building->update(kFrame);
        done = building->getLevel() == 1;
    }
    ASSERT_TRUE(done) << "the house did not rise";
    // Exactly one assignment is reported although the job has three activities: it is made to the
    // building site and not to each work spot.
    EXPECT_EQ(points.assigned, std::vector<int>({Game::Workplace::WT_BUILDING}));
    EXPECT_EQ(points.earned.size(), 1u);
    EXPECT_EQ(building->getPart(0)->getCurrentLevel(), 2);
    EXPECT_EQ(scenario.houseLevels.back(), 1);
    // Fatigue shows that the worker did the work himself, which a house raised by other means
    // would not show.
    EXPECT_GT(worker->getTraits()->getFatiguePoints(), 0.0f);
}

TEST_F(BuildingScene, ASavedSiteComesBackWithItsBuildingAndEntry)
{
    Building* building = buildOnFarm();
    building->setLevel(0);
    building->upgrade(1);
    Game::Workplace* site = building->getWorkplace();
    // The entries, the listener and the scaffold's link are stripped to leave the workplace as a
    // load might: with its job but without its ties to the house. restoreWorkplace has to set up
    // all three again.
    site->removeEntries();
    site->setListener(nullptr);
    building->getScaffold()->setWorkplace(nullptr);

    building->restoreWorkplace(site);
    EXPECT_EQ(site->getListener(), building);
    EXPECT_EQ(building->getScaffold()->getWorkplace(), site);
    // One entry and not two: restoring must give back the entry that was removed without adding
    // another beside it.
    ASSERT_EQ(site->getEntries().size(), 1u);
    EXPECT_GT(site->getEntries().front()->getNavNode()->numLinks(), 0u);
}

TEST_F(BuildingScene, TheSavedFarmKeepsTheSiteAndWhichPartsAreUpgrading)
{
    Building* building = buildOnFarm();
    building->setLevel(0);
    building->upgrade(1);
    std::stringstream stream;
    {
        // The inner block matters, since the archive writes its end only when it is destroyed and
        // the stream must be complete before it is read.
        boost::archive::text_oarchive out(stream);
        // Saved through a const reference because the archive library refuses, at compile time, to
        // save a non-const object whose address it tracks.
        const Building& saved = *building;
        out << saved;
    }

    // Read into a second farmhouse of the same layout.
    Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(building->getNode()->getPosition());
    Building loaded;
    loaded.setFarm(&farm);
    loaded.setNode(node);
    loaded.setModelName("farmhouse");
    // The layout must be read before the archive, so that the parts have the states that the saved
    // data refers to. The archive carries the progress of the farmhouse and not its layout.
    loaded.loadLayout();
    {
        Game::CheckedTextIArchive in(stream);
        in >> loaded;
    }
    // No work manager took over the loaded workplace, so the test owns it. Being declared after
    // the loaded building, it is destroyed first, while the building it has as its listener still
    // exists.
    std::unique_ptr<Game::Workplace> site(loaded.getWorkplace());
    ASSERT_NE(site, nullptr);
    // The second farmhouse must have a workplace of its own; sharing the first one's would tie two
    // houses to one job.
    EXPECT_NE(site.get(), building->getWorkplace());
    EXPECT_EQ(site->getType(), Game::Workplace::WT_BUILDING);
    EXPECT_EQ(site->getListener(), &loaded);
    EXPECT_EQ(loaded.getScaffold()->getWorkplace(), site.get());
    ASSERT_NE(site->getJob(), nullptr);
    EXPECT_EQ(site->getJob()->getWorkType(), Game::W_BUILD_HOUSE);
    EXPECT_EQ(site->getJob()->getActivities().size(), 3u);
    ASSERT_EQ(site->getEntries().size(), 1u);
    // Which part is being upgraded has to survive the save by itself: only the house was marked,
    // and the kitchen must not come back as upgrading with it.
    EXPECT_TRUE(loaded.getPart(0)->isUpgrading());
    EXPECT_FALSE(loaded.getPart(1)->isUpgrading());
}

} // namespace
