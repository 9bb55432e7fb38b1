#pragma once

#include "game/core/Language.h"
#include "gui/OgPane.h"

#include <OgreHardwareVertexBuffer.h>
#include <OgreMaterial.h>
#include <OgreRenderOperation.h>
#include <OgreRenderable.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Font;
}

namespace VelGui
{

class OgLayer;

/// The text boxes' vertex program, which the layers' pictures draw with too.
extern const char* const kTextVertexProgram;
/** The layers' pictures' fragment program (texel times vertex colour), which
    the texts of a painted sheet without a shadow draw with too. */
extern const char* const kLayerFragmentProgram;

/// The metrics a text box needs beyond the engine font, from "fonts.sizes".
struct FontMetrics
{
    int glyphHeight = 0;
    int topGap = 0;
    int centreOffset = 0;
    int lineHeight = 0;
    int spaceWidth = 0;
};

/// One entry of the font size file.
struct FontSizeEntry
{
    std::string name;
    FontMetrics metrics;
};

/** Reads the font size file's text: "//" comment lines; every other line
    gives a font name and five pairs of a label and an integer (glyph
    height, top gap, centre offset, space width, line height). An entry that
    is cut short or holds a number out of 0..4096 throws QOR::Exception
    naming the file and the line. */
std::vector<FontSizeEntry> parseFontSizes(const std::string& text, const std::string& file);

/** The font's metrics and, from the first text box that asks for the font,
    its material, with one clone of the material per shadow colour. The
    engine draws a font's glyphs into its texture when the font is loaded,
    which is left until then: a font the player sees no text in costs
    nothing. Removes its clones from the engine when destroyed. */
class FontData
{
public:
    FontData(const std::shared_ptr<Ogre::Font>& font, const FontMetrics& metrics);
    ~FontData();
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    /// The material that draws the font's glyphs; loads the font on the first call.
    const Ogre::MaterialPtr& getMaterial();
    /// Whether the font was loaded for a text box.
    bool isLoaded() const { return static_cast<bool>(mMaterial); }
    const FontMetrics& getMetrics() const { return mMetrics; }
    /// The clone for the colour (alpha does not count), made on first use.
    const Ogre::MaterialPtr& getShadowMaterial(const Ogre::ColourValue& colour);
    /// Colours that share a clone share this key.
    static int shadowKey(const Ogre::ColourValue& colour);

private:
    std::shared_ptr<Ogre::Font> mpFont;                ///< the engine's
    Ogre::MaterialPtr mMaterial;                       ///< null until the font is loaded
    std::map<int, Ogre::MaterialPtr> mShadowMaterials; ///< clones by shadow key
    FontMetrics mMetrics;
};

/** The game's fonts: the engine fonts named in "ui/fonts/fonts.sizes" with
    their metrics and shader programs, each loaded when a text box first
    asks for it. Follows the language: for "RU-RU"
    text boxes ask for the "_Cyrillic" variant of their font. Owned by the
    GUI platform, which registers it with the language. */
class OgFontManager : public Game::LanguageListener
{
public:
    explicit OgFontManager(const Game::Language* language);
    ~OgFontManager() override;

    /// Reads the data folder's font size file once; a missing file throws
    /// unless tolerated, a bad entry or an unknown font throws QOR::Exception.
    /// The fonts themselves are loaded when a text box first asks for them.
    void loadFontData(const std::string& dataPath, bool tolerateMissingFile);
    void onLanguageChanged(const std::string& langCode) override;
    /** Starts painting the fonts of the font size file that the texts of
        the language of the code draw with, each on a thread of its own
        (GlyphSheetPainter), to be ready when a text box first asks for them.
        A missing or bad file paints nothing: reading the fonts' data reports it. */
    static void paintAhead(const std::string& dataPath, const std::string& langCode);
    void refreshFonts();
    FontData* getFontData(const std::string& name);
    /// The font's data, or null when the font size file has no entry for it.
    FontData* findFontData(const std::string& name);
    bool isCyrillic() const { return mCyrillic; }

private:
    const Game::Language* mpLanguage; ///< not owned; may be null
    std::map<std::string, std::unique_ptr<FontData>> mFontDataMap;
    bool mCyrillic = false;
    bool mLanguageKnown = false;
};

/** The text measures of one line of glyphs: what wrapping, alignment and
    drawing agree on. Each glyph advances by its whole width plus the char
    space; a blank by the space width plus the char space. */
struct GlyphMetrics
{
    float glyphHeight = 0.0f;
    float spaceWidth = 0.0f;
    float charSpace = 0.0f;
    /// Width over height of a glyph.
    std::function<float(unsigned int)> aspect;

    float advance(unsigned int code) const
    {
        return code == ' ' ? spaceWidth + charSpace : aspect(code) * glyphHeight + charSpace;
    }
};

bool isLineBreak(unsigned int code);

/// The most lines a word wider than its box goes on to in text from outside; past them its rest is cut.
constexpr int kMostLongWordBreaks = 3;

/** Wraps the text in place for a box of the given width: a blank after
    which the line reached the width becomes a line break (13). A word
    wider than the whole box runs on, unless cutLongWords is set: then it
    is broken at the box's edge and goes on in the next line, over at most
    kMostLongWordBreaks more lines, and what is left of it after those is
    cut (never a line's first letter), so that text from outside cannot run
    across the screen and a file's name in it reads whole. Answers the
    number of line breaks. */
int wrapText(std::vector<unsigned int>& text, const GlyphMetrics& metrics, float scaleX, float width,
             bool cutLongWords = false);

/** Keeps the first maxLines lines of a wrapped text (at least one) and drops
    the rest with the line break before it, so that text from outside ends at
    the bottom of its box. Answers the number of line breaks left. */
int keepLines(std::vector<unsigned int>& text, int maxLines);

/** How many lines of the given height, with the given space between them,
    a box of that height holds: at least one. */
int linesThatFit(float boxHeight, float lineHeight, float lineSpace);

/// The width of the line that starts at `start`, up to the next line break.
float measureLine(const std::vector<unsigned int>& text, std::size_t start, const GlyphMetrics& metrics, float scaleX);

/// Decodes UTF-8 into code points; false (leaving out alone) for text that is not valid UTF-8.
bool decodeUtf8(const std::string& text, std::vector<unsigned int>& out);
std::string encodeUtf8(const std::vector<unsigned int>& text);
/** Text from outside the game made safe to show: invalid UTF-8 bytes and
    control characters other than the line feed are dropped. */
std::string cleanOutsideText(const std::string& text);

/** The pane that shows text: a pane and an engine renderable with its own
    vertex data, put into the render queue while its layer is rebuilt.
    Glyphs come from an engine font; the rest of the metrics from the
    font manager. Laid out lazily: caption, font or size changes make the
    geometry dirty, colour and alpha changes the colours. */
class OgTextBox : public OgPane, public Ogre::Renderable
{
public:
    enum Alignment
    {
        ALIGN_LEFT = 0,
        ALIGN_RIGHT = 1,
        ALIGN_CENTRE = 2,
        ALIGN_MIDDLE = 2,
        ALIGN_TOP = 3,
        ALIGN_BOTTOM = 4
    };

    explicit OgTextBox(OgFontManager* fonts);
    ~OgTextBox() override;

    /// Throws QOR::Exception for text that is not valid UTF-8; the caption stays.
    void setCaption(const std::string& text);
    std::string getCaption() const;
    const std::vector<unsigned int>& getCodePoints() const { return mCaption; }
    /// The caption as drawn: wrapped at the last layout (blanks turned into line breaks).
    const std::vector<unsigned int>& getShownCodePoints() const { return mShown; }
    void appendChar(unsigned int code);
    /// Whether the font has a glyph for the character; a box without a font refuses nothing.
    bool canDraw(unsigned int code) const;
    bool removeLastChar();
    void setCaretVisible(bool visible);
    bool isCaretVisible() const { return mCaret; }
    /// A font without an entry in the font size file throws QOR::Exception; one the engine lacks, its exception.
    void setFontName(const std::string& name);
    void setTopColour(const Ogre::ColourValue& colour);
    void setBottomColour(const Ogre::ColourValue& colour);
    /// The colours as set, before the animations' alpha and tints.
    const Ogre::ColourValue& getTopColour() const { return mBaseTopColour; }
    const Ogre::ColourValue& getBottomColour() const { return mBaseBottomColour; }
    void setShadowColour(const Ogre::ColourValue& colour);
    void setHorizontalAlignment(int code)
    {
        mHAlign = code;
        mGeometryDirty = true;
    }
    void setVerticalAlignment(int code)
    {
        mVAlign = code;
        mGeometryDirty = true;
    }
    void setCharSpace(int pixels)
    {
        mCharSpace = pixels;
        mGeometryDirty = true;
        mWrapped = false;
    }
    void setLineSpace(int pixels)
    {
        mLineSpace = pixels;
        mGeometryDirty = true;
    }
    int getLineSpace() const { return mLineSpace; }
    void setWrap(bool wrap)
    {
        mWordWrap = wrap;
        mGeometryDirty = true;
    }
    /// A word wider than the box is cut at its edge, lines below the box are dropped (text from outside:
    /// names, messages).
    void setCutLongWords(bool cut)
    {
        mCutLongWords = cut;
        mGeometryDirty = true;
        mWrapped = false;
    }
    int getLineBreaks() const { return mLineBreaks; }
    const FontMetrics& getMetrics() const { return mMetrics; }
    Ogre::Font* getFont() const { return mpFont; }

    /// The measures of the text's glyphs at the font's height (before scaling).
    GlyphMetrics glyphMetrics() const;
    /// The pen's travel over the first line as drawn at the last layout, in layer units.
    float getLastLineAdvance() const { return mLastAdvance; }
    /// Left and right edges of the glyph quads of the last layout, in layer units; equal when none.
    float getDrawnLeft() const { return mDrawnLeft; }
    float getDrawnRight() const { return mDrawnRight; }

    void setPosition(const Ogre::Vector2& position) override;
    void setAlpha(float alpha) override;
    void setAlphaFactor(float factor) override;
    void render(Ogre::RenderQueue* queue, bool changed) override;
    void updateGeometry(bool force) override;

    // Renderable.
    const Ogre::MaterialPtr& getMaterial() const override { return mpMaterial; }
    void getRenderOperation(Ogre::RenderOperation& op) override { op = mRenderOp; }
    void getWorldTransforms(Ogre::Matrix4* xform) const override;
    Ogre::Real getSquaredViewDepth(const Ogre::Camera*) const override { return 10000.0f; }
    const Ogre::LightList& getLights() const override;

    /// Puts the text box into the queue of its layer (what a rebuild does for it).
    void submit(Ogre::RenderQueue* queue);

private:
    OgLayer* getOgLayer() const;
    void allocate(std::size_t glyphs);
    void layoutText();

    OgFontManager* mpFonts;
    std::vector<unsigned int> mCaption; ///< as set or typed; wrapping never touches it
    std::vector<unsigned int> mShown;   ///< the caption as laid out, wrapped when wrapping is on
    bool mWordWrap = true;
    bool mCutLongWords = false; ///< words wider than the box are cut at its edge, lines below it go
    bool mWrapped = false;      ///< mShown follows the caption
    Ogre::MaterialPtr mpMaterial;
    Ogre::RenderOperation mRenderOp;
    std::size_t mAllocated = 0;
    int mHAlign = ALIGN_LEFT;
    int mVAlign = ALIGN_TOP;
    int mCharSpace = 0;
    int mLineSpace = 0;
    Ogre::Font* mpFont = nullptr;
    std::string mFontName;
    FontMetrics mMetrics;
    int mLineBreaks = 0;
    bool mCaret = false;
    Ogre::ColourValue mTopColour = Ogre::ColourValue::White;
    Ogre::ColourValue mBottomColour = Ogre::ColourValue::White;
    Ogre::ColourValue mBaseTopColour = Ogre::ColourValue::White;
    Ogre::ColourValue mBaseBottomColour = Ogre::ColourValue::White;
    Ogre::ColourValue mShadowColour = Ogre::ColourValue::White;
    bool mGeometryDirty = true;
    bool mColoursDirty = true;
    float mLastAdvance = 0.0f;
    float mDrawnLeft = 0.0f;
    float mDrawnRight = 0.0f;
};

} // namespace VelGui
