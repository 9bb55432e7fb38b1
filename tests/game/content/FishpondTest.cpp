// The fishpond of the farm that comes with the game: fished by a real worker cast after cast for the income of
// each catch, the next job following the last, posted only in an open area, its casts laid out afresh for the
// next worker when one leaves, and the rod in the fisher's hand playing along with him.

#include "game/content/Fishpond.h"
#include "game/content/TileContentFactory.h"
#include "game/content/WaterArea.h"
#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/present/SimpleAnimBlender.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "tests/game/content/ContentWorkScene.h"
#include "tests/game/content/WildAreaFixture.h"
#include "tests/game/work/JobFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Game::Fishpond;
using Game::FishpondRecord;

namespace
{

/// The bundled farm's fishpond: the main area's, over its pond south of the road.
FishpondRecord bundledFishpond()
{
    FishpondRecord record;
    record.areaId = 1;
    record.workplaceNode = "fishpond1";
    record.spotNode = "fishpond1spot";
    return record;
}

/** The bundled farm with routes, the design's activities, job icons and
    workers on real figures; the farm's ponds from its water file and a
    fishpond manager over them. */
class FishpondFarm : public ContentTest::ContentWorkScene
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
        useModelFolders({"models/tilecontent"});
        startContents(scenario, events);
        std::unique_ptr<Game::ContentTypeInfo> fish(new Game::ContentTypeInfo);
        fish->name = "fish";
        fish->revenue = kFishRevenue;
        mData.storeContentType(std::move(fish));
        water.reset(new Game::WaterAreaManager(new Game::WaterAreaFactory(mScene)));
        water->loadWaterAreas("meadow");
        ponds.reset(new Game::FishpondManager(*mpWorkManager, Game::TileContentFactory::single(), *water, mScene));
    }
    void TearDown() override
    {
        ponds.reset();
        water.reset();
        manager.reset();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    Fishpond& makeBundledFishpond()
    {
        ponds->createFishponds({bundledFishpond()});
        return *ponds->getFishpond(1);
    }

    /// The worker goes to the workplace as the player sends him there.
    static void send(Game::Worker* worker, Game::Workplace* workplace)
    {
        Game::WorkerAssignment* assignment = workplace->createWorkerAssignment();
        ASSERT_NE(assignment, nullptr);
        worker->pushAssignment(assignment);
    }

    /// Finishes the job's activity at the index as a worker's work does, and lets the job hear of it.
    static void finishAt(Game::Job* job, std::size_t index)
    {
        Game::Activity* activity = job->getActivities().at(index);
        activity->finish();
        job->update();
    }

    std::size_t catches() const
    {
        return static_cast<std::size_t>(std::count(events.produced.begin(), events.produced.end(),
                                                   std::make_pair(std::string("fish"), kFishRevenue)));
    }

    static constexpr int kFishRevenue = 7;

    WorkTest::PickRecorder picking;
    ContentTest::RecordingScenario scenario;
    ContentTest::ProduceEvents events;
    std::unique_ptr<Game::WaterAreaManager> water;
    std::unique_ptr<Game::FishpondManager> ponds;
};

} // namespace

TEST_F(FishpondFarm, AWorkerCastsThreeTimesForThreeFishAndTheNextJobFollows)
{
    Fishpond& pond = makeBundledFishpond();
    Game::Workplace* wp = pond.getWorkplace();
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(wp->getType(), Game::Workplace::WT_FISHPOND);
    EXPECT_EQ(wp->getListener(), &pond);
    EXPECT_EQ(wp->getEntries().size(), 1u);
    EXPECT_EQ(pond.getWaterArea(), water->getWaterArea(1));
    EXPECT_EQ(pond.getBindingId(), Game::AB_FISHPOND);
    EXPECT_EQ(pond.getOwner(), wp);
    const std::pair<Game::ActiveEntity*, int> registered(&pond, Fishpond::kPickLayer);
    EXPECT_NE(std::find(picking.added.begin(), picking.added.end(), registered), picking.added.end());

    pond.setUnlocked(true);
    Game::Job* first = wp->getJob();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getWorkType(), Game::W_HARVEST_FISH);
    EXPECT_TRUE(pond.isPickable());
    // The pointer over the fisher's spot hits the pond; one over the far road does not.
    const Ogre::Vector3 spot = pond.getFishingSpot()->getNode()->_getDerivedPosition();
    EXPECT_TRUE(pond.intersects(Ogre::Ray(spot + Ogre::Vector3(0, 20, 0), Ogre::Vector3::NEGATIVE_UNIT_Y)));
    EXPECT_FALSE(pond.intersects(Ogre::Ray(Ogre::Vector3(10, 20, 50), Ogre::Vector3::NEGATIVE_UNIT_Y)));

    Game::Worker* fisher = hire();
    send(fisher, wp);
    bool rodInHand = false;
    bool rodPlaysTheCast = false;
    ASSERT_TRUE(tickUntil(
        [&] {
            const Game::FishingSpot& fishing = *pond.getFishingSpot();
            const Ogre::Entity* held = fisher->getCharacter()->getToolEntity(false);
            if (fishing.isActive() && held && held->getName() == fishing.getRodName())
            {
                rodInHand = true;
                const Game::SimpleAnimBlender* blender = fishing.getRodBlender();
                rodPlaysTheCast = rodPlaysTheCast || (blender && blender->isActive());
            }
            return wp->getJob() != first;
        },
        900.0f))
        << "stands at " << fisher->getPosition2D();
    EXPECT_TRUE(rodInHand) << "the rod goes into the fisher's right hand";
    EXPECT_TRUE(rodPlaysTheCast);
    const std::vector<std::pair<std::string, int>> income(3, std::make_pair(std::string("fish"), kFishRevenue));
    EXPECT_EQ(events.produced, income) << "every catch is paid once, the casts and the waits nothing";
    ASSERT_NE(wp->getJob(), nullptr) << "fishing goes on";
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_HARVEST_FISH);
    EXPECT_FALSE(wp->getJob()->hasActivities()) << "laid out afresh when the next fisher comes";
}

TEST_F(FishpondFarm, ALockedAreaHasNoJobAndIsNotPickableUntilItOpens)
{
    Fishpond& pond = makeBundledFishpond();
    Game::Workplace* wp = pond.getWorkplace();
    EXPECT_FALSE(pond.isAvailable());
    ponds->onSeasonStarted();
    EXPECT_EQ(wp->getJob(), nullptr) << "nobody fishes in a locked area";
    EXPECT_FALSE(pond.isPickable());
    EXPECT_FALSE(pond.isHighlightable());

    pond.setUnlocked(true);
    ASSERT_NE(wp->getJob(), nullptr) << "opening the area posts the fishing at once";
    Game::Job* job = wp->getJob();
    EXPECT_TRUE(pond.isPickable());
    pond.setUnlocked(true);
    ponds->onSeasonStarted();
    EXPECT_EQ(wp->getJob(), job) << "opening again and a season start keep the job it has";

    // A season start gives an open pond whose job went a new one; closing the area leaves the job it has.
    wp->removeJob();
    ponds->onSeasonStarted();
    ASSERT_NE(wp->getJob(), nullptr);
    pond.setUnlocked(false);
    EXPECT_NE(wp->getJob(), nullptr);
    EXPECT_FALSE(pond.isPickable());
    wp->removeJob();
    ponds->onSeasonStarted();
    EXPECT_EQ(wp->getJob(), nullptr);
}

TEST_F(FishpondFarm, ThreeCastsAreLaidOutAndOnlyTheCatchesCount)
{
    Fishpond& pond = makeBundledFishpond();
    Game::Workplace* wp = pond.getWorkplace();
    pond.setUnlocked(true);
    Game::Job* job = wp->getJob();
    pond.onWorkerArrived(job, nullptr);
    const std::vector<Game::Activity*>& acts = job->getActivities();
    ASSERT_EQ(acts.size(), 9u);
    EXPECT_EQ(job->getTaskCount(), 3);
    EXPECT_TRUE(job->getActivityGroups().empty());
    const Ogre::SceneNode* node = pond.getFishingSpot()->getNode();
    const Ogre::Vector2 at(node->_getDerivedPosition().x, node->_getDerivedPosition().z);
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(acts[3 * k]->getInfo()->name, "fishing_start");
        EXPECT_EQ(acts[3 * k + 1]->getInfo()->name, "fishing_wait");
        EXPECT_EQ(acts[3 * k + 2]->getInfo()->name, "fishing_end_ok");
        EXPECT_FALSE(acts[3 * k]->isTask());
        EXPECT_FALSE(acts[3 * k + 1]->isTask());
        EXPECT_TRUE(acts[3 * k + 2]->isTask());
        EXPECT_TRUE(acts[3 * k]->getPrerequisites().empty());
        EXPECT_EQ(acts[3 * k + 1]->getPrerequisites(), std::vector<Game::Activity*>{acts[3 * k]});
        EXPECT_EQ(acts[3 * k + 2]->getPrerequisites(), std::vector<Game::Activity*>{acts[3 * k + 1]});
        for (std::size_t i = 0; i < 3; ++i)
        {
            ASSERT_EQ(acts[3 * k + i]->getSpots().size(), 1u);
            const Game::ActivitySpot& spot = *acts[3 * k + i]->getSpots().front();
            EXPECT_EQ(spot.getPosition(), at);
            // The spot node faces south across the water.
            EXPECT_NEAR(spot.getDirection().x, 0.0f, 1e-4f);
            EXPECT_NEAR(spot.getDirection().y, -1.0f, 1e-4f);
        }
    }
    pond.onWorkerArrived(job, nullptr);
    EXPECT_EQ(job->getActivities().size(), 9u) << "a second arrival finds them laid out";

    // Starting and waiting bring nothing; each catch brings a fish; the third ends the job.
    finishAt(job, 0);
    finishAt(job, 1);
    EXPECT_TRUE(events.produced.empty());
    finishAt(job, 2);
    EXPECT_EQ(catches(), 1u);
    EXPECT_FALSE(job->isFinished());
    for (std::size_t i = 3; i < 8; ++i)
        finishAt(job, i);
    EXPECT_FALSE(job->isFinished());
    finishAt(job, 8);
    EXPECT_EQ(catches(), 3u);
    EXPECT_TRUE(job->isFinished());
    EXPECT_EQ(events.produced.size(), 3u);
}

TEST_F(FishpondFarm, AWorkerWhoLeavesMidCastTakesTheCastsAndTheirCountWithHim)
{
    Fishpond& pond = makeBundledFishpond();
    Game::Workplace* wp = pond.getWorkplace();
    pond.setUnlocked(true);
    Game::Job* job = wp->getJob();
    pond.onWorkerArrived(job, nullptr);
    // The first cast landed, the second is being waited out.
    for (std::size_t i = 0; i < 4; ++i)
        finishAt(job, i);
    ASSERT_EQ(job->getFinishedTaskCount(), 1);
    pond.onWorkerLeft(nullptr);
    EXPECT_FALSE(job->hasActivities());
    EXPECT_EQ(job->getFinishedTaskCount(), 0);
    EXPECT_EQ(job->getProgress(), 0.0f);
    EXPECT_EQ(wp->getJob(), job) << "the job stays for the next worker";

    // The next worker starts again with three casts, and all three must land before the job ends.
    pond.onWorkerArrived(job, nullptr);
    ASSERT_EQ(job->getActivities().size(), 9u);
    for (std::size_t i = 0; i < 8; ++i)
        finishAt(job, i);
    EXPECT_FALSE(job->isFinished()) << "two catches of the second worker do not end his job";
    finishAt(job, 8);
    EXPECT_TRUE(job->isFinished());
    EXPECT_EQ(catches(), 4u);
}

TEST_F(FishpondFarm, AFisherWhoWalksOffWhileAnotherIsOnThePlaceLeavesHimTheCasts)
{
    // Two queued orders both start (the place was not full when either was given), or the next
    // fisher arrives while the last one still walks off: the casts being worked stay.
    Fishpond& pond = makeBundledFishpond();
    Game::Workplace* wp = pond.getWorkplace();
    pond.setUnlocked(true);
    Game::Job* job = wp->getJob();
    wp->onWorkerArrived(nullptr);
    wp->onWorkerArrived(nullptr);
    ASSERT_EQ(job->getActivities().size(), 9u);
    const std::vector<Game::Activity*> casts = job->getActivities();
    finishAt(job, 0);
    wp->onWorkerLeft(nullptr);
    EXPECT_EQ(job->getActivities(), casts) << "the fisher still there works on";
    for (std::size_t i = 1; i < 3; ++i)
        finishAt(job, i);
    EXPECT_EQ(catches(), 1u);

    // The last one to leave takes the casts and their count with him.
    wp->onWorkerLeft(nullptr);
    EXPECT_FALSE(job->hasActivities());
    EXPECT_EQ(job->getFinishedTaskCount(), 0);
    EXPECT_EQ(wp->getJob(), job);
}

TEST_F(FishpondFarm, TheRodComesOutForEachCastAndPlaysTheFishersAnimation)
{
    Fishpond& pond = makeBundledFishpond();
    Game::FishingSpot& fishing = *pond.getFishingSpot();
    Game::Worker* fisher = hire();
    Game::Character* figure = fisher->getCharacter();
    struct Case
    {
        const char* activity;
        const char* anim;
        bool loop;
    };
    const Case cases[] = {{"fishing_start", "fishing-start", false},
                          {"fishing_wait", "fishing-idle", true},
                          {"fishing_end_ok", "fishing-pull", false}};
    std::vector<std::string> rods;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.activity);
        Game::Activity cast(mData.getActivityType(c.activity));
        pond.onActivityStarted(&cast, fisher);
        ASSERT_TRUE(fishing.isActive());
        const Ogre::Entity* rod = figure->getToolEntity(false);
        ASSERT_NE(rod, nullptr);
        EXPECT_EQ(rod->getName(), fishing.getRodName());
        EXPECT_EQ(rod->getName().rfind("fishingrod", 0), 0u);
        EXPECT_EQ(rod->getMesh()->getName(), "tool_fishingrod.mesh");
        // Only the rod of this cast is left: the one of the cast before went out of the hand and the scene.
        for (const std::string& before : rods)
            EXPECT_FALSE(mScene->hasEntity(before)) << before;
        rods.push_back(rod->getName());

        const Game::SimpleAnimBlender* blender = fishing.getRodBlender();
        ASSERT_NE(blender, nullptr);
        const Ogre::AnimationState* playing =
            blender->getIncomingState() ? blender->getIncomingState() : blender->getCurrentState();
        ASSERT_NE(playing, nullptr);
        EXPECT_EQ(playing->getAnimationName(), c.anim);
        EXPECT_EQ(playing->getLoop(), c.loop);
        fishing.update(0.5f);
        EXPECT_GT(playing->getTimePosition(), 0.0f) << "the spot plays the rod";

        pond.onActivityFinished(&cast);
        EXPECT_FALSE(fishing.isActive());
        EXPECT_EQ(fishing.getRodBlender(), nullptr);
        EXPECT_EQ(figure->getToolEntity(false), rod) << "the fisher keeps the rod until he puts his tools away";
    }

    // A fisher who puts his tools away while he casts ends the cast: the spot does not play a rod that is gone.
    Game::Activity cast(mData.getActivityType("fishing_wait"));
    pond.onActivityStarted(&cast, fisher);
    fisher->releaseTools();
    EXPECT_FALSE(mScene->hasEntity(fishing.getRodName()));
    fishing.update(0.1f);
    EXPECT_FALSE(fishing.isActive());
    // A cancelled job and a leaving worker end the cast too.
    for (const std::function<void()>& end :
         std::vector<std::function<void()>>{[&] { pond.onJobCancelled(nullptr); }, [&] { pond.onWorkerLeft(fisher); }})
    {
        pond.onActivityStarted(&cast, fisher);
        ASSERT_TRUE(fishing.isActive());
        end();
        EXPECT_FALSE(fishing.isActive());
        EXPECT_EQ(fishing.getRodBlender(), nullptr);
    }
    fisher->releaseTools();
}

TEST_F(FishpondFarm, BadRecordsAndUnknownAreasAreRefusedByName)
{
    struct Case
    {
        const char* what;
        std::function<void(FishpondRecord&)> spoil;
        const char* text;
    };
    const Case cases[] = {
        {"no workplace node", [](FishpondRecord& r) { r.workplaceNode = "nowhere"; },
         "Fishpond node not found: nowhere"},
        {"no spot node", [](FishpondRecord& r) { r.spotNode = "gone"; }, "Fishing spot node not found: gone"},
        {"an area without water", [](FishpondRecord& r) { r.areaId = 2; },
         "Bad fieldset id! Fishpond misplaced in scenario?"},
    };
    for (const Case& c : cases)
    {
        FishpondRecord record = bundledFishpond();
        c.spoil(record);
        try
        {
            ponds->createFishponds({record});
            ADD_FAILURE() << c.what << " was taken";
        }
        catch (const QOR::Exception& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << c.what << ": " << error.what();
        }
        EXPECT_TRUE(ponds->getList().empty()) << c.what;
    }
    EXPECT_TRUE(mpWorkManager->getWorkplaces().empty()) << "no workplace is left behind";

    makeBundledFishpond();
    EXPECT_THROW(ponds->createFishponds({bundledFishpond()}), QOR::Exception);
    EXPECT_EQ(ponds->getList().size(), 1u);
    try
    {
        ponds->getFishpond(7);
        ADD_FAILURE() << "an area without a fishpond";
    }
    catch (const QOR::Exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("Fishpond not found id: 7"), std::string::npos) << error.what();
    }
    EXPECT_EQ(ponds->findFishpond(7), nullptr);

    // Going, the fishponds take their workplaces and markers with them.
    const std::string marker = ponds->getFishpond(1)->getFishingSpot()->getMarker()->getName();
    ponds.reset();
    EXPECT_TRUE(mpWorkManager->getWorkplaces().empty());
    EXPECT_FALSE(mScene->hasEntity(marker));
}

TEST_F(FishpondFarm, AFishingSpotFarFromEveryPathIsAnAssertion)
{
    mScene->getRootSceneNode()->createChildSceneNode("farspot", Ogre::Vector3(-500, 0, -500));
    FishpondRecord record = bundledFishpond();
    record.spotNode = "farspot";
    EXPECT_ASSERTION(ponds->createFishponds({record}), "nn->numLinks() > 0");
}
