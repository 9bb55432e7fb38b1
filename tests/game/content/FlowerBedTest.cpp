// Flowers, flower beds, their factory and their manager on the farm that comes
// with the game, headless: beds read from the farm's flower-bed file, planted,
// grown to bloom through the simulation steps, restarted in spring, batched
// and counted for the environment; and the rules of spots, footprints,
// decorations, looks and the order the manager keeps its beds in.

#include "game/content/BloomingBeds.h"
#include "game/content/EnvironmentReceiver.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/ParkTemplates.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/InstancedGeometry.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"
#include "game/terrain/Terrain.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/content/HeadlessBatch.h"
#include "tests/game/design/DesignDbFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"
#include "tests/support/TestMaterials.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Game::Flower;
using Game::FlowerBed;
using Game::FlowerBedDecoration;
using Game::FlowerBedDefinition;
using Game::FlowerBedFactory;
using Game::FlowerBedManager;
using Game::FlowerSpot;

namespace
{

/// The scenario state as the flower beds tell it the environment: every call written down.
class RecordingEnvironment : public Game::EnvironmentReceiver
{
public:
    // The manager passes running totals, not changes. Planting three flowers, placing a gnome of
    // price 40 and taking one flower away gives (1,0), (2,0), (3,0), (3,40), (2,40), so a test
    // reads the last entry for the present state and the length of the list for the number of
    // reports.
    void updateEnvironment(int flowers, int decorations) override { calls.emplace_back(flowers, decorations); }
    std::vector<std::pair<int, int>> calls; ///< (flowers, decoration value) per call
};

/// Simulation steps a flower of the growth time needs from 0 to full bloom.
int stepsToBloom(float growUp)
{
    // Rounded up, because a flower that is a fraction of a step short of full bloom still needs
    // one whole step more. A grow time of 10 comes to about 12 500 steps, the number the first
    // flower test counts out one by one.
    return static_cast<int>(std::ceil(growUp / Flower::kGrowthPerStep));
}

/** The farm that comes with the game (its terrain), the whole design
    database, the generated flower models with their materials made by name,
    a flower-bed manager that tells a recording environment, and the
    flower-bed factory over the test scene; blooms are batched by a geometry
    that keeps its copies. */
class FlowerGarden : public DesignTest::DesignFilesFixture
{
protected:
    // The order matters: Ogre, the models and the materials come before the scene, the scene
    // before the host and the terrain, and the manager before the factory that is given its
    // address. If the farm does not load, the assertion leaves this method early; GoogleTest then
    // skips the test body but still runs TearDown, which copes because resetting an empty pointer
    // does nothing.
    void SetUp() override
    {
        DesignFilesFixture::SetUp();
        GameEnums::init();
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        useFlowerModels();
        createFlowerMaterials();
        scene = OrvalenTest::createTestScene();
        host.reset(new OrvalenTest::PresentTestHost(scene));
        // The batch maker has to be in place before a bed builds its batches. Each call hands out
        // a new geometry that the caller takes over; its copies are what lets batchedModels read
        // back which models a batch was given.
        host->makeInstancedGeometry = [](const std::string&) { return new HeadlessBatch::Geometry; };
        design.loadContentDb(OrvalenTest::dataDir() + "/scripts/game/content.db");
        BundledFarmScene::readFarmMaterials();
        terrain.reset(new Game::Terrain);
        ASSERT_TRUE(BundledFarmScene::loadFarm(terrain.get(), scene, OrvalenTest::dataDir() + "/",
                                               BundledFarmScene::sharedUserPath()));
        manager.reset(new FlowerBedManager);
        manager->setEnvironmentReceiver(&environment);
        factory.reset(new FlowerBedFactory(manager.get(), scene));
        // A fixed seed makes the numbers drawn from this generator the same on each run, so a
        // failure that depends on one of them can be repeated.
        QOR::seedRandom(3301);
    }
    void TearDown() override
    {
        // What stands in the scene goes before the scene itself: first the beds the test owns,
        // then the manager with its filed beds, then the factory, the terrain and the host.
        // Clearing the scenes earlier would leave beds and flowers holding nodes that no longer
        // exist.
        looseBeds.clear();
        manager.reset();
        factory.reset();
        terrain.reset();
        host.reset();
        OrvalenTest::clearScenes();
        DesignFilesFixture::TearDown();
    }

    static void useFlowerModels()
    {
        // Ogre's resource group manager is one for the whole process while this fixture is set up
        // anew for each test, so a static flag keeps the folder from being added again. The flag
        // is raised after the call, so a call that throws is tried again by the next test.
        static bool sAdded = false;
        if (sAdded)
            return;
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(OrvalenTest::dataDir() + "/models/flowers",
                                                                       "FileSystem", Ogre::RGN_DEFAULT);
        sAdded = true;
    }

    /// Every material of the generated script, made by name (the headless engine reads no scripts).
    static void createFlowerMaterials()
    {
        OrvalenTest::makeMaterialsOf("models/flowers/flowers.material");
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        for (const char* name : {"Instancing", "flower_test3", "flower_test5"})
        {
            // Ogre refuses to create a second resource under a name already taken, and the
            // material manager outlives a single test, hence the check. The pair flower_test3 and
            // flower_test5 exists for the colour variant test, which swaps one for the other.
            if (!materials.resourceExists(name))
                materials.create(name, Ogre::RGN_DEFAULT);
        }
    }

    /// A bed of the definition, enabled, filed with the manager under its field set.
    FlowerBed& fileBed(const FlowerBedDefinition& definition)
    {
        // The bed is enabled first, since the manager neither grows a locked bed nor finds it by
        // position. The fixture keeps no pointer of its own to a filed bed; a test that takes one
        // out again with removeBed has to delete it itself.
        FlowerBed* bed = factory->createFlowerBed(definition);
        bed->setEnabled(true);
        manager->addBed(bed);
        return *bed;
    }

    /// A bed the test owns, not filed with the manager.
    FlowerBed& looseBed(const FlowerBedDefinition& definition)
    {
        // The vector holds pointers, so the returned reference stays good when a later call makes
        // the vector grow. Such a bed is neither enabled nor filed, so manager->step() does not
        // reach it.
        looseBeds.emplace_back(factory->createFlowerBed(definition));
        return *looseBeds.back();
    }

    /// A square bed of the side at the ground point, steps 1, in the field set, with the id.
    static FlowerBedDefinition square(const Ogre::Vector2& at, float side, int fieldSet = 1, int id = -1)
    {
        FlowerBedDefinition bed;
        // With one unit between spots the numbers are easy to foresee: a side of 4 at the origin
        // gives 4 x 4 = 16 spots, which the occupancy test relies on.
        bed.stepX = bed.stepY = 1.0f;
        bed.fieldSet = fieldSet;
        bed.id = id;
        // The corners run round the outline without repeating the first one at the end. For the
        // point (2, 3) and side 4 they are (2,3), (6,3), (6,7), (2,7). The y of these vectors is
        // the z of the world.
        bed.polygons = {{at, at + Ogre::Vector2(side, 0), at + Ogre::Vector2(side, side), at + Ogre::Vector2(0, side)}};
        return bed;
    }

    /// The meadow's flower beds, read from its file and filed, those of field set 1 enabled.
    void loadMeadowBeds()
    {
        // Loading leaves the beds locked, and just the first field set is opened here. The beds of
        // field set 2 stay locked on purpose: several tests need an open and a locked bed side by
        // side.
        manager->loadFlowerBeds(BundledFarmScene::kFarm);
        manager->enableFieldSet(1);
    }

    /// The free spots of the bed, in order.
    static std::vector<FlowerSpot*> freeSpots(const FlowerBed& bed)
    {
        // The list is a snapshot of pointers into the bed. Planting on one of its spots does not
        // shorten it, so an index keeps meaning the same spot for the rest of a test, even when
        // that spot is no longer free.
        std::vector<FlowerSpot*> spots;
        for (FlowerSpot* spot : bed.getSpots())
            if (!spot->isOccupied())
                spots.push_back(spot);
        return spots;
    }

    /// Every model the bed's batches draw (or their shadows'), part after part.
    static std::vector<const Game::Model*> batchedModels(const FlowerBed& bed, bool shadows = false)
    {
        std::vector<const Game::Model*> models;
        for (const auto& batch : bed.getBatches())
        {
            // Each part has two builders, one for flowers and decorations together and one for the
            // shadows of both. The flag chooses between the two; a shadow model is therefore not
            // found by a search with the default argument.
            const Game::GeometryBuilder& builder = shadows ? *batch->shadows : *batch->flowers;
            models.insert(models.end(), builder.getModels().begin(), builder.getModels().end());
        }
        return models;
    }

    /// The model is drawn by exactly one of the bed's batches.
    static bool batches(const FlowerBed& bed, const Game::Model* model, bool shadows = false)
    {
        const std::vector<const Game::Model*> models = batchedModels(bed, shadows);
        // Exactly one, so that a model missing from the batches and a model drawn twice, say by
        // two neighbouring parts, both fail the check.
        return std::count(models.begin(), models.end(), model) == 1;
    }

    static std::string materialOf(const Game::Model* model)
    {
        // Looks at the first part of the first entity, which is enough for the flower models here.
        // The model must have at least one entity, since front() of an empty list is undefined.
        return model->getEntities().front()->getSubEntity(0)->getMaterialName();
    }

    Game::GameDesignData design;
    // Not owned: the scene belongs to the test environment and goes with clearScenes, after
    // everything that has nodes in it.
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    std::unique_ptr<Game::Terrain> terrain;
    // The manager keeps the address of this recorder, so it is declared ahead of the manager and
    // outlives it even if the members were destroyed without TearDown.
    RecordingEnvironment environment;
    std::unique_ptr<FlowerBedManager> manager;
    std::unique_ptr<FlowerBedFactory> factory;
    // Owns the beds from looseBed. Declared last, so that it would also be the first to go, ahead
    // of the factory and the manager.
    std::vector<std::unique_ptr<FlowerBed>> looseBeds;
};

} // namespace

// --- Flowers -----------------------------------------------------------------

TEST_F(FlowerGarden, AFlowerGrowsToFullBloomOverFiftyTimesItsGrowTime)
{
    // Fifty times the grow time of 10 is 500 s, and 12 500 steps for 500 s makes 0.04 s a step.
    // The flower comes from the factory already growing, so phase and growth are set by hand to
    // start the count from a known point.
    std::unique_ptr<Flower> flower(factory->createFlower("daisy_white"));
    flower->setGrowUp(10.0f);
    flower->setPhase(0.0f);
    flower->startGrowing();
    // Half of the 12 500 steps, so the phase should be 0.5.
    for (int step = 0; step < 6250; ++step)
        flower->update();
    EXPECT_NEAR(flower->getPhase(), 0.5f, 1e-3f);
    // The bloom's width is a quarter plus three quarters of the phase: 0.25 + 0.75 * 0.5 = 0.625.
    // It spreads in x and z while its height stays 1, so a young bloom is narrow rather than
    // small.
    EXPECT_NEAR(flower->getBloomModel()->getScale().x, 0.625f, 1e-3f);
    EXPECT_NEAR(flower->getBloomModel()->getScale().z, 0.625f, 1e-3f);
    EXPECT_FLOAT_EQ(flower->getBloomModel()->getScale().y, 1.0f);
    EXPECT_TRUE(flower->isGrowing());
    // 12 500 steps: 500 s of the farm's time, not a step more.
    for (int step = 6250; step < 12499; ++step)
        flower->update();
    EXPECT_LT(flower->getPhase(), 1.0f);
    flower->update();
    EXPECT_FLOAT_EQ(flower->getPhase(), 1.0f);
    EXPECT_FALSE(flower->isGrowing());
    EXPECT_FLOAT_EQ(flower->getBloomModel()->getScale().x, 1.0f);
}

TEST_F(FlowerGarden, AFlowerInFullBloomStaysThereWhenGrowthStarts)
{
    // The boundary case: growth is started on a flower that has nowhere left to grow. After one
    // update the phase must be neither above 1 nor back at the start, and the flower must count as
    // finished.
    std::unique_ptr<Flower> flower(factory->createFlower("rose_red"));
    flower->setPhase(1.0f);
    flower->startGrowing();
    flower->update();
    EXPECT_FLOAT_EQ(flower->getPhase(), 1.0f);
    EXPECT_FALSE(flower->isGrowing());
}

TEST_F(FlowerGarden, ATargetPhaseJumpsThereAndRestoringGoesBack)
{
    // A target phase is a temporary jump: the flower remembers 0.3, shows 1.0 and stops growing,
    // and restorePhase brings 0.3 back. The bloom must follow, with a width of 0.25 + 0.75 * 0.3 =
    // 0.475. The beds' clearGeometry and rebuildGeometry show the same jump and return for a whole
    // bed.
    std::unique_ptr<Flower> flower(factory->createFlower("rose_red"));
    flower->setPhase(0.3f);
    flower->setTargetPhase(1.0f);
    EXPECT_FLOAT_EQ(flower->getPhase(), 1.0f);
    EXPECT_FALSE(flower->isGrowing());
    flower->restorePhase();
    EXPECT_FLOAT_EQ(flower->getPhase(), 0.3f);
    EXPECT_NEAR(flower->getBloomModel()->getScale().x, 0.25f + 0.75f * 0.3f, 1e-5f);
    // One value below and one above the range. The asserted condition takes both ends in, so 0 and
    // 1 themselves are allowed.
    for (float wrong : {-0.1f, 1.5f})
        EXPECT_ASSERTION(flower->setTargetPhase(wrong), "targetPhase >= 0.0f && targetPhase <= 1.0f");
}

TEST_F(FlowerGarden, AFlowerTakesItsColourFromTheMaterialsLastDigit)
{
    Flower flower;
    // The name has to be set before the colour; asking for the colour of a nameless flower is a
    // programming error and asserts.
    EXPECT_ASSERTION(flower.setColourFromMaterial("flower_rose2"), "!mFlowerName.empty()");
    flower.setFlowerName("rose");
    const std::vector<std::pair<std::string, int>> cases = {
        {"flower_rose2", 2}, {"deco_gnome0", 0}, {"flower_rose", 0}, {"", 0}};
    // One flower goes through the cases in turn, so the 2 left by the first must really be
    // replaced by the 0 of the second. A name without a digit at its end, and an empty name that
    // has no last character at all, both mean colour 0.
    for (const auto& c : cases)
    {
        flower.setColourFromMaterial(c.first);
        EXPECT_EQ(flower.getColour(), c.second) << c.first;
    }
    EXPECT_ASSERTION(flower.setContentInfo(nullptr), "mpContentTypeInfo");
}

TEST_F(FlowerGarden, TheFactoryMakesAFlowerOfItsItemInItsColourUnderNamesOfItsOwn)
{
    // Two flowers of one kind in different colours: they share meshes and flower name, while the
    // digit at the end of the material differs, 2 for white and 1 for red. The bloom takes the
    // same digit as the flower.
    std::unique_ptr<Flower> white(factory->createFlower("rose_white"));
    std::unique_ptr<Flower> red(factory->createFlower("rose_red"));
    EXPECT_EQ(white->getFlowerName(), "rose");
    EXPECT_EQ(white->getContentName(), "rose_white");
    EXPECT_EQ(white->getContentInfo(), design.getContentType("rose_white"));
    EXPECT_EQ(white->getColour(), 2);
    EXPECT_FLOAT_EQ(white->getGrowUp(), 40.0f);
    EXPECT_TRUE(white->isGrowing());
    EXPECT_EQ(white->getModel()->getEntities().front()->getMesh()->getName(), "flower_rose.mesh");
    EXPECT_EQ(white->getBloomModel()->getEntities().front()->getMesh()->getName(), "flower_rose_bloom.mesh");
    EXPECT_EQ(white->getShadowModel()->getEntities().front()->getMesh()->getName(), "flower_shadow.mesh");
    EXPECT_EQ(materialOf(white->getModel()), "flower_rose2");
    EXPECT_EQ(materialOf(white->getBloomModel()), "flower_rose_bloom2");
    EXPECT_EQ(materialOf(red->getBloomModel()), "flower_rose_bloom1");
    EXPECT_EQ(white->getShadowModel()->getEntities().front()->getRenderQueueGroup(), FlowerBedFactory::kShadowGroup);
    // The shadow and the flower share the node; the bloom hangs below it.
    EXPECT_EQ(white->getShadowModel()->getRootNode(), white->getNode());
    EXPECT_EQ(white->getBloomModel()->getRootNode()->getParent(), white->getNode());

    // Two flowers with three models each give six entities, and Ogre refuses a second entity of
    // the same name in one scene. Inserting each name into a set shows that no two are alike,
    // including the parts of one flower.
    std::set<std::string> names;
    for (const Flower* flower : {white.get(), red.get()})
        for (const Game::Model* model : {flower->getModel(), flower->getShadowModel(), flower->getBloomModel()})
        {
            const std::string& name = model->getEntities().front()->getName();
            EXPECT_EQ(name.compare(0, 7, "flower_"), 0) << name;
            EXPECT_TRUE(names.insert(name).second) << name;
        }
}

TEST_F(FlowerGarden, TheFactoryRefusesItemsOfTheWrongKind)
{
    // Two kinds of refusal: gnome, wheat and tulip_red exist in the design but are the wrong kind
    // for the call, while orchid is not in the design at all and is refused by the lookup with
    // another message.
    EXPECT_QOR_EXCEPTION(factory->createFlower("gnome"), "Not a flower of the flower beds: gnome");
    EXPECT_QOR_EXCEPTION(factory->createFlower("wheat"), "Not a flower of the flower beds: wheat");
    EXPECT_QOR_EXCEPTION(factory->createDecoration("tulip_red"), "Not a flower-bed decoration: tulip_red");
    EXPECT_QOR_EXCEPTION(factory->createFlower("orchid"), "Can't find content: orchid");
    EXPECT_ASSERTION(
        [this] {
            Game::Model* bloom = nullptr;
            Game::Model* shadow = nullptr;
            // Both pointers are filled in by the call, which is why they need names here and the
            // whole is wrapped in a lambda run on the spot. A mesh name of two letters is just too
            // short for the asserted minimum of three.
            factory->createFlowerModel("ro", 0, bloom, shadow);
        }(),
        "meshName.size() > 2");
}

TEST_F(FlowerGarden, AColourVariantSwapsTheMaterialsLastDigit)
{
    struct Case
    {
        const char* material;
        int colour;
        const char* expected;
    };
    // The three outcomes: a digit is exchanged for the colour, so flower_test3 with 5 becomes
    // flower_test5; colour 0 means no variant and leaves the 3 alone; a name without a digit stays
    // as it is, whatever the colour.
    const Case cases[] = {
        {"flower_test3", 5, "flower_test5"}, {"flower_test3", 0, "flower_test3"}, {"flower_leaf", 4, "flower_leaf"}};
    for (const Case& c : cases)
    {
        Ogre::Entity* entity = scene->createEntity("flower_shadow.mesh");
        entity->setMaterialName(c.material);
        FlowerBedFactory::setColourVariant(entity, c.colour);
        EXPECT_EQ(entity->getSubEntity(0)->getMaterialName(), c.expected) << c.material << " " << c.colour;
        // The entity was made in the scene directly and no model owns it, so the test takes it
        // away itself.
        scene->destroyEntity(entity);
    }
}

TEST_F(FlowerGarden, MarkersAreNamedAndDrawnInTheirGroups)
{
    std::unique_ptr<Game::Model> empty(factory->createEmptyBedMarker());
    ASSERT_EQ(empty->getEntities().size(), 2u);
    // The counter holds the last number given out. The empty marker uses two, so with the counter
    // at 8 afterwards its entities are numbered 7 and 8, and n is 7.
    const int n = factory->getCounter() - 1;
    EXPECT_EQ(empty->getEntities()[0]->getName(), "emptyflower_" + std::to_string(n));
    EXPECT_EQ(empty->getEntities()[1]->getName(), "emptyflower_" + std::to_string(n + 1));
    EXPECT_EQ(empty->getEntities()[0]->getMesh()->getName(), "misc_emptyflowerbed.mesh");
    EXPECT_EQ(empty->getEntities()[1]->getMesh()->getName(), "misc_emptyflowerbed_cloud.mesh");
    // Ogre draws render queue groups in rising order, so the marker in group 42 comes after its
    // cloud in group 41.
    EXPECT_EQ(empty->getEntities()[0]->getRenderQueueGroup(), 42);
    EXPECT_EQ(empty->getEntities()[1]->getRenderQueueGroup(), 41);
    for (const char* marker : {"empty", "occupied", "placementoccupied", "placementok"})
    {
        std::unique_ptr<Game::Model> spot(factory->createSpotMarker(marker));
        // The counter is read after the marker is made: a spot marker has one entity, which bears
        // the number just reached.
        EXPECT_EQ(spot->getEntities().front()->getName(), "helper_" + std::to_string(factory->getCounter()));
        EXPECT_EQ(spot->getEntities().front()->getMesh()->getName(),
                  std::string("misc_flowerbedhelper_") + marker + ".mesh");
        EXPECT_EQ(spot->getEntities().front()->getRenderQueueGroup(), 41);
    }
}

TEST_F(FlowerGarden, TheToolsLooksAreCopiesThatGoWithTheFlower)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    std::unique_ptr<Flower> flower(factory->createFlower("tulip_red"));
    // The copies of the material are named after the entity, and the name is still needed once the
    // flower is gone, so it is copied here.
    const std::string entity = flower->getEntity()->getName();
    flower->makeTransparent();
    ASSERT_TRUE(materials.resourceExists(entity + "_FTTmatCl"));
    EXPECT_FLOAT_EQ(flower->getTransparentMaterial()->getTechnique(0)->getPass(0)->getDiffuse().a, 0.7f);
    EXPECT_EQ(flower->getEntity()->getSubEntity(0)->getMaterialName(), entity + "_FTTmatCl");

    flower->setHighlighted(true);
    ASSERT_TRUE(materials.resourceExists(entity + "matClone"));
    // The highlight is a second pass added to a copy of the material. Adding it to the base
    // instead would light up each flower that shares the material, which is why the base is
    // checked to have one pass still.
    const Ogre::Technique* lit = flower->getHighlightMaterial()->getTechnique(0);
    ASSERT_EQ(lit->getNumPasses(), 2u);
    // The second pass draws the same surface again at the same depth, so it must accept equal
    // depth; a strict comparison would reject it. The alpha test lets through texels above 50,
    // which keeps the glow to the flower's shape, and the diffuse alpha of 0.5 mixes it half and
    // half.
    EXPECT_EQ(lit->getPass(1)->getDepthFunction(), Ogre::CMPF_LESS_EQUAL);
    EXPECT_EQ(lit->getPass(1)->getAlphaRejectFunction(), Ogre::CMPF_GREATER);
    EXPECT_EQ(lit->getPass(1)->getAlphaRejectValue(), 50);
    EXPECT_EQ(lit->getPass(1)->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(lit->getPass(1)->getDiffuse(), Ogre::ColourValue(1, 1, 1, 0.5f));
    EXPECT_EQ(flower->getBaseMaterial()->getTechnique(0)->getNumPasses(), 1u) << "the base keeps its own passes";
    EXPECT_EQ(flower->getEntity()->getSubEntity(0)->getMaterialName(), entity + "matClone");
    flower->setHighlighted(false);
    // Taking the highlight off leads back to the flower's own material, not to the transparent
    // copy that was shown before it.
    EXPECT_EQ(flower->getEntity()->getSubEntity(0)->getMaterialName(), "flower_tulip2");
    flower->releaseHighlight();
    EXPECT_FALSE(materials.resourceExists(entity + "matClone"));

    // The copies live in the global material manager, not in the flower, so destroying the flower
    // has to remove them by hand; otherwise they would pile up under names nobody uses any more.
    flower.reset();
    EXPECT_FALSE(materials.resourceExists(entity + "_FTTmatCl"));
}

// --- The farm's flower beds ---------------------------------------------------

TEST_F(FlowerGarden, TheFarmsBedsArePlantedBloomedAndCountedForTheEnvironment)
{
    loadMeadowBeds();
    ASSERT_TRUE(manager->hasFieldSet(1));
    ASSERT_TRUE(manager->hasFieldSet(2));
    FlowerBed* bed = manager->findFlowerBedAt(Ogre::Vector2(38, 75));
    ASSERT_NE(bed, nullptr);
    EXPECT_TRUE(bed->isEnabled());
    EXPECT_EQ(bed->getFieldSet(), 1);
    EXPECT_EQ(bed->getPolygons().size(), 2u);
    EXPECT_EQ(bed->getHelpers().size(), 1u) << "one marker until the visuals are built";

    const std::vector<FlowerSpot*> spots = freeSpots(*bed);
    ASSERT_GE(spots.size(), 10u);
    std::vector<Flower*> planted;
    // The size of the list serves as the index of the next spot: it is read before the new flower
    // is added, so the three items go to spots 0, 1 and 2.
    for (const char* item : {"daisy_white", "daisy_white", "tulip_yellow"})
        planted.push_back(bed->plantFlower(item, spots[planted.size()]));
    for (std::size_t i = 0; i < planted.size(); ++i)
    {
        ASSERT_NE(planted[i], nullptr);
        EXPECT_EQ(spots[i]->flower, planted[i]);
        EXPECT_TRUE(spots[i]->isOccupied());
        EXPECT_FLOAT_EQ(planted[i]->getPhase(), 0.0f);
        // Standing on the farm's ground under its spot.
        const Ogre::Vector3 at = planted[i]->getNode()->getPosition();
        // A spot's position is flat: its x is the world's x and its y the world's z. The height
        // comes from the terrain at that point.
        EXPECT_NEAR(at.y, terrain->getHeight(spots[i]->position), 1e-4f);
        EXPECT_NEAR(at.x, spots[i]->position.x, 1e-4f);
        EXPECT_NEAR(at.z, spots[i]->position.y, 1e-4f);
    }
    const std::vector<FlowerSpot*> gnomeSpot = {spots[5]};
    FlowerBedDecoration* gnome = bed->placeDecoration("gnome", gnomeSpot, 0.5f);
    ASSERT_NE(gnome, nullptr);
    EXPECT_EQ(gnome->getPrice(), 40);
    // This destroys the second flower, so planted[1] must not be touched from here on; the check
    // for full bloom further down names the first and third flowers for that reason.
    bed->removeFlower(spots[1]);
    EXPECT_EQ(manager->getFlowerCount(), 2);
    EXPECT_EQ(manager->getDecorationValue(), 40);
    // Each change makes one report with both totals: three plantings, the gnome at its price of
    // 40, then the removal, which lowers the flower count and leaves the decoration value alone.
    EXPECT_EQ(environment.calls, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}, {3, 40}, {2, 40}}));
    EXPECT_FALSE(spots[1]->isOccupied());
    EXPECT_EQ(spots[1]->flower, nullptr);

    // A season's steps of the farm bloom them all: the tulip takes longest.
    const auto* tulip =
        dynamic_cast<const Game::FlowerbedPropTypeInfo*>(design.getContentType("tulip_yellow")->specificInfo.get());
    ASSERT_NE(tulip, nullptr);
    const int steps = stepsToBloom(static_cast<float>(tulip->growTime));
    for (int step = 0; step < steps / 2; ++step)
        manager->step();
    EXPECT_GT(planted[2]->getPhase(), 0.4f);
    EXPECT_LT(planted[2]->getPhase(), 0.6f);
    // Starts where the first loop ended rather than running half again, so the two together make
    // exactly the full number of steps even when that number is odd.
    for (int step = steps / 2; step < steps; ++step)
        manager->step();
    for (Flower* flower : {planted[0], planted[2]})
    {
        EXPECT_FLOAT_EQ(flower->getPhase(), 1.0f);
        EXPECT_FALSE(flower->isGrowing());
    }
    // Building the visuals batches them and gives each polygon its marker.
    bed->buildVisuals();
    EXPECT_TRUE(bed->hasFlowers());
    EXPECT_EQ(bed->getHelpers().size(), 2u);
    for (std::size_t i = 0; i < bed->getHelpers().size(); ++i)
    {
        // The markers stand in the order of the polygons, so one index serves both lists. Before
        // the visuals are built there is a single marker although this bed has two polygons.
        const Ogre::Vector3 at = bed->getHelpers()[i]->getRootNode()->getPosition();
        EXPECT_NEAR(at.x, bed->getPolygonCentres()[i].x, 1e-4f);
        EXPECT_NEAR(at.z, bed->getPolygonCentres()[i].y, 1e-4f);
    }
}

TEST_F(FlowerGarden, AFarmsBedShowsItsSoilOverItsOutlineWhileItsAreaIsOpen)
{
    // The pointer finds an open bed by its outline: without soil there the bed's hint showed over plain grass.
    loadMeadowBeds();
    // Both lists are copies, so adding the locked beds to the first does not touch the manager's
    // own list, and the pointers remain usable after the second field set is opened.
    std::vector<FlowerBed*> beds = manager->getFlowerBed(1);
    const std::vector<FlowerBed*> locked = manager->getFlowerBed(2);
    beds.insert(beds.end(), locked.begin(), locked.end());
    for (const FlowerBed* bed : beds)
    {
        const Ogre::ManualObject* soil = bed->getSoil();
        ASSERT_NE(soil, nullptr) << "bed " << bed->getId() << " of field set " << bed->getFieldSet();
        EXPECT_EQ(soil->isVisible(), bed->isEnabled());
        EXPECT_LT(soil->getRenderQueueGroup(), FlowerBedFactory::kShadowGroup) << "drawn under the markers";
        ASSERT_EQ(soil->getSections().size(), bed->getPolygons().size());
        const Ogre::AxisAlignedBox& box = soil->getBoundingBox();
        for (std::size_t i = 0; i < bed->getPolygons().size(); ++i)
        {
            EXPECT_EQ(soil->getSections()[i]->getMaterialName(), FlowerBedFactory::kSoilMaterial);
            for (const Ogre::Vector2& point : bed->getPolygons()[i])
            {
                // The soil lies kSoilLift above the ground so that the two surfaces do not
                // coincide. The bounding box is tested at each corner of the outline, which shows
                // that the soil reaches that far at the right height; it says nothing of the shape
                // between the corners.
                const float height = terrain->getHeight(point) + FlowerBedFactory::kSoilLift;
                EXPECT_TRUE(box.contains(Ogre::Vector3(point.x, height, point.y))) << point;
            }
        }
    }
    ASSERT_FALSE(locked.empty());
    manager->enableFieldSet(2);
    EXPECT_TRUE(locked.front()->getSoil()->isVisible()) << "the soil shows once the area opens";
    // A park's bed lies in the park's model, which shows it: the bed has no soil of its own.
    EXPECT_EQ(looseBed(square(Ogre::Vector2(30, 80), 4)).getSoil(), nullptr);
}

TEST_F(FlowerGarden, SpringRestartsTheFlowersOfEnabledBedsOnly)
{
    // One flower on an open bed and one on a locked bed go through the same steps and seasons, so
    // each rule about locked beds is checked against its counterpart on the open one.
    loadMeadowBeds();
    FlowerBed* open = manager->findFlowerBedAt(Ogre::Vector2(38, 75));
    ASSERT_NE(open, nullptr);
    FlowerBed* locked = manager->getFlowerBed(2).front();
    ASSERT_FALSE(locked->isEnabled());
    EXPECT_EQ(manager->findFlowerBedAt(locked->getSpots().front()->position), nullptr)
        << "a locked bed is not found by position";
    Flower* inOpen = open->plantFlower("daisy_white", open->getSpots().front());
    Flower* inLocked = locked->plantFlower("daisy_white", locked->getSpots().front());
    for (int step = 0; step < 1000; ++step)
        manager->step();
    EXPECT_GT(inOpen->getPhase(), 0.0f);
    EXPECT_FLOAT_EQ(inLocked->getPhase(), 0.0f) << "a locked bed does not grow";
    // Given a phase of its own, because at 0 a restart in spring would go unnoticed.
    inLocked->setPhase(0.8f);

    // Season 1 comes first because season 0, the spring, puts the phase back to 0. In the other
    // order the check that summer changes nothing would compare 0 with 0.
    for (int season : {1, 0})
    {
        const float before = inOpen->getPhase();
        Game::SeasonInfo info;
        info.season = season;
        manager->onSeasonStarted(info);
        if (season == 1)
        {
            EXPECT_FLOAT_EQ(inOpen->getPhase(), before) << "summer restarts nothing";
            continue;
        }
        EXPECT_FLOAT_EQ(inOpen->getPhase(), 0.0f);
        EXPECT_TRUE(inOpen->isGrowing());
        EXPECT_FLOAT_EQ(inLocked->getPhase(), 0.8f);
    }
    // Once its area opens, the locked bed grows and is found too.
    manager->enableFieldSet(2);
    EXPECT_EQ(manager->findFlowerBedAt(locked->getSpots().front()->position), locked);
    const float before = inLocked->getPhase();
    // Growth is started explicitly, so the single step that follows must raise the phase above 0.8
    // if the manager now includes this bed.
    inLocked->startGrowing();
    manager->step();
    EXPECT_GT(inLocked->getPhase(), before);
}

TEST_F(FlowerGarden, UnlockingAFieldSetWithoutBedsChangesNothingAndBedsWithoutOneGoUnderMinusOne)
{
    FlowerBed& loose = fileBed(square(Ogre::Vector2(10, 10), 4, -1));
    loose.setEnabled(false);
    // Opening a field set nobody filed a bed under must not leave an empty entry behind, as a
    // careless map lookup would, and must not reach the beds filed under -1.
    manager->enableFieldSet(7);
    EXPECT_FALSE(manager->hasFieldSet(7));
    EXPECT_FALSE(loose.isEnabled());
    ASSERT_TRUE(manager->hasFieldSet(-1));
    manager->enableFieldSet(-1);
    EXPECT_TRUE(loose.isEnabled());
    // Asking for the beds of an unknown field set asserts rather than giving an empty list, so a
    // caller has to ask hasFieldSet first.
    EXPECT_ASSERTION(manager->getFlowerBed(7), "it != mFlowerBedsMap.end()");
}

TEST_F(FlowerGarden, BatchingFollowsPlantingAndRemoval)
{
    FlowerBed& bed = fileBed(square(Ogre::Vector2(30, 80), 5));
    // The visuals are built while the bed is bare. From then on each planting, placing and removal
    // has to bring the batches up to date by itself, without another call from the test.
    bed.buildVisuals();
    ASSERT_TRUE(bed.isBatched());
    EXPECT_FALSE(bed.hasFlowers());

    Flower* first = bed.plantFlower("rose_red", bed.getSpots()[0]);
    Flower* second = bed.plantFlower("rose_white", bed.getSpots()[3]);
    for (const Flower* flower : {first, second})
    {
        EXPECT_TRUE(batches(bed, flower->getModel()));
        EXPECT_TRUE(batches(bed, flower->getShadowModel(), true));
        // A batched flower is drawn through its batch, so its node is taken out of the scene
        // graph; left in, the flower would be drawn twice.
        EXPECT_EQ(flower->getNode()->getParent(), nullptr) << "a batched flower leaves the scene";
    }
    EXPECT_TRUE(bed.hasFlowers());
    const std::vector<FlowerSpot*> benchSpots = {bed.getSpots()[10], bed.getSpots()[11]};
    FlowerBedDecoration* bench = bed.placeDecoration("garden_bench", benchSpots, 0.0f);
    EXPECT_TRUE(batches(bed, bench->getModel()));
    EXPECT_TRUE(batches(bed, bench->getShadowModel(), true));

    bed.removeFlower(bed.getSpots()[0]);
    // Two flowers and a bench were drawn. Without the first flower two models are left, without
    // the bench one, and without the second flower none. The pointer called first is dead from
    // here on.
    EXPECT_EQ(batchedModels(bed).size(), 2u) << "the removed flower left the batch";
    EXPECT_TRUE(batches(bed, second->getModel()));
    std::vector<FlowerSpot*> freed;
    bed.removeDecoration(bench, freed);
    EXPECT_EQ(batchedModels(bed).size(), 1u);
    bed.removeFlower(bed.getSpots()[3]);
    EXPECT_TRUE(batchedModels(bed).empty());
    EXPECT_FALSE(bed.hasFlowers());
}

TEST_F(FlowerGarden, TheBatchesSplitTheGridIntoPartsAndDrawWhatStandsOnEachSpotOnce)
{
    FlowerBed& bed = fileBed(square(Ogre::Vector2(30, 80), 9));
    bed.buildVisuals();
    ASSERT_GT(bed.getBatches().size(), 1u) << "a bed of this size is drawn in parts";
    std::size_t spots = 0;
    for (const auto& batch : bed.getBatches())
    {
        // Summed up for comparison with the bed's own number of spots. Since each spot also names
        // the part that lists it, no spot can lie in two parts, and an equal sum means none was
        // left out.
        spots += batch->spots.size();
        int lowColumn = batch->spots.front()->column, highColumn = lowColumn;
        int lowRow = batch->spots.front()->row, highRow = lowRow;
        for (const FlowerSpot* spot : batch->spots)
        {
            ASSERT_EQ(bed.getBatches()[spot->batch].get(), batch.get());
            lowColumn = std::min(lowColumn, spot->column);
            highColumn = std::max(highColumn, spot->column);
            lowRow = std::min(lowRow, spot->row);
            highRow = std::max(highRow, spot->row);
        }
        // The widest distance between two columns must stay below kBatchSide, which means at most
        // kBatchSide columns to a part, and the same for the rows.
        EXPECT_LT(highColumn - lowColumn, FlowerBed::kBatchSide);
        EXPECT_LT(highRow - lowRow, FlowerBed::kBatchSide);
    }
    EXPECT_EQ(spots, bed.getSpots().size()) << "every spot lies in one part";

    // A decoration across the border of two parts is drawn once, by the part of its first spot.
    FlowerSpot* left = nullptr;
    for (FlowerSpot* spot : bed.getSpots())
    {
        // Looks for the first pair of neighbours in a row that belong to different parts. findSpot
        // gives null past the edge of the bed, so that is checked before the part is compared.
        FlowerSpot* right = bed.findSpot(spot->column + 1, spot->row);
        if (right && right->batch != spot->batch)
        {
            left = spot;
            break;
        }
    }
    ASSERT_NE(left, nullptr);
    FlowerSpot* right = bed.findSpot(left->column + 1, left->row);
    FlowerBedDecoration* bench = bed.placeDecoration("garden_bench", {left, right}, 0.0f);
    EXPECT_TRUE(batches(bed, bench->getModel()));
    EXPECT_TRUE(batches(bed, bench->getShadowModel(), true));
    // Flowers on both sides of the border, each drawn by its own part.
    FlowerSpot* below = bed.findSpot(left->column, left->row + 1);
    // The pair one row further on, which the bench leaves free. As the columns are the same, one
    // flower should fall to each side of the border.
    FlowerSpot* belowRight = bed.findSpot(right->column, right->row + 1);
    ASSERT_TRUE(below && belowRight);
    Flower* one = bed.plantFlower("rose_red", below);
    Flower* other = bed.plantFlower("rose_white", belowRight);
    for (const Flower* flower : {one, other})
    {
        EXPECT_TRUE(batches(bed, flower->getModel()));
        EXPECT_EQ(flower->getNode()->getParent(), nullptr) << "a batched flower leaves the scene";
    }
    const auto& ownPart = bed.getBatches()[below->batch]->flowers->getModels();
    EXPECT_NE(std::find(ownPart.begin(), ownPart.end(), one->getModel()), ownPart.end());
    // The bench and the two flowers make three, although the bench covers spots of two parts.
    // Counted per spot it would appear twice.
    EXPECT_EQ(batchedModels(bed).size(), 3u);

    std::vector<FlowerSpot*> freed;
    bed.removeDecoration(bench, freed);
    EXPECT_EQ(freed.size(), 2u);
    // Removing the bench has to find the part that drew it, not merely the parts of the spots it
    // freed, or its model would stay behind after the decoration is gone.
    EXPECT_EQ(batchedModels(bed).size(), 2u) << "the decoration left its part";
    bed.removeFlower(below);
    EXPECT_EQ(batchedModels(bed).size(), 1u);
    EXPECT_TRUE(batches(bed, other->getModel()));
    EXPECT_TRUE(bed.hasFlowers());
}

TEST_F(FlowerGarden, TheFlowerToolShowsFullBloomAndGivesThePhasesBack)
{
    FlowerBed& bed = fileBed(square(Ogre::Vector2(30, 80), 5));
    Flower* flower = bed.plantFlower("daisy_white", bed.getSpots()[2]);
    bed.rebuildGeometry();
    ASSERT_TRUE(bed.isBatched());
    for (int step = 0; step < 500; ++step)
        manager->step();
    const float grown = flower->getPhase();
    ASSERT_GT(grown, 0.0f);

    // Clearing the geometry is what the tool does before it works on a bed: the batches are
    // emptied, each flower goes back into the scene on its own and is shown in full bloom, while
    // its real phase is kept aside.
    bed.clearGeometry();
    EXPECT_FALSE(bed.isBatched());
    EXPECT_TRUE(batchedModels(bed).empty());
    EXPECT_NE(flower->getNode()->getParent(), nullptr) << "shown on its own while the tool works";
    EXPECT_FLOAT_EQ(flower->getPhase(), 1.0f);
    flower->setHighlighted(true);
    // Planted between clearing and rebuilding, so it has no earlier phase from before the tool
    // began. After the rebuild it must stand at 0 like any new flower and not stay in the bloom
    // the tool shows.
    Flower* planted = bed.plantFlower("rose_red", bed.getSpots()[5]);
    EXPECT_FALSE(bed.isBatched()) << "planting with the tool batches nothing yet";

    // Undoes the clearing: the flowers are batched again, get back their phase and their growth,
    // and lose the highlight together with its copy of the material, so the entity wears
    // flower_daisy1 again.
    bed.rebuildGeometry();
    EXPECT_TRUE(bed.isBatched());
    EXPECT_FLOAT_EQ(flower->getPhase(), grown);
    EXPECT_TRUE(flower->isGrowing());
    EXPECT_FLOAT_EQ(planted->getPhase(), 0.0f);
    EXPECT_EQ(flower->getEntity()->getSubEntity(0)->getMaterialName(), "flower_daisy1");
    EXPECT_EQ(flower->getHighlightMaterial(), nullptr);
    // Rebuilding a bed that the tool did not clear keeps the phases where they are.
    manager->step();
    const float now = flower->getPhase();
    bed.rebuildGeometry();
    EXPECT_FLOAT_EQ(flower->getPhase(), now);
}

TEST_F(FlowerGarden, PlantingOnAnOccupiedSpotChangesNothing)
{
    FlowerBed& bed = fileBed(square(Ogre::Vector2(30, 80), 4));
    FlowerSpot* spot = bed.getSpots()[0];
    Flower* flower = bed.plantFlower("tulip_red", spot);
    ASSERT_NE(flower, nullptr);
    // The number of reports is noted before the refused planting, because a refusal must not tell
    // the environment anything, not even the same totals again.
    const std::size_t calls = environment.calls.size();
    EXPECT_EQ(bed.plantFlower("rose_red", spot), nullptr);
    EXPECT_EQ(spot->flower, flower);
    EXPECT_EQ(manager->getFlowerCount(), 1);
    EXPECT_EQ(environment.calls.size(), calls);
}

TEST_F(FlowerGarden, RemovingADecorationFreesExactlyTheSpotsItCovered)
{
    FlowerBed& bed = fileBed(square(Ogre::Vector2(30, 80), 5));
    bed.plantFlower("daisy_white", bed.getSpots()[0]);
    std::vector<FlowerSpot*> footprint;
    // Fills the list with the spots of a 2 x 2 square near the point. The list is then used twice:
    // as the place for the decoration and as the measure of which spots come free later.
    bed.getFootprintSpots(bed.getSpots()[12]->position, footprint, 2, 2);
    ASSERT_TRUE(FlowerBed::isFootprintFree(footprint, 2, 2));
    FlowerBedDecoration* bath = bed.placeDecoration("birdbath", footprint, 0.25f);
    // A decoration stands at the middle of the spots it covers, and its height is the terrain's
    // height at that middle, not that of one of the spots.
    const Ogre::Vector2 middle = FlowerBed::averagePosition(footprint);
    EXPECT_NEAR(bath->getPosition().x, middle.x, 1e-4f);
    EXPECT_NEAR(bath->getModel()->getRootNode()->getPosition().y, terrain->getHeight(middle), 1e-4f);
    EXPECT_FALSE(FlowerBed::isFootprintFree(footprint, 2, 2));
    EXPECT_TRUE(bed.hasDecoration(bath));
    EXPECT_ASSERTION(bed.placeDecoration("gnome", {footprint[0]}, 0.0f), "!spot->isOccupied()");

    std::vector<FlowerSpot*> freed;
    bed.removeDecoration(bath, freed);
    // The order in which spots are given back is not part of the promise, so both lists are sorted
    // by address and compared as sets.
    std::sort(freed.begin(), freed.end());
    std::sort(footprint.begin(), footprint.end());
    EXPECT_EQ(freed, footprint);
    EXPECT_TRUE(bed.getSpots()[0]->isOccupied()) << "the flower beside it stays";
    EXPECT_EQ(manager->getDecorationValue(), 0);
    EXPECT_EQ(environment.calls.back(), std::make_pair(1, 0));

    FlowerBed& other = fileBed(square(Ogre::Vector2(40, 80), 3));
    FlowerBedDecoration* gnome = other.placeDecoration("gnome", {other.getSpots()[0]}, 0.0f);
    // A decoration can be removed just by the bed that holds it. Handing it to another bed is a
    // programming error and asserts instead of being ignored.
    EXPECT_ASSERTION(bed.removeDecoration(gnome, freed), "it != mDecorations.end()");
}

// --- Spots and footprints ------------------------------------------------------

TEST_F(FlowerGarden, FootprintsTakeTheNearestSpotAndItsNeighboursWithinTheGrid)
{
    FlowerBed& bed = looseBed(square(Ogre::Vector2(0, 0), 10));
    // Columns and rows are numbers in the grid, not counted from the bed's edge: this bed is ten
    // units wide with one unit between spots, and yet its last spot is at column 12 and row 12.
    FlowerSpot* inner = bed.findSpot(7, 7);
    ASSERT_NE(inner, nullptr);
    std::vector<FlowerSpot*> spots;

    bed.getFootprintSpots(inner->position + Ogre::Vector2(0.1f, 0.1f), spots, 1, 1);
    EXPECT_EQ(spots, std::vector<FlowerSpot*>{inner});
    // The list still holds the spot found before, so an empty result also shows that the method
    // clears the list instead of adding to it.
    bed.getFootprintSpots(Ogre::Vector2(30, 30), spots, 1, 1);
    EXPECT_TRUE(spots.empty()) << "farther than a step from every spot";

    // With an even side the footprint leans towards the pointer. The point lies a little to the
    // higher columns and the lower rows of spot (7,7), so column 8 and row 6 are added, in the
    // order nearest spot, its column neighbour, then the same two in the other row.
    bed.getFootprintSpots(inner->position + Ogre::Vector2(0.2f, -0.2f), spots, 2, 2);
    EXPECT_EQ(spots, (std::vector<FlowerSpot*>{inner, bed.findSpot(8, 7), bed.findSpot(7, 6), bed.findSpot(8, 6)}));

    bed.getFootprintSpots(inner->position, spots, 3, 3);
    ASSERT_EQ(spots.size(), 9u);
    for (std::size_t i = 0; i < spots.size(); ++i)
    {
        // An odd side is centred on the nearest spot and listed row by row. For i = 5 the row is 7
        // - 1 + 5 / 3 = 7 and the column 7 - 1 + 5 % 3 = 8.
        EXPECT_EQ(spots[i]->row, inner->row - 1 + static_cast<int>(i / 3)) << i;
        EXPECT_EQ(spots[i]->column, inner->column - 1 + static_cast<int>(i % 3)) << i;
    }
    // Four to a side cannot be centred on a spot: from column 7 the footprint reaches one back and
    // two forward, columns 6 to 9, and the same for the rows.
    bed.getFootprintSpots(inner->position, spots, 4, 4);
    ASSERT_EQ(spots.size(), 16u) << "an even side covers as many spots as it says";
    EXPECT_EQ(spots.front(), bed.findSpot(6, 6));
    EXPECT_EQ(spots.back(), bed.findSpot(9, 9));
    EXPECT_TRUE(FlowerBed::isFootprintFree(spots, 4, 4));

    // At the grid's edge a 2 x 2 footprint is smaller, never taking a spot from elsewhere.
    FlowerSpot* corner = bed.findSpot(12, 12);
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(bed.findSpot(13, 12), nullptr);
    // The point leans towards column 13 and row 13, which do not exist, so just the corner spot is
    // left. A wrong neighbour could come from elsewhere in the list if it were looked up by index
    // instead of by column and row.
    bed.getFootprintSpots(corner->position + Ogre::Vector2(0.3f, 0.3f), spots, 2, 2);
    EXPECT_EQ(spots, std::vector<FlowerSpot*>{corner});
    // The corner spot itself is free, but one spot is fewer than the four asked for. The sizes are
    // passed in so that a clipped footprint is refused, and an empty one too.
    EXPECT_FALSE(FlowerBed::isFootprintFree(spots, 2, 2));
    EXPECT_FALSE(FlowerBed::isFootprintFree({}, 1, 1));
    EXPECT_ASSERTION(bed.getFootprintSpots(inner->position, spots, 0, 2), "columns > 0 && rows > 0");
}

TEST_F(FlowerGarden, TheNearestSpotMayBeFreeOnlyOrAny)
{
    FlowerBed& bed = looseBed(square(Ogre::Vector2(0, 0), 6));
    FlowerSpot* spot = bed.findSpot(4, 4);
    ASSERT_NE(spot, nullptr);
    // Set by hand, without a flower or decoration on it, since the search for a spot looks at the
    // flag alone.
    spot->occupied = true;
    // The point is 0.4 from spot (4,4) and 0.6 from spot (5,4). Taking any spot gives the first;
    // taking free ones gives the second, which is still within a step.
    const Ogre::Vector2 point = spot->position + Ogre::Vector2(0.4f, 0.0f);
    EXPECT_EQ(bed.findNearestSpot(point, true), spot);
    EXPECT_EQ(bed.findNearestSpot(point, false), bed.findSpot(5, 4));
    EXPECT_EQ(bed.findNearestSpot(spot->position + Ogre::Vector2(0.0f, 9.0f), true), nullptr);
}

TEST_F(FlowerGarden, OccupancyIsTheShareOfOccupiedSpotsAndZeroWithoutSpots)
{
    FlowerBed& bed = looseBed(square(Ogre::Vector2(0, 0), 4));
    const std::size_t all = bed.getSpots().size();
    ASSERT_EQ(all, 16u);
    // Four of the sixteen spots, a share of 4 / 16 = 0.25.
    for (std::size_t i = 0; i < 4; ++i)
        bed.getSpots()[i]->occupied = true;
    EXPECT_FLOAT_EQ(bed.getOccupancy(), 0.25f);
    // A sliver the grid misses has no spots: no division by zero.
    FlowerBedDefinition sliver = square(Ogre::Vector2(0, 0), 4);
    // With three units between grid points, a triangle a tenth of a unit wide falls between them.
    sliver.stepX = sliver.stepY = 3.0f;
    sliver.polygons = {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}};
    FlowerBed& empty = looseBed(sliver);
    ASSERT_TRUE(empty.getSpots().empty());
    EXPECT_FLOAT_EQ(empty.getOccupancy(), 0.0f);
    EXPECT_EQ(FlowerBed::averagePosition({}), Ogre::Vector2::ZERO);
}

TEST_F(FlowerGarden, ButterfliesKeepWithinOnePolygonOrTheBoxAroundSeveral)
{
    FlowerBed& one = looseBed(square(Ogre::Vector2(2, 3), 4));
    EXPECT_EQ(one.getButterflyBoundary(), one.getPolygons().front());
    FlowerBedDefinition two = square(Ogre::Vector2(0, 0), 2);
    // The square spans 0 to 2 both ways and the triangle 5 to 7 in x and 6 to 9 in y, so the box
    // around both runs from 0 to 7 and from 0 to 9. Its corners start at low x and high y.
    two.polygons.push_back({{5, 6}, {7, 6}, {7, 9}});
    FlowerBed& pair = looseBed(two);
    EXPECT_EQ(pair.getButterflyBoundary(), (std::vector<Ogre::Vector2>{{0, 9}, {7, 9}, {7, 0}, {0, 0}}));
}

TEST_F(FlowerGarden, EveryParksBedHasSpotsInsideIt)
{
    design.loadParks(OrvalenTest::dataDir() + "/scripts/game/parks.xml");
    int beds = 0;
    for (const auto& park : design.getParkTemplates())
    {
        if (!park.second->flowerBed)
            continue;
        ++beds;
        FlowerBed& bed = looseBed(Game::readFlowerBedElement(*park.second->flowerBed, "parks.xml"));
        EXPECT_FALSE(bed.getSpots().empty()) << park.first;
        for (const FlowerSpot* spot : bed.getSpots())
            EXPECT_TRUE(bed.contains(spot->position)) << park.first << " " << spot->position;
    }
    // Parks without a bed are skipped above, so without this check the test would pass even if no
    // park had one.
    EXPECT_GE(beds, 1);
}

TEST_F(FlowerGarden, AParksBedIsCarriedByItsNodeWithItsFlowers)
{
    design.loadParks(OrvalenTest::dataDir() + "/scripts/game/parks.xml");
    const Game::ParkTemplate* fountain = design.getParkTemplate("fountain");
    ASSERT_NE(fountain->flowerBed, nullptr);
    FlowerBed& bed = looseBed(Game::readFlowerBedElement(*fountain->flowerBed, "parks.xml"));
    ASSERT_FALSE(bed.getSpots().empty());
    EXPECT_EQ(bed.getPolygons().size(), 2u);
    Flower* flower = bed.plantFlower("rose_red", bed.getSpots().front());
    // Copied before the bed is placed, since placing it overwrites the positions of the spots and
    // the centres of the polygons with those on the farm.
    const Ogre::Vector2 local = bed.getSpots().front()->position;
    const Ogre::Vector2 localCentre = bed.getPolygonCentres().front();

    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(
        Ogre::Vector3(47, 0, 59), Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    // As a park places its bed: the node carries all of it, the centre of its outline too.
    const Ogre::Vector2 outlineCentre = bed.getPosition();
    bed.placeByNode(node);
    EXPECT_NEAR(bed.getPosition().x, 47 + outlineCentre.y, 1e-4f);
    EXPECT_NEAR(bed.getPosition().y, 59 - outlineCentre.x, 1e-4f);
    // A quarter turn about up carries (x, z) to (z, -x).
    const Ogre::Vector2 carried(47 + local.y, 59 - local.x);
    EXPECT_NEAR(bed.getSpots().front()->position.x, carried.x, 1e-4f);
    EXPECT_NEAR(bed.getSpots().front()->position.y, carried.y, 1e-4f);
    EXPECT_NEAR(bed.getPolygonCentres().front().x, 47 + localCentre.y, 1e-4f);
    EXPECT_NEAR(flower->getNode()->getPosition().x, carried.x, 1e-4f);
    // The node stands at height 0, but the flower has to follow the terrain under its new place.
    EXPECT_NEAR(flower->getNode()->getPosition().y, terrain->getHeight(carried), 1e-4f);
    EXPECT_NEAR(bed.getYaw(), Ogre::Math::HALF_PI, 1e-4f);
    EXPECT_TRUE(bed.contains(carried));
}

// --- The manager's beds --------------------------------------------------------

TEST_F(FlowerGarden, BedsAreKeptByIdAndThoseOfOneIdInTheOrderTheyWereFiled)
{
    manager->loadFlowerBedsFromText(
        "<r><b angle='0' stepX='1' stepY='1' fieldSet='fs1' id='5'><p><q x='0' y='0'/><q x='3' y='0'/>"
        "<q x='3' y='3'/></p></b><b angle='0' stepX='1' stepY='1' fieldSet='fs1' id='2'><p><q x='10' y='0'/>"
        "<q x='13' y='0'/><q x='13' y='3'/></p></b></r>",
        "two.flowers");
    // The text names the bed with id 5 first and the one with id 2 second, so the order 2, 5 in
    // the list comes from sorting by id. The attribute fs1 is read as field set 1.
    ASSERT_EQ(manager->getFlowerBed(1).size(), 2u);
    EXPECT_EQ(manager->getFlowerBed(1)[0]->getId(), 2);
    EXPECT_EQ(manager->getFlowerBed(1)[1]->getId(), 5);
    EXPECT_FALSE(manager->getFlowerBed(1)[0]->isEnabled());
    // The point (12, 1) does lie inside the triangle of the second bed, so nothing but the lock
    // can keep it from being found.
    EXPECT_EQ(manager->findFlowerBedAt(Ogre::Vector2(12, 1)), nullptr) << "locked until its area opens";
}

TEST_F(FlowerGarden, EachBedsKeyIsItsOwnSoItsPlaceDependsOnlyOnWhatIsFiled)
{
    // Two farms file the same beds, many under one id; the first also files a
    // park's bed of that id and lets it go again before the second park comes.
    const auto build = [this](FlowerBedManager& beds, bool withPark) {
        std::vector<FlowerBed*> filed;
        for (int i = 0; i < 24; ++i)
        {
            // Every third bed gets id 4 and the others none, so of 24 beds 8 share one id and 16
            // share -1. The place along x, three units apart, tells the beds from one another.
            FlowerBed* bed = factory->createFlowerBed(square(Ogre::Vector2(3.0f * i, 0), 2, 1, i % 3 == 0 ? 4 : -1));
            // Many beds are inserted first and sorted once afterwards; the park's beds below go in
            // one at a time through addBed, which must keep the order without a further call.
            beds.insertBed(bed);
            filed.push_back(bed);
        }
        beds.sortBeds();
        if (withPark)
        {
            FlowerBed* park = factory->createFlowerBed(square(Ogre::Vector2(0, 50), 2, 1, 4));
            beds.addBed(park);
            // The bed that comes and goes uses up a place in the filing order. The next park's
            // number may differ between the two farms because of it, but its place among the beds
            // must not.
            beds.removeBed(park);
            delete park;
        }
        FlowerBed* park = factory->createFlowerBed(square(Ogre::Vector2(10, 50), 2, 1, 4));
        beds.addBed(park);
        filed.push_back(park);
        return filed;
    };
    FlowerBedManager second;
    const std::vector<FlowerBed*> firstFiled = build(*manager, true);
    const std::vector<FlowerBed*> secondFiled = build(second, false);

    const std::vector<FlowerBed*>& first = manager->getFlowerBed(1);
    ASSERT_EQ(first.size(), 25u);
    std::set<std::pair<int, unsigned>> keys;
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        // The id and the filing order together form the key. Ids repeat, so the filing order has
        // to tell beds of one id apart; a key given twice would leave their order to chance.
        EXPECT_TRUE(keys.insert({first[i]->getId(), first[i]->getFilingOrder()}).second) << "one key per bed";
        if (i > 0)
        {
            EXPECT_LT(std::make_pair(first[i - 1]->getId(), first[i - 1]->getFilingOrder()),
                      std::make_pair(first[i]->getId(), first[i]->getFilingOrder()));
        }
        // The same bed (by where it lies) holds the same place in both farms.
        const auto place = std::find(firstFiled.begin(), firstFiled.end(), first[i]) - firstFiled.begin();
        EXPECT_EQ(second.getFlowerBed(1)[i], secondFiled[place]) << i;
    }
    // Beds without an id come first, in the order they were filed.
    EXPECT_EQ(first.front(), firstFiled[1]);
    EXPECT_EQ(first[1], firstFiled[2]);
    EXPECT_EQ(first.back(), firstFiled.back());
}

TEST_F(FlowerGarden, RemovingAParksBedLetsItGoWithWhatStoodOnIt)
{
    FlowerBed& file = fileBed(square(Ogre::Vector2(0, 0), 3, 2, 1));
    // A flower on a bed that stays, so the totals after the removal must be those of this bed and
    // not simply zero.
    file.plantFlower("daisy_white", file.getSpots()[0]);
    FlowerBed* park = factory->createFlowerBed(square(Ogre::Vector2(10, 10), 3, 3, 33));
    park->setParkBed(true);
    park->setEnabled(true);
    manager->addBed(park);
    park->plantFlower("rose_red", park->getSpots()[0]);
    park->plantFlower("rose_red", park->getSpots()[1]);
    park->placeDecoration("lantern", {park->getSpots()[4]}, 0.0f);
    ASSERT_EQ(manager->getFlowerCount(), 3);
    ASSERT_EQ(manager->getDecorationValue(), 120);

    // The manager takes off the two roses and the lantern, worth 120, reports the new totals and
    // drops the field set, which has no bed left. The bed itself lives on without a manager and is
    // deleted by the caller.
    manager->removeBed(park);
    EXPECT_FALSE(manager->hasFieldSet(3));
    EXPECT_EQ(manager->getFlowerCount(), 1);
    EXPECT_EQ(manager->getDecorationValue(), 0);
    EXPECT_EQ(environment.calls.back(), std::make_pair(1, 0));
    EXPECT_EQ(park->getManager(), nullptr);
    delete park;
    EXPECT_TRUE(manager->hasFieldSet(2));
    FlowerBed& unfiled = looseBed(square(Ogre::Vector2(20, 20), 2, 9));
    EXPECT_ASSERTION(manager->removeBed(&unfiled), "mapIt != mFlowerBedsMap.end()");
}

TEST_F(FlowerGarden, HelpersShowOnlyOverEnabledBeds)
{
    loadMeadowBeds();
    // Builds the visuals of every bed, the locked ones as well, so that all markers exist before
    // they are switched on. Switching them on must then pass over the locked beds.
    for (FlowerBed* bed : manager->getAllBeds())
        bed->buildVisuals();
    manager->setBedHelpersVisible(true);
    for (FlowerBed* bed : manager->getAllBeds())
        for (const Game::Model* helper : bed->getHelpers())
            EXPECT_EQ(helper->getEntities().front()->isVisible(), bed->isEnabled());
    manager->setBedHelpersVisible(false);
    for (FlowerBed* bed : manager->getAllBeds())
        for (const Game::Model* helper : bed->getHelpers())
            EXPECT_FALSE(helper->getEntities().front()->isVisible());
}

TEST_F(FlowerGarden, AMissingOrBadFileLeavesNoBedAndNamesTheFile)
{
    // The farm's name goes in without an extension, and the message has to contain the file name
    // made from it.
    EXPECT_NE(OrvalenTest::qorMessage([this] { manager->loadFlowerBeds("nofarm"); }).find("nofarm.flowers"),
              std::string::npos);
    // The first bed of this text is complete and the second is not. The load is all or nothing:
    // the good bed must not remain filed when a later one is refused.
    EXPECT_NE(OrvalenTest::qorMessage([this] {
                  manager->loadFlowerBedsFromText(
                      "<r><b angle='0' stepX='1' stepY='1'><p><q x='0' y='0'/><q x='3' y='0'/><q x='3' y='3'/></p>"
                      "</b><b angle='0' stepX='1'/></r>",
                      "half.flowers");
              }).find("half.flowers"),
              std::string::npos);
    EXPECT_TRUE(manager->getAllBeds().empty());
}

TEST_F(FlowerGarden, EveryBedOfTheFarmsFileHasSpotsInsideIt)
{
    loadMeadowBeds();
    const std::vector<FlowerBed*> beds = manager->getAllBeds();
    ASSERT_EQ(beds.size(), 3u);
    for (const FlowerBed* bed : beds)
    {
        EXPECT_FALSE(bed->getSpots().empty());
        for (const FlowerSpot* spot : bed->getSpots())
            EXPECT_TRUE(bed->contains(spot->position)) << spot->position;
        // The height of a bed is the terrain's height at its position, the same source the
        // flowers' heights come from.
        EXPECT_NEAR(bed->getBedHeight(), terrain->getHeight(bed->getPosition()), 1e-4f);
    }
}

// What a child notices of the beds: the first bed of the nearest field set
// that has flowers and lies within the range; nothing where the field set
// has no beds, where the bed is bare or where it is too far.
TEST_F(FlowerGarden, AChildNoticesABedWithFlowersOfTheNearestFieldSetWithinRange)
{
    const Ogre::Vector2 corner(38, 75);
    // Asked before any bed is loaded, so the search must cope with a field set the manager does
    // not know, for which getFlowerBed would assert.
    EXPECT_EQ(Game::findFlowersNear(*manager, *terrain, corner, 16.0f), nullptr) << "no beds in the field set";
    loadMeadowBeds();
    FlowerBed* bed = manager->findFlowerBedAt(corner);
    ASSERT_NE(bed, nullptr);
    // The range is given as a square: 3.9 * 3.9 = 15.21 lies within 16, while 4.1 * 4.1 = 16.81
    // does not.
    const Ogre::Vector2 near = bed->getPosition() + Ogre::Vector2(3.9f, 0.0f);
    const Ogre::Vector2 far = bed->getPosition() + Ogre::Vector2(0.0f, 4.1f);
    EXPECT_EQ(Game::findFlowersNear(*manager, *terrain, near, 16.0f), nullptr) << "a bare bed";
    const std::vector<FlowerSpot*> spots = freeSpots(*bed);
    ASSERT_FALSE(spots.empty());
    ASSERT_NE(bed->plantFlower("daisy_white", spots.front()), nullptr);
    bed->buildVisuals();
    ASSERT_TRUE(bed->hasFlowers());
    EXPECT_EQ(Game::findFlowersNear(*manager, *terrain, near, 16.0f), bed);
    EXPECT_EQ(Game::findFlowersNear(*manager, *terrain, far, 16.0f), nullptr) << "out of range";
}

// --- The saved farm's record of the beds --------------------------------------

namespace
{

std::string saveBeds(const FlowerBedManager& beds)
{
    // The inner block ends the archive before the text is taken, because a Boost archive may still
    // write to its stream when it is destroyed.
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out);
        archive << boost::serialization::make_nvp("flowerBeds", beds);
    }
    return out.str();
}

void loadBeds(FlowerBedManager& beds, const std::string& text)
{
    std::istringstream in(text);
    // Reads into beds that already exist: the record holds what stands on the beds, while the beds
    // themselves must have been filed beforehand in the same order as when it was saved.
    Game::CheckedTextIArchive archive(in);
    archive >> boost::serialization::make_nvp("flowerBeds", beds);
}

/** What stands on every bed, bed by bed in the manager's order: each taken
    spot with its flower (item, colour, phase, growth time) or decoration,
    and each decoration with its place and turn. */
std::vector<std::string> describeBeds(const FlowerBedManager& beds)
{
    std::vector<std::string> text;
    for (const FlowerBed* bed : beds.getAllBeds())
    {
        std::ostringstream line;
        line << "bed " << bed->getId() << " at " << bed->getPosition() << ":";
        for (const FlowerSpot* spot : bed->getSpots())
        {
            // Goes by the flag and not by the pointers. A spot that is taken without a flower must
            // have a decoration, since its name is read without a further check. Numbers are
            // printed with the stream's usual six digits, so two descriptions agree to that
            // precision.
            if (!spot->occupied)
                continue;
            line << " (" << spot->column << "," << spot->row << ")";
            if (spot->flower)
                line << spot->flower->getContentName() << "/" << spot->flower->getColour() << "@"
                     << spot->flower->getPhase() << "+" << spot->flower->getGrowUp();
            else
                line << spot->decoration->getContentName();
        }
        for (const FlowerBedDecoration* decoration : bed->getDecorations())
            line << " [" << decoration->getName() << " " << decoration->getColour() << " " << decoration->getPosition()
                 << " " << decoration->getAngle() << "]";
        text.push_back(line.str());
    }
    return text;
}

} // namespace

namespace
{

/** The farm's own beds and two more of one id: a farm of this game with
    what was planted on it, saved and loaded into the same beds made anew. */
class SavedGarden : public FlowerGarden
{
protected:
    /// The beds of a farm as its builder makes them, filed in the same order every time.
    void fileFarmBeds(FlowerBedManager& beds, float side = 4.0f)
    {
        // The order of filing is part of the fixture's promise: the two beds added below share id
        // 7 and are told apart by their filing order alone. A different order would put the saved
        // flowers of one onto the other.
        beds.loadFlowerBeds(BundledFarmScene::kFarm);
        beds.enableFieldSet(1);
        for (const Ogre::Vector2& at : {Ogre::Vector2(60, 20), Ogre::Vector2(70, 20)})
        {
            FlowerBed* bed = factory->createFlowerBed(square(at, side, 1, 7));
            bed->setEnabled(true);
            beds.addBed(bed);
        }
    }

    /// Flowers of several kinds at several phases, and a decoration, on the beds of the fixture's manager.
    void plantSource()
    {
        fileFarmBeds(*manager);
        const std::vector<FlowerBed*> beds = manager->getAllBeds();
        ASSERT_GE(beds.size(), 3u);
        const char* kinds[] = {"rose_red", "tulip_yellow", "daisy_white", "rose_white"};
        int planted = 0;
        for (std::size_t b = 0; b < beds.size(); ++b)
        {
            const std::vector<FlowerSpot*> spots = freeSpots(*beds[b]);
            ASSERT_GE(spots.size(), 4u);
            // The beds get one, two, three, one, two flowers in turn, so a bed that received its
            // neighbour's flowers would usually show it by the number alone.
            for (std::size_t i = 0; i <= b % 3; ++i)
            {
                Flower* flower = beds[b]->plantFlower(kinds[planted++ % 4], spots[i * 2]);
                ASSERT_NE(flower, nullptr);
                // The counter has already moved on, so the first flower gets 0.1, the second 0.2
                // and so on. Different phases make it visible if two flowers change places in the
                // record.
                flower->setPhase(0.1f * static_cast<float>(planted % 10));
            }
        }
        FlowerBed* last = beds.back();
        // Asked for anew, because the flowers just planted have taken some of the spots.
        const std::vector<FlowerSpot*> spots = freeSpots(*last);
        ASSERT_GE(spots.size(), 2u);
        ASSERT_NE(last->placeDecoration("garden_bench", {spots[0], spots[1]}, 0.75f), nullptr);
        sourceFlower = beds.front()->getSpots().front()->flower;
        for (FlowerSpot* spot : beds.front()->getSpots())
        {
            if (spot->flower)
            {
                sourceSpot = spot;
                break;
            }
        }
        ASSERT_NE(sourceSpot, nullptr);
    }

    // Both pointers lead into the beds of the fixture's manager and die with it, so they are
    // cleared and found again whenever a test replaces the manager.
    FlowerSpot* sourceSpot = nullptr; ///< the first spot of the first bed that has a flower
    Flower* sourceFlower = nullptr;   ///< its flower
};

} // namespace

TEST_F(SavedGarden, LoadingPutsEveryBedsFlowersAndDecorationsBackIntoThatBed)
{
    // An ASSERT inside the helper leaves just the helper. This wrapper carries the failure over,
    // so the test does not go on with a garden that was not planted.
    ASSERT_NO_FATAL_FAILURE(plantSource());
    const std::string text = saveBeds(*manager);

    RecordingEnvironment quiet;
    FlowerBedManager loaded;
    loaded.setEnvironmentReceiver(&quiet);
    fileFarmBeds(loaded);
    // The two beds of one id stay apart, each in the place its filing gave it.
    ASSERT_EQ(loaded.getAllBeds().size(), manager->getAllBeds().size());
    loadBeds(loaded, text);

    // Compared as text rather than by pointer: each flower and decoration is made anew on loading.
    EXPECT_EQ(describeBeds(loaded), describeBeds(*manager));
    EXPECT_EQ(loaded.getFlowerCount(), manager->getFlowerCount());
    EXPECT_EQ(loaded.getDecorationValue(), manager->getDecorationValue());
    EXPECT_GT(loaded.getDecorationValue(), 0);
    EXPECT_TRUE(quiet.calls.empty()) << "loading restores the counters without telling the scenario";
    for (const FlowerBed* bed : loaded.getAllBeds())
    {
        EXPECT_TRUE(bed->isBatched());
        for (const FlowerSpot* spot : bed->getSpots())
        {
            if (spot->flower)
            {
                ASSERT_NE(spot->flower->getModel(), nullptr);
                EXPECT_EQ(spot->flower->getContentInfo(), design.getContentType(spot->flower->getContentName()));
                EXPECT_TRUE(batches(*bed, spot->flower->getModel()));
            }
        }
        for (const FlowerBedDecoration* decoration : bed->getDecorations())
        {
            ASSERT_NE(decoration->getModel(), nullptr);
            EXPECT_EQ(decoration->getPrice(), design.getContentType("garden_bench")->price);
        }
    }
    // Saving the loaded beds gives the same record again.
    EXPECT_EQ(saveBeds(loaded), text);
}

TEST_F(SavedGarden, ADamagedRecordIsRefusedAndLeavesTheBedsAsTheyWere)
{
    struct Case
    {
        const char* name;
        std::function<void()> spoil; ///< changes the source before it is saved
        float targetSide;            ///< side of the target's two extra beds
        const char* message;         ///< part of the refusal
    };
    // The lambdas hold the fixture and read its pointers when they run, so they damage the garden
    // planted for their own round, not the one that stood when this table was made.
    const Case cases[] = {
        {"a flower of no item", [this] { sourceFlower->setContentName("violet_blue"); }, 4.0f,
         "unknown item violet_blue"},
        {"a decoration saved as a flower", [this] { sourceFlower->setContentName("gnome"); }, 4.0f,
         "gnome is no flower"},
        {"a flower of another item's model", [this] { sourceFlower->setFlowerName("tulip"); }, 4.0f,
         "flower tulip is not the item's"},
        {"a phase beyond full bloom", [this] { sourceFlower->setPhase(1.5f); }, 4.0f, "phase out of 0..1"},
        {"a colour no material has", [this] { sourceFlower->setColour(12); }, 4.0f, "colour 12"},
        {"a spot that claims to be free", [this] { sourceSpot->occupied = false; }, 4.0f,
         "not occupied by what stands there"},
        {"a negative flower count", [this] { manager->restoreCounters(-1, 0); }, 4.0f, "flower count -1"},
        {"another grid", [] {}, 3.0f, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh manager for each case, so that the damage of one round does not reach the next.
        // The old flowers go with the old manager, which is why both pointers are cleared before
        // planting again.
        manager.reset(new FlowerBedManager);
        sourceFlower = nullptr;
        sourceSpot = nullptr;
        ASSERT_NO_FATAL_FAILURE(plantSource());
        // Taken from the spot, so the cases that spoil the flower and the one that spoils the spot
        // all work on the same place.
        sourceFlower = sourceSpot->flower;
        c.spoil();
        const std::string text = saveBeds(*manager);

        FlowerBedManager target;
        fileFarmBeds(target, c.targetSide);
        FlowerBed* bed = target.getAllBeds().front();
        // One flower stands on the target before the load. On a bare farm, a load that first
        // cleared the beds and then failed would look the same as one that changed nothing.
        ASSERT_NE(bed->plantFlower("daisy_white", freeSpots(*bed).front()), nullptr);
        const std::vector<std::string> before = describeBeds(target);
        const std::string message = OrvalenTest::qorMessage([&] { loadBeds(target, text); });
        // Searching backwards from position 0 can match at the very start only, so this asks
        // whether the message begins with those words. For the case of another grid the expected
        // part is empty, and this beginning is all that is checked.
        EXPECT_EQ(message.rfind("Bad saved flower beds: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(describeBeds(target), before);
        EXPECT_EQ(target.getFlowerCount(), 1);
    }
}

TEST_F(SavedGarden, AShortOrForeignTextIsRefusedByTheArchive)
{
    ASSERT_NO_FATAL_FAILURE(plantSource());
    const std::string text = saveBeds(*manager);
    FlowerBedManager target;
    fileFarmBeds(target);
    // Cut short inside a bed, and texts whose first bed claims more decorations than it may hold: the
    // count follows the header (three tokens) and the manager's and the list's class information (two
    // each).
    std::istringstream words(text);
    // Split at white space, the way the text archive separates its values, so that a single number
    // can be replaced and the rest put back together.
    const std::vector<std::string> tokens{std::istream_iterator<std::string>(words),
                                          std::istream_iterator<std::string>()};
    ASSERT_GT(tokens.size(), 8u);
    // Three tokens of header and two each for the manager and the list are 3 + 2 + 2 = 7, so index
    // 7 is the first value after them: the decoration count of the first bed, which holds none.
    ASSERT_EQ(tokens[7], "0") << text.substr(0, 80);
    const auto withCount = [&tokens](std::size_t count) {
        std::string inflated;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            inflated += (i == 7 ? std::to_string(count) : tokens[i]) + " ";
        return inflated;
    };
    // One past the bed's spots, with text enough after it for so many items: the bed's own bound refuses it.
    const std::size_t spots = target.getAllBeds().front()->getSpots().size();
    // Three refusals at different depths: text that ends too soon, a count beyond what the archive
    // accepts for a list, and a count the archive accepts but the bed does not. The spaces added
    // to the last case leave at least one character for each claimed item, so the archive does not
    // refuse it first for being short.
    const struct
    {
        std::string text;
        std::string message;
    } cases[] = {
        {text.substr(0, text.size() / 2), "Bad saved flower beds: "},
        {withCount(4000000000u), "Bad saved flower beds: a list of 4000000000 items, more than any saved list holds"},
        {withCount(spots + 1) + std::string(spots + 1, ' '), "Bad saved flower beds: " + std::to_string(spots + 1) +
                                                                 " decorations on " + std::to_string(spots) +
                                                                 " spots"}};
    for (const auto& c : cases)
    {
        const std::string message = OrvalenTest::qorMessage([&] { loadBeds(target, c.text); });
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        // One target serves all three cases, so anything a refused load left behind would show up
        // here or in the next round.
        EXPECT_EQ(target.getFlowerCount(), 0);
        for (const FlowerBed* bed : target.getAllBeds())
            EXPECT_EQ(bed->getOccupancy(), 0.0f);
    }
}

namespace
{

/// The flower tool's packs as the tool keeps them: an item and a number each.
class PackRow : public Game::FlowerStock
{
public:
    // The pack number is used as an index unchecked and must lie from 0 to kPacks - 1. The item is
    // borrowed from whoever filled the pack, and null stands for an empty pack.
    const Game::ContentTypeInfo* getPackItem(int pack) const override { return items[pack]; }
    unsigned getPackNumber(int pack) const override { return numbers[pack]; }
    void setPack(int pack, const Game::ContentTypeInfo* item, unsigned number) override
    {
        items[pack] = item;
        numbers[pack] = number;
    }

    /// Each pack as "item number", "-" for an empty one.
    std::vector<std::string> describe() const
    {
        std::vector<std::string> text;
        for (int pack = 0; pack < kPacks; ++pack)
            text.push_back(items[pack] ? items[pack]->name + " " + std::to_string(numbers[pack]) : std::string("-"));
        return text;
    }

    // Starts with null items and zero numbers, so a pack nobody has set is described as empty.
    const Game::ContentTypeInfo* items[kPacks] = {};
    unsigned numbers[kPacks] = {};
};

} // namespace

TEST_F(SavedGarden, TheFlowerToolsPacksAreSavedAndLoadedWithTheBeds)
{
    ASSERT_NO_FATAL_FAILURE(plantSource());
    // An item the design does not know. Its pack is saved under the name violet_blue, which the
    // lookup on loading will not find.
    Game::ContentTypeInfo gone;
    gone.name = "violet_blue";
    PackRow source;
    source.setPack(0, design.getContentType("rose_red"), 20);
    source.setPack(1, design.getContentType("garden_bench"), 3);
    source.setPack(3, design.getContentType("daisy_white"), 1);
    source.setPack(4, &gone, 7);
    manager->setFlowerStock(&source);
    const std::string text = saveBeds(*manager);

    // A pack saved empty, or of an item the design no longer has, stays as the tool has it.
    PackRow target;
    // Packs 2 and 4 are the two the record cannot fill: the source left 2 empty and 4 holds the
    // unknown item. So the target keeps its 9 white roses and 5 yellow tulips, while packs 0, 1
    // and 3 take the saved contents.
    target.setPack(2, design.getContentType("rose_white"), 9);
    target.setPack(4, design.getContentType("tulip_yellow"), 5);
    FlowerBedManager loaded;
    loaded.setFlowerStock(&target);
    fileFarmBeds(loaded);
    loadBeds(loaded, text);
    EXPECT_EQ(target.describe(), (std::vector<std::string>{"rose_red 20", "garden_bench 3", "rose_white 9",
                                                           "daisy_white 1", "tulip_yellow 5"}));
    EXPECT_EQ(describeBeds(loaded), describeBeds(*manager));

    // Without a tool on either side the packs are written empty and read past: the beds still load.
    FlowerBedManager toolless;
    fileFarmBeds(toolless);
    // The same text with filled packs, read by a manager without a stock: the packs must still be
    // read in full, though there is nowhere to put them.
    loadBeds(toolless, text);
    EXPECT_EQ(toolless.getFlowerCount(), manager->getFlowerCount());
    // The opposite case: saved without a stock and loaded into a tool with one pack filled, which
    // must keep its 4 red roses. It also ends the manager's hold on source, a local that is gone
    // before the fixture's manager is.
    manager->setFlowerStock(nullptr);
    PackRow untouched;
    untouched.setPack(0, design.getContentType("rose_red"), 4);
    FlowerBedManager again;
    again.setFlowerStock(&untouched);
    fileFarmBeds(again);
    loadBeds(again, saveBeds(*manager));
    EXPECT_EQ(untouched.describe(), (std::vector<std::string>{"rose_red 4", "-", "-", "-", "-"}));
}

TEST_F(SavedGarden, APackOfNothingWithANumberIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(plantSource());
    // No stock was set, so the packs are written empty and the record ends with the last pack's
    // number, 0.
    std::istringstream words(saveBeds(*manager));
    std::vector<std::string> tokens{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    // The last pack: an empty name (its length) and its number.
    ASSERT_EQ(tokens.back(), "0");
    // Turns the last pack into twelve of an item without a name. An empty pack is read as such
    // only if its number is 0 as well.
    tokens.back() = "12";
    std::string text;
    for (const std::string& token : tokens)
        text += token + " ";
    FlowerBedManager target;
    fileFarmBeds(target);
    const std::string message = OrvalenTest::qorMessage([&] { loadBeds(target, text); });
    EXPECT_EQ(message, "Bad saved flower beds: 12 of nothing in a pack");
    // The packs stand at the end of the record, after all the beds. That no flower has been
    // planted by then shows that the whole record is read and checked before anything is put on
    // the beds.
    EXPECT_EQ(target.getFlowerCount(), 0);
}
