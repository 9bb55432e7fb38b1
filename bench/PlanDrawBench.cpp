// The plan tool's cost of one mouse move while the player drags a 12 x 12
// corral on the full farm of the year benchmark (bench/FullFarm.h: 60
// workers, 50 animals, every field set planned). The farm's field sets are
// small, so the drag runs over a field set of 12 x 12 tiles of its own in
// the farm's scene, with plan icons from the farm's tile contents.
//
// One move is what the tool does for a tile the cursor reaches (one it holds
// already adds nothing): the set made
// valid again, the tile added (its icon given the corral's look), the corral
// filled to its rectangle, its shape and price checked and, when it is no
// corral yet, every icon turned to the invalid look. The cursor snakes over
// the square row by row, so that every move adds one tile and the set grows
// to all 144. Reports microseconds per move (goal: under 1000), to be read
// beside the frame time of bench_FrameTimeBench.

#include "bench/FullFarm.h"
#include "game/content/PlanTileSet.h"
#include "game/content/TileContentManager.h"
#include "game/core/Language.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/terrain/FieldSet.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/GuiPlatformOgre.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PlanDrawBench
{

const int kSide = 12;
const float kTileSpacing = 7.5f;
/// Drags of the whole square, each of kSide x kSide moves.
const int kDrags = 20;

double microsecondsSince(std::chrono::steady_clock::time_point begin, int count)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() / count;
}

/// A field set of kSide x kSide tiles joined to their neighbours, far from the farm's own, with plan icons.
std::unique_ptr<Game::FieldSet> makeSquare(Ogre::SceneManager* scene)
{
    std::unique_ptr<Game::FieldSet> set(
        new Game::FieldSet(scene->getRootSceneNode()->createChildSceneNode("fieldset_bench"), 999));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            set->addTile(new Game::Tile(set->getNode()->createChildSceneNode(Ogre::Vector3(
                                            -500.0f + kTileSpacing * x, 0.0f, -500.0f + kTileSpacing * y)),
                                        x, y));
    const int dx[4] = {1, 0, -1, 0};
    const int dy[4] = {0, 1, 0, -1};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int d = 0; d < 4; ++d)
            {
                const int nx = x + dx[d], ny = y + dy[d];
                if (nx >= 0 && ny >= 0 && nx < kSide && ny < kSide)
                    set->getTile(x, y)->setNeighbour(set->getTile(nx, ny), d);
            }
    for (Game::Tile* tile : set->getTiles())
        tile->createPlanIcon();
    return set;
}

/// The moves of one drag: row by row, every other row backwards.
std::vector<Game::Tile*> snake(const Game::FieldSet& set)
{
    std::vector<Game::Tile*> order;
    for (int y = 0; y < kSide; ++y)
        for (int i = 0; i < kSide; ++i)
            order.push_back(set.getTile(y % 2 == 0 ? i : kSide - 1 - i, y));
    return order;
}

void BM_PlanDrawMove(benchmark::State& state)
{
    OrvalenBench::QuietFarmEngine engine;
    const Game::Language& language = engine.language();
    const std::string user = "bench_plandraw_user";
    std::filesystem::create_directories(user);

    double moveMicros = 0.0;
    int finalTiles = 0;
    OrvalenBench::FullFarmCounts counts;
    for (auto _ : state)
    {
        OrvalenBench::FarmStage stage(user);
        Ogre::SceneManager* scene = stage.getScene();
        VelGui::GuiPlatformOgre gui(std::string(ORVALEN_DATA_DIR) + "/", nullptr, scene);
        gui.setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
        std::unique_ptr<Game::View> view(new Game::View(scene));
        view->setCamera(scene->createCamera("PlanDrawCamera"));
        Game::Interface ui(&gui, std::move(view), nullptr);
        Game::FarmBuilder builder(&ui, OrvalenBench::buildSettings(scene, language, user));
        std::unique_ptr<Game::Farm> farm = builder.build(OrvalenBench::kFullFarmScenario);
        {
            OrvalenBench::BenchExecutor executor(*farm);
            counts = OrvalenBench::startFarm(*farm, builder, &ui, true);
            std::unique_ptr<Game::FieldSet> square = makeSquare(scene);
            const std::vector<Game::Tile*> order = snake(*square);

            const auto begin = std::chrono::steady_clock::now();
            for (int drag = 0; drag < kDrags; ++drag)
            {
                Game::PlanTileSet plan;
                plan.setType(Game::TC_CORRAL);
                for (Game::Tile* tile : order)
                {
                    // A tile the rectangle took already adds nothing, as in the tool.
                    if (std::find(plan.getTiles().begin(), plan.getTiles().end(), tile) != plan.getTiles().end())
                        continue;
                    plan.setValid(true);
                    plan.addTile(tile);
                    plan.fillToRectangle();
                    if (!plan.isAcceptable())
                    {
                        plan.setValid(false);
                        plan.setIconMode(1);
                    }
                    benchmark::DoNotOptimize(plan.getPrice());
                }
                finalTiles = plan.getSize();
                plan.restoreIcons();
            }
            moveMicros = microsecondsSince(begin, kDrags * static_cast<int>(order.size()));

            square.reset();
        }
        farm.reset();
        state.SetIterationTime(moveMicros * 1e-6);
    }
    state.counters["move_us"] = moveMicros;
    state.counters["tiles"] = finalTiles;
    if (!counts.isFull())
    {
        const std::string lacks = "the full farm lacks workers, animals or planned tiles: " + counts.describe();
        state.SkipWithError(lacks.c_str());
    }
    else if (finalTiles != kSide * kSide)
        state.SkipWithError("the drag did not take the whole square");
}

BENCHMARK(BM_PlanDrawMove)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace PlanDrawBench
