#pragma once

#include <OgreVector.h>

#include <string>

namespace Game
{
class ActivityProgressAnim;
struct AnimationStep;

/** A member of the farm's workforce: a figure with its traits, a queue of
    assignments and a current state, created, updated and removed by the
    work manager.

    Declared here only as far as jobs, activities and workplaces ask a
    worker things; the worker itself, with its figure, traits, assignments
    and states, fills this class in, and the tests stand in for it. */
class Worker
{
public:
    virtual ~Worker() = default;

    /// The figure's ground position (world x, world z).
    virtual Ogre::Vector2 getPosition2D() const = 0;
    /// The figure's facing direction on the ground.
    virtual Ogre::Vector2 getDirection2D() const = 0;
    /// Seconds of the figure's animation of that name.
    virtual float getAnimationLength(const std::string& name) const = 0;
    /** Fills the step from an activity's progress animation: its name,
        transitions, walk distance per cycle, cycles as the play count, no
        loop, and its marks. */
    virtual void makeAnimationStep(const ActivityProgressAnim& anim, AnimationStep& step) const = 0;
    /// Aborts the current assignment, when there is one; a silent abort says no refusal.
    virtual void cancelAssignment(bool silent) = 0;
};

} // namespace Game
