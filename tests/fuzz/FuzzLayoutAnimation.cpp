// The GUI's layer animation files (".uia").

#include "gui/LayoutAnimation.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("layout.uia", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        VelGui::LayoutAnimation animation;
        VelGui::RlanBuilder().build(path, &animation);
        // Every curve that was read must evaluate anywhere on the frame axis.
        for (const char* type : {VelGui::LayoutAnimation::kSrtType, VelGui::LayoutAnimation::kColourType})
            for (const auto& content : animation.findType(type)->getContents())
                for (const auto& target : content.second->getTargets())
                    for (float frame : {-1.0f, 0.0f, 0.5f, 10.0f, 1e6f})
                        VelGui::animColourByte(VelGui::evaluateAnimCurve(frame, target.second.keys));
    });
    return 0;
}
