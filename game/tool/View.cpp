/*
 * Combines two scene nodes into one camera pose and decides which camera mode may move them. Modes
 * change the outer node or the inner mount through the small setters, and the getters rebuild the
 * world pose from both, which the ground and listener queries then use. A switch goes through
 * setViewMode, which either calls activate at once or parks the mode until update sees the old one
 * finished. Both paths end in activate, so a mode starts with the mount's offset at zero.
 * setCamera must come before the view direction and look-at queries, which assert a camera.
 */
#include "game/tool/View.h"

#include "game/tool/ManagerViewMode.h"
#include "game/tool/ViewMode.h"
#include "qor/QorAssert.h"

#include <OgreCamera.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Game
{

namespace
{
/// How far short of the ground the sound listener stands: a fixed part and a part per zoom level.
constexpr float kListenerLiftFixed = 2.0f;
// Both parts are measured along the view ray, not straight up: zoom level 2 gives 2 * 2.5 + 2 = 7
// units.
constexpr float kListenerLiftPerZoom = 2.5f;

/// A vector on the ground plane, normalised; zero when it has no length there.
Ogre::Vector3 flattened(Ogre::Vector3 v)
{
    v.y = 0.0f;
    v.normalise();
    return v;
}
} // namespace

const Ogre::Vector3 View::kStartPosition(10.0f, 18.0f, 15.0f);

// The mount is created from mpCameraNode, so the header must keep declaring the camera node before
// the mount.
View::View(Ogre::SceneManager* sceneManager)
    : mpSceneManager(sceneManager)
    , mpCameraNode(sceneManager->getRootSceneNode()->createChildSceneNode())
    , mpCameraMount(mpCameraNode->createChildSceneNode())
    , mStartOrientation(startOrientation())
{
}

// The right-hand factor acts first: the pitch tilts the camera about x, then the yaw swings it
// about the upright axis, which keeps the horizon level. With 30 and -45 degrees the camera looks
// along about (-0.35, -0.71, -0.61).
Ogre::Quaternion View::startOrientation()
{
    return Ogre::Quaternion(Ogre::Degree(kStartYawDegrees), Ogre::Vector3::UNIT_Y) *
           Ogre::Quaternion(Ogre::Degree(kStartPitchDegrees), Ogre::Vector3::UNIT_X);
}

View::~View()
{
    // The camera outlives the View: it leaves the node before the node goes.
    if (mpCamera && mpCamera->getParentSceneNode() == mpCameraMount)
        mpCameraMount->detachObject(mpCamera);
    // The child goes before its parent.
    mpSceneManager->destroySceneNode(mpCameraMount);
    mpSceneManager->destroySceneNode(mpCameraNode);
}

void View::setCamera(Ogre::Camera* camera)
{
    QOR_ASSERT_MSG(!mpCamera, "not ready for camera changing");
    QOR_ASSERT(camera);
    mpCamera = camera;
    // Ogre refuses to attach an object that already hangs on a node, so the camera leaves its old
    // one first.
    if (mpCamera->getParentSceneNode())
        mpCamera->detachFromParent();
    mpCameraMount->attachObject(mpCamera);
}

void View::resetCamera()
{
    // The height comes from mStartHeight, so setStartHeight has to be called before this to take
    // effect. The node's own turn is left as it is.
    mpCameraNode->setPosition(Ogre::Vector3(kStartPosition.x, mStartHeight, kStartPosition.z));
    mpCameraMount->setPosition(Ogre::Vector3::ZERO);
    mpCameraMount->setOrientation(mStartOrientation);
}

void View::setViewMode(ViewMode* viewMode, bool forced)
{
    QOR_ASSERT(viewMode);
    // The first mode has no motion of another to wait for, forced or not.
    if (mpActiveMode)
    {
        // This may finish the mode at once or leave it gliding. If a switch is already waiting,
        // the mode is no longer active and deactivate marks it finished, so the newest request
        // takes over immediately and the earlier pending mode is dropped.
        mpActiveMode->deactivate(viewMode, forced);
        QOR_ASSERT(!forced || forced == mpActiveMode->isFinished());
    }
    if (!mpActiveMode || mpActiveMode->isFinished())
        activate(viewMode, forced);
    else
        mpPendingMode = viewMode;
}

void View::activate(ViewMode* viewMode, bool forced)
{
    ViewMode* previous = mpActiveMode;
    mpActiveMode = viewMode;
    // Cleared before onActivate, so that a switch requested from inside that call is not wiped
    // out.
    mpPendingMode = nullptr;
    // Has to precede onActivate, which may already read or set the camera's offset. The finished
    // flag is not reset here: a mode that wants to glide out later must clear it itself.
    bakeCameraIntoNode();
    viewMode->setActive(true);
    viewMode->onActivate(previous, forced);
}

void View::update(float dt)
{
    if (!mpActiveMode)
        return;
    mpActiveMode->update(dt);
    // Checked after the update, so a glide that ends in this frame hands over in this frame; the
    // new mode gets its first update in the next one.
    if (mpActiveMode->isFinished() && mpPendingMode)
        activate(mpPendingMode, false);
}

Ogre::Vector3 View::getGroundPointAtHeight(float height) const
{
    const Ogre::Ray ray(getCameraPosition(), getViewDirection());
    const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, height));
    // There is no hit when the camera looks parallel to the plane or away from it.
    if (!hit.first)
    {
        Ogre::Vector3 below = ray.getOrigin();
        below.y = height;
        return below;
    }
    return ray.getPoint(hit.second);
}

Ogre::Vector3 View::getLookAtPoint() const
{
    QOR_ASSERT(mpCamera != NULL);
    // The engine's centre ray starts on the near plane; the distance is measured from the camera.
    const Ogre::Ray ray(getCameraPosition(), mpCamera->getCameraToViewportRay(0.5f, 0.5f).getDirection());
    // The direction has unit length, so the hit value is a distance: from height 18 at 45 degrees
    // down it is about 25.5.
    const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0.0f));
    // Looking above the horizon the listener stays at the camera.
    if (!hit.first)
        return ray.getOrigin();
    // Another mode, or none at all, makes the cast null and counts as zoom 0, which leaves just
    // the fixed 2 units.
    const ManagerViewMode* strategy = dynamic_cast<const ManagerViewMode*>(mpActiveMode);
    const float zoom = strategy ? strategy->getZoomLevel() : 0.0f;
    return ray.getPoint(hit.second - (zoom * kListenerLiftPerZoom + kListenerLiftFixed));
}

Ogre::Vector3 View::getFlatBackDirection() const
{
    // A camera looking straight down or up has no ground direction, and the result is then zero,
    // so callers must not count on unit length.
    return flattened(getCameraOrientation() * Ogre::Vector3::UNIT_Z);
}

Ogre::Vector3 View::getHorizontalDirection() const
{
    return -getFlatBackDirection();
}

Ogre::Vector3 View::getViewDirection() const
{
    QOR_ASSERT(mpCamera != NULL);
    return getCameraOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
}

void View::setNodePosition(const Ogre::Vector3& position)
{
    mpCameraNode->setPosition(position);
}

void View::translateNode(const Ogre::Vector3& delta)
{
    mpCameraNode->translate(delta, Ogre::Node::TS_PARENT);
}

const Ogre::Vector3& View::getNodePosition() const
{
    return mpCameraNode->getPosition();
}

void View::setCameraPosition(const Ogre::Vector3& position)
{
    mpCameraMount->setPosition(position);
}

const Ogre::Vector3& View::getCameraRelativePosition() const
{
    return mpCameraMount->getPosition();
}

Ogre::Vector3 View::getCameraPosition() const
{
    // Worked out from the local values, so it is right immediately after a move, without waiting
    // for a scene graph update. It relies on the camera node hanging directly below an unmoved
    // scene root.
    return mpCameraNode->getPosition() + mpCameraNode->getOrientation() * mpCameraMount->getPosition();
}

Ogre::Quaternion View::getCameraOrientation() const
{
    return mpCameraNode->getOrientation() * mpCameraMount->getOrientation();
}

void View::setCameraOrientation(const Ogre::Quaternion& orientation)
{
    mpCameraMount->setOrientation(orientation);
}

void View::pitchCamera(float radians)
{
    mpCameraMount->pitch(Ogre::Radian(radians), Ogre::Node::TS_LOCAL);
}

void View::yawCamera(float radians)
{
    // World space keeps the horizon level; a yaw about the pitched camera's own y axis would roll
    // it.
    mpCameraMount->yaw(Ogre::Radian(radians), Ogre::Node::TS_WORLD);
}

void View::moveCameraRelative(const Ogre::Vector3& delta)
{
    // The delta is turned by the mount before it is added: with a pitch of -45 degrees and no yaw,
    // (0, 0, 10) becomes an offset of about (0, 7.1, 7.1).
    mpCameraMount->translate(delta, Ogre::Node::TS_LOCAL);
}

void View::bakeCameraIntoNode()
{
    // The offset is in the node's space, so it is turned into the parent's first. An unturned node
    // at (10, 18, 15) with offset (0, 0, 4) moves to (10, 18, 19). The offset must be read before
    // it is zeroed.
    mpCameraNode->translate(mpCameraNode->getOrientation() * mpCameraMount->getPosition(), Ogre::Node::TS_PARENT);
    mpCameraMount->setPosition(Ogre::Vector3::ZERO);
}

} // namespace Game
