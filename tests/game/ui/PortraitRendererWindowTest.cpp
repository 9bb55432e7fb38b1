/*
 * Draws worker portraits into a shared texture in a real Ogre window and checks cells, pixels,
 * keys and what is left of the figures afterwards. A test calls portraits() first, then
 * requestWorkers(), which places workers and queues their portraits; refreshPortraits() does the
 * drawing, and the results are read from the texture, the renderer's entries and the layer's atlas
 * coordinates. Snapshots taken before and after a refresh show that the scene is given back as it
 * was. The window and Ogre's managers are shared by the tests, so TearDown takes out what SetUp
 * registered there.
 */
#include "game/ui/PortraitRenderer.h"

#include "game/entity/Character.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/AnimationBlender.h"
#include "game/present/Occlusion.h"
#include "game/work/Worker.h"
#include "gui/OgLayer.h"
#include "tests/game/entity/CharacterFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Game;

namespace
{

// Written into the test's directory by writeSceneWithoutCookCamera() and loaded by this same name
// through the default resource group, so both sides must use this constant.
const char* const kNoCookCameraScene = "portrait_nocook.scene";

/// A figure as a portrait may not leave it changed.
struct FigureState
{
    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    std::vector<std::string> animations; ///< "name enabled weight time"
    // Compared by name: a part left on another material shows, a change inside the same material
    // does not.
    std::vector<std::string> materials;  ///< every part of head, hair and body
    std::vector<int> queueGroups;        ///< head, hair, body
    // A set, so taking something off the body and hanging it back in another order counts as
    // unchanged, as long as name and queue group are the same.
    std::set<std::string> attached;      ///< what hangs on the body: "name group"
    std::size_t blocks = 0;
    bool hairAttached = false;
    // Exact comparison, floats included: a refresh has to put back the very values it found, not
    // recompute something close to them.
    bool operator==(const FigureState& other) const
    {
        return position == other.position && orientation == other.orientation && animations == other.animations &&
               materials == other.materials && queueGroups == other.queueGroups && attached == other.attached &&
               blocks == other.blocks && hairAttached == other.hairAttached;
    }
};

// Reads the figure without changing it. Head, hair and body are all dereferenced, so the figure
// needs all three, and the body needs animation states. Weights and times become text with six
// decimals, so smaller differences go unseen. The order in which animations were enabled is not
// recorded.
FigureState figureState(const Character& figure)
{
    FigureState state;
    state.position = figure.getSceneNode()->getPosition();
    state.orientation = figure.getSceneNode()->getOrientation();
    for (const auto& entry : figure.getBodyEntity()->getAllAnimationStates()->getAnimationStates())
    {
        const Ogre::AnimationState* a = entry.second;
        state.animations.push_back(entry.first + " " + std::to_string(a->getEnabled()) + " " +
                                   std::to_string(a->getWeight()) + " " + std::to_string(a->getTimePosition()));
    }
    // The parts of all three entities go into one flat list, so this order must stay fixed for two
    // snapshots to be comparable.
    for (Ogre::Entity* entity : {figure.getHeadEntity(), figure.getHairEntity(), figure.getBodyEntity()})
    {
        for (const Ogre::SubEntity* part : entity->getSubEntities())
            state.materials.push_back(part->getMaterialName());
        state.queueGroups.push_back(entity->getRenderQueueGroup());
    }
    for (const Ogre::MovableObject* attached : figure.getBodyEntity()->getAttachedObjects())
        state.attached.insert(attached->getName() + " " + std::to_string(attached->getRenderQueueGroup()));
    state.blocks = figure.getAnimationBlockCount();
    state.hairAttached = figure.getHairEntity()->isAttached();
    return state;
}

/** The window's engine with the generated people, the portraits on the
    scene (a sun over a lit ground, as on a farm) and one GUI layer that
    draws the portraits atlas; workers on real figures. */
class PortraitWindow : public WorkTest::WorkerScene
{
protected:
    // Runs once after the last test of the suite, while TearDown() runs after each one.
    static void TearDownTestSuite() { OrvalenTest::releaseSystemGroup(); }
    void SetUp() override
    {
        // Calls the TraitsFixture step directly and fills the inherited members below by hand.
        // WorkerScene::TearDown() still ends the test, so a member added to the base setup may
        // need its counterpart here.
        EntityTest::TraitsFixture::SetUp();
        // The window has to exist before any resource group is initialised, since Ogre needs a
        // render system with a window to load materials and textures.
        OrvalenTest::ogreWindow();
        OrvalenTest::useSystemGroup();
        OrvalenTest::useGeneratedModels();
        // Resource groups outlive a test, so the scripts are parsed only when this material is not
        // known yet; later tests in the same process skip the step.
        if (!Ogre::MaterialManager::getSingleton().resourceExists("character_mlaborer1_clothes2"))
            Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Ogre::RGN_DEFAULT);
        mScene = OrvalenTest::createTestScene();
        mScene->setAmbientLight(Ogre::ColourValue(0.4f, 0.4f, 0.4f));
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        mpManager.reset(new CharacterManager);
        mpRoutes.reset(new RouteManager);
        mpWorkManager.reset(new WorkManager(nullptr, mpRoutes.get(), nullptr, &bubbles));
        mpOcclusion.reset(new OcclusionManager);

        Ogre::Light* sun = mScene->createLight("light_sun");
        sun->setType(Ogre::Light::LT_DIRECTIONAL);
        mScene->getRootSceneNode()->createChildSceneNode()->attachObject(sun);
        // The direction is set on the node, so the light must be attached first; before that
        // getParentSceneNode() has nothing to return.
        sun->getParentSceneNode()->setDirection(Ogre::Vector3(-0.3f, -1.0f, -0.5f).normalisedCopy());
        // The mesh is registered under a fixed name in a manager that outlives the scene.
        // TearDown() removes it, or the next test's createPlane would fail on the duplicate name.
        Ogre::MeshManager::getSingleton().createPlane("portrait_test_ground", Ogre::RGN_DEFAULT,
                                                      Ogre::Plane(Ogre::Vector3::UNIT_Y, 0.0f), 40, 40, 1, 1, true, 1,
                                                      1, 1, Ogre::Vector3::UNIT_Z);
        mScene->getRootSceneNode()->createChildSceneNode()->attachObject(mScene->createEntity("portrait_test_ground"));

        mCamera = mScene->createCamera("FarmCamera");
        mCamera->setNearClipDistance(0.1f);
        mCamera->setFarClipDistance(200.0f);
        mCamera->setAutoAspectRatio(true);
        Ogre::SceneNode* eye = mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 4.0f, 9.0f));
        eye->attachObject(mCamera);
        eye->lookAt(Ogre::Vector3(0, 1.0f, 0), Ogre::Node::TS_WORLD);
        Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
        // The window is shared between tests, and Ogre refuses a second viewport with the same Z
        // order, so old ones go before the new one is added.
        window.removeAllViewports();
        window.addViewport(mCamera)->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.5f));

        mpLayer.reset(new VelGui::OgLayer(nullptr, OrvalenTest::dataDir() + "/"));
        // This is the only atlas given to the layer, which is why batch() can use index 0.
        mpLayer->setAtlases({PortraitRenderer::kTextureName});
    }
    void TearDown() override
    {
        // The order matters: the renderer was handed raw pointers to the layer and the scene, so
        // it goes before both. The viewport refers to the scene's camera and is removed before the
        // base class takes the scene down.
        mpPortraits.reset();
        mpLayer.reset();
        OrvalenTest::ogreWindow().removeAllViewports();
        if (!mExtraLocation.empty())
            Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(mExtraLocation, Ogre::RGN_DEFAULT);
        WorkerScene::TearDown();
        mpOcclusion.reset();
        Ogre::MeshManager::getSingleton().remove("portrait_test_ground", Ogre::RGN_DEFAULT);
    }

    /// The portraits on the fixture's scene with the portrait set of that file, its layer registered.
    PortraitRenderer& portraits(const std::string& sceneFile = PortraitRenderer::kSceneFile)
    {
        // Replaces any earlier renderer, so a reference returned by a previous call is dead after
        // this one.
        mpPortraits.reset(new PortraitRenderer(mScene));
        mpPortraits->loadScene(sceneFile);
        mpPortraits->addPortraitLayer(mpLayer.get());
        return *mpPortraits;
    }

    /// The bundled portrait set without its cooking camera, as a file the default group finds.
    void writeSceneWithoutCookCamera()
    {
        std::ifstream in(OrvalenTest::dataDir() + "/models/characters/" + PortraitRenderer::kSceneFile);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Cuts from the camera's opening tag through the first closing tag after it; the 7 is the
        // length of "</node>". This works while the camera node has no node nested inside it, as
        // the cut would otherwise stop at the inner one.
        const std::size_t from = text.find("<node name=\"camera_cook\">");
        const std::size_t to = text.find("</node>", from);
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(from, std::string::npos);
        text.erase(from, to + 7 - from);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the directory is added below. Ogre indexes a location when it is added, so a file
        // written later would not be found.
        std::ofstream(mDir + "/" + kNoCookCameraScene) << text;
        mExtraLocation = mDir;
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(mDir, "FileSystem", Ogre::RGN_DEFAULT);
    }

    /// Workers on figures in a row, each asked for in both poses.
    std::vector<Worker*> requestWorkers(int count, bool cookToo = true)
    {
        // Needs portraits() to have been called. Nothing is drawn here; the requests wait for
        // refreshPortraits(). Six workers stand in a row, one unit apart: number 7 gets 7 % 6 -
        // 2.5 = -1.5 and 7 / 6 * -1.5 = -1.5. Each call counts from 0 again, so a later call
        // places its workers where the first ones were put.
        std::vector<Worker*> workers;
        for (int i = 0; i < count; ++i)
        {
            Worker* worker = makeWorker(
                labourer(), Ogre::Vector2(static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) * -1.5f));
            mpPortraits->requestPortrait(worker, "");
            if (cookToo)
                mpPortraits->requestPortrait(worker, "cook");
            workers.push_back(worker);
        }
        return workers;
    }

    /// What the portrait texture holds now.
    Ogre::Image textureImage() const
    {
        // Reads the whole texture back into a copy. Take it once and look at many cells, but take
        // it again after another refresh.
        Ogre::Image image;
        mpPortraits->getTexture()->convertToImage(image);
        return image;
    }

    /// How many pixels of the cell are drawn (not transparent).
    static int drawnPixels(const Ogre::Image& image, const PortraitCell& cell)
    {
        // Cells are kept as fractions of the texture, so they are scaled back to pixels, with 0.5
        // added to round to the nearest. On a 1024 texture a width of 0.078125 gives 80.5, cut to
        // 80. Cells are square, so the width serves for both sides.
        const int size = static_cast<int>(image.getWidth());
        const int x0 = static_cast<int>(cell.x * size + 0.5f);
        const int y0 = static_cast<int>(cell.y * size + 0.5f);
        const int side = static_cast<int>(cell.width * size + 0.5f);
        int drawn = 0;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                drawn += image.getColourAt(x, y, 0).a > 0.0f ? 1 : 0;
        return drawn;
    }

    /// The pixels of the cell, in rows.
    static std::vector<Ogre::ColourValue> cellPixels(const Ogre::Image& image, const PortraitCell& cell)
    {
        // Uses the same rounding as drawnPixels(). The colours include alpha and are compared
        // exactly, so two cells match only if each pixel does.
        const int size = static_cast<int>(image.getWidth());
        const int x0 = static_cast<int>(cell.x * size + 0.5f);
        const int y0 = static_cast<int>(cell.y * size + 0.5f);
        const int side = static_cast<int>(cell.width * size + 0.5f);
        std::vector<Ogre::ColourValue> pixels;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                pixels.push_back(image.getColourAt(x, y, 0));
        return pixels;
    }

    const PortraitEntry& entry(const Worker* worker, const std::string& pose) const
    {
        // Throws if that portrait has not been drawn, which fails the test. The result refers to
        // the renderer's own entry, so tests that go on to clear, remove or redraw portraits copy
        // the cell first.
        return mpPortraits->getPortraits().at(mpPortraits->getPortraitKey(worker, pose));
    }

    VelGui::RenderableLayer& batch() const { return *mpLayer->getRenderableLayer(0); }

    // Members are destroyed from last to first, so even without TearDown() the renderer would go
    // before the layer it draws for.
    std::unique_ptr<OcclusionManager> mpOcclusion;
    std::unique_ptr<VelGui::OgLayer> mpLayer;
    std::unique_ptr<PortraitRenderer> mpPortraits;
    Ogre::Camera* mCamera = nullptr;
    // Empty unless a test added a resource location; TearDown() uses that to know whether there is
    // one to remove.
    std::string mExtraLocation;
};

} // namespace

// A cell is 80 pixels wide. 512 / 80 leaves 6 whole cells in a row, 36 in all, and 18 workers in
// two poses fill them exactly. One more portrait doubles the texture to 1024, where 12 cells fit
// in a row: 144 cells, 37 used and 107 free.
TEST_F(PortraitWindow, The37thPortraitGrowsTheTextureAndEveryPortraitIsDrawnAgainInANewCell)
{
    PortraitRenderer& drawer = portraits();
    EXPECT_EQ(drawer.getTextureSize(), 512);
    EXPECT_EQ(drawer.getFreeCells().size(), 36u);
    const std::vector<Worker*> workers = requestWorkers(18);
    drawer.refreshPortraits();
    EXPECT_EQ(drawer.getTextureSize(), 512);
    EXPECT_EQ(drawer.getPortraits().size(), 36u);
    EXPECT_TRUE(drawer.getFreeCells().empty());
    // Shows that filling the last cell does not log a growth yet, so the message found further
    // down must come from the 37th portrait.
    EXPECT_EQ(logText().find("newWorkerNum"), std::string::npos);

    // Without the cooking pose, so that exactly one portrait is added and the count goes to 37.
    Worker* late = requestWorkers(1, false).front();
    drawer.refreshPortraits();
    EXPECT_NE(logText().find("newWorkerNum: 37 availablePortrairs: 36"), std::string::npos);
    EXPECT_EQ(drawer.getTextureSize(), 1024);
    EXPECT_EQ(drawer.getTexture()->getWidth(), 1024u);
    ASSERT_EQ(drawer.getPortraits().size(), 37u);
    EXPECT_EQ(drawer.getFreeCells().size(), 12u * 12u - 37u);
    EXPECT_TRUE(drawer.hasPortrait(late));

    // Every portrait in a cell of its own on the grown grid, each on the layer there.
    const Ogre::Image image = textureImage();
    std::set<std::pair<float, float>> places;
    for (const auto& portrait : drawer.getPortraits())
    {
        SCOPED_TRACE(portrait.first);
        const PortraitCell& cell = portrait.second.cell;
        // The cell keeps its 80 pixels while the texture doubles, so its fraction halves from
        // 0.15625 to 0.078125. A fraction kept from the small texture would fail here.
        EXPECT_FLOAT_EQ(cell.width, 80.0f / 1024.0f);
        // Equal places collapse in the set, so its final size of 37 proves that no two portraits
        // share a cell.
        places.insert({cell.x, cell.y});
        Ogre::Vector2 uv0;
        Ogre::Vector2 uv1;
        // The layer holds its own coordinates; they have to follow the move to the new grid, or
        // the GUI would show the wrong part of the texture.
        batch().getAtlasUV(portrait.first, uv0, uv1);
        EXPECT_FLOAT_EQ(uv0.x, cell.x);
        EXPECT_FLOAT_EQ(uv1.y, cell.y + cell.height);
        EXPECT_GT(drawnPixels(image, cell), 200);
    }
    EXPECT_EQ(places.size(), 37u);
    // The cells past the drawn ones are blank.
    EXPECT_EQ(drawnPixels(image, drawer.getFreeCells().back()), 0);
    (void)workers;
}

TEST_F(PortraitWindow, ADrawnCellShowsTheFigureAndTheFarmLooksTheSameAfterwards)
{
    PortraitRenderer& drawer = portraits();
    const std::vector<Worker*> workers = requestWorkers(3);
    // Under way: the figures walk, one turned and tinted by its own face material.
    for (Worker* worker : workers)
        worker->getCharacter()->getAnimationBlender()->play("walk", true);
    workers[1]->getCharacter()->setDirection(Ogre::Vector2(1.0f, 0.3f));
    workers[2]->getCharacter()->ownHeadMaterial(0);
    // Moves the animation times away from zero, so a refresh that merely reset them to the start
    // would be noticed.
    for (int i = 0; i < 5; ++i)
        mpManager->update(0.04f);
    // One halfway from walking back to standing: two animations blended, the later enabled last.
    workers[0]->getCharacter()->getAnimationBlender()->blend("idle1", 1.0f, 0, true, AnimationMarks());
    mpManager->update(0.04f);

    std::vector<FigureState> before;
    for (Worker* worker : workers)
        before.push_back(figureState(*worker->getCharacter()));
    // There is no update between the two frames, so any difference must come from the refresh. The
    // frame also covers what the snapshots leave out, such as the lights and the order in which
    // the blended animations were enabled.
    const Ogre::Image frameBefore = OrvalenTest::renderWindowImage(OrvalenTest::ogreWindow());
    drawer.refreshPortraits();
    for (std::size_t i = 0; i < workers.size(); ++i)
        EXPECT_TRUE(figureState(*workers[i]->getCharacter()) == before[i]) << "worker " << i;
    const Ogre::Image frameAfter = OrvalenTest::renderWindowImage(OrvalenTest::ogreWindow());
    // Has to stop the test on a mismatch, as memcmp below would otherwise read past the end of the
    // shorter image.
    ASSERT_EQ(frameBefore.getSize(), frameAfter.getSize());
    EXPECT_EQ(0, std::memcmp(frameBefore.getData(), frameAfter.getData(), frameBefore.getSize()))
        << "the frame changed with the portraits";

    // The portraits are drawn where their cells say, from the top left; the rest stays blank.
    const Ogre::Image image = textureImage();
    const PortraitCell& first = entry(workers[0], "").cell;
    EXPECT_FLOAT_EQ(first.x, 0.0f);
    EXPECT_FLOAT_EQ(first.y, 0.0f);
    EXPECT_GT(drawnPixels(image, first), 500);
    // Fewer than all 6400 pixels: the background around the figure stays transparent.
    EXPECT_LT(drawnPixels(image, first), 80 * 80);
    EXPECT_EQ(drawnPixels(image, drawer.getFreeCells().back()), 0);
    // The cooking pose is seen by its own camera.
    EXPECT_NE(cellPixels(image, entry(workers[0], "cook").cell), cellPixels(image, first));
}

TEST_F(PortraitWindow, ACookWithoutTheCookingCameraIsDrawnAsInThePlainPoseHatAndAll)
{
    writeSceneWithoutCookCamera();
    PortraitRenderer& drawer = portraits(kNoCookCameraScene);
    Worker* worker = requestWorkers(1).front();
    // The worker must wear a hat for the comparison to mean anything; on a bare head the two cells
    // would match whether or not hats are hidden.
    ASSERT_NE(worker->getCharacter()->getHatSubEntity(), nullptr);
    const FigureState before = figureState(*worker->getCharacter());
    drawer.refreshPortraits();
    const Ogre::Image image = textureImage();
    EXPECT_GT(drawnPixels(image, entry(worker, "").cell), 500);
    // Same camera and same figure, so even the exact pixels must agree.
    EXPECT_EQ(cellPixels(image, entry(worker, "cook").cell), cellPixels(image, entry(worker, "").cell));
    EXPECT_TRUE(figureState(*worker->getCharacter()) == before);
}

TEST_F(PortraitWindow, ACookDrawnWithTheCookingCameraWearsNoHatAndGetsHisOwnBack)
{
    PortraitRenderer& drawer = portraits();
    Worker* worker = requestWorkers(1).front();
    // Left out of the see-through look by its owner: the portraits do not take it back in.
    worker->setEnabled(false);
    Character& figure = *worker->getCharacter();
    Ogre::Entity* hair = figure.getHairEntity();
    const FigureState before = figureState(figure);
    // Counted before the refresh, so that an entity made for drawing and left in the scene shows
    // up as a higher number.
    const std::size_t entities = mScene->getMovableObjects("Entity").size();
    drawer.refreshPortraits();
    EXPECT_TRUE(figureState(figure) == before);
    EXPECT_FALSE(worker->isEnabled());
    // Compares the pointer: the figure must have its own hair entity again, not an equal copy.
    EXPECT_EQ(figure.getHairEntity(), hair);
    EXPECT_TRUE(hair->isAttached());
    // The stand-in hair went again.
    EXPECT_EQ(mScene->getMovableObjects("Entity").size(), entities);
}

TEST_F(PortraitWindow, EachWorkerHasKeysOfHisOwnAndAskingAgainRedrawsInTheSameCell)
{
    PortraitRenderer& drawer = portraits();
    const std::vector<Worker*> workers = requestWorkers(2);
    // A key is the worker's number followed by the pose, so the plain pose has the bare number.
    EXPECT_EQ(drawer.getPortraitKey(workers[0], ""), "1");
    EXPECT_EQ(drawer.getPortraitKey(workers[0], "cook"), "1cook");
    EXPECT_EQ(drawer.getPortraitKey(workers[1], ""), "2");
    // Asked twice before the refresh: one request.
    drawer.requestPortrait(workers[0], "");
    // Two workers in two poses make four; the repeated request adds none.
    EXPECT_EQ(drawer.getPendingPortraits().size(), 4u);
    drawer.refreshPortraits();
    const PortraitCell cell = entry(workers[0], "").cell;
    const std::size_t free = drawer.getFreeCells().size();

    // Drawn already: drawn again where it is, no second element, no cell lost.
    drawer.requestPortrait(workers[0], "");
    drawer.refreshPortraits();
    EXPECT_EQ(drawer.getPortraits().size(), 4u);
    EXPECT_EQ(drawer.getFreeCells().size(), free);
    EXPECT_FLOAT_EQ(entry(workers[0], "").cell.x, cell.x);
    EXPECT_FLOAT_EQ(entry(workers[0], "").cell.y, cell.y);
    EXPECT_TRUE(batch().hasAtlasTexture("1"));

    // The keys last through a rebuild of every portrait.
    drawer.clearPortraits();
    EXPECT_FALSE(batch().hasAtlasTexture("1"));
    // Asked for in the reverse order on purpose: numbers handed out anew by order of request would
    // give this worker "1".
    drawer.requestPortrait(workers[1], "");
    drawer.requestPortrait(workers[0], "");
    drawer.refreshPortraits();
    EXPECT_EQ(drawer.getPortraitKey(workers[0], ""), "1");
    EXPECT_TRUE(drawer.hasPortrait(workers[0]));
    EXPECT_TRUE(batch().hasAtlasTexture("2"));
}

TEST_F(PortraitWindow, AWorkerWhoLeavesIsNeverDrawnAgainAndHisCellsAreUsedLast)
{
    PortraitRenderer& drawer = portraits();
    const std::vector<Worker*> workers = requestWorkers(2);
    drawer.refreshPortraits();
    const PortraitCell plain = entry(workers[0], "").cell;

    // Asked for again, then gone before the refresh: the refresh does not reach him.
    drawer.requestPortrait(workers[0], "cook");
    // Must come before removeWorker(): the renderer works with raw worker pointers, and a request
    // left pending would lead the next refresh to a worker who is gone.
    drawer.removePortrait(workers[0]);
    EXPECT_TRUE(drawer.getPendingPortraits().empty());
    EXPECT_FALSE(drawer.hasPortrait(workers[0]));
    EXPECT_FALSE(batch().hasAtlasTexture("1"));
    EXPECT_FALSE(batch().hasAtlasTexture("1cook"));
    removeWorker(workers[0]);
    drawer.refreshPortraits();
    EXPECT_EQ(drawer.getPortraits().size(), 2u);

    // 36 cells less the 2 still in use. The check also guarantees that a cell before the last
    // exists for the lines below.
    ASSERT_EQ(drawer.getFreeCells().size(), 34u);
    const PortraitCell& last = drawer.getFreeCells().back();
    const PortraitCell& beforeLast = *std::next(drawer.getFreeCells().rbegin());
    // Both of his cells go to the back of the free list; which of the two comes last is left open.
    EXPECT_TRUE((last.x == plain.x && last.y == plain.y) || (beforeLast.x == plain.x && beforeLast.y == plain.y));
    Worker* next = requestWorkers(1, false).front();
    drawer.refreshPortraits();
    EXPECT_FALSE(entry(next, "").cell.x == plain.x && entry(next, "").cell.y == plain.y);
    // Numbers are not given out again: 1 is free by now, yet the newcomer gets 3.
    EXPECT_EQ(drawer.getPortraitKey(next, ""), "3");
}

TEST_F(PortraitWindow, ARestoredDeviceDrawsEveryPortraitAgainAtTheSameSize)
{
    PortraitRenderer& drawer = portraits();
    const std::vector<Worker*> workers = requestWorkers(3);
    drawer.refreshPortraits();
    drawer.eventOccurred("DeviceLost", nullptr);
    EXPECT_TRUE(drawer.getPendingPortraits().empty());
    // The event alone redraws the portraits; no refreshPortraits() call follows.
    drawer.eventOccurred("DeviceRestored", nullptr);
    EXPECT_NE(logText().find("DeviceRestored"), std::string::npos);
    EXPECT_EQ(drawer.getTextureSize(), 512);
    ASSERT_EQ(drawer.getPortraits().size(), 6u);
    // Drawn again in the order of their keys, from the first cell.
    EXPECT_FLOAT_EQ(drawer.getPortraits().begin()->second.cell.x, 0.0f);
    // Entries are sorted as text, so "1" comes ahead of "1cook" and gets the first cell.
    EXPECT_EQ(drawer.getPortraits().begin()->first, "1");
    const Ogre::Image image = textureImage();
    for (const auto& portrait : drawer.getPortraits())
        EXPECT_GT(drawnPixels(image, portrait.second.cell), 500) << portrait.first;
    (void)workers;
}

TEST_F(PortraitWindow, WhenTheFarmGoesItsWorkersAreForgottenAndNoRedrawReachesThem)
{
    PortraitRenderer& drawer = portraits();
    const std::vector<Worker*> workers = requestWorkers(2);
    drawer.refreshPortraits();
    drawer.requestPortrait(workers[1], "");
    drawer.forgetWorkers();
    EXPECT_TRUE(drawer.getPortraits().empty());
    EXPECT_TRUE(drawer.getPendingPortraits().empty());
    // Unlike clearPortraits(), which keeps the keys, this drops them too, and an unknown worker
    // gets an empty key. The workers are still alive here; they are removed only after the
    // renderer has let go of them.
    EXPECT_EQ(drawer.getPortraitKey(workers[0], ""), "");
    EXPECT_FALSE(batch().hasAtlasTexture("1"));
    EXPECT_EQ(drawer.getFreeCells().size(), 36u);
    for (Worker* worker : workers)
        removeWorker(worker);

    // The next farm's workers, and a restored device, draw only them.
    Worker* next = requestWorkers(1).front();
    drawer.refreshPortraits();
    drawer.eventOccurred("DeviceRestored", nullptr);
    // One new worker in two poses; more entries would mean that the restored device brought back
    // the old farm.
    ASSERT_EQ(drawer.getPortraits().size(), 2u);
    EXPECT_TRUE(drawer.hasPortrait(next));
}

TEST_F(PortraitWindow, AFreedCellDrawnAgainShowsOnlyItsNewPortrait)
{
    PortraitRenderer& drawer = portraits();
    const std::vector<Worker*> workers = requestWorkers(18);
    drawer.refreshPortraits();
    // All 36 cells were taken, so these two are the only free ones and the next portrait has to
    // reuse one of them.
    drawer.removePortrait(workers[0]);
    // A hatless worker takes the hatted one's cells, the last ones free.
    std::unique_ptr<CharacterTraits> bare = labourer();
    bare->setHat("hat0");
    Worker* next = makeWorker(std::move(bare));
    drawer.requestPortrait(next, "");
    drawer.refreshPortraits();
    const PortraitCell cell = entry(next, "").cell;
    const std::vector<Ogre::ColourValue> reused = cellPixels(textureImage(), cell);

    // The same portrait on a cleared texture, in the same first cell.
    drawer.clearPortraits();
    drawer.requestPortrait(next, "");
    drawer.refreshPortraits();
    // The two pictures can be compared only if they lie in the same cell, so the test stops here
    // if they do not.
    ASSERT_FLOAT_EQ(entry(next, "").cell.x, cell.x);
    ASSERT_FLOAT_EQ(entry(next, "").cell.y, cell.y);
    EXPECT_TRUE(cellPixels(textureImage(), cell) == reused) << "the cell still shows the hat of the worker who left";
}
