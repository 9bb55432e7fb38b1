#pragma once

#include "game/animal/AffectorReceiverListener.h"
#include "game/animal/AnimalRelationListener.h"
#include "game/animal/Goal.h"

#include <string>

namespace Game
{

class Affector;
class Animal;
class CorralVisitor;

/** The root of an animal's goal tree: whenever the animal has nothing left
    to do it chooses what comes next, it reacts to telegrams, switches the
    animal's steering behaviours, and is where a worker's maintenance
    reaches the animal. It hears the animal's affector processor and agent.
    A brain never ends: when its goals run out it becomes inactive and
    chooses again on the next frame.

    Made before its animal, which owns it once the owner is set; the animal
    processes it once a frame. The species classes below give each kind of
    animal its choices. Main thread only. */
class Brain : public GoalComposite<Animal>, public AffectorReceiverListener, public AnimalRelationListener
{
public:
    /// Stores the animal as owner and locks its movement; called once, when the animal exists.
    void setOwner(Animal* pAnimal);

    /// Chooses again when inactive, runs the goals, and goes inactive when they have ended.
    int process(float dt) override;
    void cancel() override {}

    /** A worker's maintenance starts (the animal waits for it) or ends: the
        end is told to the goals and, unless they are kept, clears them. The
        animal is shown either way. */
    virtual void setMaintain(bool start, bool keepGoals);
    /// Only corral animals are maintained: throws QOR::Exception "setFailedMaintain".
    virtual void setFailedMaintain(CorralVisitor* pVisitor, float refusalTime, float escapeTime);
    /// Forgets every goal and chooses anew (corrals call it at a season start).
    virtual void restart() {}

    void onClosestAttractionChanged() override;
    void onClosestRepulsionChanged() override;
    void onThreatGone() override {}
    void onThreatNear() override {}
    void onPreyGone() override {}
    void onPreyNear() override {}

protected:
    explicit Brain(const std::string& name);

    /// Sets the brain active and turns the steering behaviours on and off.
    void activateWith(int turnOn, int turnOff);
    /** The animal walks to a point beside the attractor and eats there for
        15 seconds; nothing without an attractor. */
    void eatAt(const Affector* attractor);
    /// The closest repulsor makes the animal flee; without one its goals are cleared.
    void fleeRepulsor();
};

/// The brain of every species without one of its own (fish, butterflies): it wanders, flees and evades.
class StupidBrain : public Brain
{
public:
    /// Seconds of each wander.
    static const float kWanderSeconds; ///< 10

    StupidBrain();
    void activate() override;
    bool handleMessage(const Telegram& telegram) override;
    void onThreatGone() override;
    void onThreatNear() override;
};

/** The brain of hens, ducks and turkeys with their cocks and chicks: they
    idle and wander, eat where they are fed, flee, and go into their coop
    (the hen-species cock flies onto its roof). While the bird is in or on
    the coop it hears no telegram. */
class HenBrain : public Brain
{
public:
    HenBrain();
    void activate() override;
    bool handleMessage(const Telegram& telegram) override;

    bool isInCoop() const { return mInCoop; }
    /// Set by the coop goals when the bird has settled in or on the coop, cleared when it has left.
    void setInCoop(bool inCoop) { mInCoop = inCoop; }

private:
    bool mInCoop = false; ///< the bird is in or on its coop
};

/** The shared brain of the corral animals: they walk about the corral on
    its navigation graph, idle, lie down (cows and sheep), and take part in
    a worker's maintenance: acknowledging it, waiting for it, or refusing
    and escaping. Their goals hear telegrams first. */
class GrazerBrain : public Brain
{
public:
    void activate() override;
    bool handleMessage(const Telegram& telegram) override;
    /// Also acknowledges a starting maintenance before waiting for it.
    void setMaintain(bool start, bool keepGoals) override;
    void setFailedMaintain(CorralVisitor* pVisitor, float refusalTime, float escapeTime) override;
    /// Ends every goal, cancelling it, and chooses anew.
    void restart() override;

    /// The brain's own clock: seconds of frames it was processed in.
    double getRunningTime() const { return mRunningTime; }
    int process(float dt) override;

protected:
    GrazerBrain(const std::string& name, bool herds, bool liesDown);

    /** Passes a repulsion change on at most once in a random while, and a
        change to the same repulsor only after a longer one. */
    void limitRepulsion();

private:
    bool mHerds;                     ///< keeps together with its group (cows, horses)
    bool mLiesDown;                  ///< may lie down instead of idling (cows, sheep)
    double mRunningTime = 0.0;       ///< seconds
    double mLastRepulsionTime = 0.0; ///< of the last repulsion change passed on
    int mLastRepulsorId = 0;         ///< the repulsor of that change
};

/// Cows herd, walk, idle and lie down; repulsion changes reach them rate-limited.
class CowBrain : public GrazerBrain
{
public:
    CowBrain();
    void onClosestRepulsionChanged() override { limitRepulsion(); }
};

/// Horses herd, walk and idle; repulsion changes reach them rate-limited.
class HorseBrain : public GrazerBrain
{
public:
    HorseBrain();
    void onClosestRepulsionChanged() override { limitRepulsion(); }
};

/// Sheep walk, idle and lie down on their own and never react to repulsors.
class SheepBrain : public GrazerBrain
{
public:
    SheepBrain();
    void onClosestRepulsionChanged() override {}
};

/** Chicks follow each other in a line behind the chick with the smallest
    id, and go and eat where they are fed. */
class ChickenBrain : public Brain
{
public:
    ChickenBrain();
    /// Adds a formation step every time, whatever goals remain.
    void activate() override;
    /// Writes the front goal's name on the animal's debug label, then runs as every brain.
    int process(float dt) override;
    bool handleMessage(const Telegram& telegram) override;
    void onClosestRepulsionChanged() override {}
};

} // namespace Game
