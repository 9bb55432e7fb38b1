/*
 * Checks in a real engine window that every generated animal mesh can be highlighted and yields
 * highlight passes. Setup brings up the window, resources, a fresh scene and a host for each test;
 * the test then wraps each mesh in an entity and switches its highlight on and off. The system
 * resource group is released once, after the whole suite.
 */
#include "game/core/GameplayHub.h"
#include "tests/game/entity/ActiveEntityFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <memory>
#include <string>

namespace
{

/** The window's engine with the generated animals, their scripts read as
    the game reads them, and the highlight programs. */
class AnimalHighlightWindow : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { OrvalenTest::releaseSystemGroup(); }
    void SetUp() override
    {
        OrvalenTest::ogreWindow();
        OrvalenTest::useSystemGroup();
        OrvalenTest::useGeneratedModels();
        // The material serves as a sign that the scripts were already read, so the group is
        // initialised once. The check needs the window first, since the engine creates the
        // managers.
        if (!Ogre::MaterialManager::getSingleton().resourceExists("animal_cow_brown"))
            Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Ogre::RGN_DEFAULT);
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
    }
    void TearDown() override
    {
        // The host was built on the scene, so it goes before the scenes are cleared.
        mpHost.reset();
        OrvalenTest::clearScenes();
    }

    Game::GameplayHub mHub;
    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
};

TEST_F(AnimalHighlightWindow, EveryAnimalLightsUpWhenHovered)
{
    const Ogre::StringVectorPtr meshes =
        Ogre::ResourceGroupManager::getSingleton().findResourceNames(Ogre::RGN_DEFAULT, "animal_*.mesh");
    // Without this minimum, a pattern that matches nothing would skip the loop and pass.
    ASSERT_GE(meshes->size(), 8u) << "a body of every species";
    for (const std::string& mesh : *meshes)
    {
        SCOPED_TRACE(mesh);
        Ogre::Entity* body = mScene->createEntity(mesh);
        mScene->getRootSceneNode()->createChildSceneNode()->attachObject(body);
        EntityTest::TestEntity animal;
        animal.addEntity(body);
        animal.setHighlighted(true, false);
        EXPECT_TRUE(animal.isHighlighted()) << "every material of the body has a programmable main pass";
        EXPECT_FALSE(animal.getHighlightPasses().empty());
        animal.setHighlighted(false, false);
        animal.clearEntities();
    }
}

} // namespace
