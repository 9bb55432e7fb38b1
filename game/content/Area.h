#pragma once

#include "game/content/AreaServices.h"

#include <memory>
#include <vector>

namespace Game
{
class AreaManager;
class FieldSet;
class Terrain;
class Tile;
class TileContentManager;

/** One area of the farm: a field set of the terrain's tile grid that is
    open or locked. A locked area lies under wild land and opens when its
    last wild tile is cleared; an open area shows clean roads, lets its
    bushes and fishpond be worked and makes its flower beds available.

    States: locked or unlocked. It starts as the scenario defines it (a new
    farm) or as saved (a loaded farm); nothing locks it again during play.
    Owned by the area manager; its links (definition, field set, bushes,
    fishpond) are set by the manager. Main thread only. */
class Area
{
public:
    Area() = default;
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    /// Takes the definition's id and keeps the definition.
    void init(const AreaDefinition& definition);

    int getId() const { return mId; }
    bool isUnlocked() const { return mUnlocked; }
    /// Saved but not used by the area itself.
    bool isClearing() const { return mClearing; }
    /// The saved flags of a loaded farm, before the manager links the area.
    void restoreState(bool unlocked, bool clearing);

    /// The value the scenario's area gives the content type (0 when none).
    int getTileContentLimit(int type) const;
    bool isExpandable() const { return mDefinition.expandable; }
    const AreaDefinition& getDefinition() const { return mDefinition; }
    FieldSet* getFieldSet() const { return mpFieldSet; }

    /** Opens or closes the area: roads, bushes, fishpond and, when opening,
        the flower beds. An area that was locked at the scenario's start
        announces the cleared wild land once, when it really goes from
        locked to unlocked; applying the same state again (after loading)
        announces nothing. */
    void setUnlocked(bool unlocked);
    /// Applies the stored flag again (after linking).
    void applyState();
    /// Opens the area when the wild land on the tile is its last.
    void unlockIfRequirementsMet(const Tile* tile);
    /// A new farm: the definition's start state, then the clearing jobs of its wild land.
    void resetToStart();
    /// An expandable area posts the clearing job of each of its wild tiles that still has standing trees.
    void postClearingJobs();
    /** True when no wild land of the area's field set stands on another
        tile than this one (the one being removed); true without wild land. */
    bool isLastWildTile(const Tile* tile) const;

    /// Saves or loads "id", "unlocked" and "clearing"; the links are made again by the manager.
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    friend class AreaManager;

    int mId = -1;                            ///< the scenario area's id
    bool mUnlocked = false;                  ///< saved as "unlocked"
    bool mClearing = false;                  ///< saved as "clearing"
    AreaManager* mpManager = nullptr;        ///< not owned
    AreaDefinition mDefinition;              ///< a copy of the scenario's definition
    FieldSet* mpFieldSet = nullptr;          ///< the terrain's field set with the area's id; not owned
    AreaWorkplaceSite* mpFishpond = nullptr; ///< only when the definition has one; not owned
    AreaWorkplaceSite* mpBushes = nullptr;   ///< only when the definition has them; not owned
};

/** The farm's areas, one per area of the scenario's definition, in its
    order. The farm owns the manager: its builder creates the areas of a
    new farm, the loader restores the saved ones and the farm links them
    once it has been built or loaded; the scenario play passes the
    tile-content manager's reports of removed wild land on to it. Main
    thread only. */
class AreaManager
{
public:
    /// The sites may be null on a farm without bushes, fishponds or flower beds.
    AreaManager(AreaScenario& scenario, Terrain& terrain, TileContentManager& contents, AreaSites* sites);
    ~AreaManager();
    AreaManager(const AreaManager&) = delete;
    AreaManager& operator=(const AreaManager&) = delete;

    /// A new farm: an area per scenario area, linked and reset to its start.
    void createAreas();
    /// After building or loading: every area linked again and its state applied.
    void initAreas();
    /** Links the area to its definition, field set, fishpond and bushes and
        applies its state. An id the scenario does not define throws from
        the scenario; an area without a field set of its id throws
        QOR::Exception naming the area. */
    void linkArea(Area* area);
    /// A loaded farm's area with its saved flags; linked by initAreas.
    Area* restoreArea(int id, bool unlocked, bool clearing);

    /// The area with the id; none throws QOR::Exception "Area not found id: " + id.
    Area* getArea(int id) const;
    /// The area with id 1.
    Area* getMainArea() const;
    /// The area with the next id when the scenario has one, else null; asserts "ar".
    Area* getNextArea(const Area* ar) const;
    /// The first expandable area that is still locked, or null.
    Area* getNextLockedArea() const;
    /// The wild land on the tile of the area is going: the area opens when it was its last.
    void unlockIfRequirementsMet(int areaId, const Tile* tile);
    /// Deletes every area.
    void clear();

    /** Saves "areas", or loads them in place of the manager's (linked by
        initAreas). An id that the scenario lacks or that comes twice throws
        QOR::Exception naming it; nothing of a refused list is kept. */
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

    /// An area's flag changed (called by the area).
    void onAreaUnlockChanged(Area& area, bool opened);

    const std::vector<std::unique_ptr<Area>>& getAreas() const { return mAreas; }
    AreaScenario& getScenario() const { return mScenario; }
    Terrain& getTerrain() const { return mTerrain; }
    TileContentManager& getContents() const { return mContents; }

private:
    AreaScenario& mScenario;                   ///< the running scenario
    Terrain& mTerrain;                         ///< field sets and their roads
    TileContentManager& mContents;             ///< the wild land on the tiles
    AreaSites* mpSites;                        ///< bushes, fishponds and flower beds, or null
    std::vector<std::unique_ptr<Area>> mAreas; ///< in the scenario's order
};

} // namespace Game
