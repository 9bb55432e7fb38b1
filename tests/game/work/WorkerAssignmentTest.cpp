/*
 * Puts single workers into a small scene and checks how their assignments start, pass through
 * their states, end and give way to the next one. A test pushes an assignment, runs a frame so
 * that the worker takes it, and then either lets simulated time pass or marks the current states
 * done to skip walks and animations. Results are read from the worker, from the captured log and
 * from stubs that record door openings, spoken words and workplace events. The cooking tests
 * rebuild a kitchen for every case, while the table-driven tests remove their worker at the end of
 * each pass so that the next case starts with a new one.
 */
#include "game/work/WorkerAssignment.h"

#include "game/terrain/NavGraph.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/Worker.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "tests/game/terrain/BundledFarmScene.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreSceneManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Game::Worker;
using Game::WorkerAssignment;
using Game::WorkerState;
using Ogre::Vector2;

namespace
{

/// An assignment that idles in its own state and counts how often it finished.
class CountingAssignment : public WorkerAssignment
{
public:
    // Reports a kind other than AK_IDLE, so a test can tell by the kind when the worker has moved
    // on to its default idling.
    int getKind() const override { return Game::AK_GO_IDLE; }
    bool isAtWorkplace() const override { return false; }
    void onStateDone(WorkerState*) override {}

    int finishes = 0;
    // Part of the assignment and handed to the worker by address, so tests can compare that
    // address with the worker's current state.
    Game::WorkerBlankState state;

protected:
    void doStart(WorkerAssignment*) override { getWorker()->setState(&state); }
    void onFinished() override { ++finishes; }
    // Finishes straight from the abort hook, so an abort also reaches onFinished and is counted
    // there like any other ending.
    void onAborted(bool) override { finish(); }
};

class WorkerAssignmentTest : public WorkTest::WorkerScene
{
protected:
    /** Ends the worker's current state (as if the walk or animation were
        over) frame by frame until the condition holds; false when it did
        not within the steps. */
    bool driveUntil(Worker* worker, const std::function<bool()>& condition, int steps = 40)
    {
        // The condition is tested before each step, so a worker that already meets it is not moved
        // at all.
        for (int i = 0; i < steps && !condition(); ++i)
        {
            // The worker may be without a state for a moment; the frame then runs anyway and lets
            // it pick up the next one.
            if (WorkerState* state = worker->getCurrentState())
                state->setDone(true);
            frame(kFrame);
        }
        // Asked once more because the last permitted frame may have been the one that met the
        // condition.
        return condition();
    }

    /// The targets of the straight legs walked until the condition holds, in order.
    std::vector<Vector2> legsUntil(Worker* worker, const std::function<bool()>& condition)
    {
        // Has the same stepping as driveUntil, but returns no sign of whether the condition was
        // met within 40 steps, so callers check the outcome themselves.
        std::vector<Vector2> legs;
        for (int i = 0; i < 40 && !condition(); ++i)
        {
            // Noted before the state is ended, while the leg is still current. Other states, and
            // no state at all, give a null cast and are skipped.
            if (auto* leg = dynamic_cast<Game::WorkerWalkCP*>(worker->getCurrentState()))
                legs.push_back(leg->getTarget());
            if (WorkerState* state = worker->getCurrentState())
                state->setDone(true);
            frame(kFrame);
        }
        return legs;
    }

    bool logHas(const std::string& text) const { return logText().find(text) != std::string::npos; }
};

/// A kitchen workplace in the farmhouse with a cooking job and a recording owner.
class CookingTest : public WorkerAssignmentTest
{
protected:
    void SetUp() override
    {
        WorkerAssignmentTest::SetUp();
        loadBundledFarm();
        // The farm's 2D points lie on the ground plane: their y becomes the scene's z and the
        // height is 0.
        house.position = Ogre::Vector3(BundledFarmScene::kFarmhouse.x, 0.0f, BundledFarmScene::kFarmhouse.y);
    }
    void TearDown() override
    {
        // The kitchen was given a plain pointer to the work manager and an icon on a scene node,
        // so it goes before the base fixture is torn down. Left to the unique_ptr, it would live
        // until the fixture object itself is destroyed.
        kitchen.reset();
        WorkerAssignmentTest::TearDown();
    }

    /** A new kitchen (the one before goes) with a cooking job when asked,
        and a door on the farm's paths next to the farmhouse when asked. */
    void makeKitchen(bool withJob, bool withDoor)
    {
        kitchen.reset();
        // Cleared after the old kitchen is gone, so nothing reported during its destruction can
        // show up in the next case's events.
        owner.events.clear();
        // The old job belonged to the old kitchen, so the pointer must not outlive it, not even
        // when no new job is made.
        job = nullptr;
        kitchen.reset(new Game::Workplace(Game::Workplace::WT_KITCHEN, "kitchen", mpWorkManager.get(), nullptr));
        kitchen->setListener(&owner);
        kitchen->setJobIcon(new Game::JobIcon(mScene->getRootSceneNode()->createChildSceneNode()));
        kitchen->placeJobIcon(house.position, Ogre::Quaternion::IDENTITY);
        if (withJob)
        {
            job = new Game::Job(Game::W_COOK);
            kitchen->assignJob(job);
        }
        if (withDoor)
        {
            Game::NavNode* node = new Game::NavNode(BundledFarmScene::kFarmhouse + Vector2(1, 0), Game::NNK_ENTRANCE);
            // The door is of use only if it gets at least one link to a path or road node. A
            // failed ASSERT returns from this helper only; the calling test carries on with a
            // kitchen that has no entry.
            ASSERT_GT(mpTerrain->getNavGraph().connectNode(node, Game::NNK_PATH | Game::NNK_ROAD, 3.0f), 0);
            kitchen->addEntry(new Game::Entry(node, 1.0f, Vector2::ZERO));
        }
    }

    WorkTest::StubHouse house;
    // Declared before the kitchen and so destroyed after it, because the kitchen keeps a pointer
    // to this listener.
    WorkTest::RecordingOwner owner;
    std::unique_ptr<Game::Workplace> kitchen;
    Game::Job* job = nullptr; ///< owned by the kitchen
};

} // namespace

// Ends an assignment twice in a row in different ways and expects the second call to change
// nothing: the finish hook has run once.
TEST_F(WorkerAssignmentTest, AnAssignmentFinishesOnceWhateverEndsIt)
{
    using Step = std::function<void(WorkerAssignment&)>;
    const Step fail = [](WorkerAssignment& a) { a.fail("Warning: test"); };
    const Step abort = [](WorkerAssignment& a) { a.abort(false); };
    const Step finish = [](WorkerAssignment& a) { a.finish(); };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool blank; ///< the worker is left in the assignment's blank state
    };
    // In the first case fail finishes the assignment and gives the worker another blank state; the
    // abort that follows must not raise the count from 1 to 2. A plain finish leaves the worker in
    // the state it had.
    const std::vector<Case> cases = {
        {"fail then abort", {fail, abort}, true},
        {"abort then fail", {abort, fail}, true},
        {"finish twice", {finish, finish}, false},
        {"fail twice", {fail, fail}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Worker* worker = makeWorker();
        CountingAssignment* assignment = new CountingAssignment;
        worker->pushAssignment(assignment);
        frame(kFrame);
        ASSERT_EQ(worker->getCurrentAssignment(), assignment);
        for (const Step& step : c.steps)
            step(*assignment);
        // Checked before the next frame, in which the worker lets go of this assignment.
        EXPECT_EQ(assignment->finishes, 1);
        EXPECT_TRUE(assignment->isFinished());
        EXPECT_EQ(worker->getStateKind(), Game::WS_BLANK);
        // The kind is WS_BLANK in every case, since the test's own state is blank too. Only the
        // address shows whether the worker was moved out of the assignment's state.
        EXPECT_EQ(worker->getCurrentState() != &assignment->state, c.blank);
        // The next update takes the next assignment, which brings its own state.
        frame(kFrame);
        ASSERT_NE(worker->getCurrentAssignment(), nullptr);
        EXPECT_EQ(worker->getCurrentAssignment()->getKind(), Game::AK_IDLE);
        EXPECT_NE(worker->getCurrentState(), nullptr);
        removeWorker(worker);
    }
    EXPECT_TRUE(logHas("Warning: test"));
}

TEST_F(WorkerAssignmentTest, WalksWithoutAWayFailAndTheWorkerIdlesInstead)
{
    // The fixture's graph has no nodes: no walk finds a way.
    WorkTest::StubHouse house;
    struct Case
    {
        const char* warning;
        // Takes the worker because goFromHouse is called on the worker that is to leave; the other
        // two do not need it.
        std::function<WorkerAssignment*(Worker*)> make;
    };
    const std::vector<Case> cases = {
        {"Warning: can't find route (GoIdleAssignment)",
         [](Worker*) { return new Game::GoIdleAssignment(Vector2(10, 10), nullptr); }},
        {"Warning: can't find route (GoSleepAssignment)", [&](Worker*) { return new Game::GoSleepAssignment(&house); }},
        {"Warning: can't find route (GoFromHouseAssignment)",
         [&](Worker* w) { return w->goFromHouse(Vector2(10, 10), 0, &house); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        Worker* worker = makeWorker();
        worker->pushAssignment(c.make(worker));
        // A single frame covers the start, the failed route search and the change to idling, so
        // the failed assignment is not seen as the current one afterwards.
        frame(kFrame);
        ASSERT_NE(worker->getCurrentAssignment(), nullptr);
        EXPECT_EQ(worker->getCurrentAssignment()->getKind(), Game::AK_IDLE);
        EXPECT_TRUE(logHas(c.warning));
        removeWorker(worker);
    }
}

// With a count of 2 the worker goes out and back twice, which makes four straight legs, before the
// walk over the graph begins.
TEST_F(WorkerAssignmentTest, LeavingTheHouseStepsBackAndForthThenWalksToTheTarget)
{
    loadBundledFarm();
    const Vector2 door = BundledFarmScene::kFarmhouse;
    WorkTest::StubHouse house(Ogre::Vector3(door.x, 0.0f, door.y));
    Worker* worker = makeWorker(labourer(), door);
    // Only builds the assignment; the worker's queue stays empty until the push below.
    WorkerAssignment* leaving = worker->goFromHouse(BundledFarmScene::kWestEntrance, 2, &house);
    EXPECT_TRUE(worker->getQueuedAssignments().empty()) << "the caller pushes it";
    worker->pushAssignment(leaving);
    run(2 * kFrame);
    ASSERT_EQ(worker->getCurrentAssignment(), leaving);
    EXPECT_EQ(house.doorOpenings, std::vector<float>({3.0f})) << "the doors open as the worker stands by them";

    // Stops as soon as the graph walk begins, so that walk is still running for the checks below.
    // The second condition ends the loop if the assignment finishes early.
    const std::vector<Vector2> legs =
        legsUntil(worker, [&] { return worker->getStateKind() == Game::WS_WALK_NAV || leaving->isFinished(); });
    // One step in front of the door: +1 in 2D y, which is +1 along the scene's z axis.
    const Vector2 out = door + Vector2(0, 1);
    EXPECT_EQ(legs, std::vector<Vector2>({out, door, out, door}));
    ASSERT_EQ(worker->getStateKind(), Game::WS_WALK_NAV) << "then the graph leg to the target";
    EXPECT_TRUE(driveUntil(worker, [&] { return worker->getCurrentAssignment() != leaving; }));
    EXPECT_FALSE(leaving == worker->getCurrentAssignment());
    EXPECT_EQ(house.doorOpenings.size(), 1u) << "once";
}

TEST_F(WorkerAssignmentTest, ASleepingWorkerCannotBeCalledAway)
{
    loadBundledFarm();
    const Vector2 door = BundledFarmScene::kFarmhouse;
    WorkTest::StubHouse house(Ogre::Vector3(door.x, 0.0f, door.y));
    Worker* worker = makeWorker(labourer(), BundledFarmScene::kWestEntrance);
    Game::GoSleepAssignment* sleep = new Game::GoSleepAssignment(&house);
    worker->pushAssignment(sleep);
    // After one frame the worker has taken the assignment but is still on its way, so it is not
    // asleep yet.
    frame(kFrame);
    ASSERT_EQ(worker->getCurrentAssignment(), sleep);
    EXPECT_FALSE(sleep->isAsleep());

    // Ending the states by force skips the walk, so the position is not checked here; the test
    // that walks to bed in simulated time does that.
    ASSERT_TRUE(driveUntil(worker, [&] { return sleep->isAsleep(); }));
    EXPECT_FALSE(worker->isVisible());
    EXPECT_FALSE(sleep->isFinished());

    // Emptied so that only what is said after the cancel counts.
    bubbles.said.clear();
    // The call is noted, as isAborted shows, but it does not finish the assignment: after a
    // further second the worker is still asleep, hidden and has not answered.
    worker->cancelAssignment(false);
    run(1.0f);
    EXPECT_TRUE(sleep->isAborted());
    EXPECT_FALSE(sleep->isFinished());
    EXPECT_EQ(worker->getCurrentAssignment(), sleep);
    EXPECT_TRUE(sleep->isAsleep());
    EXPECT_FALSE(worker->isVisible());
    EXPECT_EQ(std::count(bubbles.said.begin(), bubbles.said.end(), "cancel!"), 0);

    // Only the day's reset takes the sleeper out of bed.
    worker->clearAssignments();
    // Holds without another frame: clearing drops the current assignment at once, and a new one
    // would be taken only in a later update.
    EXPECT_EQ(worker->getCurrentAssignment(), nullptr);
}

// A reward needs both a job that ended while the cook was in the kitchen and a way out that was
// not cut short by a cancel.
TEST_F(CookingTest, TheCookLeavesWhenTheCookingEndsAndIsRewardedOnlyForFinishedCooking)
{
    struct Case
    {
        const char* name;
        bool entry;      ///< the kitchen has a free door
        bool arrive;     ///< the job ends after the cook is in the kitchen
        bool abortAfter; ///< the player calls the cook away after the job ended
        bool rewarded;
        std::vector<std::string> events;
    };
    // The events show how far the cook got. A job that ends on the way in gives only the joining
    // and the removal, without "arrived", "entered" or "left".
    const std::vector<Case> cases = {
        {"ends while walking in", true, false, false, false, {"added 3", "removed"}},
        {"ends in the kitchen", true, true, false, true, {"added 3", "arrived", "entered", "left", "removed"}},
        // Called away on the way out: no reward.
        {"ends in the kitchen, then called away",
         true,
         true,
         true,
         false,
         {"added 3", "arrived", "entered", "left", "removed"}},
        // No free door: the cook is done where he stands instead of the program ending.
        {"ends in a kitchen without a door",
         false,
         true,
         false,
         true,
         {"added 3", "arrived", "entered", "left", "removed"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        makeKitchen(true, c.entry);
        Worker* worker = makeWorker(labourer(), BundledFarmScene::kWestEntrance);
        Game::CharacterTraits* traits = worker->getTraits();
        // Experience and fatigue are noted beforehand, since only their rise, not their absolute
        // value, tells whether the cook was rewarded.
        const float experience = traits->getSkill(Game::S_COOKING).getExperience();
        const float fatigue = traits->getFatiguePoints();
        Game::GoCookingAssignment* cooking = new Game::GoCookingAssignment(kitchen.get(), &house);
        cooking->setRewards(2.0f, 3.0f);
        worker->pushAssignment(cooking);
        frame(kFrame);
        ASSERT_EQ(worker->getCurrentAssignment(), cooking);
        // From its start the assignment listens to the job; that is how it learns of the end while
        // still walking.
        EXPECT_EQ(job->countListeners(), 1u);
        EXPECT_TRUE(worker->isWorking(false));

        if (c.arrive)
        {
            ASSERT_TRUE(driveUntil(worker, [&] { return cooking->isAtWorkplace(); }));
            // Gives the cook a second in the kitchen with the job still open, to show that cooking
            // does not end by itself.
            run(1.0f);
            EXPECT_FALSE(cooking->isFinished()) << "cooks while the job lasts";
        }
        job->finish();
        // The cook stops listening during finish itself, before any frame runs, so nothing stays
        // registered if the job is deleted afterwards.
        EXPECT_EQ(job->countListeners(), 0u);
        // The cooking assignment is still current here because the cook has yet to leave, so the
        // cancel hits the way out and costs the reward.
        if (c.abortAfter)
            worker->cancelAssignment(false);
        // Waits for the change of assignment, by which time leaving, removal and any reward are
        // over.
        ASSERT_TRUE(driveUntil(worker, [&] { return worker->getCurrentAssignment() != cooking; }));
        EXPECT_EQ(owner.events, c.events);
        EXPECT_EQ(traits->getSkill(Game::S_COOKING).getExperience() > experience, c.rewarded);
        EXPECT_EQ(traits->getFatiguePoints() > fatigue, c.rewarded);
        removeWorker(worker);
    }
}

TEST_F(CookingTest, ACookWithoutAJobOrAWayIsSentBack)
{
    // A door but no job: the assignment gives up in its first frame, and idling takes over within
    // that same frame.
    makeKitchen(false, true);
    Worker* worker = makeWorker(labourer(), BundledFarmScene::kWestEntrance);
    worker->pushAssignment(new Game::GoCookingAssignment(kitchen.get(), &house));
    frame(kFrame);
    EXPECT_TRUE(logHas("Warning: no job there!"));
    ASSERT_NE(worker->getCurrentAssignment(), nullptr);
    EXPECT_EQ(worker->getCurrentAssignment()->getKind(), Game::AK_IDLE);
    EXPECT_EQ(owner.events, std::vector<std::string>()) << "the cook never joined the kitchen";
}

TEST_F(WorkerAssignmentTest, AWorkerSentToBedWalksThereOnItsOwnFeetAndVanishesInside)
{
    loadBundledFarm();
    const Vector2 door = BundledFarmScene::kFarmhouse;
    WorkTest::StubHouse house(Ogre::Vector3(door.x, 0.0f, door.y));
    Worker* worker = makeWorker(labourer(), BundledFarmScene::kWestEntrance);
    Game::GoSleepAssignment* sleep = new Game::GoSleepAssignment(&house);
    worker->pushAssignment(sleep);
    bubbles.said.clear();
    // Runs on simulated time, at most 120 seconds, instead of ending states by force, so the final
    // position is one the worker really walked to.
    ASSERT_TRUE(runUntil([&] { return sleep->isAsleep(); }, 120.0f));
    // In front of the house: 2 along its negative X axis.
    EXPECT_LT(worker->getPosition2D().distance(door - Vector2(2, 0)), 0.1f);
    EXPECT_FALSE(worker->isVisible());
    // A single entry means that the doors opened once on the way in.
    EXPECT_EQ(house.doorOpenings, std::vector<float>({2.0f}));
    EXPECT_EQ(std::count(bubbles.said.begin(), bubbles.said.end(), "sleep"), 1) << "said once on the way";
}

TEST_F(WorkerAssignmentTest, AnIdleWorkerStopsAtOnceUnlessItRestsThenItRestsToTheEnd)
{
    struct Case
    {
        const char* name;
        bool tired;
    };
    const Case cases[] = {{"fresh", false}, {"tired", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Worker* worker = makeWorker();
        // One level's worth of fatigue points is enough to make the idle worker rest instead of
        // standing about.
        if (c.tired)
            worker->getTraits()->addFatigue(Game::CharacterTraits::kFatiguePointsPerLevel);
        // Time enough to take the default assignment and settle into the state under test.
        run(1.0f);
        WorkerAssignment* idle = worker->getCurrentAssignment();
        ASSERT_NE(idle, nullptr);
        ASSERT_EQ(idle->getKind(), Game::AK_IDLE);
        EXPECT_EQ(worker->getStateKind(), c.tired ? Game::WS_RESTING : Game::WS_IDLE);

        worker->cancelAssignment(false);
        EXPECT_TRUE(idle->isAborted());
        // Both workers are marked aborted, but only the fresh one finishes within the call. The
        // tired one stays unfinished until its rest state is over.
        EXPECT_EQ(idle->isFinished(), !c.tired) << "a rest is ended first";
        if (c.tired)
        {
            ASSERT_TRUE(runUntil([&] { return idle->isFinished(); }, 10.0f));
            // The assignment has finished but the next one starts in a later frame, so the resting
            // state is still in place.
            EXPECT_EQ(worker->getStateKind(), Game::WS_RESTING) << "the rest played to its end";
        }
        frame(kFrame);
        // The successor is of the same kind, so only the different address proves that the old
        // idle assignment was replaced.
        ASSERT_NE(worker->getCurrentAssignment(), idle);
        EXPECT_EQ(worker->getCurrentAssignment()->getKind(), Game::AK_IDLE);
        removeWorker(worker);
    }
}

TEST_F(WorkerAssignmentTest, BabyCareAndAChildsPlayEndWhenCalledAway)
{
    struct Case
    {
        const char* name;
        bool child;
        int kind;
        int stateKind;
        // A child falls back to AK_CHILD, the kind that was just cancelled, while an adult goes
        // from baby care to idling.
        int nextKind;
    };
    const Case cases[] = {
        {"baby care", false, Game::AK_BABY_CARE, Game::WS_BABY_CARE, Game::AK_IDLE},
        {"child", true, Game::AK_CHILD, Game::WS_IDLE, Game::AK_CHILD},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Worker* worker = makeWorker(c.child ? girl() : labourer());
        // The child gets nothing pushed: its play is what it takes up by itself when the queue is
        // empty.
        if (!c.child)
            worker->pushAssignment(new Game::BabyCareAssignment);
        run(1.0f);
        WorkerAssignment* current = worker->getCurrentAssignment();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->getKind(), c.kind);
        EXPECT_EQ(worker->getStateKind(), c.stateKind);
        worker->cancelAssignment(true);
        EXPECT_TRUE(current->isFinished());
        frame(kFrame);
        // For the child the kind is the same before and after, so the address has to show that a
        // new assignment began.
        ASSERT_NE(worker->getCurrentAssignment(), current);
        EXPECT_EQ(worker->getCurrentAssignment()->getKind(), c.nextKind);
        removeWorker(worker);
    }
}

TEST_F(WorkerAssignmentTest, AWalkToIdleEndsAtTheGoalNodeOfItsWay)
{
    loadBundledFarm();
    Worker* worker = makeWorker(labourer(), BundledFarmScene::kWestEntrance);
    Game::GoIdleAssignment* walk = new Game::GoIdleAssignment(BundledFarmScene::kFarmhouse, nullptr);
    worker->pushAssignment(walk);
    frame(kFrame);
    ASSERT_EQ(worker->getCurrentAssignment(), walk);
    // Read while the walk is still current, as it is not used again once the worker has moved on.
    const Vector2 goal = walk->getDestination();
    const Game::NavNode* nearest = mpTerrain->getNavGraph().findNearestNode(BundledFarmScene::kFarmhouse, true);
    ASSERT_NE(nearest, nullptr);
    // The destination is the position of the nearest graph node, not the point that was asked for.
    EXPECT_EQ(goal, nearest->getPosition());
    ASSERT_TRUE(runUntil([&] { return worker->getCurrentAssignment() != walk; }, 120.0f));
    // Arrived, the worker idles there and may step aside for passers-by.
    EXPECT_EQ(worker->getCurrentAssignment()->getKind(), Game::AK_IDLE);
    // The tolerance is wide because the goal node need not lie exactly on the farmhouse and an
    // idle worker may move a little.
    EXPECT_LT(worker->getPosition2D().distance(BundledFarmScene::kFarmhouse), 3.0f);
}

// Whichever way the cook is taken off, the job must have no listener left and the kitchen no
// worker, both right after the call and without a frame in between.
TEST_F(CookingTest, ACookClearedOrCalledAwayLeavesNoTraceInJobAndKitchen)
{
    struct Case
    {
        const char* name;
        bool arrive;
        std::function<void(Worker*, Game::Workplace*)> end;
    };
    const std::vector<Case> cases = {
        {"cleared on the way", false, [](Worker* w, Game::Workplace*) { w->clearAssignments(); }},
        {"cleared in the kitchen", true, [](Worker* w, Game::Workplace*) { w->clearAssignments(); }},
        // Taking the job away cancels the cook, then deletes the job.
        {"job taken away in the kitchen", true, [](Worker*, Game::Workplace* k) { k->removeJob(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        makeKitchen(true, true);
        Worker* worker = makeWorker(labourer(), BundledFarmScene::kWestEntrance);
        Game::GoCookingAssignment* cooking = new Game::GoCookingAssignment(kitchen.get(), &house);
        worker->pushAssignment(cooking);
        frame(kFrame);
        ASSERT_EQ(worker->getCurrentAssignment(), cooking);
        if (c.arrive)
        {
            ASSERT_TRUE(driveUntil(worker, [&] { return cooking->isAtWorkplace(); }));
        }
        // Fetched beforehand, because afterwards the kitchen may no longer have this job.
        Game::Job* held = kitchen->getJob();
        c.end(worker, kitchen.get());
        // The job is touched only if the kitchen still holds it. After removeJob it has been
        // deleted, so the old pointer may be compared but not followed.
        if (held == kitchen->getJob())
        {
            EXPECT_EQ(held->countListeners(), 0u);
        }
        EXPECT_TRUE(kitchen->getWorkers().empty());
        run(1.0f); // under the address sanitizer: nothing touches a deleted job
        removeWorker(worker);
    }
}

namespace
{
/// The owner of an eating place: every worker it is asked for gets a marked assignment.
class EatingOwner : public WorkTest::RecordingOwner
{
public:
    // The returned type marks the result: finding a CountingAssignment on the worker later proves
    // that it came from this owner.
    Game::WorkerAssignment* createWorkerAssignment() override
    {
        ++asked;
        return new CountingAssignment;
    }
    int asked = 0;
};
} // namespace

TEST_F(WorkerAssignmentTest, AnIdleWorkerWhoHasNotEatenGoesToANearEatingPlaceAfterTheInterval)
{
    struct Case
    {
        const char* name;
        bool fed;
        float placeDistance;
        int asked; ///< how often the eating place was asked for an assignment
    };
    // The first two cases differ only in distance, 5 against 20, so the reach of the search must
    // lie between them. The third is near enough but already fed.
    const Case cases[] = {
        {"hungry, place near", false, 5.0f, 1},
        {"hungry, place too far", false, 20.0f, 0},
        {"fed", true, 5.0f, 0},
    };
    enableJobIcons();
    mpWorkManager->setEatingInterval(1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the place that points to it, and the place is removed before the end of
        // the pass, so the listener stays valid throughout.
        EatingOwner owner;
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode();
        Game::Workplace* place = mpWorkManager->createWorkplace(Game::Workplace::WT_BUILDING, node);
        // The node itself is not moved here; the icon's position alone makes the place near or
        // far.
        place->placeJobIcon(Ogre::Vector3(c.placeDistance, 0.0f, 0.0f), Ogre::Quaternion::IDENTITY);
        place->setListener(&owner);
        place->setJob(new Game::Job(Game::W_EAT));

        Worker* worker = makeWorker();
        if (c.fed)
            worker->getTraits()->setFed(true);
        frame(kFrame);
        WorkerAssignment* idle = worker->getCurrentAssignment();
        ASSERT_EQ(idle->getKind(), Game::AK_IDLE);
        // With an interval of 1 second, one frame plus 0.9 seconds stays below it; the further 0.2
        // seconds carry the worker past it, to about 1.1.
        run(0.9f);
        EXPECT_EQ(owner.asked, 0) << "not before the interval";
        run(0.2f);
        EXPECT_EQ(owner.asked, c.asked);
        if (c.asked > 0)
        {
            // The idle assignment finished and the eating one took over in the same frame.
            EXPECT_NE(dynamic_cast<CountingAssignment*>(worker->getCurrentAssignment()), nullptr);
        }
        else
        {
            // The search is made once per interval.
            run(1.0f);
            // A second interval has passed by now, at about 2.1 seconds, and the place has still
            // not been asked; the worker keeps the very same idle assignment.
            EXPECT_EQ(owner.asked, 0);
            EXPECT_EQ(worker->getCurrentAssignment(), idle);
        }
        removeWorker(worker);
        mpWorkManager->removeWorkplace(place);
    }
}
