// Terrain start-up on a large generated terrain (about 80000 faces): the
// build from the mesh (walkable graph from the mesh's edges, faces, quad
// tree) against reading the same data from the terrain cache.

#include "bench/BenchEngine.h"
#include "game/core/TerrainFace.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"
#include "tests/game/terrain/TerrainMesh.h"

#include <benchmark/benchmark.h>
#include <OgreEdgeListBuilder.h>

#include <string>
#include <vector>

namespace
{

const int kVertices = 200; ///< per side: 199 x 199 cells, 79202 faces

/// The engine without a window, and the large hilly terrain the terrain tests share.
struct LargeTerrain
{
    LargeTerrain()
    {
        OrvalenBench::headlessEngine({});
        mesh = OrvalenTest::makeHillyTerrain("large_terrain.mesh", kVertices);
        mesh->buildEdgeList();
        cachePath = "/tmp/orvalen_bench_large_terrain.cache";
        Game::Terrain terrain;
        build(terrain);
        terrain.saveCache(cachePath);
    }

    /// What the terrain builder does when the cache is missing or stale.
    void build(Game::Terrain& terrain)
    {
        std::vector<Game::NavGraph::VertexSet*> sets;
        terrain.getNavGraph().build(mesh.get(), Game::TerrainBuilder::kPathIndex, &sets);
        for (const Ogre::EdgeData::Triangle& triangle : mesh->getEdgeList(0)->triangles)
        {
            const std::vector<Ogre::Vector3>& pos = sets[triangle.vertexSet]->pos;
            auto* face = new Game::TerrainFace;
            face->set(pos[triangle.vertIndex[0]], pos[triangle.vertIndex[1]], pos[triangle.vertIndex[2]]);
            terrain.addFace(face);
        }
        terrain.buildQuadTree(mesh->getBounds());
        for (Game::NavGraph::VertexSet* set : sets)
            delete set;
    }

    Ogre::MeshPtr mesh;
    std::string cachePath;
};

LargeTerrain& large()
{
    static LargeTerrain instance;
    return instance;
}

void terrainFromMesh(benchmark::State& state)
{
    LargeTerrain& l = large();
    for (auto _ : state)
    {
        Game::Terrain terrain;
        l.build(terrain);
        benchmark::DoNotOptimize(terrain.getFaces().size());
    }
}

void terrainFromCache(benchmark::State& state)
{
    LargeTerrain& l = large();
    for (auto _ : state)
    {
        Game::Terrain terrain;
        terrain.loadCache(l.cachePath);
        benchmark::DoNotOptimize(terrain.getFaces().size());
    }
}

} // namespace

BENCHMARK(terrainFromMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(terrainFromCache)->Unit(benchmark::kMillisecond);
