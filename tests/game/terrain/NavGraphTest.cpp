#include "game/terrain/NavGraph.h"
#include "tests/game/terrain/TerrainMesh.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

using Game::NavGraph;
using Game::NavNode;
using Ogre::Vector2;
using Ogre::Vector3;
using OrvalenTest::makeMesh;
using OrvalenTest::MeshVertex;

namespace
{

bool linked(const NavNode* a, const NavNode* b)
{
    const std::vector<NavNode*> links = a->getLinks();
    return std::find(links.begin(), links.end(), b) != links.end();
}

} // namespace

TEST(NavGraph, PathClassThresholdsAreStrictAndComparedAsDouble)
{
    struct Case
    {
        float value;
        int pathClass;
    };
    const Case cases[] = {
        {1.0f, 2},    {0.99f, 2}, {0.9899f, 4}, {0.8f, 4},  {0.74f, 4},
        {0.7399f, 1}, {0.5f, 1},  {0.2401f, 1}, {0.24f, 0}, {0.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::getPathClass(c.value), c.pathClass) << c.value;
}

TEST(NavGraph, MeshBuildMakesNodesOfPathAndRoadVerticesLinkedAlongEdges)
{
    // Two triangles sharing the edge 1-2; vertex 4 repeats vertex 1's position
    // in a second triangle pair so that nodes are shared by position.
    //   0 (0,0) path 0.99 -> kind 2     1 (1,0) road 0.74 -> kind 4
    //   2 (0,1) path 1.0  -> kind 2     3 (1,1) 0.24 -> no node
    const std::vector<MeshVertex> vertices = {
        {Vector3(0, 0, 0), 0.99f},
        {Vector3(1, 0, 0), 0.74f},
        {Vector3(0, 0, 1), 1.0f},
        {Vector3(1, 0, 1), 0.24f},
    };
    OrvalenTest::headlessOgre();
    Ogre::MeshPtr mesh = makeMesh("navgraph_square.mesh", vertices, {0, 2, 1, 1, 2, 3});
    NavGraph graph;
    std::vector<NavGraph::VertexSet*> sets;
    graph.build(mesh.get(), 4, &sets);

    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]->pos.size(), 4u);
    EXPECT_FLOAT_EQ(sets[0]->path[1], 0.74f);
    for (NavGraph::VertexSet* set : sets)
        delete set;

    ASSERT_EQ(graph.getNodes().size(), 3u);
    NavNode* n0 = graph.findNodeAt(Vector2(0, 0));
    NavNode* n1 = graph.findNodeAt(Vector2(1, 0));
    NavNode* n2 = graph.findNodeAt(Vector2(0, 1));
    ASSERT_TRUE(n0 && n1 && n2);
    EXPECT_EQ(n0->getKind(), Game::NNK_PATH);
    EXPECT_EQ(n1->getKind(), Game::NNK_ROAD);
    EXPECT_EQ(n2->getKind(), Game::NNK_PATH);
    EXPECT_EQ(graph.findNodeAt(Vector2(1, 1)), nullptr);
    // The shared edge 1-2 appears in both triangles but links once each way.
    EXPECT_EQ(n1->numLinks(), 2u);
    EXPECT_EQ(n2->numLinks(), 2u);
    EXPECT_TRUE(linked(n0, n1) && linked(n1, n0));
    EXPECT_TRUE(linked(n1, n2) && linked(n2, n1));
    EXPECT_TRUE(linked(n0, n2) && linked(n2, n0));
    Ogre::MeshManager::getSingleton().remove(mesh);
}

TEST(NavGraph, EdgeFromPathToNonPathVertexMakesAnUnlinkedNode)
{
    // Only vertex 0 is walkable: it gets its node, nothing is linked, and
    // vertices sharing a position share that node.
    const std::vector<MeshVertex> vertices = {
        {Vector3(0, 0, 0), 1.0f}, {Vector3(1, 0, 0), 0.0f},  {Vector3(0, 0, 1), 0.5f},
        {Vector3(0, 0, 0), 1.0f}, {Vector3(-1, 0, 0), 0.1f}, {Vector3(0, 0, -1), 0.3f},
    };
    OrvalenTest::headlessOgre();
    Ogre::MeshPtr mesh = makeMesh("navgraph_single.mesh", vertices, {0, 2, 1, 3, 5, 4});
    NavGraph graph;
    graph.build(mesh.get(), 4);
    ASSERT_EQ(graph.getNodes().size(), 1u);
    EXPECT_EQ(graph.getNodes()[0]->numLinks(), 0u);
    Ogre::MeshManager::getSingleton().remove(mesh);
}

TEST(NavGraph, ConnectNodeLinksBothWaysByMaskAndStrictDistance)
{
    NavGraph graph;
    NavNode* path = new NavNode(Vector2(1, 0), Game::NNK_PATH);
    NavNode* road = new NavNode(Vector2(0, 1), Game::NNK_ROAD);
    NavNode* tile = new NavNode(Vector2(-1, 0), Game::NNK_TILE);
    NavNode* far = new NavNode(Vector2(2, 0), Game::NNK_PATH); // exactly at the distance: not linked
    for (NavNode* n : {path, road, tile, far})
        graph.addNode(n);

    struct Case
    {
        int mask;
        int expected;
        std::vector<NavNode*> linkedTo;
    };
    const Case cases[] = {
        {6, 2, {path, road}},
        {14, 3, {path, road, tile}},
        {8, 1, {tile}},
        {32, 0, {}},
    };
    for (const Case& c : cases)
    {
        NavNode entrance(Vector2(0, 0), Game::NNK_ENTRANCE);
        EXPECT_EQ(graph.connectNode(&entrance, c.mask, 2.0f), c.expected) << c.mask;
        EXPECT_EQ(entrance.getLinks(), c.linkedTo) << c.mask;
        for (NavNode* n : c.linkedTo)
            EXPECT_TRUE(linked(n, &entrance));
        entrance.unlinkAll();
        for (NavNode* n : graph.getNodes())
            EXPECT_FALSE(linked(n, &entrance));
    }

    // A node of the graph is never linked to itself; a repeated connection still counts.
    EXPECT_EQ(graph.connectNode(path, Game::NNK_PATH, 1.5f), 1);
    EXPECT_EQ(graph.connectNode(path, Game::NNK_PATH, 1.5f), 1);
    EXPECT_EQ(path->getLinks(), std::vector<NavNode*>{far});
    EXPECT_EQ(far->getLinks(), std::vector<NavNode*>{path});
}

TEST(NavGraph, RemoveLinkRemovesEveryOccurrence)
{
    // addLink refuses doubles, so a double link can only come from elsewhere:
    // linking both ways and back again must still leave nothing behind.
    NavNode a(Vector2(0, 0), Game::NNK_PATH);
    NavNode b(Vector2(1, 0), Game::NNK_PATH);
    NavNode c(Vector2(2, 0), Game::NNK_PATH);
    a.addLink(&b);
    a.addLink(&c);
    a.addLink(&b);
    EXPECT_EQ(a.numLinks(), 2u);
    a.removeLink(&b);
    EXPECT_EQ(a.getLinks(), std::vector<NavNode*>{&c});
}

TEST(NavGraph, NearestNodePrefersGraphNodesOnTiesAndSkipsDisabled)
{
    NavGraph graph;
    EXPECT_ASSERTION(graph.findNearestNode(Vector2(0, 0), false), "!mNavNodes.empty()");

    NavNode* a = new NavNode(Vector2(1, 0), Game::NNK_PATH);
    NavNode* b = new NavNode(Vector2(-1, 0), Game::NNK_PATH);
    graph.addNode(a);
    graph.addNode(b);
    NavNode entrance(Vector2(0, 1), Game::NNK_ENTRANCE);
    graph.addEntryNode(&entrance);
    EXPECT_ASSERTION(graph.addEntryNode(&entrance), "!CONTAIN(mEntryNavNodes, pNavNode)");

    EXPECT_EQ(graph.findNearestNode(Vector2(0, 0), true), a); // all three equally near: the first graph node
    a->setEnabled(false);
    EXPECT_EQ(graph.findNearestNode(Vector2(0, 0), true), b);
    EXPECT_EQ(graph.findNearestNode(Vector2(0, 0), false), a);
    b->setEnabled(false);
    EXPECT_EQ(graph.findNearestNode(Vector2(0, 0), true), &entrance);
    entrance.setEnabled(false);
    EXPECT_EQ(graph.findNearestNode(Vector2(0, 0), true), nullptr);

    graph.removeEntryNode(&entrance);
    EXPECT_TRUE(graph.getEntryNodes().empty());
    EXPECT_ASSERTION(graph.removeEntryNode(&entrance), "it != mEntryNavNodes.end()");
}

TEST(NavGraph, NearestNodeOfAFarmOfNodesIsTheOneAWalkOverBothListsFinds)
{
    // Nodes on a lattice of 1.5 m (many equally near, across the search's
    // cells), entrances between them, some disabled and some taken away:
    // the search round the point finds what a walk over every node finds.
    NavGraph graph;
    std::vector<std::unique_ptr<NavNode>> entrances;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 30; ++j)
        {
            NavNode* node = new NavNode(Vector2(i * 1.5f - 20.0f, j * 1.5f - 7.0f), Game::NNK_PATH);
            graph.addNode(node);
            if ((i * 7 + j * 3) % 11 == 0)
                node->setEnabled(false);
            if ((i + j) % 9 == 0)
            {
                entrances.emplace_back(new NavNode(Vector2(i * 1.5f - 19.25f, j * 1.5f - 7.0f), Game::NNK_ENTRANCE));
                graph.addEntryNode(entrances.back().get());
            }
        }
    for (std::size_t k = 0; k < entrances.size(); k += 4)
        graph.removeEntryNode(entrances[k].get());
    graph.addNode(new NavNode(Vector2(-20.0f, -7.0f), Game::NNK_ROAD)); // on an earlier node: the earlier is found

    const auto walk = [&graph](const Vector2& point, bool enabledOnly) {
        NavNode* nearest = nullptr;
        float best = 0.0f;
        for (const std::vector<NavNode*>* list : {&graph.getNodes(), &graph.getEntryNodes()})
            for (NavNode* node : *list)
            {
                const float d = node->getPosition().squaredDistance(point);
                if ((!enabledOnly || node->isEnabled()) && (!nearest || d < best))
                {
                    nearest = node;
                    best = d;
                }
            }
        return nearest;
    };
    unsigned seed = 7;
    const auto next = [&seed](float range) {
        seed = seed * 1103515245u + 12345u;
        return (static_cast<float>((seed >> 8) % 100000) / 100000.0f - 0.5f) * range;
    };
    std::vector<Vector2> points = {Vector2(-20.0f, -7.0f), Vector2(-19.25f, -7.0f), Vector2(500.0f, -300.0f),
                                   Vector2(-0.75f, 0.75f), Vector2(16.0f, 8.0f)};
    for (int k = 0; k < 400; ++k)
        points.emplace_back(next(k < 300 ? 70.0f : 600.0f), next(k < 300 ? 55.0f : 600.0f));
    for (const Vector2& point : points)
        for (bool enabledOnly : {false, true})
        {
            SCOPED_TRACE(std::to_string(point.x) + ", " + std::to_string(point.y) + (enabledOnly ? " enabled" : ""));
            EXPECT_EQ(graph.findNearestNode(point, enabledOnly), walk(point, enabledOnly));
        }
    EXPECT_EQ(graph.findNodeAt(Vector2(-20.0f, -7.0f)), graph.getNodes().front());
    EXPECT_EQ(graph.findNodeAt(Vector2(-19.25f, -7.0f)), nullptr) << "an entrance is no node of the graph's own";
}

TEST(NavGraph, ExpandedNodesAreThoseARouteSearchGoesOnFromUnderTheTestsEnabledNodes)
{
    // A chain start - a - b - c with an entrance e hanging off a and another chain beyond it: e - f.
    NavGraph graph;
    std::vector<NavNode*> chain;
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f, 5.0f})
    {
        chain.push_back(new NavNode(Vector2(x, 0), Game::NNK_ROAD));
        graph.addNode(chain.back());
    }
    NavNode* start = chain[0];
    NavNode* a = chain[1];
    NavNode* b = chain[2];
    NavNode* c = chain[3];
    NavNode* f = chain[4];
    NavNode entrance(Vector2(4, 0), Game::NNK_ENTRANCE);
    graph.addEntryNode(&entrance);
    for (auto pair : {std::make_pair(start, a), std::make_pair(a, b), std::make_pair(b, c),
                      std::make_pair(a, &entrance), std::make_pair(&entrance, f)})
    {
        pair.first->addLink(pair.second);
        pair.second->addLink(pair.first);
    }
    b->setEnabled(false); // the test, not the node's own flag, says what is enabled

    // b closed: the search stops before it (it may still end there); an entrance is nobody's way through.
    const auto closedB = [b](const NavNode& n) { return &n != b; };
    EXPECT_EQ(graph.findExpandedNodes(start, closedB), (std::unordered_set<const NavNode*>{start, a}));
    const auto allOpen = [](const NavNode&) { return true; };
    EXPECT_EQ(graph.findExpandedNodes(start, allOpen), (std::unordered_set<const NavNode*>{start, a, b, c}));
    // A start that the test calls disabled is still where the search goes on from.
    EXPECT_EQ(graph.findExpandedNodes(b, closedB), (std::unordered_set<const NavNode*>{b, a, c, start}));
    EXPECT_TRUE(graph.findExpandedNodes(nullptr, allOpen).empty());
    EXPECT_FALSE(b->isEnabled()) << "the walk changes no node";

    // The nearest node the test calls enabled, entrances included, as the route search's start.
    EXPECT_EQ(graph.findNearestEnabled(Vector2(2.1f, 0), allOpen), b);
    EXPECT_EQ(graph.findNearestEnabled(Vector2(2.1f, 0), closedB), c);
    EXPECT_EQ(graph.findNearestEnabled(Vector2(4.1f, 0), allOpen), &entrance);
    EXPECT_EQ(graph.findNearestEnabled(Vector2(4.1f, 0), [](const NavNode&) { return false; }), nullptr);
    graph.removeEntryNode(&entrance);
}

TEST(NavGraph, DestroyingTheGraphLeavesEntranceNodesToTheirOwners)
{
    auto entrance = std::make_unique<NavNode>(Vector2(0, 0), Game::NNK_ENTRANCE);
    {
        NavGraph graph;
        graph.addNode(new NavNode(Vector2(1, 0), Game::NNK_PATH));
        graph.addEntryNode(entrance.get());
    }
    // Still ours: the sanitizer reports a double free had the graph deleted it.
    EXPECT_EQ(entrance->getKind(), Game::NNK_ENTRANCE);
}
