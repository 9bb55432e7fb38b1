// The glyph sheets the interface paints from a font file's bytes. Seeds: a
// TrueType font of two square glyphs (A and B) written by hand, a bitmap
// font FreeType renders in black and white only, a cut header and text.

#include "gui/GlyphSheet.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    VelGui::GlyphSheetSpec spec;
    spec.points = 12.0f;
    spec.dotsPerInch = 72;
    spec.ranges = {{32, 126}};
    FuzzSupport::expectUsedOrRefused([&] {
        const VelGui::GlyphSheet sheet = VelGui::paintGlyphSheet(bytes, "fuzz.ttf", spec);
        if (sheet.pixels.size() != sheet.width * sheet.height * 2)
            __builtin_trap();
    });
    return 0;
}
