// The glyph sheets the interface paints from a font file's bytes, as its
// definition gives them. An input may start with lines of the definition as
// a font script writes them ("size 12", "resolution 96", "code_points 32-126
// 160-255"); the first other line starts the font file's bytes. Without
// them the font is painted at 12 points and 72 dots an inch, code points
// 32-126. Seeds: a TrueType font of two square glyphs (A and B) written by
// hand, a bitmap font FreeType renders in black and white only, a cut header
// and text, and definitions of code points past Unicode.

#include "gui/GlyphSheet.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{

/// Reads the definition's lines at the start of the input into the spec; answers where the font's bytes start.
std::size_t readGlyphSheetDefinition(const std::string& input, VelGui::GlyphSheetSpec& spec)
{
    std::size_t start = 0;
    bool codePointsGiven = false;
    while (start < input.size())
    {
        const std::size_t end = input.find('\n', start);
        const std::string line = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "size")
            spec.points = std::strtof(line.c_str() + line.find("size") + 4, nullptr);
        else if (key == "resolution")
            spec.dotsPerInch =
                static_cast<unsigned>(std::strtoul(line.c_str() + line.find("resolution") + 10, nullptr, 10));
        else if (key == "code_points")
        {
            if (!codePointsGiven)
                spec.ranges.clear();
            codePointsGiven = true;
            // As the engine reads them: "first-last", each a 32-bit number.
            std::string range;
            while (words >> range)
            {
                const std::size_t dash = range.find('-');
                if (dash == std::string::npos)
                    continue;
                const auto first = static_cast<Ogre::Font::CodePoint>(std::strtoul(range.c_str(), nullptr, 10));
                const auto last =
                    static_cast<Ogre::Font::CodePoint>(std::strtoul(range.c_str() + dash + 1, nullptr, 10));
                spec.ranges.push_back(Ogre::Font::CodePointRange(first, last));
            }
        }
        else
            break;
        if (end == std::string::npos)
            return input.size();
        start = end + 1;
    }
    return start;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string input(reinterpret_cast<const char*>(data), size);
    VelGui::GlyphSheetSpec spec;
    spec.points = 12.0f;
    spec.dotsPerInch = 72;
    spec.ranges = {{32, 126}};
    const std::string bytes = input.substr(readGlyphSheetDefinition(input, spec));
    FuzzSupport::expectUsedOrRefused([&] {
        const VelGui::GlyphSheet sheet = VelGui::paintGlyphSheet(bytes, "fuzz.ttf", spec);
        if (sheet.pixels.size() != sheet.width * sheet.height * 2)
            __builtin_trap();
    });
    return 0;
}
