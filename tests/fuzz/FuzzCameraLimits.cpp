// The camera-limit polygon "<farm>.cameralimits" of a farm.

#include "game/terrain/Terrain.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSupport::expectUsedOrRefused([&] {
        const std::vector<Ogre::Vector2> polygon = Game::readCameraLimits(text, "fuzz.cameralimits");
        // The camera view keeps the camera inside it: two finite points at least.
        if (polygon.size() < 2)
        {
            std::fprintf(stderr, "a camera-limit polygon of fewer than two points was kept\n");
            std::abort();
        }
        for (const Ogre::Vector2& point : polygon)
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
            {
                std::fprintf(stderr, "a camera-limit point that is not finite was kept\n");
                std::abort();
            }
    });
    return 0;
}
