#pragma once

// A field's farm: the bundled farm headless, with its routes, the design's
// activities, rule tables and content rows, the generated field models and
// materials, the job icons, the big-yield effect, a tile-content manager over
// a recording scenario and workers hired on real figures. The farm is stepped
// as the game steps it, at the fixed frame time.

#include "game/content/Field.h"
#include "game/content/FieldCropRow.h"
#include "game/content/FieldTilthRow.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/present/EffectManager.h"
#include "game/terrain/FieldSet.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/game/work/WorkerFixture.h"

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace FieldTest
{

/// What the gameplay hub reports of the farm's produce, points and posted jobs.
class FieldEvents : public Game::GameplayListener
{
public:
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3&) override
    {
        produced.emplace_back(product, amount);
    }
    void onPointsEarned(int points, const Ogre::Vector3&) override { points_.push_back(points); }
    void onJobPosted(int workType, const std::string&, const Ogre::Vector2&) override { posted.push_back(workType); }
    std::vector<std::pair<const Game::ContentTypeInfo*, int>> produced;
    std::vector<int> points_;
    std::vector<int> posted;
};

class FieldFarm : public ContentTest::ContentWorkScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        mData.loadContentDb(OrvalenTest::dataDir() + "/scripts/game/content.db");
        enableJobIcons();
        useFieldModels();
        openBundledFarm();
        effects.reset(new Game::EffectManager);
        effects->loadTemplates(
            writeQuietEffects(OrvalenTest::dataDir() + "/scripts/game/effects.xml", "field_effects"));
        startContents(scenario, events);
        wheat = mData.getContentType("wheat");
    }
    void TearDown() override
    {
        manager.reset();
        effects.reset();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    /// The generated tile-content and field models in the default group, with their materials read.
    static void useFieldModels()
    {
        useModelFolders({"models/tilecontent", "models/fields"});
        readMaterials("models/tilecontent/tilecontent.material");
        readMaterials("models/fields/fields.material");
    }
    /** Reads the script's materials into the default group, leaving out those
        there already (other suites of the process make some by hand). */
    static void readMaterials(const std::string& file)
    {
        std::ifstream in(OrvalenTest::dataDir() + "/" + file);
        ASSERT_TRUE(in.good()) << file;
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        const std::string keyword = "material ";
        std::string kept;
        bool keep = false;
        for (std::string line; std::getline(in, line);)
        {
            if (line.compare(0, keyword.size(), keyword) == 0)
                keep = !materials.resourceExists(line.substr(keyword.size()), Ogre::RGN_DEFAULT);
            if (keep)
                kept += line + "\n";
        }
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(file, (void*)kept.data(), kept.size()));
        materials.parseScript(stream, Ogre::RGN_DEFAULT);
    }

    Game::Tile* tile(int fieldSet, int x, int y) const { return mpTerrain->getTile(fieldSet, x, y); }

    /// A field over two tiles of field set 1 along x (or along y), built at once or by a build job.
    Game::TileContentPlan* planField(bool instant, bool alongY = false)
    {
        std::vector<Game::Tile*> tiles = alongY ? std::vector<Game::Tile*>{tile(1, 0, 0), tile(1, 0, 1)}
                                                : std::vector<Game::Tile*>{tile(1, 0, 0), tile(1, 1, 0)};
        std::vector<Game::TileContentPlan*> made = manager->createPlans(tiles, Game::TC_FIELD, nullptr, instant);
        if (made.size() != 1u)
            throw std::logic_error("not one field planned");
        return made.front();
    }
    static Game::Field& fieldOf(const Game::TileContentPlan* plan)
    {
        Game::Field* field = dynamic_cast<Game::Field*>(plan->getContent());
        if (!field)
            throw std::logic_error("the plan holds no field");
        return *field;
    }
    Game::TileContentProperties* cropOf(const Game::ContentTypeInfo* item)
    {
        Game::TileContentProperties* props = new Game::TileContentProperties;
        props->setItem(item);
        return props;
    }
    /** Grows wheat in all eight blocks of the field's first row and posts
        their harvest in place of the sowing the crop choice posted. */
    Game::FieldCropRow& postGrownHarvest(Game::TileContentPlan* plan)
    {
        Game::Field& field = fieldOf(plan);
        field.setProperties(cropOf(wheat));
        Game::FieldCropRow& row = *field.getCropRow(0);
        row.restoreSaved(false, std::vector<bool>(8, true), std::vector<bool>(8, false));
        Game::Job* harvest = new Game::Job(Game::W_HARVEST_FIELD);
        std::deque<int> classes(8, 2);
        row.prepareHarvest(harvest, classes);
        plan->getWorkplace()->removeJob();
        plan->getWorkplace()->setJob(harvest);
        return row;
    }

    /// A hand at the west entrance, kept among the farm's hands.
    Game::Worker* hire()
    {
        Game::Worker* worker = ContentWorkScene::hire();
        hands.push_back(worker);
        return worker;
    }

    /// The night between two days of work: the hands wake up rested.
    void restHands()
    {
        for (const std::unique_ptr<Game::CharacterTraits>& traits : mTraits)
            while (traits->getFatiguePoints() > 0.0f)
                traits->refresh();
    }

    /// Sends every free hand to the workplace while its job has room, as the player would.
    void sendHands(Game::Workplace* workplace)
    {
        for (Game::Worker* worker : hands)
        {
            if (!workplace->getJob() || workplace->isFull() || !worker->isFree() ||
                !worker->getQueuedAssignments().empty())
                continue;
            Game::WorkerAssignment* assignment = workplace->createWorkerAssignment();
            if (!assignment)
                continue;
            worker->pushAssignment(assignment);
            // Out of idling, as the manager tool sends a worker.
            if (worker->getCurrentAssignment())
                worker->cancelAssignment(true);
        }
    }

    /// Ticks with the hands kept at the workplace, and the probe run every frame, until the condition holds.
    bool workUntil(Game::Workplace* workplace, const std::function<bool()>& condition, float seconds,
                   const std::function<void()>& probe = nullptr)
    {
        return tickFramesUntil(condition, seconds, [&] {
            sendHands(workplace);
            tick();
            if (probe)
                probe();
        });
    }

    /// A season change as the scenario makes it: the workplaces are reset at the end, then the new season starts.
    void changeSeason(int season, int weather)
    {
        manager->onSeasonEnded(Game::SeasonInfo{1 - season, scenario.weather});
        mpWorkManager->resetDay();
        scenario.season = season;
        scenario.weather = weather;
        manager->onSeasonStarted(Game::SeasonInfo{season, weather});
    }

    ContentTest::RecordingScenario scenario;
    FieldEvents events;
    std::unique_ptr<Game::EffectManager> effects;
    std::vector<Game::Worker*> hands;
    const Game::ContentTypeInfo* wheat = nullptr;
};

} // namespace FieldTest
