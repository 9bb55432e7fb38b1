#pragma once

#include "game/building/FarmServices.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/present/ScaleFader.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkFixture.h"
#include "tests/support/NullTexture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace WorkTest
{

/** The bundled design (activities, database, rule tables) once per suite;
    per test a headless scene with its presentation host and hub, the
    generated models, an empty terrain whose graph the test fills, and a
    farm with a work manager (no routes), a recording interface, a scale
    fader the test steps and the prop manager under test. */
class PropScene : public WorkDesign
{
protected:
    static void SetUpTestSuite()
    {
        WorkDesign::SetUpTestSuite();
        sData->loadContentDb(OrvalenTest::dataDir() + "/scripts/game/content.db");
    }

    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        useNullTextures();
        IconScene::readIconMaterials();
        scene = OrvalenTest::createTestScene();
        host.reset(new OrvalenTest::PresentTestHost(scene));
        terrain.reset(new Game::Terrain);
        fader.reset(new Game::ScaleFader(false));
        farm.reset(new Game::FarmServices);
        farm->setInterface(&picking);
        farm->setScaleFader(fader.get());
        farm->setWorkManager(new Game::WorkManager(nullptr, nullptr, &picking));
        farm->setPropManager(new Game::PropManager(farm.get()));
    }
    void TearDown() override
    {
        farm.reset();
        fader.reset();
        terrain.reset();
        host.reset();
        OrvalenTest::clearScenes();
    }

    Game::PropManager& props() { return *farm->getPropManager(); }
    Game::WorkManager& work() { return *farm->getWorkManager(); }

    /// A node at the scene's root at the point, turned by the degrees about the up axis.
    Ogre::SceneNode* nodeAt(const Ogre::Vector3& at, float degrees = 0.0f)
    {
        return scene->getRootSceneNode()->createChildSceneNode(
            at, Ogre::Quaternion(Ogre::Degree(degrees), Ogre::Vector3::UNIT_Y));
    }

    /// A path node of the terrain's graph at the ground point.
    Game::NavNode* pathNode(const Ogre::Vector2& at)
    {
        Game::NavNode* node = new Game::NavNode(at, Game::NNK_PATH);
        terrain->addNavNode(node);
        return node;
    }

    /// The controller of the prop as the class, or null.
    template <class Controller>
    static Controller* controllerOf(const Game::Prop* prop)
    {
        return prop ? dynamic_cast<Controller*>(prop->getController()) : nullptr;
    }

    /// The mesh of the object attached first to the node; "" when none.
    static std::string firstMesh(Ogre::SceneNode* node)
    {
        if (node->numAttachedObjects() == 0)
            return "";
        const auto* entity = dynamic_cast<const Ogre::Entity*>(node->getAttachedObject(0));
        return entity ? entity->getMesh()->getName() : "";
    }

    /// Steps the scale fader for that long.
    void scaleFor(float seconds, float dt = 0.04f)
    {
        for (float done = 0.0f; done < seconds; done += dt)
            fader->update(dt);
    }

    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    std::unique_ptr<Game::Terrain> terrain;
    std::unique_ptr<Game::ScaleFader> fader;
    PickRecorder picking;
    std::unique_ptr<Game::FarmServices> farm;
};

} // namespace WorkTest
