// One year of the farm's fields on the headless engine (no window, nothing
// drawn): the bundled farm with every field set planned with fields of two
// tiles, built at once and given wheat, two hands to each field. Spring runs
// its sowing and extra sowing; at the summer start the fields deal out their
// quality classes and the hands harvest and plough. Each season runs for a
// fixed simulated time at the farm's fixed step of 0.04 s, each step
// followed by one frame of the same length (figures, rows, fades, workers).
// Reports the simulated seconds per real second, and refuses a run in which
// a field was not sown, harvested and ploughed in full.

#include "bench/BenchEngine.h"
#include "game/content/ContentScenario.h"
#include "game/content/Field.h"
#include "game/content/FieldCropRow.h"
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
#include "tests/game/work/NullTexture.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

const float kStepSeconds = 0.04f;
/// Each season runs this long: a season's day from its start to the end of the night.
const float kSeasonSeconds = 550.0f;
const int kHandsPerField = 2;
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
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const char* script : {"/models/misc/misc_icons.material", "/models/tilecontent/tilecontent.material",
                               "/models/fields/fields.material"})
    {
        std::ifstream file(std::string(ORVALEN_DATA_DIR) + script, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(script, (void*)text.data(), text.size()));
        materials.parseScript(stream, Ogre::RGN_DEFAULT);
    }
    // The figures' script names shader programs, which need a renderer: their materials are made by name.
    std::ifstream figures(std::string(ORVALEN_DATA_DIR) + "/models/characters/characters.material");
    const std::string keyword = "material ";
    for (std::string line; std::getline(figures, line);)
    {
        if (line.compare(0, keyword.size(), keyword) != 0 || materials.resourceExists(line.substr(keyword.size())))
            continue;
        Ogre::MaterialPtr material = materials.create(line.substr(keyword.size()), Ogre::RGN_DEFAULT);
        material->getTechnique(0)->getPass(0)->setName("main");
    }
    BundledFarmScene::readFarmMaterials();
    sMade = true;
}

/** The game's effects without particles or sound (the headless engine draws
    none), written to the folder; their names are the bundled file's. */
std::string silentEffects(const std::string& folder)
{
    std::ifstream bundled(std::string(ORVALEN_DATA_DIR) + "/scripts/game/effects.xml");
    const std::string text((std::istreambuf_iterator<char>(bundled)), std::istreambuf_iterator<char>());
    const std::string path = folder + "/effects.xml";
    std::ofstream out(path);
    out << "<effects>";
    const std::string key = "<effect name=\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    {
        const std::size_t start = at + key.size();
        out << "<e name='" << text.substr(start, text.find('"', start) - start) << "'><p/><s/><o x='0' y='0' z='0'/></e>";
    }
    out << "</effects>";
    return path;
}

/// A scenario with cash to spare, counting what the fields pay.
class SeasonScenario : public Game::ContentScenario
{
public:
    int getRank() const override { return 30; }
    int getSpendableCash() const override { return 1000000; }
    void payForContentAt(const Game::ContentTypeInfo*, const Ogre::Vector3&) override { ++seeds; }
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
    int seeds = 0;
};

/// Counts the produce the harvest reports.
class Harvest : public Game::GameplayListener
{
public:
    void onProduced(const Game::ContentTypeInfo*, int amount, const Ogre::Vector3&) override
    {
        ++blocks;
        revenue += amount;
    }
    int blocks = 0;
    int revenue = 0;
};

/// Every field set's tiles paired along x, or along y where a tile has no free neighbour along x.
std::vector<std::vector<Game::Tile*>> fieldTiles(Game::Terrain& terrain)
{
    std::vector<std::vector<Game::Tile*>> pairs;
    for (Game::FieldSet* set : terrain.getFieldSets())
    {
        std::vector<Game::Tile*> used;
        auto isFree = [&](Game::Tile* tile) {
            return tile && std::find(used.begin(), used.end(), tile) == used.end();
        };
        for (Game::Tile* tile : set->getTiles())
        {
            if (!isFree(tile))
                continue;
            for (int direction : {0, 1})
            {
                Game::Tile* other = tile->getNeighbour(direction);
                if (!isFree(other) || other->getFieldSet() != set)
                    continue;
                pairs.push_back({tile, other});
                used.push_back(tile);
                used.push_back(other);
                break;
            }
        }
    }
    return pairs;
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
        effects.loadTemplates(silentEffects(user));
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
            std::vector<Game::Field*> fields; ///< the fields the hands can reach
            int unreachable = 0;
            std::vector<std::pair<Game::Worker*, Game::Workplace*>> crew;
            for (const std::vector<Game::Tile*>& pair : fieldTiles(terrain))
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
                for (int k = 0; k < kHandsPerField; ++k)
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
                    const Ogre::Vector2 start = k % 2 ? BundledFarmScene::kWestEntrance : BundledFarmScene::kEastEntrance;
                    worker->getCharacter()->setPosition(Ogre::Vector3(start.x, terrain.getHeight(start), start.y));
                    crew.emplace_back(worker, plan->getWorkplace());
                }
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
            int bearing = 0; ///< blocks given a harvest at the summer start
            for (auto _ : state)
            {
                const auto begin = std::chrono::steady_clock::now();
                runSeason();
                for (Game::Field* field : fields)
                {
                    sown += field->getProperties() ? field->getProperties()->mAmount : 0;
                    idleAfterSpring = idleAfterSpring && !field->getPlan()->getWorkplace()->getJob();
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
                runSeason();
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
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
                ploughed += !field->getPlan()->getWorkplace()->getJob() && field->getFitness() == field->getMaxFitness();
            const int expectedBlocks = static_cast<int>(fields.size()) * kBlocksPerField;
            state.counters["fields"] = static_cast<double>(fields.size());
            state.counters["fields_unreachable"] = unreachable;
            state.counters["workers"] = static_cast<double>(crew.size());
            state.counters["blocks_sown"] = sown;
            state.counters["blocks_bearing"] = bearing;
            state.counters["blocks_harvested"] = harvest.blocks;
            state.counters["revenue"] = harvest.revenue;
            state.counters["fields_ploughed"] = ploughed;
            if (fields.empty())
                state.SkipWithError("no field set took a field");
            else if (sown != expectedBlocks || scenario.seeds != expectedBlocks || !idleAfterSpring)
                state.SkipWithError("spring did not sow every block of every field once");
            else if (bearing == 0 || harvest.blocks != bearing || ploughed != static_cast<int>(fields.size()))
                state.SkipWithError("summer did not harvest and plough every field");
        }
        hub.removeGameplayListener(&harvest);
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

} // namespace

BENCHMARK(BM_FieldYear)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
