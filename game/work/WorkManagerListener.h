#pragma once

namespace Game
{

/** A part of the farm that works beside the work manager's workplaces and
    lives above them (the farmhouse's kitchen): the manager steps it after
    its workplaces on every fixed step and resets it at the start of a day.
    The manager owns the one it is given and deletes it after its workers
    have stood down and before its workplaces go, so the part may still
    reach its workplace while it goes. Main thread only. */
class WorkManagerListener
{
public:
    virtual ~WorkManagerListener() = default;
    /// One fixed step, after the workplaces'.
    virtual void onWorkStep() = 0;
    /// The start of a day, after the workplaces were reset.
    virtual void onWorkDayReset() = 0;
};

} // namespace Game
