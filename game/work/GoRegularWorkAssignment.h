#pragma once

#include "game/work/Job.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "game/work/WorkerTask.h"

#include <string>

namespace Game
{
class Activity;
class ActivitySpot;
class ActivityTypeInfo;
class Workplace;

/** Carries a worker to a workplace and through its job: walks in to the
    nearest available entry, joins the workplace, then takes one activity
    after another (the nearest free spot), walks to each spot, plays the
    activity with its in- and out-transitions and its activity mode, and
    finally walks out through an entry.

    States: walking in (the current task is the walk to the entry); on the
    place, cycling through walk to spot, in-transition, activity and
    out-transition; leaving (the walk out); finished. An abort or the end of
    the job turns it to leaving once the running activity is done (at once
    when none runs); before arrival it finishes at once.

    Made by the owners of workplaces and by
    Workplace::createRegularWorkAssignment; owned by the worker whose queue
    holds it. Main thread only. */
class GoRegularWorkAssignment : public WorkerAssignment, public Job::Listener
{
public:
    /// Work at the workplace; asserts "wp != NULL".
    explicit GoRegularWorkAssignment(Workplace* wp);
    ~GoRegularWorkAssignment() override;

    int getKind() const override { return AK_REGULAR_WORK; }
    Workplace* getWorkplace() const override { return mpPlace; }
    Workplace::Id getWorkplaceId() const override { return mpPlace ? mPlaceId : 0; }
    bool isAtWorkplace() const override { return mOnPlace; }
    void onStateDone(WorkerState* state) override;
    void doWork(float dt) override;

    // Job::Listener
    void onJobEnded(Job* job) override;

    Job* getJob() const { return mpJob; }
    /// The activity being worked (walked to, played), or null.
    Activity* getActivity() const { return mpActivity; }
    ActivitySpot* getActivitySpot() const { return mpActSpot; }
    bool isLeaving() const { return mLeaving; }
    /// The walk in or out, or null.
    WorkerTask::BaseTask* getCurrentTask() const { return mpCurrentTask.get(); }

protected:
    void doStart(WorkerAssignment* previous) override;
    void onFinished() override;
    void onAborted(bool silent) override;
    void onWorkplaceRemoved(Workplace* workplace) override;
    void onWorkerRemoved() override;

private:
    /// What the out-transition leads to.
    enum AfterOutTransition
    {
        AFTER_LEAVE = 0,
        AFTER_WALK_TO_SPOT = 7,
    };

    /// Fails with the route diagnostics of the journey and aborts.
    void failRoute(const WorkerTask::Journey& journey);
    /// The walk in or out has ended (or failed).
    void onWalkDone(WorkerState* state);
    /// A state of the work cycle (walk to spot, transitions, activity) has ended.
    void onWorkStateDone(WorkerState* state);
    /// Takes the next activity and walks to its spot, or leaves.
    void nextActivity(WorkerState* previous);
    /// Works mpActivity, through its in-transition when one is due.
    void startActivity(WorkerState* previous);
    /// Plays the out-transition when the activity state came before and its type has one.
    bool playOutTransition(WorkerState* previous, int next);
    /// Walks out (after the out-transition when one is due); a second call does nothing.
    void leave(WorkerState* previous);
    void walkOut();
    /// No entry to walk out through: the worker leaves the place where he stands.
    void leaveInPlace();
    /// The job is going away: stop listening and forget it and its activity.
    void forgetJob();
    /// The workplace no longer counts the worker (its job was removed).
    bool isDroppedByWorkplace() const;
    /** The workplace is removing its job: the job and its activities are
        forgotten and the worker walks out, whatever happened before. */
    void onDroppedByWorkplace();
    /// Tells the workplace the worker is off the place; only once for each arrival.
    void leavePlace();
    /// The work manager still holds the workplace (no manager: taken as held).
    bool isPlaceHeld() const;

    WorkerWalkCP mWalkCP;                           ///< walks to the activity's spot
    WorkerActivity mActivityState;                  ///< works the activity
    ActivityInTransition mInTransition;             ///< the activity type's in-animation
    ActivityOutTransition mOutTransition;           ///< the activity type's out-animation
    int mAfterOutTransition = AFTER_LEAVE;          ///< what the out-transition leads to
    Workplace* mpPlace;                             ///< where the work is; null once the manager dropped it
    Workplace::Id mPlaceId;                         ///< its id, by which the manager is asked whether it still exists
    Job* mpJob = nullptr;                           ///< the job worked on and listened to, or null
    Activity* mpActivity = nullptr;                 ///< the activity being worked, or null
    ActivitySpot* mpActSpot = nullptr;              ///< its spot, or null
    const ActivityTypeInfo* mpWorkedType = nullptr; ///< type of the activity the activity state last worked
    std::string mModeType;                          ///< type name the activity state's mode was made for; empty: none
    bool mOnPlace = false;                          ///< the worker has arrived
    bool mCountedOnPlace = false;                   ///< arrived and not yet reported gone from the place
    bool mLeaving = false;                          ///< the worker walks out
    bool mLeaveRequested = false;                   ///< leaving has begun (maybe with the out-transition)
    bool mAbortHandled = false;                     ///< onAborted ran
    bool mJoined = false;                           ///< in the workplace's worker list
    WorkerTask::TaskPtr mpCurrentTask;              ///< the walk in or out, or null
};

} // namespace Game
