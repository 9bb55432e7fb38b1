/*
 * Checks a terrain's height queries, ray casts, camera-limit loading and circle areas against
 * values that can be worked out by hand. The fixture's slope depends on x alone, so an expected
 * height is 0.5 x + 1. A height query that misses the faces repeats the last height found, which
 * makes the order of queries inside a test matter. The other tests build a terrain of their own,
 * without faces, and the camera-limit one feeds it files written into a resource folder.
 */
#include "game/core/CircleArea.h"
#include "game/core/TerrainFace.h"
#include "game/terrain/Terrain.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <OgreAxisAlignedBox.h>
#include <OgreRay.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using Game::Terrain;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

/** A terrain over (0, 0) .. (10, 10): the ground rises along x with slope
    0.5 (height = 0.5 x + 1), made of two triangles. */
class SlopedTerrain : public ::testing::Test
{
protected:
    SlopedTerrain()
    {
        // Gives 1 at x = 0 and 6 at x = 10, both inside the 0 to 7 height range of the box passed
        // to buildQuadTree.
        auto height = [](float x) { return 0.5f * x + 1.0f; };
        auto* a = new Game::TerrainFace;
        a->set(Vector3(0, height(0), 0), Vector3(10, height(10), 0), Vector3(10, height(10), 10));
        auto* b = new Game::TerrainFace;
        b->set(Vector3(0, height(0), 0), Vector3(10, height(10), 10), Vector3(0, height(0), 10));
        terrain.addFace(a);
        terrain.addFace(b);
        // The tree is built after both faces are added. They share the diagonal from (0, 0) to
        // (10, 10): the first covers x >= z, the second z >= x.
        terrain.buildQuadTree(Ogre::AxisAlignedBox(0, 0, 0, 10, 7, 10));
    }

    /// Lines logged while the call runs.
    std::vector<std::string> logged(const std::function<void()>& call)
    {
        const std::string path = OrvalenTest::makeTempDir("terrain_log") + "/Run.log";
        {
            // The inner scope destroys the log before the file is read back.
            QOR::Log log(path.c_str());
            call();
        }
        return OrvalenTest::readLines(path);
    }

    Terrain terrain;
};

void expectNear(const Vector3& actual, const Vector3& expected)
{
    // Bounds the length of the whole difference, not each component by itself.
    EXPECT_LT(actual.distance(expected), 1e-5f) << actual << " expected " << expected;
}

} // namespace

TEST_F(SlopedTerrain, HeightsComeFromTheFacePlaneAndOffTheTerrainRepeatTheLastOne)
{
    // The second component of the query is the world's z. (2, 7) falls in the second triangle, 0.5
    // * 2 + 1 = 2, and (8, 1) in the first, 0.5 * 8 + 1 = 5.
    EXPECT_NEAR(terrain.getHeight(Vector2(2, 7)), 2.0f, 1e-5f);
    EXPECT_NEAR(terrain.getHeight(Vector2(8, 1)), 5.0f, 1e-5f);
    const Vector3 point = terrain.getTerrainPoint(Vector2(4, 3));
    expectNear(point, Vector3(4, 3, 3));
    Vector3 snapped(6, -20, 2);
    // The starting height of -20 plays no part: y becomes 0.5 * 6 + 1 = 4.
    terrain.snapToTerrain(snapped);
    expectNear(snapped, Vector3(6, 4, 2));

    float off = 0;
    const std::vector<std::string> lines = logged([&] {
        off = terrain.getHeight(Vector2(-1, 5));
        terrain.getHeight(Vector2(11, 5));
    });
    // The last hit was the snap at x = 6, so a miss must give 4 again; another query put between
    // them would change this number.
    EXPECT_NEAR(off, 4.0f, 1e-5f); // the height of the query before
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("[warning] class Game::Terrain: Face not found at: -1 5"), std::string::npos) << lines[0];
    EXPECT_EQ(terrain.findFace(Vector2(-1, 5)), nullptr);
    // (5, 5) lies on the diagonal the triangles share, so the test doesn't ask which of them is
    // found.
    EXPECT_NE(terrain.findFace(Vector2(5, 5)), nullptr);
}

TEST(Terrain, OffTheTerrainBeforeAnyQueryIsZero)
{
    // No faces and no quadtree here: a query must cope with both and has no earlier height to
    // repeat.
    Terrain terrain;
    EXPECT_EQ(terrain.getHeight(Vector2(1, 1)), 0.0f);
    EXPECT_EQ(Terrain::singlePtr(), &terrain);
}

TEST_F(SlopedTerrain, RayToTerrainTakesTheGroundBelowTheCrossingOfTheZeroPlane)
{
    Vector3 plane;
    const Vector3 ground = terrain.rayToTerrain(Ogre::Ray(Vector3(4, 10, 2), Vector3(0, -1, 0)), &plane);
    // The second argument receives the crossing with y = 0, while the return value has the same x
    // and z at ground height, 0.5 * 4 + 1 = 3.
    expectNear(plane, Vector3(4, 0, 2));
    expectNear(ground, Vector3(4, 3, 2));

    // Slanted: crosses y = 0 at (6, 0, 2), although it meets the relief earlier.
    const Vector3 slanted = terrain.rayToTerrain(Ogre::Ray(Vector3(2, 4, 2), Vector3(1, -1, 0).normalisedCopy()));
    // The ray drops one unit per unit of x, so from y = 4 it reaches zero at x = 6, where the
    // ground is 4 high. It meets the slope itself already at x = 3.33.
    EXPECT_NEAR(slanted.x, 6.0f, 1e-5f);
    EXPECT_NEAR(slanted.y, 4.0f, 1e-5f);

    // Parallel to the ground: the origin, lifted to the terrain below it.
    const Vector3 parallel = terrain.rayToTerrain(Ogre::Ray(Vector3(8, 9, 8), Vector3(1, 0, 0)), &plane);
    expectNear(plane, Vector3(8, 9, 8));
    expectNear(parallel, Vector3(8, 5, 8));

    // Past the terrain's edge, where the view still shows ground: the plane's point, and no warning.
    Vector3 beyond;
    const std::vector<std::string> lines =
        logged([&] { beyond = terrain.rayToTerrain(Ogre::Ray(Vector3(11, 10, 5), Vector3(0, -1, 0))); });
    // The previous ray ended on a height of 5, so y = 0 also shows that the last height isn't
    // repeated here.
    expectNear(beyond, Vector3(11, 0, 5));
    EXPECT_EQ(lines, std::vector<std::string>());
}

TEST(Terrain, CameraLimitsAreReadFromTheFarmsFile)
{
    OrvalenTest::headlessOgre();
    OrvalenTest::ResourceFolder folder("terrain_limits");
    // The second point has no y, which reads as 0. The third gives its attributes in reverse
    // order, with a trailing space and an exponent, and still reads as (5, 4).
    folder.write("limitfarm.cameralimits",
                 "<limits><polygon><p x=\"1\" y=\"2\"/><p x=\"-3.5\"/><p y=\"4 \" x=\"5e0\"/></polygon></limits>");
    Terrain terrain;
    terrain.loadCameraLimits("limitfarm");
    const std::vector<Vector2> expected = {Vector2(1, 2), Vector2(-3.5f, 0), Vector2(5, 4)};
    EXPECT_EQ(terrain.getBoundaryPolygon(), expected);
    EXPECT_QOR_EXCEPTION(terrain.loadCameraLimits("nofarm"),
                         "Can't open the XML file: nofarm.cameralimits (Cannot locate resource nofarm.cameralimits in "
                         "resource group General.)");

    // 300 elements opened and never closed: the depth limit of 256 has to be reported, not the
    // missing end tags.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    struct Case
    {
        const char* name;
        std::string text;
        std::string refusal;
    };
    // The elements are often called l, p and a, yet the refusals speak of points, so nesting
    // counts and not the tag names. 1e39 is a valid number but exceeds the largest float, about
    // 3.4e38.
    const Case cases[] = {
        {"one point", "<limits><polygon><p x=\"1\" y=\"2\"/></polygon></limits>",
         "Not enough points to create polygon. The camera-limit file bad.cameralimits has 1."},
        {"no polygon", "<limits/>", "The camera-limit file bad.cameralimits has no polygon element"},
        {"not a number", "<l><p><a x=\"1\" y=\"abc\"/><a x=\"2\" y=\"2\"/></p></l>",
         "The camera-limit file bad.cameralimits has a point whose \"y\" is not a finite number: \"abc\""},
        {"trailing text", "<l><p><a x=\"1,5\" y=\"1\"/><a x=\"2\" y=\"2\"/></p></l>",
         "The camera-limit file bad.cameralimits has a point whose \"x\" is not a finite number: \"1,5\""},
        {"NaN", "<l><p><a x=\"nan\" y=\"1\"/><a x=\"2\" y=\"2\"/></p></l>",
         "The camera-limit file bad.cameralimits has a point whose \"x\" is not a finite number: \"nan\""},
        {"too large", "<l><p><a x=\"1\" y=\"1e39\"/><a x=\"2\" y=\"2\"/></p></l>",
         "The camera-limit file bad.cameralimits has a point whose \"y\" is not a finite number: \"1e39\""},
        {"not XML", "<l><p>",
         "There was an error with the XML file: bad.cameralimits: Error reading Element value. (row 0, column 0)"},
        {"too deep", deep, "The camera-limit file bad.cameralimits nests elements deeper than 256 at line 1"},
    };
    for (const Case& c : cases)
    {
        folder.write("bad.cameralimits", c.text);
        EXPECT_QOR_EXCEPTION(terrain.loadCameraLimits("bad"), c.refusal);
        // The polygon from limitfarm has to survive every refused file, so a failed load may not
        // leave it half replaced.
        EXPECT_EQ(terrain.getBoundaryPolygon(), expected) << c.name; // the polygon before stays
    }
}

TEST(Terrain, OwnsItsCircleAreas)
{
    Terrain terrain;
    // The test never deletes the area; it leaves that to the terrain.
    terrain.addCircleArea(new Coll::CircleArea(Vector2(1, 1), 2.0f));
    ASSERT_EQ(terrain.getCircleAreas().size(), 1u);
    // (2, 2) is about 1.41 from the centre, within the radius of 2.
    EXPECT_TRUE(terrain.getCircleAreas()[0]->contains(Vector2(2, 2)));
}
