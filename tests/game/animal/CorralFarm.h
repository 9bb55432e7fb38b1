#pragma once

// The bundled farm with its contents and the animals of the game's own
// factory, on which the corral suites plan their corrals.

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Corral.h"
#include "game/animal/CorralKind.h"
#include "game/content/TileContentPlan.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/core/ScenarioListener.h"
#include "game/work/WorkManager.h"
#include "tests/game/animal/HomeAnimalsScene.h"
#include "tests/game/animal/NoPicking.h"
#include "tests/game/content/ContentFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AnimalTest
{

/** What the corral's events say: its population changes, the points its
    fence earns and what its animals produce. */
class CorralEvents : public Game::GameplayListener
{
public:
    void onPointsEarned(int points, const Ogre::Vector3&) override { earned.push_back(points); }
    void onCorralPopulationChanged(Game::Corral* corral) override { populationChanges.push_back(corral); }
    void onProduced(const Game::ContentTypeInfo* product, int amount, const Ogre::Vector3&) override
    {
        produced.emplace_back(product, amount);
    }
    std::vector<int> earned;
    std::vector<Game::Corral*> populationChanges;
    std::vector<std::pair<const Game::ContentTypeInfo*, int>> produced;
};

/** The bundled farm with its contents, the design's activities and
    content types, the animal templates through the animal factory, the
    yard manager with the homes' keeper, and corrals made by the game's
    own kind. */
class CorralFarm : public HomeAnimalsScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        // The corral's young are made pickable through the work manager's picking.
        mpWorkManager.reset();
        mpWorkManager.reset(new Game::WorkManager(nullptr, mpRoutes.get(), &picks, &bubbles));
        openHomesFarm({"models/tilecontent"}, scenario, events, 47);
        keepFactoryAnimals(picks);
        kind.reset(new Game::CorralKind);
    }
    void TearDown() override
    {
        manager.reset();
        kind.reset();
        releaseAnimals();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    /** One frame as the farm runs it: the fixed step, then (when the herds
        roam) the animals, the figures and the workers. */
    void tick()
    {
        mpWorkManager->step();
        manager->step();
        if (herdsRoam)
            yardManager->update(kFrame);
        mpManager->update(kFrame);
        Game::GameplayHub::single().updateAnimables(kFrame);
        mpWorkManager->update(kFrame);
    }
    bool tickUntil(const std::function<bool()>& condition, float seconds)
    {
        return tickFramesUntil(condition, seconds, [this] { tick(); });
    }

    Game::Tile* tile(int x, int y) const { return mpTerrain->getTile(1, x, y); }
    std::vector<Game::Tile*> tiles(const std::vector<std::pair<int, int>>& at) const
    {
        std::vector<Game::Tile*> list;
        for (const auto& xy : at)
            list.push_back(tile(xy.first, xy.second));
        return list;
    }

    /// A corral on the tiles of field set 1, to be built by workers or (instant) standing.
    Game::Corral& plan(const std::vector<std::pair<int, int>>& at, bool instant)
    {
        std::vector<Game::TileContentPlan*> made = manager->createPlans(tiles(at), Game::TC_CORRAL, nullptr, instant);
        EXPECT_EQ(made.size(), 1u);
        return dynamic_cast<Game::Corral&>(*made.front()->getContent());
    }

    /// A grown animal of the content type, bought into the corral.
    Game::Animal* buy(Game::Corral& corral, const std::string& typeName)
    {
        Game::Animal* animal = factory->createAnimalOfSpecies(&picks, corral.getPlan(), typeName);
        EXPECT_NE(animal, nullptr) << typeName;
        return animal;
    }

    std::vector<Game::Animal*> herdOf(const Game::Corral& corral) const
    {
        std::vector<Game::Animal*> herd;
        corral.collectAnimals(herd, true);
        return herd;
    }

    static Game::SeasonInfo season(int index)
    {
        Game::SeasonInfo info;
        info.season = index;
        return info;
    }

    ContentTest::RecordingScenario scenario;
    CorralEvents events;
    NoPicking picks;
    std::unique_ptr<Game::CorralKind> kind;
    /// The animals live (brains, steering) frame by frame; off, they stand where they were put.
    bool herdsRoam = false;
};

} // namespace AnimalTest
