#include "game/core/Hermite.h"
#include "game/core/QuadTree.h"
#include "game/core/TerrainFace.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "tests/support/AssertCapture.h"

#include <OgreAxisAlignedBox.h>
#include <OgreMath.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using Game::Dummy;
using Game::NavGraph;
using Game::NavNode;
using Game::Route;
using Game::RouteManager;
using Game::RouteRecord;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

/// A flat terrain at height 0 over (-100, -100) .. (100, 100), for the corner curves.
class FlatGround
{
public:
    FlatGround()
    {
        auto* a = new Game::TerrainFace;
        a->set(Vector3(-100, 0, -100), Vector3(100, 0, -100), Vector3(100, 0, 100));
        auto* b = new Game::TerrainFace;
        b->set(Vector3(-100, 0, -100), Vector3(100, 0, 100), Vector3(-100, 0, 100));
        mTerrain.addFace(a);
        mTerrain.addFace(b);
        mTerrain.buildQuadTree(Ogre::AxisAlignedBox(-100, -1, -100, 100, 1, 100));
    }

private:
    Game::Terrain mTerrain;
};

/** A hand-made graph with named nodes (B of the given kind):

        D(0,10) --- E(10,10) --- F(20,10)
          |                        |
        A(0,0) ---- B(10,0) ---- C(20,0)                            */
class SmallGraph
{
public:
    explicit SmallGraph(int kindOfB = Game::NNK_PATH)
    {
        const std::vector<std::pair<char, Vector2>> named = {{'A', Vector2(0, 0)},   {'B', Vector2(10, 0)},
                                                             {'C', Vector2(20, 0)},  {'D', Vector2(0, 10)},
                                                             {'E', Vector2(10, 10)}, {'F', Vector2(20, 10)}};
        for (const auto& entry : named)
        {
            NavNode* n = new NavNode(entry.second, entry.first == 'B' ? kindOfB : int(Game::NNK_PATH));
            graph.addNode(n);
            mNodes[entry.first] = n;
            mNames[n] = entry.first;
        }
        for (const char* pair : {"AB", "BC", "AD", "DE", "EF", "FC"})
        {
            node(pair[0])->addLink(node(pair[1]));
            node(pair[1])->addLink(node(pair[0]));
        }
        manager.setNavGraph(&graph);
    }

    NavNode* node(char name) { return mNodes.at(name); }

    /// The graph nodes a route passes, by name, in order.
    std::string visited(const Route& route) const
    {
        std::string names;
        for (const Game::RoutePoint& point : route.getPoints())
        {
            if (mNames.count(point.pNode))
                names += mNames.at(point.pNode);
        }
        return names;
    }

    NavGraph graph;
    RouteManager manager;

private:
    std::map<char, NavNode*> mNodes;
    std::map<const NavNode*, char> mNames;
};

/** Route points exactly as given: the first is the exact start, the others
    come from test-owned nodes as the search hands them over. */
class HandRoute
{
public:
    explicit HandRoute(const std::vector<Vector2>& points) : mRoute(new Route)
    {
        std::vector<RouteRecord> records;
        records.reserve(points.size());
        for (size_t i = 1; i < points.size(); ++i)
        {
            mNodes.push_back(std::make_unique<NavNode>(points[i], Game::NNK_PATH));
            records.push_back(RouteRecord{records.empty() ? nullptr : &records.back(), mNodes.back().get(), 0, 0});
        }
        mRoute->buildFromSearch(&records.back(), points[0]);
    }
    Route* operator->() { return mRoute.get(); }
    const Route& operator*() const { return *mRoute; }

private:
    std::vector<std::unique_ptr<NavNode>> mNodes;
    std::unique_ptr<Route> mRoute;
};

void expectNear(const Vector2& actual, const Vector2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << "x of " << expected;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << "y of " << expected;
}

} // namespace

TEST(RouteManager, SearchTakesTheShortestWayOverEnabledNodesAndNoForeignEntrance)
{
    FlatGround ground;
    struct Case
    {
        int kindOfB;
        bool disableB;
        const char* visited;
    };
    const Case cases[] = {
        {Game::NNK_PATH, false, "B"},       // A-B-C; A dropped (the start lies on its leg), C replaced by the goal
        {Game::NNK_PATH, true, "DEF"},      // a disabled node is not entered
        {Game::NNK_ENTRANCE, false, "DEF"}, // nor an entrance that is not the goal
    };
    for (const Case& c : cases)
    {
        SmallGraph g(c.kindOfB);
        g.node('B')->setEnabled(!c.disableB);
        std::unique_ptr<Route> route(g.manager.findRoute(Vector2(0, 0), Vector2(20, 0), true));
        ASSERT_TRUE(route) << c.visited;
        EXPECT_EQ(g.visited(*route), c.visited);
        expectNear(route->getPoints().front().position, Vector2(0, 0));
        expectNear(route->getPoints().back().position, Vector2(20, 0));
    }
}

TEST(RouteManager, DisabledOrEntranceGoalIsStillReached)
{
    FlatGround ground;
    {
        SmallGraph g(Game::NNK_ENTRANCE);
        std::unique_ptr<Route> route(g.manager.findRoute(Vector2(0, 0), Vector2(10, 0.5f), true));
        ASSERT_TRUE(route);
        EXPECT_EQ(route->getPoints().size(), 2u); // the start and the exact goal in place of B
    }
    {
        SmallGraph g;
        g.node('C')->setEnabled(false);
        // The avoiding search takes the nearest node, enabled or not: C.
        std::unique_ptr<Route> route(g.manager.findRouteAvoiding(Vector2(0, 0), Vector2(20, 0), false, {}, {}));
        ASSERT_TRUE(route);
        EXPECT_EQ(g.visited(*route), "B");
        expectNear(route->getPoints().back().position, Vector2(20, 0));
        // The plain search's goal is the nearest enabled node: B, the first of B and F.
        std::unique_ptr<Route> plain(g.manager.findRoute(Vector2(0, 0), Vector2(20, 0), true));
        ASSERT_TRUE(plain);
        EXPECT_EQ(g.visited(*plain), "");
        EXPECT_EQ(plain->getPoints().size(), 2u);
    }
}

TEST(RouteManager, UnreachableGoalGivesNoRoute)
{
    FlatGround ground;
    SmallGraph g;
    g.node('B')->setEnabled(false);
    g.node('E')->setEnabled(false);
    std::unique_ptr<Route> route(g.manager.findRoute(Vector2(0, 0), Vector2(20, 0), true));
    EXPECT_FALSE(route);
    route.reset(g.manager.findRouteAvoiding(Vector2(0, 0), Vector2(20, 0), true, {}, {}));
    EXPECT_FALSE(route);

    RouteManager unset;
    EXPECT_ASSERTION(unset.findRoute(Vector2(0, 0), Vector2(1, 0), true), "pNavGraph");
}

// A goal found out of reach is not searched for again, until the way to it opens.
TEST(RouteManager, AGoalOutOfReachIsReachedOnceAWayOpens)
{
    FlatGround ground;
    struct Case
    {
        const char* name;
        std::function<void(SmallGraph&)> change;
        bool reached;
    };
    const Case cases[] = {
        {"B enabled", [](SmallGraph& g) { g.node('B')->setEnabled(true); }, true},
        {"A linked to C",
         [](SmallGraph& g) {
             g.node('A')->addLink(g.node('C'));
             g.node('C')->addLink(g.node('A'));
         },
         true},
        {"a new node joins A and C",
         [](SmallGraph& g) {
             auto* bridge = new NavNode(Vector2(10, -5), Game::NNK_PATH);
             g.graph.addNode(bridge);
             g.graph.connectNode(bridge, Game::NNK_PATH, 12.0f);
         },
         true},
        {"the search's graph set again",
         [](SmallGraph& g) {
             // As the nodes stood: the answer holds, but nothing is taken over from before.
             g.manager.setNavGraph(&g.graph);
         },
         false},
        {"E disabled again, and A unlinked from B",
         [](SmallGraph& g) {
             g.node('E')->setEnabled(false);
             g.node('A')->removeLink(g.node('B'));
             g.node('B')->removeLink(g.node('A'));
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmallGraph g;
        g.node('B')->setEnabled(false);
        g.node('E')->setEnabled(false);
        for (int ask = 0; ask < 2; ++ask)
        {
            std::unique_ptr<Route> route(g.manager.findRoute(Vector2(0, 0), Vector2(20, 0), true));
            EXPECT_FALSE(route) << "ask " << ask;
        }
        // A route found and dropped, its own start linked into the graph and deleted, changes no way.
        const unsigned long long layout = NavNode::countLayoutChanges();
        EXPECT_TRUE(std::unique_ptr<Route>(g.manager.findRoute(Vector2(0, 0), Vector2(0, 10), true)));
        EXPECT_EQ(NavNode::countLayoutChanges(), layout);
        c.change(g);
        std::unique_ptr<Route> route(g.manager.findRoute(Vector2(0, 0), Vector2(20, 0), true));
        EXPECT_EQ(bool(route), c.reached);
        // Another start on the same side is no worse off than the first.
        route.reset(g.manager.findRoute(Vector2(0, 10), Vector2(20, 0), true));
        EXPECT_EQ(bool(route), c.reached);
    }
}

TEST(RouteManager, AvoidingSearchKeepsClearOfForeignDummiesOnly)
{
    FlatGround ground;
    SmallGraph g;
    Dummy own(0.3f); // clearance 0.45: the margin
    own.setPosition(Vector2(10, 0.5f));
    Dummy stranger(0.5f);
    stranger.setPosition(Vector2(10, 0.9f)); // 0.9 from B: within 0.5 + 0.45, clear of 0.5 alone
    Dummy small(0.1f);                       // clearance 0.15
    small.setPosition(Vector2(-50, -50));

    struct Case
    {
        std::vector<Dummy*> avoid;
        std::vector<Dummy*> allowed;
        const char* visited;
    };
    const Case cases[] = {
        {{&stranger, &own}, {&own}, "DEF"},          // the stranger blocks B
        {{&stranger, &own}, {&own, &stranger}, "B"}, // allowed dummies are ignored
        {{&own}, {&own}, "B"},                       // near the walker's own dummy is fine
        {{&stranger}, {}, "B"},                      // no own dummy: no margin
        {{&stranger}, {&own, &small}, "DEF"},        // the margin is the first allowed dummy's
        {{&stranger}, {&small, &own}, "B"},          // 0.5 + 0.15 does not reach B
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Route> route(
            g.manager.findRouteAvoiding(Vector2(0, 0), Vector2(20, 0), true, c.avoid, c.allowed));
        ASSERT_TRUE(route) << c.visited;
        EXPECT_EQ(g.visited(*route), c.visited);
    }
}

namespace
{
/** The route search written out plainly: the waiting records in a list in
    the order they were pushed, of which the first with the smallest f comes
    out; a shorter way to a waiting node takes the place of its record at
    the end of the list, a way no shorter is dropped; expanded nodes are
    closed. The graph nodes from the start node to the goal node, or none. */
std::vector<const NavNode*> searchPlainly(NavNode* pStart, NavNode* pGoal)
{
    std::deque<RouteRecord> records;
    std::vector<RouteRecord*> open;
    std::set<const NavNode*> closed;
    records.push_back(RouteRecord{nullptr, pStart, 0.0f, Game::routeDistance(pStart, pGoal)});
    open.push_back(&records.back());
    while (!open.empty())
    {
        size_t first = 0;
        for (size_t i = 1; i < open.size(); ++i)
        {
            if (open[i]->f < open[first]->f)
                first = i;
        }
        RouteRecord* top = open[first];
        if (top->node == pGoal)
        {
            std::vector<const NavNode*> nodes;
            for (const RouteRecord* r = top; r; r = r->parent)
                nodes.insert(nodes.begin(), r->node);
            return nodes;
        }
        open.erase(open.begin() + std::ptrdiff_t(first));
        closed.insert(top->node);
        for (NavNode* n : top->node->getLinks())
        {
            if ((!n->isEnabled() && n != pGoal) || (n->getKind() == Game::NNK_ENTRANCE && n != pGoal) ||
                closed.count(n))
                continue;
            const float g = top->g + Game::routeDistance(top->node, n);
            auto waiting = std::find_if(open.begin(), open.end(), [n](const RouteRecord* r) { return r->node == n; });
            if (waiting != open.end())
            {
                if (!(g < (*waiting)->g))
                    continue;
                open.erase(waiting);
            }
            records.push_back(RouteRecord{top, n, g, g + Game::routeDistance(n, pGoal)});
            open.push_back(&records.back());
        }
    }
    return {};
}

/// The positions of the nodes, for messages.
std::string describe(const std::vector<const NavNode*>& nodes)
{
    std::ostringstream text;
    for (const NavNode* n : nodes)
        text << " (" << n->getPosition().x << ", " << n->getPosition().y << ")";
    return text.str();
}

/// The length of the shortest way between two nodes over the nodes a route may enter, or -1 when there is none.
double shortestLength(const NavNode* pStart, const NavNode* pGoal)
{
    std::map<const NavNode*, double> length = {{pStart, 0.0}};
    std::set<const NavNode*> done;
    while (true)
    {
        const NavNode* pNearest = nullptr;
        double nearest = 0.0;
        for (const auto& entry : length)
        {
            if (!done.count(entry.first) && (!pNearest || entry.second < nearest))
            {
                pNearest = entry.first;
                nearest = entry.second;
            }
        }
        if (!pNearest)
            return -1.0;
        if (pNearest == pGoal)
            return nearest;
        done.insert(pNearest);
        for (const NavNode* n : pNearest->getLinks())
        {
            if ((!n->isEnabled() || n->getKind() == Game::NNK_ENTRANCE) && n != pGoal)
                continue;
            const double l = nearest + double(n->getPosition().distance(pNearest->getPosition()));
            if (!length.count(n) || l < length[n])
                length[n] = l;
        }
    }
}

/** A grid of side x side cells with one diagonal each, 2 apart; jitter moves
    every node by up to that much, and diagonals then run either way. Without
    jitter many routes between two nodes are equally short; with it, nodes
    are often first reached the long way round. Some nodes are disabled, and
    an entrance joins two nodes of a row. */
struct CellGrid
{
    CellGrid(int side, float jitter)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> shift(-jitter, jitter);
        std::bernoulli_distribution flip(jitter > 0.0f ? 0.5 : 0.0);
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
                graph.addNode(new NavNode(Vector2(float(x) * 2.0f + shift(random), float(z) * 2.0f + shift(random)),
                                          Game::NNK_PATH));
        const auto& nodes = graph.getNodes();
        auto link = [&](int a, int b) {
            nodes[size_t(a)]->addLink(nodes[size_t(b)]);
            nodes[size_t(b)]->addLink(nodes[size_t(a)]);
        };
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
            {
                const int i = z * side + x;
                if (x + 1 < side)
                    link(i, i + 1);
                if (z + 1 < side)
                    link(i, i + side);
                if (x + 1 < side && z + 1 < side)
                {
                    if (flip(random))
                        link(i + 1, i + side);
                    else
                        link(i, i + side + 1);
                }
            }
        for (size_t i : {40u, 77u, 78u, 101u})
            nodes[i]->setEnabled(false);
        // The entrance halves the way between two nodes of a row: a shortcut for its own visitors only.
        graph.addNode(new NavNode((nodes[60]->getPosition() + nodes[66]->getPosition()) * 0.5f, Game::NNK_ENTRANCE));
        link(60, int(nodes.size()) - 1);
        link(66, int(nodes.size()) - 1);
        manager.setNavGraph(&graph);
    }

    NavGraph graph;
    RouteManager manager;
};
} // namespace

TEST(RouteManager, SearchFindsAShortestRouteAndAmongEquallyShortOnesTheFirstFound)
{
    // The route a walker takes among equally short ones is the plain search's:
    // the same on every run, so that replays play back alike.
    struct Case
    {
        const char* name;
        float jitter;
    };
    const Case cases[] = {{"regular", 0.0f}, {"jittered", 0.7f}};
    for (const Case& c : cases)
    {
        CellGrid grid(12, c.jitter);
        const auto& nodes = grid.graph.getNodes();
        std::mt19937 random(5);
        std::uniform_int_distribution<size_t> pick(0, nodes.size() - 1);
        for (int pair = 0; pair < 150; ++pair)
        {
            NavNode* pStart = nodes[pick(random)];
            NavNode* pGoal = nodes[pick(random)];
            const std::string what = std::string(c.name) + describe({pStart, pGoal});
            std::unique_ptr<Route> found(grid.manager.search(pStart->getPosition(), pStart, pGoal));
            const double shortest = shortestLength(pStart, pGoal);
            ASSERT_EQ(found != nullptr, shortest >= 0.0) << what;
            if (!found)
                continue;
            std::vector<const NavNode*> walked;
            float length = 0.0f;
            const auto& points = found->getPoints();
            for (size_t i = 1; i < points.size(); ++i)
            {
                walked.push_back(points[i].pNode);
                length += points[i - 1].position.distance(points[i].position);
            }
            EXPECT_NEAR(length, shortest, 1e-4 * std::max(1.0, shortest)) << what;
            EXPECT_EQ(describe(walked), describe(searchPlainly(pStart, pGoal))) << what;
        }
    }
}

TEST(RouteManager, LongChainsSearchWithoutRunningOutOfRecords)
{
    FlatGround ground;
    NavGraph graph;
    NavNode* previous = nullptr;
    const int kNodes = 5000;
    for (int i = 0; i < kNodes; ++i)
    {
        NavNode* n = new NavNode(
            Vector2(-90.0f + static_cast<float>(i % 2) * 0.5f, -90.0f + static_cast<float>(i) * 0.03f), Game::NNK_PATH);
        graph.addNode(n);
        if (previous)
        {
            previous->addLink(n);
            n->addLink(previous);
        }
        previous = n;
    }
    RouteManager manager;
    manager.setNavGraph(&graph);
    std::unique_ptr<Route> route(
        manager.findRoute(graph.getNodes().front()->getPosition(), graph.getNodes().back()->getPosition(), true));
    ASSERT_TRUE(route);
    expectNear(route->getPoints().back().position, graph.getNodes().back()->getPosition());
}

TEST(Route, StartPointIsDroppedOnlyWhenTheStartLiesNearTheSecondLeg)
{
    struct Case
    {
        Vector2 start;
        size_t points;
    };
    const Case cases[] = {{Vector2(5, 0.99f), 3}, {Vector2(5, 1.0f), 4}, {Vector2(-3, 0), 4}, {Vector2(-0.5f, 0), 3}};
    for (const Case& c : cases)
    {
        HandRoute route({c.start, Vector2(0, 0), Vector2(10, 0), Vector2(20, 0)});
        route->dropStartPoint();
        EXPECT_EQ(route->getPoints().size(), c.points) << c.start;
        expectNear(route->getPoints().front().position, c.start);
    }
}

TEST(Route, AppendGoalEndsAtTheGoalOrNearestPointOfTheGoalNodesNeighbourhood)
{
    FlatGround ground;
    SmallGraph g;
    // Start and goal nearest the same node A: the route is the start and A, then the goal.
    std::unique_ptr<Route> direct(g.manager.findRoute(Vector2(0.2f, 0.1f), Vector2(0.5f, 0.3f), true));
    ASSERT_TRUE(direct);
    ASSERT_EQ(direct->getPoints().size(), 2u);
    expectNear(direct->getPoints()[1].position, Vector2(0.5f, 0.3f));

    // Not direct: the nearest point of A's legs towards B and D.
    std::unique_ptr<Route> near(g.manager.findRoute(Vector2(0.2f, 0.1f), Vector2(3, -2), false));
    ASSERT_TRUE(near);
    ASSERT_EQ(near->getPoints().size(), 2u);
    expectNear(near->getPoints()[1].position, Vector2(3, 0));

    Route empty;
    EXPECT_ASSERTION(empty.appendGoal(Vector2(0, 0), true), "mNodes.size() > 1");
    EXPECT_ASSERTION(empty.restart(), "!mNodes.empty()");
}

TEST(Route, AppendGoalReplacesTheLastPointOnlyForASegmentOfTheRouteOrItsFirstNeighbour)
{
    // The route runs S (-10, 0), P (0, 0), Q (10, 0); Q's other neighbours are
    // R1 (10, 10) and R2 (20, 0), so the candidate segments are S-P, P-Q,
    // Q-R1 and R1-R2.
    NavNode p(Vector2(0, 0), Game::NNK_PATH);
    NavNode q(Vector2(10, 0), Game::NNK_PATH);
    NavNode r1(Vector2(10, 10), Game::NNK_PATH);
    NavNode r2(Vector2(20, 0), Game::NNK_PATH);
    for (NavNode* n : {&p, &r1, &r2})
    {
        q.addLink(n);
        n->addLink(&q);
    }
    struct Case
    {
        Vector2 goal;
        std::vector<Vector2> points;
    };
    const Case cases[] = {
        {Vector2(5, -1), {Vector2(-10, 0), Vector2(0, 0), Vector2(5, 0)}},                  // on P-Q
        {Vector2(11, 5), {Vector2(-10, 0), Vector2(0, 0), Vector2(10, 5)}},                 // on Q-R1
        {Vector2(16, 6), {Vector2(-10, 0), Vector2(0, 0), Vector2(10, 0), Vector2(15, 5)}}, // on R1-R2: Q stays
    };
    for (const Case& c : cases)
    {
        RouteRecord first{nullptr, &p, 0, 0};
        RouteRecord second{&first, &q, 0, 0};
        Route route;
        route.buildFromSearch(&second, Vector2(-10, 0));
        route.appendGoal(c.goal, false);
        ASSERT_EQ(route.getPoints().size(), c.points.size()) << c.goal;
        for (size_t i = 0; i < c.points.size(); ++i)
            expectNear(route.getPoints()[i].position, c.points[i]);
    }
}

TEST(Route, OffsetKeepsWalkersToTheRightOfInnerPoints)
{
    HandRoute route({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10)});
    route->offsetSideways();
    route->offsetSideways(); // applied once only
    const float s = 0.25f / std::sqrt(2.0f);
    expectNear(route->getPoints()[0].position, Vector2(0, 0));
    expectNear(route->getPoints()[1].position, Vector2(10 - s, s)); // perpendiculars (0, 1) and (-1, 0)
    expectNear(route->getPoints()[2].position, Vector2(10, 10));
}

TEST(Route, CornersAreRemovedOrRoundedByTheirTurn)
{
    FlatGround ground;
    struct Case
    {
        float turnDegrees;
        float legIn;
        float legOut;
        bool removed;
        bool curved;
    };
    const Case cases[] = {
        {135, 5, 5, true, false},        {100, 5, 5, false, true},
        {100, 0.2f, 0.2f, true, false},  {100, 0.25f, 5, true, false},   // one leg shorter than 0.3 is enough
        {100, 5, 0.25f, true, false},    {100, 0.7f, 0.7f, true, false}, // the legs together are shorter than 1.5
        {100, 0.75f, 0.8f, false, true}, {60, 5, 5, false, true},
        {60, 0.2f, 0.2f, false, true},   {15, 5, 5, false, false},
    };
    for (const Case& c : cases)
    {
        const float a = Ogre::Degree(c.turnDegrees).valueRadians();
        const Vector2 corner(c.legIn, 0);
        HandRoute route({Vector2(0, 0), corner, corner + Vector2(std::cos(a), std::sin(a)) * c.legOut});
        route->smooth(true);
        const auto& points = route->getPoints();
        EXPECT_EQ(points.size(), c.removed ? 2u : 3u) << c.turnDegrees << " " << c.legIn << " " << c.legOut;
        if (!c.removed)
        {
            EXPECT_EQ(points[1].curve != nullptr, c.curved) << c.turnDegrees;
        }
    }
}

TEST(Route, ARemovedCornerTestsTheCornerBeforeItAgain)
{
    FlatGround ground;
    // The corner at (10.01, 0.2) goes (a leg of 0.2); then (10, 0) turns back
    // towards (5, -1) by far more than 130 degrees and goes as well.
    HandRoute route({Vector2(0, 0), Vector2(10, 0), Vector2(10.01f, 0.2f), Vector2(5, -1)});
    route->smooth(true);
    ASSERT_EQ(route->getPoints().size(), 2u);
    expectNear(route->getPoints()[1].position, Vector2(5, -1));
}

namespace
{
/** Corner removal and curve marking as written out step by step: erase the
    corner and test again one corner earlier. Positions and, per kept
    point, whether it got a curve. */
void smoothOneByOne(std::vector<Vector2>& points, std::vector<bool>& curved)
{
    const float cosTurnBack = std::cos(Ogre::Degree(130.0f).valueRadians());
    const float cosRightAngle = std::cos(Ogre::Degree(90.0f).valueRadians());
    const float cosCurve = std::cos(Ogre::Degree(20.0f).valueRadians());
    curved.assign(points.size(), false);
    size_t i = 0;
    while (i + 2 < points.size())
    {
        const Vector2 e1 = points[i + 1] - points[i];
        const Vector2 e2 = points[i + 2] - points[i + 1];
        const float l1 = e1.length();
        const float l2 = e2.length();
        const float c = e1.dotProduct(e2) / (l2 * l1);
        if (points.size() > 2 && (c < cosTurnBack || (c < cosRightAngle && (l1 < 0.3f || l2 < 0.3f || l1 + l2 < 1.5f))))
        {
            points.erase(points.begin() + std::ptrdiff_t(i + 1));
            curved.erase(curved.begin() + std::ptrdiff_t(i + 1));
            if (i > 0)
                --i;
            continue;
        }
        if (c < cosCurve)
            curved[i + 1] = true;
        ++i;
    }
}
} // namespace

TEST(Route, CornerRemovalOnWindingRoutesKeepsThePointsTheStepByStepRemovalKeeps)
{
    FlatGround ground;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> turn(-3.1f, 3.1f);
    std::uniform_real_distribution<float> leg(0.05f, 2.0f);
    for (int trial = 0; trial < 40; ++trial)
    {
        std::vector<Vector2> points = {Vector2(0, 0)};
        float heading = 0.0f;
        for (int i = 0; i < 200; ++i)
        {
            heading += turn(random);
            points.push_back(points.back() + Vector2(std::cos(heading), std::sin(heading)) * leg(random));
            points.back() = Vector2(std::fmod(points.back().x, 90.0f), std::fmod(points.back().y, 90.0f));
        }
        HandRoute route(points);
        route->smooth(true);
        std::vector<bool> curved;
        smoothOneByOne(points, curved);
        const auto& kept = route->getPoints();
        ASSERT_EQ(kept.size(), points.size()) << "trial " << trial;
        for (size_t i = 0; i < kept.size(); ++i)
        {
            EXPECT_EQ(kept[i].position, points[i]) << "trial " << trial << " point " << i;
            EXPECT_EQ(kept[i].curve != nullptr, curved[i]) << "trial " << trial << " point " << i;
        }
    }
}

TEST(Route, CornerCurveRunsBetweenTheLegsWithTheOutgoingFactorOnBothTangents)
{
    FlatGround ground;
    HandRoute route({Vector2(0, 0), Vector2(0.6f, 0), Vector2(0.6f, 10)});
    route->smooth(true);
    ASSERT_TRUE(route->getPoints()[1].curve);
    const Hermite& curve = *route->getPoints()[1].curve;
    // s1 = 0.3 on the short leg, s2 = 0.5 on the long one; k = 1 at a right angle.
    EXPECT_NEAR(curve.getFirstPoint().x, 0.6f - 0.6f * 0.3f, 1e-5f);
    EXPECT_NEAR(curve.getSecondPoint().z, 5.0f, 1e-5f);
    EXPECT_NEAR(curve.getTangent(0.0f).x, 0.6f * 0.5f * 4.0f, 1e-4f);
    EXPECT_NEAR(curve.getTangent(1.0f).z, 10.0f * 0.5f * 4.0f, 1e-3f);
}

TEST(Route, AdvanceCarriesSurplusOverLegsAndStopsAtTheEndOfACurve)
{
    FlatGround ground;
    HandRoute route({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(10, 20)});
    route->restart();
    route->advance(1.0f, 3.0f); // standing on point 0: only moves on to point 1
    expectNear(route->getPosition(), Vector2(0, 0));
    EXPECT_EQ(route->getCurrentIndex(), 1);
    route->advance(2.0f, 6.0f); // 12: past (10, 0) by 2
    expectNear(route->getPosition(), Vector2(10, 2));
    expectNear(route->getDirection(), Vector2(0, 1));
    route->advance(0.0f, 5.0f);
    route->advance(1.0f, 0.0f);
    expectNear(route->getPosition(), Vector2(10, 2));
    route->advance(1.0f, 100.0f);
    EXPECT_TRUE(route->isFinished());
    expectNear(route->getPosition(), Vector2(10, 20));
    route->advance(1.0f, 1.0f);
    expectNear(route->getPosition(), Vector2(10, 20));

    HandRoute curved({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10)});
    curved->smooth(true);
    ASSERT_TRUE(curved->getPoints()[1].curve);
    curved->restart();
    curved->advance(1.0f, 1.0f);
    curved->advance(1.0f, 7.0f); // reaches the curve's start at (5, 0) and runs 2 along it
    EXPECT_TRUE(curved->isOnCurve());
    EXPECT_GT(curved->getPosition().x, 5.0f);
    curved->advance(1.0f, 100.0f); // past the curve's end: stops there
    EXPECT_FALSE(curved->isOnCurve());
    EXPECT_FALSE(curved->isFinished());
    expectNear(curved->getPosition(), Vector2(10, 5));
}

TEST(Route, AdvanceEndsOnAZeroLengthLastLeg)
{
    HandRoute route({Vector2(0, 0), Vector2(10, 0), Vector2(10, 0)});
    route->restart();
    route->advance(1.0f, 1.0f);
    route->advance(1.0f, 50.0f);
    EXPECT_TRUE(route->isFinished());
    expectNear(route->getPosition(), Vector2(10, 0));
}

TEST(Route, NearestPointNamesTheNearerEndOfTheNearestLeg)
{
    HandRoute route({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10)});
    struct Case
    {
        Vector2 position;
        float distance;
        int index;
    };
    const Case cases[] = {
        {Vector2(2, 1), 1, 0},
        {Vector2(7, -2), 2, 1},
        {Vector2(12, 6), 2, 2},
        {Vector2(10, 0), 0, 1},
    };
    for (const Case& c : cases)
    {
        int index = -1;
        EXPECT_NEAR(route->findNearestPoint(c.position, &index), c.distance, 1e-5f) << c.position;
        EXPECT_EQ(index, c.index) << c.position;
    }
    Route empty;
    EXPECT_ASSERTION(empty.findNearestPoint(Vector2(0, 0)), "mNodes.size() > 1");
}
