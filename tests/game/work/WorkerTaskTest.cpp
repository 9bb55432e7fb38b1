// Worker tasks: the task manager's walk, journeys and their routes, the
// journey out of a workplace, and the walks' failures, on workers without a
// figure; then walks, activities and idling on real figures.

#include "game/entity/CharacterManager.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Playground.h"
#include "game/work/WorkManager.h"
#include "game/work/WorkerTask.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "tests/game/entity/CharacterFixture.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace Game::WorkerTask;
using Game::Entry;
using Game::NavNode;
using Game::Workplace;
using Ogre::Vector2;
using WorkTest::StubWorker;

/// A run log of its own, read back by the tests.
class LoggedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLogPath = OrvalenTest::makeTempDir("tasks") + "/Run.log";
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
    }
    void TearDown() override { mpLog.reset(); }

    std::vector<std::string> logLines() const
    {
        mpLog->flush();
        return OrvalenTest::readLines(mLogPath);
    }
    bool logged(const std::string& text) const { return OrvalenTest::anyLineContains(logLines(), text); }

    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
};

/// A task that does what the test tells it when it is updated or stepped.
class ScriptedTask : public BaseTask
{
public:
    ScriptedTask(TaskManager* manager, Game::Worker* worker, std::string name, std::vector<std::string>& calls)
        : BaseTask(manager, worker), mName(std::move(name)), mCalls(calls)
    {
    }
    int getKind() const override { return TK_IDLE; }
    void onStateDone(Game::WorkerState*) override {}
    void update(float) override
    {
        mCalls.push_back("update " + mName);
        if (onUpdate)
            onUpdate();
    }
    void step() override { mCalls.push_back("step " + mName); }

    std::function<void()> onUpdate;

private:
    std::string mName;
    std::vector<std::string>& mCalls;
};

// The assignment's walk over its tasks survives tasks that go away or come
// along in the middle of it: what each case does in the first task's update.
TEST(TaskManager, WalkSurvivesTasksGoingAndComing)
{
    struct Case
    {
        const char* name;
        std::function<void(std::vector<std::shared_ptr<ScriptedTask>>&, TaskManager&, StubWorker&,
                           std::vector<std::string>&)>
            duringFirst;
        std::vector<std::string> firstWalk;
        std::vector<std::string> secondWalk;
    };
    const std::vector<Case> cases = {
        {"nothing",
         [](auto&, TaskManager&, StubWorker&, auto&) {},
         {"update a", "update b", "update c"},
         {"update a", "update b", "update c"}},
        {"the first drops itself",
         [](auto& tasks, TaskManager&, StubWorker&, auto&) { tasks[0].reset(); },
         {"update a", "update b", "update c"},
         {"update b", "update c"}},
        {"the first drops a later one",
         [](auto& tasks, TaskManager&, StubWorker&, auto&) { tasks[1].reset(); },
         {"update a", "update c"},
         {"update a", "update c"}},
        {"the first drops every one",
         [](auto& tasks, TaskManager&, StubWorker&, auto&) { tasks.clear(); },
         {"update a"},
         {}},
        {"a new one comes",
         [](auto& tasks, TaskManager& manager, StubWorker& worker, auto& calls) {
             if (tasks.size() == 3)
                 tasks.push_back(std::make_shared<ScriptedTask>(&manager, &worker, "d", calls));
         },
         {"update a", "update b", "update c", "update d"},
         {"update a", "update b", "update c", "update d"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StubWorker worker;
        TaskManager manager;
        std::vector<std::string> calls;
        std::vector<std::shared_ptr<ScriptedTask>> tasks;
        for (const char* name : {"a", "b", "c"})
            tasks.push_back(std::make_shared<ScriptedTask>(&manager, &worker, name, calls));
        bool once = true;
        auto* first = tasks[0].get();
        first->onUpdate = [&, first] {
            (void)first;
            if (once)
            {
                once = false;
                c.duringFirst(tasks, manager, worker, calls);
            }
        };
        manager.update(0.04f);
        EXPECT_EQ(calls, c.firstWalk);
        calls.clear();
        manager.update(0.04f);
        EXPECT_EQ(calls, c.secondWalk);
        EXPECT_EQ(manager.getListeners().size(), c.secondWalk.size());
    }
}

TEST(TaskManager, StepsReachTasksInOrderAndOnlyRegisteredOnes)
{
    StubWorker worker;
    TaskManager manager;
    std::vector<std::string> calls;
    ScriptedTask first(&manager, &worker, "a", calls);
    ScriptedTask owned(nullptr, &worker, "sub", calls); // a sub-task: reached only through its owner
    ScriptedTask second(&manager, &worker, "b", calls);
    manager.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"step a", "step b"}));
    EXPECT_FALSE(manager.addListener(&first));
}

/// A route that says when it is deleted.
class WatchedRoute : public Game::Route
{
public:
    explicit WatchedRoute(int& deletions) : mDeletions(deletions) {}
    ~WatchedRoute() override { ++mDeletions; }

private:
    int& mDeletions;
};

TEST(Journey, NewIsEmptyAndBuildersSetTheGraphLeg)
{
    Journey empty;
    EXPECT_FALSE(empty.mSearchGraph);
    EXPECT_FALSE(empty.mToGoalExactly);
    EXPECT_FALSE(empty.hasRoute());
    EXPECT_TRUE(empty.mStartPoints.empty() && empty.mFinishPoints.empty());

    Journey exact;
    exact.setFromTo(Vector2(1, 2), Vector2(3, 4), true);
    EXPECT_TRUE(exact.mSearchGraph);
    EXPECT_TRUE(exact.mToGoalExactly);
    EXPECT_EQ(exact.mTo, Vector2(3, 4));

    NavNode node(Vector2(7, 8), Game::NNK_PATH);
    exact.setFromNavNode(Vector2(5, 6), &node);
    EXPECT_EQ(exact.mFrom, Vector2(5, 6));
    EXPECT_EQ(exact.mTo, Vector2(7, 8));
    EXPECT_TRUE(exact.mSearchGraph);
    EXPECT_FALSE(exact.mToGoalExactly);
    EXPECT_ASSERTION(exact.setFromNavNode(Vector2::ZERO, nullptr), "pNavNode");
}

// A route found beforehand belongs to the journey and its copies until one
// walk takes it: deleted once when nobody takes it, never when one did, and
// never handed to two walks.
TEST(Journey, RouteIsHandedToOneWalkOnly)
{
    int deletions = 0;
    {
        Journey journey;
        journey.setRoute(new WatchedRoute(deletions));
        Journey copy = journey;
        Journey another;
        another = copy;
        EXPECT_TRUE(copy.hasRoute());
    }
    EXPECT_EQ(deletions, 1);

    deletions = 0;
    std::unique_ptr<Game::Route> walked;
    {
        Journey journey;
        auto* route = new WatchedRoute(deletions);
        journey.setRoute(route);
        Journey copy = journey;
        walked.reset(copy.takeRoute());
        EXPECT_EQ(walked.get(), route);
        EXPECT_FALSE(copy.hasRoute());
        EXPECT_FALSE(journey.hasRoute());
        EXPECT_EQ(journey.takeRoute(), nullptr);
    }
    EXPECT_EQ(deletions, 0);
    walked.reset();
    EXPECT_EQ(deletions, 1);
}

/** Entries on the terrain's graph, a worker without a figure, and a work
    manager with a route manager over that graph. */
class TaskLogic : public LoggedTest
{
protected:
    void SetUp() override
    {
        LoggedTest::SetUp();
        mpTerrain.reset(new Game::Terrain);
        mRoutes.setNavGraph(&mpTerrain->getNavGraph());
        mpWorkManager.reset(new Game::WorkManager(nullptr, &mRoutes));
        mWorker.setManager(mpWorkManager.get());
    }
    void TearDown() override
    {
        mPlace.reset();
        mpWorkManager.reset();
        mpTerrain.reset();
        LoggedTest::TearDown();
    }

    /// An entry facing +x at the point, linked to a path node beside it; added to the workplace.
    Entry* addEntry(const Vector2& at)
    {
        NavNode* path = new NavNode(at + Vector2(0, 1), Game::NNK_PATH);
        mpTerrain->getNavGraph().addNode(path);
        NavNode* node = new NavNode(at, Game::NNK_ENTRANCE);
        node->addLink(path);
        path->addLink(node);
        auto* entry = new Entry(node, Ogre::Quaternion::IDENTITY, 1.0f, Vector2::ZERO);
        mPlace->addEntry(entry);
        return entry;
    }

    void closeEntries()
    {
        for (Entry* entry : mPlace->getEntries())
            for (NavNode* n : entry->getNavNode()->getLinks())
                n->setEnabled(false);
    }

    std::unique_ptr<Game::Terrain> mpTerrain;
    Game::RouteManager mRoutes;
    std::unique_ptr<Game::WorkManager> mpWorkManager;
    StubWorker mWorker;
    std::unique_ptr<Workplace> mPlace{new Workplace(Workplace::WT_PROP, "place", nullptr, nullptr)};
};

// The journey out of a workplace: from the entry the worker stands by, out
// through its waiting spot when he waits there; from the nearest open entry
// when all are far; from where he stands when no entry is open or there is
// no workplace.
TEST_F(TaskLogic, JourneyOutOfAWorkplace)
{
    const Vector2 target(50, 50);
    Entry* near = addEntry(Vector2(10, 0));
    addEntry(Vector2(900, 0));
    struct Case
    {
        const char* name;
        Vector2 worker;
        bool withPlace;
        bool waitAtSpot;
        bool closed;
        Vector2 from;
        std::vector<Vector2> startPoints;
        bool exact;
    };
    const Vector2 spot = near->getSpotPosition(0);
    const std::vector<Case> cases = {
        {"no workplace", Vector2(3, 4), false, false, false, Vector2(3, 4), {}, true},
        {"beside an entry", Vector2(11, 0), true, false, false, Vector2(10, 0), {Vector2(10, 0)}, false},
        {"at his waiting spot", Vector2::ZERO, true, true, false, Vector2(10, 0), {spot, Vector2(10, 0)}, false},
        {"far from every entry", Vector2(1600, 0), true, false, false, Vector2(900, 0), {}, true},
        {"every entry closed", Vector2(11, 0), true, false, true, Vector2(11, 0), {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mWorker.position = c.waitAtSpot ? near->getWaitPosition(&mWorker) : c.worker;
        if (c.closed)
            closeEntries();
        const Journey journey = makeJourneyFrom(&mWorker, c.withPlace ? mPlace.get() : nullptr, target, true);
        EXPECT_EQ(journey.mFrom, c.from);
        EXPECT_EQ(journey.mTo, target);
        EXPECT_TRUE(journey.mSearchGraph);
        EXPECT_EQ(journey.mToGoalExactly, c.exact);
        ASSERT_EQ(journey.mStartPoints.size(), c.startPoints.size());
        for (size_t i = 0; i < c.startPoints.size(); ++i)
        {
            EXPECT_EQ(journey.mStartPoints[i].position, c.startPoints[i]);
            EXPECT_EQ(journey.mStartPoints[i].direction, Vector2::ZERO);
        }
        EXPECT_TRUE(journey.mFinishPoints.empty());
    }
    EXPECT_ASSERTION(makeJourneyFrom(nullptr, mPlace.get(), target, false), "pWorker");
}

// A worker waiting behind the first row leaves through the row: both start
// points carry his waiting offset.
TEST_F(TaskLogic, JourneyOutOfARowKeepsTheWaitingOffset)
{
    Entry* entry = addEntry(Vector2(10, 0));
    StubWorker first;
    StubWorker second;
    entry->getWaitPosition(&first);
    entry->getWaitPosition(&second);
    mWorker.position = entry->getWaitPosition(&mWorker);
    const Vector2 offset = entry->getWaitOffset(&mWorker);
    ASSERT_NE(offset, Vector2::ZERO);
    const Journey journey = makeJourneyFrom(&mWorker, mPlace.get(), Vector2(50, 50), false);
    ASSERT_EQ(journey.mStartPoints.size(), 2u);
    EXPECT_EQ(journey.mStartPoints[0].position, mWorker.position + offset);
    EXPECT_EQ(journey.mStartPoints[1].position, Vector2(10, 0) + offset);
}

// A workplace without any entry gives a journey from where the worker
// stands instead of tripping over the empty entry list.
TEST_F(TaskLogic, JourneyOutOfAWorkplaceWithoutEntries)
{
    mWorker.position = Vector2(2, 2);
    const Journey journey = makeJourneyFrom(&mWorker, mPlace.get(), Vector2(8, 8), false);
    EXPECT_EQ(journey.mFrom, Vector2(2, 2));
    EXPECT_TRUE(journey.mStartPoints.empty());
}

// Walks that cannot start stay INACTIVE and say why; a walk whose graph leg
// finds no route is marked as failed.
TEST_F(TaskLogic, WalksThatCannotStart)
{
    {
        GoToTask nothing(nullptr, &mWorker, Journey());
        EXPECT_EQ(nothing.getState(), INACTIVE);
        EXPECT_FALSE(nothing.hasFailedLeg());
        EXPECT_EQ(nothing.getKind(), TK_GO_TO);
        EXPECT_TRUE(logged("nextMoveStep failed"));
        EXPECT_FALSE(logged("onNewRoute failed."));
    }
    {
        // Two nodes without a link between them: no route.
        mpTerrain->getNavGraph().addNode(new NavNode(Vector2::ZERO, Game::NNK_PATH));
        mpTerrain->getNavGraph().addNode(new NavNode(Vector2(5, 5), Game::NNK_PATH));
        Journey journey;
        journey.setFromTo(Vector2::ZERO, Vector2(5, 5), false);
        journey.mFinishPoints.emplace_back(Vector2(5, 5), Vector2::ZERO);
        GoToTask lost(nullptr, &mWorker, journey);
        EXPECT_EQ(lost.getState(), INACTIVE);
        EXPECT_TRUE(lost.hasFailedLeg());
        ASSERT_NE(lost.getNodeTask(), nullptr);
        EXPECT_EQ(lost.getNodeTask()->getState(), INACTIVE);
        EXPECT_EQ(mWorker.getCurrentState(), nullptr);
        EXPECT_TRUE(logged("[warning] class Game::WorkerTask::GoToNodeTask: onNewRoute failed."));
        EXPECT_TRUE(logged("[warning] class Game::WorkerTask::GoToTask: nextMoveStep failed"));
        // Repeated reports do not search again or walk on to the finish points.
        Game::WorkerBlankState other;
        lost.onStateDone(&other);
        EXPECT_EQ(lost.getState(), INACTIVE);
        EXPECT_EQ(mWorker.getCurrentState(), nullptr);
    }
}

TEST_F(TaskLogic, BorderWalkWithoutAnOpenEntryStaysInactive)
{
    addEntry(Vector2(10, 0));
    closeEntries();
    using Builder = std::function<std::shared_ptr<GoToBorder>(TaskManager*, Game::Worker*, Workplace*)>;
    const std::vector<std::pair<const char*, Builder>> builders = {
        {"approach",
         [](TaskManager* m, Game::Worker* w, Workplace* p) { return GoToBorder::approachEntry(m, w, p, false); }},
        {"approach wide",
         [](TaskManager* m, Game::Worker* w, Workplace* p) { return GoToBorder::approachEntryWide(m, w, p, true); }},
        {"walk to", [](TaskManager* m, Game::Worker* w, Workplace* p) { return GoToBorder::walkToEntry(m, w, p); }},
    };
    for (const auto& builder : builders)
    {
        SCOPED_TRACE(builder.first);
        TaskManager manager;
        std::shared_ptr<GoToBorder> task = builder.second(&manager, &mWorker, mPlace.get());
        EXPECT_EQ(task->getState(), INACTIVE);
        EXPECT_EQ(task->getEntry(), nullptr);
        EXPECT_EQ(task->getGoToTask(), nullptr);
        EXPECT_EQ(task->getKind(), TK_GO_TO_BORDER);
        EXPECT_EQ(manager.getListeners().size(), 1u);
        EXPECT_TRUE(mWorker.isHeadingForEntry());
        Game::WorkerBlankState other;
        task->onStateDone(&other);
        EXPECT_EQ(task->getState(), INACTIVE);
        task.reset();
        EXPECT_FALSE(mWorker.isHeadingForEntry());
        EXPECT_TRUE(manager.getListeners().empty());
    }
    EXPECT_TRUE(logged("[warning] Log: No available entry"));
}

TEST_F(TaskLogic, BrokenCallsAssert)
{
    EXPECT_ASSERTION(GoToNodeTask(nullptr, &mWorker, nullptr), "pRoute");
    EXPECT_ASSERTION(GoToTask(nullptr, nullptr, Journey()), "mpWorker");
}

/** Real workers on a straight path of graph nodes along x from 0 to 20,
    two apart, on flat ground, with the bundled activity types. A frame
    updates the figures, then the workers' current states, and reports the
    main worker's done state to the task under test, as his assignment
    would; the workers have no assignments of their own. */
class TaskFigures : public WorkTest::WorkerScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        mpTerrain.reset(new Game::Terrain);
        NavNode* previous = nullptr;
        for (int i = 0; i <= 10; ++i)
        {
            auto* node = new NavNode(Vector2(2.0f * float(i), 0.0f), Game::NNK_PATH);
            mpTerrain->getNavGraph().addNode(node);
            if (previous)
            {
                node->addLink(previous);
                previous->addLink(node);
            }
            previous = node;
        }
        mpRoutes->setNavGraph(&mpTerrain->getNavGraph());
        mpWorker = addWorker(Vector2(0, 0));
    }
    void TearDown() override
    {
        // No worker may go holding a state of a task that is gone.
        for (Game::Worker* worker : mAll)
            worker->setState(&mBlank);
        WorkerScene::TearDown();
    }

    Game::Worker* addWorker(const Vector2& at)
    {
        mAll.push_back(makeWorker(labourer(), at));
        return mAll.back();
    }

    /// One frame: the task's update, the workers' states, and the main worker's done state to the task.
    void frame(BaseTask& task)
    {
        mpManager->update(kFrame);
        task.update(kFrame);
        for (Game::Worker* worker : mAll)
        {
            Game::WorkerState* state = worker->getCurrentState();
            if (state && !state->isDone())
                state->update(kFrame);
        }
        Game::WorkerState* state = mpWorker->getCurrentState();
        if (state && state->isDone())
        {
            if (onDone)
                onDone(state);
            task.onStateDone(state);
        }
    }

    /// Frames until the condition holds; false after the seconds without it.
    bool runUntil(BaseTask& task, const std::function<bool()>& done, float seconds = 60.0f)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
        {
            if (done())
                return true;
            frame(task);
        }
        return done();
    }

    /// Frames until the task leaves ACTIVE.
    bool runTask(BaseTask& task, float seconds = 60.0f)
    {
        return runUntil(
            task, [&task] { return task.getState() != ACTIVE; }, seconds);
    }

    /// A worker of the work manager's own, so that other workers can find him.
    Game::Worker* managedWorker()
    {
        mTraits.push_back(labourer());
        Game::Character* chr = mpManager->createCharacter(mTraits.back().get());
        mAll.push_back(mpWorkManager->createWorker(mTraits.back().get(), chr));
        return mAll.back();
    }

    Vector2 position() const { return mpWorker->getPosition2D(); }

    const Game::ActivityTypeInfo* activityType(const std::string& name) { return mData.getActivityType(name); }

    std::vector<std::unique_ptr<Game::CharacterTraits>> mTraits; ///< of the work manager's workers
    std::vector<Game::Worker*> mAll;                             ///< made by the fixture or the work manager, in order
    Game::Worker* mpWorker = nullptr;                            ///< the one whose task is under test
    Game::WorkerBlankState mBlank;                               ///< made current before a task goes
    std::function<void(Game::WorkerState*)> onDone;              ///< hears a done state before the task does
};

// A journey with start points whose graph leg then finds no route stops
// where the start points left the worker, marked as failed, and does not go
// on to its finish points as if it had arrived.
TEST_F(TaskFigures, GraphLegWithoutRouteAfterStartPointsFails)
{
    // A node of its own far away: the graph has no way there.
    mpTerrain->getNavGraph().addNode(new NavNode(Vector2(100, 100), Game::NNK_PATH));
    Journey journey;
    journey.mStartPoints.emplace_back(Vector2(1, 1), Vector2::ZERO);
    journey.mStartPoints.emplace_back(Vector2(2, 1), Vector2::ZERO);
    journey.setFromTo(Vector2(2, 0), Vector2(100, 100), false);
    journey.mFinishPoints.emplace_back(Vector2(3, 3), Vector2::ZERO);
    GoToTask task(nullptr, mpWorker, journey);
    ASSERT_EQ(task.getState(), ACTIVE);
    ASSERT_TRUE(runTask(task));
    EXPECT_EQ(task.getState(), INACTIVE);
    EXPECT_TRUE(task.hasFailedLeg());
    EXPECT_LT(position().distance(Vector2(2, 1)), 0.1f);
    // The walk state stays done; more reports change nothing.
    for (int i = 0; i < 5; ++i)
        frame(task);
    EXPECT_EQ(task.getState(), INACTIVE);
    EXPECT_LT(position().distance(Vector2(2, 1)), 0.1f);
    EXPECT_TRUE(logContains("onNewRoute failed."));
    mpWorker->setState(&mBlank);
}

// A route found beforehand is walked first, then the finish points in
// order; the last one's direction is the final facing.
TEST_F(TaskFigures, RouteThenFinishPoints)
{
    Journey journey;
    journey.setRoute(mpRoutes->findRoute(Vector2(0, 0), Vector2(10, 0), true));
    ASSERT_TRUE(journey.hasRoute());
    journey.mFinishPoints.emplace_back(Vector2(10, 2), Vector2::ZERO);
    journey.mFinishPoints.emplace_back(Vector2(12, 2), Vector2(0, -1));
    TaskManager manager;
    GoToTask task(&manager, mpWorker, journey);
    ASSERT_EQ(task.getState(), ACTIVE);
    ASSERT_NE(task.getNodeTask(), nullptr);
    EXPECT_EQ(mpWorker->getCurrentState(), &task.getNodeTask()->getWalkState());
    // The node task of a managed walk is registered beside it.
    EXPECT_EQ(manager.getListeners().size(), 2u);

    std::vector<Vector2> legEnds; // where each leg left the worker
    onDone = [&](Game::WorkerState*) { legEnds.push_back(position()); };
    ASSERT_TRUE(runTask(task));
    EXPECT_EQ(task.getState(), FINISHED);
    EXPECT_FALSE(task.hasFailedLeg());
    EXPECT_EQ(task.getNodeTask()->getState(), FINISHED);
    EXPECT_LT(position().distance(Vector2(12, 2)), 0.1f);
    EXPECT_GT(mpWorker->getDirection2D().dotProduct(Vector2(0, -1)), 0.95f);
    ASSERT_EQ(legEnds.size(), 3u);
    EXPECT_LT(legEnds[0].distance(Vector2(10, 0)), 0.1f);
    EXPECT_LT(legEnds[1].distance(Vector2(10, 2)), 0.1f);
    EXPECT_LT(legEnds[2].distance(Vector2(12, 2)), 0.1f);
    mpWorker->setState(&mBlank);
}

// A searched graph leg ends at the node nearest the goal.
TEST_F(TaskFigures, SearchedLegReachesTheGoalNode)
{
    GoToNodeTask task(nullptr, mpWorker, Vector2(0, 0), Vector2(14.2f, 0.3f), false);
    ASSERT_EQ(task.getState(), ACTIVE);
    ASSERT_NE(task.getGoalNode(), nullptr);
    ASSERT_TRUE(runTask(task));
    EXPECT_EQ(task.getState(), FINISHED);
    EXPECT_LT(position().distance(task.getGoalNode()->getPosition()), 0.5f);
    mpWorker->setState(&mBlank);
}

// Waiting at an animal: "emotion2" once, then idling for as long as the
// owner keeps the task, which never finishes by itself; going away, it
// leaves the worker in a blank state.
TEST_F(TaskFigures, WaitingPlaysTheGestureThenIdles)
{
    {
        WaitForAnimal task(nullptr, mpWorker);
        EXPECT_EQ(task.getKind(), TK_WAIT_FOR_ANIMAL);
        auto* gesture = dynamic_cast<Game::SimpleAnimState*>(mpWorker->getCurrentState());
        ASSERT_NE(gesture, nullptr);
        EXPECT_EQ(gesture->getAnimName(), "emotion2");
        ASSERT_TRUE(runUntil(
            task, [&] { return mpWorker->getCurrentState()->getType() == Game::WS_IDLE; }, 20.0f));
        for (float t = 0.0f; t < 10.0f; t += kFrame)
            frame(task);
        EXPECT_EQ(task.getState(), ACTIVE);
        EXPECT_EQ(mpWorker->getCurrentState()->getType(), Game::WS_IDLE);
    }
    EXPECT_EQ(mpWorker->getCurrentState()->getType(), Game::WS_BLANK);
}

/// The entry facing +z at (8, 2), on the path node below it.
class BorderFigures : public TaskFigures
{
protected:
    void SetUp() override
    {
        TaskFigures::SetUp();
        mpPlace.reset(new Workplace(Workplace::WT_PROP, "place", nullptr, nullptr));
        auto* node = new NavNode(Vector2(8, 2), Game::NNK_ENTRANCE);
        mpTerrain->getNavGraph().connectNode(node, 2, 2.5f);
        const Ogre::Quaternion facingZ(Ogre::Degree(-90), Ogre::Vector3::UNIT_Y);
        mpEntry = new Entry(node, facingZ, 1.0f, Vector2::ZERO);
        mpPlace->addEntry(mpEntry);
    }
    void TearDown() override
    {
        mpPlace.reset();
        TaskFigures::TearDown();
    }
    std::unique_ptr<Workplace> mpPlace;
    Entry* mpEntry = nullptr;
};

// Each way to an entry ends at the worker's waiting spot there: facing the
// entry's way when direct, within 30 degrees of it after the graph leg,
// facing where the walk went for the plain walk to the entry.
TEST_F(BorderFigures, WaysToAnEntryEndAtTheWaitingSpot)
{
    using Builder = std::function<std::shared_ptr<GoToBorder>(Game::Worker*, Workplace*)>;
    struct Case
    {
        const char* name;
        Builder build;
        float minFacing; ///< least dot product of the final facing with the entry's direction
    };
    const std::vector<Case> cases = {
        {"approach direct",
         [](Game::Worker* w, Workplace* p) { return GoToBorder::approachEntry(nullptr, w, p, true); }, 0.99f},
        {"approach", [](Game::Worker* w, Workplace* p) { return GoToBorder::approachEntry(nullptr, w, p, false); },
         0.86f},
        {"approach wide",
         [](Game::Worker* w, Workplace* p) { return GoToBorder::approachEntryWide(nullptr, w, p, false); }, 0.86f},
        {"walk to", [](Game::Worker* w, Workplace* p) { return GoToBorder::walkToEntry(nullptr, w, p); }, -1.0f},
    };
    ASSERT_LT(mpEntry->getDirection().distance(Vector2(0, 1)), 1e-4f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mpWorker->getCharacter()->setPosition(Ogre::Vector3(2, 0, 0));
        std::shared_ptr<GoToBorder> task = c.build(mpWorker, mpPlace.get());
        ASSERT_EQ(task->getState(), ACTIVE);
        EXPECT_EQ(task->getEntry(), mpEntry);
        EXPECT_TRUE(mpWorker->isHeadingForEntry());
        ASSERT_TRUE(runTask(*task));
        EXPECT_EQ(task->getState(), FINISHED);
        EXPECT_LT(position().distance(mpEntry->getWaitPosition(mpWorker)), 0.1f);
        EXPECT_GE(mpWorker->getDirection2D().dotProduct(Vector2(0, 1)), c.minFacing);
        mpWorker->setState(&mBlank);
        task.reset();
        EXPECT_FALSE(mpWorker->isHeadingForEntry());
    }
}

/// An activity of a bundled type in a job of its own, started.
class ActivityFigures : public TaskFigures
{
protected:
    Game::Activity* startActivity(const std::string& typeName)
    {
        mpJob.reset(new Game::Job(Game::W_BUILD_ORCHARD));
        auto* activity = new Game::Activity(activityType(typeName));
        activity->setTime(3.0f);
        mpJob->addActivity(activity);
        EXPECT_TRUE(activity->tryStart());
        return activity;
    }
    void TearDown() override
    {
        mpWorker->setState(&mBlank);
        mpJob.reset();
        TaskFigures::TearDown();
    }

    /** Plays the task through: each of its states made current is written
        down by type and ended as soon as it is current. */
    std::vector<int> playThrough(ActivityTask& task)
    {
        std::vector<int> types;
        for (int i = 0; i < 10 && task.getState() == ACTIVE; ++i)
        {
            Game::WorkerState* state = mpWorker->getCurrentState();
            types.push_back(state->getType());
            state->setDone(true);
            task.onStateDone(state);
        }
        return types;
    }

    std::unique_ptr<Game::Job> mpJob;
};

// The transitions play only where the activity type has them; the task
// finishes after the last state of the type.
TEST_F(ActivityFigures, TransitionsFollowTheType)
{
    struct Case
    {
        const char* type;
        std::vector<int> states;
    };
    const std::vector<Case> cases = {
        {"field_plough", {Game::WS_IN_TRANSITION, Game::WS_ACTIVITY, Game::WS_OUT_TRANSITION}},
        {"baby_care", {Game::WS_IN_TRANSITION, Game::WS_ACTIVITY}},
        {"orchard_build_finish", {Game::WS_ACTIVITY, Game::WS_OUT_TRANSITION}},
        {"patch_weed", {Game::WS_ACTIVITY}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Game::Activity* activity = startActivity(c.type);
        ActivityTask task(nullptr, mpWorker, activity, &mBlank);
        EXPECT_EQ(task.getState(), ACTIVE);
        EXPECT_EQ(task.getKind(), TK_ACTIVITY);
        EXPECT_EQ(playThrough(task), c.states);
        EXPECT_EQ(task.getState(), FINISHED);
        mpWorker->setState(&mBlank);
    }
}

// A task that follows another activity's task starts its own activity: the
// state the worker had before (here the other task's out-transition) is
// told apart from the task's own by what it is, not by its type.
TEST_F(ActivityFigures, PreviousTransitionOfAnotherTaskStartsTheActivity)
{
    Game::Activity* first = startActivity("field_plough");
    auto before = std::make_unique<ActivityTask>(nullptr, mpWorker, first, &mBlank);
    while (mpWorker->getCurrentState()->getType() != Game::WS_OUT_TRANSITION)
    {
        Game::WorkerState* state = mpWorker->getCurrentState();
        state->setDone(true);
        before->onStateDone(state);
    }
    std::unique_ptr<Game::Job> firstJob = std::move(mpJob);
    Game::Activity* second = startActivity("patch_weed");
    ActivityTask task(nullptr, mpWorker, second, mpWorker->getCurrentState());
    before.reset();
    EXPECT_EQ(task.getState(), ACTIVE);
    EXPECT_EQ(mpWorker->getCurrentState(), &task.getActivityState());
    mpWorker->setState(&mBlank);
}

// The activity's time runs only while the worker is in the activity state.
TEST_F(ActivityFigures, UpdateWorksTheActivityOnlyInItsState)
{
    Workplace place(Workplace::WT_PROP, "place", nullptr, nullptr);
    Game::Activity* activity = startActivity("field_plough");
    mpJob->setWorkplace(&place);
    TaskManager manager;
    ActivityTask task(&manager, mpWorker, activity, &mBlank);
    ASSERT_EQ(mpWorker->getCurrentState()->getType(), Game::WS_IN_TRANSITION);
    const float planned = activity->getUnfinishedTime();
    manager.update(0.5f);
    EXPECT_FLOAT_EQ(activity->getUnfinishedTime(), planned);
    Game::WorkerState* in = mpWorker->getCurrentState();
    in->setDone(true);
    task.onStateDone(in);
    ASSERT_EQ(mpWorker->getCurrentState(), &task.getActivityState());
    const float atStart = activity->getUnfinishedTime();
    ASSERT_GT(atStart, 0.5f);
    manager.update(0.5f);
    EXPECT_FLOAT_EQ(activity->getUnfinishedTime(), atStart - 0.5f);
    mpWorker->setState(&mBlank);
    mpJob.reset();
}

// A task that goes while its activity state is current says so and leaves
// the worker in a blank state, not in the state it took with it.
TEST_F(ActivityFigures, DestroyedWhileWorkingLeavesABlankState)
{
    Game::Activity* activity = startActivity("patch_weed");
    {
        ActivityTask task(nullptr, mpWorker, activity, &mBlank);
        ASSERT_EQ(mpWorker->getCurrentState(), &task.getActivityState());
    }
    ASSERT_NE(mpWorker->getCurrentState(), nullptr);
    EXPECT_EQ(mpWorker->getCurrentState()->getType(), Game::WS_BLANK);
    const std::string channel = "[warning] class Game::WorkerTask::ActivityTask: ";
    EXPECT_TRUE(logContains(channel + "~ActivityTask() with active worker's state: "));
    EXPECT_TRUE(logContains(channel + "mActivityState false"));
    EXPECT_TRUE(logContains(channel + "mActivityInTranState true"));
    EXPECT_TRUE(logContains(channel + "mActivityOutTranState true"));
    EXPECT_TRUE(logContains(channel + "mActivityState name: patch_weed"));
    // The worker goes on from the blank state as from any other.
    mpWorker->setState(&mBlank);
    EXPECT_EQ(mpWorker->getCurrentState(), &mBlank);
}

class IdleFigures : public TaskFigures
{
protected:
    void tire(Game::Worker* worker)
    {
        worker->getTraits()->addFatigue(3.0f * Game::CharacterTraits::kFatiguePointsPerLevel);
        worker->getTraits()->updateFatigueLevel();
        ASSERT_FALSE(Game::isFresh(worker));
    }
};

// A fresh worker idles and stops at once; a tired one rests first, and a
// stop while resting waits for the rest's end.
TEST_F(IdleFigures, IdlesRestsAndStops)
{
    {
        IdleTask task(nullptr, mpWorker, false);
        EXPECT_EQ(task.getState(), ACTIVE);
        EXPECT_EQ(mpWorker->getCurrentState()->getType(), Game::WS_IDLE);
        task.requestStop();
        EXPECT_TRUE(task.isFinishRequested());
        EXPECT_EQ(task.getState(), FINISHED);
        mpWorker->setState(&mBlank);
    }
    tire(mpWorker);
    {
        IdleTask task(nullptr, mpWorker, false);
        ASSERT_EQ(mpWorker->getCurrentState()->getType(), Game::WS_RESTING);
        task.requestStop();
        task.requestStop();
        EXPECT_FALSE(task.isFinishRequested());
        Game::WorkerState* rest = mpWorker->getCurrentState();
        rest->setDone(true);
        task.onStateDone(rest);
        EXPECT_TRUE(task.isFinishRequested());
        EXPECT_EQ(task.getState(), FINISHED);
        mpWorker->setState(&mBlank);
    }
}

// A rest that ends without a stop gives way to idling.
TEST_F(IdleFigures, RestEndsInIdling)
{
    tire(mpWorker);
    IdleTask task(nullptr, mpWorker, false);
    Game::WorkerState* rest = mpWorker->getCurrentState();
    ASSERT_EQ(rest->getType(), Game::WS_RESTING);
    rest->setDone(true);
    task.onStateDone(rest);
    EXPECT_EQ(mpWorker->getCurrentState()->getType(), Game::WS_IDLE);
    EXPECT_FALSE(task.isFinishRequested());
    mpWorker->setState(&mBlank);
}

// An idle worker steps half a unit aside, away from the route of a worker
// walking past him, once for that route; one who may not step aside stays.
// The work manager knows both, so that the idler finds the walker.
TEST_F(IdleFigures, StepsAsideOnceForAPassingRoute)
{
    for (bool mayStepAside : {true, false})
    {
        SCOPED_TRACE(mayStepAside ? "may step aside" : "stays");
        Game::Worker* idler = managedWorker();
        Game::Worker* walker = managedWorker();
        mpWorker = idler;
        idler->getCharacter()->setPosition(Ogre::Vector3(8.2f, 0, 0));
        walker->getCharacter()->setPosition(Ogre::Vector3(4, 0, 0));
        IdleTask task(nullptr, idler, mayStepAside);
        GoToNodeTask walk(nullptr, walker, Vector2(4, 0), Vector2(14, 0), false);
        ASSERT_EQ(walk.getState(), ACTIVE);
        const Game::Route* route = walk.getWalkState().getRoute();
        ASSERT_LT(route->findNearestPoint(Vector2(8.2f, 0)), 0.3f);

        int stepsAside = 0;
        Game::WorkerState* before = idler->getCurrentState();
        for (float t = 0.0f; t < 12.0f && walk.getState() == ACTIVE; t += kFrame)
        {
            frame(task);
            Game::WorkerState* walkState = walker->getCurrentState();
            if (walkState->isDone())
                walk.onStateDone(walkState);
            Game::WorkerState* now = idler->getCurrentState();
            if (now != before && now->getType() == Game::WS_WALK_CP)
                ++stepsAside;
            before = now;
        }
        EXPECT_EQ(walk.getState(), FINISHED);
        EXPECT_EQ(stepsAside, mayStepAside ? 1 : 0);
        const float moved = idler->getPosition2D().distance(Vector2(8.2f, 0));
        EXPECT_NEAR(moved, mayStepAside ? 0.5f : 0.0f, 0.1f);
        EXPECT_GE(route->findNearestPoint(idler->getPosition2D()), mayStepAside ? 0.5f : 0.0f);
        walker->setState(&mBlank);
        idler->setState(&mBlank);
    }
}

/// The player's camera where the test puts it.
class TestCamera : public CameraViewpoint
{
public:
    Ogre::Vector3 getCameraPosition() const override { return position; }
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
};

// A selected idler turns to the camera as soon as he faces away from it by
// more than about 37 degrees; an unselected one only between two idle
// animations, and not before five seconds have passed.
TEST_F(IdleFigures, TurnsToTheCameraWhenItFacesAwayFromIt)
{
    struct Case
    {
        const char* what;
        bool selected;
        float degrees;     ///< of the way to the camera off the worker's facing
        float waitSeconds; ///< of idling before the worker's idle animation ends
        bool turns;
    };
    const Case cases[] = {
        {"selected, camera behind", true, 180.0f, 0.0f, true},
        {"selected, camera 40 degrees aside", true, 40.0f, 0.0f, true},
        {"selected, camera 30 degrees aside", true, 30.0f, 0.0f, false},
        {"unselected, between idles after 5 s", false, 180.0f, 5.2f, true},
        {"unselected, between idles before 5 s", false, 180.0f, 4.0f, false},
    };
    TestCamera camera;
    IdleTask::setViewpoint(&camera);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mpWorker->getCharacter()->setPosition(Ogre::Vector3::ZERO);
        mpWorker->getCharacter()->setDirection(Vector2::UNIT_Y);
        const Ogre::Radian angle = Ogre::Degree(c.degrees);
        camera.position = Ogre::Vector3(10.0f * Ogre::Math::Sin(angle), 12.0f, 10.0f * Ogre::Math::Cos(angle));
        mpWorker->setSelected(c.selected);
        IdleTask task(nullptr, mpWorker, false);
        for (float t = 0.0f; t < c.waitSeconds; t += kFrame)
            task.update(kFrame);
        task.onWorkerIdle();
        frame(task);
        EXPECT_EQ(task.isTurningToCamera(), c.turns);
        if (c.turns)
        {
            ASSERT_TRUE(runUntil(
                task, [&task] { return !task.isTurningToCamera(); }, 5.0f));
            const Vector2 toCamera = Vector2(camera.position.x, camera.position.z).normalisedCopy();
            EXPECT_GT(mpWorker->getDirection2D().normalisedCopy().dotProduct(toCamera), 0.95f);
            EXPECT_LT(position().length(), 0.06f) << "turned on the spot";
            EXPECT_EQ(mpWorker->getCurrentState()->getType(), Game::WS_IDLE);
        }
        mpWorker->setState(&mBlank);
    }
    mpWorker->setSelected(false);
    IdleTask::setViewpoint(nullptr);
}

/// What the farm shows a child: a flower bed and an animal where the test puts them, or none.
class TestSurroundings : public ChildSurroundings
{
public:
    bool findFlowersNear(const Vector2& at, float squaredRange, Vector2& position) const override
    {
        return find(flowers, at, squaredRange, position);
    }
    bool findAnimalNear(const Vector2& at, float squaredRange, Vector2& position) const override
    {
        return find(animal, at, squaredRange, position);
    }
    const Vector2* flowers = nullptr;
    const Vector2* animal = nullptr;

private:
    static bool find(const Vector2* thing, const Vector2& at, float squaredRange, Vector2& position)
    {
        if (!thing || thing->squaredDistance(at) >= squaredRange)
            return false;
        position = *thing;
        return true;
    }
};

/** A girl on the graph of the task tests, whose work manager knows the
    playground (when the test gives one) and what she sees around her. Each
    gesture she starts is written down with where she faces then. */
class ChildFigures : public TaskFigures
{
protected:
    void SetUp() override
    {
        TaskFigures::SetUp();
        mpChild = makeWorker(girl(), Vector2(10, 0));
        mAll.push_back(mpChild);
        mpWorkManager->setChildSurroundings(&surroundings);
    }
    void TearDown() override
    {
        mpWorkManager->setPlayground(nullptr);
        mpWorkManager->setChildSurroundings(nullptr);
        TaskFigures::TearDown();
    }

    /// A frame of the child's task; a gesture that starts is noted.
    void childFrame(ChildTask& task)
    {
        mpWorker = mpChild;
        const Game::WorkerState* before = mpChild->getCurrentState();
        frame(task);
        const Game::WorkerState* now = mpChild->getCurrentState();
        if (now != before && now->getType() == Game::WS_SIMPLE_ANIM)
        {
            gestures.push_back(static_cast<const Game::SimpleAnimState*>(now)->getAnimName());
            facings.push_back(mpChild->getDirection2D().normalisedCopy());
        }
    }
    void runChild(ChildTask& task, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            childFrame(task);
    }

    Game::Worker* mpChild = nullptr;
    TestSurroundings surroundings;
    std::vector<std::string> gestures;
    std::vector<Vector2> facings;
};

// A child's day: she walks to a point of her playground, idles there 1 to 9
// seconds, walks on, and never leaves the playground's box, even when its
// node is mirrored.
TEST_F(ChildFigures, AChildWandersInHerPlaygroundAndIdlesBetweenWalks)
{
    Ogre::SceneNode* playground = mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 0));
    playground->setScale(-8.0f, 1.0f, 0.5f);
    mpWorkManager->setPlayground(playground);
    ChildTask task(nullptr, mpChild);
    EXPECT_EQ(task.getKind(), TK_CHILD);
    ASSERT_NE(task.getCurrent(), nullptr);
    EXPECT_EQ(task.getCurrent()->getKind(), TK_GO_AND_IDLE);

    int walks = 0;
    std::vector<float> idles;
    float idling = -1.0f;
    int lastKind = Game::WS_BLANK;
    for (float t = 0.0f; t < 60.0f; t += kFrame)
    {
        childFrame(task);
        const int kind = mpChild->getStateKind();
        if (kind == Game::WS_WALK_NAV && lastKind != Game::WS_WALK_NAV)
        {
            ++walks;
            if (idling >= 0.0f)
                idles.push_back(idling);
            idling = -1.0f;
        }
        if (kind == Game::WS_IDLE)
            idling = idling < 0.0f ? kFrame : idling + kFrame;
        lastKind = kind;
        const Vector2 at = mpChild->getPosition2D();
        ASSERT_TRUE(at.x > 5.9f && at.x < 14.1f && std::fabs(at.y) < 0.6f) << at << " at " << t << " s";
    }
    EXPECT_GE(walks, 3);
    ASSERT_FALSE(idles.empty());
    for (float seconds : idles)
    {
        EXPECT_GE(seconds, 1.0f - kFrame);
        EXPECT_LE(seconds, 9.0f + 2.0f * kFrame);
    }
    EXPECT_TRUE(gestures.empty());

    // Points drawn in a mirrored box fall on both sides of its centre, inside it.
    float least = 10.0f, most = 10.0f;
    for (int i = 0; i < 200; ++i)
    {
        const Vector2 point = GoAndIdle::randomPointIn(*playground);
        EXPECT_LE(std::fabs(point.x - 10.0f), 4.0f);
        EXPECT_LE(std::fabs(point.y), 0.25f);
        least = std::min(least, point.x);
        most = std::max(most, point.x);
    }
    EXPECT_LT(least, 8.0f);
    EXPECT_GT(most, 12.0f);
}

TEST_F(ChildFigures, WithoutAPlaygroundOrAWayAChildIdlesAndTriesAgain)
{
    for (bool playground : {false, true})
    {
        SCOPED_TRACE(playground ? "a playground out of reach" : "no playground");
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 0));
        mpWorkManager->setPlayground(playground ? node : nullptr);
        Game::NavGraph closed;
        NavNode* shut = new NavNode(Vector2(-1000.0f, -1000.0f), Game::NNK_PATH);
        shut->setEnabled(false);
        closed.addNode(shut);
        mpRoutes->setNavGraph(&closed);
        {
            GoAndIdle wander(nullptr, mpChild, mpWorkManager->getPlayground());
            EXPECT_EQ(mpChild->getStateKind(), Game::WS_IDLE);
            EXPECT_GE(wander.getIdleTime(), 1.0f);
            EXPECT_LE(wander.getIdleTime(), 9.0f);
            wander.update(wander.getIdleTime() + kFrame);
            EXPECT_EQ(mpChild->getStateKind(), Game::WS_IDLE) << "still no way: idles again";
            EXPECT_GE(wander.getIdleTime(), 1.0f);
        }
        EXPECT_EQ(mpChild->getStateKind(), Game::WS_BLANK) << "the wander leaves no state of its own behind";
        mpRoutes->setNavGraph(&mpTerrain->getNavGraph());
    }
}

// A worker walking by closer than 2 startles her once per pass, towards him;
// she must lose sight of him before he startles her again.
TEST_F(ChildFigures, AWorkerWalkingByStartlesHerOncePerPass)
{
    Game::Worker* walker = managedWorker();
    ChildTask task(nullptr, mpChild);
    const std::pair<Vector2, Vector2> passes[] = {{Vector2(0, 0), Vector2(20, 0)}, {Vector2(20, 0), Vector2(0, 0)}};
    for (const auto& pass : passes)
    {
        walker->getCharacter()->setPosition(Ogre::Vector3(pass.first.x, 0, pass.first.y));
        GoToNodeTask walk(nullptr, walker, pass.first, pass.second, false);
        ASSERT_EQ(walk.getState(), ACTIVE);
        for (float t = 0.0f; t < 30.0f && walk.getState() == ACTIVE; t += kFrame)
        {
            childFrame(task);
            Game::WorkerState* walking = walker->getCurrentState();
            if (walking->isDone())
                walk.onStateDone(walking);
        }
        EXPECT_EQ(walk.getState(), FINISHED);
        walker->setState(&mBlank);
    }
    EXPECT_EQ(gestures, (std::vector<std::string>{"emotion3", "emotion3"}));
}

// Flowers in bloom make her glad, an animal startles her: each once while it
// stays in sight, again after she lost sight of it; she turns to it first.
TEST_F(ChildFigures, FlowersAndAnimalsNearbyAreNoticedOncePerEncounter)
{
    struct Case
    {
        const char* what;
        const Vector2** thing;
        float range;
        const char* gesture;
    };
    const Case cases[] = {
        {"flowers", &surroundings.flowers, 4.0f, "emotion1"},
        {"an animal", &surroundings.animal, 5.0f, "emotion3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gestures.clear();
        facings.clear();
        ChildTask task(nullptr, mpChild);
        const Vector2 near = mpChild->getPosition2D() + Vector2(-(c.range - 0.1f), 0.0f);
        const Vector2 far = mpChild->getPosition2D() + Vector2(0.0f, c.range + 0.1f);
        *c.thing = &far;
        runChild(task, 2.0f);
        EXPECT_TRUE(gestures.empty()) << "out of range";
        *c.thing = &near;
        runChild(task, 6.0f);
        *c.thing = nullptr;
        runChild(task, 1.0f);
        *c.thing = &near;
        runChild(task, 6.0f);
        *c.thing = nullptr;
        EXPECT_EQ(gestures, (std::vector<std::string>{c.gesture, c.gesture}));
        for (const Vector2& facing : facings)
            EXPECT_GT(facing.dotProduct(Vector2(-1, 0)), 0.95f);
        mpChild->setState(&mBlank);
    }
}

// A job that ends or turns critical less than 20 from her makes her turn
// there and play her glad gesture; at 20 she does not notice it.
TEST_F(ChildFigures, JobsEndingOrTurningCriticalNearbyGladdenHer)
{
    struct Case
    {
        const char* what;
        bool critical;
        float distance;
        bool noticed;
    };
    const Case cases[] = {
        {"finished at 19", false, 19.0f, true},
        {"critical at 19", true, 19.0f, true},
        {"finished at 20", false, 20.0f, false},
        {"critical at 25", true, 25.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gestures.clear();
        facings.clear();
        ChildTask task(nullptr, mpChild);
        const Vector2 at = mpChild->getPosition2D() + Vector2(0.0f, -c.distance);
        if (c.critical)
            task.onJobCritical(0, at);
        else
            task.onJobFinished(nullptr, 0, at);
        EXPECT_EQ(task.getCurrent()->getKind(), c.noticed ? TK_TURN_AND_ANIM : TK_GO_AND_IDLE);
        runChild(task, 6.0f);
        EXPECT_EQ(gestures, c.noticed ? std::vector<std::string>{"emotion1"} : std::vector<std::string>{});
        if (c.noticed)
        {
            EXPECT_GT(facings.front().dotProduct(Vector2(0, -1)), 0.95f);
            EXPECT_EQ(task.getCurrent()->getKind(), TK_GO_AND_IDLE) << "back to wandering after the gesture";
        }
        mpChild->setState(&mBlank);
    }
}

// The farm scene must have a playground for the children; one without it is
// refused with the scene's file named.
TEST_F(TaskFigures, APlaygroundIsRequiredOfTheFarmScene)
{
    try
    {
        Game::requirePlayground(*mScene, "meadow.scene");
        ADD_FAILURE() << "a scene without a playground was taken";
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("meadow.scene"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("playground"), std::string::npos) << e.what();
    }
    Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(Game::kPlaygroundNodeName);
    EXPECT_EQ(Game::requirePlayground(*mScene, "meadow.scene"), node);
}

} // namespace
