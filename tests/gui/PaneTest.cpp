/*
 * Checks OgPane and the free functions of the renderable layer on plain values, without a platform
 * or a layout. Panes live on the stack and are linked by pointer with addChild, so a parent does
 * not own its children, and tests that link panes take them apart again before they go out of
 * scope. The later tests cover the way from a picture to its four drawn corners, and the reading
 * of the atlas text that names the rectangles. Coordinates have y pointing up, so the top of a
 * pane has the larger y.
 */
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

using namespace VelGui;

namespace
{
// Turns counter-clockwise about the z axis for positive degrees, which the expected points of the
// rotated cases rely on.
Ogre::Matrix3 rotation(float degrees)
{
    Ogre::Matrix3 m;
    m.FromAngleAxis(Ogre::Vector3::UNIT_Z, Ogre::Degree(degrees));
    return m;
}

/// A pane placed as a rebuild would place it.
void place(OgPane& pane, const Ogre::Vector2& position, const Ogre::Vector2& size, float degrees,
           const Ogre::Vector2& anchor)
{
    // The transform is given directly in world terms, with no parent and a scale of 1, so only
    // size, anchor, position and angle decide the result.
    pane.setSize(size);
    pane.setAnchor(anchor);
    pane.setWorldTransform(position, Ogre::Vector2::UNIT_SCALE, rotation(degrees));
}
}

TEST(OgPane, ContainsPointsOfItsRotatedRectangle)
{
    // The anchor says which point of the pane sits on its position: from -1 at the left to 1 at
    // the right, and 1 at the top.
    const Ogre::Vector2 leftTop(-1, 1);
    const Ogre::Vector2 centre(0, 0);
    // The pane is 20 x 10 at the origin. Centred it covers x from -10 to 10 and y from -5 to 5,
    // and points on those edges count as outside. For the turned cases the point can be turned
    // back: (9, -4) by 45 degrees gives about (3.5, -9.2), which is below -5 and so outside, while
    // (6, 6) gives about (8.5, 0), which is inside.
    struct Case
    {
        const char* what;
        float degrees;
        Ogre::Vector2 anchor;
        Ogre::Vector2 point;
        bool inside;
    } cases[] = {
        {"centred, inside", 0, centre, {9, 4}, true},
        {"centred, on the right edge", 0, centre, {10, 0}, false},
        {"centred, on the top edge", 0, centre, {0, 5}, false},
        {"left-top anchor, below and right of the position", 0, leftTop, {15, -5}, true},
        {"left-top anchor, left of the position", 0, leftTop, {-1, -5}, false},
        // Turned by 90 degrees about its left-top corner, the 20 x 10 pane
        // lies to the right of the position and 20 units up.
        {"rotated 90, inside the turned rectangle", 90, leftTop, {5, 15}, true},
        {"rotated 90, inside the unturned one only", 90, leftTop, {15, -5}, false},
        {"rotated 45, a corner of the unturned box is out", 45, centre, {9, -4}, false},
        {"rotated 45, along the turned long axis", 45, centre, {6, 6}, true},
    };
    for (const Case& c : cases)
    {
        OgPane pane;
        place(pane, Ogre::Vector2::ZERO, Ogre::Vector2(20, 10), c.degrees, c.anchor);
        EXPECT_EQ(pane.containsPoint(c.point), c.inside) << c.what;
    }
}

TEST(OgPane, VisibilityFollowsTheParentsLastCall)
{
    OgPane parent;
    OgPane child;
    parent.addChild(&child);
    // Hidden by its own call first, to show that the parent's call overwrites this state and does
    // not combine with it.
    child.setVisible(false);
    parent.setVisible(true);
    EXPECT_TRUE(child.isVisible()) << "showing a parent shows every descendant";
    parent.setVisible(false);
    EXPECT_FALSE(child.isVisible());
    // Unlinking also clears the child's pointer to its parent.
    parent.removeChild(&child);
    EXPECT_FALSE(child.getParent());
}

TEST(OgPane, FindsChildrenByExactNameOrLowerCasePrefix)
{
    OgPane root;
    OgPane button;
    button.setName("BtnOk");
    OgPane group;
    group.setName("group");
    OgPane deep;
    deep.setName("btnDeep");
    OgPane tabFirst;
    tabFirst.setName("tab_first");
    OgPane tab;
    tab.setName("tab");
    // The order of adding matters: tab_first goes in before tab, so a search that took the first
    // prefix match would return the wrong pane for "tab".
    root.addChild(&group);
    root.addChild(&button);
    root.addChild(&tabFirst);
    root.addChild(&tab);
    group.addChild(&deep);
    struct Case
    {
        const char* text;
        bool recursive;
        bool prefix;
        // With the prefix flag the pane's name is lowered but the text asked for is not, so "btn"
        // finds BtnOk and "Btn" finds nothing. An empty text finds nothing either, although every
        // name begins with it. Without the recursive flag only direct children are looked at.
        const OgPane* expected;
    } cases[] = {
        {"BtnOk", false, false, &button},
        {"btnok", false, false, nullptr},
        {"btn", false, true, &button},
        {"Btn", false, true, nullptr},
        {"", true, true, nullptr},
        {"btnDeep", false, false, nullptr},
        {"btnDeep", true, false, &deep},
        {"btnd", true, true, &deep},
        {"btnokk", false, true, nullptr},
        // With the prefix flag the exact name still matches, capitals and all, and wins over a prefix.
        {"BtnOk", false, true, &button},
        {"btnDeep", true, true, &deep},
        {"tab", false, true, &tab},
        {"tab_", false, true, &tabFirst},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.findPane(c.text, c.recursive, c.prefix), c.expected)
            << c.text << " recursive " << c.recursive << " prefix " << c.prefix;
    // Undone from the inside out, so that no pane keeps a pointer to one already destroyed.
    group.removeChild(&deep);
    root.clearChildren();
}

TEST(OgPane, AlphaAndFactorMultiply)
{
    OgPane pane;
    pane.setAlpha(0.5f);
    pane.setAlphaFactor(0.5f);
    // 0.5 times 0.5, the same at all four corners.
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_FLOAT_EQ(pane.getCornerColour(corner).a, 0.25f);
    // The animated value is a byte and takes the place of the product: 51 / 255 is 0.2, not 0.2
    // times 0.25.
    pane.applyAnimationValue(8, 51); // right-top alpha
    EXPECT_FLOAT_EQ(pane.getCornerColour(OgPane::RIGHT_TOP).a, 0.2f);
    pane.applyAnimationValue(9, 255); // left-bottom red
    EXPECT_FLOAT_EQ(pane.getCornerColour(OgPane::LEFT_BOTTOM).r, 1.0f);
    // Four channels a corner, with 8 ending one corner and 9 starting the next, put the last of
    // the sixteen values at 16. The value 17 belongs to no corner, and the call must simply
    // return.
    pane.applyAnimationValue(17, 0);
    // 7 is the scale in x. The value 3 that follows must leave the scale alone, hence (2, 1) and
    // not 9 anywhere.
    pane.applySrtValue(7, 2.0f);
    pane.applySrtValue(3, 9.0f);
    EXPECT_EQ(pane.getScale(), Ogre::Vector2(2, 1));
}

TEST(RenderableLayer, QuadCornersAreCutTowardZeroAndKeepTheirWinding)
{
    const Ogre::ColourValue colours[4] = {Ogre::ColourValue::Red, Ogre::ColourValue::Green, Ogre::ColourValue::Blue,
                                          Ogre::ColourValue::White};
    const Ogre::Vector2 uv0(0.25f, 0.5f);
    const Ogre::Vector2 uv1(0.5f, 0.75f);
    const Quad plain = makeQuad(Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2(11, 7), Ogre::Matrix3::IDENTITY,
                                colours, uv0, uv1);
    // Half of 11 x 7 is 5.5 x 3.5; cutting the fraction towards zero gives 5 and 3 on both sides,
    // where rounding down would give -6 on the left.
    EXPECT_EQ(plain.position[OgPane::LEFT_TOP], Ogre::Vector2(-5, 3));
    EXPECT_EQ(plain.position[OgPane::RIGHT_BOTTOM], Ogre::Vector2(5, -3));
    EXPECT_EQ(plain.uv[OgPane::LEFT_BOTTOM], Ogre::Vector2(0.25f, 0.75f));

    const Ogre::Vector2 anchoredOffset(-5.5f, 3.5f); // left-top anchor of an 11 x 7 picture
    const Quad anchored = makeQuad(Ogre::Vector2(100, 0), anchoredOffset, Ogre::Vector2(11, 7), Ogre::Matrix3::IDENTITY,
                                   colours, uv0, uv1);
    // The offset is subtracted before the cut: the right edge is 100 + 5.5 + 5.5 = 111. Cutting
    // each half first would lose a pixel and give 110.
    EXPECT_EQ(anchored.position[OgPane::LEFT_TOP], Ogre::Vector2(100, 0));
    EXPECT_EQ(anchored.position[OgPane::RIGHT_BOTTOM], Ogre::Vector2(111, -7));

    struct Case
    {
        const char* what;
        Ogre::Vector2 size;
        // Whether two opposite corners trade places. A negative size on one axis turns the
        // triangles away from the viewer, and the swap turns them back; on both axes the effects
        // cancel out.
        bool swapped;
    } cases[] = {
        {"mirrored in x", {-10, 6}, true},
        {"mirrored in y", {10, -6}, true},
        {"mirrored in both: turned, not mirrored", {-10, -6}, false},
        {"not mirrored", {10, 6}, false},
    };
    for (const Case& c : cases)
    {
        const Quad q =
            makeQuad(Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, c.size, Ogre::Matrix3::IDENTITY, colours, uv0, uv1);
        // Winding of the triangle left-top, left-bottom, right-top as drawn.
        const Ogre::Vector2 a = q.position[0], b = q.position[1], d = q.position[3];
        // Twice the signed area of the triangle. For 10 x 6 it is 60; a size of -10 x 6 would give
        // -60 without the swap.
        const float cross = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
        EXPECT_GT(cross, 0.0f) << c.what << ": the triangles face the viewer";
        // Blue is the third colour passed in. Finding it in the first slot shows that the colours
        // moved together with their corners.
        EXPECT_EQ(q.colour[0] == Ogre::ColourValue::Blue, c.swapped) << c.what;
    }
}

TEST(RenderableLayer, AtlasFilesReadAsWritten)
{
    // A line is a name and four numbers, split at single blanks. "gap" has two blanks in a row, so
    // its fields are 0.25, empty, 0.5 and 0.25, and the 0.125 is a surplus fifth that is ignored.
    // A line that is too short is skipped without an error.
    const auto rects = parseAtlasCoords("panel 0 0 0.5 0.5\n"
                                        "short 0 0 1\n"
                                        "gap 0.25  0.5 0.25 0.125\n"
                                        "extra 0.5 0.5 0.25 0.25 more fields\r\n"
                                        "panel 0.9 0.9 0.1 0.1\n",
                                        "a.txt");
    // panel, gap and extra; the second panel line adds no entry.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects.count("short"), 0u) << "fewer than five fields";
    const AtlasRect& gap = rects.at("gap");
    EXPECT_FLOAT_EQ(gap.u, 0.25f);
    EXPECT_FLOAT_EQ(gap.v, 0.0f) << "two blanks make an empty field";
    EXPECT_FLOAT_EQ(gap.w, 0.5f);
    EXPECT_FLOAT_EQ(gap.h, 0.25f);
    EXPECT_FLOAT_EQ(rects.at("extra").w, 0.25f);
    EXPECT_FLOAT_EQ(rects.at("panel").u, 0.0f) << "a name keeps its first rectangle";
    // Only the last extension is replaced, so a dot inside the name survives.
    EXPECT_EQ(atlasCoordsPath("data/", "interface.main.dds"), "data/ui/interface/interface.main.txt");
    EXPECT_EQ(atlasCoordsPath("data/", "plain"), "data/ui/interface/plain.txt");
}

TEST(RenderableLayer, AtlasFilesWithBadNumbersAreRefused)
{
    // Unlike short lines, bad values throw. Row "c" starts at 0.8 and is 0.5 wide, which ends at
    // 1.3, past the texture's edge at 1. "nan" is refused although common number parsers accept
    // it.
    const std::pair<const char*, const char*> cases[] = {
        {"a 0 x 1 1\n", "Bad atlas file a.txt: line 1 has a bad number 'x'"},
        {"ok 0 0 1 1\nb 0 0 nan 1\n", "line 2 has a bad number 'nan'"},
        {"c 0.8 0 0.5 1\n", "line 1 (c) lies outside the texture"},
        {"d -1 0 0.5 1\n", "lies outside the texture"},
    };
    for (const auto& c : cases)
    {
        const std::string message = OrvalenTest::qorMessage([&] { parseAtlasCoords(c.first, "a.txt"); });
        EXPECT_NE(message.find(c.second), std::string::npos) << c.first << ": " << message;
    }
}
