#include "game/tool/ManagerViewMode.h"

#include "game/core/OgreUtils.h"
#include "game/terrain/Terrain.h"
#include "game/tool/DebugViewMode.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/View.h"
#include "gui/Cursor.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreCamera.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace Game
{

namespace
{
/// The zoom path's second key and its tangents, before the yaw turns them.
const Ogre::Vector3 kZoomNearOffset(0.0f, -10.0f, -8.0f);
const Ogre::Vector3 kZoomStartTangent(0.0f, -10.0f, 0.0f);
const Ogre::Vector3 kZoomEndTangent(0.0f, 0.0f, -10.0f);
/** The near end of the zoom path stands this high whatever the start
    height: the first farms' start height and the second key's drop. */
constexpr float kNearCameraHeight = 8.0f;
/// Zoom speed: path fractions per second at a full path's distance from the target.
constexpr float kZoomSpeed = 20.0f;
/// A zoom step that ends this close to the target (in path length) ends on it.
constexpr float kZoomSnapDistance = 0.001f;

/** The middle of the window, as shares of its width and height from its
    top left corner: a point shown there lies clear of the panels along the
    window's edges. */
constexpr float kMiddleLeft = 0.28f;
constexpr float kMiddleRight = 0.72f;
constexpr float kMiddleTop = 0.2f;
constexpr float kMiddleBottom = 0.7f;

// The cursor states of edge scrolling, made once: the camera allocates nothing per frame.
const std::string kCursorScrollLeft = "scroll_left";
const std::string kCursorScrollRight = "scroll_right";
const std::string kCursorScrollUp = "scroll_up";
const std::string kCursorScrollDown = "scroll_down";
const std::string kCursorIdle = "idle";

float signOfValue(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

/// One velocity component slowed down by the step towards zero, stopping at zero.
float slowedDown(float velocity, float step)
{
    return std::fabs(step) > std::fabs(velocity) ? 0.0f : velocity - step;
}
} // namespace

ManagerViewMode::ManagerViewMode(View* view, int scrollingPercent)
    : ViewMode(view)
    , mMaxScrollSpeed(kMaxScrollSpeed * static_cast<float>(scrollingPercent) / 100.0f)
    , mScrollAcceleration(kScrollAcceleration * static_cast<float>(scrollingPercent) / 100.0f)
{
    const Ogre::Quaternion yaw(Ogre::Degree(mYaw), Ogre::Vector3::UNIT_Y);
    mOrientation = yaw * Ogre::Quaternion(Ogre::Degree(mPitch), Ogre::Vector3::UNIT_X);
    fitZoomPath();
    mBorderPath.resize(4);
}

void ManagerViewMode::fitZoomPath()
{
    const float height = mpView ? mpView->getStartHeight() : View::kStartPosition.y;
    if (height == mPathHeight)
        return;
    mPathHeight = height;
    // The path of the start height the game began with, drawn out (or in) to reach the same near camera.
    const float stretch = (height - kNearCameraHeight) / -kZoomNearOffset.y;
    const Ogre::Quaternion yaw(Ogre::Degree(mYaw), Ogre::Vector3::UNIT_Y);
    mZoomKeyFar = Ogre::Vector3::ZERO;
    mZoomKeyNear = yaw * (kZoomNearOffset * stretch);
    mpZoomPath.reset(new Hermite());
    const bool built = mpZoomPath->setPoints(mZoomKeyFar, mZoomKeyNear, kZoomStartTangent * stretch,
                                             yaw * (kZoomEndTangent * stretch));
    QOR_ASSERT(built);
}

void ManagerViewMode::onActivate(ViewMode* previous, bool /*forced*/)
{
    fitZoomPath();
    const Ogre::Ray cameraRay(mpView->getCameraPosition(), mpView->getViewDirection());
    const std::pair<bool, Ogre::Real> result = cameraRay.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0.0f));
    if (!result.first)
    {
        QOR::logMessage(
            QOR::classChannel<ManagerViewMode>(),
            "The camera does not look at the ground: " + Ogre::StringConverter::toString(cameraRay.getOrigin()) + " " +
                Ogre::StringConverter::toString(cameraRay.getDirection()),
            QOR::LL_WARNING);
    }
    QOR_ASSERT_MSG(result.first, StringConverter::toString(cameraRay.getPoint) + " " +
                                     StringConverter::toString(cameraRay.getDirection()));
    mGroundTarget = OgreUtils::toVector2XZ(cameraRay.getPoint(result.second));

    const ManagerViewMode* strategy = dynamic_cast<const ManagerViewMode*>(previous);
    // The node and the debug camera hand the camera back where this mode left it.
    const bool returning = dynamic_cast<const NodeViewMode*>(previous) != nullptr ||
                           dynamic_cast<const DebugViewMode*>(previous) != nullptr;
    if (strategy || returning)
    {
        mZoom = strategy ? strategy->mZoom : mSavedZoom;
        mZoomTarget = mZoom;
        // The camera keeps its place: the node steps back by the camera's offset on the path.
        const Ogre::Vector3 offset = zoomPathPoint(mpZoomPath->getTotalLength() * mZoom);
        mpView->translateNode(-offset);
        mpView->setCameraPosition(offset);
    }
    else
    {
        mZoom = 0.0f;
        mZoomTarget = 0.0f;
    }
    updateZoomLevel();
}

void ManagerViewMode::onDeactivate(ViewMode* /*next*/, bool /*forced*/)
{
    mSavedZoom = mZoom;
    mSavedCameraPosition = mpView->getCameraPosition();
    mSavedCameraOrientation = mpView->getCameraOrientation();
    mFinished = true;
}

void ManagerViewMode::update(float dt)
{
    if (mScrollingEnabled && !mMoving)
        updateScrolling(dt);
    updateZoom(dt);
    updateMove(dt);
}

void ManagerViewMode::updateScrolling(float dt)
{
    if (!mScrolling && mEdgeDirection != Ogre::Vector2::ZERO)
    {
        mScrollDirection = mEdgeDirection;
        mScrolling = true;
    }
    const float step = mScrollAcceleration * dt;
    if (mScrolling)
    {
        mScrollVelocity += OgreUtils::normaliseDiagonal(mScrollDirection) * step;
        mScrollVelocity.x = Ogre::Math::Clamp(mScrollVelocity.x, -mMaxScrollSpeed, mMaxScrollSpeed);
        mScrollVelocity.y = Ogre::Math::Clamp(mScrollVelocity.y, -mMaxScrollSpeed, mMaxScrollSpeed);
        // An axis the direction leaves out slows down on its own.
        if (mScrollDirection.x == 0.0f && mScrollVelocity.x != 0.0f)
            mScrollVelocity.x = slowedDown(mScrollVelocity.x, signOfValue(mScrollVelocity.x) * step);
        if (mScrollDirection.y == 0.0f && mScrollVelocity.y != 0.0f)
            mScrollVelocity.y = slowedDown(mScrollVelocity.y, signOfValue(mScrollVelocity.y) * step);
    }
    else if (mScrollVelocity != Ogre::Vector2::ZERO)
    {
        const Ogre::Vector2 brake = mScrollVelocity.normalisedCopy() * step;
        mScrollVelocity.x = slowedDown(mScrollVelocity.x, brake.x);
        mScrollVelocity.y = slowedDown(mScrollVelocity.y, brake.y);
    }
    if (mScrollVelocity != Ogre::Vector2::ZERO)
        pan(mScrollVelocity * dt);
}

void ManagerViewMode::updateZoom(float dt)
{
    if (!mZoomEnabled || mZoomTarget == mZoom)
        return;
    const float length = mpZoomPath->getTotalLength();
    const float target = length * mZoomTarget;
    const float gap = mZoomTarget - mZoom;
    const float speed = signOfValue(gap) * std::sqrt(std::fabs(gap)) * kZoomSpeed;
    float travelled = length * mZoom + speed * dt;
    bool reached = (speed > 0.0f && travelled >= target) || (speed < 0.0f && travelled <= target);
    if (std::fabs(travelled - target) < kZoomSnapDistance)
    {
        travelled = target;
        reached = true;
    }
    // Past either end of the path the zoom ends on its target as well.
    reached = reached || travelled >= length || travelled <= 0.0f;
    const float fraction = reached ? mZoomTarget : travelled / length;

    // The pitch follows the fraction actually taken, so that it stays tied to the place on the path.
    mpView->pitchCamera(Ogre::Degree((fraction - mZoom) * mPitchPerZoom).valueRadians());
    mZoom = fraction;
    mpView->setCameraPosition(zoomPathPoint(reached ? target : travelled));
    updateZoomLevel();
}

void ManagerViewMode::updateMove(float dt)
{
    if (!mMoveEnabled || !mMoving)
        return;
    const Ogre::Vector2 delta = mMoveTarget - mGroundTarget;
    const float distance = delta.length();
    const float speed = std::sqrt(std::min(distance, mMoveSlowDownDistance) / mMoveSlowDownDistance) * mMoveSpeed;
    Ogre::Vector2 step = delta.normalisedCopy() * speed * dt;
    if (step.length() >= distance)
    {
        mMoving = false;
        step = delta;
    }
    moveGroundTarget(step);
}

void ManagerViewMode::moveTo(const Ogre::Vector2& point, bool instant)
{
    mMoveTarget = limitPoint(point);
    mMoving = true;
    if (instant)
    {
        mMoving = false;
        moveGroundTarget(mMoveTarget - mGroundTarget);
    }
}

void ManagerViewMode::moveToShow(const Ogre::Vector3& point)
{
    const Ogre::Vector3 direction = mpView->getViewDirection();
    if (direction.y >= 0.0f)
    {
        moveTo(OgreUtils::toVector2XZ(point), false);
        return;
    }
    // Where the middle ray through the point meets the ground; off the far
    // end of the zoom path the camera does not look at its ground target
    // straight, and the target keeps the step between the two.
    const Ogre::Vector3 camera = mpView->getCameraPosition();
    const Ogre::Vector2 seen = OgreUtils::toVector2XZ(camera + direction * (camera.y / -direction.y));
    const Ogre::Vector2 through = OgreUtils::toVector2XZ(point + direction * (point.y / -direction.y));
    const Ogre::Vector2 wanted = through + (mGroundTarget - seen);
    moveTo(wanted, false);

    Ogre::Camera* lens = mpView->getCamera();
    if (mZoom <= 0.0f || !lens)
        return;
    // The point as the window will show it once the camera got where the limits let it.
    const Ogre::Vector2 step = mMoveTarget - mGroundTarget;
    const Ogre::Vector3 shown =
        lens->getProjectionMatrix() * (lens->getViewMatrix() * (point - OgreUtils::toVector3XZ(step)));
    const float x = (shown.x + 1.0f) * 0.5f;
    const float y = (1.0f - shown.y) * 0.5f;
    if (x >= kMiddleLeft && x <= kMiddleRight && y >= kMiddleTop && y <= kMiddleBottom)
        return;
    setZoom(0.0f);
    // At the far end the camera looks straight at its ground target.
    moveTo(through, false);
}

Ogre::Vector2 ManagerViewMode::groundDelta(const Ogre::Vector2& screenDelta) const
{
    const Ogre::Quaternion orientation = mpView->getCameraOrientation();
    Ogre::Vector3 forward = orientation * Ogre::Vector3::NEGATIVE_UNIT_Z;
    Ogre::Vector3 side = orientation.xAxis();
    forward.y = 0.0f;
    side.y = 0.0f;
    return OgreUtils::toVector2XZ(forward * screenDelta.y + side * screenDelta.x);
}

void ManagerViewMode::pan(const Ogre::Vector2& screenDelta)
{
    QOR_ASSERT(mpView->getCamera());
    moveGroundTarget(groundDelta(screenDelta));
}

bool ManagerViewMode::hasLimits() const
{
    return mpTerrain && !mpTerrain->getBoundaryPolygon().empty();
}

void ManagerViewMode::moveGroundTarget(const Ogre::Vector2& delta)
{
    const Ogre::Vector2 wanted = mGroundTarget + delta;
    if (!hasLimits() || OgreUtils::isPointInPolygon(wanted, mpTerrain->getBoundaryPolygon()))
    {
        mpView->translateNode(OgreUtils::toVector3XZ(delta));
        mGroundTarget = wanted;
        return;
    }

    // Slide along the border: over the edge nearest the ground target and its two neighbours.
    mMoving = false;
    const std::vector<Ogre::Vector2>& polygon = mpTerrain->getBoundaryPolygon();
    size_t edge = std::numeric_limits<size_t>::max();
    Ogre::Vector2 nearest;
    OgreUtils::closestPointOnPolyline(mGroundTarget, polygon, edge, nearest);
    if (edge == std::numeric_limits<size_t>::max())
        return;
    const size_t count = polygon.size();
    mBorderPath[0] = polygon[(edge + count - 1) % count];
    mBorderPath[1] = polygon[edge];
    mBorderPath[2] = polygon[(edge + 1) % count];
    mBorderPath[3] = polygon[(edge + 2) % count];
    size_t pathEdge = 0;
    Ogre::Vector2 slid = mGroundTarget;
    OgreUtils::closestPointOnPath(wanted, mBorderPath, pathEdge, slid);
    mpView->translateNode(OgreUtils::toVector3XZ(slid - mGroundTarget));
    mGroundTarget = slid;
}

Ogre::Vector2 ManagerViewMode::limitPoint(const Ogre::Vector2& point) const
{
    if (!hasLimits() || OgreUtils::isPointInPolygon(point, mpTerrain->getBoundaryPolygon()))
        return point;
    size_t edge = 0;
    Ogre::Vector2 nearest = point;
    OgreUtils::closestPointOnPolyline(point, mpTerrain->getBoundaryPolygon(), edge, nearest);
    return nearest;
}

void ManagerViewMode::dragPan(float dx, float dy)
{
    if (!mDragPan)
        return;
    const Ogre::Vector2 delta = groundDelta(Ogre::Vector2(kDragPanScale * dx, -kDragPanScale * dy));
    Ogre::Vector2 base = mGroundTarget;
    if (mMoving)
    {
        base = mMoveTarget;
        if (base.squaredDistance(mGroundTarget) > kDragPanLead * kDragPanLead)
            base = mGroundTarget + (mMoveTarget - mGroundTarget).normalisedCopy() * kDragPanLead;
    }
    moveTo(base + delta, false);
}

void ManagerViewMode::startDragPan(VelGui::Cursor* cursor)
{
    mDragPan = true;
    if (cursor)
        cursor->setLocked(true);
}

void ManagerViewMode::stopDragPan(VelGui::Cursor* cursor)
{
    mDragPan = false;
    if (cursor)
        cursor->setLocked(false);
}

void ManagerViewMode::setZoom(float fraction)
{
    if (!mZoomEnabled || fraction == mZoom)
        return;
    mZoomTarget = Ogre::Math::Clamp(mZoomTarget + (fraction - mZoom), 0.0f, 1.0f);
}

void ManagerViewMode::zoomBy(float delta)
{
    setZoom(mZoom + delta);
}

void ManagerViewMode::setScrollDirection(const Ogre::Vector2& direction)
{
    if (mMoving)
        return;
    mScrolling = true;
    mScrollDirection = direction;
}

void ManagerViewMode::stopScrolling()
{
    mScrolling = false;
    mEdgeDirection = Ogre::Vector2::ZERO;
}

void ManagerViewMode::updateEdgeScroll(VelGui::Cursor* cursor)
{
    QOR_ASSERT(cursor);
    const Ogre::Vector2& position = cursor->getPosition();
    const float margin = kEdgeMargin;
    float dx = 0.0f;
    if (position.x - margin < 0.0f)
        dx = -1.0f;
    else if (position.x + margin > 1.0f)
        dx = 1.0f;
    // The window's y runs down, the scroll direction's up.
    float dy = 0.0f;
    if (position.y - margin < 0.0f)
        dy = 1.0f;
    else if (position.y + margin > 1.0f)
        dy = -1.0f;

    mEdgeDirection = Ogre::Vector2(dx, dy);
    if (mEdgeDirection != Ogre::Vector2::ZERO)
    {
        if (!mMoving)
        {
            mScrolling = true;
            mScrollDirection = mEdgeDirection;
        }
        if (dx < 0.0f)
            cursor->setState(kCursorScrollLeft);
        else if (dx > 0.0f)
            cursor->setState(kCursorScrollRight);
        else if (dy < 0.0f)
            cursor->setState(kCursorScrollDown);
        else
            cursor->setState(kCursorScrollUp);
    }
    else
    {
        mScrolling = false;
        if (mPreviousEdgeDirection != Ogre::Vector2::ZERO)
            cursor->setState(kCursorIdle);
    }
    mPreviousEdgeDirection = mEdgeDirection;
}

void ManagerViewMode::resetView()
{
    fitZoomPath();
    mpView->setCameraOrientation(mOrientation);
    mZoom = 0.0f;
    mZoomTarget = 0.0f;
    mpView->setCameraPosition(mpZoomPath->getPoint(0.0f));
    mZoomLevel = 1.0f;
    // The node at the start height, where the camera's middle ray meets the ground at the ground target.
    const Ogre::Vector3 forward = mOrientation * Ogre::Vector3::NEGATIVE_UNIT_Z;
    const float height = mpView->getStartHeight();
    mpView->setNodePosition(Ogre::Vector3(mGroundTarget.x, 0.0f, mGroundTarget.y) - forward * (height / -forward.y));
}

Ogre::Vector3 ManagerViewMode::zoomPathPoint(float distance) const
{
    if (distance <= 0.0f)
        return mpZoomPath->getPoint(0.0f);
    return mpZoomPath->getPoint(mpZoomPath->advance(0.0f, distance));
}

void ManagerViewMode::updateZoomLevel()
{
    mZoomLevel = 1.0f - (mpView->getCameraRelativePosition().y - mZoomKeyFar.y) / mZoomKeyNear.y;
}

} // namespace Game
