// Where the HUD's own pieces sit on the main layout the game ships: the
// kitchen indicator and the tutorial's bubble keep clear of the windows the
// player must reach or read beside them.

#include "game/core/Language.h"
#include "gui/Element.h"
#include "gui/OgPane.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/gui/GuiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

/// A rectangle in layout units, y up.
struct Box
{
    float left, right, bottom, top;
};

bool overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

std::string describe(const Box& b)
{
    return "x " + std::to_string(static_cast<int>(b.left)) + ".." + std::to_string(static_cast<int>(b.right)) + ", y " +
           std::to_string(static_cast<int>(b.bottom)) + ".." + std::to_string(static_cast<int>(b.top));
}

class ScreenPlacesTest : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        mLanguage.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        mLanguage.setLanguage("EN-UK");
        mLayer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
    }
    void TearDown() override
    {
        mLayer.reset();
        GuiFixture::TearDown();
    }

    /// The element's box as the layout places it, at the given scale around its anchor.
    Box box(const std::string& name, float scale = 1.0f) const
    {
        const VelGui::Element* element = mLayer->element(name);
        EXPECT_TRUE(element) << name;
        return element ? paneBox(*element->getPane(), scale) : Box{0, 0, 0, 0};
    }

    /// The pane's box below its ancestors (unscaled and unturned, as these are in the layouts).
    static Box paneBox(const VelGui::OgPane& pane, float scale = 1.0f)
    {
        Ogre::Vector2 at = Ogre::Vector2::ZERO;
        for (const VelGui::OgPane* p = &pane; p; p = p->getParent())
            at += p->getPosition();
        const Ogre::Vector2 half = pane.getSize() * (0.5f * scale);
        const Ogre::Vector2 centre = at - pane.getAnchor() * half;
        return Box{centre.x - half.x, centre.x + half.x, centre.y - half.y, centre.y + half.y};
    }

    void expectClear(const std::string& what, const std::vector<const char*>& others) const
    {
        const Box mine = box(what);
        for (const char* other : others)
            EXPECT_FALSE(overlap(mine, box(other)))
                << what << " (" << describe(mine) << ") covers " << other << " (" << describe(box(other)) << ")";
    }

    Game::Language mLanguage;
    std::unique_ptr<UiTest::BundledLayer> mLayer;
};

} // namespace

TEST_F(ScreenPlacesTest, TheKitchenIndicatorCoversNoWindowNorPanel)
{
    // The job window's close button lay under it while a meal was on.
    expectClear("btn_indcook", {"btn_jobinfcls", "con_jobinfo", "con_tcinfo", "con_charinfo", "con_aniinfo",
                                "con_fininfo", "con_goals", "con_rank", "ind_status", "pnl_time", "ind_work",
                                "pnl_mainicons", "con_char", "con_anim", "con_charidl"});
}

TEST_F(ScreenPlacesTest, TheTutorialsBubbleCoversNoWindowNorPanelItsLessonsTalkAbout)
{
    // The goals, the finances, the worker's window and panel, the clock's meal alert, the idle workers and the
    // kitchen: each lesson points at one of them while the bubble is open.
    const std::vector<const char*> talkedAbout = {
        "con_goals",  "con_fininfo", "con_charinfo", "con_aniinfo",  "con_char", "con_anim", "pnl_time",
        "ind_status", "con_charidl", "btn_indcook",  "panelbottom1", "ind_work", "con_rank"};
    expectClear("tut_lt", talkedAbout);
    expectClear("tut_ln", talkedAbout);
}

TEST_F(ScreenPlacesTest, TheTutorialsBubbleLeavesTheToolsWindowsReadable)
{
    // A lesson's bubble stays open when the player takes up a tool: the plan and the flower tools open the
    // environment window beside their panel, the plan tool a content's window too. The bubble lay over the
    // environment window's upper lines, then over the top of the tools' panels, the plan tool's lock sign
    // and refusal and the flower tool's hint, which stand above their panels.
    const std::vector<const char*> toolsWindows = {"con_morbon",   "con_tcinfo",   "panelbottom2",
                                                   "panelbottom3", "panelbottom4", "panelbottom5",
                                                   "fslock",       "pm_hint",      "fm_hint"};
    expectClear("tut_lt", toolsWindows);
    expectClear("tut_ln", toolsWindows);
}

TEST_F(ScreenPlacesTest, TheCollapsedTutorialBubbleLeavesTheCookingWindowAndTheCatalogReadable)
{
    // Collapsed under a modal window the bubble shrinks to a quarter toward its anchor; the modal windows lie on
    // the windows layout, drawn over the same screen.
    const Box plate = box("tut_lt", 0.25f);
    UiTest::BundledLayer windows(mScene, &mLanguage, "ui/interface/interface_windows",
                                 {"interface_main.dds", "interface_windows.dds", "interface_portraits"});
    for (const char* window : {"cooking", "catalog"})
    {
        const VelGui::Element* root = windows.element(window);
        ASSERT_TRUE(root) << window;
        std::vector<const VelGui::OgPane*> open(root->getPane()->getChildren().begin(),
                                                root->getPane()->getChildren().end());
        while (!open.empty())
        {
            const VelGui::OgPane* pane = open.back();
            open.pop_back();
            EXPECT_FALSE(overlap(plate, paneBox(*pane)))
                << "the collapsed bubble (" << describe(plate) << ") covers " << pane->getName() << " ("
                << describe(paneBox(*pane)) << ") of " << window;
            open.insert(open.end(), pane->getChildren().begin(), pane->getChildren().end());
        }
    }
}
