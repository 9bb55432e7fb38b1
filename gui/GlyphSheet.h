#pragma once

#include <Overlay/OgreFont.h>

#include <cstddef>
#include <string>
#include <vector>

namespace VelGui
{

/** A TrueType font's glyphs painted into one sheet of luminance and alpha
    bytes, laid out and measured as the engine lays out the texture of a
    TrueType font it loads itself, so that the text looks the same whichever
    painted it; only as high as its rows need (a power of two), where the
    engine's sheet leaves much of its height blank. */
struct GlyphSheet
{
    /// One glyph's cell on the sheet in texture fractions: as wide as its advance, as high as every cell.
    struct Cell
    {
        Ogre::Font::CodePoint codePoint = 0;
        float u0 = 0.0f;
        float v0 = 0.0f;
        float u1 = 0.0f;
        float v1 = 0.0f;
    };

    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<unsigned char> pixels; ///< luminance then alpha, row by row from the top
    std::vector<Cell> cells;           ///< in code point order; a glyph without a picture has none
};

/// What painting a sheet keeps of its glyphs' pictures at the most (paintGlyphSheet).
const std::size_t kKeptGlyphBytes = 4u << 20;

/// What a font's definition says of its glyphs.
struct GlyphSheetSpec
{
    float points = 0.0f;
    unsigned dotsPerInch = 0;
    Ogre::Font::CodePointRangeList ranges; ///< none: the printable ASCII code points
    bool antialiasColour = false;          ///< luminance from the coverage, not white
};

/** Paints the code points of the font file's bytes with FreeType. Throws
    QOR::Exception naming the file when the code points are refused
    (checkCodePoints), when the size is not a positive one that fits a sheet,
    when FreeType can't read the file or set its size, when a glyph comes out
    in other than grey levels, or when the sheet would be larger than a
    texture may be. Each glyph is rendered once: its picture is kept from
    the walk that measures the cells for the one that paints them, as long
    as what is kept stays within `keptGlyphBytes`; the glyphs past that are
    rendered again. */
GlyphSheet paintGlyphSheet(const std::string& fontBytes, const std::string& file, const GlyphSheetSpec& spec,
                           std::size_t keptGlyphBytes = kKeptGlyphBytes);
/// The same over the font file's bytes where they lie (a file mapped into memory).
GlyphSheet paintGlyphSheet(const unsigned char* fontBytes, std::size_t fontSize, const std::string& file,
                           const GlyphSheetSpec& spec, std::size_t keptGlyphBytes = kKeptGlyphBytes);

/** Refuses with QOR::Exception naming the file, before any glyph is walked,
    a font definition's code points that no sheet could hold (more than a
    sheet has pixels), that run past Unicode's last code point, or that
    are more than 65536 different ones, which would take seconds to walk. */
void checkCodePoints(const Ogre::Font::CodePointRangeList& ranges, const std::string& file);

/** TrueType fonts painted on threads of their own ahead of their first use:
    the engine renders a TrueType font's every glyph on the thread that loads
    it, which would hold up the frame that first shows its text. Used from
    the main thread only. */
class GlyphSheetPainter
{
public:
    /** Starts painting the TrueType font, once, unless it is loaded. Any other
        font is left alone. The file is found in the font's resource group. */
    static void paintAhead(const Ogre::FontPtr& font);

    /** When the font was painted ahead and is still not loaded: waits for its
        sheet, makes the sheet the texture "<font>Texture" and the font a
        picture font drawing from it with the glyphs' cells, and returns true.
        When the painting failed, throws QOR::Exception naming the font, its
        definition file and its font file, with what was wrong: the engine
        never renders a font the painter refused. */
    static bool adopt(Ogre::Font& font);

    /** The font was adopted and draws from its painted sheet, whose texture
        holds the glyphs' coverage in every channel (the layers' atlases'
        format). */
    static bool drawsFromSheet(const Ogre::Font& font);
};

} // namespace VelGui
