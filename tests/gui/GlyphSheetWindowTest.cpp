#include "gui/GlyphSheet.h"
#include "gui/OgTextBox.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreImage.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using VelGui::GlyphSheetPainter;

namespace
{

const char* const kGroup = "GlyphSheetTest";

/// A TrueType font's definition as a font script gives it.
struct FontCase
{
    const char* name;
    float points;
    unsigned dotsPerInch;
    Ogre::Font::CodePointRangeList ranges;
    bool antialiasColour;
};

class GlyphSheetWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::ogreWindow();
        mOverlays.reset(new Ogre::OverlaySystem());
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup(kGroup);
        groups.addResourceLocation(OrvalenTest::dataDir() + "/ui/fonts", "FileSystem", kGroup);
    }

    void TearDown() override
    {
        Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(kGroup);
        mOverlays.reset();
    }

    static Ogre::FontPtr makeFont(const std::string& name, const FontCase& definition, const std::string& source)
    {
        Ogre::FontPtr font = Ogre::FontManager::getSingleton().create(name, kGroup);
        font->setType(Ogre::FT_TRUETYPE);
        font->setSource(source);
        font->setTrueTypeSize(definition.points);
        font->setTrueTypeResolution(definition.dotsPerInch);
        for (const Ogre::Font::CodePointRange& range : definition.ranges)
            font->addCodePointRange(range);
        font->setAntialiasColour(definition.antialiasColour);
        return font;
    }

    static Ogre::Image textureImage(const Ogre::FontPtr& font)
    {
        Ogre::Image image;
        Ogre::TextureManager::getSingleton().getByName(font->getName() + "Texture", kGroup)->convertToImage(image);
        return image;
    }

    static const Ogre::Font::GlyphInfo* glyphOf(const Ogre::FontPtr& font, Ogre::Font::CodePoint cp)
    {
        try
        {
            return &font->getGlyphInfo(cp);
        }
        catch (const Ogre::Exception&)
        {
            return nullptr;
        }
    }

    std::unique_ptr<Ogre::OverlaySystem> mOverlays;
};

} // namespace

/** A font painted ahead draws as the engine's own rendering of the font
    file: the same texture to the byte and every glyph in the same cell, with
    the same material. */
TEST_F(GlyphSheetWindowTest, AFontPaintedAheadIsTheFontTheEngineRenders)
{
    const FontCase cases[] = {
        {"Latin", 24.0f, 72, {{32, 126}, {160, 255}}, false},
        {"Cyrillic", 24.0f, 72, {{32, 126}, {1024, 1119}}, false},
        {"SmallShaded", 11.0f, 96, {{48, 57}, {65, 90}}, true},
        {"Unranged", 16.0f, 72, {}, false},
    };
    for (const FontCase& definition : cases)
    {
        SCOPED_TRACE(definition.name);
        Ogre::FontPtr engine = makeFont(std::string("Engine") + definition.name, definition, "DejaVuSans.ttf");
        Ogre::FontPtr ahead = makeFont(std::string("Ahead") + definition.name, definition, "DejaVuSans.ttf");
        GlyphSheetPainter::paintAhead(ahead);
        ASSERT_TRUE(GlyphSheetPainter::adopt(*ahead));
        EXPECT_EQ(ahead->getType(), Ogre::FT_IMAGE);
        ahead->load();
        engine->load();

        // The painted texture holds the engine's coverage (its alpha) in
        // every channel, its rows where the engine has them; the engine's
        // sheet is blank below them.
        const Ogre::Image painted = textureImage(ahead);
        const Ogre::Image rendered = textureImage(engine);
        ASSERT_EQ(painted.getFormat(), Ogre::PF_A8B8G8R8);
        ASSERT_EQ(rendered.getFormat(), Ogre::PF_BYTE_LA);
        ASSERT_EQ(painted.getWidth(), rendered.getWidth());
        ASSERT_LE(painted.getHeight(), rendered.getHeight());
        const std::size_t paintedTexels = std::size_t(painted.getWidth()) * painted.getHeight();
        std::size_t differentTexels = 0;
        for (std::size_t i = 0; i < paintedTexels; ++i)
            for (std::size_t channel = 0; channel < 4; ++channel)
                if (painted.getData()[4 * i + channel] != rendered.getData()[2 * i + 1])
                {
                    ++differentTexels;
                    break;
                }
        EXPECT_EQ(differentTexels, 0u);
        std::size_t coveredBelow = 0;
        for (std::size_t i = paintedTexels; i < std::size_t(rendered.getWidth()) * rendered.getHeight(); ++i)
            coveredBelow += rendered.getData()[2 * i + 1] != 0;
        EXPECT_EQ(coveredBelow, 0u);
        const float heightRatio = float(painted.getHeight()) / float(rendered.getHeight());
        if (std::string(definition.name) == "Latin")
        {
            EXPECT_EQ(heightRatio, 0.5f);
        }

        std::ostringstream differences;
        Ogre::Font::CodePointRangeList ranges = definition.ranges;
        if (ranges.empty())
            ranges.push_back({32, 126});
        int glyphs = 0;
        for (const Ogre::Font::CodePointRange& range : ranges)
            for (Ogre::Font::CodePoint cp = range.first; cp <= range.second; ++cp)
            {
                const Ogre::Font::GlyphInfo* ours = glyphOf(ahead, cp);
                const Ogre::Font::GlyphInfo* theirs = glyphOf(engine, cp);
                if (!ours || !theirs)
                {
                    if (ours || theirs)
                        differences << " " << cp << (ours ? " only painted ahead" : " missing");
                    continue;
                }
                ++glyphs;
                // The same texels: the rows stand where the engine's do, on a sheet as high or less.
                const Ogre::Font::UVRect& uv = ours->uvRect;
                const Ogre::Font::UVRect scaled(theirs->uvRect.left, theirs->uvRect.top / heightRatio,
                                                theirs->uvRect.right, theirs->uvRect.bottom / heightRatio);
                if (uv != scaled || ours->aspectRatio != theirs->aspectRatio)
                    differences << " " << cp << " cell";
            }
        EXPECT_GT(glyphs, 15);
        EXPECT_EQ(differences.str(), "");

        const Ogre::Pass* ours = ahead->getMaterial()->getTechnique(0)->getPass(0);
        const Ogre::Pass* theirs = engine->getMaterial()->getTechnique(0)->getPass(0);
        EXPECT_EQ(ours->getSourceBlendFactor(), theirs->getSourceBlendFactor());
        EXPECT_EQ(ours->getDestBlendFactor(), theirs->getDestBlendFactor());
        EXPECT_EQ(ours->getVertexColourTracking(), theirs->getVertexColourTracking());
        ASSERT_EQ(ours->getNumTextureUnitStates(), 1u);
        for (Ogre::FilterType filter : {Ogre::FT_MIN, Ogre::FT_MAG, Ogre::FT_MIP})
            EXPECT_EQ(ours->getTextureUnitState(0)->getTextureFiltering(filter),
                      theirs->getTextureUnitState(0)->getTextureFiltering(filter));

        // Unloaded and loaded again, as a language change may do, the sheet comes back.
        ahead->unload();
        ahead->load();
        const Ogre::Image reloaded = textureImage(ahead);
        ASSERT_EQ(reloaded.getSize(), painted.getSize());
        EXPECT_EQ(std::memcmp(reloaded.getData(), painted.getData(), painted.getSize()), 0);

        Ogre::FontManager::getSingleton().remove(engine);
        Ogre::FontManager::getSingleton().remove(ahead);
    }
}

/** The texts of a painted sheet draw with the layers' fragment program and
    filtering (texel times vertex colour, which on coverage in every channel
    is what the text program draws without a shadow), so that a software
    renderer draws texts and pictures with one pipeline; a shadow takes the
    text program, and so does the engine's own white sheet. */
TEST_F(GlyphSheetWindowTest, TextsOfAPaintedSheetDrawAsTheLayersPicturesDo)
{
    // The interface's programs.
    Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(kGroup);
    const FontCase latin{"Latin", 24.0f, 72, {{32, 126}}, false};
    Ogre::FontPtr ahead = makeFont("PaintedLatin", latin, "DejaVuSans.ttf");
    Ogre::FontPtr engine = makeFont("RenderedLatin", latin, "DejaVuSans.ttf");
    GlyphSheetPainter::paintAhead(ahead);
    {
        VelGui::FontData painted(ahead, VelGui::FontMetrics());
        VelGui::FontData rendered(engine, VelGui::FontMetrics());
        const Ogre::Pass* text = painted.getMaterial()->getTechnique(0)->getPass(0);
        EXPECT_TRUE(GlyphSheetPainter::drawsFromSheet(*ahead));
        EXPECT_EQ(text->getFragmentProgramName(), VelGui::kLayerFragmentProgram);
        EXPECT_EQ(text->getVertexProgramName(), VelGui::kTextVertexProgram);
        const Ogre::TextureUnitState* unit = text->getTextureUnitState(0);
        EXPECT_EQ(unit->getTextureFiltering(Ogre::FT_MIN), Ogre::FO_LINEAR);
        EXPECT_EQ(unit->getTextureFiltering(Ogre::FT_MAG), Ogre::FO_LINEAR);
        EXPECT_EQ(unit->getTextureFiltering(Ogre::FT_MIP), Ogre::FO_LINEAR) << "as the layers' atlases";
        EXPECT_EQ(
            painted.getShadowMaterial(Ogre::ColourValue::Black)->getTechnique(0)->getPass(0)->getFragmentProgramName(),
            "Font/FP");
        EXPECT_FALSE(GlyphSheetPainter::drawsFromSheet(*engine));
        EXPECT_EQ(rendered.getMaterial()->getTechnique(0)->getPass(0)->getFragmentProgramName(), "Font/FP");
    }
    Ogre::FontManager::getSingleton().remove(engine);
    Ogre::FontManager::getSingleton().remove(ahead);
}

/// The fonts of the font size file painted ahead are those the language's texts draw with.
TEST_F(GlyphSheetWindowTest, TheFontsOfTheLanguagesTextsArePaintedAhead)
{
    const FontCase definition = {"Plain", 12.0f, 72, {{65, 70}}, false};
    const struct
    {
        const char* language;
        bool latinPainted;
        bool cyrillicPainted;
    } cases[] = {{"EN-US", true, false}, {"RU-RU", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        // The names the bundled font size file lists.
        Ogre::FontPtr latin = makeFont("DejaVuSans", definition, "DejaVuSans.ttf");
        Ogre::FontPtr cyrillic = makeFont("DejaVuSans_Cyrillic", definition, "DejaVuSans.ttf");
        VelGui::OgFontManager::paintAhead(OrvalenTest::dataDir() + "/", c.language);
        EXPECT_EQ(GlyphSheetPainter::adopt(*latin), c.latinPainted);
        EXPECT_EQ(GlyphSheetPainter::adopt(*cyrillic), c.cyrillicPainted);
        for (const char* name : {"DejaVuSans", "DejaVuSans_Cyrillic"})
            Ogre::FontManager::getSingleton().remove(name, kGroup);
    }
}

/** Only a TrueType font not loaded yet is painted ahead, and only once; a
    painting that fails refuses the font, unchanged. */
TEST_F(GlyphSheetWindowTest, FontsNotPaintedAheadAreTheEnginesToLoad)
{
    const FontCase definition = {"Plain", 12.0f, 72, {{65, 70}}, false};

    Ogre::FontPtr unpainted = makeFont("Unpainted", definition, "DejaVuSans.ttf");
    EXPECT_FALSE(GlyphSheetPainter::adopt(*unpainted));

    Ogre::FontPtr loaded = makeFont("LoadedFirst", definition, "DejaVuSans.ttf");
    loaded->load();
    GlyphSheetPainter::paintAhead(loaded);
    EXPECT_FALSE(GlyphSheetPainter::adopt(*loaded));
    EXPECT_EQ(loaded->getType(), Ogre::FT_TRUETYPE);

    // Not a font: the painting fails, and the font is refused naming its
    // definition and its file, never left to the engine.
    Ogre::FontPtr broken = makeFont("NotAFont", definition, "fonts.sizes");
    broken->_notifyOrigin("menu.fontdef");
    GlyphSheetPainter::paintAhead(broken);
    EXPECT_EQ(OrvalenTest::qorMessage([&] { GlyphSheetPainter::adopt(*broken); }),
              "The font NotAFont of menu.fontdef can't be drawn from fonts.sizes: not a font FreeType can read");
    EXPECT_EQ(broken->getType(), Ogre::FT_TRUETYPE);
    EXPECT_FALSE(broken->isLoaded());
    EXPECT_EQ(broken->getSource(), "fonts.sizes");

    // A file that isn't there is not painted at all.
    Ogre::FontPtr missing = makeFont("Missing", definition, "NoSuchFont.ttf");
    GlyphSheetPainter::paintAhead(missing);
    EXPECT_FALSE(GlyphSheetPainter::adopt(*missing));

    // Adopted once: a second adoption finds nothing painted.
    Ogre::FontPtr twice = makeFont("Twice", definition, "DejaVuSans.ttf");
    GlyphSheetPainter::paintAhead(twice);
    GlyphSheetPainter::paintAhead(twice);
    EXPECT_TRUE(GlyphSheetPainter::adopt(*twice));
    EXPECT_FALSE(GlyphSheetPainter::adopt(*twice));
    twice->load();
    EXPECT_NE(twice->getGlyphInfo('A').uvRect.width(), 0.0f);

    for (const char* name : {"Unpainted", "LoadedFirst", "NotAFont", "Missing", "Twice"})
        Ogre::FontManager::getSingleton().remove(name, kGroup);
}

/** A definition whose code points no sheet holds, or more of them than
    the game may walk at its start, is refused by name before any glyph is
    walked, painted ahead or by the engine, which would walk a range up to
    4294967295 for ever. */
TEST_F(GlyphSheetWindowTest, CodePointsNoSheetHoldsAreRefusedNamingTheDefinition)
{
    const struct
    {
        Ogre::Font::CodePointRangeList ranges;
        const char* message;
    } cases[] = {
        {{{32, 4294967295u}},
         "The font Endless of menu.fontdef can't be drawn from DejaVuSans.ttf: code point 4294967295 is past "
         "Unicode's last, 1114111"},
        {Ogre::Font::CodePointRangeList(70, Ogre::Font::CodePointRange(0, 1114111)),
         "The font Endless of menu.fontdef can't be drawn from DejaVuSans.ttf: more code points than a sheet of "
         "8192 pixels a side holds"},
        {{{0, 1114111}},
         "The font Endless of menu.fontdef can't be drawn from DejaVuSans.ttf: 1114112 code points, more than the "
         "65536 a font of the game may name"},
    };
    for (const auto& c : cases)
    {
        // So small that a sheet would hold every code point.
        const FontCase definition = {"Endless", 1.0f, 72, c.ranges, false};
        Ogre::FontPtr font = makeFont("Endless", definition, "DejaVuSans.ttf");
        font->_notifyOrigin("menu.fontdef");
        GlyphSheetPainter::paintAhead(font);
        VelGui::FontData data(font, VelGui::FontMetrics());
        EXPECT_EQ(OrvalenTest::qorMessage([&] { data.getMaterial(); }), c.message);
        EXPECT_FALSE(font->isLoaded());
        Ogre::FontManager::getSingleton().remove("Endless", kGroup);
    }
}
