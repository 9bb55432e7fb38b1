/*
 * Flies a camera towards scene nodes with a NodeViewMode and checks where it stands each frame,
 * what listeners hear and which target comes next. The NodeCamera fixture holds one mode with a
 * recorder attached from the start, and its helpers create target nodes and begin a glide. Time
 * advances in view updates of a chosen length, so the tests can work out expected positions beside
 * the mode. Tests that leave the mode switch to a small PlainMode, whose preferred pose is applied
 * relative to the centre of view given to addTarget. The last two tests derive their targets from
 * the field sets of a terrain.
 */
#include "game/content/TileContentPlan.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/View.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Game::NodeViewMode;
using Ogre::Quaternion;
using Ogre::Vector3;
using ViewTest::expectNear;
using ViewTest::expectSameTurn;

namespace
{

/// Writes down what it hears, with the glide's progress at that moment.
class GlideRecorder : public Game::NodeViewModeListener
{
public:
    explicit GlideRecorder(const NodeViewMode& mode) : mMode(mode) {}
    void onTravelStarted() override { events.push_back("started"); }
    void onTravelFinished() override { events.push_back("finished"); }
    void onTravelHalfway() override
    {
        events.push_back("halfway");
        // The progress is read while the callback runs, not afterwards, because later updates
        // would already have moved it on.
        halfwayProgress.push_back(mMode.getProgress());
    }

    std::vector<std::string> events;
    std::vector<float> halfwayProgress;

private:
    const NodeViewMode& mMode;
};

/// Leaves the list as soon as a glide starts.
class LeavingListener : public Game::NodeViewModeListener
{
public:
    explicit LeavingListener(NodeViewMode& mode) : mMode(mode) {}
    void onTravelStarted() override
    {
        ++heard;
        // Removing itself from inside the callback changes the listener list while the mode is
        // still telling it, which is the case the listener test needs.
        mMode.removeListener(this);
    }
    void onTravelFinished() override { ++heard; }
    void onTravelHalfway() override { ++heard; }
    // Counts all three events, so it stays at 1 only if nothing reaches this listener after it has
    // removed itself.
    int heard = 0;

private:
    NodeViewMode& mMode;
};

class NodeCamera : public ViewTest::ViewScene
{
protected:
    // The recorder joins before any test adds its own listeners, so it comes first in the order
    // they were added.
    NodeCamera() : mode(view.get()), recorder(mode) { mode.addListener(&recorder); }

    Ogre::SceneNode* targetAt(const Vector3& position, const Quaternion& orientation = Quaternion::IDENTITY)
    {
        // A child of the root node has its local position as its world position, so tests can
        // compare camera positions with these numbers directly.
        return scene->getRootSceneNode()->createChildSceneNode(position, orientation);
    }

    /// The camera at the pose, the mode active on a first target at the other pose.
    void glideFrom(const Vector3& from, const Quaternion& fromTurn, Ogre::SceneNode* target)
    {
        // The camera must stand at its starting pose before the mode is activated, since the glide
        // runs from wherever the camera is at that point.
        view->setNodePosition(from);
        view->setCameraOrientation(fromTurn);
        // The centre of view is the point straight below the target at height 0: a target at (0,
        // 12, -40) gets (0, 0, -40).
        mode.addTarget(target, target->getPosition() - Vector3(0, target->getPosition().y, 0));
        mode.goToFirst();
        view->setViewMode(&mode, false);
    }

    // Must stay declared before the recorder: members are built in declaration order, and the
    // recorder keeps a reference to the mode.
    NodeViewMode mode;
    GlideRecorder recorder;
};

TEST_F(NodeCamera, TheGlideSlowsDownOnTheLastStretchAndEndsExactlyOnTheTarget)
{
    struct Case
    {
        const char* name;
        float distance;
        float speed;
        float slowDown;
        float dt;
    };
    // Traced for the first frame: 40 away the step is the full 20 * 0.04 = 0.8. Starting 3 away it
    // is 20 * sqrt(3 / 5) * 0.04, about 0.62. In the last case it is 20 * sqrt(2 / 5) * 1, about
    // 12.6, far beyond the 2 that are left, so the glide has to stop at the target instead of
    // passing it.
    const Case cases[] = {
        {"the default camera", 40.0f, 20.0f, 5.0f, 0.04f},
        {"the plan tool's camera", 60.0f, 30.0f, 8.0f, 0.02f},
        {"starting inside the slow-down distance", 3.0f, 20.0f, 5.0f, 0.04f},
        {"one long frame passes the target", 2.0f, 20.0f, 5.0f, 1.0f},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A View of its own per case: each glide ends with its View.
        Game::View caseView(scene);
        // Ogre refuses two cameras of the same name in one scene manager, so the counter gives
        // each case its own.
        caseView.setCamera(scene->createCamera("case" + std::to_string(++number)));
        NodeViewMode glide(&caseView);
        glide.setSpeed(c.speed);
        glide.setSlowDownDistance(c.slowDown);
        GlideRecorder heard(glide);
        glide.addListener(&heard);
        const Vector3 start(5, 20, 5);
        const Vector3 direction = Vector3(2, -1, -2).normalisedCopy();
        const Vector3 destination = start + direction * c.distance;
        const Quaternion destinationTurn(Ogre::Degree(-70), Vector3::UNIT_X);
        caseView.setNodePosition(start);
        caseView.setCameraOrientation(Quaternion::IDENTITY);
        glide.addTarget(targetAt(destination, destinationTurn), destination);
        glide.goToFirst();
        caseView.setViewMode(&glide, true);

        // The test keeps its own count of the distance left, using the same rule as the glide.
        // Each step is computed from the distance before the update, so the order inside the loop
        // matters.
        float remaining = c.distance;
        int frames = 0;
        // The frame limit turns a glide that never arrives into a failed assertion below instead
        // of an endless loop.
        while (!glide.isFinished() && frames < 10000)
        {
            // Inside the slow-down distance the step shrinks with the square root of what is left.
            const float step = c.speed * std::sqrt(std::min(remaining, c.slowDown) / c.slowDown) * c.dt;
            caseView.update(c.dt);
            ++frames;
            remaining = std::max(0.0f, remaining - step);
            if (!glide.isFinished())
            {
                EXPECT_NEAR(caseView.getCameraPosition().distance(destination), remaining, 1e-3f) << "frame " << frames;
                EXPECT_LT(glide.getProgress(), 1.0f);
            }
        }
        ASSERT_TRUE(glide.isFinished());
        EXPECT_LT(remaining, 1e-3f) << "the glide ended on the frame whose step reached the target";
        EXPECT_EQ(glide.getProgress(), 1.0f);
        // Compared exactly, unlike the positions on the way: the last frame must set the target's
        // pose itself, not a sum of steps that carries rounding errors.
        EXPECT_EQ(caseView.getCameraPosition(), destination);
        EXPECT_EQ(caseView.getCameraOrientation(), destinationTurn);
        EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "finished"), 1);

        // Arrived, the mode leaves the camera alone.
        caseView.update(c.dt);
        EXPECT_EQ(caseView.getCameraPosition(), destination);
        EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "finished"), 1);
    }
}

TEST_F(NodeCamera, AGlideWhoseCameraAlreadyStandsAtItsTargetEndsAtOnce)
{
    // With start and target equal there is no direction to normalise and no length to divide by,
    // so a careless progress or direction computation would yield NaN, hence the check on each
    // coordinate.
    const Vector3 at(12, 9, -4);
    const Quaternion turn(Ogre::Degree(-50), Vector3::UNIT_X);
    glideFrom(at, turn, targetAt(at, turn));
    view->update(0.04f);

    EXPECT_TRUE(mode.isFinished());
    EXPECT_EQ(mode.getProgress(), 1.0f);
    const Vector3 camera = view->getCameraPosition();
    EXPECT_FALSE(std::isnan(camera.x) || std::isnan(camera.y) || std::isnan(camera.z));
    EXPECT_EQ(camera, at);
    expectSameTurn(view->getCameraOrientation(), turn);
    // No "halfway" here: progress goes to 1 without a stretch in between to report.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "finished"}));
}

TEST_F(NodeCamera, TheGlideBackToAPoseTheCameraHoldsEndsAtOnce)
{
    // Straight down onto the target's centre of view from 10 above it.
    const Quaternion down(Ogre::Degree(-90), Vector3::UNIT_X);
    Ogre::SceneNode* target = targetAt(Vector3(4, 10, 6), down);
    view->setNodePosition(Vector3(4, 10, 6));
    view->setCameraOrientation(down);
    mode.addTarget(target, Vector3(4, 0, 6));
    mode.goToFirst();
    view->setViewMode(&mode, false);
    view->update(0.04f);
    ASSERT_TRUE(mode.isFinished());

    // The next mode prefers the very same pose: the glide back has no length.
    struct PlainMode : Game::ViewMode
    {
        using ViewMode::ViewMode;
        void onActivate(ViewMode*, bool) override { ++activations; }
        int activations = 0;
    } next(view.get());
    // Placed over the centre of view (4, 0, 6), this position gives (4, 10, 6), exactly where the
    // camera already stands.
    next.setPosition(Vector3(0, 10, 0));
    next.setOrientation(down);
    view->setViewMode(&next, false);
    // An unforced change leaves the old mode active until its glide back is over. Even one without
    // length needs the next update to hand over, and the new mode is activated once.
    EXPECT_EQ(view->getActiveMode(), &mode);
    view->update(0.04f);
    EXPECT_EQ(view->getActiveMode(), &next);
    EXPECT_EQ(next.activations, 1);
    expectNear(view->getCameraPosition(), Vector3(4, 10, 6));
}

TEST_F(NodeCamera, ListenersHearTheStartHalfwayOnceAndTheArrival)
{
    // Added between the recorder and the late listener on purpose: when an entry vanishes during a
    // plain loop over the list, the one after it is the one that gets skipped.
    LeavingListener leaving(mode);
    mode.addListener(&leaving);
    GlideRecorder late(mode);
    mode.addListener(&late);

    glideFrom(Vector3(0, 10, 0), Quaternion::IDENTITY, targetAt(Vector3(0, 10, -30)));
    // A listener that leaves while the start is told does not keep the next one from hearing it.
    EXPECT_EQ(leaving.heard, 1);
    EXPECT_EQ(late.events, std::vector<std::string>{"started"});

    run(300, 0.04f);
    ASSERT_TRUE(mode.isFinished());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"started", "halfway", "finished"}));
    ASSERT_EQ(recorder.halfwayProgress.size(), 1u);
    // The report comes from an update that has already passed the threshold, so the recorded
    // progress is strictly greater than it.
    EXPECT_GT(recorder.halfwayProgress[0], Game::NodeViewMode::kHalfwayProgress);
    EXPECT_EQ(late.events, recorder.events);
    EXPECT_EQ(leaving.heard, 1);

    // A new target clears the halfway report: the next glide reports it again.
    mode.addTarget(targetAt(Vector3(0, 10, 30)), Vector3(0, 0, 30));
    // The mode is still active after arriving, so choosing another target is enough to start a new
    // glide, with no further setViewMode.
    mode.goToNext();
    run(300, 0.04f);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"started", "halfway", "finished", "started", "halfway", "finished"}));
}

TEST_F(NodeCamera, TargetsWrapAroundInBothDirections)
{
    // Choosing a target needs at least one in the list; with none, the mode asserts instead of
    // computing an index.
    EXPECT_ASSERTION(mode.goToFirst(), "!mTargets.empty()");
    EXPECT_ASSERTION(mode.goToNext(), "!mTargets.empty()");

    // A single target: next and previous change nothing and tell nobody.
    Ogre::SceneNode* only = targetAt(Vector3(1, 5, 1));
    mode.addTarget(only, Vector3(1, 0, 1));
    mode.goToFirst();
    // Drops whatever goToFirst told, so anything recorded afterwards could only come from the two
    // calls that follow.
    recorder.events.clear();
    mode.goToNext();
    mode.goToPrevious();
    EXPECT_EQ(mode.getCurrentIndex(), 0);
    EXPECT_TRUE(recorder.events.empty());

    mode.clearTargets();
    std::vector<Ogre::SceneNode*> nodes;
    for (int i = 0; i < 3; ++i)
    {
        nodes.push_back(targetAt(Vector3(10.0f * i, 5, 0)));
        mode.addTarget(nodes.back(), Vector3(10.0f * i, 0, 0));
    }
    mode.goToFirst();
    struct Step
    {
        bool next;
        int index;
    };
    // From index 0, the third step forward wraps from 2 to 0, and the next step back wraps from 0
    // to 2. The final two steps cross that lower end again after walking all the way down.
    const Step steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
    for (const Step& step : steps)
    {
        if (step.next)
            mode.goToNext();
        else
            mode.goToPrevious();
        EXPECT_EQ(mode.getCurrentIndex(), step.index);
        EXPECT_EQ(mode.getTarget(), nodes[static_cast<size_t>(step.index)]);
        // The glide's destination is the node's own position at height 5, not the centre of view
        // on the ground below it.
        EXPECT_EQ(mode.getDestination(), nodes[static_cast<size_t>(step.index)]->getPosition());
    }
}

TEST_F(NodeCamera, LeavingForAnotherNodeCameraIsImmediateAndAForcedLeaveJumpsBack)
{
    glideFrom(Vector3(0, 20, 0), Quaternion::IDENTITY, targetAt(Vector3(0, 12, -40)));
    // Three short frames leave most of the roughly 40.8 units still to go, so the mode is left in
    // the middle of its glide.
    run(3, 0.04f);
    ASSERT_FALSE(mode.isFinished());

    NodeViewMode flowers(view.get());
    flowers.addTarget(targetAt(Vector3(5, 8, 5)), Vector3(5, 0, 5));
    flowers.goToFirst();
    view->setViewMode(&flowers, false);
    EXPECT_EQ(view->getActiveMode(), &flowers);
    // Being replaced ends the interrupted glide at once; the old mode does not have to reach its
    // target first.
    EXPECT_TRUE(mode.isFinished());

    // Forced, the camera takes the next mode's pose at once: 15 above, looking down at 45 degrees towards -z.
    struct PlainMode : Game::ViewMode
    {
        using ViewMode::ViewMode;
        void onActivate(ViewMode*, bool) override {}
    } plain(view.get());
    const Quaternion turn(Ogre::Degree(-45), Vector3::UNIT_X);
    plain.setPosition(Vector3(0, 15, 0));
    plain.setOrientation(turn);
    view->setViewMode(&plain, true);
    EXPECT_EQ(view->getActiveMode(), &plain);
    // The centre of view is now that of the second node camera, (5, 0, 5). A ray falling at 45
    // degrees from height 15 travels 15 towards -z, so the camera has to stand 15 further along
    // +z, at z = 20.
    expectNear(view->getCameraPosition(), Vector3(5, 15, 20));
    expectSameTurn(view->getCameraOrientation(), turn);
}

TEST_F(NodeCamera, FieldSetTargetsRunByIdFromTheOneNearestTheLookPoint)
{
    Game::Terrain terrain;
    auto fieldSet = [&](int id, const Vector3& at, std::vector<Vector3> tiles) {
        auto* set = new Game::FieldSet(targetAt(at), id);
        for (size_t i = 0; i < tiles.size(); ++i)
            set->addTile(new Game::Tile(targetAt(tiles[i]), static_cast<int>(i), 0));
        terrain.addFieldSet(set);
        return set;
    };
    // The sets are added in the order 3, 1, 2, so a result that merely kept the order of adding
    // would fail.
    Game::FieldSet* three = fieldSet(3, Vector3(60, 0, 0), {Vector3(58, 0, 2), Vector3(62, 0, 4)});
    Game::FieldSet* one = fieldSet(1, Vector3(0, 0, 0), {Vector3(0, 0, 0)});
    Game::FieldSet* two = fieldSet(2, Vector3(30, 0, 0), {Vector3(28, 0, 0), Vector3(32, 0, 0), Vector3(30, 0, 6)});
    mode.setTerrain(&terrain);

    // Set 2 is nearest to this point, about 9.4 from its tiles' mean and 11.2 from its node, and
    // so comes first. The others follow by id and wrap round: 2, 3, 1.
    mode.setFieldSetTargets(Vector3(35, 0, 10));
    ASSERT_EQ(mode.getTargetCount(), 3u);
    const Game::FieldSet* expected[] = {two, three, one};
    // Each is the mean of the tile positions: for set 2, x = (28 + 32 + 30) / 3 = 30 and z = (0 +
    // 0 + 6) / 3 = 2, which differs from its node at z = 0.
    const Vector3 centres[] = {Vector3(30, 0, 2), Vector3(60, 0, 3), Vector3(0, 0, 0)};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        if (i == 0)
            mode.goToFirst();
        else
            mode.goToNext();
        EXPECT_EQ(mode.getTarget(), expected[i]->getNode());
    }

    // The centres of view are the tiles' mean: leaving for a straight-down pose 10 above puts the camera above it.
    view->setViewMode(&mode, false);
    struct PlainMode : Game::ViewMode
    {
        using ViewMode::ViewMode;
        void onActivate(ViewMode*, bool) override {}
    } plain(view.get());
    plain.setPosition(Vector3(0, 10, 0));
    plain.setOrientation(Quaternion(Ogre::Degree(-90), Vector3::UNIT_X));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        if (i == 0)
            mode.goToFirst();
        else
            mode.goToNext();
        view->setViewMode(&mode, false);
        view->setViewMode(&plain, true);
        expectNear(view->getCameraPosition(), centres[i] + Vector3(0, 10, 0));
        // Gives the camera back to the node mode, so the next round again leaves from it and not
        // from the plain mode.
        view->setViewMode(&mode, true);
    }
}

TEST_F(NodeCamera, AFieldSetTargetIsSeenFromAboveWithAllItsTilesInTheView)
{
    // A field set's node lies on the ground in the land's own turn: the camera glides to look down on
    // the tiles instead, as the strategy camera does, from far enough to see all of them.
    struct Case
    {
        const char* name;
        Vector3 node;
        Quaternion turn;
        int side;      ///< tiles along each edge of the square field set
        float spacing; ///< between tile centres
    };
    const Case cases[] = {
        {"a small square on level ground", Vector3(0, 0, 0), Quaternion::IDENTITY, 4, 2.0f},
        {"a turned land high up", Vector3(100, 12, -40), Quaternion(Ogre::Degree(70), Vector3::UNIT_Y), 6, 2.0f},
        {"a wide land", Vector3(-200, 3, 150), Quaternion::IDENTITY, 24, 2.0f},
    };
    // Fixes the shape of the view that the projection checks at the end rely on: a picture 1.25
    // times as wide as it is high, with clip planes at 1 and 500.
    camera->setAspectRatio(1.25f);
    camera->setNearClipDistance(1.0f);
    camera->setFarClipDistance(500.0f);
    int id = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::Terrain terrain;
        Ogre::SceneNode* node = targetAt(c.node, c.turn);
        auto* set = new Game::FieldSet(node, ++id);
        std::vector<Vector3> tiles;
        for (int x = 0; x < c.side; ++x)
            for (int z = 0; z < c.side; ++z)
            {
                const Vector3 local(static_cast<float>(x) * c.spacing, 0.0f, static_cast<float>(z) * c.spacing);
                set->addTile(new Game::Tile(node->createChildSceneNode(local), x * c.side + z, 0));
                // The tile node is a child of the turned land node, so its world position is the
                // local offset turned and then shifted. The visibility checks need this world
                // position.
                tiles.push_back(c.node + c.turn * local);
            }
        terrain.addFieldSet(set);
        // The terrain has to be set before the targets are built, as they are taken from its field
        // sets.
        mode.setTerrain(&terrain);
        mode.setFieldSetTargets(c.node);
        // From the second case on, this also shows that building the targets replaces the previous
        // ones instead of adding to them.
        ASSERT_EQ(mode.getTargetCount(), 1u);
        mode.goToFirst();
        view->setViewMode(&mode, false);
        // At most 2000 * 0.02 = 40 seconds of flight; the assertion after the loop tells an
        // arrival from running out of frames.
        for (int frame = 0; frame < 2000 && mode.getProgress() < 1.0f; ++frame)
            view->update(0.02f);
        ASSERT_GE(mode.getProgress(), 1.0f);

        const Vector3 eye = view->getCameraPosition();
        EXPECT_GT(eye.y, c.node.y + 5.0f) << "the camera stands above the land";
        EXPECT_LT(view->getViewDirection().y, -0.3f) << "and looks down on it";
        // Ogre caches world transforms until the scene graph is updated, and no frame is rendered
        // here, so the node is refreshed before the view matrix is read.
        camera->getParentSceneNode()->_update(true, true);
        tiles.push_back(Game::TileContentPlan::getTilesCenter(set->getTiles()));
        for (const Vector3& tile : tiles)
        {
            // In view space the camera looks along -z, so a visible point has a negative z. This
            // needs its own check, because the perspective division can also bring points behind
            // the camera into the screen range.
            const Vector3 inView = camera->getViewMatrix() * tile;
            // Ogre divides by w when a matrix is applied to a Vector3, so the picture spans -1 to
            // 1 on both axes.
            const Vector3 onScreen = camera->getProjectionMatrix() * inView;
            EXPECT_LT(inView.z, 0.0f) << "in front of the camera: " << tile;
            EXPECT_LE(std::abs(onScreen.x), 1.0f) << tile;
            EXPECT_LE(std::abs(onScreen.y), 1.0f) << tile;
        }
        // The terrain ends with this round of the loop while the mode lives on, so the mode has to
        // let go of it first.
        mode.setTerrain(nullptr);
    }
}

} // namespace
