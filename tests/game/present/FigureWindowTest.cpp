#include "game/present/AttachmentSet.h"
#include "game/present/Model.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const Ogre::ColourValue kSky(0.7f, 0.8f, 0.9f);

/** A generated worker drawn by the real renderer: the body shows the blue
    of its clothes through the cloth texture (a DDS file, whose reader is
    clean under the sanitizers), the head its skin. */
TEST(FigureWindow, AGeneratedWorkerIsDrawnInItsColours)
{
    Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
    OrvalenTest::useGeneratedModels();
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Ogre::RGN_DEFAULT);
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    scene->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
    Ogre::Light* light = scene->createLight();
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(light);
    light->getParentSceneNode()->setDirection(Ogre::Vector3(0, -1, -1).normalisedCopy(), Ogre::Node::TS_WORLD);

    Ogre::Camera* camera = scene->createCamera("FigureCamera");
    camera->setNearClipDistance(0.05f);
    Ogre::SceneNode* eye = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 1.0f, 2.5f));
    eye->attachObject(camera);
    eye->lookAt(Ogre::Vector3(0, 1.0f, 0), Ogre::Node::TS_WORLD);
    Ogre::Viewport* viewport = window.addViewport(camera);
    viewport->setBackgroundColour(kSky);
    camera->setAspectRatio(static_cast<float>(viewport->getActualWidth()) / viewport->getActualHeight());

    {
        std::unique_ptr<Game::Model> worker(Game::createModelFromFile(scene, "character_man1.model"));
        Ogre::Entity* body = worker->setAnimatedEntity("body", true);
        Game::AttachmentSet attachments(body);
        attachments.load("character_man1.attachments");
        Ogre::Entity* head = scene->createEntity("FigureHead", "character_mhead1.mesh");
        attachments.attach("head", head, true, Ogre::Quaternion::IDENTITY);

        // Both are skinned by their vertex program, not on the CPU.
        EXPECT_TRUE(body->isHardwareAnimationEnabled());
        EXPECT_TRUE(head->isHardwareAnimationEnabled());

        const Ogre::Image image = OrvalenTest::renderWindowImage(window);

        // The chest lies in the middle of the picture, the face above it.
        const Ogre::ColourValue chest = image.getColourAt(window.getWidth() / 2, window.getHeight() / 2, 0);
        EXPECT_GT(chest.b, chest.r + 0.15f) << chest;
        EXPECT_FALSE(chest == kSky);
        bool skin = false;
        for (size_t y = 0; y < window.getHeight() / 2 && !skin; ++y)
        {
            const Ogre::ColourValue pixel = image.getColourAt(window.getWidth() / 2, y, 0);
            skin = pixel.r > pixel.b + 0.15f;
        }
        EXPECT_TRUE(skin);
        attachments.detach(head);
        scene->destroyEntity(head);
    }
    window.removeAllViewports();
    OrvalenTest::clearScenes();
}

} // namespace
