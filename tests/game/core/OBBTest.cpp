#include "game/core/OBB.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <Ogre.h>

#include <memory>

using Ogre::Quaternion;
using Ogre::Vector3;

namespace
{

OBB makeBox(const Vector3& centre, const Quaternion& orientation, const Vector3& halfSizes)
{
    OBB box;
    box.setCentre(centre);
    box.setOrientation(orientation);
    box.setHalfSizes(halfSizes);
    return box;
}

const Vector3 kUnitHalf(0.5f, 0.5f, 0.5f);

Quaternion turn(float degrees, const Vector3& axis)
{
    return Quaternion(Ogre::Degree(degrees), axis.normalisedCopy());
}

} // namespace

TEST(OBB, NewBoxSitsAtTheOriginWithoutSize)
{
    const OBB box;
    EXPECT_EQ(box.getCentre(), Vector3::ZERO);
    EXPECT_EQ(box.getOrientation(), Quaternion::IDENTITY);
    EXPECT_EQ(box.getHalfSizes(), Vector3::ZERO);
    EXPECT_EQ(box.getAxis(0), Vector3::UNIT_X);
    EXPECT_EQ(box.getAxis(1), Vector3::UNIT_Y);
    EXPECT_EQ(box.getAxis(2), Vector3::UNIT_Z);

    // A point-like box: inside a unit box at the origin, clear of one beside it.
    EXPECT_TRUE(OBB::intersects(box, makeBox(Vector3::ZERO, Quaternion::IDENTITY, kUnitHalf)));
    EXPECT_FALSE(OBB::intersects(box, makeBox(Vector3(2.0f, 0.0f, 0.0f), Quaternion::IDENTITY, kUnitHalf)));
}

TEST(OBB, SetOrientationKeepsTheAxes)
{
    OBB box;
    const Quaternion q = turn(30.0f, Vector3(1.0f, 2.0f, 3.0f));
    box.setOrientation(q);
    EXPECT_EQ(box.getOrientation(), q);
    EXPECT_TRUE(box.getAxis(0).positionEquals(q.xAxis()));
    EXPECT_TRUE(box.getAxis(1).positionEquals(q.yAxis()));
    EXPECT_TRUE(box.getAxis(2).positionEquals(q.zAxis()));
}

TEST(OBB, SeparatingAxisOverlap)
{
    const Quaternion none = Quaternion::IDENTITY;
    const Quaternion yaw45 = turn(45.0f, Vector3::UNIT_Y);
    struct Case { OBB first; OBB second; bool overlap; const char* what; };
    const Case cases[] = {
        {makeBox(Vector3::ZERO, none, kUnitHalf), makeBox(Vector3(1.0f, 0, 0), none, kUnitHalf), true,
         "faces touching"},
        {makeBox(Vector3::ZERO, none, kUnitHalf), makeBox(Vector3(1.01f, 0, 0), none, kUnitHalf), false,
         "0.01 apart"},
        {makeBox(Vector3::ZERO, none, kUnitHalf), makeBox(Vector3(0, 0, -1.01f), none, kUnitHalf), false,
         "0.01 apart along z"},
        {makeBox(Vector3::ZERO, yaw45, kUnitHalf), makeBox(Vector3(1.0f, 0, 0), yaw45, kUnitHalf), true,
         "both turned 45 degrees, centres 1 apart"},
        {makeBox(Vector3::ZERO, yaw45, kUnitHalf), makeBox(Vector3(1.5f, 0, 0), yaw45, kUnitHalf), false,
         "both turned 45 degrees, centres 1.5 apart"},
        {makeBox(Vector3::ZERO, none, kUnitHalf), makeBox(Vector3(1.2f, 0, 0), yaw45, kUnitHalf), true,
         "a corner poking into a face"},
        {makeBox(Vector3::ZERO, yaw45, kUnitHalf), makeBox(Vector3(1.25f, 0, 0), none, kUnitHalf), false,
         "a face clear of a corner"},
        // Only the second box's own axes separate these (swapped: only the first box's).
        {makeBox(Vector3::ZERO, turn(40.0f, Vector3(1, 2, 3)), kUnitHalf),
         makeBox(Vector3(-1.5f, 0.3f, -0.4f), none, kUnitHalf), false, "separated on the second box's axis"},
        // Only an edge-against-edge axis (first z cross second x) separates these.
        {makeBox(Vector3::ZERO, turn(45.0f, Vector3::UNIT_Z), kUnitHalf),
         makeBox(Vector3(-1.0f, 0.7f, -1.0f), turn(45.0f, Vector3::UNIT_X), kUnitHalf), false,
         "separated edge against edge"},
        {makeBox(Vector3::ZERO, turn(45.0f, Vector3::UNIT_Z), kUnitHalf),
         makeBox(Vector3(-0.8f, 0.5f, -0.8f), turn(45.0f, Vector3::UNIT_X), kUnitHalf), true,
         "edges crossed"},
        {makeBox(Vector3::ZERO, none, Vector3(4.0f, 0.1f, 0.1f)),
         makeBox(Vector3(3.0f, 0, 0), turn(90.0f, Vector3::UNIT_Y), Vector3(4.0f, 0.1f, 0.1f)), true,
         "long thin boxes crossing"},
        {makeBox(Vector3::ZERO, none, Vector3(1.0f, 1.0f, 1.0f)),
         makeBox(Vector3(0.1f, 0.2f, 0.1f), turn(33.0f, Vector3(1, 1, 0)), Vector3(0.2f, 0.2f, 0.2f)), true,
         "one inside the other"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(OBB::intersects(c.first, c.second), c.overlap) << c.what;
        EXPECT_EQ(OBB::intersects(c.second, c.first), c.overlap) << c.what << " (swapped)";
    }
}

TEST(OBB, RayAgainstATurnedBox)
{
    // A long thin box turned 45 degrees about y, lying along the diagonal x = z.
    const OBB box = makeBox(Vector3(1.0f, 0.0f, 1.0f), turn(45.0f, Vector3::UNIT_Y), Vector3(0.2f, 0.5f, 2.0f));
    const Vector3 down = Vector3::NEGATIVE_UNIT_Y;
    EXPECT_TRUE(OBB::intersectsRay(Vector3(2.0f, 5.0f, 2.0f), down, box));
    EXPECT_TRUE(OBB::intersectsRay(Vector3(0.0f, 5.0f, 0.0f), down, box));
    // Inside the box's world bounds but off the diagonal.
    EXPECT_FALSE(OBB::intersectsRay(Vector3(2.0f, 5.0f, 0.0f), down, box));
    EXPECT_FALSE(OBB::intersectsRay(Vector3(2.0f, 5.0f, 2.0f), Vector3::UNIT_Y, box));
    EXPECT_TRUE(OBB::intersectsRay(Vector3(-5.0f, 0.0f, -5.0f), Vector3(1.0f, 0.0f, 1.0f), box));
}

class OBBScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        Ogre::SceneManager* scene = OrvalenTest::createTestScene();
        // A parent that moves and turns its child, so world values differ from local ones.
        Ogre::SceneNode* parent = scene->getRootSceneNode()->createChildSceneNode(Vector3(10.0f, 0.0f, 0.0f));
        parent->yaw(Ogre::Degree(90));
        mNode = parent->createChildSceneNode(Vector3(0.0f, 1.0f, 2.0f));
        mNode->setScale(2.0f, 2.0f, 2.0f);
    }
    void TearDown() override { OrvalenTest::clearScenes(); }

    Ogre::SceneNode* mNode = nullptr;
};

TEST_F(OBBScene, FromSceneNodeTakesWorldPlaceAndWholeScale)
{
    std::unique_ptr<OBB> box(OBB::fromSceneNode(mNode));
    // Local +z of the parent is world +x after the 90 degree yaw.
    EXPECT_TRUE(box->getCentre().positionEquals(Vector3(12.0f, 1.0f, 0.0f), 1e-5f));
    EXPECT_TRUE(box->getOrientation().equals(turn(90.0f, Vector3::UNIT_Y), Ogre::Radian(1e-5f)));
    EXPECT_TRUE(box->getAxis(0).positionEquals(Vector3::NEGATIVE_UNIT_Z, 1e-5f));
    EXPECT_EQ(box->getHalfSizes(), Vector3(2.0f, 2.0f, 2.0f));

    EXPECT_ASSERTION(OBB::fromSceneNode(nullptr), "sceneNode");
}

TEST_F(OBBScene, NodeBoxIsAUnitCubeScaledByTheNode)
{
    // The node's box reaches 1 from its centre (half of scale 2), the node's OBB reaches 2.
    const Vector3 down = Vector3::NEGATIVE_UNIT_Y;
    EXPECT_TRUE(rayHitsNodeBox(Vector3(12.9f, 10.0f, 0.9f), down, mNode));
    EXPECT_FALSE(rayHitsNodeBox(Vector3(13.1f, 10.0f, 0.0f), down, mNode));
    EXPECT_FALSE(rayHitsNodeBox(Vector3(12.0f, 10.0f, -1.1f), down, mNode));
    std::unique_ptr<OBB> box(OBB::fromSceneNode(mNode));
    EXPECT_TRUE(OBB::intersectsRay(Vector3(13.1f, 10.0f, 0.0f), down, *box));

    EXPECT_ASSERTION(rayHitsNodeBox(Vector3::ZERO, down, nullptr), "sceneNode");
}

TEST(OBB, RayAgainstAnOrientedRectangle)
{
    OrientedRect flat;
    flat.mCentre = Vector3(0.0f, 1.0f, 0.0f);
    flat.mWidth = 2.0f;
    flat.mDepth = 4.0f;
    const Vector3 down = Vector3::NEGATIVE_UNIT_Y;
    struct Case { Ogre::Ray ray; bool hit; const char* what; };
    const Case flatCases[] = {
        {Ogre::Ray(Vector3(0.9f, 5.0f, 1.9f), down), true, "inside near a corner"},
        {Ogre::Ray(Vector3(1.0f, 5.0f, 0.0f), down), false, "grazing the width edge"},
        {Ogre::Ray(Vector3(0.0f, 5.0f, -2.0f), down), false, "grazing the depth edge"},
        {Ogre::Ray(Vector3(0.0f, 5.0f, 2.1f), down), false, "beyond the depth"},
        {Ogre::Ray(Vector3(0.0f, 5.0f, 0.0f), Vector3::UNIT_Y), false, "pointing away"},
        {Ogre::Ray(Vector3(-5.0f, 1.0f, 0.0f), Vector3::UNIT_X), false, "in the plane"},
        {Ogre::Ray(Vector3(0.0f, -3.0f, 0.0f), Vector3::UNIT_Y), true, "from below"},
    };
    for (const Case& c : flatCases)
        EXPECT_EQ(rayHitsOrientedRect(c.ray, flat), c.hit) << c.what;

    // Turned 90 degrees about y, the width runs along world z and the depth along world x.
    OrientedRect turned = flat;
    turned.mOrientation = turn(90.0f, Vector3::UNIT_Y);
    EXPECT_TRUE(rayHitsOrientedRect(Ogre::Ray(Vector3(1.9f, 5.0f, 0.9f), down), turned));
    EXPECT_FALSE(rayHitsOrientedRect(Ogre::Ray(Vector3(0.0f, 5.0f, 1.1f), down), turned));

    // Stood up facing +z (y axis turned onto z): a ray along -z hits it.
    OrientedRect wall = flat;
    wall.mOrientation = turn(90.0f, Vector3::UNIT_X);
    EXPECT_TRUE(rayHitsOrientedRect(Ogre::Ray(Vector3(0.5f, 2.5f, 5.0f), Vector3::NEGATIVE_UNIT_Z), wall));
    EXPECT_FALSE(rayHitsOrientedRect(Ogre::Ray(Vector3(0.5f, 3.5f, 5.0f), Vector3::NEGATIVE_UNIT_Z), wall));
}
