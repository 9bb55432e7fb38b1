#pragma once

// What window tests do on the display by hand, through their own
// connection: no window manager runs under the test display.

#include <X11/Xlib.h>

#include <utility>

namespace OrvalenTest
{

/// A mapped window without a frame at (x, y) under parent.
inline Window makePlainWindow(Display* display, Window parent, int x, int y, int width, int height)
{
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(display, parent, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

/// Puts the pointer at (x, y) of the screen.
inline void warpPointer(Display* display, int x, int y)
{
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
}

/// Where the pointer is on the screen.
inline std::pair<int, int> pointerPosition(Display* display)
{
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &buttons);
    return {x, y};
}

} // namespace OrvalenTest
