#pragma once

#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

/** The headless engine with the generated people and tools in the default
    resource group, a folder for the test's own files and a fresh scene. */
class PresentScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        mFolder.reset(new OrvalenTest::ResourceFolder("present"));
        mScene = OrvalenTest::createTestScene();
    }
    void TearDown() override
    {
        OrvalenTest::clearScenes();
        mFolder.reset();
    }

    /// A generated adult body on its own node below the scene's root.
    Ogre::Entity* createBody(const std::string& name)
    {
        Ogre::Entity* entity = mScene->createEntity(name, "character_man1.mesh");
        mScene->getRootSceneNode()->createChildSceneNode()->attachObject(entity);
        return entity;
    }

    std::unique_ptr<OrvalenTest::ResourceFolder> mFolder;
    Ogre::SceneManager* mScene = nullptr;
};
