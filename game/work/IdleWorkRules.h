#pragma once

namespace Game
{
class Workplace;

/** What a grown worker who stands idle asks of the farm before he takes up
    work by himself: how long he idles first, whether the farm's time runs
    at all, and whether a workplace lies on land the farm has opened. The
    farm implements it over its scenario and areas and hands it to its work
    manager; without it no worker takes up work by himself. Main thread
    only. */
class IdleWorkRules
{
public:
    /// Seconds of the farm's time a worker idles before he looks for work.
    virtual float getIdleWorkDelay() const = 0;
    /// False while the farm's time stands (frozen, or its clock stopped).
    virtual bool isClockRunning() const = 0;
    /// Whether the workplace lies on the farm's open land, not in an area still locked.
    virtual bool isOnOpenLand(const Workplace& workplace) const = 0;

protected:
    ~IdleWorkRules() = default; ///< never deleted through this interface
};

} // namespace Game
