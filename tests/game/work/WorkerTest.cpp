/*
 * Checks how a worker runs its assignments and states, mostly by comparing one shared text log
 * with the expected order of callbacks. Scripted assignments, recording states and recording modes
 * append to that log, so calls to different objects can be ordered against each other. A typical
 * case makes a worker, pushes an assignment, runs a frame to start it, clears the log and triggers
 * the step under test. The worker deletes pushed assignments, but recording states are locals of a
 * test, which must replace or forget them before it returns. Later cases check speech bubbles,
 * hints, render queues and picking.
 */
#include "game/work/Worker.h"

#include "game/core/GameplayHub.h"
#include "game/present/AnimationBlock.h"
#include "game/terrain/Dummy.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "tests/game/work/WorkerFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Game::Worker;
using Game::WorkerAssignment;
using Game::WorkerState;

namespace
{

/** An assignment that writes down what happens to it. Started, it makes
    its own state current, or finishes at once when told to. */
class ScriptedAssignment : public WorkerAssignment
{
public:
    // The log is kept by reference and written to even by the destructor, so it must outlive the
    // assignment.
    ScriptedAssignment(const std::string& name, std::vector<std::string>& log, int kind = Game::AK_GO_IDLE)
        : name(name), kind(kind), mLog(log)
    {
    }
    // Logging the deletion lets a case check when the worker drops an assignment, not just that it
    // does.
    ~ScriptedAssignment() override { mLog.push_back("~" + name); }

    int getKind() const override { return kind; }
    int getWorkPhase() const override { return phase; }
    bool isAtWorkplace() const override { return false; }
    // Counts the report and does nothing else. As neither the state nor the assignment is changed
    // here, a done state stays current and is reported again in the next frame.
    void onStateDone(WorkerState* state) override
    {
        (void)state;
        ++stateDoneReports;
    }
    void onWorkerIdle() override { mLog.push_back(name + " idle"); }
    void doWork(float dt) override
    {
        (void)dt;
        ++works;
    }

    std::string name;
    int kind;
    int phase = 0;
    // Read in doStart(), so a case can still set it after push(), as long as no frame has started
    // the assignment yet.
    bool finishInStart = false;
    int works = 0;
    int stateDoneReports = 0;
    // Lives inside the assignment and dies with it. Cases also use it as the state to return the
    // worker to before a local recording state goes away.
    Game::WorkerBlankState state;

protected:
    // Logs before it finishes or sets a state, so "starts after" precedes any entry that those
    // calls cause.
    void doStart(WorkerAssignment* previous) override
    {
        // The cast gives null both for no predecessor and for one of another type; testing the raw
        // pointer as well separates "none" from "another". The name is read from the predecessor
        // itself, so it must still be alive at this point.
        const ScriptedAssignment* before = dynamic_cast<const ScriptedAssignment*>(previous);
        mLog.push_back(name + " starts after " + (before ? before->name : previous ? "another" : "none"));
        if (finishInStart)
            finish();
        else
            getWorker()->setState(&state);
    }
    void onFinished() override { mLog.push_back(name + " finished"); }
    void onAborted(bool silent) override { mLog.push_back(name + (silent ? " aborted silently" : " aborted")); }

private:
    std::vector<std::string>& mLog;
};

/// A state of a type given by the case that writes down how the worker drives it.
class RecordingState : public WorkerState
{
public:
    RecordingState(const std::string& name, std::vector<std::string>& log, Game::WorkerStateType type)
        : name(name), mLog(log), mType(type)
    {
    }
    Game::WorkerStateType getType() const override { return mType; }
    // Logs the type of the previous state as a number, or -1 for a null pointer. It neither calls
    // the base nor forwards to the mode, yet the cases expect "mode in" right after it, so the
    // mode must get its call from outside this override.
    void onActivate(WorkerState* previous) override
    {
        mLog.push_back(name + " in from " + std::to_string(previous ? previous->getType() : -1));
    }
    void onDeactivate(WorkerState* next) override
    {
        mLog.push_back(name + " out to " + std::to_string(next ? next->getType() : -1));
    }
    void onNotify(const Game::AnimationStep& step) override { mLog.push_back(name + " step " + step.name); }
    void checkAnimation() override { mLog.push_back(name + " block ended"); }
    void onAnimEvent(const std::string& event, const std::string& argument) override
    {
        mLog.push_back(name + " event " + event + " " + argument);
    }
    // Marks the state done from within its own update when asked to. The mode is still updated in
    // that frame, but later frames no longer update the state.
    void update(float dt) override
    {
        (void)dt;
        mLog.push_back(name + " update");
        if (endOnUpdate)
            setDone(true);
    }

    std::string name;
    bool endOnUpdate = false;

private:
    std::vector<std::string>& mLog;
    Game::WorkerStateType mType;
};

/// A mode that writes down what its state passes on to it.
class RecordingMode : public Game::WorkerStateMode
{
public:
    explicit RecordingMode(std::vector<std::string>& log) : mLog(log) {}
    void onActivate(WorkerState*) override { mLog.push_back("mode in"); }
    void onDeactivate(WorkerState*) override { mLog.push_back("mode out"); }
    void checkAnimation() override { mLog.push_back("mode block ended"); }
    // Leaves the argument out of the entry, so one event reads "work event show_tool 1" from the
    // state and "mode event show_tool" from its mode.
    void onAnimEvent(const std::string& event, const std::string&) override { mLog.push_back("mode event " + event); }
    void update(float) override { mLog.push_back("mode update"); }

private:
    std::vector<std::string>& mLog;
};

class WorkerTest : public WorkTest::WorkerScene
{
protected:
    // The returned pointer is borrowed. It dangles once the worker deletes the assignment, which
    // happens when another push drops it from the queue or when its successor has started after it
    // finished.
    ScriptedAssignment* push(Worker* worker, const std::string& name, int kind = Game::AK_GO_IDLE)
    {
        ScriptedAssignment* assignment = new ScriptedAssignment(name, log, kind);
        worker->pushAssignment(assignment);
        return assignment;
    }

    std::vector<std::string> log;
};

} // namespace

// With "first" running, "b" drops "a" and "c" drops "b" before the log is cleared, so pushing
// "last" has just "c" left to drop.
TEST_F(WorkerTest, PushingDropsTheWaitingAssignmentsAndTheCurrentOneRunsOn)
{
    Worker* worker = makeWorker();
    ScriptedAssignment* first = push(worker, "first");
    frame(kFrame);
    ASSERT_EQ(worker->getCurrentAssignment(), first);
    EXPECT_EQ(first->getWorker(), worker);

    push(worker, "a");
    push(worker, "b");
    push(worker, "c");
    log.clear();
    push(worker, "last");
    // Every push drops what waits: of the three only "c" still waited.
    EXPECT_EQ(log, std::vector<std::string>({"~c"}));
    ASSERT_EQ(worker->getQueuedAssignments().size(), 1u);

    // "first" is of kind AK_GO_IDLE, which counts as free when nothing else is queued, so the
    // false result below comes from the waiting "last".
    log.clear();
    run(1.0f);
    EXPECT_EQ(worker->getCurrentAssignment(), first) << "the current one is not touched";
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(worker->isFree()) << "something waits in the queue";

    first->finish();
    // finish() logs "first finished" at once; clearing afterwards leaves just what the next frame
    // adds.
    log.clear();
    frame(kFrame);
    // The next one starts knowing the one before, and only then is that one deleted.
    EXPECT_EQ(log, std::vector<std::string>({"last starts after first", "~first"}));
    ASSERT_NE(worker->getCurrentAssignment(), nullptr);
    EXPECT_EQ(static_cast<ScriptedAssignment*>(worker->getCurrentAssignment())->name, "last");
    EXPECT_TRUE(worker->getQueuedAssignments().empty());
}

// One frame has to go through the whole chain: "quick" succeeds "first", finishes inside its own
// start, and an idle assignment takes over. "quick" is deleted before "first", the one it
// replaced.
TEST_F(WorkerTest, AnAssignmentThatFinishesInItsStartMakesWayInTheSameFrame)
{
    struct Case
    {
        const char* who;
        bool child;
        int idleKind;
        bool free; ///< a playing child is not free for work
    };
    const Case cases[] = {
        {"adult", false, Game::AK_IDLE, true},
        {"child", true, Game::AK_CHILD, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.who);
        log.clear();
        Worker* worker = makeWorker(c.child ? girl() : labourer());
        ScriptedAssignment* first = push(worker, "first");
        frame(kFrame);
        ASSERT_EQ(worker->getCurrentAssignment(), first);

        ScriptedAssignment* quick = push(worker, "quick");
        // Set after the push, which works because "first" is still current and "quick" does not
        // start before the next frame.
        quick->finishInStart = true;
        first->finish();
        log.clear();
        frame(kFrame);
        EXPECT_EQ(log, std::vector<std::string>({"quick starts after first", "quick finished", "~quick", "~first"}));
        // With the queue run empty the worker idles as its age has it.
        ASSERT_NE(worker->getCurrentAssignment(), nullptr);
        EXPECT_EQ(worker->getCurrentAssignment()->getKind(), c.idleKind);
        EXPECT_EQ(worker->isFree(), c.free);
        EXPECT_NE(worker->getCurrentState(), &first->state);
        // Each case gets a worker of its own, so no assignment or state carries over to the next.
        removeWorker(worker);
    }
}

TEST_F(WorkerTest, WorkingAndFreeFollowTheKindOfTheCurrentAssignment)
{
    struct Case
    {
        // Kind and phase are what the scripted assignment reports; the three flags are the answers
        // expected from the worker. Free is not the opposite of working: baby care, childhood and
        // sleep are neither.
        int kind;
        int phase;
        bool working;
        // Expected from isWorking(true). It differs from isWorking(false) in one row, animal work
        // in phase 1, where the worker counts as working and yet is free for other work.
        bool workingIgnoringWaiting;
        bool free;
    };
    const Case cases[] = {
        {Game::AK_REGULAR_WORK, 0, true, true, false},
        {Game::AK_COOKING, 0, true, true, false},
        {Game::AK_ANIMAL_WORK, 0, true, true, false},
        {Game::AK_ANIMAL_WORK, 1, true, false, true}, // waiting in the corral
        {Game::AK_FROM_HOUSE, 0, false, false, true},
        {Game::AK_GO_IDLE, 0, false, false, true},
        {Game::AK_IDLE, 0, false, false, true},
        {Game::AK_BABY_CARE, 0, false, false, false},
        {Game::AK_CHILD, 0, false, false, false},
        {Game::AK_SLEEP, 0, false, false, false},
    };
    Worker* worker = makeWorker();
    EXPECT_FALSE(worker->isWorking(false));
    EXPECT_TRUE(worker->isFree()) << "nothing to do yet";
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " phase " + std::to_string(c.phase));
        ScriptedAssignment* current = push(worker, "current", c.kind);
        current->phase = c.phase;
        // The successor is pushed before the current assignment is finished, so the next frame
        // finds it in the queue instead of falling back to idling. In the first round there may be
        // no current assignment to finish.
        if (worker->getCurrentAssignment())
            worker->getCurrentAssignment()->finish();
        frame(kFrame);
        ASSERT_EQ(worker->getCurrentAssignment(), current);
        EXPECT_EQ(worker->isWorking(false), c.working);
        EXPECT_EQ(worker->isWorking(true), c.workingIgnoringWaiting);
        EXPECT_EQ(worker->isFree(), c.free);
    }
}

TEST_F(WorkerTest, SettingAStateLeavesTheOldTowardsTheNewWithTheirModes)
{
    Worker* worker = makeWorker();
    RecordingState walk("walk", log, Game::WS_WALK_CP);
    RecordingState work("work", log, Game::WS_ACTIVITY);
    walk.setMode(new RecordingMode(log));

    worker->setState(&walk);
    EXPECT_EQ(walk.getWorker(), worker);
    // Without a state before, a blank one stands in as the previous state.
    EXPECT_EQ(log, std::vector<std::string>({"walk in from 0", "mode in"}));

    // Marked done beforehand to show that setState() clears the mark. Otherwise a state used a
    // second time would count as finished from the start.
    work.setDone(true);
    log.clear();
    worker->setState(&work);
    // The old state leaves before the new one enters, and each is told the type of the other: 8 is
    // WS_ACTIVITY, the type of "work", and 7 is WS_WALK_CP, the type of "walk".
    EXPECT_EQ(log, std::vector<std::string>({"walk out to 8", "mode out", "work in from 7"}));
    EXPECT_FALSE(work.isDone()) << "a state made current starts undone";
    EXPECT_EQ(worker->getStateKind(), Game::WS_ACTIVITY);
    EXPECT_FALSE(worker->isResting());
    EXPECT_ASSERTION(worker->setState(nullptr), "state != NULL");
    // "work" is a local, so the worker has to let go of it before the test returns. As setState()
    // refuses null, this is the way to do so without naming a successor.
    worker->forgetState();
    EXPECT_EQ(worker->getStateKind(), Game::WS_BLANK);
}

// Four frames run in total. The first starts the assignment without calling doWork(), so the next
// three give three works. In the first of those three the state is updated, marks itself done and
// is reported; in the other two it is just reported, which makes three reports from one update.
TEST_F(WorkerTest, TheFrameUpdatesTheStateAndReportsItDoneEveryFrameUntilReplaced)
{
    Worker* worker = makeWorker();
    ScriptedAssignment* current = push(worker, "current");
    frame(kFrame);
    RecordingState state("rest", log, Game::WS_RESTING);
    state.setMode(new RecordingMode(log));
    state.endOnUpdate = true;
    worker->setState(&state);
    EXPECT_TRUE(worker->isResting());
    log.clear();
    run(3 * kFrame);
    // Updated once (with its mode), then only reported: a done state is not updated.
    EXPECT_EQ(log, std::vector<std::string>({"rest update", "mode update"}));
    EXPECT_EQ(current->stateDoneReports, 3);
    EXPECT_EQ(current->works, 3);
    // Returns the worker to a state owned by the assignment while the local one still exists,
    // since the worker tells the old state that it is being left.
    worker->setState(&current->state);
}

// The three names starting with "fx.", "sfx." and "gfx." must leave no entry, while "show_tool"
// reaches the state first and its mode second. A step start shows up for the state alone.
TEST_F(WorkerTest, FigureEventsReachTheStateAndItsModeAndEffectMarksDoNot)
{
    Worker* worker = makeWorker();
    push(worker, "current");
    frame(kFrame);
    RecordingState state("work", log, Game::WS_ACTIVITY);
    state.setMode(new RecordingMode(log));
    worker->setState(&state);
    Game::Character* chr = worker->getCharacter();
    Game::AnimationStep step;
    step.name = "hoe";

    log.clear();
    worker->onAnimationEvent(chr, "fx.play", "dust");
    worker->onAnimationEvent(chr, "sfx.play", "thud");
    worker->onAnimationEvent(chr, "gfx.play", "sparks");
    worker->onAnimationEvent(chr, "show_tool", "1");
    worker->onAnimationStepStarted(chr, step);
    // The end of a block travels furthest: to the state, then its mode, then the assignment, whose
    // onWorkerIdle() writes "current idle".
    worker->onAnimationBlockFinished(chr);
    EXPECT_EQ(log, std::vector<std::string>({"work event show_tool 1", "mode event show_tool", "work step hoe",
                                             "work block ended", "mode block ended", "current idle"}));
    worker->setState(&static_cast<ScriptedAssignment*>(worker->getCurrentAssignment())->state);
}

TEST_F(WorkerTest, HighlightPopsTheFigureAndSchedulesAMoodCommentUnlessWorking)
{
    struct Case
    {
        int kind;
        // Lets go after 0.1 + 1.0 = 1.1 seconds. Nothing may be said by then or in the 2 seconds
        // after, whereas a highlight that is kept must have brought its comment by 0.1 + 2.0 = 2.1
        // seconds. Changing the delay of the comment outside that span breaks one case or the
        // other.
        bool unhighlightEarly;
        bool comment;
    };
    // Sleep brings a comment although a sleeping worker is not free, so the condition is whether
    // the worker is working, not whether it is available.
    const Case cases[] = {
        {Game::AK_IDLE, false, true},          {Game::AK_IDLE, true, false},         {Game::AK_SLEEP, false, true},
        {Game::AK_REGULAR_WORK, false, false}, {Game::AK_ANIMAL_WORK, false, false}, {Game::AK_COOKING, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.unhighlightEarly ? " let go" : ""));
        Worker* worker = makeWorker();
        // The headless figures' materials cannot wear the highlight pass: highlight the worker bare.
        worker->clearEntities();
        push(worker, "current", c.kind);
        frame(kFrame);
        // Drops anything said while the assignment was starting, so the count below covers the
        // highlight alone.
        bubbles.said.clear();

        worker->setHighlighted(true, false);
        ASSERT_TRUE(worker->isHighlighted());
        // Short enough to catch the figure in the middle of its pop; the longer run below must
        // bring it back to unit scale.
        frame(0.1f);
        Ogre::SceneNode* node = worker->getCharacter()->getSceneNode();
        EXPECT_NE(node->getScale(), Ogre::Vector3::UNIT_SCALE) << "the figure pops";
        if (c.unhighlightEarly)
        {
            run(1.0f);
            worker->setHighlighted(false, false);
        }
        run(2.0f);
        EXPECT_EQ(node->getScale(), Ogre::Vector3::UNIT_SCALE);
        if (c.comment)
        {
            // Stops the case here if nothing was said, because the next lines read the first entry
            // and its last character.
            ASSERT_EQ(bubbles.said.size(), 1u);
            EXPECT_EQ(bubbles.said[0].compare(0, 3, "env"), 0) << bubbles.said[0];
            EXPECT_EQ(bubbles.said[0].back(), '!') << "a comment asked for is forced";
        }
        else
        {
            EXPECT_TRUE(bubbles.said.empty());
        }
        // A later highlight pops the figure again.
        worker->setHighlighted(false, false);
        // Follows a switch to off, so this is a fresh highlight even where the first one was kept.
        // Where it was let go early, that switch just repeats the earlier one.
        worker->setHighlighted(true, false);
        frame(0.1f);
        EXPECT_NE(node->getScale(), Ogre::Vector3::UNIT_SCALE) << "the figure pops again";
        run(2.0f);
        EXPECT_EQ(node->getScale(), Ogre::Vector3::UNIT_SCALE);
        worker->setHighlighted(false, false);
        removeWorker(worker);
    }
}

TEST_F(WorkerTest, AHighlightedWorkerIsUpdatedOnlyByItsOwner)
{
    Worker* worker = makeWorker();
    worker->clearEntities();
    ScriptedAssignment* current = push(worker, "current");
    frame(kFrame);
    worker->setHighlighted(true, false);
    ASSERT_TRUE(worker->isHighlighted());
    // Taken after the highlight is set, so the comparisons below measure the hub update and the
    // frame separately: no work from the first, exactly one from the second.
    const int works = current->works;
    // The hub pulses highlights; a worker's frame belongs to the work manager alone.
    Game::GameplayHub::single().updateAnimables(kFrame);
    EXPECT_EQ(current->works, works);
    frame(kFrame);
    EXPECT_EQ(current->works, works + 1);
    worker->setHighlighted(false, false);
    EXPECT_FALSE(worker->isHighlighted());
}

TEST_F(WorkerTest, TraitsEventsAndRefusalsAreSaid)
{
    Worker* worker = makeWorker();
    Game::CharacterTraits* traits = worker->getTraits();
    // The worker listens to its own traits, which is how setFed(false) below leads to a bubble
    // without a direct call to the worker.
    EXPECT_EQ(traits->getListener(), worker);

    traits->setFed(false);
    EXPECT_EQ(bubbles.said, std::vector<std::string>({"food" + std::to_string(0)}));
    EXPECT_FLOAT_EQ(bubbles.lastSeconds, 5.0f);

    bubbles.said.clear();
    worker->sayRefusal(true);
    EXPECT_TRUE(bubbles.said.empty()) << "an accepted order is not refused";
    worker->sayRefusal(false);
    // Adds one level's worth of points at a time until the top level is reached. The same refusal
    // then reads "break!" instead of "cancel!", and since the list holds just these two entries,
    // tiring the worker must not say anything by itself.
    while (traits->getFatigueLevel() < Game::CharacterTraits::kMaxFatigueLevel)
        traits->addFatigue(Game::CharacterTraits::kFatiguePointsPerLevel);
    EXPECT_FALSE(worker->isAbleToWork());
    worker->sayRefusal(false);
    EXPECT_EQ(bubbles.said, std::vector<std::string>({"cancel!", "break!"}));

    EXPECT_FALSE(worker->haveLooksChanged());
    // The flag stays up until it is cleared explicitly; reading it does not reset it.
    worker->onAgeGroupChanged(Game::A_ADULT, true);
    EXPECT_TRUE(worker->haveLooksChanged());
    worker->clearLooksChanged();
    EXPECT_FALSE(worker->haveLooksChanged());
}

// A grown-up's hint is the name, a line break and the text for the role, while a child's is the
// name alone. The hint comes as a pointer, so it is checked for null before being read.
TEST_F(WorkerTest, TheHintNamesTheRoleOfGrownUpsOnly)
{
    std::unique_ptr<Game::CharacterTraits> man = labourer();
    man->setName("Tom");
    man->setRole(Game::CR_LABOURER);
    std::unique_ptr<Game::CharacterTraits> child = girl();
    child->setName("Ann");
    Worker* grown = makeWorker(std::move(man));
    Worker* young = makeWorker(std::move(child));
    ASSERT_NE(grown->getTextHint(), nullptr);
    EXPECT_EQ(*grown->getTextHint(), "Tom\ncharacter/CR_LABOURER");
    ASSERT_NE(young->getTextHint(), nullptr);
    EXPECT_EQ(*young->getTextHint(), "Ann");
    EXPECT_EQ(grown->getBindingId(), 8);
}

TEST_F(WorkerTest, TheOccludedLookCoversBodyAndHeadAndMovesTheHair)
{
    Worker* worker = makeWorker();
    Game::Character* chr = worker->getCharacter();
    const std::vector<Ogre::Entity*> expected = {chr->getBodyEntity(), chr->getHeadEntity()};
    EXPECT_EQ(worker->getEntities(), expected);
    ASSERT_NE(worker->getOccludedRenderQueueGroups(), nullptr);
    // Two entries to match the two entities above, body and head. The hair is not in that list and
    // is checked through its own render queue group instead.
    EXPECT_EQ(*worker->getOccludedRenderQueueGroups(), std::vector<std::uint8_t>({80, 80}));
    // Compares addresses, not extents: the occlusion box has to be the figure's pick box itself,
    // so an update of one shows in the other.
    EXPECT_EQ(&worker->getOcclusionBox(), &chr->getPickBox());
    if (Ogre::Entity* hair = chr->getHairEntity())
    {
        // Ogre draws lower queue groups first, so hair in group 50 comes before anything in group
        // 80. A figure may have no hair entity, in which case there is nothing to check.
        EXPECT_EQ(hair->getRenderQueueGroup(), 50);
    }
}

TEST_F(WorkerTest, AHiddenWorkerCannotBeHitAndTheDummyFollowsTheFigure)
{
    Worker* worker = makeWorker(labourer(), Ogre::Vector2(3.0f, -2.0f));
    frame(kFrame);
    EXPECT_EQ(worker->getDummy()->getPosition(), Ogre::Vector2(3.0f, -2.0f));
    EXPECT_FLOAT_EQ(worker->getDummy()->getRadius(), Worker::kDummyRadius);
    // Animals' route goals never wait for a worker to give way.
    EXPECT_EQ(worker->getDummy()->getRouteState(), Game::Dummy::DRS_WORKER);
    // Refreshed by hand so that the box fits the figure's present place before the ray is tested
    // against it.
    worker->getCharacter()->updatePickBox();
    // The ground position (3, -2) becomes x and z in the scene, so the ray starts 10 units up at
    // (3, 10, -2) and points straight down at the figure. The same ray is used again after hiding,
    // which leaves visibility as the one difference.
    const Ogre::Ray down(Ogre::Vector3(3.0f, 10.0f, -2.0f), Ogre::Vector3::NEGATIVE_UNIT_Y);
    EXPECT_TRUE(worker->intersects(down));
    worker->setVisible(false);
    EXPECT_FALSE(worker->isVisible());
    EXPECT_FALSE(worker->intersects(down));
}

// A null assignment is refused by an assertion instead of being queued or ignored; the expected
// text has to stay in step with the one in pushAssignment().
TEST_F(WorkerTest, PushingNothingIsAnError)
{
    Worker* worker = makeWorker();
    EXPECT_ASSERTION(worker->pushAssignment(nullptr), "wa != NULL");
}
