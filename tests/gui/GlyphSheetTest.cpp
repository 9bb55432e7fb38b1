#include "gui/GlyphSheet.h"
#include "qor/QorFile.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

using VelGui::GlyphSheet;
using VelGui::GlyphSheetSpec;
using VelGui::paintGlyphSheet;

namespace
{

std::string interfaceFontBytes()
{
    std::string bytes;
    std::string problem;
    EXPECT_TRUE(QOR::readWholeFile(OrvalenTest::dataDir() + "/ui/fonts/DejaVuSans.ttf", bytes, problem)) << problem;
    return bytes;
}

GlyphSheetSpec spec(float points, Ogre::Font::CodePointRangeList ranges)
{
    GlyphSheetSpec result;
    result.points = points;
    result.dotsPerInch = 72;
    result.ranges = std::move(ranges);
    return result;
}

} // namespace

TEST(GlyphSheet, EveryGlyphWithAPictureHasACellInsideTheSheet)
{
    const GlyphSheet sheet =
        paintGlyphSheet(interfaceFontBytes(), "DejaVuSans.ttf", spec(24.0f, {{32, 126}, {160, 255}}));
    EXPECT_EQ(sheet.pixels.size(), sheet.width * sheet.height * 2);
    // The blanks 32 and 160 have no picture.
    ASSERT_EQ(sheet.cells.size(), 95u + 96u - 2u);
    Ogre::Font::CodePoint previous = 0;
    for (const GlyphSheet::Cell& cell : sheet.cells)
    {
        EXPECT_GT(cell.codePoint, previous);
        previous = cell.codePoint;
        EXPECT_TRUE(cell.u0 >= 0.0f && cell.u0 < cell.u1 && cell.u1 <= 1.0f) << cell.codePoint;
        EXPECT_TRUE(cell.v0 >= 0.0f && cell.v0 < cell.v1 && cell.v1 <= 1.0f) << cell.codePoint;
    }
    // The sheet is as high as its rows with the gap under the last, to a
    // power of two: the Latin font's rows take half the engine's square sheet.
    float lowest = 0.0f;
    for (const GlyphSheet::Cell& cell : sheet.cells)
        lowest = std::max(lowest, cell.v1);
    const std::size_t rowsHeight = static_cast<std::size_t>(lowest * static_cast<float>(sheet.height)) + 1;
    EXPECT_LE(rowsHeight, sheet.height);
    EXPECT_GT(rowsHeight, sheet.height / 2);
    EXPECT_EQ(sheet.width, 512u);
    EXPECT_EQ(sheet.height, 256u);
    // Without code points the printable ASCII ones are painted.
    EXPECT_EQ(paintGlyphSheet(interfaceFontBytes(), "DejaVuSans.ttf", spec(12.0f, {})).cells.size(), 94u);
}

TEST(GlyphSheet, GlyphsKeptFromTheMeasuringWalkPaintTheSameSheetAsGlyphsRenderedAgain)
{
    const std::string bytes = interfaceFontBytes();
    const GlyphSheetSpec latin = spec(24.0f, {{32, 126}, {160, 255}});
    const GlyphSheet kept = paintGlyphSheet(bytes, "DejaVuSans.ttf", latin);
    // Nothing kept, and the first glyphs kept only, the later ones rendered again.
    for (const std::size_t budget : {std::size_t(0), std::size_t(8000)})
    {
        SCOPED_TRACE(budget);
        const GlyphSheet again = paintGlyphSheet(bytes, "DejaVuSans.ttf", latin, budget);
        EXPECT_EQ(again.width, kept.width);
        EXPECT_EQ(again.height, kept.height);
        EXPECT_TRUE(again.pixels == kept.pixels);
        ASSERT_EQ(again.cells.size(), kept.cells.size());
        for (std::size_t i = 0; i < kept.cells.size(); ++i)
        {
            EXPECT_EQ(again.cells[i].codePoint, kept.cells[i].codePoint);
            EXPECT_EQ(again.cells[i].u0, kept.cells[i].u0);
            EXPECT_EQ(again.cells[i].v1, kept.cells[i].v1);
        }
    }
}

TEST(GlyphSheet, BadFontsAndSizesAreRefusedNamingTheFile)
{
    const std::string font = interfaceFontBytes();
    const struct
    {
        const char* what;
        std::string bytes;
        GlyphSheetSpec spec;
        const char* message;
    } cases[] = {
        {"no font", "// not a font\n", spec(24.0f, {{32, 126}}), "Menu.ttf: not a font FreeType can read"},
        {"empty", "", spec(24.0f, {{32, 126}}), "Menu.ttf: not a font FreeType can read"},
        {"cut short", font.substr(0, 2000), spec(24.0f, {{32, 126}}), "Menu.ttf: not a font FreeType can read"},
        {"too large", font, spec(900.0f, {{32, 126}}), "Menu.ttf: its glyphs would"},
        // Refused before FreeType is asked, whatever the bytes.
        {"no size", font, spec(0.0f, {{32, 126}}), "Menu.ttf: can't be set to 0.000000 points at 72 dots an inch"},
        {"taller than any sheet", font, spec(1e30f, {{32, 126}}), "Menu.ttf: can't be set to "},
        {"past Unicode", "", spec(12.0f, {{32, 4294967295u}}),
         "Menu.ttf: code point 4294967295 is past Unicode's last, 1114111"},
        {"more than a sheet holds", "",
         spec(12.0f, Ogre::Font::CodePointRangeList(70, Ogre::Font::CodePointRange(0, 1114111))),
         "Menu.ttf: more code points than a sheet of 8192 pixels a side holds"},
        // Tiny glyphs of every code point would fit a sheet, but walking them takes seconds.
        {"every code point at a size of one", font, spec(1.0f, {{0, 1114111}}),
         "Menu.ttf: 1114112 code points, more than the 65536 a font of the game may name"},
        {"one more than the game shows, in two overlapping ranges", font, spec(1.0f, {{0, 40000}, {30000, 65536}}),
         "Menu.ttf: 65537 code points, more than the 65536 a font of the game may name"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NE(OrvalenTest::qorMessage([&] { paintGlyphSheet(c.bytes, "Menu.ttf", c.spec); }).find(c.message),
                  std::string::npos);
    }
}

TEST(GlyphSheet, ACodePointNamedAgainKeepsTheCellOfItsFirstTime)
{
    const GlyphSheet once =
        paintGlyphSheet(interfaceFontBytes(), "DejaVuSans.ttf", spec(24.0f, {{65, 70}, {60, 64}, {71, 75}}));
    const GlyphSheet again =
        paintGlyphSheet(interfaceFontBytes(), "DejaVuSans.ttf", spec(24.0f, {{65, 70}, {60, 75}, {65, 70}, {70, 60}}));
    EXPECT_EQ(again.width, once.width);
    EXPECT_EQ(again.height, once.height);
    EXPECT_TRUE(again.pixels == once.pixels);
    ASSERT_EQ(again.cells.size(), 16u);
    ASSERT_EQ(once.cells.size(), 16u);
    for (std::size_t i = 0; i < again.cells.size(); ++i)
    {
        EXPECT_EQ(again.cells[i].codePoint, once.cells[i].codePoint);
        EXPECT_EQ(again.cells[i].u0, once.cells[i].u0);
        EXPECT_EQ(again.cells[i].v0, once.cells[i].v0);
    }
}

/** Glyphs whose cells outgrow any sheet are refused as soon as the walk
    that measures them knows it, before a picture that large is rendered:
    a large size of every code point the game may name, and a font file
    of under 400 bytes whose glyphs are many times its size. */
TEST(GlyphSheet, GlyphsOutgrowingTheSheetAreRefusedQuickly)
{
    std::string tiny;
    std::string problem;
    ASSERT_TRUE(QOR::readWholeFile(
        OrvalenTest::sourceDir() + "/tests/fuzz/corpus/gui_glyph_sheet/tiny_font_huge_glyphs", tiny, problem))
        << problem;
    tiny = tiny.substr(tiny.find('\n') + 1); // its definition line: "size 150"
    const struct
    {
        const char* what;
        std::string bytes;
        GlyphSheetSpec spec;
    } cases[] = {
        {"65536 code points at 96 points", interfaceFontBytes(), spec(96.0f, {{0, 65535}})},
        {"a tiny font of huge glyphs", tiny, spec(150.0f, {{32, 126}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(OrvalenTest::qorMessage([&] { paintGlyphSheet(c.bytes, "Menu.ttf", c.spec); }),
                  "Menu.ttf: its glyphs would not fit a sheet of 8192 pixels a side");
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    }
}
