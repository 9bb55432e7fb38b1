#pragma once

#include <string>

namespace Game
{
class Worker;

/** Draws the small portraits of the workers that the game's windows show:
    a plain pose (empty pose name) and a cooking pose ("cook") per worker,
    keyed by the worker. Requests wait until refreshPortraits draws them.
    The in-game interface owns the one manager; the scenario executor asks
    for portraits as workers come, go and change. Main thread only. */
class PortraitManager
{
public:
    virtual ~PortraitManager() = default;

    /// Queues the worker's portrait in the pose; nothing is drawn yet.
    virtual void requestPortrait(Worker* worker, const std::string& pose) = 0;
    /// Draws every queued request.
    virtual void refreshPortraits() = 0;
    /// Whether the worker's plain portrait is drawn.
    virtual bool hasPortrait(const Worker* worker) const = 0;
    /// Forgets both portraits of the worker (it is leaving).
    virtual void removePortrait(Worker* worker) = 0;
    /// Forgets every portrait.
    virtual void clearPortraits() = 0;
    /// The name a picture shows the worker's portrait in the pose by: his number, then the pose.
    virtual std::string getPortraitKey(const Worker* worker, const std::string& pose) const = 0;
};

} // namespace Game
