/*
 * Drives the manager tool through a real interface with simulated keys, buttons and pointer moves,
 * and reads the results from its strategy camera, the cursor and the interface's pick mask. The
 * fixture registers the tool and makes it the active mode, after which input reaches it as events
 * and time passes through the interface's update. Modal windows suspend the tool, which the tests
 * follow through drags, nesting and the frozen clock. The remaining tests check the texts the tool
 * needs and its camera reset.
 */
#include "game/tool/ManagerTool.h"

#include "game/core/Input.h"
#include "game/core/Language.h"
#include "game/design/GameEnums.h"
#include "game/entity/ActiveEntity.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/RlytBuilder.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/game/tool/ToolFixture.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/gui/GuiFixture.h"

#include <OgreCamera.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Game;

namespace
{

// Tells the windows that no widget owns it, since the fixture holds it as a plain member and opens
// several windows with the same one.
class KeptActivity : public VelGui::UIActivity
{
public:
    bool isWidgetOwned() const override { return false; }
};

/// The manager tool on a real interface, widget manager and input service over a headless scene, active.
class ManagerToolTest : public ToolTest::ToolInterfaceTest
{
protected:
    void SetUp() override
    {
        ToolInterfaceTest::SetUp();
        camera->setAspectRatio(1.25f);
        // Ownership passes to the interface on the next line, and the fixture's raw pointer is
        // good only as long as the interface lives.
        tool = new ManagerTool(view, 100);
        ui->registerTool(std::unique_ptr<ToolMode>(tool));
        ui->setToolMode(TM_MANAGER, 1, nullptr, nullptr);
        ui->setActive(true);
    }

    /// The pointer at the window's place (x, y pixels of 1280 x 1024), moved by (dx, dy), the wheel by dz.
    void move(int x, int y, int dx = 0, int dy = 0, int dz = 0)
    {
        OIS::MouseState state;
        state.width = 1280;
        state.height = 1024;
        state.X.abs = x;
        state.Y.abs = y;
        state.X.rel = dx;
        state.Y.rel = dy;
        state.Z.rel = dz;
        input.mouseMoved(OIS::MouseEvent(nullptr, state));
    }
    ManagerViewMode& camera3() { return *tool->getStrategyCamera(); }

    ManagerTool* tool = nullptr;
    KeptActivity activity;
};

TEST_F(ManagerToolTest, ActivatedItOwnsTheStrategyCameraAndPicksEverythingButArrowsAndPlaces)
{
    EXPECT_EQ(view->getActiveMode(), tool->getStrategyCamera());
    EXPECT_EQ(ui->getPickMask(), ManagerTool::kPickMask);
    // No overlap here and a full 0x7fff on the next line together pin the mask exactly: it is the
    // fifteen low bits without the three named here.
    EXPECT_EQ(ManagerTool::kPickMask & (AB_ARROW | AB_PROP_PLACE | 1024), 0);
    EXPECT_EQ(ManagerTool::kPickMask | AB_ARROW | AB_PROP_PLACE | 1024, 0x7fff);
    // Leaving for the null tool must clear the mask, or picking would go on with no tool to use
    // it.
    ui->setToolMode(TM_NULL, 0, nullptr, nullptr);
    EXPECT_EQ(ui->getPickMask(), 0);
}

TEST_F(ManagerToolTest, TheArrowKeysHeldScrollTheCameraAndTheWheelZooms)
{
    struct Step
    {
        OIS::KeyCode key;
        bool pressed;
        Ogre::Vector2 direction; ///< the scroll direction after the next frame, while scrolling
        bool scrolling;
    };
    // Keys add up while held: left gives -1, up adds 1 on the other axis, and right cancels left
    // to 0. Once up is released, left and right are still down but sum to nothing, so the
    // scrolling stops. The direction of that last row is not compared.
    const Step steps[] = {
        {OIS::KC_LEFT, true, Ogre::Vector2(-1.0f, 0.0f), true},
        {OIS::KC_UP, true, Ogre::Vector2(-1.0f, 1.0f), true},
        {OIS::KC_RIGHT, true, Ogre::Vector2(0.0f, 1.0f), true},
        {OIS::KC_UP, false, Ogre::Vector2(0.0f, 0.0f), false},
    };
    // The middle of the window, away from the edges, so that the keys alone can scroll.
    move(640, 512);
    for (const Step& s : steps)
    {
        key(s.key, s.pressed);
        ui->update(0.02f);
        if (s.scrolling)
        {
            EXPECT_EQ(camera3().getScrollDirection(), s.direction) << s.key;
        }
        EXPECT_EQ(camera3().isScrolling(), s.scrolling) << s.key;
    }

    const float zoom = camera3().getZoomTarget();
    move(640, 512, 0, 0, 240);
    // The zoom target moves at once, without a frame in between, by the wheel's travel over the
    // divisor.
    EXPECT_NEAR(camera3().getZoomTarget(), zoom + 240.0f / ManagerTool::kWheelZoomDivisor, 1e-5f);
}

TEST_F(ManagerToolTest, TheCursorStandsWhereTheWindowReportsThePointerAndScrollsAtItsEdge)
{
    // Entering the window away from its middle: the cursor is there at once, not at a corner.
    move(960, 256);
    // The cursor's place is a fraction of the window: 960 / 1280 = 0.75 and 256 / 1024 = 0.25.
    ViewTest::expectNear(cursor->getPosition(), Ogre::Vector2(0.75f, 0.25f), 1e-3f);
    ui->update(0.05f);
    EXPECT_FALSE(camera3().isScrolling());

    move(0, 0, -960, -256);
    ViewTest::expectNear(cursor->getPosition(), Ogre::Vector2(0.0f, 0.0f));
    const Ogre::Vector3 before = view->getNodePosition();
    // Half a second in ten frames, enough for the view's node to leave its place and not just for
    // the scroll flag to be set.
    for (int frame = 0; frame < 10; ++frame)
        ui->update(0.05f);
    EXPECT_TRUE(camera3().isScrolling());
    EXPECT_NE(view->getNodePosition(), before);
}

TEST_F(ManagerToolTest, KeysAreUsedOnlyForEscapeWithAWorkerSelected)
{
    // No worker is selected in this fixture, so even Escape is left unused. The left arrow is
    // reported unused too, although holding it scrolls the camera.
    for (OIS::KeyCode code : {OIS::KC_ESCAPE, OIS::KC_TAB, OIS::KC_U, OIS::KC_I, OIS::KC_LEFT, OIS::KC_A})
        EXPECT_FALSE(tool->onKeyPressed(code)) << code;
}

TEST_F(ManagerToolTest, TheRightButtonDragsTheCameraAndStopsPicking)
{
    move(640, 512);
    button(OIS::MB_Right, true);
    EXPECT_TRUE(camera3().isDragPanning());
    EXPECT_EQ(cursor->getStateName(), "dragging");
    // While dragging, nothing is picked under the pointer. The release has to bring back both the
    // idle cursor and the full mask.
    EXPECT_EQ(ui->getPickMask(), 0);
    const Ogre::Vector2 target = camera3().getMoveTarget();
    move(740, 512, 100, 0);
    EXPECT_NE(camera3().getMoveTarget(), target);
    button(OIS::MB_Right, false);
    EXPECT_FALSE(camera3().isDragPanning());
    EXPECT_EQ(cursor->getStateName(), "idle");
    EXPECT_EQ(ui->getPickMask(), ManagerTool::kPickMask);
}

TEST_F(ManagerToolTest, AModalWindowDuringADragEndsItAndPickingComesBack)
{
    move(640, 512);
    button(OIS::MB_Right, true);
    ASSERT_TRUE(camera3().isDragPanning());
    UiTest::TestWindow* window = addWindow("EoY");
    // The window opens with the button still down, so the tool cannot wait for the release to end
    // the drag. It must unlock the cursor and restore the mask by itself.
    window->open(&activity, true);
    EXPECT_FALSE(camera3().isDragPanning());
    EXPECT_EQ(ui->getPickMask(), ManagerTool::kPickMask);
    EXPECT_FALSE(cursor->isLocked());
    // The release goes to the window; once it closes the tool hovers and drags again.
    button(OIS::MB_Right, false);
    window->close();
    EXPECT_FALSE(tool->isSuspended());
    EXPECT_EQ(ui->getPickMask(), ManagerTool::kPickMask);
    // A fresh press has to start a new drag, which shows that the interrupted one left no state
    // behind.
    button(OIS::MB_Right, true);
    EXPECT_TRUE(camera3().isDragPanning());
}

TEST_F(ManagerToolTest, NestedModalWindowsFreezeTheClockUntilTheLastCloses)
{
    ScenarioState& state = *ui->getScenarioState();
    UiTest::TestWindow* first = addWindow("EoY");
    UiTest::TestWindow* second = addWindow("dialog");
    first->open(&activity, true);
    EXPECT_TRUE(state.isTimeFrozen());
    EXPECT_TRUE(tool->isSuspended());
    second->open(&activity, true);
    // The tool counts the open modal windows: 1, 2, then 1 again here. Only at 0 do the clock and
    // the tool go on, so closing the inner window must change neither.
    second->close();
    EXPECT_TRUE(state.isTimeFrozen()) << "the first window is still up";
    EXPECT_TRUE(tool->isSuspended());
    first->close();
    EXPECT_FALSE(state.isTimeFrozen());
    EXPECT_FALSE(tool->isSuspended());
    EXPECT_EQ(tool->getModalCount(), 0);
}

TEST_F(ManagerToolTest, SuspendedItIgnoresTheMouseAndTheFrame)
{
    UiTest::TestWindow* window = addWindow("EoY");
    window->open(&activity, true);
    // Called on the tool directly, past the interface, so it is the tool's own suspension that has
    // to ignore the press.
    tool->onMousePressed(OIS::MB_Right);
    EXPECT_FALSE(camera3().isDragPanning());
    key(OIS::KC_LEFT, true);
    ui->update(0.05f);
    EXPECT_FALSE(camera3().isScrolling());
}

TEST_F(ManagerToolTest, EveryTextItShowsIsInTheLanguageFile)
{
    std::vector<std::string> keys = {"hint/maxworkers", "hint/house",   "hint/kitchen", "win/catalog/buy",
                                     "plan/TC_COOP",    "plan/TC_WILD", "plan/TC_PARK"};
    keys.push_back("dialog/baby");
    // Walks the enum's values from W_COOK to W_EAT inclusive, so a work type added between them
    // needs its hint text as well.
    for (int type = Game::W_COOK; type <= Game::W_EAT; ++type)
        keys.push_back("hint/cmd/" + GameEnums::workTypeName(type));
    for (const std::string& key : keys)
    {
        const std::string& text = translate(mLanguage, key);
        // An empty text and the key handed back unchanged both count as missing.
        EXPECT_FALSE(text.empty() || text == key) << key;
    }
}

TEST_F(ManagerToolTest, ResetCameraPutsTheCameraAtTheScenarioStartView)
{
    const Ogre::Vector2 origin = ui->getScenarioState()->getScenario().getFarmOrigin();
    // Moved well off the origin first, since a reset that did nothing would otherwise pass.
    camera3().moveTo(origin + Ogre::Vector2(30.0f, -20.0f), true);
    tool->resetCamera();
    ViewTest::expectNear(camera3().getGroundTarget(), origin, 1e-3f);
}

} // namespace
