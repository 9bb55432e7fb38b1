#pragma once

#include <OgreVector.h>

#include <boost/serialization/split_member.hpp>
#include <boost/serialization/version.hpp>

#include <vector>

namespace Ogre
{
class Node;
}

namespace Game
{
class ActivityGroup;
class ActivityProgressAnim;
class AnimationBlock;
struct AnimationStep;
class ActivityTypeInfo;
class Job;
class Worker;

/// Where an activity stands: waiting for its prerequisites, ready to be taken, worked, done.
enum ActivityState
{
    AS_WAITING = 0,
    AS_READY = 1,
    AS_PROGRESS = 2,
    AS_FINISHED = 3,
};

/** A place where an activity is done: a ground position and the direction
    the worker faces there. A zero direction means that the worker faces
    along the way he came in. */
class ActivitySpot
{
public:
    ActivitySpot() = default;
    ActivitySpot(const Ogre::Vector2& position, const Ogre::Vector2& direction);

    const Ogre::Vector2& getPosition() const { return mPosition; }
    const Ogre::Vector2& getDirection() const { return mDirection; }
    void setPosition(const Ogre::Vector2& position) { mPosition = position; }
    void setDirection(const Ogre::Vector2& direction) { mDirection = direction; }

    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    Ogre::Vector2 mPosition = Ogre::Vector2::ZERO;  ///< world x, world z
    Ogre::Vector2 mDirection = Ogre::Vector2::ZERO; ///< facing on the ground; zero: along the way in
};

/** One step of a job, done by one worker at one of its spots over a
    planned time. Owned by its job; made from an activity type of the
    design data, whose walk distance and planned time it copies.

    States: waiting while a prerequisite activity of the same job is not
    finished; ready to be taken; in progress while a worker works it;
    finished when its time has run out (final). An abort or a new day sends
    an activity in progress back to ready. Main thread only. */
class Activity
{
public:
    /// An empty activity for loading; its type is read by name.
    Activity();
    /// A ready activity of the type; asserts "info != NULL".
    explicit Activity(const ActivityTypeInfo* info);
    virtual ~Activity();
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    /// Takes the spot over.
    void addSpot(ActivitySpot* spot);
    /// Deletes the spot at the index (a worker may no longer start there); asserts the index is valid.
    void removeSpot(std::size_t index);
    /// The given activity must finish first (null is ignored); the activity waits.
    void addPrerequisite(Activity* activity);
    /// Forgets every prerequisite; a waiting activity becomes ready.
    void clearPrerequisites();
    bool hasPrerequisites() const { return !mTriggers.empty(); }
    /// Waiting only: ready once every prerequisite has finished.
    void checkPrerequisites();

    void setStartSpot(const ActivitySpot& spot);
    bool hasStartSpot() const { return mHasStartSpot; }
    const ActivitySpot& getStartSpot() const { return mStartSpot; }

    /// Plans the work: both the time left and the whole time become t seconds.
    void setTime(float t);
    /// A ready activity goes into progress and true is returned; any other stays as it is.
    bool tryStart();
    void setInProgress() { mState = AS_PROGRESS; }
    /** Ready only: the spot nearest the worker (plain distance, the first of
        equally near ones), and the activity goes into progress; null in
        another state or without spots. */
    ActivitySpot* takeSpot(const Ogre::Vector2& workerPos);
    /// In progress only: works dt seconds, reports the progress to the job, and finishes when no time is left.
    void update(float dt);
    void finish();
    /// Back from progress to ready, keeping the time left; asserts "mState == AS_PROGRESS".
    void abort();
    /// Back from progress to ready with no time planned.
    void reset();

    bool isWaiting() const { return mState == AS_WAITING; }
    bool isReady() const { return mState == AS_READY; }
    bool isInProgress() const { return mState == AS_PROGRESS; }
    bool isFinished() const { return mState == AS_FINISHED; }
    ActivityState getState() const { return mState; }
    /// 0 to 1: the share of the planned time worked while in progress, 1 when finished, else 0.
    float getProgress() const;

    /** Fills the step from the progress animation as the worker plays it,
        appends it to the block and returns its seconds: the animation's
        length for the worker times its cycles. */
    float getCycleDuration(const Worker* worker, const ActivityProgressAnim& anim, AnimationStep& step,
                           AnimationBlock& block) const;
    /// Seconds of the type's progress animations other than fatigue, as the worker plays them.
    float getNonFatigueDuration(const Worker* worker) const;
    /** The non-fatigue duration repeated for every cycle the walk over
        `distance` takes; a type without a walking animation throws
        QOR::Exception naming the activity type. */
    float getWalkingDuration(const Worker* worker, float distance) const;

    const ActivityTypeInfo* getInfo() const { return mpInfo; }
    Job* getOwner() const { return mpOwner; }
    void setOwner(Job* job) { mpOwner = job; }
    ActivityGroup* getGroup() const { return mpGroup; }
    void setGroup(ActivityGroup* group) { mpGroup = group; }
    const std::vector<Activity*>& getPrerequisites() const { return mTriggers; }
    const std::vector<ActivitySpot*>& getSpots() const { return mSpots; }
    bool isTask() const { return mIsTask; }
    void setTask(bool isTask) { mIsTask = isTask; }
    float getUnfinishedTime() const { return mUnfTime; }
    float getTime() const { return mTime; }
    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }
    bool isFinishHandled() const { return mFinEvt; }
    void setFinishHandled() { mFinEvt = true; }
    float getWalkDist() const { return mWalkDist; }
    void setWalkDist(float distance) { mWalkDist = distance; }
    float getTimePlan() const { return mTimePlan; }
    void setTimePlan(float seconds) { mTimePlan = seconds; }

    /** Writes the activity as a snapshot: one in progress is written as
        ready with no time planned, and the live activity keeps working. */
    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /** Reads the activity. The type is found again in the design data by
        name: a name that is not there throws QOR::Exception naming it; a
        state that is none of the four throws too. */
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    const ActivityTypeInfo* mpInfo = nullptr; ///< what the activity is; null only while loading
    ActivityState mState = AS_READY;
    std::vector<Activity*> mTriggers;  ///< prerequisites of the same job, not owned
    Job* mpOwner = nullptr;            ///< the job that owns it
    bool mIsTask = true;               ///< finishing it counts toward the job's progress
    float mUnfTime = 0.0f;             ///< seconds still to work
    float mTime = 0.0f;                ///< seconds planned in all
    int mTag = 0;                      ///< the builder's own index, to find it again
    bool mFinEvt = false;              ///< the job has handled its finish
    std::vector<ActivitySpot*> mSpots; ///< owned
    ActivitySpot mStartSpot;           ///< where the worker starts; valid when mHasStartSpot
    bool mHasStartSpot = false;
    ActivityGroup* mpGroup = nullptr; ///< the group it belongs to, or null
    float mWalkDist = 0.0f;           ///< distance walked while it is worked
    float mTimePlan = 0.0f;           ///< planned seconds
};

/** Activities of a job that one worker works through alone, such as the
    blocks of one field row. Owned by the job, whose list also holds the
    activities. A worker starts the group through one of its entry
    activities (either end of a row) and reserves it for himself. */
class ActivityGroup
{
public:
    ActivityGroup() = default;
    ActivityGroup(const ActivityGroup&) = delete;
    ActivityGroup& operator=(const ActivityGroup&) = delete;

    /// Appends the activity and makes the group its group.
    void addActivity(Activity* activity);
    void addEntryActivity(Activity* activity);
    /// Empties both lists, when the job deletes the activities and keeps the group.
    void forgetActivities();
    const std::vector<Activity*>& getActivities() const { return mActivities; }
    const std::vector<Activity*>& getEntryActivities() const { return mEntryActivities; }
    bool isEmpty() const { return mActivities.empty(); }
    /// Every activity finished; an empty group is not finished.
    bool isFinished() const;
    /// It has entry activities and none of them is finished.
    bool isUntouched() const;
    bool isReserved() const { return mReserved; }
    void setReserved(bool reserved) { mReserved = reserved; }
    /// The first activity of the group with the tag, or null.
    Activity* getActivityByTag(int tag) const;
    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    std::vector<Activity*> mActivities;      ///< in order, not owned (the job owns them)
    std::vector<Activity*> mEntryActivities; ///< where a worker may start the group; not saved
    bool mReserved = false;                  ///< a worker holds the group; not saved
    int mTag = 0;                            ///< the builder's id of the group
};

/// Stores the world x and z of the node's local point (x, 0, z) as the spot's position.
void makeSpotPosition(const Ogre::Node* node, const Ogre::Vector2& localXZ, ActivitySpot& spot);
/// Stores the world x and z of the node's local direction (x, 0, z) as the spot's direction.
void makeSpotDirection(const Ogre::Node* node, const Ogre::Vector2& localDir, ActivitySpot& spot);

} // namespace Game

BOOST_CLASS_VERSION(Game::Activity, 0)
BOOST_CLASS_VERSION(Game::ActivityGroup, 0)
BOOST_CLASS_VERSION(Game::ActivitySpot, 0)
