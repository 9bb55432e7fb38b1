#include "game/content/AnimalHome.h"
#include "game/content/AnimalHomeYards.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

class Home : public Game::AnimalHome
{
public:
    bool hasAnimals() const override { return false; }
};

TEST(AnimalHomeTest, GuidsStayUniqueAcrossAFarmAndAboveEveryRestoredOne)
{
    Game::AnimalHome::resetGuids();
    std::vector<std::unique_ptr<Home>> homes;
    for (int i = 0; i < 5; ++i)
        homes.emplace_back(new Home);
    std::set<uint32_t> guids;
    for (const auto& home : homes)
    {
        EXPECT_NE(home->getGuid(), 0u) << "0 stands for no home in the traits";
        guids.insert(home->getGuid());
    }
    EXPECT_EQ(guids.size(), homes.size());

    // A loaded farm: homes get their saved guids back, in any order and far
    // above the counter; every later home lies above all of them.
    Game::AnimalHome::resetGuids();
    const uint32_t saved[] = {700, 3, 12000, 41};
    std::vector<std::unique_ptr<Home>> loaded;
    for (uint32_t guid : saved)
    {
        loaded.emplace_back(new Home);
        loaded.back()->restoreGuid(guid);
        EXPECT_EQ(loaded.back()->getGuid(), guid);
    }
    EXPECT_GT(Game::AnimalHome::peekNextGuid(), 12000u);
    guids.clear();
    for (const auto& home : loaded)
        guids.insert(home->getGuid());
    for (int i = 0; i < 3; ++i)
    {
        loaded.emplace_back(new Home);
        EXPECT_GT(loaded.back()->getGuid(), 12000u);
        EXPECT_TRUE(guids.insert(loaded.back()->getGuid()).second);
    }
    // A copied home is a new home with a guid of its own.
    const Home copy(*loaded.front());
    EXPECT_TRUE(guids.insert(copy.getGuid()).second);
}

TEST(AnimalHomeTest, TheHeightIsReadOnlyOnceSet)
{
    Home home;
    EXPECT_FALSE(home.isHeightSet());
    EXPECT_ASSERTION(home.getHeight(), "mIsHeightSet");
    home.setHeight(3.5f);
    EXPECT_FLOAT_EQ(home.getHeight(), 3.5f);
}

TEST(AnimalHomeTest, TheShapeIsReadOnlyOnceSetAndHandedOutAsCopies)
{
    Home home;
    EXPECT_ASSERTION(home.getTileCenters(), "mAreTileCentersSet");
    EXPECT_ASSERTION(home.getBorderPoints(), "mAreBorderPointsSet");
    EXPECT_FALSE(home.isOrientationSet());
    EXPECT_EQ(home.getOrientation(), Ogre::Quaternion::IDENTITY);

    const std::vector<Ogre::Vector2> centres = {Ogre::Vector2(3, 3), Ogre::Vector2(9, 3)};
    const std::vector<Ogre::Vector2> outline = {Ogre::Vector2(0, 0), Ogre::Vector2(0, 6), Ogre::Vector2(12, 6)};
    home.setTileCenters(centres);
    home.setBorderPoints(outline);
    std::vector<Ogre::Vector2> copy = home.getTileCenters();
    copy.clear();
    EXPECT_EQ(home.getTileCenters(), centres);
    EXPECT_EQ(home.getBorderPoints(), outline);
    // Set empty is still set: a water area without points has an empty outline.
    home.setBorderPoints({});
    EXPECT_TRUE(home.getBorderPoints().empty());
}

TEST(AnimalHomeTest, TheOperationsOfTheKindsOfHomeThrowTheirNamesInTheBase)
{
    Home home;
    const struct
    {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"onAskForCorralManger", [&] { home.onAskForCorralManger(Ogre::Vector2::ZERO); }},
        {"onLeaveCorralManger", [&] { home.onLeaveCorralManger(nullptr); }},
        {"getCoopLadderOrientation", [&] { home.getCoopLadderOrientation(); }},
        {"getCoopLadderPosition", [&] { home.getCoopLadderPosition(); }},
        {"getCoopFenceOrientation", [&] { home.getCoopFenceOrientation(); }},
        {"getCoopFencePosition", [&] { home.getCoopFencePosition(); }},
        {"startVisit", [&] { home.startVisit(nullptr); }},
        {"endVisit", [&] { home.endVisit(nullptr); }},
        {"getAnimalToMaintain", [&] { home.getAnimalToMaintain(); }},
    };
    for (const auto& c : cases)
        EXPECT_QOR_EXCEPTION(c.call(), c.name);
}

TEST(AnimalHomeTest, ACoopPlaceIsTakenOnlyWhileOneIsFreeAndComesBackWhenGivenBack)
{
    Home home;
    EXPECT_QOR_EXCEPTION(home.takeCoopPlace(), "takeCoopPlace");
    EXPECT_EQ(home.getFreeCoopPlaces(), 0) << "a refused place leaves none owed";

    home.setFreeCoopPlaces(2);
    home.takeCoopPlace();
    home.takeCoopPlace();
    EXPECT_EQ(home.getFreeCoopPlaces(), 0);
    EXPECT_QOR_EXCEPTION(home.takeCoopPlace(), "takeCoopPlace");
    EXPECT_EQ(home.getFreeCoopPlaces(), 0);
    home.giveBackCoopPlace();
    EXPECT_EQ(home.getFreeCoopPlaces(), 1);
    home.takeCoopPlace();
    EXPECT_EQ(home.getFreeCoopPlaces(), 0);
}

/// A home whose walking grid is laid out by hand.
class GriddedHome : public Home
{
public:
    using Game::AnimalHome::setNavGraph;
};

TEST(AnimalHomeTest, AWalkingGridComesWithItsOwnRouteManagerAndGoesWithIt)
{
    GriddedHome home;
    EXPECT_EQ(home.getNavGraph(), nullptr);
    EXPECT_EQ(home.getRouteManager(), nullptr) << "no grid, no routes";

    std::shared_ptr<Game::NavGraph> first = std::make_shared<Game::NavGraph>();
    home.setNavGraph(first);
    EXPECT_EQ(home.getNavGraph(), first.get());
    Game::RouteManager* routes = home.getRouteManager();
    ASSERT_NE(routes, nullptr);

    // A copy shares the grid; the original's new grid gets a new manager.
    GriddedHome copy(home);
    std::shared_ptr<Game::NavGraph> second = std::make_shared<Game::NavGraph>();
    home.setNavGraph(second);
    EXPECT_EQ(home.getNavGraph(), second.get());
    EXPECT_NE(home.getRouteManager(), nullptr);
    EXPECT_EQ(copy.getNavGraph(), first.get());
    EXPECT_EQ(copy.getRouteManager(), routes);

    home.setNavGraph(nullptr);
    EXPECT_EQ(home.getNavGraph(), nullptr);
    EXPECT_EQ(home.getRouteManager(), nullptr);
}

/// A home that keeps the base's answers about its animals.
class BareHome : public Game::AnimalHome
{
};

TEST(AnimalHomeTest, WithoutTheAnimalSideNoHomeHasAYardOrAnimals)
{
    ASSERT_EQ(Game::AnimalHome::getYards(), nullptr);
    BareHome home;
    std::vector<Game::Animal*> animals(2, nullptr);
    home.collectAnimals(animals, false);
    EXPECT_EQ(animals.size(), 2u) << "nothing is added, nothing taken away";
    EXPECT_FALSE(home.hasAnimals());
    EXPECT_EQ(home.getAnimalCount(), 0);
    EXPECT_EQ(home.getAnimalsValue(), 0);
    std::string species = "unchanged";
    EXPECT_FALSE(home.getSpeciesName(species));
    EXPECT_EQ(species, "unchanged");
    EXPECT_ASSERTION(home.getAnimalYard(), "pAnimalYard");
    EXPECT_ASSERTION(home.removeYard(), "pYards");
    home.setBorderPoints({Ogre::Vector2(0, 0), Ogre::Vector2(0, 4), Ogre::Vector2(4, 0)});
    EXPECT_ASSERTION(home.updateBoundary(), "pYards");
    EXPECT_ASSERTION(home.populateWaterArea(), "pYards");
}

/** The tiles of a rectangular plan: columns x rows tiles of side 6 with the
    gap between them, on a node at the point turned about the up axis. */
class CorralPlanTiles
{
public:
    CorralPlanTiles(Ogre::SceneManager* scene, int columns, int rows, float gap, float yawDegrees,
                    const Ogre::Vector3& at)
    {
        Ogre::SceneNode* set = scene->getRootSceneNode()->createChildSceneNode(
            at, Ogre::Quaternion(Ogre::Degree(yawDegrees), Ogre::Vector3::UNIT_Y));
        const float pitch = Game::AnimalHome::kTileSize + gap;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
            {
                mOwned.emplace_back(
                    new Game::Tile(set->createChildSceneNode(Ogre::Vector3(pitch * x, 0, pitch * y)), x, y));
                tiles.push_back(mOwned.back().get());
            }
    }
    /// The tiles at the positions in this order, by (x, y) in the plan.
    std::vector<Game::Tile*> pick(const std::vector<std::pair<int, int>>& at, int columns) const
    {
        std::vector<Game::Tile*> picked;
        for (const auto& xy : at)
            picked.push_back(tiles[xy.second * columns + xy.first]);
        return picked;
    }
    std::vector<Game::Tile*> tiles;

private:
    std::vector<std::unique_ptr<Game::Tile>> mOwned;
};

/// The corners of the tiles on the ground that lie farthest from the tiles' middle, each once.
std::vector<Ogre::Vector2> outerCorners(const std::vector<Game::Tile*>& tiles, float* farthestSquared)
{
    std::vector<Ogre::Vector2> corners;
    Ogre::Vector2 middle = Ogre::Vector2::ZERO;
    for (const Game::Tile* tile : tiles)
    {
        const Ogre::Vector3 at = tile->getNode()->_getDerivedPosition();
        middle += Ogre::Vector2(at.x, at.z);
        for (int i = 0; i < 4; ++i)
        {
            const Ogre::Vector3 corner = tile->getCorner(i);
            corners.emplace_back(corner.x, corner.z);
        }
    }
    middle /= static_cast<float>(tiles.size());
    float farthest = 0.0f;
    for (const Ogre::Vector2& corner : corners)
        farthest = std::max(farthest, corner.squaredDistance(middle));
    std::vector<Ogre::Vector2> outer;
    for (const Ogre::Vector2& corner : corners)
        if (corner.squaredDistance(middle) > farthest - 1.0f)
            outer.push_back(corner);
    if (farthestSquared)
        *farthestSquared = farthest;
    return outer;
}

class CorralGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mScene = OrvalenTest::createTestScene();
    }
    void TearDown() override { OrvalenTest::clearScenes(); }

    Ogre::SceneManager* mScene = nullptr;
};

TEST_F(CorralGrid, AGridOfUnitSpacingFillsEveryRectangularPlanWithEqualMargins)
{
    const struct
    {
        int columns, rows;
        float gap, yaw;
        Ogre::Vector3 at;
        int across, along; ///< nodes along the plan's x and y
    } cases[] = {
        // Tiles touching: a side of n tiles is 6n long and holds 6n - 1 nodes.
        {2, 3, 0.0f, 0.0f, Ogre::Vector3(40.0f, 1.7f, 50.0f), 11, 17},
        {3, 2, 0.0f, 0.0f, Ogre::Vector3(40.0f, 1.7f, 50.0f), 17, 11},
        {1, 2, 0.0f, 0.0f, Ogre::Vector3::ZERO, 5, 11},
        {2, 1, 0.0f, 90.0f, Ogre::Vector3(-300.0f, 0.0f, 12.5f), 11, 5},
        {2, 2, 0.0f, 30.0f, Ogre::Vector3(64.0f, 2.4f, 38.0f), 11, 11},
        {2, 3, 0.0f, 137.0f, Ogre::Vector3(1013.3f, -4.0f, -517.9f), 11, 17},
        {3, 2, 0.0f, -61.5f, Ogre::Vector3(96.1f, 0.0f, 3.3f), 17, 11},
        // Tiles 1.5 apart: a side of two tiles is 13.5 long.
        {2, 3, 1.5f, 0.0f, Ogre::Vector3::ZERO, 12, 20},
        {2, 2, 1.5f, 45.0f, Ogre::Vector3(7.0f, 0.0f, 7.0f), 12, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows) + " turned " + std::to_string(c.yaw));
        const CorralPlanTiles plan(mScene, c.columns, c.rows, c.gap, c.yaw, c.at);
        Game::NavGraph graph;
        Game::AnimalHome::buildCorralGrid(graph, plan.tiles);
        const std::vector<Game::NavNode*>& nodes = graph.getNodes();
        ASSERT_EQ(nodes.size(), static_cast<size_t>(c.across * c.along));

        // In the plan's own frame every node is as far from a side as from
        // the side across.
        const Ogre::Radian yaw = Ogre::Degree(c.yaw);
        const Ogre::Vector2 ux(std::cos(yaw.valueRadians()), -std::sin(yaw.valueRadians()));
        const Ogre::Vector2 uz(std::sin(yaw.valueRadians()), std::cos(yaw.valueRadians()));
        const float width = c.columns * Game::AnimalHome::kTileSize + (c.columns - 1) * c.gap;
        const float depth = c.rows * Game::AnimalHome::kTileSize + (c.rows - 1) * c.gap;
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        // The plan's corner with the least local x and z: corner 2 of its tile (0, 0).
        const Ogre::Vector3 least = plan.tiles.front()->getCorner(2);
        const Ogre::Vector2 frame0(least.x, least.z);
        for (const Game::NavNode* node : nodes)
        {
            const Ogre::Vector2 local = node->getPosition() - frame0;
            const float x = local.dotProduct(ux);
            const float z = local.dotProduct(uz);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
            EXPECT_EQ(node->getKind(), Game::NNK_PATH);
        }
        EXPECT_NEAR(minX, width - maxX, 1e-3f) << "equal margins across";
        EXPECT_NEAR(minZ, depth - maxZ, 1e-3f) << "equal margins along";
        EXPECT_NEAR(maxX - minX, c.across - 1.0f, 1e-3f);
        EXPECT_NEAR(maxZ - minZ, c.along - 1.0f, 1e-3f);
        EXPECT_GE(minX, 0.5f);
        EXPECT_GE(minZ, 0.5f);

        // Every node is joined to its neighbours beside and across, and only to them.
        for (const Game::NavNode* node : nodes)
        {
            const Ogre::Vector2 local = node->getPosition() - frame0;
            const int i = static_cast<int>(std::lround(local.dotProduct(ux) - minX));
            const int j = static_cast<int>(std::lround(local.dotProduct(uz) - minZ));
            const int columnsBeside = (i > 0) + (i < c.across - 1) + 1;
            const int rowsBeside = (j > 0) + (j < c.along - 1) + 1;
            ASSERT_EQ(node->numLinks(), static_cast<size_t>(columnsBeside * rowsBeside - 1))
                << "node " << i << ", " << j;
            for (const Game::NavNode* link : node->viewLinks())
            {
                const float step = link->getPosition().distance(node->getPosition());
                EXPECT_TRUE(std::fabs(step - 1.0f) < 1e-3f || std::fabs(step - std::sqrt(2.0f)) < 1e-3f) << step;
                const auto& back = link->viewLinks();
                EXPECT_NE(std::find(back.begin(), back.end(), node), back.end()) << "linked both ways";
            }
        }
    }
}

TEST_F(CorralGrid, RoundingNeitherLosesAnOuterCornerNorARowOfNodes)
{
    // Far from the origin and turned, the outer corners of a 2 x 3 corral
    // lie 117 square units from its middle and its sides are 12 and 18 long
    // only up to rounding. Some turns put a corner just below 117 and
    // another just above: cut to whole numbers they would part. Others make
    // a side a hair short of its length: cut, it would lose a row of nodes.
    bool straddled = false;
    bool shortSide = false;
    for (float yaw = 1.0f; yaw < 90.0f; yaw += 1.0f)
    {
        const CorralPlanTiles plan(mScene, 2, 3, 0.0f, yaw, Ogre::Vector3(1013.3f, 0.0f, -517.9f));
        float farthest = 0.0f;
        const std::vector<Ogre::Vector2> outer = outerCorners(plan.tiles, &farthest);
        ASSERT_EQ(outer.size(), 4u);
        Ogre::Vector2 middle = Ogre::Vector2::ZERO;
        for (const Game::Tile* tile : plan.tiles)
        {
            const Ogre::Vector3 at = tile->getNode()->_getDerivedPosition();
            middle += Ogre::Vector2(at.x, at.z);
        }
        middle /= 6.0f;
        bool cornerLost = false;
        for (const Ogre::Vector2& corner : outer)
            cornerLost |= static_cast<int>(corner.squaredDistance(middle)) < static_cast<int>(farthest);
        bool rowLost = false;
        for (const Ogre::Vector2& other : outer)
        {
            const float side = outer.front().distance(other);
            for (float whole : {12.0f, 18.0f})
                rowLost |= std::fabs(side - whole) < 0.01f && static_cast<int>(side - 1.0f) < whole - 1.0f;
        }
        if (!cornerLost && !rowLost)
            continue;
        straddled |= cornerLost;
        shortSide |= rowLost;
        Game::NavGraph graph;
        Game::AnimalHome::buildCorralGrid(graph, plan.tiles);
        EXPECT_EQ(graph.getNodes().size(), 11u * 17u) << "turned " << yaw;
    }
    EXPECT_TRUE(straddled) << "no turn of the plan shows the rounding of the corners";
    EXPECT_TRUE(shortSide) << "no turn of the plan shows the rounding of a side";
}

TEST_F(CorralGrid, APlanThatIsNoRectangleIsRefused)
{
    // Three tiles of an L: the farthest corners are fewer than four.
    const CorralPlanTiles plan(mScene, 2, 2, 0.0f, 0.0f, Ogre::Vector3::ZERO);
    Game::NavGraph graph;
    EXPECT_ASSERTION(Game::AnimalHome::buildCorralGrid(graph, plan.pick({{0, 0}, {1, 0}, {0, 1}}, 2)),
                     "corners.size() == 4");
}

} // namespace
