// Terrain start-up on a large generated terrain (about 80000 faces): the
// build from the mesh (walkable graph from the mesh's edges, faces, quad
// tree) against reading the same data from the terrain cache.

#include "game/core/TerrainFace.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"

#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreEdgeListBuilder.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int kVertices = 200; ///< per side: 199 x 199 cells, 79202 faces

/// The engine without a window, and a large hilly terrain mesh with footpaths every tenth row.
struct LargeTerrain
{
    LargeTerrain()
    {
        logs = new Ogre::LogManager();
        logs->createLog("bench.log", true, false, true);
        root = new Ogre::Root("", "", "");
        buffers = new Ogre::DefaultHardwareBufferManager();
        mesh = Ogre::MeshManager::getSingleton().createManual("large_terrain.mesh", Ogre::RGN_DEFAULT);
        Ogre::SubMesh* sub = mesh->createSubMesh();
        sub->useSharedVertices = false;
        sub->vertexData = new Ogre::VertexData;
        sub->vertexData->vertexCount = kVertices * kVertices;
        Ogre::VertexDeclaration* decl = sub->vertexData->vertexDeclaration;
        size_t offset = 0;
        offset += decl->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION).getSize();
        for (unsigned short set = 0; set < 3; ++set)
            offset += decl->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, set).getSize();
        std::vector<float> data;
        for (int z = 0; z < kVertices; ++z)
            for (int x = 0; x < kVertices; ++x)
                data.insert(data.end(), {float(x), std::sin(x * 0.1f) * std::cos(z * 0.13f), float(z), 0, 0, 0, 0,
                                         (z % 10 == 0 || x % 10 == 0) ? 1.0f : 0.0f, 0});
        auto vbuf = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
            offset, sub->vertexData->vertexCount, Ogre::HardwareBuffer::HBU_STATIC);
        vbuf->writeData(0, vbuf->getSizeInBytes(), data.data());
        sub->vertexData->vertexBufferBinding->setBinding(0, vbuf);
        std::vector<Ogre::uint32> indices;
        for (int z = 0; z + 1 < kVertices; ++z)
            for (int x = 0; x + 1 < kVertices; ++x)
            {
                const Ogre::uint32 i = Ogre::uint32(z * kVertices + x);
                indices.insert(indices.end(), {i, i + kVertices, i + 1, i + 1, i + kVertices, i + kVertices + 1});
            }
        auto ibuf = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
            Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC);
        ibuf->writeData(0, ibuf->getSizeInBytes(), indices.data());
        sub->indexData->indexBuffer = ibuf;
        sub->indexData->indexCount = indices.size();
        mesh->_setBounds(Ogre::AxisAlignedBox(0, -1, 0, kVertices, 1, kVertices));
        mesh->load();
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

    Ogre::LogManager* logs;
    Ogre::Root* root;
    Ogre::DefaultHardwareBufferManager* buffers;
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
