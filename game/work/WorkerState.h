#pragma once

#include "game/core/FaceHint.h"
#include "game/work/Job.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ogre
{
class AnimationState;
class Entity;
} // namespace Ogre

namespace Game
{
class Activity;
class ActivityTypeInfo;
class Route;
class Worker;
class WorkerState;
class Workplace;
struct AnimationStep;

/// The kinds of worker state.
enum WorkerStateType
{
    WS_BLANK = 0,
    WS_IDLE = 1,
    WS_SIMPLE_ANIM = 2,
    WS_STARE = 3,
    WS_RESTING = 4,
    WS_BABY_CARE = 5,
    WS_WALK_NAV = 6,
    WS_WALK_CP = 7,
    WS_ACTIVITY = 8,
    WS_IN_TRANSITION = 9,
    WS_OUT_TRANSITION = 10,
};

/** The add-on of an activity state for one family of activities (walking
    along a row, putting a picked thing in the hand, ...). Owned by its
    state, which calls it right after each of its own operations. */
class WorkerStateMode
{
public:
    virtual ~WorkerStateMode() = default;
    virtual void onActivate(WorkerState* previous) { (void)previous; }
    virtual void onDeactivate(WorkerState* next) { (void)next; }
    virtual void onNotify(const AnimationStep& step) { (void)step; }
    virtual void checkAnimation() {}
    virtual void onAnimEvent(const std::string& name, const std::string& argument) { (void)name, (void)argument; }
    virtual void update(float dt) { (void)dt; }

    WorkerState* getState() const { return mpState; }
    void setState(WorkerState* state) { mpState = state; }

private:
    WorkerState* mpState = nullptr; ///< the state that owns the mode
};

/** What a worker is doing at the moment: standing idle, playing an
    animation, resting, walking, working an activity. Owned by a task or an
    assignment and made current by Worker::setState; it raises its done flag
    when its behaviour has ended, and the worker reports that to its
    assignment every frame until the state is replaced. */
class WorkerState
{
public:
    WorkerState() = default;
    virtual ~WorkerState();
    WorkerState(const WorkerState&) = delete;
    WorkerState& operator=(const WorkerState&) = delete;

    virtual WorkerStateType getType() const = 0;
    virtual void onActivate(WorkerState* previous) { (void)previous; }
    virtual void onDeactivate(WorkerState* next) { (void)next; }
    virtual void onNotify(const AnimationStep& step) { (void)step; }
    virtual void checkAnimation() {}
    virtual void onAnimEvent(const std::string& name, const std::string& argument) { (void)name, (void)argument; }
    virtual void update(float dt) { (void)dt; }

    /// Replaces (and deletes) the mode; the state owns the new one.
    void setMode(WorkerStateMode* mode);
    WorkerStateMode* getMode() const { return mpMode.get(); }
    Worker* getWorker() const { return mpWorker; }
    void setWorker(Worker* worker) { mpWorker = worker; }
    bool isDone() const { return mDone; }
    void setDone(bool done) { mDone = done; }

private:
    Worker* mpWorker = nullptr;              ///< set when made current; not owned
    std::unique_ptr<WorkerStateMode> mpMode; ///< or null
    bool mDone = false;
};

/// Stands in when there is nothing to do; never ends.
class WorkerBlankState : public WorkerState
{
public:
    WorkerStateType getType() const override { return WS_BLANK; }
};

/** A straight walk to a point, ending turned to a final direction when one
    is given. */
class WorkerWalkCP : public WorkerState
{
public:
    WorkerStateType getType() const override { return WS_WALK_CP; }
    void onActivate(WorkerState* previous) override;
    void update(float dt) override;
    /** The target and final direction (zero for none); a non-zero offset,
        turned by the direction's heading, is taken off the target. */
    void setTarget(const Ogre::Vector2& position, const Ogre::Vector2& direction,
                   const Ogre::Vector3& offset = Ogre::Vector3::ZERO);
    /// The worker stands within 0.05 of the target and faces the final direction.
    bool isReached(const Worker* worker) const;
    const Ogre::Vector2& getTarget() const { return mTarget; }
    const Ogre::Vector2& getFinalDirection() const { return mFinalDirection; }

private:
    Ogre::Vector2 mTarget = Ogre::Vector2::ZERO;
    Ogre::Vector2 mFinalDirection = Ogre::Vector2::ZERO;
    bool mTurned = false;
    float mSpeed = 0.0f;
    FaceHint mGround; ///< where the walk last found the ground
};

/// A walk along a route of the navigation graph; owns the route.
class WorkerWalkNav : public WorkerState
{
public:
    WorkerWalkNav();
    ~WorkerWalkNav() override;
    WorkerStateType getType() const override { return WS_WALK_NAV; }
    void onActivate(WorkerState* previous) override;
    void update(float dt) override;
    /// Takes the route over (deleting the one held).
    void setRoute(Route* route);
    Route* getRoute() const { return mpRoute.get(); }

private:
    bool mTurned = false;
    Ogre::Vector2 mStartDirection = Ogre::Vector2::ZERO;
    std::unique_ptr<Route> mpRoute;
    float mSpeed = 0.0f;
    FaceHint mGround; ///< where the walk last found the ground
};

/** Picks idle animations by weight: each pick adds every item's weight
    (plus a random share of its bonus) to its total and takes one of the
    items with the highest total, whose total starts again at 0. */
class Cache
{
public:
    void add(const std::string& name, int weight, int bonus);
    void clear() { mCacheList.clear(); }
    std::string getNext();
    bool empty() const { return mCacheList.empty(); }

private:
    struct Item
    {
        std::string name;
        int weight = 0;
        int total = 0;
        int bonus = 0;
    };
    std::vector<Item> mCacheList;
};

/// Idles through a weighted list of idle animations; ends once when the worker tires.
class WorkerIdle : public WorkerState
{
public:
    WorkerIdle(); ///< "idle1" weight 2, "idle2".."idle7" weight 1
    WorkerStateType getType() const override { return WS_IDLE; }
    void onActivate(WorkerState* previous) override;
    void checkAnimation() override;
    Cache& getCache() { return mCache; }
    const std::string& getAnimName() const { return mAnimName; }

private:
    Cache mCache;
    std::string mAnimName;
    bool mTired = false;
};

/// Plays one animation once.
class SimpleAnimState : public WorkerState
{
public:
    WorkerStateType getType() const override { return WS_SIMPLE_ANIM; }
    void onActivate(WorkerState* previous) override;
    void checkAnimation() override;
    void setAnimName(const std::string& name) { mAnimName = name; }
    const std::string& getAnimName() const { return mAnimName; }

private:
    std::string mAnimName;
};

/** Where the mouse points on the ground, for the stare state; the game
    interface provides it. */
class CursorGround
{
public:
    virtual Ogre::Vector2 getGroundPoint(float height) = 0;

protected:
    ~CursorGround() = default;
};

/// Looks towards the mouse cursor with the two look poses; never ends.
class WorkerStare : public WorkerState
{
public:
    WorkerStateType getType() const override { return WS_STARE; }
    void onActivate(WorkerState* previous) override;
    void onDeactivate(WorkerState* next) override;
    void update(float dt) override;
    /// The cursor stared at; set by the interface that owns it, null when it goes.
    static void setCursor(CursorGround* cursor);

private:
    static CursorGround* spCursor;    ///< the interface's cursor, or null
    CursorGround* mpCursor = nullptr; ///< taken at activation
    Ogre::AnimationState* mpLeftPose = nullptr;
    Ogre::AnimationState* mpRightPose = nullptr;
};

/// Rests: "rest-start", rest animations until fresh, then "rest-end".
class WorkerResting : public WorkerState
{
public:
    WorkerStateType getType() const override { return WS_RESTING; }
    void onActivate(WorkerState* previous) override;
    void checkAnimation() override;
    void update(float dt) override;
    /// Ends the rest soon: at once while it starts, else after "rest-end".
    void requestEnd();
    bool isEnding() const { return mEnding; }

private:
    void queueEnd();
    bool mEnding = false;
    bool mStarting = false;
};

/// Dandles a baby on a stool; never ends.
class WorkerBabyCare : public WorkerState
{
public:
    WorkerBabyCare();
    ~WorkerBabyCare() override;
    WorkerStateType getType() const override { return WS_BABY_CARE; }
    void onActivate(WorkerState* previous) override;
    /// Takes the baby from the hand: it is the state's own, not a tool to release.
    void onDeactivate(WorkerState* next) override;
    void checkAnimation() override;
    void setBodyOne(bool bodyOne) { mBodyOne = bodyOne; }
    Ogre::Entity* getBabyEntity() const { return mpBabyEntity; }

private:
    void createBaby();
    bool mBodyOne = true;
    Ogre::Entity* mpBabyEntity = nullptr;                           ///< owned; made at the first activation
    Ogre::Quaternion mBabyOrientation = Ogre::Quaternion::IDENTITY; ///< in the hand
    Ogre::Vector3 mBabyPosition = Ogre::Vector3::ZERO;              ///< in the hand
    Cache mCache;
};

/** Works one activity at its spot for the activity's planned time; ends
    when the job reports the activity ended, or when the job itself ends
    (the state then lets go of the job, which its workplace deletes with
    its activities). The skill experience, the fatigue, a rest's
    refreshment and the critical work are given once each as the progress
    passes 0.5, 0.9 and 0.8; an activity that ends before a frame saw its
    progress gives what is left at its end. */
class WorkerActivity : public WorkerState, public Job::Listener
{
public:
    WorkerStateType getType() const override { return WS_ACTIVITY; }
    void onActivate(WorkerState* previous) override;
    void onDeactivate(WorkerState* next) override;
    void onAnimEvent(const std::string& name, const std::string& argument) override;
    void update(float dt) override;
    void onActivityEnded(Activity* activity) override;
    /// Forgets the job: its workplace deletes it, with its activities, soon after.
    void onJobEnded(Job* job) override;

    void setActivity(Activity* activity) { mpActivity = activity; }
    Activity* getActivity() const { return mpActivity; }
    /// The type of the activity last worked; design data, valid after the job is gone.
    const ActivityTypeInfo* getActivityType() const { return mpActivityType; }
    /// The job listened to while the state is current and the job lasts, or null.
    Job* getJob() const { return mpJob; }
    void setReleaseToolsOnLeave(bool release) { mReleaseToolsOnLeave = release; }

private:
    /// The rewards of the activity that its progress has reached.
    void giveProgressRewards(float progress);
    void logFinishedActivity() const;

    Activity* mpActivity = nullptr;
    const ActivityTypeInfo* mpActivityType = nullptr;
    Job* mpJob = nullptr;
    int mSkill = 0;
    bool mReleaseToolsOnLeave = false;
    float mEfficiency = 0.0f;
    float mSpeed = 0.0f;
    int mFatigueAnimCount = 0;
    float mFatigue = 0.0f;
    float mExperience = 0.0f;
    int mCriticalRoll = 0;
    bool mExpGiven = false;
    bool mFatigueGiven = false;
    bool mRefresh = false;
};

/** The activity's in-animation, before the activity state; a type without
    one ends at once. */
class ActivityInTransition : public WorkerState
{
public:
    WorkerStateType getType() const override { return WS_IN_TRANSITION; }
    void onActivate(WorkerState* previous) override;
    void checkAnimation() override;
    void onAnimEvent(const std::string& name, const std::string& argument) override;
    void setActivity(Activity* activity) { mpActivity = activity; }
    Activity* getActivity() const { return mpActivity; }

private:
    Activity* mpActivity = nullptr;
    Workplace* mpWorkplace = nullptr; ///< the activity's workplace at activation
    Job* mpJob = nullptr;             ///< its job then: events pass only while the workplace still has it
};

/** The activity's out-animation, after the activity state; asserts that
    state came first. A type without one ends at once. */
class ActivityOutTransition : public WorkerState
{
public:
    WorkerStateType getType() const override { return WS_OUT_TRANSITION; }
    void onActivate(WorkerState* prev) override;
    void onDeactivate(WorkerState* next) override;
    void checkAnimation() override;
    void onAnimEvent(const std::string& name, const std::string& argument) override;
};

/// The walk animation and its speed for the worker's age and morale.
std::pair<std::string, float> chooseWalkAnimation(const Worker* worker);
/// Hangs the activity type's hand and static tools on the worker.
void attachActivityTools(Worker* worker, const Activity* activity);

/// Whether the worker's fatigue level is 0; asserts the worker.
bool isFresh(const Worker* worker);

} // namespace Game
