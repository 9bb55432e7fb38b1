// The coordinate files of the GUI's texture atlases.

#include "gui/OgLayer.h"
#include "qor/QorFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("atlas.txt", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        std::string text;
        std::string problem;
        // The parser takes text, not a path, so the input goes out to a file and is read back;
        // when the read fails, nothing is parsed.
        if (QOR::readWholeFile(path, text, problem))
            VelGui::parseAtlasCoords(text, path);
    });
    return 0;
}
