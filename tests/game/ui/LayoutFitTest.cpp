// Every bundled layout's texts held to their boxes and every window's texts
// to its frame, measured with the interface font's own glyphs as the text
// boxes lay them out, in every bundled language: the next text added cannot
// overflow unseen.

#include "game/core/Language.h"
#include "game/design/GameEnums.h"
#include "gui/GlyphSheet.h"
#include "gui/OgTextBox.h"
#include "gui/RlytBuilder.h"
#include "qor/QorFile.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

/// How far a glyph cell may stand over its box's top or bottom edge: the
/// cells hold the font's whole ascent and descent, so a text in a box a
/// little lower than the glyph height still draws inside it.
const float kCellSlack = 4.0f;

/// A rectangle in layer units, y upwards.
struct Rect
{
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;

    bool contains(const Rect& other, float slackX, float slackY) const
    {
        return other.left >= left - slackX && other.right <= right + slackX && other.bottom >= bottom - slackY &&
               other.top <= top + slackY;
    }
    bool overlaps(const Rect& other) const
    {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
    std::string str() const
    {
        std::ostringstream out;
        out << "[" << left << ".." << right << " x " << bottom << ".." << top << "]";
        return out.str();
    }
};

/// The interface font as the text boxes measure it: the glyphs' aspects from
/// the sheet painted as the engine paints the font, the rest from "fonts.sizes".
class InterfaceFont
{
public:
    InterfaceFont()
    {
        const std::string fonts = OrvalenTest::dataDir() + "/ui/fonts/";
        std::string text;
        std::string problem;
        EXPECT_TRUE(QOR::readWholeFile(fonts + "fonts.sizes", text, problem)) << problem;
        for (const VelGui::FontSizeEntry& entry : VelGui::parseFontSizes(text, "fonts.sizes"))
            if (entry.name == "DejaVuSans")
                mSizes = entry.metrics;
        EXPECT_GT(mSizes.glyphHeight, 0) << "fonts.sizes has no DejaVuSans";

        std::string bytes;
        EXPECT_TRUE(QOR::readWholeFile(fonts + "DejaVuSans.ttf", bytes, problem)) << problem;
        VelGui::GlyphSheetSpec spec = definition(fonts + "dejavu.fontdef");
        const VelGui::GlyphSheet sheet = VelGui::paintGlyphSheet(bytes, "DejaVuSans.ttf", spec);
        // As the engine keeps a picture font's glyphs: the cell's width over its height on the sheet.
        const float sheetAspect = static_cast<float>(sheet.width) / static_cast<float>(sheet.height);
        for (const VelGui::GlyphSheet::Cell& cell : sheet.cells)
            mAspects[cell.codePoint] = sheetAspect * (cell.u1 - cell.u0) / (cell.v1 - cell.v0);
    }

    VelGui::GlyphMetrics metrics(int charSpace) const
    {
        VelGui::GlyphMetrics metrics;
        metrics.glyphHeight = static_cast<float>(mSizes.glyphHeight);
        metrics.spaceWidth = static_cast<float>(mSizes.spaceWidth);
        metrics.charSpace = static_cast<float>(charSpace);
        const std::map<unsigned int, float>* aspects = &mAspects;
        // The engine answers 1 for a code point the font has no glyph for.
        metrics.aspect = [aspects](unsigned int code) {
            const auto it = aspects->find(code);
            return it == aspects->end() ? 1.0f : it->second;
        };
        return metrics;
    }
    const VelGui::FontMetrics& sizes() const { return mSizes; }
    bool hasGlyph(unsigned int code) const { return code == ' ' || mAspects.count(code) != 0; }

private:
    /// The font definition's size, resolution and code points of "DejaVuSans".
    static VelGui::GlyphSheetSpec definition(const std::string& path)
    {
        std::string text;
        std::string problem;
        EXPECT_TRUE(QOR::readWholeFile(path, text, problem)) << problem;
        VelGui::GlyphSheetSpec spec;
        std::istringstream in(text.substr(text.find("font DejaVuSans\n")));
        std::string word;
        while (in >> word && word != "}")
            if (word == "size")
                in >> spec.points;
            else if (word == "resolution")
                in >> spec.dotsPerInch;
            else if (word == "code_points")
            {
                std::string range;
                while (in.peek() != '\n' && in >> range)
                {
                    const std::size_t dash = range.find('-');
                    spec.ranges.push_back({static_cast<Ogre::Font::CodePoint>(std::stoul(range.substr(0, dash))),
                                           static_cast<Ogre::Font::CodePoint>(std::stoul(range.substr(dash + 1)))});
                }
            }
        EXPECT_GT(spec.points, 0.0f);
        return spec;
    }

    VelGui::FontMetrics mSizes;
    std::map<unsigned int, float> mAspects;
};

/// A pane placed in the layer: its box and its world scale.
struct PlacedPane
{
    const VelGui::PaneDesc* desc = nullptr;
    Rect box;
    Ogre::Vector2 scale = Ogre::Vector2::UNIT_SCALE;
    std::string window;                 ///< the topmost picture it hangs from (the window's frame), or empty
    std::string control;                ///< the nearest picture it hangs from (the button or plate it labels), or empty
    std::vector<std::string> ancestors; ///< from the layer's root down, without the pane itself
    int order = 0;                      ///< its place in the layer's drawing order: later ones draw over earlier ones

    bool isControl() const
    {
        // Buttons light up under the pointer or are named so, fields are typed into; what lies on a
        // button (its picture, its label, its lock) belongs to it.
        for (const std::string& ancestor : ancestors)
            if (ancestor.compare(0, 3, "btn") == 0)
                return false;
        for (const VelGui::ElementAnimation& animation : desc->animations)
            if (animation.name == "a_mouseover")
                return true;
        const std::string& name = desc->name;
        const auto endsWith = [&name](const std::string& end) {
            return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
        };
        if (endsWith("_ed_i"))
            return true;
        return desc->kind == "Picture" && name.compare(0, 3, "btn") == 0 && name.find('_', 5) == std::string::npos;
    }
    bool hangsFrom(const std::string& name) const
    {
        return std::find(ancestors.begin(), ancestors.end(), name) != ancestors.end();
    }
};

/** Elements the game places over a point of the world, and the picture their other parts stay on: a talk
    bubble's text, a notice's figure are their picture's siblings, not its children. Their parts are held to
    that picture alone, never to the windows that happen to lie at the bubble's place in the layout. */
const std::map<std::string, std::string> kFloatingFrames = [] {
    std::map<std::string, std::string> frames;
    for (int index = 1; index <= 5; ++index)
    {
        const std::string number = std::to_string(index);
        frames["ind_bbl" + number] = "ind_bbl" + number + "_img";
        frames["ind_bbla" + number] = "ind_bbla" + number + "_bg";
        frames["ind_bblb" + number] = "ind_bblb" + number + "_bg";
    }
    return frames;
}();

/// Every pane of the layout placed as the layer places it: a child's position
/// from its parent's, scaled by the parent's scale; the anchor names the box's edge that lies there.
std::map<std::string, PlacedPane> placePanes(const VelGui::LayoutDesc& layout)
{
    std::map<std::string, const VelGui::PaneDesc*> byName;
    for (const VelGui::PaneDesc& pane : layout.panes)
        byName[pane.name] = &pane;
    std::map<std::string, PlacedPane> placed;
    struct Walker
    {
        std::map<std::string, const VelGui::PaneDesc*>& byName;
        std::map<std::string, PlacedPane>& placed;
        void walk(const VelGui::TreeDesc& node, const Ogre::Vector2& position, const Ogre::Vector2& scale,
                  const std::string& window, const std::string& control, std::vector<std::string>& ancestors)
        {
            for (const VelGui::TreeDesc& child : node.children)
            {
                const auto it = byName.find(child.name);
                if (it == byName.end() || placed.count(child.name))
                    continue;
                const VelGui::PaneDesc& pane = *it->second;
                PlacedPane out;
                out.desc = &pane;
                out.scale = scale * pane.scale;
                const Ogre::Vector2 at = position + scale * pane.position;
                const Ogre::Vector2 size = pane.size * out.scale;
                const float ax = pane.anchorH == "Left" ? -1.0f : pane.anchorH == "Right" ? 1.0f : 0.0f;
                const float ay = pane.anchorV == "Top" ? 1.0f : pane.anchorV == "Bottom" ? -1.0f : 0.0f;
                const Ogre::Vector2 centre = at - Ogre::Vector2(ax, ay) * size * 0.5f;
                out.box = {centre.x - size.x / 2, centre.x + size.x / 2, centre.y - size.y / 2, centre.y + size.y / 2};
                // A floating element's frame is a window of its own.
                const bool frame = !window.empty() && window == pane.name;
                out.window = frame ? std::string() : window;
                out.control = frame ? std::string() : control;
                out.ancestors = ancestors;
                out.order = static_cast<int>(placed.size());
                placed[pane.name] = out;
                const bool picture = pane.kind == "Picture";
                std::string childWindow = window.empty() && picture ? pane.name : window;
                std::string childControl = picture ? pane.name : control;
                const auto floating = kFloatingFrames.find(pane.name);
                if (floating != kFloatingFrames.end())
                    childWindow = childControl = floating->second;
                ancestors.push_back(pane.name);
                walk(child, at, out.scale, childWindow, childControl, ancestors);
                ancestors.pop_back();
            }
        }
    } walker{byName, placed};
    std::vector<std::string> ancestors;
    walker.walk(layout.tree, Ogre::Vector2::ZERO, Ogre::Vector2::UNIT_SCALE, "", "", ancestors);
    return placed;
}

/// Where a text box draws the text: its glyph cells' extent, wrapped and aligned as the box lays it out.
Rect drawnText(const PlacedPane& pane, const std::string& text, const InterfaceFont& font, bool outside = false)
{
    const VelGui::TextBoxDesc& box = pane.desc->textBox;
    const VelGui::GlyphMetrics metrics = font.metrics(box.charSpace);
    std::vector<unsigned int> codes;
    EXPECT_TRUE(VelGui::decodeUtf8(text, codes)) << pane.desc->name;
    const float sx = pane.scale.x;
    const float sy = pane.scale.y;
    const float width = pane.box.right - pane.box.left;
    const float height = pane.box.top - pane.box.bottom;
    int breaks = VelGui::wrapText(codes, metrics, sx, width, outside);
    // Text from outside keeps the lines its box holds, as the text box lays it out.
    if (outside)
        breaks = VelGui::keepLines(codes, VelGui::linesThatFit(height / sy, static_cast<float>(font.sizes().lineHeight),
                                                               static_cast<float>(box.lineSpace)));

    float widest = 0.0f;
    float leftmost = width;
    for (std::size_t start = 0; start <= codes.size();)
    {
        const float line = VelGui::measureLine(codes, start, metrics, sx);
        float x = 0.0f;
        if (box.horizontal == "Right")
            x = width - line;
        else if (box.horizontal == "Center")
            x = (width - line) * 0.5f;
        leftmost = std::min(leftmost, x);
        widest = std::max(widest, x + line);
        std::size_t end = start;
        while (end < codes.size() && !VelGui::isLineBreak(codes[end]))
            ++end;
        start = end + 1;
    }
    const VelGui::FontMetrics& sizes = font.sizes();
    const float glyph = static_cast<float>(sizes.glyphHeight) * sy;
    const float lineStep = static_cast<float>(sizes.lineHeight + box.lineSpace) * sy;
    const float lineHeight = static_cast<float>(sizes.lineHeight) * sy;
    float firstCentre = 0.0f; // from the box's middle
    if (box.vertical == "Bottom")
        firstCentre = -height / 2 + lineHeight * static_cast<float>(breaks) + lineHeight * 0.5f;
    else if (box.vertical == "Center")
        firstCentre = lineHeight * static_cast<float>(breaks) * 0.5f;
    else
        firstCentre = height / 2 - static_cast<float>(sizes.glyphHeight - sizes.topGap) * 0.5f * sy;
    firstCentre -= static_cast<float>(sizes.centreOffset) * 0.5f * sy;
    const float lastCentre = firstCentre - lineStep * static_cast<float>(breaks);
    const float middle = (pane.box.top + pane.box.bottom) / 2;
    return {pane.box.left + leftmost, pane.box.left + widest, middle + lastCentre - glyph / 2,
            middle + firstCentre + glyph / 2};
}

struct LayoutFile
{
    std::string path;
    VelGui::LayoutDesc desc;
    std::map<std::string, PlacedPane> panes;
};

LayoutFile readLayout(const std::string& name)
{
    LayoutFile file;
    file.path = OrvalenTest::dataDir() + "/ui/interface/" + name + ".ui";
    file.desc = VelGui::readLayoutFile(file.path);
    file.panes = placePanes(file.desc);
    return file;
}

const char* const kLayouts[] = {"interface_main", "interface_windows", "interface_menu"};

/// The share of a frame picture's width and of its height that its rim takes on each side.
struct Rim
{
    float x;
    float y;
};

/// How much of each frame picture its rim takes, as the asset generator paints it; texts keep inside it.
const std::map<std::string, Rim> kFrameRims = {{"interface_window_panel", {0.05f, 0.05f}},
                                               {"interface_infowindow_panel", {0.06f, 0.06f}},
                                               {"interface_catalog_panel", {0.06f, 0.06f}},
                                               {"menu_dialog", {0.06f, 0.06f}},
                                               {"menu_bubble", {0.06f, 0.06f}},
                                               {"menu_panel", {0.06f, 0.06f}},
                                               {"menu_bar", {0.06f, 0.06f}},
                                               {"menu_field", {0.06f, 0.06f}},
                                               {"menu_media", {0.06f, 0.06f}},
                                               {"interface_bubble_hint", {0.05f, 0.05f}},
                                               {"interface_bubble_talk", {0.05f, 0.05f}},
                                               {"interface_catalog_tab", {0.1f, 0.1f}},
                                               {"interface_morbon_bg1", {0.06f, 0.06f}},
                                               {"interface_morbon_bg2", {0.06f, 0.06f}},
                                               {"interface_hud_button", {0.06f, 0.06f}},
                                               {"interface_hud_plate", {0.05f, 0.08f}}};

/** How far a text's glyphs and a control keep from the inside of their frame's rim, in layer units: a
    figure against the rim reads as part of it. */
const float kInsideMargin = 2.0f;

/** How far a window's texts keep from the inside of its rim across, in layer units: a word a few pixels off
    the rim still reads as touching it (the worker window's "+0" column, the job window's captions, the goals'
    words and the kitchen's recipe once did). */
const float kReadingMargin = 10.0f;

/// The windows held to the reading margin so far; the others keep the margin of their rim alone.
const std::set<std::string> kReadWindows = {"con_charinfo", "con_jobinfo", "con_goals", "cooking"};

/// How far a row's name keeps from the figures after it, in layer units.
const float kApartOnARow = 6.0f;

/// Windows whose frame is a picture beside their texts, not above them (the environment window shows one of
/// two backdrops): their texts keep inside it all the same.
const std::map<std::string, std::string> kBackdrops = {{"con_morbon", "con_morbon_bg1"}};

/// A text element the game fills itself, and the texts it may show there: language keys and
/// numbers as wide as the game writes them (a leading "#" marks a text shown as it stands).
struct FilledText
{
    const char* layout;
    const char* element;
    std::vector<std::string> texts;
    bool outside = false; ///< text from outside the game (names, messages): long words cut, lines kept to the box
    /// What the game puts for "$PARAM" in the texts, as the texts are written: each one is tried.
    std::vector<std::string> params = {};
    /// Placeholders the game fills with figures wider than two digits, and the widest it writes.
    std::vector<std::pair<std::string, std::string>> values = {};
};

/// Each kind of goal: its title, its words, and what it puts into them for "$PARAM".
const std::vector<std::pair<std::string, std::vector<std::string>>> kGoalKindsParams = {
    {"goal/valuation", {"#888 888"}},
    {"goal/income", {}},
    {"goal/commodity", {"commodity/*"}},
    {"goal/grains", {"content/wheat", "content/barley", "content/rye", "content/corn"}},
    {"goal/vegetables", {"content/carrot", "content/potato", "content/onion", "content/cabbage", "content/pumpkin"}},
    {"goal/expansion", {}},
    {"goal/maxfitness", {"plan/TC_FIELD", "plan/TC_PATCH", "plan/TC_ORCHARD"}},
    {"goal/champions", {"common/animal/*"}},
    {"goal/livestock", {}},
    {"goal/contents",
     {"plan/TC_FIELD", "plan/TC_PATCH", "plan/TC_ORCHARD", "plan/TC_CORRAL", "plan/TC_COOP", "plan/TC_PARK",
      "plan/TC_FLOWERBED"}},
    {"goal/house", {"#8"}},
    {"goal/happymeal", {"#8"}},
    {"goal/flowers", {}},
    {"goal/rank", {"#88"}}};
const std::vector<std::string> kGoalTitles = [] {
    std::vector<std::string> titles;
    for (const auto& kind : kGoalKindsParams)
        titles.push_back(kind.first);
    return titles;
}();
/// A goal's kind with the years left or its completion.
const std::vector<std::string> kGoalKinds = {"win/goals/G_PRIMARY", "win/goals/G_TROPHY", "win/goals/G_REGULAR"};
const std::vector<std::string> kGoalKindParams = {"win/goals/yearsleft", "win/goals/yearleft", "win/goals/completed"};

/// A profile's name put straight into the profiles' database: any length, words longer than any box.
const char* const kDatabaseName = "#Bartholomäus Friedrichswilhelmshausenerlandgraf von Oberammergau der Dritte";

/// What a dialog quotes of a fault: a file's path and the database's words.
const std::vector<std::pair<std::string, std::string>> kQuotedError = {
    {"$ERROR", "/home/somebody/.local/share/Orvalen/profiles.db: database is locked"}};

/// A crop's revenue, each line as wide as a field's figures grow, and both lines together.
const std::vector<std::pair<std::string, std::string>> kRangeFigures = {{"$LOW", "88 888"}, {"$HIGH", "888 888"}};
const std::vector<std::string> kRangeLines = {
    "#win/catalog/crops/range/TC_FIELD \\n win/catalog/crops/range/TC_FIELD/all",
    "#win/catalog/crops/range/TC_PATCH \\n win/catalog/crops/range/TC_PATCH/all"};

/// The kitchen's recipes and their descriptions.
const std::vector<std::string> kRecipes = {"content/bread",     "content/porridge",     "content/vegetable_soup",
                                           "content/omelette",  "content/herb_tea",     "content/fish_stew",
                                           "content/apple_pie", "content/roast_chicken"};
const std::vector<std::string> kRecipeInfos = [] {
    std::vector<std::string> infos;
    for (const std::string& recipe : kRecipes)
        infos.push_back(recipe + "/info");
    return infos;
}();

const FilledText kFilledTexts[] = {
    // The dialogs: the menu's own questions and messages, and the game's, which may quote a fault.
    {"interface_menu",
     "dlg_simple_txt",
     {"dialog/*", "menu/startwarning", "menu/profilesunread", "menu/startfailed", "menu/options/restart",
      "menu/profiles/delete"},
     true,
     {},
     kQuotedError},
    {"interface_windows",
     "dlg_simple_txt",
     {"dialog/*", "win/cooking/early", "win/cooking/done"},
     true,
     {},
     kQuotedError},
    // The completion window while the profiles could not record it: why, in the grades' place, and its buttons.
    {"interface_windows", "scensucc_txt27", {"win/scenariocomplete/unrecorded"}},
    {"interface_windows", "btnt_scenend3_tx", {"win/scenariocomplete/finish", "win/yearend/exit"}},
    {"interface_windows", "btnt_scenend4_tx", {"dialog/continue", "win/yearend/retry"}},
    // What the year's window says over its buttons: the year saved, not saved at all, or not saved this time.
    {"interface_windows",
     "yearend_txt24",
     {"win/yearend/exittext", "win/yearend/exittext/nosave", "win/yearend/savefailed"}},
    {"interface_windows",
     "cooking_txt1",
     {"win/cooking/progress/idle", "win/cooking/progress/preparing", "win/cooking/progress/cooking",
      "win/cooking/progress/nocook"}},
    {"interface_windows", "cooking_txt2", {"win/cooking/nocooks", "win/cooking/sendcook"}},
    // The chosen recipe's name and description.
    {"interface_windows", "cooking_txt4", kRecipes},
    {"interface_windows", "cooking_txt5", kRecipeInfos},
    {"interface_windows", "cooking_txt3", {"#-1 888 888"}},
    {"interface_windows", "cooking_val3", {"#-88 888"}},
    {"interface_windows", "yearend_r1_val1", {"#-888888"}},
    {"interface_windows", "yearend_r1_val2", {"#-888888"}},
    {"interface_windows", "yearend_r1_val3", {"#>1000%", "#-100%"}},
    {"interface_windows", "yearend_c1_val1", {"#888888"}},
    {"interface_windows", "yearend_t1_val1", {"#-888888"}},
    {"interface_windows", "yearend_t1_val2", {"#-888888"}},
    {"interface_windows", "yearend_t5_val2", {"#-888888"}},
    {"interface_windows", "yearend_txt17", {"#-888888"}},
    {"interface_windows", "yearend_gr_year1", {"#win/yearend/graphyear"}},
    {"interface_windows", "yearend_gr_val1", {"#8888888"}},
    {"interface_windows", "yearend_gr_year9", {"#win/yearend/graphyear"}},
    {"interface_windows", "yearend_gr_val9", {"#8888888"}},
    {"interface_menu",
     "m_itmmain_1_txt2",
     {"scenario/1", "scenario/2", "scenario/3", "scenario/4", "scenario/5", "scenario/6", "scenario/7", "scenario/8",
      "scenario/9", "scenario/10", "scenario/custom"}},
    {"interface_menu", "m_conland_1_txt1", {"country/1", "country/2", "country/3"}},
    {"interface_menu", "m_conland_1_txt2", {"country/1/info", "country/2/info", "country/3/info"}},
    {"interface_menu", "m_conland_1_txt5", {"#88"}},
    {"interface_menu", "m_conland_1_txt6", {"#88"}},
    {"interface_menu",
     "m_confarm_1_txt1",
     {"scenario/1", "scenario/2", "scenario/3", "scenario/4", "scenario/5", "scenario/6", "scenario/7", "scenario/8",
      "scenario/9", "scenario/10", "scenario/custom"}},
    {"interface_menu",
     "m_confarm_1_txt2",
     {"scenario/1/story", "scenario/2/story", "scenario/3/story", "scenario/4/story", "scenario/5/story",
      "scenario/6/story", "scenario/7/story", "scenario/8/story", "scenario/9/story", "scenario/10/story"}},
    {"interface_menu",
     "m_confarm_1_txt5",
     {"menu/difficulty/1", "menu/difficulty/2", "menu/difficulty/3", "menu/difficulty/4", "menu/difficulty/5"}},
    {"interface_menu", "m_confarm_1_txt6", {"#888 888"}},
    {"interface_menu", "m_confarm_1_txt8", {"#888 888"}},
    // A profile's name takes up to 15 characters; the caret follows it while it is typed.
    {"interface_menu", "m_conprof_1_txt2", {"#WWWWWWWWWWWWWWW", kDatabaseName}, true},
    {"interface_menu", "m_profile_txt1", {"#WWWWWWWWWWWWWWW", kDatabaseName}, true},
    {"interface_menu",
     "m_hint_txt2",
     {"#Welcome back, WWWWWWWWWWWWWWW! The harvest fair opens this spring and every farm of the region is asked to "
      "bring its best.",
      "#Welcome back, Bartholomäus Friedrichswilhelmshausenerlandgraf von Oberammergau der Dritte! The harvest fair "
      "opens this spring."},
     true},
    {"interface_menu", "m_conprof_1_ed_t", {"#WWWWWWWWWWWWWWW_"}},
    {"interface_main", "con_jobhint_txt", {"hint/cmd/*"}},
    {"interface_main",
     "con_tchint_txt",
     {"#plan/TC_FIELD \\n plan/TC_CORRAL", "#plan/TC_ORCHARD \\n hint/product", "#plan/TC_PATCH \\n plan/TC_PARK"}},
    {"interface_main", "con_tcinfo_botp3", {"#100%"}},
    {"interface_main",
     "pm_price_txt",
     {"plan/TC_CORRAL", "plan/TC_FIELD", "plan/TC_ORCHARD", "plan/TC_PATCH", "plan/TC_COOP", "plan/TC_PARK"}},
    {"interface_main", "pm_price_val", {"#8888"}},
    {"interface_main", "pm_hint_txt", {"plan/refused/*", "plan/cutoff"}},
    // The active seed pack's flower or decoration.
    {"interface_main",
     "fm_hint_txt",
     {"content/rose_red", "content/rose_white", "content/tulip_yellow", "content/tulip_red", "content/daisy_white",
      "content/gnome", "content/garden_bench", "content/birdbath", "content/lantern"}},
    // The goals window: each goal's title and its kind with the years left; its words are held below.
    {"interface_main", "con_goal1_txt1", kGoalTitles},
    {"interface_main", "con_goal2_txt1", kGoalTitles},
    {"interface_main", "con_goal3_txt1", kGoalTitles},
    {"interface_main", "con_goal1_txt3", kGoalKinds, false, kGoalKindParams},
    {"interface_main", "con_goal2_txt3", kGoalKinds, false, kGoalKindParams},
    {"interface_main", "con_goal3_txt3", kGoalKinds, false, kGoalKindParams},
    // A goal's progress toward its target, or the farm's last value.
    {"interface_main", "con_goal1_txt4", {"#8888/8888", "#888 888"}},
    {"interface_main", "con_goal2_txt4", {"#8888/8888", "#888 888"}},
    {"interface_main", "con_goal3_txt4", {"#8888/8888", "#888 888"}},
    // A goal's reward: its cash and its rank points.
    {"interface_main", "con_goal1_txt7", {"#8 888"}},
    {"interface_main", "con_goal2_txt7", {"#8 888"}},
    {"interface_main", "con_goal3_txt7", {"#8 888"}},
    {"interface_main", "con_goal1_txt8", {"#888"}},
    {"interface_main", "con_goal2_txt8", {"#888"}},
    {"interface_main", "con_goal3_txt8", {"#888"}},
    // The selected worker's and animal's names; the worker's window names him too.
    {"interface_main", "con_char_name", {"name/male/*", "name/female/*"}},
    {"interface_main", "charinfo_name", {"name/male/*", "name/female/*"}},
    {"interface_main",
     "con_anim_name",
     {"content/cow_brown", "content/cow_spotted", "content/cow_bull", "content/sheep_white", "content/sheep_black",
      "content/sheep_ram", "content/horse_bay", "content/horse_grey", "content/horse_stallion"}},
    // A worker's window: his strength, dexterity and vitality with what changes them now, his morale.
    {"interface_main", "charinfo_a1val", {"#88"}},
    {"interface_main", "charinfo_a2val", {"#88"}},
    {"interface_main", "charinfo_a3val", {"#88"}},
    {"interface_main", "charinfo_a1bon", {"#+88", "#-88"}},
    {"interface_main", "charinfo_a2bon", {"#+88", "#-88"}},
    {"interface_main", "charinfo_a3bon", {"#+88", "#-88"}},
    {"interface_main", "charinfo_a4val", {"#100"}},
    // A content's window: its crop's revenue, weather, work and soil care, its growth.
    // A crop's revenue: a row's or a plant's, and the whole field's or patch's on the next line.
    {"interface_main", "con_tcinfo_txt12", {"win/catalog/crops/range/*"}, false, {}, kRangeFigures},
    {"interface_main", "con_tcinfo_txt12", kRangeLines},
    {"interface_main", "con_tcinfo_txt8", {"win/catalog/crops/weather/*"}},
    {"interface_main", "con_tcinfo_txt9", {"win/catalog/crops/work/*"}},
    {"interface_main", "con_tcinfo_txt7", {"win/catalog/crops/fitness/*"}},
    {"interface_main", "con_tcinfo_q3val", {"#130%"}},
    // What a content without a choice asks for: every spring clears a field and a patch.
    {"interface_main", "con_tcinfo_txt2", {"planmode/tcinfo/*"}},
    // The hints over a content (a field or patch without a crop says that every spring clears it, a weedy
    // patch that its weeding comes first, a part-sown one how much was sown) and a worker's morale with
    // nothing at work on it.
    {"interface_main",
     "con_tchint_txt",
     {"#plan/TC_FIELD \\n hint/nocrop", "#plan/TC_PATCH \\n hint/nocrop", "#plan/TC_PATCH \\n hint/weedfirst",
      "#content/wheat \\n hint/sown/TC_FIELD", "#content/pumpkin \\n hint/sown/TC_PATCH",
      "#plan/TC_COOP \\n hint/coop/waiteggs", "#plan/TC_COOP \\n hint/coop/waitfeed"}},
    {"interface_main", "con_thought_txt1", {"hint/morale/*"}},
    // The kitchen indicator: what the kitchen does on one line, the time left on the next.
    {"interface_main",
     "btn_indcook_txt1",
     {"win/cooking/progress/preparing/short", "win/cooking/progress/cooking/short", "win/cooking/progress/nocooks"}},
    {"interface_main", "btn_indcook_txt2", {"#8:88", "#?"}},
    {"interface_main",
     "ind_work_val_00",
     {"#common/job/finish job/W_BUILD_CORRAL", "#common/job/start job/W_BUILD_COOP", "common/job/weeded/crop"}},
    // The job window: the job's name, its skill, its weight and what it does done in time.
    {"interface_main", "con_jobinfo_txt1", {"job/*"}},
    {"interface_main", "con_jobinfo_txt2", {"win/jobinfo/skill/none", "win/jobinfo/skill"}},
    {"interface_main", "con_jobinfo_txt4", {"#88 / 88"}},
    {"interface_main", "con_jobinfo_txt9", {"jobdifficulty/*"}},
    {"interface_main", "con_jobinfo_tx11", {"win/jobinfo/critical/*"}},
    {"interface_main", "con_jobinfo_tx12", {"win/jobinfo/critical/none"}},
    {"interface_main", "tut_lt_txt1", {"tutorial/caption/*"}},
    {"interface_main", "tut_lt_txt2", {"tutorial/text/*"}},
    {"interface_windows", "catalog_txt6", {"#-1 888 888"}},
    // A crop's revenue, how the weather, the work and the soil's care count.
    {"interface_windows", "catalog_txt12", {"win/catalog/crops/range/*"}, false, {}, kRangeFigures},
    {"interface_windows", "catalog_txt12", kRangeLines},
    {"interface_windows", "catalog_txt8", {"win/catalog/crops/weather/*"}},
    {"interface_windows", "catalog_txt9", {"win/catalog/crops/work/*"}},
    {"interface_windows", "catalog_txt7", {"win/catalog/crops/fitness/*"}},
    // A crop's description: what sowing it costs each spring.
    {"interface_windows",
     "catalog_txt2",
     {"win/catalog/sowing/TC_FIELD", "win/catalog/sowing/TC_PATCH"},
     false,
     {},
     {{"$PRICE", "888"}, {"$COUNT", "88"}, {"$COST", "8 888"}}},
    // The chosen item's description: an animal's own, a park's, a flower's or a decoration's.
    {"interface_windows",
     "catalog_txt2",
     {"win/catalog/info/*", "content/hen_white/info", "content/duck_white/info", "content/turkey_bronze/info",
      "content/cow_brown/info", "content/cow_bull/info", "content/sheep_white/info", "content/sheep_ram/info",
      "content/horse_bay/info", "content/horse_stallion/info"}},
    {"interface_main", "con_morbon_val", {"#+8"}},
    {"interface_main", "con_morbon_txt1", {"context/moralebonus/status/maxed", "context/moralebonus/status/notmaxed"}},
    {"interface_main", "con_morbon_txt3", {"context/moralebonus/more/flowers"}},
    {"interface_main", "con_morbon_txt4", {"context/moralebonus/more/decorations"}},
    // Any bubble of the five may say any line.
    {"interface_main", "ind_bbl1_txt", {"talk/*"}},
    {"interface_main", "ind_bbl2_txt", {"talk/*"}},
    {"interface_main", "ind_bbl3_txt", {"talk/*"}},
    {"interface_main", "ind_bbl4_txt", {"talk/*"}},
    {"interface_main", "ind_bbl5_txt", {"talk/*"}},
    // A content's notice says how much its quality or yield rose.
    {"interface_main", "ind_bbla1_txt", {"#10%", "#25%"}},
    {"interface_main", "ind_bbla5_txt", {"#10%", "#25%"}},
};

/// The goals' words in each row of the goals window, with what each kind of goal puts into them.
const std::vector<FilledText> kGoalWords = [] {
    std::vector<FilledText> rows;
    for (const char* row : {"con_goal1_txt2", "con_goal2_txt2", "con_goal3_txt2"})
        for (const auto& kind : kGoalKindsParams)
            rows.push_back({"interface_main", row, {kind.first + "/info"}, false, kind.second});
    return rows;
}();

/// Elements of a window that are never shown together: its pages, the states of one place.
const std::vector<std::vector<std::string>> kAlternatives = [] {
    std::vector<std::vector<std::string>> groups = {
        {"yearend_page1", "yearend_page2", "yearend_page3"},
        {"btnt_yearend", "btnt_yearnxt", "btnt_scenend"},
        // The question's two answers or the message's one.
        {"btnt_dlgok", "btnt_dlgyes"},
        {"btnt_dlgok", "btnt_dlgno"},
        // The completion window's grades, or why the profiles have not recorded the completion.
        {"scensucc_txt27", "scensucc_g4_tx"},
        {"scensucc_txt27", "scensucc_g5_tx"},
        {"scensucc_txt27", "scensucc_g6_tx"},
        {"scensucc_txt27", "scensucc_g4_img"},
        {"scensucc_txt27", "scensucc_g5_img"},
        {"scensucc_txt27", "scensucc_g6_img"},
        // A job's work done in time, with its picture and progress, or the caption that nothing is lost.
        {"con_jobinfo_tx12", "con_jobinfo_tx11"},
        {"con_jobinfo_tx12", "con_jobinfo_img2"},
        // The chosen recipe or the meal under way.
        {"cooking_txt6", "cooking_txt13"},
        {"cooking_txt7", "cooking_txt15"},
        // A crop's crops or a food's effect.
        {"catalog_txt11", "catalog_eff"},
        // What a content without a choice asks for, or its crop's rows once it has one.
        {"con_tcinfo_txt2", "con_tcinfo_crops"},
        // A content's quality or, before it is chosen, its soil.
        {"con_tcinfo_q1", "con_tcinfo_q2"},
        // The environment window stands beside the plan and flower tools' panels, the selected worker's and
        // animal's panels beside the manager tool's: never on screen together.
        {"con_morbon", "con_char"},
        {"con_morbon", "con_anim"},
    };
    for (int place = 1; place <= 4; ++place)
    {
        const std::string cook = "cook_pers" + std::to_string(place) + "_cap";
        groups.push_back({cook + "1", cook + "2", cook + "3"});
    }
    for (int slot = 1; slot <= 5; ++slot)
    {
        // A free slot offers a new player; a taken one, choosing and removing, or the name being typed.
        const std::string root = "m_conprof_" + std::to_string(slot);
        const std::string button = "btn_conprof_" + std::to_string(slot);
        groups.push_back({button + "_3", button + "_1"});
        groups.push_back({button + "_3", button + "_2"});
        groups.push_back({root + "_txt5", root + "_edit"});
        groups.push_back({root + "_txt2", root + "_edit"});
        groups.push_back({root + "_txt3", root + "_edit"});
    }
    return groups;
}();

/// Known overlaps still to mend, picture over text: none now; a pair listed here is let pass.
const std::set<std::pair<std::string, std::string>> kKnownOverlaps = {};

/// Pictures meant to lie over what they cover: dimmers of a disabled button, selection marks, the menu's
/// badge as the button that opens the profiles and its padlock, which the menu never shows.
const std::set<std::string> kCovers = [] {
    std::set<std::string> covers = {"btn_profile_1", "m_profile_img1"};
    for (int item = 1; item <= 3; ++item)
        for (const char* page : {"conland", "confarm"})
            covers.insert("bdis_" + std::string(page) + "_" + std::to_string(item) + "_1");
    return covers;
}();

/// The arrows that step a tool's panel to the next or previous area or page, standing on the panel's ends.
const std::set<std::string> kPanelEnds = {"btn_planprev", "btn_plannext", "btn_moveprev", "btn_movenext",
                                          "btn_floprev"};

class LayoutFit : public ::testing::TestWithParam<std::string>
{
protected:
    static void SetUpTestSuite()
    {
        sFont = new InterfaceFont();
        sLanguage = new Game::Language();
        sLanguage->load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
    }
    static void TearDownTestSuite()
    {
        delete sFont;
        delete sLanguage;
        sFont = nullptr;
        sLanguage = nullptr;
    }

    /// A text as the element shows it: a key translated, or words after "#" each translated when they
    /// are keys; a placeholder filled with a number of two digits.
    static std::string shown(const std::string& text)
    {
        if (text.empty() || text[0] != '#')
            return filled(sLanguage->getTranslation(GetParam(), text));
        std::istringstream words(text.substr(1));
        std::string word;
        std::string out;
        while (words >> word)
        {
            if (word == "\\n")
            {
                out += "\n";
                continue;
            }
            const bool key = word.find('/') != std::string::npos;
            const bool lineStart = out.empty() || out.back() == '\n';
            out += (lineStart ? "" : " ") + (key ? sLanguage->getTranslation(GetParam(), word) : word);
        }
        return filled(out);
    }
    /// The text as shown, its placeholders replaced by the values given and the others filled.
    static std::string withValues(const std::string& key,
                                  const std::vector<std::pair<std::string, std::string>>& values)
    {
        if (values.empty())
            return shown(key);
        std::string text = sLanguage->getTranslation(GetParam(), key);
        for (const auto& value : values)
            for (std::size_t at = text.find(value.first); at != std::string::npos;
                 at = text.find(value.first, at + value.second.size()))
                text.replace(at, value.first.size(), value.second);
        return filled(text);
    }
    /// The key's text with "$PARAM" replaced by the value, then its other placeholders filled.
    static std::string withParam(const std::string& key, const std::string& param)
    {
        std::string text = sLanguage->getTranslation(GetParam(), key);
        for (std::size_t at = text.find("$PARAM"); at != std::string::npos; at = text.find("$PARAM", at + param.size()))
            text.replace(at, 6, param);
        return filled(text);
    }
    static std::string filled(std::string text)
    {
        for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at))
        {
            std::size_t end = at + 1;
            while (end < text.size() && std::isupper(static_cast<unsigned char>(text[end])))
                ++end;
            text.replace(at, end - at, "88");
        }
        return text;
    }

    /// The key, or every key of the language file that starts as it does before its "*".
    static std::vector<std::string> expanded(const std::string& text)
    {
        if (text.empty() || text.back() != '*')
            return {text};
        std::string file;
        std::string problem;
        EXPECT_TRUE(QOR::readWholeFile(OrvalenTest::dataDir() + "/scripts/game/language.tmx", file, problem))
            << problem;
        const std::string mark = "tuid=\"" + text.substr(0, text.size() - 1);
        std::vector<std::string> keys;
        for (std::size_t at = file.find(mark); at != std::string::npos; at = file.find(mark, at + 1))
        {
            const std::size_t start = at + 6;
            keys.push_back(file.substr(start, file.find('"', start) - start));
        }
        EXPECT_FALSE(keys.empty()) << text;
        return keys;
    }

    /// Every text each element of the layout may show, drawn where its box puts it.
    static std::vector<std::pair<const PlacedPane*, Rect>> drawnTexts(const LayoutFile& layout, const char* name)
    {
        std::vector<std::pair<const PlacedPane*, Rect>> texts;
        for (const auto& entry : layout.panes)
        {
            const PlacedPane& pane = entry.second;
            if (pane.desc->kind == "TextBox" && !pane.desc->comment.empty())
                texts.push_back({&pane, drawnText(pane, shown(pane.desc->comment), *sFont)});
        }
        std::vector<FilledText> all(std::begin(kFilledTexts), std::end(kFilledTexts));
        all.insert(all.end(), kGoalWords.begin(), kGoalWords.end());
        for (const FilledText& filled : all)
        {
            if (std::string(filled.layout) != name)
                continue;
            const auto it = layout.panes.find(filled.element);
            EXPECT_NE(it, layout.panes.end()) << name << " has no \"" << filled.element << "\"";
            if (it == layout.panes.end())
                continue;
            std::vector<std::string> params;
            for (const std::string& param : filled.params)
                for (const std::string& key : expanded(param))
                    params.push_back(shown(key));
            for (const std::string& text : filled.texts)
                for (const std::string& key : expanded(text))
                {
                    if (params.empty())
                        texts.push_back({&it->second, drawnText(it->second, withValues(key, filled.values), *sFont,
                                                                filled.outside)});
                    for (const std::string& param : params)
                        texts.push_back(
                            {&it->second, drawnText(it->second, withParam(key, param), *sFont, filled.outside)});
                }
        }
        return texts;
    }

    /// The part of the pane's picture inside its rim.
    static Rect inner(const PlacedPane& frame)
    {
        const auto rim = kFrameRims.find(frame.desc->texture);
        const Rim share = rim == kFrameRims.end() ? Rim{0.0f, 0.0f} : rim->second;
        const float x = (frame.box.right - frame.box.left) * share.x;
        const float y = (frame.box.top - frame.box.bottom) * share.y;
        return {frame.box.left + x, frame.box.right - x, frame.box.bottom + y, frame.box.top - y};
    }

    /// Where a text's glyphs may lie on the frame: inside its rim by the margin across; a glyph cell holds
    /// room above and below its glyph already.
    static Rect forText(const PlacedPane& frame)
    {
        Rect room = inner(frame);
        room.left += kInsideMargin;
        room.right -= kInsideMargin;
        return room;
    }

    /// Where a window's own texts may lie: inside its rim by the reading margin across.
    static Rect forWindowText(const PlacedPane& frame)
    {
        Rect room = inner(frame);
        room.left += kReadingMargin;
        room.right -= kReadingMargin;
        return room;
    }

    /// Where a control may lie on its window: inside its rim by the margin all round.
    static Rect forControls(const PlacedPane& frame)
    {
        Rect room = forText(frame);
        room.bottom += kInsideMargin;
        room.top -= kInsideMargin;
        return room;
    }

    /// Whether the two panes hang from different elements that are never shown together.
    static bool alternatives(const PlacedPane& a, const PlacedPane& b)
    {
        std::vector<std::string> pathA = a.ancestors;
        pathA.push_back(a.desc->name);
        std::vector<std::string> pathB = b.ancestors;
        pathB.push_back(b.desc->name);
        for (const std::vector<std::string>& group : kAlternatives)
            for (const std::string& x : group)
                for (const std::string& y : group)
                    if (x != y && std::find(pathA.begin(), pathA.end(), x) != pathA.end() &&
                        std::find(pathB.begin(), pathB.end(), y) != pathB.end())
                        return true;
        return false;
    }

    static InterfaceFont* sFont;
    static Game::Language* sLanguage;
};

InterfaceFont* LayoutFit::sFont = nullptr;
Game::Language* LayoutFit::sLanguage = nullptr;

TEST_P(LayoutFit, EveryTextFitsItsBoxItsControlAndItsWindow)
{
    for (const char* name : kLayouts)
    {
        const LayoutFile layout = readLayout(name);
        for (const auto& text : drawnTexts(layout, name))
        {
            const PlacedPane& pane = *text.first;
            const Rect& drawn = text.second;
            const std::string what = std::string(name) + ": \"" + pane.desc->name + "\" draws at " + drawn.str();
            EXPECT_TRUE(pane.box.contains(drawn, 0.5f, kCellSlack)) << what << " out of its box " << pane.box.str();
            if (!pane.control.empty() && pane.control != pane.window)
            {
                const PlacedPane& control = layout.panes.at(pane.control);
                EXPECT_TRUE(forText(control).contains(drawn, 0.5f, kCellSlack))
                    << what << " out of \"" << pane.control << "\" " << forText(control).str();
            }
            if (!pane.window.empty())
            {
                const PlacedPane& window = layout.panes.at(pane.window);
                // A button's label keeps to its button; the window's own texts keep off its rim.
                const bool read = pane.control == pane.window && kReadWindows.count(pane.window) != 0;
                const Rect room = read ? forWindowText(window) : forText(window);
                EXPECT_TRUE(room.contains(drawn, 0.5f, kCellSlack))
                    << what << " over the frame of \"" << pane.window << "\" " << room.str();
            }
            for (const auto& backdrop : kBackdrops)
                if (pane.hangsFrom(backdrop.first))
                {
                    const Rect frame = forText(layout.panes.at(backdrop.second));
                    EXPECT_TRUE(frame.contains(drawn, 0.5f, kCellSlack))
                        << what << " over the frame of \"" << backdrop.second << "\" " << frame.str();
                }
        }
    }
}

TEST_P(LayoutFit, TheDamagedSavesMessageShowsTheFilesNameWhole)
{
    // The longest name the game gives a damaged save's file: the profile's name at its most, of its widest
    // letter, a sandbox's scenario and a second copy within the same second.
    const std::string file = "damaged-" + std::string(16, 'W') + "-scenario101-20261231-235959-99.sav";
    const std::string message = withValues("dialog/damagedsave/kept", {{"$FILE", file}});
    // Said in play, over the fresh farm.
    for (const char* name : {"interface_windows"})
    {
        const LayoutFile layout = readLayout(name);
        const PlacedPane& pane = layout.panes.at("dlg_simple_txt");
        const VelGui::TextBoxDesc& box = pane.desc->textBox;
        std::vector<unsigned int> codes;
        ASSERT_TRUE(VelGui::decodeUtf8(message, codes));
        VelGui::wrapText(codes, sFont->metrics(box.charSpace), pane.scale.x, pane.box.right - pane.box.left, true);
        VelGui::keepLines(codes, VelGui::linesThatFit((pane.box.top - pane.box.bottom) / pane.scale.y,
                                                      static_cast<float>(sFont->sizes().lineHeight),
                                                      static_cast<float>(box.lineSpace)));
        std::vector<unsigned int> read;
        for (unsigned int code : codes)
            if (!VelGui::isLineBreak(code))
                read.push_back(code);
        EXPECT_NE(VelGui::encodeUtf8(read).find(file), std::string::npos) << name << " shows:\n"
                                                                          << VelGui::encodeUtf8(codes);
    }
}

TEST_P(LayoutFit, TheJobsPanelsRowsKeepTheirTextOnTheirPlate)
{
    // A row's text lies beside its plate in the layout, not inside it, and its box is taller than the plate:
    // every line the log can show, any work started or finished and a weeded patch's call for its crop, is held
    // to the plate's rim and kept off the row's icon.
    const LayoutFile layout = readLayout("interface_main");
    const std::vector<std::string> jobs = expanded("job/W_*");
    for (int row = 0; row <= 3; ++row)
    {
        const std::string number = "0" + std::to_string(row);
        const PlacedPane& text = layout.panes.at("ind_work_val_" + number);
        const PlacedPane& plate = layout.panes.at("btne_ind_work_" + number);
        const PlacedPane& icon = layout.panes.at("ind_work_img_" + number);
        std::vector<std::string> lines{shown("common/job/weeded/crop")};
        for (const std::string& job : jobs)
            for (const char* said : {"common/job/start", "common/job/finish"})
                lines.push_back(shown(std::string("#") + said + " " + job));
        for (const std::string& line : lines)
        {
            const Rect drawn = drawnText(text, line, *sFont);
            // No slack for the glyph cells here: a third line's cells reach past the plate's rim, and the
            // game draws its last word cut at the row's bottom.
            EXPECT_TRUE(forText(plate).contains(drawn, 0.5f, 0.0f))
                << "\"" << line << "\" draws at " << drawn.str() << " over the rim of row " << number << " "
                << forText(plate).str();
            EXPECT_FALSE(icon.box.overlaps(drawn)) << "\"" << line << "\" draws at " << drawn.str()
                                                   << " over the icon of row " << number << " " << icon.box.str();
        }
    }
}

TEST_P(LayoutFit, EveryRowOfTheWorkerWindowNamesWhatItCountsBeforeItsFigures)
{
    // Once the skills showed only a coloured disc each, and the fifth row had nothing to read at all: each
    // skill a worker has and each of his attributes reads its name on its row, left of its stars or figures and
    // clear of them ("Schwerarbeit" once touched its stars), all of it on the window's face; a skill's bar
    // stays under its stars, not under the attribute's name beside them.
    GameEnums::init();
    const LayoutFile layout = readLayout("interface_main");
    struct Row
    {
        std::string label;
        std::string name;
        std::vector<std::string> figures;
    };
    std::vector<Row> rows;
    for (int skill = Game::S_TILTH; skill < Game::S_NONE; ++skill)
    {
        const std::string row = "charinfo_s" + std::to_string(skill + 1);
        rows.push_back({row + "lbl",
                        "skill/" + GameEnums::skillTypeName(skill),
                        {row + "img1", row + "img2", row + "img3", row + "bar", row + "prg"}});
    }
    for (int attribute = Game::CA_STRENGTH; attribute <= Game::CA_MORALE; ++attribute)
    {
        const std::string row = "charinfo_a" + std::to_string(attribute);
        std::vector<std::string> figures = {row + "val"};
        if (attribute != Game::CA_MORALE)
            figures.push_back(row + "bon");
        std::string name;
        for (const auto& entry : GameEnums::gCharacterAttributeTypes)
            if (entry.second == attribute)
                name = entry.first;
        rows.push_back({row + "lbl", "character/" + name, figures});
    }
    const Rect face = forText(layout.panes.at("con_charinfo"));
    float attributesFrom = face.right;
    for (int attribute = Game::CA_STRENGTH; attribute <= Game::CA_MORALE; ++attribute)
    {
        const Row& row = rows[Game::S_NONE + attribute - Game::CA_STRENGTH];
        attributesFrom = std::min(attributesFrom, drawnText(layout.panes.at(row.label), shown(row.name), *sFont).left);
    }
    for (const Row& row : rows)
    {
        const auto label = layout.panes.find(row.label);
        ASSERT_TRUE(label != layout.panes.end()) << "no \"" << row.label << "\" names " << row.name;
        EXPECT_EQ(label->second.desc->comment, row.name);
        const Rect drawn = drawnText(label->second, shown(row.name), *sFont);
        EXPECT_TRUE(face.contains(drawn, 0.5f, kCellSlack)) << row.label << " draws at " << drawn.str();
        for (const std::string& name : row.figures)
        {
            const PlacedPane& figure = layout.panes.at(name);
            const std::string what =
                "\"" + shown(row.name) + "\" at " + drawn.str() + " and " + name + " " + figure.box.str();
            EXPECT_LE(drawn.right + kApartOnARow, figure.box.left) << what;
            EXPECT_TRUE(figure.box.bottom < label->second.box.top && label->second.box.bottom < figure.box.top)
                << what << ": not on one row";
            if (name.compare(0, 10, "charinfo_s") == 0)
            {
                EXPECT_LE(figure.box.right + kApartOnARow, attributesFrom)
                    << name << " " << figure.box.str() << " reaches the attributes' names";
            }
            EXPECT_TRUE(face.contains(figure.box, 0.5f, 0.0f)) << name << " " << figure.box.str() << " off the face";
        }
    }
}

TEST_P(LayoutFit, TextsOfAWindowDoNotOverlap)
{
    for (const char* name : kLayouts)
    {
        const LayoutFile layout = readLayout(name);
        std::vector<std::pair<const PlacedPane*, Rect>> texts = drawnTexts(layout, name);
        for (auto& text : texts)
        {
            text.second.top -= kCellSlack;
            text.second.bottom += kCellSlack;
        }
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
            {
                const PlacedPane& a = *texts[i].first;
                const PlacedPane& b = *texts[j].first;
                if (&a == &b || a.window.empty() || a.window != b.window || alternatives(a, b))
                    continue;
                EXPECT_FALSE(texts[i].second.overlaps(texts[j].second))
                    << name << ": \"" << a.desc->name << "\" " << texts[i].second.str() << " and \"" << b.desc->name
                    << "\" " << texts[j].second.str() << " overlap in \"" << a.window << "\"";
            }
    }
}

TEST_P(LayoutFit, NoPictureDrawsOverAText)
{
    for (const char* name : kLayouts)
    {
        const LayoutFile layout = readLayout(name);
        for (const auto& text : drawnTexts(layout, name))
        {
            const PlacedPane& pane = *text.first;
            Rect drawn = text.second;
            drawn.top -= kCellSlack;
            drawn.bottom += kCellSlack;
            for (const auto& entry : layout.panes)
            {
                const PlacedPane& picture = entry.second;
                if (picture.desc->kind != "Picture" || picture.order < pane.order || picture.window != pane.window ||
                    pane.hangsFrom(picture.desc->name) || alternatives(pane, picture) ||
                    kCovers.count(picture.desc->name) || kKnownOverlaps.count({picture.desc->name, pane.desc->name}))
                    continue;
                EXPECT_FALSE(picture.box.overlaps(drawn))
                    << name << ": \"" << picture.desc->name << "\" " << picture.box.str() << " draws over \""
                    << pane.desc->name << "\" " << drawn.str();
            }
        }
    }
}

TEST_P(LayoutFit, TheGoalsProgressBarsLieOnTheWindowsFace)
{
    // The last goal's bar once lay on the window's bottom rim, the bars on its side rims.
    const LayoutFile layout = readLayout("interface_main");
    const Rect face = forControls(layout.panes.at("con_goals"));
    for (int goal = 1; goal <= 3; ++goal)
    {
        const std::string name = "con_goal" + std::to_string(goal) + "_prog";
        const PlacedPane& bar = layout.panes.at(name);
        EXPECT_TRUE(face.contains(bar.box, 0.0f, 0.0f))
            << name << " " << bar.box.str() << " on the rim of " << face.str();
    }
}

TEST_P(LayoutFit, AGoalsWordsKeepClearOfItsRewardRow)
{
    // The German main goal's second line once stood on its reward's coin and figures.
    const LayoutFile layout = readLayout("interface_main");
    for (const FilledText& words : kGoalWords)
    {
        const PlacedPane& text = layout.panes.at(words.element);
        const std::string row = std::string(words.element).substr(0, 9);
        float rewardsTop = -1.0e9f;
        for (const char* part : {"_coin", "_star", "_txt7", "_txt8"})
            rewardsTop = std::max(rewardsTop, layout.panes.at(row + part).box.top);
        std::vector<std::string> params;
        for (const std::string& param : words.params)
            for (const std::string& key : expanded(param))
                params.push_back(shown(key));
        if (params.empty())
            params.push_back("");
        for (const std::string& param : params)
        {
            const Rect drawn = drawnText(text, withParam(words.texts.front(), param), *sFont);
            EXPECT_GE(drawn.bottom + kCellSlack, rewardsTop + kApartOnARow)
                << words.element << " \"" << withParam(words.texts.front(), param) << "\" draws at " << drawn.str()
                << " down to its rewards' row, whose top is " << rewardsTop;
        }
    }
}

TEST_P(LayoutFit, EachGoalRewardShowsItsIconJustLeftOfItsNumber)
{
    // The rank points once stood as a bare number beside the coin's cash.
    const LayoutFile layout = readLayout("interface_main");
    const struct
    {
        const char* text;
        const char* icon;
    } rewards[] = {{"txt7", "interface_context_goalrewardmoney"}, {"txt8", "interface_icon_rankpoints"}};
    for (int goal = 1; goal <= 3; ++goal)
        for (const auto& reward : rewards)
        {
            const std::string row = "con_goal" + std::to_string(goal);
            const PlacedPane& number = layout.panes.at(row + "_" + reward.text);
            const float middle = (number.box.bottom + number.box.top) / 2.0f;
            std::vector<std::string> beside;
            for (const auto& entry : layout.panes)
            {
                const PlacedPane& picture = entry.second;
                if (picture.desc->kind == "Picture" && picture.hangsFrom(row) && picture.box.right <= number.box.left &&
                    picture.box.right >= number.box.left - 12.0f && picture.box.bottom <= middle &&
                    picture.box.top >= middle)
                    beside.push_back(picture.desc->texture);
            }
            EXPECT_EQ(beside, std::vector<std::string>{reward.icon})
                << row << "_" << reward.text << " " << number.box.str();
        }
}

TEST_P(LayoutFit, ControlsStayInsideTheirWindowApart)
{
    for (const char* name : kLayouts)
    {
        const LayoutFile layout = readLayout(name);
        std::vector<const PlacedPane*> controls;
        for (const auto& entry : layout.panes)
            if (entry.second.isControl() && !entry.second.window.empty())
                controls.push_back(&entry.second);
        for (std::size_t i = 0; i < controls.size(); ++i)
        {
            const PlacedPane& a = *controls[i];
            const Rect frame = forControls(layout.panes.at(a.window));
            // A close button sits on the frame's corner, the tool panels' arrows on its ends; a button as large as
            // its window is the window's own face.
            const bool closes = a.desc->name.find("cls") != std::string::npos ||
                                a.desc->name.find("close") != std::string::npos || kPanelEnds.count(a.desc->name);
            const Rect& whole = layout.panes.at(a.window).box;
            const bool face = a.box.left <= whole.left && a.box.right >= whole.right && a.box.bottom <= whole.bottom &&
                              a.box.top >= whole.top;
            EXPECT_TRUE(closes || face || frame.contains(a.box, 0.5f, 0.5f))
                << name << ": \"" << a.desc->name << "\" " << a.box.str() << " out of \"" << a.window << "\" "
                << frame.str();
            for (std::size_t j = i + 1; j < controls.size(); ++j)
            {
                const PlacedPane& b = *controls[j];
                if (a.window != b.window || alternatives(a, b))
                    continue;
                EXPECT_FALSE(a.box.overlaps(b.box)) << name << ": \"" << a.desc->name << "\" " << a.box.str()
                                                    << " and \"" << b.desc->name << "\" " << b.box.str() << " overlap";
            }
        }
    }
}

/// The HUD's panels that stay open whatever the player selects: the status panel, the clock, the tool bar,
/// the jobs panel, the idle workers' counter, the kitchen indicator and the tools' own panels.
const char* const kHudPanels[] = {"ind_status", "pnl_time",      "pnl_mainicons",  "ind_work",       "con_charidl",
                                  "ind_cook",   "pnl_planicons", "pnl_moveicons1", "pnl_flowicons1", "pnl_propmode1"};

/// How far a window's button keeps from the HUD's, so that the two are not read as one.
const float kApartFromTheHud = 8.0f;

TEST(LayoutOverTheHud, NoControlOfAWindowLiesOverAControlOfTheHud)
{
    // The game's windows lie on their own layout and the HUD is drawn over them: a window's button under or
    // against a HUD button (the catalog's close button under the clock's season skip, the cooking window's
    // just below it) looks like one of them.
    const LayoutFile hud = readLayout("interface_main");
    std::vector<const PlacedPane*> hudControls;
    for (const auto& entry : hud.panes)
        for (const char* panel : kHudPanels)
            if (entry.second.isControl() && entry.second.hangsFrom(panel))
                hudControls.push_back(&entry.second);
    ASSERT_FALSE(hudControls.empty());

    const LayoutFile windows = readLayout("interface_windows");
    for (const auto& entry : windows.panes)
    {
        const PlacedPane& control = entry.second;
        if (!control.isControl())
            continue;
        Rect around = control.box;
        around.left -= kApartFromTheHud;
        around.right += kApartFromTheHud;
        around.bottom -= kApartFromTheHud;
        around.top += kApartFromTheHud;
        for (const PlacedPane* other : hudControls)
            EXPECT_FALSE(around.overlaps(other->box))
                << "\"" << control.desc->name << "\" " << control.box.str() << " of \"" << control.window
                << "\" lies over the HUD's \"" << other->desc->name << "\" " << other->box.str();
    }
}

/// The languages the bundled language file has: each one names itself under "_language".
std::vector<std::string> bundledLanguages()
{
    std::string file;
    std::string problem;
    if (!QOR::readWholeFile(OrvalenTest::dataDir() + "/scripts/game/language.tmx", file, problem))
        return {"<" + problem + ">"};
    const std::size_t start = file.find("<tu tuid=\"_language\">");
    const std::size_t end = file.find("</tu>", start);
    std::vector<std::string> codes;
    const std::string mark = "xml:lang=\"";
    for (std::size_t at = file.find(mark, start); start != std::string::npos && at < end; at = file.find(mark, at + 1))
    {
        const std::size_t code = at + mark.size();
        codes.push_back(file.substr(code, file.find('"', code) - code));
    }
    if (codes.empty())
        codes.push_back("<no language names itself in language.tmx>");
    return codes;
}

INSTANTIATE_TEST_SUITE_P(BundledLanguages, LayoutFit, ::testing::ValuesIn(bundledLanguages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
