#pragma once

// The bundled farm with the player's contents planned on it, for the
// catalog's and the manager windows' view-models.

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/building/Building.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/game/play/FarmFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace UiTest
{

/** The first story scenario's farm, built headless, with a profile of a
    high enough rank for every item, a recording window factory, and
    helpers that plan contents on free tiles of its first area. */
class CatalogFarm : public PlayTest::FarmScene
{
protected:
    void SetUp() override
    {
        FarmScene::SetUp();
        ui.windows = &windows;
        profile.rank = 20;
        // Park kinds build from the parks' templates.
        mData.loadParks(OrvalenTest::dataDir() + "/scripts/game/parks.xml");
        build();
        if (mStartAtTopLevel)
            farm().getScenario().setInitialHouseLevel(static_cast<int>(farm().getBuilding()->getUpgradeRows().size()) -
                                                      1);
        // A new farm, as play starts one without a save.
        mpBuilder->startUp();
        state().setCash(10000);
        // Room for the test's plans: the wild land goes.
        std::vector<Game::TileContentPlan*> wild;
        for (Game::TileContentPlan* plan : farm().getTileContentManager()->getPlans())
            if (plan->getType() == Game::TC_WILD)
                wild.push_back(plan);
        for (Game::TileContentPlan* plan : wild)
            farm().getTileContentManager()->removePlan(plan);
    }

    Game::Farm& farm() const { return *mpFarm; }
    Game::ScenarioState& state() const { return *mpFarm->getState(); }

    static bool isFree(const Game::Tile* tile)
    {
        return tile && !tile->getPlan() && tile->getContentType() == Game::TC_CLEAR;
    }

    /** Free tiles of one field set of the farm for a plan: count of them in
        a row along either grid axis, or a block of two by two for four;
        empty when no field set has them. */
    std::vector<Game::Tile*> findFreeTiles(int count) const
    {
        for (const Game::FieldSet* area : farm().getTerrain()->getFieldSets())
            for (Game::Tile* tile : area->getTiles())
                for (int direction : {0, 1})
                {
                    std::vector<Game::Tile*> run;
                    if (count == 4)
                    {
                        Game::Tile* right = tile->getNeighbour(0);
                        Game::Tile* below = tile->getNeighbour(1);
                        run = {tile, right, below, below ? below->getNeighbour(0) : nullptr};
                    }
                    else
                    {
                        for (Game::Tile* at = tile; at && static_cast<int>(run.size()) < count;
                             at = at->getNeighbour(direction))
                            run.push_back(at);
                    }
                    if (static_cast<int>(run.size()) == count &&
                        std::all_of(run.begin(), run.end(), [](const Game::Tile* t) { return isFree(t); }))
                        return run;
                }
        return {};
    }

    /** A new plan of the type on free tiles (a field or corral takes two in
        a row, a four-tile corral a block of two by two), with the item as
        its choice (none for an empty name), built at once or waiting for
        its builders. */
    Game::TileContent& plan(Game::TileContentType type, const std::string& item, bool built, int tiles = 0)
    {
        if (tiles == 0)
            tiles = type == Game::TC_FIELD || type == Game::TC_CORRAL ? 2 : 1;
        const std::vector<Game::Tile*> chosen = findFreeTiles(tiles);
        if (chosen.empty())
            throw std::runtime_error("no free tiles for a plan of " + std::to_string(tiles));
        Game::TileContentProperties* choice = nullptr;
        if (!item.empty())
        {
            choice = new Game::TileContentProperties;
            choice->setItemByName(item);
        }
        std::vector<Game::TileContentPlan*> made =
            farm().getTileContentManager()->createPlans(chosen, type, choice, built);
        EXPECT_EQ(made.size(), 1u);
        return *made.front()->getContent();
    }

    /// Grown animals of the content types, bought into the corral as the catalog does.
    void addAnimals(Game::TileContent& corral, const std::vector<std::string>& types)
    {
        Game::AnimalFactory& factory = *farm().getAnimalManager()->getFactory();
        for (const std::string& type : types)
            EXPECT_NE(factory.createAnimalOfSpecies(&ui, corral.getPlan(), type), nullptr) << type;
    }

    /// Every animal of the home, a coop's birds too (they have no traits).
    static std::vector<Game::Animal*> animalsOf(const Game::TileContent& home)
    {
        std::vector<Game::Animal*> animals;
        dynamic_cast<const Game::AnimalHome&>(home).collectAnimals(animals, false);
        return animals;
    }

    static const Game::ContentTypeInfo* item(const std::string& name)
    {
        return Game::GameDesignData::single().getContentType(name);
    }

    PlayTest::RecordingWindows windows;
    bool mStartAtTopLevel = false; ///< the farmhouse starts at its top level
};

} // namespace UiTest
