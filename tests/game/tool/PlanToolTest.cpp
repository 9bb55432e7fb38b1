// The plan tool's rules without a window: which tiles a new plan would take
// at the cursor, what putting and resizing cost, and the corral's resize
// arrows: their turn, their points, their drag, where they stand, and their
// materials across managers.

#include "game/content/TileContentFactory.h"
#include "game/content/TileContentPlan.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/tool/PlanTool.h"
#include "game/tool/ResizeArrowManager.h"
#include "qor/QorException.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/game/tool/ArrowMaterials.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Game::PlanTileSet;
using Game::PlanTool;
using Game::ResizeArrow;
using Game::ResizeArrowManager;
using Game::TileContentPlan;
using Coords = std::vector<std::pair<int, int>>;

namespace
{

/// The names of the materials whose names start with the prefix.
std::vector<std::string> materialsNamed(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& resource : Ogre::MaterialManager::getSingleton().getResourceIterator())
        if (resource.second->getName().compare(0, prefix.size(), prefix) == 0)
            names.push_back(resource.second->getName());
    return names;
}

/// A 6 x 6 grid of tiles 7.5 units apart with plan icons, corrals priced at 50 a tile.
class PlanToolRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameEnums::init();
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        grid.reset(new ContentTest::TileGrid(scene, 6, 6));
        ContentTest::makeContentAssets();
        host.reset(new OrvalenTest::PresentTestHost(scene));
        factory.reset(new Game::TileContentFactory(scene));
        grid->createPlanIcons();
        std::unique_ptr<Game::ContentTypeInfo> corral(new Game::ContentTypeInfo);
        corral->name = "TC_CORRAL";
        corral->price = 50;
        design.storeContentType(std::move(corral));
    }
    void TearDown() override
    {
        plans.clear();
        grid.reset();
        factory.reset();
        host.reset();
        OrvalenTest::clearScenes();
    }

    TileContentPlan* plan(Game::TileContentType type, const Coords& coords)
    {
        plans.emplace_back(new TileContentPlan);
        plans.back()->setType(type);
        plans.back()->setTiles(grid->tiles(coords), type);
        return plans.back().get();
    }
    Ogre::Vector3 centre(int x, int y) const { return grid->at(x, y)->getNode()->_getDerivedPosition(); }

    Game::GameDesignData design;
    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<ContentTest::TileGrid> grid;
    std::unique_ptr<OrvalenTest::PresentTestHost> host;
    std::unique_ptr<Game::TileContentFactory> factory;
    std::vector<std::unique_ptr<TileContentPlan>> plans;
};

} // namespace

TEST_F(PlanToolRules, ATwoTileCandidateTakesTheNeighbourOnTheCursorsSide)
{
    struct Case
    {
        const char* what;
        Ogre::Vector3 offset; ///< the cursor's ground point from the hovered tile's centre
        std::pair<int, int> second;
    };
    // The hovered tile is (2, 2); neighbour 0 lies at x + 1 (world +x), 1 at y + 1 (world +z).
    const Case cases[] = {
        {"towards +x", {2.0f, 0, 0.5f}, {3, 2}},
        {"towards +z", {0.5f, 0, 2.0f}, {2, 3}},
        {"towards -x", {-2.0f, 0, -0.5f}, {1, 2}},
        {"towards -z", {-0.5f, 0, -2.0f}, {2, 1}},
        {"just past the diagonal to +z", {1.0f, 0, 1.1f}, {2, 3}},
        {"just before the diagonal to +z", {1.1f, 0, 1.0f}, {3, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (Game::TileContentType type : {Game::TC_CORRAL, Game::TC_FIELD})
        {
            const PlanTileSet candidate = PlanTool::makeCandidate(grid->at(2, 2), centre(2, 2) + c.offset, type);
            EXPECT_EQ(candidate.getTiles(), grid->tiles({{2, 2}, c.second}));
            EXPECT_EQ(candidate.getType(), type);
            EXPECT_TRUE(candidate.isAcceptable());
        }
    }
    // A type of one plan per tile takes the hovered tile alone.
    EXPECT_EQ(PlanTool::makeCandidate(grid->at(2, 2), centre(3, 2), Game::TC_PATCH).getTiles(), grid->tiles({{2, 2}}));
}

TEST_F(PlanToolRules, ATakenOrMissingNeighbourGivesWayToTheFirstFreeOne)
{
    plan(Game::TC_PATCH, {{3, 2}});
    // Towards the planned tile: the first free neighbour in direction order is 1.
    EXPECT_EQ(PlanTool::makeCandidate(grid->at(2, 2), centre(3, 2), Game::TC_CORRAL).getTiles(),
              grid->tiles({{2, 2}, {2, 3}}));
    // Off the grid's edge at (0, 0) towards -x: neighbour 0 is first.
    EXPECT_EQ(
        PlanTool::makeCandidate(grid->at(0, 0), centre(0, 0) + Ogre::Vector3(-2, 0, 0), Game::TC_FIELD).getTiles(),
        grid->tiles({{0, 0}, {1, 0}}));
    // All four neighbours taken: a lone tile, which no field or corral accepts.
    plan(Game::TC_PATCH, {{5, 4}});
    plan(Game::TC_PATCH, {{4, 5}});
    const PlanTileSet lone = PlanTool::makeCandidate(grid->at(5, 5), centre(4, 5), Game::TC_CORRAL);
    EXPECT_EQ(lone.getTiles(), grid->tiles({{5, 5}}));
    EXPECT_FALSE(lone.isAcceptable());
}

TEST(PlanToolCosts, APriceOfZeroIsAlwaysAffordableAndOthersNeedTheCash)
{
    struct Case
    {
        int price;
        int cash;
        bool affordable;
    };
    const Case cases[] = {{0, 0, true}, {0, -500, true}, {100, 100, true}, {100, 99, false}, {100, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PlanTool::isAffordable(c.price, c.cash), c.affordable) << c.price << " with " << c.cash;
}

TEST(PlanToolClicks, AClickOnAPlanOpensItsInfoWindowOrTheCatalog)
{
    struct Case
    {
        const char* what;
        Game::TileContentType type;
        bool built;
        bool hasItem;
        bool spring;
        bool info;
    };
    const Case cases[] = {
        {"a field waiting for its builders", Game::TC_FIELD, false, false, true, true},
        {"a corral waiting for its builders", Game::TC_CORRAL, false, true, false, true},
        {"a sown field", Game::TC_FIELD, true, true, true, true},
        {"a coop with its flock", Game::TC_COOP, true, true, false, true},
        {"a corral with its herd", Game::TC_CORRAL, true, true, false, false},
        {"an empty corral", Game::TC_CORRAL, true, false, true, false},
        {"a bare field in spring", Game::TC_FIELD, true, false, true, false},
        {"a bare field in summer", Game::TC_FIELD, true, false, false, true},
        {"a bare orchard in autumn", Game::TC_ORCHARD, true, false, false, true},
        {"an empty coop in summer", Game::TC_COOP, true, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanTool::clickOpensInfo(c.type, c.built, c.hasItem, c.spring), c.info) << c.what;
}

TEST_F(PlanToolRules, AResizeChargesTheRowsTilesAtTheCorralPriceAndRefundsAShrink)
{
    EXPECT_EQ(PlanTool::resizeCharge(3, true), 150);
    EXPECT_EQ(PlanTool::resizeCharge(2, false), -100);
    EXPECT_EQ(PlanTool::resizeCharge(0, true), 0);
}

namespace
{

/// The rules' grid with the arrows' assets; the tests make managers of their own.
class ResizeArrows : public PlanToolRules
{
protected:
    void SetUp() override
    {
        PlanToolRules::SetUp();
        ToolTest::useArrowMaterials();
    }
    void TearDown() override
    {
        if (arrows)
        {
            arrows->deactivate(nullptr);
            arrows.reset();
        }
        PlanToolRules::TearDown();
    }
    ResizeArrowManager& manager()
    {
        if (!arrows)
            arrows.reset(new ResizeArrowManager);
        return *arrows;
    }
    std::list<TileContentPlan*> corrals() const
    {
        std::list<TileContentPlan*> list;
        for (const auto& p : plans)
            if (p->getType() == Game::TC_CORRAL)
                list.push_back(p.get());
        return list;
    }

    std::unique_ptr<ResizeArrowManager> arrows;
};

} // namespace

TEST_F(ResizeArrows, EachSideTurnsItsArrowAndAGrowingArrowHalfATurnMore)
{
    const float pi = Ogre::Math::PI;
    const float shrink[4] = {1.5f * pi, pi, 0.5f * pi, 0.0f};
    for (int side = 0; side < 4; ++side)
    {
        EXPECT_FLOAT_EQ(ResizeArrow::sideAngle(side, false).valueRadians(), shrink[side]) << side;
        EXPECT_FLOAT_EQ(ResizeArrow::sideAngle(side, true).valueRadians(), shrink[side] + pi) << side;
    }
    for (int side : {-1, 4})
    {
        try
        {
            ResizeArrow::sideAngle(side, true);
            ADD_FAILURE() << side;
        }
        catch (const QOR::Exception& e)
        {
            EXPECT_NE(std::string(e.what()).find("Wrong direction"), std::string::npos);
        }
    }
}

TEST_F(ResizeArrows, APlacedArrowStartsBesideItsTilesAndSlidesAndDragsAlongItsAxis)
{
    ResizeArrow& grow = *manager().getArrow(0, true);
    ResizeArrow& shrink = *manager().getArrow(0, false);
    const Ogre::Vector3 adjacent(10, 0, 0), border(5, 0, 0);
    grow.place(adjacent, border, Ogre::Quaternion::IDENTITY);
    shrink.place(adjacent, border, Ogre::Quaternion::IDENTITY);
    // Side 0 turns the shrinking arrow by 1.5 pi: its local -z points to world +x... and the growing one back.
    const Ogre::Vector3 raise(0, 0.2f, 0);
    EXPECT_TRUE(grow.getStart().positionEquals(adjacent + Ogre::Vector3(-3, 0, 0) + raise, 1e-4f));
    EXPECT_TRUE(grow.getSlideEnd().positionEquals(grow.getStart() + Ogre::Vector3(0.5f, 0, 0), 1e-4f));
    EXPECT_TRUE(grow.getDragEnd().positionEquals(grow.getStart() + Ogre::Vector3(6, 0, 0), 1e-4f));
    EXPECT_TRUE(shrink.getStart().positionEquals(border + Ogre::Vector3(3, 0, 0) + raise, 1e-4f));
    EXPECT_TRUE(shrink.getDragEnd().positionEquals(shrink.getStart() + Ogre::Vector3(-6, 0, 0), 1e-4f));
    EXPECT_FLOAT_EQ(grow.getDragLength(), 6.0f);
    EXPECT_TRUE(grow.getActiveArrow()->getArrow().getNode()->getPosition().positionEquals(grow.getStart(), 1e-4f));
}

TEST_F(ResizeArrows, ADraggedArrowOnlyMovesOutwardsSoItsProgressNeverFalls)
{
    ResizeArrow& arrow = *manager().getArrow(1, true);
    arrow.place(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    arrow.setActive(true);
    arrow.setDragging(true);
    const Ogre::Vector3 axis = (arrow.getDragEnd() - arrow.getStart()).normalisedCopy();
    const Game::ArrowAnimations none;
    // Out to 4 units, back to 1, behind the start, out to 9 (past the end).
    const float pulls[] = {4.0f, 4.0f, 1.0f, -2.0f, 4.0f, 9.0f, 9.0f, 2.0f};
    float last = 0.0f;
    for (float pull : pulls)
        for (int frame = 0; frame < 60; ++frame)
        {
            arrow.update(arrow.getStart() + axis * pull, none);
            EXPECT_GE(arrow.getRequestResize(), last) << pull;
            last = arrow.getRequestResize();
        }
    EXPECT_NEAR(last, 1.0f, 1e-3f);

    // A cursor behind the arrow does not move it at all.
    ResizeArrow& other = *manager().getArrow(2, true);
    other.place(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    other.setActive(true);
    other.setDragging(true);
    const Ogre::Vector3 otherAxis = (other.getDragEnd() - other.getStart()).normalisedCopy();
    for (int frame = 0; frame < 30; ++frame)
        other.update(other.getStart() - otherAxis * 3.0f, none);
    EXPECT_FLOAT_EQ(other.getRequestResize(), 0.0f);
}

TEST_F(ResizeArrows, ArrowsStandOnlyWhereTheCorralCanGrowOrShrink)
{
    // A 2 x 2 corral at (1, 1) with another corral on its +x side and a patch by its +y side.
    TileContentPlan* corral = plan(Game::TC_CORRAL, {{1, 1}, {2, 1}, {1, 2}, {2, 2}});
    plan(Game::TC_CORRAL, {{3, 1}, {3, 2}});
    plan(Game::TC_PATCH, {{1, 3}});
    manager().placeArrows(corrals(), corral);
    const bool grows[4] = {false, false, true, true};
    for (int side = 0; side < 4; ++side)
    {
        EXPECT_EQ(manager().getArrow(side, true)->isActive(), grows[side]) << side;
        EXPECT_EQ(manager().getArrow(side, true)->getActiveArrow()->isPickable(), grows[side]) << side;
        EXPECT_TRUE(manager().getArrow(side, false)->isActive()) << side;
    }
    // The growing arrow of side 2 stands beside the tiles it would add, pointing away from the corral.
    const Ogre::Vector3 added = (centre(0, 1) + centre(0, 2)) * 0.5f;
    EXPECT_TRUE(manager().getArrow(2, true)->getStart().positionEquals(added + Ogre::Vector3(3, 0.2f, 0), 1e-3f));

    // A corral of two tiles cannot shrink: one tile is no corral.
    TileContentPlan* narrow = plan(Game::TC_CORRAL, {{4, 4}, {5, 4}});
    manager().placeArrows(corrals(), narrow);
    for (int side = 0; side < 4; ++side)
        EXPECT_FALSE(manager().getArrow(side, false)->isActive()) << side;
}

TEST_F(ResizeArrows, EveryManagerMakesItsOwnClonesAndRemovesThemSoManagersCanFollowOneAnother)
{
    const std::string prefix = ResizeArrowManager::kPlainMaterial;
    const std::vector<std::string> before = materialsNamed(prefix);
    for (int restart = 0; restart < 3; ++restart)
    {
        SCOPED_TRACE(restart);
        std::unique_ptr<ResizeArrowManager> made;
        ASSERT_NO_THROW(made.reset(new ResizeArrowManager));
        EXPECT_EQ(materialsNamed(prefix).size(), before.size() + 2);
        EXPECT_NE(made->getRedMaterial()->getName(), made->getTranslucentMaterial()->getName());
        EXPECT_EQ(made->getRedMaterial()->getTechnique(0)->getPass(0)->getDiffuse().r, 1.0f);
        EXPECT_EQ(made->getRedMaterial()->getTechnique(0)->getPass(0)->getDiffuse().g, 0.0f);
        made.reset();
        EXPECT_EQ(materialsNamed(prefix), before);
    }
}
