#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"
#include "game/terrain/TerrainCache.h"
#include "platform/SceneFile.h"
#include "qor/QorLog.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/terrain/PlanIconDouble.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <gtest/gtest.h>

#include <utime.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

using Game::FieldRoad;
using Game::FieldSet;
using Game::NavNode;
using Game::Terrain;
using Game::Tile;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

using namespace BundledFarmScene;

/** The farm that comes with the game, loaded from its generated scene as the
    game loads it, with a data folder of its own (for the mesh file's time)
    and a user folder for the terrain cache. */
class BundledFarm : public ::testing::Test
{
protected:
    BundledFarm()
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        dataPath = OrvalenTest::makeTempDir("bundled_farm_data") + "/";
        userPath = OrvalenTest::makeTempDir("bundled_farm_user") + "/";
        std::filesystem::create_directories(dataPath + "models/farms/meadow");
        meshFile = dataPath + "models/farms/meadow/meadow_terrain.mesh";
        std::filesystem::copy_file(OrvalenTest::dataDir() + "/models/farms/meadow/meadow_terrain.mesh", meshFile);
        setMeshTime(1700000000);
        readFarmMaterials();
    }

    ~BundledFarm() override
    {
        terrain.reset();
        OrvalenTest::clearScenes();
    }

    /// Every tile gets its plan icon, which the roads' look and the plans need.
    void createPlanIcons()
    {
        std::vector<Tile*> tiles;
        terrain->collectTiles(tiles);
        for (Tile* t : tiles)
            t->createPlanIcon();
    }

    void setMeshTime(long seconds)
    {
        utimbuf times{seconds, seconds};
        ASSERT_EQ(utime(meshFile.c_str(), &times), 0);
    }

    /// One start of the farm: the scene loaded anew into a fresh terrain; returns the log lines.
    std::vector<std::string> start()
    {
        terrain.reset();
        OrvalenTest::clearScenes();
        scene = OrvalenTest::createTestScene();
        terrain = std::make_unique<Terrain>();
        const std::string logPath = OrvalenTest::makeTempDir("bundled_farm_log") + "/Run.log";
        {
            QOR::Log log(logPath.c_str());
            EXPECT_TRUE(loadFarm(terrain.get(), scene, dataPath, userPath));
        }
        return OrvalenTest::readLines(logPath);
    }

    std::unique_ptr<Game::Route> route(const Vector2& from, const Vector2& to)
    {
        return findRoute(terrain->getNavGraph(), from, to);
    }

    /// What a start leaves to compare: heights, the graph and routes.
    std::vector<float> fingerprint()
    {
        std::vector<float> out;
        for (float x = 0.5f; x < 96; x += 3.7f)
            for (float z = 0.5f; z < 96; z += 2.9f)
                out.push_back(terrain->getHeight(Vector2(x, z)));
        for (const NavNode* n : terrain->getNavGraph().getNodes())
            out.insert(out.end(), {n->getPosition().x, n->getPosition().y, float(n->getKind()), float(n->numLinks()),
                                   float(n->isEnabled())});
        for (const Vector2& goal : {kFarmhouse, kEastEntrance, kNorthEntrance})
        {
            std::unique_ptr<Game::Route> r = route(kWestEntrance, goal);
            out.push_back(r ? 1.0f : -1.0f);
            if (r)
                for (const Game::RoutePoint& p : r->getPoints())
                    out.insert(out.end(), {p.position.x, p.position.y});
        }
        return out;
    }

    std::string cachePath() const { return userPath + "meadow_terrain.mesh.cache"; }
    std::string stampPath() const { return userPath + "meadow_terrain.mesh.lastCache"; }

    static Vector3 centre(const Tile* t) { return t->getNode()->_getDerivedPosition(); }
    static Ogre::Ray downAt(const Vector3& point)
    {
        return Ogre::Ray(point + Vector3(0, 20, 0), Vector3::NEGATIVE_UNIT_Y);
    }

    Ogre::SceneManager* scene = nullptr;
    std::string dataPath;
    std::string userPath;
    std::string meshFile;
    std::unique_ptr<Terrain> terrain;
};

} // namespace

TEST_F(BundledFarm, HasFieldSetsRoadsCamerasAndLimits)
{
    start();
    ASSERT_EQ(terrain->getFieldSets().size(), 2u);
    const FieldSet* large = terrain->getFieldSet(1);
    const FieldSet* small = terrain->getFieldSet(2);
    ASSERT_TRUE(large && small);
    EXPECT_EQ(large->getTiles().size(), 9u);
    EXPECT_EQ(small->getTiles().size(), 4u);
    EXPECT_EQ(large->getRoads().size(), 15u); // 12 between tiles, 3 along the road
    EXPECT_EQ(small->getRoads().size(), 6u);
    EXPECT_NE(large->getPlanCamera(), nullptr);
    EXPECT_EQ(terrain->getName(), "meadow");
    EXPECT_EQ(terrain->getBoundaryPolygon().size(), 4u);

    // Each field set's ground is a sub-mesh of its own whose look follows the field set's.
    Ogre::Entity* ground = terrain->getTerrainEntity();
    ASSERT_NE(ground, nullptr);
    for (FieldSet* set : terrain->getFieldSets())
    {
        const std::string roads = "roads_" + set->getNode()->getName();
        terrain->setRoadsLook(set, true);
        EXPECT_EQ(ground->getSubEntity(roads)->getMaterialName(), "meadow_terrain_roads");
        terrain->setRoadsLook(set, false);
        EXPECT_EQ(ground->getSubEntity(roads)->getMaterialName(), "meadow_terrain_grass_wild");
    }

    int paths = 0, roads = 0;
    for (const NavNode* n : terrain->getNavGraph().getNodes())
    {
        paths += n->getKind() == Game::NNK_PATH;
        roads += n->getKind() == Game::NNK_ROAD;
    }
    EXPECT_GT(paths, 40);
    EXPECT_GT(roads, 49);
}

TEST_F(BundledFarm, PathsJoinTheEntrancesTheFarmhouseAndTheFieldSets)
{
    start();
    std::vector<Vector2> places = {kEastEntrance, kNorthEntrance, kFarmhouse};
    for (FieldSet* set : terrain->getFieldSets())
        terrain->setRoadsLook(set, false); // wild: every road between the tiles is walkable
    for (FieldSet* set : terrain->getFieldSets())
        for (const NavNode* block : set->getNavNodes())
            places.push_back(block->getPosition());
    for (const Vector2& place : places)
    {
        std::unique_ptr<Game::Route> r = route(kWestEntrance, place);
        ASSERT_TRUE(r) << place;
        EXPECT_LT(r->getPoints().back().position.distance(place), 0.01f) << place;
    }
}

TEST_F(BundledFarm, HeightsOnAndOffTheTerrain)
{
    start();
    // The field sets lie on the ground's plane slope, so each tile's centre is on the ground.
    std::vector<Tile*> tiles;
    terrain->collectTiles(tiles);
    ASSERT_EQ(tiles.size(), 13u);
    for (const Tile* t : tiles)
        EXPECT_NEAR(terrain->getHeight(Vector2(centre(t).x, centre(t).z)), centre(t).y, 1e-3f)
            << t->getNode()->getName();

    // Between field sets the ground has hills: not the plane slope.
    const float hill = terrain->getHeight(Vector2(13, 27));
    EXPECT_GT(std::fabs(hill - (0.03f * 13 + 0.015f * 27)), 0.3f);
    // Off the terrain the last height found stands.
    for (const Vector2& off : {Vector2(-5, 40), Vector2(40, 101), Vector2(200, -200)})
        EXPECT_FLOAT_EQ(terrain->getHeight(off), hill) << off;
    // A ray meets the ground where the height says.
    const Vector3 hit = terrain->rayToTerrain(Ogre::Ray(Vector3(30, 40, 80), Vector3(0.2f, -1, 0.1f).normalisedCopy()));
    EXPECT_NEAR(hit.y, terrain->getHeight(Vector2(hit.x, hit.z)), 0.05f);
}

TEST_F(BundledFarm, RaysPickTilesUpToTheirEdges)
{
    start();
    std::vector<Tile*> tiles;
    terrain->collectTiles(tiles);
    const Vector3 directions[] = {Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_X, Vector3::UNIT_Z, Vector3::NEGATIVE_UNIT_Z};
    for (Tile* t : tiles)
    {
        EXPECT_EQ(terrain->pickTile(downAt(centre(t))), t);
        EXPECT_EQ(terrain->pickTile(downAt(centre(t) + Vector3(2.99f, 0, -2.99f))), t);
        for (const Vector3& d : directions)
        {
            EXPECT_EQ(terrain->pickTile(downAt(centre(t) + d * 2.99f)), t) << t->getNode()->getName() << d;
            // On the edge: neither this tile nor its neighbour.
            EXPECT_EQ(terrain->pickTile(downAt(centre(t) + d * 3.0f)), nullptr) << t->getNode()->getName() << d;
        }
    }
    EXPECT_EQ(terrain->pickTile(downAt(Vector3(20, 0, 72))), nullptr); // the farmhouse yard
}

TEST_F(BundledFarm, CleanFieldSetOpensRoadsWherePlansDifferOrASideIsFree)
{
    start();
    TerrainTest::ContentServicesDouble services(scene);
    createPlanIcons();
    FieldSet* set = terrain->getFieldSet(1);
    Game::TileContentPlan field;
    terrain->getTile(1, 0, 0)->setPlan(&field);
    terrain->getTile(1, 1, 0)->setPlan(&field);
    terrain->setRoadsLook(set, true);
    terrain->refreshRoads();

    struct Case
    {
        const char* road;
        const char* behind; ///< tile names, "" for none
        const char* front;
        bool open;
    };
    const Case cases[] = {
        {"fs1_road0", "fs1_field00", "fs1_field10", false}, // the same field on both sides
        {"fs1_road1", "fs1_field10", "fs1_field20", true},  // field and free tile
        {"fs1_road2", "fs1_field01", "fs1_field11", false}, // two free tiles
        {"fs1_road6", "fs1_field00", "fs1_field01", true},
        {"fs1_road7", "fs1_field10", "fs1_field11", true},
        {"fs1_road8", "fs1_field20", "fs1_field21", false},
        {"fs1_road11", "fs1_field21", "fs1_field22", false},
        {"fs1_road12", "", "fs1_field00", true}, // the side along the road is free
        {"fs1_road14", "", "fs1_field20", true},
    };
    auto name = [](const Tile* t) { return t ? t->getNode()->getName() : std::string(); };
    for (const Case& k : cases)
    {
        const FieldRoad* found = nullptr;
        for (const FieldRoad* r : set->getRoads())
            if (r->getNode()->getName() == k.road)
                found = r;
        ASSERT_NE(found, nullptr) << k.road;
        EXPECT_EQ(name(found->getTileBehind()), k.behind) << k.road;
        EXPECT_EQ(name(found->getTileInFront()), k.front) << k.road;
        EXPECT_EQ(found->isOpen(), k.open) << k.road;
        EXPECT_EQ(found->getNavNode()->isEnabled(), k.open) << k.road;
    }
    // Through the open roads the planted field is reached from the entrance.
    EXPECT_TRUE(route(kWestEntrance, Vector2(49, 56)));
}

TEST_F(BundledFarm, APlanThatWouldShutAContentOffFromTheFarmhouseIsFound)
{
    // The large field set (3 x 3) is entered from the road at y = 0 between its first row's tiles,
    // the small one (2 x 2) only between its tiles of y = 1. Plans are named by a letter; a change
    // gives tiles a new plan (its number), an existing plan's letter (a corral grown) or "." (free).
    start();
    TerrainTest::ContentServicesDouble services(scene);
    createPlanIcons();
    for (FieldSet* set : terrain->getFieldSets())
        terrain->setRoadsLook(set, true);

    struct Placed
    {
        int x, y;
        char plan; ///< 'a' ... 'z' an existing plan; '1' ... '9' a new one; '.' free
    };
    struct Case
    {
        const char* what;
        int fieldSet;
        std::vector<Placed> standing; ///< the plans on the field set
        std::vector<Placed> change;   ///< what the tiles would carry
        std::vector<std::pair<int, int>> cutOff;
    };
    const Case cases[] = {
        {"a corral across the only way in shuts the patch behind it off",
         2,
         {{0, 0, 'p'}},
         {{0, 1, '1'}, {1, 1, '1'}},
         {{0, 0}}},
        {"...and the patches planned behind it one by one",
         2,
         {{0, 0, 'p'}, {1, 0, 'q'}},
         {{0, 1, '1'}, {1, 1, '1'}},
         {{0, 0}, {1, 0}}},
        {"a coop and a patch on the way in keep it open", 2, {{0, 0, 'p'}}, {{0, 1, '1'}, {1, 1, '2'}}, {}},
        {"the same corral with nothing behind it", 2, {}, {{0, 1, '1'}, {1, 1, '1'}}, {}},
        {"the same corral where another way stays open", 1, {{1, 1, 'p'}, {1, 2, 'q'}}, {{0, 0, '1'}, {1, 0, '1'}}, {}},
        {"a patch on land a corral already shut off", 2, {{0, 1, 'c'}, {1, 1, 'c'}, {0, 0, 'p'}}, {{1, 0, '1'}}, {}},
        {"a corral's row grown across the last way in",
         1,
         {{0, 0, 'c'}, {1, 0, 'c'}, {0, 1, 'c'}, {1, 1, 'c'}, {1, 2, 'p'}},
         {{2, 0, 'c'}, {2, 1, 'c'}},
         {{1, 2}}},
        {"a corral's row grown inwards", 1, {{0, 0, 'c'}, {1, 0, 'c'}, {1, 2, 'p'}}, {{0, 1, 'c'}, {1, 1, 'c'}}, {}},
        {"a corral's row taken away closes the road between two free tiles on the way",
         1,
         {{1, 0, 'c'}, {2, 0, 'c'}, {1, 1, 'c'}, {2, 1, 'c'}, {0, 2, 'p'}},
         {{1, 0, '.'}, {1, 1, '.'}},
         {{0, 2}}},
        {"a corral's row taken away where the way stays",
         1,
         {{1, 0, 'c'}, {2, 0, 'c'}, {1, 1, 'c'}, {2, 1, 'c'}, {0, 2, 'p'}},
         {{2, 0, '.'}, {2, 1, '.'}},
         {}},
    };
    std::map<char, std::unique_ptr<Game::TileContentPlan>> plans;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        FieldSet* set = terrain->getFieldSet(k.fieldSet);
        for (Tile* t : set->getTiles())
            t->clearPlan();
        for (const Placed& p : k.standing)
        {
            std::unique_ptr<Game::TileContentPlan>& plan = plans[p.plan];
            if (!plan)
                plan.reset(new Game::TileContentPlan);
            set->getTile(p.x, p.y)->setPlan(plan.get());
        }
        terrain->refreshRoads();
        std::vector<Game::TilePlanChange> changes;
        for (const Placed& p : k.change)
        {
            Game::RoadPlan plan;
            if (p.plan >= '1' && p.plan <= '9')
                plan.newPlan = p.plan - '0';
            else if (p.plan != '.')
                plan.plan = plans.at(p.plan).get();
            changes.push_back(Game::TilePlanChange{set->getTile(p.x, p.y), plan});
        }
        std::vector<bool> open;
        for (const FieldRoad* r : set->getRoads())
            open.push_back(r->getNavNode()->isEnabled());

        std::vector<std::pair<int, int>> found;
        for (const Tile* t : set->findCutOffTiles(changes, terrain->getNavGraph(), kFarmhouse))
            found.emplace_back(t->getX(), t->getY());
        EXPECT_EQ(found, k.cutOff);
        std::vector<bool> after;
        for (const FieldRoad* r : set->getRoads())
            after.push_back(r->getNavNode()->isEnabled());
        EXPECT_EQ(after, open) << "the check leaves the roads as they are";
    }

    // On wild land the roads do not follow the plans: nothing is shut off there.
    FieldSet* small = terrain->getFieldSet(2);
    terrain->setRoadsLook(small, false);
    const std::vector<Game::TilePlanChange> corral = {{small->getTile(0, 1), Game::RoadPlan{nullptr, 1}},
                                                      {small->getTile(1, 1), Game::RoadPlan{nullptr, 1}}};
    EXPECT_TRUE(small->findCutOffTiles(corral, terrain->getNavGraph(), kFarmhouse).empty());
    std::vector<Tile*> tiles;
    terrain->collectTiles(tiles);
    for (Tile* t : tiles)
        t->clearPlan();
}

TEST_F(BundledFarm, TileBlocksOfTheLargeFieldSetLinkToTheRoadsAroundThem)
{
    start();
    const FieldSet* set = terrain->getFieldSet(1);
    std::vector<Vector2> blocks;
    for (const NavNode* n : set->getNavNodes())
    {
        EXPECT_EQ(n->getKind(), Game::NNK_TILE);
        blocks.push_back(n->getPosition());
        // The four road markers half a tile away, one on each side.
        ASSERT_EQ(n->numLinks(), 4) << n->getPosition();
        for (const NavNode* linked : n->getLinks())
        {
            EXPECT_EQ(linked->getKind(), Game::NNK_ROAD);
            EXPECT_NEAR(linked->getPosition().distance(n->getPosition()), 3.0f, 1e-3f);
        }
    }
    const std::vector<Vector2> corners = {Vector2(46, 56), Vector2(52, 56), Vector2(46, 62), Vector2(52, 62)};
    EXPECT_EQ(blocks, corners);
    EXPECT_EQ(terrain->getFieldSet(2)->getNavNodes().size(), 1u);
}

TEST_F(BundledFarm, FirstStartWritesTheCacheAndTheNextLoadsIt)
{
    EXPECT_TRUE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    ASSERT_TRUE(std::filesystem::exists(cachePath()));
    std::ifstream stamp(stampPath());
    long stored = 0;
    stamp >> stored;
    EXPECT_EQ(stored, 1700000000);
    const std::vector<float> built = fingerprint();

    EXPECT_FALSE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);

    // A newer mesh is built again.
    setMeshTime(1700000100);
    EXPECT_TRUE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);
    EXPECT_FALSE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));

    // A cache cut short is logged and rebuilt, and the start after loads the new one.
    std::filesystem::resize_file(cachePath(), std::filesystem::file_size(cachePath()) / 2);
    const std::vector<std::string> lines = start();
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "could not be read, rebuilding it"));
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);
    EXPECT_FALSE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);
}

TEST_F(BundledFarm, ACacheWhoseTreeHoldsNoGroundIsRebuiltThoughItsChecksumMatches)
{
    start();
    const std::vector<float> built = fingerprint();
    std::string bytes;
    {
        std::ifstream in(cachePath(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The root's rectangle, after the faces and the tree's and the root's
    // flags, made empty: its maximum x at its minimum. Sealed again, the
    // cache passes its checksum.
    std::string payload = bytes.substr(Game::kTerrainCacheHeaderBytes);
    std::uint32_t faces = 0;
    std::memcpy(&faces, payload.data(), sizeof(faces));
    const std::size_t rect = sizeof(faces) + faces * 10 * sizeof(float) + 2;
    ASSERT_LT(rect + 4 * sizeof(float), payload.size());
    std::memcpy(&payload[rect + 2 * sizeof(float)], &payload[rect], sizeof(float));
    {
        std::ofstream out(cachePath(), std::ios::binary | std::ios::trunc);
        out << Game::sealTerrainCache(payload);
    }

    const std::vector<std::string> lines = start();
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "has a quad-tree root whose rectangle is empty"));
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);
    EXPECT_FALSE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
}
