// The berry bushes of the farm that comes with the game: picked by a real
// worker cluster by cluster, grown back every summer, posted only in an open
// area, and their model instances named apart whatever the area and cluster.

#include "game/content/Bushes.h"
#include "game/content/TileContentFactory.h"
#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/game/content/WildAreaFixture.h"
#include "tests/game/work/JobFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using Game::BushCluster;
using Game::Bushes;
using Game::BushesRecord;
using Game::BushSpot;

namespace
{

/// The bundled farm's berry bushes: the main area's, three clusters, one of each look.
BushesRecord bundledBushes()
{
    BushesRecord record;
    record.areaId = 1;
    record.nodeName = "bushes1";
    record.clusters = {{"bushes1cluster1", 1}, {"bushes1cluster2", 2}, {"bushes1cluster3", 3}};
    return record;
}

std::vector<std::size_t> shownBerries(const Bushes& bushes)
{
    std::vector<std::size_t> shown;
    for (const std::unique_ptr<BushSpot>& spot : bushes.getSpots())
        shown.push_back(spot->countShownBerries());
    return shown;
}

std::vector<std::size_t> allBerries(const Bushes& bushes)
{
    std::vector<std::size_t> all;
    for (const std::unique_ptr<BushSpot>& spot : bushes.getSpots())
        all.push_back(spot->getBerries().size());
    return all;
}

/** The bundled farm with routes, the design's activities, job icons and
    workers on real figures; the tile-content manager's factory, the
    generated berry bushes and a bushes manager over them. */
class BerryBushFarm : public ContentTest::ContentWorkScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        // The work manager again, with picking: one at a time, as it holds the job factory.
        mpWorkManager.reset();
        mpWorkManager.reset(new Game::WorkManager(nullptr, mpRoutes.get(), &picking, &bubbles));
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        enableJobIcons();
        openBundledFarm();
        ContentTest::makeContentAssets();
        useModelFolders({"models/bushes"});
        startContents(scenario, events);
        std::unique_ptr<Game::ContentTypeInfo> berry(new Game::ContentTypeInfo);
        berry->name = "berry";
        berry->revenue = kBerryRevenue;
        mData.storeContentType(std::move(berry));
        bushes.reset(new Game::BushesManager(*mpWorkManager, Game::TileContentFactory::single(), mScene));
    }
    void TearDown() override
    {
        bushes.reset();
        manager.reset();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    Bushes& makeBundledBushes()
    {
        bushes->createBushes({bundledBushes()});
        return *bushes->getBushes(1);
    }

    /// The worker goes to the workplace as the player sends him there.
    static void send(Game::Worker* worker, Game::Workplace* workplace)
    {
        Game::WorkerAssignment* assignment = workplace->createWorkerAssignment();
        ASSERT_NE(assignment, nullptr);
        worker->pushAssignment(assignment);
    }

    static constexpr int kBerryRevenue = 4;

    WorkTest::PickRecorder picking;
    ContentTest::RecordingScenario scenario;
    ContentTest::ProduceEvents events;
    std::unique_ptr<Game::BushesManager> bushes;
};

} // namespace

TEST_F(BerryBushFarm, AWorkerPicksEveryClusterForItsIncomeAndTheBerriesGrowBackEverySummer)
{
    Bushes& patch = makeBundledBushes();
    Game::Workplace* wp = patch.getWorkplace();
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(wp->getType(), Game::Workplace::WT_BUSHES);
    EXPECT_EQ(wp->getListener(), &patch);
    EXPECT_EQ(wp->getEntries().size(), 1u);
    EXPECT_EQ(patch.getBindingId(), Game::AB_BUSHES);
    EXPECT_EQ(patch.getOwner(), wp);
    const std::pair<Game::ActiveEntity*, int> registered(&patch, Bushes::kPickLayer);
    EXPECT_NE(std::find(picking.added.begin(), picking.added.end(), registered), picking.added.end());
    // Each look carries its own number of bunches, none ripe before the first summer.
    EXPECT_EQ(allBerries(patch), (std::vector<std::size_t>{5, 6, 7}));
    EXPECT_EQ(shownBerries(patch), (std::vector<std::size_t>{0, 0, 0}));

    // The open area has nothing to pick in spring.
    patch.setUnlocked(true);
    patch.onSeasonStarted(0);
    EXPECT_EQ(wp->getJob(), nullptr);
    EXPECT_FALSE(patch.isPickable());

    bushes->onSeasonStarted(1);
    EXPECT_TRUE(patch.isRipe());
    EXPECT_EQ(shownBerries(patch), allBerries(patch));
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_BUSH);
    EXPECT_TRUE(patch.isPickable());
    EXPECT_TRUE(patch.isHighlightable());
    // The pointer over a cluster hits the bushes; one over the empty road does not.
    const Ogre::Vector3 cluster = patch.getSpots()[1]->getNode()->_getDerivedPosition();
    EXPECT_TRUE(patch.intersects(Ogre::Ray(cluster + Ogre::Vector3(0, 20, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)));
    EXPECT_FALSE(patch.intersects(Ogre::Ray(Ogre::Vector3(60, 20, 30), Ogre::Vector3::NEGATIVE_UNIT_Y)));

    Game::Worker* picker = hire();
    send(picker, wp);
    bool partlyPicked = false;
    ASSERT_TRUE(tickUntil(
        [&] {
            for (const std::unique_ptr<BushSpot>& spot : patch.getSpots())
            {
                const std::size_t shown = spot->countShownBerries();
                partlyPicked = partlyPicked || (shown > 0 && shown < spot->getBerries().size());
            }
            return wp->getJob() == nullptr;
        },
        900.0f))
        << "stands at " << picker->getPosition2D();
    EXPECT_TRUE(partlyPicked) << "a cluster loses its berries as it is picked";
    const std::vector<std::pair<std::string, int>> income(3, std::make_pair(std::string("berry"), kBerryRevenue));
    EXPECT_EQ(events.produced, income) << "every cluster is paid once";
    EXPECT_EQ(shownBerries(patch), (std::vector<std::size_t>{0, 0, 0}));
    EXPECT_FALSE(patch.isRipe());
    EXPECT_FALSE(patch.isPickable());

    // The next year's spring leaves the bushes bare; its summer brings the berries and the job back.
    bushes->onSeasonStarted(0);
    EXPECT_EQ(shownBerries(patch), (std::vector<std::size_t>{0, 0, 0}));
    EXPECT_EQ(wp->getJob(), nullptr);
    bushes->onSeasonStarted(1);
    EXPECT_EQ(shownBerries(patch), allBerries(patch));
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_FALSE(wp->getJob()->hasActivities()) << "laid out afresh when the next picker comes";
}

TEST_F(BerryBushFarm, ALockedAreaShowsItsBerriesAndPostsTheJobOnlyOnceItOpensUnpicked)
{
    Bushes& patch = makeBundledBushes();
    Game::Workplace* wp = patch.getWorkplace();
    patch.setUnlocked(false);
    bushes->onSeasonStarted(1);
    EXPECT_EQ(shownBerries(patch), allBerries(patch));
    EXPECT_EQ(wp->getJob(), nullptr) << "nobody picks in a locked area";

    patch.setUnlocked(true);
    ASSERT_NE(wp->getJob(), nullptr) << "opening the area later in the summer posts the picking";
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_BUSH);
    patch.setUnlocked(true);
    EXPECT_NE(wp->getJob(), nullptr) << "opening again keeps the job it has";

    // The job's activities: start, picking (tagged with the cluster) and end, per cluster on its place.
    Game::Job* job = wp->getJob();
    patch.onWorkerArrived(job, nullptr);
    ASSERT_EQ(job->getActivities().size(), 9u);
    for (std::size_t k = 0; k < 3; ++k)
    {
        const std::vector<Game::Activity*>& acts = job->getActivities();
        EXPECT_EQ(acts[3 * k]->getInfo()->name, "berry_picking_start");
        EXPECT_EQ(acts[3 * k + 1]->getInfo()->name, "berry_picking");
        EXPECT_EQ(acts[3 * k + 2]->getInfo()->name, "berry_picking_end");
        EXPECT_EQ(acts[3 * k + 1]->getTag(), static_cast<int>(k));
        EXPECT_EQ(acts[3 * k + 1]->getPrerequisites(), std::vector<Game::Activity*>{acts[3 * k]});
        EXPECT_EQ(acts[3 * k + 2]->getPrerequisites(), std::vector<Game::Activity*>{acts[3 * k + 1]});
        const Ogre::Vector3 at = patch.getSpots()[k]->getNode()->_getDerivedPosition();
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(acts[3 * k + i]->getSpots().front()->getPosition(), Ogre::Vector2(at.x, at.z));
    }
    patch.onWorkerArrived(job, nullptr);
    EXPECT_EQ(job->getActivities().size(), 9u) << "a second worker finds them laid out";

    // One picked cluster leaves the bushes unripe: the area's opening posts nothing after the job went.
    Game::Activity* picking = job->getActivityByTag(2);
    ASSERT_NE(picking, nullptr);
    picking->finish();
    patch.onActivityFinished(picking);
    EXPECT_FALSE(patch.isRipe());
    EXPECT_EQ(shownBerries(patch), (std::vector<std::size_t>{5, 6, 0}));
    wp->removeJob();
    patch.setUnlocked(true);
    EXPECT_EQ(wp->getJob(), nullptr);
}

TEST_F(BerryBushFarm, APickedClusterShowsTheBerriesTheWorkLeaves)
{
    Bushes& patch = makeBundledBushes();
    bushes->onSeasonStarted(1);
    BushSpot& seven = *patch.getSpots()[2];
    ASSERT_EQ(seven.getBerries().size(), 7u);
    const Game::ActivityTypeInfo* type = mData.getActivityType(Bushes::kPickingActivity);
    struct Case
    {
        float worked; ///< of a 10 s picking
        std::size_t shown;
    };
    const Case cases[] = {{0.0f, 7}, {1.0f, 7}, {5.0f, 4}, {9.0f, 1}, {10.0f, 0}};
    for (const Case& c : cases)
    {
        seven.showBerries(7);
        Game::Activity picking(type);
        picking.setTag(2);
        picking.setTime(10.0f);
        ASSERT_TRUE(picking.tryStart());
        picking.update(c.worked);
        patch.onActivityProgress(&picking);
        EXPECT_EQ(seven.countShownBerries(), c.shown) << "after " << c.worked << " s";
        // Only the first ones in the cluster's order stay.
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(seven.getBerries()[i]->getVisible(), i < c.shown) << "berry " << i << " after " << c.worked;
    }

    // Other activities, and picking tags that name no cluster, leave the berries alone.
    seven.showBerries(7);
    for (const char* other : {"berry_picking_start", "berry_picking_end"})
    {
        Game::Activity activity(mData.getActivityType(other));
        activity.setTag(2);
        activity.finish();
        patch.onActivityProgress(&activity);
        patch.onActivityFinished(&activity);
    }
    for (int tag : {-1, 3, 30})
    {
        Game::Activity stray(type);
        stray.setTag(tag);
        stray.finish();
        patch.onActivityProgress(&stray);
        patch.onActivityFinished(&stray);
    }
    EXPECT_EQ(shownBerries(patch), allBerries(patch));
    EXPECT_TRUE(patch.isRipe());
    EXPECT_TRUE(events.produced.empty());
}

TEST_F(BerryBushFarm, AJobLeftFromBeforeGivesWayToTheSeasonsOwn)
{
    Bushes& patch = makeBundledBushes();
    Game::Workplace* wp = patch.getWorkplace();
    patch.setUnlocked(true);
    bushes->onSeasonStarted(1);
    Game::Job* last = wp->getJob();
    ASSERT_NE(last, nullptr);
    patch.onWorkerArrived(last, nullptr);

    // A summer start finding last summer's job replaces it by a fresh one instead of failing.
    EXPECT_NO_THROW(bushes->onSeasonStarted(1));
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_FALSE(wp->getJob()->hasActivities());
    // A spring start takes a job left over away: there are no berries to pick.
    bushes->onSeasonStarted(0);
    EXPECT_EQ(wp->getJob(), nullptr);
}

TEST_F(BerryBushFarm, ClusterInstancesAreNamedApartForEveryAreaAndCluster)
{
    // Pairs of (area, cluster) whose numbers run together when written one after the other.
    struct Case
    {
        int areaA, clusterA, areaB, clusterB;
    };
    const Case cases[] = {{1, 11, 11, 1}, {1, 0, 0, 10}, {12, 3, 1, 23}, {2, 10, 21, 0}, {1, 1, 11, 0}};
    for (const Case& c : cases)
        EXPECT_NE(Bushes::instanceName(c.areaA, c.clusterA), Bushes::instanceName(c.areaB, c.clusterB))
            << c.areaA << "/" << c.clusterA << " and " << c.areaB << "/" << c.clusterB;

    // Two areas whose clusters would share names side by side in one scene: area 1 with twelve
    // clusters, area 11 with two, all by the road south of the main area.
    Ogre::SceneNode* root = mScene->getRootSceneNode();
    const Ogre::Vector3 by = mScene->getSceneNode("bushes1")->_getDerivedPosition();
    BushesRecord many;
    many.areaId = 1;
    many.nodeName = "bushes1";
    BushesRecord few;
    few.areaId = 11;
    few.nodeName = "bushes1cluster1";
    for (int i = 0; i < 12; ++i)
    {
        const std::string name = "extracluster" + std::to_string(i);
        root->createChildSceneNode(name, by + Ogre::Vector3(0.5f * static_cast<float>(i % 4), 0, 1.0f));
        (i < 10 ? many : few).clusters.push_back({name, 1 + i % 3});
    }
    many.clusters.push_back({"bushes1cluster2", 2});
    many.clusters.push_back({"bushes1cluster3", 3});
    ASSERT_NO_THROW(bushes->createBushes({many, few}));
    std::set<std::string> roots;
    for (int id : {1, 11})
        for (const std::unique_ptr<BushSpot>& spot : bushes->getBushes(id)->getSpots())
            roots.insert(spot->getRootNode()->getName());
    EXPECT_EQ(roots.size(), 14u);
    EXPECT_EQ(bushes->getBushes(11)->getSpots().size(), 2u);
}

TEST_F(BerryBushFarm, BadRecordsAndUnknownAreasAreRefusedByName)
{
    struct Case
    {
        const char* what;
        std::function<void(BushesRecord&)> spoil;
        const char* text;
    };
    const Case cases[] = {
        {"no clusters", [](BushesRecord& r) { r.clusters.clear(); }, "Bushes without clusters in area 1"},
        {"no workplace node", [](BushesRecord& r) { r.nodeName = "nowhere"; }, "Bushes node not found: nowhere"},
        {"no cluster node", [](BushesRecord& r) { r.clusters[1].nodeName = "gone"; },
         "Bush cluster node not found: gone"},
        {"no cluster look", [](BushesRecord& r) { r.clusters[0].variant = 9; }, "vegetable_strawbery_cluster9.model"},
    };
    for (const Case& c : cases)
    {
        BushesRecord record = bundledBushes();
        c.spoil(record);
        try
        {
            bushes->createBushes({record});
            ADD_FAILURE() << c.what << " was taken";
        }
        catch (const QOR::Exception& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << c.what << ": " << error.what();
        }
        EXPECT_EQ(bushes->findBushes(1), nullptr) << c.what;
    }
    EXPECT_TRUE(mpWorkManager->getWorkplaces().empty()) << "no workplace is left behind";

    // The bundled record still builds after the refusals, once per area.
    makeBundledBushes();
    EXPECT_THROW(bushes->createBushes({bundledBushes()}), QOR::Exception);
    try
    {
        bushes->getBushes(7);
        ADD_FAILURE() << "an area without bushes";
    }
    catch (const QOR::Exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("Bushes not found id: 7"), std::string::npos) << error.what();
    }
    EXPECT_EQ(bushes->findBushes(7), nullptr);
}

TEST_F(BerryBushFarm, BushesFarFromEveryPathAreAnAssertion)
{
    mScene->getRootSceneNode()->createChildSceneNode("farcluster", Ogre::Vector3(-500, 0, -500));
    BushesRecord record = bundledBushes();
    record.clusters = {{"farcluster", 1}};
    EXPECT_ASSERTION(bushes->createBushes({record}), "nn->numLinks() > 0");
}
