// The GUI's font size file ("fonts.sizes").

#include "gui/OgTextBox.h"
#include "qor/QorFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

// Writes the input to a scratch file, reads it back whole and passes the text to the font size
// parser, which is skipped when the reading fails.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("fonts.sizes", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        std::string text;
        std::string problem;
        if (QOR::readWholeFile(path, text, problem))
            VelGui::parseFontSizes(text, path);
    });
    return 0;
}
