/*
 * Passes keyboard, mouse and touch events from OIS devices to registered listeners and keeps the
 * pointer's position and motion as fractions of the window. initDevices comes first and runs once;
 * after that capture makes the devices call back. Keyboard events arrive directly, while mouse
 * events pass through DeviceMouse, which corrects position and motion before handing them to the
 * same handlers that a caller may use for recorded input. Those handlers update the shared
 * position state before telling the listeners, so a listener can query it during the event.
 */
#include "game/core/Input.h"

#include "platform/Desktop.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <ois/OISInputManager.h>

#include <algorithm>
#include <exception>
#include <string>

namespace Game
{

namespace
{
/// One step of the user's mouse setting in speed factor.
const float kMouseSpeedPerStep = 0.25f;

/// Positions run from 0 at the first pixel to 1 at the last one.
float positionFraction(int position, int size)
{
    // In a window 800 pixels wide, pixel 799 gives 1. The lower limit of 1 keeps a size of 0 or 1
    // from dividing by zero.
    return static_cast<float>(position) / static_cast<float>(std::max(1, size - 1));
}

float motionFraction(int motion, int size)
{
    // Motion is a distance, not a pixel index, so it is divided by the full size: 80 pixels of 800
    // give 0.1.
    return static_cast<float>(motion) / static_cast<float>(std::max(1, size));
}
}

Input::Input() {}

Input::~Input()
{
    // Without a manager no device was created either. Otherwise the devices must go before the
    // manager that made them.
    if (!mOISManager)
        return;
    if (mpMultiTouch)
        mOISManager->destroyInputObject(mpMultiTouch);
    if (mpKeyboard)
        mOISManager->destroyInputObject(mpKeyboard);
    if (mpMouse)
        mOISManager->destroyInputObject(mpMouse);
    OIS::InputManager::destroyInputSystem(mOISManager);
}

void Input::initDevices(std::size_t windowHandle, int mouseStep)
{
    mWindowHandle = windowHandle;
    QOR_ASSERT(mOISManager == NULL);

    // Shared, non-grabbing access: the player keeps the pointer and the
    // keyboard for the rest of the desktop.
    OIS::ParamList params;
    // OIS takes its parameters as text, so the window id is passed as a decimal string.
    params.insert(std::make_pair(std::string("WINDOW"), std::to_string(windowHandle)));
    params.insert(std::make_pair(std::string("x11_mouse_grab"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_mouse_hide"), std::string("false")));
    params.insert(std::make_pair(std::string("x11_keyboard_grab"), std::string("false")));
    try
    {
        mOISManager = OIS::InputManager::createInputSystem(params);
    }
    catch (const std::exception& e)
    {
        throw QOR::Exception(e.what());
    }

    // The true asks for buffered mode, in which capture reports events through the callback.
    mpKeyboard = static_cast<OIS::Keyboard*>(mOISManager->createInputObject(OIS::OISKeyboard, true));
    mpKeyboard->setTextTranslation(OIS::Keyboard::Unicode);
    // Opening the mouse, the input library moves the pointer into the window's
    // top-left corner, where the strategy camera would scroll as if the player
    // held it there: the pointer goes back where the player left it.
    int pointerX = 0;
    int pointerY = 0;
    // Has to be read before the mouse is created. If the place can't be read, the pointer is left
    // where the library put it.
    const bool pointerKnown = Desktop::getCursorPosInWindow(windowHandle, pointerX, pointerY);
    mpMouse = static_cast<OIS::Mouse*>(mOISManager->createInputObject(OIS::OISMouse, true));
    if (pointerKnown)
        Desktop::setCursorPosInClient(windowHandle, pointerX, pointerY);
    // Refers to the device's live state, through which setWindowSize later sets the mouse area.
    mpMouseState = &mpMouse->getMouseState();
    // Takes account of a setEnabled call made before the devices existed.
    applyCallbacks();

    // Replaces any speed set earlier. A step of 4 gives a factor of 1.
    mMouseSpeed = static_cast<float>(mouseStep) * kMouseSpeedPerStep;
}

void Input::setWindowSize(int width, int height)
{
    // The mouse gets its size only here, so this must be called after initDevices for mouse
    // positions to follow the window. An earlier call only stores the size used for touches.
    if (mpMouseState)
    {
        mpMouseState->width = width;
        mpMouseState->height = height;
    }
    mWindowWidth = width;
    mWindowHeight = height;
}

void Input::capture()
{
    // The callbacks, and so the listeners, run inside the capture calls below. The devices are
    // read even while disabled; their events then have no callback to go to.
    if (!mOISManager)
        return;
    if (mpMultiTouch)
        mpMultiTouch->capture();
    mpKeyboard->capture();
    mpMouse->capture();
}

void Input::setEnabled(bool enabled)
{
    mEnabled = enabled;
    applyCallbacks();
}

void Input::applyCallbacks()
{
    // The null checks allow setEnabled before initDevices. The mouse reports to mDeviceMouse
    // because its events need correcting first; the others come straight here.
    if (mpKeyboard)
        mpKeyboard->setEventCallback(mEnabled ? this : nullptr);
    if (mpMouse)
        mpMouse->setEventCallback(mEnabled ? &mDeviceMouse : nullptr);
    if (mpMultiTouch)
        mpMultiTouch->setEventCallback(mEnabled ? this : nullptr);
}

void Input::addKeyListener(OIS::KeyListener* listener)
{
    // The handlers call through the stored pointer, so a listener has to be removed before it is
    // destroyed.
    mKeyListeners.add(listener);
}
void Input::addMouseListener(OIS::MouseListener* listener)
{
    mMouseListeners.add(listener);
}
void Input::addMultiTouchListener(OIS::MultiTouchListener* listener)
{
    mTouchListeners.add(listener);
}
void Input::removeKeyListener(OIS::KeyListener* listener)
{
    mKeyListeners.remove(listener);
}
void Input::removeMouseListener(OIS::MouseListener* listener)
{
    mMouseListeners.remove(listener);
}
void Input::removeMultiTouchListener(OIS::MultiTouchListener* listener)
{
    mTouchListeners.remove(listener);
}

bool Input::keyPressed(const OIS::KeyEvent& arg)
{
    // The listener's result is ignored, so one listener can't keep the event from the rest.
    mKeyListeners.forEach([&arg](OIS::KeyListener* l) { l->keyPressed(arg); });
    return true;
}

bool Input::keyReleased(const OIS::KeyEvent& arg)
{
    mKeyListeners.forEach([&arg](OIS::KeyListener* l) { l->keyReleased(arg); });
    return true;
}

bool Input::mouseMoved(const OIS::MouseEvent& arg)
{
    // The size comes from the event rather than from the stored window size, so a recorded event
    // is measured against the size it carries.
    const int width = arg.state.width;
    const int height = arg.state.height;
    // With a speed of 0.5, 80 pixels of 800 give 0.05. The value stays until the next move;
    // nothing resets it when the pointer stops.
    mRelative.x = mMouseSpeed * motionFraction(arg.state.X.rel, width);
    mRelative.y = mMouseSpeed * motionFraction(arg.state.Y.rel, height);
    mAbsolute.x = positionFraction(arg.state.X.abs, width);
    mAbsolute.y = positionFraction(arg.state.Y.abs, height);
    mPointer = arg.state;
    mMouseListeners.forEach([&arg](OIS::MouseListener* l) { l->mouseMoved(arg); });
    return true;
}

void Input::repeatPointer()
{
    // A copy is needed because mouseMoved overwrites mPointer. Buttons and absolute positions are
    // kept, while the zeroed motion also clears getRelativeMotion.
    OIS::MouseState unmoved = mPointer;
    unmoved.X.rel = 0;
    unmoved.Y.rel = 0;
    unmoved.Z.rel = 0;
    mRepeating = true;
    // Calls the handler directly, so it works while the devices are disabled. The event has no
    // device, so listeners must not rely on one.
    mouseMoved(OIS::MouseEvent(nullptr, unmoved));
    mRepeating = false;
}

bool Input::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    // Leaves mAbsolute alone; for device events DeviceMouse has already sent a move if the
    // pointer's place had changed.
    mMouseListeners.forEach([&arg, id](OIS::MouseListener* l) { l->mousePressed(arg, id); });
    return true;
}

bool Input::mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    mMouseListeners.forEach([&arg, id](OIS::MouseListener* l) { l->mouseReleased(arg, id); });
    return true;
}

OIS::MouseState Input::DeviceMouse::placed(const OIS::MouseEvent& arg) const
{
    OIS::MouseState state = arg.state;
    int x = 0;
    int y = 0;
    if (mInput.mWindowHandle && Desktop::getCursorPosInWindow(mInput.mWindowHandle, x, y))
    {
        // The pointer may be outside the window: with a width of 800, 805 becomes 799 and -3
        // becomes 0. The relative motion is left as reported.
        state.X.abs = std::min(std::max(x, 0), std::max(0, state.width - 1));
        state.Y.abs = std::min(std::max(y, 0), std::max(0, state.height - 1));
    }
    return state;
}

void Input::holdPointer(int x, int y)
{
    int atX = 0;
    int atY = 0;
    if (!mEnabled || !mWindowHandle || !Desktop::getCursorPosInWindow(mWindowHandle, atX, atY))
        return;
    if (atX == x && atY == y)
        return;
    Desktop::setCursorPosInClient(mWindowHandle, x, y);
    // Added up, since several holds may happen before the device reports again. Putting the
    // pointer back from 410 to 400 stores -10; if the player then moves by 3, the device reports
    // -7, and taking off -10 restores 3.
    mHeldX += x - atX;
    mHeldY += y - atY;
}

bool Input::DeviceMouse::mouseMoved(const OIS::MouseEvent& arg)
{
    OIS::MouseState state = placed(arg);
    // The jump of the pointer put back is no motion of the player's.
    state.X.rel -= mInput.mHeldX;
    state.Y.rel -= mInput.mHeldY;
    // Cleared so that the jump is taken off only once.
    mInput.mHeldX = 0;
    mInput.mHeldY = 0;
    return mInput.mouseMoved(OIS::MouseEvent(const_cast<OIS::Object*>(arg.device), state));
}

void Input::DeviceMouse::catchUp(const OIS::MouseEvent& arg, const OIS::MouseState& state)
{
    // The input library reports a capture's motion after its buttons: a
    // pointer that moved and clicked between two frames would be pressed
    // where it was before. Its new place goes out first, without motion.
    const Ogre::Vector2 at(positionFraction(state.X.abs, state.width), positionFraction(state.Y.abs, state.height));
    // Exact comparison works because both sides come from the same division of whole pixels; a
    // changed window size also counts as a new place.
    if (at == mInput.mAbsolute)
        return;
    OIS::MouseState moved = state;
    moved.X.rel = 0;
    moved.Y.rel = 0;
    moved.Z.rel = 0;
    // Goes to the wrapper's handler, not to this class's mouseMoved, so the held amounts stay for
    // the device's own motion report. That report still brings the real motion and wheel turn,
    // which would count twice if they were sent here too.
    mInput.mouseMoved(OIS::MouseEvent(const_cast<OIS::Object*>(arg.device), moved));
}

bool Input::DeviceMouse::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    const OIS::MouseState state = placed(arg);
    // The move must come before the press, so that listeners already know the place when the
    // button arrives. One state serves both, so they agree on the position.
    catchUp(arg, state);
    return mInput.mousePressed(OIS::MouseEvent(const_cast<OIS::Object*>(arg.device), state), id);
}

bool Input::DeviceMouse::mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    const OIS::MouseState state = placed(arg);
    // As with a press, so that a drag ends where the pointer really is.
    catchUp(arg, state);
    return mInput.mouseReleased(OIS::MouseEvent(const_cast<OIS::Object*>(arg.device), state), id);
}

Ogre::Vector2 Input::normaliseTouch(const OIS::MultiTouchEvent& arg) const
{
    return Ogre::Vector2(positionFraction(arg.state.X.abs, mWindowWidth),
                         positionFraction(arg.state.Y.abs, mWindowHeight));
}

bool Input::touchMoved(const OIS::MultiTouchEvent& arg)
{
    const Ogre::Vector2 position = normaliseTouch(arg);
    // Must be worked out before mAbsolute is replaced. Going from 0.25 to 0.4 gives 0.15; the
    // mouse speed is not applied.
    mRelative = position - mAbsolute;
    mAbsolute = position;
    mTouchListeners.forEach([&arg](OIS::MultiTouchListener* l) { l->touchMoved(arg); });
    return true;
}

bool Input::touchPressed(const OIS::MultiTouchEvent& arg)
{
    // Sets the starting point, so the first touchMoved measures from this press and not from where
    // an earlier touch ended.
    mAbsolute = normaliseTouch(arg);
    mTouchListeners.forEach([&arg](OIS::MultiTouchListener* l) { l->touchPressed(arg); });
    return true;
}

bool Input::touchReleased(const OIS::MultiTouchEvent& arg)
{
    // The position stays at the last touch, as there is no pointer to follow afterwards.
    mTouchListeners.forEach([&arg](OIS::MultiTouchListener* l) { l->touchReleased(arg); });
    return true;
}

bool Input::touchCancelled(const OIS::MultiTouchEvent& arg)
{
    mTouchListeners.forEach([&arg](OIS::MultiTouchListener* l) { l->touchCancelled(arg); });
    return true;
}

} // namespace Game
