#include "game/core/OBB.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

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

using Vec = std::array<double, 3>;

double dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec toVec(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

/// A box in double precision: its axes come from the normalised quaternion.
struct ReferenceBox
{
    explicit ReferenceBox(const OBB& box) : centre(toVec(box.getCentre())), half(toVec(box.getHalfSizes()))
    {
        const Quaternion& q = box.getOrientation();
        const double n = std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
        const double w = q.w / n, x = q.x / n, y = q.y / n, z = q.z / n;
        axes[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
        axes[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
        axes[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    }

    /// Half the box's extent along the unit direction.
    double radiusAlong(const Vec& direction) const
    {
        return half[0] * std::fabs(dot(axes[0], direction)) + half[1] * std::fabs(dot(axes[1], direction)) +
               half[2] * std::fabs(dot(axes[2], direction));
    }

    Vec centre;
    Vec half;
    Vec axes[3];
};

/** The largest gap between the two boxes' shadows on a candidate axis: the
    faces of either box and the cross products of their edges long enough
    to be normalised (at least minCross). Above 0 the boxes are apart by
    that much, below 0 they overlap by at least its size. */
double largestGap(const ReferenceBox& a, const ReferenceBox& b, double minCross)
{
    const Vec offset = {b.centre[0] - a.centre[0], b.centre[1] - a.centre[1], b.centre[2] - a.centre[2]};
    std::vector<Vec> candidates(a.axes, a.axes + 3);
    candidates.insert(candidates.end(), b.axes, b.axes + 3);
    for (const Vec& i : a.axes)
        for (const Vec& j : b.axes)
        {
            const Vec c = cross(i, j);
            const double length = std::sqrt(dot(c, c));
            if (length >= minCross)
                candidates.push_back({c[0] / length, c[1] / length, c[2] / length});
        }
    double gap = -1e300;
    for (const Vec& axis : candidates)
        gap = std::max(gap, std::fabs(dot(offset, axis)) - a.radiusAlong(axis) - b.radiusAlong(axis));
    return gap;
}

/** Slab test in double precision of a ray against the box grown on every
    side by margin (shrunk for a negative margin), without any allowance. */
bool referenceRayHits(const Vector3& origin, const Vector3& direction, const ReferenceBox& box, double margin)
{
    const Vec relative = {origin.x - box.centre[0], origin.y - box.centre[1], origin.z - box.centre[2]};
    double tMin = 0.0;
    double tMax = 1e300;
    for (int k = 0; k < 3; ++k)
    {
        const double o = dot(relative, box.axes[k]);
        const double d = dot(toVec(direction), box.axes[k]);
        const double h = box.half[k] + margin;
        if (d == 0.0)
        {
            if (std::fabs(o) > h)
                return false;
            continue;
        }
        double t1 = (-h - o) / d;
        double t2 = (h - o) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
    }
    return tMin <= tMax;
}

/// Random boxes for the property tests, from a seeded generator.
class BoxMaker
{
public:
    explicit BoxMaker(unsigned seed) : mRandom(seed) {}

    float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(mRandom); }
    Vector3 vector(float size) { return Vector3(uniform(-size, size), uniform(-size, size), uniform(-size, size)); }
    Quaternion orientation()
    {
        Quaternion q;
        do
            q = Quaternion(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        while (q.Norm() < 0.1f || q.Norm() > 1.0f);
        q.normalise();
        return q;
    }
    Vector3 halfSizes() { return Vector3(uniform(0.05f, 2.0f), uniform(0.05f, 2.0f), uniform(0.05f, 2.0f)); }
    /** A second orientation of the given kind: 0 any, 1 the same, 2 turned
        from it by a tiny angle, 3 turned from it by a right angle. */
    Quaternion related(const Quaternion& first, int kind)
    {
        switch (kind)
        {
        case 1:
            return first;
        case 2:
            return first * Quaternion(Ogre::Radian(uniform(1e-6f, 1e-3f)), vector(1).normalisedCopy());
        case 3:
        {
            const Vector3 axes[3] = {Vector3::UNIT_X, Vector3::UNIT_Y, Vector3::UNIT_Z};
            return first * Quaternion(Ogre::Degree(90), axes[mRandom() % 3]);
        }
        default:
            return orientation();
        }
    }

private:
    std::mt19937 mRandom;
};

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

    // Set again, back and to another: the axes follow each orientation.
    const Quaternion other = turn(-75.0f, Vector3::UNIT_Y);
    for (const Quaternion& next : {q, other, q, Quaternion::IDENTITY})
    {
        box.setOrientation(next);
        Vector3 axes[3];
        next.ToAxes(axes);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(box.getAxis(i), axes[i]) << next << " axis " << i;
    }
}

TEST(OBB, SeparatingAxisOverlap)
{
    const Quaternion none = Quaternion::IDENTITY;
    const Quaternion yaw45 = turn(45.0f, Vector3::UNIT_Y);
    struct Case
    {
        OBB first;
        OBB second;
        bool overlap;
        const char* what;
    };
    const Case cases[] = {
        {makeBox(Vector3::ZERO, none, kUnitHalf), makeBox(Vector3(1.0f, 0, 0), none, kUnitHalf), true,
         "faces touching"},
        {makeBox(Vector3::ZERO, none, kUnitHalf), makeBox(Vector3(1.01f, 0, 0), none, kUnitHalf), false, "0.01 apart"},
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
         makeBox(Vector3(-0.8f, 0.5f, -0.8f), turn(45.0f, Vector3::UNIT_X), kUnitHalf), true, "edges crossed"},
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

// Random pairs of boxes, half of them with parallel faces (turned alike or
// by a right angle) and a quarter nearly so, where float rounding on the
// edge-against-edge axes is at its worst: boxes that overlap in double
// precision overlap, and boxes clearly apart are apart.
TEST(OBB, OverlapAgreesWithTheDoublePrecisionTest)
{
    BoxMaker maker(20261214u);
    int overlapping[4] = {0, 0, 0, 0};
    int apart[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4000; ++k)
    {
        const int kind = k % 4;
        const Quaternion firstTurn = maker.orientation();
        const OBB first = makeBox(maker.vector(2.0f), firstTurn, maker.halfSizes());
        const Vector3 secondHalf = maker.halfSizes();
        const float reach = first.getHalfSizes().length() + secondHalf.length();
        const OBB second =
            makeBox(first.getCentre() + maker.vector(0.6f * reach), maker.related(firstTurn, kind), secondHalf);

        const ReferenceBox a(first), b(second);
        const bool overlap = OBB::intersects(first, second);
        EXPECT_EQ(OBB::intersects(second, first), overlap) << "case " << k;
        if (largestGap(a, b, 1e-9) < -1e-3)
        {
            ++overlapping[kind];
            EXPECT_TRUE(overlap) << "case " << k << " of kind " << kind << " overlaps";
        }
        else if (largestGap(a, b, 0.1) > 0.01)
        {
            ++apart[kind];
            EXPECT_FALSE(overlap) << "case " << k << " of kind " << kind << " is apart";
        }
    }
    for (int kind = 0; kind < 4; ++kind)
    {
        EXPECT_GT(overlapping[kind], 200) << kind;
        EXPECT_GT(apart[kind], 200) << kind;
    }
}

// Random unit-length rays aimed near random boxes: a ray through the box
// shrunk by a millimetre hits, a ray past the box grown by one misses.
TEST(OBB, RayAgreesWithTheDoublePrecisionSlabTest)
{
    BoxMaker maker(7u);
    int hits = 0;
    int misses = 0;
    for (int k = 0; k < 4000; ++k)
    {
        const OBB box = makeBox(maker.vector(3.0f), maker.orientation(), maker.halfSizes());
        const Vector3 origin = maker.vector(8.0f);
        const Vector3 target = box.getCentre() + box.getOrientation() * (box.getHalfSizes() * maker.vector(1.5f));
        Vector3 direction = (target - origin).normalisedCopy();
        // Some rays run along a world axis or one of the box's own.
        if (k % 8 == 1)
            direction = Vector3::NEGATIVE_UNIT_Y;
        else if (k % 8 == 2)
            direction = box.getAxis(k % 3);

        const ReferenceBox reference(box);
        const bool hit = OBB::intersectsRay(origin, direction, box);
        if (referenceRayHits(origin, direction, reference, -1e-3))
        {
            ++hits;
            EXPECT_TRUE(hit) << "case " << k << " hits";
        }
        else if (!referenceRayHits(origin, direction, reference, 1e-3))
        {
            ++misses;
            EXPECT_FALSE(hit) << "case " << k << " misses";
        }
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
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
    struct Case
    {
        Ogre::Ray ray;
        bool hit;
        const char* what;
    };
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
