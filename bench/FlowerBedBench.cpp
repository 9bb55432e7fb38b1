// A flower bed of 200 spots, as the flower tool plants it: one flower planted
// on the batched bed (its geometry batched again with the new flower) against
// the bed's batch built from nothing (every flower's models made and
// batched), and one flower planted on the bed the tool has dissolved. A
// planting should cost less than a third of a 60 Hz frame. Runs on the
// headless engine with the bundled design data and flower meshes.

#include "bench/FarmBenchEngine.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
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

/// One flower planted on the batched bed, which batches its 200 flowers again.
void BM_PlantOneFlowerOnTheBatchedBed(benchmark::State& state)
{
    BedOf200 garden;
    state.counters["spots"] = static_cast<double>(garden.bed().getSpots().size());
    for (auto _ : state)
    {
        garden.bed().plantFlower(kFlower, garden.freeSpot());
        state.PauseTiming();
        garden.bed().removeFlower(garden.freeSpot());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlantOneFlowerOnTheBatchedBed)->Unit(benchmark::kMillisecond);

/// The bed's batch built from nothing: every flower's models made, then batched.
void BM_BuildTheBedsBatchFromNothing(benchmark::State& state)
{
    BedOf200 garden;
    for (auto _ : state)
        garden.bed().buildVisuals();
}
BENCHMARK(BM_BuildTheBedsBatchFromNothing)->Unit(benchmark::kMillisecond);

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

} // namespace
