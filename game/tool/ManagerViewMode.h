#pragma once

#include "game/core/Hermite.h"
#include "game/tool/ViewMode.h"

#include <OgreVector.h>

#include <memory>
#include <vector>

namespace VelGui
{
class Cursor;
}

namespace Game
{

class Terrain;

/** The strategy camera of the manager and prop tools: pans over the farm
    by edge scrolling, keys and mouse drag, zooms along a curved path that
    lowers the camera and lifts its pitch, glides to a ground point on
    request, and keeps the ground point it looks at inside the terrain's
    camera-limit polygon, sliding along the border instead of stopping at
    it.

    The camera node stands over the ground target; the camera hangs on the
    zoom path below and in front of the node. States: idle, scrolling (an
    edge, a key or the slowing down after either), moving to a target
    (which holds scrolling off), and zooming (independent of both). Left,
    it keeps its zoom and the camera pose, which the node camera glides
    back to and the next activation takes up again.

    Owned by its tool, which sets the terrain right after construction and
    calls updateEdgeScroll every frame before the View's update. Main
    thread only; nothing is allocated per frame. */
class ManagerViewMode : public ViewMode
{
public:
    static constexpr float kYawDegrees = 30.0f;
    static constexpr float kPitchDegrees = -45.0f;
    /// Scroll speed and acceleration at 100% scrolling; both scale with the user's setting.
    static constexpr float kMaxScrollSpeed = 20.0f;
    static constexpr float kScrollAcceleration = 60.0f;
    static constexpr float kMoveSpeed = 45.0f;            ///< units per second of a move-to glide
    static constexpr float kMoveSlowDownDistance = 10.0f; ///< the move-to glide slows down inside it
    static constexpr float kPitchPerZoomDegrees = 10.0f;  ///< the camera's pitch change over the whole zoom path
    /// The part of the window at each edge where the cursor scrolls, as a fraction of its size.
    static constexpr float kEdgeMargin = 0.018f;
    /// A drag pan's ground delta per pixel of mouse movement.
    static constexpr float kDragPanScale = 0.2f;
    /// How far ahead of the ground target a drag pan may push a running glide.
    static constexpr float kDragPanLead = 3.0f;

    /// scrollingPercent is the user's scrolling setting (100 = normal speed).
    ManagerViewMode(View* view, int scrollingPercent);

    void onActivate(ViewMode* previous, bool forced) override;
    /// Keeps the zoom and the camera pose and finishes at once.
    void onDeactivate(ViewMode* next, bool forced) override;
    /// Scrolling, then zoom, then the move-to glide.
    void update(float dt) override;

    /** Glides (or jumps, when instant) to look at the ground point; a point
        outside the camera limits is replaced by the nearest border point. */
    void moveTo(const Ogre::Vector2& point, bool instant);
    /** Glides to show the world point in the middle of the window at the
        zoom it stands at. Where the camera limits keep the camera from
        bringing the point into the window's middle (clear of the panels
        along its edges), it zooms out to the far end as well, from where
        the limits let every part of the farm show. */
    void moveToShow(const Ogre::Vector3& point);
    /// Moves by a screen delta: y along the view direction, x to the side, both on the ground.
    void pan(const Ogre::Vector2& screenDelta);
    /// Follows the mouse (pixels) while a drag pan runs.
    void dragPan(float dx, float dy);
    void startDragPan(VelGui::Cursor* cursor);
    void stopDragPan(VelGui::Cursor* cursor);
    /// Zooms by a fraction of the zoom path (positive: nearer).
    void zoomBy(float delta);
    /// Zooms to a fraction of the zoom path, 0 far to 1 near.
    void setZoom(float fraction);
    /// Scrolls in the direction (the arrow keys).
    void setScrollDirection(const Ogre::Vector2& direction);
    void stopScrolling();
    /// Scrolls while the cursor stands at a window edge and shows it in the cursor.
    void updateEdgeScroll(VelGui::Cursor* cursor);
    /** The mode's own camera turn and the far end of the zoom path, at the
        view's start height over the ground target. */
    void resetView();

    /// The terrain whose camera-limit polygon bounds the ground target.
    void setTerrain(const Terrain* terrain) { mpTerrain = terrain; }
    void setScrollingEnabled(bool enabled) { mScrollingEnabled = enabled; }
    void setZoomEnabled(bool enabled) { mZoomEnabled = enabled; }

    /// 1 with the camera at the far end of the zoom path, 0 at the near end.
    float getZoomLevel() const { return mZoomLevel; }
    float getZoomFraction() const { return mZoom; }
    float getZoomTarget() const { return mZoomTarget; }
    const Ogre::Vector2& getGroundTarget() const { return mGroundTarget; }
    const Ogre::Vector2& getMoveTarget() const { return mMoveTarget; }
    const Ogre::Vector2& getScrollVelocity() const { return mScrollVelocity; }
    const Ogre::Vector2& getScrollDirection() const { return mScrollDirection; }
    bool isScrolling() const { return mScrolling; }
    bool isMoving() const { return mMoving; }
    bool isDragPanning() const { return mDragPan; }
    float getMaxScrollSpeed() const { return mMaxScrollSpeed; }
    float getScrollAcceleration() const { return mScrollAcceleration; }
    const Hermite& getZoomPath() const { return *mpZoomPath; }
    /// What the mode kept when it was last left.
    float getStoredZoom() const { return mSavedZoom; }
    const Ogre::Vector3& getStoredPosition() const { return mSavedCameraPosition; }
    const Ogre::Quaternion& getStoredOrientation() const { return mSavedCameraOrientation; }

private:
    void updateScrolling(float dt);
    void updateZoom(float dt);
    void updateMove(float dt);
    /// The ground delta of a screen delta, as pan takes it.
    Ogre::Vector2 groundDelta(const Ogre::Vector2& screenDelta) const;
    /// Moves the ground target and the node, sliding along the camera limits.
    void moveGroundTarget(const Ogre::Vector2& delta);
    /// The point itself inside the camera limits, else the nearest border point.
    Ogre::Vector2 limitPoint(const Ogre::Vector2& point) const;
    /// Whether the camera limits bound the ground target (a terrain with a polygon).
    bool hasLimits() const;
    /// The zoom path's point after travelling the distance along it from its start.
    Ogre::Vector3 zoomPathPoint(float distance) const;
    /// The zoom level of the camera's height on the zoom path.
    void updateZoomLevel();
    /** The zoom path from the view's start height down to the near camera,
        which stands at the same height whatever the farm: built anew when
        the start height changed. */
    void fitZoomPath();

    float mYaw = kYawDegrees;                             ///< degrees
    float mPitch = kPitchDegrees;                         ///< degrees
    std::unique_ptr<Hermite> mpZoomPath;                  ///< the camera's offset from the node, far (0) to near (1)
    Ogre::Vector3 mZoomKeyFar;                            ///< the zoom path's first key
    Ogre::Vector3 mZoomKeyNear;                           ///< the zoom path's second key
    float mPathHeight = 0.0f;                             ///< the start height the path was built for
    float mZoomLevel = 1.0f;                              ///< 1 far, 0 near
    Ogre::Vector2 mScrollDirection = Ogre::Vector2::ZERO; ///< where scrolling accelerates to
    Ogre::Vector2 mEdgeDirection = Ogre::Vector2::ZERO;   ///< the window edge under the cursor
    Ogre::Vector2 mPreviousEdgeDirection = Ogre::Vector2::ZERO; ///< the same, one frame before
    Ogre::Vector2 mScrollVelocity = Ogre::Vector2::ZERO;        ///< screen units per second
    Ogre::Vector2 mMoveTarget = Ogre::Vector2::ZERO;            ///< where a move-to glide heads
    Ogre::Vector2 mGroundTarget = Ogre::Vector2::ZERO;          ///< the ground point (x, z) the camera looks at
    float mMaxScrollSpeed;                                      ///< per velocity component
    float mScrollAcceleration;                                  ///< also the slowing down
    bool mScrolling = false;                                    ///< an edge or a key scrolls
    float mMoveSpeed = kMoveSpeed;
    float mMoveSlowDownDistance = kMoveSlowDownDistance;
    float mZoom = 0.0f;                         ///< fraction of the zoom path's length
    float mZoomTarget = 0.0f;                   ///< fraction the zoom heads for
    float mPitchPerZoom = kPitchPerZoomDegrees; ///< degrees over the whole path
    bool mMoving = false;                       ///< a move-to glide runs
    bool mScrollingEnabled = true;
    bool mZoomEnabled = true;
    bool mMoveEnabled = true;
    bool mDragPan = false;                                                 ///< the mouse drags the view
    const Terrain* mpTerrain = nullptr;                                    ///< the camera limits; not owned
    float mSavedZoom = 0.0f;                                               ///< zoom fraction when last left
    Ogre::Vector3 mSavedCameraPosition = Ogre::Vector3::ZERO;              ///< camera's world place when last left
    Ogre::Quaternion mSavedCameraOrientation = Ogre::Quaternion::IDENTITY; ///< camera's world turn when last left
    std::vector<Ogre::Vector2> mBorderPath; ///< the border edges a slide runs along; reused
};

} // namespace Game
