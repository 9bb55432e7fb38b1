#pragma once

#include <string>

namespace Game
{
class Activity;
class ActivityGroup;
class ActivitySpot;
class Job;
class Worker;
class WorkerAssignment;
class WorkerStateMode;

/** The owner of a workplace as the workplace sees it: the farmhouse, the
    kitchen, props with controllers, tile contents, bushes, fishponds and
    animal work. A workplace holds exactly one listener, its owner, and
    reports the life of its job and of its workers to it; the owner answers
    with follow-up jobs and with the assignments of workers sent to it.

    The listener never takes ownership of what it is given; the job handed
    to onJobFinished is deleted by the workplace after the call.

    A prop controller clears its workplace's listener when its use ends,
    while workers may still be on the way; the workplace then skips its
    calls, reading "no follow-up job" and "no assignment". The destructor
    is virtual so that an owner held through this interface is deleted
    whole. Main thread only. */
class WorkplaceListener
{
public:
    virtual ~WorkplaceListener() = default;

    /// A worker arrived while the job holds no activities: the owner may build them for him now.
    virtual void onWorkerArrived(Job* job, Worker* worker) = 0;
    /** A job was installed, by Workplace::setJob or as the follow-up that
        onJobFinished returned. The owner hears it before the workplace
        holds the follow-up (the workplace installs it right after the
        call); it must not install another job during the call. */
    virtual void onJobStarted(Job* job) { (void)job; }
    /// An activity in progress advanced by one frame's time.
    virtual void onActivityProgress(Activity* activity) { (void)activity; }
    /// The regular-work assignment made a mode for the activity; the owner may keep it.
    virtual void bindActivityMode(Activity* activity, WorkerStateMode* mode) { (void)activity, (void)mode; }
    /// A worker's activity state began the activity's work.
    virtual void onActivityStarted(Activity* activity, Worker* worker) { (void)activity, (void)worker; }
    /// The regular-work assignment chose the activity and its spot, before the worker walks there.
    virtual void onWorkerAtSpot(Activity* activity, Worker* worker, ActivitySpot* spot)
    {
        (void)activity, (void)worker, (void)spot;
    }
    /// The job processed a finished activity, before the job's own listeners hear of it.
    virtual void onActivityFinished(Activity* activity) { (void)activity; }
    /// Every activity of the group is finished: what it made is done. Comes after the
    /// onActivityFinished of its last activity.
    virtual void onProductDone(ActivityGroup* group) { (void)group; }
    /** The job finished. The owner returns the follow-up job (not yet
        installed) or null; it may instead install one itself with
        Workplace::setJob and return null. */
    virtual Job* onJobFinished(Job* job) = 0;
    /// The workplace dropped its job (may be null) after cancelling its workers' assignments.
    virtual void onJobCancelled(Job* job) { (void)job; }
    /// A worker arrived on the place; the job may be null.
    virtual void onWorkerEntered(Job* job, Worker* worker) { (void)job, (void)worker; }
    virtual void onWorkerLeft(Worker* worker) { (void)worker; }
    /// A worker was committed to the workplace (its type, 1 to 7).
    virtual void onWorkerAdded(int workplaceType, Worker* worker) { (void)workplaceType, (void)worker; }
    /// A worker's commitment to the workplace ended.
    virtual void onWorkerRemoved(Worker* worker) { (void)worker; }
    /// A named event of a worker's activity animation, with its argument.
    virtual void onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument)
    {
        (void)activity, (void)name, (void)argument;
    }
    /// Rebuild the owner's work spots (the manager tool hovers the workplace).
    virtual void refreshWorkSpots() {}
    /// Release the owner's work spots.
    virtual void resetWorkSpots() {}
    /// The job's critical amount grew; reached tells whether it met its limit.
    virtual void onJobCritical(Job* job, bool reached) { (void)job, (void)reached; }
    /** A new assignment for a worker sent here, owned by the caller. An
        owner that takes no workers keeps this default, which throws
        QOR::Exception "WorkerListener::createWorkerAssignment() not applicable". */
    virtual WorkerAssignment* createWorkerAssignment();
};

} // namespace Game
