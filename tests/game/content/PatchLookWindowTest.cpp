// A patch slot's plants on the real renderer. A plant's looks are made only
// when it first shows them, so the picture must not tell how a plant came
// to its stage: one that grew from a drawn seedling draws what one that
// shows its grown look at once draws, and a slot laid out anew in spring
// what a new slot draws. A plant's leaves wear the crop's material and
// still draw green. The weeds keep only their looks, places and turns, so
// a batch made of them again draws them where they stood, and without
// batches they draw as entities of their own would.

#include "game/content/PatchSlot.h"
#include "game/content/TileContentFactory.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameEnums.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/Model.h"
#include "qor/QorRandom.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

const Ogre::ColourValue kPatchSky(0.0f, 0.0f, 0.3f);

/// A vegetable of the game's design, as a slot is set up with it.
struct Vegetable
{
    const char* name;
    bool big;
    bool leaves;
    int variations;
};

/** The real renderer with the tile contents' meshes and materials in the
    default group, a factory, grey ambient light and a sun, and a camera
    looking down at the quarter of the tile where slot 0 lays its plants. */
class PatchLookWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpWindow = &OrvalenTest::ogreWindow();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        const std::string folder = OrvalenTest::dataDir() + "/models/tilecontent";
        if (!groups.resourceLocationExists(folder, Ogre::RGN_DEFAULT))
        {
            groups.addResourceLocation(folder, "FileSystem", Ogre::RGN_DEFAULT);
            groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
        }
        mpScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mpScene));
        mpFactory.reset(new Game::TileContentFactory(mpScene));
        mpScene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
        Ogre::Light* sun = mpScene->createLight("PatchSun");
        sun->setType(Ogre::Light::LT_DIRECTIONAL);
        Ogre::SceneNode* sunNode = mpScene->getRootSceneNode()->createChildSceneNode();
        sunNode->attachObject(sun);
        sunNode->setDirection(Ogre::Vector3(-0.3f, -1.0f, -0.5f), Ogre::Node::TS_WORLD);
        Ogre::Camera* camera = mpScene->createCamera("PatchCamera");
        camera->setNearClipDistance(0.1f);
        Ogre::SceneNode* cameraNode = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 6, 6));
        cameraNode->attachObject(camera);
        cameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        Ogre::Viewport* viewport = mpWindow->addViewport(camera);
        viewport->setBackgroundColour(kPatchSky);
        camera->setAspectRatio(float(viewport->getActualWidth()) / float(viewport->getActualHeight()));
    }

    void TearDown() override
    {
        mpFactory.reset();
        mpHost.reset();
        mpWindow->removeAllViewports();
        OrvalenTest::clearScenes();
    }

    /// A slot 0 on a node of its own at the scene's centre, which it takes with it.
    std::unique_ptr<Game::PatchSlot> makeSlot() const
    {
        std::unique_ptr<Game::PatchSlot> slot(new Game::PatchSlot);
        slot->setNode(mpScene->getRootSceneNode()->createChildSceneNode());
        slot->setIndex(0);
        return slot;
    }

    /// Lays the vegetable out in the slot, its looks drawn from the seed.
    static void setUp(Game::PatchSlot& slot, const Vegetable& vegetable, std::uint32_t seed)
    {
        Game::ContentTypeInfo item;
        item.name = vegetable.name;
        item.product = Game::C_VEGETABLE;
        QOR::seedRandom(seed);
        slot.setup(&item, vegetable.big, vegetable.leaves, vegetable.variations);
    }

    /// Draws a frame and gives what the window shows.
    Ogre::Image draw() { return OrvalenTest::renderWindowImage(*mpWindow); }

    /// The pixels where the two pictures differ.
    static int differences(const Ogre::Image& a, const Ogre::Image& b)
    {
        int count = 0;
        for (std::size_t y = 0; y < a.getHeight(); ++y)
            for (std::size_t x = 0; x < a.getWidth(); ++x)
                count += a.getColourAt(x, y, 0) != b.getColourAt(x, y, 0) ? 1 : 0;
        return count;
    }

    /// The pixels where the picture shows something other than the sky.
    static int drawnPixels(const Ogre::Image& image)
    {
        Ogre::Image sky(image.getFormat(), image.getWidth(), image.getHeight());
        const Ogre::ColourValue skyColour = image.getColourAt(0, 0, 0);
        for (std::size_t y = 0; y < image.getHeight(); ++y)
            for (std::size_t x = 0; x < image.getWidth(); ++x)
                sky.setColourAt(skyColour, x, y, 0);
        return differences(image, sky);
    }

    /// The next draw after a path: the same for two paths that drew the same.
    static int nextDraw() { return QOR::randInt(0, 1 << 30); }

    Ogre::RenderWindow* mpWindow = nullptr;
    Ogre::SceneManager* mpScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::unique_ptr<Game::TileContentFactory> mpFactory;
};

/// A frame drawn of the slot and the draw that followed its path.
struct Shot
{
    Ogre::Image picture;
    int nextDraw = 0;
};

TEST_F(PatchLookWindow, AGrownPlantDrawsTheSameWhetherItGrewFromItsSeedlingOrWasGrownAtOnce)
{
    ASSERT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("vegetable_pumpkin", Ogre::RGN_DEFAULT));
    struct Case
    {
        Vegetable vegetable;
        std::vector<int> classes; ///< dealt to the sown plants; 1 is the poor look
    };
    const Case cases[] = {
        {{"pumpkin", true, true, 3}, {1, 2, 3, 2}},
        {{"cabbage", true, false, 2}, {2, 1, 0, 1}},
        {{"onion", false, true, 0}, {1, 2, 2, 0, 1, 3}},
    };
    const std::uint32_t kSeed = 4711;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vegetable.name);
        // Sown and drawn as seedlings, then grown at the summer start.
        Shot grew;
        Ogre::Image seedlings;
        {
            std::unique_ptr<Game::PatchSlot> slot = makeSlot();
            setUp(*slot, c.vegetable, kSeed);
            for (int p = 0; p < slot->getPlantCount(); ++p)
                slot->showSeed(p, true);
            seedlings = draw();
            std::vector<int> classes = c.classes;
            slot->takeClasses(classes);
            grew.picture = draw();
            grew.nextDraw = nextDraw();
            for (int p = 0; p < slot->getPlantCount(); ++p)
            {
                if (!slot->isGrown(p))
                    continue;
                const Ogre::Entity* shown = slot->getShownVegetable(p)->getEntities().front();
                EXPECT_EQ(shown->getSubEntity(0)->getMaterialName(), std::string("vegetable_") + c.vegetable.name);
            }
        }
        // Planted without a seedling ever made, and grown.
        Shot atOnce;
        {
            std::unique_ptr<Game::PatchSlot> slot = makeSlot();
            setUp(*slot, c.vegetable, kSeed);
            for (int p = 0; p < slot->getPlantCount(); ++p)
                slot->markPlanted(p);
            std::vector<int> classes = c.classes;
            slot->takeClasses(classes);
            atOnce.picture = draw();
            atOnce.nextDraw = nextDraw();
        }
        const Ogre::Image empty = draw();
        EXPECT_EQ(drawnPixels(empty), 0);
        EXPECT_GT(drawnPixels(seedlings), 50);
        EXPECT_GT(drawnPixels(grew.picture), 50);
        EXPECT_GT(differences(seedlings, grew.picture), 50) << "the plants grew";
        EXPECT_EQ(differences(grew.picture, atOnce.picture), 0);
        EXPECT_EQ(grew.nextDraw, atOnce.nextDraw) << "making a look draws nothing";
    }
}

TEST_F(PatchLookWindow, AGrownPlantsLeavesStayGreenUnderTheCropsMaterial)
{
    // The slot puts the crop's material on the leaves as well: they must still draw green, the
    // vegetables in the crop's colour.
    const struct
    {
        Vegetable vegetable;
        bool orange; ///< the crop draws orange, else pale
    } cases[] = {
        {{"carrot", false, true, 3}, true},
        {{"pumpkin", true, true, 3}, true},
        {{"potato", false, true, 2}, false},
    };
    const auto green = [](const Ogre::ColourValue& c) { return c.g > c.r * 1.3f && c.g > c.b * 1.3f; };
    const auto orange = [](const Ogre::ColourValue& c) { return c.r > c.g * 1.3f && c.g > c.b * 1.5f; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vegetable.name);
        std::unique_ptr<Game::PatchSlot> slot = makeSlot();
        setUp(*slot, c.vegetable, 99);
        for (int p = 0; p < slot->getPlantCount(); ++p)
            slot->markPlanted(p);
        std::vector<int> classes(slot->getPlantCount(), 2);
        slot->takeClasses(classes);
        const Ogre::Image picture = draw();
        int greenPixels = 0;
        int orangePixels = 0;
        for (std::size_t y = 0; y < picture.getHeight(); ++y)
            for (std::size_t x = 0; x < picture.getWidth(); ++x)
            {
                const Ogre::ColourValue colour = picture.getColourAt(x, y, 0);
                greenPixels += green(colour) ? 1 : 0;
                orangePixels += orange(colour) ? 1 : 0;
            }
        EXPECT_GT(greenPixels, 20) << "the leaves";
        if (c.orange)
        {
            EXPECT_GT(orangePixels, 20) << "the crop";
        }
    }
}

TEST_F(PatchLookWindow, ASlotLaidOutAgainInSpringDrawsWhatANewSlotDraws)
{
    const Vegetable pumpkin{"pumpkin", true, true, 3};
    const Vegetable onion{"onion", false, true, 0};
    const std::uint32_t kSeed = 815;
    // A summer of grown, poor and picked pumpkins, then the onions of the next spring.
    Shot again;
    {
        std::unique_ptr<Game::PatchSlot> slot = makeSlot();
        setUp(*slot, pumpkin, 3);
        for (int p = 0; p < slot->getPlantCount(); ++p)
            slot->showSeed(p, true);
        std::vector<int> classes = {1, 3, 2, 2};
        slot->takeClasses(classes);
        for (int p = 0; p < slot->getPlantCount(); ++p)
            slot->preparePick(p, true);
        slot->pickVegetable(0);
        slot->markPicked(0);
        EXPECT_GT(drawnPixels(draw()), 50);
        slot->reset();
        setUp(*slot, onion, kSeed);
        for (int p = 0; p < slot->getPlantCount(); p += 2)
            slot->showSeed(p, true);
        again.picture = draw();
        again.nextDraw = nextDraw();
    }
    Shot fresh;
    {
        std::unique_ptr<Game::PatchSlot> slot = makeSlot();
        setUp(*slot, onion, kSeed);
        for (int p = 0; p < slot->getPlantCount(); p += 2)
            slot->showSeed(p, true);
        fresh.picture = draw();
        fresh.nextDraw = nextDraw();
    }
    EXPECT_GT(drawnPixels(fresh.picture), 20);
    EXPECT_EQ(differences(again.picture, fresh.picture), 0);
    EXPECT_EQ(again.nextDraw, fresh.nextDraw);
}

/// Batches the slot's shown weeds anew, the way its patch does, with entities of their looks that go after the build.
void batchWeeds(const Game::PatchSlot& slot, Game::StaticGeometryBuilder& batch)
{
    batch.clear();
    std::map<int, Ogre::Entity*> lookEntities;
    slot.addWeedsTo(batch, lookEntities);
    if (batch.build(false))
        batch.detachModels();
    for (auto& look : lookEntities)
        look.second->_getManager()->destroyEntity(look.second);
}

TEST_F(PatchLookWindow, WeedsBatchedAgainDrawWhereTheyStoodAndAsTheyDrawStandingAlone)
{
    const std::uint32_t kLooksSeed = 77;
    const std::uint32_t kUpSeed = 1234;
    const auto entities = [this] { return mpScene->getMovableObjects(Ogre::EntityFactory::FACTORY_TYPE_NAME).size(); };
    Ogre::Image upAgain;
    {
        std::unique_ptr<Game::PatchSlot> slot = makeSlot();
        QOR::seedRandom(kLooksSeed);
        slot->restoreLook();
        Game::StaticGeometryBuilder batch;
        const Ogre::Image bare = draw();
        slot->setWeedLevel(0.6f);
        batchWeeds(*slot, batch);
        const Ogre::Image three = draw();

        // A level up is drawn from its seed; pulled and grown again from the same seed it stands where it stood.
        QOR::seedRandom(kUpSeed);
        slot->setWeedLevel(1.0f);
        batchWeeds(*slot, batch);
        const Ogre::Image up = draw();
        ASSERT_EQ(batch.getBuiltCount(), 25u);
        slot->setWeedLevel(0.6f);
        batchWeeds(*slot, batch);
        const Ogre::Image down = draw();
        QOR::seedRandom(kUpSeed);
        slot->setWeedLevel(1.0f);
        batchWeeds(*slot, batch);
        upAgain = draw();

        EXPECT_EQ(drawnPixels(bare), 0);
        EXPECT_GT(drawnPixels(three), 50);
        EXPECT_GT(differences(three, up), 20) << "ten more weeds";
        EXPECT_EQ(differences(three, down), 0);
        EXPECT_EQ(differences(up, upAgain), 0);
        EXPECT_EQ(entities(), 0u) << "the batch keeps no weed's entity";
    }

    // Without batches the shown weeds stand in one set on the slot's node, with no entity or node of their own,
    // and draw exactly what an entity of their look on a node of their own at their place draws. Against the
    // batch: its vertices are turned and moved ahead of the draw, which may round a pixel's edge differently.
    mpHost->instancingDisabled = true;
    std::unique_ptr<Game::PatchSlot> slot = makeSlot();
    QOR::seedRandom(kLooksSeed);
    slot->restoreLook();
    slot->setWeedLevel(0.6f);
    QOR::seedRandom(kUpSeed);
    slot->setWeedLevel(1.0f);
    EXPECT_EQ(entities(), 0u);
    EXPECT_EQ(slot->getNode()->numChildren(), 0u);
    const Ogre::Image set = draw();
    EXPECT_LE(differences(set, upAgain), drawnPixels(upAgain) / 100);

    slot->getNode()->setVisible(false);
    Ogre::SceneNode* alone = mpScene->getRootSceneNode()->createChildSceneNode();
    alone->setPosition(slot->getNode()->getPosition());
    alone->setOrientation(slot->getNode()->getOrientation());
    for (const Game::PatchSlot::Weed& weed : slot->getWeeds())
    {
        ASSERT_TRUE(weed.shown);
        Ogre::SceneNode* node = alone->createChildSceneNode();
        node->setPosition(weed.position);
        node->setOrientation(weed.orientation);
        node->attachObject(mpFactory->createWeedEntity("patch", weed.look));
    }
    EXPECT_EQ(differences(draw(), set), 0);
    mpScene->destroyAllEntities();
    alone->removeAndDestroyAllChildren();
    mpScene->destroySceneNode(alone);

    slot->getNode()->setVisible(true);
    slot->setWeedLevel(0.0f);
    EXPECT_EQ(drawnPixels(draw()), 0) << "pulled weeds are not drawn";
}

} // namespace
