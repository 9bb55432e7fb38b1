// The flower-bed file's reader and the spot grid laid over each bed it describes.

#include "game/content/FlowerBedFactory.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using Game::FlowerBedDefinition;
using Game::FlowerBedLayout;

namespace
{

/// A file of one bed element with the attributes and the points of one polygon.
std::string oneBedFile(const std::string& attributes, const std::string& points)
{
    // Both arguments go in verbatim, so a caller can leave out or spoil one attribute or point and
    // keep the rest of the file well formed.
    return "<flowerBeds><bed " + attributes + "><polygon>" + points + "</polygon></bed></flowerBeds>";
}

// The four corners run round the square in order. The attributes are in single quotes so that the
// string can be joined into the C++ literals below without escapes.
const char* const kSquarePoints = "<p x='0' y='0'/><p x='10' y='0'/><p x='10' y='10'/><p x='0' y='10'/>";

/// A checked bed: the square 10 x 10 with its lower corner at the origin.
FlowerBedDefinition squareBed(float angle, float step)
{
    // Filled in directly, without the reader, so none of the reader's checks apply to it. The
    // field set and id keep their defaults, and one step serves both directions.
    FlowerBedDefinition bed;
    bed.angleDegrees = angle;
    bed.stepX = step;
    bed.stepY = step;
    bed.polygons = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    return bed;
}

} // namespace

TEST(FlowerBedFile, ReadsEveryBedInDocumentOrderWithItsFieldSetIdAndPolygons)
{
    // The element names here (root, a, poly, q) differ from those in the other tests, and the two
    // beds do not even share a name: nesting depth decides what an element is, and only attribute
    // names matter. The comment before the first bed and the loose text between two points must be
    // passed over.
    const std::string text =
        "<?xml version='1.0'?><root><!-- beds --><a angle='45' stepX='0.5' stepY='0.25' fieldSet='fieldset2' id='5'>"
        "<poly><q x='1' y='2'/><q x='3' y='2'/>text<q x='3' y='4'/></poly>"
        "<poly><q x='5' y='5'/><q x='6' y='5'/><q x='6' y='6'/><q x='5' y='6'/></poly></a>"
        "<b angle='0' stepX='1' stepY='1'><poly>" +
        std::string(kSquarePoints) + "</poly></b></root>";
    const std::vector<FlowerBedDefinition> beds = Game::readFlowerBedFile(text, "farm.flowers");
    // Two, not three: the XML comment under the root does not count as a bed. The check is fatal
    // because the lines below index into the list.
    ASSERT_EQ(beds.size(), 2u);
    EXPECT_FLOAT_EQ(beds[0].angleDegrees, 45.0f);
    EXPECT_FLOAT_EQ(beds[0].stepX, 0.5f);
    EXPECT_FLOAT_EQ(beds[0].stepY, 0.25f);
    // The number comes from the digit that ends the text, so "fieldset2" gives 2.
    EXPECT_EQ(beds[0].fieldSet, 2);
    EXPECT_EQ(beds[0].id, 5);
    ASSERT_EQ(beds[0].polygons.size(), 2u);
    EXPECT_EQ(beds[0].polygons[0], (std::vector<Ogre::Vector2>{{1, 2}, {3, 2}, {3, 4}}));
    EXPECT_EQ(beds[0].polygons[1].size(), 4u);
    // Without "fieldSet" or "id" the bed is filed under -1.
    EXPECT_EQ(beds[1].fieldSet, -1);
    EXPECT_EQ(beds[1].id, -1);
}

TEST(FlowerBedFile, ADocumentWithoutARootElementHasNoBeds)
{
    // Empty text, a lone declaration and a lone comment all give an empty list and no exception,
    // unlike the cut-off markup refused in the next test.
    for (const char* text : {"", "<?xml version='1.0'?>", "<!-- only a comment -->"})
        EXPECT_TRUE(Game::readFlowerBedFile(text, "farm.flowers").empty()) << text;
    EXPECT_TRUE(Game::readFlowerBedFile("<flowerBeds/>", "farm.flowers").empty());
}

TEST(FlowerBedFile, RefusesMalformedBedsNamingTheFile)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* expected; ///< the part of the message after the file's name
    };
    // The smallest set of attributes a bed needs. "fieldSet" and "id" are optional, so rows below
    // can append a bad one to it.
    const std::string ok = "angle='0' stepX='1' stepY='1'";
    // Each row breaks one thing in an otherwise good bed. Some values are refused for their size
    // with the same words as for text: an angle of 1e30 and a point at 1e9 are "not a number", and
    // the id 99999999999 does not fit a 32-bit int. A step of 0.0001 is above 0 but fails on the
    // line count: the square's diagonal of about 14.14 would need some 141,000 lines against the
    // 256 allowed.
    const std::vector<Case> cases = {
        {"not XML", "<flowerBeds><bed", "There was an error with the XML file: bad.flowers: "},
        {"no stepX", oneBedFile("angle='0' stepY='1'", kSquarePoints), "without \"stepX\""},
        {"no stepY", oneBedFile("angle='0' stepX='1'", kSquarePoints), "without \"stepY\""},
        {"no angle", oneBedFile("stepX='1' stepY='1'", kSquarePoints), "without \"angle\""},
        {"zero step", oneBedFile("angle='0' stepX='0' stepY='1'", kSquarePoints),
         "whose grid steps are not both above 0"},
        {"negative step", oneBedFile("angle='0' stepX='1' stepY='-0.5'", kSquarePoints),
         "whose grid steps are not both above 0"},
        {"step no number", oneBedFile("angle='0' stepX='wide' stepY='1'", kSquarePoints),
         "whose \"stepX\" is not a number"},
        {"step not finite", oneBedFile("angle='0' stepX='nan' stepY='1'", kSquarePoints),
         "whose \"stepX\" is not a number"},
        {"step with a tail", oneBedFile("angle='0' stepX='1m' stepY='1'", kSquarePoints),
         "whose \"stepX\" is not a number"},
        {"grid too fine", oneBedFile("angle='0' stepX='0.0001' stepY='1'", kSquarePoints),
         "whose grid would take more than 256 lines a side"},
        {"angle too large", oneBedFile("angle='1e30' stepX='1' stepY='1'", kSquarePoints),
         "whose \"angle\" is not a number"},
        {"field set without digit", oneBedFile(ok + " fieldSet='north'", kSquarePoints),
         "whose \"fieldSet\" does not end in a digit"},
        {"empty field set", oneBedFile(ok + " fieldSet=''", kSquarePoints),
         "whose \"fieldSet\" does not end in a digit"},
        {"id no number", oneBedFile(ok + " id='first'", kSquarePoints), "whose \"id\" is not a whole number"},
        {"id too large", oneBedFile(ok + " id='99999999999'", kSquarePoints), "whose \"id\" is not a whole number"},
        {"no polygon", "<flowerBeds><bed " + ok + "/></flowerBeds>", "without a polygon"},
        {"two points", oneBedFile(ok, "<p x='0' y='0'/><p x='1' y='1'/>"), "with a polygon of fewer than 3 points"},
        {"point without y", oneBedFile(ok, "<p x='0' y='0'/><p x='1'/><p x='1' y='1'/>"), "with a point without \"y\""},
        {"point without x", oneBedFile(ok, "<p y='0'/><p x='1' y='0'/><p x='1' y='1'/>"), "with a point without \"x\""},
        {"point far out", oneBedFile(ok, "<p x='0' y='0'/><p x='1e9' y='0'/><p x='1' y='1'/>"),
         "with a point whose \"x\" is not a number"},
    };
    for (const Case& c : cases)
    {
        const std::string message = OrvalenTest::qorMessage([&] { Game::readFlowerBedFile(c.text, "bad.flowers"); });
        // The file name and the fragment are looked for separately, since most fragments do not
        // contain the name.
        EXPECT_NE(message.find("bad.flowers"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
    }
}

TEST(FlowerBedFile, NamesTheBedThatIsWrong)
{
    // Polygon and points are both called "p" here, so only their depth tells them apart.
    const std::string good = "<b angle='0' stepX='1' stepY='1'><p>" + std::string(kSquarePoints) + "</p></b>";
    const std::string text =
        "<r>" + good + good + "<b angle='0' stepX='1' stepY='0'><p>" + kSquarePoints + "</p></b></r>";
    // Two good beds come first, so the number in the message is counted from 1 in document order.
    EXPECT_QOR_EXCEPTION(Game::readFlowerBedFile(text, "farm.flowers"),
                         "The flower-bed file farm.flowers has a bed (number 3) whose grid steps are not both above 0");
}

TEST(FlowerBedFile, ABedElementOfAParkTemplateIsReadTheSameWay)
{
    // The document owns the parsed elements, so it has to outlive the call that is given its root.
    TiXmlDocument document;
    document.Parse("<flowerBed angle='0' stepX='0.6'><polygon><point x='0' y='0'/></polygon></flowerBed>");
    ASSERT_NE(document.RootElement(), nullptr);
    // The polygon has just one point, which is also an error, but the missing step is the one
    // reported: the attributes are checked before the points.
    EXPECT_QOR_EXCEPTION(Game::readFlowerBedElement(*document.RootElement(), "parks.xml"),
                         "The flower-bed file parks.xml has a bed (number 1) without \"stepY\"");
}

TEST(FlowerBedLayout, ASquareGetsTheGridOfItsDiagonalAndOnlyThePointsInside)
{
    const FlowerBedLayout layout = Game::layoutFlowerBed(squareBed(0.0f, 1.0f));
    // The diagonal is about 14.14: 14 columns and 14 rows are tried about the centre.
    EXPECT_EQ(layout.columns, 14);
    EXPECT_EQ(layout.rows, 14);
    EXPECT_EQ(layout.centre, Ogre::Vector2(5, 5));
    // The squared distance from the centre to a corner: 5 * 5 + 5 * 5 = 50.
    EXPECT_NEAR(layout.radiusSq, 50.0f, 1e-3f);
    ASSERT_EQ(layout.polygonCentres.size(), 1u);
    EXPECT_EQ(layout.polygonCentres[0], Ogre::Vector2(5, 5));
    // Without this an empty layout would pass the loops below unchecked.
    ASSERT_FALSE(layout.spots.empty());
    std::set<std::pair<int, int>> cells;
    for (const FlowerBedLayout::Spot& spot : layout.spots)
    {
        EXPECT_GT(spot.position.x, 0.0f);
        EXPECT_LT(spot.position.x, 10.0f);
        EXPECT_GT(spot.position.y, 0.0f);
        EXPECT_LT(spot.position.y, 10.0f);
        // insert() reports false for a pair already in the set, so a repeated cell fails here.
        EXPECT_TRUE(cells.insert({spot.column, spot.row}).second) << "one spot per cell";
    }
    // Rows outer, columns inner, each step 1 apart from the grid's turned corner.
    const float corner = 5.0f - std::sqrt(50.0f);
    for (const FlowerBedLayout::Spot& spot : layout.spots)
    {
        // The corner lies at 5 - 7.071 = -2.071. Column 3 is then the first inside, at 0.929, and
        // column 12 the last, at 9.929; column 13 would fall at 10.929. That leaves ten columns,
        // and the rows work out the same way.
        EXPECT_NEAR(spot.position.x, corner + spot.column, 1e-3f);
        EXPECT_NEAR(spot.position.y, corner + spot.row, 1e-3f);
    }
    EXPECT_TRUE(std::is_sorted(layout.spots.begin(), layout.spots.end(),
                               [](const FlowerBedLayout::Spot& a, const FlowerBedLayout::Spot& b) {
                                   // The row is compared first, so the column only decides within
                                   // one row.
                                   return std::make_pair(a.row, a.column) < std::make_pair(b.row, b.column);
                               }));
    // Ten by ten whole cells fit inside, the grid being offset from the square.
    EXPECT_EQ(layout.spots.size(), 100u);
}

TEST(FlowerBedLayout, ATurnedGridKeepsItsCornerAboutTheCentreAndSkipsWhatLiesOutside)
{
    FlowerBedDefinition bed = squareBed(90.0f, 1.0f);
    // A 10 x 4 oblong, because on a square an exchange of the two axes could go unnoticed.
    bed.polygons = {{{0, 0}, {10, 0}, {10, 4}, {0, 4}}};
    const FlowerBedLayout layout = Game::layoutFlowerBed(bed);
    ASSERT_FALSE(layout.spots.empty());
    const float r = std::sqrt(10.0f * 10.0f + 4.0f * 4.0f) * 0.5f;
    // Turned a quarter: columns run along +y, rows along -x, from the corner (centre + (r, -r)).
    for (const FlowerBedLayout::Spot& spot : layout.spots)
    {
        // Here r is about 5.385, so the corner is near (10.385, -3.385). Row 1 gives x = 9.385,
        // and column 4 gives y = 0.615, the first column inside the bed.
        EXPECT_NEAR(spot.position.x, 5.0f + r - spot.row, 1e-3f);
        EXPECT_NEAR(spot.position.y, 2.0f - r + spot.column, 1e-3f);
        EXPECT_GT(spot.position.y, 0.0f);
        EXPECT_LT(spot.position.y, 4.0f);
    }
}

TEST(FlowerBedLayout, TwoPolygonsShareOneGridAndEachHasItsCentre)
{
    FlowerBedDefinition bed = squareBed(0.0f, 0.5f);
    bed.polygons = {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{6, 6}, {8, 6}, {8, 8}, {6, 8}}};
    const FlowerBedLayout layout = Game::layoutFlowerBed(bed);
    EXPECT_EQ(layout.polygonCentres, (std::vector<Ogre::Vector2>{{1, 1}, {7, 7}}));
    // The shared grid is centred on the whole bed, which spans 0 to 8 both ways, though that point
    // lies in neither polygon.
    EXPECT_EQ(layout.centre, Ogre::Vector2(4, 4));
    int first = 0, second = 0;
    for (const FlowerBedLayout::Spot& spot : layout.spots)
    {
        const bool inFirst = spot.position.x < 2.0f && spot.position.y < 2.0f;
        const bool inSecond = spot.position.x > 6.0f && spot.position.y > 6.0f;
        // A spot in the gap, such as (4, 4), or beside both squares, such as (1, 7), fails both
        // conditions.
        EXPECT_TRUE(inFirst || inSecond) << spot.position;
        first += inFirst;
        second += inSecond;
    }
    // Both counts are needed: the loop alone would also pass if every spot lay in one polygon.
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
}

TEST(FlowerBedLayout, TheFinestGridTheReaderTakesEnds)
{
    // The largest bed at the finest steps the reader lets through.
    const float step = 2.0f * std::sqrt(2.0f) * 1000.0f / (Game::kMaxFlowerBedGridLines - 0.5f);
    // The step is the bed's diagonal divided by half a line less than the limit. std::to_string
    // keeps six decimals, and that half line absorbs the rounding, so the reader does not refuse
    // the bed.
    const std::string text = "<r><b angle='10' stepX='" + std::to_string(step) + "' stepY='" + std::to_string(step) +
                             "'><p><q x='-1000' y='-1000'/><q x='1000' y='-1000'/><q x='1000' y='1000'/>"
                             "<q x='-1000' y='1000'/></p></b></r>";
    const std::vector<FlowerBedDefinition> beds = Game::readFlowerBedFile(text, "large.flowers");
    ASSERT_EQ(beds.size(), 1u);
    const FlowerBedLayout layout = Game::layoutFlowerBed(beds[0]);
    EXPECT_LE(layout.columns, Game::kMaxFlowerBedGridLines);
    EXPECT_LE(layout.rows, Game::kMaxFlowerBedGridLines);
    // The limit must not be met by dropping the spots altogether.
    EXPECT_FALSE(layout.spots.empty());
}
