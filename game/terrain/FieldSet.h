#pragma once

#include "game/design/GameEnums.h"

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Game
{

class FieldSet;
class NavGraph;
class NavNode;
class Tile;
class TileContentPlan;
class TilePlanIcon;

/// Identifies a tile in a saved farm.
struct TileKey
{
    int x;          ///< tile x in its field set
    int y;          ///< tile y in its field set
    int fieldSetId; ///< the field set's number
};

/** A plan as the roads tell plans apart: an existing plan (null for none) or
    a plan not put yet, by a number above 0, unlike every other plan. */
struct RoadPlan
{
    const TileContentPlan* plan = nullptr; ///< an existing plan, or null
    int newPlan = 0;                       ///< above 0: a plan not put yet

    bool operator==(const RoadPlan& other) const { return plan == other.plan && newPlan == other.newPlan; }
    bool operator!=(const RoadPlan& other) const { return !(*this == other); }
    /// Neither an existing plan nor a new one: free land.
    bool isFree() const { return !plan && newPlan == 0; }
};

/// A tile and the plan it would carry in a layout not put yet.
struct TilePlanChange
{
    Tile* tile;    ///< a tile of the field set
    RoadPlan plan; ///< what it would carry
};

/** One 6 x 6 square of plannable land, authored as a scene node centred on
    the square. Made by the terrain builder, owned by its field set; owns
    its plan icon once made. Neighbours by direction: 0 at x + 1, 1 at
    y + 1, 2 at x - 1, 3 at y - 1. */
class Tile
{
public:
    /// Half the side of a tile's square.
    static constexpr float kHalfSize = 3.0f;

    Tile(Ogre::SceneNode* sn, int x, int y);
    ~Tile();
    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;

    /// World position of corner 0 to 3; any other index throws.
    Ogre::Vector3 getCorner(int index) const;
    Tile* getNeighbour(int direction) const;
    void setNeighbour(Tile* t, int idx);
    /// How many tiles follow one another from this one in the direction, itself not counted.
    int countInDirection(int direction) const;
    /// Whether the ray hits the tile's square.
    bool intersects(const Ogre::Ray& ray) const;

    /** Puts the plan (not owned; null for none) on the tile and hands it to
        the plan icon, which must exist. */
    void setPlan(TileContentPlan* pPlan);
    /// Forgets the plan, and so does the icon: the plan may be deleted next.
    void clearPlan();
    TileContentPlan* getPlan() const { return mpPlan; }
    /// The plan's tile-content type; TC_CLEAR without a plan.
    TileContentType getContentType() const;

    /** Makes the tile's plan icon, showing the construction entity of
        TC_CLEAR, with its node hidden. Needs the tile contents' services. */
    void createPlanIcon();
    /** Gives the tile's icon the entity of its plan's type, unless the tile is
        wild land or the icon shows that type already, and its normal look. */
    static void updatePlanIcon(Tile* pTile);
    /// The icon; asserts that it was made.
    TilePlanIcon* getPlanIcon() const;

    int getX() const { return mX; }
    int getY() const { return mY; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    FieldSet* getFieldSet() const { return mpFieldSet; }
    void setFieldSet(FieldSet* pFieldSet) { mpFieldSet = pFieldSet; }
    int getFieldSetId() const;
    TileKey getKey() const;

private:
    void refreshPlanIcon();

    FieldSet* mpFieldSet;                         ///< the field set holding the tile
    Ogre::SceneNode* mpNode;                      ///< the tile's node at the square's centre
    int mX;                                       ///< x in the field set
    int mY;                                       ///< y in the field set
    Tile* mpNeighbours[4];                        ///< neighbours by direction, or null
    TileContentPlan* mpPlan;                      ///< the planned content, or null
    std::unique_ptr<TilePlanIcon> mpTilePlanIcon; ///< the plan icon, once made
};

/** A road marker between two tiles with its navigation node: open (shown
    and walkable) or closed. Made by the terrain builder, owned by its field
    set; the node belongs to the terrain's graph. */
class FieldRoad
{
public:
    explicit FieldRoad(Ogre::SceneNode* sn);

    /// Shows or hides the marker and enables or disables the node.
    void setOpen(bool open);
    bool isOpen() const { return mOpen; }

    Ogre::SceneNode* getNode() const { return mpNode; }
    Tile* getTileBehind() const { return mpTileBehind; }
    Tile* getTileInFront() const { return mpTileInFront; }
    void setTileBehind(Tile* pTile) { mpTileBehind = pTile; }
    void setTileInFront(Tile* pTile) { mpTileInFront = pTile; }
    NavNode* getNavNode() const { return mpNavNode; }
    void setNavNode(NavNode* pNavNode) { mpNavNode = pNavNode; }

private:
    bool mOpen;              ///< shown and walkable
    Ogre::SceneNode* mpNode; ///< the marker
    Tile* mpTileBehind;      ///< tile behind the marker, or null
    Tile* mpTileInFront;     ///< tile in front of the marker, or null
    NavNode* mpNavNode;      ///< the road's node in the terrain's graph
};

/** A group of tiles with the roads between them, authored as a scene node
    named "fieldset<N>". Clean when its farm area is unlocked, wild (the
    state it starts in) when locked. Made by the terrain builder, owned by
    the terrain; owns its tiles and roads, not the navigation nodes. */
class FieldSet
{
public:
    FieldSet(Ogre::SceneNode* sn, int number);
    virtual ~FieldSet();
    FieldSet(const FieldSet&) = delete;
    FieldSet& operator=(const FieldSet&) = delete;

    int getId() const { return mNumber; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    /// The tile at x, y; throws when there is none.
    Tile* getTile(int x, int y) const;
    const std::vector<Tile*>& getTiles() const { return mTiles; }
    const std::vector<FieldRoad*>& getRoads() const { return mRoads; }
    const std::vector<NavNode*>& getNavNodes() const { return mNavNodes; }

    void addTile(Tile* pTile);
    void addRoad(FieldRoad* pRoad);
    void addNavNode(NavNode* pNavNode);

    /// Stores the node under the key unless the key is taken.
    void addCameraSpot(Ogre::SceneNode* pNode, int key);
    Ogre::SceneNode* getCameraSpot(int key) const;
    void setPlanCamera(Ogre::SceneNode* pNode) { mpPlanCamera = pNode; }
    Ogre::SceneNode* getPlanCamera() const { return mpPlanCamera; }
    /// Pitches every camera spot and the plan camera by -90 degrees.
    void turnCameraSpots();

    void showRoadMarkers(bool show);
    /// Opens the roads where plans differ or a side is free, closes the others.
    void refreshRoads();
    /// A tile-block node is enabled while one of its links is.
    void updateNavNodes();
    /** The tiles of the plans that would lose their way from the point, were
        the tiles of the changes to carry the plans given there (the others
        keeping theirs): of every plan on the field set, and of every new plan
        of the changes. A plan loses its way when a route from the point
        reaches it now and would not then, or when it would be reached with
        the free land around it planned (every road beside a free tile open)
        and would not be then: a plan behind free land is not reached until
        that land is planned, but a corral laid over it takes that way for
        good. Worked out on the graph with the roads of each layout (the rule
        of refreshRoads and updateNavNodes) without changing a road or a
        node; routes start, as a worker's do, at the enabled node nearest the
        point. Empty on wild land, where the roads do not follow the plans. */
    std::vector<Tile*> findCutOffTiles(const std::vector<TilePlanChange>& changes, const NavGraph& graph,
                                       const Ogre::Vector2& from) const;

    /** Shows the clean or the wild scene part and closes every road until
        the next refresh; the road nodes stay walkable on wild land. */
    void setClean(bool clean);
    bool isClean() const { return mClean; }

private:
    /** The tiles a route from the point reaches with the tiles carrying the
        plans planOf gives; with freeLandOpen every road beside a free tile
        counts as open, as it would with each free tile planned on its own. */
    std::set<const Tile*> findReachedTiles(const std::function<RoadPlan(const Tile*)>& planOf, bool freeLandOpen,
                                           const NavGraph& graph, const Ogre::Vector2& from) const;

    Ogre::SceneNode* mpNode;                      ///< the field set's node
    int mNumber;                                  ///< the number after "fieldset"
    std::vector<Tile*> mTiles;                    ///< owned, in scene order
    std::vector<FieldRoad*> mRoads;               ///< owned, in scene order
    std::vector<NavNode*> mNavNodes;              ///< tile-block nodes; the graph owns them
    bool mClean;                                  ///< the farm area is unlocked
    std::map<int, Ogre::SceneNode*> mCameraSpots; ///< flower cameras by key
    Ogre::SceneNode* mpPlanCamera;                ///< the plan camera, or null
};

} // namespace Game
