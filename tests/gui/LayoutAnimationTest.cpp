/*
 * Checks the path of a layout animation from its XML text to the panes it moves. RlanBuilder fills
 * a LayoutAnimation with types, panes, targets and keys; evaluateAnimCurve() reads a value between
 * keys; and an OgPane applies the values when its frame is set. The curve, colour and target code
 * helpers are tested alone first, then the reader with good and bad texts, then a small pane tree.
 * The last test reads the timelines in the data directory and compares them with a plain text
 * count.
 */
#include "gui/LayoutAnimation.h"
#include "gui/OgPane.h"
#include "qor/QorFile.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <string>

using namespace VelGui;

namespace
{
// Each triple is frame, value, slope, in that order; the slope type keeps its default. The keys
// are taken as listed, so they must be given in frame order.
std::vector<AnimKey> keys(std::initializer_list<std::array<float, 3>> list)
{
    std::vector<AnimKey> out;
    for (const auto& k : list)
    {
        AnimKey key;
        key.frame = k[0];
        key.value = k[1];
        key.slope = k[2];
        out.push_back(key);
    }
    return out;
}

// The short element names used in these tests work as well as the "animType" and "pane" of the
// bundled files: the reader tells types and panes by their place in the tree and their name
// attribute.
std::string animationFile(const std::string& body)
{
    return "<anim><head/><body>" + body + "</body></anim>";
}
}

// Between two keys the curve is a cubic Hermite. With flat slopes a quarter of the way gives 3 *
// 0.25^2 - 2 * 0.25^3 = 0.15625 of the rise, hence 15.625. Slopes are per frame and scale with the
// distance between the keys, so a slope of 10 over a rise of 100 in 10 frames stays a straight
// line.
TEST(LayoutAnimation, CurveValues)
{
    const std::vector<AnimKey> ramp = keys({{0, 0, 0}, {10, 100, 0}, {20, 50, 0}});
    // Two keys on frame 10 make a step. Frame 9.5 still eases from 100 to the earlier key's 0,
    // leaving 0.725, while frame 10 itself takes the later key's 255.
    const std::vector<AnimKey> step = keys({{0, 100, 0}, {10, 0, 0}, {10, 255, 0}, {20, 255, 0}});
    const std::vector<AnimKey> sloped = keys({{0, 0, 10}, {10, 100, 10}});
    struct Case
    {
        const char* what;
        const std::vector<AnimKey>* keys;
        float frame;
        float expected;
    } cases[] = {
        {"before the first key", &ramp, -5, 0},
        {"on the first key", &ramp, 0, 0},
        {"on an inner key", &ramp, 10, 100},
        {"within the tolerance of a key", &ramp, 10.0005f, 100},
        {"half way, flat slopes ease in and out", &ramp, 5, 50},
        {"a quarter way eases", &ramp, 2.5f, 15.625f},
        {"after the last key", &ramp, 99, 50},
        {"on a step takes the later key", &step, 10, 255},
        {"just before a step runs to the earlier key", &step, 9.5f, 0.725f},
        {"slopes of a straight line stay on it", &sloped, 2.5f, 25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(evaluateAnimCurve(c.frame, *c.keys), c.expected, 1e-3f) << c.what;
    // A single key holds its value at a far frame too; its slope of 3 is not followed.
    EXPECT_EQ(evaluateAnimCurve(123, keys({{5, 42, 3}})), 42) << "one key";
}

// Fractions are cut off, not rounded (127.6 gives 127), and the limits come before the narrowing
// to a byte, where 256 would otherwise turn into 0.
TEST(LayoutAnimation, ColourValuesAreClampedNotWrapped)
{
    const std::pair<float, int> cases[] = {{255.9f, 255}, {256.0f, 255}, {1000.0f, 255}, {-3.0f, 0}, {127.6f, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(animColourByte(c.first), c.second) << c.first;
}

// Codes are unique only within a type: the corner codes here fit corner * 4 + channel + 1 in the
// order LT, RT, LB, RB and r, g, b, a, so they overlap the transform codes (LT_a is 4, RB_a is 3 *
// 4 + 3 + 1 = 16). PaneAlpha shares 0 with unknown names, so 0 alone does not mean that a target
// has no effect.
TEST(LayoutAnimation, TargetCodes)
{
    const std::pair<const char*, int> cases[] = {{"TranslateX", 1}, {"TranslateY", 2}, {"RotateZ", 6}, {"ScaleY", 8},
                                                 {"PaneAlpha", 0},  {"LT_a", 4},       {"RT_r", 5},    {"LB_b", 11},
                                                 {"RB_a", 16},      {"Unknown", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(animTargetFromName(c.first), c.second) << c.first;
}

TEST(LayoutAnimation, ReadsTypesPanesTargetsAndKeys)
{
    LayoutAnimation animation;
    RlanBuilder().buildFromText(
        animationFile("<t name=\"PainSRT\"><p name=\"a\"><x name=\"TranslateX\"><k frame=\"0\" value=\"1\" slope=\"2\" "
                      "slopeType=\"fixed\"/><k frame=\"5\" value=\"3\"/></x><!-- stop --><x name=\"ScaleX\"><k "
                      "frame=\"0\" value=\"1\"/></x></p></t>"
                      "<t name=\"Other\"><p name=\"b\"/></t>"
                      "<t name=\"VertexColor\"><p name=\"a\"><x name=\"LT_r\"><k frame=\"0\" value=\"9\"/></x>"
                      "<x name=\"LT_r\"><k frame=\"0\" value=\"7\"/></x></p></t>"),
        "ui\\interface\\main.game.uia", &animation);
    // The name loses its folders, with backslashes as separators, and everything from the first
    // dot on, not just the last extension.
    EXPECT_EQ(animation.getName(), "main");
    const AnimContent* srt = animation.findType("PainSRT")->findContent("a");
    ASSERT_TRUE(srt);
    ASSERT_EQ(srt->getTargets().size(), 1u) << "the comment ends the target list";
    const AnimTarget& x = srt->getTargets().at("TranslateX");
    EXPECT_EQ(x.code, 1);
    ASSERT_EQ(x.keys.size(), 2u);
    EXPECT_EQ(x.keys[0].slope, 2);
    EXPECT_EQ(x.keys[0].slopeType, "fixed");
    EXPECT_EQ(x.keys[1].slopeType, "def");
    EXPECT_FALSE(animation.findType("Other"));
    const AnimContent* colour = animation.findType("VertexColor")->findContent("a");
    ASSERT_TRUE(colour);
    // Unlike a repeated name in a hint map, where the later one wins, the second LT_r with 7 is
    // passed over.
    EXPECT_EQ(colour->getTargets().at("LT_r").keys[0].value, 9) << "a repeated target keeps the first";
}

TEST(LayoutAnimation, ATextEndingInsideACharacterIsNotReadPastItsEnd)
{
    // The text ends inside a three-byte character of a comment; the bytes
    // after it in memory would close the comment before a good document, as
    // the parser steps over a character by its lead byte alone.
    std::string text = "<!--\xec" + std::string("\0\0-->", 5) +
                       animationFile("<t name=\"PainSRT\"><p name=\"a\"><x name=\"ScaleX\"><k frame=\"0\" "
                                     "value=\"1\"/></x></p></t>");
    // Leaves the comment opening and the lead byte, 4 + 1 bytes. The two zero bytes after them
    // stand for the rest of the character, and the first also matches the terminator that resize()
    // writes, so the bytes beyond the end stay as they were laid out. Their explicit length of 5
    // above is needed because a plain C string would stop at the first zero.
    text.resize(5);
    LayoutAnimation animation;
    EXPECT_EQ(OrvalenTest::qorMessage([&] {
                  RlanBuilder().buildFromText(text, "x.uia", &animation);
              }).rfind("Bad layout animation file x.uia: ", 0),
              0u);
}

// Each case gives a part of the message that must appear, along with the file name. The last case
// shows that two blocks of one type share their panes: a pane repeated across them is an error,
// while a repeated target is not.
TEST(LayoutAnimation, RefusesBadFilesNamingThem)
{
    const std::string pane = "<t name=\"PainSRT\"><p name=\"a\">";
    const std::string end = "</p></t>";
    struct Case
    {
        const char* what;
        std::string text;
        const char* expected;
    } cases[] = {
        {"not XML", "<anim><body>", "Bad layout animation file x.uia: "},
        {"no body", "<anim/>", "no body element"},
        {"keys out of order",
         animationFile(pane + "<x name=\"ScaleX\"><k frame=\"5\" value=\"1\"/><k frame=\"2\" value=\"0\"/></x>" + end),
         "PainSRT pane a target ScaleX: keys out of frame order"},
        {"a key without a frame", animationFile(pane + "<x name=\"ScaleX\"><k value=\"1\"/></x>" + end),
         "key without \"frame\""},
        {"a frame that is no number", animationFile(pane + "<x name=\"ScaleX\"><k frame=\"x\" value=\"1\"/></x>" + end),
         "\"frame\" is not a number: 'x'"},
        {"an infinite value", animationFile(pane + "<x name=\"ScaleX\"><k frame=\"1\" value=\"inf\"/></x>" + end),
         "\"value\" is not a number"},
        {"a target without keys", animationFile(pane + "<x name=\"ScaleX\"/>" + end), "target without keys"},
        {"a pane twice", animationFile(pane + end + "<t name=\"PainSRT\"><p name=\"a\"/></t>"),
         "pane a: pane named twice"},
    };
    for (const Case& c : cases)
    {
        // A new animation for each case, as nearly all of them name pane "a" and leftovers could
        // be taken for a pane named twice.
        LayoutAnimation animation;
        const std::string message =
            OrvalenTest::qorMessage([&] { RlanBuilder().buildFromText(c.text, "x.uia", &animation); });
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find("x.uia"), std::string::npos) << c.what;
    }
    LayoutAnimation animation;
    EXPECT_NE(OrvalenTest::qorMessage([&] {
                  RlanBuilder().build("/nonexistent/missing.uia", &animation);
              }).find("missing.uia"),
              std::string::npos);
}

TEST(LayoutAnimation, PanesTakeTheirCurvesAtAFrame)
{
    LayoutAnimation animation;
    RlanBuilder().buildFromText(
        animationFile("<t name=\"PainSRT\"><p name=\"child\"><x name=\"TranslateX\"><k frame=\"0\" value=\"0\"/><k "
                      "frame=\"10\" value=\"40\"/></x><x name=\"RotateZ\"><k frame=\"0\" value=\"90\"/></x>"
                      "<x name=\"PaneAlpha\"><k frame=\"0\" value=\"7\"/></x></p></t>"
                      "<t name=\"VertexColor\"><p name=\"child\"><x name=\"PaneAlpha\"><k frame=\"0\" value=\"0\"/><k "
                      "frame=\"10\" value=\"255\"/></x><x name=\"RB_g\"><k frame=\"0\" value=\"300\"/></x></p></t>"),
        "a.uia", &animation);
    OgPane root;
    root.setName("root");
    OgPane child;
    child.setName("child");
    root.addChild(&child);
    root.setLayoutAnimation(&animation);
    // No content carries the name "root", yet the root still hands the animation and the frame
    // down to its child, which is matched by name.
    EXPECT_FALSE(root.getSrtContent());
    root.setAnimationFrame(10);
    EXPECT_EQ(child.getAnimationFrame(), 10);
    EXPECT_FLOAT_EQ(child.getPosition().x, 40);
    EXPECT_FLOAT_EQ(child.getPosition().y, 0) << "PaneAlpha in PainSRT changes nothing";
    EXPECT_FLOAT_EQ(child.getRotationAngle(), 90);
    EXPECT_FLOAT_EQ(child.getAlpha(), 1);
    EXPECT_FLOAT_EQ(child.getCornerColour(OgPane::RIGHT_BOTTOM).g, 1) << "300 clamps to 255";
    // Half way from 0 to 255 is 127.5, which is cut to the byte 127 before it becomes an alpha.
    root.setAnimationFrame(5);
    EXPECT_NEAR(child.getAlpha(), 127.0f / 255.0f, 1e-6f);
    // The child is declared later and so destroyed first; it is taken out here so that the root
    // does not keep a pointer to a destroyed pane.
    root.removeChild(&child);
}

TEST(LayoutAnimation, EveryBundledTimelineIsReadWhole)
{
    // A type block is read only when its first child is a pane: a comment put first once left every scale
    // of the game's main layout (the windows' growing in, the tutorial bubble's collapse) unread.
    for (const char* name : {"gallery", "interface_main", "interface_menu", "interface_windows"})
    {
        const std::string file = OrvalenTest::dataDir() + "/ui/interface/" + name + ".uia";
        std::string text;
        std::string problem;
        ASSERT_TRUE(QOR::readWholeFile(file, text, problem)) << problem;
        LayoutAnimation animation;
        RlanBuilder().build(file, &animation);
        for (const char* type : {LayoutAnimation::kSrtType, LayoutAnimation::kColourType})
        {
            // Only the first block of each type is counted, so the comparison holds for files with
            // one block per type.
            const std::size_t begin = text.find(std::string("<animType name=\"") + type + "\"");
            ASSERT_NE(begin, std::string::npos) << name << " " << type;
            const std::size_t end = text.find("</animType>", begin);
            std::size_t panes = 0;
            // The space in the searched text keeps out longer element names that start with
            // "pane". When no further pane is found, the search gives npos, which is not below
            // `end`, and the loop stops.
            for (std::size_t at = text.find("<pane ", begin); at < end; at = text.find("<pane ", at + 1))
                ++panes;
            // Counts can be compared because the reader refuses a pane named twice, so each pane
            // element adds one entry of its own.
            EXPECT_EQ(animation.findType(type)->getContents().size(), panes) << name << " " << type;
        }
    }
}
