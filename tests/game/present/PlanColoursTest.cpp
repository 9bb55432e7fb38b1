#include "game/present/PlanColours.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <fstream>

namespace
{

using Game::PlanColours;

const char* const kModes = "<resizeIncomplete r='1' g='0.8' b='0.2' a='0.6' a2='0.3'/>"
                           "<resizeComplete r='0.3' g='0.9' b='0.3' a='0.6' a2='0.3'/>"
                           "<firstDraft r='1' g='1' b='1' a='0.5' a2='0.25'/>"
                           "<invalide r='0.9' g='0.2' b='0.2' a='0.6' a2='0.3'/>"
                           "<cursorAbove r='0.4' g='0.7' b='1' a='0.7' a2='0.35'/>";

class PlanColoursTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mPath = OrvalenTest::makeTempDir("plancolours") + "/ui.xml";
    }

    void write(const std::string& text) const
    {
        std::ofstream out(mPath.c_str());
        out << text;
    }

    std::string mPath;
};

TEST_F(PlanColoursTest, ModesComeByPositionAndMaterialsByName)
{
    write(std::string("<ui><plan_colours>") + kModes +
          "<m name='BaseWhite'><c r='0' g='0.5' b='1' a='1' a2='0'/></m></plan_colours></ui>");
    PlanColours colours;
    colours.load(mPath);
    EXPECT_EQ(colours.getModeColour(PlanColours::PCM_RESIZE_INCOMPLETE).main, Ogre::ColourValue(1, 0.8f, 0.2f, 0.6f));
    EXPECT_EQ(colours.getModeColour(PlanColours::PCM_RESIZE_INCOMPLETE).darken, Ogre::ColourValue(1, 0.8f, 0.2f, 0.3f));
    EXPECT_EQ(colours.getModeColour(PlanColours::PCM_CURSOR_ABOVE).darken, Ogre::ColourValue(0.4f, 0.7f, 1, 0.35f));
    ASSERT_EQ(colours.getMaterialColours().size(), 1u);
    EXPECT_EQ(colours.getMaterialColours()[0].material, "BaseWhite");
    EXPECT_EQ(colours.getMaterialColours()[0].colour.main, Ogre::ColourValue(0, 0.5f, 1, 1));
}

TEST_F(PlanColoursTest, NamedMaterialsTakeTheirColoursOnTheirMainAndDarkenPasses)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr material = materials.create("plancolours_icon", Ogre::RGN_DEFAULT);
    material->getTechnique(0)->getPass(0)->setName("darken");
    material->getTechnique(0)->createPass()->setName("main");
    write(std::string("<ui><plan_colours>") + kModes +
          "<m name='plancolours_icon'><c r='0' g='0.5' b='1' a='0.8' a2='0.2'/></m></plan_colours></ui>");
    PlanColours colours;
    colours.load(mPath);
    colours.applyToMaterials();
    EXPECT_EQ(material->getTechnique(0)->getPass("main")->getDiffuse(), Ogre::ColourValue(0, 0.5f, 1, 0.8f));
    EXPECT_EQ(material->getTechnique(0)->getPass("darken")->getDiffuse(), Ogre::ColourValue(0, 0.5f, 1, 0.2f));
    materials.remove("plancolours_icon", Ogre::RGN_DEFAULT);
}

TEST_F(PlanColoursTest, TheBundledFileLoads)
{
    // The plan icons' materials it names, as the generated scripts give them to the game.
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const char* kind : {"empty", "field", "fence", "patch", "orchard", "coop", "park"})
        if (!materials.resourceExists(std::string("tilecontent_construction_") + kind, Ogre::RGN_DEFAULT))
            materials.create(std::string("tilecontent_construction_") + kind, Ogre::RGN_DEFAULT);
    PlanColours colours;
    colours.load(OrvalenTest::dataDir() + "/scripts/ui/ui.xml");
    EXPECT_EQ(colours.getModeColour(PlanColours::PCM_INVALID).main.r, 0.9f);
    EXPECT_EQ(colours.getMaterialColours().size(), 7u);
}

TEST_F(PlanColoursTest, BadFilesAreRefusedWithTheFileAndTheColoursStay)
{
    const std::string mode = "<a r='1' g='1' b='1' a='1' a2='1'/>";
    struct Case
    {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"<ui/>", "the root element holds no plan-tool colours"},
        {"<ui><p>" + mode + mode + mode + mode + "</p></ui>",
         "the plan-tool colours need 5 modes (element <p> on line 1)"},
        {"<ui><p>\n<a r='1' g='1' b='1' a='1'/></p></ui>", "Can't get attribute: a2 (element <a> on line 2)"},
        {"<ui><p><a r='nan' g='1' b='1' a='1' a2='1'/></p></ui>",
         "\"r\" is no number from 0 to 1 (element <a> on line 1)"},
        {"<ui><p><a r='1' g='2' b='1' a='1' a2='1'/></p></ui>",
         "\"g\" is no number from 0 to 1 (element <a> on line 1)"},
        {"<ui><p><a r='1' g='1' b='0.5x' a='1' a2='1'/></p></ui>",
         "\"b\" is no number from 0 to 1 (element <a> on line 1)"},
        {"<ui><p>" + std::string(kModes) + "<m><c/></m></p></ui>", "Can't get attribute: name (element <m> on line 1)"},
        {"<ui><p>" + std::string(kModes) + "<m name='No/Such'><c/></m></p></ui>",
         "no material No/Such (element <m> on line 1)"},
        {"<ui><p>" + std::string(kModes) + "<m name='BaseWhite'/></p></ui>",
         "the material BaseWhite has no colour (element <m> on line 1)"},
    };
    write(std::string("<ui><plan_colours>") + kModes + "</plan_colours></ui>");
    PlanColours colours;
    colours.load(mPath);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        write(c.text);
        EXPECT_EQ(OrvalenTest::qorMessage([&] { colours.load(mPath); }),
                  "Failed to load user interface!\n" + mPath + ": " + c.reason);
        EXPECT_EQ(colours.getModeColour(PlanColours::PCM_FIRST_DRAFT).darken.a, 0.25f);
    }
}

} // namespace
