// What a set of plan tiles costs: the per-tile price of its type from the
// design data, times its tiles, and nothing while it is not valid.

#include "game/content/PlanTileSet.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Game::PlanTileSet;
using Coords = std::vector<std::pair<int, int>>;

namespace
{

/// A 4 x 4 grid of tiles and design data that prices corrals at 50 and coops at 300 a tile.
class PlanTileSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameEnums::init();
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        grid.reset(new ContentTest::TileGrid(scene, 4, 4));
        for (const auto& priced : {std::make_pair("TC_CORRAL", 50), std::make_pair("TC_COOP", 300)})
        {
            std::unique_ptr<Game::ContentTypeInfo> content(new Game::ContentTypeInfo);
            content->name = priced.first;
            content->price = priced.second;
            design.storeContentType(std::move(content));
        }
    }
    void TearDown() override
    {
        grid.reset();
        OrvalenTest::clearScenes();
    }

    Game::GameDesignData design;
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<ContentTest::TileGrid> grid;
};

} // namespace

TEST_F(PlanTileSetTest, APlanCostsItsTypesTilePriceTimesItsTilesWhileItIsValid)
{
    struct Case
    {
        const char* what;
        Game::TileContentType type;
        Coords tiles;
        bool valid;
        int price;
    };
    const Case cases[] = {
        {"a corral of four tiles", Game::TC_CORRAL, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, true, 200},
        {"a corral of six tiles", Game::TC_CORRAL, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, true, 300},
        {"a coop", Game::TC_COOP, {{3, 3}}, true, 300},
        {"not valid", Game::TC_CORRAL, {{0, 0}, {1, 0}}, false, 0},
        {"no tiles", Game::TC_COOP, {}, true, 0},
        {"a type the design data does not price", Game::TC_FIELD, {{0, 0}, {1, 0}}, true, 0},
        {"no type chosen", Game::TC_CLEAR, {{0, 0}}, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlanTileSet set(c.type, grid->tiles(c.tiles));
        set.setValid(c.valid);
        EXPECT_EQ(set.getPrice(), c.price);
    }
    EXPECT_EQ(PlanTileSet::getTilePrice(Game::TC_CORRAL), 50);
    EXPECT_EQ(PlanTileSet::getTilePrice(Game::TC_WILD), 0);
}

TEST_F(PlanTileSetTest, ClearingEmptiesTheTilesAndMakesTheSetValidButKeepsItsType)
{
    PlanTileSet set(Game::TC_CORRAL, grid->tiles({{0, 0}, {1, 0}}));
    set.setValid(false);
    set.clear();
    EXPECT_TRUE(set.getTiles().empty());
    EXPECT_TRUE(set.isValid());
    EXPECT_EQ(set.getType(), Game::TC_CORRAL);
    EXPECT_EQ(set.getPrice(), 0);
    EXPECT_EQ(PlanTileSet().getType(), Game::TC_CLEAR);
}

TEST_F(PlanTileSetTest, SetsDifferBySizeAndByTheOrderOfTheirTiles)
{
    struct Case
    {
        const char* what;
        Coords a;
        Coords b;
        bool differ;
    };
    const Case cases[] = {
        {"the same tiles", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}, false},
        {"another order", {{0, 0}, {1, 0}}, {{1, 0}, {0, 0}}, true},
        {"one tile more", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {2, 0}}, true},
        {"another tile", {{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}, true},
        {"both empty", {}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PlanTileSet a(Game::TC_CORRAL, grid->tiles(c.a));
        const PlanTileSet b(Game::TC_FIELD, grid->tiles(c.b));
        EXPECT_EQ(PlanTileSet::differs(a, b), c.differ);
    }
}
