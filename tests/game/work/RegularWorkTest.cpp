#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/work/Activity.h"
#include "game/work/GoRegularWorkAssignment.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreSceneManager.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Game::Activity;
using Game::GoRegularWorkAssignment;
using Game::Job;
using Game::Worker;
using Game::Workplace;
using Ogre::Vector2;
using ::testing::ElementsAre;

namespace
{

/// Where the workplace's entry lies: beside the farmhouse, on the farm's paths.
const Vector2 kEntryAt = BundledFarmScene::kFarmhouse + Vector2(0.0f, 1.0f);
/// The work spots, a few steps beyond the entry.
const Vector2 kSpotA = kEntryAt + Vector2(2.0f, 2.0f);
const Vector2 kSpotB = kEntryAt + Vector2(-2.0f, 2.5f);
/// Where the workers start: a short walk away on the farm.
const Vector2 kWorkerStart = kEntryAt + Vector2(6.0f, -2.0f);

/** Real workers on the bundled farm, a workplace of the work manager with
    one entry on the farm's paths and an owner that writes down what it
    hears, stepped frame by frame with the farm's fixed step. */
class RegularWork : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        loadBundledFarmForWork();
        makePlace();
    }
    /// The workplace near the entry, with its one entry joined to the farm's paths.
    void makePlace()
    {
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(
            Ogre::Vector3(kEntryAt.x, groundHeight(kEntryAt), kEntryAt.y + 2.0f));
        place = mpWorkManager->createWorkplace(Workplace::WT_PROP, node);
        place->setListener(&owner);
        owner.place = place;
        Game::NavNode* entryNode = new Game::NavNode(kEntryAt, Game::NNK_ENTRANCE);
        ASSERT_GT(mpTerrain->getNavGraph().connectNode(entryNode, Game::NNK_PATH | Game::NNK_ROAD, 3.0f), 0);
        entry = new Game::Entry(entryNode, Ogre::Quaternion::IDENTITY, 1.0f, Vector2::ZERO);
        place->addEntry(entry);
    }
    void TearDown() override
    {
        if (place && mpWorkManager->hasWorkplace(place->getId()))
            mpWorkManager->removeWorkplace(place);
        WorkerScene::TearDown();
    }

    /// A job of the work type with an activity of the type at each spot, tagged 1, 2, ...
    Job* postJob(Game::WorkType workType, const std::string& typeName, const std::vector<Vector2>& spots)
    {
        Job* job = new Job(workType);
        int tag = 0;
        for (const Vector2& spot : spots)
        {
            Activity* activity = new Activity(mData.getActivityType(typeName));
            activity->setTag(++tag);
            activity->addSpot(new Game::ActivitySpot(spot, Vector2::ZERO));
            job->addActivity(activity);
        }
        place->setJob(job);
        return job;
    }

    /// The worker sent to the workplace, after the frame in which the assignment started.
    GoRegularWorkAssignment* send(Worker* worker)
    {
        Game::WorkerAssignment* made = place->createRegularWorkAssignment();
        EXPECT_NE(made, nullptr);
        worker->pushAssignment(made);
        farmFrame();
        EXPECT_EQ(worker->getCurrentAssignment(), made);
        return static_cast<GoRegularWorkAssignment*>(made);
    }

    /// One frame of the farm: the figures and workers (the fixture's, then the manager's), then the fixed step.
    void farmFrame()
    {
        frame(kFrame);
        mpWorkManager->update(kFrame);
        mpWorkManager->step();
    }

    /// A worker the work manager makes and owns, standing at the ground point.
    Worker* hire(const Vector2& at)
    {
        mpWorkManager->setCharacterManager(mpManager.get());
        hired.push_back(labourer());
        hired.back()->setName("Hired" + std::to_string(hired.size()));
        Worker* worker = mpWorkManager->createWorker(hired.back().get());
        worker->getCharacter()->setPosition(Ogre::Vector3(at.x, groundHeight(at), at.y));
        return worker;
    }

    /** Runs the farm until the condition holds (at most the seconds given),
        writing the worker's states from its arrival on: "walk" for a walk to
        a point, "in N", "work N", "out" for the in-transition, the activity
        and the out-transition of the activity tagged N; repeats are left out. */
    bool runTracing(Worker* worker, const std::function<bool()>& condition, float seconds = 120.0f)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
        {
            if (condition())
                return true;
            farmFrame();
            trace(worker);
        }
        return condition();
    }

    void trace(Worker* worker)
    {
        const auto* work = dynamic_cast<const GoRegularWorkAssignment*>(worker->getCurrentAssignment());
        if (!work || work->isFinished() || !work->isAtWorkplace())
            return;
        const Activity* activity = work->getActivity();
        const std::string tag = activity ? " " + std::to_string(activity->getTag()) : "";
        std::string text;
        switch (worker->getStateKind())
        {
        case Game::WS_WALK_CP:
            text = "walk";
            break;
        case Game::WS_WALK_NAV:
            text = "walk";
            break;
        case Game::WS_IN_TRANSITION:
            text = "in" + tag;
            break;
        case Game::WS_ACTIVITY:
            text = "work" + tag;
            break;
        case Game::WS_OUT_TRANSITION:
            text = "out";
            break;
        default:
            text = "state " + std::to_string(worker->getStateKind());
            break;
        }
        if (states.empty() || states.back() != text)
            states.push_back(text);
    }

    /// The worker's current assignment is no longer this regular work.
    static std::function<bool()> doneWith(Worker* worker, const Game::WorkerAssignment* work)
    {
        return [worker, work] { return worker->getCurrentAssignment() != work; };
    }

    /// The owner heard these events in this order (others may come between).
    void expectInOrder(const std::vector<std::string>& expected) const
    {
        auto at = owner.events.begin();
        for (const std::string& event : expected)
        {
            at = std::find(at, owner.events.end(), event);
            ASSERT_NE(at, owner.events.end())
                << "missing or out of order: " << event << " in " << ::testing::PrintToString(owner.events);
            ++at;
        }
    }

    static void exhaust(Worker* worker)
    {
        for (int i = 0; i < 100 && worker->getTraits()->getFatigueLevel() < Worker::kExhaustedFatigueLevel; ++i)
            worker->getTraits()->addFatigue(100.0f);
        ASSERT_FALSE(worker->isAbleToWork());
    }

    Workplace* place = nullptr;            ///< the work manager's
    Game::Entry* entry = nullptr;          ///< the workplace's
    std::unique_ptr<Game::NavNode> island; ///< a road node off the farm's graph; outlives the workplace's entries
    WorkTest::RecordingOwner owner;
    std::vector<std::string> states;
    std::vector<std::unique_ptr<Game::CharacterTraits>> hired; ///< of the workers the manager made
};

} // namespace

TEST_F(RegularWork, AWorkerWalksInWorksTheJobAndWalksOut)
{
    Job* job = postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA, kSpotB});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    EXPECT_EQ(work->getJob(), job);
    EXPECT_THAT(place->getWorkers(), ElementsAre(worker));
    EXPECT_EQ(job->countListeners(), 1u);

    ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
    // Both activities were worked, the job finished and the worker left through the entry.
    EXPECT_THAT(states, ElementsAre("walk", "work 1", "walk", "work 2", "walk"));
    expectInOrder({"added 7", "entered", "activity 1", "activity 2", "finished W_WEED_PATCH", "left", "removed"});
    EXPECT_EQ(place->getJob(), nullptr);
    EXPECT_TRUE(place->getWorkers().empty());
    EXPECT_EQ(place->getNumWorkersOnPlace(), 0);
    EXPECT_LT(worker->getPosition2D().distance(entry->getPosition()), 1.0f);
}

TEST_F(RegularWork, TransitionsPlayWhereTheActivityTypeHasThem)
{
    struct Case
    {
        const char* typeName;
        std::vector<Vector2> spots;
        std::vector<std::string> states;
    };
    const Case cases[] = {
        // In- and out-animations around every activity; the out-animation plays before walking on.
        {"patch_water", {kSpotA, kSpotB}, {"walk", "in 1", "work 1", "out", "walk", "in 2", "work 2", "out", "walk"}},
        // A second activity at the same spot starts at once: no walk, no transitions between.
        {"patch_water", {kSpotA, kSpotA}, {"walk", "in 1", "work 1", "work 2", "out", "walk"}},
        {"patch_weed", {kSpotA, kSpotA}, {"walk", "work 1", "work 2", "walk"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.typeName) + " at " + std::to_string(c.spots.size()) + " spots");
        states.clear();
        postJob(Game::W_WATER_PATCH, c.typeName, c.spots);
        Worker* worker = makeWorker(labourer(), kWorkerStart);
        GoRegularWorkAssignment* work = send(worker);
        ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
        EXPECT_EQ(states, c.states);
        removeWorker(worker);
    }
}

TEST_F(RegularWork, AFinishedActivityIsNotWorkedOnWhileTheWorkerMovesOn)
{
    // The job hears of a finished activity in its step, after the frame that
    // finished it: the worker's next frame moves on without working it again.
    for (const char* typeName : {"patch_weed", "patch_water"})
    {
        SCOPED_TRACE(typeName);
        postJob(Game::W_WATER_PATCH, typeName, {kSpotA, kSpotB});
        Worker* worker = makeWorker(labourer(), kWorkerStart);
        GoRegularWorkAssignment* work = send(worker);
        ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
        EXPECT_EQ(logText().find("[warning] class Game::GoRegularWorkAssignment"), std::string::npos) << logText();
        removeWorker(worker);
    }
}

TEST_F(RegularWork, FramesDrawnBeforeTheJobsStepDoNotWorkAFinishedActivityAgain)
{
    // The game draws frames faster than its fixed step: an activity that
    // ends in a frame is told to the worker only at the job's next step.
    for (const char* typeName : {"patch_sow", "patch_pick_small", "patch_water"})
    {
        SCOPED_TRACE(typeName);
        postJob(Game::W_WATER_PATCH, typeName, {kSpotA, kSpotB});
        Worker* worker = makeWorker(labourer(), kWorkerStart);
        GoRegularWorkAssignment* work = send(worker);
        const auto done = doneWith(worker, work);
        for (float t = 0.0f; t < 120.0f && !done(); t += 3 * kFrame)
        {
            for (int drawn = 0; drawn < 3; ++drawn)
            {
                frame(kFrame);
                mpWorkManager->update(kFrame);
            }
            mpWorkManager->step();
        }
        ASSERT_TRUE(done());
        EXPECT_EQ(logText().find("Calling doWork on not started/finished activity."), std::string::npos) << logText();
        removeWorker(worker);
    }
}

TEST_F(RegularWork, TiredWorkersLeaveEverythingButRest)
{
    struct Case
    {
        Game::WorkType workType;
        const char* typeName;
        std::vector<std::string> states; ///< from the arrival on
        int finished;                    ///< activities done when the worker has gone
    };
    const Case cases[] = {
        // Too tired to work: he turns round at the entry.
        {Game::W_WEED_PATCH, "patch_weed", {"walk"}, 0},
        // A rest job takes a tired worker; he rests once and leaves.
        {Game::W_REST, "water_refresh", {"walk", "work 1", "walk"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GameEnums::workTypeName(c.workType));
        states.clear();
        Job* job = postJob(c.workType, c.typeName, {kSpotA, kSpotB});
        Worker* worker = makeWorker(labourer(), kWorkerStart);
        exhaust(worker);
        GoRegularWorkAssignment* work = send(worker);
        ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
        EXPECT_EQ(states, c.states);
        ASSERT_EQ(place->getJob(), job);
        EXPECT_EQ(job->getFinishedTaskCount(), c.finished);
        EXPECT_TRUE(place->getWorkers().empty());
        removeWorker(worker);
        place->removeJob();
    }
}

TEST_F(RegularWork, AWorkerWhoTiresFinishesHisActivitySaysSoAndLeaves)
{
    Job* job = postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA, kSpotB});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    ASSERT_TRUE(runTracing(worker, [&] { return worker->getStateKind() == Game::WS_ACTIVITY; }));
    exhaust(worker);
    bubbles.said.clear();
    ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
    EXPECT_THAT(states, ElementsAre("walk", "work 1", "walk"));
    EXPECT_EQ(job->getFinishedTaskCount(), 1);
    EXPECT_TRUE(job->getActivityByTag(2)->isReady());
    EXPECT_FALSE(bubbles.said.empty());
}

TEST_F(RegularWork, AbortingReturnsWorkNotYetDoneToTheJob)
{
    struct Case
    {
        const char* name;
        int stateKind; ///< abort when the worker first is in this state on the place
        bool arrived;  ///< the owner heard the arrival
        int finished;  ///< activities done when the worker has gone
        const char* typeName = "patch_weed";
    };
    const Case cases[] = {
        {"walking in", Game::WS_WALK_NAV, false, 0},
        {"walking to the spot", Game::WS_WALK_CP, true, 0},
        {"working", Game::WS_ACTIVITY, true, 1},
        // Not yet at work: the activity goes back at once rather than stay taken by nobody.
        {"starting to work", Game::WS_IN_TRANSITION, true, 0, "patch_water"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner.events.clear();
        Job* job = postJob(Game::W_WEED_PATCH, c.typeName, {kSpotA, kSpotB});
        Worker* worker = makeWorker(labourer(), kWorkerStart);
        GoRegularWorkAssignment* work = send(worker);
        const bool onPlace = c.stateKind != Game::WS_WALK_NAV;
        ASSERT_TRUE(runTracing(worker, [&] {
            return worker->getCurrentAssignment() == work && work->isAtWorkplace() == onPlace &&
                   worker->getStateKind() == c.stateKind;
        }));
        worker->cancelAssignment(true);
        worker->cancelAssignment(false); // a second abort changes nothing
        ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
        EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), "entered"), c.arrived ? 1 : 0);
        EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), "left"), c.arrived ? 1 : 0);
        EXPECT_EQ(job->getFinishedTaskCount(), c.finished);
        // Nothing stays in progress: another worker can take what is left.
        for (const Activity* a : job->getActivities())
            EXPECT_FALSE(a->isInProgress()) << a->getTag();
        EXPECT_TRUE(place->getWorkers().empty());
        EXPECT_EQ(job->countListeners(), 0u);
        removeWorker(worker);
        place->removeJob();
    }
}

TEST_F(RegularWork, AbortingWhileThePlayingOutTransitionLeadsOutIsSafe)
{
    // The one activity ends the job: its out-transition plays with no activity left to hand back.
    postJob(Game::W_WATER_PATCH, "patch_water", {kSpotA});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    ASSERT_TRUE(runTracing(worker, [&] { return worker->getStateKind() == Game::WS_OUT_TRANSITION; }));
    EXPECT_EQ(work->getActivity(), nullptr);
    worker->cancelAssignment(false);
    ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
    EXPECT_THAT(states, ElementsAre("walk", "in 1", "work 1", "out", "walk"));
    expectInOrder({"entered", "activity 1", "finished W_WATER_PATCH", "left", "removed"});
}

TEST_F(RegularWork, AJobThatEndsWhileTheWorkerWalksInEndsTheWork)
{
    Job* job = postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    job->getActivityByTag(1)->finish();
    farmFrame(); // the workplace's step finishes the job and deletes it
    EXPECT_EQ(place->getJob(), nullptr);
    EXPECT_TRUE(work->isFinished());
    EXPECT_FALSE(work->isAtWorkplace());
    EXPECT_TRUE(place->getWorkers().empty());
    EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), "entered"), 0);
    farmFrame();
    EXPECT_NE(worker->getCurrentAssignment(), work);
}

TEST_F(RegularWork, AWorkerKeepsToHisGroupAndLetsItGoWhenDone)
{
    Job* job = new Job(Game::W_HARVEST_PATCH);
    Game::ActivityGroup* group = new Game::ActivityGroup;
    // The group starts nearest the entry; the loose activity lies nearer its first spot than its second.
    const Vector2 spots[] = {kSpotA, kSpotB + Vector2(-3.0f, 2.0f), kSpotA + Vector2(1.0f, 0.0f)};
    for (int tag = 1; tag <= 3; ++tag)
    {
        Activity* activity = new Activity(mData.getActivityType("patch_weed"));
        activity->setTag(tag);
        activity->addSpot(new Game::ActivitySpot(spots[tag - 1], Vector2::ZERO));
        if (tag < 3)
            group->addActivity(activity);
        job->addActivity(activity);
    }
    job->addActivityGroup(group);
    place->setJob(job);
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    ASSERT_TRUE(runTracing(worker, [&] { return job->getReservedGroup(worker) != nullptr; }));
    EXPECT_EQ(job->getReservedGroup(worker), group);
    // The group is finished before the nearer loose activity is taken.
    ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
    EXPECT_THAT(states, ElementsAre("walk", "work 1", "walk", "work 2", "walk", "work 3", "walk"));
}

TEST_F(RegularWork, AGroupIsReleasedWhenTheWorkIsCancelled)
{
    Job* job = new Job(Game::W_HARVEST_PATCH);
    Game::ActivityGroup* group = new Game::ActivityGroup;
    for (int tag = 1; tag <= 2; ++tag)
    {
        Activity* activity = new Activity(mData.getActivityType("patch_weed"));
        activity->setTag(tag);
        activity->addSpot(new Game::ActivitySpot(tag == 1 ? kSpotA : kSpotB, Vector2::ZERO));
        group->addActivity(activity);
        job->addActivity(activity);
    }
    job->addActivityGroup(group);
    place->setJob(job);
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    ASSERT_TRUE(runTracing(worker, [&] { return worker->getStateKind() == Game::WS_ACTIVITY; }));
    EXPECT_TRUE(group->isReserved());
    worker->cancelAssignment(true);
    ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
    EXPECT_FALSE(group->isReserved());
    EXPECT_EQ(job->getReservedGroup(worker), nullptr);
}

TEST_F(RegularWork, WithNoEntryLeftTheWorkerLeavesWhereHeStands)
{
    Job* job = postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA, kSpotB});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    ASSERT_TRUE(runTracing(worker, [&] { return worker->getStateKind() == Game::WS_ACTIVITY; }));
    // The paths to the entry close while he works.
    for (Game::NavNode* n : entry->getNavNode()->getLinks())
        n->setEnabled(false);
    worker->cancelAssignment(true);
    ASSERT_TRUE(runTracing(worker, doneWith(worker, work), 30.0f));
    EXPECT_THAT(states, ElementsAre("walk", "work 1"));
    expectInOrder({"entered", "activity 1", "left", "removed"});
    EXPECT_EQ(place->getNumWorkersOnPlace(), 0);
    EXPECT_EQ(job->countListeners(), 0u);
    EXPECT_LT(worker->getPosition2D().distance(kSpotA), 0.5f);
    for (Game::NavNode* n : entry->getNavNode()->getLinks())
        n->setEnabled(true);
}

TEST_F(RegularWork, AWorkerGoesInByTheNearestEntryThatARouteReaches)
{
    // A second entry nearer the worker, whose only road leads nowhere: the
    // neighbours' plans have shut it off from the farm's paths.
    const Vector2 shutAt = kWorkerStart + Vector2(-2.5f, 1.5f);
    Game::NavNode* shutEntryNode = new Game::NavNode(shutAt, Game::NNK_ENTRANCE);
    island.reset(new Game::NavNode(shutAt + Vector2(0.0f, 1.0f), Game::NNK_ROAD));
    island->addLink(shutEntryNode);
    shutEntryNode->addLink(island.get());
    place->addEntry(new Game::Entry(shutEntryNode, Ogre::Quaternion::IDENTITY, 1.0f, Vector2::ZERO));
    ASSERT_NE(mpTerrain->getNavGraph().findNearestNode(kWorkerStart, true), shutEntryNode);
    ASSERT_LT(shutAt.distance(kWorkerStart), kEntryAt.distance(kWorkerStart));
    std::unique_ptr<Game::Route> none(mpWorkManager->getRouteManager()->findRoute(kWorkerStart, shutAt, false));
    ASSERT_TRUE(!none || none->getPoints().empty());

    Job* job = postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    EXPECT_FALSE(work->isFinished());
    ASSERT_TRUE(runTracing(worker, [&] { return worker->getStateKind() == Game::WS_ACTIVITY; }));
    EXPECT_EQ(worker->getCurrentAssignment(), work);
    EXPECT_EQ(job->getWorkType(), Game::W_WEED_PATCH);
    expectInOrder({"entered"});
}

TEST_F(RegularWork, RemovingTheJobSendsTheWorkerOutWithoutTouchingIt)
{
    postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA, kSpotB});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    GoRegularWorkAssignment* work = send(worker);
    ASSERT_TRUE(runTracing(worker, [&] { return worker->getStateKind() == Game::WS_ACTIVITY; }));
    place->removeJob(); // cancels the work, then deletes the job and its activities
    EXPECT_EQ(work->getJob(), nullptr);
    EXPECT_EQ(work->getActivity(), nullptr);
    EXPECT_EQ(worker->getStateKind(), Game::WS_WALK_CP);
    ASSERT_TRUE(runTracing(worker, doneWith(worker, work)));
    expectInOrder({"entered", "cancelled W_WEED_PATCH", "left"});
}

TEST_F(RegularWork, RemovingTheJobAfterAnEarlierAbortStillTakesTheWorkerOffIt)
{
    // The player called him off, or he tired, and the job is removed before he is gone:
    // he must let go of the job and its activities all the same, which are deleted next.
    struct Case
    {
        const char* name;
        std::function<bool(Worker*, GoRegularWorkAssignment*)> reached;
        std::function<void(Worker*)> abort;
        bool leavingAlready; ///< the abort has him walk out before the job goes
    };
    const auto cancel = [](Worker* w) { w->cancelAssignment(true); };
    const Case cases[] = {
        {"called off at work",
         [](Worker* w, GoRegularWorkAssignment*) { return w->getStateKind() == Game::WS_ACTIVITY; }, cancel, false},
        {"called off on the way to his spot",
         [](Worker* w, GoRegularWorkAssignment* a) {
             return a->isAtWorkplace() && w->getStateKind() == Game::WS_WALK_CP;
         },
         cancel, false},
        {"tired out at work",
         [](Worker* w, GoRegularWorkAssignment*) { return w->getStateKind() == Game::WS_ACTIVITY; },
         [this](Worker* w) {
             exhaust(w);
             // He finishes his activity and gives up before the next.
             ASSERT_TRUE(runTracing(w, [w] { return w->isAssignmentAborted(); }));
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner.events.clear();
        Job* job = postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA, kSpotB});
        Worker* worker = makeWorker(labourer(), kWorkerStart);
        GoRegularWorkAssignment* work = send(worker);
        ASSERT_TRUE(runTracing(worker, [&] { return c.reached(worker, work); }));
        c.abort(worker);
        ASSERT_TRUE(work->isAborted());
        EXPECT_EQ(work->isLeaving(), c.leavingAlready);
        ASSERT_EQ(place->getJob(), job);

        place->removeJob();
        EXPECT_EQ(work->getJob(), nullptr);
        EXPECT_EQ(work->getActivity(), nullptr);
        EXPECT_TRUE(work->isLeaving());
        // He walks out and the farm goes on; nothing reaches the deleted job (ASan).
        ASSERT_TRUE(runTracing(worker, doneWith(worker, work), 30.0f));
        for (int i = 0; i < 25; ++i)
            farmFrame();
        EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), "left"), 1);
        EXPECT_EQ(place->getNumWorkersOnPlace(), 0);
        EXPECT_TRUE(place->getWorkers().empty());
        removeWorker(worker);
    }
}

TEST_F(RegularWork, AWorkerTakenAwayOnThePlaceIsNoLongerCountedThere)
{
    struct Case
    {
        const char* moment;
        std::function<bool(Worker*, const GoRegularWorkAssignment*)> reached;
        bool arrived;
    };
    const Case cases[] = {
        {"walking in",
         [](Worker* w, const GoRegularWorkAssignment* a) {
             return !a->isAtWorkplace() && w->getStateKind() == Game::WS_WALK_NAV;
         },
         false},
        {"walking to his spot",
         [](Worker* w, const GoRegularWorkAssignment* a) {
             return a->isAtWorkplace() && w->getStateKind() == Game::WS_WALK_CP;
         },
         true},
        {"working", [](Worker* w, const GoRegularWorkAssignment*) { return w->getStateKind() == Game::WS_ACTIVITY; },
         true},
        {"walking out", [](Worker*, const GoRegularWorkAssignment* a) { return a->isLeaving(); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.moment);
        Job* job = postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA});
        Worker* worker = hire(kWorkerStart);
        worker->pushAssignment(place->createRegularWorkAssignment());
        farmFrame();
        const auto* work = dynamic_cast<const GoRegularWorkAssignment*>(worker->getCurrentAssignment());
        ASSERT_NE(work, nullptr);
        ASSERT_TRUE(runTracing(worker, [&] { return c.reached(worker, work); }));
        EXPECT_EQ(place->getNumWorkersOnPlace(), c.arrived ? 1 : 0);
        owner.events.clear();

        mpWorkManager->removeWorker(worker, true);
        EXPECT_EQ(place->getNumWorkersOnPlace(), 0);
        EXPECT_TRUE(place->getWorkers().empty());
        if (c.arrived)
            EXPECT_THAT(owner.events, ElementsAre("left", "removed"));
        else
            EXPECT_THAT(owner.events, ElementsAre("removed"));
        if (place->getJob())
        {
            EXPECT_EQ(job->countListeners(), 0u);
            for (const Activity* a : job->getActivities())
                EXPECT_FALSE(a->isInProgress()) << a->getTag();
            place->removeJob();
        }
        farmFrame();
    }
}

TEST_F(RegularWork, WorkThatCannotStartFailsAndTheWorkerGoesOn)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool joinedBriefly; ///< the worker was added to the workplace and removed again
    };
    const Case cases[] = {
        {"no job", [] {}, false},
        {"no available entry",
         [&] {
             postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA});
             for (Game::NavNode* n : entry->getNavNode()->getLinks())
                 n->setEnabled(false);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        owner.events.clear();
        c.prepare();
        Worker* worker = makeWorker(labourer(), kWorkerStart);
        auto* work = new GoRegularWorkAssignment(place);
        worker->pushAssignment(work);
        farmFrame();
        EXPECT_NE(worker->getCurrentAssignment(), work);
        EXPECT_TRUE(place->getWorkers().empty());
        EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), "added 7"), c.joinedBriefly ? 1 : 0);
        EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), "removed"), c.joinedBriefly ? 1 : 0);
        if (place->getJob())
        {
            EXPECT_EQ(place->getJob()->countListeners(), 0u);
        }
        removeWorker(worker);
        for (Game::NavNode* n : entry->getNavNode()->getLinks())
            n->setEnabled(true);
        place->removeJob();
    }
}

TEST_F(RegularWork, AWorkerNoRouteTakesInSaysSoAndGoesOn)
{
    // The workplace's one entry leads only onto a road that the neighbours' plans have shut off.
    Game::NavNode* entryNode = entry->getNavNode();
    entryNode->unlinkAll();
    island.reset(new Game::NavNode(kEntryAt + Vector2(0.0f, 1.0f), Game::NNK_ROAD));
    island->addLink(entryNode);
    entryNode->addLink(island.get());
    postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    bubbles.said.clear();
    auto* work = new GoRegularWorkAssignment(place);
    worker->pushAssignment(work);
    farmFrame();
    EXPECT_NE(worker->getCurrentAssignment(), work);
    EXPECT_TRUE(place->getWorkers().empty());
    EXPECT_EQ(bubbles.said, std::vector<std::string>{std::string(Game::kNoRouteSaying) + "!"});
    removeWorker(worker);
}

TEST_F(RegularWork, AWorkplaceTheManagerDroppedIsNotJoined)
{
    postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA});
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    auto* work = new GoRegularWorkAssignment(place);
    worker->pushAssignment(work);
    mpWorkManager->removeWorkplace(place);
    // The next workplace is often made where the old one was: it is not the old one.
    makePlace();
    postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA});
    farmFrame();
    EXPECT_NE(worker->getCurrentAssignment(), work);
    EXPECT_THAT(owner.events, ::testing::Not(::testing::Contains("added 7")));
    EXPECT_TRUE(place->getWorkers().empty());
}

TEST_F(RegularWork, AFullWorkplaceHandsOutNoWork)
{
    postJob(Game::W_REST, "water_refresh", {kSpotA});
    ASSERT_EQ(place->getJob()->getMaxWorkers(), 1);
    Worker* worker = makeWorker(labourer(), kWorkerStart);
    send(worker);
    EXPECT_EQ(place->createRegularWorkAssignment(), nullptr);
    place->removeJob();
    EXPECT_EQ(place->createRegularWorkAssignment(), nullptr);
}

TEST_F(RegularWork, AWorkplaceRemovedUnderAWorkerEndsHisWorkWhereHeStands)
{
    // A building site replaced by the next one, a plate eaten up: the workplace
    // goes while its worker walks in, works or walks out.
    struct Case
    {
        const char* moment;
        std::function<bool(Worker*, GoRegularWorkAssignment*)> reached;
    };
    const Case cases[] = {
        {"walking in",
         [](Worker* w, GoRegularWorkAssignment* a) {
             return !a->isAtWorkplace() && w->getStateKind() == Game::WS_WALK_NAV;
         }},
        {"working", [](Worker* w, GoRegularWorkAssignment*) { return w->getStateKind() == Game::WS_ACTIVITY; }},
        {"walking out", [](Worker*, GoRegularWorkAssignment* a) { return a->isLeaving(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.moment);
        if (!place)
            makePlace();
        postJob(Game::W_WEED_PATCH, "patch_weed", {kSpotA});
        Worker* worker = makeWorker(labourer(), kWorkerStart);
        GoRegularWorkAssignment* work = send(worker);
        ASSERT_TRUE(runTracing(worker, [&] { return c.reached(worker, work); }));
        mpWorkManager->removeWorkplace(place);
        place = nullptr;
        ASSERT_TRUE(runTracing(worker, doneWith(worker, work), 10.0f)) << "the work ends at once";
        for (int i = 0; i < 50; ++i)
            farmFrame(); // nothing reaches the removed workplace, its job or its entry (ASan)
        removeWorker(worker);
    }
}
