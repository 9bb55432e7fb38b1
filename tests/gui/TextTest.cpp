/*
 * Follows text from UTF-8 bytes to what a text box shows: decoding to code points, wrapping and
 * cutting lines in place, measuring them, and encoding back for comparison. The layout functions
 * get their glyph sizes from a GlyphMetrics made here, so their results can be worked out by hand
 * without a font. The rest covers captions, the font size file, number formats and translated
 * texts. TextUtils keeps a pointer to the language in use, shared by all its functions, so the
 * test that sets it must clear it again.
 */
#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameEnums.h"
#include "gui/OgTextBox.h"
#include "gui/TextUtils.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace VelGui;

namespace
{
// Decodes a text that is expected to be valid. The check is not fatal, so after a failure the
// caller still goes on with whatever was decoded.
std::vector<unsigned int> codes(const std::string& text)
{
    std::vector<unsigned int> out;
    EXPECT_TRUE(decodeUtf8(text, out));
    return out;
}

/// Glyphs of height 10: "i" half as wide as high, everything else as wide; blanks 4.
GlyphMetrics metrics(float charSpace = 0)
{
    GlyphMetrics m;
    m.glyphHeight = 10;
    m.spaceWidth = 4;
    m.charSpace = charSpace;
    // Width as a share of the height: "i" is 5 wide and other glyphs are 10, the basis of the
    // widths in this file.
    m.aspect = [](unsigned int code) { return code == 'i' ? 0.5f : 1.0f; };
    return m;
}
}

TEST(TextLayout, WrappingBreaksAtTheLastBlankThatFits)
{
    struct Case
    {
        const char* what;
        const char* text;
        float width;
        float scale;
        // A break put in by wrapping is a carriage return that takes the place of the blank, while
        // a typed line feed stays as it is. That way the expected text shows which breaks were
        // added.
        const char* wrapped;
        // Counts the breaks in the result, those already in the text included. "ab cd" measures 20
        // + 4 + 20 = 44, which is more than 30, so it breaks once; "ii ii" measures 24 and stays
        // on one line.
        int breaks;
    } cases[] = {
        {"fits", "ab cd", 100, 1, "ab cd", 0},
        {"two words, the second does not fit", "ab cd", 30, 1, "ab\rcd", 1},
        {"a long word is not broken", "abcdefgh", 30, 1, "abcdefgh", 0},
        {"three lines", "ab cd ef", 30, 1, "ab\rcd\ref", 2},
        {"a scale doubles the widths", "ab cd", 50, 2, "ab\rcd", 1},
        {"an existing break counts and restarts the line", "ab\ncd", 30, 1, "ab\ncd", 1},
        {"narrow glyphs fit more", "ii ii", 30, 1, "ii ii", 0},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, because wrapText changes the codes it is given.
        std::vector<unsigned int> text = codes(c.text);
        EXPECT_EQ(wrapText(text, metrics(), c.scale, c.width), c.breaks) << c.what;
        EXPECT_EQ(encodeUtf8(text), c.wrapped) << c.what;
    }
}

TEST(TextLayout, TextFromOutsideBreaksItsLongWordsAtTheBoxsEdgeForAFewLinesThenCutsThem)
{
    // A word wider than the box (a file's name, a greeting of thousands of letters, a name put into the database)
    // goes on in the next line, so that a file's name reads whole; past three more lines its rest is cut instead
    // of running across the screen. The words after it go on wrapping.
    const struct
    {
        const char* what;
        const char* text;
        float width;
        // A break inside a word is inserted between letters and replaces nothing. At a width of 30
        // a line takes three letters. The sixteen letters of the cut case fill four lines, mnop is
        // dropped, and the blank before q becomes the fourth break. Even in a box 5 wide a line
        // takes one letter, so the wrapping moves on.
        const char* wrapped;
        int breaks;
    } cases[] = {
        {"a long word goes on in the next line", "abcdefgh", 30, "abc\rdef\rgh", 2},
        {"a long word between words", "ab cdefghij kl", 30, "ab\rcde\rfgh\rij\rkl", 4},
        {"a long word after a break", "ab\ncdefgh", 30, "ab\ncde\rfgh", 2},
        {"a word as wide as the box stays whole", "abc", 30, "abc", 0},
        {"past three more lines the word is cut", "abcdefghijklmnop q", 30, "abc\rdef\rghi\rjkl\rq", 4},
        {"a box narrower than a letter takes a letter a line", "ab cd", 5, "a\rb\rc\rd", 3},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned int> text = codes(c.text);
        // The last argument turns on breaking inside words; the test before this one leaves it out
        // and keeps long words whole.
        EXPECT_EQ(wrapText(text, metrics(), 1, c.width, true), c.breaks) << c.what;
        EXPECT_EQ(encodeUtf8(text), c.wrapped) << c.what;
    }
    // A name of a million letters is laid out in one pass.
    std::vector<unsigned int> name(1000000, 'x');
    EXPECT_EQ(wrapText(name, metrics(), 1, 150, true), kMostLongWordBreaks);
    // At 150 wide a line holds 15 letters. The first line and those after each permitted break are
    // full, and the breaks themselves are codes too. Everything else of the million letters is
    // gone.
    EXPECT_EQ(name.size(), 15u * (kMostLongWordBreaks + 1) + kMostLongWordBreaks);
}

TEST(TextLayout, TextFromOutsideKeepsTheLinesItsBoxHolds)
{
    // A name of many words put into the database, or a long greeting, wraps to more lines than its box holds:
    // the lines below the box go, so that the text never runs over what lies under it.
    const struct
    {
        const char* what;
        const char* text;
        int maxLines;
        const char* kept;
        // The breaks left after cutting, one less than the lines kept. The break that ended the
        // last kept line is removed with the rest, and a limit of 0 is treated as 1.
        int breaks;
    } cases[] = {
        {"a box of one line keeps the first", "ab\rcd\ref", 1, "ab", 0},
        {"a box of two lines keeps two", "ab\rcd\ref", 2, "ab\rcd", 1},
        {"a text that fits stays whole", "ab\rcd", 3, "ab\rcd", 1},
        {"a break of two codes counts once", "ab\r\ncd\ref", 2, "ab\r\ncd", 1},
        {"a typed line break counts as well", "ab\ncd", 1, "ab", 0},
        {"no box keeps less than a line", "ab\rcd", 0, "ab", 0},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned int> text = codes(c.text);
        EXPECT_EQ(keepLines(text, c.maxLines), c.breaks) << c.what;
        EXPECT_EQ(encodeUtf8(text), c.kept) << c.what;
    }

    const struct
    {
        // Spacing lies only between lines, so n lines need n heights and n - 1 spaces. For a box
        // of 70, three lines take 3 x 21 + 2 x 2 = 67 and a fourth would need 90. Two lines of 30
        // with a space of 2 need exactly 62, which still fits. The result is at least 1, also when
        // the line height is 0.
        float boxHeight;
        float lineHeight;
        float lineSpace;
        int lines;
    } boxes[] = {
        {36, 30, 2, 1}, // the menu's badge: one line of the name
        {70, 21, 2, 3}, // the menu's greeting: three lines of the message
        {62, 30, 2, 2}, // a box made for exactly two lines holds two
        {10, 30, 2, 1}, // a box lower than a line still shows one
        {50, 0, 2, 1},  // a font without height
    };
    for (const auto& b : boxes)
        EXPECT_EQ(linesThatFit(b.boxHeight, b.lineHeight, b.lineSpace), b.lines)
            << b.boxHeight << " high, lines of " << b.lineHeight << " and " << b.lineSpace;
}

TEST(TextLayout, MeasuringMatchesTheAdvanceOfEveryGlyph)
{
    struct Case
    {
        const char* text;
        // Index of the first code to measure. In "ab\ncd e" index 3 is the c, just behind the
        // break, so the result is 20 + 4 + 10 = 34. Measuring ends at the next break.
        std::size_t start;
        // Added after each glyph, the last one included: "ii" with 2 is (5 + 2) x 2 = 14.
        float charSpace;
        float expected;
    } cases[] = {
        {"ab", 0, 0, 20}, {"a b", 0, 0, 24}, {"ii", 0, 2, 14}, {"ab\ncd e", 3, 0, 34}, {"ab\ncd", 0, 1, 22},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(measureLine(codes(c.text), c.start, metrics(c.charSpace), 1), c.expected) << c.text;
}

TEST(TextLayout, Utf8IsCheckedAndOutsideTextCleaned)
{
    // The refused rows are a lead byte with nothing after it, an overlong form of the slash, a
    // surrogate half, a byte that UTF-8 never uses, and a three-byte character cut after two.
    const std::pair<std::string, bool> cases[] = {
        {"plain", true},      {"\xC3\xA9t\xC3\xA9", true}, {"\xD0\x96", true},      {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},      {"\xC0\xAF", false},         {"\xED\xA0\x80", false}, {"\xFF", false},
        {"a\xE2\x82", false},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned int> out;
        EXPECT_EQ(decodeUtf8(c.first, out), c.second) << c.first;
        // Only valid input is encoded again, where the round trip has to give back the same bytes.
        if (c.second)
        {
            EXPECT_EQ(encodeUtf8(out), c.first);
        }
    }
    // Outside text is repaired where a caption would be refused: invalid bytes and the control
    // codes 0x01 and 0x7F are dropped, while the line feed and the accented letter stay.
    EXPECT_EQ(cleanOutsideText("ok\xFF\x01 line\nnext\x7F \xC3\xA9"), "ok line\nnext \xC3\xA9");
}

TEST(TextLayout, RefusedCaptionsKeepTheOldOne)
{
    // Ogre is brought up without a window before the text box is created.
    OrvalenTest::headlessOgre();
    OgTextBox box(nullptr);
    box.setCaption("old \xC3\xA9");
    // The offending byte is spelled out as \xc3 in the message, which keeps the message itself
    // readable.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { box.setCaption("bad\xC3"); }),
              "Exception! OgTextBox::setCaption, text \"bad\\xc3\" in wrong encoding?");
    EXPECT_EQ(box.getCaption(), "old \xC3\xA9");
    // Removes one character, not one byte: the accented letter takes two bytes, and both must go
    // for the next result to come out as "old !".
    EXPECT_TRUE(box.removeLastChar());
    box.appendChar('!');
    EXPECT_EQ(box.getCaption(), "old !");
}

TEST(FontSizes, EntriesAndBadLines)
{
    // Each line is a name followed by pairs of a letter and a number. Comment lines and empty
    // lines are skipped, and words after the fifth pair are ignored.
    const std::vector<FontSizeEntry> entries =
        parseFontSizes("// comment\nMain h 24 t 4 c 2 s 8 l 28\n\nSmall h 12 t 1 c 0 s 4 l 14 extra\n", "fonts.sizes");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Main");
    EXPECT_EQ(entries[0].metrics.glyphHeight, 24);
    EXPECT_EQ(entries[0].metrics.centreOffset, 2);
    EXPECT_EQ(entries[0].metrics.spaceWidth, 8);
    EXPECT_EQ(entries[0].metrics.lineHeight, 28);
    EXPECT_EQ(entries[1].metrics.topGap, 1);

    const std::pair<std::string, const char*> cases[] = {
        {"Main h 24 t 4", "line 1 (Main) has fewer than five metrics"},
        {"// x\nMain h 24 t x c 0 s 8 l 28", "line 2 (Main) has a bad number 'x'"},
        {"Main h -1 t 4 c 0 s 8 l 28", "has a bad number '-1'"},
        {std::string(250, 'x'), "line 1 is too long"},
    };
    for (const auto& c : cases)
    {
        const std::string message = OrvalenTest::qorMessage([&] { parseFontSizes(c.first, "fonts.sizes"); });
        EXPECT_NE(message.find(c.second), std::string::npos) << message;
        EXPECT_NE(message.find("fonts.sizes"), std::string::npos);
    }
    // Colours that are almost equal share a key. In steps of 255 the red values are 127.5 and
    // about 127.8 here, against 132.6 in the next line.
    EXPECT_EQ(FontData::shadowKey(Ogre::ColourValue(0.5f, 0, 0)), FontData::shadowKey(Ogre::ColourValue(0.501f, 0, 0)));
    EXPECT_NE(FontData::shadowKey(Ogre::ColourValue(0.5f, 0, 0)), FontData::shadowKey(Ogre::ColourValue(0.52f, 0, 0)));
}

TEST(TextUtils, NumberFormats)
{
    // A number whose first group has all three digits gets a blank before it, after the sign if
    // there is one: 150 and 120000 do, 12 and 1234 do not.
    const std::pair<int, const char*> thousands[] = {
        {1234, "1 234"},      {1234567, "1 234 567"}, {12, "12"},      {150, " 150"},
        {120000, " 120 000"}, {-1234, "-1 234"},      {-150, "- 150"}, {0, "0"}};
    for (const auto& c : thousands)
        EXPECT_EQ(TextUtils::formatThousands(c.first), c.second) << c.first;
    // Inside a sentence a figure has no blank before it: "worth  100" once stood in the environment window.
    const std::pair<int, const char*> inText[] = {
        {100, "100"},   {150, "150"},          {1234, "1 234"}, {120000, "120 000"},
        {-150, "-150"}, {-120000, "-120 000"}, {0, "0"},        {-2147483647 - 1, "-2 147 483 648"}};
    for (const auto& c : inText)
        EXPECT_EQ(TextUtils::formatThousandsInText(c.first), c.second) << c.first;
    // Zero gets no sign.
    const std::pair<int, const char*> signs[] = {{5, "+5"}, {0, "0"}, {-5, "-5"}};
    for (const auto& c : signs)
        EXPECT_EQ(TextUtils::formatSigned(c.first), c.second);
    // A rank is lowered to the start of its group: 3 and 4 give 2, 29 gives 25, and all from 30 on
    // give 30. Negative numbers come back unchanged.
    const std::pair<int, int> ranks[] = {{1, 1}, {2, 2},   {3, 2},   {4, 2},   {5, 5},
                                         {9, 5}, {29, 25}, {30, 30}, {99, 30}, {-4, -4}};
    for (const auto& c : ranks)
        EXPECT_EQ(TextUtils::rankBucket(c.first), c.second) << c.first;
    EXPECT_ASSERTION(TextUtils::rankBucket(0), "id != 0");
}

TEST(TextUtils, TranslationsWithValues)
{
    const std::string path = ::testing::TempDir() + "gui_text_language.tmx";
    {
        // The stream lives in a block of its own, so the file is written out and closed before the
        // language loads it.
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header srclang=\"EN-UK\"/><body>\n";
        const std::pair<const char*, const char*> texts[] = {
            {"common/rank/required", "Rank $NUM needed, $NUM"},
            {"food/effect/FE_MODIFIER", "$MOD $VAL"},
            {"food/effect/FE_FATIGUE_DROP", "Rest $VAL"},
            {"character/CA_STRENGTH", "Strength"},
            {"ranks/25", "Master"},
            {"hint/morale/env2plus", "Lovely"},
            {"hint/morale/fatigue3", "Tired"},
        };
        for (const auto& t : texts)
            out << "<tu tuid=\"" << t.first << "\"><tuv xml:lang=\"EN-UK\"><seg>" << t.second << "</seg></tuv></tu>\n";
        out << "</body></tmx>\n";
    }
    // Local to this test, while TextUtils is given only its address.
    Game::Language language;
    language.load(path, "");
    language.setLanguage("EN-UK");
    TextUtils::setLanguage(&language);
    GameEnums::init();

    EXPECT_EQ(TextUtils::getRankRequiredText(7), "Rank 7 needed, $NUM") << "only the first occurrence";
    // 27 falls into the group starting at 25, so the text is looked up as ranks/25.
    EXPECT_EQ(TextUtils::getRankName(27), "Master");
    // The value becomes part of the key: 2 asks for env2plus, and -3 asks for fatigue3, without
    // its sign.
    EXPECT_EQ(TextUtils::translateSigned("hint/morale/env", 2), "Lovely");
    EXPECT_EQ(TextUtils::translateSigned("hint/morale/fatigue", -3), "Tired");
    // $A is also the beginning of $AB. Filling in $A blindly would turn the second placeholder
    // into 1B.
    EXPECT_EQ(TextUtils::fillPlaceholders("$A and $AB", {{"$A", "1"}, {"$AB", "2"}}), "1 and 2");

    Game::FoodTypeInfo food;
    food.effect = Game::FE_MODIFIER;
    food.traitModifier = Game::CA_STRENGTH;
    food.effectParam = 2;
    // $MOD becomes the translated name of the trait and $VAL the signed number, so 2 appears with
    // its plus.
    EXPECT_EQ(TextUtils::getFoodEffectText(&food), "Strength +2");
    food.effect = Game::FE_FATIGUE_DROP;
    food.effectParam = -1;
    EXPECT_EQ(TextUtils::getFoodEffectText(&food), "Rest -1");
    food.effect = Game::FE_NONE;
    // A food without an effect has no text, so callers must check for FE_NONE before they ask.
    EXPECT_ASSERTION(TextUtils::getFoodEffectText(&food), "info->effect != FE_NONE");
    // The language is destroyed at the end of this test; without this call TextUtils would keep
    // pointing at it.
    TextUtils::setLanguage(nullptr);
}
