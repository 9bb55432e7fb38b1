// The terrain cache's stamp "<mesh>.lastCache": the mesh file's time when
// the cache beside it was written.

#include "game/terrain/TerrainBuilder.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("terrain.lastCache", data, size);
    FuzzSupport::expectUsedOrRefused([&] { Game::readCacheStamp(path); });
    return 0;
}
