// Wild land cleared by real workers through the job factory: trees first,
// then stones, after which the tile removes itself and its area opens.

#include "game/content/Area.h"
#include "game/content/Wild.h"
#include "game/present/Model.h"
#include "game/work/Activity.h"
#include "game/work/JobFactory.h"
#include "tests/game/content/WildAreaFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <set>

using ContentTest::WildAreaFarm;
using Game::Stone;
using Game::TileContentPlan;
using Game::Tree;
using Game::Wild;

namespace
{

/// The tags of the job's activities, in the job's order.
std::vector<int> wildJobTags(const Game::Job* job)
{
    std::vector<int> tags;
    for (const Game::Activity* activity : job->getActivities())
        tags.push_back(activity->getTag());
    return tags;
}

bool allWildTrees(const Wild& land, int state)
{
    for (const std::unique_ptr<Tree>& tree : land.getTrees().list)
    {
        if (tree->state != state)
            return false;
    }
    return true;
}

/// Every object below the node is hidden (or there is none).
bool nothingShownBelow(const Ogre::SceneNode* node)
{
    for (const Ogre::MovableObject* object : node->getAttachedObjects())
    {
        if (object->getVisible())
            return false;
    }
    for (const Ogre::Node* child : node->getChildren())
    {
        if (!nothingShownBelow(static_cast<const Ogre::SceneNode*>(child)))
            return false;
    }
    return true;
}

} // namespace

TEST_F(WildAreaFarm, AWildTileIsClearedTreeByTreeThenStoneByStoneThenGoesAndOpensItsAreaOnce)
{
    TileContentPlan* plan = placeWild(tile(2, 0, 0), 1);
    Wild& land = wildOf(plan);
    Game::Workplace* wp = plan->getWorkplace();
    EXPECT_EQ(land.getVariant(), 1);
    EXPECT_EQ(land.getProperties(), nullptr) << "the look is kept, the placement's properties dropped";
    EXPECT_FALSE(wp->getEntries().empty());
    ASSERT_EQ(land.getTrees().list.size(), 4u);
    ASSERT_EQ(land.getStones().size(), 3u);
    // Until a worker comes the cheap model stands on the tile and the detailed one waits off the scene.
    ASSERT_NE(land.getStatic().model, nullptr);
    EXPECT_EQ(land.getStatic().model->getRootNode()->getParent(), land.getNode());
    EXPECT_EQ(land.getDetailedModel()->getRootNode()->getParent(), nullptr);
    EXPECT_EQ(wp->getJob(), nullptr);

    // The farm starts: the locked area's wild land gets its tree clearing, one group per standing tree.
    Game::AreaManager& farmAreas = makeAreas();
    farmAreas.createAreas();
    Game::Area* locked = farmAreas.getArea(2);
    EXPECT_FALSE(locked->isUnlocked());
    EXPECT_FALSE(mpTerrain->getFieldSet(2)->isClean());
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_CLEAR_TREES_WILD);
    EXPECT_EQ(wildJobTags(wp->getJob()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(wp->getJob()->getActivityGroups().size(), 4u);
    EXPECT_TRUE(land.isPickable());

    Game::Worker* first = hire();
    Game::Worker* second = hire(BundledFarmScene::kWestEntrance + Ogre::Vector2(1.0f, 0.0f));
    send(first, wp);
    send(second, wp);
    ASSERT_TRUE(
        tickUntil([&] { return wp->getJob() && wp->getJob()->getWorkType() == Game::W_CLEAR_STONES_WILD; }, 900.0f))
        << "stands at " << first->getPosition2D();
    EXPECT_TRUE(land.isWorkStarted());
    EXPECT_EQ(land.getDetailedModel()->getRootNode()->getParent(), land.getNode());
    EXPECT_EQ(land.getStatic().model->getRootNode()->getParent(), nullptr);
    EXPECT_FALSE(land.hasUncutTrees());
    const std::vector<std::pair<std::string, int>> wood(4, std::make_pair(std::string("wood"), 15));
    EXPECT_EQ(events.produced, wood) << "every felled tree yields wood once";
    // The stones follow, tagged after the trees; the area is still locked.
    EXPECT_EQ(wildJobTags(wp->getJob()), (std::vector<int>{100, 101, 102}));
    EXPECT_FALSE(locked->isUnlocked());

    // The felled trees finish their fall and fade.
    ASSERT_TRUE(tickUntil([&] { return allWildTrees(land, Tree::TS_FALLEN); }, 30.0f));

    ASSERT_TRUE(tickUntil([&] { return wp->getWorkers().empty(); }, 120.0f));
    for (Game::Worker* worker : {first, second})
    {
        worker->cancelAssignment(true);
        send(worker, wp);
    }
    bool allStonesGone = false;
    bool lifted = false;
    bool carried = false;
    const std::string ground = land.getDetailedModel()->getEntities().front()->getName();
    ASSERT_TRUE(tickUntil(
        [&] {
            if (listed(plan))
            {
                for (const Stone& stone : land.getStones())
                    lifted = lifted || stone.state == Stone::SS_LIFTED;
                for (Game::Worker* worker : {first, second})
                {
                    const Ogre::Entity* inHand = worker->getCharacter()->getToolEntity(true);
                    carried = carried || (inHand && inHand->getName().find("clone") != std::string::npos);
                }
                allStonesGone = std::all_of(land.getStones().begin(), land.getStones().end(),
                                            [](const Stone& s) { return s.state == Stone::SS_GONE; });
                return false;
            }
            return true;
        },
        900.0f));
    EXPECT_TRUE(allStonesGone);
    EXPECT_TRUE(lifted) << "the carriers lift their stones first";
    EXPECT_TRUE(carried) << "and carry a copy of each in the hand";
    EXPECT_EQ(tile(2, 0, 0)->getPlan(), nullptr) << "the tile is free land again";
    EXPECT_TRUE(locked->isUnlocked());
    EXPECT_TRUE(mpTerrain->getFieldSet(2)->isClean());
    EXPECT_EQ(book.wildCleared, 1);
    EXPECT_EQ(events.points_.size(), 2u) << "each of the two jobs earns its points";

    // The cleared ground outlives its tile: a copy fades on the application's fader, then goes too.
    EXPECT_EQ(applicationFader().getFadeCount(), 1u);
    EXPECT_EQ(fadingCopiesOf(ground), std::make_pair(1, 1));
    for (float faded = 0.0f; faded < 1.9f; faded += kFrame)
        applicationFader().update(kFrame);
    EXPECT_EQ(fadingCopiesOf(ground), std::make_pair(1, 1)) << "still fading after 1.9 s of 2";
    for (int frame = 0; frame < 5; ++frame)
        applicationFader().update(kFrame);
    EXPECT_EQ(applicationFader().getFadeCount(), 0u);
    EXPECT_EQ(fadingCopiesOf(ground), std::make_pair(0, 0));

    // Nothing raises it again while the farm runs on.
    for (int frame = 0; frame < 50; ++frame)
        tick();
    EXPECT_EQ(book.wildCleared, 1);
}

TEST_F(WildAreaFarm, ALoadedTileKeepsItsFelledTreesGoneAndWithoutStandingTreesPutsItsIconAtItsCentre)
{
    // The loader brings the saved states before the tile is built.
    Game::TileContentFactory::Registration loaded(Game::TC_WILD, [] {
        Wild* land = new Wild;
        land->restoreState(1, true, {Tree::TS_FALLEN, Tree::TS_FALLEN, Tree::TS_FALLEN, Tree::TS_FALLEN},
                           {Stone::SS_LYING, Stone::SS_GONE, Stone::SS_LYING});
        return land;
    });
    TileContentPlan* plan = manager->createPlans({tile(2, 1, 1)}, Game::TC_WILD, nullptr, false).front();
    Wild& land = wildOf(plan);

    EXPECT_EQ(land.getDetailedModel()->getRootNode()->getParent(), land.getNode()) << "work had started";
    EXPECT_EQ(land.getStatic().model, nullptr);
    for (const std::unique_ptr<Tree>& tree : land.getTrees().list)
        EXPECT_TRUE(nothingShownBelow(tree->model->getRootNode()));
    EXPECT_FALSE(land.getStones()[1].entity->getVisible());
    EXPECT_TRUE(land.getStones()[0].entity->getVisible());
    EXPECT_FALSE(land.hasUncutTrees());

    const Ogre::Vector3 centre = land.getNode()->_getDerivedPosition();
    EXPECT_TRUE(plan->getWorkplace()->getJobIconPosition().positionEquals(Ogre::Vector2(centre.x, centre.z), 1e-3f))
        << plan->getWorkplace()->getJobIconPosition();

    // Its area gets no tree clearing for it at the start.
    book.areas = {mainArea(), lockedArea({{1, 1}})};
    makeAreas().createAreas();
    EXPECT_EQ(plan->getWorkplace()->getJob(), nullptr);
}

TEST_F(WildAreaFarm, StandingTreesPutTheIconAtTheirCornerAndStonesAreCarriedToTheNearestBorder)
{
    TileContentPlan* plan = placeWild(tile(2, 0, 0), 1);
    Wild& land = wildOf(plan);
    const Ogre::Vector3 centre = land.getNode()->_getDerivedPosition();
    const Ogre::Vector2 icon = plan->getWorkplace()->getJobIconPosition();
    EXPECT_GT(icon.distance(Ogre::Vector2(centre.x, centre.z)), 1.0f) << "at a corner of the trees";
    EXPECT_LT(icon.distance(Ogre::Vector2(centre.x, centre.z)), 3.0f);

    // A lifted stone that was not carried off lies at its place again at the next season start.
    land.liftStone(0);
    EXPECT_EQ(land.getStones()[0].state, Stone::SS_LIFTED);
    EXPECT_FALSE(land.getStones()[0].entity->getVisible());
    Ogre::Quaternion turn;
    Ogre::Entity* carried = land.cloneStone(0, turn);
    EXPECT_EQ(carried->getMesh(), land.getStones()[0].entity->getMesh());
    mScene->destroyEntity(carried);
    land.onSeasonStarted(Game::SeasonInfo());
    EXPECT_EQ(land.getStones()[0].state, Stone::SS_LYING);
    EXPECT_TRUE(land.getStones()[0].entity->getVisible());

    // Stones need a worker on the farm to plan their walk; each walks to its nearest border.
    Game::Job stones(Game::W_CLEAR_STONES_WILD);
    EXPECT_ASSERTION(land.prepareStoneJob(&stones), "!workers.empty()");
    hire();
    Game::Job job(Game::W_CLEAR_STONES_WILD);
    land.prepareStoneJob(&job);
    ASSERT_EQ(wildJobTags(&job), (std::vector<int>{100, 101, 102}));
    for (const Game::Activity* pick : job.getActivities())
    {
        EXPECT_GE(pick->getWalkDist(), 0.0f);
        EXPECT_GT(pick->getTimePlan(), 0.0f);
        ASSERT_EQ(pick->getSpots().size(), 1u);
        EXPECT_NEAR(pick->getSpots().front()->getDirection().length(), 1.0f, 1e-4f);
    }
}

TEST_F(WildAreaFarm, AStoneBeyondTheFarmsBorderIsLiftedWhereItLiesFacingAwayFromTheBorder)
{
    TileContentPlan* plan = placeWild(tile(2, 0, 0), 1);
    Wild& land = wildOf(plan);
    hire();
    ASSERT_FALSE(land.getStones().empty());
    // The stone lies far out along the tile's -x, beyond every border line of the farm.
    auto* holder = static_cast<Ogre::SceneNode*>(land.getStones()[0].model->getRootNode()->getParent());
    ASSERT_NE(holder, nullptr);
    const Ogre::Vector3 local(-60.0f, 0.0f, 0.0f);
    holder->setPosition(local);

    Game::Job job(Game::W_CLEAR_STONES_WILD);
    land.prepareStoneJob(&job);
    const Game::Activity* pick = job.getActivityByTag(100);
    ASSERT_NE(pick, nullptr);
    EXPECT_FLOAT_EQ(pick->getWalkDist(), 0.0f) << "no walk to a border it is already past";
    ASSERT_EQ(pick->getSpots().size(), 1u);
    const Ogre::Vector3 at = land.getNode()->convertLocalToWorldPosition(local);
    EXPECT_TRUE(pick->getSpots().front()->getPosition().positionEquals(Ogre::Vector2(at.x, at.z), 1e-3f));
    const Ogre::Vector3 away = land.getNode()->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_X;
    EXPECT_TRUE(
        pick->getSpots().front()->getDirection().positionEquals(Ogre::Vector2(away.x, away.z).normalisedCopy(), 1e-3f))
        << pick->getSpots().front()->getDirection();
}
