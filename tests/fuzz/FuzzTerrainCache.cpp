// The terrain cache "<mesh>.cache" in the user folder. An input that starts
// like a cache file is read as it stands (header, version, size, checksum);
// any other input is taken as the payload and sealed with a matching header
// first, so that the fuzzer reaches the checks of every value behind it.

#include "game/core/QuadTree.h"
#include "game/core/TerrainFace.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainCache.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

/// Uses what was loaded as the game does: heights across the ground and the graph's nodes.
void useTerrain(Game::Terrain& terrain)
{
    const Game::QuadTree* pTree = terrain.getQuadTree();
    if (pTree && pTree->getRoot())
    {
        const Ogre::AxisAlignedBox& box = pTree->getRoot()->aabb;
        const Ogre::Vector3 low = box.getMinimum();
        const Ogre::Vector3 high = box.getMaximum();
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j)
            {
                const Ogre::Vector2 point(low.x + (high.x - low.x) * i / 8.0f, low.y + (high.y - low.y) * j / 8.0f);
                if (!std::isfinite(terrain.getHeight(point)))
                    FuzzSupport::finding("a loaded terrain cache gives a height that is not finite");
            }
    }
    for (const Game::TerrainFace* pFace : terrain.getFaces())
    {
        const Ogre::Vector2 middle = (pFace->verts[0] + pFace->verts[1] + pFace->verts[2]) / 3.0f;
        if (!std::isfinite(terrain.getHeight(middle)))
            FuzzSupport::finding("a loaded terrain cache gives a height that is not finite");
    }
    for (const Game::NavNode* pNode : terrain.getNavGraph().getNodes())
        for (const Game::NavNode* pLinked : pNode->getLinks())
            if (pLinked == pNode)
                FuzzSupport::finding("a loaded terrain cache links a node to itself");
    terrain.getNavGraph().findNearestNode(Ogre::Vector2::ZERO, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool wholeFile = input.compare(0, 7, "ORVTERR") == 0;
    const std::string file = wholeFile ? input : Game::sealTerrainCache(input);
    const std::string path =
        FuzzSupport::writeScratchFile("terrain.cache", reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    FuzzSupport::expectUsedOrRefused([&] {
        Game::Terrain terrain;
        terrain.loadCache(path);
        useTerrain(terrain);
    });
    return 0;
}
