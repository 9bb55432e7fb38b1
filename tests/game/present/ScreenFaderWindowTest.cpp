#include "game/present/ScreenFader.h"

#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>

namespace
{

/// The colour of the window's centre pixel after rendering a frame.
Ogre::ColourValue renderCentre(Ogre::RenderWindow& window)
{
    const Ogre::Image image = OrvalenTest::renderWindowImage(window);
    return image.getColourAt(window.getWidth() / 2, window.getHeight() / 2, 0);
}

// The bundled overlay and material over a white scene: a fade-out turns the
// window black, a fade-in gives the scene back.
TEST(ScreenFaderWindow, BundledCoverTurnsTheWindowBlackAndBack)
{
    Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
    Ogre::OverlaySystem overlays;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Only an overlay system that runs when the group is read reads its overlays.
    ASSERT_FALSE(groups.resourceGroupExists("System")) << "an earlier suite left the system group read";
    // The system overlays use the debug font.
    groups.addResourceLocation(OrvalenTest::dataDir() + "/ui/fonts", "FileSystem", "Fonts");
    groups.initialiseResourceGroup("Fonts");
    OrvalenTest::useSystemGroup();

    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    scene->addRenderQueueListener(&overlays);
    Ogre::Viewport* viewport = window.addViewport(scene->createCamera("camera"));
    viewport->setBackgroundColour(Ogre::ColourValue::White);
    {
        Game::ScreenFader fader(false);
        EXPECT_GT(renderCentre(window).r, 0.9f);

        fader.fadeOut(0.5f);
        for (int i = 0; i < 4; ++i)
            fader.update(0.125f);
        EXPECT_FLOAT_EQ(fader.getAlpha(), 1.0f);
        const Ogre::ColourValue covered = renderCentre(window);
        EXPECT_LT(covered.r + covered.g + covered.b, 0.05f) << covered;

        fader.fadeIn(0.5f);
        fader.update(0.25f);
        const Ogre::ColourValue half = renderCentre(window);
        EXPECT_NEAR(half.g, 0.5f, 0.05f) << half;
        fader.update(0.25f);
        EXPECT_FLOAT_EQ(fader.getAlpha(), 0.0f);
        EXPECT_GT(renderCentre(window).r, 0.9f);
    }
    window.removeAllViewports();
    scene->removeRenderQueueListener(&overlays);
    OrvalenTest::clearScenes();
    OrvalenTest::releaseSystemGroup();
    groups.destroyResourceGroup("Fonts");
}

} // namespace
