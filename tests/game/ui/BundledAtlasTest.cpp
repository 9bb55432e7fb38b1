// The game's atlases as the build paints them: the interface stretches its
// pictures and filters them, so the texels just outside a picture's
// rectangle are drawn with it. They must be the picture's own edge, never a
// neighbour's (a thin line showed along the tutorial bubble's top and left).

#include "gui/OgLayer.h"
#include "qor/QorFile.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreDataStream.h>
#include <OgreImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{

/** How far beyond a picture's rectangle its filtered samples reach, in texels of the full-size picture:
    half a texel on the full size, a whole one of the first smaller mip level. */
const int kReachTexels = 2;

struct TexelRect
{
    int left, top, right, bottom; ///< right and bottom excluded
};

TexelRect texels(const VelGui::AtlasRect& rect, const Ogre::Image& image)
{
    const float width = static_cast<float>(image.getWidth());
    const float height = static_cast<float>(image.getHeight());
    return {static_cast<int>(std::floor(rect.u * width + 0.001f)),
            static_cast<int>(std::floor(rect.v * height + 0.001f)),
            static_cast<int>(std::ceil((rect.u + rect.w) * width - 0.001f)),
            static_cast<int>(std::ceil((rect.v + rect.h) * height - 0.001f))};
}

std::string describe(const Ogre::ColourValue& colour)
{
    std::ostringstream out;
    out << "(" << std::lround(colour.r * 255) << ", " << std::lround(colour.g * 255) << ", "
        << std::lround(colour.b * 255) << ", " << std::lround(colour.a * 255) << ")";
    return out.str();
}

/// The bundled atlas of that name: its pictures' rectangles and its image.
void loadAtlas(const std::string& atlas, std::map<std::string, VelGui::AtlasRect>& rects, Ogre::Image& image)
{
    OrvalenTest::headlessOgre();
    const std::string folder = OrvalenTest::dataDir() + "/ui/interface/";
    std::string text;
    std::string problem;
    ASSERT_TRUE(QOR::readWholeFile(folder + atlas + ".txt", text, problem)) << problem;
    rects = VelGui::parseAtlasCoords(text, atlas + ".txt");
    ASSERT_FALSE(rects.empty());

    std::string bytes;
    ASSERT_TRUE(QOR::readWholeFile(folder + atlas + ".dds", bytes, problem)) << problem;
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false, true));
    image.load(stream, "dds");
}

class BundledAtlases : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadAtlas(GetParam(), mRects, mImage)); }

    std::map<std::string, VelGui::AtlasRect> mRects;
    Ogre::Image mImage;
};

TEST_P(BundledAtlases, AroundEveryPictureLieOnlyItsOwnEdgeTexels)
{
    const int width = static_cast<int>(mImage.getWidth());
    const int height = static_cast<int>(mImage.getHeight());
    for (const auto& entry : mRects)
    {
        const TexelRect rect = texels(entry.second, mImage);
        int wrong = 0;
        for (int y = std::max(rect.top - kReachTexels, 0); y < std::min(rect.bottom + kReachTexels, height); ++y)
            for (int x = std::max(rect.left - kReachTexels, 0); x < std::min(rect.right + kReachTexels, width); ++x)
            {
                if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
                    continue;
                const int edgeX = std::min(std::max(x, rect.left), rect.right - 1);
                const int edgeY = std::min(std::max(y, rect.top), rect.bottom - 1);
                const Ogre::ColourValue outside = mImage.getColourAt(x, y, 0);
                const Ogre::ColourValue edge = mImage.getColourAt(edgeX, edgeY, 0);
                if (outside != edge && wrong++ == 0)
                    ADD_FAILURE() << GetParam() << ": \"" << entry.first << "\" is filtered with texel (" << x << ", "
                                  << y << ") " << describe(outside) << " beside its edge texel (" << edgeX << ", "
                                  << edgeY << ") " << describe(edge);
            }
    }
}

TEST_P(BundledAtlases, NoPictureReachesIntoAnother)
{
    for (const auto& a : mRects)
    {
        const TexelRect reach = texels(a.second, mImage);
        for (const auto& b : mRects)
        {
            if (a.first == b.first)
                continue;
            const TexelRect other = texels(b.second, mImage);
            EXPECT_FALSE(reach.left - kReachTexels < other.right && other.left < reach.right + kReachTexels &&
                         reach.top - kReachTexels < other.bottom && other.top < reach.bottom + kReachTexels)
                << GetParam() << ": \"" << a.first << "\" lies within " << kReachTexels << " texels of \"" << b.first
                << "\"";
        }
    }
}

TEST(BundledMenuAtlas, TheLogoAndThePublishersBadgesSpellTheirNamesInLettersLargeEnoughToRead)
{
    std::map<std::string, VelGui::AtlasRect> rects;
    Ogre::Image image;
    ASSERT_NO_FATAL_FAILURE(loadAtlas("interface_menu", rects, image));

    /** A word of the bitmap letters (seven pixels high, six across a letter) is read at two texels a pixel
        or more once the menu stretches it: the picture must be that large and carry that much ink. */
    struct Case
    {
        const char* picture;
        Ogre::ColourValue ink; ///< the letters' colour
        int letters;
    };
    const Case cases[] = {
        {"menu_logo", Ogre::ColourValue(110 / 255.0f, 55 / 255.0f, 20 / 255.0f), 7},
        {"menu_pub_vw", Ogre::ColourValue::White, 8},
        {"menu_pub_pel", Ogre::ColourValue::White, 8},
        {"menu_pub_mar", Ogre::ColourValue::White, 7},
        {"menu_pub_tov", Ogre::ColourValue::White, 3},
    };
    for (const Case& c : cases)
    {
        const auto found = rects.find(c.picture);
        ASSERT_NE(found, rects.end()) << c.picture;
        const TexelRect rect = texels(found->second, image);
        EXPECT_GE(rect.right - rect.left, c.letters * 6 * 2) << c.picture << ": too narrow for its name";
        EXPECT_GE(rect.bottom - rect.top, 7 * 2) << c.picture;
        int ink = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                const Ogre::ColourValue colour = image.getColourAt(x, y, 0);
                if (std::fabs(colour.r - c.ink.r) < 0.03f && std::fabs(colour.g - c.ink.g) < 0.03f &&
                    std::fabs(colour.b - c.ink.b) < 0.03f && colour.a > 0.9f)
                    ++ink;
            }
        // A letter of the font holds ten to twenty of its pixels, each of four texels or more.
        EXPECT_GE(ink, c.letters * 10 * 4) << c.picture << ": no name written on it";
        // A band or a plate of the ink's colour would count as much: the letters leave most of it to the ground.
        EXPECT_LT(ink, (rect.right - rect.left) * (rect.bottom - rect.top) / 3) << c.picture;
    }
}

TEST(BundledDialogPictures, ADialogsPlateHidesWhatLiesBehindIt)
{
    // The menu's message box once let the option labels under it show through.
    const struct
    {
        const char* atlas;
        const char* picture;
    } plates[] = {
        {"interface_menu", "menu_dialog"},
        {"interface_windows", "interface_window_panel"},
    };
    for (const auto& plate : plates)
    {
        std::map<std::string, VelGui::AtlasRect> rects;
        Ogre::Image image;
        ASSERT_NO_FATAL_FAILURE(loadAtlas(plate.atlas, rects, image));
        const auto found = rects.find(plate.picture);
        ASSERT_NE(found, rects.end()) << plate.picture;
        const TexelRect rect = texels(found->second, image);
        // Inside its rounded or framed edge, where the dialog's text and buttons lie.
        const int insetX = (rect.right - rect.left) / 5;
        const int insetY = (rect.bottom - rect.top) / 5;
        int seeThrough = 0;
        for (int y = rect.top + insetY; y < rect.bottom - insetY; ++y)
            for (int x = rect.left + insetX; x < rect.right - insetX; ++x)
                if (image.getColourAt(x, y, 0).a < 1.0f && seeThrough++ == 0)
                    ADD_FAILURE() << plate.picture << ": texel (" << x << ", " << y << ") "
                                  << describe(image.getColourAt(x, y, 0)) << " lets what lies behind show";
    }
}

TEST(BundledMenuAtlas, TheNameFieldsWhiteHoldsTheTypedNamesWholeBox)
{
    // The menu stretches the field to 360 across and puts the typed name's box, 330 across, in its middle:
    // the cursor once stood on the field's rim.
    const double fieldWidth = 360.0;
    const double textWidth = 330.0;
    std::map<std::string, VelGui::AtlasRect> rects;
    Ogre::Image image;
    ASSERT_NO_FATAL_FAILURE(loadAtlas("interface_menu", rects, image));
    const auto found = rects.find("menu_field");
    ASSERT_NE(found, rects.end());
    const TexelRect rect = texels(found->second, image);
    const int width = rect.right - rect.left;
    const int middleY = (rect.top + rect.bottom) / 2;
    const Ogre::ColourValue white = image.getColourAt(rect.left + width / 2, middleY, 0);
    // One texel in from where the box begins and ends, as the filtering blends a texel with its neighbour.
    const double margin = (fieldWidth - textWidth) / 2.0 / fieldWidth;
    const int left = rect.left + static_cast<int>(std::floor(margin * width)) - 1;
    const int right = rect.right - 1 - static_cast<int>(std::floor(margin * width)) + 1;
    for (int x : {left, right})
        EXPECT_EQ(image.getColourAt(x, middleY, 0), white)
            << "texel " << x << " of " << rect.left << ".." << rect.right << " under the name's box is the rim";
}

INSTANTIATE_TEST_SUITE_P(GameAtlases, BundledAtlases,
                         ::testing::Values("interface_main", "interface_menu", "interface_windows"));

} // namespace

TEST(BundledGradePictures, TheBestGradeReadsBestAtAGlanceWithTheMostPipsOnTheGreenestDisc)
{
    // Grade 1 is the year's best: it once was a red disc with one pip, the worst a yellow one with six.
    std::map<std::string, VelGui::AtlasRect> rects;
    Ogre::Image image;
    ASSERT_NO_FATAL_FAILURE(loadAtlas("interface_main", rects, image));
    int lastPips = 0;
    float lastGreen = 0.0f;
    for (int grade = 1; grade <= 6; ++grade)
    {
        const std::string name = "interface_yearstats_grade_" + std::to_string(grade);
        const auto found = rects.find(name);
        ASSERT_NE(found, rects.end()) << name;
        const TexelRect rect = texels(found->second, image);
        int pips = 0;
        int disc = 0;
        float green = 0.0f; ///< how far the disc's green stands above its red, on average
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                const Ogre::ColourValue colour = image.getColourAt(x, y, 0);
                if (colour.a < 0.9f)
                    continue;
                if (colour.r > 0.95f && colour.g > 0.95f)
                    ++pips;
                else
                {
                    ++disc;
                    green += colour.g - colour.r;
                }
            }
        ASSERT_GT(disc, 0) << name;
        green /= static_cast<float>(disc);
        if (grade > 1)
        {
            EXPECT_LT(pips, lastPips) << name << " has as many pips as the better grade before it";
            EXPECT_LT(green, lastGreen) << name << " is as green as the better grade before it";
        }
        else
            EXPECT_GT(green, 0.0f) << "the best grade is green";
        lastPips = pips;
        lastGreen = green;
    }
    EXPECT_LT(lastGreen, 0.0f) << "the worst grade is red";
}
