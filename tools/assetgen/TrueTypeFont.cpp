#include "tools/assetgen/TrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace AssetGen
{

namespace
{

/// Blank pixels between the glyphs' cells, across and down, against bleeding when the sheet is filtered.
const int kCellGap = 5;

const Colour kBlank = {255, 255, 255, 0};

/// The first power of two not below the number.
int powerOfTwoFrom(int n)
{
    int result = 1;
    while (result < n)
        result *= 2;
    return result;
}

/// FreeType's library and one face of a font file, held for one sheet.
class Face
{
public:
    Face(const std::string& file, int points, int dotsPerInch)
    {
        std::ifstream in(file.c_str(), std::ios::binary);
        mBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (mBytes.empty())
            throw std::runtime_error(file + ": can't be read");
        if (FT_Init_FreeType(&mLibrary) != 0)
            throw std::runtime_error("FreeType can't be started");
        if (FT_New_Memory_Face(mLibrary, reinterpret_cast<const FT_Byte*>(mBytes.data()),
                               static_cast<FT_Long>(mBytes.size()), 0, &mFace) != 0)
        {
            FT_Done_FreeType(mLibrary);
            throw std::runtime_error(file + ": no font FreeType can read");
        }
        if (FT_Set_Char_Size(mFace, static_cast<FT_F26Dot6>(points) * 64, 0, static_cast<FT_UInt>(dotsPerInch),
                             static_cast<FT_UInt>(dotsPerInch)) != 0)
        {
            FT_Done_Face(mFace);
            FT_Done_FreeType(mLibrary);
            throw std::runtime_error(file + ": can't be set to " + std::to_string(points) + " points");
        }
    }
    ~Face()
    {
        FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    /// The glyph of the code point rendered in shades of grey, or null when the font can't.
    FT_GlyphSlot render(unsigned codePoint)
    {
        return FT_Load_Char(mFace, codePoint, FT_LOAD_RENDER) == 0 ? mFace->glyph : nullptr;
    }

private:
    std::string mBytes;
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

} // namespace

FontSheet paintFontSheet(const FontSpec& spec, const std::string& fontFile)
{
    Face face(fontFile, spec.points, spec.dotsPerInch);
    // Every cell is as high as the tallest glyph reaches below the highest
    // bearing, measured as the engine's own TrueType fonts do, so that the
    // text boxes' glyph heights keep their scale.
    long cellHeight64 = 0;
    long maxBearing64 = 0;
    long cellWidth = 0;
    int glyphs = 0;
    for (const CodePointRange& range : spec.ranges)
    {
        for (unsigned cp = range.first; cp <= range.last; ++cp, ++glyphs)
        {
            const FT_GlyphSlot glyph = face.render(cp);
            if (!glyph)
                continue;
            cellHeight64 = std::max<long>(cellHeight64, 2 * (static_cast<long>(glyph->bitmap.rows) << 6) -
                                                            glyph->metrics.horiBearingY);
            maxBearing64 = std::max<long>(maxBearing64, glyph->metrics.horiBearingY);
            cellWidth = std::max<long>(cellWidth, (glyph->advance.x >> 6) + (glyph->metrics.horiBearingX >> 6));
        }
    }
    const long cellHeight = cellHeight64 >> 6;
    const double rawSize = static_cast<double>((cellWidth + kCellGap) * (cellHeight + kCellGap)) * glyphs;
    const int side = powerOfTwoFrom(static_cast<int>(std::sqrt(rawSize)) + static_cast<int>(std::max(cellWidth, cellHeight)));
    const int width = side;
    const int height = static_cast<double>(side) * side * 0.5 >= rawSize ? side / 2 : side;

    FontSheet sheet{Canvas(width, height, kBlank), {}};
    long x = 0;
    long y = 0;
    for (const CodePointRange& range : spec.ranges)
    {
        for (unsigned cp = range.first; cp <= range.last; ++cp)
        {
            const FT_GlyphSlot glyph = face.render(cp);
            // A glyph without a picture (a blank) is left out: the text boxes space blanks themselves.
            if (!glyph || !glyph->bitmap.buffer)
                continue;
            const long advance = glyph->advance.x >> 6;
            // A cell that would run past the row's end starts the next row.
            if (x > 0 && x + advance > width)
            {
                y += cellHeight + kCellGap;
                x = 0;
            }
            if (x + advance > width || y + cellHeight > height)
                throw std::runtime_error(fontFile + ": glyph " + std::to_string(cp) + " finds no room on its sheet");
            const long top = y + (maxBearing64 >> 6) - (glyph->metrics.horiBearingY >> 6);
            const long left = x + (glyph->metrics.horiBearingX >> 6);
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row)
            {
                for (unsigned column = 0; column < bitmap.width; ++column)
                {
                    // A glyph may reach a little out of its cell (a bearing
                    // left of its pen): outside the sheet that is dropped.
                    const long px = left + static_cast<long>(column);
                    const long py = top + static_cast<long>(row);
                    if (px < 0 || py < 0 || px >= width || py >= height)
                        continue;
                    Colour ink = kBlank;
                    ink.a = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + column];
                    sheet.canvas.set(static_cast<int>(px), static_cast<int>(py), ink);
                }
            }
            GlyphCell cell;
            cell.codePoint = cp;
            cell.u0 = static_cast<double>(x) / width;
            cell.v0 = static_cast<double>(y) / height;
            cell.u1 = static_cast<double>(x + advance) / width;
            cell.v1 = static_cast<double>(y + cellHeight) / height;
            sheet.cells.push_back(cell);
            x += advance + kCellGap;
        }
    }
    return sheet;
}

std::string fontDefinition(const FontSpec& spec, const FontSheet& sheet, const std::string& textureName)
{
    std::ostringstream text;
    text.precision(9);
    text << "font " << spec.name << "\n{\n"
         << "    type image\n"
         << "    source " << textureName << "\n";
    for (const GlyphCell& cell : sheet.cells)
        text << "    glyph u" << cell.codePoint << " " << cell.u0 << " " << cell.v0 << " " << cell.u1 << " " << cell.v1
             << "\n";
    text << "}\n";
    return text.str();
}

} // namespace AssetGen
