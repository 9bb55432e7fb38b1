#pragma once

#include "game/core/WalkList.h"

#include <OgreVector.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>
#include <ois/OISMultiTouch.h>

#include <cstddef>

namespace OIS
{
class InputManager;
}

namespace Game
{

/** The keyboard and mouse of the main window, held by the application root.
    Creates one input manager with a buffered keyboard and a buffered mouse,
    captures them once per main-loop pass and forwards every device event,
    unchanged, to the registered listeners in registration order. Mouse and
    touch positions are also kept normalised to the window.

    Listeners are not owned; a listener may add or remove listeners, itself
    included, while an event is being forwarded. The replay manager switches
    the devices' events off while it plays recorded input and calls the
    event handlers itself. */
class Input : public OIS::KeyListener, public OIS::MouseListener, public OIS::MultiTouchListener
{
public:
    Input();
    ~Input() override;

    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /** Creates the devices for the native window (the X window id). The
        mouse speed factor becomes mouseStep x 0.25 (the user's mouse
        setting). Throws QOR::Exception when the input system cannot start. */
    void initDevices(std::size_t windowHandle, int mouseStep);

    /// The window size that mouse and touch positions are measured against.
    void setWindowSize(int width, int height);

    /// Delivers the devices' buffered events to the listeners; nothing before initDevices.
    void capture();

    /// Off, the devices' events are dropped at capture.
    void setEnabled(bool enabled);
    bool isEnabled() const { return mEnabled; }

    void addKeyListener(OIS::KeyListener* listener);
    void addMouseListener(OIS::MouseListener* listener);
    void addMultiTouchListener(OIS::MultiTouchListener* listener);
    void removeKeyListener(OIS::KeyListener* listener);               ///< every occurrence
    void removeMouseListener(OIS::MouseListener* listener);           ///< every occurrence
    void removeMultiTouchListener(OIS::MultiTouchListener* listener); ///< every occurrence

    /// The last mouse move as a fraction of the window size, times the speed factor.
    const Ogre::Vector2& getRelativeMotion() const { return mRelative; }
    /// The pointer as a fraction of the window: 0 at the left or top edge, 1 at the right or bottom one.
    const Ogre::Vector2& getAbsolutePosition() const { return mAbsolute; }
    float getMouseSpeed() const { return mMouseSpeed; }
    void setMouseSpeed(float speed) { mMouseSpeed = speed; }
    /** Puts the system pointer back at (x, y) pixels of the window while the
        devices' events are on; the device would report the jump as motion,
        so that much is taken off the motion it reports next. Nothing
        without a window. */
    void holdPointer(int x, int y);
    /** Tells the mouse listeners the pointer is where it was, without
        motion, so that what lies under it is looked at again (a window
        whose buttons just appeared). Before any mouse event the pointer
        stands in the corner of a 50 by 50 area. */
    void repeatPointer();
    /// While repeatPointer() tells the listeners: the game's own event, which a recording of input leaves out.
    bool isRepeatingPointer() const { return mRepeating; }
    /// The keyboard device, for modifier states and key texts; null before initDevices.
    OIS::Keyboard* getKeyboard() const { return mpKeyboard; }

    // Device callbacks; the replay manager also calls these with recorded events.
    bool keyPressed(const OIS::KeyEvent& arg) override;
    bool keyReleased(const OIS::KeyEvent& arg) override;
    bool mouseMoved(const OIS::MouseEvent& arg) override;
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    bool touchMoved(const OIS::MultiTouchEvent& arg) override;
    bool touchPressed(const OIS::MultiTouchEvent& arg) override;
    bool touchReleased(const OIS::MultiTouchEvent& arg) override;
    bool touchCancelled(const OIS::MultiTouchEvent& arg) override;

private:
    /** The mouse device's own events: each takes the pointer's place where
        the window reports it (the input library's first report stands at
        the window's corner wherever the pointer is) and goes on to the
        wrapper, so that what is recorded and replayed holds that place. */
    class DeviceMouse : public OIS::MouseListener
    {
    public:
        explicit DeviceMouse(Input& input) : mInput(input) {}
        bool mouseMoved(const OIS::MouseEvent& arg) override;
        bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
        bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;

    private:
        /// The event's state with the window's report of the pointer, when there is one.
        OIS::MouseState placed(const OIS::MouseEvent& arg) const;
        /// Tells the wrapper of the pointer's new place when a button event finds it moved.
        void catchUp(const OIS::MouseEvent& arg, const OIS::MouseState& state);

        Input& mInput;
    };

    /// Points every device's event callback at this wrapper, or at nothing.
    void applyCallbacks();
    /// A touch position as a fraction of the stored window size.
    Ogre::Vector2 normaliseTouch(const OIS::MultiTouchEvent& arg) const;

    OIS::InputManager* mOISManager = nullptr;          ///< owned; null until initDevices
    OIS::Mouse* mpMouse = nullptr;                     ///< owned through the input manager
    const OIS::MouseState* mpMouseState = nullptr;     ///< the mouse's current state
    OIS::Keyboard* mpKeyboard = nullptr;               ///< owned through the input manager
    WalkList<OIS::KeyListener> mKeyListeners;          ///< hear every key event
    WalkList<OIS::MouseListener> mMouseListeners;      ///< hear every mouse event
    float mMouseSpeed = 1.0f;                          ///< scales the relative motion
    Ogre::Vector2 mRelative = Ogre::Vector2::ZERO;     ///< last motion as a fraction of the window
    Ogre::Vector2 mAbsolute = Ogre::Vector2::ZERO;     ///< pointer as a fraction of the window
    OIS::MouseState mPointer;                          ///< the last mouse move's state, for repeatPointer()
    bool mRepeating = false;                           ///< repeatPointer() is telling the listeners
    OIS::MultiTouch* mpMultiTouch = nullptr;           ///< none on this platform
    WalkList<OIS::MultiTouchListener> mTouchListeners; ///< hear every touch event
    int mWindowWidth = 0;                              ///< for touch positions
    int mWindowHeight = 0;
    bool mEnabled = true;            ///< whether the devices' events reach the wrapper
    std::size_t mWindowHandle = 0;   ///< the window the devices belong to; 0 before initDevices
    int mHeldX = 0;                  ///< pixels the pointer was put back by, not yet
    int mHeldY = 0;                  ///< taken off the device's motion
    DeviceMouse mDeviceMouse{*this}; ///< the mouse device's callback
};

} // namespace Game
