#pragma once

#include "game/core/WalkList.h"
#include "game/design/GameEnums.h"

#include <boost/serialization/version.hpp>

#include <map>
#include <string>
#include <vector>

namespace Game
{
class Activity;
class ActivityGroup;
class SavedClaims;
struct JobAttributes;
class Worker;
class Workplace;
class WorkplaceListener;

/** One unit of work of one work type, posted at a workplace. It owns its
    activities, which workers carry out one at a time, and the groups that
    gather some of them for one worker alone. It hands a worker the ready
    activity with the nearest free spot, counts finished activities into
    its progress, tells its listeners when activities and the job end,
    gathers a critical amount that the workplace turns into critical-job
    events, and finishes when every counted activity is done; the workplace
    then asks its owner for the follow-up job and deletes this one.

    Built by the job factory and by the owners of workplaces; owned by the
    workplace it is installed at. States: built, installed, worked,
    finished. Main thread only. */
class Job
{
public:
    /** Hears a job's activities and the job end. Not owned; a listener
        may remove itself (or another) from inside either call, and one
        removed is not called again. */
    class Listener
    {
    public:
        virtual void onActivityEnded(Activity* activity) { (void)activity; }
        virtual void onJobEnded(Job* job) { (void)job; }
        /// The job is being deleted (finished or not): the listener must let go of it.
        virtual void onJobDestroyed(Job* job) { (void)job; }

    protected:
        ~Listener() = default; ///< never deleted through the job
    };

    /// An empty job for loading; its work type is read.
    Job();
    /** An empty job of the work type. A work type without a row in the
        job attributes throws QOR::Exception naming it. */
    explicit Job(WorkType workType);
    virtual ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    /// Takes the activity over; asserts "act != NULL".
    void addActivity(Activity* activity);
    /// Takes the group over; its activities must also be added to the job.
    void addActivityGroup(ActivityGroup* group);
    /// Deletes every activity and group; the critical limit and amount become 0.
    void clear();
    /// Deletes every activity (the groups stay); the counts and the progress become 0.
    void clearActivities();
    /// For a new day: no listeners, no reservations, activities in progress back to ready.
    void reset();
    bool hasActivities() const { return !mActivities.empty(); }
    /// Its activities have been laid out.
    bool isPrepared() const { return !mActivities.empty(); }
    /// The first activity with the tag, or null.
    Activity* getActivityByTag(int tag) const;

    /// Most workers the job takes now; asserts "mWorkType != W_NONE".
    int getMaxWorkers() const;
    int countOpenGroups() const;
    /// Asserts "!actGroup->isReserved()".
    void reserveGroup(ActivityGroup* actGroup, Worker* worker);
    void releaseGroup(Worker* worker);
    ActivityGroup* getReservedGroup(Worker* worker) const;

    /** The worker's next activity: from his reserved group when it has a
        ready one, else from the whole job; null while mNoCash. */
    Activity* findNextActivity(Worker* worker);
    /** The ready activity with the spot nearest the worker: the given
        group's (its entry activities while it is untouched), or without a
        group any activity outside a reserved group. */
    Activity* findNextActivity(Worker* worker, ActivityGroup* group);

    /// Asserts "listener != NULL".
    void addListener(Listener* listener);
    /// Asserts "listener != NULL"; safe from inside the listener's own call.
    void removeListener(Listener* listener);
    std::size_t countListeners() const { return mListeners.size(); }

    /** Once per fixed step: handles newly finished activities and finishes
        the job when all are done. A step in which no activity finished and
        the counts stayed as they were has nothing to handle and looks at
        no activity. */
    void update();
    /// One of the job's activities finished: the next update handles it.
    void noteActivityFinished();
    /// Marks the job finished and tells the listeners and the gameplay hub; finishing twice is logged.
    void finish();
    /// Adds critical work (see the source); nothing once the limit was reached for good.
    void addCriticalAmount(int amount);
    /// 1 once the limit was reached for good, else the share of the limit reached (0 without a limit).
    float getCriticalProgress() const;
    /// Counts n tasks and stops counting the activities added later.
    void setTaskCount(int n);
    /// An activity in progress advanced; asserts "mpPlace != NULL".
    void onActivityProgress(Activity* activity);

    int getRankPoints() const;
    SkillType getSkill() const;
    const JobAttributes& getAttributes() const;

    WorkType getWorkType() const { return mWorkType; }
    /** The language key of the job's name in the log and the job window:
        "job/" and the work type's name, unless the owner named this job
        apart (a coop's egg visit). Not saved. */
    std::string getNameKey() const;
    void setNameKey(const std::string& key) { mNameKey = key; }
    float getProgress() const { return mProgress; }
    bool isFinished() const { return mFinished; }
    Workplace* getWorkplace() const { return mpPlace; }
    /// Installs the job at the workplace; its owner hears the activities' progress.
    void setWorkplace(Workplace* place);
    /// The workplace's owner changed: progress goes to the new one.
    void refreshProgressListener();
    const std::vector<Activity*>& getActivities() const { return mActivities; }
    const std::vector<ActivityGroup*>& getActivityGroups() const { return mActGroups; }
    int getTaskCount() const { return mTasks; }
    int getFinishedTaskCount() const { return mFinTasks; }
    bool isNoCash() const { return mNoCash; }
    void setNoCash(bool noCash) { mNoCash = noCash; }
    int getCriticalAmount() const { return mCriticalAmount; }
    void setCriticalAmount(int amount) { mCriticalAmount = amount; }
    int getCriticalLimit() const { return mCriticalLimit; }
    /// The owner sets the amount at which the job turns critical (the kitchen does, by its meal).
    void setCriticalLimit(int limit) { mCriticalLimit = limit; }
    int getCriticalRounds() const { return mCriticalRounds; }
    bool isCriticalReached() const { return mCriticalReached; }

    /** Saves or loads the job. Saving changes nothing: activities in
        progress are written as ready (see Activity::save). A saved work
        type without a row in the job attributes throws QOR::Exception
        naming it, and so does a job whose activities or groups are missing
        or belong to another record. */
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    /// Drops from the lists what another record of the archive owns or the list names twice.
    void keepClaimedOnly(SavedClaims& claims);
    /// A loaded job holds its own activities and groups only; throws naming the fault.
    void checkLoaded(SavedClaims& claims);
    /// Tells the workplace and the listeners, then lets waiting activities check their prerequisites.
    void handleFinishedActivity(Activity* activity);
    void deleteActivities();
    void deleteGroups();
    /// Something changed that the next update or the workplace's step must see: the workplace is told.
    void noteStepDue();
    /// Finds the row of the work type; throws QOR::Exception naming a work type without one.
    void findAttributes();

    WorkType mWorkType = W_NONE;
    std::string mNameKey;   ///< empty: the work type's name
    float mProgress = 0.0f; ///< finished counted activities / counted activities
    bool mFinished = false; ///< set once by finish()
    /// An activity finished, or activities or counts changed, since the last update looked.
    bool mUnhandled = true;
    std::vector<Activity*> mActivities;     ///< owned, in the order added
    std::vector<ActivityGroup*> mActGroups; ///< owned
    Workplace* mpPlace = nullptr;           ///< where it is installed; not owned
    /** The workplace's owner, kept beside the workplace: told every frame
        of every activity in progress, it is reached without a look into
        the workplace. */
    WorkplaceListener* mpProgressListener = nullptr;
    int mTasks = 0;                                  ///< activities counted toward the progress
    int mFinTasks = 0;                               ///< finished activities that count
    bool mOverride = false;                          ///< added activities are not counted
    int mCriticalLimit = 0;                          ///< critical amount at which the job turns critical
    int mCriticalAmount = 0;                         ///< critical work gathered so far
    int mCriticalRounds = 0;                         ///< times the limit was met
    bool mCriticalReached = false;                   ///< the limit was met for good
    WalkList<Listener> mListeners;                   ///< not owned; may change while walked
    std::map<Worker*, ActivityGroup*> mReservations; ///< worker -> the group he holds
    bool mNoCash = false;                            ///< the farm cannot pay what the job consumes
    const JobAttributes* mpAttributes = nullptr;     ///< the work type's row; null only while loading
};

} // namespace Game

BOOST_CLASS_VERSION(Game::Job, 0)
