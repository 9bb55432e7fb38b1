/*
 * Draws a job icon with Ogre into the test window and judges the picture by counting coloured
 * pixels. The model file supplies the parts, the icon picks the frame for its work type, and the
 * hub's animation is stepped by hand before a frame is rendered and read back. Each of the two
 * work types is checked both ways: its own colour must fill more than 100 pixels and the other's
 * must be absent.
 */
#include "game/core/GameplayHub.h"
#include "game/design/GameEnums.h"
#include "game/work/JobIcon.h"
#include "platform/ModelFile.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

const Ogre::ColourValue kSky(0.2f, 0.2f, 0.2f);

/** The bundled job icon drawn by the real renderer, which reads its
    material script and the DDS frames: the kind picture shows the frame
    of its work type. */
TEST(JobIconWindow, TheKindPictureShowsTheFrameOfItsWork)
{
    Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
    OrvalenTest::useGeneratedModels();
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Ogre::RGN_DEFAULT);
    Game::GameplayHub hub;
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    Ogre::Camera* camera = scene->createCamera("IconCamera");
    camera->setNearClipDistance(0.05f);
    Ogre::SceneNode* eye = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 1.0f, 3.0f));
    eye->attachObject(camera);
    eye->lookAt(Ogre::Vector3(0, 1.0f, 0), Ogre::Node::TS_WORLD);
    Ogre::Viewport* viewport = window.addViewport(camera);
    viewport->setBackgroundColour(kSky);
    // The cast keeps the fraction: with whole numbers an 800 by 600 viewport would give an aspect
    // ratio of 1.
    camera->setAspectRatio(static_cast<float>(viewport->getActualWidth()) / viewport->getActualHeight());

    {
        // This block ends the icon and the model before clearScenes() runs, so the icon does not
        // outlive the node it was built on.
        SceneFiles::ModelFile model;
        model.load(Game::JobIcon::kModelFile);
        Ogre::SceneNode* root = scene->getRootSceneNode()->createChildSceneNode("JobIcon_1");
        Game::JobIcon icon(root);
        model.createInstance(scene, "JobIcon_1", &icon, nullptr, Ogre::RGN_DEFAULT, root);
        icon.setWorkerCount(0, 2);

        // Pixels of the kind picture's band (the middle of the picture) that pass the test.
        auto countPixels = [&window](const std::function<bool(const Ogre::ColourValue&)>& test) {
            const Ogre::Image image = OrvalenTest::renderWindowImage(window);
            int count = 0;
            // Multiplying before dividing keeps the share in whole numbers: a height of 600 gives
            // rows 210 to 389.
            for (size_t y = window.getHeight() * 35 / 100; y < window.getHeight() * 65 / 100; ++y)
            {
                for (size_t x = 0; x < window.getWidth(); ++x)
                    count += test(image.getColourAt(x, y, 0)) ? 1 : 0;
            }
            return count;
        };
        // The grey background passes neither test, and no pixel passes both, since red cannot be
        // above 0.8 and below 0.4.
        auto pink = [](const Ogre::ColourValue& c) { return c.r > 0.8f && c.g < 0.6f && c.b > 0.5f; };
        auto blue = [](const Ogre::ColourValue& c) { return c.b > 0.55f && c.r < 0.4f; };

        icon.setWorkType(Game::W_CARE_BABY);
        icon.show();
        // Twenty steps of 0.05 advance the animation by one second before the picture is judged.
        for (int i = 0; i < 20; ++i)
            hub.updateAnimables(0.05f);
        ASSERT_TRUE(icon.isShown());
        EXPECT_GT(countPixels(pink), 100);
        EXPECT_EQ(0, countPixels(blue));

        icon.hide(false);
        icon.setWorkType(Game::W_REST);
        icon.show();
        for (int i = 0; i < 40; ++i)
            hub.updateAnimables(0.05f);
        ASSERT_TRUE(icon.isShown());
        EXPECT_GT(countPixels(blue), 100);
        EXPECT_EQ(0, countPixels(pink));
    }
    window.removeAllViewports();
    OrvalenTest::clearScenes();
}

} // namespace
