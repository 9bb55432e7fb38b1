/*
 * Drives the debug tool through key events on a real interface and checks the resulting camera,
 * cursor, panel and overlay state. F12 switches from the manager tool to the debug tool, whose
 * view mode turns tapped and held keys into a move and a turn; updating the view with a chosen
 * time step then moves the camera by speed times time. Tapped directions persist until Space
 * clears them, so state carries over from one key to the next within a test. Leaving the tool has
 * to restore what entering it changed.
 */
#include "game/tool/DebugTool.h"

#include "game/core/Input.h"
#include "game/play/ToolModeType.h"
#include "game/tool/DebugViewMode.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/GuiPlatformOgre.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/game/tool/ToolFixture.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/support/ResourceFolder.h"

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

/// A cursor that remembers whether it is shown.
class ShownCursor : public ViewTest::CursorDouble
{
public:
    void setVisible(bool visible) override { shown = visible; }
    bool isVisible() const override { return shown; }
    bool shown = true;
};

/// What the status panel shows here; kept by the test.
class StatusActivity : public VelGui::UIActivity
{
public:
    // The fixture holds the activity as a plain member and passes its address to the window, so it
    // must not be deleted from there.
    bool isWidgetOwned() const override { return false; }
};

/// The manager and the debug tool on a real interface and input service over a headless scene, the manager active.
class DebugToolTest : public ToolTest::ToolInterfaceTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: the scene, camera, view and interface used below are its
        // members.
        ToolInterfaceTest::SetUp();
        OrvalenTest::useGeneratedModels(); // the sky
        host.reset(new OrvalenTest::PresentTestHost(scene));
        // Near clip distance and field of view get known values before the debug tool is first
        // entered; the last test expects exactly these back on leaving.
        camera->setNearClipDistance(1.5f);
        camera->setFOVy(Ogre::Degree(45));
        status = addWindow("status", false);
        ui->registerTool(std::unique_ptr<ToolMode>(new ManagerTool(view, 100)));
        tool = new DebugTool(view);
        // The interface takes ownership of the tool. The raw pointer is kept for reading its view
        // mode and is valid until the interface is reset.
        ui->registerTool(std::unique_ptr<ToolMode>(tool));
        ui->setToolMode(TM_MANAGER, 1, nullptr, nullptr);
        ui->setActive(true);
    }

    void TearDown() override
    {
        // The interface goes first and takes the registered tools with it, then the host made on
        // the scene, and the base fixture last.
        ui.reset();
        host.reset();
        ToolInterfaceTest::TearDown();
    }

    // Keeps a second pointer to the cursor it hands out, so that a test can read whether the tool
    // has hidden it.
    ViewTest::CursorDouble* makeCursor() override { return shownCursor = new ShownCursor; }
    void key(OIS::KeyCode code, bool down = true) { ToolInterfaceTest::key(code, down); }
    // Press and release, so that no key stays held; a direction that remains afterwards was
    // latched by the tap.
    void tap(OIS::KeyCode code)
    {
        key(code, true);
        key(code, false);
    }
    DebugViewMode& mode() { return *tool->getViewMode(); }

    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    ShownCursor* shownCursor = nullptr;
    UiTest::TestWindow* status = nullptr;
    DebugTool* tool = nullptr;
    StatusActivity statusActivity;
};

TEST_F(DebugToolTest, TheKeysSteerTheMovesWithoutControlAndTheTurnsWithIt)
{
    tap(OIS::KC_F12);
    ASSERT_EQ(ui->getActiveToolType(), TM_DEBUG);
    // The rows run in order on one tool and build on each other. Page Down leaves the flight at
    // MOVE_DOWN, and the Control rows after it expect that same move while only the turn changes.
    const struct
    {
        const char* name;
        bool control;
        OIS::KeyCode key;
        int move;
        int turn;
    } cases[] = {
        {"Up flies forward", false, OIS::KC_UP, DebugViewMode::MOVE_FORWARD, DebugViewMode::TURN_NONE},
        {"Space stops the flight", false, OIS::KC_SPACE, DebugViewMode::MOVE_NONE, DebugViewMode::TURN_NONE},
        {"Down", false, OIS::KC_DOWN, DebugViewMode::MOVE_BACKWARD, DebugViewMode::TURN_NONE},
        {"Right", false, OIS::KC_RIGHT, DebugViewMode::MOVE_RIGHT, DebugViewMode::TURN_NONE},
        {"Left", false, OIS::KC_LEFT, DebugViewMode::MOVE_LEFT, DebugViewMode::TURN_NONE},
        {"Page Up", false, OIS::KC_PGUP, DebugViewMode::MOVE_UP, DebugViewMode::TURN_NONE},
        {"Page Down", false, OIS::KC_PGDOWN, DebugViewMode::MOVE_DOWN, DebugViewMode::TURN_NONE},
        {"Control Up pitches and the flight goes on", true, OIS::KC_UP, DebugViewMode::MOVE_DOWN,
         DebugViewMode::PITCH_UP},
        {"Control Down", true, OIS::KC_DOWN, DebugViewMode::MOVE_DOWN, DebugViewMode::PITCH_DOWN},
        {"Control Right", true, OIS::KC_RIGHT, DebugViewMode::MOVE_DOWN, DebugViewMode::YAW_LEFT},
        {"Control Left", true, OIS::KC_LEFT, DebugViewMode::MOVE_DOWN, DebugViewMode::YAW_RIGHT},
        {"Control Space stops the turn only", true, OIS::KC_SPACE, DebugViewMode::MOVE_DOWN, DebugViewMode::TURN_NONE},
        {"Space without Control stops the flight", false, OIS::KC_SPACE, DebugViewMode::MOVE_NONE,
         DebugViewMode::TURN_NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.control)
            key(OIS::KC_LCONTROL, true);
        tap(c.key);
        if (c.control)
            key(OIS::KC_LCONTROL, false);
        // Read after the tapped key and Control are both up, so releasing them must not disturb
        // either direction.
        EXPECT_EQ(mode().getMoveDirection(), c.move);
        EXPECT_EQ(mode().getTurnDirection(), c.turn);
    }

    // The brackets: the move speed by 0.1 without Control, the turn speed by 0.025 with it.
    for (int i = 0; i < 5; ++i)
        tap(OIS::KC_RBRACKET);
    // Five steps of 0.1 end at 1.5, so the move speed starts at 1.
    EXPECT_NEAR(mode().getMoveSpeed(), 1.5f, 1e-5f);
    tap(OIS::KC_LBRACKET);
    EXPECT_NEAR(mode().getMoveSpeed(), 1.4f, 1e-5f);
    key(OIS::KC_LCONTROL, true);
    tap(OIS::KC_RBRACKET);
    tap(OIS::KC_RBRACKET);
    tap(OIS::KC_LBRACKET);
    key(OIS::KC_LCONTROL, false);
    // Two steps up and one down leave one step of 0.025 above the starting 0.25. The move speed
    // checked next must still be 1.4, as Control sends the brackets to the turn speed.
    EXPECT_NEAR(mode().getTurnSpeed(), 0.275f, 1e-5f);
    EXPECT_NEAR(mode().getMoveSpeed(), 1.4f, 1e-5f);

    // Escape goes back to the manager tool; F12 there comes back.
    tap(OIS::KC_ESCAPE);
    EXPECT_EQ(ui->getActiveToolType(), TM_MANAGER);
}

TEST_F(DebugToolTest, TheCameraFliesAlongTheGroundTurnsAndFollowsTheHeldKeys)
{
    tap(OIS::KC_F12);
    ASSERT_EQ(ui->getActiveToolType(), TM_DEBUG);
    Ogre::Vector3 ahead = view->getViewDirection();
    // With the height removed and the length set back to 1, a distance along this vector is simply
    // speed times time.
    ahead.y = 0;
    ahead.normalise();

    // Forward at 1 unit a second along the ground, whatever the camera's pitch.
    tap(OIS::KC_UP);
    Ogre::Vector3 before = view->getCameraPosition();
    view->update(2.0f);
    // 1 unit a second for 2 seconds gives 2 units, although the Up key was released before the
    // update.
    ViewTest::expectNear(view->getCameraPosition(), before + ahead * 2.0f);
    // Also clears the latched flight before the held keys are tried below, so that their distance
    // isn't mixed with it.
    tap(OIS::KC_SPACE);
    before = view->getCameraPosition();
    view->update(1.0f);
    ViewTest::expectNear(view->getCameraPosition(), before);

    // W with S held flies backward: S is read last. 4 units a second along the camera's own axis.
    const Ogre::Vector3 back = view->getCameraOrientation() * Ogre::Vector3::UNIT_Z;
    key(OIS::KC_W, true);
    key(OIS::KC_S, true);
    before = view->getCameraPosition();
    view->update(0.5f);
    // 4 units a second for half a second gives 2 units. An OGRE camera looks along its negative z
    // axis, so its positive z axis points backward.
    ViewTest::expectNear(view->getCameraPosition(), before + back * 2.0f);
    // W was never released, so it must take over at once, without a new press, and fly the same 2
    // units the other way.
    key(OIS::KC_S, false);
    before = view->getCameraPosition();
    view->update(0.5f);
    ViewTest::expectNear(view->getCameraPosition(), before - back * 2.0f);
    key(OIS::KC_W, false);

    // Control Right yaws the camera about the world's up axis.
    key(OIS::KC_LCONTROL, true);
    tap(OIS::KC_RIGHT);
    key(OIS::KC_LCONTROL, false);
    const Ogre::Quaternion turned = view->getCameraOrientation();
    view->update(2.0f);
    // The starting turn speed of 0.25 radians a second for 2 seconds gives 0.5. The new rotation
    // stands on the left of the old orientation, which makes it a turn about the world's axis and
    // not the camera's own.
    ViewTest::expectSameTurn(view->getCameraOrientation(),
                             Ogre::Quaternion(Ogre::Radian(0.5f), Ogre::Vector3::UNIT_Y) * turned);
}

TEST_F(DebugToolTest, LeavingGivesBackTheCameraTheHudTheOverlaysAndTheDebugViewAndTheSkyIsMadeOnce)
{
    // The panel has to be open beforehand, or hiding it and bringing it back would show nothing.
    status->open(&statusActivity, false);
    ASSERT_TRUE(status->getRootElement()->isVisible());
    // A mark of the panel that is hidden stays hidden when the panel comes back.
    VelGui::Element* mark = status->getRootElement()->findChild("status_text", true, false);
    ASSERT_TRUE(mark != nullptr);
    mark->setVisible(false);
    const Ogre::Vector3 cameraAt = view->getCameraPosition();
    const Ogre::Quaternion cameraTurn = view->getCameraOrientation();
    // The second round starts from what the first one restored, so a value left changed shows up
    // here. It also enters the tool with the sky already in the scene, where creating an entity of
    // the same name again would throw in OGRE.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first activation" : "second activation");
        tap(OIS::KC_F12);
        ASSERT_EQ(ui->getActiveToolType(), TM_DEBUG);
        EXPECT_FLOAT_EQ(camera->getNearClipDistance(), DebugTool::kNearClip);
        EXPECT_TRUE(host->areOverlaysHidden());
        EXPECT_TRUE(host->isDebugView()) << "sales and rank points would raise their floating figures";
        EXPECT_FALSE(shownCursor->shown);
        EXPECT_FALSE(status->getRootElement()->isVisible());
        // An empty mask leaves nothing in the scene to be picked while the debug tool is active.
        EXPECT_EQ(ui->getPickMask(), 0);
        EXPECT_TRUE(scene->hasEntity(DebugTool::kSkyName));
        tap(OIS::KC_COMMA);
        tap(OIS::KC_COMMA);
        tap(OIS::KC_PERIOD);
        // Two commas narrow the view and one period widens it again, a net change of one step of
        // 0.05 radians.
        EXPECT_NEAR(camera->getFOVy().valueRadians(), Ogre::Degree(45).valueRadians() - 0.05f, 1e-5f);
        // Away from the strategy camera's place: forward, and turned.
        tap(OIS::KC_UP);
        key(OIS::KC_LCONTROL, true);
        tap(OIS::KC_DOWN);
        key(OIS::KC_LCONTROL, false);
        view->update(1.0f);
        // Space alone ends the flight, and Space with Control ends the turn; one tap can't do
        // both.
        tap(OIS::KC_SPACE);
        key(OIS::KC_LCONTROL, true);
        tap(OIS::KC_SPACE);
        key(OIS::KC_LCONTROL, false);

        tap(OIS::KC_F12);
        ASSERT_EQ(ui->getActiveToolType(), TM_MANAGER);
        EXPECT_FLOAT_EQ(camera->getNearClipDistance(), 1.5f);
        // The field of view was left one step narrower above, so this checks a real restoration
        // and not an unchanged value.
        EXPECT_NEAR(camera->getFOVy().valueRadians(), Ogre::Degree(45).valueRadians(), 1e-6f);
        EXPECT_FALSE(host->areOverlaysHidden());
        EXPECT_FALSE(host->isDebugView());
        EXPECT_TRUE(shownCursor->shown);
        EXPECT_TRUE(status->getRootElement()->isVisible());
        // Showing the panel again must not show its children one by one, or this mark would
        // reappear.
        EXPECT_FALSE(mark->isVisible());
        // The strategy camera takes over where it left the camera, at once.
        view->update(0.0f);
        // The update passed no time, so the camera has to be put back directly; a gradual return
        // would still be on its way here.
        ViewTest::expectNear(view->getCameraPosition(), cameraAt, 1e-3f);
        ViewTest::expectSameTurn(view->getCameraOrientation(), cameraTurn);
    }
}

} // namespace
