// The park templates "parks.xml".

#include "game/design/ParkTemplates.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("parks.xml", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        // The map starts empty on each input, so the templates in it come from this file alone.
        Game::ParkTemplateMap templates;
        Game::loadParkTemplates(path, templates);
    });
    return 0;
}
