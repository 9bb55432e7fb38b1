#pragma once

// The bundled farm with workers and a tile-content manager over it, as the content suites share it.

#include "game/content/ContentScenario.h"
#include "game/content/TileContentManager.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/terrain/FieldSet.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreResourceGroupManager.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ContentTest
{

/** The scene of the farm suites: the bundled farm with every road walkable, a work manager that
    hires on the scene's figures, and a tile-content manager that the suite starts over its own
    scenario. The suite's TearDown resets the manager before it lets the scene go. */
class ContentWorkScene : public WorkTest::WorkerScene
{
protected:
    /// The bundled farm, wild: every road between the tiles is walkable, and workers walk as figures.
    void openBundledFarm()
    {
        loadBundledFarm();
        for (Game::FieldSet* set : mpTerrain->getFieldSets())
            mpTerrain->setRoadsLook(set, false);
        mpWorkManager->setCharacterManager(mpManager.get());
    }

    /// The tile-content manager over the scenario, its events heard, and a plan icon on every tile.
    void startContents(Game::ContentScenario& scenario, Game::GameplayListener& events)
    {
        Game::GameplayHub::single().addGameplayListener(&events);
        manager.reset(new Game::TileContentManager(*mpWorkManager, scenario, mScene));
        std::vector<Game::Tile*> tiles;
        mpTerrain->collectTiles(tiles);
        for (Game::Tile* tile : tiles)
            tile->createPlanIcon();
    }

    /// A labourer of middling strength, named "Hand" and his number, standing on the ground at the point.
    Game::Worker* hire(const Ogre::Vector2& at = BundledFarmScene::kWestEntrance)
    {
        mTraits.push_back(labourer());
        mTraits.back()->setName("Hand" + std::to_string(mTraits.size()));
        mTraits.back()->setRole(Game::CR_LABOURER);
        mTraits.back()->setBaseAttributes(4, 4, 4);
        mTraits.back()->updateAttributes();
        Game::Worker* worker = mpWorkManager->createWorker(mTraits.back().get());
        worker->getCharacter()->setPosition(Ogre::Vector3(at.x, groundHeight(at), at.y));
        return worker;
    }

    /// One frame as the farm runs it: the fixed step of work and contents, then the figures and workers.
    void tick()
    {
        mpWorkManager->step();
        manager->step();
        mpManager->update(kFrame);
        Game::GameplayHub::single().updateAnimables(kFrame);
        mpWorkManager->update(kFrame);
    }
    bool tickUntil(const std::function<bool()>& condition, float seconds)
    {
        return tickFramesUntil(condition, seconds, [this] { tick(); });
    }

    /// The generated model folders (under the data folder) in the default group, each once per process.
    static void useModelFolders(std::initializer_list<const char*> folders)
    {
        static std::set<std::string> sAdded;
        for (const char* folder : folders)
            if (sAdded.insert(folder).second)
                Ogre::ResourceGroupManager::getSingleton().addResourceLocation(OrvalenTest::dataDir() + "/" + folder,
                                                                               "FileSystem", Ogre::RGN_DEFAULT);
    }

    /** Writes every effect the game's effects file names, without particles or sound (made and
        started, drawing nothing), to a fresh folder, and returns the written file's path. */
    static std::string writeQuietEffects(const std::string& gameEffects, const std::string& folder)
    {
        std::ifstream game(gameEffects);
        EXPECT_TRUE(game.good()) << gameEffects;
        const std::string text((std::istreambuf_iterator<char>(game)), std::istreambuf_iterator<char>());
        const std::string path = OrvalenTest::makeTempDir(folder) + "/effects.xml";
        std::ofstream out(path);
        out << "<effects>";
        const std::string key = "<effect name=\"";
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        {
            const std::size_t start = at + key.size();
            out << "<e name='" << text.substr(start, text.find('"', start) - start)
                << "'><p/><s/><o x='0' y='0' z='0'/></e>";
        }
        out << "</effects>";
        return path;
    }

    std::unique_ptr<Game::TileContentManager> manager;           ///< the contents of the farm, once started
    std::vector<std::unique_ptr<Game::CharacterTraits>> mTraits; ///< the hired workers' traits, in hiring order
};

} // namespace ContentTest
