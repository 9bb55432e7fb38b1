/*
 * Tests the Desktop calls that act on real X11 windows: moving and holding the cursor, focus,
 * icons, black filling and the handling of display errors. The fixture has its own connection to
 * the display, separate from the one Desktop uses, so a test sets up windows on its side, calls
 * Desktop, and then asks the server what came of it. Requests on one connection are buffered, so
 * XSync is called wherever the other side has to see their effect. Watched window, cursor clip and
 * error handler live in Desktop and not in the fixture.
 */
#include "platform/Desktop.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/XDisplayTools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace
{

/** The test's own connection to the display, with windows placed where
    the test says (no window manager runs under the test display). */
class DesktopWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpDisplay = XOpenDisplay(nullptr);
        // A failed assertion in SetUp keeps the test body from running.
        ASSERT_NE(mpDisplay, nullptr) << "needs a display";
    }

    void TearDown() override
    {
        // Destroying a window takes its children with it, so the list holds top-level windows
        // only.
        for (Window window : mWindows)
            XDestroyWindow(mpDisplay, window);
        XCloseDisplay(mpDisplay);
    }

    // Children are not recorded: destroying one again after its parent would raise a BadWindow
    // error, and Xlib's default handler ends the process on that.
    Window makeWindow(Window parent, int x, int y, int width, int height)
    {
        const Window window = OrvalenTest::makePlainWindow(mpDisplay, parent, x, y, width, height);
        if (parent == DefaultRootWindow(mpDisplay))
            mWindows.push_back(window);
        return window;
    }

    Window makeTopWindow(int x, int y, int width, int height)
    {
        return makeWindow(DefaultRootWindow(mpDisplay), x, y, width, height);
    }

    /// Fills a window black over a white one: nothing of the white one shows through.
    void expectFillHidesWhatLayUnder()
    {
        const int size = 64;
        // A window without a background of its own shows what lay under it
        // (here a white window) until it is drawn.
        const Window under = XCreateSimpleWindow(mpDisplay, DefaultRootWindow(mpDisplay), 40, 40, size, size, 0,
                                                 BlackPixel(mpDisplay, DefaultScreen(mpDisplay)),
                                                 WhitePixel(mpDisplay, DefaultScreen(mpDisplay)));
        // This window is made without the fixture's helper because it needs a background, so it
        // has to be recorded by hand.
        mWindows.push_back(under);
        XMapWindow(mpDisplay, under);
        // The white window has to be on screen before the second one is laid over it.
        XSync(mpDisplay, False);
        const Window window = makeTopWindow(40, 40, size, size);
        // Gives the share of black pixels from 0 to 1, or -1 when the window can't be read; -1
        // matches neither of the expected values, so a failed read fails the test.
        const auto blackShare = [&] {
            XImage* image = XGetImage(mpDisplay, window, 0, 0, size, size, AllPlanes, ZPixmap);
            if (!image)
                return -1.0;
            int black = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    black += (XGetPixel(image, x, y) & 0xffffff) == 0 ? 1 : 0;
            XDestroyImage(image);
            return static_cast<double>(black) / (size * size);
        };
        // The white window must show through first, or the black found afterwards would prove
        // nothing about the fill.
        ASSERT_EQ(blackShare(), 0.0);

        Desktop::fillWindowBlack(window);
        EXPECT_EQ(blackShare(), 1.0);
    }

    void warpTo(int x, int y) { OrvalenTest::warpPointer(mpDisplay, x, y); }
    std::pair<int, int> pointer() { return OrvalenTest::pointerPosition(mpDisplay); }

    // Reads the icon back from the server; a window without the property gives an empty list.
    std::vector<unsigned long> iconProperty(Window window)
    {
        const Atom icon = XInternAtom(mpDisplay, "_NET_WM_ICON", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        // The length is counted in 32-bit units, so 1 << 20 leaves ample room for the 2564 values
        // of both icon sizes.
        if (XGetWindowProperty(mpDisplay, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                               &remaining, &data) == Success &&
            data)
        {
            // Xlib hands out 32-bit property values as an array of long, even where long has 64
            // bits, so reading them as 32-bit integers would give wrong values.
            const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
            XFree(data);
        }
        return values;
    }

    Display* mpDisplay = nullptr;
    std::vector<Window> mWindows; ///< top-level windows to destroy
};

struct Argb
{
    int a, r, g, b;
};
// Takes a pixel apart from the top byte down: 0xff336699 becomes a 255, r 51, g 102, b 153.
Argb split(unsigned long pixel)
{
    return {static_cast<int>((pixel >> 24) & 0xff), static_cast<int>((pixel >> 16) & 0xff),
            static_cast<int>((pixel >> 8) & 0xff), static_cast<int>(pixel & 0xff)};
}

} // namespace

TEST_F(DesktopWindowTest, CursorPositionInTheClientCountsFromItsCorner)
{
    const Window frame = makeTopWindow(100, 50, 300, 200);
    // On screen the client's corner lies at 100 + 10, 50 + 20, that is 110, 70, so client position
    // 25, 30 is expected at 135, 100. A call that counted from the frame would be off by 10 and
    // 20.
    const Window client = makeWindow(frame, 10, 20, 280, 170);
    for (const std::pair<int, int>& at : {std::make_pair(0, 0), std::make_pair(25, 30)})
    {
        Desktop::setCursorPosInClient(client, at.first, at.second);
        EXPECT_EQ(pointer(), std::make_pair(110 + at.first, 70 + at.second));
        // Preset to values that can't be the right answer, so an output left unwritten is noticed.
        int x = -1;
        int y = -1;
        ASSERT_TRUE(Desktop::getCursorPosInWindow(client, x, y));
        EXPECT_EQ(std::make_pair(x, y), at) << "where the window reports it";
    }
}

TEST_F(DesktopWindowTest, ClipBringsTheCursorIntoTheClientArea)
{
    const Window frame = makeTopWindow(100, 50, 300, 200);
    const Window client = makeWindow(frame, 10, 20, 280, 170); // on screen 110..389 x 70..239

    struct Case
    {
        int fromX, fromY, toX, toY;
    };
    // The last column is 110 + 280 - 1 = 389 and the last row 70 + 170 - 1 = 239; the far edges
    // are inside by one pixel.
    const Case cases[] = {
        {5, 5, 110, 70},      // above and left: the top-left corner
        {600, 150, 389, 150}, // right: the right edge at the same height
        {200, 600, 200, 239}, // below: the bottom edge
        {150, 100, 150, 100}, // inside: unmoved
    };
    for (const Case& c : cases)
    {
        warpTo(c.fromX, c.fromY);
        Desktop::clipCursorToWindow(client);
        EXPECT_EQ(pointer(), std::make_pair(c.toX, c.toY)) << "from " << c.fromX << "," << c.fromY;
    }
}

TEST_F(DesktopWindowTest, ClippedCursorStaysInsideWhileTheMouseMoves)
{
    if (std::system("xdotool version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const Window window = makeTopWindow(100, 100, 200, 200); // on screen 100..299 both ways
    warpTo(150, 150);
    Desktop::clipCursorToWindow(window);

    struct Case
    {
        int dx, dy, x, y;
    };
    // The rounds build on each other: 25 steps of 10 are 250 pixels, more than the window's 200,
    // so each run ends at an edge and the next one starts there. From 150 the first would reach
    // 400 and is held at 299.
    const Case cases[] = {{10, 0, 299, 150}, {0, 10, 299, 299}, {-10, -10, 100, 100}};
    for (const Case& c : cases)
    {
        // Mouse motion in small steps, as a real mouse reports it.
        std::ostringstream steps;
        for (int i = 0; i < 25; ++i)
            steps << "xdotool mousemove_relative -- " << c.dx << " " << c.dy << ";";
        // The call returns when the last step is done, so the pointer is read after the whole
        // movement.
        ASSERT_EQ(std::system(steps.str().c_str()), 0);
        EXPECT_EQ(pointer(), std::make_pair(c.x, c.y)) << "moving " << c.dx << "," << c.dy;
    }

    // A second clip replaces the first: the cursor is held by the new window only.
    const Window other = makeTopWindow(400, 100, 100, 100);
    warpTo(450, 150);
    Desktop::clipCursorToWindow(other);
    // Ten steps of 10 from 450 would end at 350; the new window's left edge holds the cursor at
    // 400.
    ASSERT_EQ(std::system("for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove_relative -- -10 0; done"), 0);
    EXPECT_EQ(pointer(), std::make_pair(400, 150));

    // Released, the cursor leaves the window freely.
    Desktop::releaseCursorClip();
    ASSERT_EQ(std::system("for i in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove_relative -- -10 0; done"), 0);
    // The same movement, now unhindered, goes the full 100 pixels from 400 to 300.
    EXPECT_EQ(pointer(), std::make_pair(300, 150));
    Desktop::releaseCursorClip(); // a second release does nothing
}

TEST_F(DesktopWindowTest, FocusIsTheWindowsOrItsFramesOnly)
{
    const Window window = makeTopWindow(0, 0, 64, 64);
    const Window frame = makeTopWindow(100, 0, 64, 64);
    const Window client = makeWindow(frame, 4, 4, 56, 56);
    XSetInputFocus(mpDisplay, window, RevertToParent, CurrentTime);
    // The focus change must have reached the server before Desktop asks for it over its own
    // connection.
    XSync(mpDisplay, False);
    EXPECT_TRUE(Desktop::hasInputFocus(window));
    EXPECT_FALSE(Desktop::hasInputFocus(client));
    EXPECT_FALSE(Desktop::hasInputFocus(0));

    XSetInputFocus(mpDisplay, frame, RevertToParent, CurrentTime);
    XSync(mpDisplay, False);
    EXPECT_TRUE(Desktop::hasInputFocus(client)) << "focus on the frame around the window";
    // The focus has moved away from this window, and being another top-level window gives it no
    // share in the frame's focus.
    EXPECT_FALSE(Desktop::hasInputFocus(window));
}

TEST_F(DesktopWindowTest, IconComesInTwoSizesTheRightWayUp)
{
    const Window window = makeTopWindow(0, 0, 64, 64);

    Desktop::setWindowIcon(window, OrvalenTest::dataDir() + "/" + Desktop::kWindowIconFile);
    XSync(mpDisplay, False);

    const std::vector<unsigned long> icon = iconProperty(window);
    const size_t big = 48 * 48;
    const size_t small = 16 * 16;
    // Each image is a width, a height and then its pixels row by row: 2 + 2304 + 2 + 256 = 2564
    // values.
    ASSERT_EQ(icon.size(), 2 + big + 2 + small);
    EXPECT_EQ(icon[0], 48u);
    EXPECT_EQ(icon[1], 48u);
    EXPECT_EQ(icon[2 + big], 16u);
    EXPECT_EQ(icon[2 + big + 1], 16u);

    // Sky above, field below, in both sizes.
    for (const auto& image : {std::make_pair<size_t, size_t>(2, 48), std::make_pair<size_t, size_t>(2 + big + 2, 16)})
    {
        const size_t first = image.first;
        const size_t size = image.second;
        const Argb sky = split(icon[first]);
        // The first pixel of the bottom row: for the large image 2 + 47 * 48 = 2258. An image
        // stored upside down would swap sky and field and fail the colour checks below.
        const Argb field = split(icon[first + (size - 1) * size]);
        EXPECT_EQ(sky.a, 255);
        EXPECT_GT(sky.b, sky.r) << size;
        EXPECT_GT(sky.b, sky.g) << size;
        EXPECT_GT(field.g, field.r) << size;
        EXPECT_GT(field.g, field.b) << size;
    }
}

TEST_F(DesktopWindowTest, UnreadableIconLeavesTheWindowAlone)
{
    const Window window = makeTopWindow(0, 0, 64, 64);
    Desktop::setWindowIcon(window, OrvalenTest::dataDir() + "/no-such-icon.tga");
    // A file that exists but holds no image has to be treated like the missing one before it.
    Desktop::setWindowIcon(window, OrvalenTest::dataDir() + "/bin/linux/Resources.cfg");
    XSync(mpDisplay, False);
    EXPECT_TRUE(iconProperty(window).empty());
}

TEST_F(DesktopWindowTest, AWindowFilledBlackHidesWhatLayUnderIt)
{
    expectFillHidesWhatLayUnder();
}

/// A suite of its own: the game's connection is opened once for the process.
class DesktopDisplayAheadWindowTest : public DesktopWindowTest
{
};

TEST_F(DesktopDisplayAheadWindowTest, TheConnectionOpenedAheadIsTheOneUsed)
{
    // Opened while the window is made, as the game does; asking again changes nothing.
    Desktop::openDisplayAhead();
    Desktop::openDisplayAhead();
    expectFillHidesWhatLayUnder();
    // Asked once more after the connection has been used: the fill must go on working just as
    // before.
    Desktop::openDisplayAhead();
    expectFillHidesWhatLayUnder();
}

TEST_F(DesktopWindowTest, StaleWindowIdsFailQuietly)
{
    const Window gone = makeTopWindow(0, 0, 10, 10);
    XDestroyWindow(mpDisplay, gone);
    // The window is gone already; left in the list, it would be destroyed a second time by
    // TearDown.
    mWindows.clear();
    // Makes sure the server has dropped the id before Desktop uses it.
    XSync(mpDisplay, False);

    Desktop::showCursor(gone, false);
    Desktop::showCursor(gone, true);
    Desktop::clipCursorToWindow(gone);
    Desktop::setCursorPosInClient(gone, 1, 1);
    Desktop::setWindowIcon(gone, OrvalenTest::dataDir() + "/" + Desktop::kWindowIconFile);
    Desktop::fillWindowBlack(gone);
    // X errors arrive through a handler that by default ends the process, so getting this far is
    // the result.
    SUCCEED() << "still running";
}

TEST_F(DesktopWindowTest, DisplayErrorsAreLoggedAndTheLossOfTheWatchedWindowIsNoticed)
{
    const std::string logPath = OrvalenTest::makeTempDir("xerror") + "/Run.log";
    // The log has to exist before the first error, since the checks below read the handler's lines
    // from its file.
    std::unique_ptr<QOR::Log> log(new QOR::Log(logPath.c_str()));
    // Xlib keeps one error handler for the whole process, so this one also hears the errors the
    // test provokes on its own connection.
    Desktop::installDisplayErrorHandler();
    const Window watched = makeTopWindow(0, 0, 10, 10);
    const Window other = makeTopWindow(20, 20, 10, 10);
    // Both windows are destroyed within the test, so TearDown must not touch them again.
    mWindows.clear();
    Desktop::watchWindow(watched);

    // An error about another window is logged, and the process goes on.
    XDestroyWindow(mpDisplay, other);
    // Mapping a destroyed window fails with BadWindow; this is request 8 of the X protocol, the
    // number the log line has to show.
    XMapWindow(mpDisplay, other);
    // Waits for the server's answer, so the handler has run before the next line looks at its
    // effects.
    XSync(mpDisplay, False);
    EXPECT_FALSE(Desktop::isWatchedWindowLost());
    std::ostringstream otherId;
    // The log writes the window id in hexadecimal, so the expected text has to do the same.
    otherId << "0x" << std::hex << other;
    std::vector<std::string> lines = OrvalenTest::readLines(logPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[warning] Desktop: X error: BadWindow (invalid Window parameter), request 8.0, "
                            "resource " +
                            otherId.str()),
              std::string::npos)
        << lines[0];

    // Another client destroys the watched window; the next request on it says so.
    Display* stranger = XOpenDisplay(nullptr);
    ASSERT_NE(stranger, nullptr);
    XDestroyWindow(stranger, watched);
    XSync(stranger, False);
    XCloseDisplay(stranger);
    XMapWindow(mpDisplay, watched);
    XSync(mpDisplay, False);
    EXPECT_TRUE(Desktop::isWatchedWindowLost());
    // One line for each failed request: the first for the other window, the second for the watched
    // one.
    EXPECT_EQ(OrvalenTest::readLines(logPath).size(), 2u);

    // Watching anew starts from a window that is there.
    Desktop::watchWindow(makeTopWindow(0, 0, 10, 10));
    EXPECT_FALSE(Desktop::isWatchedWindowLost());
    // Ends the watch, which would otherwise outlast the fixture and the window it destroys.
    Desktop::watchWindow(0);
}
