#pragma once

#include "game/terrain/NavGraph.h"

#include <OgrePrerequisites.h>

#include <string>
#include <vector>

namespace Game
{

class FieldSet;
class Terrain;

/** The mesh time stored in a terrain cache's stamp file: 0 when there is no
    such file. A stamp that is not a whole number of seconds (optionally
    followed by white space) throws QOR::Exception naming the file. */
long readCacheStamp(const std::string& path);

/** Fills the farm's terrain while the farm scene loads: sorts the scene's
    nodes into field sets, tiles, roads and camera spots, then builds the
    faces, the quad tree and the mesh graph from the terrain mesh, or loads
    them from the terrain cache in the user folder, and links the field
    sets into the graph. Used for one farm only: fed node by node, finished
    once, asked once for the overlay, then deleted. Main thread only. */
class TerrainBuilder
{
public:
    /// Path value: the first float of the terrain mesh's third texture-coordinate set.
    static constexpr size_t kPathIndex = 4;

    /** The mesh files lie below dataPath ("models/farms/<farm>/"), the cache
        files in userPath. */
    TerrainBuilder(Terrain* t, Ogre::SceneManager* pSceneManager, const std::string& dataPath,
                   const std::string& userPath);
    virtual ~TerrainBuilder();
    TerrainBuilder(const TerrainBuilder&) = delete;
    TerrainBuilder& operator=(const TerrainBuilder&) = delete;

    /// Sorts a node of the farm scene by its name, in creation order.
    void onNodeCreated(Ogre::SceneNode* pNode);
    /// Builds or loads the terrain data and completes the field sets.
    void finish(Ogre::Entity* ent, const std::string& farmName);
    /// Creates the planning tools' overlay entity of the terrain mesh.
    void createTerrainOverlay(const std::string& materialName);
    /// The cache files of a terrain mesh: mesh name + ".cache" and + ".lastCache".
    std::string getCachePath() const;
    std::string getStampPath() const;

private:
    void buildOrLoad(Ogre::Mesh* mesh);
    void buildFromMesh(Ogre::Mesh* mesh);
    void linkTiles();
    void assignRoadTiles(FieldSet* pFieldSet);
    void linkNeighbours(FieldSet* pFieldSet);
    void createTileNavNodes(FieldSet* pFieldSet);

    Terrain* mpTerrain;                            ///< the terrain filled
    Ogre::SceneManager* mpSceneManager;            ///< where the farm scene is loaded
    std::string mDataPath;                         ///< the data folder
    std::string mUserPath;                         ///< the user folder, for the cache
    std::vector<NavGraph::VertexSet*> mVertexSets; ///< owned vertex sets of the mesh build
    Ogre::Mesh* mpTerrainMesh;                     ///< the terrain mesh; null until finish
    FieldSet* mpCurrentFieldSet;                   ///< receives the tiles, roads and cameras that follow it
    std::vector<FieldSet*> mFieldSets;             ///< made so far; the terrain owns them once linked
    bool mUsed;                                    ///< finish ran
};

} // namespace Game
