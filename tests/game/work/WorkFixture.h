#pragma once

#include "game/core/GameplayHub.h"
#include "game/work/JobIcon.h"
#include "platform/ModelFile.h"
#include "tests/support/NullTexture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WorkTest
{

/** The headless engine with the generated icons in the default resource
    group and their material script read (the engine without a renderer
    does not read scripts by itself, and its textures are empty), a gameplay hub and a fresh scene. */
class IconScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        useNullTextures();
        readIconMaterials();
        mScene = OrvalenTest::createTestScene();
        mModel.load(Game::JobIcon::kModelFile);
    }
    void TearDown() override
    {
        mIcons.clear();
        OrvalenTest::clearScenes();
    }

public:
    /// The icons' material script, read once into the default group.
    static void readIconMaterials()
    {
        if (Ogre::MaterialManager::getSingleton().resourceExists("misc_jobicon_kind", Ogre::RGN_DEFAULT))
            return;
        std::ifstream file(OrvalenTest::dataDir() + "/models/misc/misc_icons.material", std::ios::binary);
        ASSERT_TRUE(file.good());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("misc_icons.material", (void*)text.data(), text.size()));
        Ogre::MaterialManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
    }

protected:
    /// A job icon on a new node below the scene's root, its model made as the work manager makes it.
    Game::JobIcon& makeIcon(const std::string& name)
    {
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(name);
        mIcons.emplace_back(new Game::JobIcon(node));
        mModel.createInstance(mScene, name, mIcons.back().get(), nullptr, Ogre::RGN_DEFAULT, node);
        return *mIcons.back();
    }

    void run(float seconds, float step = 0.05f)
    {
        for (float done = 0.0f; done < seconds; done += step)
            mHub.updateAnimables(step);
    }

    /// The frame the entity's material draws in texture unit 0 of its "icon" pass.
    static unsigned frameOf(Ogre::Entity* entity)
    {
        return entity->getSubEntity(0)
            ->getMaterial()
            ->getTechnique(0)
            ->getPass("icon")
            ->getTextureUnitState(0)
            ->getCurrentFrame();
    }

    /// How many objects below the node (its own and its children's) are visible, and how many there are.
    static std::pair<int, int> visibleObjects(Ogre::SceneNode* node)
    {
        std::pair<int, int> count(0, 0);
        for (Ogre::MovableObject* object : node->getAttachedObjects())
        {
            count.first += object->getVisible() ? 1 : 0;
            ++count.second;
        }
        for (Ogre::Node* child : node->getChildren())
        {
            const std::pair<int, int> below = visibleObjects(static_cast<Ogre::SceneNode*>(child));
            count.first += below.first;
            count.second += below.second;
        }
        return count;
    }
    /// Every object of the icon is drawn.
    static bool drawn(const Game::JobIcon& icon)
    {
        const std::pair<int, int> count = visibleObjects(icon.getRootNode());
        return count.second > 0 && count.first == count.second;
    }
    /// No object of the icon is drawn.
    static bool undrawn(const Game::JobIcon& icon) { return visibleObjects(icon.getRootNode()).first == 0; }

    Game::GameplayHub mHub;
    Ogre::SceneManager* mScene = nullptr;
    SceneFiles::ModelFile mModel;
    std::vector<std::unique_ptr<Game::JobIcon>> mIcons;
};

} // namespace WorkTest
