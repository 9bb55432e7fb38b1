#include "game/entity/Door.h"
#include "game/present/Model.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <cmath>

using Game::Door;
using Ogre::Degree;
using Ogre::Quaternion;
using Ogre::Vector3;

namespace
{

const float kFrame = 0.02f; ///< seconds per update in the tests
/// Long enough for a whole swing whatever the sum of the frames rounds to.
const float kWholeSwing = Door::kSwingSeconds + kFrame;

/// The node's heading about the world's vertical axis in degrees, in [0, 360).
float worldYawDegrees(const Ogre::SceneNode* node)
{
    float degrees = node->_getDerivedOrientation().getYaw(true).valueDegrees();
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

/// The difference of two headings in degrees, in (-180, 180].
float turnBetween(float fromDegrees, float toDegrees)
{
    float turn = std::fmod(toDegrees - fromDegrees, 360.0f);
    if (turn > 180.0f)
        turn -= 360.0f;
    if (turn <= -180.0f)
        turn += 360.0f;
    return turn;
}

#define EXPECT_HEADING(node, degrees) EXPECT_NEAR(turnBetween(worldYawDegrees(node), (degrees)), 0.0f, 0.01f)

class DoorScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
    }
    void TearDown() override { OrvalenTest::clearScenes(); }

    /// A hinge node below a building node turned by the building's yaw.
    Ogre::SceneNode* hinge(float buildingDegrees, float hingeDegrees = 0.0f)
    {
        Ogre::SceneNode* building = scene->getRootSceneNode()->createChildSceneNode(
            Vector3(10, 0, 20), Quaternion(Degree(buildingDegrees), Vector3::UNIT_Y));
        return building->createChildSceneNode(Vector3(1, 0, 0), Quaternion(Degree(hingeDegrees), Vector3::UNIT_Y));
    }

    static void run(Door& door, float seconds)
    {
        for (int frames = static_cast<int>(std::lround(seconds / kFrame)); frames > 0; --frames)
            door.update(kFrame);
    }

    Ogre::SceneManager* scene = nullptr;
};

} // namespace

TEST_F(DoorScene, OpensForSomeonePassingAndClosesAfterItsTime)
{
    Ogre::SceneNode* node = hinge(0.0f);
    Door door(node, true);
    EXPECT_FALSE(door.isSwinging());
    door.update(1.0f);
    EXPECT_HEADING(node, 0.0f); // nobody passed

    door.setOpening(2.0f);
    EXPECT_TRUE(door.isSwinging());
    run(door, kWholeSwing);
    EXPECT_FALSE(door.isSwinging());
    EXPECT_HEADING(node, -90.0f);
    EXPECT_NEAR(door.getOpenTimeLeft(), 2.0f - kWholeSwing, 1e-3f);

    run(door, 1.4f);
    EXPECT_HEADING(node, -90.0f); // stays open while its time lasts
    run(door, 0.2f);
    EXPECT_TRUE(door.isSwinging()); // closing
    EXPECT_EQ(door.getOpenTimeLeft(), 0.0f);
    run(door, kWholeSwing);
    EXPECT_FALSE(door.isSwinging());
    EXPECT_HEADING(node, 0.0f);
    EXPECT_EQ(door.getPosition(), Vector3(11, 0, 20));
    EXPECT_ASSERTION(Door(nullptr, true), "mpDoorNode");
}

TEST_F(DoorScene, SetOpeningOnAnOpenDoorOnlyReplacesTheTime)
{
    Ogre::SceneNode* node = hinge(0.0f);
    Door door(node, true);
    door.setOpening(1.0f);
    run(door, Door::kSwingSeconds / 2);
    const float halfway = worldYawDegrees(node);

    // Asked again while opening: the swing runs on to its end in its own time.
    door.setOpening(3.0f);
    EXPECT_EQ(door.getOpenTimeLeft(), 3.0f);
    EXPECT_HEADING(node, halfway);
    run(door, Door::kSwingSeconds / 2);
    EXPECT_FALSE(door.isSwinging());
    EXPECT_HEADING(node, -90.0f);

    // Asked again while open: no new swing, the new time counts.
    run(door, 1.0f);
    door.setOpening(1.0f);
    EXPECT_FALSE(door.isSwinging());
    run(door, 0.9f);
    EXPECT_HEADING(node, -90.0f);
    run(door, 0.2f + kWholeSwing);
    EXPECT_HEADING(node, 0.0f);
}

TEST_F(DoorScene, TimeRunningOutWhileOpeningClosesFromWhereTheDoorIs)
{
    Ogre::SceneNode* node = hinge(0.0f);
    Door door(node, false);
    door.setOpening(0.19f);
    run(door, 0.2f); // the time ran out in the last frame, 0.2 s into the swing
    const float reached = 90.0f * std::sqrt(0.2f / Door::kSwingSeconds);
    EXPECT_TRUE(door.isSwinging());
    EXPECT_EQ(door.getOpenTimeLeft(), 0.0f);
    EXPECT_HEADING(node, reached);
    door.update(kFrame);
    const float closing = worldYawDegrees(node);
    EXPECT_GT(closing, 0.0f);
    EXPECT_LT(closing, reached); // turning back, without a jump to the open end
    run(door, kWholeSwing);
    EXPECT_FALSE(door.isSwinging());
    EXPECT_HEADING(node, 0.0f);

    // A closing door asked to open turns back from where it is.
    door.setOpening(0.55f);
    run(door, 0.7f);
    ASSERT_TRUE(door.isSwinging());
    const float halfClosed = worldYawDegrees(node);
    EXPECT_GT(halfClosed, 0.0f);
    EXPECT_LT(halfClosed, 90.0f);
    door.setOpening(1.0f);
    door.update(kFrame);
    EXPECT_GT(worldYawDegrees(node), halfClosed);
    run(door, kWholeSwing);
    EXPECT_HEADING(node, 90.0f);
}

TEST_F(DoorScene, DoorsOpenAQuarterTurnFromTheirWorldHeading)
{
    struct Case
    {
        float building; ///< the parent's yaw
        float hinge;    ///< the door node's own yaw
        bool left;
        float open; ///< the world heading of the open door
    };
    const Case cases[] = {
        {0.0f, 0.0f, true, -90.0f},    {0.0f, 0.0f, false, 90.0f},
        {90.0f, 0.0f, true, 0.0f}, // on a building turned by a quarter, not from world north
        {90.0f, 30.0f, false, 210.0f}, {-135.0f, 0.0f, true, 135.0f},
        {30.5f, 0.0f, true, -59.5f}, // a fraction of a degree is kept
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.building << " + " << c.hinge << (c.left ? " left" : " right"));
        Ogre::SceneNode* node = hinge(c.building, c.hinge);
        Door door(node, c.left);
        door.setOpening(1.0f);
        run(door, kWholeSwing);
        EXPECT_HEADING(node, c.open);
        // The door turns about the vertical only.
        EXPECT_LT((node->_getDerivedOrientation() * Vector3::UNIT_Y).distance(Vector3::UNIT_Y), 1e-5f);
        run(door, 1.0f + kWholeSwing);
        EXPECT_HEADING(node, c.building + c.hinge);
    }
}

TEST_F(DoorScene, SwingsFastAtFirstAndSlowsDown)
{
    Ogre::SceneNode* node = hinge(0.0f);
    Door door(node, false);
    door.setOpening(5.0f);
    // The turn follows the square root of the time: a quarter of the time
    // gives half the turn, half of the time about 71 percent.
    const struct
    {
        float time;
        float turn;
    } steps[] = {{0.125f, 45.0f}, {0.25f, 90.0f * std::sqrt(0.5f)}, {0.4f, 90.0f * std::sqrt(0.8f)}};
    float time = 0.0f;
    for (const auto& step : steps)
    {
        door.update(step.time - time);
        time = step.time;
        EXPECT_HEADING(node, step.turn);
    }
}

TEST_F(DoorScene, BundledFarmhouseDoorSwingsItsLeafOnTheHinge)
{
    OrvalenTest::useGeneratedModels();
    Game::Model model("farmhouse");
    model.load("farmhouse_door.model");
    model.createInstance(scene);
    Ogre::SceneNode* node = model.getNode("door", false, Game::Model::NM_EXACT);
    ASSERT_NE(node, nullptr);
    Ogre::Entity* leaf = model.findEntity("leaf", true);
    ASSERT_NE(leaf, nullptr);
    ASSERT_EQ(leaf->getParentSceneNode(), node);

    // Closed, the leaf fills the doorway across x; a left door opens it to
    // stand along +z from the hinge at the doorway's left edge. (The mesh's
    // bounds carry a margin, so their centres are compared.)
    node->_update(true, false);
    const Vector3 closed = leaf->getWorldBoundingBox(true).getCenter();
    EXPECT_LT(closed.distance(Vector3(0, 1, 0)), 0.05f) << closed;

    Door door(node, true);
    door.setOpening(1.0f);
    run(door, kWholeSwing);
    node->_update(true, false);
    const Vector3 open = leaf->getWorldBoundingBox(true).getCenter();
    EXPECT_LT(open.distance(Vector3(-0.5f, 1, 0.5f)), 0.05f) << open;
    EXPECT_NEAR(door.getPosition().x, -0.5f, 1e-5f);
}

TEST_F(DoorScene, NoTimeToStayOpenNeverLeavesTheDoorStandingOpen)
{
    for (float time : {0.0f, -1.0f})
    {
        SCOPED_TRACE(time);
        Ogre::SceneNode* node = hinge(30.0f);
        Door door(node, false);
        door.setOpening(time);
        EXPECT_FALSE(door.isSwinging());
        run(door, kWholeSwing);
        EXPECT_HEADING(node, 30.0f);

        // An open door told so closes at once.
        door.setOpening(5.0f);
        run(door, kWholeSwing);
        EXPECT_HEADING(node, 120.0f);
        door.setOpening(time);
        EXPECT_TRUE(door.isSwinging());
        EXPECT_EQ(door.getOpenTimeLeft(), 0.0f);
        run(door, kWholeSwing);
        EXPECT_HEADING(node, 30.0f);
    }
}
