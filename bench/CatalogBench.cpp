// Opening the catalog on the full farm of the year benchmark (bench/FullFarm.h:
// every field set planned, the animals bought, the servants hired), headless.
// One opening is what the catalog window asks of its view-model when it opens
// and shows every section in turn: the view-model made for its target (its
// refunds worked out), and for each section the title, the items the scenario
// permits, and for each item on its page its price, grade, lock, whether it is
// affordable and may go there, why not, its icon and (in the corral section)
// its sex picture. The openings go round the farm's targets: every planned
// content, the seed packs without a target, and browsing.
//
// Reference, in the same process: one frame of the farm's own work at 30
// frames a second (its fixed steps for a thirtieth of a second, the frame's
// update of the house, animals, figures, workers and sky, and the Animables).
// The engine's drawing comes on top of that in the game (FrameTimeBench
// measures both on a display), so an opening that costs less than the farm's
// own part of a frame costs less than the drawn frame too. Reports
// microseconds per opening and per frame and their ratio (goal: below 1);
// refuses a run whose farm has no corral with animals or whose openings
// listed nothing. CatalogWindowBench measures the window's opening in the
// running game against a drawn frame.

#include "bench/FullFarm.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/core/GameplayHub.h"
#include "game/design/DesignRecords.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/ui/CatalogActivity.h"
#include "qor/QorRandom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace CatalogBench
{

/// Openings timed, going round the targets.
const int kOpenings = 300;
/// Farm frames timed, 30 a second.
const int kFrames = 300;
const float kFrameSeconds = 1.0f / 30.0f;

/// The catalog's sections as its tabs show them: the kind and, for the flower beds, flowers or decorations.
struct Section
{
    int kind;
    bool flowers;
};
const Section kSections[] = {{Game::TC_CORRAL, false},   {Game::TC_FIELD, false},     {Game::TC_ORCHARD, false},
                             {Game::TC_PATCH, false},    {Game::TC_COOP, false},      {Game::TC_PARK, false},
                             {Game::TC_FLOWERBED, true}, {Game::TC_FLOWERBED, false}, {Game::TC_RECIPE, false}};

/** Opens the catalog for the target as its window does on every section;
    answers how many slots were filled, so nothing is optimised away. */
int openCatalog(Game::Farm& farm, Game::TileContent* target, bool browsing)
{
    Game::CatalogActivity catalog(&farm, browsing);
    catalog.setTarget(target);
    int filled = 0;
    std::vector<const Game::ContentTypeInfo*> all;
    std::vector<const Game::ContentTypeInfo*> items;
    std::string text;
    int count = 0;
    int capacity = 0;
    if (target && target->getType() == Game::TC_CORRAL)
        filled += catalog.getCorralAnimalCount(count) && catalog.getCorralCapacity(capacity) ? 1 : 0;
    filled += static_cast<int>(catalog.getCashText().size() + catalog.getBuyLabel().size());
    for (const Section& section : kSections)
    {
        filled += static_cast<int>(catalog.getCategoryTitle(section.kind, section.flowers).size());
        const std::string gradeKind = catalog.getGradeKind(section.kind);
        catalog.listItems(section.kind, section.flowers, all);
        Game::CatalogActivity::listPageItems(all, 1, items);
        for (const Game::ContentTypeInfo* item : items)
        {
            filled += item->price + (gradeKind.empty() ? 0 : catalog.getItemGrade(item));
            filled += catalog.isLockedByRank(item) ? 1 : 0;
            filled += catalog.canAfford(item, 1) && catalog.canBuyHere(item, 1) ? 1 : 0;
            filled += catalog.getBuyDisabledReason(item, text) ? static_cast<int>(text.size()) : 0;
            filled += static_cast<int>(Game::TileContentCommon::getIconName(item).size());
            if (section.kind == Game::TC_CORRAL)
                filled += static_cast<int>(Game::CatalogActivity::getSexIconName(item).size());
        }
    }
    return filled;
}

double microsecondsSince(std::chrono::steady_clock::time_point begin, int count)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() / count;
}

void BM_CatalogOpening(benchmark::State& state)
{
    OrvalenBench::QuietFarmEngine engine;
    const std::string user = "bench_catalog_user";
    std::filesystem::create_directories(user);
    double openingMicros = 0.0;
    double frameMicros = 0.0;
    int targets = 0;
    int corralsWithAnimals = 0;
    long long filled = 0;
    for (auto _ : state)
    {
        QOR::seedRandom(35);
        OrvalenBench::FarmStage stage(user);
        OrvalenBench::QuietInterface ui;
        Game::FarmBuilder builder(&ui, OrvalenBench::buildSettings(stage.getScene(), engine.language(), user));
        std::unique_ptr<Game::Farm> farm = builder.build(OrvalenBench::kFullFarmScenario);
        {
            OrvalenBench::BenchExecutor executor(*farm);
            OrvalenBench::startFarm(*farm, builder, &ui, true);

            // Every planned content, then the seed packs and browsing (null targets).
            std::vector<Game::TileContent*> contents;
            for (Game::TileContentPlan* plan : farm->getTileContentManager()->getPlans())
                if (Game::TileContent* content = plan->getContent())
                {
                    contents.push_back(content);
                    if (content->getType() == Game::TC_CORRAL && content->hasAnimals())
                        ++corralsWithAnimals;
                }
            targets = static_cast<int>(contents.size()) + 2;

            filled = 0;
            auto begin = std::chrono::steady_clock::now();
            for (int opening = 0; opening < kOpenings; ++opening)
            {
                const int at = opening % targets;
                Game::TileContent* target =
                    at < static_cast<int>(contents.size()) ? contents[static_cast<size_t>(at)] : nullptr;
                filled += openCatalog(*farm, target, at == targets - 1);
            }
            openingMicros = microsecondsSince(begin, kOpenings);

            const int steps = static_cast<int>(kFrameSeconds / Game::Farm::kStepSeconds + 0.5f);
            begin = std::chrono::steady_clock::now();
            for (int frame = 0; frame < kFrames; ++frame)
            {
                for (int step = 0; step < steps; ++step)
                    farm->step();
                farm->update(kFrameSeconds);
                Game::GameplayHub::single().updateAnimables(kFrameSeconds);
            }
            frameMicros = microsecondsSince(begin, kFrames);
        }
        farm.reset();
        state.SetIterationTime(openingMicros * 1e-6);
    }
    state.counters["opening_us"] = openingMicros;
    state.counters["farm_frame_us"] = frameMicros;
    state.counters["opening_per_frame"] = openingMicros / frameMicros;
    state.counters["targets"] = targets;
    if (corralsWithAnimals == 0)
        state.SkipWithError("the full farm has no corral with animals");
    if (filled <= 0)
        state.SkipWithError("the openings listed nothing");
}

BENCHMARK(BM_CatalogOpening)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace CatalogBench
