// The pictures of the interface's main atlas that the windows and panels
// show, and the pictograms that must tell their things apart.

#include "tests/game/app/BundledData.h"

#include "game/content/TileContentCommon.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/tool/MoverToolWidget.h"
#include "game/tool/TimeWidget.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/** The interface's main atlas as the game draws from it: the full-size
    level of "interface_main.dds" (uncompressed, 32 bits a pixel, red or
    blue first as its masks say) and the cells its coordinate file gives
    the pictures. */
class MainAtlasPixels
{
public:
    // Reads both files and throws nothing of its own when one is absent or too short: the pixels
    // or the cells then stay empty, which loaded() reports.
    MainAtlasPixels()
    {
        const std::string folder = OrvalenTest::dataDir() + "/ui/interface/";
        std::ifstream texture(folder + "interface_main.dds", std::ios::binary);
        // A DDS file starts with a 4-byte mark and a 124-byte header, 128 bytes together. The
        // offsets below count from the start of the file, mark included.
        std::vector<unsigned char> header(128);
        texture.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
        if (!texture || std::string(header.begin(), header.begin() + 4) != "DDS ")
            return;
        mHeight = readLong(header, 12);
        mWidth = readLong(header, 16);
        // The red mask tells the byte order. The file is little-endian, so a mask of 0x000000FF
        // puts red in the first byte of each pixel.
        mRedFirst = readLong(header, 92) == 0x000000FF;
        // The cast comes first so that the product is formed in size_t and not in int. The largest
        // level directly follows the header, so reading this many bytes takes that level and
        // leaves any smaller ones.
        mPixels.resize(static_cast<size_t>(mWidth) * mHeight * 4);
        texture.read(reinterpret_cast<char*>(mPixels.data()), static_cast<std::streamsize>(mPixels.size()));
        // A short read would leave the rest of the buffer at zero, which would pass for
        // transparent pixels; clearing it makes loaded() false instead.
        if (!texture)
            mPixels.clear();
        std::ifstream coords(folder + "interface_main.txt");
        for (std::string line; std::getline(coords, line);)
        {
            std::istringstream words(line);
            std::string name;
            Cell cell;
            // A line counts only if a name and four numbers can be read from it; others are
            // skipped. If a name comes twice, the later cell replaces the earlier.
            if (words >> name >> cell.u >> cell.v >> cell.w >> cell.h)
                mCells[name] = cell;
        }
    }

    // Must be true before picture() is called, which reads both members.
    bool loaded() const { return !mPixels.empty() && !mCells.empty(); }
    // Ask this before picture(), whose at() throws for an unknown name.
    bool has(const std::string& name) const { return mCells.count(name) != 0; }

    /// The picture's pixels, row by row, as red, green, blue and alpha.
    std::vector<std::array<int, 4>> picture(const std::string& name, int& side) const
    {
        const Cell& cell = mCells.at(name);
        // The cells are fractions of the atlas, and written decimals seldom hit a whole pixel. On
        // a width of 1024, a u of 0.0957 gives 97.9968: rounding finds column 98, where cutting
        // off would give 97.
        const int x0 = static_cast<int>(std::lround(cell.u * mWidth));
        const int y0 = static_cast<int>(std::lround(cell.v * mHeight));
        // Pictures are read as squares: the width gives the side for both directions, and the
        // caller gets it to find the rows in the flat list.
        side = static_cast<int>(std::lround(cell.w * mWidth));
        std::vector<std::array<int, 4>> pixels;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
            {
                const unsigned char* p = &mPixels[(static_cast<size_t>(y) * mWidth + x) * 4];
                // Brings both byte orders to red, green, blue, alpha. Green and alpha have the
                // same place in either, so only the first and third bytes trade places.
                pixels.push_back({mRedFirst ? p[0] : p[2], p[1], mRedFirst ? p[2] : p[0], p[3]});
            }
        return pixels;
    }

private:
    struct Cell
    {
        double u = 0, v = 0, w = 0, h = 0;
    };
    static int readLong(const std::vector<unsigned char>& bytes, size_t at)
    {
        // Puts four little-endian bytes together, lowest first: 00 04 00 00 gives 4 << 8, which is
        // 1024. The caller must see to it that at + 3 lies within the bytes.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    }

    int mWidth = 0;
    int mHeight = 0;
    bool mRedFirst = false; ///< bytes red, green, blue, alpha; else blue first
    std::vector<unsigned char> mPixels;
    std::map<std::string, Cell> mCells;
};

/** What is wrong with the picture as a pictogram, or empty: the stand-in
    every icon used to be (a disc of one colour with a darker rim and a
    mark) fills just the disc and holds two colours. */
std::string pictogramFault(const std::vector<std::array<int, 4>>& pixels, int side)
{
    int outsideDisc = 0;
    std::map<int, int> colours;
    int opaque = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const std::array<int, 4>& p = pixels[static_cast<size_t>(y) * side + x];
            // The pixel's centre, measured from the middle of the picture as a share of its side.
            // With a side of 64, column 0 lies at 0.5 / 64 - 0.5, about -0.492, and column 63 at
            // 0.492.
            const double dx = (x + 0.5) / side - 0.5;
            const double dy = (y + 0.5) / side - 0.5;
            const bool inDisc = dx * dx + dy * dy <= 0.44 * 0.44;
            // Counts disagreement both ways: a visible pixel outside the disc of radius 0.44, and
            // a fully transparent one within it.
            if ((p[3] > 0) != inDisc)
                ++outsideDisc;
            if (p[3] == 0)
                continue;
            ++opaque;
            // Groups similar shades by keeping the top three bits of each channel, which makes 512
            // possible keys. Red 200, green 100, blue 30 become 6, 3 and 0, so the key is 6 * 64 +
            // 3 * 8 + 0 = 408. Shading within a step of 32 thus adds no colour.
            ++colours[(p[0] / 32) << 6 | (p[1] / 32) << 3 | (p[2] / 32)];
        }
    // Less than a twentieth of the pixels off the disc counts as the disc. With a side of 64 that
    // is 4096 / 20 = 204 in whole numbers, so 203 stray pixels are still a fault and 204 are not.
    if (outsideDisc < side * side / 20)
        return "the shape of the stand-in disc";
    int notable = 0;
    // A colour counts from a fiftieth of the visible pixels on: of 3000, it needs 60. This keeps
    // the few mixed pixels along smooth edges from passing as colours. A wholly transparent
    // picture has no entries here and ends with 0 colours.
    for (const auto& colour : colours)
        notable += colour.second * 50 >= opaque;
    if (notable < 3)
        return std::to_string(notable) + " colours";
    return std::string();
}

/// The share of the two pictures' pixels that look plainly different.
double differingShare(const std::vector<std::array<int, 4>>& a, const std::vector<std::array<int, 4>>& b)
{
    // Pictures of different size count as wholly different, and so does an empty one, which also
    // keeps the division below from having a zero divisor.
    if (a.size() != b.size() || a.empty())
        return 1.0;
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // Colour is compared only where both pixels are visible, because the colour stored under
        // zero alpha is never seen. Elsewhere the alpha alone decides.
        int distance = std::abs(a[i][3] - b[i][3]);
        if (a[i][3] > 0 && b[i][3] > 0)
            distance += std::abs(a[i][0] - b[i][0]) + std::abs(a[i][1] - b[i][1]) + std::abs(a[i][2] - b[i][2]);
        // The four differences are added up, so 40, 40 and 20 in the colours make 100 and count,
        // while 30 in each make 90 and do not. A clear pixel against a solid one gives 255 and
        // counts.
        differing += distance > 96;
    }
    return static_cast<double>(differing) / a.size();
}

/// The picture a pane of the in-game interface's main layout shows.
std::string layoutPicture(const TiXmlElement* parent, const std::string& pane)
{
    // Searches depth first in document order, so panes may be nested at any depth and the first
    // with the name is taken.
    for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (child->ValueStr() == "pane" && child->Attribute("name") && pane == child->Attribute("name"))
        {
            const TiXmlElement* map = child->FirstChildElement("picture");
            // Each step hands a null on, so a pane lacking any of the levels ends with an empty
            // name and not a crash.
            map = map ? map->FirstChildElement("material") : nullptr;
            map = map ? map->FirstChildElement("texMap") : nullptr;
            return map && map->Attribute("name") ? map->Attribute("name") : "";
        }
        const std::string found = layoutPicture(child, pane);
        // Empty means that this branch gave no picture, and the search goes on with the next
        // sibling. A caller therefore cannot tell an absent pane from one without a picture.
        if (!found.empty())
            return found;
    }
    return std::string();
}

} // namespace

// Forms the picture names from the design data and from fixed number ranges, then looks each up
// among the names of the main atlas. Only the presence of a name is checked, not its pixels.
TEST_F(TileContentData, TheInfoWindowsFindEveryPictureTheyShowInTheMainAtlas)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    std::vector<std::string> pictures;
    // The rank window lists what the next rank unlocks, at any rank.
    for (const auto& entry : sDesign->getContentTypes())
        if (entry.second->rank >= 1)
            pictures.push_back(Game::TileContentCommon::getIconName(entry.second.get()));
    // The job window's skill, the character window's skills and stars.
    for (int skill = 1; skill <= 6; ++skill)
    {
        pictures.push_back("interface_characterinfo_skill" + std::to_string(skill));
        pictures.push_back("interface_characterinfo_skill" + std::to_string(skill) + "large");
    }
    for (int star = 1; star <= 3; ++star)
        pictures.push_back("interface_icon_star_" + std::to_string(star));
    std::vector<std::string> missing;
    for (const std::string& picture : pictures)
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");
    // The skills and stars alone make 15 names, so more than 40 needs at least 26 content types
    // with a rank.
    EXPECT_GT(pictures.size(), 40u);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheCatalogAndTheManagerWindowsFindEveryPictureTheyFormInTheMainAtlas)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    std::vector<std::string> pictures;
    int items = 0;
    // Every item of every section, flowers, decorations and recipes included, shows its icon.
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo* item = entry.second.get();
        // The range relies on the order of the home constants, so a constant moved or added among
        // them changes what is checked here. TC_WILD is left out separately.
        if (item->home < Game::TC_FIELD || item->home > Game::TC_RECIPE || item->home == Game::TC_WILD)
            continue;
        pictures.push_back(Game::TileContentCommon::getIconName(item));
        // Counted apart from the pictures, so that the fixed names added below cannot help to
        // reach the minimum of items.
        ++items;
    }
    // The grades the catalog forms, in half steps over three pictures, and the soil's six.
    for (const char* kind : {"fsquality", "animalgrade", "star"})
        for (int level = 1; level <= 3; ++level)
            pictures.push_back(std::string("interface_icon_") + kind + "_" + std::to_string(level));
    // Repeats the first three names of the loop above. That does no harm, but a missing one of
    // them would be listed twice.
    for (int level = 1; level <= 6; ++level)
        pictures.push_back("interface_icon_fsquality_" + std::to_string(level));
    for (const char* picture :
         {"interface_catalogue_sex_male", "interface_catalogue_sex_female", "interface_context_goalregular",
          "interface_context_goalregular_completed", "interface_context_goalrewardmoney"})
        pictures.push_back(picture);
    std::vector<std::string> missing;
    for (const std::string& picture : pictures)
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");
    EXPECT_GT(items, 40);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(TileContentData, TheManagerPanelsFindEveryPictureTheyFormInTheMainAtlas)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    // The names come from the widget's own functions, so a change to how it forms them is checked
    // here without touching the test.
    std::vector<std::string> pictures = {Game::TimeWidget::seasonPicture(0), Game::TimeWidget::seasonPicture(1)};
    // Summer's three weathers.
    for (int weather = 1; weather <= 3; ++weather)
        pictures.push_back(Game::TimeWidget::weatherPicture(weather));
    std::vector<std::string> missing;
    for (const std::string& picture : pictures)
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

// Gathers pictures and text keys separately, since each is looked up in a different place, and
// puts the misses of both in one list. The keys come from the fixed list, from the food types and
// from the panes of the windows' layout.
TEST_F(TileContentData, TheCookingWindowAndTheIndicatorFindTheirPicturesAndTheirTextsInEveryLanguage)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    std::vector<std::string> pictures = {"interface_cooking_effect", "interface_cooking_indicator",
                                         "interface_icon_star_1", "interface_icon_star_2", "interface_icon_star_3"};
    for (int clock = 0; clock <= 5; ++clock)
        pictures.push_back("interface_cooking_clock" + std::to_string(clock));
    for (int level = 1; level <= 3; ++level)
        pictures.push_back("interface_icon_foodqual_" + std::to_string(level));
    // Each recipe's tab shows its food's own picture.
    for (const auto& entry : sDesign->getFoodTypes())
        pictures.push_back(entry.second->catalogPicture);
    std::vector<std::string> missing;
    for (const std::string& picture : pictures)
        if (!atlas.count(picture))
            missing.push_back("picture " + picture + " in interface_main.txt");

    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    const std::set<std::string> languages = BundledData::languages();
    std::vector<std::string> keys = {"win/cooking/early",
                                     "win/cooking/done",
                                     "win/cooking/none",
                                     "win/cooking/nocooks",
                                     "win/cooking/canceldialog",
                                     "win/cooking/progress/idle",
                                     "win/cooking/progress/preparing",
                                     "win/cooking/progress/cooking",
                                     "win/cooking/progress/notstarted",
                                     "win/cooking/progress/finished",
                                     "win/cooking/progress/finishin",
                                     "win/cooking/progress/nocooks",
                                     "win/cooking/progress/preparing/short",
                                     "win/cooking/progress/cooking/short"};
    for (const auto& entry : sDesign->getFoodTypes())
        for (const std::string& key : {"content/" + entry.first, "content/" + entry.first + "/info"})
            keys.push_back(key);
    TiXmlDocument document(OrvalenTest::dataDir() + "/ui/interface/interface_windows.ui");
    ASSERT_TRUE(document.LoadFile());
    const TiXmlElement* panes =
        document.RootElement()->FirstChildElement("body")->FirstChildElement("layout")->FirstChildElement("paneSet");
    int cookingPanes = 0;
    for (const TiXmlElement* pane = panes->FirstChildElement("pane"); pane; pane = pane->NextSiblingElement("pane"))
    {
        const std::string name = pane->Attribute("name");
        // rfind with position 0 can match only at the very start, so this asks whether the name
        // begins with the prefix.
        if (name.rfind("cook", 0) != 0 && name.rfind("btnt_cok", 0) != 0)
            continue;
        // Counted before its text is looked for, so panes without one count too. The minimum below
        // thus notices if the prefixes stop matching the layout.
        ++cookingPanes;
        const TiXmlElement* comment = pane->FirstChildElement("comment");
        if (comment && comment->GetText())
            keys.push_back(comment->GetText());
    }
    for (const std::string& key : keys)
    {
        const auto found = texts.find(key);
        // The sets must be equal: a key lacking one language fails just as an unknown key does.
        if (found == texts.end() || found->second != languages)
            missing.push_back("language.tmx: " + key);
    }
    EXPECT_GT(cookingPanes, 100);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

// Goes from the animals in the design data to the widget's species codes and their pictures, then
// checks the mover's fixed texts and the cursor state it needs.
TEST_F(TileContentData, TheMoverPanelDrawsEveryCorralSpeciesAndTheMoverHasItsTextsAndCursor)
{
    const std::set<std::string> atlas = mainAtlasPictures();
    std::vector<std::string> missing;
    int animals = 0;
    // Every animal a corral keeps can be held: its cell shows its species, or its own icon once picked.
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo* item = entry.second.get();
        // Only names with an underscore are taken as animals, since the part before the first one
        // is used as the species: "cow_brown" would give "cow".
        if (item->home != Game::TC_CORRAL || item->name.find('_') == std::string::npos)
            continue;
        ++animals;
        const std::string species = item->name.substr(0, item->name.find('_'));
        const int code = Game::MoverToolWidget::speciesCode(species);
        // S_EMPTY here means that the widget knows no code for the species. Its picture is then
        // not asked for, so the species is reported once for the one cause.
        if (code == Game::MoverToolWidget::S_EMPTY)
            missing.push_back("a cell code for the species " + species);
        else if (!atlas.count(Game::MoverToolWidget::speciesPicture(code)))
            missing.push_back("picture " + Game::MoverToolWidget::speciesPicture(code) + " in interface_main.txt");
        if (!atlas.count(Game::TileContentCommon::getIconNameByItemName(item->name)))
            missing.push_back("picture " + Game::TileContentCommon::getIconNameByItemName(item->name));
    }
    for (const char* picture : {"interface_topicon_ico_close", "interface_topicon_ico_sell"})
        if (!atlas.count(picture))
            missing.push_back(std::string("picture ") + picture + " in interface_main.txt");

    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    const std::set<std::string> languages = BundledData::languages();
    for (const char* key :
         {"hint/animalmove/pick", "hint/animalmove/drop", "hint/animalmove/pickdisabled",
          "hint/animalmove/pickdisabled/palletefull", "hint/animalmove/pickdisabled/working",
          "hint/animalmove/dropdisabled", "hint/animalmove/dropdisabled/full", "hint/animalmove/dropdisabled/samekind",
          "hint/animalmove/dropdisabled/onemale", "dialog/mover/exit"})
    {
        const auto found = texts.find(key);
        if (found == texts.end() || found->second != languages)
            missing.push_back(std::string("language.tmx: ") + key);
    }
    // The tool's cursor over the world.
    TiXmlDocument cursor(OrvalenTest::dataDir() + "/ui/cursors/cursor_hand.xml");
    ASSERT_TRUE(cursor.LoadFile());
    bool picking = false;
    for (const TiXmlElement* state = cursor.RootElement()->FirstChildElement("state"); state;
         state = state->NextSiblingElement("state"))
        picking = picking || std::string(state->Attribute("name")) == "picking";
    if (!picking)
        missing.push_back("cursor_hand.xml: the state \"picking\"");
    // If no item passed the filter, the loop would have checked nothing.
    EXPECT_GT(animals, 0);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

// Works on the pixels and not just the names. The rows are filled from the layout and the design
// data, then each picture is judged alone by pictogramFault() and against the others of its row by
// differingShare(). Pictures of different panels are not compared.
TEST_F(TileContentData, TheToolBarThePlanPanelAndTheCatalogShowPictogramsThatTellTheirThingsApart)
{
    const MainAtlasPixels atlas;
    ASSERT_TRUE(atlas.loaded()) << "interface_main.dds and interface_main.txt";
    TiXmlDocument layout(OrvalenTest::dataDir() + "/ui/interface/interface_main.ui");
    ASSERT_TRUE(layout.LoadFile()) << layout.ErrorDesc();
    // Each row: the pictures one panel shows side by side, which must not look alike.
    std::map<std::string, std::vector<std::string>> panels;
    for (const char* button : {"btn2_planmod", "btn2_flowmod", "btn2_animod", "btn2_catwind", "btn2_syswind"})
        panels["the tool bar"].push_back(layoutPicture(layout.RootElement(), button));
    for (const char* type : {"corral", "field", "orchard", "patch", "coop", "park"})
        panels["the plan panel"].push_back(layoutPicture(layout.RootElement(), std::string("btn2_") + type));
    for (const auto& entry : sDesign->getContentTypes())
    {
        const Game::ContentTypeInfo* item = entry.second.get();
        if (item->home >= Game::TC_FIELD && item->home <= Game::TC_RECIPE && item->home != Game::TC_WILD)
            panels["the catalog"].push_back(Game::TileContentCommon::getIconName(item));
    }
    EXPECT_GT(panels["the catalog"].size(), 40u);
    std::vector<std::string> faults;
    for (const auto& panel : panels)
    {
        std::vector<std::vector<std::array<int, 4>>> shown;
        for (const std::string& name : panel.second)
        {
            if (!atlas.has(name))
            {
                faults.push_back(panel.first + ": no picture \"" + name + "\" in interface_main.txt");
                // The empty entry keeps shown in step with the row's names, as the pair loops use
                // one index for both. differingShare() gives 1.0 for it, so it never looks like
                // another.
                shown.emplace_back();
                continue;
            }
            int side = 0;
            shown.push_back(atlas.picture(name, side));
            const std::string fault = pictogramFault(shown.back(), side);
            if (!fault.empty())
                faults.push_back(panel.first + ": " + name + " has " + fault);
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (panel.second[i] != panel.second[j] && differingShare(shown[i], shown[j]) < 0.04)
                    faults.push_back(panel.first + ": " + panel.second[i] + " looks like " + panel.second[j]);
    }
    EXPECT_TRUE(faults.empty()) << describe(faults);
}
