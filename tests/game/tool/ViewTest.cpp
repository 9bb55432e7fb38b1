#include "game/tool/ManagerViewMode.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/View.h"
#include "game/tool/ViewMode.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using Game::ManagerViewMode;
using Game::NodeViewMode;
using Game::ViewMode;
using Ogre::Quaternion;
using Ogre::Vector3;
using ViewTest::expectNear;
using ViewTest::expectSameTurn;

namespace
{

/** A camera mode that records its calls. Left, it finishes at once, or
    keeps moving for `framesToFinish` more frames. */
class RecordingMode : public ViewMode
{
public:
    explicit RecordingMode(Game::View* view, int framesToFinish = 0) : ViewMode(view), mFramesToFinish(framesToFinish)
    {
    }

    void onActivate(ViewMode* previous, bool forced) override
    {
        activations.emplace_back(previous, forced);
        mFinished = false;
    }
    void onDeactivate(ViewMode* next, bool forced) override
    {
        deactivations.emplace_back(next, forced);
        mFramesLeft = mFramesToFinish;
        mFinished = mFramesLeft == 0;
    }
    void update(float) override
    {
        ++updates;
        if (!mActive && mFramesLeft > 0 && --mFramesLeft == 0)
            mFinished = true;
    }

    std::vector<std::pair<ViewMode*, bool>> activations;
    std::vector<std::pair<ViewMode*, bool>> deactivations;
    int updates = 0;

private:
    int mFramesToFinish;
    int mFramesLeft = 0;
};

using View = ViewTest::ViewScene;

TEST_F(View, StartsAtTheStartPoseAndBakingKeepsTheCameraInPlace)
{
    const Quaternion start =
        Quaternion(Ogre::Degree(30), Vector3::UNIT_Y) * Quaternion(Ogre::Degree(-45), Vector3::UNIT_X);
    ASSERT_NE(camera->getParentSceneNode(), nullptr);
    expectNear(view->getCameraPosition(), Vector3(10, 18, 15));
    expectSameTurn(view->getCameraOrientation(), start);
    // The engine's camera stands where the View says.
    expectNear(camera->getDerivedPosition(), Vector3(10, 18, 15));
    expectNear(camera->getDerivedDirection(), view->getViewDirection());
    expectNear(view->getViewDirection(), start * Vector3::NEGATIVE_UNIT_Z);

    view->setCameraPosition(Vector3(1, -2, 3));
    expectNear(view->getCameraPosition(), Vector3(11, 16, 18));
    view->bakeCameraIntoNode();
    expectNear(view->getCameraPosition(), Vector3(11, 16, 18));
    expectNear(view->getNodePosition(), Vector3(11, 16, 18));
    expectNear(view->getCameraRelativePosition(), Vector3::ZERO);
    expectNear(camera->getDerivedPosition(), Vector3(11, 16, 18));

    view->pitchCamera(Ogre::Degree(10).valueRadians());
    expectSameTurn(view->getCameraOrientation(), start * Quaternion(Ogre::Degree(10), Vector3::UNIT_X));
}

TEST_F(View, RefusesASecondCameraANullModeAndDirectionsWithoutACamera)
{
    EXPECT_ASSERTION(view->setCamera(camera), "!mpCamera");
    EXPECT_ASSERTION(view->setViewMode(nullptr, false), "viewMode");
    Game::View bare(scene);
    EXPECT_ASSERTION(bare.getViewDirection(), "mpCamera != NULL");
}

TEST_F(View, GroundPointsAndTheSoundListenerFollowTheViewRay)
{
    // Straight down from (0, 10, 0): the view ray meets y = h at (0, h, 0).
    view->setNodePosition(Vector3(0, 10, 0));
    view->setCameraOrientation(Quaternion(Ogre::Degree(-90), Vector3::UNIT_X));
    expectNear(view->getGroundPointAtHeight(0), Vector3(0, 0, 0));
    expectNear(view->getGroundPointAtHeight(4), Vector3(0, 4, 0));
    // Without a mode the listener stands 2 above the ground point.
    expectNear(view->getLookAtPoint(), Vector3(0, 2, 0));

    // The start pose looks down at 45 degrees, yawed by 30: along the ray, 2 short of the ground.
    view->resetCamera();
    const Vector3 direction = view->getViewDirection();
    const Vector3 ground = view->getGroundPointAtHeight(0);
    EXPECT_NEAR(ground.y, 0.0f, 1e-4f);
    expectNear(view->getLookAtPoint(), ground - direction * 2.0f);
    // Looking at the horizon the ground point stays below the camera.
    view->setCameraOrientation(Quaternion::IDENTITY);
    expectNear(view->getGroundPointAtHeight(1), Vector3(10, 1, 15));

    // The flat directions for the listener: back and ahead on the ground plane.
    view->setCameraOrientation(Quaternion(Ogre::Degree(90), Vector3::UNIT_Y) *
                               Quaternion(Ogre::Degree(-45), Vector3::UNIT_X));
    expectNear(view->getFlatBackDirection(), Vector3(1, 0, 0));
    expectNear(view->getHorizontalDirection(), Vector3(-1, 0, 0));
}

TEST_F(View, TheListenerStandsHigherAsTheStrategyCameraZoomsOut)
{
    ManagerViewMode strategy(view.get(), 100);
    view->setViewMode(&strategy, true);
    ASSERT_FLOAT_EQ(strategy.getZoomLevel(), 1.0f);
    const Vector3 ground = view->getGroundPointAtHeight(0);
    expectNear(view->getLookAtPoint(), ground - view->getViewDirection() * 4.5f);
}

TEST_F(View, TheFirstModeIsActivatedAtOnceForcedOrNot)
{
    // A forced switch at the scenario's start finds no mode to wait for.
    for (const bool forced : {false, true})
    {
        Game::View fresh(scene);
        RecordingMode mode(&fresh);
        fresh.setViewMode(&mode, forced);
        EXPECT_EQ(fresh.getActiveMode(), &mode);
        EXPECT_TRUE(mode.isActive());
        ASSERT_EQ(mode.activations.size(), 1u);
        EXPECT_EQ(mode.activations[0], std::make_pair(static_cast<ViewMode*>(nullptr), forced));
    }
}

TEST_F(View, ASwitchWaitsForTheLeavingModesMotion)
{
    RecordingMode gliding(view.get(), 3);
    RecordingMode next(view.get());
    view->setViewMode(&gliding, false);
    view->setViewMode(&next, false);

    // The leaving mode keeps moving the camera until it has finished.
    EXPECT_EQ(view->getActiveMode(), &gliding);
    EXPECT_EQ(view->getPendingMode(), &next);
    EXPECT_FALSE(gliding.isActive());
    run(2, 0.1f);
    EXPECT_EQ(view->getActiveMode(), &gliding);
    EXPECT_TRUE(next.activations.empty());
    view->update(0.1f);
    EXPECT_EQ(view->getActiveMode(), &next);
    EXPECT_EQ(view->getPendingMode(), nullptr);
    ASSERT_EQ(next.activations.size(), 1u);
    EXPECT_EQ(next.activations[0], std::make_pair(static_cast<ViewMode*>(&gliding), false));
    EXPECT_EQ(gliding.updates, 3);
    // The new mode starts with the camera at the node.
    EXPECT_EQ(view->getCameraRelativePosition(), Vector3::ZERO);
}

TEST_F(View, ASecondSwitchDuringTheMotionTakesOverAtOnce)
{
    RecordingMode gliding(view.get(), 5);
    RecordingMode dropped(view.get());
    RecordingMode wanted(view.get());
    view->setViewMode(&gliding, false);
    view->setViewMode(&dropped, false);
    view->update(0.1f);
    // The gliding mode is no longer active: asked again, it is simply finished.
    view->setViewMode(&wanted, false);
    EXPECT_EQ(view->getActiveMode(), &wanted);
    EXPECT_EQ(view->getPendingMode(), nullptr);
    EXPECT_EQ(gliding.deactivations.size(), 1u);
    run(10, 0.1f);
    EXPECT_EQ(view->getActiveMode(), &wanted);
    EXPECT_TRUE(dropped.activations.empty());
}

TEST_F(View, AForcedSwitchRequiresTheLeavingModeToStopAtOnce)
{
    RecordingMode gliding(view.get(), 3);
    RecordingMode next(view.get());
    view->setViewMode(&gliding, false);
    EXPECT_ASSERTION(view->setViewMode(&next, true), "!forced || forced == mpActiveMode->isFinished()");
}

TEST_F(View, TheActiveModeAskedAgainStartsOver)
{
    RecordingMode mode(view.get());
    view->setViewMode(&mode, false);
    view->setViewMode(&mode, false);
    // Not left through onDeactivate: it is simply finished and activated again after itself.
    EXPECT_TRUE(mode.deactivations.empty());
    ASSERT_EQ(mode.activations.size(), 2u);
    EXPECT_EQ(mode.activations[1].first, &mode);
    EXPECT_TRUE(mode.isActive());

    // A mode that was never active is only marked finished.
    RecordingMode idle(view.get());
    idle.deactivate(&mode, false);
    EXPECT_TRUE(idle.isFinished());
    EXPECT_TRUE(idle.deactivations.empty());
}

/// The strategy camera and a node camera over one target, as the manager and plan tools use them.
class ViewSwitch : public ViewTest::ViewScene
{
protected:
    ViewSwitch() : strategy(view.get(), 100), node(view.get())
    {
        target = scene->getRootSceneNode()->createChildSceneNode(Vector3(30, 12, -20),
                                                                 Quaternion(Ogre::Degree(-60), Vector3::UNIT_X));
        node.addTarget(target, Vector3(30, 0, -27));
        node.setSpeed(30.0f);
        node.setSlowDownDistance(8.0f);
        view->setViewMode(&strategy, true);
    }

    /// The manager tool zooms in halfway, the plan tool takes over and its glide ends.
    void zoomThenGlideToTheTarget()
    {
        strategy.setZoom(0.5f);
        run(200, 0.04f);
        ASSERT_FLOAT_EQ(strategy.getZoomFraction(), 0.5f);
        savedPosition = view->getCameraPosition();
        savedOrientation = view->getCameraOrientation();
        view->setViewMode(&node, false);
        ASSERT_EQ(view->getActiveMode(), &node);
        node.goToFirst();
        run(400, 0.04f);
        ASSERT_TRUE(node.isFinished());
        expectNear(view->getCameraPosition(), Vector3(30, 12, -20));
    }

    /// Where the node camera returns to: back from the target's centre of view against the saved view, at the saved height.
    Vector3 returningPose() const
    {
        const Vector3 back = savedOrientation * Vector3::UNIT_Z;
        const float t = savedPosition.y / back.y;
        return Vector3(30, 0, -27) + back * t;
    }

    ManagerViewMode strategy;
    NodeViewMode node;
    Ogre::SceneNode* target = nullptr;
    Vector3 savedPosition;
    Quaternion savedOrientation;
};

TEST_F(ViewSwitch, FromTheStrategyCameraToTheNodeCameraAtOnce)
{
    zoomThenGlideToTheTarget();
    EXPECT_FLOAT_EQ(strategy.getStoredZoom(), 0.5f);
    expectNear(strategy.getStoredPosition(), savedPosition);
    expectSameTurn(strategy.getStoredOrientation(), savedOrientation);
    expectSameTurn(view->getCameraOrientation(), target->getOrientation());
}

TEST_F(ViewSwitch, BackToTheStrategyCameraAfterTheGlideBack)
{
    zoomThenGlideToTheTarget();
    view->setViewMode(&strategy, false);
    EXPECT_EQ(view->getActiveMode(), &node);
    EXPECT_EQ(view->getPendingMode(), &strategy);
    const Vector3 returning = returningPose();
    EXPECT_NEAR(returning.y, savedPosition.y, 1e-4f);

    int frames = 0;
    while (view->getActiveMode() == &node && frames < 1000)
    {
        view->update(0.04f);
        ++frames;
    }
    ASSERT_EQ(view->getActiveMode(), &strategy);
    EXPECT_GT(frames, 5);
    // The glide ended on the returning pose; the strategy camera took up its zoom without moving the camera.
    expectNear(view->getCameraPosition(), returning);
    expectSameTurn(view->getCameraOrientation(), savedOrientation);
    EXPECT_FLOAT_EQ(strategy.getZoomFraction(), 0.5f);
    const Hermite& path = strategy.getZoomPath();
    expectNear(view->getCameraRelativePosition(), path.getPoint(path.advance(0, path.getTotalLength() * 0.5f)));
    const Vector3 ground = view->getGroundPointAtHeight(0);
    expectNear(Ogre::Vector2(ground.x, ground.z), strategy.getGroundTarget());
}

TEST_F(ViewSwitch, AForcedSwitchBackPutsTheCameraOnTheReturningPoseAtOnce)
{
    zoomThenGlideToTheTarget();
    view->setViewMode(&strategy, true);
    EXPECT_EQ(view->getActiveMode(), &strategy);
    EXPECT_EQ(view->getPendingMode(), nullptr);
    expectNear(view->getCameraPosition(), returningPose());
    expectSameTurn(view->getCameraOrientation(), savedOrientation);
    EXPECT_FLOAT_EQ(strategy.getZoomFraction(), 0.5f);
    EXPECT_FLOAT_EQ(strategy.getZoomTarget(), 0.5f);
    // Nothing moves on afterwards.
    run(10, 0.04f);
    expectNear(view->getCameraPosition(), returningPose());
}

} // namespace
