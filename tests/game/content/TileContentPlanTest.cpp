// The shape rules of plans over tables of tile layouts, the tile-list
// functions the plan tool uses, and a plan taking and freeing its tiles.

#include "game/content/TileContentPlan.h"
#include "qor/QorException.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreRay.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using ContentTest::TileGrid;
using Game::Tile;
using Game::TileContentPlan;
using Coords = std::vector<std::pair<int, int>>;

namespace
{

/// A 7 x 7 grid of tiles in a fresh headless scene; no plans.
class TileLists : public ::testing::Test
{
protected:
    // Tests get a new grid and scene each time, so nothing planned in one can reach another.
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        grid.reset(new TileGrid(scene, 7, 7));
    }
    void TearDown() override
    {
        // The grid was built on the scene, so it is released before the scenes are cleared. Left
        // to the member's destructor, it would go only after this method had finished.
        grid.reset();
        OrvalenTest::clearScenes();
    }

    // Not owned here: clearScenes() disposes of it in TearDown().
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<TileGrid> grid;
};

// One row of the shape table; `what` is printed on a mismatch, since the coordinates alone say
// little.
struct ShapeCase
{
    const char* what;
    int type;
    Coords tiles;
    bool valid;
};

// Checks isValidShape() on bare tile lists, without a plan. A field is two tiles sharing an edge,
// a corral fills a rectangle of 2 x 1, 1 x 2, 2 x 2, 3 x 2 or 2 x 3, and the other plannable types
// take a single tile.
TEST_F(TileLists, ShapesOfEachTypeAreAcceptedOnlyInTheirTemplates)
{
    // The corrals of three in an L and of five matter most: their bounding boxes, 2 x 2 and 2 x 3,
    // are allowed sizes, so only the missing tile makes them invalid. A check of the box alone
    // would accept both. The field listed backwards shows that the order of the tiles doesn't
    // count.
    const ShapeCase cases[] = {
        {"field along x", Game::TC_FIELD, {{2, 2}, {3, 2}}, true},
        {"field along y", Game::TC_FIELD, {{2, 2}, {2, 3}}, true},
        {"field along y, listed backwards", Game::TC_FIELD, {{2, 3}, {2, 2}}, true},
        {"field of one tile", Game::TC_FIELD, {{2, 2}}, false},
        {"field of three in a row", Game::TC_FIELD, {{1, 1}, {2, 1}, {3, 1}}, false},
        {"field of two diagonal tiles", Game::TC_FIELD, {{1, 1}, {2, 2}}, false},
        {"field of two tiles apart", Game::TC_FIELD, {{1, 1}, {3, 1}}, false},
        {"field of two tiles six rows apart", Game::TC_FIELD, {{0, 0}, {0, 6}}, false},
        {"field of no tiles", Game::TC_FIELD, {}, false},
        {"corral of two along x", Game::TC_CORRAL, {{0, 0}, {1, 0}}, true},
        {"corral of two along y", Game::TC_CORRAL, {{0, 0}, {0, 1}}, true},
        {"corral square", Game::TC_CORRAL, {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, true},
        {"corral 3 x 2", Game::TC_CORRAL, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}, true},
        {"corral 2 x 3", Game::TC_CORRAL, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}, true},
        {"corral L of three", Game::TC_CORRAL, {{0, 0}, {1, 0}, {0, 1}}, false},
        {"corral row of three", Game::TC_CORRAL, {{0, 0}, {1, 0}, {2, 0}}, false},
        {"corral of five", Game::TC_CORRAL, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}, false},
        {"corral 3 x 3",
         Game::TC_CORRAL,
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         false},
        {"corral of one", Game::TC_CORRAL, {{0, 0}}, false},
        {"patch of one", Game::TC_PATCH, {{5, 5}}, true},
        {"patch of two", Game::TC_PATCH, {{5, 5}, {5, 6}}, false},
        {"orchard of one", Game::TC_ORCHARD, {{0, 6}}, true},
        {"orchard of two", Game::TC_ORCHARD, {{0, 6}, {1, 6}}, false},
        {"coop of one", Game::TC_COOP, {{1, 1}}, true},
        {"coop of two", Game::TC_COOP, {{1, 1}, {2, 1}}, false},
        {"wild of one", Game::TC_WILD, {{1, 1}}, true},
        {"wild of two", Game::TC_WILD, {{1, 1}, {2, 1}}, false},
        {"park of one", Game::TC_PARK, {{1, 1}}, true},
        {"park of none", Game::TC_PARK, {}, false},
        {"empty plan", Game::TC_CLEAR, {{1, 1}}, false},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(TileContentPlan::isValidShape(grid->tiles(c.tiles), c.type), c.valid) << c.what;
}

// Both static functions throw on a type they don't know instead of returning false, so a wrong
// type can't pass for a mere bad shape. Each has its own message, which the test looks up as a
// part of the text.
TEST_F(TileLists, TypesOutsideThePlannableOnesAreRefusedByName)
{
    struct Case
    {
        int type;
        bool perTile;
    };
    // Per-tile types are those whose plan covers one tile; field and corral span several and
    // answer false.
    const Case plannable[] = {{Game::TC_FIELD, false},  {Game::TC_CORRAL, false}, {Game::TC_PATCH, true},
                              {Game::TC_ORCHARD, true}, {Game::TC_COOP, true},    {Game::TC_WILD, true},
                              {Game::TC_PARK, true}};
    for (const Case& c : plannable)
        EXPECT_EQ(TileContentPlan::isPerTileType(c.type), c.perTile) << c.type;

    // A single tile would be a valid shape for the per-tile types, so the refusal below can come
    // only from the type.
    const std::vector<Tile*> one = grid->tiles({{0, 0}});
    // The casts give the list one element type; enumerators mixed with plain ints would not
    // deduce.
    for (int type : {static_cast<int>(Game::TC_FLOWERBED), static_cast<int>(Game::TC_RECIPE), 42, -1})
    {
        try
        {
            TileContentPlan::isValidShape(one, type);
            // Reached only when nothing was thrown. ADD_FAILURE() doesn't leave the test, so the
            // remaining types are still tried.
            ADD_FAILURE() << "shape of type " << type << " evaluated";
        }
        catch (const QOR::Exception& e)
        {
            EXPECT_NE(std::string(e.what()).find("Can't evaluate"), std::string::npos) << e.what();
        }
        try
        {
            TileContentPlan::isPerTileType(type);
            ADD_FAILURE() << "per-tile rule of type " << type << " answered";
        }
        catch (const QOR::Exception& e)
        {
            EXPECT_NE(std::string(e.what()).find("Undefined property for given content type"), std::string::npos)
                << e.what();
        }
    }
    // The clear type is treated differently by the two functions: isValidShape() answers false for
    // it, as the table above shows, while isPerTileType() throws.
    EXPECT_THROW(TileContentPlan::isPerTileType(Game::TC_CLEAR), QOR::Exception);
}

// Fixes the meaning of the direction numbers: 0 is towards larger x, 1 larger y, 2 smaller x and 3
// smaller y. Adjacent tiles lie just outside the list on that side, border tiles are the list's
// own outermost ones.
TEST_F(TileLists, AdjacentAndBorderTilesOfADrawnList)
{
    // A 2 x 2 block at (1, 1) in a 7 x 7 grid, and a block at the grid's edge.
    struct Case
    {
        Coords tiles;
        int direction;
        Coords adjacent;
        Coords border;
    };
    // For the block at (1, 1), direction 0 gives column x = 3 as adjacent and x = 2 as border. In
    // the last two rows the neighbours would lie at y = -1 or x = 7, outside the grid, so the
    // adjacent list is empty while the border is still found.
    const Case cases[] = {
        {{{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 0, {{3, 1}, {3, 2}}, {{2, 1}, {2, 2}}},
        {{{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 1, {{1, 3}, {2, 3}}, {{1, 2}, {2, 2}}},
        {{{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 2, {{0, 1}, {0, 2}}, {{1, 1}, {1, 2}}},
        {{{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 3, {{1, 0}, {2, 0}}, {{1, 1}, {2, 1}}},
        {{{0, 0}, {1, 0}}, 3, {}, {{0, 0}, {1, 0}}},
        {{{6, 6}}, 0, {}, {{6, 6}}},
    };
    for (const Case& c : cases)
    {
        std::vector<Tile*> adjacent, border;
        TileContentPlan::getAdjacentTiles(grid->tiles(c.tiles), c.direction, &adjacent);
        TileContentPlan::getBorderTiles(grid->tiles(c.tiles), c.direction, &border);
        // Vectors of pointers are compared, so the order of the results is checked as well as
        // their content.
        EXPECT_EQ(adjacent, grid->tiles(c.adjacent)) << "direction " << c.direction;
        EXPECT_EQ(border, grid->tiles(c.border)) << "direction " << c.direction;
    }
}

// canResize() is asked about lists alone. No plan occupies a tile here, so another plan can't be
// the cause of a refusal.
TEST_F(TileLists, ResizingADrawnListKeepsItsShapeValid)
{
    struct Case
    {
        const char* what;
        Coords tiles;
        int type;
        int direction;
        bool grow;
        bool possible;
    };
    // Growing adds the adjacent line and shrinking removes the border line on the given side; the
    // result must then be a valid shape. The 2 x 3 corral grown towards x would have nine tiles,
    // which no template allows, and the single patch tile would leave an empty list.
    const Case cases[] = {
        {"corral 2 x 1 grows to a square", {{1, 1}, {2, 1}}, Game::TC_CORRAL, 1, true, true},
        {"corral square grows to 2 x 3", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, Game::TC_CORRAL, 1, true, true},
        {"corral 2 x 3 cannot grow to 3 x 3",
         {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}},
         Game::TC_CORRAL,
         0,
         true,
         false},
        {"corral at the grid's edge cannot grow over it", {{0, 0}, {1, 0}}, Game::TC_CORRAL, 3, false, false},
        {"corral square shrinks to 2 x 1", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, Game::TC_CORRAL, 1, false, true},
        {"field cannot grow to three", {{1, 1}, {2, 1}}, Game::TC_FIELD, 0, true, false},
        {"patch cannot shrink to nothing", {{3, 3}}, Game::TC_PATCH, 0, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileContentPlan::canResize(c.direction, c.grow, grid->tiles(c.tiles), c.type), c.possible) << c.what;
}

TEST_F(TileLists, CentreAndGroundPositionsOfTiles)
{
    // Tiles are 7.5 units apart, so these stand at (0, 0), (15, 0) and (7.5, 15) on the ground.
    // The centre is their mean: x = 22.5 / 3 = 7.5 and z = 15 / 3 = 5.
    const std::vector<Tile*> tiles = grid->tiles({{0, 0}, {2, 0}, {1, 2}});
    EXPECT_TRUE(TileContentPlan::getTilesCenter(tiles).positionEquals(Ogre::Vector3(7.5f, 0, 5.0f), 1e-4f));
    std::vector<Ogre::Vector2> ground;
    TileContentPlan::getTilePositions2D(tiles, &ground);
    EXPECT_EQ(ground, (std::vector<Ogre::Vector2>{{0, 0}, {15, 0}, {7.5f, 15}}));
    // Values no tile has, to show that an empty list leaves the outputs untouched and a filled one
    // overwrites them.
    int x = -5, y = -5;
    TileContentPlan::getMinTileCoords({}, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-5, -5));
    TileContentPlan::getMinTileCoords(tiles, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
}

/// The grid with plan icons from a real factory (over hand-made meshes and materials).
class PlanTiles : public TileLists
{
protected:
    // The icons come last, once the assets, the host and the factory exist.
    void SetUp() override
    {
        TileLists::SetUp();
        ContentTest::makeContentAssets();
        host.reset(new OrvalenTest::PresentTestHost(scene));
        factory.reset(new Game::TileContentFactory(scene));
        grid->createPlanIcons();
    }
    void TearDown() override
    {
        // Plans go first because a plan frees its tiles as it is destroyed, so the tiles must
        // still be there. The base class resets the grid again, which does nothing on an empty
        // pointer.
        plans.clear();
        grid.reset();
        factory.reset();
        host.reset();
        TileLists::TearDown();
    }

    // Makes a plan on the given tiles and keeps it alive in `plans`. The returned reference
    // survives later calls, since the vector moves only the pointers, but ends when that entry is
    // erased.
    TileContentPlan& plan(Game::TileContentType type, const Coords& coords)
    {
        plans.emplace_back(new TileContentPlan);
        plans.back()->setType(type);
        plans.back()->setTiles(grid->tiles(coords), type);
        return *plans.back();
    }

    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    std::unique_ptr<Game::TileContentFactory> factory;
    std::vector<std::unique_ptr<TileContentPlan>> plans;
};

TEST_F(PlanTiles, APlanOccupiesItsTilesAndFreesThemWhenItGoes)
{
    TileContentPlan& corral = plan(Game::TC_CORRAL, {{1, 1}, {2, 1}, {1, 2}, {2, 2}});
    for (Tile* tile : grid->tiles({{1, 1}, {2, 1}, {1, 2}, {2, 2}}))
    {
        EXPECT_EQ(tile->getPlan(), &corral);
        EXPECT_EQ(tile->getContentType(), Game::TC_CORRAL);
        EXPECT_EQ(tile->getPlanIcon()->getKind(), Game::TC_CORRAL);
        EXPECT_EQ(tile->getPlanIcon()->getPlan(), &corral);
    }
    // One taken tile, (2, 2), is enough to make the whole list not free; an empty list counts as
    // free.
    EXPECT_FALSE(TileContentPlan::areTilesFree(grid->tiles({{0, 0}, {2, 2}})));
    EXPECT_TRUE(TileContentPlan::areTilesFree(grid->tiles({{0, 0}, {3, 3}})));
    EXPECT_TRUE(TileContentPlan::areTilesFree({}));
    EXPECT_EQ(corral.getCornerTile(), grid->at(1, 1));
    EXPECT_EQ(corral.getSizeInTiles(), Ogre::Vector2(2, 2));

    // Its outer neighbours may belong to another plan; its own border tiles face them.
    TileContentPlan& patch = plan(Game::TC_PATCH, {{3, 1}});
    std::vector<Tile*> outer, border;
    corral.getOuterNeighbours(outer, 0);
    corral.getOwnBorderTiles(border, 0);
    EXPECT_EQ(outer, grid->tiles({{3, 1}, {3, 2}}));
    EXPECT_EQ(border, grid->tiles({{2, 1}, {2, 2}}));
    EXPECT_EQ(grid->at(3, 1)->getPlan(), &patch);

    // Destroys the corral, the first plan made, so the reference `corral` must not be used below.
    // The patch only moves up in the vector.
    plans.erase(plans.begin());
    for (Tile* tile : grid->tiles({{1, 1}, {2, 1}, {1, 2}, {2, 2}}))
    {
        EXPECT_EQ(tile->getPlan(), nullptr);
        EXPECT_EQ(tile->getPlanIcon()->getPlan(), nullptr);
        // The icon keeps its last look until the tile is planned again.
        EXPECT_EQ(tile->getPlanIcon()->getKind(), Game::TC_CORRAL);
    }
    EXPECT_EQ(grid->at(3, 1)->getPlan(), &patch);
}

TEST_F(PlanTiles, PlacementAndPickRectangleFollowTheTiles)
{
    struct Case
    {
        Game::TileContentType type;
        Coords tiles;
        Ogre::Vector3 centre;
        float width;
        float depth;
    };
    // The rectangle is 1.5 units shorter than the tiles' pitch adds up to: one tile gives 7.5 -
    // 1.5 = 6, two give 13.5 and three give 21. The cases share no tile, because earlier plans
    // stay in place while later ones are made.
    const Case cases[] = {
        {Game::TC_PATCH, {{4, 4}}, Ogre::Vector3(30, 0, 30), 6.0f, 6.0f},
        {Game::TC_FIELD, {{0, 0}, {1, 0}}, Ogre::Vector3(3.75f, 0, 0), 13.5f, 6.0f},
        {Game::TC_CORRAL,
         {{0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 4}, {1, 4}},
         Ogre::Vector3(3.75f, 0, 22.5f),
         13.5f,
         21.0f},
    };
    for (const Case& c : cases)
    {
        const TileContentPlan& p = plan(c.type, c.tiles);
        EXPECT_TRUE(p.getContentPosition().positionEquals(c.centre, 1e-4f)) << p.getContentPosition();
        EXPECT_FLOAT_EQ(p.getPickRect().mWidth, c.width);
        EXPECT_FLOAT_EQ(p.getPickRect().mDepth, c.depth);
        // A ray straight down hits it just inside its edge and misses it just outside.
        const Ogre::Vector3 inside = c.centre + Ogre::Vector3(c.width / 2 - 0.01f, 0, 0);
        // The inside ray tests the x edge and this one the z edge. For the patch at (30, 30) they
        // fall at x = 32.99 and z = 33.01, either side of the half size of 3.
        const Ogre::Vector3 outside = c.centre + Ogre::Vector3(0, 0, c.depth / 2 + 0.01f);
        EXPECT_TRUE(p.intersects(Ogre::Ray(inside + Ogre::Vector3(0, 10, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)));
        EXPECT_FALSE(p.intersects(Ogre::Ray(outside + Ogre::Vector3(0, 10, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)));
    }
}

TEST_F(PlanTiles, ResizingAPlanTakesOrGivesBackTilesOnOneSide)
{
    TileContentPlan& corral = plan(Game::TC_CORRAL, {{1, 1}, {2, 1}});
    // Blocks the corral's side towards smaller y: growing there needs (1, 0) and (2, 0).
    plan(Game::TC_PATCH, {{1, 0}});

    corral.resize(1, true);
    EXPECT_EQ(corral.getTiles(), grid->tiles({{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    EXPECT_EQ(grid->at(1, 2)->getPlan(), &corral);
    EXPECT_FLOAT_EQ(corral.getPickRect().mDepth, 13.5f);

    // Into another plan's tile: nothing changes.
    corral.resize(3, true);
    EXPECT_EQ(corral.getTiles().size(), 4u);
    // A 2 x 3 corral would be a valid shape and both tiles exist, so the refusal comes from the
    // patch on (1, 0).
    EXPECT_FALSE(TileContentPlan::canResize(3, true, corral.getTiles(), Game::TC_CORRAL));

    // Shrinking on side 0 drops column x = 2, leaving a corral of two along y, and the dropped
    // tiles lose their plan.
    corral.resize(0, false);
    EXPECT_EQ(corral.getTiles(), grid->tiles({{1, 1}, {1, 2}}));
    EXPECT_EQ(grid->at(2, 1)->getPlan(), nullptr);
    EXPECT_EQ(grid->at(2, 2)->getPlan(), nullptr);
}

} // namespace
