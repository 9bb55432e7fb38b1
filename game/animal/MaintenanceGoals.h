#pragma once

#include "game/animal/AnimalGoals.h"
#include "game/animal/Goal.h"

#include <string>

namespace Game
{

class Animal;
class CorralVisitor;

/// What a corral animal plays during a worker's maintenance, by goal.
enum MaintenanceAnimation
{
    MA_WAIT = 0,        ///< waiting for the worker: "milking", "idle", "cut"
    MA_ACKNOWLEDGE = 1, ///< "milking-yes", "grooming-yes", "cut-yes"
    MA_REFUSE = 2,      ///< "milking-no", "grooming-no", "cut-no"
    MA_IDLE = 3,        ///< "milking-idle", "grooming-idle", "cut-idle"
};

/** The state of the animal's species for the maintenance goal: cows are
    milked, horses groomed, sheep shorn; other species get "". */
std::string getMaintenanceAnimation(const std::string& species, MaintenanceAnimation which);

/** A corral animal waits for its worker, playing its waiting animation
    again and again, for at most 50 seconds in all; the end of the
    maintenance clears it sooner. */
class GoalWaitforMaintain : public GoalComposite<Animal>
{
public:
    static const float kWaitSeconds; ///< 50

    explicit GoalWaitforMaintain(Animal* owner);
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    void cancel() override {}
    /// Swallows the repulsion and maintenance-end telegrams; nothing is passed on.
    bool handleMessage(const Telegram& telegram) override;

    float getTimeLeft() const { return mTimeLeft; }

private:
    float mTimeLeft; ///< seconds, over every replay
};

/** A corral animal acknowledges its worker (the "-yes" animation), then
    stands still for 20 seconds, and again, until the maintenance ends. */
class GoalAcknowledgeMaintain : public GoalComposite<Animal>
{
public:
    static const float kStillSeconds; ///< 20

    explicit GoalAcknowledgeMaintain(Animal* owner);
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    void cancel() override {}
    bool handleMessage(const Telegram& telegram) override;

    int getPhase() const { return mPhase; }

private:
    int mPhase = 0; ///< 0 acknowledging, 1 standing still
};

/** A corral animal refuses a worker who failed to maintain it: it plays
    its refusal animation until the refusal time has run out, then escapes
    a few units ahead, for at most the escape time. When it finds no way to
    escape it refuses for the escape time more instead. When the goal goes,
    the worker hears that the refusal is over, unless the maintenance was
    finished with its goals kept. Phases: refusing, escaping. */
class GoalFailedMaintain : public GoalComposite<Animal>
{
public:
    /// Tries at a free point to escape to, each with up to 19 draws.
    static const int kEscapeTries;  ///< 20
    static const float kEscapeNear; ///< 1.5, units ahead of the animal
    static const float kEscapeFar;  ///< 10

    /// The visitor is not owned; asserts "mpCorralVisitor".
    GoalFailedMaintain(Animal* owner, CorralVisitor* visitor, float refusalTime, float escapeTime);
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    /// Tells the worker that the refusal is over, unless the maintenance finished with the goals kept.
    void cancel() override;
    bool handleMessage(const Telegram& telegram) override;

    int getPhase() const { return mPhase; }
    bool repeats() const { return mRepeat; }
    float getRefusalTime() const { return mRefusalTime; }
    float getEscapeTime() const { return mEscapeTime; }

private:
    CorralVisitor* mpCorralVisitor; ///< the worker's side; not owned
    float mRefusalTime;             ///< seconds of refusing left
    float mEscapeTime;              ///< seconds of escaping left
    int mPhase = 0;                 ///< 0 refusing, 1 escaping
    bool mFinished = false;         ///< the maintenance finished with the goals kept
    bool mRepeat = true;            ///< the refusal plays again until its time is out, then escapes
};

/// The idle goal with the species' maintenance-idle animation (none for other species).
class GoalMaintainIdle : public GoalIdle
{
public:
    GoalMaintainIdle(Animal* owner, float duration);

private:
    void playOnce() override;
};

} // namespace Game
