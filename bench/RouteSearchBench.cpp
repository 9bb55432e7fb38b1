// Route search on a large walkable graph: our A* (the whole route finder,
// with its nearest-node scans and smoothing) beside Boost.Graph's
// astar_search over the same nodes, links and straight-line estimate; and
// the ground height query.

#include "game/core/TerrainFace.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <OgreAxisAlignedBox.h>

#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{

const int kSide = 150; ///< nodes per side: 22500 nodes, about 67000 links

/** A triangulated grid like a terrain mesh's edges, with the flat terrain
    under it, and the same graph in Boost.Graph's form. */
struct LargeGround
{
    LargeGround()
    {
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                graph.addNode(new Game::NavNode(Ogre::Vector2(float(x), float(z)), Game::NNK_PATH));
        const auto& nodes = graph.getNodes();
        auto link = [&](int a, int b) {
            nodes[a]->addLink(nodes[b]);
            nodes[b]->addLink(nodes[a]);
            boost::add_edge(size_t(a), size_t(b), nodes[a]->getPosition().distance(nodes[b]->getPosition()), boostGraph);
        };
        boostGraph = BoostGraph(nodes.size());
        for (int z = 0; z < kSide; ++z)
        {
            for (int x = 0; x < kSide; ++x)
            {
                const int i = z * kSide + x;
                if (x + 1 < kSide)
                    link(i, i + 1);
                if (z + 1 < kSide)
                    link(i, i + kSide);
                if (x + 1 < kSide && z + 1 < kSide)
                    link(i, i + kSide + 1);
            }
        }
        const float far = float(kSide);
        auto* a = new Game::TerrainFace;
        a->set(Ogre::Vector3(-1, 0, -1), Ogre::Vector3(far, 0, -1), Ogre::Vector3(far, 0, far));
        auto* b = new Game::TerrainFace;
        b->set(Ogre::Vector3(-1, 0, -1), Ogre::Vector3(far, 0, far), Ogre::Vector3(-1, 0, far));
        terrain.addFace(a);
        terrain.addFace(b);
        terrain.buildQuadTree(Ogre::AxisAlignedBox(-1, -1, -1, far, 1, far));
        manager.setNavGraph(&graph);

        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, int(nodes.size()) - 1);
        for (int i = 0; i < 64; ++i)
            pairs.emplace_back(pick(random), pick(random));
    }

    using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                             boost::property<boost::edge_weight_t, float>>;
    Game::Terrain terrain;
    Game::NavGraph graph;
    Game::RouteManager manager;
    BoostGraph boostGraph;
    std::vector<std::pair<int, int>> pairs;
};

LargeGround& ground()
{
    static LargeGround instance;
    return instance;
}

struct FoundGoal
{
};

class GoalVisitor : public boost::default_astar_visitor
{
public:
    explicit GoalVisitor(size_t goal) : mGoal(goal) {}
    template <class Graph>
    void examine_vertex(size_t u, const Graph&)
    {
        if (u == mGoal)
            throw FoundGoal();
    }

private:
    size_t mGoal;
};

class Distance : public boost::astar_heuristic<LargeGround::BoostGraph, float>
{
public:
    Distance(const std::vector<Game::NavNode*>& nodes, size_t goal) : mNodes(nodes), mGoal(goal) {}
    float operator()(size_t u) const { return mNodes[u]->getPosition().distance(mNodes[mGoal]->getPosition()); }

private:
    const std::vector<Game::NavNode*>& mNodes;
    size_t mGoal;
};

void routeSearchOurs(benchmark::State& state)
{
    LargeGround& g = ground();
    const auto& nodes = g.graph.getNodes();
    size_t i = 0;
    for (auto _ : state)
    {
        const auto& pair = g.pairs[i++ % g.pairs.size()];
        std::unique_ptr<Game::Route> route(
            g.manager.findRoute(nodes[pair.first]->getPosition(), nodes[pair.second]->getPosition(), true));
        benchmark::DoNotOptimize(route.get());
    }
}

void routeSearchBoost(benchmark::State& state)
{
    LargeGround& g = ground();
    const auto& nodes = g.graph.getNodes();
    std::vector<size_t> parents(nodes.size());
    std::vector<float> distances(nodes.size());
    size_t i = 0;
    for (auto _ : state)
    {
        const auto& pair = g.pairs[i++ % g.pairs.size()];
        const size_t goal = size_t(pair.second);
        try
        {
            boost::astar_search(g.boostGraph, size_t(pair.first), Distance(nodes, goal),
                                boost::predecessor_map(&parents[0]).distance_map(&distances[0]).visitor(GoalVisitor(goal)));
        }
        catch (const FoundGoal&)
        {
        }
        std::vector<size_t> path;
        for (size_t v = goal; v != size_t(pair.first); v = parents[v])
            path.push_back(v);
        benchmark::DoNotOptimize(path.data());
    }
}

void heightQuery(benchmark::State& state)
{
    LargeGround& g = ground();
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x > 140.0f ? 0.0f : x + 0.37f;
        benchmark::DoNotOptimize(g.terrain.getHeight(Ogre::Vector2(x, 150.0f - x)));
    }
}

} // namespace

BENCHMARK(routeSearchOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(routeSearchBoost)->Unit(benchmark::kMicrosecond);
BENCHMARK(heightQuery)->Unit(benchmark::kNanosecond);
