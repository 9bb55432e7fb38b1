// A flower bed of 200 spots, as the flower tool plants it: one flower planted
// on the batched bed (the part of the grid its spot lies in batched again with
// the new flower) against the bed's batches built from nothing (every
// flower's models made and batched) and against the whole bed batched again
// (what a planting cost while a bed was one batch), and one flower planted on
// the bed the tool has dissolved. A planting should cost at most a millisecond. Both
// sides must draw the same: a run whose planted bed batches other models, or
// models elsewhere, than the same bed built from nothing is refused. Runs on
// the headless engine with the bundled design data and flower meshes.

#include "bench/FarmBenchEngine.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace FlowerBedBench
{

/// Spots of the bed used: a rectangle of about 5 by 10 metres at half a metre has them.
const int kBedSpots = 200;
const char* const kFlower = "rose_red";

/** The design data, a scene, the flower-bed manager and factory, and one
    bed of 200 spots with a flower on every spot but the last, batched. */
class BedOf200
{
public:
    BedOf200()
    {
        OrvalenBench::farmEngineWithDesign(mData, mLanguage);
        mpScene = Ogre::Root::getSingleton().createSceneManager();
        mpHost.reset(new OrvalenBench::BenchHost(mpScene));
        mpManager.reset(new Game::FlowerBedManager);
        mpFactory.reset(new Game::FlowerBedFactory(mpManager.get(), mpScene));
        Game::FlowerBedDefinition definition;
        definition.stepX = definition.stepY = 0.5f;
        definition.fieldSet = 1;
        definition.id = 1;
        definition.polygons = {{{0.0f, 0.0f}, {5.2f, 0.0f}, {5.2f, 10.2f}, {0.0f, 10.2f}}};
        mpBed = mpFactory->createFlowerBed(definition);
        mpBed->setEnabled(true);
        mpManager->addBed(mpBed);
        const auto& spots = mpBed->getSpots();
        for (size_t i = 0; i + 1 < spots.size() && i + 1 < static_cast<size_t>(kBedSpots); ++i)
            mpBed->plantFlower(kFlower, spots[i]);
        mpFree = spots[std::min(spots.size(), static_cast<size_t>(kBedSpots)) - 1];
        mpBed->buildVisuals();
    }

    ~BedOf200()
    {
        mpManager.reset();
        mpFactory.reset();
        mpHost.reset();
        Ogre::Root::getSingleton().destroySceneManager(mpScene);
        TextUtils::setLanguage(nullptr);
    }

    Game::FlowerBed& bed() const { return *mpBed; }
    Game::FlowerSpot* freeSpot() const { return mpFree; }

private:
    Game::GameDesignData mData;
    Game::Language mLanguage;
    Ogre::SceneManager* mpScene = nullptr;
    std::unique_ptr<OrvalenBench::BenchHost> mpHost;
    std::unique_ptr<Game::FlowerBedManager> mpManager;
    std::unique_ptr<Game::FlowerBedFactory> mpFactory;
    Game::FlowerBed* mpBed = nullptr; ///< the manager's
    Game::FlowerSpot* mpFree = nullptr;
};

/// What the bed's batches draw: each batched model's mesh and ground point, sorted, and the shadows and blooms counted.
struct DrawnBed
{
    std::vector<std::tuple<std::string, float, float>> models;
    std::size_t shadows = 0;
    std::size_t blooms = 0;

    bool operator==(const DrawnBed& other) const
    {
        return models == other.models && shadows == other.shadows && blooms == other.blooms;
    }
};

DrawnBed drawnBy(const Game::FlowerBed& bed)
{
    DrawnBed drawn;
    for (const auto& batch : bed.getBatches())
    {
        for (const Game::Model* model : batch->flowers->getModels())
        {
            const Ogre::Entity* entity = model->getEntities().front();
            const Ogre::Vector3 at = model->getRootNode()->getPosition();
            drawn.models.emplace_back(entity->getMesh()->getName(), at.x, at.z);
        }
        drawn.shadows += batch->shadows->getModels().size();
        for (const Game::InstancedGeometryBuilder* builder : batch->blooms->getBuilders())
            drawn.blooms += builder->getModels().size();
    }
    std::sort(drawn.models.begin(), drawn.models.end());
    return drawn;
}

/// One flower planted on the batched bed, which batches the part of the grid its spot lies in again.
void BM_PlantOneFlowerOnTheBatchedBed(benchmark::State& state)
{
    BedOf200 garden;
    state.counters["spots"] = static_cast<double>(garden.bed().getSpots().size());
    state.counters["parts"] = static_cast<double>(garden.bed().getBatches().size());
    for (auto _ : state)
    {
        garden.bed().plantFlower(kFlower, garden.freeSpot());
        state.PauseTiming();
        garden.bed().removeFlower(garden.freeSpot());
        state.ResumeTiming();
    }
    // The other side: the same bed, the flower planted, built from nothing.
    garden.bed().plantFlower(kFlower, garden.freeSpot());
    const DrawnBed planted = drawnBy(garden.bed());
    garden.bed().buildVisuals();
    const DrawnBed rebuilt = drawnBy(garden.bed());
    if (planted.models.size() != static_cast<std::size_t>(kBedSpots) || !(planted == rebuilt))
        state.SkipWithError("the planted bed draws other models than the same bed built from nothing");
    state.counters["drawn"] = static_cast<double>(planted.models.size());
}
BENCHMARK(BM_PlantOneFlowerOnTheBatchedBed)->Unit(benchmark::kMillisecond);

/// The bed's batches built from nothing: every flower's models made, then batched.
void BM_BuildTheBedsBatchFromNothing(benchmark::State& state)
{
    BedOf200 garden;
    for (auto _ : state)
        garden.bed().buildVisuals();
    const DrawnBed drawn = drawnBy(garden.bed());
    if (drawn.models.size() != static_cast<std::size_t>(kBedSpots) - 1 || drawn.shadows != drawn.models.size())
        state.SkipWithError("the bed built from nothing does not draw every flower and its shadow");
    state.counters["drawn"] = static_cast<double>(drawn.models.size());
}
BENCHMARK(BM_BuildTheBedsBatchFromNothing)->Unit(benchmark::kMillisecond);

/// The whole bed batched again, every part: what one planting cost when the bed was one batch.
void BM_BatchTheWholeBedAgain(benchmark::State& state)
{
    BedOf200 garden;
    for (auto _ : state)
        garden.bed().rebuildGeometry();
    if (drawnBy(garden.bed()).models.size() != static_cast<std::size_t>(kBedSpots) - 1)
        state.SkipWithError("the bed batched again does not draw every flower");
}
BENCHMARK(BM_BatchTheWholeBedAgain)->Unit(benchmark::kMillisecond);

/// One flower planted while the flower tool works on the bed (its models shown one by one).
void BM_PlantOneFlowerOnTheDissolvedBed(benchmark::State& state)
{
    BedOf200 garden;
    garden.bed().clearGeometry();
    for (auto _ : state)
    {
        garden.bed().plantFlower(kFlower, garden.freeSpot());
        state.PauseTiming();
        garden.bed().removeFlower(garden.freeSpot());
        state.ResumeTiming();
    }
    garden.bed().rebuildGeometry();
}
BENCHMARK(BM_PlantOneFlowerOnTheDissolvedBed)->Unit(benchmark::kMillisecond);

} // namespace FlowerBedBench
