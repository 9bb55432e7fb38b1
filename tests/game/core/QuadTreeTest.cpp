#include "game/core/FaceHint.h"
#include "game/core/QuadTree.h"
#include "game/core/TerrainFace.h"
#include "qor/QorRandom.h"
#include "tests/support/AssertCapture.h"

#include <OgreMath.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <random>

using Game::FaceHint;
using Game::Node;
using Game::QuadTree;
using Game::TerrainFace;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

/// Faces owned by the test, made from ground triangles (x, z) at height 0.
class Faces
{
public:
    TerrainFace* add(const Vector2& a, const Vector2& b, const Vector2& c)
    {
        mFaces.emplace_back();
        mFaces.back().set(Vector3(a.x, 0.0f, a.y), Vector3(b.x, 0.0f, b.y), Vector3(c.x, 0.0f, c.y));
        mPointers.push_back(&mFaces.back());
        return mPointers.back();
    }
    /// A small triangle with its corner at (x, z).
    TerrainFace* addSmall(float x, float z) { return add(Vector2(x, z), Vector2(x + 0.25f, z), Vector2(x, z + 0.25f)); }
    const std::vector<TerrainFace*>& all() const { return mPointers; }

private:
    std::deque<TerrainFace> mFaces; ///< stable addresses
    std::vector<TerrainFace*> mPointers;
};

/// The terrain box from (0, -1, 0) to (4, 5, 4): the ground rectangle (0, 0) to (4, 4).
const Ogre::AxisAlignedBox kTerrainBox(0.0f, -1.0f, 0.0f, 4.0f, 5.0f, 4.0f);

/// Visits every node with its depth.
void walk(const Node* node, int depth, const std::function<void(const Node&, int)>& visit)
{
    visit(*node, depth);
    for (const Node* son : node->sons)
        if (son)
            walk(son, depth + 1, visit);
}

/** A terrain of nx x nz grid cells of two triangles each over the ground
    rectangle (x0, z0) to (x1, z1), with the diagonal of each cell chosen by
    the generator. The grid lines are spread in double precision and rounded,
    as a terrain loaded from a mesh has them, and end exactly on the box. */
struct GridTerrain
{
    GridTerrain(float x0, float z0, float x1, float z1, int nx, int nz, std::mt19937& random)
        : box(x0, -2.0f, z0, x1, 3.0f, z1)
    {
        const auto line = [](float from, float to, int i, int n) {
            return i == n ? to : static_cast<float>(from + (double(to) - from) * i / n);
        };
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j)
            {
                const Vector2 a(line(x0, x1, i, nx), line(z0, z1, j, nz));
                const Vector2 b(line(x0, x1, i + 1, nx), a.y);
                const Vector2 c(a.x, line(z0, z1, j + 1, nz));
                const Vector2 d(b.x, c.y);
                if (random() % 2)
                {
                    faces.add(a, b, c);
                    faces.add(b, d, c);
                }
                else
                {
                    faces.add(a, b, d);
                    faces.add(a, d, c);
                }
            }
    }

    Ogre::AxisAlignedBox box;
    Faces faces;
};

/** Ground points on and right beside the borders between the sons of every
    inner node: each float from just below the lowest inner edge of a son
    to just above the highest, in x and in z, so that any strip between a
    son's end and the next son's start is probed. */
std::vector<Vector2> pointsAtQuadrantBorders(const Node& root, std::mt19937& random)
{
    std::vector<Vector2> points;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    walk(&root, 0, [&](const Node& node, int) {
        if (node.leaf)
            return;
        const Vector3 low = node.aabb.getMinimum();
        const Vector3 high = node.aabb.getMaximum();
        for (int axis = 0; axis < 2; ++axis)
        {
            float first = high[axis];
            float last = low[axis];
            for (const Node* son : node.sons)
                if (son)
                    for (const float edge : {son->aabb.getMinimum()[axis], son->aabb.getMaximum()[axis]})
                        if (low[axis] < edge && edge < high[axis])
                        {
                            first = std::min(first, edge);
                            last = std::max(last, edge);
                        }
            if (first > last)
                continue;
            const float end = std::nextafter(last, high[axis]);
            for (float at = std::nextafter(first, low[axis]); at <= end; at = std::nextafter(at, high[axis]))
            {
                const float across = low[1 - axis] + (high[1 - axis] - low[1 - axis]) * unit(random);
                points.push_back(axis == 0 ? Vector2(at, across) : Vector2(across, at));
            }
        }
    });
    return points;
}

/// Whether the face's ground rectangle holds the point (closed bounds).
bool rectangleHolds(const TerrainFace& face, const Vector2& point)
{
    const Vector2* v = face.verts;
    return std::min({v[0].x, v[1].x, v[2].x}) <= point.x && point.x <= std::max({v[0].x, v[1].x, v[2].x}) &&
           std::min({v[0].y, v[1].y, v[2].y}) <= point.y && point.y <= std::max({v[0].y, v[1].y, v[2].y});
}

/** Looks the point up and holds the answer against every face: a point of
    the terrain's rectangle finds a leaf, and the leaf lists each face whose
    rectangle holds the point. */
::testing::AssertionResult findsEveryFaceAt(const QuadTree& tree, const std::vector<TerrainFace*>& all,
                                            const Ogre::AxisAlignedBox& box, const Vector2& point)
{
    const bool onTerrain = box.getMinimum().x <= point.x && point.x <= box.getMaximum().x &&
                           box.getMinimum().z <= point.y && point.y <= box.getMaximum().z;
    const std::vector<TerrainFace*> sentinel(1, nullptr);
    std::vector<TerrainFace*> found = sentinel;
    tree.getFacesAt(point, found);
    if (!onTerrain)
        return found == sentinel ? ::testing::AssertionSuccess()
                                 : ::testing::AssertionFailure() << "a leaf outside the terrain";
    if (found == sentinel)
        return ::testing::AssertionFailure() << "no leaf at (" << point.x << ", " << point.y << ")";
    for (size_t i = 0; i < all.size(); ++i)
        if (rectangleHolds(*all[i], point) && std::find(found.begin(), found.end(), all[i]) == found.end())
            return ::testing::AssertionFailure()
                   << "the leaf at (" << point.x << ", " << point.y << ") misses face " << i;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TerrainFace, SetKeepsGroundCornersAndThePlane)
{
    TerrainFace face;
    const Vector3 v[3] = {Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 3.0f, 2.0f), Vector3(2.0f, 1.0f, 0.0f)};
    face.set(v[0], v[1], v[2]);
    EXPECT_EQ(face.verts[0], Vector2(0.0f, 0.0f));
    EXPECT_EQ(face.verts[1], Vector2(0.0f, 2.0f));
    EXPECT_EQ(face.verts[2], Vector2(2.0f, 0.0f));
    for (const Vector3& vertex : v)
        EXPECT_NEAR(face.plane.getDistance(vertex), 0.0f, 1e-6f);
    EXPECT_NEAR(face.plane.normal.length(), 1.0f, 1e-6f);
    // The slope rises one unit per unit of z: at (0.5, z 1) the plane is at height 2.
    EXPECT_NEAR(face.plane.getDistance(Vector3(0.5f, 2.0f, 1.0f)), 0.0f, 1e-6f);
}

TEST(QuadTree, FewFacesStayInOneLeafRoot)
{
    Faces faces;
    for (int k = 0; k < 4; ++k)
        faces.addSmall(0.5f + k, 3.0f - k);
    QuadTree tree;
    EXPECT_EQ(tree.getRoot(), nullptr);
    tree.build(kTerrainBox, faces.all());

    const Node* root = tree.getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->leaf);
    EXPECT_EQ(root->faces, faces.all());
    EXPECT_EQ(root->aabb.getMinimum(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(root->aabb.getMaximum(), Vector3(4.0f, 4.0f, 0.0f));
    for (const Node* son : root->sons)
        EXPECT_EQ(son, nullptr);

    // The fifth face makes the root split.
    faces.addSmall(3.5f, 3.5f);
    QuadTree split;
    split.build(kTerrainBox, faces.all());
    EXPECT_FALSE(split.getRoot()->leaf);
    EXPECT_TRUE(split.getRoot()->faces.empty());
}

TEST(QuadTree, SonsCoverTheirQuadrantsAndSkipEmptyOnes)
{
    Faces faces;
    std::vector<TerrainFace*> lowLeft, lowRight;
    for (int k = 0; k < 3; ++k)
        lowLeft.push_back(faces.addSmall(0.25f + 0.5f * k, 0.5f));
    for (int k = 0; k < 3; ++k)
        lowRight.push_back(faces.addSmall(2.25f + 0.5f * k, 0.5f));
    QuadTree tree;
    tree.build(kTerrainBox, faces.all());

    const Node* root = tree.getRoot();
    ASSERT_FALSE(root->leaf);
    ASSERT_NE(root->sons[0], nullptr);
    ASSERT_NE(root->sons[1], nullptr);
    EXPECT_EQ(root->sons[2], nullptr);
    EXPECT_EQ(root->sons[3], nullptr);
    EXPECT_EQ(root->sons[0]->faces, lowLeft);
    EXPECT_EQ(root->sons[1]->faces, lowRight);
    EXPECT_EQ(root->sons[1]->aabb.getMinimum(), Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(root->sons[1]->aabb.getMaximum(), Vector3(4.0f, 2.0f, 0.0f));

    const std::vector<TerrainFace*> sentinel = {faces.all().back()};
    struct Case
    {
        Vector2 point;
        std::vector<TerrainFace*> expected;
        const char* what;
    };
    const Case cases[] = {
        {Vector2(1.0f, 1.0f), lowLeft, "inside son 0"},
        {Vector2(3.0f, 0.0f), lowRight, "inside son 1, on the root's edge"},
        {Vector2(2.0f, 1.0f), lowLeft, "on the border of sons 0 and 1: son 0 first"},
        {Vector2(3.0f, 3.0f), sentinel, "in a quadrant without faces"},
        {Vector2(5.0f, 1.0f), sentinel, "outside the terrain"},
        {Vector2(1.0f, -0.01f), sentinel, "just outside the terrain"},
    };
    for (const Case& c : cases)
    {
        std::vector<TerrainFace*> found = sentinel;
        tree.getFacesAt(c.point, found);
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(QuadTree, FaceOverTheCentreIsInEveryQuadrant)
{
    Faces faces;
    TerrainFace* middle = faces.add(Vector2(1.5f, 1.5f), Vector2(2.5f, 1.5f), Vector2(2.0f, 2.5f));
    faces.addSmall(0.1f, 0.1f);
    faces.addSmall(3.5f, 0.1f);
    faces.addSmall(0.1f, 3.5f);
    faces.addSmall(3.5f, 3.5f);
    // A face just touching the centre with a corner also counts (closed bounds).
    TerrainFace* corner = faces.add(Vector2(2.0f, 2.0f), Vector2(3.0f, 2.0f), Vector2(3.0f, 3.0f));
    QuadTree tree;
    tree.build(kTerrainBox, faces.all());

    const Node* root = tree.getRoot();
    ASSERT_FALSE(root->leaf);
    for (int q = 0; q < 4; ++q)
    {
        ASSERT_NE(root->sons[q], nullptr) << q;
        ASSERT_TRUE(root->sons[q]->leaf) << q;
        const std::vector<TerrainFace*>& list = root->sons[q]->faces;
        EXPECT_EQ(list.size(), 3u) << q;
        EXPECT_EQ(list.front(), middle) << q;
        EXPECT_NE(std::find(list.begin(), list.end(), corner), list.end()) << q;
    }
}

TEST(QuadTree, SplittingStopsAtTheDeepestLevel)
{
    Faces faces;
    for (int k = 0; k < 10; ++k)
        faces.addSmall(0.01f, 0.01f);
    QuadTree tree;
    tree.build(kTerrainBox, faces.all());

    int deepest = 0;
    const Node* deepestNode = nullptr;
    walk(tree.getRoot(), 0, [&](const Node& node, int depth) {
        if (depth >= deepest)
        {
            deepest = depth;
            deepestNode = &node;
        }
    });
    EXPECT_EQ(deepest, QuadTree::MAX_DEPTH);
    ASSERT_NE(deepestNode, nullptr);
    EXPECT_TRUE(deepestNode->leaf);
    EXPECT_EQ(deepestNode->getNumber(), 10u);
    EXPECT_FLOAT_EQ(deepestNode->aabb.getSize().x, 4.0f / 128.0f);

    std::vector<TerrainFace*> found;
    tree.getFacesAt(Vector2(0.02f, 0.02f), found);
    EXPECT_EQ(found, faces.all());
}

TEST(QuadTree, GridTerrainFindsTheFaceUnderEveryPoint)
{
    // 12 x 12 squares of two triangles over (-6, -6) to (6, 6).
    Faces faces;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
        {
            const float x = -6.0f + i;
            const float z = -6.0f + j;
            faces.add(Vector2(x, z), Vector2(x + 1, z), Vector2(x, z + 1));
            faces.add(Vector2(x + 1, z), Vector2(x + 1, z + 1), Vector2(x, z + 1));
        }
    QuadTree tree;
    tree.build(Ogre::AxisAlignedBox(-6.0f, 0.0f, -6.0f, 6.0f, 2.0f, 6.0f), faces.all());

    // Leaves hold few faces unless at the deepest level; inner nodes hold none. The tree lives as long as
    // the terrain: no node keeps room beyond its faces.
    walk(tree.getRoot(), 0, [](const Node& node, int depth) {
        if (node.leaf)
            EXPECT_TRUE(node.getNumber() <= QuadTree::MIN_FACES || depth == QuadTree::MAX_DEPTH) << depth;
        else
            EXPECT_TRUE(node.faces.empty()) << depth;
        EXPECT_EQ(node.faces.capacity(), node.faces.size()) << depth;
    });

    QOR::seedRandom(77);
    for (int k = 0; k < 500; ++k)
    {
        const Vector2 point(QOR::randFloat(-6.0f, 6.0f), QOR::randFloat(-6.0f, 6.0f));
        std::vector<TerrainFace*> found;
        tree.getFacesAt(point, found);
        const bool under = std::any_of(found.begin(), found.end(), [&](const TerrainFace* face) {
            return Ogre::Math::pointInTri2D(point, face->verts[0], face->verts[1], face->verts[2]);
        });
        EXPECT_TRUE(under) << point.x << ", " << point.y;
        EXPECT_LT(found.size(), 12u);
    }
}

// The quadrants of a rectangle whose extent is not a round number share
// their borders to the last bit, so the ground along a border lies in a
// leaf: (1.9, 1) lies on the border of the two faces under it.
TEST(QuadTree, NoGapBetweenQuadrantsOfAnUnevenTerrain)
{
    std::mt19937 random(1u);
    GridTerrain terrain(-1.3f, -0.7f, 5.1f, 2.9f, 8, 6, random);
    QuadTree tree;
    tree.build(terrain.box, terrain.faces.all());
    const Node* root = tree.getRoot();
    ASSERT_FALSE(root->leaf);
    for (int q = 0; q + 1 < 4; q += 2)
        EXPECT_EQ(root->sons[q]->aabb.getMaximum().x, root->sons[q + 1]->aabb.getMinimum().x) << q;
    EXPECT_EQ(root->sons[0]->aabb.getMaximum().y, root->sons[2]->aabb.getMinimum().y);

    std::vector<TerrainFace*> found;
    tree.getFacesAt(Vector2(1.9f, 1.0f), found);
    const auto under = [](const TerrainFace* face) {
        return Ogre::Math::pointInTri2D(Vector2(1.9f, 1.0f), face->verts[0], face->verts[1], face->verts[2]);
    };
    EXPECT_EQ(std::count_if(found.begin(), found.end(), under), 2);
}

// Random terrains with extents that are not round numbers, probed at random
// and right beside every border between quadrants, against all faces.
// Borders are rounded most on terrains around the origin, where the middle
// of a node is small against its half size.
TEST(QuadTree, EveryPointOfTheTerrainFindsTheFacesAroundIt)
{
    std::mt19937 random(20261214u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto uniform = [&](float low, float high) { return low + (high - low) * unit(random); };
    int probes = 0;
    for (int terrainIndex = 0; terrainIndex < 60; ++terrainIndex)
    {
        const float width = uniform(0.3f, 400.0f);
        const float depth = uniform(0.3f, 400.0f);
        const float x0 = -width * uniform(0.3f, 0.7f);
        const float z0 = -depth * uniform(0.3f, 0.7f);
        const float x1 = x0 + width;
        const float z1 = z0 + depth;
        GridTerrain terrain(x0, z0, x1, z1, 2 + terrainIndex % 3, 2 + terrainIndex / 3 % 3, random);
        QuadTree tree;
        tree.build(terrain.box, terrain.faces.all());

        std::vector<Vector2> points = pointsAtQuadrantBorders(*tree.getRoot(), random);
        for (int k = 0; k < 10; ++k)
            points.emplace_back(uniform(x0, x1), uniform(z0, z1));
        for (const Vector2& corner : {Vector2(x0, z0), Vector2(x1, z1), Vector2(x1, z0), Vector2(x0, z1)})
        {
            points.push_back(corner);
            points.emplace_back(std::nextafter(corner.x, x0 < corner.x ? 1e30f : -1e30f), corner.y);
        }
        for (const Vector2& point : points)
            ASSERT_TRUE(findsEveryFaceAt(tree, terrain.faces.all(), terrain.box, point)) << "terrain " << terrainIndex;
        probes += static_cast<int>(points.size());
    }
    EXPECT_GT(probes, 2000);
}

// The engine's test takes points a little outside a triangle, and far
// outside a thin one: none of them may lie outside the face's reach.
TEST(TerrainFace, ReachHoldsEveryPointTheEnginesTestTakes)
{
    std::mt19937 random(20261217u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto uniform = [&](float low, float high) { return low + (high - low) * unit(random); };
    int taken = 0;
    for (int t = 0; t < 300; ++t)
    {
        const float scale = t % 3 == 0 ? 0.01f : (t % 3 == 1 ? 1.0f : 20.0f);
        const Vector2 origin(uniform(-500.0f, 500.0f), uniform(-500.0f, 500.0f));
        Vector2 corners[3];
        for (Vector2& corner : corners)
            corner = origin + Vector2(uniform(-scale, scale), uniform(-scale, scale));
        if (t % 5 == 0) // a sliver: the third corner next to the line through the others
            corners[2] = corners[0] + (corners[1] - corners[0]) * uniform(0.0f, 2.0f) + Vector2(1e-4f, -1e-4f);
        TerrainFace face;
        face.set(Vector3(corners[0].x, 0.0f, corners[0].y), Vector3(corners[1].x, 0.0f, corners[1].y),
                 Vector3(corners[2].x, 0.0f, corners[2].y));
        const TerrainFace::GroundRect reach = face.reach();
        for (int k = 0; k < 400; ++k)
        {
            // Around the corners, from far to very near.
            const Vector2& corner = corners[k % 3];
            const float spread = scale * std::pow(10.0f, -static_cast<float>(k % 7));
            const Vector2 point = corner + Vector2(uniform(-spread, spread), uniform(-spread, spread)) * 3.0f;
            if (!Ogre::Math::pointInTri2D(point, corners[0], corners[1], corners[2]))
                continue;
            ++taken;
            ASSERT_TRUE(reach.minX <= point.x && point.x <= reach.maxX && reach.minZ <= point.y &&
                        point.y <= reach.maxZ)
                << "triangle " << t << " takes (" << point.x << ", " << point.y << ") outside its reach";
        }
    }
    EXPECT_GT(taken, 10000);

    // A flat triangle reaches everywhere.
    TerrainFace flat;
    flat.set(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 1.0f), Vector3(2.0f, 0.0f, 2.0f));
    EXPECT_TRUE(std::isinf(flat.reach().minX) && std::isinf(flat.reach().maxZ));
}

namespace
{
/// The first of the faces that holds the point by the engine's test, or null.
template <class Faces>
const TerrainFace* firstHolding(const Vector2& point, const Faces& faces, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (Ogre::Math::pointInTri2D(point, faces[i]->verts[0], faces[i]->verts[1], faces[i]->verts[2]))
            return faces[i];
    return nullptr;
}
} // namespace

// The cells beside the tree must answer as the tree does: the same leaf,
// or none, and among its faces the same first one holding the point, also
// for points just beside a corner, where the engine's test takes a point of
// more than one face, on the borders between quadrants and off the terrain.
TEST(QuadTree, FacesNearAPointGiveTheLeafsFirstFaceHoldingIt)
{
    std::mt19937 random(20261218u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto uniform = [&](float low, float high) { return low + (high - low) * unit(random); };
    int probes = 0;
    int narrowed = 0;
    for (int terrainIndex = 0; terrainIndex < 30; ++terrainIndex)
    {
        const float width = uniform(0.3f, 400.0f);
        const float depth = uniform(0.3f, 400.0f);
        const float x0 = uniform(-300.0f, 100.0f);
        const float z0 = uniform(-300.0f, 100.0f);
        GridTerrain terrain(x0, z0, x0 + width, z0 + depth, 4 + terrainIndex % 5 * 7, 4 + terrainIndex / 5 % 5 * 7,
                            random);
        // A sliver and a flat face over the middle, as a mesh may have.
        const Vector2 middle(x0 + width * 0.5f, z0 + depth * 0.5f);
        terrain.faces.add(middle, middle + Vector2(width * 0.2f, 0.0f), middle + Vector2(width * 0.1f, 1e-4f));
        terrain.faces.add(middle, middle + Vector2(width * 0.1f, depth * 0.1f),
                          middle + Vector2(width * 0.2f, depth * 0.2f));
        QuadTree tree;
        tree.build(terrain.box, terrain.faces.all());

        std::vector<Vector2> points = pointsAtQuadrantBorders(*tree.getRoot(), random);
        for (int k = 0; k < 300; ++k)
            points.emplace_back(uniform(x0 - 1.0f, x0 + width + 1.0f), uniform(z0 - 1.0f, z0 + depth + 1.0f));
        for (const TerrainFace* face : terrain.faces.all())
            for (const float near : {1e-2f, 1e-3f, 1e-4f})
                points.push_back(face->verts[random() % 3] + Vector2(uniform(-near, near), uniform(-near, near)));
        for (const Vector2& point : points)
        {
            const std::vector<TerrainFace*>* leaf = tree.findFacesAt(point);
            const QuadTree::FaceRun near = tree.findFacesNear(point);
            ASSERT_EQ(leaf != nullptr, near.found)
                << "terrain " << terrainIndex << " at (" << point.x << ", " << point.y << ")";
            if (!leaf)
                continue;
            ASSERT_EQ(firstHolding(point, *leaf, leaf->size()), firstHolding(point, near.faces, near.count))
                << "terrain " << terrainIndex << " at (" << point.x << ", " << point.y << ")";
            narrowed += near.count < leaf->size() ? 1 : 0;
            ++probes;
        }
    }
    EXPECT_GT(probes, 20000);
    // The cells do narrow the search down.
    EXPECT_GT(narrowed, probes / 4);

    QuadTree unbuilt;
    EXPECT_EQ(unbuilt.findFacesNear(Vector2::ZERO).count, 0u);
}

// A walker's hint must never change the answer: walks in small steps,
// along the grid's lines and through its corners, where the engine's test
// takes a point of more than one face and the leaf's order decides, over
// quadrant borders and off the terrain and back, each with the hint the
// last step left, find what the leaf's faces in order find.
TEST(QuadTree, AWalkersHintGivesTheLeafsFirstFaceHoldingThePoint)
{
    std::mt19937 random(20261219u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto uniform = [&](float low, float high) { return low + (high - low) * unit(random); };
    int steps = 0;
    for (int terrainIndex = 0; terrainIndex < 12; ++terrainIndex)
    {
        const float width = uniform(5.0f, 300.0f);
        const float depth = uniform(5.0f, 300.0f);
        const float x0 = uniform(-200.0f, 100.0f);
        const float z0 = uniform(-200.0f, 100.0f);
        const int nx = 6 + terrainIndex % 4 * 9;
        const int nz = 6 + terrainIndex / 4 * 9;
        GridTerrain terrain(x0, z0, x0 + width, z0 + depth, nx, nz, random);
        const Vector2 middle(x0 + width * 0.5f, z0 + depth * 0.5f);
        terrain.faces.add(middle, middle + Vector2(width * 0.2f, 0.0f), middle + Vector2(width * 0.1f, 1e-4f));
        QuadTree tree;
        tree.build(terrain.box, terrain.faces.all());

        const Vector2 cell(width / nx, depth / nz);
        struct Walk
        {
            const char* what;
            Vector2 from, step;
            int steps;
        };
        const Walk walks[] = {
            {"along a grid line", Vector2(x0, z0 + 2 * cell.y), Vector2(cell.x / 7.0f, 0.0f), 7 * nx},
            {"through the corners", Vector2(x0, z0), cell / 5.0f, 5 * std::min(nx, nz)},
            {"a slant", Vector2(x0 + 0.3f * cell.x, z0), Vector2(width / 97.0f, depth / 61.0f), 61},
            {"over the sliver", middle - Vector2(cell.x, 0.0f), Vector2(width / 400.0f, 0.0f), 120},
            {"off the terrain and back", Vector2(x0 - 1.0f, middle.y), Vector2(width / 50.0f + 0.3f, 0.0f), 60},
        };
        for (const Walk& walk : walks)
        {
            FaceHint hint;
            Vector2 at = walk.from;
            for (int k = 0; k < walk.steps; ++k, at += walk.step)
            {
                // Now and then a jump away, as a worker set down elsewhere.
                const Vector2 point = k % 17 == 16 ? Vector2(uniform(x0, x0 + width), uniform(z0, z0 + depth)) : at;
                const std::vector<TerrainFace*>* leaf = tree.findFacesAt(point);
                const TerrainFace* expected = leaf ? firstHolding(point, *leaf, leaf->size()) : nullptr;
                const Ogre::Plane* plane = nullptr;
                const TerrainFace* found = tree.findFace(point, hint, &plane);
                ASSERT_EQ(expected, found) << "terrain " << terrainIndex << ", " << walk.what << ", step " << k
                                           << " at (" << point.x << ", " << point.y << ")";
                if (found)
                {
                    ASSERT_TRUE(plane);
                    ASSERT_EQ(plane->normal, found->plane.normal);
                    ASSERT_EQ(plane->d, found->plane.d);
                }
                ++steps;
            }
        }
        // Onto a corner, where several faces hold the point, with a hint
        // taken a little way off on every side.
        for (const TerrainFace* face : terrain.faces.all())
            for (const Vector2& corner : face->verts)
                for (int side = 0; side < 8; ++side)
                {
                    const float turn = static_cast<float>(side) * 0.785398f;
                    const Vector2 away = Vector2(std::cos(turn) * cell.x, std::sin(turn) * cell.y) * 0.4f;
                    FaceHint hint;
                    const Ogre::Plane* plane = nullptr;
                    tree.findFace(corner + away, hint, &plane);
                    for (const Vector2& point : {corner, corner + away * 1e-6f, corner - away * 1e-6f})
                    {
                        const std::vector<TerrainFace*>* leaf = tree.findFacesAt(point);
                        const TerrainFace* expected = leaf ? firstHolding(point, *leaf, leaf->size()) : nullptr;
                        FaceHint kept = hint;
                        ASSERT_EQ(expected, tree.findFace(point, kept, &plane))
                            << "terrain " << terrainIndex << " at the corner (" << corner.x << ", " << corner.y
                            << ") from side " << side;
                        ++steps;
                    }
                }
        // From the middle of a face onto the corners of the faces round it.
        const std::vector<TerrainFace*>& all = terrain.faces.all();
        for (const TerrainFace* from : all)
        {
            const Vector2 centre = (from->verts[0] + from->verts[1] + from->verts[2]) / 3.0f;
            for (const TerrainFace* other : all)
                for (const Vector2& corner : other->verts)
                {
                    if (std::abs(corner.x - centre.x) > 1.5f * cell.x || std::abs(corner.y - centre.y) > 1.5f * cell.y)
                        continue;
                    FaceHint hint;
                    const Ogre::Plane* plane = nullptr;
                    tree.findFace(centre, hint, &plane);
                    const std::vector<TerrainFace*>* leaf = tree.findFacesAt(corner);
                    const TerrainFace* expected = leaf ? firstHolding(corner, *leaf, leaf->size()) : nullptr;
                    ASSERT_EQ(expected, tree.findFace(corner, hint, &plane))
                        << "terrain " << terrainIndex << " at the corner (" << corner.x << ", " << corner.y
                        << ") from (" << centre.x << ", " << centre.y << ")";
                    ++steps;
                }
        }
        // Onto a border between quadrants, where the leaf first tried
        // decides, with a hint taken just inside either leaf.
        for (const Vector2& border : pointsAtQuadrantBorders(*tree.getRoot(), random))
            for (const Vector2& away :
                 {Vector2(1e-3f, 0.0f), Vector2(-1e-3f, 0.0f), Vector2(0.0f, 1e-3f), Vector2(0.0f, -1e-3f)})
            {
                FaceHint hint;
                const Ogre::Plane* plane = nullptr;
                tree.findFace(border + away * std::max(width, depth), hint, &plane);
                const std::vector<TerrainFace*>* leaf = tree.findFacesAt(border);
                const TerrainFace* expected = leaf ? firstHolding(border, *leaf, leaf->size()) : nullptr;
                ASSERT_EQ(expected, tree.findFace(border, hint, &plane))
                    << "terrain " << terrainIndex << " at the border (" << border.x << ", " << border.y << ")";
                ++steps;
            }
    }
    EXPECT_GT(steps, 2000);
}

// On the border of two leaves the leaf tried first answers, and its faces
// may differ from the other's: a sliver whose tip stops just short of the
// border holds a point of it through the engine's tolerance, and lies in
// the first leaf only. A hint taken in the other leaf must not answer there.
TEST(QuadTree, AHintStopsShortOfTheLeavesTriedFirst)
{
    Faces faces;
    const TerrainFace* sliver = faces.add(Vector2(-1e-5f, 0.0f), Vector2(-10.0f, 5.0f), Vector2(-10.0f, -5.0f));
    const TerrainFace* beyond = faces.add(Vector2(0.0f, -5.0f), Vector2(10.0f, 0.0f), Vector2(0.0f, 5.0f));
    for (const Vector2& corner :
         {Vector2(-19.0f, -19.0f), Vector2(18.0f, -19.0f), Vector2(-19.0f, 38.0f), Vector2(18.0f, 38.0f)})
        faces.addSmall(corner.x, corner.y);
    QuadTree tree;
    // The quadrants meet at x = 0.
    tree.build(Ogre::AxisAlignedBox(-20.0f, -1.0f, -20.0f, 20.0f, 1.0f, 40.0f), faces.all());
    const Vector2 border(0.0f, 0.0f);
    const std::vector<TerrainFace*>* leaf = tree.findFacesAt(border);
    ASSERT_TRUE(leaf);
    ASSERT_EQ(firstHolding(border, *leaf, leaf->size()), sliver);

    FaceHint hint;
    const Ogre::Plane* plane = nullptr;
    ASSERT_EQ(tree.findFace(Vector2(1e-3f, 0.0f), hint, &plane), beyond);
    ASSERT_TRUE(hint.isFor(tree.getGeneration()));
    EXPECT_EQ(tree.findFace(border, hint, &plane), sliver);
}

TEST(QuadTree, AHintOfAnotherTreeIsNotTaken)
{
    std::mt19937 random(7u);
    GridTerrain first(0.0f, 0.0f, 40.0f, 40.0f, 8, 8, random);
    GridTerrain second(0.0f, 0.0f, 40.0f, 40.0f, 8, 8, random);
    Vector2 point(0.5f, 0.5f);
    const Ogre::Plane* plane = nullptr;
    FaceHint hint;
    {
        QuadTree old;
        old.build(first.box, first.faces.all());
        // A point that leaves a hint.
        for (; point.y < 40.0f && !hint.isFor(old.getGeneration()); point += Vector2(3.7f, 1.3f))
        {
            point.x = std::fmod(point.x, 40.0f);
            old.findFace(point, hint, &plane);
        }
        ASSERT_TRUE(hint.isFor(old.getGeneration()));
        point -= Vector2(3.7f, 1.3f);
    }
    // The same ground on other faces, maybe at the old tree's address.
    QuadTree tree;
    tree.build(second.box, second.faces.all());
    EXPECT_FALSE(hint.isFor(tree.getGeneration()));
    const std::vector<TerrainFace*>* leaf = tree.findFacesAt(point);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(tree.findFace(point, hint, &plane), firstHolding(point, *leaf, leaf->size()));
    EXPECT_TRUE(hint.isFor(tree.getGeneration()));
}

TEST(QuadTree, TerrainBoxMustBeFinite)
{
    Faces faces;
    faces.addSmall(0.0f, 0.0f);
    QuadTree tree;
    EXPECT_ASSERTION(tree.build(Ogre::AxisAlignedBox::BOX_NULL, faces.all()),
                     "terrainAABB.isFinite() && !terrainAABB.isNull()");
    EXPECT_ASSERTION(tree.build(Ogre::AxisAlignedBox::BOX_INFINITE, faces.all()),
                     "terrainAABB.isFinite() && !terrainAABB.isNull()");

    // An unbuilt tree finds nothing and leaves the list alone.
    std::vector<TerrainFace*> found = faces.all();
    tree.getFacesAt(Vector2::ZERO, found);
    EXPECT_EQ(found, faces.all());
}

TEST(QuadTree, ARootTooNarrowForItsCellsStillFindsItsFaces)
{
    // So narrow that its cells per unit along x are not finite: a point on
    // its edge lies at an offset of zero times infinity.
    Faces faces;
    TerrainFace* face = faces.add(Vector2(0.0f, 0.0f), Vector2(0.0f, 10.0f), Vector2(1e-40f, 5.0f));
    auto* root = new Node();
    root->aabb.setExtents(0.0f, 0.0f, 0.0f, 1e-40f, 10.0f, 0.0f);
    root->leaf = true;
    root->faces = {face};
    QuadTree tree;
    tree.setRoot(root);
    for (const Vector2& point : {Vector2(0.0f, 5.0f), Vector2(1e-40f, 10.0f)})
    {
        const QuadTree::FaceRun run = tree.findFacesNear(point);
        ASSERT_TRUE(run.found) << point;
        ASSERT_EQ(run.count, 1u);
        EXPECT_EQ(run.faces[0], face);
    }
    EXPECT_FALSE(tree.findFacesNear(Vector2(1.0f, 5.0f)).found);
}
