// The GUI's hint map ("hintmap.txt").

#include "gui/Hint.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("hintmap.txt", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        // A new manager for each input, gone when the callable ends, so its own members carry
        // nothing into the next run.
        VelGui::HintManager manager;
        manager.loadHintMap(path);
    });
    return 0;
}
