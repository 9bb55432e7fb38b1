#include "game/terrain/Terrain.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using Game::ManagerViewMode;
using Ogre::Quaternion;
using Ogre::Vector2;
using Ogre::Vector3;
using ViewTest::CursorDouble;
using ViewTest::expectNear;
using ViewTest::expectSameTurn;

namespace
{

/// The camera looks down at 45 degrees towards -z, so a screen delta (x, y) moves the ground by (x, -y cos 45).
const Quaternion kLookNorth(Ogre::Degree(-45), Vector3::UNIT_X);
const float kCos45 = 0.70710677f;

/** The strategy camera over a farm whose camera limits are the square
    from (-10, -10) to (10, 10), active and looking at the ground point (0, 0). */
class StrategyCamera : public ViewTest::ViewScene
{
protected:
    StrategyCamera() : mode(view.get(), 100), folder("strategy_limits")
    {
        folder.write("squarefarm.cameralimits", "<limits><polygon><p x=\"-10\" y=\"-10\"/><p x=\"10\" y=\"-10\"/>"
                                                "<p x=\"10\" y=\"10\"/><p x=\"-10\" y=\"10\"/></polygon></limits>");
        terrain = std::make_unique<Game::Terrain>();
        terrain->loadCameraLimits("squarefarm");
        mode.setTerrain(terrain.get());
        view->setNodePosition(Vector3(0, 15, 15));
        view->setCameraOrientation(kLookNorth);
        view->setViewMode(&mode, true);
    }

    /// Where the camera's view ray meets the ground.
    Vector2 seenGround() const
    {
        const Vector3 ground = view->getGroundPointAtHeight(0);
        return Vector2(ground.x, ground.z);
    }

    ManagerViewMode mode;
    OrvalenTest::ResourceFolder folder;
    std::unique_ptr<Game::Terrain> terrain;
    CursorDouble cursor;
};

TEST_F(StrategyCamera, StartsOnTheGroundPointItLooksAtWithTheCameraAtTheNode)
{
    expectNear(mode.getGroundTarget(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(mode.getZoomFraction(), 0.0f);
    EXPECT_FLOAT_EQ(mode.getZoomLevel(), 1.0f);
    expectNear(view->getCameraPosition(), Vector3(0, 15, 15));
    expectNear(view->getCameraRelativePosition(), Vector3::ZERO);

    // The reset takes the mode's own turn and the far end of the zoom path.
    mode.setZoom(1.0f);
    run(100, 0.04f);
    mode.resetView();
    expectSameTurn(view->getCameraOrientation(),
                   Quaternion(Ogre::Degree(30), Vector3::UNIT_Y) * Quaternion(Ogre::Degree(-45), Vector3::UNIT_X));
    expectNear(view->getCameraRelativePosition(), Vector3::ZERO);
    EXPECT_EQ(mode.getZoomFraction(), 0.0f);
    EXPECT_EQ(mode.getZoomTarget(), 0.0f);
    EXPECT_EQ(mode.getZoomLevel(), 1.0f);
}

TEST_F(StrategyCamera, ZoomRunsAlongThePathAndThePitchFollowsIt)
{
    const Vector3 near = Quaternion(Ogre::Degree(30), Vector3::UNIT_Y) * Vector3(0, -10, -8);
    mode.setZoom(1.0f);
    run(200, 0.04f);
    EXPECT_EQ(mode.getZoomFraction(), 1.0f);
    expectNear(view->getCameraRelativePosition(), near);
    EXPECT_NEAR(mode.getZoomLevel(), 0.0f, 1e-5f);
    // Over the whole path the camera pitches up by 10 degrees.
    expectSameTurn(view->getCameraOrientation(), kLookNorth * Quaternion(Ogre::Degree(10), Vector3::UNIT_X));
    // Zooming does not move the ground point.
    expectNear(mode.getGroundTarget(), Vector2(0, 0));

    // Wheel steps in and out, each overshooting its target on a long frame, end at the start exactly.
    const float steps[] = {-0.3f, 0.1f, -0.45f, 0.2f, -0.7f, 0.05f};
    for (const float step : steps)
    {
        mode.zoomBy(step);
        run(3, 0.25f);
    }
    mode.setZoom(0.0f);
    run(200, 0.04f);
    EXPECT_EQ(mode.getZoomFraction(), 0.0f);
    expectNear(view->getCameraRelativePosition(), Vector3::ZERO);
    EXPECT_NEAR(mode.getZoomLevel(), 1.0f, 1e-5f);
    expectSameTurn(view->getCameraOrientation(), kLookNorth, 1e-5f);

    // Halfway along the path's length the camera is halfway pitched.
    mode.setZoom(0.5f);
    run(200, 0.04f);
    EXPECT_EQ(mode.getZoomFraction(), 0.5f);
    const Hermite& path = mode.getZoomPath();
    expectNear(view->getCameraRelativePosition(), path.getPoint(path.advance(0, path.getTotalLength() * 0.5f)));
    expectSameTurn(view->getCameraOrientation(), kLookNorth * Quaternion(Ogre::Degree(5), Vector3::UNIT_X));
}

TEST_F(StrategyCamera, ZoomRequestsAreClampedToThePath)
{
    struct Case
    {
        const char* name;
        std::vector<float> zoomBy;
        float target;
    };
    const std::vector<Case> cases = {
        {"a wheel step", {0.25f}, 0.25f},
        {"steps before the zoom moves add up", {0.25f, 0.25f}, 0.5f},
        {"beyond the near end", {0.6f, 0.6f}, 1.0f},
        {"beyond the far end", {-0.2f}, 0.0f},
        {"out and back in", {-0.5f, 0.3f}, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mode.resetView();
        for (const float step : c.zoomBy)
            mode.zoomBy(step);
        EXPECT_FLOAT_EQ(mode.getZoomTarget(), c.target);
        EXPECT_EQ(mode.getZoomFraction(), 0.0f) << "the zoom moves on the next update";
    }
    mode.resetView();
    mode.setZoomEnabled(false);
    mode.setZoom(0.5f);
    run(10, 0.04f);
    EXPECT_EQ(mode.getZoomTarget(), 0.0f);
    EXPECT_EQ(mode.getZoomFraction(), 0.0f);
}

TEST_F(StrategyCamera, TheCursorAtAWindowEdgeScrollsAndShowsTheDirection)
{
    struct Case
    {
        const char* name;
        Vector2 cursorAt;
        Vector2 direction;
        std::string state;
    };
    const Case cases[] = {
        {"left", Vector2(0.01f, 0.5f), Vector2(-1, 0), "scroll_left"},
        {"right", Vector2(0.99f, 0.5f), Vector2(1, 0), "scroll_right"},
        {"top", Vector2(0.5f, 0.01f), Vector2(0, 1), "scroll_up"},
        {"bottom", Vector2(0.5f, 0.99f), Vector2(0, -1), "scroll_down"},
        {"top left corner: the side wins", Vector2(0.0f, 0.0f), Vector2(-1, 1), "scroll_left"},
        {"bottom right corner", Vector2(1.0f, 1.0f), Vector2(1, -1), "scroll_right"},
        {"just inside the left margin", Vector2(0.0179f, 0.5f), Vector2(-1, 0), "scroll_left"},
        {"on the margin", Vector2(0.018f, 0.5f), Vector2(0, 0), ""},
        {"the middle", Vector2(0.5f, 0.5f), Vector2(0, 0), ""},
    };
    const float dt = 0.1f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // From the middle, standing still.
        cursor.setPosition(Vector2(0.5f, 0.5f));
        mode.updateEdgeScroll(&cursor);
        mode.stopScrolling();
        while (mode.getScrollVelocity() != Vector2::ZERO)
            view->update(dt);
        cursor.states.clear();

        cursor.setPosition(c.cursorAt);
        mode.updateEdgeScroll(&cursor);
        view->update(dt);
        const bool atEdge = c.direction != Vector2::ZERO;
        EXPECT_EQ(mode.isScrolling(), atEdge);
        if (!atEdge)
        {
            EXPECT_TRUE(cursor.states.empty());
            EXPECT_EQ(mode.getScrollVelocity(), Vector2::ZERO);
            continue;
        }
        EXPECT_EQ(mode.getScrollDirection(), c.direction);
        EXPECT_EQ(cursor.states, std::vector<std::string>{c.state});
        // Diagonals are scaled to unit length: 0.70710677 per axis.
        const float perAxis = (c.direction.x != 0 && c.direction.y != 0) ? kCos45 : 1.0f;
        expectNear(mode.getScrollVelocity(), c.direction * perAxis * 60.0f * dt, 1e-5f);

        // Every frame at the edge sets the state again; leaving the edge sets "idle" once.
        mode.updateEdgeScroll(&cursor);
        cursor.setPosition(Vector2(0.5f, 0.5f));
        mode.updateEdgeScroll(&cursor);
        mode.updateEdgeScroll(&cursor);
        EXPECT_EQ(cursor.states, (std::vector<std::string>{c.state, c.state, "idle"}));
        EXPECT_FALSE(mode.isScrolling());
    }
}

TEST_F(StrategyCamera, ScrollingAcceleratesToItsTopSpeedAndSlowsDownToAStop)
{
    const float dt = 0.05f;
    const float speedStep = 60.0f * dt;
    mode.setScrollDirection(Vector2(1, 0));
    std::vector<float> speeds;
    for (int i = 0; i < 9; ++i)
    {
        view->update(dt);
        speeds.push_back(mode.getScrollVelocity().x);
    }
    // 3 per frame up to the top speed of 20.
    const std::vector<float> accelerating = {3, 6, 9, 12, 15, 18, 20, 20, 20};
    for (size_t i = 0; i < speeds.size(); ++i)
        EXPECT_NEAR(speeds[i], accelerating[i], 1e-4f) << "frame " << i;

    // Turning to the other axis: x slows down on its own while y speeds up.
    mode.setScrollDirection(Vector2(0, 1));
    view->update(dt);
    expectNear(mode.getScrollVelocity(), Vector2(20 - speedStep, speedStep));

    // Let go: both slow down along the velocity until they stop, never past zero.
    mode.stopScrolling();
    const Vector2 before = mode.getScrollVelocity();
    view->update(dt);
    expectNear(mode.getScrollVelocity(), before - before.normalisedCopy() * speedStep);
    int frames = 0;
    while (mode.getScrollVelocity() != Vector2::ZERO && frames < 100)
    {
        view->update(dt);
        EXPECT_GE(mode.getScrollVelocity().x, 0.0f);
        EXPECT_GE(mode.getScrollVelocity().y, 0.0f);
        ++frames;
    }
    EXPECT_LT(frames, 10);

    // The user's scrolling setting scales speed and acceleration.
    ManagerViewMode slow(view.get(), 50);
    EXPECT_FLOAT_EQ(slow.getMaxScrollSpeed(), 10.0f);
    EXPECT_FLOAT_EQ(slow.getScrollAcceleration(), 30.0f);
}

TEST_F(StrategyCamera, PanningMovesTheNodeWithTheGroundTarget)
{
    // Screen x is the camera's side, screen y its flattened view direction (not made unit length again).
    mode.pan(Vector2(2, 4));
    expectNear(mode.getGroundTarget(), Vector2(2, -4 * kCos45));
    expectNear(seenGround(), mode.getGroundTarget());
    expectNear(view->getCameraPosition(), Vector3(2, 15, 15 - 4 * kCos45));

    // Keys scroll the same way as the edge: a frame at a speed of 3 towards +x.
    mode.setScrollDirection(Vector2(1, 0));
    view->update(0.05f);
    expectNear(mode.getGroundTarget(), Vector2(2 + 3 * 0.05f, -4 * kCos45));
    expectNear(seenGround(), mode.getGroundTarget());

    Game::View bare(scene);
    ManagerViewMode unseen(&bare, 100);
    EXPECT_ASSERTION(unseen.pan(Vector2(1, 0)), "mpView->getCamera()");
}

TEST_F(StrategyCamera, AMoveThatWouldLeaveTheLimitsSlidesAlongTheBorder)
{
    struct Case
    {
        const char* name;
        Vector2 from;
        Vector2 delta;
        Vector2 expected;
    };
    const Case cases[] = {
        {"inside", Vector2(0, 0), Vector2(3, 4), Vector2(3, 4)},
        {"across the right edge", Vector2(9, 0), Vector2(3, 4), Vector2(10, 4)},
        {"across the top edge", Vector2(0, 9), Vector2(-2, 5), Vector2(-2, 10)},
        {"into the corner", Vector2(9, 9), Vector2(5, 5), Vector2(10, 10)},
        {"round the corner onto the next edge", Vector2(9.5f, 8), Vector2(-1, 6), Vector2(8.5f, 10)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mode.moveTo(c.from, true);
        ASSERT_LT(mode.getGroundTarget().distance(c.from), 1e-4f);
        const Vector3 node = view->getNodePosition();
        // A screen delta that makes the ground delta of the case.
        mode.pan(Vector2(c.delta.x, -c.delta.y / kCos45));
        expectNear(mode.getGroundTarget(), c.expected);
        const Vector2 moved = c.expected - c.from;
        expectNear(view->getNodePosition(), node + Vector3(moved.x, 0, moved.y));
        expectNear(seenGround(), mode.getGroundTarget());
    }

    // Sliding stops a running glide.
    mode.moveTo(Vector2(9, 0), true);
    mode.moveTo(Vector2(0, 0), false);
    mode.pan(Vector2(5, 0));
    EXPECT_FALSE(mode.isMoving());
}

TEST_F(StrategyCamera, MoveToGlidesToItsTargetOrToTheNearestBorderPoint)
{
    mode.moveTo(Vector2(6, 8), false);
    EXPECT_TRUE(mode.isMoving());
    // Keys don't scroll during the glide.
    mode.setScrollDirection(Vector2(1, 0));
    EXPECT_FALSE(mode.isScrolling());
    const float dt = 0.04f;
    float remaining = 10.0f;
    int frames = 0;
    while (mode.isMoving() && frames < 1000)
    {
        const float step = std::sqrt(std::min(remaining, 10.0f) / 10.0f) * 45.0f * dt;
        view->update(dt);
        remaining = std::max(0.0f, remaining - step);
        if (mode.isMoving())
        {
            EXPECT_NEAR(mode.getGroundTarget().distance(Vector2(6, 8)), remaining, 1e-3f);
        }
        ++frames;
    }
    expectNear(mode.getGroundTarget(), Vector2(6, 8));
    expectNear(seenGround(), Vector2(6, 8));
    EXPECT_EQ(mode.getScrollVelocity(), Vector2::ZERO);

    // A target outside the limits is replaced by the nearest border point, instantly or by a glide.
    mode.moveTo(Vector2(25, 3), true);
    expectNear(mode.getGroundTarget(), Vector2(10, 3));
    mode.moveTo(Vector2(-4, -30), false);
    expectNear(mode.getMoveTarget(), Vector2(-4, -10));
    run(200, dt);
    expectNear(mode.getGroundTarget(), Vector2(-4, -10));
    expectNear(seenGround(), Vector2(-4, -10));

    // A camera that looks from outside the limits (a new view, limits read later) jumps onto their border.
    mode.setTerrain(nullptr);
    mode.moveTo(Vector2(30, 30), true);
    mode.setTerrain(terrain.get());
    mode.moveTo(Vector2(-25, -30), true);
    expectNear(mode.getGroundTarget(), Vector2(-10, -10));
    expectNear(seenGround(), Vector2(-10, -10));
}

TEST_F(StrategyCamera, ADragPanFollowsTheMouseWithTheGlide)
{
    mode.dragPan(50, 0);
    EXPECT_FALSE(mode.isMoving()) << "no drag without startDragPan";

    mode.startDragPan(&cursor);
    EXPECT_TRUE(cursor.isLocked());
    EXPECT_TRUE(mode.isDragPanning());
    // 0.2 ground units per pixel; the mouse moving up (negative y) pushes the view forward.
    mode.dragPan(10, -10);
    expectNear(mode.getMoveTarget(), Vector2(2, -2 * kCos45));
    EXPECT_TRUE(mode.isMoving());

    // A drag during a long glide starts from at most 3 ahead of the ground target.
    mode.moveTo(Vector2(0, 8), false);
    mode.dragPan(5, 0);
    expectNear(mode.getMoveTarget(), Vector2(1, 3));

    run(200, 0.04f);
    expectNear(mode.getGroundTarget(), Vector2(1, 3));
    mode.stopDragPan(&cursor);
    EXPECT_FALSE(cursor.isLocked());
    EXPECT_FALSE(mode.isDragPanning());
}

TEST_F(StrategyCamera, ACameraThatDoesNotSeeTheGroundCannotTakeTheStrategyCamera)
{
    ManagerViewMode other(view.get(), 100);
    view->setCameraOrientation(Quaternion::IDENTITY);
    EXPECT_ASSERTION(view->setViewMode(&other, true), "result.first");
}

} // namespace
