// The farm's ponds: the water file read strictly (every refusal names the file), and the water areas made
// from it in the bundled farm's scene, each with its model at the water's height and found by its field set.

#include "game/content/WaterArea.h"
#include "game/present/Model.h"
#include "qor/QorException.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using Game::WaterAreaDefinition;

namespace
{

/// A pond of field set 1 with a triangle outline, as a water element of the given name and model.
std::string triangleWater(const std::string& model = "meadow_pond1")
{
    return "<w fs=\"fieldset1\" m=\"" + model +
           "\"><p x=\"43\" y=\"42\"/><p x=\"53\" y=\"42\"/><p x=\"48\" y=\"47\"/></w>";
}

std::string bundledWaterText()
{
    std::ifstream file(OrvalenTest::sourceDir() + "/data/models/farms/meadow/meadow.water");
    EXPECT_TRUE(file.good());
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(WaterAreaFile, AttributesCountByTheirPlaceAndTheFieldSetIsTheLastDigit)
{
    const std::vector<WaterAreaDefinition> areas = Game::readWaterAreaFile(
        "<?xml version=\"1.0\"?><ponds>"
        "<lake name=\"west_set3\" look=\"pond_a\" depth=\"deep\"><corner y=\"2.5\" x=\"-1\"/><c x=\"4\" y=\"0\"/>"
        "<c x=\"0\" y=\" 7 \"/></lake>"
        "<pool a=\"0\" b=\"pond-b.2\"/>"
        "</ponds>",
        "two.water");
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].fieldSet, 3);
    EXPECT_EQ(areas[0].modelName, "pond_a");
    // The points' own attributes go by name, in any order.
    EXPECT_EQ(areas[0].outline,
              (std::vector<Ogre::Vector2>{Ogre::Vector2(-1, 2.5f), Ogre::Vector2(4, 0), Ogre::Vector2(0, 7)}));
    EXPECT_EQ(areas[1].fieldSet, 0);
    EXPECT_EQ(areas[1].modelName, "pond-b.2");
    EXPECT_TRUE(areas[1].outline.empty()) << "a pond without points has no outline";

    // No root, or a root without ponds: no water.
    EXPECT_TRUE(Game::readWaterAreaFile("", "empty.water").empty());
    EXPECT_TRUE(Game::readWaterAreaFile("<?xml version=\"1.0\"?><!-- nothing -->", "comment.water").empty());
    EXPECT_TRUE(Game::readWaterAreaFile("<waterAreas/>", "bare.water").empty());

    // The bundled farm's file: the main area's pond.
    const std::vector<WaterAreaDefinition> bundled = Game::readWaterAreaFile(bundledWaterText(), "meadow.water");
    ASSERT_EQ(bundled.size(), 1u);
    EXPECT_EQ(bundled[0].fieldSet, 1);
    EXPECT_EQ(bundled[0].modelName, "meadow_pond1");
    EXPECT_EQ(bundled[0].outline.size(), 6u);
}

TEST(WaterAreaFile, BadPondsAreRefusedNamingTheFileAndThePond)
{
    const std::string many = [] {
        std::string text = "<r>";
        for (std::size_t i = 0; i <= Game::kMaxWaterAreas; ++i)
            text += "<w a=\"1\" b=\"m\"/>";
        return text + "</r>";
    }();
    const std::string longOutline = [] {
        std::string text = "<r><w a=\"1\" b=\"m\">";
        for (std::size_t i = 0; i <= Game::kMaxWaterOutlinePoints; ++i)
            text += "<p x=\"" + std::to_string(i) + "\" y=\"1\"/>";
        return text + "</w></r>";
    }();
    const struct
    {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"a pond without attributes", "<r><w/></r>", "water area (number 1) without attributes"},
        {"a pond without a model", "<r><w a=\"fieldset1\"/></r>", "water area (number 1) without a second attribute"},
        {"a field set ending in a letter", "<r>" + triangleWater() + "<w a=\"fieldsetX\" b=\"m\"/></r>",
         "water area (number 2) whose first attribute does not end in the digit of its field set: \"fieldsetX\""},
        {"an empty field set", "<r><w a=\"\" b=\"m\"/></r>", "does not end in the digit"},
        {"an empty model", "<r><w a=\"1\" b=\"\"/></r>", "whose model name is empty"},
        {"a model given as a path", "<r><w a=\"1\" b=\"../models/pond\"/></r>", "\"../models/pond\""},
        {"a point without x", "<r><w a=\"1\" b=\"m\"><p y=\"1\"/></w></r>", "with a point (number 1) without \"x\""},
        {"a point without y", "<r><w a=\"1\" b=\"m\"><p x=\"0\" y=\"0\"/><p x=\"1\"/></w></r>",
         "with a point (number 2) without \"y\""},
        {"a point without attributes", "<r><w a=\"1\" b=\"m\"><p/></w></r>", "without \"x\""},
        {"a coordinate that is no number", "<r><w a=\"1\" b=\"m\"><p x=\"east\" y=\"1\"/></w></r>",
         "whose \"x\" is not a number within 100000: \"east\""},
        {"a coordinate with a tail", "<r><w a=\"1\" b=\"m\"><p x=\"1\" y=\"2m\"/></w></r>", "\"y\" is not a number"},
        {"a coordinate that is not finite", "<r><w a=\"1\" b=\"m\"><p x=\"nan\" y=\"1\"/></w></r>", "\"nan\""},
        {"a coordinate out of range", "<r><w a=\"1\" b=\"m\"><p x=\"1\" y=\"1e9\"/></w></r>", "\"1e9\""},
        {"an outline of two points", "<r><w a=\"1\" b=\"m\"><p x=\"0\" y=\"0\"/><p x=\"1\" y=\"1\"/></w></r>",
         "whose outline has fewer than 3 points"},
        {"too long an outline", longOutline, "with more than 1024 outline points"},
        {"too many ponds", many, "has more than 256 water areas"},
        {"broken XML", "<r><w a=\"1\" b=\"m\"></r>", "There was an error with the XML file: bad.water"},
        {"elements nested too deep",
         [] {
             std::string deep;
             for (int i = 0; i < 300; ++i)
                 deep += "<d>";
             return deep;
         }(),
         "nests elements deeper than"},
    };
    for (const auto& c : cases)
    {
        try
        {
            Game::readWaterAreaFile(c.text, "bad.water");
            ADD_FAILURE() << c.what << " was taken";
        }
        catch (const QOR::Exception& error)
        {
            const std::string text = error.what();
            EXPECT_NE(text.find("bad.water"), std::string::npos) << c.what << ": " << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
        }
    }
}

namespace
{

/// The headless engine with the generated models (the bundled farm's pond among them) and a scene of its own.
class WaterAreas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        mScene = OrvalenTest::createTestScene();
        manager.reset(new Game::WaterAreaManager(new Game::WaterAreaFactory(mScene)));
    }
    void TearDown() override
    {
        manager.reset();
        OrvalenTest::clearScenes();
    }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<Game::WaterAreaManager> manager;
};

} // namespace

TEST_F(WaterAreas, TheBundledPondStandsAtItsWaterAndIsFoundByItsFieldSet)
{
    manager->loadWaterAreas("meadow");
    ASSERT_EQ(manager->getList().size(), 1u);
    Game::WaterArea* pond = manager->getWaterArea(1);
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->getModelName(), "meadow_pond1");
    // The file's outline runs anticlockwise seen from above; the home's border turns it round.
    const std::vector<Ogre::Vector2>& outline = pond->getOutline();
    EXPECT_EQ(pond->getBorderPoints(), std::vector<Ogre::Vector2>(outline.rbegin(), outline.rend()));
    ASSERT_NE(pond->getModel(), nullptr);
    ASSERT_NE(pond->getModel()->getRootNode(), nullptr);
    EXPECT_EQ(pond->getModel()->getEntities().size(), 1u);
    // The home's height is the water's surface, the model file's top node, not the instance's root at the origin.
    const Ogre::Node* surface = pond->getModel()->getRootNode()->getChild(0);
    EXPECT_GT(surface->_getDerivedPosition().y, 0.5f);
    EXPECT_FLOAT_EQ(pond->getHeight(), surface->_getDerivedPosition().y);
    // The outline lies on the water's plate.
    const Ogre::AxisAlignedBox plate = pond->getModel()->getEntities().front()->getWorldBoundingBox(true);
    for (const Ogre::Vector2& point : pond->getOutline())
        EXPECT_TRUE(plate.intersects(Ogre::Vector3(point.x, plate.getCenter().y, point.y))) << point;

    try
    {
        manager->getWaterArea(2);
        ADD_FAILURE() << "field set 2 has no water";
    }
    catch (const QOR::Exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("Bad fieldset id! Fishpond misplaced in scenario?"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(manager->findWaterArea(2), nullptr);
}

TEST_F(WaterAreas, TheFirstPondOfAFieldSetIsItsWaterAndAFailedFileLeavesWhatWasMade)
{
    manager->loadWaterAreasFromText(
        "<r>" + triangleWater() + triangleWater() +
            "<w fs=\"fieldset3\" m=\"meadow_pond1\"/>"
            "<w fs=\"fieldset4\" m=\"meadow_pond1\"><p x=\"0\" y=\"0\"/><p x=\"0\" y=\"5\"/>"
            "<p x=\"5\" y=\"5\"/><p x=\"5\" y=\"0\"/></w></r>",
        "four.water");
    ASSERT_EQ(manager->getList().size(), 4u);
    // An outline given clockwise is the border as it stands; one given the other way round is turned.
    EXPECT_EQ(manager->getWaterArea(4)->getBorderPoints(), manager->getWaterArea(4)->getOutline());
    const std::vector<Ogre::Vector2>& triangle = manager->getWaterArea(1)->getOutline();
    EXPECT_EQ(manager->getWaterArea(1)->getBorderPoints(),
              std::vector<Ogre::Vector2>(triangle.rbegin(), triangle.rend()));
    EXPECT_EQ(manager->getWaterArea(1), manager->getList()[0].get());
    EXPECT_EQ(manager->getWaterArea(3), manager->getList()[2].get());
    EXPECT_TRUE(manager->getWaterArea(3)->getOutline().empty());
    // Each pond draws its own water.
    EXPECT_NE(manager->getList()[0]->getModel()->getRootNode(), manager->getList()[1]->getModel()->getRootNode());

    // A bad pond anywhere in a file makes nothing of it.
    EXPECT_THROW(manager->loadWaterAreasFromText("<r>" + triangleWater() + "<w a=\"2\"/></r>", "bad.water"),
                 QOR::Exception);
    EXPECT_EQ(manager->getList().size(), 4u);
    // A model that is missing is named.
    try
    {
        manager->loadWaterAreasFromText("<r>" + triangleWater("no_such_pond") + "</r>", "missing.water");
        ADD_FAILURE() << "a missing model was taken";
    }
    catch (const QOR::Exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("no_such_pond.model"), std::string::npos) << error.what();
    }
    EXPECT_EQ(manager->getList().size(), 4u);
    // A scenario without a water file.
    try
    {
        manager->loadWaterAreas("no_such_scenario");
        ADD_FAILURE() << "a missing file was taken";
    }
    catch (const QOR::Exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("no_such_scenario.water"), std::string::npos) << error.what();
    }

    // Going, the manager takes every pond's water out of the scene.
    const std::string root = manager->getList()[0]->getModel()->getRootNode()->getName();
    manager.reset();
    EXPECT_FALSE(mScene->hasSceneNode(root));
}
