// Orchards on the farm that comes with the game: dug, planted, pruned and
// picked by real workers through the job factory, their trees growing
// through the seasons and dropping their ripe fruit in piles.

#include "game/content/ContentRecords.h"
#include "game/content/Orchard.h"
#include "game/content/OrchardTree.h"
#include "game/design/GameEnums.h"
#include "game/present/InstancedGeometry.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"
#include "game/work/Activity.h"
#include "game/work/JobFactory.h"
#include "tests/game/content/HeadlessBatch.h"
#include "tests/game/content/WildAreaFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/TestMaterials.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using Game::DropArea;
using Game::Orchard;
using Game::OrchardTree;
using Game::TileContentPlan;

namespace
{

/** The farm of the wild-land tests with the orchard trees' models and
    materials, the bundled rule tables and two fruits of the design. The
    trees' batches draw through a geometry that keeps its copies. */
class OrchardFarm : public ContentTest::WildAreaFarm
{
protected:
    void SetUp() override
    {
        WildAreaFarm::SetUp();
        // WhatTheTreeShowsIsBatchedAsItBlossomsRipensDropsAndIsPicked casts the builder's geometry
        // to HeadlessBatch::Geometry with static_cast, which is valid because this hook returns
        // that type. Another type here calls for a change of those casts too.
        mpHost->makeInstancedGeometry = [](const std::string&) { return new HeadlessBatch::Geometry; };
        useModelFolders({"models/orchard", "models/tilecontent"});
        OrvalenTest::makeMaterialsOf("models/orchard/orchard.material");
        ASSERT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("tree_apple_red", Ogre::RGN_DEFAULT));
        GameEnums::init();
        mData.loadRuleTables(OrvalenTest::dataDir() + "/scripts/game/rule_tables.xml");
        // One name has an underscore and the other has none: the tree kind read back is "apple"
        // for "apple_red" and "pear" for "pear".
        apple = &fruit("apple_red", 60);
        pear = &fruit("pear", 70);
        // This becomes the maximum fitness of an orchard placed afterwards, so losing one point
        // leaves 2 of 3. Tests that need another maximum overwrite the entry before they place
        // their orchard.
        scenario.areaValues[{1, Game::TC_ORCHARD}] = 3;
    }

    // Builds a record, hands it over to mData and returns the stored one. SetUp keeps the address
    // of the result in apple and pear, so mData has to hold the records for as long as the tests
    // use those pointers.
    Game::ContentTypeInfo& fruit(const std::string& name, int revenue)
    {
        std::unique_ptr<Game::ContentTypeInfo> info(new Game::ContentTypeInfo);
        info->name = name;
        info->home = Game::TC_ORCHARD;
        info->product = Game::C_FRUIT;
        info->price = 80;
        info->revenue = revenue;
        info->catalogPicture = name;
        info->yieldInfo.reset(new Game::YieldInfo);
        info->yieldInfo->fitnessWeight = 2;
        info->yieldInfo->weatherWeight = 1;
        info->yieldInfo->bonusPrice = 1.5f;
        info->yieldInfo->discountPrice = 0.5f;
        mData.storeContentType(std::move(info));
        // The move above has left info empty, so the record is looked up again by its name; the
        // cast lifts the const of the getter to give a changeable reference.
        return const_cast<Game::ContentTypeInfo&>(*mData.getContentType(name));
    }

    // Each call makes a new object with no owner here; callers pass it straight on to createPlans
    // or setProperties and keep no pointer to it.
    static Game::TileContentProperties* choice(const Game::ContentTypeInfo* item)
    {
        Game::TileContentProperties* props = new Game::TileContentProperties;
        props->setItem(item);
        return props;
    }
    // The cast is unchecked: the plan must hold content already, and that content must be an
    // orchard.
    static Orchard& orchardOf(const TileContentPlan* plan) { return static_cast<Orchard&>(*plan->getContent()); }

    /// A planted orchard placed ready-made, as a scenario places one.
    TileContentPlan* placeOrchard(Game::Tile* at, const Game::ContentTypeInfo* item)
    {
        // The final true places the orchard finished, with its tree standing and no digging or
        // planting. The digging tests pass false and null properties instead, which leaves a build
        // job and no tree. One tile goes in, so the front plan is the one wanted.
        return manager->createPlans({at}, Game::TC_ORCHARD, choice(item), true).front();
    }

    // Besides returning the record, this sets scenario.season, which is why tests also call it as
    // a bare statement before placing an orchard. Index 0 serves as spring and 1 as summer, and
    // summer alone gets weather 1.
    Game::SeasonInfo season(int index)
    {
        scenario.season = index;
        Game::SeasonInfo info;
        info.season = index;
        info.weather = index == 1 ? 1 : 0;
        return info;
    }

    /// Sends the workers and ticks until the workplace has no job of that type any more.
    ::testing::AssertionResult workOff(Game::Workplace* wp, Game::WorkType type,
                                       const std::vector<Game::Worker*>& workers, float seconds,
                                       const std::function<void()>& watch = nullptr)
    {
        // The job has to be posted before the call; a missing job or one of another type fails at
        // once instead of waiting for it to appear.
        if (!wp->getJob() || wp->getJob()->getWorkType() != type)
            return ::testing::AssertionFailure() << "no job of the type";
        // Workers still registered at the workplace from an earlier job get up to 60 s to leave,
        // so the ones sent below start on this job afresh.
        if (!tickUntil([&] { return wp->getWorkers().empty(); }, 60.0f))
            return ::testing::AssertionFailure() << "the workers stay";
        // The player's order ends whatever they are idling at.
        for (Game::Worker* worker : workers)
        {
            worker->cancelAssignment(true);
            send(worker, wp);
        }
        // The watcher runs before the job is checked, so it also sees the state in which the job
        // has just gone. A job of another type counts as done too, since one kind of work can
        // follow another at the same workplace.
        const auto done = [&] {
            if (watch)
                watch();
            return !wp->getJob() || wp->getJob()->getWorkType() != type;
        };
        if (tickUntil(done, seconds))
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        // Reached on a timeout, when done last saw the job still posted, which is why the job is
        // read below without a null check. The text gathers activity states, workers, entries and
        // spots to show where the work got stuck.
        failure << "job left with activities in states";
        for (const Game::Activity* activity : wp->getJob()->getActivities())
            failure << " " << activity->getTag() << ":" << activity->getState();
        // A worker without a current state is printed as -1, so a null state does not break the
        // report.
        for (const Game::Worker* worker : workers)
            failure << " worker at " << worker->getPosition2D() << (worker->getCurrentAssignment() ? " busy" : " idle")
                    << " state " << (worker->getCurrentState() ? worker->getCurrentState()->getType() : -1) << " able "
                    << worker->isAbleToWork();
        for (const Game::Entry* entry : wp->getEntries())
            failure << " entry " << entry->getPosition();
        for (const Game::Activity* activity : wp->getJob()->getActivities())
            failure << " spot " << activity->getSpots().front()->getPosition();
        return failure;
    }

    const Game::ContentTypeInfo* apple = nullptr;
    const Game::ContentTypeInfo* pear = nullptr;
};

// Counts by getVisible(), the flag that setVisible() sets on the entity itself. isVisible() would
// also take in rendering distance and visibility flags.
int visibleBranches(const std::vector<Ogre::Entity*>& entities)
{
    int shown = 0;
    for (const Ogre::Entity* entity : entities)
        shown += entity->getVisible() ? 1 : 0;
    return shown;
}

/// The models carried by the tag points whose entities are shown, in the tag points' order.
std::vector<Game::Model*> shownTagModels(const std::vector<Game::MovableModel*>& carried)
{
    std::vector<Game::Model*> shown;
    for (const Game::MovableModel* movable : carried)
    {
        // The first entity speaks for the whole model, so each model needs at least one. Its flag
        // can be read even when a batch has taken the model out of the scene.
        if (movable->getModel()->getEntities().front()->getVisible())
            shown.push_back(movable->getModel());
    }
    return shown;
}

/// Every model is out of the scene and drawn by its instanced object.
bool allDrawnByTheBatch(const std::vector<Game::Model*>& models)
{
    // An empty list passes, so callers assert first that they have models to check.
    for (const Game::Model* model : models)
    {
        // Both halves matter: a model without a parent node but without an instanced object either
        // would be drawn by nobody, and one with both would be drawn twice.
        if (model->getRootNode()->getParent() || !model->isInstanced())
            return false;
    }
    return true;
}

/// The pile models that are shown, main models first by pile, then the others.
std::vector<Game::Model*> shownPileModels(const Game::DroppingPhase& dropping)
{
    std::vector<Game::Model*> shown;
    for (const auto& area : dropping.getDropAreas())
    {
        for (Game::Model* model : area->models)
        {
            if (model->getEntities().front()->getVisible())
                shown.push_back(model);
        }
        if (area->bigModel->getEntities().front()->getVisible())
            shown.push_back(area->bigModel);
    }
    return shown;
}

// Takes copies so that sorting leaves the callers' lists alone. The pointers are compared as
// sorted lists, not as sets, so a model batched twice makes the result false.
bool sameModels(std::vector<Game::Model*> a, std::vector<Game::Model*> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// One hidden entity makes the model count as hidden, and a model without entities counts as shown.
// This asks isVisible(), unlike the helpers above that read the plain flag.
bool pileModelShown(const Game::Model* model)
{
    for (const Ogre::Entity* entity : model->getEntities())
    {
        if (!entity->isVisible())
            return false;
    }
    return true;
}

} // namespace

TEST_F(OrchardFarm, AnOrchardIsDugPlantedAndGrowsThroughAYearUntilItsFallenFruitIsPicked)
{
    season(0);
    // With false and no properties the orchard is only planned: it starts as a build job, and the
    // kind of tree stays open until setProperties is called further down.
    TileContentPlan* plan = manager->createPlans({tile(1, 1, 1)}, Game::TC_ORCHARD, nullptr, false).front();
    Orchard& orchard = orchardOf(plan);
    Game::Workplace* wp = plan->getWorkplace();
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_BUILD_ORCHARD);
    EXPECT_NE(orchard.getSticks(), nullptr);
    ASSERT_NE(orchard.getHoleNode(), nullptr);
    EXPECT_FLOAT_EQ(orchard.getHoleNode()->getScale().x, 0.2f);
    EXPECT_FALSE(wp->getEntries().empty());

    // The dig: the pit grows and earth heaps up beside the digger.
    const std::vector<Game::Worker*> hands = {hire(), hire(BundledFarmScene::kWestEntrance + Ogre::Vector2(1, 0))};
    send(hands[0], wp);
    // The heap is gone by the time the wait ends, so its highest stage and its entity's name are
    // recorded on the way. The name is kept rather than a pointer because the entity is looked up
    // after it has been destroyed.
    int pileStage = 0;
    std::string pileEntity;
    ASSERT_TRUE(tickUntil(
        [&] {
            if (orchard.getDirtPile())
            {
                pileStage = std::max(pileStage, orchard.getDirtPile()->getStage());
                if (orchard.getDirtPile()->getEntity())
                    pileEntity = orchard.getDirtPile()->getEntity()->getName();
            }
            return orchard.isOperational();
        },
        400.0f));
    EXPECT_EQ(pileStage, 5);
    EXPECT_EQ(orchard.getDirtPile(), nullptr);
    EXPECT_FALSE(mScene->hasEntity(pileEntity)) << "the pile itself goes at once";
    // A copy of the heap fades away on the application's fader over 3 s and goes with the fade.
    EXPECT_EQ(&orchard.getFader(), &applicationFader());
    // The fader is advanced by hand from here on. The loop stops at the first frame at or past 2.9
    // s, still short of the 3 s, and the five frames after it must carry the fade over the end.
    EXPECT_EQ(applicationFader().getFadeCount(), 1u);
    EXPECT_EQ(fadingCopiesOf(pileEntity), std::make_pair(1, 1));
    for (float faded = 0.0f; faded < 2.9f; faded += kFrame)
        applicationFader().update(kFrame);
    EXPECT_EQ(fadingCopiesOf(pileEntity), std::make_pair(1, 1)) << "still fading after 2.9 s of 3";
    for (int frame = 0; frame < 5; ++frame)
        applicationFader().update(kFrame);
    EXPECT_EQ(applicationFader().getFadeCount(), 0u);
    EXPECT_EQ(fadingCopiesOf(pileEntity), std::make_pair(0, 0));
    EXPECT_EQ(orchard.getSticks(), nullptr);
    EXPECT_FLOAT_EQ(orchard.getHoleNode()->getScale().x, 1.0f);
    EXPECT_TRUE(orchard.needsPropertiesChoice()) << "the player is asked for a tree";
    EXPECT_EQ(orchard.getTree(), nullptr);

    // The player chooses apples: the planting follows.
    orchard.setProperties(choice(apple));
    // Choosing the properties has to post the planting job right away, because workOff fails when
    // it finds none.
    ASSERT_NE(wp->getJob(), nullptr);
    bool seedling = false;
    bool seedlingInHand = false;
    // Both sights are passing ones: the seedling leaves the hand when it is put in, and the tree
    // replaces it when the job ends. The flags are therefore set while the job runs and stay set
    // once they have been true.
    ASSERT_TRUE(workOff(wp, Game::W_PLANT_ORCHARD, {hands[0]}, 400.0f, [&] {
        seedling = seedling || orchard.getSeedling();
        // The planter holds a seedling of the kind chosen until he puts it in.
        const Ogre::Entity* inHand = hands[0]->getCharacter()->getToolEntity(true);
        seedlingInHand = seedlingInHand || (inHand && inHand->getMesh()->getName() == "tree_apple_1.mesh");
    }));
    EXPECT_TRUE(seedlingInHand) << "the planter carried a seedling of the orchard's kind";
    EXPECT_TRUE(seedling) << "the planter put a seedling in the pit";
    EXPECT_EQ(orchard.getSeedling(), nullptr) << "the tree took its place";
    EXPECT_FALSE(orchard.isPlanted());
    ASSERT_NE(orchard.getTree(), nullptr);
    // The reference is used to the end of the test, across stages, seasons and a harvest, so it
    // relies on the orchard keeping the same tree object throughout.
    OrchardTree& tree = *orchard.getTree();
    EXPECT_EQ(orchard.getTreeKindName(), "apple");
    EXPECT_EQ(tree.getStage(), 1);
    EXPECT_EQ(tree.getState(), OrchardTree::TS_BLOSSOMING);
    EXPECT_EQ(tree.getTreeNode()->getParent(), orchard.getNode());
    EXPECT_EQ(events.points_.size(), 1u);
    // A seedling bears nothing: no blossom shows.
    EXPECT_EQ(tree.getGrowthPhase().getGrown(), 0);

    // A grown tree, as a scenario places one, bears eight fruit.
    orchard.setTreeStage(3);
    EXPECT_EQ(orchard.getProperties()->mAmount, 8);

    // Summer: the fruit grows, ripens after 50 s and falls over 10 x 3 + 20 s.
    manager->onSeasonStarted(season(1));
    ASSERT_EQ(tree.getState(), OrchardTree::TS_FRUIT_GROWING);
    // The number of piles follows the produce, not the fruit seen on the tree: total is matched
    // against the drop areas and the picked produce, while getGrownFruits() counts what hangs and
    // falls.
    const int total = tree.getProduceTotal();
    ASSERT_GT(total, 0);
    ASSERT_TRUE(tickUntil([&] { return tree.getState() == OrchardTree::TS_DROPPING; }, 60.0f));
    EXPECT_FLOAT_EQ(tree.getDroppingPhase().getDroppingDuration(), 50.0f);
    const int grown = tree.getDroppingPhase().getGrownFruits();
    EXPECT_GT(grown, 0);
    ASSERT_EQ(static_cast<int>(tree.getDroppingPhase().getDropAreas().size()), total);
    ASSERT_TRUE(tickUntil([&] { return tree.getState() == OrchardTree::TS_HARVEST; }, 60.0f));
    EXPECT_EQ(tree.getDroppingPhase().getOnTreeFruits(), 0) << "every grown fruit fell";
    for (const auto& area : tree.getDroppingPhase().getDropAreas())
    {
        EXPECT_FLOAT_EQ(area->phase, 1.0f);
        EXPECT_TRUE(pileModelShown(area->bigModel));
    }

    // The harvest: a pick per pile, the outer ring after the inner one.
    ASSERT_NE(wp->getJob(), nullptr);
    ASSERT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_ORCHARD);
    // Cleared so that the count after the picking holds this harvest alone, one event for each
    // pile.
    events.produced.clear();
    ASSERT_TRUE(workOff(wp, Game::W_HARVEST_ORCHARD, hands, 900.0f));
    EXPECT_EQ(static_cast<int>(events.produced.size()), total);
    for (const auto& produce : events.produced)
        EXPECT_EQ(produce.first, "apple_red");
    for (const auto& area : tree.getDroppingPhase().getDropAreas())
    {
        EXPECT_FLOAT_EQ(area->phase, 0.0f);
        EXPECT_FALSE(pileModelShown(area->bigModel));
    }

    // The summer's end costs a point of fitness; the unpruned tree overgrows.
    manager->onSeasonEnded(season(1));
    // The orchard began with the 3 points set in SetUp, so one lost leaves 2. Nobody pruned, and
    // that missing point is what the spring turns into overgrowth and a pruning job.
    EXPECT_EQ(orchard.getFitness(), 2);

    // Spring: still a good season (2 of 3), blossoms again, and the pruning is posted.
    manager->onSeasonStarted(season(0));
    // Twice the fitness, 2 x 2 = 4, reaches the maximum of 3, so the spring counts as good and
    // grow rises from 0 to 1.
    EXPECT_EQ(orchard.getGrow(), 1);
    EXPECT_EQ(tree.getStage(), 3) << "a grown tree needs two good seasons to rise";
    EXPECT_EQ(tree.getState(), OrchardTree::TS_BLOSSOMING);
    EXPECT_TRUE(tree.getDroppingPhase().getDropAreas().empty()) << "last year's piles are gone";
    // Overgrowth is the lost share of the fitness: (3 - 2) / 3 = 1/3. Pruning brings the fitness
    // back to 3 and with it the overgrowth to 0.
    EXPECT_NEAR(tree.getOverGrowing().getOvergrowth(), 1.0f / 3.0f, 1e-5f);
    ASSERT_NE(wp->getJob(), nullptr);
    ASSERT_TRUE(workOff(wp, Game::W_MAINTAIN_ORCHARD, hands, 400.0f));
    EXPECT_EQ(orchard.getFitness(), 3);
    EXPECT_EQ(tree.getOverGrowing().getShown(), 0);
    EXPECT_FLOAT_EQ(tree.getOverGrowing().getOvergrowth(), 0.0f);

    // The blossoms reach full growth after 70 s.
    ASSERT_TRUE(tickUntil([&] { return tree.getState() == OrchardTree::TS_BLOSSOMED; }, 80.0f));
}

TEST_F(OrchardFarm, ADigTakenUpAgainAfterAnAbortKeepsItsDirtPile)
{
    TileContentPlan* plan = manager->createPlans({tile(1, 0, 0)}, Game::TC_ORCHARD, nullptr, false).front();
    Orchard& orchard = orchardOf(plan);
    Game::Worker* digger = hire();
    Game::Activity* dig = plan->getWorkplace()->getJob()->getActivities().front();

    // The dig is driven by hand from here, without ticking the farm. The order follows that of a
    // real dig: set the time, start the activity, tell the orchard, then advance the activity and
    // report its progress.
    dig->setTime(10.0f);
    ASSERT_TRUE(dig->tryStart());
    orchard.onActivityStarted(dig, digger);
    // 5 of 10 s puts the dig at one half before the orchard hears of any progress. The pile
    // measures from that share, so it begins at stage 0 instead of jumping ahead; 2.5 s more bring
    // the dig to three quarters and the pile to stage 1.
    dig->update(5.0f);
    orchard.onActivityProgress(dig);
    ASSERT_NE(orchard.getDirtPile(), nullptr);
    Orchard::DirtPile* pile = orchard.getDirtPile();
    EXPECT_EQ(pile->getStage(), 0) << "the pile starts where the dig's share stands";
    dig->update(2.5f);
    orchard.onActivityProgress(dig);
    EXPECT_EQ(pile->getStage(), 1);

    // The digger is called away; the dig is planned anew when he or another takes it up.
    dig->abort();
    // The activity takes its time anew and counts from 0 again, while the orchard still holds the
    // pile from the first attempt. Progress lower than what the pile has seen must therefore
    // neither replace it nor shrink it.
    dig->setTime(10.0f);
    ASSERT_TRUE(dig->tryStart());
    orchard.onActivityStarted(dig, digger);
    EXPECT_EQ(orchard.getDirtPile(), pile);
    // Ten steps of 1 s cover the whole dig, each reported to the orchard so that the pile can rise
    // between them.
    for (float worked = 0.0f; worked < 10.0f; worked += 1.0f)
    {
        dig->update(1.0f);
        orchard.onActivityProgress(dig);
    }
    EXPECT_GE(pile->getStage(), 2) << "the pile grows on from where it was";

    // A new season starts an interrupted dig over.
    manager->onSeasonStarted(season(0));
    EXPECT_EQ(orchard.getDirtPile(), nullptr);
    EXPECT_FLOAT_EQ(orchard.getHoleNode()->getScale().x, 0.2f);
}

TEST_F(OrchardFarm, TheDirtPileRisesOneLevelAtATimeAndIsFullJustBeforeTheDigEnds)
{
    Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode();
    TileContentPlan* plan = manager->createPlans({tile(1, 0, 0)}, Game::TC_ORCHARD, nullptr, false).front();
    (void)plan; // the factory lives with the manager
    // A pile of its own on a bare node, apart from the orchard's, lets the test give exact
    // progress values. As a local it is destroyed with the test body, before TearDown.
    Orchard::DirtPile pile(node);
    EXPECT_FALSE(pile.isStarted());
    pile.start(0.0f);
    struct Step
    {
        float progress;
        int stage;
    };
    // The steps run in order on one pile, so each stage depends on those before. 0.85 stands twice
    // on purpose: the first update lifts the pile from 1 to 2 and the second, with the same
    // progress, from 2 to 3, showing that one update raises it by one level at most.
    const Step steps[] = {{0.0f, 0}, {0.1f, 0}, {0.3f, 1}, {0.85f, 2}, {0.85f, 3}, {0.9f, 4}, {0.94f, 5}, {1.0f, 5}};
    for (const Step& step : steps)
    {
        pile.update(step.progress);
        EXPECT_EQ(pile.getStage(), step.stage) << step.progress;
    }
    // Progress may stand still but not go back. The pile started at 0 and has reached 1.0, so 0.5
    // breaks the asserted condition, 1.0 <= 0.5 - 0.
    EXPECT_ASSERTION(pile.update(0.5f), "isStarted() && mProgress <= progress - mStartProgress");
}

TEST_F(OrchardFarm, AnOrchardWithoutFitnessToLoseAndAKindWithoutUnderscoreGrowSoundly)
{
    // Replaces the 3 of SetUp before the orchard is placed, so that its maximum fitness is 0.
    scenario.areaValues[{1, Game::TC_ORCHARD}] = 0;
    season(0);
    TileContentPlan* plan = placeOrchard(tile(1, 2, 2), pear);
    Orchard& orchard = orchardOf(plan);
    ASSERT_NE(orchard.getTree(), nullptr);
    EXPECT_EQ(orchard.getTreeKindName(), "pear");
    EXPECT_EQ(orchard.getMaxFitness(), 0);
    EXPECT_FLOAT_EQ(orchard.getTree()->getOverGrowing().getOvergrowth(), 0.0f);
    EXPECT_EQ(orchard.getTree()->getOverGrowing().getShown(), 0);

    manager->onSeasonStarted(season(0));
    // 0 of 0 would pass a plain "twice the fitness reaches the maximum", since 0 >= 0, so this
    // case must be decided apart from that comparison.
    EXPECT_EQ(orchard.getGrow(), 0) << "without fitness no season is a good one";
    EXPECT_EQ(orchard.getTree()->getStage(), 1);
    EXPECT_EQ(plan->getWorkplace()->getJob(), nullptr) << "nothing to prune";
    // A lost share of a maximum of 0 would be 0 / 0, which is NaN in floating point; the check
    // after the season's start makes sure none comes out of the update either.
    EXPECT_FALSE(std::isnan(orchard.getTree()->getOverGrowing().getOvergrowth()));
}

TEST_F(OrchardFarm, RipeFruitFallsIntoPilesByClassInRingsAroundTheTree)
{
    season(1);
    TileContentPlan* plan = placeOrchard(tile(1, 0, 2), apple);
    Orchard& orchard = orchardOf(plan);
    orchard.setTreeStage(5);
    // Fixed by hand so that the piles can be foretold: 2 + 2 + 1 = 5, with two of class 1, two of
    // class 2 and one of class 3. This comes after setTreeStage, which brings an amount of its
    // own, and before the fruit phase that uses it.
    orchard.getProperties()->mAmountByQuality = {{0, 0}, {1, 2}, {2, 2}, {3, 1}};
    OrchardTree& tree = *orchard.getTree();
    tree.enterFruitPhase();
    ASSERT_EQ(tree.getState(), OrchardTree::TS_FRUIT_GROWING);
    // Reaching full growth moves the tree on to dropping within this very call, without a tick. At
    // stage 5 the falling then takes 10 x 5 + 20 = 70 s.
    tree.getFruitGrowthPhase().setGrowth(1.5f);
    EXPECT_FLOAT_EQ(tree.getFruitGrowthPhase().getGrowth(), 1.0f) << "growth is clamped";
    ASSERT_EQ(tree.getState(), OrchardTree::TS_DROPPING);
    EXPECT_FLOAT_EQ(tree.getDroppingPhase().getDroppingDuration(), 70.0f);

    const auto& areas = tree.getDroppingPhase().getDropAreas();
    ASSERT_EQ(areas.size(), 5u);
    // The three tables share the index of the pile. models leaves out the main model, which
    // bigModel holds separately.
    const int classes[] = {1, 1, 3, 2, 2};
    const std::size_t models[] = {4, 4, 11, 11, 11};
    const Ogre::Vector3 ring[] = {Ogre::Vector3(1.5f, 0, 0), Ogre::Vector3(-1.5f, 0, 0), Ogre::Vector3(0, 0, 1.5f),
                                  Ogre::Vector3(0, 0, -1.5f)};
    for (std::size_t i = 0; i < areas.size(); ++i)
    {
        EXPECT_EQ(areas[i]->quality, classes[i]) << i;
        EXPECT_EQ(areas[i]->models.size(), models[i]) << i;
        EXPECT_FLOAT_EQ(areas[i]->phase, 0.0f) << "nothing has fallen yet";
        if (i < 4)
        {
            // A pick may lie up to 0.5 off its ring point along x and along z, so the farthest it
            // can be is the diagonal, 0.5 x sqrt(2), about 0.71. The fifth pile has no entry in
            // ring and is checked after the loop.
            EXPECT_LE(areas[i]->pick.distance(ring[i]), 0.5f * std::sqrt(2.0f) + 1e-4f) << i;
        }
    }
    // The second ring starts over in the direction of the first pile, farther out at 2.25, and
    // allows an offset of 1 along both axes, hence sqrt(2), about 1.41.
    EXPECT_LE(areas[4]->pick.distance(Ogre::Vector3(2.25f, 0, 0)), std::sqrt(2.0f) + 1e-4f)
        << "the second ring lies beyond the first";

    // Branches of an unpruned tree: none at 0, the leading half at 0.5, all at 1.
    Game::OverGrowing& branches = tree.getOverGrowing();
    ASSERT_EQ(branches.getBranches().size(), 4u);
    // With four branches, 0.5 shows 2 and 1.0 shows 4. Zero comes last so that branches already
    // shown have to be hidden again.
    const std::pair<float, int> overgrowth[] = {{0.5f, 2}, {1.0f, 4}, {0.0f, 0}};
    for (const auto& c : overgrowth)
    {
        branches.setOvergrowth(c.first);
        EXPECT_EQ(branches.getShown(), c.second) << c.first;
        EXPECT_EQ(visibleBranches(branches.getBranches()), c.second) << c.first;
    }

    // A pile half picked shows half its models; picked empty, its main model goes too.
    DropArea& pile = *areas[3];
    // The pile is filled first because nothing has fallen yet. It is of class 2 with 11 models, so
    // half of it is 5.5, and 6 are expected to stay; the main model is not in that count and goes
    // when nothing remains.
    pile.fill(1.0f);
    pile.setRemaining(0.5f);
    int half = 0;
    for (const Game::Model* model : pile.models)
        half += pileModelShown(model) ? 1 : 0;
    EXPECT_EQ(half, 6);
    EXPECT_TRUE(pileModelShown(pile.bigModel));
    pile.setRemaining(0.0f);
    EXPECT_FALSE(pileModelShown(pile.bigModel));

    // The fruit keeps falling one at a time until every fruit is down.
    const int grown = tree.getDroppingPhase().getGrownFruits();
    ASSERT_GT(grown, 0);
    ASSERT_TRUE(tickUntil([&] { return tree.getState() == OrchardTree::TS_HARVEST; }, 80.0f));
    EXPECT_EQ(tree.getDroppingPhase().getOnTreeFruits(), 0);
    EXPECT_TRUE(tree.getDroppingPhase().isFinished());
    ASSERT_NE(plan->getWorkplace()->getJob(), nullptr);
    ASSERT_EQ(plan->getWorkplace()->getJob()->getWorkType(), Game::W_HARVEST_ORCHARD);

    // A pick per pile; the pile of the second ring waits for the one in front of it.
    const std::vector<Game::Activity*>& picks = plan->getWorkplace()->getJob()->getActivities();
    ASSERT_EQ(picks.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(picks[i]->getPrerequisites().empty()) << i;
        EXPECT_TRUE(picks[i]->isReady()) << i;
    }
    // Pile 4 at about (2.25, 0, 0) lies behind pile 0 at about (1.5, 0, 0), so its pick depends on
    // that one alone and not on the whole inner ring.
    EXPECT_EQ(picks[4]->getPrerequisites(), std::vector<Game::Activity*>{picks[0]});
    EXPECT_TRUE(picks[4]->isWaiting());
    ASSERT_TRUE(picks[1]->tryStart());
    picks[1]->finish();
    // The workplace has to step after a pick is finished before the waiting pick is looked at,
    // here and again after the pick that really opens it.
    plan->getWorkplace()->step();
    EXPECT_TRUE(picks[4]->isWaiting()) << "another pile of the first ring does not open it";
    ASSERT_TRUE(picks[0]->tryStart());
    picks[0]->finish();
    plan->getWorkplace()->step();
    EXPECT_TRUE(picks[4]->isReady());
}

TEST_F(OrchardFarm, ASpringIsAGoodSeasonWhenItStartsWithAtLeastHalfTheFitness)
{
    // A season is good when twice the fitness reaches the maximum: 2 of 4 gives 4 >= 4 and 2 of 3
    // gives 4 >= 3, while 1 of 4 and 1 of 3 both give 2 and fall short.
    struct Case
    {
        int maxFitness;
        int fitness;
        int grow;
    };
    // An orchard without fitness has no share of it: by the same rule its springs are never good.
    const Case cases[] = {{4, 2, 1}, {4, 1, 0}, {3, 2, 1}, {3, 1, 0}, {0, 0, 0}};
    int placed = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fitness) + " of " + std::to_string(c.maxFitness));
        // Set again in each round, because the spring started at the end of the round before has
        // left scenario.season at 0.
        season(1);
        scenario.areaValues[{1, Game::TC_ORCHARD}] = c.maxFitness;
        // Gives each round its own tile: rounds 0 to 2 take (0, 2), (1, 2) and (2, 2), rounds 3
        // and 4 take (0, 1) and (1, 1).
        Orchard& orchard = orchardOf(placeOrchard(tile(1, placed % 3, 2 - placed / 3), apple));
        ++placed;
        ASSERT_NE(orchard.getTree(), nullptr);
        orchard.setTreeStage(3);
        // A new orchard stands at full fitness, so taking away the difference leaves the wanted
        // value: 4 - 1 = 3 points lost leave 1.
        orchard.removeFitness(c.maxFitness - c.fitness);
        ASSERT_EQ(orchard.getFitness(), c.fitness);
        // The season is started on this orchard directly, not through the manager, so the orchards
        // of earlier rounds are left out of it.
        orchard.startSeason(season(0));
        EXPECT_EQ(orchard.getGrow(), c.grow);
        EXPECT_EQ(orchard.getTree()->getStage(), 3) << "a grown tree needs two good seasons to rise";
    }
}

TEST_F(OrchardFarm, EachPruningGivesBackAPointAndTheFinishedJobTheRest)
{
    season(1);
    TileContentPlan* plan = placeOrchard(tile(1, 0, 1), apple);
    Orchard& orchard = orchardOf(plan);
    // Takes the fitness from 3 to 0 before the job is made, since the job gets one pruning for
    // each point missing at that time.
    orchard.removeFitness(3);
    Game::JobFactory::single().createMaintainJob(plan);
    Game::Workplace* wp = plan->getWorkplace();
    ASSERT_NE(wp->getJob(), nullptr);
    ASSERT_EQ(wp->getJob()->getWorkType(), Game::W_MAINTAIN_ORCHARD);
    // A copy of the list, not a reference, because the workplace drops the job after the last
    // pruning while the loop is still running over it.
    const std::vector<Game::Activity*> prunes = wp->getJob()->getActivities();
    ASSERT_EQ(prunes.size(), 3u) << "one pruning per point lost";
    std::vector<int> fitness;
    for (Game::Activity* prune : prunes)
    {
        ASSERT_TRUE(prune->tryStart());
        prune->finish();
        wp->step();
        fitness.push_back(orchard.getFitness());
    }
    EXPECT_EQ(fitness, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(wp->getJob(), nullptr);
}

TEST_F(OrchardFarm, BlossomsReachFullGrowthAfterSeventySecondsOfTheFarmsTime)
{
    season(0);
    Orchard& orchard = orchardOf(placeOrchard(tile(1, 1, 0), apple));
    ASSERT_NE(orchard.getTree(), nullptr);
    orchard.setTreeStage(2);
    OrchardTree& tree = *orchard.getTree();
    tree.enterBlossomPhase();
    ASSERT_EQ(tree.getState(), OrchardTree::TS_BLOSSOMING);
    // elapsed runs on through both loops, so the 70 s are bracketed by half a second on either
    // side. Growth begins at 0.3, and at an even pace it would stand near 0.995 after 69.5 s, well
    // above the 0.95 asked for.
    float elapsed = 0.0f;
    for (; elapsed < 69.5f; elapsed += kFrame)
        Game::GameplayHub::single().updateAnimables(kFrame);
    EXPECT_EQ(tree.getState(), OrchardTree::TS_BLOSSOMING) << "still growing after " << elapsed << " s";
    EXPECT_GT(tree.getGrowthPhase().getGrowth(), 0.95f);
    for (; elapsed < 70.5f; elapsed += kFrame)
        Game::GameplayHub::single().updateAnimables(kFrame);
    EXPECT_EQ(tree.getState(), OrchardTree::TS_BLOSSOMED) << "after " << elapsed << " s";
    EXPECT_FLOAT_EQ(tree.getGrowthPhase().getGrowth(), 1.0f);
}

TEST_F(OrchardFarm, AFallingPhaseWithoutDroppingTimeHasAllItsFruitDownAtOnce)
{
    // A tree brought back falling over a dropping time of nothing, as a damaged save might hold it.
    int placed = 0;
    // A time left of 5 s contradicts the duration of 0, while 0 s agrees with it; both must end
    // the same way.
    for (float timeout : {5.0f, 0.0f})
    {
        SCOPED_TRACE("time left " + std::to_string(timeout));
        season(1);
        TileContentPlan* plan = placeOrchard(tile(1, 2, placed++), apple);
        Orchard& orchard = orchardOf(plan);
        ASSERT_NE(orchard.getTree(), nullptr);
        orchard.setTreeStage(2);
        // Three fruit of class 2 match the three grown fruit and the three drop areas written into
        // the record below.
        orchard.getProperties()->mAmountByQuality = {{0, 0}, {1, 0}, {2, 3}, {3, 0}};
        OrchardTree& tree = *orchard.getTree();
        // The visuals of the placed tree go first, then the state is restored, and the visuals are
        // built again from it. Building before restoring would show the tree as it was placed.
        tree.clearVisuals();
        // The set makes the records and nothing here deletes them, so it is kept in scope for the
        // whole round, while saved and the drop areas are in use.
        Game::SavedRecordSet records;
        Game::SavedOrchardTree& saved = *records.make<Game::SavedOrchardTree>();
        saved.stage = 2;
        saved.state = OrchardTree::TS_DROPPING;
        saved.fruit.growth = 1.0f;
        saved.fruit.grown = 3;
        saved.dropping.grownFruits = 3;
        saved.dropping.onTreeFruits = 3;
        saved.dropping.duration = 0.0f;
        saved.dropping.timeout = timeout;
        for (float x : {1.5f, -1.5f, 0.0f})
        {
            Game::SavedDropArea* area = records.make<Game::SavedDropArea>();
            area->pickX = x;
            // Puts the piles at (1.5, 0), (-1.5, 0) and (0, 1.5), three different points at the
            // distance of the inner ring.
            area->pickZ = x == 0.0f ? 1.5f : 0.0f;
            saved.dropping.dropAreas.push_back(area);
        }
        tree.restoreFrom(saved);
        tree.buildVisuals(true);

        // A single frame must be enough: with a duration of 0 there is no span over which the fall
        // could be spread.
        Game::GameplayHub::single().updateAnimables(kFrame);
        EXPECT_EQ(tree.getState(), OrchardTree::TS_HARVEST);
        const Game::DroppingPhase& dropping = tree.getDroppingPhase();
        EXPECT_TRUE(dropping.isFinished());
        EXPECT_FALSE(dropping.isFalling());
        ASSERT_EQ(dropping.getDropAreas().size(), 3u);
        for (const auto& area : dropping.getDropAreas())
            EXPECT_FLOAT_EQ(area->phase, 1.0f);
        ASSERT_NE(plan->getWorkplace()->getJob(), nullptr);
        EXPECT_EQ(plan->getWorkplace()->getJob()->getWorkType(), Game::W_HARVEST_ORCHARD);
        // Down is down: later frames neither drop it again nor post a second harvest.
        const Game::Job* harvest = plan->getWorkplace()->getJob();
        // The harvest is compared by its address, so a second one put in the place of the first
        // would be noticed even though its type is the same.
        Game::GameplayHub::single().updateAnimables(kFrame);
        EXPECT_EQ(plan->getWorkplace()->getJob(), harvest);
    }
}

TEST_F(OrchardFarm, TimeStandingStillHoldsTheTree)
{
    season(0);
    TileContentPlan* plan = placeOrchard(tile(1, 1, 0), apple);
    Orchard& orchard = orchardOf(plan);
    orchard.setTreeStage(2);
    OrchardTree& tree = *orchard.getTree();
    tree.enterBlossomPhase();
    const float before = tree.getGrowthPhase().getGrowth();
    EXPECT_FLOAT_EQ(before, 0.3f);
    // The same call that makes the blossoms grow is made for 100 frames while frozen and for 100
    // after, so the flag alone accounts for the difference.
    scenario.frozen = true;
    for (int frame = 0; frame < 100; ++frame)
        Game::GameplayHub::single().updateAnimables(kFrame);
    EXPECT_FLOAT_EQ(tree.getGrowthPhase().getGrowth(), before);
    scenario.frozen = false;
    for (int frame = 0; frame < 100; ++frame)
        Game::GameplayHub::single().updateAnimables(kFrame);
    EXPECT_GT(tree.getGrowthPhase().getGrowth(), before);
}

TEST_F(OrchardFarm, AJobLeftOverGivesWayToTheHarvestAndAnUnpickedHarvestRotsInSpring)
{
    season(1);
    TileContentPlan* plan = placeOrchard(tile(1, 2, 0), apple);
    Orchard& orchard = orchardOf(plan);
    Game::Workplace* wp = plan->getWorkplace();
    orchard.setTreeStage(2);
    // One point has to be missing for the maintain job to have a pruning in it.
    orchard.removeFitness(1);
    Game::JobFactory::single().createMaintainJob(plan);
    ASSERT_EQ(wp->getJob()->getWorkType(), Game::W_MAINTAIN_ORCHARD);

    // The fruit comes down while nobody pruned: the harvest takes the place.
    orchard.getProperties()->mAmountByQuality = {{0, 0}, {1, 0}, {2, 3}, {3, 0}};
    OrchardTree& tree = *orchard.getTree();
    tree.enterFruitPhase();
    // Full growth is set directly to skip the ripening. What is left is the falling, 10 x 2 + 20 =
    // 40 s at stage 2, inside the 60 s allowed below.
    tree.getFruitGrowthPhase().setGrowth(1.0f);
    ASSERT_TRUE(tickUntil([&] { return tree.getState() == OrchardTree::TS_HARVEST; }, 60.0f));
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_ORCHARD);
    EXPECT_EQ(wp->getJob()->getActivities().size(), 3u);

    // Spring comes before anyone picked: the fruit rotted with its piles, and the pruning is posted.
    manager->onSeasonStarted(season(0));
    EXPECT_EQ(tree.getState(), OrchardTree::TS_BLOSSOMING);
    EXPECT_TRUE(tree.getDroppingPhase().getDropAreas().empty());
    ASSERT_NE(wp->getJob(), nullptr);
    // The point lost at the start was not given back, as the pruning job was replaced before
    // anyone worked on it, so spring finds something to prune again.
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_MAINTAIN_ORCHARD);
}

TEST_F(OrchardFarm, WhatTheTreeShowsIsBatchedAsItBlossomsRipensDropsAndIsPicked)
{
    season(0);
    TileContentPlan* plan = placeOrchard(tile(1, 1, 2), apple);
    Orchard& orchard = orchardOf(plan);
    orchard.setTreeStage(3);
    OrchardTree& tree = *orchard.getTree();
    // This one builder serves the blossoms, then the fruit, then the blossoms again, so the
    // reference is held through the whole test and its content is compared anew after each change.
    const Game::InstancedGeometryBuilder& batch = tree.getStaticGeom().getBuilder();
    // Fetches the geometry on each call, so the count is that of the copies it holds at that
    // moment.
    const auto drawn = [&batch] { return static_cast<HeadlessBatch::Geometry&>(batch.getGeometry()).copies.size(); };

    // Spring: every shown blossom is batched and has left the scene; their growth drives the batch's material.
    tree.enterBlossomPhase();
    const std::vector<Game::Model*> blossoms = shownTagModels(tree.getBlossomModels());
    ASSERT_FALSE(blossoms.empty());
    EXPECT_EQ(static_cast<int>(blossoms.size()), tree.getGrowthPhase().getGrown());
    EXPECT_TRUE(sameModels(batch.getModels(), blossoms));
    EXPECT_EQ(drawn(), blossoms.size());
    EXPECT_TRUE(allDrawnByTheBatch(blossoms));
    ASSERT_EQ(batch.getCreatedMaterials().size(), 1u);
    EXPECT_EQ(batch.getCreatedMaterials().front()->getName(),
              tree.getBlossomMaterial()->getName() + Game::InstancedGeometryBuilder::kInstancedSuffix);
    // The batch draws with its own copy of the material, so growth written to the tree's material
    // would not show; the growth phase has to point at the copy.
    EXPECT_EQ(tree.getGrowthPhase().getMaterial(), batch.getCreatedMaterials().front());
    // A tree planted later grows its blossoms on a material of its own, not on this tree's.
    OrchardTree& young = *orchardOf(placeOrchard(tile(1, 2, 1), apple)).getTree();
    young.enterBlossomPhase();
    ASSERT_TRUE(young.getBlossomMaterial());
    EXPECT_NE(young.getBlossomMaterial()->getName(), tree.getBlossomMaterial()->getName());
    EXPECT_NE(young.getGrowthPhase().getMaterial(), tree.getGrowthPhase().getMaterial());

    // A hidden orchard hides its batch with it; shown again, the batch shows again.
    orchard.setVisible(false);
    EXPECT_FALSE(static_cast<HeadlessBatch::Geometry&>(batch.getGeometry()).visible);
    orchard.setVisible(true);
    EXPECT_TRUE(static_cast<HeadlessBatch::Geometry&>(batch.getGeometry()).visible);

    // Summer: the fruit the produce allows takes the blossoms' place.
    orchard.getProperties()->mAmountByQuality = {{0, 0}, {1, 1}, {2, 3}, {3, 1}};
    // The amounts just set add up to 1 + 3 + 1 = 5, which is fewer than the eight fruit a stage 3
    // tree can carry, so some fruit models stay hidden and out of the batch.
    tree.enterFruitPhase();
    const std::vector<Game::Model*> fruit = shownTagModels(tree.getFruitModels());
    ASSERT_FALSE(fruit.empty());
    EXPECT_LT(fruit.size(), tree.getFruitModels().size()) << "five of the stage's eight";
    EXPECT_TRUE(sameModels(batch.getModels(), fruit));
    EXPECT_EQ(drawn(), fruit.size());
    EXPECT_TRUE(allDrawnByTheBatch(fruit));
    EXPECT_TRUE(shownTagModels(tree.getBlossomModels()).empty());
    ASSERT_EQ(batch.getCreatedMaterials().size(), 1u);
    EXPECT_EQ(tree.getFruitGrowthPhase().getMaterial(), batch.getCreatedMaterials().front());
    EXPECT_EQ(batch.getCreatedMaterials().front()->getName(),
              tree.getFruitMaterial()->getName() + Game::InstancedGeometryBuilder::kInstancedSuffix);

    // Ripe: each fruit that falls leaves the batch and stands in the scene hidden; the piles lie batched.
    tree.getFruitGrowthPhase().setGrowth(1.0f);
    ASSERT_EQ(tree.getState(), OrchardTree::TS_DROPPING);
    Game::DroppingPhase& dropping = tree.getDroppingPhase();
    const int grown = dropping.getGrownFruits();
    ASSERT_TRUE(tickUntil([&] { return dropping.getOnTreeFruits() < grown; }, 30.0f));
    EXPECT_TRUE(sameModels(batch.getModels(), shownTagModels(tree.getFruitModels())));
    // A fruit in the air still counts as on the tree but has left the batch. With five grown, one
    // down and another falling, 4 are on the tree and 3 are batched.
    EXPECT_EQ(static_cast<int>(batch.getModels().size()), dropping.getOnTreeFruits() - (dropping.isFalling() ? 1 : 0));
    for (const Game::MovableModel* movable : tree.getFruitModels())
    {
        const Game::Model* model = movable->getModel();
        if (!model->getEntities().front()->getVisible())
        {
            EXPECT_NE(model->getRootNode()->getParent(), nullptr) << "a fallen fruit is back in the scene, hidden";
        }
    }
    const std::vector<Game::Model*> piles = shownPileModels(dropping);
    ASSERT_FALSE(piles.empty()) << "the first fruit down shows a share of every pile";
    EXPECT_TRUE(sameModels(dropping.getBatchedModels(), piles));
    for (const Game::Model* model : piles)
        EXPECT_EQ(model->getRootNode()->getParent(), nullptr) << "drawn by the ground batch";

    // All down: nothing is left on the tree to batch; every pile model lies in the ground batch.
    ASSERT_TRUE(tickUntil([&] { return tree.getState() == OrchardTree::TS_HARVEST; }, 80.0f));
    EXPECT_TRUE(batch.getModels().empty());
    EXPECT_EQ(drawn(), 0u);
    // The main model of each pile is batched beside the smaller ones, hence the 1 added per pile.
    std::size_t pileModels = 0;
    for (const auto& area : dropping.getDropAreas())
        pileModels += area->models.size() + 1;
    EXPECT_EQ(dropping.getBatchedModels().size(), pileModels);
    EXPECT_TRUE(sameModels(dropping.getBatchedModels(), shownPileModels(dropping)));

    // The first pick gives the piles back to the scene for good, where they shrink as they are picked.
    Game::Workplace* wp = plan->getWorkplace();
    ASSERT_NE(wp->getJob(), nullptr);
    ASSERT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_ORCHARD);
    Game::Activity* pick = wp->getJob()->getActivities().front();
    // Starting the pick by hand, with no worker, shows that the change from batch to scene happens
    // at the start of the picking and not with its progress.
    orchard.onActivityStarted(pick, nullptr);
    EXPECT_TRUE(dropping.getBatchedModels().empty());
    for (const auto& area : dropping.getDropAreas())
    {
        EXPECT_EQ(area->bigModel->getRootNode()->getParent(), orchard.getNode());
        for (const Game::Model* model : area->models)
            EXPECT_EQ(model->getRootNode()->getParent(), orchard.getNode());
    }
    // The pick's tag names its drop area. The value is the share already picked, so 1.0 empties
    // the pile, the opposite sense to setRemaining.
    tree.setDropAreaPick(pick->getTag(), 1.0f);
    EXPECT_FALSE(pileModelShown(dropping.getDropArea(pick->getTag()).bigModel));
    EXPECT_TRUE(dropping.getBatchedModels().empty()) << "picking builds no batch again";

    // Spring clears the year: the batch holds the new blossoms only.
    tree.enterBlossomPhase();
    EXPECT_TRUE(sameModels(batch.getModels(), shownTagModels(tree.getBlossomModels())));
    EXPECT_TRUE(dropping.getBatchedModels().empty());
}
