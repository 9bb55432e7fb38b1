// How long start-up spends reading the design: the activities, the design
// database, the parks and the rule tables, all four as the game loads them.

#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"

#include <benchmark/benchmark.h>

#include <string>

namespace DesignLoadBench
{

void loadBundledDesign(benchmark::State& state)
{
    GameEnums::init();
    const std::string dir = std::string(ORVALEN_DATA_DIR) + "/scripts/game/";
    for (auto _ : state)
    {
        Game::GameDesignData data;
        data.loadDesign(dir);
        benchmark::DoNotOptimize(data.getContentTypes().size());
    }
}

BENCHMARK(loadBundledDesign)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace DesignLoadBench
