/*
 * Turns a farm scene into a filled terrain. While the scene loads, onNodeCreated sorts its nodes
 * by name into field sets; finish then takes the faces and the mesh's part of the graph from the
 * cache, or builds them from the mesh and writes the cache anew. After that the tiles and roads
 * are linked into the graph and the field sets pass to the terrain one by one. finish runs once,
 * after the nodes, and createTerrainOverlay needs the mesh that finish remembers.
 */
#include "game/terrain/TerrainBuilder.h"

#include "game/core/TerrainFace.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <OgreEdgeListBuilder.h>
#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreMesh.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace Game
{

namespace
{
const float kRoadSideReach = 6.0f;   ///< a tile farther than this from a road marker is on neither side
const float kRoadToRoad = 3.6f;      ///< road nodes link to road nodes nearer than this
const float kRoadToTileBlock = 4.8f; ///< ... and to tile-block nodes nearer than this
/** The ground is drawn before everything laid see-through on it (the
    overlay, shadows, the flower tool's spot markers): those write no depth,
    and ground drawn after them would paint over them. */
const Ogre::uint8 kGroundQueue = Ogre::RENDER_QUEUE_2;
// Ogre draws lower queue numbers first and RENDER_QUEUE_2 is 20, so the overlay comes after the
// ground.
const Ogre::uint8 kOverlayQueue = 25; ///< render queue of the terrain overlay
const Ogre::ColourValue kOverlayColour(1.0f, 1.0f, 1.0f, 0.4f);

bool startsWith(const std::string& text, const std::string& word)
{
    return text.compare(0, word.size(), word) == 0;
}

/// A one-character number: a non-digit reads as 0.
int digitValue(char c)
{
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

/// Modification time of a file in seconds since 1970; 0 when it cannot be read.
long fileTime(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return static_cast<long>(info.st_mtime);
}

/// An exception's own message, without the line that tells where it was thrown.
std::string messageOf(const std::exception& e)
{
    const std::string text = e.what();
    // Without the marker find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find("\nThrown in "));
}

/// More than any stamp we write: a longer file is not a stamp.
const size_t kMaxStampBytes = 64;
} // namespace

long readCacheStamp(const std::string& path)
{
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return 0;
    const std::string problem = QOR::findFileProblem(path);
    if (!problem.empty())
        QOR_THROW("Can't read the terrain cache stamp " + path + ": " + problem);
    std::ifstream file(path, std::ios::binary);
    // The buffer holds one byte more than the longest stamp: a read that fills all 65 shows that
    // the file is too long, without reading the rest of it.
    std::string text(kMaxStampBytes + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxStampBytes)
        QOR_THROW("The terrain cache stamp " + path + " is longer than a stamp");
    long stamp = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(begin, end, stamp);
    const char* rest = read.ptr;
    while (read.ec == std::errc() && rest != end && std::isspace(static_cast<unsigned char>(*rest)))
        ++rest;
    // The whole text must be one number, with white space allowed after it only: "1234\n" gives
    // 1234, while an empty file, "12x" or a number too large for a long throws.
    if (read.ec != std::errc() || rest != end)
        QOR_THROW("The terrain cache stamp " + path + " is not a time: \"" + QOR::clipText(text) + "\"");
    return stamp;
}

TerrainBuilder::TerrainBuilder(Terrain* t, Ogre::SceneManager* pSceneManager, const std::string& dataPath,
                               const std::string& userPath)
    : mpTerrain(t)
    , mpSceneManager(pSceneManager)
    , mDataPath(dataPath)
    , mUserPath(userPath)
    , mpTerrainMesh(nullptr)
    , mpCurrentFieldSet(nullptr)
    , mUsed(false)
{
    QOR_ASSERT(t);
}

TerrainBuilder::~TerrainBuilder()
{
    for (NavGraph::VertexSet* pSet : mVertexSets)
        delete pSet;
    // Field sets not handed to the terrain yet are still ours.
    for (FieldSet* pFieldSet : mFieldSets)
    {
        // The terrain's own list tells which field sets were handed over, so a linkTiles cut short
        // by an exception neither leaks nor frees one twice. The terrain must still exist here.
        const std::vector<FieldSet*>& owned = mpTerrain->getFieldSets();
        if (std::find(owned.begin(), owned.end(), pFieldSet) == owned.end())
            delete pFieldSet;
    }
}

// The part after the first underscore decides the kind of node; a name without one can only open a
// new field set, as "fieldset3" does with number 3. Tiles, roads and cameras go to the field set
// opened last, so its node must be created before theirs. A tile's last two characters are its x
// and y: "a_field12" is tile (1, 2), which limits each coordinate to 0 to 9.
void TerrainBuilder::onNodeCreated(Ogre::SceneNode* pNode)
{
    const std::string& name = pNode->getName();
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos)
    {
        if (startsWith(name, "fieldset"))
        {
            mpCurrentFieldSet = new FieldSet(pNode, std::atoi(name.c_str() + 8));
            mFieldSets.push_back(mpCurrentFieldSet);
        }
        return;
    }
    const std::string rest = name.substr(underscore + 1);
    if (startsWith(rest, "field"))
    {
        QOR_ASSERT(mpCurrentFieldSet);
        const int x = name.size() >= 2 ? digitValue(name[name.size() - 2]) : 0;
        mpCurrentFieldSet->addTile(new Tile(pNode, x, digitValue(name.back())));
    }
    else if (startsWith(rest, "road"))
    {
        QOR_ASSERT(mpCurrentFieldSet);
        mpCurrentFieldSet->addRoad(new FieldRoad(pNode));
    }
    else if (startsWith(rest, "flowercamera"))
    {
        QOR_ASSERT(mpCurrentFieldSet);
        // An Ogre camera looks along its local -Z; this quarter turn points that axis along the
        // node's former -Y, straight down for an upright node.
        pNode->pitch(Ogre::Degree(-90.0f), Ogre::Node::TS_LOCAL);
        mpCurrentFieldSet->addCameraSpot(pNode, digitValue(name.back()));
    }
    else if (startsWith(rest, "plancamera"))
    {
        QOR_ASSERT(mpCurrentFieldSet);
        mpCurrentFieldSet->setPlanCamera(pNode);
    }
}

// The order matters. The mesh is remembered first because the cache paths are made from its name.
// The cache is written inside buildOrLoad, before linkTiles adds the tile and road nodes, so it
// holds none of them and they are made anew on each run. The graph is updated once all nodes are
// in. If the camera limits throw, entity and name stay unset.
void TerrainBuilder::finish(Ogre::Entity* ent, const std::string& farmName)
{
    QOR_ASSERT(ent != NULL);
    QOR_ASSERT(!mUsed && "Used again!");
    QOR_ASSERT(!mFieldSets.empty());
    mpTerrainMesh = ent->getMesh().get();
    ent->setRenderQueueGroup(kGroundQueue);
    buildOrLoad(mpTerrainMesh);
    linkTiles();
    mpTerrain->updateNavGraph();
    mpTerrain->turnCameraSpots();
    mpTerrain->loadCameraLimits(farmName);
    mpTerrain->setTerrainEntity(ent);
    mpTerrain->setName(farmName);
    mUsed = true;
}

std::string TerrainBuilder::getCachePath() const
{
    QOR_ASSERT(mpTerrainMesh);
    return mUserPath + mpTerrainMesh->getName() + ".cache";
}

std::string TerrainBuilder::getStampPath() const
{
    QOR_ASSERT(mpTerrainMesh);
    return mUserPath + mpTerrainMesh->getName() + ".lastCache";
}

void TerrainBuilder::buildOrLoad(Ogre::Mesh* mesh)
{
    QOR_ASSERT(mesh);
    const std::string& meshName = mesh->getName();
    // The farm is the mesh name up to the first underscore: "meadow_terrain.mesh" lies in the
    // folder "meadow".
    const std::string farm = meshName.substr(0, meshName.find('_'));
    const std::string meshPath = mDataPath + "models/farms/" + farm + "/" + meshName;
    const long current = fileTime(meshPath);
    long stored = 0;
    try
    {
        stored = readCacheStamp(getStampPath());
    }
    catch (const QOR::Exception& e)
    {
        QOR::logMessage(QOR::classChannel<TerrainBuilder>(), messageOf(e) + "; rebuilding the terrain cache",
                        QOR::LL_WARNING);
    }

    // Any difference in time rebuilds, so a mesh replaced by an older file is noticed too. 0 means
    // that no time is known; without the second test a missing stamp and an unreadable mesh time
    // would count as a match.
    if (stored == current && stored != 0)
    {
        try
        {
            // loadCache leaves the terrain unchanged when it throws, so the build from the mesh
            // below starts from an empty one.
            mpTerrain->loadCache(getCachePath());
            return;
        }
        catch (const std::exception& e)
        {
            QOR::logMessage(QOR::classChannel<TerrainBuilder>(),
                            "The terrain cache " + getCachePath() +
                                " could not be read, rebuilding it: " + messageOf(e),
                            QOR::LL_WARNING);
        }
    }

    buildFromMesh(mesh);
    // The stamp follows a complete cache only, so that a cache cut short is never trusted.
    std::remove(getStampPath().c_str());
    if (!mpTerrain->saveCache(getCachePath()))
    {
        QOR::logMessage(QOR::classChannel<TerrainBuilder>(), "Failed to write the terrain cache " + getCachePath(),
                        QOR::LL_WARNING);
        return;
    }
    std::ostringstream stamp;
    stamp << current;
    std::string error;
    if (!QOR::writeFileAtomically(getStampPath(), stamp.str(), error))
        QOR::logMessage(QOR::classChannel<TerrainBuilder>(), "Failed to write the terrain cache stamp: " + error,
                        QOR::LL_WARNING);
}

void TerrainBuilder::buildFromMesh(Ogre::Mesh* mesh)
{
    // This fills mVertexSets, which the loop below indexes by each triangle's vertex set, so it
    // has to come first.
    mpTerrain->getNavGraph().build(mesh, kPathIndex, &mVertexSets);
    if (!mesh->isEdgeListBuilt())
        mesh->buildEdgeList();
    const Ogre::EdgeData* pEdges = mesh->getEdgeList(0);
    for (const Ogre::EdgeData::Triangle& triangle : pEdges->triangles)
    {
        QOR_ASSERT(triangle.vertexSet < mVertexSets.size());
        const std::vector<Ogre::Vector3>& pos = mVertexSets[triangle.vertexSet]->pos;
        auto pFace = std::make_unique<TerrainFace>();
        pFace->set(pos[triangle.vertIndex[0]], pos[triangle.vertIndex[1]], pos[triangle.vertIndex[2]]);
        // Terrain::heightOn divides by the plane's normal.y, so faces that give no height stay out
        // of the list; pFace frees them.
        if (pFace->givesHeight())
            mpTerrain->addFace(pFace.release());
    }
    mpTerrain->buildQuadTree(mesh->getBounds());
    // The routes and the faces are read: nothing else asks for the edges (the
    // scene casts no stencil shadows), and a large farm's are tens of megabytes.
    mesh->freeEdgeList();
}

// Each step uses the one before: tile nodes are found through the neighbour links, and road nodes
// link to tile nodes already in the graph. A road node is connected before it is added, so the
// graph does not hold it yet while its neighbours are looked up.
void TerrainBuilder::linkTiles()
{
    for (FieldSet* pFieldSet : mFieldSets)
    {
        assignRoadTiles(pFieldSet);
        linkNeighbours(pFieldSet);
        createTileNavNodes(pFieldSet);
        for (FieldRoad* pRoad : pFieldSet->getRoads())
        {
            NavNode* pNavNode = new NavNode(pRoad->getNode()->_getDerivedPosition(), NNK_ROAD);
            // Each kind is a single bit, so the mask takes exactly that kind.
            mpTerrain->getNavGraph().connectNode(pNavNode, NNK_ROAD, kRoadToRoad);
            mpTerrain->getNavGraph().connectNode(pNavNode, NNK_TILE, kRoadToTileBlock);
            pRoad->setNavNode(pNavNode);
            mpTerrain->addNavNode(pNavNode);
            pRoad->setOpen(false);
        }
        mpTerrain->addFieldSet(pFieldSet);
    }
}

void TerrainBuilder::assignRoadTiles(FieldSet* pFieldSet)
{
    for (Tile* pTile : pFieldSet->getTiles())
    {
        for (FieldRoad* pRoad : pFieldSet->getRoads())
        {
            Ogre::Vector3 toTile = pTile->getNode()->_getDerivedPosition() - pRoad->getNode()->_getDerivedPosition();
            toTile.y = 0.0f;
            // normalise returns the length before scaling, here the distance on the ground since y
            // was cleared. For a road at the origin facing +z, a tile at (0, 0, 3) is 3 away with
            // a dot product of 1 and lies in front; one at (0, 0, -3) lies behind. A tile exactly
            // sideways, at 0, counts as behind.
            if (toTile.normalise() >= kRoadSideReach)
                continue;
            Ogre::Vector3 facing = pRoad->getNode()->_getDerivedOrientation().zAxis();
            facing.y = 0.0f;
            if (toTile.dotProduct(facing) > 0.0f)
                pRoad->setTileInFront(pTile);
            else
                pRoad->setTileBehind(pTile);
        }
    }
}

void TerrainBuilder::linkNeighbours(FieldSet* pFieldSet)
{
    // Directions 0 to 3 are x + 1, y + 1, x - 1 and y - 1; createTileNavNodes relies on this
    // numbering. For tile (2, 3), tile (2, 4) becomes neighbour 1.
    static const int kStepX[4] = {1, 0, -1, 0};
    static const int kStepY[4] = {0, 1, 0, -1};
    for (Tile* t : pFieldSet->getTiles())
    {
        for (Tile* u : pFieldSet->getTiles())
        {
            for (int direction = 0; direction < 4; ++direction)
            {
                if (u->getX() == t->getX() + kStepX[direction] && u->getY() == t->getY() + kStepY[direction])
                    t->setNeighbour(u, direction);
            }
        }
    }
}

// Puts one node in the middle of every full block of two by two tiles. From t = (1, 0), a is (1,
// 1), b is (0, 0) and d, reached through both, is (0, 1); the midpoint of the diagonal from t to d
// is the block's centre. Looking only from the corner with the larger x and smaller y finds each
// block once, so three by three tiles give four nodes and a single row gives none.
void TerrainBuilder::createTileNavNodes(FieldSet* pFieldSet)
{
    for (Tile* t : pFieldSet->getTiles())
    {
        const Tile* a = t->getNeighbour(1);
        const Tile* b = t->getNeighbour(2);
        if (!a || !b)
            continue;
        const Tile* d = a->getNeighbour(2);
        if (!d || d != b->getNeighbour(1))
            continue;
        const Ogre::Vector3 middle = (t->getNode()->_getDerivedPosition() + d->getNode()->_getDerivedPosition()) * 0.5f;
        NavNode* pNavNode = new NavNode(middle, NNK_TILE);
        mpTerrain->addNavNode(pNavNode);
        pFieldSet->addNavNode(pNavNode);
    }
}

void TerrainBuilder::createTerrainOverlay(const std::string& materialName)
{
    QOR_ASSERT(mpTerrainMesh != NULL);
    Ogre::Entity* pOverlay =
        mpSceneManager->createEntity("TerrainOverlay", mpTerrainMesh->getName(), Ogre::RGN_AUTODETECT);
    pOverlay->setMaterialName(materialName);
    for (size_t i = 0; i < pOverlay->getNumSubEntities(); ++i)
    {
        const Ogre::MaterialPtr& material = pOverlay->getSubEntity(i)->getMaterial();
        // setDiffuse changes the material itself, which is shared by name, so anything else using
        // it takes the same colour.
        if (material && material->getNumTechniques() > 0 && material->getTechnique(0)->getNumPasses() > 0)
            material->getTechnique(0)->getPass(0)->setDiffuse(kOverlayColour);
    }
    pOverlay->setRenderQueueGroup(kOverlayQueue);
    pOverlay->setVisible(false);
    mpSceneManager->getRootSceneNode()->attachObject(pOverlay);
    mpTerrain->setTerrainOverlay(pOverlay);
}

} // namespace Game
