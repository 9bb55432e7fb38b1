// The tile-content factory's contents, names and construction entities, and
// the plan icons it makes for the tiles.

#include "game/content/CriticalProgressBar.h"
#include "game/content/TileConstructionIcon.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentPlan.h"
#include "game/present/PlanColours.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreSubEntity.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using ContentTest::TileGrid;
using Game::Tile;
using Game::TileConstructionIcon;
using Game::TileContentFactory;
using Game::TileContentPlan;
using Coords = std::vector<std::pair<int, int>>;

namespace
{

/** A 4 x 4 grid with a new factory (and its plan icons) in a fresh headless
    scene; the plain kind stands in for fields, patches and coops. */
class ContentFactory : public ::testing::Test
{
protected:
    // The assets are made before the factory and grid that use them. Plan icons are left out here,
    // because some tests need to act before the icons exist or to count what making them adds.
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        ContentTest::makeContentAssets();
        host.reset(new OrvalenTest::PresentTestHost(scene));
        factory.reset(new TileContentFactory(scene));
        grid.reset(new TileGrid(scene, 4, 4));
    }
    void TearDown() override
    {
        // Plans own contents and refer to tiles, so they go first, while the kinds, grid and
        // factory are still alive. The scene is cleared last, after everything that has nodes or
        // entities in it.
        plans.clear();
        kinds.reset();
        grid.reset();
        factory.reset();
        host.reset();
        OrvalenTest::clearScenes();
        // The visibility switch is static and outlives the fixture, so it is turned off here to
        // keep one test from changing the icons of the next.
        TileConstructionIcon::setIconsVisible(false);
    }

    /// A plan of the type over the tiles, without icons or workplace, with its content made by the factory.
    TileContentPlan& contentPlan(Game::TileContentType type, const Coords& coords)
    {
        // The list owns the plan, and the returned reference stays good when the list grows,
        // because the list moves pointers and not the plans themselves.
        plans.emplace_back(new TileContentPlan);
        TileContentPlan& plan = *plans.back();
        plan.setType(type);
        // Icons are made once per test, with the first plan. A test that makes them itself and
        // then wants plans has to set the flag, or they would be made a second time.
        if (!iconsMade)
            grid->createPlanIcons();
        iconsMade = true;
        for (Tile* tile : grid->tiles(coords))
            plan.addTile(tile);
        // Placement is worked out after the last tile and before the content is made, because the
        // content takes its position and its turn from the plan.
        plan.updatePlacement(false);
        factory->create(&plan);
        return plan;
    }

    ContentTest::PlainContent& contentOf(const TileContentPlan& plan)
    {
        // The cast holds only for a type registered through the plain kinds, and the plan must
        // already have its content, since the pointer is followed without a check.
        return static_cast<ContentTest::PlainContent&>(*plan.getContent());
    }

    static bool materialExists(const std::string& name)
    {
        // The lookup is by name in the default resource group, so a test can ask about a material
        // after its owner has gone, without holding a pointer that would keep it alive.
        return Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT);
    }

    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    std::unique_ptr<TileContentFactory> factory;
    std::unique_ptr<TileGrid> grid;
    // A registration lasts as long as this handle. Tests that need it for a single block use a
    // local handle instead.
    std::unique_ptr<ContentTest::PlainKinds> kinds;
    std::vector<std::unique_ptr<TileContentPlan>> plans;
    bool iconsMade = false;
};

TEST_F(ContentFactory, NamesComeFromOneCounterStartingAtOne)
{
    kinds.reset(new ContentTest::PlainKinds({Game::TC_COOP}));
    // The number is shared across prefixes: the entity takes 1, the content's node takes 2 and the
    // free-standing name takes 3. A counter for each prefix would give 1 every time.
    Ogre::Entity* first = factory->createConstructionEntity(Game::TC_FIELD);
    EXPECT_EQ(first->getName(), "ent_1");
    EXPECT_EQ(first->getRenderQueueGroup(), TileContentFactory::kConstructionGroup);
    TileContentPlan coop; // no tiles: its content stands at the origin
    coop.setType(Game::TC_COOP);
    factory->create(&coop);
    EXPECT_EQ(coop.getContent()->getNode()->getName(), "tc_2");
    EXPECT_EQ(factory->appendUniqueNumber("door_"), "door_3");
    // This entity was never given to an icon, so nothing else releases it and its material copy.
    factory->destroyConstructionEntity(first);
}

TEST_F(ContentFactory, AContentIsMadeOnlyForARegisteredKind)
{
    // Nothing is registered: every kind that is not the factory's own is refused by name.
    for (Game::TileContentType type : {Game::TC_COOP, Game::TC_CORRAL, Game::TC_FLOWERBED})
    {
        TileContentPlan plan;
        plan.setType(type);
        EXPECT_FALSE(TileContentFactory::isConstructable(type));
        // The refusal comes before the plan is touched, so it is left without content.
        EXPECT_QOR_EXCEPTION(factory->create(&plan), "Unconstructable tile content type");
        EXPECT_EQ(plan.getContent(), nullptr);
    }
    {
        // The handle ends with the block, but the plan and its content stay in the fixture's list
        // until teardown. Ending a registration therefore affects later creation and not contents
        // already made.
        ContentTest::PlainKinds patches({Game::TC_PATCH});
        EXPECT_TRUE(TileContentFactory::isConstructable(Game::TC_PATCH));
        TileContentPlan& patch = contentPlan(Game::TC_PATCH, {{1, 1}});
        // The plain kind records what it makes, which proves that the factory went through the
        // registration. Plan and content must then point at each other.
        EXPECT_EQ(patch.getContent(), patches.made.at(0));
        EXPECT_EQ(patch.getContent()->getPlan(), &patch);
        EXPECT_EQ(patch.getSiteContent(), patch.getContent());
        EXPECT_TRUE(patch.getContent()->getNode()->_getDerivedPosition().positionEquals(patch.getContentPosition()));
    }
    // The stand-in ended with its handle: the patch is the factory's own kind again.
    EXPECT_TRUE(TileContentFactory::isConstructable(Game::TC_PATCH));
    // Parks are the factory's own too.
    EXPECT_TRUE(TileContentFactory::isConstructable(Game::TC_PARK));
    {
        ContentTest::PlainKinds beds({Game::TC_FLOWERBED});
        EXPECT_TRUE(TileContentFactory::isConstructable(Game::TC_FLOWERBED));
    }
    // The registration ended with its handle.
    EXPECT_FALSE(TileContentFactory::isConstructable(Game::TC_FLOWERBED));
}

TEST_F(ContentFactory, CropContentsGetACriticalBarOverTheirCornerTile)
{
    // One plain class serves all six types, so the differences in the table come from the type and
    // not from the content's class.
    kinds.reset(new ContentTest::PlainKinds(
        {Game::TC_FIELD, Game::TC_PATCH, Game::TC_ORCHARD, Game::TC_COOP, Game::TC_CORRAL, Game::TC_PARK}));
    struct Case
    {
        Game::TileContentType type;
        Coords tiles;
        const char* background; ///< "" for no bar
    };
    // The background mesh follows the number of tiles: the two-tile field gets the mesh ending in
    // 2, the single-tile patch and orchard the one ending in 1. The cases use separate tiles
    // because earlier plans stay on the grid.
    const Case cases[] = {
        {Game::TC_FIELD, {{0, 0}, {1, 0}}, "misc_criticalprogress_multiple2.mesh"},
        {Game::TC_PATCH, {{2, 0}}, "misc_criticalprogress_multiple1.mesh"},
        {Game::TC_ORCHARD, {{3, 0}}, "misc_criticalprogress_multiple1.mesh"},
        {Game::TC_COOP, {{0, 1}}, ""},
        {Game::TC_CORRAL, {{1, 1}, {2, 1}}, ""},
        {Game::TC_PARK, {{3, 1}}, ""},
    };
    for (const Case& c : cases)
    {
        TileContentPlan& plan = contentPlan(c.type, c.tiles);
        Game::CriticalProgressBar* bar = plan.getContent()->getCriticalBar();
        if (std::string(c.background).empty())
        {
            EXPECT_EQ(bar, nullptr) << c.type;
            continue;
        }
        // This has to stop the test on failure, because the lines below follow the pointer.
        ASSERT_NE(bar, nullptr) << c.type;
        const std::string node = plan.getContent()->getNode()->getName();
        // The bar's names are built from the content node's name, so they inherit its unique
        // number: a content named tc_5 would have a bar node tc_5cpb and a background entity
        // tc_5cpbg.
        EXPECT_EQ(bar->getNode()->getName(), node + "cpb");
        // The bar is placed at the plan's corner tile, which for a field of two tiles need not be
        // where the content's own node stands.
        EXPECT_TRUE(bar->getNode()->_getDerivedPosition().positionEquals(
            plan.getCornerTile()->getNode()->_getDerivedPosition()));
        // Looking up an entity by a name that does not exist throws in Ogre, so this line also
        // checks the name.
        Ogre::Entity* back = scene->getEntity(node + "cpbg");
        EXPECT_EQ(back->getMesh()->getName(), c.background);
        EXPECT_EQ(back->getRenderQueueGroup(), TileContentFactory::kCriticalBarGroup);
        EXPECT_FALSE(bar->isShown()); // idle until a critical job moves it
    }
}

TEST_F(ContentFactory, AFieldAlongYIsTurnedAQuarter)
{
    kinds.reset(new ContentTest::PlainKinds({Game::TC_FIELD}));
    // Both fields have two tiles and differ only in direction: the first runs along x and keeps
    // its orientation, the second runs along y and is turned.
    TileContentPlan& alongX = contentPlan(Game::TC_FIELD, {{0, 0}, {1, 0}});
    TileContentPlan& alongY = contentPlan(Game::TC_FIELD, {{0, 2}, {0, 3}});
    EXPECT_FALSE(contentOf(alongX).turned);
    EXPECT_TRUE(contentOf(alongY).turned);
    // A quarter turn about the upright axis takes (1, 0, 0) to (0, 0, -1). Checking the resulting
    // axis also fixes the direction of the turn, which an angle alone would not.
    const Ogre::Vector3 xAxis = alongY.getContent()->getNode()->_getDerivedOrientation().xAxis();
    EXPECT_TRUE(xAxis.positionEquals(Ogre::Vector3::NEGATIVE_UNIT_Z, 1e-4f)) << xAxis;
    EXPECT_TRUE(alongX.getContent()->getNode()->_getDerivedOrientation().equals(Ogre::Quaternion::IDENTITY,
                                                                                Ogre::Degree(0.01f)));
}

TEST_F(ContentFactory, ConstructionMaterialsExistForThePlannableTypesButWildLand)
{
    EXPECT_EQ(TileContentFactory::getConstructionMaterial(Game::TC_CORRAL), "tilecontent_construction_fence");
    EXPECT_EQ(TileContentFactory::getConstructionMaterial(Game::TC_CLEAR), "tilecontent_construction_empty");
    // The lookup takes a plain int, so a number outside the listed types, such as 99, has to be
    // refused in the same way as a known type without a plan material.
    for (int type : {static_cast<int>(Game::TC_WILD), static_cast<int>(Game::TC_FLOWERBED), 99})
        EXPECT_QOR_EXCEPTION(TileContentFactory::getConstructionMaterial(type), "No plan material for this content");
    // Making the entity needs the material name first, so it fails with the same message.
    EXPECT_QOR_EXCEPTION(factory->createConstructionEntity(Game::TC_WILD), "No plan material for this content");
}

TEST_F(ContentFactory, EveryConstructionEntityDrawsWithACopyOfItsOwnThatGoesWithIt)
{
    Ogre::Entity* first = factory->createConstructionEntity(Game::TC_PATCH);
    Ogre::Entity* second = factory->createConstructionEntity(Game::TC_PATCH);
    // Names are kept as strings because the entities, and their materials with them, are destroyed
    // further down.
    const std::string firstCopy = first->getSubEntity(0)->getMaterialName();
    const std::string secondCopy = second->getSubEntity(0)->getMaterialName();
    EXPECT_NE(firstCopy, secondCopy);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(firstCopy.rfind("tc_construction_clone", 0), 0u) << firstCopy;
    EXPECT_TRUE(materialExists(firstCopy));

    // A tile's icon that gets a new entity lets the old one go with its copy.
    grid->createPlanIcons();
    iconsMade = true;
    Game::TilePlanIcon* icon = grid->at(0, 0)->getPlanIcon();
    // The icon takes over the entity it is given. Setting the second destroys the first along with
    // its material copy, so the first pointer must not be used after that.
    icon->setIcon(first, Game::TC_PATCH);
    icon->setIcon(second, Game::TC_PATCH);
    EXPECT_FALSE(materialExists(firstCopy));
    EXPECT_TRUE(materialExists(secondCopy));
    // Several replacements in a row check that letting go works each time, including for an entity
    // that was itself a replacement.
    for (int i = 0; i < 3; ++i)
        icon->setIcon(factory->createConstructionEntity(Game::TC_FIELD), Game::TC_FIELD);
    EXPECT_FALSE(materialExists(secondCopy));
}

TEST_F(ContentFactory, BuildersNameTheirMeshesAndGroups)
{
    struct Case
    {
        std::function<Ogre::Entity*()> build;
        const char* mesh;
        int group; ///< -1: the default
    };
    // The coop builder returns the stage and hands its shadow back through this variable. The case
    // captures it by reference, so it stays null until the loop runs that builder.
    Ogre::Entity* shadow = nullptr;
    // The names are assembled from the arguments: patch stage (1, 2) ends in build12. Vegetable
    // number 2 gives carrot_2, while the spoilt flag puts "bad" in place of the number. Weed
    // number 0 adds no digit, which leaves a trailing underscore.
    const Case cases[] = {
        {[&] { return factory->createFieldGround(2); }, "tilecontent_field_2tiles.mesh", 27},
        {[&] { return factory->createFieldRows(2); }, "tilecontent_field_2tiles_rows.mesh", 28},
        {[&] { return factory->createFieldCropEntity("wheat", "_ripe"); }, "tilecontent_field_wheat_ripe.mesh", 50},
        {[&] { return factory->createPatchStage(1, 2); }, "tilecontent_patch_build12.mesh", 27},
        {[&] { return factory->createVegetableEntity("carrot", 0, "_s1", true); }, "vegetable_carrot_bad_s1.mesh", -1},
        {[&] { return factory->createVegetableEntity("carrot", 2, "", false); }, "vegetable_carrot_2.mesh", -1},
        {[&] { return factory->createVegetableShadow("carrot"); }, "vegetable_carrot_shadow.mesh", 40},
        {[&] { return factory->createCoopStage(3, shadow); }, "tilecontent_coop_build3.mesh", -1},
        {[&] { return factory->createDirtPile(5); }, "tilecontent_orchard_dirtpile5.mesh", -1},
        {[&] { return factory->createWeedEntity("patch", 0); }, "tilecontent_patch_weed_.mesh", -1},
        {[&] { return factory->createVegetableFruits("blueberry", 3); }, "vegetable_blueberry_fruits3.mesh", -1},
    };
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    for (const char* name :
         {"tilecontent_field_2tiles.mesh", "tilecontent_field_2tiles_rows.mesh", "tilecontent_field_wheat_ripe.mesh",
          "tilecontent_patch_build12.mesh", "vegetable_carrot_bad_s1.mesh", "vegetable_carrot_2.mesh",
          "vegetable_carrot_shadow.mesh", "tilecontent_coop_build3.mesh", "tilecontent_coop_build3_shadow.mesh",
          "tilecontent_orchard_dirtpile5.mesh", "tilecontent_patch_weed_.mesh", "vegetable_blueberry_fruits3.mesh"})
    {
        // The builders load meshes by name, so each name needs a mesh. The check avoids making one
        // twice, since Ogre throws on a duplicate resource name.
        if (!meshes.resourceExists(name, Ogre::RGN_DEFAULT))
            meshes.createPlane(name, Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 1, 1, 1, 1, true, 1, 1,
                               1, Ogre::Vector3::UNIT_Z);
    }
    for (const Case& c : cases)
    {
        const int before = factory->getCounter();
        Ogre::Entity* ent = c.build();
        EXPECT_EQ(ent->getMesh()->getName(), c.mesh);
        EXPECT_EQ(ent->getName().rfind("ent_", 0), 0u) << ent->getName();
        // The check is for growth and not for exactly one step, because a builder may make more
        // than one object, as the coop stage does with its shadow.
        EXPECT_GT(factory->getCounter(), before);
        if (c.group >= 0)
        {
            EXPECT_EQ(ent->getRenderQueueGroup(), c.group) << c.mesh;
        }
        // Builders return the entity unattached, and putting it on a node is the caller's part.
        EXPECT_EQ(ent->getParentSceneNode(), nullptr) << c.mesh;
    }
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getMesh()->getName(), "tilecontent_coop_build3_shadow.mesh");
    EXPECT_EQ(shadow->getRenderQueueGroup(), TileContentFactory::kShadowGroup);
    // The values just outside both ends of the range 1 to 5 are tried; the case above uses 5
    // itself.
    EXPECT_ASSERTION(factory->createDirtPile(6), "(level >= 1) && (level <= 5)");
    EXPECT_ASSERTION(factory->createDirtPile(0), "(level >= 1) && (level <= 5)");
}

// --- Plan icons -------------------------------------------------------------

/// Plan colours read from a file: each mode a colour of its own.
void loadTestColours()
{
    // The colours are read from a path, so the test writes a small file into a temporary
    // directory. In each entry r, g, b and a colour the main pass, while a2 is the alpha of the
    // darken pass with the same r, g and b.
    const std::string path = OrvalenTest::makeTempDir("plan_colours") + "/ui.xml";
    std::ofstream out(path);
    out << "<ui><colours>"
           "<resizeIncomplete r='0.1' g='0' b='0' a='0.5' a2='0.2'/>"
           "<resizeComplete r='0.3' g='0' b='0' a='0.7' a2='0.4'/>"
           "<firstDraft r='0' g='0.2' b='0' a='1' a2='0.3'/>"
           "<invalide r='1' g='0' b='0' a='1' a2='0.6'/>"
           "<cursorAbove r='0.1' g='0.1' b='0.1' a='0' a2='0.1'/>"
           "</colours></ui>";
    // Closing writes out what is still buffered; without it the load could read an incomplete
    // file.
    out.close();
    Game::PlanColours colours;
    colours.load(path);
    // The colours are set for the icon class as a whole, so tests call this before they change any
    // icon's mode.
    TileConstructionIcon::setPlanColours(colours);
}

Ogre::ColourValue diffuse(const TileConstructionIcon& icon, const char* pass)
{
    // This reads the material the entity wears at the moment of the call. A mode change can swap
    // in a private copy, so the value has to be read again after each change.
    return icon.getIcon()->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(pass)->getDiffuse();
}

void expectColour(const Ogre::ColourValue& actual, const Ogre::ColourValue& expected, const std::string& what)
{
    // The components are red, green, blue and alpha. The tolerance absorbs the rounding from text
    // parsing and from adding colours.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " component " << i;
}

TEST_F(ContentFactory, PlanIconModesColourTheIconsOwnMaterial)
{
    loadTestColours();
    grid->createPlanIcons();
    TileConstructionIcon& icon = static_cast<TileConstructionIcon&>(*grid->at(1, 1)->getPlanIcon());
    EXPECT_EQ(icon.getKind(), Game::TC_CLEAR);
    icon.setIcon(factory->createConstructionEntity(Game::TC_PATCH), Game::TC_PATCH);

    // The normal look on a fresh icon copies nothing.
    icon.setMode(0);
    EXPECT_FALSE(icon.getPrivateMaterial());
    // The colour is stored by value before any mode changes it, so it can serve as the expected
    // result when the normal look returns.
    const Ogre::ColourValue saved = diffuse(icon, "main"); // the patch's: 0.3, 0.5, 0.5, 0.8

    struct Case
    {
        int mode;
        Ogre::ColourValue main;
        Ogre::ColourValue darken;
    };
    // Modes 1, 2 and 3 take the invalid, first-draft and incomplete-resize colours as they are.
    // Mode 4 adds the hover colour to a base: (0, 0.5, 0.5, 0.8) plus (0.1, 0.1, 0.1, 0) gives the
    // main pass, and the darken alpha is 0.8 + 0.1 = 0.9. Mode 0 comes last, to show that the
    // saved colour returns after the others.
    const Case cases[] = {
        {1, Ogre::ColourValue(1, 0, 0, 1), Ogre::ColourValue(1, 0, 0, 0.6f)},
        {2, Ogre::ColourValue(0, 0.2f, 0, 1), Ogre::ColourValue(0, 0.2f, 0, 0.3f)},
        {3, Ogre::ColourValue(0.1f, 0, 0, 0.5f), Ogre::ColourValue(0.1f, 0, 0, 0.2f)},
        // Above a tile with no plan of the icon's kind: the empty plan's colour as the base.
        {4, Ogre::ColourValue(0.1f, 0.6f, 0.6f, 0.8f), Ogre::ColourValue(0.1f, 0.6f, 0.6f, 0.9f)},
        {0, saved, Ogre::ColourValue(saved.r, saved.g, saved.b, 0.4f)},
    };
    for (const Case& c : cases)
    {
        icon.setMode(c.mode);
        EXPECT_EQ(icon.getMode(), c.mode);
        expectColour(diffuse(icon, "main"), c.main, "main of mode " + std::to_string(c.mode));
        expectColour(diffuse(icon, "darken"), c.darken, "darken of mode " + std::to_string(c.mode));
    }

    // Progress blends between the incomplete and complete resize colours, and the two ends give
    // them exactly: red 0.1 at 0 and 0.3 at 1. It recolours the icon even though the mode is 0 at
    // this point.
    icon.setResizeProgress(0.0f);
    expectColour(diffuse(icon, "main"), Ogre::ColourValue(0.1f, 0, 0, 0.5f), "resize 0");
    icon.setResizeProgress(1.0f);
    expectColour(diffuse(icon, "main"), Ogre::ColourValue(0.3f, 0, 0, 0.7f), "resize 1");
    expectColour(diffuse(icon, "darken"), Ogre::ColourValue(0.3f, 0, 0, 0.4f), "resize 1");
    // An unknown mode is stored but changes no colour, so the icon keeps the look of the finished
    // resize.
    icon.setMode(7);
    EXPECT_EQ(icon.getMode(), 7);
    expectColour(diffuse(icon, "main"), Ogre::ColourValue(0.3f, 0, 0, 0.7f), "unknown mode");
}

TEST_F(ContentFactory, HoveringAnIconOverAPlanOfItsOwnKindUsesItsSavedColour)
{
    loadTestColours();
    kinds.reset(new ContentTest::PlainKinds({Game::TC_PATCH}));
    // This call also makes the grid's icons, so it has to come before the tile's icon is fetched.
    TileContentPlan& patch = contentPlan(Game::TC_PATCH, {{2, 2}});
    (void)patch;
    TileConstructionIcon& icon = static_cast<TileConstructionIcon&>(*grid->at(2, 2)->getPlanIcon());
    icon.setIcon(factory->createConstructionEntity(Game::TC_PATCH), Game::TC_PATCH);
    icon.setMode(4);
    // The patch colour (0.3, 0.5, 0.5, 0.8) plus the hover colour (0.1, 0.1, 0.1, 0) gives this
    // value. A tile without a plan starts from red 0 and would end at 0.1.
    expectColour(diffuse(icon, "main"), Ogre::ColourValue(0.4f, 0.6f, 0.6f, 0.8f), "own kind");
    // The tile's plan of another kind than the icon shows: that kind's construction colour.
    icon.setIcon(factory->createConstructionEntity(Game::TC_FIELD), Game::TC_FIELD);
    icon.setMode(4);
    // The icon now shows a field, but the base is still the colour of the patch planned on the
    // tile, so the sum is the same as before.
    expectColour(diffuse(icon, "main"), Ogre::ColourValue(0.4f, 0.6f, 0.6f, 0.8f), "other kind");
}

TEST_F(ContentFactory, IconMaterialCopiesAreUniqueAndGoWithTheirEntity)
{
    grid->createPlanIcons();
    TileConstructionIcon& a = static_cast<TileConstructionIcon&>(*grid->at(0, 0)->getPlanIcon());
    TileConstructionIcon& b = static_cast<TileConstructionIcon&>(*grid->at(1, 0)->getPlanIcon());
    for (TileConstructionIcon* icon : {&a, &b})
    {
        icon->setIcon(factory->createConstructionEntity(Game::TC_PATCH), Game::TC_PATCH);
        // A coloured mode is what makes the private copy. Both icons start from the same kind of
        // entity, so their copies would clash if the names were not unique.
        icon->setMode(1);
    }
    ASSERT_TRUE(a.getPrivateMaterial() && b.getPrivateMaterial());
    // The name is copied out because the next icon change destroys the material it belongs to.
    const std::string copyA = a.getPrivateMaterial()->getName();
    EXPECT_NE(copyA, b.getPrivateMaterial()->getName());
    EXPECT_NE(copyA.find("_unique"), std::string::npos) << copyA;

    a.setIcon(factory->createConstructionEntity(Game::TC_FIELD), Game::TC_FIELD);
    // Replacing the entity must also empty the icon's pointer to its copy; otherwise the material
    // would stay referenced and later colours would go to one that no entity wears.
    EXPECT_FALSE(a.getPrivateMaterial());
    EXPECT_FALSE(materialExists(copyA));
    a.setMode(2); // copies the new entity's material afresh
    EXPECT_TRUE(a.getPrivateMaterial());
}

TEST_F(ContentFactory, IconsLeaveNoMaterialCopiesBehindWhateverTheirColours)
{
    loadTestColours();
    // Copies are counted by name prefix. An icon's private copy is made from the entity's copy and
    // keeps that prefix, so both levels are counted.
    const auto copies = [] {
        std::size_t count = 0;
        auto it = Ogre::MaterialManager::getSingleton().getResourceIterator();
        while (it.hasMoreElements())
            count += it.getNext()->getName().rfind("tc_construction_clone", 0) == 0 ? 1 : 0;
        return count;
    };
    const std::size_t start = copies();
    grid->createPlanIcons();
    const std::size_t withIcons = copies();
    TileConstructionIcon& icon = static_cast<TileConstructionIcon&>(*grid->at(2, 1)->getPlanIcon());
    // The icon's colour change copies the entity's own copy once more; a new entity drops both.
    for (int mode : {1, 0, 2, 3, 4, 4, 0})
    {
        const std::string entityCopy = [&] {
            // The new entity is set first and its material name read afterwards, before the mode
            // change gives the entity another material.
            icon.setIcon(factory->createConstructionEntity(Game::TC_ORCHARD), Game::TC_ORCHARD);
            return icon.getIcon()->getSubEntity(0)->getMaterialName();
        }();
        icon.setMode(mode);
        // Mode 0 on a fresh icon makes no private copy, so the progress call ensures there is one.
        // That is why the count is one higher for every mode in the list.
        icon.setResizeProgress(0.5f);
        EXPECT_EQ(copies(), withIcons + 1) << "mode " << mode;
        // The replacement brings one copy and removes two, the old entity's and the icon's private
        // one, which returns the count to where it was.
        icon.setIcon(factory->createConstructionEntity(Game::TC_COOP), Game::TC_COOP);
        EXPECT_FALSE(materialExists(entityCopy)) << "mode " << mode;
        EXPECT_EQ(copies(), withIcons) << "mode " << mode;
    }
    icon.setMode(2);
    // One icon still has a private copy here, so destroying the grid has to release that as well
    // as the copies of the other tiles' entities.
    grid.reset();
    EXPECT_EQ(copies(), start) << "the tiles' icons take every copy with them";
}

TEST_F(ContentFactory, TheSharedSwitchShowsOnlyIconsSetAfterIt)
{
    grid->createPlanIcons();
    std::vector<Game::TilePlanIcon*> icons;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            icons.push_back(grid->at(x, y)->getPlanIcon());
    // Visibility is read from the entity attached to each icon's node. It is looked up on every
    // call because setting an icon replaces that entity.
    const auto shownIcons = [&] {
        std::size_t shown = 0;
        for (Game::TilePlanIcon* icon : icons)
            shown += icon->getNode()->getAttachedObject(0)->isVisible() ? 1 : 0;
        return shown;
    };
    const auto setEveryIcon = [&](Game::TileContentType kind) {
        for (Game::TilePlanIcon* icon : icons)
            icon->setIcon(factory->createConstructionEntity(kind), kind);
    };
    Game::TilePlanIcon* icon = icons.back();
    auto shown = [&] { return icon->getNode()->getAttachedObject(0)->isVisible(); };
    EXPECT_EQ(shownIcons(), 0u) << "the tiles make their icons hidden";
    TileConstructionIcon::setIconsVisible(true);
    // Turning the switch on does not reach existing entities. It is read when an icon is set, so
    // the icon shows after the next line that replaces its entity.
    EXPECT_FALSE(shown());
    icon->setIcon(factory->createConstructionEntity(Game::TC_COOP), Game::TC_COOP);
    EXPECT_TRUE(shown());
    EXPECT_EQ(shownIcons(), 1u) << "the switch alone shows no icon that is already set";
    setEveryIcon(Game::TC_FIELD);
    EXPECT_EQ(shownIcons(), icons.size()) << "every icon set while the plan tool is active shows";
    TileConstructionIcon::setIconsVisible(false);
    // Turning the switch off works the same way: all 16 icons stay visible until each is set
    // again.
    EXPECT_EQ(shownIcons(), icons.size());
    icon->setIcon(factory->createConstructionEntity(Game::TC_COOP), Game::TC_COOP);
    EXPECT_FALSE(shown());
    setEveryIcon(Game::TC_PARK);
    EXPECT_EQ(shownIcons(), 0u) << "every icon set after the plan tool left hides";
    // An icon cannot be emptied by passing null; the call is refused by an assertion.
    EXPECT_ASSERTION(icon->setIcon(nullptr, Game::TC_COOP), "ico != NULL");
}

} // namespace
