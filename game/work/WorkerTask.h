#pragma once

#include "game/core/GameplayListener.h"
#include "game/core/ListenerManager.h"
#include "game/core/WalkList.h"
#include "game/work/WorkerState.h"

#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Coll
{
class CircleArea;
}

namespace Ogre
{
class SceneNode;
}

namespace Game
{
class Activity;
class ActivityTypeInfo;
class Entry;
class NavNode;
class Route;
class WorkManager;
class Worker;
class Workplace;

/** The steps an assignment carries its order out in. A task owns the worker
    states it needs, makes one of them current, hears when it has ended and
    goes on: to its next state, to a sub-task it owns, or to its own end. */
namespace WorkerTask
{

/// What an assignment passes its registered tasks.
class TaskListener
{
public:
    virtual ~TaskListener() = default;
    virtual void update(float dt) { (void)dt; }
    virtual void step() {}
};

/** The registered tasks of an assignment, in registration order; not
    owned. A task removed while the tasks are walked is not called again,
    so a task may drop itself or another (and be deleted) from its call;
    one registered during a walk is reached by that walk. */
class TaskManager : public ListenerManager<TaskListener>
{
public:
    virtual ~TaskManager() = default;
    bool addListener(TaskListener* task) override;
    bool removeListener(TaskListener* task) override;
    /// Every registered task's update, in registration order.
    virtual void update(float dt);
    /// Every registered task's step, in registration order.
    virtual void step();

private:
    WalkList<TaskListener> mWalk; ///< the same tasks as mListeners, walked safely
};

/// Task states.
enum TaskState
{
    ACTIVE = 0,   ///< running
    INACTIVE = 1, ///< not running: just made, or a walk that found no way
    FINISHED = 2, ///< done
};

/// Task kinds.
enum TaskKind
{
    TK_IDLE = 1,
    TK_GO_TO_NODE = 2,
    TK_GO_TO = 3,
    TK_GO_TO_ANIMAL = 4,
    TK_GO_TO_BORDER = 5,
    TK_ACTIVITY = 6,
    TK_CHILD = 8,
    TK_TURN_AND_ANIM = 9,
    TK_GO_AND_IDLE = 10,
    TK_WAIT_FOR_ANIMAL = 11,
};

/** One step of an assignment. Registers with its manager (when given) for
    the frame time and steps. Held through shared pointers; must not be
    destroyed while one of its states is the worker's current state. */
class BaseTask : public TaskListener
{
public:
    BaseTask(TaskManager* manager, Worker* worker);
    ~BaseTask() override;
    BaseTask(const BaseTask&) = delete;
    BaseTask& operator=(const BaseTask&) = delete;

    virtual int getKind() const = 0;
    virtual void onStateDone(WorkerState* state) = 0;
    virtual void onWorkerIdle() {}

    int getState() const { return mState; }
    Worker* getWorker() const { return mpWorker; }
    TaskManager* getManager() const { return mpManager; }

protected:
    void setState(int state) { mState = state; }

private:
    TaskManager* mpManager; ///< or null for a sub-task
    Worker* mpWorker;       ///< never null
    int mState = INACTIVE;
};

using TaskPtr = std::shared_ptr<BaseTask>;

/// The goal of one straight leg; a zero direction keeps the facing of the walk.
struct ControlPoint
{
    ControlPoint() = default;
    ControlPoint(const Ogre::Vector2& position, const Ogre::Vector2& direction)
        : position(position), direction(direction)
    {
    }
    Ogre::Vector2 position = Ogre::Vector2::ZERO;
    Ogre::Vector2 direction = Ogre::Vector2::ZERO;
};

/** What a go-to task walks: start points, then a leg on the navigation
    graph (searched, or a route found beforehand), then finish points. */
class Journey
{
public:
    Journey() = default;
    Journey(const Journey& other);
    Journey& operator=(const Journey& other);
    ~Journey();

    /// A graph leg from the point to the node's position; asserts the node.
    void setFromNavNode(const Ogre::Vector2& from, const NavNode* navNode);
    void setFromTo(const Ogre::Vector2& from, const Ogre::Vector2& to, bool toGoalExactly);
    /// Takes a route found beforehand over (deleted with the last copy unless a walk takes it).
    void setRoute(Route* route);
    /** Hands the route to a walk, which then owns it; every copy of the
        journey then holds none. Null without a route. A route put into
        mpRoute other than through setRoute cannot be handed over: asserts. */
    Route* takeRoute();
    /// A route is set and no walk has taken it yet.
    bool hasRoute() const;

    std::shared_ptr<Route> mpRoute;          ///< found beforehand, or null; shared by copies until a walk takes it
    std::vector<ControlPoint> mStartPoints;  ///< walked first, in order
    std::vector<ControlPoint> mFinishPoints; ///< walked after the graph leg, in order
    bool mSearchGraph = false;
    bool mToGoalExactly = false;
    Ogre::Vector2 mFrom = Ogre::Vector2::ZERO;
    Ogre::Vector2 mTo = Ogre::Vector2::ZERO;
};

/** A journey that leaves the workplace (may be null) through its closest
    available entry and walks on the graph to the target. */
Journey makeJourneyFrom(Worker* pWorker, Workplace* workplace, const Ogre::Vector2& target, bool toGoalExactly);

/// Walks one route of the navigation graph.
class GoToNodeTask : public BaseTask
{
public:
    GoToNodeTask(TaskManager* manager, Worker* worker, const Ogre::Vector2& from, const Ogre::Vector2& to,
                 bool toGoalExactly);
    GoToNodeTask(TaskManager* manager, Worker* worker, Route* route);
    ~GoToNodeTask() override;
    int getKind() const override { return TK_GO_TO_NODE; }
    void onStateDone(WorkerState* state) override;
    NavNode* getGoalNode() const { return mpGoalNode; }
    WorkerWalkNav& getWalkState() { return mWalkNavState; }

private:
    void onNewRoute(Route* route);
    WorkerWalkNav mWalkNavState;
    NavNode* mpGoalNode = nullptr;
};

/// Walks a journey leg by leg.
class GoToTask : public BaseTask
{
public:
    GoToTask(TaskManager* manager, Worker* worker, const Journey& journey);
    ~GoToTask() override;
    int getKind() const override { return TK_GO_TO; }
    void onStateDone(WorkerState* state) override;
    bool nextMoveStep();
    const Journey& getJourney() const { return mJourney; }
    /// The node task of the graph leg, or null.
    GoToNodeTask* getNodeTask() const { return mpNodeTask.get(); }
    /** True when the graph leg found no route. The task is then INACTIVE
        (also when start points were walked before it): the worker stands
        where the walk stopped, not at the goal. */
    bool hasFailedLeg() const { return mFailedLeg; }

private:
    bool walkPoint(std::vector<ControlPoint>& points);
    bool startJourneyCond() const { return !mJourney.mStartPoints.empty(); }
    bool graphJourneyCond() const { return mJourney.mSearchGraph || mJourney.hasRoute(); }
    bool finishJourneyCond() const { return !mJourney.mFinishPoints.empty(); }
    std::shared_ptr<GoToNodeTask> mpNodeTask;
    WorkerWalkCP mWorkerWalkCP;
    Journey mJourney;
    bool mFailedLeg = false;
};

/// Walks to an entry of a workplace.
class GoToBorder : public BaseTask
{
public:
    ~GoToBorder() override;
    int getKind() const override { return TK_GO_TO_BORDER; }
    void onStateDone(WorkerState* state) override;

    static std::shared_ptr<GoToBorder> approachEntry(TaskManager* manager, Worker* worker, Workplace* workplace,
                                                     bool direct);
    static std::shared_ptr<GoToBorder> approachEntryWide(TaskManager* manager, Worker* worker, Workplace* workplace,
                                                         bool direct);
    static std::shared_ptr<GoToBorder> walkToEntry(TaskManager* manager, Worker* worker, Workplace* workplace);
    Entry* getEntry() const { return mpEntry; }
    GoToTask* getGoToTask() const { return mpGoToTask.get(); }

private:
    GoToBorder(TaskManager* manager, Worker* worker);
    /// The entry nearest the worker, or null with "No available entry" logged.
    static Entry* findEntry(Worker* worker, Workplace* workplace);
    /** Up to the entry: on the graph to its node, then through two points
        out along the waiting offset (scaled), then to the waiting spot. */
    static std::shared_ptr<GoToBorder> approach(TaskManager* manager, Worker* worker, Workplace* workplace, bool direct,
                                                float entryOffset, float waitOffset);
    void start(const Journey& journey);
    std::shared_ptr<GoToTask> mpGoToTask;
    Entry* mpEntry = nullptr;
};

/** Plays one activity at its spot: in-transition, activity, out-transition.
    Destroyed while one of its states is current, it logs that and leaves
    the worker in a blank state. The activity's type is read once, at the
    start: the job may take the activity away as the activity ends, and
    what follows (the out-transition) only needs the type. */
class ActivityTask : public BaseTask
{
public:
    ActivityTask(TaskManager* manager, Worker* worker, Activity* activity, WorkerState* previous);
    ~ActivityTask() override;
    int getKind() const override { return TK_ACTIVITY; }
    void update(float dt) override;
    void onStateDone(WorkerState* state) override;
    Activity* getActivity() const { return mpActivity; }
    WorkerActivity& getActivityState() { return mActivityState; }

private:
    WorkerActivity mActivityState;
    Activity* mpActivity;           ///< not owned; not read once the task has finished
    const ActivityTypeInfo* mpInfo; ///< the activity's type (design data), or null
    ActivityInTransition mActivityInTranState;
    ActivityOutTransition mActivityOutTranState;
};

/** Waits at an animal: "emotion2" once, then idles; never finishes.
    Destroyed while one of its states is current, it leaves the worker in a
    blank state. */
class WaitForAnimal : public BaseTask
{
public:
    WaitForAnimal(TaskManager* manager, Worker* worker);
    ~WaitForAnimal() override;
    int getKind() const override { return TK_WAIT_FOR_ANIMAL; }
    void onStateDone(WorkerState* state) override;

private:
    SimpleAnimState mAnimState;
    WorkerIdle mIdleState;
};

/** Where the player's camera stands, for idlers who turn to face it; the
    game interface provides it. */
class CameraViewpoint
{
public:
    virtual Ogre::Vector3 getCameraPosition() const = 0;

protected:
    ~CameraViewpoint() = default;
};

/** Keeps an idle worker idling, and resting while tired; ends only when
    asked to stop. While it may step aside, it steps half a unit away from the
    route of another worker walking close by, once per route. Now and then it
    turns to face the camera: every frame while the worker is selected,
    otherwise between two idle animations at most once in five seconds.
    States: idling, resting, stepping aside, turning to the camera; stopping
    (a rest ending after a stop request); finish requested (the owner may end
    it: FINISHED). Must not be destroyed while its idle state is current. */
class IdleTask : public BaseTask
{
public:
    IdleTask(TaskManager* manager, Worker* worker, bool mayStepAside);
    ~IdleTask() override;
    int getKind() const override { return TK_IDLE; }
    void update(float dt) override;
    void onStateDone(WorkerState* state) override;
    void onWorkerIdle() override;
    /// Ends the running action: at once, or after the rest's end.
    void requestStop();
    bool isFinishRequested() const { return mFinishRequested; }
    bool isTurningToCamera() const { return mTurningToCamera; }
    bool isSteppingAside() const { return mSteppingAside; }
    bool isResting() const { return mResting; }
    /// The camera idlers turn to; set by the interface that owns it, null when it goes.
    static void setViewpoint(const CameraViewpoint* viewpoint);

private:
    /// Half a unit off a passing route of another worker.
    static constexpr float kStepAsideDistance = 0.5f;
    /// How close (squared) a walking worker comes before the check looks at its route.
    static constexpr float kPasserBySquaredDistance = 2.0f;
    /// How near the passing route must come to make the worker step aside.
    static constexpr float kRouteClearance = 0.3f;
    /// Seconds between two looks for passers-by.
    static constexpr float kStepCheckSeconds = 0.1f;
    /// Seconds between two looks for the camera.
    static constexpr float kCameraSeconds = 5.0f;
    /// The worker turns to the camera when its facing and the way to the camera meet below this dot product.
    static constexpr float kCameraFacingDot = 0.8f;

    void chooseIdleOrRest();
    void checkCamera();
    void checkStepAside(float dt);
    void requestFinish();
    bool mSteppingAside = false;
    bool mMayStepAside = false;
    bool mTurningToCamera = false;
    bool mResting = false;
    bool mStopping = false;
    bool mFinishRequested = false;
    float mCameraTimer = kCameraSeconds;
    WorkManager* mpWorkManager = nullptr; ///< the worker's, or null
    WorkerIdle mIdleState;
    WorkerWalkCP mStepState;
    WorkerResting mRestState;
    const Route* mpLastRoute = nullptr;          ///< the route last stepped aside for (or looked at)
    std::vector<Coll::CircleArea*> mCircleAreas; ///< the terrain's; no stepping aside inside them
    float mStepTimer = 0.0f;
};

/** Wanders in the box of a scene node: walks on the navigation graph to a
    random point in it, idles 1 to 9 seconds, and goes on; never finishes.
    Without a box, or without a way to the point, it idles and tries again.
    The caller passes it the frame time. Leaves the worker in a blank state
    when destroyed while one of its states is current. */
class GoAndIdle : public BaseTask
{
public:
    GoAndIdle(TaskManager* manager, Worker* worker, const Ogre::SceneNode* area);
    ~GoAndIdle() override;
    int getKind() const override { return TK_GO_AND_IDLE; }
    void update(float dt) override;
    void onStateDone(WorkerState* state) override;
    float getIdleTime() const { return mIdleTime; }
    /// A random ground point in the node's box (its size the node's scale, mirrored or not).
    static Ogre::Vector2 randomPointIn(const Ogre::SceneNode& area);

private:
    void walkToNext();
    void idleAWhile();
    WorkerIdle mIdleState;
    WorkerWalkNav mWalkState;
    float mIdleTime = 0.0f;                  ///< seconds still to idle; walks on at 0
    const Ogre::SceneNode* mpArea = nullptr; ///< not owned; or null
};

/** Turns the worker on the spot to a direction, then plays one animation;
    FINISHED after it. Leaves the worker in a blank state when destroyed
    while one of its states is current. */
class TurnAndAnim : public BaseTask
{
public:
    TurnAndAnim(TaskManager* manager, Worker* pWorker, const Ogre::Vector2& direction, const std::string& animation);
    ~TurnAndAnim() override;
    int getKind() const override { return TK_TURN_AND_ANIM; }
    void onStateDone(WorkerState* state) override;

private:
    WorkerWalkCP mTurnState;
    SimpleAnimState mAnimState;
};

/** What a child notices around it beyond the other workers: flower beds in
    bloom and the animals of corrals. The farm provides it. */
class ChildSurroundings
{
public:
    /** The position of the first flower bed of the field set nearest the
        point that has planted flowers and lies closer than the squared
        range; false when there is none. */
    virtual bool findFlowersNear(const Ogre::Vector2& at, float squaredRange, Ogre::Vector2& position) const = 0;
    /** The position of the first corral animal, over the corrals in order,
        closer than the squared range; false when there is none. */
    virtual bool findAnimalNear(const Ogre::Vector2& at, float squaredRange, Ogre::Vector2& position) const = 0;

protected:
    ~ChildSurroundings() = default;
};

/** A child's day: it wanders in the farm's playground (the work manager's)
    and reacts with a gesture to what comes near: a walking worker, a flower
    bed in bloom, a corral animal, a job finished or turned critical close by.
    It reacts once per encounter: it must lose sight of that kind of thing
    before it reacts to it again. Never finishes; its sub-task alternates
    between wandering and short reactions. Hears gameplay events while it
    lives. */
class ChildTask : public BaseTask, public GameplayListener
{
public:
    /// How near (squared) a walking worker, a flower bed and an animal are noticed.
    static constexpr float kWorkerSquaredRange = 4.0f;
    static constexpr float kFlowerSquaredRange = 16.0f;
    static constexpr float kAnimalSquaredRange = 25.0f;
    /// Jobs that end or turn critical closer than this are noticed.
    static constexpr float kJobEventRange = 20.0f;
    /// Seconds between two looks around.
    static constexpr float kCheckSeconds = 0.1f;

    ChildTask(TaskManager* manager, Worker* worker);
    ~ChildTask() override;
    int getKind() const override { return TK_CHILD; }
    void update(float dt) override;
    void onStateDone(WorkerState* state) override;
    /// The sub-task: a wander or a reaction.
    BaseTask* getCurrent() const { return mpCurrent.get(); }

    // GameplayListener
    void onJobFinished(Job* job, int workType, const Ogre::Vector2& position) override;
    void onJobCritical(int workType, const Ogre::Vector2& iconPosition) override;

private:
    void checkWorkers();
    void checkFlowers();
    void checkAnimals();
    void onJobNear(const Ogre::Vector2& position);
    /// Turns to the point and plays the animation, in place of what the child did.
    void react(const Ogre::Vector2& towards, const std::string& animation);
    void wander();

    WorkManager* mpWorkManager = nullptr;              ///< the child's, or null
    const ChildSurroundings* mpSurroundings = nullptr; ///< the work manager's, or null
    float mCheckTimer = 0.0f;
    TaskPtr mpCurrent;                             ///< a GoAndIdle or a TurnAndAnim
    const Ogre::SceneNode* mpPlayground = nullptr; ///< the work manager's, or null
    bool mNearWorker = false;
    bool mNearAnimal = false;
    bool mNearFlowers = false;
};

} // namespace WorkerTask
} // namespace Game
