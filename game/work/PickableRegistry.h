#pragma once

namespace Game
{
class ActiveEntity;

/** What the mouse can pick, as the game interface keeps it: the work
    manager registers every job icon there, and a workplace takes its icon
    out before deleting it. Implemented by the game interface. Main thread
    only. */
class PickableRegistry
{
public:
    virtual void removePickable(ActiveEntity* entity) = 0;

protected:
    ~PickableRegistry() = default; ///< never deleted through this interface
};

} // namespace Game
