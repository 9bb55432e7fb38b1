#pragma once

namespace Game
{
class Activity;
class AnimationBlock;
class Worker;

/** Turns an activity type's progress animations into the animation block a
    worker plays for one activity: how many cycles of the animations, how
    often the work animation repeats within a cycle, where random fatigue
    animations are slipped in and which animations play in the first cycle
    only. The block's length at the worker's speed becomes the activity's
    time, so the activity ends when its animation does.

    Kept by the worker's activity state; it holds nothing between plans.
    Draws from QOR's random numbers. Main thread only. */
class ActivityAnimPlanner
{
public:
    /** Plans the block for the worker and sets the activity's time to its
        real length; returns that length, or 0 for a type whose time depends
        on its content ("content_dependent"). A type that is neither walking
        nor content dependent needs a planned time above 0. Asserts
        "!IsInfinite(efficiency)", "efficiency > 0" and "speed > 0"; a type
        whose animations give no cycle throws Ogre::InvalidStateException
        naming it. */
    float plan(Activity* act, const Worker* worker, float speed, float efficiency, int fatigueCount,
               AnimationBlock& block) const;

    /** Fills the block with the cycles that take at least `duration`
        animation seconds (one cycle for `content`, the cycles of the walk
        when `walkDist` is above 0) and fatigueCount fatigue animations, and
        returns the block's real seconds at the speed. */
    float planCycles(const Activity* act, const Worker* worker, float speed, float duration, int fatigueCount,
                     float walkDist, bool content, AnimationBlock& block) const;
};

} // namespace Game
