// Plans and contents on the farm that comes with the game, run headless the
// way the farm runs them: plans made, built by workers, stepped through the
// seasons and removed. The contents are of a plain kind of the tests' own
// (ContentFixture.h), registered with the factory for the types a test
// plans; the real kinds come with their own code.

#include "game/content/CriticalProgressBar.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "game/present/EffectManager.h"
#include "game/terrain/FieldSet.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using ContentTest::PlainContent;
using Game::Tile;
using Game::TileContentManager;
using Game::TileContentPlan;
using Game::Workplace;

namespace
{

using namespace BundledFarmScene;

/// Hears the contents' gameplay events.
class ContentEvents : public Game::GameplayListener
{
public:
    // Each handler keeps the pointer in order of arrival and owns nothing, so a test may compare
    // these entries at any time but may follow them only while the plan still stands.
    void onContentStateChanged(Game::TileContent* content) override { states.push_back(content); }
    void onContentPropertiesChanged(Game::TileContent* content) override { properties.push_back(content); }
    void onContentCritical(Game::TileContent* content) override { critical.push_back(content); }
    // The worker is left unnamed because the tests compare the kind and the content alone. The
    // kind arrives as a plain int, so expectations have to cast the workplace enum to match.
    void onWorkerAssigned(int kind, Game::TileContent* content, Game::Worker*) override
    {
        assigned.emplace_back(kind, content);
    }
    std::vector<Game::TileContent*> states;
    std::vector<Game::TileContent*> properties;
    std::vector<Game::TileContent*> critical;
    std::vector<std::pair<int, Game::TileContent*>> assigned;
};

/** The bundled farm with its routes, the design's activities and rule
    tables, the job icons and a work manager that makes workers on real
    figures; a tile-content manager over them with a recording scenario,
    every tile with its plan icon, and the plain kind registered for the
    plannable types. Field set 1 has 3 x 3 tiles, field set 2 has 2 x 2. */
class ContentFarm : public ContentTest::ContentWorkScene
{
protected:
    // The steps build on one another. The plain kinds take the nav graph from mpTerrain, so the
    // terrain must exist before they are registered, and they must be registered before a test
    // makes its first plan.
    void SetUp() override
    {
        WorkerScene::SetUp();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        enableJobIcons();
        openBundledFarm();
        ContentTest::makeContentAssets();
        startContents(scenario, events);
        kinds.reset(new ContentTest::PlainKinds(
            {Game::TC_FIELD, Game::TC_CORRAL, Game::TC_PATCH, Game::TC_COOP, Game::TC_WILD, Game::TC_PARK},
            &mpTerrain->getNavGraph()));
        // The tests about cash rely on this price: 29 is too little for a carrot and 30 is just
        // enough.
        carrot = &item("carrot", 30);
    }
    // The manager goes first, while the kinds, the scenario and the listener it worked with are
    // still there. The hub is a singleton and outlives the fixture, so the listener has to leave
    // it before this object is destroyed, or the hub would keep a dangling pointer.
    void TearDown() override
    {
        manager.reset();
        kinds.reset();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    // Stores a patch vegetable in the design data and hands back the stored record. Tests may go
    // on changing the home or the rank through the reference, and the manager sees the change,
    // because it is the record itself and not a copy.
    Game::ContentTypeInfo& item(const std::string& name, int price)
    {
        std::unique_ptr<Game::ContentTypeInfo> info(new Game::ContentTypeInfo);
        info->name = name;
        info->home = Game::TC_PATCH;
        info->product = Game::C_VEGETABLE;
        info->price = price;
        info->catalogPicture = name;
        info->yieldInfo.reset(new Game::YieldInfo);
        info->yieldInfo->fitnessWeight = 2;
        info->yieldInfo->weatherWeight = 1;
        mData.storeContentType(std::move(info));
        // The info pointer is empty after the move, so the record is looked up again by name. The
        // lookup gives a const record, and the cast opens it for the tests' later changes.
        return const_cast<Game::ContentTypeInfo&>(*mData.getContentType(name));
    }

    Tile* tile(int fieldSet, int x, int y) const { return mpTerrain->getTile(fieldSet, x, y); }

    // Goes through createPlans, which may split a stroke into several plans, and insists on a
    // single one. Give it one tile for kinds planned tile by tile, such as a patch, and several
    // for a field or a corral. The properties pass to the content, so the caller must not delete
    // them.
    TileContentPlan* plan(Game::TileContentType type, const std::vector<Tile*>& tiles, bool instant = false,
                          Game::TileContentProperties* props = nullptr)
    {
        std::vector<TileContentPlan*> made = manager->createPlans(tiles, type, props, instant);
        // This check does not stop the test, and front() needs at least one plan. Tests that
        // expect a refusal therefore call createPlan on the manager directly.
        EXPECT_EQ(made.size(), 1u);
        return made.front();
    }
    // The cast is unchecked: it holds for contents made by the plain kinds registered in SetUp. A
    // test that registers another kind has to cast to that type itself.
    static PlainContent& contentOf(const TileContentPlan* p) { return static_cast<PlainContent&>(*p->getContent()); }

    // Compares addresses and never follows the pointer, so it can also be asked about a plan that
    // has already been removed.
    bool listed(const TileContentPlan* p) const
    {
        const auto& plans = manager->getPlans();
        return std::find(plans.begin(), plans.end(), p) != plans.end();
    }

    ContentTest::RecordingScenario scenario;
    ContentEvents events;
    std::unique_ptr<ContentTest::PlainKinds> kinds;
    // Points into the design data, which owns the record; it is set at the end of SetUp.
    Game::ContentTypeInfo* carrot = nullptr;
};

// Follows one patch from plan to finished content: first what creation sets up, then the posted
// job, the payment for seed, and last a hired worker who carries the job out while the fixture
// ticks.
TEST_F(ContentFarm, APlanIsBuiltByAWorkerAndBecomesOperational)
{
    // The key is the area id and the content type. The value 3 comes back below as both the
    // fitness and its ceiling.
    scenario.areaValues[{1, Game::TC_PATCH}] = 3;
    TileContentPlan* patch = plan(Game::TC_PATCH, {tile(1, 1, 1)}, false, new Game::TileContentProperties);
    PlainContent& content = contentOf(patch);
    EXPECT_EQ(patch->getTiles(), std::vector<Tile*>{tile(1, 1, 1)});
    EXPECT_EQ(tile(1, 1, 1)->getPlanIcon()->getKind(), Game::TC_PATCH);
    EXPECT_EQ(content.getManager(), manager.get());
    EXPECT_EQ(content.getFitness(), 3);
    EXPECT_EQ(content.getMaxFitness(), 3);
    EXPECT_FALSE(content.isOperational());
    EXPECT_EQ(content.calls.front(), "build");

    // The construction job is posted on the plan's workplace, whose owner is the content.
    Workplace* wp = patch->getWorkplace();
    // This and the next ASSERT stop the test, because the lines after them follow the pointers.
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(wp->getListener(), &content);
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_BUILD_PATCH);
    EXPECT_EQ(wp->getJob()->getActivities().size(), 4u);
    ASSERT_EQ(wp->getEntries().size(), 1u);

    // What it plants is paid through the scenario.
    content.getProperties()->setItem(carrot);
    manager->payForSeed(carrot, patch->getContentPosition());
    EXPECT_EQ(scenario.payments, std::vector<const Game::ContentTypeInfo*>{carrot});

    Game::Worker* worker = hire();
    // The assignment comes from the workplace, which has to have a job with room at that moment;
    // without a job the content gives none.
    Game::WorkerAssignment* assignment = wp->createWorkerAssignment();
    ASSERT_NE(assignment, nullptr);
    worker->pushAssignment(assignment);
    // The condition is asked again as time runs, up to a limit of 400. On a timeout the message
    // tells where the worker stands and whether the job is still posted, which separates a worker
    // who never arrived from work that did not finish.
    ASSERT_TRUE(tickUntil([&] { return content.isOperational(); }, 400.0f))
        << "stands at " << worker->getPosition2D() << " job " << (wp->getJob() ? "left" : "none");
    EXPECT_EQ(std::count(content.calls.begin(), content.calls.end(), "follow 15"), 1);
    EXPECT_NE(std::find(events.states.begin(), events.states.end(), &content), events.states.end());
    ASSERT_FALSE(events.assigned.empty());
    // Both casts are needed for the pair to have the recorder's type: the enum becomes int and the
    // plain content becomes its base pointer.
    EXPECT_EQ(events.assigned.front(),
              std::make_pair(static_cast<int>(Workplace::WT_TILE_CONTENT), static_cast<Game::TileContent*>(&content)));
}

// Mixes a field and a coop without properties with three patches that carry a crop. All five must
// hear the season, while the mean may be taken over the three crops alone.
TEST_F(ContentFarm, ASeasonStartReachesEveryContentAndGradesTheSummersCrops)
{
    TileContentPlan* field = plan(Game::TC_FIELD, {tile(1, 0, 0), tile(1, 1, 0)}, true);
    TileContentPlan* coop = plan(Game::TC_COOP, {tile(2, 0, 0)}, true);
    std::vector<TileContentPlan*> patches;
    for (int x = 0; x < 3; ++x)
    {
        Game::TileContentProperties* props = new Game::TileContentProperties;
        props->setItem(carrot);
        // The amounts are 10, 11 and 12, so the split by quality is tried on numbers that do not
        // all divide evenly.
        props->mAmount = 10 + x;
        patches.push_back(plan(Game::TC_PATCH, {tile(1, x, 2)}, true, props));
        // Asks for fitness 0, 2 and 4, which setFitness cuts at the content's ceiling. The
        // different values give the yields a chance to differ, so that a mean can be told from a
        // single crop's yield.
        contentOf(patches.back()).setFitness(2 * x);
    }

    // Spring counts no crops: the grade is 0, not 0 / 0.
    manager->onSeasonStarted(Game::SeasonInfo{0, 0});
    // A season start reports one quality even when there is nothing to count. The ASSERT guards
    // the back() on the next line.
    ASSERT_EQ(scenario.harvestQualities.size(), 1u);
    EXPECT_EQ(scenario.harvestQualities.back(), 0.0f);
    for (TileContentPlan* p : manager->getPlans())
        EXPECT_EQ(contentOf(p).calls.back(), "season 0");

    // Summer: every crop's yield is worked out and its amount split; the grade is their mean.
    scenario.weather = 1;
    manager->onSeasonStarted(Game::SeasonInfo{1, 1});
    // The expected mean is built from the yield factors the manager left in the properties, so the
    // test does not repeat the yield formula.
    float sum = 0.0f;
    for (TileContentPlan* p : patches)
    {
        const Game::TileContentProperties* props = p->getContent()->getProperties();
        sum += props->mYieldFactor;
        // The shares are added up over the qualities and must give the whole amount again:
        // rounding may neither lose nor invent a vegetable, for instance with 11 split over
        // several qualities.
        int split = 0;
        for (const auto& entry : props->mAmountByQuality)
            split += entry.second;
        EXPECT_EQ(split, props->mAmount);
    }
    ASSERT_EQ(scenario.harvestQualities.size(), 2u);
    EXPECT_FALSE(std::isnan(scenario.harvestQualities.back()));
    // Divided by the 3 patches and not by the 5 plans: counting the field and the coop would pull
    // the grade down.
    EXPECT_FLOAT_EQ(scenario.harvestQualities.back(), sum / 3.0f);
    EXPECT_EQ(contentOf(field).calls.back(), "season 1");
    EXPECT_EQ(contentOf(coop).calls.back(), "season 1");

    manager->onSeasonEnded(Game::SeasonInfo{1, 1});
    for (TileContentPlan* p : manager->getPlans())
        EXPECT_EQ(contentOf(p).calls.back(), "season end 1");
}

// Two patches hold the same crop, but one alone has an amount. With a single sown crop the mean
// equals that crop's own yield factor, so a bare patch slipping into the count shows at once.
TEST_F(ContentFarm, OnlyWhatWasSownThisYearGradesTheHarvestAndABareYearGradesLowest)
{
    // A crop chosen but never sown keeps its item and a yield factor from its fitness and the weather; the
    // bare patch is the fitter one, and counting it would raise the grade.
    scenario.areaValues[{1, Game::TC_PATCH}] = 3;
    // The area value 3 set above is also the ceiling, so the fitness of 3 given to the bare patch
    // below is not cut down to that of the sown one.
    std::vector<TileContentPlan*> patches;
    for (int x = 0; x < 2; ++x)
    {
        Game::TileContentProperties* props = new Game::TileContentProperties;
        props->setItem(carrot);
        patches.push_back(plan(Game::TC_PATCH, {tile(1, x, 2)}, true, props));
    }
    // These references reach into the contents' own properties and stay good because neither plan
    // is removed in this test.
    Game::TileContentProperties& sown = *patches[0]->getContent()->getProperties();
    Game::TileContentProperties& bare = *patches[1]->getContent()->getProperties();
    contentOf(patches[0]).setFitness(1);
    contentOf(patches[1]).setFitness(3);
    sown.mAmount = 7;
    scenario.weather = 1;

    manager->onSeasonStarted(Game::SeasonInfo{1, 1});
    // Checks the premise first: were the two factors equal, the comparison below would pass
    // whether or not the bare patch is counted.
    ASSERT_GT(bare.mYieldFactor, sown.mYieldFactor);
    ASSERT_EQ(scenario.harvestQualities.size(), 1u);
    EXPECT_FLOAT_EQ(scenario.harvestQualities.back(), sown.mYieldFactor);

    // A year nothing was sown or planted: no quality at all, the lowest grade.
    sown.mAmount = 0;
    // The same summer is started again on the same plans. Both crops keep their item, but neither
    // has an amount any more, so nothing is left to average.
    manager->onSeasonStarted(Game::SeasonInfo{1, 1});
    ASSERT_EQ(scenario.harvestQualities.size(), 2u);
    EXPECT_EQ(scenario.harvestQualities.back(), 0.0f);
    // The quality of 0 is taken through the rule table to show that it lands on grade 5, the
    // bottom one, and not on an error or a gap in the table.
    EXPECT_EQ(Game::GameDesignData::single().getRuleTables().getHarvestGrade(scenario.harvestQualities.back()), 5);
}

// Compares the workplaces before and after a corral of 2 x 2 tiles, then plans over the same
// ground again. The second plan is the real proof, since a tile that still knew its old plan would
// be refused.
TEST_F(ContentFarm, RemovingAPlanFreesItsTilesAndWorkplace)
{
    const std::size_t workplacesBefore = mpWorkManager->getWorkplaces().size();
    TileContentPlan* corral = plan(Game::TC_CORRAL, {tile(1, 0, 0), tile(1, 1, 0), tile(1, 0, 1), tile(1, 1, 1)}, true);
    // The id is copied now because the plan and its workplace are gone after the removal; the work
    // manager can still be asked about the number.
    const Workplace::Id id = corral->getWorkplace()->getId();
    EXPECT_EQ(mpWorkManager->getWorkplaces().size(), workplacesBefore + 1);
    EXPECT_EQ(corral->getWorkplace()->getEntries().size(), 1u);

    manager->removePlan(corral);
    EXPECT_TRUE(manager->getPlans().empty());
    EXPECT_FALSE(mpWorkManager->hasWorkplace(id));
    EXPECT_EQ(mpWorkManager->getWorkplaces().size(), workplacesBefore);
    for (Tile* t : {tile(1, 0, 0), tile(1, 1, 0), tile(1, 0, 1), tile(1, 1, 1)})
    {
        EXPECT_EQ(t->getPlan(), nullptr);
        EXPECT_EQ(t->getContentType(), Game::TC_CLEAR);
    }
    // The tiles take a new plan.
    plan(Game::TC_FIELD, {tile(1, 0, 0), tile(1, 1, 0)}, true);
    EXPECT_EQ(tile(1, 0, 0)->getContentType(), Game::TC_FIELD);
}

// Lets a worker walk to a building site, queues the plan for removal under him and steps the
// manager. The plan has to stay whole until he is gone.
TEST_F(ContentFarm, AQueuedPlanWaitsUntilNobodyStandsOnIt)
{
    // Not instant, so the plan has a construction job that brings the worker there.
    TileContentPlan* patch = plan(Game::TC_PATCH, {tile(1, 2, 2)});
    Workplace* wp = patch->getWorkplace();
    Game::Worker* worker = hire();
    worker->pushAssignment(wp->createWorkerAssignment());
    ASSERT_TRUE(tickUntil([&] { return wp->getNumWorkersOnPlace() > 0; }, 300.0f));

    manager->queueRemoval(patch);
    // Queuing the same plan twice must leave one entry, or a later step would meet a plan that is
    // already removed.
    manager->queueRemoval(patch);
    EXPECT_EQ(manager->getPendingRemovals().size(), 1u);
    for (int i = 0; i < 10; ++i)
        manager->step();
    EXPECT_TRUE(listed(patch));
    // The tile keeps its plan while the removal is pending, so nothing else can be planned there
    // meanwhile.
    EXPECT_EQ(tile(1, 2, 2)->getPlan(), patch);

    // The worker pointer is not used after this. With nobody on the place, one further step is
    // enough to finish the removal.
    mpWorkManager->removeWorker(worker, true);
    ASSERT_EQ(wp->getNumWorkersOnPlace(), 0);
    manager->step();
    EXPECT_FALSE(listed(patch));
    EXPECT_TRUE(manager->getPendingRemovals().empty());
    EXPECT_EQ(tile(1, 2, 2)->getPlan(), nullptr);
}

// Each step first carries out the pending removal and then queues the next empty wild tile, so a
// tile takes two steps to go and neighbouring tiles overlap by one.
TEST_F(ContentFarm, EmptyWildLandIsDeletedOneTileAStepInExpandableAreas)
{
    scenario.expandable = {1};
    TileContentPlan* first = plan(Game::TC_WILD, {tile(1, 0, 0)});
    TileContentPlan* second = plan(Game::TC_WILD, {tile(1, 1, 0)});
    TileContentPlan* elsewhere = plan(Game::TC_WILD, {tile(2, 0, 0)});
    EXPECT_EQ(first->getWorkplace()->getJob(), nullptr); // wild land gets no construction job

    // The first step finds nothing pending and only queues; the plan itself still stands.
    manager->step();
    EXPECT_EQ(manager->getPendingRemovals(), std::vector<TileContentPlan*>{first});
    manager->step(); // removes the first, then queues the second
    EXPECT_FALSE(listed(first));
    EXPECT_EQ(manager->getPendingRemovals(), std::vector<TileContentPlan*>{second});
    ASSERT_EQ(scenario.unlocks.size(), 1u);
    // The scenario is told the area id and the tile that came free, once the removal is done and
    // not when it is queued.
    EXPECT_EQ(scenario.unlocks.front(), std::make_pair(1, tile(1, 0, 0)));
    // The third step removes the second tile. The fourth finds no wild land left in area 1 and
    // must leave the tile in area 2 alone, as that area is not expandable.
    manager->step();
    manager->step();
    EXPECT_EQ(manager->getPlans().size(), 1u);
    EXPECT_TRUE(listed(elsewhere));
}

// The scenario hears changes and not repeats. The recorded list therefore grows just twice over
// the whole test: true when a park is first marked, false when the last one is given up.
TEST_F(ContentFarm, TheWellHearsWhetherAParkIsLeft)
{
    TileContentPlan* park = plan(Game::TC_PARK, {tile(2, 0, 0)});
    TileContentPlan* other = plan(Game::TC_PARK, {tile(2, 1, 0)});
    EXPECT_EQ(park->getWorkplace()->getJob(), nullptr);
    manager->markParkPresent();
    manager->markParkPresent();
    EXPECT_EQ(scenario.wellStates, std::vector<bool>{true});
    // The other park still stands, so nothing changes for the well and nothing is reported.
    manager->removePlan(park);
    EXPECT_EQ(scenario.wellStates, std::vector<bool>{true});
    manager->queueRemoval(other); // a queued park no longer counts
    EXPECT_EQ(scenario.wellStates, (std::vector<bool>{true, false}));
    EXPECT_FALSE(manager->hasParks());
    // The queued park is really removed here. Its loss was reported on queuing, so the list must
    // not get a second false.
    manager->step();
    EXPECT_EQ(scenario.wellStates, (std::vector<bool>{true, false}));
}

// Each refusal must leave the farm as it was: one plan, the same number of workplaces and no tile
// claimed. The cases run from errors in the request itself to failures that come up while the plan
// is being made.
TEST_F(ContentFarm, PlansThatCannotStandAreRefusedBeforeAnythingIsMade)
{
    plan(Game::TC_PATCH, {tile(1, 1, 1)});
    Ogre::SceneNode* loose = mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(500, 0, 500));
    // A tile on a node of its own that belongs to no field set. It is a real object, so the
    // refusal has to come from its place and not from a null pointer.
    Tile offGrid(loose, 0, 0);
    struct Case
    {
        const char* what;
        std::vector<Tile*> tiles;
        Game::TileContentType type;
        const char* message;
    };
    const Case cases[] = {
        {"over a planned tile", {tile(1, 1, 1)}, Game::TC_COOP, "Tile content plan over a planned tile: 1 1 1"},
        {"a field over a planned tile",
         {tile(1, 0, 1), tile(1, 1, 1)},
         Game::TC_FIELD,
         "Tile content plan over a planned tile: 1 1 1"},
        {"off the grid", {&offGrid}, Game::TC_PATCH, "Tile content plan off the tile grid"},
        {"a missing tile", {nullptr}, Game::TC_PATCH, "Tile content plan off the tile grid"},
        {"a kind without plans", {tile(1, 2, 2)}, Game::TC_FLOWERBED, "Can't evaluate"},
        {"a field of one tile",
         {tile(1, 2, 2)},
         Game::TC_FIELD,
         "Tile content plan of a shape its type does not allow: 1 over 1 tiles"},
    };
    // Counted after the one standing patch, so every comparison below is against a farm with
    // exactly that plan.
    const std::size_t workplaces = mpWorkManager->getWorkplaces().size();
    for (const Case& c : cases)
    {
        // No properties are passed, so a refused call leaves nobody to wonder who should delete
        // them.
        EXPECT_QOR_EXCEPTION(manager->createPlan(c.tiles, c.type, nullptr, false), c.message);
        EXPECT_EQ(manager->getPlans().size(), 1u) << c.what;
        EXPECT_EQ(mpWorkManager->getWorkplaces().size(), workplaces) << c.what;
    }
    // The plain kind lays out no tilth rows: a field to build is refused by the job factory, and undone.
    EXPECT_QOR_EXCEPTION(manager->createPlan({tile(1, 0, 2), tile(1, 1, 2)}, Game::TC_FIELD, nullptr, false),
                         "createTilthRows");
    EXPECT_EQ(manager->getPlans().size(), 1u);
    EXPECT_EQ(mpWorkManager->getWorkplaces().size(), workplaces);
    // This tile was the free half of the refused field over a planned tile. It must not have been
    // claimed before its neighbour was found taken.
    EXPECT_EQ(tile(1, 0, 1)->getPlan(), nullptr);
    EXPECT_EQ(tile(1, 0, 2)->getPlan(), nullptr);
    EXPECT_EQ(tile(1, 2, 2)->getPlan(), nullptr);
    EXPECT_EQ(offGrid.getPlan(), nullptr);
    // An area the scenario does not define: its error reaches the caller and nothing stays behind.
    scenario.unknownAreas = {2};
    EXPECT_QOR_EXCEPTION(manager->createPlan({tile(2, 0, 0)}, Game::TC_PATCH, nullptr, false), "Unknown area: 2");
    EXPECT_EQ(tile(2, 0, 0)->getPlan(), nullptr);
    EXPECT_EQ(mpWorkManager->getWorkplaces().size(), workplaces);
    EXPECT_EQ(manager->getPlans().size(), 1u);
    // Coops are the animal library's kind: without its registration nothing is made.
    scenario.unknownAreas.clear();
    // Ends the registration early. The second reset in TearDown then finds an empty pointer and
    // does nothing.
    kinds.reset();
    EXPECT_QOR_EXCEPTION(manager->createPlan({tile(1, 2, 2)}, Game::TC_COOP, nullptr, false),
                         "Unconstructable tile content type");
    EXPECT_EQ(tile(1, 2, 2)->getPlan(), nullptr);
    EXPECT_EQ(mpWorkManager->getWorkplaces().size(), workplaces);
    EXPECT_EQ(manager->getPlans().size(), 1u);
}

// One set of properties is given for three patches. The first plan takes the very object and the
// others get copies, so each content can delete its own without touching another's.
TEST_F(ContentFarm, PerTilePlansEachOwnTheirPropertiesOnce)
{
    Game::TileContentProperties* props = new Game::TileContentProperties;
    props->setItem(carrot);
    props->mAmount = 7;
    const std::vector<TileContentPlan*> made =
        manager->createPlans({tile(1, 0, 0), tile(1, 1, 0), tile(1, 2, 0)}, Game::TC_PATCH, props, true);
    ASSERT_EQ(made.size(), 3u);
    // A set of addresses: three entries mean three separate objects, even though their item and
    // amount are equal.
    std::set<const Game::TileContentProperties*> distinct;
    for (TileContentPlan* p : made)
    {
        const Game::TileContentProperties* own = p->getContent()->getProperties();
        ASSERT_NE(own, nullptr);
        distinct.insert(own);
        EXPECT_EQ(own->getItem(), carrot);
        EXPECT_EQ(own->mAmount, 7);
        EXPECT_TRUE(p->getContent()->isOperational());
        EXPECT_EQ(p->getWorkplace()->getJob(), nullptr); // built at once
        // Given at creation: no event and no applyProperties.
        EXPECT_EQ(std::count(contentOf(p).calls.begin(), contentOf(p).calls.end(), "apply"), 0);
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(distinct.count(props), 1u);
    // A two-tile field stroke is one plan.
    EXPECT_EQ(manager->createPlans({tile(1, 0, 1), tile(1, 0, 2)}, Game::TC_FIELD, nullptr, true).size(), 1u);
    // Removing a plan that held a copy must leave the first plan's object alone; a shared object
    // would be deleted here and again later.
    manager->removePlan(made[1]);
    EXPECT_EQ(made[0]->getContent()->getProperties(), props);
}

// The argument of onCashChanged is the change, while the amount in hand is read from the scenario,
// so both are set by hand and kept in step. For example, going from 30 to 1000000 is reported as
// 999970.
TEST_F(ContentFarm, SowingAndPlantingJobsWaitForCash)
{
    TileContentPlan* patch = plan(Game::TC_PATCH, {tile(1, 0, 0)}, true, new Game::TileContentProperties);
    patch->getContent()->getProperties()->setItem(carrot); // costs 30
    TileContentPlan* bare = plan(Game::TC_PATCH, {tile(1, 1, 0)}, true);
    // Instant plans have no construction job, so the workplace is free for the job under test.
    patch->getWorkplace()->setJob(new Game::Job(Game::W_PLANT_PATCH));
    bare->getWorkplace()->setJob(new Game::Job(Game::W_WEED_PATCH)); // no planting: not asked
    scenario.cash = 29;
    manager->onCashChanged(-100);
    EXPECT_TRUE(patch->getWorkplace()->getJob()->isNoCash());
    EXPECT_FALSE(bare->getWorkplace()->getJob()->isNoCash());
    // Exactly the price is enough: 29 flags the job, 30 clears it.
    scenario.cash = 30;
    manager->onCashChanged(1);
    EXPECT_FALSE(patch->getWorkplace()->getJob()->isNoCash());

    // A farm rich enough for every item flags nothing, a job posted meanwhile
    // neither, and both wait again once the cash runs low.
    scenario.cash = 1000000;
    manager->onCashChanged(999970);
    // This job is posted while the farm is rich, so no earlier call has looked at it.
    TileContentPlan* later = plan(Game::TC_PATCH, {tile(1, 2, 0)}, true, new Game::TileContentProperties);
    later->getContent()->getProperties()->setItem(carrot);
    later->getWorkplace()->setJob(new Game::Job(Game::W_PLANT_PATCH));
    scenario.cash = 1000001;
    manager->onCashChanged(1);
    EXPECT_FALSE(patch->getWorkplace()->getJob()->isNoCash());
    EXPECT_FALSE(later->getWorkplace()->getJob()->isNoCash());
    // 10 is below the price of 30. Whatever the manager skips while cash is plentiful, it has to
    // look at both jobs afresh now, the one flagged before and the one posted since.
    scenario.cash = 10;
    manager->onCashChanged(-999991);
    EXPECT_TRUE(patch->getWorkplace()->getJob()->isNoCash());
    EXPECT_TRUE(later->getWorkplace()->getJob()->isNoCash());
}

// Both rays point straight down from a height of 20. The first starts above the middle of the
// field and the second above the origin, where no plan stands, which must give null and not the
// nearest plan.
TEST_F(ContentFarm, PickingFindsThePlanUnderTheRay)
{
    TileContentPlan* field = plan(Game::TC_FIELD, {tile(1, 0, 0), tile(1, 1, 0)}, true);
    const Ogre::Vector3 centre = field->getContentPosition();
    EXPECT_EQ(manager->pickPlan(Ogre::Ray(centre + Ogre::Vector3(0, 20, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)), field);
    EXPECT_EQ(manager->pickPlan(Ogre::Ray(Ogre::Vector3(0, 20, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)), nullptr);
}

// Changes the rank and the permissions step by step and asks again each time, so the answer has to
// be worked out from the present state. The rank limit is inclusive: an item of rank 2 is open at
// rank 2, one of rank 3 is not.
TEST_F(ContentFarm, AKindIsAvailableWhenSomeItemOfItIsOpenToTheRankAndPermitted)
{
    // The fixture's carrot: a patch item of rank 0.
    Game::ContentTypeInfo& oak = item("oak", 0);
    oak.home = Game::TC_WILD;
    oak.rank = 2;
    Game::ContentTypeInfo& cow = item("cow", 50);
    cow.home = Game::TC_CORRAL;
    cow.rank = 3;
    scenario.rank = 2;
    EXPECT_TRUE(manager->isTypeAvailable(Game::TC_PATCH));
    EXPECT_TRUE(manager->isTypeAvailable(Game::TC_WILD));
    EXPECT_FALSE(manager->isTypeAvailable(Game::TC_CORRAL)); // above the rank
    EXPECT_FALSE(manager->isTypeAvailable(Game::TC_COOP));   // no item at all
    scenario.rank = 3;
    EXPECT_TRUE(manager->isTypeAvailable(Game::TC_CORRAL));
    // The scenario's permission counts for the player's own kinds only.
    scenario.forbidden = {carrot, &oak};
    EXPECT_FALSE(manager->isTypeAvailable(Game::TC_PATCH));
    EXPECT_TRUE(manager->isTypeAvailable(Game::TC_WILD));
}

// --- The content base, on plans of the plain kind --------------------------

TEST_F(ContentFarm, FitnessStaysBetweenZeroAndItsCeiling)
{
    PlainContent& content = contentOf(plan(Game::TC_PATCH, {tile(1, 0, 0)}, true));
    // Sets the ceiling to 4 and the fitness along with it, which is why the first step below
    // starts from 4.
    content.initFitness(4);
    struct Step
    {
        std::function<void()> change;
        int fitness;
    };
    // The steps run on the same content, each from where the last one ended: 4 + 3 stays at 4, 4 -
    // 3 gives 1, 1 - 5 stops at 0, 9 is cut to 4, then 2, and 2 + 1 gives 3. Reordering them
    // changes the expected values.
    const Step steps[] = {
        {[&] { content.addFitness(3); }, 4},    {[&] { content.removeFitness(3); }, 1},
        {[&] { content.removeFitness(5); }, 0}, {[&] { content.setFitness(9); }, 4},
        {[&] { content.setFitness(2); }, 2},    {[&] { content.addFitness(1); }, 3},
    };
    for (const Step& s : steps)
    {
        content.calls.clear();
        s.change();
        EXPECT_EQ(content.getFitness(), s.fitness);
        EXPECT_EQ(content.getMaxFitness(), 4);
        // One recomputation for each change, even for the first step, where the fitness is 4
        // before and after.
        EXPECT_EQ(content.calls, std::vector<std::string>{"recomputed"});
    }
    // Taking away too much is cut at zero, but setting a negative fitness outright counts as a
    // caller's mistake and asserts.
    EXPECT_ASSERTION(content.setFitness(-1), "points >= 0");
}

TEST_F(ContentFarm, PropertiesGoFromNoneToSomeAndBackButAreNeverSwapped)
{
    PlainContent& content = contentOf(plan(Game::TC_PATCH, {tile(1, 0, 0)}, true));
    content.calls.clear();
    // From none to none is no change: neither applyProperties nor the listeners may hear of it.
    content.setProperties(nullptr);
    EXPECT_TRUE(content.calls.empty());
    EXPECT_TRUE(events.properties.empty());

    Game::TileContentProperties* props = new Game::TileContentProperties;
    props->setItem(carrot);
    content.setProperties(props);
    EXPECT_EQ(content.getProperties(), props);
    EXPECT_EQ(content.calls, std::vector<std::string>{"apply"});
    EXPECT_EQ(events.properties, std::vector<Game::TileContent*>{&content});
    EXPECT_TRUE(content.canChangeProperties());

    // Kept in a unique_ptr and passed with get(), because the refused call does not take it over.
    // With the assertion turned into an exception, the test still owns the object and frees it.
    std::unique_ptr<Game::TileContentProperties> other(new Game::TileContentProperties);
    EXPECT_THROW(content.setProperties(other.get()), OrvalenTest::AssertionFailure);
    EXPECT_EQ(content.getProperties(), props);

    // Clearing counts as a change and is announced, which makes the second event.
    content.setProperties(nullptr);
    EXPECT_EQ(content.getProperties(), nullptr);
    EXPECT_EQ(events.properties.size(), 2u);
}

// Calls the operations that belong to particular kinds on a content that does not have them. The
// exception must name the operation, so that a missing override can be found from the message
// alone.
TEST_F(ContentFarm, KindsOwnPartsOfJobsAreRefusedByOperationNameAndNoJobIsFaked)
{
    TileContentPlan* field = plan(Game::TC_FIELD, {tile(1, 0, 0), tile(1, 1, 0)}, true);
    Game::TileContent& content = *field->getContent();
    // A job on the stack that no workplace owns. It is there to show that a refused operation adds
    // no activity to it.
    Game::Job job(Game::W_BUILD_FIELD);
    struct Case
    {
        const char* operation;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"createTilthRows", [&] { content.createTilthRows(&job, true); }},
        {"addFenceParts", [&] { content.addFenceParts(&job); }},
        {"hasUncutTrees", [&] { content.hasUncutTrees(); }},
        {"prepareTreeJob", [&] { content.prepareTreeJob(&job); }},
        {"prepareStoneJob", [&] { content.prepareStoneJob(&job); }},
        {"isBigVegetable", [&] { content.isBigVegetable(); }},
        {"isWeedy", [&] { content.isWeedy(); }},
        {"getSlotModelNode", [&] { content.getSlotModelNode(0); }},
        {"getSlotNode", [&] { content.getSlotNode(0); }},
        {"getSlotPlantCount", [&] { content.getSlotPlantCount(0); }},
        {"isSlotPlantGrown", [&] { content.isSlotPlantGrown(0, 0); }},
        {"getSlotPlantPosition", [&] { content.getSlotPlantPosition(0, 0); }},
    };
    for (const Case& c : cases)
        EXPECT_QOR_EXCEPTION(c.call(), c.operation);
    EXPECT_TRUE(job.getActivities().empty());

    // The job factory asks the content for a field's rows: no job is installed without them.
    EXPECT_QOR_EXCEPTION(mpWorkManager->getJobFactory().createBuildJob(field), "createTilthRows");
    // The factory fails before it installs anything, so the workplace is left without a job and
    // not with one that lacks its rows.
    EXPECT_EQ(field->getWorkplace()->getJob(), nullptr);
}

// Shows, hides and shows the markers again. They hang on the tiles' own nodes in the order of the
// plan's tiles, and hiding takes them off without destroying them.
TEST_F(ContentFarm, SelectionMarkersStandOnEveryTileWhileTheWorkplaceIsHovered)
{
    TileContentPlan* field = plan(Game::TC_FIELD, {tile(1, 0, 0), tile(1, 1, 0)}, true);
    Game::TileContent& content = *field->getContent();
    EXPECT_TRUE(content.getSelectionMarkers().empty()) << "made when first shown";
    content.refreshWorkSpots();
    ASSERT_EQ(content.getSelectionMarkers().size(), 2u);
    // A copy of the list, kept to compare the pointers after the second showing.
    const std::vector<Ogre::Entity*> markers = content.getSelectionMarkers();
    EXPECT_EQ(markers[0]->getParentSceneNode(), tile(1, 0, 0)->getNode());
    EXPECT_EQ(markers[1]->getParentSceneNode(), tile(1, 1, 0)->getNode());
    content.resetWorkSpots();
    EXPECT_EQ(markers[0]->getParentSceneNode(), nullptr);
    content.refreshWorkSpots();
    EXPECT_EQ(content.getSelectionMarkers(), markers); // the same markers again
    EXPECT_EQ(markers[1]->getParentSceneNode(), tile(1, 1, 0)->getNode());
}

TEST_F(ContentFarm, WorkersAreAssignedOnlyWhileTheJobHasRoom)
{
    TileContentPlan* patch = plan(Game::TC_PATCH, {tile(1, 0, 0)}, true);
    Game::TileContent& content = *patch->getContent();
    EXPECT_EQ(content.createWorkerAssignment(), nullptr); // no job
    // The tile has to be free before the next plan can take it.
    manager->removePlan(patch);

    TileContentPlan* building = plan(Game::TC_PATCH, {tile(1, 0, 0)});
    // No worker is given this assignment, so the test owns it and has to delete it.
    std::unique_ptr<Game::WorkerAssignment> assignment(building->getContent()->createWorkerAssignment());
    EXPECT_NE(assignment, nullptr);
}

TEST_F(ContentFarm, HidingContentsTakesTheirNodesOutOfTheSceneExceptWildLand)
{
    TileContentPlan* patch = plan(Game::TC_PATCH, {tile(1, 0, 0)}, true);
    PlainContent& content = contentOf(patch);
    content.calls.clear();
    manager->setContentsVisible(false);
    // The node leaves the scene but still exists, so showing the contents again can hang the same
    // node back under the root.
    EXPECT_EQ(content.getNode()->getParent(), nullptr);
    EXPECT_EQ(content.calls, std::vector<std::string>{"hidden"});
    manager->setContentsVisible(true);
    EXPECT_EQ(content.getNode()->getParent(), mScene->getRootSceneNode());
    EXPECT_TRUE(Game::TileContent::isPlayerContentType(Game::TC_COOP));
    EXPECT_FALSE(Game::TileContent::isPlayerContentType(Game::TC_WILD));
}

TEST_F(ContentFarm, ContentsKnowTheirTilesAreaAndHeading)
{
    // The two tiles lie side by side along x, which sets the edge that the heading below is
    // measured against.
    TileContentPlan* field = plan(Game::TC_FIELD, {tile(2, 0, 1), tile(2, 1, 1)}, true);
    const Game::TileContent& content = *field->getContent();
    EXPECT_EQ(content.getTileCount(), 2);
    EXPECT_EQ(content.getAreaId(), 2);
    // Facing along the content's edge: a quarter turn from the way to its centre.
    const Ogre::Vector3 centre = field->getContentPosition();
    // The point lies 10 before the centre along z, so the way to the centre is +z and a quarter
    // turn from it lies along x. A Vector2 holds x and z here.
    const Ogre::Vector2 from(centre.x, centre.z - 10.0f);
    const Ogre::Vector3 facing = content.getHeadingTo(from) * Ogre::Vector3::UNIT_Z;
    // Either direction along the edge will do, hence the absolute value.
    EXPECT_NEAR(std::fabs(facing.x), 1.0f, 1e-4f) << facing;
    EXPECT_NEAR(facing.z, 0.0f, 1e-4f) << facing;
}

TEST_F(ContentFarm, OnlyHomesWithAnimalsHaveHomeAnimals)
{
    // Takes the corral over from the plain kind for this test; the cast to HomeContent below
    // depends on it. It is a local, so it goes before TearDown resets the plain kinds.
    Game::TileContentFactory::Registration homes(Game::TC_CORRAL, [] { return new ContentTest::HomeContent; });
    TileContentPlan* corral = plan(Game::TC_CORRAL, {tile(1, 0, 0), tile(1, 1, 0)}, true);
    TileContentPlan* coop = plan(Game::TC_COOP, {tile(1, 2, 2)}, true);
    ContentTest::HomeContent& home = static_cast<ContentTest::HomeContent&>(*corral->getContent());
    EXPECT_FALSE(Game::TileContent::hasHomeAnimals(&home));
    home.animals = true;
    EXPECT_TRUE(Game::TileContent::hasHomeAnimals(&home));
    EXPECT_FALSE(Game::TileContent::hasHomeAnimals(coop->getContent()));
    EXPECT_TRUE(Game::TileContent::isCoop(coop->getContent()));
    EXPECT_FALSE(Game::TileContent::isCoopWithAnimals(coop->getContent()));
    // The coops' clocks run in the fixed step, those of coops planned later too, of none that went.
    manager->step();
    // Two steps give the first coop a count of 2. The later coop starts from 0 and gets 1 from the
    // single step after it was planned, and that step must not reach the removed one.
    manager->step();
    EXPECT_EQ(contentOf(coop).coopSteps, 2);
    TileContentPlan* later = plan(Game::TC_COOP, {tile(1, 2, 1)}, true);
    manager->removePlan(coop);
    manager->step();
    EXPECT_EQ(contentOf(later).coopSteps, 1);
}

/** The contents' critical effects: templates without particles or sound,
    so that the effect is made and started without drawing anything. */
class CriticalContent : public ContentFarm
{
protected:
    // Writes the two effect templates to a temporary file and loads them from there, after the
    // farm is up.
    void SetUp() override
    {
        ContentFarm::SetUp();
        const std::string path = OrvalenTest::makeTempDir("critical_effects") + "/effects.xml";
        std::ofstream out(path);
        out << "<effects><e name='game_critical_tile1'><p/><s/><o x='0' y='0' z='0'/></e>"
               "<e name='game_critical_tile2'><p/><s/><o x='0' y='1' z='0'/></e></effects>";
        // Closed before loading, since text still in the stream's buffer would be missing from the
        // file.
        out.close();
        effects.reset(new Game::EffectManager);
        effects->loadTemplates(path);
    }
    void TearDown() override
    {
        // The effects go while the scene they were started in still exists; the farm's TearDown
        // takes that away.
        effects.reset();
        ContentFarm::TearDown();
    }

    /// A new job of the work type on the plan's workplace, critical at the limit.
    Game::Job* criticalJob(TileContentPlan* p, Game::WorkType workType, int limit = 10)
    {
        if (p->getWorkplace()->getJob())
            p->getWorkplace()->removeJob();
        p->getWorkplace()->setJob(new Game::Job(workType));
        Game::Job* job = p->getWorkplace()->getJob();
        job->setCriticalLimit(limit);
        return job;
    }

    std::unique_ptr<Game::EffectManager> effects;
};

// Runs three ploughing jobs on one patch with a limit of 10 each. The first stops at 4, the second
// picks up those 4 and reaches 10, and the third starts at the highest ceiling, where ploughing
// has nothing left to raise.
TEST_F(CriticalContent, InterruptedFitnessWorkCarriesOverAndItsLimitRaisesTheCeiling)
{
    TileContentPlan* patch = plan(Game::TC_PATCH, {tile(1, 0, 0)}, true);
    PlainContent& content = contentOf(patch);
    content.initFitness(3);
    Game::CriticalProgressBar& bar = *content.getCriticalBar();

    Game::Job* first = criticalJob(patch, Game::W_PLOUGH_PATCH);
    first->addCriticalAmount(4);
    EXPECT_EQ(content.getFitnessCarry(), 4);
    EXPECT_TRUE(bar.isShown());
    // 4 of 10 done gives 0.4. The limit is not reached, so there is no notice yet.
    EXPECT_FLOAT_EQ(bar.getTargetFraction(), 0.4f);
    EXPECT_TRUE(scenario.notices.empty());

    // Ploughing again starts where the interrupted work stopped.
    Game::Job* second = criticalJob(patch, Game::W_PLOUGH_PATCH);
    EXPECT_EQ(second->getCriticalAmount(), 4);
    // 4 + 6 reaches the limit of 10: the ceiling goes from 3 to 4, the carry is used up, and one
    // notice, one event and one effect follow.
    second->addCriticalAmount(6);
    EXPECT_EQ(content.getMaxFitness(), 4);
    EXPECT_EQ(content.getFitnessCarry(), 0);
    EXPECT_EQ(scenario.notices, std::vector<std::string>{"interface_icon_fsquality_1"});
    EXPECT_EQ(events.critical, std::vector<Game::TileContent*>{&content});
    EXPECT_EQ(effects->getEffectCount(), 1u);

    // At the ceiling nothing moves, not even the bar.
    content.initFitness(Game::TileContent::kMaxFitnessCeiling);
    Game::Job* third = criticalJob(patch, Game::W_PLOUGH_PATCH);
    third->addCriticalAmount(5);
    // Well past the limit. The counts below must still be those of the second job, with no new
    // notice or effect.
    third->addCriticalAmount(20);
    EXPECT_EQ(content.getMaxFitness(), Game::TileContent::kMaxFitnessCeiling);
    EXPECT_EQ(content.getFitnessCarry(), 0);
    EXPECT_FALSE(bar.isUpdating());
    EXPECT_EQ(scenario.notices.size(), 1u);
    EXPECT_EQ(effects->getEffectCount(), 1u);
}

// Both cases run on a coop, so it is the job's work type and not the kind of content that picks
// the effect. The first raises the quality grade to 1; the second gives its notice and leaves the
// grade at 0.
TEST_F(CriticalContent, QualityAndYieldWorkShowTheirNotices)
{
    struct Case
    {
        Game::WorkType workType;
        const char* notice;
        int grade;
    };
    const Case cases[] = {
        {Game::W_MAINTAIN_CORRAL, "interface_icon_animalgrade_1 10%", 1},
        {Game::W_MAINTAIN_COOP, "interface_context_goalrewardmoney 10%", 0},
    };
    for (const Case& c : cases)
    {
        Game::TileContentProperties* props = new Game::TileContentProperties;
        props->setItem(carrot);
        TileContentPlan* coop = plan(Game::TC_COOP, {tile(2, 0, 0)}, true, props);
        // Drops the notices of the case before, so the comparison sees this job's notice alone.
        scenario.notices.clear();
        // 10 is the helper's default limit, so a single call turns the job critical.
        criticalJob(coop, c.workType)->addCriticalAmount(10);
        EXPECT_EQ(scenario.notices, std::vector<std::string>{c.notice});
        // Read before the plan is removed, as the content owns the properties and takes them with
        // it.
        EXPECT_EQ(props->mQualityGrade, c.grade);
        manager->removePlan(coop);
    }
}

// Cooking has no effect on a content, so reaching the limit throws instead of passing in silence,
// and the scenario is told nothing.
TEST_F(CriticalContent, WorkWithoutAContentEffectCannotTurnCritical)
{
    TileContentPlan* patch = plan(Game::TC_PATCH, {tile(1, 0, 0)}, true);
    Game::Job* job = criticalJob(patch, Game::W_COOK);
    EXPECT_QOR_EXCEPTION(job->addCriticalAmount(10), "Unsupported critical type!");
    EXPECT_TRUE(scenario.notices.empty());
}

} // namespace
