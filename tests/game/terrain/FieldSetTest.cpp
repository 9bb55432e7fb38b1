/*
 * Checks the geometry of tiles, the roads and walkable nodes between them, the terrain's lookups
 * and the plan icons, on small scenes built by hand. The fixture's helpers make nodes with an
 * object whose visibility can be read, closed roads with a navigation node, and tiles with an
 * icon. A field set's look and its tiles' plans decide which roads open, and roads in turn decide
 * which navigation nodes are enabled. Those states are not recomputed on their own: a test changes
 * a plan, road or link and then calls the matching refresh or update.
 */
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "qor/QorException.h"
#include "tests/game/terrain/PlanIconDouble.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreManualObject.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <memory>

using Game::FieldRoad;
using Game::FieldSet;
using Game::NavNode;
using Game::Tile;
using Game::TileContentPlan;
using Ogre::Vector3;
using TerrainTest::ContentServicesDouble;

namespace
{

class FieldSetScene : public ::testing::Test
{
protected:
    FieldSetScene()
    {
        // Ogre must run before a scene can be made, and the services double builds its icons and
        // entities in that scene.
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        services = std::make_unique<ContentServicesDouble>(scene);
    }
    ~FieldSetScene() override
    {
        // The services still refer to the scene, so they go before it is cleared. Field sets and
        // tiles local to a test body are already gone by then.
        services.reset();
        OrvalenTest::clearScenes();
    }

    // Without a parent the node hangs below the root. The attached object has no geometry; it is
    // there so that hiding the node leaves a flag to read.
    Ogre::SceneNode* node(const std::string& name, const Vector3& position,
                          const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY,
                          Ogre::SceneNode* parent = nullptr)
    {
        Ogre::SceneNode* n =
            (parent ? parent : scene->getRootSceneNode())->createChildSceneNode(name, position, orientation);
        n->attachObject(scene->createManualObject(name + "_look"));
        return n;
    }

    // Reads the first attached object, so it works for nodes made by the helper above, not for
    // empty ones.
    static bool visible(Ogre::SceneNode* n) { return n->getAttachedObject(0)->getVisible(); }

    /// A road with its node between two tiles (either may be null).
    FieldRoad* road(FieldSet& set, const std::string& name, Tile* behind, Tile* front)
    {
        auto* r = new FieldRoad(node(name, Vector3::ZERO));
        r->setTileBehind(behind);
        r->setTileInFront(front);
        auto* n = new NavNode(Ogre::Vector2(0, 0), Game::NNK_ROAD);
        graph.addNode(n);
        r->setNavNode(n);
        // Closing comes after the navigation node is set, because a road passes its open state on
        // to that node and a new road should start with it disabled.
        r->setOpen(false);
        set.addRoad(r);
        return r;
    }

    /// A tile with its plan icon, as the farm makes every tile.
    Tile* plannableTile(const std::string& name, const Vector3& position, int x, int y)
    {
        auto* t = new Tile(node(name, position), x, y);
        // A tile without an icon refuses a plan with an assertion, so tests that plan tiles need
        // this step.
        t->createPlanIcon();
        return t;
    }

    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<ContentServicesDouble> services;
    // The graph is a member and so outlives the field sets that tests create locally and whose
    // roads point to its nodes.
    Game::NavGraph graph;
};

} // namespace

TEST_F(FieldSetScene, TileCornersFollowTheNodesTransform)
{
    Tile tile(node("fs1_field00", Vector3(10, 2, 20), Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_Y)), 0, 0);
    // Corners lie 3 from the centre on both axes and start at local (3, 3). The quarter turn maps
    // local (x, z) to (z, -x), so corner 0 lands at offset (3, -3), which is (13, 2, 17), and
    // corner 1, local (-3, 3), at (13, 2, 23).
    const Vector3 expected[4] = {Vector3(13, 2, 17), Vector3(13, 2, 23), Vector3(7, 2, 23), Vector3(7, 2, 17)};
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(tile.getCorner(i).distance(expected[i]), 1e-4f) << i << ": " << tile.getCorner(i);
    EXPECT_QOR_EXCEPTION(tile.getCorner(4), "Invalid corner index");
    EXPECT_QOR_EXCEPTION(tile.getCorner(-1), "Invalid corner index");
}

TEST_F(FieldSetScene, RaysHitTheTileSquareStrictlyInside)
{
    Tile straight(node("fs1_field11", Vector3(10, 2, 20)), 1, 1);
    const Ogre::Quaternion turn(Ogre::Degree(30), Vector3::UNIT_Y);
    Tile turned(node("fs1_field12", Vector3(10, 2, 40), turn), 1, 2);
    struct Case
    {
        Vector3 offset;
        bool hit;
    };
    // The edge itself does not count: 2.99 hits and 3 misses. A ray exactly on the line between
    // two tiles, whose centres are 6 apart, therefore hits neither.
    const Case cases[] = {
        {Vector3(2.99f, 0, 0), true}, {Vector3(0, 0, -2.99f), true}, {Vector3(2.99f, 0, 2.99f), true},
        {Vector3(3, 0, 0), false},    {Vector3(0, 0, 3), false},     {Vector3(-3.5f, 0, 1), false},
    };
    for (const Case& c : cases)
    {
        const Vector3 target = Vector3(10, 2, 20) + c.offset;
        EXPECT_EQ(straight.intersects(Ogre::Ray(target + Vector3(0, 10, 0), Vector3::NEGATIVE_UNIT_Y)), c.hit)
            << c.offset;
    }
    // The square turns with its node: a point inside the turned square but outside the straight one hits.
    const Vector3 corner = Vector3(10, 2, 40) + turn * Vector3(2.9f, 0, 2.9f);
    EXPECT_TRUE(turned.intersects(Ogre::Ray(corner + Vector3(0, 10, 0), Vector3::NEGATIVE_UNIT_Y)));
    // The opposite case: 3.1 along the turned x axis is an offset of about (2.68, -1.55), inside
    // an unturned square but outside this one.
    const Vector3 outside = Vector3(10, 2, 40) + turn * Vector3(3.1f, 0, 0);
    EXPECT_FALSE(turned.intersects(Ogre::Ray(outside + Vector3(0, 10, 0), Vector3::NEGATIVE_UNIT_Y)));
    EXPECT_FALSE(straight.intersects(Ogre::Ray(Vector3(10, 5, 20), Vector3::UNIT_X))); // parallel to the square
}

TEST_F(FieldSetScene, NeighboursCountAlongADirection)
{
    FieldSet set(node("fieldset1", Vector3::ZERO), 1);
    Tile* row[3];
    for (int x = 0; x < 3; ++x)
    {
        row[x] = new Tile(node("fs1_field" + std::to_string(x) + "0", Vector3(6.0f * x, 0, 0)), x, 0);
        set.addTile(row[x]);
    }
    // Links go one way, so both directions are set by hand. Direction 0 leads to the higher x here
    // and 2 leads back.
    row[0]->setNeighbour(row[1], 0);
    row[1]->setNeighbour(row[2], 0);
    row[2]->setNeighbour(row[1], 2);
    row[1]->setNeighbour(row[0], 2);
    // The count covers the tiles beyond the starting one and leaves that one out: from the first
    // of three there are two, from the last none.
    EXPECT_EQ(row[0]->countInDirection(0), 2);
    EXPECT_EQ(row[2]->countInDirection(0), 0);
    EXPECT_EQ(row[2]->countInDirection(2), 2);
    EXPECT_EQ(row[1]->countInDirection(1), 0);
    EXPECT_ASSERTION(row[0]->setNeighbour(nullptr, 0), "t");
    EXPECT_ASSERTION(row[0]->setNeighbour(row[1], 4), "(idx >= 0) && (idx < 4)");

    EXPECT_EQ(set.getTile(2, 0), row[2]);
    // Adding a tile tells it its field set, from which its key takes the id.
    EXPECT_EQ(row[2]->getFieldSet(), &set);
    EXPECT_EQ(row[2]->getKey().fieldSetId, 1);
    // The field set throws for a tile it does not have, whereas the terrain's lookup by set id and
    // position returns null.
    EXPECT_QOR_EXCEPTION(set.getTile(0, 1), "Tile not found!");
}

TEST_F(FieldSetScene, CleanFieldSetOpensRoadsBetweenDifferentPlansOnly)
{
    FieldSet set(node("fieldset2", Vector3::ZERO), 2);
    Tile* a = plannableTile("fs2_field00", Vector3(0, 0, 0), 0, 0);
    Tile* b = plannableTile("fs2_field10", Vector3(6, 0, 0), 1, 0);
    Tile* c = plannableTile("fs2_field01", Vector3(0, 0, 6), 0, 1);
    Tile* d = plannableTile("fs2_field11", Vector3(6, 0, 6), 1, 1);
    for (Tile* t : {a, b, c, d})
        set.addTile(t);
    Game::TileContentPlan field;
    // Both tiles get the very same plan object, which makes the road between them lie inside one
    // field.
    a->setPlan(&field);
    b->setPlan(&field);

    struct Case
    {
        Tile* behind;
        Tile* front;
        bool open;
    };
    // A road opens where its two sides differ in their plan. Two free tiles both have no plan and
    // so count as equal; a road with a tile on one side only is open even though that tile is
    // free.
    const Case cases[] = {
        {a, b, false},      // one field on both sides
        {a, c, true},       // field and free tile
        {c, d, false},      // two free tiles
        {d, nullptr, true}, // a tile on one side only
    };
    std::vector<FieldRoad*> roads;
    for (const Case& k : cases)
        roads.push_back(road(set, "fs2_road" + std::to_string(roads.size()), k.behind, k.front));

    // Switching to clean closes all four roads, including those that belong open; the refresh then
    // opens the ones between different plans.
    set.setClean(true);
    for (FieldRoad* r : roads)
        EXPECT_FALSE(r->getNavNode()->isEnabled()); // clean: closed until refreshed
    set.refreshRoads();
    for (size_t i = 0; i < roads.size(); ++i)
    {
        EXPECT_EQ(roads[i]->isOpen(), cases[i].open) << i;
        EXPECT_EQ(visible(roads[i]->getNode()), cases[i].open) << i;
        EXPECT_EQ(roads[i]->getNavNode()->isEnabled(), cases[i].open) << i;
    }
    set.showRoadMarkers(false);
    EXPECT_FALSE(visible(roads[1]->getNode()));
    set.showRoadMarkers(true);
    EXPECT_TRUE(visible(roads[1]->getNode()));
    // Showing the markers again brings back those of open roads only, so the closed road inside
    // the field stays hidden.
    EXPECT_FALSE(visible(roads[0]->getNode()));

    // Every switch of the look closes the roads through their flags, whatever the set showed before, so the
    // refresh after it opens the right ones: clean again, wild (markers hidden, road nodes walkable), wild
    // again, clean.
    for (const bool clean : {true, false, false, true})
    {
        SCOPED_TRACE(clean ? "clean" : "wild");
        set.setClean(clean);
        for (FieldRoad* r : roads)
        {
            EXPECT_FALSE(r->isOpen());
            EXPECT_FALSE(visible(r->getNode()));
            // On wild land a closed road does not block the way: its marker is hidden, but its
            // navigation node is enabled.
            EXPECT_EQ(r->getNavNode()->isEnabled(), !clean);
        }
        set.refreshRoads();
        for (size_t i = 0; i < roads.size(); ++i)
        {
            // For the road between field and free tile this gives open, visible and walkable when
            // clean, but closed, hidden and still walkable when wild.
            const bool open = clean && cases[i].open;
            EXPECT_EQ(roads[i]->isOpen(), open) << i;
            EXPECT_EQ(visible(roads[i]->getNode()), open) << i;
            EXPECT_EQ(roads[i]->getNavNode()->isEnabled(), open || !clean) << i;
        }
    }
}

TEST_F(FieldSetScene, TileBlockNodesFollowTheirLinks)
{
    FieldSet set(node("fieldset3", Vector3::ZERO), 3);
    Tile* t = new Tile(node("fs3_field00", Vector3::ZERO), 0, 0);
    set.addTile(t);
    FieldRoad* r = road(set, "fs3_road0", t, nullptr);
    auto* block = new NavNode(Ogre::Vector2(3, 3), Game::NNK_TILE);
    graph.addNode(block);
    set.addNavNode(block);
    // This node is local to the test and not in the graph, while the block it gets linked to lives
    // on in the graph.
    NavNode entrance(Ogre::Vector2(4, 4), Game::NNK_ENTRANCE);

    set.updateNavNodes();
    EXPECT_FALSE(block->isEnabled()); // no links at all
    // The block now has a link, but to the node of a closed road. A link counts only if the node
    // at its other end is enabled.
    block->addLink(r->getNavNode());
    set.updateNavNodes();
    EXPECT_FALSE(block->isEnabled()); // the road is closed
    r->setOpen(true);
    // Opening the road enables its own node at once; the block follows when the field set updates
    // its nodes.
    set.updateNavNodes();
    EXPECT_TRUE(block->isEnabled());
    r->setOpen(false);
    block->addLink(&entrance);
    set.updateNavNodes();
    EXPECT_TRUE(block->isEnabled()); // an enabled entrance link
    // The block outlives the entrance, so the link is taken away before the entrance is destroyed
    // and the block is left pointing at it.
    block->removeLink(&entrance);
}

TEST_F(FieldSetScene, CleanAndWildSwitchTheSceneParts)
{
    Ogre::SceneNode* setNode = node("fieldset4", Vector3::ZERO);
    // The two parts are children of the field set's node and carry its name with a suffix. They
    // are made before the field set, which starts out wild.
    Ogre::SceneNode* clean = node("fieldset4_sceneclean", Vector3::ZERO, Ogre::Quaternion::IDENTITY, setNode);
    Ogre::SceneNode* wild = node("fieldset4_scenewild", Vector3::ZERO, Ogre::Quaternion::IDENTITY, setNode);
    FieldSet set(setNode, 4);
    EXPECT_FALSE(set.isClean());
    set.setClean(true);
    EXPECT_TRUE(visible(clean));
    EXPECT_FALSE(visible(wild));
    set.setClean(false);
    EXPECT_FALSE(visible(clean));
    EXPECT_TRUE(visible(wild));
}

TEST_F(FieldSetScene, CameraSpotsKeepTheFirstNodeOfAKeyAndTurnDown)
{
    FieldSet set(node("fieldset5", Vector3::ZERO), 5);
    Ogre::SceneNode* first = node("fs5_flowercamera1", Vector3::ZERO);
    set.addCameraSpot(first, 1);
    // The key is already taken, so this node is ignored and the first one stays.
    set.addCameraSpot(node("fs5_flowercamera1b", Vector3::ZERO), 1);
    EXPECT_EQ(set.getCameraSpot(1), first);
    EXPECT_EQ(set.getCameraSpot(2), nullptr);
    Ogre::SceneNode* plan = node("fs5_plancamera", Vector3::ZERO);
    set.setPlanCamera(plan);
    set.turnCameraSpots();
    // Pitched by -90 degrees: the local -z view axis now points down.
    EXPECT_LT((first->getOrientation() * Vector3::NEGATIVE_UNIT_Z).distance(Vector3::NEGATIVE_UNIT_Y), 1e-5f);
    EXPECT_LT((plan->getOrientation() * Vector3::NEGATIVE_UNIT_Z).distance(Vector3::NEGATIVE_UNIT_Y), 1e-5f);
}

TEST_F(FieldSetScene, TerrainFindsFieldSetsAndTilesAndPicksTiles)
{
    Game::Terrain terrain;
    auto* one = new FieldSet(node("fieldset1", Vector3(0, 0, 0)), 1);
    auto* two = new FieldSet(node("fieldset2", Vector3(50, 0, 0)), 2);
    one->addTile(new Tile(node("fs1_field00", Vector3(0, 0, 0)), 0, 0));
    two->addTile(new Tile(node("fs2_field00", Vector3(50, 0, 0)), 0, 0));
    two->addTile(new Tile(node("fs2_field10", Vector3(56, 0, 0)), 1, 0));
    terrain.addFieldSet(one);
    terrain.addFieldSet(two);

    EXPECT_EQ(terrain.getFieldSet(2), two);
    EXPECT_EQ(terrain.getFieldSet(7), nullptr);
    // x = 30 is 30 away from the first set and 20 from the second. At 25 both are equally far, and
    // the set added earlier wins.
    EXPECT_EQ(terrain.getNearestFieldSet(Vector3(30, 0, 0)), two);
    EXPECT_EQ(terrain.getNearestFieldSet(Vector3(25, 0, 0)), one); // equally near: the first
    EXPECT_EQ(terrain.getTile(2, 1, 0), two->getTiles()[1]);
    // An unknown field set and an unknown tile in a known set both give null instead of an
    // exception.
    EXPECT_EQ(terrain.getTile(7, 0, 0), nullptr);
    EXPECT_EQ(terrain.getTile(1, 5, 5), nullptr);
    std::vector<Tile*> tiles;
    terrain.collectTiles(tiles);
    EXPECT_EQ(tiles.size(), 3u);
    // The tile centred at x = 56 reaches from 53 to 59 and its neighbour from 47 to 53, so 55
    // picks the second tile of the set. At x = 30 there is ground without a tile.
    EXPECT_EQ(terrain.pickTile(Ogre::Ray(Vector3(55, 10, 1), Vector3::NEGATIVE_UNIT_Y)), two->getTiles()[1]);
    EXPECT_EQ(terrain.pickTile(Ogre::Ray(Vector3(30, 10, 1), Vector3::NEGATIVE_UNIT_Y)), nullptr);
}

TEST_F(FieldSetScene, PlanIconIsMadeHiddenWithTheEmptyIcon)
{
    Tile tile(node("fs6_field00", Vector3::ZERO), 0, 0);
    EXPECT_ASSERTION(tile.getPlanIcon(), "mpTilePlanIcon");
    tile.createPlanIcon();
    const TerrainTest::RecordingPlanIcon& icon = ContentServicesDouble::iconOf(tile);
    // Exactly one icon and one entity are asked for, both of the empty kind; a second request
    // would make these lists longer.
    EXPECT_EQ(services->iconKinds, std::vector<Game::TileContentType>{Game::TC_CLEAR});
    EXPECT_EQ(services->entityKinds, std::vector<Game::TileContentType>{Game::TC_CLEAR});
    EXPECT_EQ(icon.getKind(), Game::TC_CLEAR);
    ASSERT_TRUE(icon.getEntity());
    EXPECT_FALSE(icon.getEntity()->getVisible()); // the icon showed it; the tile hides it
    EXPECT_EQ(icon.getPlan(), nullptr);
}

TEST_F(FieldSetScene, TilesHandTheirPlanToTheIconAndTakeItBack)
{
    TileContentPlan patch(Game::TC_PATCH);
    Tile bare(node("fs6_field10", Vector3::ZERO), 1, 0);
    // Giving a plan needs an icon to pass it on to, while clearing works without one, so a tile
    // can be cleared whether or not its icon was made.
    EXPECT_ASSERTION(bare.setPlan(&patch), "mpTilePlanIcon");
    bare.clearPlan(); // no icon to tell

    std::unique_ptr<Tile> tile(plannableTile("fs6_field20", Vector3::ZERO, 2, 0));
    const Game::TilePlanIcon* icon = tile->getPlanIcon();
    EXPECT_EQ(tile->getContentType(), Game::TC_CLEAR);
    tile->setPlan(&patch);
    EXPECT_EQ(tile->getPlan(), &patch);
    EXPECT_EQ(icon->getPlan(), &patch);
    EXPECT_EQ(tile->getContentType(), Game::TC_PATCH);

    // A plan that leaves the tile and is deleted is not left behind on the icon.
    {
        TileContentPlan coop(Game::TC_COOP);
        // Replaces the patch directly, without clearing first. The tile must drop this plan before
        // the block ends, because the plan is destroyed there.
        tile->setPlan(&coop);
        EXPECT_EQ(tile->getContentType(), Game::TC_COOP);
        tile->clearPlan();
    }
    EXPECT_EQ(tile->getPlan(), nullptr);
    EXPECT_EQ(icon->getPlan(), nullptr);
    EXPECT_EQ(tile->getContentType(), Game::TC_CLEAR);

    tile->setPlan(&patch);
    // Null is a valid argument and does the same as clearing: the icon loses the plan along with
    // the tile.
    tile->setPlan(nullptr); // a plan giving the tile up
    EXPECT_EQ(icon->getPlan(), nullptr);
}

TEST_F(FieldSetScene, UpdatingAnIconShowsThePlansTypeExceptOnWildLand)
{
    using namespace Game;
    struct Case
    {
        const char* what;
        TileContentType shown; ///< the icon's kind before
        bool planned;
        TileContentType plan;  ///< the plan's type, when planned
        TileContentType after; ///< the icon's kind after
        bool fresh;            ///< a new entity replaced the old one
    };
    // A new entity is made only when the kind changes: a field on a field icon keeps the one it
    // has. A tile without a plan goes back to the empty kind. Wild land is left out of this and
    // keeps whatever was shown, even a park.
    const Case cases[] = {
        {"free tile, empty icon", TC_CLEAR, false, TC_CLEAR, TC_CLEAR, false},
        {"field on an empty icon", TC_CLEAR, true, TC_FIELD, TC_FIELD, true},
        {"field on a field icon", TC_FIELD, true, TC_FIELD, TC_FIELD, false},
        {"corral on a field icon", TC_FIELD, true, TC_CORRAL, TC_CORRAL, true},
        {"free tile, field icon", TC_FIELD, false, TC_CLEAR, TC_CLEAR, true},
        {"wild land on an empty icon", TC_CLEAR, true, TC_WILD, TC_CLEAR, false},
        {"wild land on a park icon", TC_PARK, true, TC_WILD, TC_PARK, false},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TileContentPlan plan(c.plan);
        // Node names must be unique in a scene, so the running number goes into them: fs7_field00,
        // fs7_field10 and so on.
        std::unique_ptr<Tile> tile(plannableTile("fs7_field" + std::to_string(number++) + "0", Vector3::ZERO, 0, 0));
        TerrainTest::RecordingPlanIcon& icon = ContentServicesDouble::iconOf(*tile);
        // A new icon already shows the empty kind, so the starting state needs setting up for
        // other kinds only.
        if (c.shown != TC_CLEAR)
            icon.setIcon(services->createConstructionEntity(c.shown), c.shown);
        // Starts from a mode other than 0, so the check for 0 further down proves that the update
        // resets it, also when the entity stays.
        icon.setMode(4);
        if (c.planned)
            tile->setPlan(&plan);
        // The name is copied because the old entity may be gone after the update, when a pointer
        // to it could no longer be used.
        const std::string before = icon.getEntity()->getName();
        // Counted after the setup, so that entities made for the starting state are not taken for
        // ones made by the update.
        const size_t made = services->entityKinds.size();

        Tile::updatePlanIcon(tile.get());
        EXPECT_EQ(icon.getKind(), c.after);
        EXPECT_EQ(icon.getEntity()->getName() != before, c.fresh);
        ASSERT_EQ(services->entityKinds.size(), made + (c.fresh ? 1 : 0));
        if (c.fresh)
        {
            EXPECT_EQ(services->entityKinds.back(), c.after);
        }
        EXPECT_EQ(icon.mode, 0);
        tile->clearPlan();
    }
    // Updating needs a tile that has an icon; a null tile and a tile without an icon are both
    // refused.
    EXPECT_ASSERTION(Tile::updatePlanIcon(nullptr), "pTile");
    Tile bare(node("fs7_field99", Vector3::ZERO), 9, 9);
    EXPECT_ASSERTION(Tile::updatePlanIcon(&bare), "mpTilePlanIcon");
}
