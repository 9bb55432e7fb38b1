// Route search on walkable graphs of 2,500, 22,500 and about 100,000 nodes:
// our A* search beside Boost.Graph's astar_search over the same nodes, links
// and straight-line estimate, both over the same 64 pairs in every
// iteration, after a check that both find routes of the same length. Also
// the whole route finder (nearest-node scans, post-processing and
// smoothing), corner removal on a long winding route, and the ground height
// query.

#include "game/core/TerrainFace.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"

#include <OgreAxisAlignedBox.h>
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace RouteSearchBench
{

const int kPairs = 64;

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;

/// A flat terrain under everything the benchmarks walk on (the corner curves ask for heights).
Game::Terrain& flatTerrain()
{
    static Game::Terrain* sTerrain = [] {
        auto* terrain = new Game::Terrain;
        const float far = 400.0f;
        auto* a = new Game::TerrainFace;
        a->set(Ogre::Vector3(-far, 0, -far), Ogre::Vector3(far, 0, -far), Ogre::Vector3(far, 0, far));
        auto* b = new Game::TerrainFace;
        b->set(Ogre::Vector3(-far, 0, -far), Ogre::Vector3(far, 0, far), Ogre::Vector3(-far, 0, far));
        terrain->addFace(a);
        terrain->addFace(b);
        terrain->buildQuadTree(Ogre::AxisAlignedBox(-far, -1, -far, far, 1, far));
        return terrain;
    }();
    return *sTerrain;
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

class Distance : public boost::astar_heuristic<BoostGraph, float>
{
public:
    Distance(const std::vector<Game::NavNode*>& nodes, size_t goal) : mNodes(nodes), mGoal(goal) {}
    float operator()(size_t u) const { return mNodes[u]->getPosition().distance(mNodes[mGoal]->getPosition()); }

private:
    const std::vector<Game::NavNode*>& mNodes;
    size_t mGoal;
};

/** A triangulated grid of side x side nodes like a terrain mesh's edges, and
    the same graph in Boost.Graph's form, with 64 random pairs of nodes. */
struct Ground
{
    explicit Ground(int side)
    {
        flatTerrain();
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
                graph.addNode(new Game::NavNode(Ogre::Vector2(float(x), float(z)), Game::NNK_PATH));
        const auto& nodes = graph.getNodes();
        boostGraph = BoostGraph(nodes.size());
        auto link = [&](int a, int b) {
            nodes[a]->addLink(nodes[b]);
            nodes[b]->addLink(nodes[a]);
            boost::add_edge(size_t(a), size_t(b), nodes[a]->getPosition().distance(nodes[b]->getPosition()),
                            boostGraph);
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
                    link(i, i + side + 1);
            }
        manager.setNavGraph(&graph);
        parents.resize(nodes.size());
        distances.resize(nodes.size());

        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, int(nodes.size()) - 1);
        for (int i = 0; i < kPairs; ++i)
            pairs.emplace_back(pick(random), pick(random));
        checkSameLengths();
    }

    /// Our search from node to node; the length of the route it found.
    float searchOurs(const std::pair<int, int>& pair)
    {
        const auto& nodes = graph.getNodes();
        Game::NavNode* pStart = nodes[size_t(pair.first)];
        std::unique_ptr<Game::Route> route(manager.search(pStart->getPosition(), pStart, nodes[size_t(pair.second)]));
        float length = 0.0f;
        const auto& points = route->getPoints();
        for (size_t i = 1; i < points.size(); ++i)
            length += points[i - 1].position.distance(points[i].position);
        return length;
    }

    /// Boost's search from node to node; the length of the route it found.
    float searchBoost(const std::pair<int, int>& pair)
    {
        const size_t goal = size_t(pair.second);
        try
        {
            boost::astar_search(
                boostGraph, size_t(pair.first), Distance(graph.getNodes(), goal),
                boost::predecessor_map(&parents[0]).distance_map(&distances[0]).visitor(GoalVisitor(goal)));
        }
        catch (const FoundGoal&)
        {
        }
        path.clear();
        for (size_t v = goal; v != size_t(pair.first); v = parents[v])
            path.push_back(v);
        return distances[goal];
    }

    /// Both sides must do the same work: routes of the same length for every pair.
    void checkSameLengths()
    {
        for (const auto& pair : pairs)
        {
            const float ours = searchOurs(pair);
            const float theirs = searchBoost(pair);
            if (std::fabs(ours - theirs) > 1e-4f * std::max(1.0f, theirs))
            {
                std::fprintf(stderr, "routes of different length from %d to %d: ours %g, Boost %g\n", pair.first,
                             pair.second, double(ours), double(theirs));
                std::abort();
            }
        }
    }

    Game::NavGraph graph;
    Game::RouteManager manager;
    BoostGraph boostGraph;
    std::vector<std::pair<int, int>> pairs;
    std::vector<size_t> parents;
    std::vector<float> distances;
    std::vector<size_t> path;
};

Ground& ground(int side)
{
    static std::map<int, std::unique_ptr<Ground>> sGrounds;
    std::unique_ptr<Ground>& g = sGrounds[side];
    if (!g)
        g = std::make_unique<Ground>(side);
    return *g;
}

void routeSearchOurs(benchmark::State& state)
{
    Ground& g = ground(int(state.range(0)));
    for (auto _ : state)
        for (const auto& pair : g.pairs)
            benchmark::DoNotOptimize(g.searchOurs(pair));
    state.counters["nodes"] = double(g.graph.getNodes().size());
}

void routeSearchBoost(benchmark::State& state)
{
    Ground& g = ground(int(state.range(0)));
    for (auto _ : state)
        for (const auto& pair : g.pairs)
            benchmark::DoNotOptimize(g.searchBoost(pair));
    state.counters["nodes"] = double(g.graph.getNodes().size());
}

/// The whole finder as the game calls it: nearest nodes, search, start and goal, offset and smoothing.
void routeFinderOurs(benchmark::State& state)
{
    Ground& g = ground(int(state.range(0)));
    const auto& nodes = g.graph.getNodes();
    for (auto _ : state)
        for (const auto& pair : g.pairs)
        {
            std::unique_ptr<Game::Route> route(g.manager.findRoute(nodes[size_t(pair.first)]->getPosition(),
                                                                   nodes[size_t(pair.second)]->getPosition(), true));
            benchmark::DoNotOptimize(route.get());
        }
}

/** Corner removal on a winding route of 100,000 points: every other point
    is a spike that turns back, so half of the corners go. */
void cornerRemovalOnALongRoute(benchmark::State& state)
{
    flatTerrain();
    const int points = 100000;
    std::vector<std::unique_ptr<Game::NavNode>> nodes;
    std::vector<Game::RouteRecord> records;
    records.reserve(points);
    for (int i = 1; i < points; ++i)
    {
        const float x = -300.0f + 0.006f * float(i);
        const float z = (i % 2) ? 2.0f * std::sin(0.01f * float(i)) : 3.0f + 2.0f * std::sin(0.01f * float(i));
        nodes.push_back(std::make_unique<Game::NavNode>(Ogre::Vector2(x, z), Game::NNK_PATH));
        records.push_back(Game::RouteRecord{records.empty() ? nullptr : &records.back(), nodes.back().get(), 0, 0});
    }
    size_t kept = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Game::Route route;
        route.buildFromSearch(&records.back(), Ogre::Vector2(-300.0f, 0.0f));
        state.ResumeTiming();
        route.smooth(true);
        kept = route.getPoints().size();
    }
    state.counters["points_kept"] = double(kept);
}

void heightQuery(benchmark::State& state)
{
    Game::Terrain& terrain = flatTerrain();
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x > 140.0f ? 0.0f : x + 0.37f;
        benchmark::DoNotOptimize(terrain.getHeight(Ogre::Vector2(x, 150.0f - x)));
    }
}

// Sides of the grids: 2,500, 22,500 and 99,856 nodes.
BENCHMARK(routeSearchOurs)->Arg(50)->Arg(150)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(routeSearchBoost)->Arg(50)->Arg(150)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(routeFinderOurs)->Arg(50)->Arg(150)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(cornerRemovalOnALongRoute)->Unit(benchmark::kMillisecond);
BENCHMARK(heightQuery)->Unit(benchmark::kNanosecond);

} // namespace RouteSearchBench
