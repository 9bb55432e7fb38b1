#pragma once

// The animals of the homes on the farm of the content suites: the homes'
// yards, their keeper and the maker of their animals.

#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/HomeYardKeeper.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/AnimalMaterials.h"
#include "tests/game/animal/TemplateMaker.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/support/OgreTestEnv.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace Game
{
class PickableRegistry;
}

namespace AnimalTest
{

/** The bundled farm of the content suites with the animals of its homes: a
    yard manager with the homes' keeper over it, the animals made by the
    game's own animal factory, which hires through the scene's work manager.
    The suite's TearDown resets the contents manager first (its homes let go
    of their yards), then releases the animals, then lets the scene go. */
class HomeAnimalsScene : public ContentTest::ContentWorkScene
{
protected:
    /** The bundled farm as the home suites open it on the scene: the
        design's activities and content types, the job icons, the farm with
        its content assets and the generated models of the folders, the
        contents started over the scenario, the animals' materials, and then
        the random numbers seeded. */
    void openHomesFarm(std::initializer_list<const char*> modelFolders, Game::ContentScenario& scenario,
                       Game::GameplayListener& events, std::uint32_t seed)
    {
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        mData.loadContentDb(OrvalenTest::dataDir() + "/scripts/game/content.db");
        enableJobIcons();
        openBundledFarm();
        ContentTest::makeContentAssets();
        useModelFolders(modelFolders);
        startContents(scenario, events);
        readAnimalMaterials();
        QOR::seedRandom(seed);
    }

    /// The yard manager and the keeper, the homes' animals made by the game's animal factory.
    void keepFactoryAnimals(Game::PickableRegistry& picks)
    {
        factory.reset(new Game::AnimalFactory(mScene, OrvalenTest::dataDir() + "/" + Game::kAnimalTemplateFolder));
        factory->setWorkManager(mpWorkManager.get());
        keepAnimalsOf(*factory, picks);
    }
    /// The yard manager and the keeper over the maker (the suite's), whose animals the homes keep.
    void keepAnimalsOf(Game::YardAnimalMaker& animalMaker, Game::PickableRegistry& picks)
    {
        yardManager.reset(new Game::AnimalYardManager);
        keeper.reset(new Game::HomeYardKeeper(*yardManager, animalMaker, picks));
    }
    /// The keeper, the yards with their animals and their makers, once the contents manager is gone.
    void releaseAnimals()
    {
        keeper.reset();
        yardManager.reset();
        maker.reset();
        factory.reset();
    }

    std::unique_ptr<Game::AnimalYardManager> yardManager; ///< the homes' yards with their animals
    std::unique_ptr<Game::AnimalFactory> factory;         ///< the maker of keepFactoryAnimals, or null
    std::unique_ptr<TemplateMaker> maker;                 ///< the maker of a TemplateAnimalsScene, or null
    std::unique_ptr<Game::HomeYardKeeper> keeper;         ///< sets the homes' yards up and ends them
};

/** The same farm with the homes' animals made by a template maker over the
    bundled templates, read once per suite (before the tests seed their
    random numbers): no traits, no brains, nobody hired. */
class TemplateAnimalsScene : public HomeAnimalsScene
{
protected:
    static void SetUpTestSuite() { sTemplates = readBundledTemplates(); }
    static void TearDownTestSuite() { sTemplates.reset(); }

    /// The yard manager and the keeper, the homes' animals made by the template maker.
    void keepTemplateAnimals(Game::PickableRegistry& picks)
    {
        maker.reset(new TemplateMaker(*sTemplates, mScene));
        keepAnimalsOf(*maker, picks);
    }

    static inline std::unique_ptr<Game::AnimalTemplateMap> sTemplates; ///< the suite's, read in SetUpTestSuite
};

} // namespace AnimalTest
