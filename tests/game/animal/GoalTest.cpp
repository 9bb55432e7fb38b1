#include "game/animal/Goal.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

/// Who the goals act for: it records what happens to them, in order.
struct GoalOwner
{
    std::vector<std::string> log;
    void note(const std::string& goal, const std::string& what) { log.push_back(goal + " " + what); }
};

/** An atomic goal that runs for a number of frames and then ends with the
    status it is given; every operation is logged on its owner. */
class ScriptedGoal : public Game::Goal<GoalOwner>
{
public:
    ScriptedGoal(GoalOwner* owner, const std::string& name, int frames, int end = Game::GS_COMPLETED)
        : Goal(owner, name), mFrames(frames), mEnd(end)
    {
    }
    ~ScriptedGoal() override { mpOwner->note(getName(), "deleted"); }

    void activate() override
    {
        mStatus = Game::GS_ACTIVE;
        mpOwner->note(getName(), "activate");
    }
    int process(float) override
    {
        activateIfInactive();
        if (--mFrames <= 0)
            mStatus = mEnd;
        return mStatus;
    }
    void interrupt() override { mpOwner->note(getName(), "interrupt"); }
    void terminate() override
    {
        mStatus = Game::GS_INACTIVE;
        mpOwner->note(getName(), "terminate");
    }
    void cancel() override
    {
        mpOwner->note(getName(), "cancel");
        if (onCancel)
            onCancel();
    }
    bool handleMessage(const Game::Telegram& telegram) override
    {
        mpOwner->note(getName(), "heard " + telegram.getText());
        return telegram == handled;
    }

    std::function<void()> onCancel; ///< runs inside cancel
    std::string handled;            ///< the telegram it answers true to

private:
    int mFrames;
    int mEnd;
};

/** A small brain: a composite that adds a wander goal whenever it has
    nothing to do, and answers the evade telegrams by clearing its goals and
    fleeing, as the animals' brains do. */
class ScriptedBrain : public Game::GoalComposite<GoalOwner>
{
public:
    explicit ScriptedBrain(GoalOwner* owner) : GoalComposite(owner, "ScriptedBrain") {}

    void activate() override
    {
        mStatus = Game::GS_ACTIVE;
        if (mSubgoals.empty())
            addSubgoal(new ScriptedGoal(mpOwner, "wander", 3));
    }
    int process(float dt) override
    {
        activateIfInactive();
        const int result = processSubgoals(dt);
        if (result == Game::GS_COMPLETED || result == Game::GS_FAILED)
            mStatus = Game::GS_INACTIVE;
        return mStatus;
    }
    void cancel() override {}
    bool handleMessage(const Game::Telegram& telegram) override
    {
        if (forwardMessage(telegram))
            return true;
        if (telegram == Game::kStartEvadeTelegram)
        {
            clearSubgoals("", false);
            addSubgoal(new ScriptedGoal(mpOwner, "evade", 2));
            return true;
        }
        if (telegram == Game::kEndEvadeTelegram)
        {
            clearSubgoals("", false);
            return true;
        }
        return false;
    }
};

/// A composite that runs its subgoals and reports what processSubgoals answered.
class GoalSequence : public Game::GoalComposite<GoalOwner>
{
public:
    explicit GoalSequence(GoalOwner* owner) : GoalComposite(owner, "GoalSequence") {}
    void activate() override { mStatus = Game::GS_ACTIVE; }
    int process(float dt) override
    {
        activateIfInactive();
        return processSubgoals(dt);
    }
    void cancel() override {}
};

TEST(GoalComposite, RunsTheFrontGoalAndRemovesFinishedOnesOnTheNextCall)
{
    GoalOwner owner;
    GoalSequence sequence(&owner);
    EXPECT_EQ(sequence.processSubgoals(0.04f), Game::GS_COMPLETED); // nothing to do

    sequence.addSubgoal(new ScriptedGoal(&owner, "second", 1));
    sequence.addSubgoal(new ScriptedGoal(&owner, "first", 1)); // not active yet: goes in front
    EXPECT_EQ(sequence.getFrontSubgoal()->getName(), "first");

    // The front completes while another waits: active, and it stays until the next call.
    EXPECT_EQ(sequence.processSubgoals(0.04f), Game::GS_ACTIVE);
    EXPECT_EQ(sequence.getSubgoals().size(), 2u);
    // Then it is cancelled and deleted, and the next one runs and completes the list.
    EXPECT_EQ(sequence.processSubgoals(0.04f), Game::GS_COMPLETED);
    const std::vector<std::string> expected = {"first activate", "first cancel", "first deleted", "second activate"};
    EXPECT_EQ(owner.log, expected);
}

TEST(GoalComposite, AFailedFrontGoalIsReportedOnlyInTheCallItFails)
{
    GoalOwner owner;
    GoalSequence sequence(&owner);
    sequence.addSubgoal(new ScriptedGoal(&owner, "after", 5));
    sequence.addSubgoal(new ScriptedGoal(&owner, "doomed", 1, Game::GS_FAILED));
    EXPECT_EQ(sequence.processSubgoals(0.04f), Game::GS_FAILED);
    EXPECT_EQ(sequence.processSubgoals(0.04f), Game::GS_ACTIVE);
    EXPECT_EQ(sequence.getFrontSubgoal()->getName(), "after");
}

TEST(GoalComposite, PreemptionFollowsTheFrontGoalsFlags)
{
    struct Case
    {
        const char* name;
        bool remove;
        bool terminate;
        std::vector<std::string> order;  // names after adding, front first
        std::vector<std::string> events; // logged on the old goal
    };
    const Case cases[] = {
        {"removed", true, true, {"new"}, {"old activate", "old cancel", "old deleted"}},
        {"terminated", false, true, {"new", "old"}, {"old activate", "old terminate"}},
        {"interrupted", false, false, {"old", "new"}, {"old activate", "old interrupt"}},
    };
    for (const Case& c : cases)
    {
        GoalOwner owner;
        GoalSequence sequence(&owner);
        ScriptedGoal* old = new ScriptedGoal(&owner, "old", 10);
        old->setRemoveWhenPreempted(c.remove);
        old->setTerminateWhenPreempted(c.terminate);
        sequence.addSubgoal(old);
        sequence.processSubgoals(0.04f); // the old goal becomes active
        sequence.addSubgoal(new ScriptedGoal(&owner, "new", 1));
        std::vector<std::string> order;
        for (const Game::Goal<GoalOwner>* goal : sequence.getSubgoals())
            order.push_back(goal->getName());
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(owner.log, c.events) << c.name;
    }
}

TEST(GoalComposite, ATerminatedGoalComesBackAfterThePreemptingOneEnds)
{
    GoalOwner owner;
    GoalSequence sequence(&owner);
    sequence.addSubgoal(new ScriptedGoal(&owner, "idle", 10));
    sequence.processSubgoals(0.04f);
    sequence.addSubgoal(new ScriptedGoal(&owner, "flee", 1));
    EXPECT_TRUE(sequence.getSubgoals().back()->isInactive());
    sequence.processSubgoals(0.04f); // flee runs and completes
    sequence.processSubgoals(0.04f); // flee goes, idle is activated again
    EXPECT_EQ(sequence.getFrontSubgoal()->getName(), "idle");
    EXPECT_TRUE(sequence.getFrontSubgoal()->isActive());
    EXPECT_EQ(owner.log.back(), "idle activate");
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "idle activate"), 2);
}

TEST(GoalComposite, GoalsAddedWhileFinishedOnesAreRemovedWaitTheirTurnInOrder)
{
    GoalOwner owner;
    GoalSequence sequence(&owner);
    ScriptedGoal* finished = new ScriptedGoal(&owner, "finished", 1);
    finished->onCancel = [&] {
        sequence.addSubgoal(new ScriptedGoal(&owner, "late1", 5));
        sequence.addSubgoal(new ScriptedGoal(&owner, "late2", 5));
    };
    sequence.addSubgoal(finished);
    sequence.processSubgoals(0.04f);
    // The cancel adds two goals while the list is being cleared; they are
    // added afterwards, each in front of the goals before it.
    EXPECT_EQ(sequence.processSubgoals(0.04f), Game::GS_ACTIVE);
    std::vector<std::string> order;
    for (const Game::Goal<GoalOwner>* goal : sequence.getSubgoals())
        order.push_back(goal->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"late2", "late1"}));
    EXPECT_EQ(owner.log.back(), "late2 activate");
}

TEST(GoalComposite, ACancelThatClearsTheListDoesNotReachTheGoalTwice)
{
    GoalOwner owner;
    GoalSequence sequence(&owner);
    sequence.addSubgoal(new ScriptedGoal(&owner, "other", 5));
    ScriptedGoal* finished = new ScriptedGoal(&owner, "finished", 1);
    finished->onCancel = [&] { sequence.clearSubgoals("", false); };
    sequence.addSubgoal(finished);
    sequence.processSubgoals(0.04f);
    EXPECT_EQ(sequence.processSubgoals(0.04f), Game::GS_COMPLETED);
    EXPECT_TRUE(sequence.getSubgoals().empty());
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "finished deleted"), 1);
}

TEST(GoalComposite, AClearWhoseCancelClearsAgainEndsEachGoalOnce)
{
    // The first goal's cancel clears the list again and adds a goal, while
    // the outer clear still has the others to cancel.
    GoalOwner owner;
    GoalSequence sequence(&owner);
    for (const char* name : {"third", "second"})
        sequence.addSubgoal(new ScriptedGoal(&owner, name, 5));
    ScriptedGoal* first = new ScriptedGoal(&owner, "first", 5);
    first->onCancel = [&] {
        sequence.clearSubgoals("", false);
        sequence.addSubgoal(new ScriptedGoal(&owner, "added", 5));
    };
    sequence.addSubgoal(first);
    sequence.clearSubgoals("", false);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"first cancel", "first deleted", "second cancel", "second deleted",
                                                   "third cancel", "third deleted"}));
    // What the cancel added after the clear began stays.
    ASSERT_EQ(sequence.getSubgoals().size(), 1u);
    EXPECT_EQ(sequence.getFrontSubgoal()->getName(), "added");
}

TEST(GoalComposite, ClearingSelectsByNameAndMayLeaveCancelOut)
{
    GoalOwner owner;
    GoalSequence sequence(&owner);
    for (const char* name : {"idle", "walk", "idle"})
        sequence.addSubgoal(new ScriptedGoal(&owner, name, 5));
    sequence.clearSubgoals("idle", false);
    ASSERT_EQ(sequence.getSubgoals().size(), 1u);
    EXPECT_EQ(sequence.getFrontSubgoal()->getName(), "walk");
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "idle cancel"), 2);

    owner.log.clear();
    sequence.clearSubgoals("", true);
    EXPECT_TRUE(sequence.getSubgoals().empty());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"walk deleted"}));
}

TEST(GoalComposite, TerminateAllLeavesReservedGoalsAlone)
{
    GoalOwner owner;
    GoalSequence sequence(&owner);
    ScriptedGoal* reserved = new ScriptedGoal(&owner, "reserved", 5);
    reserved->setStatus(Game::GS_RESERVED);
    sequence.addSubgoal(reserved);
    sequence.addSubgoal(new ScriptedGoal(&owner, "plain", 5));
    sequence.terminate();
    EXPECT_EQ(owner.log, (std::vector<std::string>{"plain terminate"}));
    // A reserved goal is activated like an inactive one when processed.
    sequence.clearSubgoals("plain", true);
    sequence.processSubgoals(0.04f);
    EXPECT_TRUE(reserved->isActive());
}

TEST(Goal, AnAtomicGoalRefusesSubgoals)
{
    GoalOwner owner;
    ScriptedGoal atomic(&owner, "atomic", 1);
    EXPECT_EQ(OrvalenTest::qorMessage([&] { atomic.addSubgoal(new ScriptedGoal(&owner, "child", 1)); }),
              "Cannot add goals to atomic goals");
    // The refused goal was freed, not leaked.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"child deleted"}));
    EXPECT_FALSE(atomic.isPrepared());
    EXPECT_TRUE(atomic.prepare());
    EXPECT_TRUE(atomic.isPrepared());
}

TEST(GoalTree, ABrainDrivenByTelegramsSwitchesBetweenItsGoals)
{
    GoalOwner owner;
    ScriptedBrain brain(&owner);
    // A telegram offered to an empty brain reaches only the brain's own handler.
    EXPECT_FALSE(brain.handleMessage(Game::Telegram(Game::kCollideTelegram)));
    EXPECT_TRUE(owner.log.empty());

    // The brain never ends: when its goals run out it chooses again.
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_NE(brain.process(0.04f), Game::GS_COMPLETED);
    EXPECT_GE(std::count(owner.log.begin(), owner.log.end(), "wander activate"), 2);

    // A threat: the wander goal hears the telegram first, then the brain clears it and evades.
    owner.log.clear();
    EXPECT_TRUE(brain.handleMessage(Game::Telegram(Game::kStartEvadeTelegram)));
    EXPECT_EQ(owner.log,
              (std::vector<std::string>{"wander heard StartEvadeTelegram", "wander cancel", "wander deleted"}));
    brain.process(0.04f);
    EXPECT_EQ(brain.getFrontSubgoal()->getName(), "evade");

    // A front goal that handles a telegram keeps it from the brain.
    static_cast<ScriptedGoal*>(brain.getFrontSubgoal())->handled = Game::kEndEvadeTelegram;
    EXPECT_TRUE(brain.handleMessage(Game::Telegram(Game::kEndEvadeTelegram)));
    EXPECT_EQ(brain.getFrontSubgoal()->getName(), "evade");
    static_cast<ScriptedGoal*>(brain.getFrontSubgoal())->handled.clear();
    EXPECT_TRUE(brain.handleMessage(Game::Telegram(Game::kEndEvadeTelegram)));
    EXPECT_TRUE(brain.getSubgoals().empty());

    // A telegram with a value carries it; unknown telegrams are not handled.
    const Game::Telegram finished(Game::kMaintainFinishedTelegram, true);
    EXPECT_TRUE(finished.getValue());
    EXPECT_EQ(finished.getText(), "MaintainfinishedTelegram");
    EXPECT_FALSE(brain.handleMessage(finished));
}

TEST(GoalTree, DestroyingACompositeCancelsAndDeletesItsGoals)
{
    GoalOwner owner;
    {
        GoalSequence sequence(&owner);
        sequence.addSubgoal(new ScriptedGoal(&owner, "a", 5));
        sequence.addSubgoal(new ScriptedGoal(&owner, "b", 5));
    }
    EXPECT_EQ(owner.log, (std::vector<std::string>{"b cancel", "b deleted", "a cancel", "a deleted"}));
}

} // namespace
