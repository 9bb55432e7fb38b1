#include "gui/GlyphSheet.h"

#include "game/core/FolderArchive.h"
#include "platform/CrashReporter.h"
#include "qor/MappedFile.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <OgreBitwise.h>
#include <OgreDataStream.h>
#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreResourceGroupManager.h>
#include <OgreTexture.h>
#include <OgreTextureManager.h>
#include <Overlay/OgreOverlayManager.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <utility>

namespace VelGui
{

namespace
{

/// Blank pixels between the glyphs' cells, across and down, as the engine leaves them.
const long kCellGap = 1;
/// The largest side a sheet may have: beyond it a texture is refused by most cards.
const std::uint32_t kLargestSide = 8192;
/// FreeType's resolution when none is given, and the points in an inch.
const double kDefaultDotsPerInch = 72.0;
/// Unicode's last code point: the engine walks a range up to its end, which a larger one never reaches.
const std::uint64_t kLastCodePoint = 0x10FFFF;
/** The most code points a font may name: every script the game can show
    lies in Unicode's first 65536. A tiny size would fit many more on a
    sheet, but each is walked and rendered at the start, seconds of it. */
const std::uint64_t kMostCodePoints = 65536;
/// The code points a definition without any stands for.
const Ogre::Font::CodePointRange kPrintableAscii(32, 126);
/// Rows of the sheet converted and uploaded at a time.
const std::uint32_t kUploadBandRows = 32;
/// A painted sheet's texture: a byte each of red, green, blue and alpha, as the driver keeps a texture.
const Ogre::PixelFormat kSheetFormat = Ogre::PF_A8B8G8R8;

/// FreeType's library and one face read from the font file's bytes.
class Face
{
public:
    Face(const unsigned char* bytes, std::size_t byteCount, const std::string& file, const GlyphSheetSpec& spec)
    {
        if (FT_Init_FreeType(&mLibrary) != 0)
            QOR_THROW("FreeType can't be started to paint " + file);
        if (FT_New_Memory_Face(mLibrary, reinterpret_cast<const FT_Byte*>(bytes), static_cast<FT_Long>(byteCount), 0,
                               &mFace) != 0)
        {
            FT_Done_FreeType(mLibrary);
            QOR_THROW(file + ": not a font FreeType can read");
        }
        const FT_F26Dot6 size = static_cast<FT_F26Dot6>(spec.points * 64.0f);
        if (FT_Set_Char_Size(mFace, size, 0, spec.dotsPerInch, spec.dotsPerInch) != 0)
        {
            FT_Done_Face(mFace);
            FT_Done_FreeType(mLibrary);
            QOR_THROW(file + ": can't be set to " + std::to_string(spec.points) + " points at " +
                      std::to_string(spec.dotsPerInch) + " dots an inch");
        }
    }
    ~Face()
    {
        FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    /// The code point's glyph rendered, or null when the font can't render it.
    FT_GlyphSlot render(Ogre::Font::CodePoint codePoint)
    {
        FT_GlyphSlot glyph = load(codePoint);
        return glyph && renderLoaded() ? glyph : nullptr;
    }
    /// The code point's glyph as the font has it, not rendered yet; null when the font can't load it.
    FT_GlyphSlot load(Ogre::Font::CodePoint codePoint)
    {
        return FT_Load_Char(mFace, codePoint, FT_LOAD_DEFAULT) == 0 ? mFace->glyph : nullptr;
    }
    /// Renders the glyph load() gave, as FT_LOAD_RENDER would have; false when the font can't.
    bool renderLoaded() { return FT_Render_Glyph(mFace->glyph, FT_RENDER_MODE_NORMAL) == 0; }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

/** A glyph's picture in grey levels as the sheet's first walk rendered it,
    kept for the second walk so that FreeType renders it once. A glyph
    without one, or past the budget, is not kept: the second walk
    renders it again. */
struct RenderedGlyph
{
    bool kept = false; ///< the fields below hold the glyph
    unsigned rows = 0;
    unsigned width = 0;
    FT_Pos bearingX64 = 0;
    FT_Pos bearingY64 = 0;
    FT_Pos advance64 = 0;
    std::vector<unsigned char> coverage; ///< row after row, `width` bytes each

    /// Takes the rendered glyph's measures and grey levels, its rows without the bitmap's padding.
    void copyFrom(const FT_GlyphSlotRec& glyph)
    {
        const FT_Bitmap& bitmap = glyph.bitmap;
        rows = bitmap.rows;
        width = bitmap.width;
        bearingX64 = glyph.metrics.horiBearingX;
        bearingY64 = glyph.metrics.horiBearingY;
        advance64 = glyph.advance.x;
        coverage.resize(static_cast<std::size_t>(bitmap.rows) * bitmap.width);
        for (unsigned row = 0; row < bitmap.rows; ++row)
            std::copy_n(bitmap.buffer + static_cast<long>(row) * bitmap.pitch, bitmap.width,
                        coverage.begin() + static_cast<std::ptrdiff_t>(row) * bitmap.width);
    }
};

/// Calls the action with every code point of the ranges, in order.
template <typename Action>
void forEachCodePoint(const Ogre::Font::CodePointRangeList& ranges, Action action)
{
    for (const Ogre::Font::CodePointRange& range : ranges)
        for (std::uint64_t cp = range.first; cp <= range.second; ++cp)
            action(static_cast<Ogre::Font::CodePoint>(cp));
}

/** The code points of the ranges in the order the engine walks them, each
    once: a code point a definition names again has its glyph already. */
Ogre::Font::CodePointRangeList withoutRepeats(const Ogre::Font::CodePointRangeList& ranges)
{
    Ogre::Font::CodePointRangeList kept;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen; ///< the ranges walked so far, apart and in order
    for (const Ogre::Font::CodePointRange& range : ranges)
    {
        if (range.second < range.first)
            continue;
        const std::uint64_t last = range.second;
        std::uint64_t from = range.first;
        for (const auto& walked : seen)
        {
            if (walked.second < from)
                continue;
            if (walked.first > last)
                break;
            if (walked.first > from)
                kept.push_back(Ogre::Font::CodePointRange(static_cast<Ogre::Font::CodePoint>(from),
                                                          static_cast<Ogre::Font::CodePoint>(walked.first - 1)));
            from = walked.second + 1;
            if (from > last)
                break;
        }
        if (from <= last)
            kept.push_back(Ogre::Font::CodePointRange(static_cast<Ogre::Font::CodePoint>(from), range.second));
        seen.emplace_back(range.first, last);
        std::sort(seen.begin(), seen.end());
        std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
        for (const auto& walked : seen)
            if (!merged.empty() && walked.first <= merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, walked.second);
            else
                merged.push_back(walked);
        seen.swap(merged);
    }
    return kept;
}

std::uint64_t countCodePoints(const Ogre::Font::CodePointRangeList& ranges)
{
    std::uint64_t count = 0;
    for (const Ogre::Font::CodePointRange& range : ranges)
        count += static_cast<std::uint64_t>(range.second) - range.first + 1;
    return count;
}

/** The side of the sheet for cells of the size, `codePoints` of them; a
    side above kLargestSide (its last bit set) when they would not fit one.
    As the engine sizes it: the side of the cells' area and one cell more, to
    the next power of two. The cells only grow as glyphs are measured, so a
    size that does not fit at some glyph never fits after it. */
std::uint64_t sheetSide(FT_Pos cellWidth, FT_Pos cellHeight, std::uint64_t codePoints, double& rawSize)
{
    rawSize = static_cast<double>(cellWidth + kCellGap) * static_cast<double>(cellHeight + kCellGap) *
              static_cast<double>(codePoints);
    const std::uint64_t largestSide = kLargestSide;
    if (rawSize > static_cast<double>(largestSide * largestSide) ||
        std::max(cellWidth, cellHeight) > static_cast<FT_Pos>(kLargestSide))
        return largestSide + 1;
    return Ogre::Bitwise::firstPO2From(static_cast<std::uint32_t>(std::sqrt(static_cast<float>(rawSize))) +
                                       static_cast<std::uint32_t>(std::max(cellWidth, cellHeight)));
}

/// Keeps a painted sheet for its texture, which reloads from it.
class SheetTextureLoader : public Ogre::ManualResourceLoader
{
public:
    explicit SheetTextureLoader(GlyphSheet sheet) : mSheet(std::move(sheet)) {}

    void loadResource(Ogre::Resource* resource) override
    {
        // The coverage in every channel, held as the layers' atlases are (red,
        // green, blue and alpha bytes): a text then draws as a picture does
        // (texel times vertex colour, the look of the text program without a
        // shadow), and a software renderer draws both with one pipeline it
        // builds once. The bytes go in the order the texture keeps them, so
        // that the driver copies them as they are where it would swap red
        // and blue of every texel. Uploaded a band of rows at a time through
        // one small buffer: a copy of the whole sheet would be as large as
        // the texture itself.
        Ogre::Texture& texture = *static_cast<Ogre::Texture*>(resource);
        const std::uint32_t width = static_cast<std::uint32_t>(mSheet.width);
        const std::uint32_t height = static_cast<std::uint32_t>(mSheet.height);
        texture.setTextureType(Ogre::TEX_TYPE_2D);
        texture.setWidth(width);
        texture.setHeight(height);
        texture.setDepth(1);
        texture.setFormat(kSheetFormat);
        texture.setNumMipmaps(0);
        texture.createInternalResources();
        const Ogre::HardwarePixelBufferSharedPtr buffer = texture.getBuffer();
        std::vector<unsigned char> band(static_cast<std::size_t>(width) * kUploadBandRows * 4);
        for (std::uint32_t top = 0; top < height; top += kUploadBandRows)
        {
            const std::uint32_t rows = std::min(kUploadBandRows, height - top);
            const std::size_t first = static_cast<std::size_t>(top) * width;
            for (std::size_t i = 0; i < static_cast<std::size_t>(rows) * width; ++i)
                std::fill_n(band.begin() + static_cast<std::ptrdiff_t>(4 * i), 4, mSheet.pixels[2 * (first + i) + 1]);
            buffer->blitFromMemory(Ogre::PixelBox(width, rows, 1, kSheetFormat, band.data()),
                                   Ogre::Box(0, top, width, top + rows));
        }
    }

    const GlyphSheet& getSheet() const { return mSheet; }

private:
    GlyphSheet mSheet;
};

/// The sheets being painted, by font name.
std::map<std::string, std::future<GlyphSheet>>& paintings()
{
    static std::map<std::string, std::future<GlyphSheet>> sheets;
    return sheets;
}

/// The adopted sheets' loaders, by texture name: a texture holds its loader as long as it lives.
std::map<std::string, std::unique_ptr<SheetTextureLoader>>& sheetLoaders()
{
    static std::map<std::string, std::unique_ptr<SheetTextureLoader>> loaders;
    return loaders;
}

} // namespace

void checkCodePoints(const Ogre::Font::CodePointRangeList& ranges, const std::string& file)
{
    // Every glyph takes at least a pixel of the sheet, with its gaps.
    const std::uint64_t largestCount = static_cast<std::uint64_t>(kLargestSide) * kLargestSide;
    std::uint64_t count = 0;
    for (const Ogre::Font::CodePointRange& range : ranges)
    {
        if (range.second > kLastCodePoint)
            QOR_THROW(file + ": code point " + std::to_string(range.second) + " is past Unicode's last, " +
                      std::to_string(kLastCodePoint));
        if (range.second >= range.first)
            count += static_cast<std::uint64_t>(range.second) - range.first + 1;
        if (count > largestCount)
            QOR_THROW(file + ": more code points than a sheet of " + std::to_string(kLargestSide) +
                      " pixels a side holds");
    }
    const std::uint64_t distinct = countCodePoints(withoutRepeats(ranges));
    if (distinct > kMostCodePoints)
        QOR_THROW(file + ": " + std::to_string(distinct) + " code points, more than the " +
                  std::to_string(kMostCodePoints) + " a font of the game may name");
}

GlyphSheet paintGlyphSheet(const std::string& fontBytes, const std::string& file, const GlyphSheetSpec& spec,
                           std::size_t keptGlyphBytes)
{
    return paintGlyphSheet(reinterpret_cast<const unsigned char*>(fontBytes.data()), fontBytes.size(), file, spec,
                           keptGlyphBytes);
}

GlyphSheet paintGlyphSheet(const unsigned char* fontBytes, std::size_t fontSize, const std::string& file,
                           const GlyphSheetSpec& spec, std::size_t keptGlyphBytes)
{
    Ogre::Font::CodePointRangeList ranges = spec.ranges;
    if (ranges.empty())
        ranges.push_back(kPrintableAscii);
    checkCodePoints(ranges, file);
    ranges = withoutRepeats(ranges);
    const std::uint64_t codePoints = countCodePoints(ranges);
    // A glyph taller than a sheet never fits one; FreeType takes the size in
    // 64ths of a point, and no resolution as 72 dots an inch.
    const double dotsPerInch = spec.dotsPerInch > 0 ? spec.dotsPerInch : kDefaultDotsPerInch;
    const double pixels = static_cast<double>(spec.points) * dotsPerInch / kDefaultDotsPerInch;
    if (!(spec.points > 0.0f) || !(pixels <= kLargestSide))
        QOR_THROW(file + ": can't be set to " + std::to_string(spec.points) + " points at " +
                  std::to_string(spec.dotsPerInch) + " dots an inch");
    Face face(fontBytes, fontSize, file, spec);

    // Every cell is as high as the tallest glyph reaches below the highest
    // bearing and as wide as the widest advance; a code point without a
    // glyph counts towards the sheet's size all the same.
    FT_Pos cellHeight64 = 0;
    FT_Pos maxBearing64 = 0;
    FT_Pos cellWidth = 0;
    std::vector<RenderedGlyph> rendered;
    std::size_t keptBytes = 0;
    double rawSize = 0.0;
    const auto refuseOutgrown = [&]() {
        QOR_THROW(file + ": its glyphs would not fit a sheet of " + std::to_string(kLargestSide) + " pixels a side");
    };
    // What the glyphs' pictures cover together: as much as a sheet at most,
    // where the cells are cut from. Rendering costs as much as a picture is large.
    const double largestPictures = static_cast<double>(kLargestSide) * kLargestSide;
    double pictures = 0.0;
    forEachCodePoint(ranges, [&](Ogre::Font::CodePoint cp) {
        // A glyph is measured as the renderer will size its picture before
        // it is rendered: one that would outgrow the sheet is refused first.
        const FT_GlyphSlot loaded = face.load(cp);
        if (loaded && loaded->format == FT_GLYPH_FORMAT_OUTLINE)
        {
            // The renderer's picture spans the box's whole pixels.
            FT_BBox box;
            FT_Outline_Get_CBox(&loaded->outline, &box);
            const auto pixelsAcross = [](FT_Pos low64, FT_Pos high64) {
                return std::ceil(static_cast<double>(high64) / 64.0) - std::floor(static_cast<double>(low64) / 64.0);
            };
            const double across = pixelsAcross(box.xMin, box.xMax);
            const double down = pixelsAcross(box.yMin, box.yMax);
            pictures += across * down;
            const FT_Pos rows64 = static_cast<FT_Pos>(std::min(down, 2.0 * kLargestSide)) << 6;
            const FT_Pos height64 = std::max<FT_Pos>(cellHeight64, 2 * rows64 - loaded->metrics.horiBearingY);
            const FT_Pos width =
                std::max<FT_Pos>(cellWidth, (loaded->advance.x >> 6) + (loaded->metrics.horiBearingX >> 6));
            if (across > kLargestSide || down > kLargestSide || pictures > largestPictures ||
                sheetSide(width, height64 >> 6, codePoints, rawSize) > kLargestSide)
                refuseOutgrown();
        }
        const FT_GlyphSlot glyph = loaded && face.renderLoaded() ? loaded : nullptr;
        // Every glyph walked is noted while the budget lasts, so that the
        // second walk finds each kept one in its place.
        const bool keeping = keptBytes < keptGlyphBytes;
        if (keeping)
        {
            rendered.emplace_back();
            keptBytes += sizeof(RenderedGlyph);
        }
        if (!glyph)
            return;
        const FT_Bitmap& bitmap = glyph->bitmap;
        if (keeping && bitmap.buffer && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
            bitmap.pitch >= static_cast<int>(bitmap.width))
        {
            RenderedGlyph& kept = rendered.back();
            kept.kept = true;
            kept.copyFrom(*glyph);
            keptBytes += kept.coverage.size();
        }
        cellHeight64 = std::max<FT_Pos>(cellHeight64, 2 * (static_cast<FT_Pos>(glyph->bitmap.rows) << 6) -
                                                          glyph->metrics.horiBearingY);
        maxBearing64 = std::max<FT_Pos>(maxBearing64, glyph->metrics.horiBearingY);
        cellWidth = std::max<FT_Pos>(cellWidth, (glyph->advance.x >> 6) + (glyph->metrics.horiBearingX >> 6));
        // Every code point counts towards the sheet's size: the cells so far
        // times them all is already too large, whatever the walk finds next.
        if (sheetSide(cellWidth, cellHeight64 >> 6, codePoints, rawSize) > kLargestSide)
            refuseOutgrown();
    });
    const FT_Pos cellHeight = cellHeight64 >> 6;
    // Half as high as the engine's sheet when half is enough.
    const std::uint32_t side = static_cast<std::uint32_t>(sheetSide(cellWidth, cellHeight, codePoints, rawSize));
    if (side > kLargestSide)
        refuseOutgrown();

    // The glyph of the code point the walk is at: the one kept from the
    // measuring walk, or rendered again; null for a glyph without a picture
    // (a blank), which has no cell: the text boxes space blanks themselves.
    std::size_t walked = 0;
    RenderedGlyph again;
    const auto nextGlyph = [&](Ogre::Font::CodePoint cp) -> const RenderedGlyph* {
        const RenderedGlyph* glyph = walked < rendered.size() && rendered[walked].kept ? &rendered[walked] : nullptr;
        ++walked;
        if (glyph)
            return glyph;
        const FT_GlyphSlot slot = face.render(cp);
        if (!slot || !slot->bitmap.buffer)
            return nullptr;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < static_cast<int>(bitmap.width))
            QOR_THROW(file + ": glyph " + std::to_string(cp) + " is not rendered in grey levels");
        again.copyFrom(*slot);
        return &again;
    };
    // The cells go in rows across the sheet: a glyph that would reach the
    // row's last column starts the next row.
    const long sheetWidth = static_cast<long>(side);
    long x = 0;
    long y = 0;
    const auto place = [&](long advance) {
        if (sheetWidth - 1 < x + advance)
        {
            y += cellHeight + kCellGap;
            x = 0;
        }
    };
    // The rows come first: the sheet is only as high as they need, with a
    // blank row under the last as under every other. The engine's sheet
    // leaves the rest blank, most of it for a font of one alphabet, which
    // would only cost the texture's memory.
    forEachCodePoint(ranges, [&](Ogre::Font::CodePoint cp) {
        if (const RenderedGlyph* glyph = nextGlyph(cp))
        {
            const long advance = glyph->advance64 >> 6;
            place(advance);
            x += advance + kCellGap;
        }
    });
    const std::uint32_t engineHeight = static_cast<double>(side) * side * 0.5 >= rawSize ? side / 2 : side;
    const std::uint32_t rowsHeight = static_cast<std::uint32_t>(y + cellHeight + kCellGap);

    GlyphSheet sheet;
    sheet.width = side;
    sheet.height = std::min(engineHeight, Ogre::Bitwise::firstPO2From(rowsHeight));
    const float width = static_cast<float>(sheet.width);
    const float height = static_cast<float>(sheet.height);
    // Black and clear where no glyph covers the sheet.
    sheet.pixels.assign(sheet.width * sheet.height * 2, 0);

    const long rowBytes = static_cast<long>(sheet.width) * 2;
    const long sheetBytes = static_cast<long>(sheet.pixels.size());
    x = 0;
    y = 0;
    walked = 0;
    forEachCodePoint(ranges, [&](Ogre::Font::CodePoint cp) {
        const RenderedGlyph* glyph = nextGlyph(cp);
        if (!glyph)
            return;
        const long advance = glyph->advance64 >> 6;
        place(advance);
        const long top = y + (maxBearing64 >> 6) - (glyph->bearingY64 >> 6);
        const long left = x + (glyph->bearingX64 >> 6);
        for (unsigned row = 0; row < glyph->rows; ++row)
        {
            // What of a glyph reaches out of its cell (left of its pen, past its
            // advance) is cut off, as in the engine's sheet.
            const long start = (top + static_cast<long>(row)) * rowBytes + left * 2;
            const unsigned char* coverage = glyph->coverage.data() + static_cast<std::size_t>(row) * glyph->width;
            for (unsigned column = 0; column < glyph->width; ++column)
            {
                const long at = start + static_cast<long>(column) * 2;
                const long px = left + static_cast<long>(column);
                if (px < x || px >= x + advance || px >= static_cast<long>(sheet.width) ||
                    top + static_cast<long>(row) < 0 || at < 0 || at + 1 >= sheetBytes)
                    continue;
                sheet.pixels[static_cast<std::size_t>(at)] = spec.antialiasColour ? coverage[column] : 0xFF;
                sheet.pixels[static_cast<std::size_t>(at) + 1] = coverage[column];
            }
        }
        GlyphSheet::Cell cell;
        cell.codePoint = cp;
        cell.u0 = static_cast<float>(x) / width;
        cell.v0 = static_cast<float>(y) / height;
        cell.u1 = static_cast<float>(x + advance) / width;
        cell.v1 = static_cast<float>(y + cellHeight) / height;
        sheet.cells.push_back(cell);
        x += advance + kCellGap;
    });
    return sheet;
}

void GlyphSheetPainter::paintAhead(const Ogre::FontPtr& font)
{
    if (!font || font->isLoaded() || font->getType() != Ogre::FT_TRUETYPE || paintings().count(font->getName()))
        return;
    // The file is found and opened here, as the resource groups are the main
    // thread's; one that can't be opened is left for the engine to report
    // when it loads the font. A file in a folder is mapped into memory on
    // the painting thread, which reads only the parts of it that the code
    // points need: no copy of a whole font; a plain file elsewhere is read
    // there, any other stream here.
    Ogre::DataStreamPtr stream;
    std::string bytes;
    std::string path;
    try
    {
        stream =
            Ogre::ResourceGroupManager::getSingleton().openResource(font->getSource(), font->getGroup(), font.get());
        if (std::dynamic_pointer_cast<Ogre::FileStreamDataStream>(stream))
            path = FolderArchive::findFileOnDisk(font->getGroup(), font->getSource());
        else
        {
            bytes = stream->getAsString();
            stream->close();
            stream.reset();
        }
    }
    catch (const Ogre::Exception&)
    {
        return;
    }
    GlyphSheetSpec spec;
    spec.points = font->getTrueTypeSize();
    // The engine's fonts grow with the interface's pixel ratio.
    const float pixelRatio =
        Ogre::OverlayManager::getSingletonPtr() ? Ogre::OverlayManager::getSingleton().getPixelRatio() : 1.0f;
    spec.dotsPerInch = static_cast<unsigned>(static_cast<float>(font->getTrueTypeResolution()) * pixelRatio);
    spec.ranges = font->getCodePointRangeList();
    spec.antialiasColour = font->getAntialiasColour();
    paintings()[font->getName()] =
        std::async(std::launch::async, [stream = std::move(stream), bytes = std::move(bytes), path = std::move(path),
                                        file = font->getSource(), spec = std::move(spec)]() mutable {
            const CrashReporter::ThreadSignalStack signalStack;
            if (!path.empty())
            {
                const QOR::MappedFile mapped(path);
                if (mapped.isOpen())
                {
                    stream->close();
                    stream.reset();
                    return paintGlyphSheet(mapped.getBytes(), mapped.getSize(), file, spec);
                }
            }
            if (stream)
            {
                bytes = stream->getAsString();
                stream->close();
                stream.reset();
            }
            return paintGlyphSheet(bytes, file, spec);
        });
}

bool GlyphSheetPainter::drawsFromSheet(const Ogre::Font& font)
{
    return font.getType() == Ogre::FT_IMAGE && sheetLoaders().count(font.getSource()) != 0;
}

bool GlyphSheetPainter::adopt(Ogre::Font& font)
{
    auto painting = paintings().find(font.getName());
    if (painting == paintings().end())
        return false;
    std::future<GlyphSheet> sheet = std::move(painting->second);
    paintings().erase(painting);
    if (font.isLoaded() || font.getType() != Ogre::FT_TRUETYPE)
        return false;

    // A font the painter refused is refused: the engine's own renderer
    // would meet the same glyphs, slower, and stops the program on some.
    std::unique_ptr<SheetTextureLoader> loader;
    try
    {
        loader.reset(new SheetTextureLoader(sheet.get()));
    }
    catch (const std::exception& e)
    {
        // The painter's refusals name the font file first.
        std::string reason = e.what();
        reason = reason.substr(0, reason.find("\nThrown in "));
        if (reason.compare(0, font.getSource().size() + 2, font.getSource() + ": ") == 0)
            reason.erase(0, font.getSource().size() + 2);
        QOR_THROW("The font " + font.getName() + (font.getOrigin().empty() ? "" : " of " + font.getOrigin()) +
                  " can't be drawn from " + font.getSource() + ": " + reason);
    }
    // Named as the engine names a TrueType font's texture; one of that name
    // already there is the engine's own, left as it is.
    const std::string textureName = font.getName() + "Texture";
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (textures.resourceExists(textureName, font.getGroup()))
        return false;
    // Kept before the texture holds it; one kept under the name before lost its texture with an engine gone.
    std::unique_ptr<SheetTextureLoader>& kept = sheetLoaders()[textureName];
    kept = std::move(loader);
    Ogre::TexturePtr texture = textures.create(textureName, font.getGroup(), true, kept.get());
    texture->setTextureType(Ogre::TEX_TYPE_2D);
    texture->setNumMipmaps(0);
    texture->load();

    const GlyphSheet& painted = kept->getSheet();
    const float aspect = static_cast<float>(painted.width) / static_cast<float>(painted.height);
    for (const GlyphSheet::Cell& cell : painted.cells)
        font.setGlyphTexCoords(cell.codePoint, cell.u0, cell.v0, cell.u1, cell.v1, aspect);
    font.setType(Ogre::FT_IMAGE);
    font.setSource(textureName);
    return true;
}

} // namespace VelGui
