#pragma once

#include "tools/assetgen/Canvas.h"

#include <string>
#include <vector>

/** The interface's fonts, drawn from a TrueType file into glyph sheets at
    build time: the game loads a sheet as a picture, where rendering the
    glyphs from the font file would hold up its first frame. */
namespace AssetGen
{

/// The code points from first to last, both included.
struct CodePointRange
{
    unsigned first;
    unsigned last;
};

/// A font as the engine names it, its size and the code points it holds.
struct FontSpec
{
    std::string name;
    int points;
    int dotsPerInch;
    std::vector<CodePointRange> ranges;
};

/** One glyph's cell on its sheet, in texture fractions: as wide as the
    glyph's advance and as high as every cell, the glyph standing in it on
    the font's baseline. */
struct GlyphCell
{
    unsigned codePoint = 0;
    double u0 = 0.0;
    double v0 = 0.0;
    double u1 = 0.0;
    double v1 = 0.0;
};

/// A glyph sheet: white glyphs whose alpha is their coverage, and where each lies.
struct FontSheet
{
    Canvas canvas;
    std::vector<GlyphCell> cells; ///< in code point order; blanks have none
};

/** Renders every code point of the font with FreeType into one sheet, the
    smallest power-of-two size that holds them. Throws std::runtime_error
    naming the file when it can't be read or a glyph's cell doesn't fit. */
FontSheet paintFontSheet(const FontSpec& spec, const std::string& fontFile);

/// The engine's definition of the font as a picture font drawing from the named sheet.
std::string fontDefinition(const FontSpec& spec, const FontSheet& sheet, const std::string& textureName);

} // namespace AssetGen
