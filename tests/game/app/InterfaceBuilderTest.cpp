#include "game/app/InterfaceBuilder.h"

#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/RlytBuilder.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

/// Every pane name of the bundled layout.
std::set<std::string> layoutNames(const std::string& layout)
{
    const std::string path = OrvalenTest::dataDir() + "/" + layout + ".ui";
    std::string text;
    std::string problem;
    EXPECT_TRUE(QOR::readWholeFile(path, text, problem)) << problem;
    std::set<std::string> names;
    for (const VelGui::PaneDesc& pane : VelGui::parseLayout(text, path).panes)
        names.insert(pane.name);
    return names;
}

TEST(InterfaceBuilder, EveryWindowTheGameLooksUpIsBoundToAnElementOfTheLayouts)
{
    std::set<std::string> elements = layoutNames(Game::InterfaceBuilder::kMainLayout);
    for (const std::string& name : layoutNames(Game::InterfaceBuilder::kWindowsLayout))
        elements.insert(name);
    std::set<std::string> bound;
    for (const Game::InterfaceBuilder::WidgetRow& row : Game::InterfaceBuilder::widgetRows())
    {
        EXPECT_TRUE(elements.count(row.rootElement)) << row.rootElement << " of " << row.widgetName;
        bound.insert(row.widgetName);
    }

    // What the interface, the tools and the scenario play find by name. A
    // window still to come is looked up and skipped; its row lands with it.
    struct Lookup
    {
        const char* name;
        bool later;
    };
    const Lookup lookups[] = {
        {"status", false},          {"income", false},
        {"character_info", false},  {"animal_info", false},
        {"tool_manager_goals", false}, {"tool_manager_finance", false},
        {"job_info", false},         {"rank", false},
        {"tile_content", false},    {"tool_manager_worker", true},
        {"tool_manager_animal", true}, {"tool_manager_time", true},
        {"tool_manager_jobs", true}, {"tool_manager_panel", true},
        {"idling", true},           {"tool_ind_cook", false},
        {"tile_content", false},    {"tool_manager_worker", false},
        {"tool_manager_animal", false}, {"tool_manager_time", false},
        {"tool_manager_jobs", false}, {"tool_manager_panel", false},
        {"idling", false},          {"tool_ind_cook", true},
        {"ingame_menu", false},     {"EoY", false},
        {"scenario_complete", false}, {"catalog", false},
        {"dialog", false},          {"hire", false},
        {"scenario_fail", false},   {"newseason", false},
        {"tool_manager_home", false},
        {"tool_plan", false},
        {"cooking", false},
        {"tool_prop", false},
        {"tool_mover", false},
        {"tool_flower_menu", false},
    };
    for (const Lookup& lookup : lookups)
        if (!lookup.later)
            EXPECT_TRUE(bound.count(lookup.name)) << lookup.name;
        else
            EXPECT_FALSE(bound.count(lookup.name)) << lookup.name << " has its row: it is no longer to come";
}

/// The builder's element search over a small layout.
class InterfaceBuilderLayout : public GuiTest::GuiFixture
{
};

TEST_F(InterfaceBuilderLayout, FindsAnElementAnywhereBelowTheRootOrSaysWhichIsMissing)
{
    using namespace GuiTest;
    VelGui::OgLayer* layer = build(layout(pane("Null", "hud", 100, 100) + pane("Null", "con_char", 40, 40),
                                          node("hud", node("con_char"))));
    EXPECT_EQ(Game::InterfaceBuilder::findElement(layer, "con_char")->getName(), "con_char");
    EXPECT_QOR_EXCEPTION(Game::InterfaceBuilder::findElement(layer, "con_anim"), "Element missing: con_anim");
    EXPECT_QOR_EXCEPTION(Game::InterfaceBuilder::findElement(nullptr, "hud"), "Element missing: hud");
}

} // namespace
