#pragma once

namespace Ogre
{
class RenderWindow;
}

namespace Game
{

/** What the render window tells its owner. The window stays open until its
    owner destroys it, whatever the player asked for. */
class WindowEventListener
{
public:
    virtual ~WindowEventListener() = default;

    /// The window moved on the screen; its size may be the same.
    virtual void windowMoved(Ogre::RenderWindow* window) = 0;
    /// The window's size changed; its viewports already follow it.
    virtual void windowResized(Ogre::RenderWindow* window) = 0;
    /// The player (or the window manager) asked to close the window.
    virtual void windowClosing(Ogre::RenderWindow* window) = 0;
    /// Another program destroyed the window without asking.
    virtual void windowClosed(Ogre::RenderWindow* window) = 0;
    /** The window gained or lost the keyboard focus, or was shown or
        hidden: once for the events of one pump, after the last of them. */
    virtual void windowFocusChange(Ogre::RenderWindow* window) = 0;
};

/** Reads the display's events of one render window and tells its listener:
    the close request of the window manager, moves and resizes (after which
    the window knows its new size), the focus, and the window shown, hidden
    or covered (which the window notes as being active and visible or not).
    Events of other windows stay in the queue. Made by the owner of the
    window after the window, destroyed before it; main thread only. */
class WindowEventPump
{
public:
    WindowEventPump(Ogre::RenderWindow* window, WindowEventListener& listener);

    WindowEventPump(const WindowEventPump&) = delete;
    WindowEventPump& operator=(const WindowEventPump&) = delete;

    /// Handles every event of the window that has arrived; never waits.
    void pump();

private:
    void handleMove();

    Ogre::RenderWindow* mpWindow;        ///< the window read; engine-owned
    WindowEventListener& mListener;      ///< told of every event
    void* mpXDisplay = nullptr;          ///< the window's display connection (an X Display); the engine's
    unsigned long mXWindow = 0;          ///< the window's X id
    unsigned long mDeleteWindowAtom = 0; ///< the window manager's "WM_DELETE_WINDOW"
};

} // namespace Game
