// Terrain start-up on a large generated terrain (about 80,000 faces), as a
// start of the farm does it: the terrain builder finished on the terrain
// entity, once building from the mesh (edge list, walkable graph, faces,
// quad tree, writing the cache) and once from the terrain cache. The files
// live in a folder of this run; the two sides are checked to give the same
// terrain before they are timed.

#include "game/core/QuadTree.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"
#include "tests/game/terrain/TerrainMesh.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace TerrainStartBench
{

const int kVertices = 200; ///< per side: 199 x 199 cells, 79,202 faces
const char kFarm[] = "benchfarm";

/** The engine without a window, a scene with the terrain entity and a field
    set of one tile, the mesh file and camera limits in this run's folder. */
struct LargeFarm
{
    LargeFarm()
    {
        auto* logs = new Ogre::LogManager();
        logs->createLog("bench.log", true, false, true);
        new Ogre::Root("", "", "");
        new Ogre::DefaultHardwareBufferManager();
        Ogre::MaterialManager::getSingleton().initialise();

        std::string folderTemplate = (std::filesystem::temp_directory_path() / "orvalen-terrain-bench-XXXXXX").string();
        if (!mkdtemp(&folderTemplate[0]))
        {
            std::perror("mkdtemp");
            std::abort();
        }
        folder = folderTemplate + "/";
        dataPath = folder + "data/";
        userPath = folder + "user/";
        std::filesystem::create_directories(dataPath + "models/farms/" + kFarm);
        std::filesystem::create_directories(userPath);
        const std::string meshFile = dataPath + "models/farms/" + kFarm + "/" + kFarm + "_terrain.mesh";
        std::ofstream(meshFile) << "mesh";
        const utimbuf times{1700000000, 1700000000};
        utime(meshFile.c_str(), &times);
        std::ofstream(folder + kFarm + ".cameralimits") << "<l><p><a x=\"0\" y=\"0\"/><a x=\"199\" y=\"199\"/></p></l>";
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", Ogre::RGN_DEFAULT);

        scene = Ogre::Root::getSingleton().createSceneManager();
        mesh = OrvalenTest::makeHillyTerrain(std::string(kFarm) + "_terrain.mesh", kVertices);
        entity = scene->createEntity("terrain", mesh);
        for (const char* name : {"fieldset1", "fs1_field00"})
            nodes.push_back(scene->getRootSceneNode()->createChildSceneNode(name, Ogre::Vector3(15, 0, 15)));

        const std::vector<float> built = fingerprint(*start(false));
        const std::vector<float> cached = fingerprint(*start(true));
        if (built != cached)
        {
            std::fprintf(stderr, "the terrain from the cache differs from the one built from the mesh\n");
            std::abort();
        }
        std::fprintf(stderr, "terrain of %zu floats of heights and graph; cache of %ju bytes\n", built.size(),
                     std::uintmax_t(std::filesystem::file_size(userPath + mesh->getName() + ".cache")));
    }

    ~LargeFarm() { std::filesystem::remove_all(folder); }

    /** One start of the farm on a fresh terrain; without a usable cache the
        stamp is removed first, so that the builder builds and writes it. */
    std::unique_ptr<Game::Terrain> start(bool fromCache)
    {
        if (!fromCache)
            std::remove((userPath + mesh->getName() + ".lastCache").c_str());
        // A fresh start has no edge list yet.
        mesh->freeEdgeList();
        auto terrain = std::make_unique<Game::Terrain>();
        Game::TerrainBuilder builder(terrain.get(), scene, dataPath, userPath);
        for (Ogre::SceneNode* node : nodes)
            builder.onNodeCreated(node);
        builder.finish(entity, kFarm);
        return terrain;
    }

    /// What both starts must agree on: face count, heights, the quad tree's rectangle and the graph.
    std::vector<float> fingerprint(Game::Terrain& terrain)
    {
        std::vector<float> out = {float(terrain.getFaces().size())};
        const Ogre::AxisAlignedBox& box = terrain.getQuadTree()->getRoot()->aabb;
        out.insert(out.end(), {box.getMinimum().x, box.getMinimum().y, box.getMaximum().x, box.getMaximum().y});
        for (float x = 0.3f; x < kVertices - 1; x += 3.3f)
            for (float z = 0.7f; z < kVertices - 1; z += 2.9f)
                out.push_back(terrain.getHeight(Ogre::Vector2(x, z)));
        for (const Game::NavNode* pNode : terrain.getNavGraph().getNodes())
            out.insert(out.end(), {pNode->getPosition().x, pNode->getPosition().y, float(pNode->numLinks())});
        return out;
    }

    std::string folder;
    std::string dataPath;
    std::string userPath;
    Ogre::SceneManager* scene = nullptr;
    Ogre::MeshPtr mesh;
    Ogre::Entity* entity = nullptr;
    std::vector<Ogre::SceneNode*> nodes;
};

LargeFarm& farm()
{
    static LargeFarm instance;
    return instance;
}

void terrainStartBuildingFromTheMesh(benchmark::State& state)
{
    LargeFarm& f = farm();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.start(false).get());
}

void terrainStartFromTheCache(benchmark::State& state)
{
    LargeFarm& f = farm();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.start(true).get());
}

BENCHMARK(terrainStartBuildingFromTheMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(terrainStartFromTheCache)->Unit(benchmark::kMillisecond);

} // namespace TerrainStartBench
