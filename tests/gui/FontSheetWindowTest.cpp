/*
 * Compares ready-made glyph sheets with what Ogre renders from the TrueType file at run time. For
 * each interface font the test loads the sheet's font and a second one set up for the engine to
 * render, then reads both textures back as images. It walks the code points and compares presence,
 * cell size, aspect ratio and the alpha of each pixel. Differences are gathered as text, so one
 * failed run lists them all. The overlay system has to live as long as the fonts, since it holds
 * their manager.
 */
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <OgreImage.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlaySystem.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kGroup = "FontSheetTest";
const char* const kSystemFonts = "/usr/share/fonts/truetype/dejavu";

struct Range
{
    Ogre::Font::CodePoint first;
    // Included in the range: 32 to 126 is 95 code points.
    Ogre::Font::CodePoint last;
};

/// The interface's fonts as the build draws them: DejaVu Sans at 24 points and 72 dots an inch.
struct InterfaceFont
{
    const char* name;
    std::vector<Range> ranges;
};

/// A glyph's cell on its sheet in whole pixels.
struct Cell
{
    // The right and bottom edges lie outside the cell, so its width is x1 - x0.
    long x0, y0, x1, y1;
};

Cell cellOf(const Ogre::Font::UVRect& uv, const Ogre::Image& sheet)
{
    // Texture coordinates are fractions of the sheet; rounding takes out the float error, so that
    // 0.25 of 512 pixels is exactly 128.
    const auto px = [](float f, std::size_t size) { return std::lround(f * static_cast<float>(size)); };
    return {px(uv.left, sheet.getWidth()), px(uv.top, sheet.getHeight()), px(uv.right, sheet.getWidth()),
            px(uv.bottom, sheet.getHeight())};
}

} // namespace

/** The glyph sheets the build draws stand in for the engine's own TrueType
    fonts: every glyph has a cell of the same size and shape as the engine
    gives it when it renders the font file as the game starts, holding the
    same picture. */
TEST(FontSheet, EveryGlyphLooksAsTheEngineRendersItFromTheFontFile)
{
    Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
    (void)window;
    // Creates the font manager, and so has to stand before the group's font scripts are read.
    std::unique_ptr<Ogre::OverlaySystem> overlays(new Ogre::OverlaySystem());
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(kGroup);
    groups.addResourceLocation(OrvalenTest::dataDir() + "/ui/fonts", "FileSystem", kGroup);
    groups.addResourceLocation(kSystemFonts, "FileSystem", kGroup);
    // Parses the scripts in the group's folders, which declares the sheet fonts looked up below.
    groups.initialiseResourceGroup(kGroup);

    const InterfaceFont fonts[] = {
        {"DejaVuSans", {{32, 126}, {160, 255}}},
        {"DejaVuSans_Cyrillic", {{32, 126}, {1024, 1119}}},
    };
    for (const InterfaceFont& font : fonts)
    {
        SCOPED_TRACE(font.name);
        Ogre::FontPtr sheetFont = Ogre::FontManager::getSingleton().getByName(font.name, kGroup);
        ASSERT_TRUE(sheetFont);
        EXPECT_EQ(sheetFont->getType(), Ogre::FT_IMAGE);
        // Needs a name of its own, as the sheet's font already holds the plain one in this group.
        Ogre::FontPtr engineFont = Ogre::FontManager::getSingleton().create(std::string("Engine") + font.name, kGroup);
        engineFont->setType(Ogre::FT_TRUETYPE);
        engineFont->setSource("DejaVuSans.ttf");
        engineFont->setTrueTypeSize(24);
        engineFont->setTrueTypeResolution(72);
        for (const Range& range : font.ranges)
            engineFont->addCodePointRange({range.first, range.last});
        sheetFont->load();
        engineFont->load();

        Ogre::Image sheet;
        Ogre::TextureManager::getSingleton().getByName(sheetFont->getSource(), kGroup)->convertToImage(sheet);
        Ogre::Image rendered;
        // Ogre names the texture it renders for a TrueType font after the font, with "Texture"
        // added.
        Ogre::TextureManager::getSingleton()
            .getByName(engineFont->getName() + "Texture", kGroup)
            ->convertToImage(rendered);

        std::ostringstream differences;
        int glyphs = 0;
        for (const Range& range : font.ranges)
        {
            for (Ogre::Font::CodePoint cp = range.first; cp <= range.last; ++cp)
            {
                const Ogre::Font::GlyphInfo* ours = nullptr;
                const Ogre::Font::GlyphInfo* theirs = nullptr;
                // Ogre throws for a code point that a font lacks; the pointer then stays null and
                // the loop goes on.
                try
                {
                    ours = &sheetFont->getGlyphInfo(cp);
                }
                catch (const Ogre::Exception&)
                {
                }
                try
                {
                    theirs = &engineFont->getGlyphInfo(cp);
                }
                catch (const Ogre::Exception&)
                {
                }
                if (!ours || !theirs)
                {
                    // Two null pointers are equal: a code point that both fonts lack is no
                    // difference.
                    if (ours != theirs)
                        differences << " " << cp << (ours ? " only on the sheet" : " missing");
                    continue;
                }
                ++glyphs;
                const Cell a = cellOf(ours->uvRect, sheet);
                const Cell b = cellOf(theirs->uvRect, rendered);
                if (a.x1 - a.x0 != b.x1 - b.x0 || a.y1 - a.y0 != b.y1 - b.y0 ||
                    std::fabs(ours->aspectRatio - theirs->aspectRatio) > 1e-4f)
                {
                    differences << " " << cp << " cell " << (a.x1 - a.x0) << "x" << (a.y1 - a.y0) << " against "
                                << (b.x1 - b.x0) << "x" << (b.y1 - b.y0);
                    // With cells of unlike shape there are no matching pixels to compare.
                    continue;
                }
                int pixels = 0;
                for (long y = 0; y < a.y1 - a.y0; ++y)
                    for (long x = 0; x < a.x1 - a.x0; ++x)
                    {
                        // Positions count from each cell's own corner, since the two sheets may
                        // place a glyph differently.
                        const float mine = sheet.getColourAt(static_cast<std::size_t>(a.x0 + x),
                                                             static_cast<std::size_t>(a.y0 + y), 0).a;
                        const float engine = rendered.getColourAt(static_cast<std::size_t>(b.x0 + x),
                                                                  static_cast<std::size_t>(b.y0 + y), 0).a;
                        // Half of one 8-bit step: alphas of 100 and 101 count as different, while
                        // float noise does not.
                        if (std::fabs(mine - engine) > 0.5f / 255.0f)
                            ++pixels;
                    }
                if (pixels > 0)
                    differences << " " << cp << " (" << pixels << " pixels)";
            }
        }
        // Both fonts list 95 + 96 = 191 code points. Without a lower bound, glyphs missing on both
        // sides would let an empty comparison pass.
        EXPECT_GT(glyphs, 150);
        EXPECT_EQ(differences.str(), "");
        Ogre::FontManager::getSingleton().remove(engineFont);
    }
    // The group goes while the font manager still exists, as its fonts are removed through it; the
    // overlay system follows last.
    groups.destroyResourceGroup(kGroup);
    overlays.reset();
}
