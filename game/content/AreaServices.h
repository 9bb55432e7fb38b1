#pragma once

#include <utility>
#include <vector>

namespace Game
{

/** One farm area as the scenario defines it: its id, whether it is open at
    the start, whether it counts for the farm's expansion, whether it holds
    a fishpond or bushes, and the tiles of its field set that the scenario
    covers with wild land. A plain record, filled by the scenario play. */
struct AreaDefinition
{
    int id = -1;
    bool unlockedAtStart = true;
    bool expandable = false;
    bool hasFishpond = false;
    bool hasBushes = false;
    std::vector<std::pair<int, int>> wildTiles; ///< (x, y) in the area's field set, in file order
};

/** The running scenario as the farm areas see it: the definitions of its
    areas, the value each gives a tile-content type, and the wild-cleared
    event of the scenario state. Implemented by the scenario play above the
    contents. Main thread only. */
class AreaScenario
{
public:
    /// Every area's id in the scenario's order.
    virtual std::vector<int> getAreaIds() const = 0;
    /// The area's definition; an id the scenario does not define throws QOR::Exception "Area not found id: " + id.
    virtual AreaDefinition getAreaDefinition(int areaId) const = 0;
    /// The value the area gives a content type (0 when none); an unknown area throws as above.
    virtual int getAreaValueForType(int areaId, int type) const = 0;
    /// An area that was locked at the scenario's start has been opened.
    virtual void notifyWildCleared() = 0;

protected:
    ~AreaScenario() = default; ///< never deleted through this interface
};

/// A workplace of an area that works only while the area is open (its bushes, its fishpond).
class AreaWorkplaceSite
{
public:
    /// Opening posts its first job unless it has one.
    virtual void setUnlocked(bool unlocked) = 0;

protected:
    ~AreaWorkplaceSite() = default;
};

/** What the scenario places in the farm areas beside the tile contents:
    the bushes and fishpond of each area and the flower beds. The farm
    implements it over its bush, fishpond and flower-bed managers; an area
    without bushes or a fishpond answers null. Main thread only. */
class AreaSites
{
public:
    virtual AreaWorkplaceSite* getFishpondOfArea(int areaId) = 0;
    virtual AreaWorkplaceSite* getBushesOfArea(int areaId) = 0;
    /// The flower beds of the area become available.
    virtual void unlockFlowerBeds(int areaId) = 0;

protected:
    ~AreaSites() = default;
};

} // namespace Game
