#pragma once

namespace Game
{
class ActiveEntity;
class Prop;
class Worker;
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
    /** The entity is about to be deleted: when it is the hovered one, the
        hover is reset (highlight off, forgotten, its hint hidden). Every
        path that deletes a pickable entity calls this first. */
    virtual void clearHover(ActiveEntity* entity) = 0;
    /// What a deletion does: the hover let go of, then out of picking.
    void forgetPickable(ActiveEntity* entity)
    {
        clearHover(entity);
        removePickable(entity);
    }
    /// The prop is about to be deleted: the prop tool, when active, drops it.
    virtual void notifyPropRemoved(Prop* prop) = 0;
    /// The worker the manager tool has selected, or null.
    virtual Worker* getSelectedWorker() const = 0;
    /// The manager tool drops its worker selection.
    virtual void deselectWorker() = 0;

protected:
    ~PickableRegistry() = default; ///< never deleted through this interface
};

} // namespace Game
