// One year of the farm's fields and vegetable patches on the headless engine
// (no window, nothing drawn): the bundled farm with every field set planned
// with fields of two tiles and patches of one, taking turns, all built at
// once; the fields are given wheat, the patches carrots and pumpkins in turn,
// two hands to each. Spring runs the fields' sowing and extra sowing and the
// patches' sowing and watering; at the summer start both deal out their
// quality classes and the hands harvest or pick, then plough. Each season
// runs for a fixed simulated time at the farm's fixed step of 0.04 s, each
// step followed by one frame of the same length (figures, rows, fades,
// workers). Reports the simulated seconds per real second, and refuses a run
// in which a field was not sown, harvested and ploughed in full, or a patch
// not sown and watered, picked and ploughed in full.

#include "bench/BenchEngine.h"
#include "game/content/ContentScenario.h"
#include "game/content/Field.h"
#include "game/content/FieldCropRow.h"
#include "game/content/Patch.h"
#include "game/content/PatchSlot.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/core/ScenarioListener.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/EffectManager.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/support/MaterialsByName.h"
#include "tests/support/NullTexture.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace FarmSeasonBench
{

const float kStepSeconds = 0.04f;
/// Each season runs this long: a season's day from its start to the end of the night.
const float kSeasonSeconds = 550.0f;
const int kHandsPerField = 2;
const int kHandsPerPatch = 2;
/// Free hands are sent back to their field this often, in steps.
const int kSendEverySteps = 25;
const int kBlocksPerField = 24;

/// The engine without a window, with the people, tools, icons, the farm and the contents' models; made once.
void seasonEngine()
{
    static bool sMade = false;
    if (sMade)
        return;
    OrvalenBench::headlessEngine({"/models/characters", "/models/tools", "/models/buildings", "/models/farms/meadow",
                                  "/models/misc", "/models/tilecontent", "/models/fields"});
    new WorkTest::NullTextureManager();
    for (const char* script : {"/models/misc/misc_icons.material", "/models/tilecontent/tilecontent.material",
                               "/models/fields/fields.material", "/models/tilecontent/patches.material"})
        OrvalenBench::parseMaterialScript(std::string(ORVALEN_DATA_DIR) + script);
    // The figures' script names shader programs, which need a renderer: their materials are made by name.
    OrvalenTest::makeMaterialsByName(std::string(ORVALEN_DATA_DIR) + "/models/characters/characters.material", "main");
    BundledFarmScene::readFarmMaterials();
    sMade = true;
}

/// A scenario with cash to spare, counting what the fields and the patches pay.
class SeasonScenario : public Game::ContentScenario
{
public:
    int getRank() const override { return 30; }
    int getSpendableCash() const override { return 1000000; }
    void payForContentAt(const Game::ContentTypeInfo* item, const Ogre::Vector3&) override
    {
        ++(item == grain ? seeds : plants);
    }
    void setWellState(bool) override {}
    int getSeasonIndex() const override { return season; }
    int getWeather() const override { return weather; }
    void setHarvestQuality(float) override {}
    int getAreaValueForType(int, int) const override { return 4; }
    bool isAreaExpandable(int) const override { return false; }
    void unlockAreaIfRequirementsMet(int, Game::Tile*) override {}
    bool isContentPermitted(const Game::ContentTypeInfo*) const override { return true; }
    void showCriticalNotice(const Ogre::Vector3&, const std::string&) override {}
    void showCriticalNoticeWithText(const Ogre::Vector3&, const std::string&, const std::string&) override {}
    bool isTimeFrozen() const override { return false; }

    int season = 0;
    int weather = 0;
    const Game::ContentTypeInfo* grain = nullptr; ///< the fields' crop; anything else is a patch's
    int seeds = 0;                                ///< paid for the fields
    int plants = 0;                               ///< paid for the patches
};

/// Counts the produce the harvest and the picking report.
class Harvest : public Game::GameplayListener
{
public:
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3&) override
    {
        if (product == grain)
        {
            ++blocks;
            revenue += amount;
        }
        else
        {
            ++vegetables;
            vegetableRevenue += amount;
        }
    }
    const Game::ContentTypeInfo* grain = nullptr; ///< the fields' crop; anything else is a patch's
    int blocks = 0;
    int revenue = 0;
    int vegetables = 0;
    int vegetableRevenue = 0;
};

/// How many plants of the patch's slots are in the state.
int plantsIn(const Game::Patch& patch, int state)
{
    int count = 0;
    for (int s = 0; s < Game::Patch::kSlotCount; ++s)
        for (int p = 0; p < patch.getSlot(s).getPlantCount(); ++p)
            count += patch.getSlot(s).getPlantState(p) == state ? 1 : 0;
    return count;
}

/// What a field set's tiles are planned with: two tiles for a field, one for a patch.
struct FarmLayout
{
    std::vector<std::vector<Game::Tile*>> fields;
    std::vector<Game::Tile*> patches;
};

/** Every field set's tiles, in turn a field of two (paired along x, or along
    y where a tile has no free neighbour along x) and a patch of one; a tile
    left without a free neighbour in its set becomes a patch too. */
FarmLayout farmTiles(Game::Terrain& terrain)
{
    FarmLayout layout;
    std::vector<std::vector<Game::Tile*>>& pairs = layout.fields;
    for (Game::FieldSet* set : terrain.getFieldSets())
    {
        std::vector<Game::Tile*> used;
        bool patchNext = false;
        auto isFree = [&](Game::Tile* tile) { return tile && std::find(used.begin(), used.end(), tile) == used.end(); };
        for (Game::Tile* tile : set->getTiles())
        {
            if (!isFree(tile))
                continue;
            used.push_back(tile);
            if (patchNext)
            {
                layout.patches.push_back(tile);
                patchNext = false;
                continue;
            }
            for (int direction : {0, 1})
            {
                Game::Tile* other = tile->getNeighbour(direction);
                if (!isFree(other) || other->getFieldSet() != set)
                    continue;
                pairs.push_back({tile, other});
                used.push_back(other);
                patchNext = true;
                break;
            }
            if (!patchNext)
                layout.patches.push_back(tile);
        }
    }
    return layout;
}

void BM_FieldYear(benchmark::State& state)
{
    seasonEngine();
    GameEnums::init();
    QOR::seedRandom(11);
    Game::GameDesignData data;
    data.loadDesign(std::string(ORVALEN_DATA_DIR) + "/scripts/game/");
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    {
        OrvalenBench::BenchHost host(scene);
        Game::GameplayHub hub;
        Game::Terrain terrain;
        const std::string user = "bench_season_user";
        std::filesystem::create_directories(user);
        if (!BundledFarmScene::loadFarm(&terrain, scene, std::string(ORVALEN_DATA_DIR) + "/", user + "/"))
        {
            state.SkipWithError("the bundled farm did not load");
            return;
        }
        for (Game::FieldSet* set : terrain.getFieldSets())
            terrain.setRoadsLook(set, false);
        Game::EffectManager effects;
        effects.loadTemplates(OrvalenBench::quietFarmEffects(user));
        Game::RouteManager routes;
        routes.setNavGraph(&terrain.getNavGraph());
        Game::CharacterManager characters;
        std::vector<std::unique_ptr<Game::CharacterTraits>> traits;
        Harvest harvest;
        hub.addGameplayListener(&harvest);
        {
            Game::WorkManager workers(nullptr, &routes);
            workers.setCharacterManager(&characters);
            SeasonScenario scenario;
            Game::TileContentManager contents(workers, scenario, scene);
            std::vector<Game::Tile*> tiles;
            terrain.collectTiles(tiles);
            for (Game::Tile* tile : tiles)
                tile->createPlanIcon();

            const Game::ContentTypeInfo* wheat = data.getContentType("wheat");
            const Game::ContentTypeInfo* vegetables[] = {data.getContentType("carrot"), data.getContentType("pumpkin")};
            scenario.grain = wheat;
            harvest.grain = wheat;
            std::vector<Game::Field*> fields;  ///< the fields the hands can reach
            std::vector<Game::Patch*> patches; ///< the patches the hands can reach
            int unreachable = 0;
            int unreachablePatches = 0;
            std::vector<std::pair<Game::Worker*, Game::Workplace*>> crew;
            auto hire = [&](Game::Workplace* place, int hands) {
                for (int k = 0; k < hands; ++k)
                {
                    traits.emplace_back(new Game::CharacterTraits);
                    Game::CharacterTraits& t = *traits.back();
                    t.setName("Hand" + std::to_string(traits.size()));
                    t.setRole(Game::CR_LABOURER);
                    t.setMale(true);
                    t.setAgeGroup(Game::A_ADULT);
                    t.setBody("mlaborer1");
                    t.setHead("mhead1");
                    t.setHair("hair2");
                    t.setHairColour("color3");
                    t.setHat("hat3");
                    t.setBaseAttributes(5, 5, 8);
                    t.updateAttributes();
                    Game::Worker* worker = workers.createWorker(&t);
                    const Ogre::Vector2 start =
                        k % 2 ? BundledFarmScene::kWestEntrance : BundledFarmScene::kEastEntrance;
                    worker->getCharacter()->setPosition(Ogre::Vector3(start.x, terrain.getHeight(start), start.y));
                    crew.emplace_back(worker, place);
                }
            };
            const FarmLayout layout = farmTiles(terrain);
            for (const std::vector<Game::Tile*>& pair : layout.fields)
            {
                Game::TileContentPlan* plan = contents.createPlan(pair, Game::TC_FIELD, nullptr, true);
                Game::Field* field = static_cast<Game::Field*>(plan->getContent());
                Game::TileContentProperties* props = new Game::TileContentProperties;
                props->setItem(wheat);
                field->setProperties(props);
                fields.push_back(field);
                // A field whose row ends meet no way stands where nobody can reach it: it is counted apart.
                if (plan->getWorkplace()->getEntries().empty())
                {
                    ++unreachable;
                    fields.pop_back();
                    continue;
                }
                hire(plan->getWorkplace(), kHandsPerField);
            }
            // The patches are built at once and take their vegetable, which posts the sowing.
            int patchPlaces = 0; ///< plants the patches can reach hold
            for (Game::Tile* tile : layout.patches)
            {
                Game::TileContentPlan* plan = contents.createPlan({tile}, Game::TC_PATCH, nullptr, true);
                Game::Patch* patch = static_cast<Game::Patch*>(plan->getContent());
                Game::TileContentProperties* props = new Game::TileContentProperties;
                props->setItem(vegetables[(patches.size() + unreachablePatches) % 2]);
                patch->setProperties(props);
                if (plan->getWorkplace()->getEntries().empty())
                {
                    ++unreachablePatches;
                    continue;
                }
                patches.push_back(patch);
                for (int s = 0; s < Game::Patch::kSlotCount; ++s)
                    patchPlaces += patch->getSlot(s).getPlantCount();
                hire(plan->getWorkplace(), kHandsPerPatch);
            }

            const int steps = static_cast<int>(kSeasonSeconds / kStepSeconds);
            auto runSeason = [&] {
                for (int step = 0; step < steps; ++step)
                {
                    if (step % kSendEverySteps == 0)
                    {
                        for (auto& member : crew)
                        {
                            Game::Workplace* place = member.second;
                            if (member.first->isFree() && member.first->getQueuedAssignments().empty() &&
                                place->getJob() && !place->isFull())
                            {
                                // As the player sends him: queued, and the idling ends.
                                member.first->pushAssignment(place->createWorkerAssignment());
                                member.first->cancelAssignment(true);
                            }
                        }
                    }
                    workers.step();
                    contents.step();
                    characters.update(kStepSeconds);
                    hub.updateAnimables(kStepSeconds);
                    workers.update(kStepSeconds);
                }
            };
            auto rest = [&] {
                for (const std::unique_ptr<Game::CharacterTraits>& t : traits)
                    while (t->getFatiguePoints() > 0.0f)
                        t->refresh();
            };

            std::ofstream nowhere;
            std::streambuf* console = std::cout.rdbuf(nowhere.rdbuf());
            const std::uint32_t savedMask = QOR::gLogMask;
            QOR::gLogMask = QOR::LL_SYSTEM | QOR::LL_WARNING;
            int sown = 0;
            bool idleAfterSpring = true;
            int bearing = 0;      ///< blocks given a harvest at the summer start
            int planted = 0;      ///< patch plants in the ground at the spring's end
            int slotsSown = 0;    ///< patch slots with plants, every one of them in the ground
            int plantsBought = 0; ///< patch plants the patches' properties count as sown
            int patchesWatered = 0;
            bool patchesIdleAfterSpring = true;
            int grown = 0;         ///< patch plants grown at the summer start
            int ploughsPosted = 0; ///< patches the summer start left fitness to restore
            for (auto _ : state)
            {
                const auto begin = std::chrono::steady_clock::now();
                runSeason();
                for (Game::Field* field : fields)
                {
                    sown += field->getProperties() ? field->getProperties()->mAmount : 0;
                    idleAfterSpring = idleAfterSpring && !field->getPlan()->getWorkplace()->getJob();
                }
                for (Game::Patch* patch : patches)
                {
                    planted += plantsIn(*patch, Game::PatchSlot::PS_PLANTED);
                    for (int s = 0; s < Game::Patch::kSlotCount; ++s)
                    {
                        const Game::PatchSlot& slot = patch->getSlot(s);
                        bool all = slot.getPlantCount() > 0;
                        for (int p = 0; p < slot.getPlantCount(); ++p)
                            all = all && slot.getPlantState(p) == Game::PatchSlot::PS_PLANTED;
                        slotsSown += all;
                    }
                    plantsBought += patch->getProperties() ? patch->getProperties()->mAmount : 0;
                    patchesWatered += patch->showsWatered() && patch->getProperties() &&
                                      patch->getProperties()->mWorkFactor >= 0.999f;
                    patchesIdleAfterSpring = patchesIdleAfterSpring && !patch->getPlan()->getWorkplace()->getJob();
                }
                // The season's end and the night, then the summer start.
                workers.resetDay();
                rest();
                scenario.season = 1;
                scenario.weather = 1;
                contents.onSeasonStarted(Game::SeasonInfo{1, 1});
                for (Game::Field* field : fields)
                    for (int row = 0; row < Game::Field::kRows; ++row)
                        for (const Game::CropBlock& block : field->getCropRow(row)->getCropBlocks())
                            bearing += block.mpActivity ? 1 : 0;
                for (Game::Patch* patch : patches)
                {
                    grown += plantsIn(*patch, Game::PatchSlot::PS_GROWN);
                    ploughsPosted += patch->getFitnessToRestore() > 0;
                }
                runSeason();
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                state.SetIterationTime(seconds);
                state.counters["simulated_s"] = 2.0f * kSeasonSeconds;
                state.counters["sim_per_real"] = 2.0 * kSeasonSeconds / seconds;
            }
            QOR::gLogMask = savedMask;
            std::cout.rdbuf(console);
            std::cout.clear();

            // The work the figures claim was done.
            int ploughed = 0;
            for (Game::Field* field : fields)
                ploughed +=
                    !field->getPlan()->getWorkplace()->getJob() && field->getFitness() == field->getMaxFitness();
            const int expectedBlocks = static_cast<int>(fields.size()) * kBlocksPerField;
            int picked = 0;
            int patchesPloughed = 0;
            for (Game::Patch* patch : patches)
            {
                picked += plantsIn(*patch, Game::PatchSlot::PS_PICKED);
                patchesPloughed +=
                    !patch->getPlan()->getWorkplace()->getJob() && patch->getFitness() == patch->getMaxFitness();
            }
            state.counters["fields"] = static_cast<double>(fields.size());
            state.counters["fields_unreachable"] = unreachable;
            state.counters["workers"] = static_cast<double>(crew.size());
            state.counters["blocks_sown"] = sown;
            state.counters["blocks_bearing"] = bearing;
            state.counters["blocks_harvested"] = harvest.blocks;
            state.counters["revenue"] = harvest.revenue;
            state.counters["fields_ploughed"] = ploughed;
            state.counters["patches"] = static_cast<double>(patches.size());
            state.counters["patches_unreachable"] = unreachablePatches;
            state.counters["plants_places"] = patchPlaces;
            state.counters["plants_sown"] = planted;
            state.counters["slots_sown"] = slotsSown;
            state.counters["plants_paid"] = scenario.plants;
            state.counters["patches_watered"] = patchesWatered;
            state.counters["plants_grown"] = grown;
            state.counters["plants_picked"] = picked;
            state.counters["vegetables_sold"] = harvest.vegetables;
            state.counters["vegetable_revenue"] = harvest.vegetableRevenue;
            state.counters["patches_to_plough"] = ploughsPosted;
            state.counters["patches_ploughed"] = patchesPloughed;
            if (fields.empty())
                state.SkipWithError("no field set took a field");
            else if (sown != expectedBlocks || scenario.seeds != expectedBlocks || !idleAfterSpring)
                state.SkipWithError("spring did not sow every block of every field once");
            else if (bearing == 0 || harvest.blocks != bearing || ploughed != static_cast<int>(fields.size()))
                state.SkipWithError("summer did not harvest and plough every field");
            else if (patches.empty())
                state.SkipWithError("no field set took a patch");
            else if (planted != patchPlaces ||
                     slotsSown != Game::Patch::kSlotCount * static_cast<int>(patches.size()) ||
                     plantsBought != patchPlaces || scenario.plants != patchPlaces ||
                     patchesWatered != static_cast<int>(patches.size()) || !patchesIdleAfterSpring)
                state.SkipWithError("spring did not sow every slot of every patch once and water it");
            else if (grown == 0 || picked != grown || harvest.vegetables != grown || ploughsPosted == 0 ||
                     patchesPloughed != static_cast<int>(patches.size()))
                state.SkipWithError("summer did not pick and plough every patch");
        }
        hub.removeGameplayListener(&harvest);
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

BENCHMARK(BM_FieldYear)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace FarmSeasonBench
