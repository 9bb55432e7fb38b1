// Worker tasks: the task manager's walk, journeys and their routes, the
// journey out of a workplace, and the walks' failures, on workers without a
// figure; then walks, activities and idling on real figures.

#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/WorkManager.h"
#include "game/work/WorkerTask.h"
#include "game/work/Workplace.h"
#include "qor/QorLog.h"
#include "tests/game/work/JobFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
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
        {"nothing", [](auto&, TaskManager&, StubWorker&, auto&) {},
         {"update a", "update b", "update c"}, {"update a", "update b", "update c"}},
        {"the first drops itself",
         [](auto& tasks, TaskManager&, StubWorker&, auto&) { tasks[0].reset(); },
         {"update a", "update b", "update c"}, {"update b", "update c"}},
        {"the first drops a later one",
         [](auto& tasks, TaskManager&, StubWorker&, auto&) { tasks[1].reset(); },
         {"update a", "update c"}, {"update a", "update c"}},
        {"the first drops every one",
         [](auto& tasks, TaskManager&, StubWorker&, auto&) { tasks.clear(); },
         {"update a"}, {}},
        {"a new one comes",
         [](auto& tasks, TaskManager& manager, StubWorker& worker, auto& calls) {
             if (tasks.size() == 3)
                 tasks.push_back(std::make_shared<ScriptedTask>(&manager, &worker, "d", calls));
         },
         {"update a", "update b", "update c", "update d"}, {"update a", "update b", "update c", "update d"}},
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
        {"approach", [](TaskManager* m, Game::Worker* w, Workplace* p) { return GoToBorder::approachEntry(m, w, p, false); }},
        {"approach wide", [](TaskManager* m, Game::Worker* w, Workplace* p) { return GoToBorder::approachEntryWide(m, w, p, true); }},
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

} // namespace
