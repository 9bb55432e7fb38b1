/*
 * Checks how a workplace's entry ties into the path graph of the bundled farm. Each test creates
 * an entrance node, links it to nearby paths and roads, wraps it in an Entry and hands that to the
 * workplace, which then answers which entry is closest or nearest. One test removes the entries
 * and looks for leftovers in the graph; the other closes and reopens the neighbouring nodes.
 */
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"
#include "game/work/Workplace.h"
#include "platform/SceneFile.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using Game::Entry;
using Game::NavGraph;
using Game::NavNode;
using Game::Workplace;
using Ogre::Vector2;

namespace
{

using namespace BundledFarmScene;

/** The farm that comes with the game, loaded headless from its scene as the
    game loads it, with a workplace at the farmhouse. */
class FarmEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        OrvalenTest::useGeneratedModels();
        readFarmMaterials();
        scene = OrvalenTest::createTestScene();
        terrain.reset(new Game::Terrain);
        // A failed load ends SetUp here and the test body is skipped. TearDown still runs, and
        // resetting the empty place is harmless.
        ASSERT_TRUE(loadFarm(terrain.get(), scene, OrvalenTest::dataDir() + "/", sharedUserPath()));
        place.reset(new Workplace(Workplace::WT_BUILDING, "farmhouse", nullptr, nullptr));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the workplace, whose entries stand on nodes of the terrain's
        // graph, goes before the terrain, and the terrain before the scene it was loaded into.
        place.reset();
        terrain.reset();
        OrvalenTest::clearScenes();
    }

    NavGraph& graph() { return terrain->getNavGraph(); }

    std::unique_ptr<Game::Route> route(const Vector2& from, const Vector2& to) { return findRoute(graph(), from, to); }

    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<Game::Terrain> terrain;
    std::unique_ptr<Workplace> place;
};

} // namespace

TEST_F(FarmEntry, AnEntryJoinsTheFarmsPathsAndLeavesThemClean)
{
    NavNode* node = new NavNode(kFarmhouse, Game::NNK_ENTRANCE);
    // Links the node to path and road nodes within 3 units and returns how many links were made.
    // With none, no route could reach the entry.
    const int links = graph().connectNode(node, Game::NNK_PATH | Game::NNK_ROAD, 3.0f);
    ASSERT_GT(links, 0);
    Entry* entry = new Entry(node, Ogre::Quaternion::IDENTITY, 1.0f, Vector2::ZERO);
    place->addEntry(entry);

    const std::vector<NavNode*>& entrances = graph().getEntryNodes();
    EXPECT_NE(std::find(entrances.begin(), entrances.end(), node), entrances.end());
    EXPECT_TRUE(entry->isAvailable());
    EXPECT_EQ(place->getClosestAvailableEntry(kWestEntrance), entry);

    // A worker coming in from the west road finds his way to the entry.
    std::unique_ptr<Game::Route> way = route(kWestEntrance, entry->getPosition());
    ASSERT_NE(way, nullptr);
    EXPECT_TRUE(way->getPoints().back().position == kFarmhouse);

    // This must be a copy: the list belongs to the node, which removeEntries() takes out of the
    // graph. Afterwards the node pointer is only compared, not followed.
    const std::vector<NavNode*> neighbours = node->getLinks();
    place->removeEntries();
    EXPECT_EQ(std::find(graph().getEntryNodes().begin(), graph().getEntryNodes().end(), node),
              graph().getEntryNodes().end());
    for (const NavNode* n : neighbours)
    {
        // Links are held at both ends, so each former neighbour must have dropped its link back to
        // the removed node.
        const std::vector<NavNode*>& back = n->viewLinks();
        EXPECT_EQ(std::find(back.begin(), back.end(), node), back.end());
    }
    // The farm's own paths still lead to the farmhouse.
    EXPECT_NE(route(kWestEntrance, kFarmhouse), nullptr);
}

TEST_F(FarmEntry, AnEntryWhosePathsAreClosedIsNotTaken)
{
    NavNode* node = new NavNode(kFarmhouse + Vector2(0, 1), Game::NNK_ENTRANCE);
    ASSERT_GT(graph().connectNode(node, Game::NNK_PATH | Game::NNK_ROAD, 3.0f), 0);
    place->addEntry(new Entry(node, 1.0f, Vector2::ZERO));
    // The neighbours are disabled, not the entry's own node, so the entry is refused because no
    // open path leads to it.
    for (NavNode* n : node->getLinks())
        n->setEnabled(false);
    EXPECT_EQ(place->getClosestAvailableEntry(kWestEntrance), nullptr);
    EXPECT_EQ(place->getNearestAvailableEntry(kWestEntrance), nullptr);
    // Disabled neighbours stay in the node's links, so the same loop can reopen them, and the
    // entry is found again without being added anew.
    for (NavNode* n : node->getLinks())
        n->setEnabled(true);
    EXPECT_EQ(place->getNearestAvailableEntry(kWestEntrance), place->getEntries().front());
}
