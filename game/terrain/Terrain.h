#pragma once

#include "game/terrain/NavGraph.h"
#include "qor/QorSingleton.h"

#include <OgreVector.h>

#include <string>
#include <vector>

namespace Ogre
{
class AxisAlignedBox;
class Entity;
class Plane;
class Ray;
}

namespace Coll
{
class CircleArea;
}

namespace Game
{

class FaceHint;
class FieldSet;
class QuadTree;
class Tile;
struct TerrainFace;

/** The polygon of a camera-limit file's text: the child elements of the
    root's first child element, each a point of float attributes "x" and "y"
    (0 when missing). Throws QOR::Exception naming the file when the text is
    not XML, nests too deep, has no polygon, a value is not a finite number
    or fewer than two points remain. */
std::vector<Ogre::Vector2> readCameraLimits(const std::string& text, const std::string& fileName);

/// The position in the list of the field set whose node lies nearest the point; -1 for an empty list.
int findNearestByNode(const std::vector<FieldSet*>& fieldSets, const Ogre::Vector3& point);

/** The farm's ground: the triangles of the terrain mesh with a quad tree
    over them for heights, the navigation graph, the camera-limit polygon
    and the circular areas of the farm scene. Ground points are 2D (world x,
    world z). Created empty by the farm, filled once by the terrain builder
    (from the mesh or the terrain cache) and destroyed with the farm. It owns
    faces, quad tree, graph and areas. Main thread only: the height query
    remembers the last height it found. */
class Terrain : public QOR::Singleton<Terrain>
{
public:
    /// Faces and field sets reserved at construction.
    static constexpr size_t kReservedFaces = 750;
    static constexpr size_t kReservedFieldSets = 10;

    Terrain();
    virtual ~Terrain();

    /// The ground height at the point; off the terrain the last height found (0 before any).
    float getHeight(const Ogre::Vector2& point);
    /// The point on the ground: (x, height, z).
    Ogre::Vector3 getTerrainPoint(const Ogre::Vector2& point);
    /// Sets the point's y to the ground height below it.
    void snapToTerrain(Ogre::Vector3& point);
    /** The same three for a walker, whose next point lies near his last:
        his hint is read first and kept up to date, and the answers are the
        same as without it. */
    float getHeight(const Ogre::Vector2& point, FaceHint& hint);
    Ogre::Vector3 getTerrainPoint(const Ogre::Vector2& point, FaceHint& hint);
    void snapToTerrain(Ogre::Vector3& point, FaceHint& hint);
    /** The ground point vertically below where the ray crosses y = 0; the
        crossing itself goes to pPlanePoint. */
    Ogre::Vector3 rayToTerrain(const Ogre::Ray& ray, Ogre::Vector3* pPlanePoint = nullptr);
    /// The face whose triangle contains the point, or null.
    TerrainFace* findFace(const Ogre::Vector2& point) const;

    /// Takes ownership of a face (the builder and the cache add them).
    void addFace(TerrainFace* pFace);
    const std::vector<TerrainFace*>& getFaces() const { return mFaces; }
    /// Builds the quad tree over the box and every face.
    void buildQuadTree(const Ogre::AxisAlignedBox& box);
    /// Takes ownership of a quad tree restored elsewhere (the cache).
    void setQuadTree(QuadTree* pQuadTree);
    const QuadTree* getQuadTree() const { return mpQuadTree; }

    NavGraph& getNavGraph() { return mNavGraph; }
    void addNavNode(NavNode* pNavNode) { mNavGraph.addNode(pNavNode); }
    void updateNavGraph() { mNavGraph.update(); }

    /** Writes faces, quad tree and graph nodes to the cache file, through a
        temporary file so that the file is complete or absent; false on failure. */
    bool saveCache(const std::string& path) const;
    /** Reads them back into an empty terrain. Every value is checked; a file
        that is missing, of another version, damaged or inconsistent throws
        QOR::Exception naming it and leaves the terrain unchanged. */
    void loadCache(const std::string& path);

    /** Reads "<farm>.cameralimits" from the default resource group into the
        boundary polygon; a file that is not a polygon of at least two finite
        points throws QOR::Exception naming it and leaves the polygon unchanged. */
    void loadCameraLimits(const std::string& farmName);
    const std::vector<Ogre::Vector2>& getBoundaryPolygon() const { return mBoundaryPolygon; }

    /// Takes ownership of a circular area of the farm scene.
    void addCircleArea(Coll::CircleArea* pArea);
    const std::vector<Coll::CircleArea*>& getCircleAreas() const { return mCircleAreas; }

    // Field sets, owned from addFieldSet on.
    void addFieldSet(FieldSet* pFieldSet);
    const std::vector<FieldSet*>& getFieldSets() const { return mFieldSets; }
    /// The first field set with the number, or null.
    FieldSet* getFieldSet(int number) const;
    /// The field set whose node lies nearest the point, or null without field sets.
    FieldSet* getNearestFieldSet(const Ogre::Vector3& point) const;
    /// The tile, or null when the field set or the tile does not exist.
    Tile* getTile(int fieldSetNumber, int x, int y) const;
    /// Appends every tile, field sets in order.
    void collectTiles(std::vector<Tile*>& tiles) const;
    /// The first tile the ray hits, or null.
    Tile* pickTile(const Ogre::Ray& ray) const;
    void showRoadMarkers(bool show);
    void refreshRoads();
    /** Gives the field set's road sub-mesh the road or the wild-grass
        material of the farm and switches the field set clean or wild. */
    void setRoadsLook(FieldSet* fset, bool clean);
    void turnCameraSpots();

    /// Takes the overlay entity the builder made; destroyed with the terrain.
    void setTerrainOverlay(Ogre::Entity* pOverlay) { mpTerrainOverlay = pOverlay; }
    void setOverlayVisible(bool visible);

    void setName(const std::string& name) { mName = name; }
    const std::string& getName() const { return mName; }
    void setTerrainEntity(Ogre::Entity* pEntity) { mpTerrainEntity = pEntity; }
    Ogre::Entity* getTerrainEntity() const { return mpTerrainEntity; }

private:
    /// The height on the plane of the face found, or the last one with none found, which it logs.
    float heightOn(const Ogre::Plane* pPlane, const Ogre::Vector2& point);

    QuadTree* mpQuadTree;                        ///< owned; null until built or loaded
    std::vector<TerrainFace*> mFaces;            ///< owned triangles of the terrain mesh
    NavGraph mNavGraph;                          ///< the farm's walkable network
    std::vector<FieldSet*> mFieldSets;           ///< owned field sets
    Ogre::Entity* mpTerrainEntity;               ///< the farm scene's terrain entity; borrowed
    Ogre::Entity* mpTerrainOverlay;              ///< owned overlay entity of the planning tools, or null
    std::vector<Ogre::Vector2> mBoundaryPolygon; ///< the camera stays inside it
    std::string mName;                           ///< the farm the terrain was built for
    std::vector<Coll::CircleArea*> mCircleAreas; ///< owned areas of the farm scene
    float mLastHeight;                           ///< the height the last query found
};

} // namespace Game
