/*
 * Draws the debug overlays through a real Ogre window and reads back what their elements hold. The
 * fixture builds the overlay system and parses the Fonts and System groups on its first run, and
 * later tests in the same process reuse both. Scene, camera and viewport appear only when a test
 * renders its first frame, and TearDown takes them away again. The tests drive the debug objects
 * by hand, with a frame event or a pre-frame broadcast, and then look captions up by element name.
 */
#include "game/core/DebugOverlay.h"
#include "game/core/DebugStats.h"
#include "game/core/GameplayHub.h"
#include "game/core/ResourceBuilder.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreCamera.h>
#include <OgreRenderWindow.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>

#include <gtest/gtest.h>

namespace
{

/** The shipped data's overlays and fonts on a real window: the resource
    locations of the data folder, with the groups that hold them parsed
    once per test process. */
class DebugAidsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpWindow = &OrvalenTest::ogreWindow();
        static Ogre::OverlaySystem* sOverlays = nullptr;
        // A new fixture object is made for each test, so only a static survives between them. A
        // second OverlaySystem would create Ogre's overlay and font singletons twice.
        if (!sOverlays)
        {
            sOverlays = new Ogre::OverlaySystem(); // lives as long as the test process
            ResourceBuilder().loadResourceLocations(OrvalenTest::dataDir() + "/", "",
                                                    OrvalenTest::binDir() + "/Resources.cfg");
            Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("Fonts");
            Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup("System");
        }
        mpOverlaySystem = sOverlays;
    }

    void TearDown() override
    {
        // A test that drew nothing has no scene to take down. Viewports go first because they
        // refer to a camera the scene owns.
        if (mpScene)
        {
            mpWindow->removeAllViewports();
            OrvalenTest::clearScenes();
        }
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        // The overlay outlives the test. Left showing, it would let a later visibility check pass
        // without the code under test having shown it.
        overlays.getByName("Core/DebugOverlay")->hide();
    }

    /// Renders one frame of an empty scene with the overlays on top.
    void renderFrame()
    {
        // Later calls reuse the scene, since Ogre refuses a second viewport at the same Z-order on
        // one window.
        if (!mpScene)
        {
            mpScene = OrvalenTest::createTestScene();
            // The overlay system draws from the render queue events of a scene manager; without
            // this the frame would hold no overlays.
            mpScene->addRenderQueueListener(mpOverlaySystem);
            Ogre::Camera* camera = mpScene->createCamera("debugCamera");
            mpScene->getRootSceneNode()->attachObject(camera);
            mpWindow->addViewport(camera);
        }
        Ogre::Root::getSingleton().renderOneFrame();
    }

    Ogre::OverlayElement* element(const std::string& name)
    {
        return Ogre::OverlayManager::getSingleton().getOverlayElement(name);
    }

    /// Whether the element hangs in the overlay, so that showing the overlay shows it.
    bool inOverlay(const std::string& elementName, const std::string& overlayName)
    {
        Ogre::OverlayElement* top = element(elementName);
        while (top->getParent())
            top = top->getParent();
        Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(overlayName);
        // Overlay::getChild knows only containers added directly to the overlay, hence the climb
        // to the topmost parent. Comparing pointers also rules out another element of the same
        // name.
        return overlay && top->isContainer() &&
               overlay->getChild(top->getName()) == static_cast<Ogre::OverlayContainer*>(top);
    }

    Ogre::RenderWindow* mpWindow = nullptr;
    Ogre::OverlaySystem* mpOverlaySystem = nullptr;
    Ogre::SceneManager* mpScene = nullptr;
};

} // namespace

TEST_F(DebugAidsWindowTest, DebugFontHasEveryPrintableCharacter)
{
    Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName("DebugFont", "Fonts");
    ASSERT_TRUE(font);
    font->load();
    // Codes 32 to 126 are printable ASCII, from the space to the tilde; 127 is a control
    // character.
    for (Ogre::Font::CodePoint code = 32; code < 127; ++code)
    {
        const Ogre::Font::UVRect& uv = font->getGlyphTexCoords(code);
        EXPECT_GT(uv.width(), 0.0f) << code;
        EXPECT_GT(uv.height(), 0.0f) << code;
    }
}

TEST_F(DebugAidsWindowTest, StatisticsOverlayShowsTheWindowsFigures)
{
    Game::DebugStats stats(mpWindow);
    EXPECT_TRUE(Ogre::OverlayManager::getSingleton().getByName("Core/DebugOverlay")->isVisible());

    renderFrame();
    stats.frameStarted(Ogre::FrameEvent());
    // No frame is rendered between frameStarted and this read, so both sides format the same
    // figures.
    const std::vector<std::string> expected = Game::DebugStats::formatStatistics(mpWindow->getStatistics());
    for (size_t i = 0; i < Game::DebugStats::kElementCount; ++i)
    {
        EXPECT_EQ(element(Game::DebugStats::kElementNames[i])->getCaption(), expected[i]);
        EXPECT_EQ(element(Game::DebugStats::kElementNames[i])->getTypeName(), "TextArea");
        EXPECT_TRUE(inOverlay(Game::DebugStats::kElementNames[i], "Core/DebugOverlay"));
    }
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    EXPECT_EQ(expected[0].rfind("Average FPS: ", 0), 0u);

    renderFrame(); // the texts drawn with the debug font
}

TEST_F(DebugAidsWindowTest, DebugTextOverlayWritesItsLine)
{
    // The overlay object is handed no hub, yet this hub's broadcast must reach it, so the hub is
    // built first and, as a local, destroyed last.
    Game::GameplayHub hub;
    Game::DebugOverlay debug;
    debug.setDebugText("nodes: 12");
    hub.firePreFrame(0.04f);
    EXPECT_EQ(element("MyDebugText")->getCaption(), "nodes: 12");
    EXPECT_TRUE(Ogre::OverlayManager::getSingleton().getByName("Core/DebugText")->isVisible());
    EXPECT_TRUE(inOverlay("MyDebugText", "Core/DebugText"));
    renderFrame();
}
