// The interface file "ui.xml" (the plan tool's colours), with the engine's
// materials there to name.

#include "game/present/PlanColours.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    FuzzSupport::headlessOgre();
    const std::string path = FuzzSupport::writeScratchFile("ui.xml", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::PlanColours colours;
        colours.load(path);
    });
    return 0;
}
