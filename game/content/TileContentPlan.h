#pragma once

#include "game/core/OBB.h"
#include "game/design/GameEnums.h"
#include "game/work/JobSite.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <array>
#include <memory>
#include <vector>

namespace Ogre
{
class Ray;
}

namespace Game
{
class Tile;
class TileContent;
class TileContentPlan;
class Workplace;

/** Hears the end of every plan, before its content goes: what shows
    something beside a plan (the ghosts of a home's free places) forgets it. */
class TileContentPlanWatcher
{
public:
    virtual void onPlanDeleted(const TileContentPlan* pTileContentPlan) = 0;

protected:
    ~TileContentPlanWatcher() = default; ///< never deleted through this interface
};

/** One planned content of the farm: the tiles of the terrain's grid it
    occupies, its tile-content type, the workplace at which its jobs are
    posted and the content that lives on it, with where that content stands
    and the rectangle by which the pointer picks it. Beside the plans this
    class holds the shape rules that say which sets of tiles form a content
    of a type.

    The tile-content manager creates, keeps and deletes plans; a plan owns
    its content, not its workplace (the work manager's) nor its tiles. The
    destructor takes the plan off every tile it occupies. Main thread only. */
class TileContentPlan : public JobSite
{
public:
    /// A shape: cell (row, column) set for a tile at (min x + column, min y + row).
    struct ShapeTemplate
    {
        static constexpr int kSide = 6;
        std::array<std::array<int, kSide>, kSide> cells{}; ///< row-major
        int tiles = 0;                                     ///< cells set
    };

    TileContentPlan();
    ~TileContentPlan() override;
    TileContentPlan(const TileContentPlan&) = delete;
    TileContentPlan& operator=(const TileContentPlan&) = delete;

    /// Fills the shape lists once; nothing when they are filled.
    static void initShapeTemplates();

    /** The one watcher of the plans' ends (not owned), or null for none.
        It must unset itself before it goes. */
    static void setWatcher(TileContentPlanWatcher* pWatcher);
    static TileContentPlanWatcher* getWatcher();

    // Construction and content
    /** Occupies the tiles in order (asserts "mTilesOccupied.empty()" and
        "!tiles.empty()"), gives each a construction icon of the type unless
        it is wild land, and places the plan. The type itself is the caller's. */
    void setTiles(const std::vector<Tile*>& tiles, TileContentType type);
    /// Takes the content over; asserts "tc != NULL" and "mpContent == NULL".
    void setContent(TileContent* tc);
    /// Builds the content (asserts "mpContent != NULL"); restored after loading.
    void buildContent(bool restored);
    /// Occupies one more tile; asserts "tile != NULL".
    void addTile(Tile* tile);
    /// Frees the tile; asserts "tile != NULL".
    void removeTile(Tile* tile);

    const std::vector<Tile*>& getTiles() const { return mTilesOccupied; }
    TileContentType getType() const { return mType; }
    void setType(TileContentType type) { mType = type; }
    Workplace* getWorkplace() const override { return mpWorkplace; }
    void setWorkplace(Workplace* workplace) { mpWorkplace = workplace; }
    TileContent* getContent() const { return mpContent.get(); }
    const Ogre::Vector3& getContentPosition() const { return mContentPosition; }
    const Ogre::Quaternion& getContentOrientation() const { return mContentOrientation; }
    const OrientedRect& getPickRect() const { return mPickRect; }

    // What the job factory reads
    int getContentType() const override { return mType; }
    JobSiteContent* getSiteContent() const override;

    // Queries
    /// The ray hits the pick rectangle strictly within its edges.
    bool intersects(const Ogre::Ray& ray) const;
    /// The extent in tiles along x and y.
    Ogre::Vector2 getSizeInTiles() const;
    /// The tile with the least x and y (for rectangular plans); null without tiles.
    Tile* getCornerTile() const;
    /// Each own tile's neighbour in the direction that exists and is not on this plan.
    void getOuterNeighbours(std::vector<Tile*>& list, int direction) const;
    /// Each own tile whose neighbour in the direction is missing or not on this plan.
    void getOwnBorderTiles(std::vector<Tile*>& list, int direction) const;
    /// Every tile of the plan shows the plan's type in its normal look; asserts "pTileContentPlan".
    static void refreshTileIcons(TileContentPlan* pTileContentPlan);
    /// After loading: the plan's tiles show its type again.
    void restoreIcons() { refreshTileIcons(this); }

    /// Places the content and the pick rectangle over the tiles.
    void updatePlacement(bool useContentOrientation);

    // Functions over tile lists
    /// The smallest x and y of the tiles; nothing is written for an empty list.
    static void getMinTileCoords(const std::vector<Tile*>& tiles, int& x, int& y);
    /// Each tile's neighbour in the direction that exists and is not in the list; asserts "pAdjacentTiles".
    static void getAdjacentTiles(const std::vector<Tile*>& tiles, int direction, std::vector<Tile*>* pAdjacentTiles);
    /// Each tile whose neighbour in the direction is missing or not in the list; asserts "pBorderTiles".
    static void getBorderTiles(const std::vector<Tile*>& tiles, int direction, std::vector<Tile*>* pBorderTiles);
    /// The mean world position of the tiles.
    static Ogre::Vector3 getTilesCenter(const std::vector<Tile*>& tiles);
    /// Appends each tile's ground position (x, z); asserts "pVector2s".
    static void getTilePositions2D(const std::vector<Tile*>& tiles, std::vector<Ogre::Vector2>* pVector2s);
    /// No tile of the list has a plan.
    static bool areTilesFree(const std::vector<Tile*>& tiles);
    /** One plan per tile (patches, orchards, coops, wild land, parks) or
        one over several (fields, corrals); any other type throws
        QOR::Exception "Undefined property for given content type". */
    static bool isPerTileType(int type);
    /** The tiles form a content of the type; a type other than TC_CLEAR
        to TC_PARK throws QOR::Exception "Can't evaluate". */
    static bool isValidShape(const std::vector<Tile*>& tiles, int type);
    static bool isValidFieldShape(const std::vector<Tile*>& tiles);
    static bool isValidCorralShape(const std::vector<Tile*>& tiles);
    /// Whether the drawn tiles, grown or shrunk on the side, still form a content of the type.
    static bool canResize(int direction, bool grow, std::vector<Tile*> tiles, int type);
    /// Grows or shrinks the plan on the side; growing needs free neighbours there.
    void resize(int direction, bool grow);

private:
    static bool matchesShapeTemplate(const std::vector<Tile*>& tiles, const std::vector<ShapeTemplate>& shapes);

    std::vector<Tile*> mTilesOccupied;      ///< not owned, in the order added
    std::unique_ptr<TileContent> mpContent; ///< owned; null until setContent
    Workplace* mpWorkplace = nullptr;       ///< the work manager's
    TileContentType mType = TC_CLEAR;
    OrientedRect mPickRect; ///< where the pointer picks the plan
    Ogre::Vector3 mContentPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion mContentOrientation = Ogre::Quaternion::IDENTITY;
};

} // namespace Game
