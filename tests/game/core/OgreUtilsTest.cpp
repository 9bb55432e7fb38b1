/*
 * Pins down what the OgreUtils helpers return for ground-plane vectors, headings and angles,
 * segments and polygons, rays against boxes, scene nodes, and small pieces of text and XML. Tables
 * of inputs with expected values cover the edge cases, while the polygon and ray helpers also face
 * seeded random input, judged by slower double-precision references defined in the anonymous
 * namespace. Helpers that need nodes, entities or meshes run in the OgreUtilsScene fixture, which
 * builds a new scene per test but puts its meshes and materials into Ogre's global managers.
 * Output parameters often start at impossible values such as -1 or 99, so that an output left
 * unwritten shows up.
 */
#include "game/core/OgreUtils.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

const float kPi = Ogre::Math::PI;
// Absolute, not relative: it suits the values near 1 used here, while a float in the hundreds
// already has steps coarser than this.
const float kTolerance = 1e-5f;

::testing::AssertionResult near2(const Vector2& actual, const Vector2& expected, float tolerance = kTolerance)
{
    // A NaN in either vector makes these comparisons false, so it ends in the failure below and
    // can't pass as near.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ")";
}

::testing::AssertionResult near3(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance)
{
    if (actual.positionEquals(expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

/// A scene made for one test and destroyed with it.
class OgreUtilsScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mScene = OrvalenTest::createTestScene();
        // The node hangs straight from the root without a transform, so its local orientation is
        // also its world one and its heading starts at 0. The turning tests count on both.
        mNode = mScene->getRootSceneNode()->createChildSceneNode();
    }
    void TearDown() override { OrvalenTest::clearScenes(); }

    /// A mesh of one triangle per material, made afresh under the name.
    static void makeMesh(const std::string& name, const std::vector<Ogre::MaterialPtr>& parts)
    {
        const std::string& group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
        Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
        // Ogre refuses a second resource of the same name in a group, so a mesh left by an earlier
        // test has to go before convertToMesh creates the new one.
        if (meshes.resourceExists(name, group))
            meshes.remove(name, group);
        // The manual object lives in a scene of its own, so the test's scene never sees it.
        // convertToMesh copies the geometry into the mesh, which therefore outlives the scratch
        // scene destroyed at the end.
        Ogre::SceneManager* scratch = OrvalenTest::createTestScene();
        Ogre::ManualObject* manual = scratch->createManualObject();
        // Each begin and end pair becomes one submesh, in order, so sub-entity i of an entity made
        // from the mesh carries parts[i]. The list must not be empty, because Ogre can't convert a
        // manual object without sections.
        for (const Ogre::MaterialPtr& material : parts)
        {
            manual->begin(material->getName(), Ogre::RenderOperation::OT_TRIANGLE_LIST, group);
            manual->position(0, 0, 0);
            manual->position(1, 0, 0);
            manual->position(0, 0, 1);
            manual->end();
        }
        manual->convertToMesh(name, group);
        Ogre::Root::getSingleton().destroySceneManager(scratch);
    }

    // Looks the material up before creating it, since two tests ask for the same grass material
    // and creating a taken name throws. Asking again for a name gives the same material, which
    // lets it serve as a key when sub-entities are grouped.
    static Ogre::MaterialPtr material(const std::string& name)
    {
        const std::string& group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        Ogre::MaterialPtr found = materials.getByName(name, group);
        return found ? found : materials.create(name, group);
    }

    Ogre::SceneManager* mScene = nullptr;
    Ogre::SceneNode* mNode = nullptr;
};

/** Even-odd containment by the winding number, in double precision, of the
    point moved a little to the left and a hair down. Moved so, a point on
    the outline is inside exactly when the polygon lies to its left, or
    below a horizontal edge: the convention of the crossing rule, counted
    without crossings. */
bool referenceInPolygon(const Vector2& point, const std::vector<Vector2>& polygon)
{
    // The shift to the left has to outweigh the shift down even on the flattest edge the grid
    // allows, 1 up for 8 across: there 1e-3 sideways counts as 1.25e-4 in height, far more than
    // 1e-6. It also has to stay small: a half-unit probe that isn't on an edge's line is at least
    // 0.5 / 11.4 = 0.04 away from it, so the shift can't carry it across.
    const double x = point.x - 1e-3;
    const double y = point.y - 1e-6;
    double turned = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        const double ax = a.x - x, ay = a.y - y, bx = b.x - x, by = b.y - y;
        // The cross and dot products give the signed angle under which the edge is seen from the
        // point. Around the middle of a square the four edges add up to 4 * pi/2, one full turn;
        // from outside the angles cancel to 0. A repeated corner adds 0. The shift above keeps the
        // point off the edges, where the angle would jump between pi and -pi.
        turned += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    }
    // The sum is a whole number of turns apart from rounding, which lround removes. A clockwise
    // outline gives -1, and -1 % 2 is -1, hence the test against 0 and not 1. An area wound round
    // twice counts as outside, as the even-odd rule wants.
    const long winding = std::lround(turned / (2.0 * M_PI));
    return winding % 2 != 0;
}

/// Whether the point lies inside (not at the ends of) an edge neither horizontal nor vertical.
bool onSlantedEdge(const Vector2& point, const std::vector<Vector2>& polygon)
{
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        // Horizontal and vertical edges stay in the test because their crossings are exact in
        // float. This also skips an edge between two equal corners.
        if (a.x == b.x || a.y == b.y)
            continue;
        // Comparing with exactly 0 works because corners are whole numbers and probes are halves,
        // all small, so the products carry no rounding. The edge isn't vertical, so lying strictly
        // between its x values is enough to exclude both ends.
        const double crossed = double(b.x - a.x) * (point.y - a.y) - double(b.y - a.y) * (point.x - a.x);
        if (crossed == 0.0 && std::min(a.x, b.x) < point.x && point.x < std::max(a.x, b.x))
            return true;
    }
    return false;
}

/** Entry parameter of a ray into the axis-aligned box grown on every side
    by margin, in double precision without any allowance; negative for a
    miss, 0 from inside. */
double referenceRayEntry(const Vector3& origin, const Vector3& direction, const Ogre::AxisAlignedBox& box,
                         double margin)
{
    // Starting at 0 cuts off the part of the line behind the origin. A box behind the ray leaves
    // tMax negative and so misses, and an origin inside the box keeps 0 as its entry.
    double tMin = 0.0;
    double tMax = 1e300;
    for (int k = 0; k < 3; ++k)
    {
        const double low = box.getMinimum()[k] - margin;
        const double high = box.getMaximum()[k] + margin;
        // A ray parallel to this pair of faces never crosses them, and dividing by 0 could give
        // NaN. It either lies between the faces for its whole length, faces included, or misses.
        if (direction[k] == 0.0f)
        {
            if (origin[k] < low || origin[k] > high)
                return -1.0;
            continue;
        }
        double t1 = (low - origin[k]) / direction[k];
        double t2 = (high - origin[k]) / direction[k];
        if (t1 > t2)
            std::swap(t1, t2);
        // The ray is inside the box while it is inside all three slabs, so the latest entry and
        // the earliest exit count. For the box from -1 to 1, origin (-3, 0, 5) and direction (1,
        // 0, -1), x gives 2 to 4 and z gives 4 to 6: entry and exit meet at 4, a touch at (1, 0,
        // 1). From z = 5.1 the z slab starts at 4.1, after the exit at 4, a miss.
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
    }
    // tMin can't fall below 0, so -1 is free to mean a miss. Callers must test with >= 0, because
    // 0 is a hit from inside.
    return tMin <= tMax ? tMin : -1.0;
}

} // namespace

TEST(OgreUtils, GroundConversionsKeepXAndZ)
{
    const Vector3 world(1.0f, 2.0f, 3.0f);
    // The z of the world lands in the y of the 2D vector, so such a vector must not go back
    // through toVector3XY. The height is lost on the way and has to be handed in again, or becomes
    // 0.
    EXPECT_EQ(OgreUtils::toVector2XZ(world), Vector2(1.0f, 3.0f));
    EXPECT_EQ(OgreUtils::toVector3XZ(Vector2(1.0f, 3.0f), 2.0f), world);
    EXPECT_EQ(OgreUtils::toVector3XZ(Vector2(1.0f, 3.0f)), Vector3(1.0f, 0.0f, 3.0f));
    EXPECT_EQ(OgreUtils::toVector2XY(world), Vector2(1.0f, 2.0f));
    EXPECT_EQ(OgreUtils::toVector3XY(Vector2(1.0f, 2.0f)), Vector3(1.0f, 2.0f, 0.0f));
}

TEST(OgreUtils, ZUpConversionTurnsVectorsAndRotationsAlike)
{
    // The tool's up (+z) is the world's up (+y); its forward (+y) is the world's -z.
    EXPECT_EQ(OgreUtils::convertZUpVector(Vector3::UNIT_Z), Vector3::UNIT_Y);
    EXPECT_EQ(OgreUtils::convertZUpVector(Vector3::UNIT_Y), Vector3::NEGATIVE_UNIT_Z);

    // Converting a rotation is right only if turning and converting can be swapped. A quarter turn
    // about the tool's z, for example, must become a quarter turn about the world's y. The last
    // rotation has a skew axis and a negative angle, so that a swapped axis or a wrong sign can't
    // cancel out.
    const Ogre::Quaternion rotations[] = {
        Ogre::Quaternion::IDENTITY,
        Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_Z),
        Ogre::Quaternion(Ogre::Degree(-35), Vector3(1.0f, 2.0f, -0.5f).normalisedCopy()),
    };
    const Vector3 v(0.3f, -1.2f, 2.0f);
    for (const Ogre::Quaternion& q : rotations)
        EXPECT_TRUE(near3(OgreUtils::convertZUpRotation(q) * OgreUtils::convertZUpVector(v),
                          OgreUtils::convertZUpVector(q * v)));
}

TEST(OgreUtils, NormaliseDiagonalOnlyTouchesUnitDiagonals)
{
    struct Case
    {
        Vector2 in;
        Vector2 out;
    };
    // Only vectors with both components at plus or minus 1 shrink to length 1. (2, 2) is a
    // diagonal too but stays, and so does (1, 0.5), although it is longer than 1. The comparison
    // is exact, so untouched vectors must come back bit for bit.
    const Case cases[] = {
        {Vector2(1.0f, -1.0f), Vector2(0.70710677f, -0.70710677f)},
        {Vector2(-1.0f, 1.0f), Vector2(-0.70710677f, 0.70710677f)},
        {Vector2(1.0f, 0.5f), Vector2(1.0f, 0.5f)},
        {Vector2(2.0f, 2.0f), Vector2(2.0f, 2.0f)},
        {Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OgreUtils::normaliseDiagonal(c.in), c.out) << c.in.x << ", " << c.in.y;
}

TEST(OgreUtils, ClampLengthAndIsNear)
{
    // A length equal to the limit passes unchanged, while 5 against 2.5 halves the vector. The
    // zero vector with limit 0 guards against a division by its length, which would give NaN and
    // fail the comparison.
    EXPECT_EQ(OgreUtils::clampLength(Vector2(3.0f, 4.0f), 5.0f), Vector2(3.0f, 4.0f));
    EXPECT_TRUE(near2(OgreUtils::clampLength(Vector2(3.0f, 4.0f), 2.5f), Vector2(1.5f, 2.0f)));
    EXPECT_EQ(OgreUtils::clampLength(Vector2::ZERO, 0.0f), Vector2::ZERO);

    // The tolerance rectangle is open: its border is not near.
    const Vector2 centre(1.0f, 1.0f);
    const Vector2 tolerance(0.5f, 0.25f);
    EXPECT_TRUE(OgreUtils::isNear(Vector2(1.4f, 0.8f), centre, tolerance));
    // 1.5, 0.5, 0.75 and 0.25 are exact in float, so these two points sit precisely on the border
    // and not a rounding step beside it.
    EXPECT_FALSE(OgreUtils::isNear(Vector2(1.5f, 1.0f), centre, tolerance));
    EXPECT_FALSE(OgreUtils::isNear(Vector2(1.0f, 0.75f), centre, tolerance));

    EXPECT_TRUE(OgreUtils::isNaN(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(OgreUtils::isNaN(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(IsInfinite(-std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(IsInfinite(std::numeric_limits<float>::max()));
}

TEST(OgreUtils, Interpolation)
{
    const Vector3 from(0.0f, 2.0f, -4.0f);
    const Vector3 to(4.0f, 2.0f, 4.0f);
    EXPECT_TRUE(near3(OgreUtils::lerp(from, to, 0.25f), Vector3(1.0f, 2.0f, -2.0f)));
    EXPECT_FLOAT_EQ(OgreUtils::lerp(2.0f, 6.0f, 0.75f), 5.0f);
    // The cosine curve starts and ends flat and crosses the middle at one half.
    EXPECT_TRUE(near3(OgreUtils::cosineInterpolate(from, to, 0.0f), from));
    EXPECT_TRUE(near3(OgreUtils::cosineInterpolate(from, to, 0.5f), Vector3(2.0f, 2.0f, 0.0f)));
    EXPECT_TRUE(near3(OgreUtils::cosineInterpolate(from, to, 1.0f), to));
    // At a quarter of the way the cosine weight is (1 - cos(pi/4)) / 2 = 0.146, which puts x at
    // about 0.59, behind the 1.0 of the straight interpolation.
    EXPECT_LT(OgreUtils::cosineInterpolate(from, to, 0.25f).x, 1.0f);
}

TEST(OgreUtils, HeadingZeroLooksAlongPlusZ)
{
    struct Case
    {
        Vector2 ground;
        float heading;
    };
    // The heading is the angle from +z towards +x, atan2(x, z), and the vector's length plays no
    // part. Straight back is +pi and not -pi.
    const Case cases[] = {
        {Vector2(0.0f, 1.0f), 0.0f},      {Vector2(1.0f, 0.0f), kPi / 2}, {Vector2(0.0f, -2.0f), kPi},
        {Vector2(-3.0f, 0.0f), -kPi / 2}, {Vector2(1.0f, 1.0f), kPi / 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.ground.x << ", " << c.ground.y);
        EXPECT_NEAR(OgreUtils::getHeadingAngle(c.ground).valueRadians(), c.heading, kTolerance);
        // The 3D overload must ignore the height, here 5.
        EXPECT_NEAR(OgreUtils::getHeadingAngle(OgreUtils::toVector3XZ(c.ground, 5.0f)).valueRadians(), c.heading,
                    kTolerance);
        // Goes the full circle from direction to angle to rotation and back to a direction. Only
        // the length is lost, so both results are compared with the normalised vector.
        const Ogre::Quaternion q = OgreUtils::getHeadingQuaternion(c.ground);
        // Local +z of the turned object looks along the ground direction.
        EXPECT_TRUE(near3(q * Vector3::UNIT_Z, OgreUtils::toVector3XZ(c.ground.normalisedCopy())));
        EXPECT_TRUE(near2(OgreUtils::getHeadingVector(q), c.ground.normalisedCopy()));
    }
}

TEST(OgreUtils, HeadingVectorOfTiltedOrientationIsNormalisedIn3D)
{
    // Pitched down by 60 degrees: the ground part keeps only cos 60 of the length.
    const Ogre::Quaternion q(Ogre::Degree(60), Vector3::UNIT_X);
    // The rotation takes +z to (0, -0.87, 0.5). Dropping y leaves (0, 0.5), which isn't stretched
    // back to length 1, so a tilted orientation yields a shorter ground vector.
    EXPECT_TRUE(near2(OgreUtils::getHeadingVector(q), Vector2(0.0f, 0.5f)));
}

TEST(OgreUtils, AngleBetween)
{
    struct Case
    {
        Vector2 a;
        Vector2 b;
        float unsignedAngle;
        float signedAngle;
    };
    // The signed angle is positive when the heading grows from a to b: from (0, 1) to (1, 0) it
    // goes from 0 to pi/2. With a cross product of zero the negative sign is taken, which gives
    // -pi for opposite vectors. A zero vector has no direction and counts as a right angle.
    const Case cases[] = {
        {Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f), kPi / 2, -kPi / 2},
        {Vector2(0.0f, 1.0f), Vector2(1.0f, 0.0f), kPi / 2, kPi / 2},
        {Vector2(0.0f, 2.0f), Vector2(-1.0f, 1.0f), kPi / 4, -kPi / 4},
        {Vector2(1.0f, 0.0f), Vector2(-2.0f, 0.0f), kPi, -kPi},
        {Vector2(1.0f, 0.0f), Vector2(2.0f, 0.0f), 0.0f, 0.0f},
        {Vector2::ZERO, Vector2(1.0f, 0.0f), kPi / 2, -kPi / 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "(" << c.a.x << ", " << c.a.y << ") to (" << c.b.x << ", " << c.b.y << ")");
        EXPECT_NEAR(OgreUtils::angleBetween(c.a, c.b, false).valueRadians(), c.unsignedAngle, kTolerance);
        EXPECT_NEAR(OgreUtils::angleBetween(c.a, c.b, true).valueRadians(), c.signedAngle, kTolerance);
    }
    // Parallel vectors give a negated zero.
    EXPECT_TRUE(std::signbit(OgreUtils::angleBetween(Vector2(1.0f, 0.0f), Vector2(2.0f, 0.0f), true).valueRadians()));

    // The signed angle is the change of heading from a to b.
    const Vector2 a(0.3f, 1.0f);
    const Vector2 b(1.0f, 0.2f);
    // This equality holds while the two headings differ by less than pi, as 0.29 and 1.37 do here.
    // Further apart, the plain difference would need wrapping and the signed angle wouldn't.
    EXPECT_NEAR(OgreUtils::angleBetween(a, b, true).valueRadians(),
                (OgreUtils::getHeadingAngle(b) - OgreUtils::getHeadingAngle(a)).valueRadians(), kTolerance);
}

TEST(OgreUtils, NormaliseAngleWrapsAndCutsToWholeDegrees)
{
    struct Case
    {
        float radians;
        float degrees;
    };
    // The angle is wrapped first and cut to a whole degree afterwards. -0.1 is -5.73 degrees,
    // which wraps to 354.27 and is cut to 354; dropping the fraction before wrapping would give
    // 355. In the same way -7 is -401.07 degrees, wraps to 318.93 and ends at 318.
    const Case cases[] = {
        {-0.1f, 354.0f},
        {1.0f, 57.0f},
        {0.5f, 28.0f},
        {7.0f, 41.0f},
        {-7.0f, 318.0f},
        {0.0f, 0.0f},
        {-4.0f * kPi - 0.1f, 354.0f},
    };
    for (const Case& c : cases)
    {
        Ogre::Radian angle(c.radians);
        OgreUtils::normaliseAngle(&angle);
        EXPECT_NEAR(angle.valueRadians(), Ogre::Degree(c.degrees).valueRadians(), kTolerance) << c.radians;
    }
    Ogre::Radian cut(-0.1f);
    OgreUtils::normaliseAngle(&cut);
    EXPECT_NEAR(cut.valueRadians(), 6.17847f, 1e-5f);

    // Huge angles (in either direction) still end in [0, 360) whole degrees.
    for (float radians : {1e7f, -1e7f, 3.0e30f, -1e-9f})
    {
        Ogre::Radian angle(radians);
        OgreUtils::normaliseAngle(&angle);
        const float degrees = angle.valueDegrees();
        EXPECT_GE(degrees, 0.0f) << radians;
        EXPECT_LT(degrees, 360.0f) << radians;
        // The result went from degrees to radians and back, so it is whole only up to rounding.
        EXPECT_NEAR(degrees, std::round(degrees), 1e-3f) << radians;
    }
}

TEST(OgreUtils, NormaliseAngleRejectsInfinityAndNaN)
{
    // Neither an infinity nor a NaN leaves a remainder on division by 360, so there is no whole
    // degree to return. The two infinities are tried separately because a check against only the
    // positive one would let the other through.
    Ogre::Radian infinite(std::numeric_limits<float>::infinity());
    EXPECT_ASSERTION(OgreUtils::normaliseAngle(&infinite), "!IsInfinite(pAngle->valueRadians())");
    Ogre::Radian negativeInfinite(-std::numeric_limits<float>::infinity());
    EXPECT_ASSERTION(OgreUtils::normaliseAngle(&negativeInfinite), "!IsInfinite(pAngle->valueRadians())");
    Ogre::Radian notANumber(std::numeric_limits<float>::quiet_NaN());
    EXPECT_ASSERTION(OgreUtils::normaliseAngle(&notANumber), "!isNaN(pAngle->valueRadians())");
}

TEST(OgreUtils, RotateRandomlyTurnsByOneDrawOfTheSharedGenerator)
{
    // Reads the first two numbers of the sequence, then seeds again so that rotateRandomly gets
    // the first one itself. If the next draw afterwards equals the second number, the call used up
    // exactly one.
    QOR::seedRandom(1234);
    const float r = QOR::rand01();
    const float next = QOR::rand01();

    QOR::seedRandom(1234);
    const Vector2 turned = OgreUtils::rotateRandomly(Vector2(0.0f, 2.0f), 0.25f);
    // The second argument is a fraction of the full circle: with 0.25 the turn lies between 0 and
    // 90 degrees. Turning (0, 2) anticlockwise by a gives (-2 sin a, 2 cos a).
    const float a = r * 2.0f * kPi * 0.25f;
    EXPECT_TRUE(near2(turned, Vector2(-std::sin(a) * 2.0f, std::cos(a) * 2.0f)));
    EXPECT_FLOAT_EQ(QOR::rand01(), next);

    // No fraction, no turn (but still one draw).
    EXPECT_TRUE(near2(OgreUtils::rotateRandomly(Vector2(3.0f, -1.0f), 0.0f), Vector2(3.0f, -1.0f)));
}

TEST(OgreUtils, ClosestPointOnSegment)
{
    struct Case
    {
        Vector2 p;
        Vector2 a;
        Vector2 b;
        float t;
        Vector2 closest;
    };
    // t is the projection onto the segment as a share of its length, clamped to 0 and 1. For the
    // first case it is (1 * 4 + 5 * 0) / 16 = 0.25; the next two would be -0.75 and 2.25 and stop
    // at the ends.
    const Case cases[] = {
        {Vector2(1.0f, 5.0f), Vector2(0.0f, 0.0f), Vector2(4.0f, 0.0f), 0.25f, Vector2(1.0f, 0.0f)},
        {Vector2(-3.0f, 1.0f), Vector2(0.0f, 0.0f), Vector2(4.0f, 0.0f), 0.0f, Vector2(0.0f, 0.0f)},
        {Vector2(9.0f, -1.0f), Vector2(0.0f, 0.0f), Vector2(4.0f, 0.0f), 1.0f, Vector2(4.0f, 0.0f)},
        // A segment without length: t is 0 and the point its end, never NaN.
        {Vector2(9.0f, -1.0f), Vector2(2.0f, 2.0f), Vector2(2.0f, 2.0f), 0.0f, Vector2(2.0f, 2.0f)},
    };
    for (const Case& c : cases)
    {
        float t = -1.0f;
        Vector2 closest;
        OgreUtils::closestPointOnSegment(c.p, c.a, c.b, t, closest);
        EXPECT_EQ(t, c.t);
        EXPECT_TRUE(near2(closest, c.closest));
    }
}

TEST(OgreUtils, Line2DSideAndClosestPoint)
{
    // The normal is the direction turned left, from (x, y) to (-y, x), and keeps the segment's
    // length of 2. That is why distance returns 6 for a point 3 above the line; divide by the
    // length where a true distance is needed.
    const Line2D line(Vector2(0.0f, 0.0f), Vector2(2.0f, 0.0f));
    EXPECT_EQ(line.mNormal, Vector2(0.0f, 2.0f));
    // Distance is scaled by the segment's length; the sign gives the side.
    EXPECT_FLOAT_EQ(line.distance(Vector2(5.0f, 3.0f)), 6.0f);
    EXPECT_FLOAT_EQ(line.distance(Vector2(-1.0f, -0.5f)), -1.0f);
    EXPECT_FLOAT_EQ(line.distance(Vector2(7.0f, 0.0f)), 0.0f);
    // distance measures against the endless line, but closestPoint stays on the segment: (3, 1)
    // lies beyond the end and gives (2, 0).
    EXPECT_TRUE(near2(line.closestPoint(Vector2(1.5f, -4.0f)), Vector2(1.5f, 0.0f)));
    EXPECT_TRUE(near2(line.closestPoint(Vector2(3.0f, 1.0f)), Vector2(2.0f, 0.0f)));

    // Without length the normal is zero as well, so distance is 0 for every point and says nothing
    // about the side.
    const Line2D point(Vector2(1.0f, 1.0f), Vector2(1.0f, 1.0f));
    EXPECT_EQ(point.closestPoint(Vector2(5.0f, 5.0f)), Vector2(1.0f, 1.0f));
    EXPECT_EQ(point.distance(Vector2(5.0f, 5.0f)), 0.0f);
}

TEST(OgreUtils, CircleHitsSegment)
{
    struct Case
    {
        Vector2 centre;
        float radius;
        Vector2 a;
        Vector2 b;
        bool hit;
        Vector2 closest;
    };
    // Touching counts as a hit: a centre exactly one radius away hits, at 1.1 it doesn't. The
    // closest point is filled in for a miss too, so callers may use it either way.
    const Case cases[] = {
        {Vector2(1.0f, 1.0f), 1.0f, Vector2(0.0f, 0.0f), Vector2(2.0f, 0.0f), true, Vector2(1.0f, 0.0f)},
        {Vector2(1.0f, 1.1f), 1.0f, Vector2(0.0f, 0.0f), Vector2(2.0f, 0.0f), false, Vector2(1.0f, 0.0f)},
        // Beyond the second end: that end is the closest point.
        {Vector2(5.0f, 0.5f), 1.0f, Vector2(0.0f, 0.0f), Vector2(2.0f, 0.0f), false, Vector2(2.0f, 0.0f)},
        {Vector2(2.5f, 0.0f), 0.5f, Vector2(0.0f, 0.0f), Vector2(2.0f, 0.0f), true, Vector2(2.0f, 0.0f)},
        {Vector2(1.0f, 0.5f), 1.0f, Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f), true, Vector2(1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        Vector2 closest(-9.0f, -9.0f);
        EXPECT_EQ(OgreUtils::circleHitsSegment(c.centre, c.radius, c.a, c.b, closest), c.hit)
            << c.centre.x << ", " << c.centre.y;
        EXPECT_TRUE(near2(closest, c.closest));
    }
}

TEST(OgreUtils, IntersectSegmentsCountsOnlyCrossingsInsideBoth)
{
    float distance = -1.0f;
    Vector2 point(-9.0f, -9.0f);
    EXPECT_TRUE(OgreUtils::intersectSegments(Vector2(0.0f, 0.0f), Vector2(4.0f, 0.0f), Vector2(1.0f, -1.0f),
                                             Vector2(1.0f, 1.0f), distance, point));
    // The distance is in world units from the start of the first segment, 1 of its 4, and not a
    // share of its length as testSegments reports.
    EXPECT_FLOAT_EQ(distance, 1.0f);
    EXPECT_TRUE(near2(point, Vector2(1.0f, 0.0f)));

    // Meeting exactly at an end point is no crossing; the distance is reset, the point kept.
    EXPECT_FALSE(OgreUtils::intersectSegments(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f),
                                              Vector2(1.0f, 1.0f), distance, point));
    EXPECT_EQ(distance, 0.0f);
    EXPECT_TRUE(near2(point, Vector2(1.0f, 0.0f)));

    // Parallel segments leave both outputs alone.
    distance = 7.0f;
    EXPECT_FALSE(OgreUtils::intersectSegments(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f),
                                              Vector2(1.0f, 1.0f), distance, point));
    EXPECT_EQ(distance, 7.0f);

    // Lines that cross outside one of the segments.
    EXPECT_FALSE(OgreUtils::intersectSegments(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(2.0f, -1.0f),
                                              Vector2(2.0f, 1.0f), distance, point));
}

TEST(OgreUtils, TestSegmentsBySignedAreas)
{
    float t = -1.0f;
    Vector2 point;
    EXPECT_TRUE(OgreUtils::testSegments(Vector2(0.0f, 0.0f), Vector2(4.0f, 4.0f), Vector2(0.0f, 4.0f),
                                        Vector2(4.0f, 0.0f), t, point));
    // Here the position is a fraction of the first segment: (2, 2) lies halfway from (0, 0) to (4,
    // 4).
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_TRUE(near2(point, Vector2(2.0f, 2.0f)));

    struct Miss
    {
        Vector2 a, b, c, d;
        const char* what;
    };
    // A crossing needs the ends of each segment strictly on opposite sides of the other. An end
    // lying on the other segment spans a triangle of area 0 and so has no side, which makes
    // touching and overlapping segments misses.
    const Miss misses[] = {
        {Vector2(0, 0), Vector2(2, 0), Vector2(2, 0), Vector2(2, 2), "touching ends"},
        {Vector2(0, 0), Vector2(2, 0), Vector2(1, 0), Vector2(3, 0), "collinear overlap"},
        {Vector2(0, 0), Vector2(2, 0), Vector2(3, -1), Vector2(3, 1), "crossing beyond the first"},
        {Vector2(0, 0), Vector2(2, 0), Vector2(1, 1), Vector2(1, 3), "crossing beyond the second"},
    };
    for (const Miss& m : misses)
        EXPECT_FALSE(OgreUtils::testSegments(m.a, m.b, m.c, m.d, t, point)) << m.what;
}

TEST(OgreUtils, IntersectOffsetSegmentShiftsTheWallToItsLeft)
{
    // Wall along +x; its left (perpendicular (-y, x)) is +y.
    const Vector2 b0(0.0f, 0.0f);
    const Vector2 b1(4.0f, 0.0f);
    float t = -1.0f;
    Vector2 point;
    // A step from y 2 to y 0.8 doesn't reach the wall but crosses it moved up by 1.
    EXPECT_FALSE(OgreUtils::testSegments(Vector2(1.0f, 2.0f), Vector2(1.0f, 0.8f), b0, b1, t, point));
    // The second argument is the step itself, not its end point as in testSegments: (1, 2) plus
    // (0, -1.2) ends at y 0.8.
    EXPECT_TRUE(OgreUtils::intersectOffsetSegment(Vector2(1.0f, 2.0f), Vector2(0.0f, -1.2f), b0, b1, 1.0f, t, point));
    EXPECT_TRUE(near2(point, Vector2(1.0f, 1.0f)));
    // t is the share of the step taken before the contact: from y 2 down to the moved wall at y 1
    // is 1 of 1.2 units.
    EXPECT_NEAR(t, 1.0f / 1.2f, kTolerance);
    // Moved down instead, the wall is out of reach.
    EXPECT_FALSE(OgreUtils::intersectOffsetSegment(Vector2(1.0f, 2.0f), Vector2(0.0f, -1.2f), b0, b1, -1.0f, t, point));
}

TEST(OgreUtils, ClosestPointOnPolylineAndPath)
{
    // An open U: the closing segment runs from (4, 0) back to (0, 0).
    const std::vector<Vector2> points = {Vector2(0, 0), Vector2(0, 4), Vector2(4, 4), Vector2(4, 0)};
    size_t segment = 99;
    Vector2 closest;
    // Segment 3 joins the last point to the first. Only closestPointOnPolyline considers it, which
    // is why the same query on the path below finds another answer.
    OgreUtils::closestPointOnPolyline(Vector2(2.0f, -1.0f), points, segment, closest);
    EXPECT_EQ(segment, 3u);
    EXPECT_TRUE(near2(closest, Vector2(2.0f, 0.0f)));

    // Without the closing segment, the ends (0, 0) and (4, 0) are both at a squared distance of 5,
    // on segments 0 and 2.
    OgreUtils::closestPointOnPath(Vector2(2.0f, -1.0f), points, segment, closest);
    // Equally near segments: the first one wins.
    EXPECT_EQ(segment, 0u);
    EXPECT_TRUE(near2(closest, Vector2(0.0f, 0.0f)));

    OgreUtils::closestPointOnPath(Vector2(3.0f, 5.0f), points, segment, closest);
    EXPECT_EQ(segment, 1u);
    EXPECT_TRUE(near2(closest, Vector2(3.0f, 4.0f)));

    // Nothing to search: the outputs stay as they were.
    segment = 42;
    closest = Vector2(-1.0f, -1.0f);
    // A closed outline needs at least one point and an open path at least two, because a single
    // point makes no segment. Callers have to preset the outputs or check the size themselves.
    OgreUtils::closestPointOnPolyline(Vector2(1.0f, 1.0f), {}, segment, closest);
    OgreUtils::closestPointOnPath(Vector2(1.0f, 1.0f), {Vector2(5.0f, 5.0f)}, segment, closest);
    EXPECT_EQ(segment, 42u);
    EXPECT_EQ(closest, Vector2(-1.0f, -1.0f));
}

TEST(OgreUtils, PointInPolygonByEvenOdd)
{
    const std::vector<Vector2> square = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)};
    EXPECT_TRUE(OgreUtils::isPointInPolygon(Vector2(0.5f, 0.5f), square));
    EXPECT_FALSE(OgreUtils::isPointInPolygon(Vector2(1.5f, 0.5f), square));
    EXPECT_FALSE(OgreUtils::isPointInPolygon(Vector2(-0.5f, 0.5f), square));
    // No points and a single point enclose nothing, so both must answer false and not read past
    // the end.
    EXPECT_FALSE(OgreUtils::isPointInPolygon(Vector2(0.5f, 0.5f), {}));
    EXPECT_FALSE(OgreUtils::isPointInPolygon(Vector2(0.0f, 0.0f), {Vector2(0, 0)}));

    // A C shape: the notch between its arms is outside.
    const std::vector<Vector2> shapeC = {Vector2(0, 0), Vector2(3, 0), Vector2(3, 1), Vector2(1, 1),
                                         Vector2(1, 2), Vector2(3, 2), Vector2(3, 3), Vector2(0, 3)};
    EXPECT_TRUE(OgreUtils::isPointInPolygon(Vector2(2.0f, 0.5f), shapeC));
    EXPECT_TRUE(OgreUtils::isPointInPolygon(Vector2(0.5f, 1.5f), shapeC));
    // The point is within the bounding box, but a horizontal line from it meets no edge to the
    // right and two to the left, an even count either way. (0.5, 1.5), in the spine, meets one on
    // each side.
    EXPECT_FALSE(OgreUtils::isPointInPolygon(Vector2(2.0f, 1.5f), shapeC));
}

// Random polygons on a whole-number grid, many of them crossing themselves,
// probed on a half-unit grid: vertices, points on horizontal and vertical
// edges and points level with vertices are where the edge rule decides.
// Points inside slanted edges are left out: float division can't place
// them exactly.
TEST(OgreUtils, PointInPolygonAgreesWithTheWindingNumber)
{
    std::mt19937 random(20261214u);
    int probes = 0;
    int inside = 0;
    for (int polygonIndex = 0; polygonIndex < 24; ++polygonIndex)
    {
        // Gives 3 to 9 corners on whole coordinates from 0 to 8. Small whole numbers are what
        // keeps the exact test in onSlantedEdge valid, so a finer grid would need a second look
        // there.
        std::vector<Vector2> polygon(3 + polygonIndex % 7);
        for (Vector2& corner : polygon)
            corner = Vector2(static_cast<float>(random() % 9), static_cast<float>(random() % 9));
        // Runs from -0.5 to 8.5, so that the outermost probes lie beyond every polygon.
        for (int i = -1; i <= 17; ++i)
            for (int j = -1; j <= 17; ++j)
            {
                const Vector2 point(0.5f * i, 0.5f * j);
                if (onSlantedEdge(point, polygon))
                    continue;
                const bool expected = referenceInPolygon(point, polygon);
                // Stops at the first mismatch, since one wrong edge rule would otherwise report
                // itself for hundreds of probes.
                ASSERT_EQ(OgreUtils::isPointInPolygon(point, polygon), expected)
                    << "polygon " << polygonIndex << " at (" << point.x << ", " << point.y << ")";
                ++probes;
                inside += expected;
            }
    }
    // Keeps the test from passing on nothing. The grid offers 24 * 19 * 19 = 8664 probes, so this
    // fails if onSlantedEdge starts to skip too many, and the next line fails if nearly all points
    // land outside.
    EXPECT_GT(probes, 7000);
    EXPECT_GT(inside, 700);
}

TEST(OgreUtils, RayHitsBoxBySlabs)
{
    const Ogre::AxisAlignedBox box(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f));
    struct Case
    {
        Vector3 origin;
        Vector3 direction;
        bool hit;
        Vector3 hitPoint;
        const char* what;
    };
    // Directions needn't be of unit length: with (2, 0, 0) the face is reached at parameter 2, and
    // the point is still (-1, 0.5, 0). From inside, the hit point is the origin itself. Faces and
    // edges belong to the box, so a ray running along one hits.
    const Case cases[] = {
        {Vector3(-5, 0.5f, 0), Vector3(2, 0, 0), true, Vector3(-1, 0.5f, 0), "straight at a face"},
        {Vector3(0.5f, 0.2f, 0), Vector3(0, 0, 1), true, Vector3(0.5f, 0.2f, 0), "from inside"},
        {Vector3(-5, 2, 0), Vector3(1, 0, 0), false, Vector3::ZERO, "parallel outside the y slab"},
        {Vector3(-5, 1, 0), Vector3(1, 0, 0), true, Vector3(-1, 1, 0), "along the top face"},
        {Vector3(5, 0, 0), Vector3(1, 0, 0), false, Vector3::ZERO, "pointing away"},
        {Vector3(-2, 0, 2), Vector3(1, 0, -1), true, Vector3(-1, 0, 1), "entering at an edge"},
        {Vector3(-3, 0, 5), Vector3(1, 0, -1), true, Vector3(1, 0, 1), "touching an edge"},
        {Vector3(-3, 0, 5.1f), Vector3(1, 0, -1), false, Vector3::ZERO, "passing an edge"},
    };
    for (const Case& c : cases)
    {
        Vector3 hitPoint(99, 99, 99);
        EXPECT_EQ(OgreUtils::rayHitsBox(c.origin, c.direction, box, hitPoint), c.hit) << c.what;
        // The overload without a hit point has to give the same answer.
        EXPECT_EQ(OgreUtils::rayHitsBox(c.origin, c.direction, box), c.hit) << c.what;
        if (c.hit)
        {
            EXPECT_TRUE(near3(hitPoint, c.hitPoint)) << c.what;
        }
    }
    // A null box contains nothing, so it must be turned away before its corners are used.
    EXPECT_FALSE(OgreUtils::rayHitsBox(Vector3::ZERO, Vector3::UNIT_X, Ogre::AxisAlignedBox::BOX_NULL));
}

// Random unit-length rays, some along an axis or in an axis plane, against
// random boxes: a ray through the box shrunk by a millimetre hits it where
// the double-precision ray enters, a ray past the box grown by one misses.
TEST(OgreUtils, RayHitsBoxAgreesWithTheDoublePrecisionSlabTest)
{
    std::mt19937 random(99u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vector = [&](float size) { return Vector3(unit(random), unit(random), unit(random)) * size; };
    int hits = 0;
    int misses = 0;
    for (int k = 0; k < 5000; ++k)
    {
        const Vector3 low = vector(3.0f);
        // The sides come out between 0.05 and 4.05, so the minimum stays below the maximum even
        // when the reference shrinks the box by 1e-3 on each side.
        const Ogre::AxisAlignedBox box(low, low + (vector(2.0f) + Vector3(2.05f, 2.05f, 2.05f)));
        const Vector3 origin = vector(8.0f);
        // Aims at a point up to 1.5 half sizes from the centre along each axis, so both hits and
        // misses turn up often.
        Vector3 direction = (box.getCenter() + box.getHalfSize() * vector(1.5f) - origin).normalisedCopy();
        if (k % 6 == 1)
        {
            // Leaves exactly one component at plus or minus 1 and the others at exact zero, which
            // reaches the parallel case for two slabs. Such a ray no longer aims at the box.
            direction = Vector3::ZERO;
            direction[random() % 3] = unit(random) < 0.0f ? -1.0f : 1.0f;
        }
        else if (k % 6 == 2)
        {
            // One zero component puts the ray parallel to a single pair of faces. The length has
            // to be restored afterwards, because the comparison of hit points below takes the
            // parameter as a distance.
            direction[random() % 3] = 0.0f;
            direction.normalise();
        }

        Vector3 hitPoint;
        const bool hit = OgreUtils::rayHitsBox(origin, direction, box, hitPoint);
        // Rays that hit the grown box but not the shrunk one pass within rounding reach of the
        // surface. They are neither counted nor checked, as float may decide them either way.
        if (referenceRayEntry(origin, direction, box, -1e-3) >= 0.0)
        {
            ++hits;
            ASSERT_TRUE(hit) << "case " << k;
            // The entry is taken from the box at its true size, because the shrunk one would be
            // entered later.
            const double entry = referenceRayEntry(origin, direction, box, 0.0);
            EXPECT_TRUE(near3(hitPoint, origin + direction * static_cast<float>(entry), 1e-3f)) << "case " << k;
        }
        else if (referenceRayEntry(origin, direction, box, 1e-3) < 0.0)
        {
            ++misses;
            ASSERT_FALSE(hit) << "case " << k;
        }
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

TEST_F(OgreUtilsScene, TurnNodeTowardsStepsThenSnaps)
{
    const Vector3 east(1.0f, 0.0f, 0.0f); // heading +pi/2 from the start's 0
    int sign = 5;
    // False means the node doesn't face the target yet: it has turned 0.5 of the 1.57 needed. The
    // sign tells which way it turned, +1 for a growing heading.
    EXPECT_FALSE(OgreUtils::turnNodeTowards(mNode, east, 0.5f, &sign));
    EXPECT_EQ(sign, 1);
    EXPECT_NEAR(OgreUtils::getHeadingAngle(OgreUtils::getHeadingVector(mNode->getOrientation())).valueRadians(), 0.5f,
                kTolerance);

    int calls = 1;
    bool faces = false;
    while (!faces)
    {
        // Ends the loop if the node never arrives. The count starts at 1 for the call made above.
        ASSERT_LT(calls, 10);
        faces = OgreUtils::turnNodeTowards(mNode, east, 0.5f);
        ++calls;
    }
    EXPECT_EQ(calls, 4); // 0.5, 1.0, 1.5, then the last 0.07 snaps
    EXPECT_TRUE(near3(mNode->getOrientation() * Vector3::UNIT_Z, east));

    // A step larger than what's left snaps at once; turning back west goes the other way.
    const Vector3 northWest(-1.0f, 0.0f, 1.0f);
    // From heading pi/2 to -pi/4 the shorter way is -2.36, so the sign is -1. The step of 10 must
    // not carry the node past its target.
    EXPECT_TRUE(OgreUtils::turnNodeTowards(mNode, northWest, 10.0f, &sign));
    EXPECT_EQ(sign, -1);
    EXPECT_TRUE(
        mNode->getOrientation().equals(OgreUtils::getHeadingQuaternion(Vector2(-1.0f, 1.0f)), Ogre::Radian(1e-5f)));
}

TEST_F(OgreUtilsScene, TurnNodeTowardsTheOppositeWayTurnsNegatively)
{
    int sign = 5;
    EXPECT_FALSE(OgreUtils::turnNodeTowards(mNode, Vector3::NEGATIVE_UNIT_Z, 0.25f, &sign));
    // Straight behind, both ways are equally long and neither side is nearer, so the sign is 0
    // although the node does turn, by -0.25. Code that multiplies by the sign would stand still
    // here.
    EXPECT_EQ(sign, 0);
    EXPECT_NEAR(OgreUtils::getHeadingAngle(OgreUtils::getHeadingVector(mNode->getOrientation())).valueRadians(), -0.25f,
                kTolerance);
    EXPECT_ASSERTION(OgreUtils::turnNodeTowards(nullptr, Vector3::UNIT_X, 0.1f), "pSceneNode");
}

TEST_F(OgreUtilsScene, DestroyAttachedObjectsEmptiesTheNode)
{
    makeMesh("OgreUtilsTest/Triangle", {material("OgreUtilsTest/Grass")});
    Ogre::Entity* cube = mScene->createEntity("OgreUtilsTest/Cube", "OgreUtilsTest/Triangle");
    Ogre::Light* light = mScene->createLight("OgreUtilsTest/Light");
    Ogre::ManualObject* manual = mScene->createManualObject("OgreUtilsTest/Manual");
    mNode->attachObject(cube);
    mNode->attachObject(light);
    mNode->attachObject(manual);
    // Never attached to the node, so it has to survive: only the node's own objects are destroyed,
    // not everything in the scene.
    Ogre::Entity* elsewhere = mScene->createEntity("OgreUtilsTest/Other", "OgreUtilsTest/Triangle");

    OgreUtils::destroyAttachedObjects(mNode);

    EXPECT_EQ(mNode->numAttachedObjects(), 0u);
    // The objects are gone from the scene manager and not merely detached, so cube, light and
    // manual must not be used from here on.
    EXPECT_FALSE(mScene->hasEntity("OgreUtilsTest/Cube"));
    EXPECT_FALSE(mScene->hasLight("OgreUtilsTest/Light"));
    EXPECT_FALSE(mScene->hasManualObject("OgreUtilsTest/Manual"));
    EXPECT_TRUE(mScene->hasEntity("OgreUtilsTest/Other"));
    EXPECT_EQ(mScene->getEntity("OgreUtilsTest/Other"), elsewhere);

    OgreUtils::destroyAttachedObjects(mNode); // nothing left: nothing happens
    OgreUtils::destroyAttachedObjects(nullptr);
}

TEST_F(OgreUtilsScene, GroupSubEntitiesByMaterial)
{
    const Ogre::MaterialPtr grass = material("OgreUtilsTest/Grass");
    const Ogre::MaterialPtr stone = material("OgreUtilsTest/Stone");
    const std::string meshName = "OgreUtilsTest/Parts";
    makeMesh(meshName, {grass, stone, grass});
    Ogre::Entity* first = mScene->createEntity(meshName);
    Ogre::Entity* second = mScene->createEntity(meshName);
    // Stops the test here if the mesh came out differently, because sub-entity 2 is fetched below.
    ASSERT_EQ(first->getNumSubEntities(), 3u);

    // The second entity's parts are appended to the first one's lists.
    OgreUtils::SubEntitiesByMaterial groups;
    OgreUtils::groupSubEntitiesByMaterial(first, groups);
    OgreUtils::groupSubEntitiesByMaterial(second, groups);

    ASSERT_EQ(groups.size(), 2u);
    // Within a material the order is that of the calls, then that of the sub-entities. The
    // function adds to what the map holds, so callers who reuse one have to clear it first.
    EXPECT_EQ(groups[grass], (std::vector<Ogre::SubEntity*>{first->getSubEntity(0), first->getSubEntity(2),
                                                            second->getSubEntity(0), second->getSubEntity(2)}));
    EXPECT_EQ(groups[stone], (std::vector<Ogre::SubEntity*>{first->getSubEntity(1), second->getSubEntity(1)}));

    EXPECT_ASSERTION(OgreUtils::groupSubEntitiesByMaterial(nullptr, groups), "ent");
}

TEST(OgreUtils, TokenizeKeepsNonEmptyPieces)
{
    EXPECT_EQ(OgreUtils::tokenize(",a,,b,", ","), (std::vector<std::string>{"a", "b"}));
    // Every character of the second argument separates on its own, it isn't matched as a word. The
    // blank, x and blank between 800 and 600 leave only empty pieces, which are dropped.
    EXPECT_EQ(OgreUtils::tokenize("800 x 600 @ 32-bit", " x@"), (std::vector<std::string>{"800", "600", "32-bit"}));
    EXPECT_EQ(OgreUtils::tokenize("single", ","), (std::vector<std::string>{"single"}));
    EXPECT_TRUE(OgreUtils::tokenize(",,,", ",").empty());
    EXPECT_TRUE(OgreUtils::tokenize("", ",").empty());
}

TEST(OgreUtils, ParsePointListAppendsOnePointPerPiece)
{
    std::vector<Vector2> points = {Vector2(9.0f, 9.0f)};
    OgreUtils::parsePointList("1 2;;3 4;word", points);
    // The point already in the list stays, and the empty piece between the two semicolons adds
    // nothing. A piece that can't be read still adds a point, (0, 0), so bad text can't be told
    // from a real origin.
    EXPECT_EQ(points, (std::vector<Vector2>{Vector2(9, 9), Vector2(1, 2), Vector2(3, 4), Vector2(0, 0)}));

    points.clear();
    OgreUtils::parsePointList(";-0.5 1.25;", points);
    EXPECT_EQ(points, (std::vector<Vector2>{Vector2(-0.5f, 1.25f)}));
    OgreUtils::parsePointList("1 2 3", points);
    // Three numbers don't make a 2D point, so the piece becomes (0, 0) and not (1, 2).
    EXPECT_EQ(points.back(), Vector2::ZERO);
    OgreUtils::parsePointList("", points);
    EXPECT_EQ(points.size(), 2u);
}

TEST(OgreUtils, GetChildAttribute)
{
    TiXmlDocument doc;
    doc.Parse("<point><position x='1.5' y='-2'/><position x='7'/><rotation/></point>");
    ASSERT_FALSE(doc.Error());
    const TiXmlElement* root = doc.RootElement();

    // With several children of the same name the first one counts, 1.5 and not 7. The value comes
    // back as text, so converting it is up to the caller.
    EXPECT_EQ(OgreUtils::getChildAttribute(root, "position", "x"), "1.5");
    EXPECT_EQ(OgreUtils::getChildAttribute(root, "position", "y"), "-2");
    // A missing attribute gives an empty string, but a missing child element, as in the last
    // check, throws.
    EXPECT_EQ(OgreUtils::getChildAttribute(root, "rotation", "angle"), "");
    EXPECT_QOR_EXCEPTION(OgreUtils::getChildAttribute(root, "scale", "x"), "scale element not found.");
}
