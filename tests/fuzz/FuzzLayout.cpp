// The GUI's layout files (".ui").

#include "gui/RlytBuilder.h"
#include "qor/QorFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("layout.ui", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        std::string text;
        std::string problem;
        if (!QOR::readWholeFile(path, text, problem))
            return;
        const VelGui::LayoutDesc layout = VelGui::parseLayout(text, path);
        for (const VelGui::PaneDesc& pane : layout.panes)
            for (const VelGui::ElementAnimation& animation : pane.animations)
                (void)(animation.endFrame - animation.startFrame);
    });
    return 0;
}
