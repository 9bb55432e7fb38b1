#pragma once

#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"
#include "platform/SceneFile.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>

#include <memory>
#include <string>

/** The farm that comes with the game, as the tests load it headless: its
    name, landmarks on it and the start through the terrain builder. */
namespace BundledFarmScene
{

const char* const kFarm = "meadow";
const Ogre::Vector2 kWestEntrance(0, 50);
const Ogre::Vector2 kEastEntrance(96, 50);
const Ogre::Vector2 kNorthEntrance(20, 96);
const Ogre::Vector2 kFarmhouse(20, 72);

/// Hands the farm scene's nodes to the builder and keeps the terrain entity.
class FarmLoader : public SceneFiles::SceneCallback
{
public:
    explicit FarmLoader(Game::TerrainBuilder& builder) : mBuilder(builder) {}
    void onSceneNodeCreated(Ogre::SceneNode* node) override { mBuilder.onNodeCreated(node); }
    void onEntityCreated(Ogre::Entity* entity) override
    {
        if (entity->getMesh()->getName() == std::string(kFarm) + "_terrain.mesh")
            terrain = entity;
    }
    Ogre::Entity* terrain = nullptr;

private:
    Game::TerrainBuilder& mBuilder;
};

/// The farm's materials, for the looks the field sets switch between; read once per process.
inline void readFarmMaterials()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.resourceExists("meadow_terrain_roads", Ogre::RGN_DEFAULT))
        return;
    Ogre::DataStreamPtr script = Ogre::ResourceGroupManager::getSingleton().openResource("meadow.material");
    materials.parseScript(script, Ogre::RGN_DEFAULT);
}

/** A user folder for the farm's terrain cache, one per test process: the
    first load builds the terrain and stores it there, the later ones read it
    back, as a player's later starts do. Tests of the cache itself keep
    folders of their own. */
inline const std::string& sharedUserPath()
{
    static const std::string sPath = OrvalenTest::makeTempDir("farm_user") + "/";
    return sPath;
}

/// Loads the farm's scene into the terrain and finishes it; false when the scene had no terrain mesh.
inline bool loadFarm(Game::Terrain* terrain, Ogre::SceneManager* scene, const std::string& dataPath,
                     const std::string& userPath)
{
    Game::TerrainBuilder builder(terrain, scene, dataPath, userPath);
    FarmLoader loader(builder);
    SceneFiles::loadScene(std::string(kFarm) + ".scene", scene, nullptr, &loader);
    if (!loader.terrain)
        return false;
    builder.finish(loader.terrain, kFarm);
    return true;
}

/// A smoothed route over the graph, or null.
inline std::unique_ptr<Game::Route> findRoute(Game::NavGraph& graph, const Ogre::Vector2& from, const Ogre::Vector2& to)
{
    Game::RouteManager routes;
    routes.setNavGraph(&graph);
    return std::unique_ptr<Game::Route>(routes.findRoute(from, to, true));
}

} // namespace BundledFarmScene
