/*
 * Tests the game interface on a headless scene: the pickable lists per layer, the exit request and
 * tool type, and how key, wheel and mouse events reach the strategy camera. The fixture gives each
 * test a fresh scene and interface. Events are made by hand and passed straight to the interface's
 * handlers, and the outcome is read back from the interface, its camera, its view or the cursor.
 * The tests that feed input switch the interface active first and inactive at the end.
 */
#include "game/app/GameInterface.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "tests/game/entity/ActiveEntityFixture.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <OgreCamera.h>
#include <OgreSceneManager.h>

#include <memory>
#include <vector>

namespace
{

/// The interface on a headless scene, without a GUI platform or input service, its camera at the start pose.
class GameInterfaceTest : public ::testing::Test
{
protected:
    GameInterfaceTest()
    {
        // The order matters: the scene needs Ogre running, the interface is built on the scene,
        // and the camera is set before resetCamera() puts it in its start pose.
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        ui = std::make_unique<Game::GameInterface>(nullptr, scene, nullptr, 100);
        ui->getView().setCamera(scene->createCamera("Camera"));
        ui->getView().resetCamera();
    }
    ~GameInterfaceTest() override
    {
        // The interface works on the scene and a camera made by it, so it goes before the scenes
        // are cleared.
        ui.reset();
        OrvalenTest::clearScenes();
    }

    // The sending device is null and the text code 0, so only the key code tells these events
    // apart.
    static OIS::KeyEvent key(OIS::KeyCode code) { return OIS::KeyEvent(nullptr, code, 0); }

    // The fixture never deletes this pointer itself; the destructor leaves the scene to
    // clearScenes().
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<Game::GameInterface> ui;
};

TEST_F(GameInterfaceTest, KeepsEachPickableOncePerLayerUntilItGoes)
{
    EntityTest::TestEntity cow;
    EntityTest::TestEntity icon;
    ui->addPickable(&cow, 2);
    ui->addPickable(&icon, 2);
    // A repeat within a layer adds no second entry and keeps the first position, so layer 2 stays
    // cow, icon. Layer 5 keeps its own list.
    ui->addPickable(&cow, 2);
    ui->addPickable(&cow, 5);
    EXPECT_EQ(ui->getPickables(2), std::vector<Game::ActiveEntity*>({&cow, &icon}));
    EXPECT_EQ(ui->getPickables(5), std::vector<Game::ActiveEntity*>({&cow}));

    // A deletion takes it out of every layer.
    ui->forgetPickable(&cow);
    EXPECT_EQ(ui->getPickables(2), std::vector<Game::ActiveEntity*>({&icon}));
    EXPECT_TRUE(ui->getPickables(5).empty());
    // Nothing was ever added to layer 9; asking for it gives an empty list.
    EXPECT_TRUE(ui->getPickables(9).empty());
}

TEST_F(GameInterfaceTest, CarriesTheExitRequestAndTheToolType)
{
    EXPECT_EQ(ui->getExitRequest(), Game::GameInterface::ER_NONE);
    ui->requestExit(Game::GameInterface::ER_RESTART);
    EXPECT_EQ(ui->getExitRequest(), Game::GameInterface::ER_RESTART);

    EXPECT_EQ(ui->getActiveToolType(), Game::TM_NULL);
    // The type changes although no tool object results: getManagerTool() is still null below, so
    // the type alone does not prove that the tool exists.
    ui->setToolMode(Game::TM_MANAGER, 0, nullptr, nullptr);
    EXPECT_EQ(ui->getActiveToolType(), Game::TM_MANAGER);
    // What is not made yet answers with nothing.
    EXPECT_EQ(ui->getManagerTool(), nullptr);
    EXPECT_EQ(ui->getWidgetManager(), nullptr);
    // Without a widget manager to hold the window, the answer is false rather than a failure.
    EXPECT_FALSE(ui->isWindowVisible("EoY"));
}

TEST_F(GameInterfaceTest, ActiveItScrollsByTheArrowKeysAndZoomsByTheWheel)
{
    Game::ManagerViewMode& camera = ui->getStrategyCamera();
    ui->setActive(true);
    EXPECT_EQ(ui->getView().getActiveMode(), &camera);

    struct Step
    {
        OIS::KeyCode key;
        bool pressed;
        Ogre::Vector2 direction; ///< the scroll direction afterwards, while scrolling
        bool scrolling;
    };
    // The steps build on one another. Left gives (-1, 0), up adds (0, 1), and right cancels the
    // still held left, leaving (0, 1). Releasing up then leaves no direction, so scrolling stops
    // although left and right are both still down.
    const Step steps[] = {
        {OIS::KC_LEFT, true, Ogre::Vector2(-1.0f, 0.0f), true},
        {OIS::KC_UP, true, Ogre::Vector2(-1.0f, 1.0f), true},
        {OIS::KC_RIGHT, true, Ogre::Vector2(0.0f, 1.0f), true},
        {OIS::KC_UP, false, Ogre::Vector2(0.0f, 0.0f), false},
    };
    for (const Step& s : steps)
    {
        if (s.pressed)
            ui->keyPressed(key(s.key));
        else
            ui->keyReleased(key(s.key));
        if (s.scrolling)
        {
            EXPECT_EQ(camera.getScrollDirection(), s.direction) << s.key;
        }
        EXPECT_EQ(camera.isScrolling(), s.scrolling) << s.key;
    }

    OIS::MouseState state;
    state.width = 1280;
    state.height = 1024;
    state.Z.rel = 240; // two notches nearer
    // Read before the event, so the check below measures the change and does not depend on the
    // start zoom: 240 at 120 a notch must add two steps.
    const float zoom = camera.getZoomTarget();
    ui->mouseMoved(OIS::MouseEvent(nullptr, state));
    EXPECT_NEAR(camera.getZoomTarget(), zoom + 2.0f * Game::GameInterface::kZoomPerWheelNotch, 1e-5f);

    ui->setActive(false);
    EXPECT_FALSE(ui->isActive());
}

TEST_F(GameInterfaceTest, TheCursorFollowsTheMouseMotionAndScrollsAtTheWindowEdge)
{
    // The interface takes ownership on the next line; this raw pointer only reads the position
    // while the interface keeps the cursor.
    auto* cursor = new ViewTest::CursorDouble;
    ui->setCursor(std::unique_ptr<VelGui::Cursor>(cursor));
    ui->setActive(true);

    struct Move
    {
        int absX, absY, relX, relY;
        Ogre::Vector2 position; ///< the cursor's afterwards, in window fractions
    };
    // Relative motion is divided by the window size and added to the last position: 128 / 1280
    // moves x from 0.5 to 0.6, and -512 / 1024 moves y from 0.5 to 0. The last step, -2560 / 1280
    // = -2, would leave the window, so x stops at 0.
    const Move moves[] = {
        // The input library's first report stands at its corner without any motion.
        {0, 0, 0, 0, Ogre::Vector2(0.5f, 0.5f)},
        {0, 0, 128, -512, Ogre::Vector2(0.6f, 0.0f)},
        {0, 0, -2560, 0, Ogre::Vector2(0.0f, 0.0f)},
    };
    for (const Move& m : moves)
    {
        OIS::MouseState state;
        state.width = 1280;
        state.height = 1024;
        state.X.abs = m.absX;
        state.Y.abs = m.absY;
        state.X.rel = m.relX;
        state.Y.rel = m.relY;
        ui->mouseMoved(OIS::MouseEvent(nullptr, state));
        EXPECT_NEAR(cursor->getPosition().x, m.position.x, 1e-5f) << m.relX << " " << m.relY;
        EXPECT_NEAR(cursor->getPosition().y, m.position.y, 1e-5f) << m.relX << " " << m.relY;
    }

    // At the top left corner the camera scrolls that way.
    const Ogre::Vector3 before = ui->getView().getNodePosition();
    // No further mouse event is sent: the cursor resting at (0, 0) must move the view's node
    // through update() alone.
    for (int frame = 0; frame < 10; ++frame)
        ui->update(0.05f);
    EXPECT_TRUE(ui->getStrategyCamera().isScrolling());
    EXPECT_NE(ui->getView().getNodePosition(), before);
    ui->setActive(false);
}

} // namespace
