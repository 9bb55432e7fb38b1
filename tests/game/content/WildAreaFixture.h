#pragma once

// Wild land and the farm's areas on the farm that comes with the game, run
// headless the way the farm runs them: the fixed step of work and contents,
// then the figures and the workers. Field set 1 (3 x 3 tiles) is the main
// area, field set 2 (2 x 2) the area that lies under wild land.

#include "game/content/Area.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/content/Wild.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/present/AlphaFader.h"
#include "game/terrain/FieldSet.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/game/work/WorkerFixture.h"

#include <OgreEntity.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ContentTest
{

/// The scenario's areas as the farm areas read them, counting the wild-cleared events.
class AreaBook : public Game::AreaScenario
{
public:
    std::vector<int> getAreaIds() const override
    {
        std::vector<int> ids;
        for (const Game::AreaDefinition& area : areas)
            ids.push_back(area.id);
        return ids;
    }
    Game::AreaDefinition getAreaDefinition(int areaId) const override
    {
        for (const Game::AreaDefinition& area : areas)
        {
            if (area.id == areaId)
                return area;
        }
        QOR_THROW("Area not found id: " + std::to_string(areaId));
    }
    int getAreaValueForType(int areaId, int type) const override
    {
        getAreaDefinition(areaId);
        return type == Game::TC_ORCHARD ? 2 : 0;
    }
    void notifyWildCleared() override { ++wildCleared; }

    std::vector<Game::AreaDefinition> areas;
    int wildCleared = 0;
};

/// A bush or fishpond site writing down what it is told.
class RecordingSite : public Game::AreaWorkplaceSite
{
public:
    void setUnlocked(bool unlocked) override { told.push_back(unlocked); }
    std::vector<bool> told;
};

/// The bushes and fishponds of every area, and the areas whose flower beds were unlocked.
class RecordingSites : public Game::AreaSites
{
public:
    Game::AreaWorkplaceSite* getFishpondOfArea(int areaId) override { return &fishponds[areaId]; }
    Game::AreaWorkplaceSite* getBushesOfArea(int areaId) override { return &bushes[areaId]; }
    void unlockFlowerBeds(int areaId) override { flowerBeds.push_back(areaId); }
    std::map<int, RecordingSite> fishponds;
    std::map<int, RecordingSite> bushes;
    std::vector<int> flowerBeds;
};

/// The recording scenario that passes removed wild land on to the farm's areas, as the scenario play does.
class AreaScenarioBridge : public RecordingScenario
{
public:
    void unlockAreaIfRequirementsMet(int areaId, Game::Tile* tile) override
    {
        RecordingScenario::unlockAreaIfRequirementsMet(areaId, tile);
        if (areaManager)
            areaManager->unlockIfRequirementsMet(areaId, tile);
    }
    Game::AreaManager* areaManager = nullptr;
};

/// Hears what the contents produce and earn.
class ProduceEvents : public Game::GameplayListener
{
public:
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3&) override
    {
        produced.emplace_back(product ? product->name : std::string(), amount);
    }
    void onPointsEarned(int points, const Ogre::Vector3&) override { points_.push_back(points); }
    std::vector<std::pair<std::string, int>> produced;
    std::vector<int> points_;
};

/** The bundled farm with its routes, the design's activities, the job
    icons and a work manager that makes workers on real figures; a
    tile-content manager over them, every tile with its plan icon, the
    generated wild-land models, and an area manager made by the test. */
class WildAreaFarm : public ContentWorkScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        enableJobIcons();
        openBundledFarm();
        makeContentAssets();
        useWildModels();
        startContents(scenario, events);
        std::unique_ptr<Game::ContentTypeInfo> wood(new Game::ContentTypeInfo);
        wood->name = "wood";
        wood->home = Game::TC_WILD;
        wood->revenue = 15;
        mData.storeContentType(std::move(wood));
        book.areas = {mainArea(), lockedArea({{0, 0}})};
    }
    void TearDown() override
    {
        scenario.areaManager = nullptr;
        areas.reset();
        manager.reset();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    /// The generated wild-land models in the default group, once per process.
    static void useWildModels() { useModelFolders({"models/wild"}); }

    static Game::AreaDefinition mainArea()
    {
        Game::AreaDefinition area;
        area.id = 1;
        area.unlockedAtStart = true;
        return area;
    }
    static Game::AreaDefinition lockedArea(const std::vector<std::pair<int, int>>& wildTiles)
    {
        Game::AreaDefinition area;
        area.id = 2;
        area.unlockedAtStart = false;
        area.expandable = true;
        area.hasBushes = true;
        area.hasFishpond = true;
        area.wildTiles = wildTiles;
        return area;
    }

    /// The area manager of the farm, passed the removed wild land by the scenario.
    Game::AreaManager& makeAreas()
    {
        areas.reset(new Game::AreaManager(book, *mpTerrain, *manager, &sites));
        scenario.areaManager = areas.get();
        return *areas;
    }

    Game::Tile* tile(int fieldSet, int x, int y) const { return mpTerrain->getTile(fieldSet, x, y); }

    /// Wild land of the look on the tile, placed as the scenario's start-up places it.
    Game::TileContentPlan* placeWild(Game::Tile* at, int variant)
    {
        Game::TileContentProperties* props = new Game::TileContentProperties;
        props->mWildVariant = variant;
        std::vector<Game::TileContentPlan*> made = manager->createPlans({at}, Game::TC_WILD, props, false);
        if (made.size() != 1u)
            throw std::logic_error("not one wild tile placed");
        return made.front();
    }
    static Game::Wild& wildOf(const Game::TileContentPlan* plan)
    {
        return static_cast<Game::Wild&>(*plan->getContent());
    }

    /// The application's fader, which only the test steps.
    Game::AlphaFader& applicationFader() { return mpHost->getAlphaFader(); }

    /** The copies of the named entity that a fader made in the scene ("clone"
        + the name + a running name), and how many of them are shown. */
    std::pair<int, int> fadingCopiesOf(const std::string& entityName) const
    {
        std::pair<int, int> copies(0, 0);
        const std::string prefix = "clone" + entityName;
        for (const auto& entry : mScene->getMovableObjects("Entity"))
        {
            if (entry.first.compare(0, prefix.size(), prefix) != 0)
                continue;
            ++copies.first;
            copies.second += entry.second->isVisible() ? 1 : 0;
        }
        return copies;
    }

    bool listed(const Game::TileContentPlan* plan) const
    {
        const auto& plans = manager->getPlans();
        return std::find(plans.begin(), plans.end(), plan) != plans.end();
    }

    /// The worker goes to the workplace as the player sends him there.
    static void send(Game::Worker* worker, Game::Workplace* workplace)
    {
        Game::WorkerAssignment* assignment = workplace->createWorkerAssignment();
        ASSERT_NE(assignment, nullptr);
        worker->pushAssignment(assignment);
    }

    AreaScenarioBridge scenario;
    AreaBook book;
    RecordingSites sites;
    ProduceEvents events;
    std::unique_ptr<Game::AreaManager> areas;
};

} // namespace ContentTest
