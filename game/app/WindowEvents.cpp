#include "game/app/WindowEvents.h"

#include <OgreRenderWindow.h>

#include <X11/Xlib.h>

namespace Game
{

namespace
{
/// The window's events the engine asks the display for when it opens the
/// window; the close request is a client message, which no mask selects.
const long kWindowEventMask = StructureNotifyMask | VisibilityChangeMask | FocusChangeMask;
const char* const kDeleteWindowName = "WM_DELETE_WINDOW";

struct Placement
{
    unsigned width = 0;
    unsigned height = 0;
    int left = 0;
    int top = 0;
};

Placement placementOf(const Ogre::RenderWindow& window)
{
    Placement placement;
    unsigned depth = 0;
    window.getMetrics(placement.width, placement.height, depth, placement.left, placement.top);
    return placement;
}
} // namespace

WindowEventPump::WindowEventPump(Ogre::RenderWindow* window, WindowEventListener& listener)
    : mpWindow(window), mListener(listener)
{
    ::Display* display = nullptr;
    window->getCustomAttribute("XDISPLAY", &display);
    window->getCustomAttribute("WINDOW", &mXWindow);
    mpXDisplay = display;
    // Made when missing: on a display without a window manager nobody may have named it yet.
    if (display)
        mDeleteWindowAtom = XInternAtom(display, kDeleteWindowName, False);
}

void WindowEventPump::pump()
{
    ::Display* display = static_cast<::Display*>(mpXDisplay);
    if (!display || !mXWindow)
        return;
    // The listener asks the display where the focus is: told once for a
    // run of focus and showing events (a window coming up sends several),
    // after the last of them, and before the window's end.
    bool focusChanged = false;
    const auto tellFocusChange = [&] {
        if (focusChanged)
            mListener.windowFocusChange(mpWindow);
        focusChanged = false;
    };
    XEvent event;
    while (XCheckWindowEvent(display, mXWindow, kWindowEventMask, &event))
    {
        switch (event.type)
        {
        case DestroyNotify:
            tellFocusChange();
            if (!mpWindow->isClosed())
                mListener.windowClosed(mpWindow);
            break;
        case ConfigureNotify:
            handleMove();
            break;
        case FocusIn:
        case FocusOut:
            focusChanged = true;
            break;
        case MapNotify:
            mpWindow->setActive(true);
            focusChanged = true;
            break;
        case UnmapNotify:
            mpWindow->setActive(false);
            mpWindow->setVisible(false);
            focusChanged = true;
            break;
        case VisibilityNotify:
        {
            // A window covered whole draws nothing until it shows again.
            const bool seen = event.xvisibility.state != VisibilityFullyObscured;
            mpWindow->setActive(seen);
            mpWindow->setVisible(seen);
            focusChanged = true;
            break;
        }
        default:
            break;
        }
    }
    tellFocusChange();
    while (XCheckTypedWindowEvent(display, mXWindow, ClientMessage, &event))
    {
        if (event.xclient.format == 32 && static_cast<unsigned long>(event.xclient.data.l[0]) == mDeleteWindowAtom)
            mListener.windowClosing(mpWindow);
    }
}

void WindowEventPump::handleMove()
{
    const Placement before = placementOf(*mpWindow);
    // The window reads its new place and size from the display and resizes its viewports.
    mpWindow->windowMovedOrResized();
    const Placement after = placementOf(*mpWindow);
    if (after.left != before.left || after.top != before.top)
        mListener.windowMoved(mpWindow);
    if (after.width != before.width || after.height != before.height)
        mListener.windowResized(mpWindow);
}

} // namespace Game
