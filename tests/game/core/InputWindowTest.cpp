#include "game/core/Input.h"

#include "platform/Desktop.h"

#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <OgreRenderWindow.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Game::Input;

namespace
{

/// Remembers the key and mouse events that reach it.
class Heard : public OIS::KeyListener, public OIS::MouseListener
{
public:
    bool keyPressed(const OIS::KeyEvent& e) override
    {
        pressed.push_back(e.key);
        texts.push_back(e.text);
        return true;
    }
    bool keyReleased(const OIS::KeyEvent& e) override
    {
        released.push_back(e.key);
        return true;
    }
    bool mouseMoved(const OIS::MouseEvent& e) override
    {
        ++moves;
        motionX += e.state.X.rel;
        motionY += e.state.Y.rel;
        return true;
    }
    bool mousePressed(const OIS::MouseEvent& e, OIS::MouseButtonID) override
    {
        pressedAt.push_back(std::make_pair(e.state.X.abs, e.state.Y.abs));
        pointerAtPress.push_back(input ? input->getAbsolutePosition() : Ogre::Vector2(-1.0f, -1.0f));
        return true;
    }
    bool mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID) override
    {
        ++releases;
        return true;
    }

    std::vector<OIS::KeyCode> pressed;
    std::vector<OIS::KeyCode> released;
    std::vector<unsigned int> texts;
    int moves = 0;
    int motionX = 0; ///< the relative motion heard, summed
    int motionY = 0;
    const Input* input = nullptr;               ///< whose pointer place each press notes
    std::vector<std::pair<int, int>> pressedAt; ///< the presses' window positions
    std::vector<Ogre::Vector2> pointerAtPress;  ///< the wrapper's pointer place as each press arrived
    int releases = 0;
};

unsigned long windowId()
{
    unsigned long id = 0;
    OrvalenTest::ogreWindow().getCustomAttribute("WINDOW", &id);
    return id;
}

/// Runs an xdotool command aimed at the test window.
void xdotool(const std::string& args)
{
    const std::string command = "xdotool " + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

/// Captures until the condition holds or two seconds have passed.
bool captureUntil(Input& input, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
    {
        input.capture();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

/// Captures for a while, for events that must not arrive.
void captureFor(Input& input, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        input.capture();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class InputWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        id = windowId();
        ASSERT_NE(id, 0u);
        input.initDevices(id, 2);
        input.setWindowSize(320, 240);
        input.addKeyListener(&heard);
        input.addMouseListener(&heard);
        // The devices' requests for the window's events reach the display
        // with their first capture; events sent before it would be lost.
        input.capture();
    }

    void pressKey(const char* key) { xdotool("key --window " + std::to_string(id) + " " + key); }

    void movePointer(int x, int y)
    {
        // Other test programs may have windows on the same display: bring ours to the top first.
        xdotool("windowraise " + std::to_string(id));
        xdotool("mousemove --sync --window " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y));
    }

    unsigned long id = 0;
    Input input;
    Heard heard;
};

TEST_F(InputWindowTest, DevicesOnTheWindowDeliverKeysWithTheirTextAndPointerPositions)
{
    EXPECT_FLOAT_EQ(input.getMouseSpeed(), 0.5f);
    ASSERT_NE(input.getKeyboard(), nullptr);

    pressKey("a");
    ASSERT_TRUE(captureUntil(input, [this] { return !heard.released.empty(); }));
    ASSERT_EQ(heard.pressed.size(), 1u);
    EXPECT_EQ(heard.pressed[0], OIS::KC_A);
    EXPECT_EQ(heard.texts[0], static_cast<unsigned int>('a'));
    EXPECT_EQ(heard.released[0], OIS::KC_A);

    // The positions are compared by difference: without a pointer grab the
    // X11 mouse keeps its own origin, a few pixels off the window's corner.
    // Two steps, so that the pointer surely moves inside the window.
    movePointer(5, 5);
    captureFor(input, 50);
    heard.moves = 0;
    movePointer(1, 1);
    ASSERT_TRUE(captureUntil(input, [this] { return heard.moves > 0; }));
    captureFor(input, 50);
    const Ogre::Vector2 start = input.getAbsolutePosition();
    heard.moves = 0;
    movePointer(301, 201);
    ASSERT_TRUE(captureUntil(input, [this] { return heard.moves > 0; }));
    const Ogre::Vector2 moved = input.getAbsolutePosition() - start;
    EXPECT_NEAR(moved.x, 300.0f / 319, 1e-5f);
    EXPECT_NEAR(moved.y, 200.0f / 239, 1e-5f);
    // One jump of the pointer is one motion, scaled by the speed factor 0.5.
    EXPECT_NEAR(input.getRelativeMotion().x, 0.5f * 300 / 320, 1e-5f);
    EXPECT_NEAR(input.getRelativeMotion().y, 0.5f * 200 / 240, 1e-5f);
}

TEST_F(InputWindowTest, DisabledDevicesDropTheirEvents)
{
    movePointer(150, 110);
    captureFor(input, 50);
    movePointer(160, 120);
    ASSERT_TRUE(captureUntil(input, [this] { return heard.moves > 0; }));
    const Ogre::Vector2 position = input.getAbsolutePosition();
    const Ogre::Vector2 motion = input.getRelativeMotion();

    input.setEnabled(false);
    heard = Heard();
    pressKey("b");
    movePointer(10, 10);
    captureFor(input, 300);
    EXPECT_TRUE(heard.pressed.empty());
    EXPECT_EQ(heard.moves, 0);
    EXPECT_EQ(input.getAbsolutePosition(), position);
    EXPECT_EQ(input.getRelativeMotion(), motion);

    input.setEnabled(true);
    pressKey("c");
    ASSERT_TRUE(captureUntil(input, [this] { return !heard.pressed.empty(); }));
    EXPECT_EQ(heard.pressed[0], OIS::KC_C);
}

TEST_F(InputWindowTest, APointerHeldInPlaceGoesBackThereWithoutMotion)
{
    movePointer(100, 100);
    captureFor(input, 50);
    heard = Heard();
    movePointer(150, 120);
    ASSERT_TRUE(captureUntil(input, [this] { return heard.moves > 0; }));
    captureFor(input, 50);
    EXPECT_EQ(std::make_pair(heard.motionX, heard.motionY), std::make_pair(50, 20)) << "the player's motion";

    heard = Heard();
    input.holdPointer(100, 100);
    captureFor(input, 200);
    int x = -1;
    int y = -1;
    ASSERT_TRUE(Desktop::getCursorPosInWindow(id, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(100, 100)) << "the pointer back in its place";
    EXPECT_EQ(std::make_pair(heard.motionX, heard.motionY), std::make_pair(0, 0)) << "its jump back is no motion";

    // Disabled devices (a replay plays) leave the pointer where it is.
    movePointer(150, 120);
    input.setEnabled(false);
    input.holdPointer(100, 100);
    ASSERT_TRUE(Desktop::getCursorPosInWindow(id, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(150, 120));
}

TEST_F(InputWindowTest, APointerThatMovesAndClicksBetweenFramesIsPressedWhereItWent)
{
    movePointer(20, 20);
    captureFor(input, 50);
    heard = Heard();
    heard.input = &input;
    // The move and the click reach the devices in one capture.
    movePointer(250, 180);
    xdotool("click --window " + std::to_string(id) + " 1");
    ASSERT_TRUE(captureUntil(input, [this] { return heard.releases > 0; }));
    ASSERT_EQ(heard.pressedAt.size(), 1u);
    EXPECT_EQ(heard.pressedAt[0], std::make_pair(250, 180));
    EXPECT_GE(heard.moves, 1) << "the new place goes out before the press";
    EXPECT_NEAR(heard.pointerAtPress[0].x, 250.0f / 319, 1e-5f);
    EXPECT_NEAR(heard.pointerAtPress[0].y, 180.0f / 239, 1e-5f);
}

TEST_F(InputWindowTest, DevicesAreMadeOnce)
{
    EXPECT_ASSERTION(input.initDevices(id, 4), "mOISManager == NULL");
}

TEST(InputDevices, OpeningThemLeavesThePointerWhereThePlayerHadIt)
{
    const unsigned long id = windowId();
    ASSERT_NE(id, 0u);
    xdotool("windowraise " + std::to_string(id));
    xdotool("mousemove --sync --window " + std::to_string(id) + " 200 150");
    Input input;
    input.initDevices(id, 2);
    input.setWindowSize(320, 240);
    captureFor(input, 100);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(Desktop::getCursorPosInWindow(id, x, y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
}

} // namespace
