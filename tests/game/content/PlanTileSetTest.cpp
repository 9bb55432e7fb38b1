// What a set of plan tiles costs: the per-tile price of its type from the
// design data, times its tiles, and nothing while it is not valid.

#include "game/content/PlanTileSet.h"
#include "game/content/TileConstructionIcon.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentPlan.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreEntity.h>
#include <gtest/gtest.h>

#include <algorithm>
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
    // The scene has to exist before the grid, which builds its tiles in it. Prices are filled in
    // for two types, and the types left without a record give the tests their zero prices.
    void SetUp() override
    {
        GameEnums::init();
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        grid.reset(new ContentTest::TileGrid(scene, 4, 4));
        for (const auto& priced : {std::make_pair("TC_CORRAL", 50), std::make_pair("TC_COOP", 300)})
        {
            // The record carries the type's name as text, while the tests ask by enum value, so a
            // price is found only if the two agree. Ownership of the record moves into the design
            // data.
            std::unique_ptr<Game::ContentTypeInfo> content(new Game::ContentTypeInfo);
            content->name = priced.first;
            content->price = priced.second;
            design.storeContentType(std::move(content));
        }
    }
    void TearDown() override
    {
        // The tiles go while the scene they were built in still exists; clearing the scenes first
        // would leave the grid pointing into a destroyed scene.
        grid.reset();
        OrvalenTest::clearScenes();
    }

    // No test hands this object to a tile set: the static price lookup finds it by itself. As a
    // member it lives through the whole test body, and each test starts with a new one.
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
    // Four corral tiles at 50 give 200 and six give 300. The two-tile corral would cost 100, but
    // being invalid it costs 0. A field has no price record, so its two tiles cost 0 although the
    // set is valid.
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
        // The tiles come in through the constructor, since this fixture makes no plan icons.
        // Validity is then set by hand, which separates the price rule from the checks made while
        // drawing.
        PlanTileSet set(c.type, grid->tiles(c.tiles));
        set.setValid(c.valid);
        EXPECT_EQ(set.getPrice(), c.price);
    }
    // The static lookup gives the price of one tile without a set, and 0 for a type that has no
    // record.
    EXPECT_EQ(PlanTileSet::getTilePrice(Game::TC_CORRAL), 50);
    EXPECT_EQ(PlanTileSet::getTilePrice(Game::TC_WILD), 0);
}

TEST_F(PlanTileSetTest, ClearingEmptiesTheTilesAndMakesTheSetValidButKeepsItsType)
{
    PlanTileSet set(Game::TC_CORRAL, grid->tiles({{0, 0}, {1, 0}}));
    // The set is made invalid first, so that finding it valid after the clear proves the flag was
    // reset. The price of 0 then comes from having no tiles.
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
    // The comparison goes position by position: the same two tiles swapped count as different, and
    // so do sets of equal size with one tile exchanged.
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
        // The two sets have different types on purpose: equal tiles must still compare as equal,
        // so the type plays no part.
        const PlanTileSet a(Game::TC_CORRAL, grid->tiles(c.a));
        const PlanTileSet b(Game::TC_FIELD, grid->tiles(c.b));
        EXPECT_EQ(PlanTileSet::differs(a, b), c.differ);
    }
}

namespace
{

/// The grid with plan icons from a real factory, and plans put on it by hand.
class PlanTileSetIcons : public PlanTileSetTest
{
protected:
    void SetUp() override
    {
        // The base fixture supplies the scene and the grid. Assets, host and factory follow, and
        // the icons come last because they are built from the factory's entities.
        PlanTileSetTest::SetUp();
        ContentTest::makeContentAssets();
        host.reset(new OrvalenTest::PresentTestHost(scene));
        factory.reset(new Game::TileContentFactory(scene));
        grid->createPlanIcons();
    }
    void TearDown() override
    {
        // Plans refer to tiles, and the tiles' icons hold entities from the factory, so the order
        // is plans, grid, factory, host. The base fixture resets the grid again, which does
        // nothing to an empty pointer.
        plans.clear();
        grid.reset();
        factory.reset();
        host.reset();
        PlanTileSetTest::TearDown();
    }

    void plan(Game::TileContentType type, const Coords& coords)
    {
        // The plan occupies its tiles but has no content made for it. It is kept in the list
        // because the tiles must stay planned until the test ends.
        plans.emplace_back(new Game::TileContentPlan);
        plans.back()->setType(type);
        plans.back()->setTiles(grid->tiles(coords), type);
    }
    int mode(int x, int y) const
    {
        return static_cast<Game::TileConstructionIcon*>(grid->at(x, y)->getPlanIcon())->getMode();
    }
    PlanTileSet drawn(Game::TileContentType type, const Coords& coords) const
    {
        // Tiles are added one by one as in a drag, not through the constructor, because adding is
        // the step that checks a tile and changes its icon.
        PlanTileSet set;
        set.setType(type);
        for (Game::Tile* tile : grid->tiles(coords))
            set.addTile(tile);
        return set;
    }

    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    std::unique_ptr<Game::TileContentFactory> factory;
    std::vector<std::unique_ptr<Game::TileContentPlan>> plans;
};

} // namespace

TEST_F(PlanTileSetIcons, DrawnTilesShowTheTypeAsADraftUntilATileWithContentMakesTheWholeSetInvalid)
{
    // This planned tile is the obstacle that the drawn row runs into at x = 2.
    plan(Game::TC_PATCH, {{2, 0}});
    PlanTileSet set = drawn(Game::TC_CORRAL, {{0, 0}, {1, 0}});
    EXPECT_TRUE(set.isValid());
    for (int x : {0, 1})
    {
        EXPECT_EQ(grid->at(x, 0)->getPlanIcon()->getKind(), Game::TC_CORRAL);
        EXPECT_TRUE(static_cast<Game::TileConstructionIcon*>(grid->at(x, 0)->getPlanIcon())->getIcon()->getVisible());
        EXPECT_EQ(mode(x, 0), 2);
    }
    EXPECT_EQ(set.getPrice(), 100);

    // Three corral tiles would cost 150, but the planned one makes the set invalid and the price
    // 0. The two tiles drawn earlier change from mode 2 to mode 1 as well.
    set.addTile(grid->at(2, 0));
    EXPECT_FALSE(set.isValid());
    EXPECT_FALSE(set.isAcceptable());
    EXPECT_EQ(set.getPrice(), 0);
    for (int x : {0, 1, 2})
        EXPECT_EQ(mode(x, 0), 1);
    // A free tile after that stays in the invalid look with the rest.
    set.addTile(grid->at(3, 0));
    EXPECT_EQ(mode(3, 0), 1);

    // Restoring gives the planned tile the icon of its own plan again, a patch instead of a
    // corral, and returns all four tiles to mode 0.
    set.restoreIcons();
    EXPECT_EQ(grid->at(2, 0)->getPlanIcon()->getKind(), Game::TC_PATCH);
    for (int x : {0, 1, 2, 3})
        EXPECT_EQ(mode(x, 0), 0);
}

TEST_F(PlanTileSetIcons, ASetIsAcceptableWhenValidAndShapedForItsType)
{
    struct Case
    {
        const char* what;
        Game::TileContentType type;
        Coords tiles;
        bool acceptable;
    };
    // A corral needs at least two tiles in a full rectangle: the L covers three of the four tiles
    // in its 2 x 2 bounds. Coops need not touch, since each tile becomes a plan of its own.
    const Case cases[] = {
        {"a two-tile corral", Game::TC_CORRAL, {{0, 0}, {1, 0}}, true},
        {"a lone corral tile", Game::TC_CORRAL, {{0, 0}}, false},
        {"a two-tile field", Game::TC_FIELD, {{0, 1}, {1, 1}}, true},
        {"an L of corral tiles", Game::TC_CORRAL, {{0, 0}, {1, 0}, {1, 1}}, false},
        {"a patch", Game::TC_PATCH, {{2, 2}}, true},
        {"several coops, one plan each", Game::TC_COOP, {{2, 2}, {3, 3}}, true},
        {"no type", Game::TC_CLEAR, {{2, 2}}, false},
        {"no tiles", Game::TC_CORRAL, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawn(c.type, c.tiles).isAcceptable(), c.acceptable);
    }
    plan(Game::TC_PATCH, {{3, 0}});
    // Two corral tiles in a row have a good shape, so the refusal comes from the planned tile
    // alone.
    EXPECT_FALSE(drawn(Game::TC_CORRAL, {{2, 0}, {3, 0}}).isAcceptable());
    // A drag makes the set valid again before each tile it adds; the planned tile still refuses it.
    PlanTileSet dragged = drawn(Game::TC_FIELD, {{3, 0}});
    dragged.setValid(true);
    dragged.addTile(grid->at(3, 1));
    EXPECT_TRUE(dragged.isValid());
    EXPECT_FALSE(dragged.isAcceptable());
}

TEST_F(PlanTileSetIcons, ACorralDrawnAsAnLFillsToItsBoundingRectangle)
{
    struct Case
    {
        const char* what;
        Coords drawnTiles;
        Coords rectangle;
    };
    // The bounds run from the lowest to the highest x and y drawn. The long L spans 0 to 2 both
    // ways, so its five tiles become nine; the diagonal pair becomes four.
    const Case cases[] = {
        {"an L of three", {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"a long L",
         {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"a rectangle already", {{1, 1}, {2, 1}}, {{1, 1}, {2, 1}}},
        {"a diagonal pair", {{0, 0}, {1, 1}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlanTileSet set = drawn(Game::TC_CORRAL, c.drawnTiles);
        set.fillToRectangle();
        std::vector<Game::Tile*> tiles = set.getTiles();
        std::vector<Game::Tile*> expected = grid->tiles(c.rectangle);
        // The order in which tiles are filled in is not part of the check. Both lists point into
        // the same grid, so sorting by address lines them up.
        std::sort(tiles.begin(), tiles.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tiles, expected);
        // The icons are put back so that the next case does not start on tiles still showing this
        // one.
        set.restoreIcons();
    }
}
