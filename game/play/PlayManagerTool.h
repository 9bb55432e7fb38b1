#pragma once

#include <OgrePrerequisites.h>

namespace Game
{
class Worker;

/** The manager tool as the scenario play drives it: the tool the player
    directs the family with. The in-game interface keeps it among its
    tools; the executor selects a new hand, sends him a few steps, drops the
    selection at night and puts the camera back at each season start.
    Main thread only. */
class PlayManagerTool
{
public:
    virtual ~PlayManagerTool() = default;

    /// The selected worker, or null.
    virtual Worker* getSelectedWorker() const = 0;
    /// Selects the worker as a click on him does.
    virtual void selectWorker(Worker* worker) = 0;
    /// Drops the worker selection: markers hidden, the worker's window closed.
    virtual void deselectWorker() = 0;
    /// Forgets the selected worker without touching him (he is going away).
    virtual void forgetSelectedWorker() = 0;
    /// Sends the worker walking to the point on the ground.
    virtual void sendWorkerToPoint(Worker* worker, const Ogre::Vector3& point) = 0;
    /// Drops the selections, closes the info windows and puts the camera at the scenario's start view.
    virtual void resetCamera() = 0;
};

} // namespace Game
