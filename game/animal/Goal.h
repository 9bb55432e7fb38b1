#pragma once

#include "qor/QorException.h"

#include <iterator>
#include <list>
#include <string>

namespace Game
{

/** A message between goals and brains: a fixed text, and a flag for the
    telegrams that carry one. Telegrams are compared by their text. */
class Telegram
{
public:
    Telegram(const char* text, bool value = false) : mText(text), mValue(value) {}
    Telegram(const std::string& text, bool value = false) : mText(text), mValue(value) {}

    const std::string& getText() const { return mText; }
    /// The carried flag (the keep-goals flag of "MaintainfinishedTelegram").
    bool getValue() const { return mValue; }
    bool operator==(const std::string& text) const { return mText == text; }
    bool operator==(const char* text) const { return mText == text; }

private:
    std::string mText;
    bool mValue;
};

/// The telegram texts.
extern const char* const kStartPursuitTelegram;            ///< "StartPursuitTelegram"
extern const char* const kEndPursuitTelegram;              ///< "EndPursuitTelegram"
extern const char* const kStartEvadeTelegram;              ///< "StartEvadeTelegram"
extern const char* const kEndEvadeTelegram;                ///< "EndEvadeTelegram"
extern const char* const kClosestAttractionChangeTelegram; ///< "ClosestAttractionChangeTelegram"
extern const char* const kClosestRepulsionChangeTelegram;  ///< "ClosestRepulsionChangeTelegram"
extern const char* const kMaintainFinishedTelegram;        ///< "MaintainfinishedTelegram"; carries keep-goals
extern const char* const kTurnRoundTelegram;               ///< "TurnRoundTelegram"
extern const char* const kCollideTelegram;                 ///< "CollideTelegram"

/// The states of a goal.
enum GoalStatus
{
    GS_ACTIVE = 0,
    GS_INACTIVE = 1,
    GS_COMPLETED = 2,
    GS_FAILED = 3,
    GS_RESERVED = 4, ///< treated like inactive on processing and left alone by terminateAll; never entered
};

/** One step of an owner's behaviour (an animal's: idle, walk somewhere,
    flee). Its parent drives it once a frame with process and it reports
    its status: it starts inactive, becomes active when processed (a goal
    that is inactive when processed activates itself first, so a goal that
    wants to run again sets itself inactive), and ends completed or failed,
    after which its parent cancels and deletes it. A goal that a new goal
    pre-empts is, by its flags, cancelled and deleted, terminated (it stays
    behind the new goal) or interrupted (it stays in front).

    Created with new and owned by the composite it was added to. The owner
    is not owned. Main thread only. */
template <class T>
class Goal
{
public:
    Goal(T* owner, const std::string& name) : mpOwner(owner), mName(name) {}
    virtual ~Goal() = default;
    Goal(const Goal&) = delete;
    Goal& operator=(const Goal&) = delete;

    /// Sets the goal up and makes it active.
    virtual void activate() = 0;
    /// A new goal is put before this active goal while neither pre-emption flag is set.
    virtual void interrupt() {}
    /// One frame of the goal; answers its status.
    virtual int process(float dt) = 0;
    /// The goal is pre-empted or its parent ends: it sets itself inactive (to come back) or completed.
    virtual void terminate() {}
    /// Clean-up before the goal is deleted: steering flags, reservations.
    virtual void cancel() = 0;
    /// A step that may fail before the goal is added; answers whether the goal can run.
    virtual bool prepare()
    {
        mPrepared = true;
        return true;
    }
    /// Answers whether the telegram was handled.
    virtual bool handleMessage(const Telegram&) { return false; }
    /** Takes the goal over. An atomic goal has no subgoals: it deletes the
        goal and throws QOR::Exception "Cannot add goals to atomic goals". */
    virtual void addSubgoal(Goal<T>* goal)
    {
        delete goal;
        QOR_THROW("Cannot add goals to atomic goals");
    }

    std::string getName() const { return mName; }
    T* getOwner() const { return mpOwner; }
    int getStatus() const { return mStatus; }
    void setStatus(int status) { mStatus = status; }
    bool isActive() const { return mStatus == GS_ACTIVE; }
    bool isInactive() const { return mStatus == GS_INACTIVE; }
    bool isCompleted() const { return mStatus == GS_COMPLETED; }
    bool hasFailed() const { return mStatus == GS_FAILED; }
    bool isPrepared() const { return mPrepared; }

    bool isRemovedWhenPreempted() const { return mRemoveWhenPreempted; }
    void setRemoveWhenPreempted(bool remove) { mRemoveWhenPreempted = remove; }
    bool isTerminatedWhenPreempted() const { return mTerminateWhenPreempted; }
    void setTerminateWhenPreempted(bool terminate) { mTerminateWhenPreempted = terminate; }

protected:
    /// Every process starts here: an inactive goal (or one in the reserved state) activates itself.
    void activateIfInactive()
    {
        if (mStatus == GS_INACTIVE || mStatus == GS_RESERVED)
            activate();
    }

    T* mpOwner; ///< whose behaviour this is; not owned
    int mStatus = GS_INACTIVE;
    bool mPrepared = false;              ///< prepare succeeded
    bool mRemoveWhenPreempted = false;   ///< a goal put in front cancels and deletes this one
    bool mTerminateWhenPreempted = true; ///< a goal put in front terminates this one, which stays behind it

private:
    std::string mName; ///< the class's own name; clearSubgoals selects by it
};

/** A goal made of a list of subgoals of which only the front one runs. It
    owns the subgoals; goals added while it removes finished ones wait in a
    pending list and are added, in order, once those are gone. Concrete
    composites call processSubgoals from their process. Main thread only. */
template <class T>
class GoalComposite : public Goal<T>
{
public:
    typedef std::list<Goal<T>*> GoalList;

    GoalComposite(T* owner, const std::string& name) : Goal<T>(owner, name) {}
    ~GoalComposite() override { clearSubgoals("", false); }

    /// Terminates every subgoal (composite default).
    void terminate() override { terminateAll(); }
    /// Offers the telegram to the front subgoal.
    bool handleMessage(const Telegram& telegram) override { return forwardMessage(telegram); }

    /** Takes the goal over and puts it in front: an active front goal is, by
        its flags, cancelled and deleted, terminated (it stays second) or
        interrupted (it stays in front of the new goal). */
    void addSubgoal(Goal<T>* goal) override
    {
        if (mClearing)
        {
            mPending.push_back(goal);
            return;
        }
        if (mSubgoals.empty() || !mSubgoals.front()->isActive())
        {
            mSubgoals.push_front(goal);
            return;
        }
        Goal<T>* front = mSubgoals.front();
        if (front->isRemovedWhenPreempted())
        {
            mSubgoals.pop_front();
            front->cancel();
            delete front;
            mSubgoals.push_front(goal);
        }
        else if (front->isTerminatedWhenPreempted())
        {
            front->terminate();
            mSubgoals.push_front(goal);
        }
        else
        {
            front->interrupt();
            mSubgoals.pop_front();
            mSubgoals.push_front(goal);
            mSubgoals.push_front(front);
        }
    }

    /** Runs the list once: drops the finished goals at the front, adds the
        goals that came meanwhile and processes the new front. Completed when
        the list is empty; active when the front completed and more wait. */
    int processSubgoals(float dt)
    {
        mClearing = true;
        while (!mSubgoals.empty() && (mSubgoals.front()->isCompleted() || mSubgoals.front()->hasFailed()))
        {
            // Off the list before its cancel runs, so that a cancel that
            // clears the list cannot reach it twice.
            Goal<T>* finished = mSubgoals.front();
            mSubgoals.pop_front();
            finished->cancel();
            delete finished;
        }
        mClearing = false;
        GoalList pending;
        pending.swap(mPending);
        for (Goal<T>* goal : pending)
            addSubgoal(goal);

        if (mSubgoals.empty())
            return GS_COMPLETED;
        const int status = mSubgoals.front()->process(dt);
        if (status == GS_COMPLETED && mSubgoals.size() > 1)
            return GS_ACTIVE;
        return status;
    }

    /** Removes the subgoals of the name, or all of them for an empty name,
        calling their cancel unless skipCancel; then drops the pending goals.
        The goals are all off the list before the first cancel runs, so that
        a cancel that clears the list again reaches none of them twice. */
    void clearSubgoals(const std::string& name, bool skipCancel)
    {
        GoalList removed;
        for (auto it = mSubgoals.begin(); it != mSubgoals.end();)
        {
            const auto next = std::next(it);
            if (name.empty() || (*it)->getName() == name)
                removed.splice(removed.end(), mSubgoals, it);
            it = next;
        }
        for (Goal<T>* goal : removed)
        {
            if (!skipCancel)
                goal->cancel();
            delete goal;
        }
        GoalList pending;
        pending.swap(mPending);
        for (Goal<T>* goal : pending)
            delete goal;
    }

    /// Terminates every subgoal that is not in the reserved state.
    void terminateAll()
    {
        for (Goal<T>* goal : mSubgoals)
        {
            if (goal->getStatus() != GS_RESERVED)
                goal->terminate();
        }
    }

    /// Offers the telegram to the front subgoal; false without one.
    bool forwardMessage(const Telegram& telegram)
    {
        return !mSubgoals.empty() && mSubgoals.front()->handleMessage(telegram);
    }

    const GoalList& getSubgoals() const { return mSubgoals; }
    /// The front subgoal, or null.
    Goal<T>* getFrontSubgoal() const { return mSubgoals.empty() ? nullptr : mSubgoals.front(); }

protected:
    GoalList mSubgoals;     ///< owned; the front one runs
    GoalList mPending;      ///< owned; added while finished goals were being removed
    bool mClearing = false; ///< processSubgoals is removing finished goals
};

} // namespace Game
