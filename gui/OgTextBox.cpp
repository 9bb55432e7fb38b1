/*
 * Turns UTF-8 captions into textured glyph quads and draws them through Ogre, using the fonts and
 * metrics listed in a font size file. A font manager reads that file and follows the active
 * language; its font entries load a font and build its materials on first use, and a text box
 * borrows one by name. Changes to a box's text, place or colours only mark it dirty; rendering
 * then wraps a copy of the caption where needed, writes the corners in clip coordinates and queues
 * the box. The fonts' data must be loaded before a box takes its font, and its font before a
 * shadow colour.
 */
#include "gui/OgTextBox.h"

#include "gui/Element.h"
#include "gui/GlyphSheet.h"
#include "gui/OgLayer.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <OgreException.h>
#include <OgreGpuProgramManager.h>
#include <OgreGpuProgramParams.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>

namespace VelGui
{

const char* const kTextVertexProgram = "Font/VP";
const char* const kLayerFragmentProgram = "Layer/FP";

namespace
{
/// Longest line of the font size file.
const std::size_t kMaxFontLine = 199;
/// Largest metric a font size entry may give, in pixels.
const long kMaxFontMetric = 4096;
/// Vertices per glyph: two triangles without indices.
const std::size_t kVerticesPerGlyph = 6;
/// Glyph room of a new text box.
const std::size_t kInitialGlyphs = 12;
// setFontName appends this to the plain font name, while paintAhead and refreshFonts recognise a
// font's script by it, so the names in the font size file have to end exactly like this.
const char* const kCyrillicSuffix = "_Cyrillic";
/// The language whose texts the "_Cyrillic" fonts draw.
const char* const kCyrillicLanguage = "RU-RU";

// Drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. layoutText uses it to start
// lines at whole offsets.
float cut(float v)
{
    return std::trunc(v);
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction is unsigned: a text shorter than the
    // ending would wrap round to a huge start position and make compare throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Draws fonts that use the engine's own sheet, and the shadowed clones of all fonts. A painted
// sheet without a shadow takes the layers' program instead.
const char* const kTextFragmentProgram = "Font/FP";

/// A constant of a text program at a place of its registers of four floats.
struct RegisterName
{
    const char* name;
    Ogre::GpuConstantType type;
    std::size_t firstFloat; ///< the register times four, plus the component
    std::size_t floats;
};

/** Gives the constants of a text program in the assembly language, which
    carries no names of its own, the names the text boxes set them by. A
    program in a shading language (whose names come from its source), one
    named already and one that isn't there are left alone. */
void nameAssemblyConstants(const char* programName, std::initializer_list<RegisterName> names)
{
    Ogre::GpuProgramManager* programs = Ogre::GpuProgramManager::getSingletonPtr();
    const Ogre::GpuProgramPtr program = programs ? programs->getByName(programName, Ogre::RGN_AUTODETECT) : nullptr;
    // getMaterial comes here once per font, so the test for an empty map makes later calls leave
    // the names of the first one in place.
    if (!program || program->getLanguage() != "asm" || !program->getConstantDefinitions().map.empty())
        return;
    Ogre::GpuNamedConstants constants;
    for (const RegisterName& entry : names)
    {
        Ogre::GpuConstantDefinition definition;
        definition.constType = entry.type;
        // The physical index counts floats and the logical index counts registers. shadow_strength
        // at float 3 therefore lies in register 0, in the fourth component, next to the three of
        // shadow_color.
        definition.physicalIndex = entry.firstFloat;
        definition.logicalIndex = entry.firstFloat / 4;
        definition.elementSize = entry.floats;
        definition.arraySize = 1;
        definition.variability = Ogre::GPV_ALL;
        constants.map.emplace(entry.name, definition);
        // Whole registers.
        constants.floatBufferSize = std::max(constants.floatBufferSize, (entry.firstFloat + entry.floats + 3) / 4 * 4);
    }
    program->setManualNamedConstants(constants);
}

/// The names of the text programs' constants, where the programs don't carry them.
void nameTextProgramConstants()
{
    nameAssemblyConstants(kTextVertexProgram, {{"worldViewProj", Ogre::GCT_MATRIX_4X4, 0, 16}});
    nameAssemblyConstants(kTextFragmentProgram,
                          {{"shadow_color", Ogre::GCT_FLOAT3, 0, 4}, {"shadow_strength", Ogre::GCT_FLOAT1, 3, 1}});
}

}

// ---------------------------------------------------------------- text helpers

bool isLineBreak(unsigned int code)
{
    return code == 10 || code == 13 || code == 133;
}

// Breaks lines in place and returns how many line break codes were met or made. A blank is
// overwritten by code 13, so breaking at blanks keeps the length; cutting long words inserts or
// erases codes. Width is in scaled units, as each advance is multiplied by scaleX. Without
// cutLongWords, a word wider than the box runs over its edge.
int wrapText(std::vector<unsigned int>& text, const GlyphMetrics& metrics, float scaleX, float width, bool cutLongWords)
{
    int breaks = 0;
    float w = 0.0f;
    std::size_t lastBlank = 0;
    bool haveBlank = false;
    std::size_t lineStart = 0;
    int wordBreaks = 0; ///< lines the word under way went on to
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const unsigned int code = text[i];
        if (isLineBreak(code))
        {
            w = 0.0f;
            haveBlank = false;
            lineStart = i + 1;
            wordBreaks = 0;
            ++breaks;
            continue;
        }
        if (code == ' ')
        {
            lastBlank = i;
            haveBlank = true;
            wordBreaks = 0;
        }
        const float advance = metrics.advance(code) * scaleX;
        w += advance;
        // With advances of 10 and a width of 50, "aaa bbb" reaches 50 at the first b, so the blank
        // at index 3 becomes the break. Setting i back to it makes the loop measure "bbb" again
        // from the start of the new line, since w had counted part of it on the old one.
        if (w >= width && haveBlank)
        {
            text[lastBlank] = 13;
            i = lastBlank;
            lineStart = i + 1;
            w = 0.0f;
            haveBlank = false;
            ++breaks;
        }
        else if (cutLongWords && w > width && !haveBlank && i > lineStart && wordBreaks < kMostLongWordBreaks)
        {
            // No blank to break at: the word alone is wider than the box. It goes on in the next line, so
            // that a file's name reads whole.
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(i), 13u);
            // The inserted break now sits at i and the character that didn't fit at i + 1, where
            // the loop goes on with it. With advances of 10 and a width of 35, "abcdefgh" gets its
            // first break after "abc". The test i > lineStart leaves at least one character on a
            // line, however narrow the box, so the loop moves on.
            lineStart = i + 1;
            w = 0.0f;
            ++wordBreaks;
            ++breaks;
        }
        else if (cutLongWords && w > width && !haveBlank && i > lineStart)
        {
            // A word longer than that: its rest up to the next blank or line break goes, and the line goes on
            // from there.
            std::size_t end = i;
            while (end < text.size() && text[end] != ' ' && !isLineBreak(text[end]))
                ++end;
            text.erase(text.begin() + static_cast<std::ptrdiff_t>(i), text.begin() + static_cast<std::ptrdiff_t>(end));
            // Of the erased characters only the first had been added to w, so one advance is taken
            // off.
            w -= advance;
            // The blank or line break that ended the word has moved to i; stepping back lets the
            // loop's increment land on it. i is above lineStart here, so it can't drop below zero.
            --i;
        }
    }
    return breaks;
}

// Cuts the text before the break that would begin one line too many and returns the breaks left.
// With maxLines 2 the first break stays, the second goes together with all that follows, and the
// result is 1. A maxLines below 1 counts as 1, so the first line is kept in any case.
int keepLines(std::vector<unsigned int>& text, int maxLines)
{
    int breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (!isLineBreak(text[i]))
            continue;
        if (breaks + 1 >= std::max(1, maxLines))
        {
            text.erase(text.begin() + static_cast<std::ptrdiff_t>(i), text.end());
            break;
        }
        // A break of two codes (13 then 10) is one line break.
        if (text[i] == 13 && i + 1 < text.size() && text[i + 1] == 10)
            ++i;
        ++breaks;
    }
    return breaks;
}

int linesThatFit(float boxHeight, float lineHeight, float lineSpace)
{
    // Also guards the division below for fonts whose metrics give no line height.
    if (lineHeight <= 0.0f)
        return 1;
    // n lines take n heights and n - 1 spaces; a hair of slack keeps a box made for n lines at n.
    const float lines = (boxHeight + lineSpace) / (lineHeight + lineSpace) + 0.01f;
    // For a height of 62, lines of 20 and a space of 1, this is 63 / 21 + 0.01, so 3 lines. The
    // upper bound keeps the float inside the range of int, and at least one line is reported even
    // for a box lower than that.
    return std::max(1, static_cast<int>(std::min(lines, 1.0e6f)));
}

// Adds up the advances from start to the next line break or the end, blanks at the end of the line
// included. layoutText calls it once per line to align it.
float measureLine(const std::vector<unsigned int>& text, std::size_t start, const GlyphMetrics& metrics, float scaleX)
{
    float width = 0.0f;
    for (std::size_t i = start; i < text.size() && !isLineBreak(text[i]); ++i)
        width += metrics.advance(text[i]) * scaleX;
    return width;
}

// Strict decoder: it returns false at the first malformed sequence and writes out only on success,
// so a caller's old text survives a failure. The lead byte gives the length and the top bits, and
// each following byte adds six more: D0 96 gives 0x10, then 0x10 * 64 + 0x16 = 0x416.
bool decodeUtf8(const std::string& text, std::vector<unsigned int>& out)
{
    std::vector<unsigned int> result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned int code = 0;
        std::size_t length = 0;
        if (lead < 0x80)
        {
            code = lead;
            length = 1;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            // Leads C0 and C1 are left out of this range because they could only start overlong
            // forms of codes below 0x80. Stray continuation bytes fall through to the final else.
            code = lead & 0x1F;
            length = 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            code = lead & 0x0F;
            length = 3;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            code = lead & 0x07;
            length = 4;
        }
        else
            return false;
        // A sequence cut off by the end of the text fails here, before the loop below would read
        // past it.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        result.push_back(code);
        i += length;
    }
    out.swap(result);
    return true;
}

// The reverse of decodeUtf8: 0x416 becomes D0 96. Codes aren't checked here, so a surrogate or a
// value beyond Unicode handed to appendChar would come out as bytes that decodeUtf8 refuses.
std::string encodeUtf8(const std::vector<unsigned int>& text)
{
    std::string out;
    for (unsigned int code : text)
    {
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Makes text of unknown origin fit for setCaption, which throws on bad encoding: what comes out is
// encoded again from valid codes. Control characters go, tabs and carriage returns among them, and
// the line feed is the one that stays.
std::string cleanOutsideText(const std::string& text)
{
    std::vector<unsigned int> kept;
    for (std::size_t i = 0; i < text.size();)
    {
        // Decode one character at a time; an invalid byte is dropped alone.
        std::size_t length = 1;
        // The lead byte only suggests a length; decodeUtf8 then judges the whole piece. After a
        // failure i moves on by one byte, so a valid character right behind a broken lead is still
        // found.
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        std::vector<unsigned int> one;
        if (i + length <= text.size() && decodeUtf8(text.substr(i, length), one) && one.size() == 1)
        {
            const unsigned int code = one[0];
            const bool control = code < 32 || (code >= 127 && code < 160);
            if (!control || code == '\n')
                kept.push_back(code);
            i += length;
        }
        else
            ++i;
    }
    return encodeUtf8(kept);
}

// ---------------------------------------------------------------- font size file

std::vector<FontSizeEntry> parseFontSizes(const std::string& text, const std::string& file)
{
    std::vector<FontSizeEntry> entries;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tested before comments are skipped, so a comment line over the limit throws as well.
        if (line.size() > kMaxFontLine)
            QOR_THROW("Bad font size file " + file + ": line " + std::to_string(number) + " is too long");
        if (line.compare(0, 2, "//") == 0)
            continue;
        std::istringstream items(line);
        FontSizeEntry entry;
        if (!(items >> entry.name))
            continue;
        // This order is the file format: glyph height, top gap, centre offset, space width, line
        // height. Changing it would silently reassign the numbers of existing files.
        int* fields[5] = {&entry.metrics.glyphHeight, &entry.metrics.topGap, &entry.metrics.centreOffset,
                          &entry.metrics.spaceWidth, &entry.metrics.lineHeight};
        for (int* field : fields)
        {
            std::string label;
            std::string value;
            if (!(items >> label >> value))
                QOR_THROW("Bad font size file " + file + ": line " + std::to_string(number) + " (" +
                          QOR::clipText(entry.name) + ") has fewer than five metrics");
            char* end = nullptr;
            const long parsed = std::strtol(value.c_str(), &end, 10);
            // The whole item must be a number, so "12px" is refused because of its rest. A value
            // too large for long comes back from strtol as the largest long and fails the upper
            // limit.
            if (end == value.c_str() || *end != '\0' || parsed < 0 || parsed > kMaxFontMetric)
                QOR_THROW("Bad font size file " + file + ": line " + std::to_string(number) + " (" +
                          QOR::clipText(entry.name) + ") has a bad number '" + QOR::clipText(value) + "'");
            *field = static_cast<int>(parsed);
        }
        entries.push_back(entry);
    }
    return entries;
}

// ---------------------------------------------------------------- FontData

FontData::FontData(const std::shared_ptr<Ogre::Font>& font, const FontMetrics& metrics)
    : mpFont(font), mMetrics(metrics)
{
    QOR_ASSERT(mpFont);
}

// Loads the font at the first call and sets up its material for text; later calls return the
// stored one. A font that was loaded elsewhere is neither adopted by the painter nor checked
// again, but its material is set up just the same.
const Ogre::MaterialPtr& FontData::getMaterial()
{
    if (mMaterial)
        return mMaterial;
    if (!mpFont->isLoaded())
    {
        GlyphSheetPainter::adopt(*mpFont);
        // The engine walks a TrueType font's code points one by one as it loads it.
        if (mpFont->getType() == Ogre::FT_TRUETYPE)
            checkCodePoints(mpFont->getCodePointRangeList(),
                            mpFont->getOrigin().empty() ? mpFont->getName() : mpFont->getOrigin());
    }
    mpFont->load();
    Ogre::MaterialPtr material = mpFont->getMaterial();
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setDepthCheckEnabled(false);
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    // Must come before the programs are set on the pass: the pass makes its parameters from the
    // program, and they know constants by name only if the names exist by then.
    nameTextProgramConstants();
    pass->setVertexProgram(kTextVertexProgram);
    // A painted sheet holds the coverage in every channel: without a shadow
    // its texts draw as the layers' pictures do, filtered as they are (the
    // sheet has no mipmaps), and look as the text program draws them. The
    // engine's own sheet is white.
    if (GlyphSheetPainter::drawsFromSheet(*mpFont))
    {
        pass->setFragmentProgram(kLayerFragmentProgram);
        pass->getTextureUnitState(0)->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_LINEAR);
    }
    else
        pass->setFragmentProgram(kTextFragmentProgram);
    // Stored last, so if loading or setting a program throws, the next call starts over instead of
    // returning a half prepared material.
    mMaterial = material;
    return mMaterial;
}

FontData::~FontData()
{
    // At shutdown the material manager may be gone before the fonts' data; then there is nothing
    // left to remove the clones from. The font's own material isn't removed here.
    if (!Ogre::MaterialManager::getSingletonPtr())
        return;
    for (auto& entry : mShadowMaterials)
        Ogre::MaterialManager::getSingleton().remove(entry.second);
}

// Packs a colour into one decimal number with two digits per channel: red 1, green 0.5 and blue 0
// give 99, 49 and 0, so 994900. Channels are clamped to 0..1 first, alpha is ignored, and colours
// that differ by less than a step may share a key and so a material.
int FontData::shadowKey(const Ogre::ColourValue& colour)
{
    const auto part = [](float v) { return static_cast<int>(99.0f * Ogre::Math::saturate(v)); };
    return part(colour.r) * 10000 + part(colour.g) * 100 + part(colour.b);
}

const Ogre::MaterialPtr& FontData::getShadowMaterial(const Ogre::ColourValue& colour)
{
    const int key = shadowKey(colour);
    auto it = mShadowMaterials.find(key);
    if (it != mShadowMaterials.end())
        return it->second;
    const Ogre::MaterialPtr& material = getMaterial();
    // The number of clones made so far tells their names apart, as Ogre wants a material name to
    // be unique within its group.
    const std::string name = material->getName() + std::to_string(mShadowMaterials.size());
    Ogre::MaterialPtr clone = material->clone(name);
    // The shadow is the text program's.
    clone->getTechnique(0)->getPass(0)->setFragmentProgram(kTextFragmentProgram);
    return mShadowMaterials[key] = clone;
}

// ---------------------------------------------------------------- OgFontManager

OgFontManager::OgFontManager(const Game::Language* language) : mpLanguage(language) {}

OgFontManager::~OgFontManager() = default;

void OgFontManager::loadFontData(const std::string& dataPath, bool tolerateMissingFile)
{
    // The language has to be known before refreshFonts runs below, as that unloads fonts by
    // mCyrillic. The map is still empty at this point, so the call only records the language.
    if (!mLanguageKnown && mpLanguage)
        onLanguageChanged(mpLanguage->getActiveLanguageName());
    QOR_ASSERT_MSG(mFontDataMap.empty(), "Fonts' data already loaded");

    const std::string file = dataPath + "ui/fonts/fonts.sizes";
    std::string text;
    std::string problem;
    if (!QOR::readWholeFile(file, text, problem))
    {
        // The map stays empty in this case: findFontData then returns null and setFontName throws
        // for any name.
        if (tolerateMissingFile)
            return;
        OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, "Could not find file: fonts.sizes",
                    "OgFontManager::loadFontData");
    }
    for (const FontSizeEntry& entry : parseFontSizes(text, file))
    {
        // If a name occurs twice, its first entry counts.
        if (mFontDataMap.count(entry.name))
            continue;
        Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName(
            entry.name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        if (!font)
            QOR_THROW("Font size file " + file + " names an unknown font: " + entry.name);
        mFontDataMap[entry.name].reset(new FontData(font, entry.metrics));
    }
    refreshFonts();
}

// Hands the painter the fonts of one language before they are needed, choosing by the langCode
// passed in and not by the manager's own state. A missing or malformed file ends it quietly;
// loadFontData parses the same file and reports the problem.
void OgFontManager::paintAhead(const std::string& dataPath, const std::string& langCode)
{
    std::string text;
    std::string problem;
    const std::string file = dataPath + "ui/fonts/fonts.sizes";
    if (!QOR::readWholeFile(file, text, problem))
        return;
    const bool cyrillic = langCode == kCyrillicLanguage;
    std::vector<FontSizeEntry> entries;
    try
    {
        entries = parseFontSizes(text, file);
    }
    catch (const QOR::Exception&)
    {
        return;
    }
    for (const FontSizeEntry& entry : entries)
    {
        if (endsWith(entry.name, kCyrillicSuffix) != cyrillic)
            continue;
        GlyphSheetPainter::paintAhead(Ogre::FontManager::getSingleton().getByName(
            entry.name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME));
    }
}

void OgFontManager::onLanguageChanged(const std::string& langCode)
{
    mCyrillic = langCode == kCyrillicLanguage;
    if (!mFontDataMap.empty())
        refreshFonts();
    mLanguageKnown = true;
}

// Frees the materials of fonts in the script not in use. The test for loaded fonts matters,
// because getMaterial would otherwise load a font just to unload its material.
void OgFontManager::refreshFonts()
{
    for (auto& entry : mFontDataMap)
    {
        const bool cyrillic = endsWith(entry.first, kCyrillicSuffix);
        if (cyrillic != mCyrillic && entry.second->isLoaded())
            entry.second->getMaterial()->unload();
    }
}

FontData* OgFontManager::findFontData(const std::string& name)
{
    auto it = mFontDataMap.find(name);
    return it == mFontDataMap.end() ? nullptr : it->second.get();
}

// For names known to have an entry, such as the mFontName of a box; a missing one is an assertion
// failure. Use findFontData where the name may be unknown.
FontData* OgFontManager::getFontData(const std::string& name)
{
    auto it = mFontDataMap.find(name);
    QOR_ASSERT(it != mFontDataMap.end());
    return it->second.get();
}

// ---------------------------------------------------------------- OgTextBox

OgTextBox::OgTextBox(OgFontManager* fonts) : mpFonts(fonts)
{
    // The corners are written in clip coordinates already, so neither a view nor a projection may
    // move them again.
    mUseIdentityProjection = true;
    mUseIdentityView = true;
    mRenderOp.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    mRenderOp.useIndexes = false;
    mRenderOp.vertexData = OGRE_NEW Ogre::VertexData();
    mRenderOp.vertexData->vertexStart = 0;
    // Laid out as the layers' pictures are, whose pipeline the glyphs share:
    // the colours lie beside the corners, and are written with them.
    Ogre::VertexDeclaration* decl = mRenderOp.vertexData->vertexDeclaration;
    // Twelve bytes of position, four of colour and eight of texture coordinates make 24 per
    // vertex. layoutText writes six slots of four bytes in this very order, so both have to change
    // together.
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    decl->addElement(0, 12, Ogre::VertexElement::getBestColourVertexElementType(), Ogre::VES_DIFFUSE);
    decl->addElement(0, 16, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    // The vertices are made with the first layout: a box never shown makes none.
}

OgTextBox::~OgTextBox()
{
    OGRE_DELETE mRenderOp.vertexData;
}

// Makes sure the vertex buffer has room for that many glyphs; it grows but never shrinks. The
// first call makes a buffer even for no glyphs, which layoutText needs because it locks one for an
// empty text too. The initial 12 glyphs take 72 vertices.
void OgTextBox::allocate(std::size_t glyphs)
{
    if (mAllocated > 0 && glyphs <= mAllocated)
        return;
    glyphs = std::max(glyphs, kInitialGlyphs);
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    const std::size_t vertices = glyphs * kVerticesPerGlyph;
    Ogre::VertexBufferBinding* binding = mRenderOp.vertexData->vertexBufferBinding;
    binding->setBinding(0, buffers.createVertexBuffer(mRenderOp.vertexData->vertexDeclaration->getVertexSize(0),
                                                      vertices, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY));
    mAllocated = glyphs;
    // The new buffer is empty, so nothing from the old one can be kept.
    mColoursDirty = true;
}

void OgTextBox::setCaption(const std::string& text)
{
    std::vector<unsigned int> decoded;
    // Decoding goes into a separate vector, so the caption is unchanged when this throws.
    if (!decodeUtf8(text, decoded))
        QOR_THROW("Exception! OgTextBox::setCaption, text \"" + QOR::clipText(text) + "\" in wrong encoding?");
    mCaption.swap(decoded);
    mGeometryDirty = true;
    mWrapped = false;
}

std::string OgTextBox::getCaption() const
{
    return encodeUtf8(mCaption);
}

void OgTextBox::appendChar(unsigned int code)
{
    mCaption.push_back(code);
    mGeometryDirty = true;
    mWrapped = false;
}

bool OgTextBox::canDraw(unsigned int code) const
{
    if (!mpFont)
        return true;
    // The font's own ranges: a character outside them draws as a blank.
    for (const Ogre::Font::CodePointRange& range : mpFont->getCodePointRangeList())
        if (code >= range.first && code <= range.second)
            return true;
    return false;
}

bool OgTextBox::removeLastChar()
{
    if (mCaption.empty())
        return false;
    mCaption.pop_back();
    mGeometryDirty = true;
    mWrapped = false;
    return true;
}

// Leaves mWrapped alone: the caret is added to the wrapped text during layout and takes no part in
// wrapping, so blinking doesn't shift the line breaks.
void OgTextBox::setCaretVisible(bool visible)
{
    if (visible != mCaret)
        mGeometryDirty = true;
    mCaret = visible;
}

// Gives the box its font, once: the assertion below refuses a second call. The Cyrillic variant is
// picked by the language active now, and the full name is kept in mFontName for setShadowColour to
// look up.
void OgTextBox::setFontName(const std::string& name)
{
    QOR_ASSERT(mpFonts);
    const std::string fontName = mpFonts->isCyrillic() ? name + kCyrillicSuffix : name;
    // Every font a text box uses needs its metrics; the font size file names the fonts it knows.
    FontData* data = mpFonts->findFontData(fontName);
    if (!data)
        QOR_THROW("Font " + QOR::clipText(fontName) + " has no entry in the font size file fonts.sizes");
    Ogre::FontPtr font = Ogre::FontManager::getSingleton().getByName(
        fontName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (!font)
        OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, "Could not find font " + fontName, "OgTextBox::setFontName");
    QOR_ASSERT(!mpMaterial);
    // The material loads the font.
    mpMaterial = data->getMaterial();
    mpFont = font.get();
    mFontName = fontName;
    mMetrics = data->getMetrics();
    mGeometryDirty = true;
    mWrapped = false;
}

void OgTextBox::setTopColour(const Ogre::ColourValue& colour)
{
    // The base colour keeps the alpha as given. Fading multiplies from it each time, so repeated
    // fades don't add up.
    mTopColour = mBaseTopColour = colour;
    mColoursDirty = true;
}

void OgTextBox::setBottomColour(const Ogre::ColourValue& colour)
{
    mBottomColour = mBaseBottomColour = colour;
    mColoursDirty = true;
}

// Swaps the box's material for a clone made for this shadow colour. Boxes with the same font and
// shadow key share that clone, and with it the constants set here.
void OgTextBox::setShadowColour(const Ogre::ColourValue& colour)
{
    QOR_ASSERT(mpFonts && mpFont);
    mShadowColour = colour;
    mpMaterial = mpFonts->getFontData(mFontName)->getShadowMaterial(colour);
    Ogre::Pass* pass = mpMaterial->getTechnique(0)->getPass(0);
    if (pass->hasFragmentProgram())
    {
        Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
        // A fragment program that lacks one of these names is then left as it is instead of
        // raising an exception.
        params->setIgnoreMissingParams(true);
        params->setNamedConstant("shadow_color", Ogre::Vector3(colour.r, colour.g, colour.b));
        params->setNamedConstant("shadow_strength", 1.0f);
    }
}

void OgTextBox::setPosition(const Ogre::Vector2& position)
{
    mPosition = position;
    mGeometryDirty = true;
}

void OgTextBox::setAlpha(float alpha)
{
    if (alpha != mAlpha)
        mColoursDirty = true;
    OgPane::setAlpha(alpha);
    mTopColour.a = mBaseTopColour.a * alpha;
    mBottomColour.a = mBaseBottomColour.a * alpha;
}

// Computed from the base alpha: 0.8 with mAlpha 0.5 and a factor of 0.5 gives 0.2, and setting the
// same factor again gives 0.2 once more.
void OgTextBox::setAlphaFactor(float factor)
{
    if (factor != mAlphaFactor)
        mColoursDirty = true;
    OgPane::setAlphaFactor(factor);
    mTopColour.a = mBaseTopColour.a * mAlpha * factor;
    mBottomColour.a = mBaseBottomColour.a * mAlpha * factor;
}

OgLayer* OgTextBox::getOgLayer() const
{
    // Null for a box without an element, and also for an element whose layer isn't an OgLayer;
    // submit then queues nothing and layoutText leaves positions unconverted.
    return mpElement ? dynamic_cast<OgLayer*>(mpElement->getLayer()) : nullptr;
}

void OgTextBox::render(Ogre::RenderQueue* queue, bool changed)
{
    // A hidden box keeps its dirty flags, so changes made meanwhile cost one layout when it is
    // next rendered.
    if (!mVisible)
        return;
    if (changed)
        mGeometryDirty = true;
    updateGeometry(false);
    submit(queue);
}

void OgTextBox::submit(Ogre::RenderQueue* queue)
{
    OgLayer* layer = getOgLayer();
    if (!queue || !layer || !mpMaterial)
        return;
    queue->addRenderable(this, layer->getRenderQueueGroup(),
                         static_cast<Ogre::ushort>(layer->priority + kTextPriority));
}

void OgTextBox::updateGeometry(bool force)
{
    if (mGeometryDirty || mColoursDirty || force)
    {
        // Wrapping writes line breaks over blanks: it works on a copy, so the caption stays as typed.
        if (!mWrapped && mpFont)
        {
            mShown = mCaption;
            // wrapText counts the breaks it meets as well as those it makes; without word wrap
            // they are counted directly. layoutText needs the count up front to place the first
            // line of bottom and middle aligned text.
            mLineBreaks = mWordWrap ? wrapText(mShown, glyphMetrics(), mWorldScale.x, mWorldSize.x, mCutLongWords)
                                    : static_cast<int>(std::count_if(mShown.begin(), mShown.end(), isLineBreak));
            // Text from outside stays inside its box downwards too: a name or message of many lines keeps
            // those that fit.
            if (mCutLongWords && mWorldScale.y > 0.0f)
                mLineBreaks = keepLines(mShown, linesThatFit(mWorldSize.y / mWorldScale.y,
                                                             static_cast<float>(mMetrics.lineHeight),
                                                             static_cast<float>(mLineSpace)));
            // Moves and fades lay out the same mShown again without wrapping. Changing the caption
            // or the font clears this flag.
            mWrapped = true;
        }
        layoutText();
        mGeometryDirty = false;
        mColoursDirty = false;
    }
}

// Metrics are in unscaled font units; the callers multiply by the world scale. The aspect function
// holds the plain font pointer and not the box, and answers 1 when there is no font.
GlyphMetrics OgTextBox::glyphMetrics() const
{
    GlyphMetrics metrics;
    metrics.glyphHeight = static_cast<float>(mMetrics.glyphHeight);
    metrics.spaceWidth = static_cast<float>(mMetrics.spaceWidth);
    metrics.charSpace = static_cast<float>(mCharSpace);
    const Ogre::Font* font = mpFont;
    metrics.aspect = [font](unsigned int code) { return font ? font->getGlyphAspectRatio(code) : 1.0f; };
    return metrics;
}

// Rebuilds all vertices from mShown. Positions are first worked out around the box's centre with y
// upwards, then rotated, moved to the world position and converted to clip coordinates.
void OgTextBox::layoutText()
{
    if (!mpFont)
        return;
    // Added before allocate, so that the caret's quad has room too, and taken off again at the
    // end.
    if (mCaret)
        mShown.push_back('_');

    allocate(mShown.size());
    const GlyphMetrics metrics = glyphMetrics();
    const float sx = mWorldScale.x;
    const float sy = mWorldScale.y;
    const float W = mWorldSize.x;
    const float H = mWorldSize.y;
    const float gh = metrics.glyphHeight;
    const float lineHeight = static_cast<float>(mMetrics.lineHeight);
    const float breaks = static_cast<float>(mLineBreaks);

    float y = 0.0f;
    // Here y is the centre of the first line. With H 100, a line height of 20, two breaks and
    // scale 1, bottom starts at -50 + 40 + 10 = 0, and without line space the third line is
    // centred at -40, half a line above the lower edge. Middle starts at 20, which puts the second
    // line at 0.
    if (mVAlign == ALIGN_BOTTOM)
        y = -cut(H / 2) + cut(lineHeight * breaks * sy) + cut(lineHeight * 0.5f * sy);
    else if (mVAlign == ALIGN_MIDDLE)
        y = cut(lineHeight * breaks * 0.5f * sy);
    else
        y = cut(H / 2) - cut((gh - static_cast<float>(mMetrics.topGap)) * 0.5f * sy);
    y -= cut(static_cast<float>(mMetrics.centreOffset) * 0.5f * sy);
    // An anchor of 0 centres the box on its position. With W 200, anchor -1 starts the lines at 0
    // and anchor 1 at -200, so the box lies right or left of the position.
    const float lineStart = -W / 2 - W / 2 * mAnchor.x;
    y -= H / 2 * mAnchor.y;

    OgLayer* layer = getOgLayer();
    const auto toClip = [this, layer](const Ogre::Vector2& p) {
        if (layer)
            return layer->layerToClip(p);
        return p;
    };

    const Ogre::VertexElementType colourType = Ogre::VertexElement::getBestColourVertexElementType();
    const Ogre::uint32 top = Ogre::VertexElement::convertColourValue(mTopColour, colourType);
    const Ogre::uint32 bottom = Ogre::VertexElement::convertColourValue(mBottomColour, colourType);
    // Starts with a quad for every code and gives up six vertices for each blank and break code:
    // "ab c" ends with 18 of 24. The result must match the vertices written, or the draw would
    // take in undefined ones.
    std::size_t vertexCount = kVerticesPerGlyph * mShown.size();
    Ogre::HardwareVertexBufferSharedPtr buffer = mRenderOp.vertexData->vertexBufferBinding->getBuffer(0);
    // Discarding gives up the old contents, so every vertex has to be written again, even if only
    // the colours changed.
    float* out = static_cast<float*>(buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));

    float x = lineStart;
    float firstLineStart = lineStart;
    bool lineBegins = true;
    bool firstLine = true;
    mLastAdvance = 0.0f;
    mDrawnLeft = mDrawnRight = 0.0f;
    bool drawnAny = false;
    for (std::size_t i = 0; i < mShown.size(); ++i)
    {
        if (lineBegins)
        {
            lineBegins = false;
            if (mHAlign != ALIGN_LEFT)
            {
                // Alignment is done per line, when its first code is reached. With W 200 and a
                // width of 150, right aligned text moves by 50 and centred text by 25; a line
                // wider than the box gives a negative shift and runs over on the left.
                const float width = measureLine(mShown, i, metrics, sx);
                x += mHAlign == ALIGN_RIGHT ? cut(W - width) : cut((W - width) * 0.5f);
            }
            if (firstLine)
                firstLineStart = x;
        }
        const unsigned int code = mShown[i];
        if (isLineBreak(code))
        {
            // Despite its name, mLastAdvance gets the width of the first line; later lines don't
            // touch it.
            if (firstLine)
                mLastAdvance = x - firstLineStart;
            firstLine = false;
            x = lineStart;
            y -= (lineHeight + static_cast<float>(mLineSpace)) * sy;
            vertexCount -= kVerticesPerGlyph;
            if (code == 13 && i + 1 < mShown.size() && mShown[i + 1] == 10)
            {
                // A 13 followed by 10 moves down one line only, but both codes had been counted as
                // quads.
                ++i;
                vertexCount -= kVerticesPerGlyph;
            }
            lineBegins = true;
            continue;
        }
        if (code == ' ')
        {
            x += metrics.advance(code) * sx;
            vertexCount -= kVerticesPerGlyph;
            continue;
        }
        const float aspect = metrics.aspect(code);
        const float halfWidth = aspect * gh * 0.5f * sx;
        const float w = aspect * gh * sx;
        const float h = gh * sy;
        // Half the glyph before its centre, the other half and the spacing after it.
        x += halfWidth;
        const Ogre::Vector2 centre = mWorldPosition + rotate(mWorldRotation, Ogre::Vector2(x, y));
        const Ogre::Vector2 topLeft = toClip(centre + rotate(mWorldRotation, Ogre::Vector2(-w / 2, h / 2)));
        const Ogre::Vector2 bottomLeft = toClip(centre + rotate(mWorldRotation, Ogre::Vector2(-w / 2, -h / 2)));
        const Ogre::Vector2 topRight = toClip(centre + rotate(mWorldRotation, Ogre::Vector2(w / 2, h / 2)));
        const Ogre::Vector2 bottomRight = toClip(centre + rotate(mWorldRotation, Ogre::Vector2(w / 2, -h / 2)));
        // The left end comes from the first glyph drawn and the right end from the last one, both
        // in the box's own coordinates before rotation. Blanks don't count, and a text without
        // glyphs leaves both at 0.
        if (!drawnAny)
            mDrawnLeft = x - w / 2;
        mDrawnRight = x + w / 2;
        drawnAny = true;
        x += halfWidth + static_cast<float>(mCharSpace) * sx;

        const Ogre::FloatRect& uv = mpFont->getGlyphTexCoords(code);
        // Two triangles sharing the edge from bottom left to top right. This array, us, vs and
        // colours list the corners in the same order, so index k means the same corner in all
        // four.
        const Ogre::Vector2* corners[6] = {&topLeft, &bottomLeft, &topRight, &topRight, &bottomLeft, &bottomRight};
        const float us[6] = {uv.left, uv.left, uv.right, uv.right, uv.left, uv.right};
        const float vs[6] = {uv.top, uv.bottom, uv.top, uv.top, uv.bottom, uv.bottom};
        const Ogre::uint32 colours[6] = {top, bottom, top, top, bottom, bottom};
        for (int k = 0; k < 6; ++k)
        {
            *out++ = corners[k]->x;
            *out++ = corners[k]->y;
            *out++ = -1.0f;
            // Copies the packed colour bit by bit into a slot of the float stream; assigning it
            // would convert the number to a float and change its bits.
            std::memcpy(out++, &colours[k], sizeof(Ogre::uint32));
            *out++ = us[k];
            *out++ = vs[k];
        }
    }
    // A text without line breaks never reached the branch that records the first line's width.
    if (firstLine)
        mLastAdvance = x - firstLineStart;
    buffer->unlock();
    mRenderOp.vertexData->vertexCount = vertexCount;

    // Takes the caret off again, so the wrapped text can be reused by the next layout without
    // gathering a second one.
    if (mCaret)
        mShown.pop_back();
}

// layoutText has already applied the box's position and rotation to the corners.
void OgTextBox::getWorldTransforms(Ogre::Matrix4* xform) const
{
    *xform = Ogre::Matrix4::IDENTITY;
}

const Ogre::LightList& OgTextBox::getLights() const
{
    // Static, because the caller gets a reference that must outlive the call. The list stays
    // empty, as the text material has lighting switched off.
    static const Ogre::LightList kNoLights;
    return kNoLights;
}

} // namespace VelGui
