// The previews of a home's free places: as many ghosts as the home has
// room for, removed from the front when animals come (never more than are
// shown), lined up along the plan's longer side, freed with their plan.

#include "game/animal/Ghosts.h"

#include "game/animal/AnimalVisual.h"
#include "game/content/TileContentFactory.h"
#include "game/present/Model.h"
#include "tests/game/animal/AnimalFactoryScene.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreRay.h>
#include <OgreSubEntity.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using AnimalTest::PenContent;
using Game::Ghost;
using Game::GhostManager;

class Ghosts : public AnimalTest::AnimalFactoryScene
{
protected:
    void SetUp() override
    {
        AnimalFactoryScene::SetUp();
        ContentTest::makeContentAssets();
        mpTileFactory.reset(new Game::TileContentFactory(mScene));
        mpGrid.reset(new ContentTest::TileGrid(mScene, 4, 4));
        mpGrid->createPlanIcons();
        ghosts().setInterface(&mPicks);
    }
    void TearDown() override
    {
        ghosts().clearGhosts();
        ghosts().setInterface(nullptr);
        // Animals, homes, then the tiles under them.
        mpKeeper.reset();
        mpYards.reset();
        mPlans.clear();
        mpGrid.reset();
        mpTileFactory.reset();
        AnimalFactoryScene::TearDown();
    }

    static GhostManager& ghosts() { return GhostManager::single(); }

    /// A corral planned on the tiles (x, y) of the grid, its yard fenced around them.
    PenContent* corralOn(const std::vector<std::pair<int, int>>& coords)
    {
        PenContent* pen = plan(Game::TC_CORRAL, 12.0f, {"cow", "horse", "sheep"});
        Game::TileContentPlan* pPlan = planOf(pen);
        pPlan->setType(Game::TC_CORRAL);
        pPlan->setTiles(mpGrid->tiles(coords), Game::TC_CORRAL);
        return pen;
    }
    void buyCows(PenContent* pen, int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_NE(mpFactory->createAnimalOfSpecies(&mPicks, planOf(pen), "cow_brown"), nullptr);
    }
    const std::vector<std::unique_ptr<Ghost>>& shown(const PenContent* pen) const
    {
        const std::vector<std::unique_ptr<Ghost>>* list = ghosts().findGhosts(planOf(pen));
        static const std::vector<std::unique_ptr<Ghost>> none;
        return list ? *list : none;
    }
    /// How many of the ghosts are in picking now, on the ghosts' layer.
    int picked(const std::vector<const Ghost*>& of) const
    {
        int count = 0;
        for (const Ghost* ghost : of)
        {
            int balance = 0;
            for (const auto& added : mPicks.added)
                if (added.first == ghost && added.second == GhostManager::kPickLayer)
                    ++balance;
            for (const Game::ActiveEntity* removed : mPicks.removed)
                if (removed == ghost)
                    --balance;
            count += balance;
        }
        return count;
    }
    static std::vector<const Ghost*> addresses(const std::vector<std::unique_ptr<Ghost>>& list)
    {
        std::vector<const Ghost*> result;
        for (const auto& ghost : list)
            result.push_back(ghost.get());
        return result;
    }

    std::unique_ptr<Game::TileContentFactory> mpTileFactory;
    std::unique_ptr<ContentTest::TileGrid> mpGrid;
};

TEST_F(Ghosts, AHomeShowsAGhostPerFreePlaceAndLosesThemFromTheFrontAsAnimalsCome)
{
    PenContent* corral = corralOn({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    buyCows(corral, 5);
    ghosts().updateGhosts(planOf(corral), "cow", 7);
    ASSERT_EQ(shown(corral).size(), 2u);
    const std::vector<const Ghost*> first = addresses(shown(corral));
    EXPECT_EQ(picked(first), 2);
    for (const Ghost* ghost : first)
    {
        EXPECT_EQ(const_cast<Ghost*>(ghost)->getBindingId(), Game::AB_GHOST);
        EXPECT_FLOAT_EQ(ghost->getRadius(), mpFactory->getTemplate("cow").getPhysics().boundingRadius);
        Ogre::Entity* body = ghost->getVisual()->getActiveModel()->getEntities().front();
        EXPECT_EQ(body->getSubEntity(0)->getMaterialName(), "animal_ghost");
        EXPECT_TRUE(body->getSubEntity(0)->getMaterial()->isTransparent()) << "a ghost is seen through";
    }
    ghosts().updateGhosts(planOf(corral), "cow", 7);
    EXPECT_EQ(addresses(shown(corral)), first) << "an update with nothing changed keeps the ghosts";

    // One more cow: the first ghost goes, the second stays and moves to the front.
    buyCows(corral, 1);
    ghosts().updateGhosts(planOf(corral), "cow", 7);
    EXPECT_EQ(addresses(shown(corral)), std::vector<const Ghost*>{first[1]});
    EXPECT_EQ(picked({first[0]}), 0);

    // Full: none. Over-full (the capacity lowered below the herd) removes
    // every ghost shown and never asks for more.
    buyCows(corral, 1);
    ghosts().updateGhosts(planOf(corral), "cow", 7);
    EXPECT_TRUE(shown(corral).empty());
    ghosts().updateGhosts(planOf(corral), "cow", 8);
    ASSERT_EQ(shown(corral).size(), 1u);
    ghosts().updateGhosts(planOf(corral), "cow", 4);
    EXPECT_TRUE(shown(corral).empty());
    ghosts().updateGhosts(planOf(corral), "cow", 4);
    EXPECT_TRUE(shown(corral).empty());

    ghosts().updateGhosts(planOf(corral), "cow", 10);
    const std::vector<const Ghost*> last = addresses(shown(corral));
    ASSERT_EQ(last.size(), 3u);
    ghosts().clearGhosts();
    EXPECT_EQ(ghosts().countPlans(), 0u);
    EXPECT_EQ(picked(last), 0) << "cleared ghosts leave picking";
}

TEST_F(Ghosts, TheGhostsOfAPlanThatGoesAreFreedWithIt)
{
    PenContent* gone = corralOn({{0, 0}, {1, 0}});
    PenContent* kept = corralOn({{3, 0}, {3, 1}});
    buyCows(gone, 1);
    buyCows(kept, 1);
    ghosts().updateGhosts(planOf(gone), "cow", 4);
    ghosts().updateGhosts(planOf(kept), "cow", 3);
    const std::vector<const Ghost*> ofGone = addresses(shown(gone));
    ASSERT_EQ(ofGone.size(), 3u);
    const Game::TileContentPlan* goneKey = planOf(gone);

    // The corral is removed: yard first, then its plan.
    mpYards->removeYard(gone);
    for (auto it = mPlans.begin(); it != mPlans.end(); ++it)
        if (it->get() == goneKey)
        {
            mPlans.erase(it);
            break;
        }
    EXPECT_EQ(ghosts().findGhosts(goneKey), nullptr);
    EXPECT_EQ(ghosts().countPlans(), 1u);
    EXPECT_EQ(picked(ofGone), 0);
    EXPECT_EQ(shown(kept).size(), 2u);

    // A new plan, wherever it is made, starts without ghosts.
    PenContent* next = corralOn({{0, 2}, {1, 2}});
    buyCows(next, 1);
    ghosts().updateGhosts(planOf(next), "cow", 2);
    EXPECT_EQ(shown(next).size(), 1u);
}

TEST_F(Ghosts, GhostsLineUpAlongThePlansLongerSideOutsideItFacingIn)
{
    const float radius = mpFactory->getTemplate("sheep").getPhysics().boundingRadius;
    const struct
    {
        const char* name;
        std::vector<std::pair<int, int>> tiles;
        Ogre::Vector3 start;  ///< anchor centre - 2 along + 2 outwards
        Ogre::Vector3 along;  ///< the longer side's direction
        float headingDegrees; ///< facing back in
    } table[] = {
        // One tile wide along +z: anchor (0, 0), outwards +x.
        {"1 x 3", {{0, 0}, {0, 1}, {0, 2}}, Ogre::Vector3(2.0f, 0.0f, -2.0f), Ogre::Vector3::UNIT_Z, -90.0f},
        // One tile wide along +x: the first open side across is +z.
        // Along x at the grid's edge: the anchor is the tile open at +x, the
        // run goes back along -x and the first open side across is +z.
        {"3 x 1",
         {{1, 3}, {2, 3}, {3, 3}},
         Ogre::Vector3(22.5f + 2.0f, 0.0f, 22.5f + 2.0f),
         Ogre::Vector3::NEGATIVE_UNIT_X,
         180.0f},
        // Drawn from the far end: the anchor is the first tile listed.
        {"1 x 2 from the top",
         {{3, 2}, {3, 1}},
         Ogre::Vector3(22.5f + 2.0f, 0.0f, 15.0f + 2.0f),
         Ogre::Vector3::NEGATIVE_UNIT_Z,
         -90.0f},
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE(row.name);
        std::vector<Ogre::Vector3> positions;
        Ogre::Radian heading;
        GhostManager::lineUp(mpGrid->tiles(row.tiles), radius, 3, positions, heading);
        ASSERT_EQ(positions.size(), 3u);
        for (size_t k = 0; k < positions.size(); ++k)
        {
            const Ogre::Vector3 expected = row.start + row.along * (2.0f * radius * static_cast<float>(k));
            EXPECT_TRUE(positions[k].positionEquals(expected, 1e-4f))
                << k << ": " << positions[k] << " instead of " << expected;
        }
        const Ogre::Quaternion turn(heading, Ogre::Vector3::UNIT_Y);
        EXPECT_TRUE(
            turn.equals(Ogre::Quaternion(Ogre::Degree(row.headingDegrees), Ogre::Vector3::UNIT_Y), Ogre::Degree(0.1f)))
            << Ogre::Degree(heading).valueDegrees();
    }

    // The ghosts of a home stand there, each turned the same way.
    PenContent* pen = corralOn({{0, 0}, {0, 1}, {0, 2}});
    buyCows(pen, 1);
    ghosts().updateGhosts(planOf(pen), "sheep", 4);
    ASSERT_EQ(shown(pen).size(), 3u);
    for (size_t k = 0; k < 3; ++k)
    {
        const Ogre::Vector3 expected(2.0f, 0.0f, -2.0f + 2.0f * radius * static_cast<float>(k));
        EXPECT_TRUE(shown(pen)[k]->getPosition().positionEquals(expected, 1e-4f)) << k;
        const Ogre::Quaternion turn = shown(pen)[k]->getVisual()->getActiveModel()->getRootNode()->getOrientation();
        EXPECT_TRUE(turn.equals(Ogre::Quaternion(Ogre::Degree(-90.0f), Ogre::Vector3::UNIT_Y), Ogre::Degree(0.1f)));
    }
    // Picked by the box of its model.
    Ghost* front = shown(pen)[0].get();
    const Ogre::Vector3 at = front->getPosition();
    EXPECT_TRUE(front->intersects(Ogre::Ray(at + Ogre::Vector3(0, 20, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)));
    EXPECT_FALSE(front->intersects(Ogre::Ray(at + Ogre::Vector3(30, 20, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)));

    std::vector<Ogre::Vector3> nowhere;
    Ogre::Radian unturned;
    EXPECT_ASSERTION(GhostManager::lineUp({}, radius, 1, nowhere, unturned), "dir != 4");
}

TEST_F(Ghosts, GhostsFollowTheirPlanWhenItIsResized)
{
    const float radius = mpFactory->getTemplate("cow").getPhysics().boundingRadius;
    PenContent* pen = corralOn({{0, 0}, {0, 1}, {0, 2}});
    Game::TileContentPlan* pPlan = planOf(pen);
    buyCows(pen, 1);
    ghosts().updateGhosts(pPlan, "cow", 4);
    ASSERT_EQ(shown(pen).size(), 3u);
    const std::vector<const Ghost*> before = addresses(shown(pen));

    // The plan takes other tiles, as resizing it does.
    const auto replan = [&](const std::vector<std::pair<int, int>>& coords) {
        const std::vector<Game::Tile*> old = pPlan->getTiles();
        for (Game::Tile* tile : old)
            pPlan->removeTile(tile);
        for (Game::Tile* tile : mpGrid->tiles(coords))
            pPlan->addTile(tile);
    };
    const auto expectLinedUp = [&]() {
        std::vector<Ogre::Vector3> expected;
        Ogre::Radian heading;
        GhostManager::lineUp(pPlan->getTiles(), radius, static_cast<int>(shown(pen).size()), expected, heading);
        ASSERT_EQ(expected.size(), shown(pen).size());
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_TRUE(shown(pen)[k]->getPosition().positionEquals(expected[k], 1e-4f))
                << k << ": " << shown(pen)[k]->getPosition() << " instead of " << expected[k];
    };

    // Grown into a row along x with room for one more: the ghosts shown stay
    // in front, one is added, and all stand along the new longer side.
    replan({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    ghosts().updateGhosts(pPlan, "cow", 5);
    ASSERT_EQ(shown(pen).size(), 4u);
    const std::vector<const Ghost*> grown = addresses(shown(pen));
    EXPECT_EQ(std::vector<const Ghost*>(grown.begin(), grown.begin() + 3), before);
    expectLinedUp();
    EXPECT_FALSE(shown(pen).front()->getPosition().positionEquals(Ogre::Vector3(2.0f, 0.0f, -2.0f), 1e-4f))
        << "the ghosts left the old side";

    // Shrunk to one tile with room for two: the front ghosts go, the newest
    // stays and moves to the tile.
    replan({{3, 3}});
    ghosts().updateGhosts(pPlan, "cow", 2);
    ASSERT_EQ(shown(pen).size(), 1u);
    EXPECT_EQ(shown(pen).front().get(), grown.back());
    expectLinedUp();
    EXPECT_EQ(picked(before), 0) << "the ghosts removed left picking";
}

} // namespace
