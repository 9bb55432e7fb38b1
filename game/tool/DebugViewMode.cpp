#include "game/tool/DebugViewMode.h"

#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreMath.h>

namespace Game
{

namespace
{
/// How far a unit of mouse motion pans (left button) the camera node.
const float kPanPerMotion = 0.1f;
/// How far a unit of mouse motion turns (right button) the camera.
const Ogre::Degree kTurnPerMotion(-0.13f);
/// The wheel's travel along the view for one step of its motion.
const float kWheelDivisor = 100.0f;
/// Units per second of the W, A, S, D flight.
const float kFlightSpeed = 4.0f;

void printValue(float value)
{
    if (QOR::Log* log = QOR::Log::singlePtr())
        log->print(value);
}
}

DebugViewMode::DebugViewMode(View* view) : ViewMode(view) {}

void DebugViewMode::onActivate(ViewMode*, bool) {}

void DebugViewMode::onDeactivate(ViewMode* next, bool)
{
    if (next)
    {
        // The strategy camera gets its camera back where it left it.
        const ManagerViewMode* strategy = dynamic_cast<const ManagerViewMode*>(next);
        mpView->setNodePosition(strategy ? strategy->getStoredPosition() : next->getPosition());
        mpView->setCameraPosition(Ogre::Vector3::ZERO);
        mpView->setCameraOrientation(strategy ? strategy->getStoredOrientation() : next->getOrientation());
    }
    mFinished = true;
}

void DebugViewMode::setMoveSpeed(float speed)
{
    mMoveSpeed = speed;
    printValue(speed);
}

void DebugViewMode::setTurnSpeed(float speed)
{
    mTurnSpeed = speed;
    printValue(speed);
}

void DebugViewMode::update(float dt)
{
    if (mMoveDirection != MOVE_NONE)
        move(dt * mMoveSpeed);
    if (mTurnDirection != TURN_NONE)
        turn(dt * mTurnSpeed);
    fly(dt);
}

void DebugViewMode::move(float step)
{
    switch (mMoveDirection)
    {
    case MOVE_RIGHT:
        mpView->moveCameraRelative(Ogre::Vector3(step, 0, 0));
        break;
    case MOVE_LEFT:
        mpView->moveCameraRelative(Ogre::Vector3(-step, 0, 0));
        break;
    case MOVE_UP:
        mpView->translateNode(Ogre::Vector3(0, step, 0));
        break;
    case MOVE_DOWN:
        mpView->translateNode(Ogre::Vector3(0, -step, 0));
        break;
    case MOVE_FORWARD:
    case MOVE_BACKWARD:
    {
        Ogre::Vector3 ahead = mpView->getViewDirection();
        ahead.y = 0;
        ahead.normalise();
        mpView->translateNode(ahead * (mMoveDirection == MOVE_FORWARD ? step : -step));
        break;
    }
    default:
        QOR_ASSERT(false);
    }
}

void DebugViewMode::turn(float angle)
{
    switch (mTurnDirection)
    {
    case PITCH_UP:
        mpView->pitchCamera(angle);
        break;
    case PITCH_DOWN:
        mpView->pitchCamera(-angle);
        break;
    case YAW_LEFT:
        mpView->yawCamera(angle);
        break;
    case YAW_RIGHT:
        mpView->yawCamera(-angle);
        break;
    default:
        QOR_ASSERT(false);
    }
}

void DebugViewMode::fly(float dt)
{
    // A later key wins: S over W, as D over A.
    Ogre::Vector3 keys = Ogre::Vector3::ZERO;
    if (mFlight.keyD)
        keys.x = 1;
    if (mFlight.keyA)
        keys.x = -1;
    if (mFlight.keyW)
        keys.z = -1;
    if (mFlight.keyS)
        keys.z = 1;
    if (mFlight.leftButton)
    {
        const Ogre::Vector3 across = mpView->getCameraOrientation() * Ogre::Vector3::UNIT_X;
        mpView->translateNode(across * kPanPerMotion * mFlight.relativeX +
                              across.crossProduct(Ogre::Vector3::UNIT_Y) * kPanPerMotion * mFlight.relativeY);
    }
    if (mFlight.rightButton)
    {
        mpView->pitchCamera(Ogre::Radian(kTurnPerMotion * mFlight.relativeY).valueRadians());
        mpView->yawCamera(Ogre::Radian(kTurnPerMotion * mFlight.relativeX).valueRadians());
    }
    if (mFlight.wheel != 0.0f)
        mpView->translateNode(mpView->getViewDirection() * (mFlight.wheel / kWheelDivisor));
    mpView->moveCameraRelative(keys * dt * kFlightSpeed);
    mFlight.relativeX = mFlight.relativeY = mFlight.wheel = 0.0f;
}

} // namespace Game
