#pragma once

#include "game/animal/Goal.h"

#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Game
{

class Animal;
class Dummy;
class Route;

/** The animal plays "idle" once, again and again, until its time has run
    out at the end of a cycle. A terminated idle goal comes back later. */
class GoalIdle : public Goal<Animal>
{
public:
    GoalIdle(Animal* owner, float duration);
    void activate() override;
    int process(float dt) override;
    void terminate() override { mStatus = GS_INACTIVE; }
    void cancel() override {}

    float getTimeLeft() const { return mTimeLeft; }

protected:
    GoalIdle(Animal* owner, float duration, const std::string& name);
    /// Plays the goal's animation once.
    virtual void playOnce();
    /** Ends at the end of a cycle once the time has run out; otherwise a
        finished cycle makes the goal inactive, so the next frame plays again. */
    int replay(float dt);

    float mTimeLeft; ///< seconds, counted over every cycle
};

/** The animal plays a named state once, replayed as the idle goal does
    until its time has run out; a duration of 0 plays one cycle. The state
    is given before the goal is added. */
class GoalPlayAnim : public Goal<Animal>
{
public:
    GoalPlayAnim(Animal* owner, float duration);
    /// The state to play; must be given before the goal is processed.
    void setAnimation(const std::string& state);
    const std::string& getAnimation() const { return mAnimation; }
    /// Asserts "mIsAnimSet".
    void activate() override;
    int process(float dt) override;
    void terminate() override { mStatus = GS_COMPLETED; }
    void cancel() override { mStatus = GS_COMPLETED; }

private:
    std::string mAnimation;  ///< the animation state's name
    bool mIsAnimSet = false; ///< a state was given
    float mTimeLeft;         ///< seconds, counted over every cycle
};

/// The animal wanders about with its group for a while.
class GoalWander : public Goal<Animal>
{
public:
    GoalWander(Animal* owner, float duration);
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    /// Turns the wandering and the group behaviours off and locks the animal.
    void cancel() override;

private:
    float mTimeLeft; ///< seconds
};

/// The animal flees from the closest repulsor it stands in, until it is taken off.
class GoalRepulsion : public Goal<Animal>
{
public:
    explicit GoalRepulsion(Animal* owner);
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    void cancel() override;
};

/// The animal chases the prey its agent found, until it is taken off.
class GoalPursuitSimple : public Goal<Animal>
{
public:
    explicit GoalPursuitSimple(Animal* owner);
    /// Asserts "mpPursuitedAnimal": the agent must know a prey.
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    void cancel() override;
};

/** The animal evades the threat its agent found for 5 seconds; without a
    threat the goal is completed at once. */
class GoalEvadeSimple : public Goal<Animal>
{
public:
    static const float kEvadeSeconds; ///< 5

    explicit GoalEvadeSimple(Animal* owner);
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    void cancel() override;

private:
    float mTimeLeft; ///< seconds
};

/** The animal seeks the target point through its steering. It ends when it
    stands within 0.1 of the target, or when it has not moved for more than
    half a second: completed within half its radius, failed farther off. */
class GoalMove : public Goal<Animal>
{
public:
    explicit GoalMove(Animal* owner);
    void setTarget(const Ogre::Vector2& target) { mTarget = target; }
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    /// Locks the animal, stops seeking and turns alignment and cohesion back on.
    void cancel() override;

private:
    Ogre::Vector2 mTarget = Ogre::Vector2::ZERO;
    float mLastDistanceSq = 0.0f; ///< squared distance to the target at the last frame
    float mStuckTime = 0.0f;      ///< seconds the distance has not changed
};

/** The animal walks straight to the target point at its maximum speed,
    placed frame by frame without steering; its heading is left alone. It
    ends as the steering move does. */
class GoalMove2 : public Goal<Animal>
{
public:
    explicit GoalMove2(Animal* owner);
    void setTarget(const Ogre::Vector2& target) { mTarget = target; }
    void activate() override;
    int process(float dt) override;
    void terminate() override { mStatus = GS_INACTIVE; }
    void cancel() override {}

private:
    Ogre::Vector2 mTarget = Ogre::Vector2::ZERO;
    float mLastDistanceSq = 0.0f; ///< squared distance to the target at the last frame
    float mStuckTime = 0.0f;      ///< seconds the distance has not changed
};

/** The animal turns on the spot, at its rotation rate, to face the target
    point, playing a rotation animation. A target at the animal's own
    position gives no direction to face: the goal is completed at once. */
class GoalRotation : public Goal<Animal>
{
public:
    explicit GoalRotation(Animal* owner);
    /// The point to face; must be given before the goal is processed.
    void setTarget(const Ogre::Vector2& target);
    /// Asserts "mDesiredDirectionSet".
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    void cancel() override {}

private:
    Ogre::Vector2 mWantedDirection = Ogre::Vector2::ZERO; ///< unit, or zero when there is none
    Ogre::Vector2 mTarget = Ogre::Vector2::ZERO;
    bool mDesiredDirectionSet = false; ///< a target was given
    bool mAnimationStarted = false;    ///< a rotation animation was started
};

/** The animal turns towards the start of a route and then walks it on the
    ground at its maximum speed. Owns the route. */
class GoalNavRouteSimple : public Goal<Animal>
{
public:
    /// Directions no longer than this count as none: the first turn is skipped.
    static constexpr float kNoDirection = 0.00001f;

    /// Takes the route over; asserts "mpRoute".
    GoalNavRouteSimple(Animal* owner, Route* route);
    ~GoalNavRouteSimple() override;
    void activate() override;
    int process(float dt) override;
    void terminate() override { mStatus = GS_COMPLETED; }
    void cancel() override {}

private:
    std::unique_ptr<Route> mpRoute;
    bool mFirstTurnDone = false;
    Ogre::Vector2 mFirstDirection = Ogre::Vector2::ZERO; ///< the route's direction at its start
};

/** The animal waits for a while, doing nothing of its own; the goal is
    completed once the time has run out. */
class GoalWait : public GoalComposite<Animal>
{
public:
    GoalWait(Animal* owner, float duration);
    void activate() override { mStatus = GS_ACTIVE; }
    int process(float dt) override;
    void terminate() override { mStatus = GS_COMPLETED; }
    void cancel() override {}

private:
    float mTimeLeft; ///< seconds
};

/** The animal lies down ("sit"), keeps lying ("sitIdle") and, when its time
    has run out or a new goal is put before it, stands up ("stand") before
    anything else happens: a goal put in front interrupts it rather than
    terminating it, and it stays in front until it has stood up. */
class GoalLying : public GoalComposite<Animal>
{
public:
    GoalLying(Animal* owner, float duration);
    void activate() override;
    int process(float dt) override;
    /// Stands up, once.
    void interrupt() override;
    void cancel() override {}

    bool isStandingUp() const { return mStandingUp; }
    /// Seconds until the animal stands up.
    float getTimeLeft() const { return mTimeLeft; }

private:
    float mTimeLeft;          ///< seconds
    bool mStandingUp = false; ///< the stand-up animation was started
};

/** The animal turns to face a point and then walks there: by steering (kind
    1) or straight (any other kind), optionally within a time limit after
    which the goal counts as completed wherever the animal stands. */
class GoalGoToPlace : public GoalComposite<Animal>
{
public:
    GoalGoToPlace(Animal* owner, int moverKind);
    void setTarget(const Ogre::Vector2& target) { mTarget = target; }
    const Ogre::Vector2& getTarget() const { return mTarget; }
    void setTimeLimit(float seconds);
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    void cancel() override {}

private:
    int mMoverKind; ///< 1 steering move, otherwise straight move
    Ogre::Vector2 mTarget = Ogre::Vector2::ZERO;
    bool mHasTimeLimit = false;
    float mTimeLimit = 0.0f; ///< seconds left
};

/** The animal walks to a point over its home's navigation graph, around
    the collision dummies of its yard (past the moving and waiting ones when
    there is no way round them all): it waits when another body blocks it,
    steps aside when it collides with one that is moving, and plans again.
    The animal must use a dummy; the goal writes its route state and blocked
    flag (free, on a route, waiting for a route). Prepared before it is
    added: preparing plans the first route and fails when there is none. */
class GoalNavRoute : public GoalComposite<Animal>
{
public:
    /// Seconds the animal waits when its way is blocked.
    static const float kBlockedWaitSeconds; ///< 10
    /// Directions tried for a point to step aside to.
    static const int kEscapeDirections; ///< 10

    GoalNavRoute(Animal* owner, const Ogre::Vector2& target);
    /// Asserts "UseDummy(mpOwner)"; plans the route.
    bool prepare() override;
    /// Asserts "mPrepared".
    void activate() override;
    int process(float dt) override;
    /// Completed; the dummy is left waiting for a route, blocked.
    void terminate() override;
    /// The dummy is left waiting for a route, blocked.
    void cancel() override;
    /// Swallows "ClosestRepulsionChangeTelegram"; nothing else is handled or passed on.
    bool handleMessage(const Telegram& telegram) override;

    const Ogre::Vector2& getTarget() const { return mTarget; }
    float getTimeLeft() const { return mTimeLeft; }

private:
    Dummy& dummy() const;
    /** A route to the target around the yard's dummies becomes the subgoal;
        when they close every way, a route around only those that stand
        (free, or a worker's). */
    bool buildRoute();
    /// The yard's dummies that overlap the animal's own, the maintaining worker's left out.
    std::vector<Dummy*> collectColliding() const;
    /// Steps aside from the colliding dummies; false when that is not possible.
    bool escape(const std::vector<Dummy*>& colliding);
    void leaveWaiting();

    Ogre::Vector2 mTarget;
    float mTimeLeft; ///< seconds before a walk that is not waiting fails
};

} // namespace Game
