#pragma once

namespace Game
{
class ActiveEntity;
class Workplace;

/** What the mouse can pick, as the game interface keeps it: the work
    manager registers every job icon and worker there, and a workplace takes
    its icon out before deleting it. Implemented by the game interface.
    Main thread only. */
class PickableRegistry
{
public:
    /// Registers the entity for picking in the layer.
    virtual void addPickable(ActiveEntity* entity, int layer) = 0;
    virtual void removePickable(ActiveEntity* entity) = 0;
    /// The workplace is going away: the active tool drops it.
    virtual void notifyWorkplaceRemoved(Workplace* workplace) = 0;

protected:
    ~PickableRegistry() = default; ///< never deleted through this interface
};

} // namespace Game
