/*
 * Checks that the interface builder's widget rows agree with the bundled layouts and with the
 * names the game looks up, and that its element search works. The first test compares names only,
 * parsing the layout files without building a widget. The second builds a small layer through the
 * GUI fixture and searches it.
 */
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
    // Only presence matters here, so a name used by several panes counts once.
    std::set<std::string> names;
    for (const VelGui::PaneDesc& pane : VelGui::parseLayout(text, path).panes)
        names.insert(pane.name);
    return names;
}

TEST(InterfaceBuilder, EveryWindowTheGameLooksUpIsBoundToAnElementOfTheLayouts)
{
    // The names of both layouts are pooled, so a row passes when its root element is in either of
    // them.
    std::set<std::string> elements = layoutNames(Game::InterfaceBuilder::kMainLayout);
    for (const std::string& name : layoutNames(Game::InterfaceBuilder::kWindowsLayout))
        elements.insert(name);
    // Collects the widget names for the opposite check: every row must point at an existing
    // element, and every name in the list below must have a row. That list is kept by hand, so a
    // new lookup is covered only once its name is added.
    std::set<std::string> bound;
    for (const Game::InterfaceBuilder::WidgetRow& row : Game::InterfaceBuilder::widgetRows())
    {
        EXPECT_TRUE(elements.count(row.rootElement)) << row.rootElement << " of " << row.widgetName;
        bound.insert(row.widgetName);
    }

    // What the interface, the tools and the scenario play find by name.
    const char* const lookups[] = {
        "status",
        "income",
        "character_info",
        "animal_info",
        "tool_manager_goals",
        "tool_manager_finance",
        "job_info",
        "rank",
        "tile_content",
        "tool_manager_worker",
        "tool_manager_animal",
        "tool_manager_time",
        "tool_manager_jobs",
        "tool_manager_panel",
        "idling",
        "tool_ind_cook",
        "ingame_menu",
        "EoY",
        "scenario_complete",
        "catalog",
        "dialog",
        "hire",
        "scenario_fail",
        "newseason",
        "tool_manager_home",
        "tool_plan",
        "cooking",
        "tool_prop",
        "tool_mover",
        "tool_flower_menu",
    };
    for (const char* name : lookups)
        EXPECT_TRUE(bound.count(name)) << name;
}

/// The builder's element search over a small layout.
class InterfaceBuilderLayout : public GuiTest::GuiFixture
{
};

TEST_F(InterfaceBuilderLayout, FindsAnElementAnywhereBelowTheRootOrSaysWhichIsMissing)
{
    using namespace GuiTest;
    // con_char hangs below hud, so finding it takes a search that goes down the tree.
    VelGui::OgLayer* layer =
        build(layout(pane("Null", "hud", 100, 100) + pane("Null", "con_char", 40, 40), node("hud", node("con_char"))));
    EXPECT_EQ(Game::InterfaceBuilder::findElement(layer, "con_char")->getName(), "con_char");
    EXPECT_QOR_EXCEPTION(Game::InterfaceBuilder::findElement(layer, "con_anim"), "Element missing: con_anim");
    // A null layer gives the same error as a missing element, naming what was asked for.
    EXPECT_QOR_EXCEPTION(Game::InterfaceBuilder::findElement(nullptr, "hud"), "Element missing: hud");
}

} // namespace
