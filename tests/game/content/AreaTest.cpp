// The farm's areas: opened when their last wild land goes, set up fresh
// from the scenario or again from a loaded farm.

#include "game/content/Area.h"
#include "game/terrain/FieldSet.h"
#include "tests/game/content/WildAreaFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

using ContentTest::WildAreaFarm;
using Game::Area;
using Game::AreaManager;

TEST_F(WildAreaFarm, AFreshFarmStartsItsAreasAsTheScenarioSaysAndTheToolsGoRoundThem)
{
    AreaManager& farmAreas = makeAreas();
    farmAreas.createAreas();
    ASSERT_EQ(farmAreas.getAreas().size(), 2u);
    Area* main = farmAreas.getMainArea();
    Area* locked = farmAreas.getArea(2);
    EXPECT_EQ(main->getId(), 1);
    EXPECT_TRUE(main->isUnlocked());
    EXPECT_FALSE(locked->isUnlocked());
    EXPECT_TRUE(mpTerrain->getFieldSet(1)->isClean());
    EXPECT_FALSE(mpTerrain->getFieldSet(2)->isClean());
    EXPECT_EQ(main->getFieldSet(), mpTerrain->getFieldSet(1));
    EXPECT_EQ(locked->getTileContentLimit(Game::TC_ORCHARD), 2);
    EXPECT_EQ(book.wildCleared, 0) << "starting locked is no clearing";
    EXPECT_EQ(sites.flowerBeds, std::vector<int>{1});
    // Only the area that has them links its bushes and fishpond; they hear the area's state.
    EXPECT_EQ(sites.bushes.count(1), 0u);
    EXPECT_EQ(sites.bushes[2].told.back(), false);
    EXPECT_EQ(sites.fishponds[2].told.back(), false);

    EXPECT_EQ(farmAreas.getNextArea(main), locked);
    EXPECT_EQ(farmAreas.getNextArea(locked), nullptr);
    EXPECT_EQ(farmAreas.getNextLockedArea(), locked);
    EXPECT_QOR_EXCEPTION(farmAreas.getArea(7), "Area not found id: 7");
    EXPECT_ASSERTION(farmAreas.getNextArea(nullptr), "ar");

    locked->setUnlocked(true);
    EXPECT_EQ(farmAreas.getNextLockedArea(), nullptr);
}

TEST_F(WildAreaFarm, AnAreaWithoutItsFieldSetIsRefusedByName)
{
    Game::AreaDefinition far = lockedArea({});
    far.id = 3;
    book.areas = {mainArea(), far};
    EXPECT_QOR_EXCEPTION(makeAreas().createAreas(), "Area without a field set: 3");

    // Links of a loaded area to an area the scenario does not know are refused by the scenario.
    book.areas = {mainArea()};
    AreaManager& loaded = makeAreas();
    loaded.restoreArea(5, true, false);
    EXPECT_QOR_EXCEPTION(loaded.initAreas(), "Area not found id: 5");
}

TEST_F(WildAreaFarm, TheAreaOpensWithItsLastWildLandAndOnlyThenAnnouncesTheClearing)
{
    book.areas = {mainArea(), lockedArea({{0, 0}, {1, 0}})};
    Game::TileContentPlan* first = placeWild(tile(2, 0, 0), 1);
    Game::TileContentPlan* second = placeWild(tile(2, 1, 0), 2);
    AreaManager& farmAreas = makeAreas();
    farmAreas.createAreas();
    Area* locked = farmAreas.getArea(2);
    EXPECT_EQ(first->getWorkplace()->getJob()->getWorkType(), Game::W_CLEAR_TREES_WILD);
    EXPECT_EQ(second->getWorkplace()->getJob()->getWorkType(), Game::W_CLEAR_TREES_WILD);
    EXPECT_EQ(wildOf(second).getVariant(), 2);

    manager->removePlan(first);
    EXPECT_FALSE(locked->isUnlocked()) << "another wild tile is left";
    EXPECT_EQ(book.wildCleared, 0);

    manager->removePlan(second);
    EXPECT_TRUE(locked->isUnlocked());
    EXPECT_TRUE(mpTerrain->getFieldSet(2)->isClean());
    EXPECT_EQ(book.wildCleared, 1);
    EXPECT_EQ(sites.flowerBeds, (std::vector<int>{1, 2}));
    EXPECT_EQ(sites.bushes[2].told.back(), true);
    EXPECT_EQ(sites.fishponds[2].told.back(), true);

    // An area that was open from the start announces nothing when it is opened again.
    farmAreas.getMainArea()->setUnlocked(true);
    locked->setUnlocked(true);
    EXPECT_EQ(book.wildCleared, 1);
}

TEST_F(WildAreaFarm, SettingTheAreasUpAgainAfterALoadDoesNotAnnounceTheClearingAgain)
{
    AreaManager& played = makeAreas();
    played.createAreas();
    played.unlockIfRequirementsMet(2, tile(2, 0, 0));
    ASSERT_TRUE(played.getArea(2)->isUnlocked());
    ASSERT_EQ(book.wildCleared, 1);
    const bool saved[2] = {played.getArea(1)->isUnlocked(), played.getArea(2)->isUnlocked()};

    // The loaded farm brings the saved flags back, then the farm links its areas.
    mpTerrain->setRoadsLook(mpTerrain->getFieldSet(2), false);
    sites.flowerBeds.clear();
    AreaManager& loaded = makeAreas();
    loaded.restoreArea(1, saved[0], false);
    loaded.restoreArea(2, saved[1], true);
    loaded.initAreas();
    loaded.initAreas();
    EXPECT_EQ(book.wildCleared, 1);
    EXPECT_TRUE(loaded.getArea(2)->isUnlocked());
    EXPECT_TRUE(loaded.getArea(2)->isClearing());
    EXPECT_TRUE(mpTerrain->getFieldSet(2)->isClean()) << "the roads are clean again";
    EXPECT_EQ(sites.flowerBeds, (std::vector<int>{1, 2, 1, 2})) << "the flower beds are open after every load";
}
