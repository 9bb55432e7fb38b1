#pragma once

#include "game/design/GameEnums.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "qor/QorLog.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"
#include "tests/support/TestMaterials.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace EntityTest
{

/** The design data of the traits, the headless engine with the generated
    people, a presentation host and a character manager. The engine without
    a renderer reads no material scripts, so the figures' materials are made
    by name from the generated script, each with its first pass named
    "main". */
class CharacterScene : public TraitsFixture
{
protected:
    void SetUp() override
    {
        TraitsFixture::SetUp();
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        createFigureMaterials();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        mpManager.reset(new Game::CharacterManager);
    }
    void TearDown() override
    {
        mpManager.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
        TraitsFixture::TearDown();
    }

    static void createFigureMaterials()
    {
        OrvalenTest::makeMaterialsOf("models/characters/characters.material", "main");
    }

    /// A grown-up man: "mlaborer1" in "clothes2", head 1, hair 2 in colour 3 under hat 3.
    static std::unique_ptr<Game::CharacterTraits> labourer()
    {
        std::unique_ptr<Game::CharacterTraits> traits(new Game::CharacterTraits);
        traits->setMale(true);
        traits->setAgeGroup(Game::A_ADULT);
        traits->setBody("mlaborer1");
        traits->setHead("mhead1");
        traits->setHair("hair2");
        traits->setHairColour("color3");
        traits->setHat("hat3");
        traits->setClothes("clothes2");
        return traits;
    }

    static std::unique_ptr<Game::CharacterTraits> girl()
    {
        std::unique_ptr<Game::CharacterTraits> traits(new Game::CharacterTraits);
        traits->setMale(false);
        traits->setAgeGroup(Game::A_CHILD);
        traits->setBody("girl2");
        traits->setHead("girlhead1");
        traits->setHair("hair4");
        traits->setHairColour("color1");
        traits->setHat("hat2"); // a child wears none, whatever the traits say
        return traits;
    }

    std::string logText() const
    {
        QOR::Log::single().flush();
        std::ifstream file(mLogPath);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::unique_ptr<Game::CharacterManager> mpManager;
};

} // namespace EntityTest
