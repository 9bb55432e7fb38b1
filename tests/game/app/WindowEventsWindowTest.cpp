// The render window's events as the pump reads them from the display, on a
// real engine window; the test plays the window manager through a display
// connection of its own.

#include "game/app/WindowEvents.h"
#include "tests/support/XDisplayTools.h"

#include <Ogre.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

const unsigned kWidth = 320;
const unsigned kHeight = 240;
/// How long an event may take to come back from the display.
const std::chrono::milliseconds kEventWait(3000);
/// How long the pump is given to show that an event told nothing.
const std::chrono::milliseconds kQuietWait(300);

/// Writes down what the window told, in order.
class Journal : public Game::WindowEventListener
{
public:
    void windowMoved(Ogre::RenderWindow*) override { entries.push_back("moved"); }
    void windowResized(Ogre::RenderWindow*) override { entries.push_back("resized"); }
    void windowClosing(Ogre::RenderWindow*) override { entries.push_back("closing"); }
    void windowClosed(Ogre::RenderWindow*) override { entries.push_back("closed"); }
    void windowFocusChange(Ogre::RenderWindow*) override { entries.push_back("focus"); }

    bool has(const std::string& entry) const
    {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }

    std::vector<std::string> entries;
};

/** One engine window for the suite, framed by a window of the test's own as
    a window manager frames it, so that moving the frame moves the window. */
class WindowEvents : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The GL driver stays loaded after the engine goes, so that what it
        // keeps is not taken for leaks of ours.
        ASSERT_NE(dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE), nullptr);
        sDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(sDisplay, nullptr) << "no display";
        sLogs = new Ogre::LogManager();
        sLogs->createLog("test.log", true, false, true);
        sRoot = new Ogre::Root("", "", "");
        sRoot->loadPlugin(std::string(ORVALEN_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
        sRoot->setRenderSystem(sRoot->getRenderSystemByName("OpenGL Rendering Subsystem"));
        sRoot->initialise(false);
        sWindow = sRoot->createRenderWindow("Window events", kWidth, kHeight, false);
        sWindow->getCustomAttribute("WINDOW", &sXWindow);
        sFrame = OrvalenTest::makePlainWindow(sDisplay, DefaultRootWindow(sDisplay), kFrameLeft, kFrameTop,
                                              static_cast<int>(kWidth) + 40, static_cast<int>(kHeight) + 40);
        XReparentWindow(sDisplay, sXWindow, sFrame, 0, 0);
        XSync(sDisplay, False);
    }

    static void TearDownTestSuite()
    {
        delete sRoot;
        sRoot = nullptr;
        delete sLogs;
        sLogs = nullptr;
        if (sDisplay)
        {
            XDestroyWindow(sDisplay, sFrame);
            XCloseDisplay(sDisplay);
            sDisplay = nullptr;
        }
    }

    void SetUp() override
    {
        ASSERT_NE(sWindow, nullptr);
        mpPump.reset(new Game::WindowEventPump(sWindow, mJournal));
        // Whatever the window said before this test is not this test's.
        pumpFor(kQuietWait);
        mJournal.entries.clear();
    }

    /// Pumps until the journal has the entry; false when it never came.
    bool pumpUntil(const std::string& entry)
    {
        const auto deadline = std::chrono::steady_clock::now() + kEventWait;
        while (!mJournal.has(entry))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            mpPump->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    void pumpFor(std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end)
        {
            mpPump->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    /// What a window manager tells a client whose frame it moved or resized.
    static void sendConfigureNotice()
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(sDisplay, sXWindow, &attributes);
        XEvent event;
        std::memset(&event, 0, sizeof(event));
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.event = sXWindow;
        event.xconfigure.window = sXWindow;
        event.xconfigure.width = attributes.width;
        event.xconfigure.height = attributes.height;
        XSendEvent(sDisplay, sXWindow, False, StructureNotifyMask, &event);
        XSync(sDisplay, False);
    }

    static void sendClientMessage(const char* protocolName)
    {
        XEvent event;
        std::memset(&event, 0, sizeof(event));
        event.xclient.type = ClientMessage;
        event.xclient.window = sXWindow;
        event.xclient.message_type = XInternAtom(sDisplay, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(sDisplay, protocolName, False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(sDisplay, sXWindow, False, NoEventMask, &event);
        XSync(sDisplay, False);
    }

    static const int kFrameLeft = 100;
    static const int kFrameTop = 50;

    static Display* sDisplay;
    static Ogre::LogManager* sLogs;
    static Ogre::Root* sRoot;
    static Ogre::RenderWindow* sWindow;
    static Window sXWindow;
    static Window sFrame;

    Journal mJournal;
    std::unique_ptr<Game::WindowEventPump> mpPump;
};

Display* WindowEvents::sDisplay = nullptr;
Ogre::LogManager* WindowEvents::sLogs = nullptr;
Ogre::Root* WindowEvents::sRoot = nullptr;
Ogre::RenderWindow* WindowEvents::sWindow = nullptr;
Window WindowEvents::sXWindow = 0;
Window WindowEvents::sFrame = 0;

TEST_F(WindowEvents, TheCloseRequestIsToldAndTheWindowStaysOpen)
{
    sendClientMessage("WM_DELETE_WINDOW");
    ASSERT_TRUE(pumpUntil("closing"));
    EXPECT_EQ(mJournal.entries, std::vector<std::string>{"closing"});
    EXPECT_FALSE(sWindow->isClosed());

    // Another protocol of the window manager asks for nothing.
    mJournal.entries.clear();
    sendClientMessage("WM_TAKE_FOCUS");
    pumpFor(kQuietWait);
    EXPECT_TRUE(mJournal.entries.empty());
}

TEST_F(WindowEvents, MovesAndResizesAreToldOnceTheWindowKnowsItsNewPlaceAndSize)
{
    Ogre::Camera* camera = sRoot->createSceneManager()->createCamera("Camera");
    Ogre::Viewport* viewport = sWindow->addViewport(camera);
    struct Case
    {
        const char* what;
        int frameLeft;
        int frameTop;
        unsigned width;
        unsigned height;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"the frame moved", 300, 200, kWidth, kHeight, {"moved"}},
        {"the window made larger", 300, 200, kWidth + 80, kHeight + 60, {"resized"}},
        {"both at once", kFrameLeft, kFrameTop, kWidth, kHeight, {"moved", "resized"}},
        {"nothing changed", kFrameLeft, kFrameTop, kWidth, kHeight, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mJournal.entries.clear();
        XMoveWindow(sDisplay, sFrame, c.frameLeft, c.frameTop);
        XResizeWindow(sDisplay, sXWindow, c.width, c.height);
        XSync(sDisplay, False);
        sendConfigureNotice();
        pumpFor(kQuietWait);
        // A window that grows may also be seen anew, which tells the focus.
        std::vector<std::string> told;
        std::copy_if(mJournal.entries.begin(), mJournal.entries.end(), std::back_inserter(told),
                     [](const std::string& entry) { return entry != "focus"; });
        EXPECT_EQ(told, c.told);

        unsigned width = 0;
        unsigned height = 0;
        unsigned depth = 0;
        int left = 0;
        int top = 0;
        sWindow->getMetrics(width, height, depth, left, top);
        EXPECT_EQ(left, c.frameLeft);
        EXPECT_EQ(top, c.frameTop);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(static_cast<unsigned>(viewport->getActualWidth()), c.width);
        EXPECT_EQ(static_cast<unsigned>(viewport->getActualHeight()), c.height);
    }
    sWindow->removeAllViewports();
    sRoot->destroySceneManager(camera->getSceneManager());
}

TEST_F(WindowEvents, FocusAndShowingAreToldAndAHiddenWindowDrawsNothing)
{
    XSetInputFocus(sDisplay, sXWindow, RevertToPointerRoot, CurrentTime);
    XSync(sDisplay, False);
    ASSERT_TRUE(pumpUntil("focus"));

    // Hidden, the window is neither active nor visible, and the engine skips it.
    mJournal.entries.clear();
    XUnmapWindow(sDisplay, sXWindow);
    XSync(sDisplay, False);
    ASSERT_TRUE(pumpUntil("focus"));
    pumpFor(kQuietWait);
    EXPECT_FALSE(sWindow->isActive());
    EXPECT_FALSE(sWindow->isVisible());

    // Shown again, it draws again.
    mJournal.entries.clear();
    XMapWindow(sDisplay, sXWindow);
    XSync(sDisplay, False);
    ASSERT_TRUE(pumpUntil("focus"));
    pumpFor(kQuietWait);
    EXPECT_TRUE(sWindow->isActive());
    EXPECT_TRUE(sWindow->isVisible());
    EXPECT_FALSE(mJournal.has("closing"));
    EXPECT_FALSE(mJournal.has("closed"));
}

TEST_F(WindowEvents, ARunOfFocusAndShowingEventsIsToldOnceAfterTheLast)
{
    // Hidden and shown again at once: the window comes back with several
    // events, as a window coming up does, all there before the pump reads.
    XUnmapWindow(sDisplay, sXWindow);
    XMapWindow(sDisplay, sXWindow);
    XSync(sDisplay, False);
    std::this_thread::sleep_for(kQuietWait);
    mpPump->pump();
    EXPECT_EQ(std::count(mJournal.entries.begin(), mJournal.entries.end(), "focus"), 1);
    // Told once the window knows where it stands after all of them.
    EXPECT_TRUE(sWindow->isActive());
    EXPECT_TRUE(sWindow->isVisible());
}

} // namespace
