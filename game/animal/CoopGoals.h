#pragma once

#include "game/animal/Goal.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Game
{

class Animal;
class AnimalHome;
class HenBrain;

/** A bird walks to its coop's ladder, climbs in ("intoCoop") and settles
    there for a while; the hen-species cock (FlyOnCoop) walks to the fence
    instead, flies up onto the roof ("flyUpRotate") and sits there for a
    shorter while. Phases: walking, climbing or flying up, settled. A failed
    walk locks the bird and fails the goal.

    Poultry with a hen brain only, in a yard with a home; the home, a coop,
    answers where the ladder and the fence are. */
class GoalGoToCoop : public GoalComposite<Animal>
{
public:
    /// Takes one of the coop's free places.
    explicit GoalGoToCoop(Animal* owner);
    /// Gives the place back unless the bird made it in.
    ~GoalGoToCoop() override;

    void activate() override;
    int process(float dt) override;
    void terminate() override;
    /// Locks the bird and turns its group behaviours back on.
    void cancel() override;

    int getPhase() const { return mPhase; }

protected:
    /// A flight onto the coop, which takes no place.
    GoalGoToCoop(Animal* owner, const char* name);

private:
    virtual Ogre::Vector2 getWalkTarget(const AnimalHome& coop) const;
    virtual const char* getClimbAnimation() const { return "intoCoop"; }
    virtual float drawSettledSeconds() const;

    int mPhase = 0;                      ///< 0 walking, 1 climbing, 2 settled
    AnimalHome* mpPlaceHolder = nullptr; ///< the coop whose place is held, or null
};

/// The hen-species cock flies onto the coop's roof and sits there a while.
class FlyOnCoop : public GoalGoToCoop
{
public:
    explicit FlyOnCoop(Animal* owner);

private:
    Ogre::Vector2 getWalkTarget(const AnimalHome& coop) const override;
    const char* getClimbAnimation() const override { return "flyUpRotate"; }
    float drawSettledSeconds() const override;
};

/** A bird in its coop climbs out ("outCoop") and, once out, faces away from
    the ladder; the cock flies down from the roof (FlyDownOfCoop, "flyDown")
    and faces away from the fence. */
class GoalGoOutOfCoop : public GoalComposite<Animal>
{
public:
    explicit GoalGoOutOfCoop(Animal* owner);
    void activate() override;
    int process(float dt) override;
    void terminate() override;
    /// Turns the bird at once to face away from where it came out.
    void cancel() override;

protected:
    GoalGoOutOfCoop(Animal* owner, const char* name);

private:
    virtual const char* getLeaveAnimation() const { return "outCoop"; }
    virtual Ogre::Quaternion getExitOrientation(const AnimalHome& coop) const;
};

/// The cock flies down from the coop's roof.
class FlyDownOfCoop : public GoalGoOutOfCoop
{
public:
    explicit FlyDownOfCoop(Animal* owner);

private:
    const char* getLeaveAnimation() const override { return "flyDown"; }
    Ogre::Quaternion getExitOrientation(const AnimalHome& coop) const override;
};

/** A chick follows the chick ahead of it (the next smaller id) in small
    steps, or leads the line (the smallest id) by drifting about; it steps
    aside from any animal that comes too close. */
class GoalMoveInFormation : public GoalComposite<Animal>
{
public:
    explicit GoalMoveInFormation(Animal* owner);
    void activate() override;
    int process(float dt) override;
    void terminate() override {}
    void cancel() override {}

private:
    /// Walks straight to the point within the time limit.
    void walkTo(const Ogre::Vector2& target, float timeLimit);
    /// Steps half a unit away from the animal, within 3 seconds.
    void escapeFrom(const Animal* pAnimal);

    int mLastThreatId = -1; ///< the animal stepped away from last, or -1
};

/// The hen brain of the bird; asserts "pHenBrain".
HenBrain* findHenBrain(const Animal* pAnimal);

} // namespace Game
