#include "game/core/TerrainFace.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"
#include "qor/QorLog.h"
#include "tests/game/terrain/TerrainMesh.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

using Game::FieldSet;
using Game::NavNode;
using Game::Terrain;
using Game::TerrainBuilder;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

const int kGrid = 7;         ///< vertices per side of the test terrain
const float kSpacing = 4.0f; ///< 0 .. 24 on both axes

/** Fills the terrain as a start of the farm does: the builder is given the
    scene's nodes and finished on the terrain entity. Returns the log lines. */
std::vector<std::string> startFarm(Terrain& terrain, Ogre::SceneManager* scene, const std::string& dataPath,
                                   const std::string& userPath, const std::vector<Ogre::SceneNode*>& nodes,
                                   Ogre::Entity* entity, const std::string& farmName)
{
    const std::string logPath = OrvalenTest::makeTempDir("terrain_builder_log") + "/Run.log";
    {
        // The log lives in this inner block so that it is destroyed, and its file closed, before
        // the lines are read back. The builder is declared after it and so goes first, while the
        // log still exists.
        QOR::Log log(logPath.c_str());
        TerrainBuilder builder(&terrain, scene, dataPath, userPath);
        // The order of the nodes matters: a field set's node has to come before the nodes of its
        // fields, or the builder asserts.
        for (Ogre::SceneNode* n : nodes)
            builder.onNodeCreated(n);
        builder.finish(entity, farmName);
    }
    return OrvalenTest::readLines(logPath);
}

/** Sets a file's modification time. */
void setFileTime(const std::string& path, long seconds)
{
    // The two values are access time and modification time; both get the same number.
    utimbuf times{seconds, seconds};
    // A failed ASSERT leaves just this function, so the caller carries on with the failure
    // recorded. The function returns void because ASSERT macros need that, which also lets the
    // fixture constructors use it.
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

/** A small farm: a 7 x 7 vertex terrain rising along x, a path along z = 0
    and a road along x = 0; a 3 x 3 field set with two roads and a flower
    camera, and a field set of one tile. */
class SmallFarm : public ::testing::Test
{
protected:
    SmallFarm()
    {
        OrvalenTest::headlessOgre();
        mLimits = std::make_unique<OrvalenTest::ResourceFolder>("terrain_builder_limits");
        scene = OrvalenTest::createTestScene();
        std::vector<OrvalenTest::MeshVertex> vertices;
        for (int z = 0; z < kGrid; ++z)
        {
            for (int x = 0; x < kGrid; ++x)
            {
                // The corner (0, 0) lies on both lines and takes the path value, because z is
                // tested first. That leaves 7 path vertices and 6 road vertices.
                const float path = z == 0 ? 1.0f : (x == 0 ? 0.8f : 0.0f);
                vertices.push_back({Vector3(x * kSpacing, 0.1f * x * kSpacing, z * kSpacing), path});
            }
        }
        std::vector<uint32_t> indices;
        for (int z = 0; z + 1 < kGrid; ++z)
        {
            for (int x = 0; x + 1 < kGrid; ++x)
            {
                const uint32_t i = static_cast<uint32_t>(z * kGrid + x);
                // Two triangles for each cell, wound so that their normals point up (+y). With i =
                // 0 they are 0, 7, 1 and 1, 7, 8.
                indices.insert(indices.end(), {i, i + kGrid, i + 1, i + 1, i + kGrid, i + kGrid + 1});
            }
        }
        mesh = OrvalenTest::makeMesh("testfarm_terrain.mesh", vertices, indices);
        entity = scene->createEntity("terrain", mesh);

        dataPath = OrvalenTest::makeTempDir("terrain_builder_data") + "/";
        userPath = OrvalenTest::makeTempDir("terrain_builder_user") + "/";
        std::filesystem::create_directories(dataPath + "models/farms/testfarm");
        meshFile = dataPath + "models/farms/testfarm/testfarm_terrain.mesh";
        // The content is a dummy, since the geometry comes from the mesh made in memory above. The
        // file is there for its modification time, which the builder's stamp is compared with.
        std::ofstream(meshFile) << "mesh";
        setMeshTime(1700000000);
        // The two corner points come back as the terrain's boundary polygon, whose size the first
        // test checks.
        mLimits->write("testfarm.cameralimits", "<l><p><a x=\"0\" y=\"0\"/><a x=\"24\" y=\"24\"/></p></l>");

        Ogre::SceneNode* root = scene->getRootSceneNode();
        auto add = [&](const std::string& name, const Vector3& position,
                       const Ogre::Quaternion& orientation = Ogre::Quaternion::IDENTITY) {
            nodes.push_back(root->createChildSceneNode(name, position, orientation));
            nodes.back()->attachObject(scene->createManualObject(name + "_look"));
        };
        // Added ahead of its fs1_ nodes, as the builder needs a current field set when a field
        // arrives. BuilderChecksItsSceneAndItsUse also relies on positions in this list: nodes[1]
        // is fs1_field00 and the last one is "unrelated".
        add("fieldset1", Vector3(9, 0, 9));
        // The second digit of the name runs along z. Tile centres lie at 3, 9 and 15, so
        // fs1_field21 stands at (15, 0, 9).
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                add("fs1_field" + std::to_string(x) + std::to_string(y), Vector3(3.0f + 6 * x, 0, 3.0f + 6 * y));
        add("fs1_road0", Vector3(6, 0, 3), Ogre::Quaternion(Ogre::Degree(90), Vector3::UNIT_Y)); // faces +x
        add("fs1_road1", Vector3(3, 0, 6));                                                      // faces +z
        add("fs1_flowercamera2", Vector3(9, 5, 9));
        add("fs1_plancamera", Vector3(9, 20, 9));
        add("fieldset2", Vector3(21, 0, 21));
        add("fs2_field00", Vector3(21, 0, 21));
        add("unrelated", Vector3(0, 0, 0));
    }

    ~SmallFarm() override
    {
        // The terrain goes before the scene it was filled from, and the mesh after the entity that
        // uses it. Removing the mesh frees its name, which the fixture of the next test in this
        // process uses again.
        terrain.reset();
        OrvalenTest::clearScenes();
        Ogre::MeshManager::getSingleton().remove(mesh);
    }

    void setMeshTime(long seconds) { setFileTime(meshFile, seconds); }

    /// One start of the farm: a fresh terrain filled by a builder; returns the log lines.
    std::vector<std::string> start()
    {
        // Without this reset the new Terrain would be constructed while the old one still exists,
        // because the assignment below destroys the old one last.
        terrain.reset();
        terrain = std::make_unique<Terrain>();
        return startFarm(*terrain, scene, dataPath, userPath, nodes, entity, "testfarm");
    }

    std::string cachePath() const { return userPath + "testfarm_terrain.mesh.cache"; }
    std::string stampPath() const { return userPath + "testfarm_terrain.mesh.lastCache"; }
    // The text of the stamp file, unchanged. A file that cannot be opened gives an empty string,
    // just as an empty file does.
    std::string stamp() const
    {
        std::ifstream file(stampPath());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    /// What a start leaves to compare: heights, the graph and a route.
    std::vector<float> fingerprint()
    {
        // Callers compare these floats with ==, without a tolerance. A loaded cache must therefore
        // give back the same values and also the same order of nodes.
        std::vector<float> out;
        // 7 values of x (0.5 to 22.7) and 9 of z (0.5 to 23.7) give 63 heights, most of them
        // between vertices, so interpolation is compared as well.
        for (float x = 0.5f; x < 24; x += 3.7f)
            for (float z = 0.5f; z < 24; z += 2.9f)
                out.push_back(terrain->getHeight(Vector2(x, z)));
        for (const NavNode* n : terrain->getNavGraph().getNodes())
        {
            out.insert(out.end(), {n->getPosition().x, n->getPosition().y, float(n->getKind()), float(n->numLinks()),
                                   float(n->isEnabled())});
        }
        Game::RouteManager routes;
        routes.setNavGraph(&terrain->getNavGraph());
        // Leads from the far end of the path to the far end of the road. The caller owns the
        // returned route. When none is found nothing is appended, so a route with points found in
        // just one of two starts makes the vectors differ in length.
        std::unique_ptr<Game::Route> route(routes.findRoute(Vector2(24, 0), Vector2(0, 24), true));
        if (route)
            for (const Game::RoutePoint& p : route->getPoints())
                out.insert(out.end(), {p.position.x, p.position.y});
        return out;
    }

    std::unique_ptr<OrvalenTest::ResourceFolder> mLimits;
    Ogre::SceneManager* scene = nullptr;
    Ogre::MeshPtr mesh;
    Ogre::Entity* entity = nullptr;
    std::string dataPath;
    std::string userPath;
    std::string meshFile;
    // Plain pointers to nodes that belong to the scene; they dangle once the scenes are cleared in
    // the destructor.
    std::vector<Ogre::SceneNode*> nodes;
    std::unique_ptr<Terrain> terrain;
};

/** A farm on a large hilly terrain (tens of thousands of faces, thousands of
    path nodes in long chains) with a field set of one tile, started as the
    game starts a farm. */
class LargeFarm : public ::testing::Test
{
protected:
    static constexpr int kSide = 150; ///< vertices per side: 0 .. 149 on both axes

    LargeFarm()
    {
        OrvalenTest::headlessOgre();
        mLimits = std::make_unique<OrvalenTest::ResourceFolder>("large_farm_limits");
        mLimits->write("largefarm.cameralimits", "<l><p><a x=\"0\" y=\"0\"/><a x=\"149\" y=\"149\"/></p></l>");
        scene = OrvalenTest::createTestScene();
        mesh = OrvalenTest::makeHillyTerrain("largefarm_terrain.mesh", kSide);
        entity = scene->createEntity("terrain", mesh);
        dataPath = OrvalenTest::makeTempDir("large_farm_data") + "/";
        userPath = OrvalenTest::makeTempDir("large_farm_user") + "/";
        std::filesystem::create_directories(dataPath + "models/farms/largefarm");
        const std::string meshFile = dataPath + "models/farms/largefarm/largefarm_terrain.mesh";
        std::ofstream(meshFile) << "mesh";
        setFileTime(meshFile, 1700000000);
        // The field set's node comes first here too. Set and tile share one position, as the set
        // has a single tile.
        for (const char* name : {"fieldset1", "fs1_field00"})
            nodes.push_back(scene->getRootSceneNode()->createChildSceneNode(name, Vector3(15, 0, 15)));
    }

    ~LargeFarm() override
    {
        terrain.reset();
        OrvalenTest::clearScenes();
        Ogre::MeshManager::getSingleton().remove(mesh);
    }

    std::vector<std::string> start()
    {
        terrain.reset();
        terrain = std::make_unique<Terrain>();
        return startFarm(*terrain, scene, dataPath, userPath, nodes, entity, "largefarm");
    }

    /// Heights over the whole terrain, every node of the graph and routes across it.
    std::vector<float> fingerprint()
    {
        std::vector<float> out;
        // 32 values of x and 49 of z give 1568 heights. The last z is about 149.4, past the
        // terrain's edge at 149, so the answer for a point off the terrain is compared too.
        for (float x = 0.3f; x < kSide; x += 4.7f)
            for (float z = 0.6f; z < kSide; z += 3.1f)
                out.push_back(terrain->getHeight(Vector2(x, z)));
        for (const NavNode* n : terrain->getNavGraph().getNodes())
            out.insert(out.end(), {n->getPosition().x, n->getPosition().y, float(n->getKind()), float(n->numLinks()),
                                   float(n->isEnabled())});
        Game::RouteManager routes;
        routes.setNavGraph(&terrain->getNavGraph());
        const Vector2 pairs[][2] = {
            {Vector2(0, 0), Vector2(140, 140)},
            {Vector2(140, 0), Vector2(0, 140)},
            {Vector2(3, 70), Vector2(146, 75)},
            {Vector2(72, 2), Vector2(68, 147)},
        };
        for (const auto& pair : pairs)
        {
            std::unique_ptr<Game::Route> route(routes.findRoute(pair[0], pair[1], true));
            // EXPECT is used with a continue because this function returns a value, where an
            // ASSERT would not compile.
            EXPECT_TRUE(route) << pair[0] << " to " << pair[1];
            if (!route)
                continue;
            // More than ten points shows that the route really runs through the graph; a bare
            // start and end would compare equal without proving much.
            EXPECT_GT(route->getPoints().size(), 10u);
            for (const Game::RoutePoint& p : route->getPoints())
                out.insert(out.end(), {p.position.x, p.position.y});
        }
        return out;
    }

    std::unique_ptr<OrvalenTest::ResourceFolder> mLimits;
    Ogre::SceneManager* scene = nullptr;
    Ogre::MeshPtr mesh;
    Ogre::Entity* entity = nullptr;
    std::string dataPath;
    std::string userPath;
    std::vector<Ogre::SceneNode*> nodes;
    std::unique_ptr<Terrain> terrain;
};

} // namespace

TEST_F(SmallFarm, FirstStartBuildsFromTheMeshAndLinksTheFieldSets)
{
    const std::vector<std::string> lines = start();
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "Creating nav graph"));
    // The stamp holds the mesh file's modification time as decimal text, here the time set by the
    // fixture.
    EXPECT_EQ(stamp(), "1700000000");
    EXPECT_TRUE(std::filesystem::exists(cachePath()));
    EXPECT_FALSE(mesh->isEdgeListBuilt()) << "the mesh's edges are read and let go";

    // Heights from the mesh: y = 0.1 x.
    EXPECT_NEAR(terrain->getHeight(Vector2(10, 7)), 1.0f, 1e-4f);
    // 6 x 6 cells with two triangles each.
    EXPECT_EQ(terrain->getFaces().size(), 72u);
    // Mesh nodes: 7 path vertices along z = 0 and 6 road vertices along x = 0.
    int paths = 0, roads = 0, tiles = 0;
    for (const NavNode* n : terrain->getNavGraph().getNodes())
    {
        // Each comparison adds 0 or 1 to its counter.
        paths += n->getKind() == Game::NNK_PATH;
        roads += n->getKind() == Game::NNK_ROAD;
        tiles += n->getKind() == Game::NNK_TILE;
    }
    EXPECT_EQ(paths, 7);
    // The 2 are the field roads fs1_road0 and fs1_road1, which get nodes in the same graph as the
    // mesh's road vertices.
    EXPECT_EQ(roads, 6 + 2);
    EXPECT_EQ(tiles, 4); // a 3 x 3 field set has four 2 x 2 blocks

    ASSERT_EQ(terrain->getFieldSets().size(), 2u);
    FieldSet* set = terrain->getFieldSet(1);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getTiles().size(), 9u);
    EXPECT_EQ(set->getNavNodes().size(), 4u);
    // Direction 0 leads to x + 1 and direction 3 to y - 1. From tile (0, 0) direction 2 leads out
    // of the set, which gives null.
    EXPECT_EQ(set->getTile(1, 1)->getNeighbour(0), set->getTile(2, 1));
    EXPECT_EQ(set->getTile(1, 1)->getNeighbour(3), set->getTile(1, 0));
    EXPECT_EQ(set->getTile(0, 0)->getNeighbour(2), nullptr);

    // The road stands at (6, 3) and faces +x, so the tile centred on (9, 3) is in front and the
    // one on (3, 3) behind.
    const Game::FieldRoad* road0 = set->getRoads()[0];
    EXPECT_EQ(road0->getTileInFront(), set->getTile(1, 0));
    EXPECT_EQ(road0->getTileBehind(), set->getTile(0, 0));
    // This one stands at (3, 6) and faces +z, so in front is the tile centred on (3, 9).
    const Game::FieldRoad* road1 = set->getRoads()[1];
    EXPECT_EQ(road1->getTileInFront(), set->getTile(0, 1));
    EXPECT_EQ(road1->getTileBehind(), set->getTile(0, 0));
    // Field roads start closed: their nodes are in the graph and already linked, but disabled.
    for (const Game::FieldRoad* r : set->getRoads())
    {
        EXPECT_FALSE(r->isOpen());
        EXPECT_FALSE(r->getNavNode()->isEnabled());
    }
    // Road node (6, 3): the mesh road vertex (0, 4) lies farther than 3.6; the block node (6, 6) within 4.8.
    const std::vector<NavNode*> links = road0->getNavNode()->getLinks();
    ASSERT_FALSE(links.empty());
    for (const NavNode* n : links)
        EXPECT_TRUE(n->getKind() == Game::NNK_TILE || n->getKind() == Game::NNK_ROAD);
    // (6, 6) is the middle of the 2 x 2 block whose tile centres lie at 3 and 9 on both axes.
    EXPECT_EQ(terrain->getNavGraph().findNodeAt(Vector2(6, 6))->getKind(), Game::NNK_TILE);

    // Flower cameras are turned twice, the plan camera once.
    ASSERT_TRUE(set->getCameraSpot(2));
    // The camera's node has no rotation of its own, so the turns alone take the view direction
    // from -z to +z.
    EXPECT_LT((set->getCameraSpot(2)->getOrientation() * Vector3::NEGATIVE_UNIT_Z).distance(Vector3::UNIT_Z), 1e-4f);
    EXPECT_EQ(terrain->getBoundaryPolygon().size(), 2u);
    EXPECT_EQ(terrain->getName(), "testfarm");
    // The ray falls straight down on (15, 15), the centre of tile (2, 2), since 3 + 6 * 2 = 15.
    EXPECT_EQ(terrain->pickTile(Ogre::Ray(Vector3(15, 10, 15), Vector3::NEGATIVE_UNIT_Y)), set->getTile(2, 2));
}

TEST_F(SmallFarm, SecondStartLoadsTheCacheWithTheSameHeightsAndRoutes)
{
    start();
    const std::vector<float> built = fingerprint();
    const std::vector<std::string> lines = start();
    EXPECT_FALSE(OrvalenTest::anyLineContains(lines, "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);
    // Guards against comparing two nearly empty vectors: 63 heights and 5 floats for each of at
    // least 19 nodes already make 158.
    EXPECT_GT(built.size(), 100u);
}

TEST_F(SmallFarm, ANewMeshTimeOrABrokenCacheRebuilds)
{
    start();
    setMeshTime(1700000100);
    // The mesh in memory is unchanged; the different file time alone makes the cache out of date.
    EXPECT_TRUE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    EXPECT_EQ(stamp(), "1700000100");
    const std::vector<float> built = fingerprint();

    // A cache cut short is logged and rebuilt, and the next start loads the new one.
    std::filesystem::resize_file(cachePath(), std::filesystem::file_size(cachePath()) / 2);
    // The stamp still matches the mesh time here, so the builder does try the shortened cache and
    // finds the damage while loading.
    std::vector<std::string> lines = start();
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "[warning] class Game::TerrainBuilder: The terrain cache "));
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);
    EXPECT_FALSE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);

    // A missing cache with a matching stamp as well.
    std::filesystem::remove(cachePath());
    EXPECT_TRUE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    EXPECT_EQ(fingerprint(), built);
}

namespace
{
const char kChildDataPath[] = "ORVALEN_TERRAIN_CHILD_DATA";
const char kChildUserPath[] = "ORVALEN_TERRAIN_CHILD_USER";
const rlim_t kChildFileLimit = 1024; ///< room for a stamp, not for the cache
} // namespace

// Started by the test below in a process of its own: one start of the farm
// whose files may be at most kChildFileLimit bytes long.
TEST_F(SmallFarm, ChildStartsUnderAFileSizeLimit)
{
    // In a normal run of the whole suite the settings are absent and the test skips; it does its
    // work when the parent test passes both.
    if (!OrvalenTest::childSetting(kChildDataPath) || !OrvalenTest::childSetting(kChildUserPath))
        GTEST_SKIP() << "runs as a child of CacheThatCannotBeWrittenIsBuiltAgainNextStart";
    // The fixture of this process has made folders of its own. These two lines switch to the
    // parent's, and cachePath(), stampPath() and start() follow because they work from these
    // members.
    dataPath = OrvalenTest::childSetting(kChildDataPath);
    userPath = OrvalenTest::childSetting(kChildUserPath);
    // The parent's cache of the same farm shows that a new one would not fit either; otherwise the
    // write below could succeed and the test would prove nothing.
    ASSERT_GT(std::filesystem::file_size(cachePath()), kChildFileLimit);
    // Writing past the limit then fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Sets both the soft and the hard limit. It applies to every file this process writes from
    // here on, and an ordinary process cannot raise a hard limit again, which is why the test
    // needs a process of its own.
    const rlimit limit{kChildFileLimit, kChildFileLimit};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::vector<std::string> lines = start();
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "Creating nav graph"));
    EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "Failed to write the terrain cache " + cachePath()));
}

TEST_F(SmallFarm, CacheThatCannotBeWrittenIsBuiltAgainNextStart)
{
    start();
    const std::vector<float> built = fingerprint();
    // Makes the existing cache out of date, so that the child has to build and then tries to write
    // a new one.
    setMeshTime(1700000100);
    const OrvalenTest::ChildOutcome child = OrvalenTest::runChildTest(
        "SmallFarm.ChildStartsUnderAFileSizeLimit",
        {std::string(kChildDataPath) + "=" + dataPath, std::string(kChildUserPath) + "=" + userPath});
    ASSERT_FALSE(child.timedOut);
    // An exit code of 0 means that no check in the child failed. Both settings have to be passed
    // above, as the child test skips without either of them.
    ASSERT_TRUE(child.exited && child.exitCode == 0) << child.errorText;

    // The old cache is still there, but no stamp vouches for it with the new mesh time.
    EXPECT_TRUE(std::filesystem::exists(cachePath()));
    EXPECT_NE(stamp(), "1700000100");
    // This process has no file size limit, so the rebuild can write cache and stamp, and the last
    // start below loads them.
    EXPECT_TRUE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    EXPECT_EQ(stamp(), "1700000100");
    EXPECT_EQ(fingerprint(), built);
    EXPECT_FALSE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
}

TEST_F(SmallFarm, AStampThatIsNotATimeIsLoggedAndBuiltAgain)
{
    start();
    const std::vector<float> built = fingerprint();
    // The first text begins with the right time and is still refused: a stamp has to be a number
    // to its last character. Each round ends with a good stamp written again, which the next round
    // overwrites.
    for (const char* text : {"1700000000x", "", "one"})
    {
        std::ofstream(stampPath(), std::ios::trunc) << text;
        const std::vector<std::string> lines = start();
        EXPECT_TRUE(OrvalenTest::anyLineContains(
            lines, "[warning] class Game::TerrainBuilder: The terrain cache stamp " + stampPath() + " is not a time"))
            << text;
        EXPECT_TRUE(OrvalenTest::anyLineContains(lines, "Creating nav graph")) << text;
        EXPECT_EQ(stamp(), "1700000000");
        EXPECT_EQ(fingerprint(), built);
    }
}

TEST_F(SmallFarm, BuilderChecksItsSceneAndItsUse)
{
    terrain = std::make_unique<Terrain>();
    {
        TerrainBuilder builder(terrain.get(), scene, dataPath, userPath);
        builder.onNodeCreated(nodes.back()); // "unrelated": ignored
        // A field arrives although no field set has been announced, because "unrelated" did not
        // start one.
        EXPECT_ASSERTION(builder.onNodeCreated(nodes[1]), "mpCurrentFieldSet");
        EXPECT_ASSERTION(builder.finish(entity, "testfarm"), "!mFieldSets.empty()");
        // The overlay needs the terrain mesh, and no finish() has succeeded on this builder.
        EXPECT_ASSERTION(builder.createTerrainOverlay("x"), "mpTerrainMesh != NULL");
    }
    terrain.reset();
    terrain = std::make_unique<Terrain>();
    TerrainBuilder builder(terrain.get(), scene, dataPath, userPath);
    // Numbers are read as far as they go: "-7x" gives -7, and in "3x" the x position is 3 while
    // the letter counts as y = 0. The field joins the set announced last, so it lands in set -7
    // although its own name says fs7.
    Ogre::SceneNode* setNode = scene->getRootSceneNode()->createChildSceneNode("fieldset-7x");
    Ogre::SceneNode* odd = scene->getRootSceneNode()->createChildSceneNode("fs7_field3x");
    builder.onNodeCreated(setNode);
    builder.onNodeCreated(odd);
    // The list starts with "fieldset1", which opens another set, so these fields do not end up in
    // set -7.
    for (Ogre::SceneNode* n : nodes)
        builder.onNodeCreated(n);
    builder.finish(entity, "testfarm");
    ASSERT_TRUE(terrain->getFieldSet(-7));
    EXPECT_EQ(terrain->getFieldSet(-7)->getTiles()[0]->getX(), 3);
    EXPECT_EQ(terrain->getFieldSet(-7)->getTiles()[0]->getY(), 0);
    // A builder is good for one finish(); a second call asserts, even with the same arguments.
    EXPECT_ASSERTION(builder.finish(entity, "testfarm"), "!mUsed && \"Used again!\"");
    EXPECT_ASSERTION(TerrainBuilder(nullptr, scene, dataPath, userPath), "t");
}

TEST(TerrainCache, LongGraphsAndManyFacesRoundTrip)
{
    const std::string path = OrvalenTest::makeTempDir("terrain_cache_long") + "/long.cache";
    // Long enough that saving or loading by recursion from link to link would go 200000 calls
    // deep.
    const int kNodes = 200000;
    {
        Terrain terrain;
        NavNode* previous = nullptr;
        for (int i = 0; i < kNodes; ++i)
        {
            auto* n = new NavNode(Vector2(float(i), float(i % 7)), i % 3 == 0 ? Game::NNK_ROAD : Game::NNK_PATH);
            terrain.addNavNode(n);
            if (previous)
            {
                // Links are added in both directions. Node 5 first gets its link to 4 and, one
                // round later, the one to 6; the check on nodes[5] below expects that order after
                // loading.
                previous->addLink(n);
                n->addLink(previous);
            }
            previous = n;
        }
        for (int i = 0; i < 20000; ++i)
        {
            auto* f = new Game::TerrainFace;
            const float x = float(i % 200), z = float(i / 200);
            // One triangle for each cell of a 200 x 100 grid, covering the half next to (x, z).
            // Its height rises from 0 to 1 along x, so it equals the fraction of x.
            f->set(Vector3(x, 0, z), Vector3(x + 1, 1, z), Vector3(x, 0, z + 1));
            terrain.addFace(f);
        }
        // Called once all faces are in. The box leaves a margin of 1 around them on the far sides
        // and in height: the faces reach x = 200, z = 100 and y = 1.
        terrain.buildQuadTree(Ogre::AxisAlignedBox(0, -1, 0, 201, 2, 101));
        ASSERT_TRUE(terrain.saveCache(path));
    }
    // The saved terrain is already destroyed, so everything checked from here on comes from the
    // file.
    Terrain loaded;
    loaded.loadCache(path);
    const auto& nodes = loaded.getNavGraph().getNodes();
    ASSERT_EQ(nodes.size(), size_t(kNodes));
    EXPECT_EQ(nodes[5]->getLinks(), (std::vector<NavNode*>{nodes[4], nodes[6]}));
    EXPECT_EQ(nodes[3]->getKind(), Game::NNK_ROAD);
    EXPECT_EQ(nodes.back()->numLinks(), 1u);
    EXPECT_EQ(loaded.getFaces().size(), 20000u);
    // The point lies in cell (10, 5), inside the triangle because 0.25 + 0.25 is less than 1, and
    // the fraction of x gives 0.25.
    EXPECT_NEAR(loaded.getHeight(Vector2(10.25f, 5.25f)), 0.25f, 1e-4f);
}

TEST_F(LargeFarm, CacheOfALargeTerrainGivesTheSameHeightsAndRoutes)
{
    EXPECT_TRUE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    // 2 * 149 * 149 = 44402 faces; the count has to be the same after the load from the cache
    // below.
    EXPECT_EQ(terrain->getFaces().size(), size_t(2 * (kSide - 1) * (kSide - 1)));
    EXPECT_GT(terrain->getNavGraph().getNodes().size(), 4000u);
    const std::vector<float> built = fingerprint();

    EXPECT_FALSE(OrvalenTest::anyLineContains(start(), "Creating nav graph"));
    EXPECT_EQ(terrain->getFaces().size(), size_t(2 * (kSide - 1) * (kSide - 1)));
    EXPECT_EQ(fingerprint(), built);
}
