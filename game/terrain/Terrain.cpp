#include "game/terrain/Terrain.h"

#include "game/core/CircleArea.h"
#include "game/core/QuadTree.h"
#include "game/core/TerrainFace.h"
#include "game/terrain/FieldSet.h"
#include "platform/SceneXml.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>

#include <tinyxml.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>

namespace Game
{

Terrain::Terrain()
    : mpQuadTree(nullptr), mpTerrainEntity(nullptr), mpTerrainOverlay(nullptr), mLastHeight(0.0f),
      mTreeMin(Ogre::Vector3::ZERO), mTreeMax(Ogre::Vector3::ZERO)
{
    mFaces.reserve(kReservedFaces);
    mFieldSets.reserve(kReservedFieldSets);
}

Terrain::~Terrain()
{
    for (TerrainFace* pFace : mFaces)
        delete pFace;
    for (FieldSet* pFieldSet : mFieldSets)
        delete pFieldSet;
    for (Coll::CircleArea* pArea : mCircleAreas)
        delete pArea;
    delete mpQuadTree;
    if (mpTerrainOverlay)
        mpTerrainOverlay->_getManager()->destroyEntity(mpTerrainOverlay);
}

TerrainFace* Terrain::findFace(const Ogre::Vector2& point) const
{
    if (!mpQuadTree)
        return nullptr;
    std::vector<TerrainFace*> faces;
    mpQuadTree->getFacesAt(point, faces);
    for (TerrainFace* pFace : faces)
    {
        if (Ogre::Math::pointInTri2D(point, pFace->verts[0], pFace->verts[1], pFace->verts[2]))
            return pFace;
    }
    return nullptr;
}

float Terrain::getHeight(const Ogre::Vector2& point)
{
    const TerrainFace* pFace = findFace(point);
    if (pFace)
    {
        const Ogre::Plane& plane = pFace->plane;
        mLastHeight = (-plane.normal.x * point.x - plane.normal.z * point.y - plane.d) / plane.normal.y;
    }
    else
    {
        QOR::logMessage(QOR::classChannel<Terrain>(), "Face not found at: " + Ogre::StringConverter::toString(point),
                        QOR::LL_WARNING);
    }
    return mLastHeight;
}

Ogre::Vector3 Terrain::getTerrainPoint(const Ogre::Vector2& point)
{
    return Ogre::Vector3(point.x, getHeight(point), point.y);
}

void Terrain::snapToTerrain(Ogre::Vector3& point)
{
    point.y = getHeight(Ogre::Vector2(point.x, point.z));
}

Ogre::Vector3 Terrain::rayToTerrain(const Ogre::Ray& ray, Ogre::Vector3* pPlanePoint)
{
    const Ogre::Plane ground(Ogre::Vector3::UNIT_Y, 0.0f);
    Ogre::Vector3 point = ray.getPoint(ray.intersects(ground).second);
    if (pPlanePoint)
        *pPlanePoint = point;
    point.y = getHeight(Ogre::Vector2(point.x, point.z));
    return point;
}

void Terrain::addFace(TerrainFace* pFace)
{
    mFaces.push_back(pFace);
}

void Terrain::buildQuadTree(const Ogre::AxisAlignedBox& box)
{
    mTreeMin = box.getMinimum();
    mTreeMax = box.getMaximum();
    delete mpQuadTree;
    mpQuadTree = new QuadTree;
    mpQuadTree->build(box, mFaces);
}

void Terrain::setQuadTree(QuadTree* pQuadTree)
{
    delete mpQuadTree;
    mpQuadTree = pQuadTree;
}

// The cache holds plain values only: the quad tree is rebuilt from the faces
// and its box, and graph links are written as node indices after all nodes,
// so that neither writing nor reading recurses along the graph.
bool Terrain::saveCache(const std::string& path) const
{
    std::ostringstream text(std::ios::out | std::ios::binary);
    try
    {
        {
            boost::archive::binary_oarchive archive(text);
            const std::vector<NavNode*>& nodes = mNavGraph.getNodes();
            std::map<const NavNode*, size_t> index;
            for (size_t i = 0; i < nodes.size(); ++i)
                index[nodes[i]] = i;

            archive << mTreeMin.x << mTreeMin.y << mTreeMin.z << mTreeMax.x << mTreeMax.y << mTreeMax.z;
            archive << mFaces.size();
            for (const TerrainFace* pFace : mFaces)
            {
                for (const Ogre::Vector2& corner : pFace->verts)
                    archive << corner.x << corner.y;
                archive << pFace->plane.normal.x << pFace->plane.normal.y << pFace->plane.normal.z << pFace->plane.d;
            }
            archive << nodes.size();
            for (const NavNode* pNode : nodes)
            {
                const bool enabled = pNode->isEnabled();
                archive << pNode->getPosition().x << pNode->getPosition().y << pNode->getKind() << enabled;
            }
            for (const NavNode* pNode : nodes)
            {
                const std::vector<NavNode*> links = pNode->getLinks();
                archive << links.size();
                for (const NavNode* pLinked : links)
                {
                    auto it = index.find(pLinked);
                    QOR_ASSERT(it != index.end());
                    archive << it->second;
                }
            }
        }
    }
    catch (const std::exception&)
    {
        return false;
    }
    std::string error;
    return QOR::writeFileAtomically(path, text.str(), error);
}

void Terrain::loadCache(const std::string& path)
{
    QOR_ASSERT(mFaces.empty() && mNavGraph.getNodes().empty());
    std::ifstream file(path, std::ios::binary);
    if (!file)
        QOR_THROW("Can't open the terrain cache " + path);

    std::vector<std::unique_ptr<TerrainFace>> faces;
    std::vector<std::unique_ptr<NavNode>> nodes;
    Ogre::Vector3 treeMin;
    Ogre::Vector3 treeMax;
    {
        boost::archive::binary_iarchive archive(file);
        archive >> treeMin.x >> treeMin.y >> treeMin.z >> treeMax.x >> treeMax.y >> treeMax.z;
        size_t faceCount = 0;
        archive >> faceCount;
        for (size_t i = 0; i < faceCount; ++i)
        {
            auto pFace = std::make_unique<TerrainFace>();
            for (Ogre::Vector2& corner : pFace->verts)
                archive >> corner.x >> corner.y;
            archive >> pFace->plane.normal.x >> pFace->plane.normal.y >> pFace->plane.normal.z >> pFace->plane.d;
            faces.push_back(std::move(pFace));
        }
        size_t nodeCount = 0;
        archive >> nodeCount;
        for (size_t i = 0; i < nodeCount; ++i)
        {
            Ogre::Vector2 position;
            int kind = 0;
            bool enabled = true;
            archive >> position.x >> position.y >> kind >> enabled;
            nodes.push_back(std::make_unique<NavNode>(position, kind));
            nodes.back()->setEnabled(enabled);
        }
        for (size_t i = 0; i < nodeCount; ++i)
        {
            size_t linkCount = 0;
            archive >> linkCount;
            for (size_t l = 0; l < linkCount; ++l)
            {
                size_t linked = 0;
                archive >> linked;
                if (linked >= nodeCount)
                    QOR_THROW("The terrain cache " + path + " links to a node that does not exist");
                nodes[i]->addLink(nodes[linked].get());
            }
        }
    }

    for (std::unique_ptr<TerrainFace>& pFace : faces)
        mFaces.push_back(pFace.release());
    for (std::unique_ptr<NavNode>& pNode : nodes)
        mNavGraph.addNode(pNode.release());
    buildQuadTree(Ogre::AxisAlignedBox(treeMin, treeMax));
}

void Terrain::loadCameraLimits(const std::string& farmName)
{
    const std::string fileName = farmName + ".cameralimits";
    TiXmlDocument document;
    SceneFiles::loadXmlDocument(fileName, document, Ogre::RGN_DEFAULT);
    const TiXmlElement* pRoot = document.FirstChildElement();
    const TiXmlElement* pPolygon = pRoot ? pRoot->FirstChildElement() : nullptr;
    if (!pPolygon)
        QOR_THROW("The camera-limit file " + fileName + " has no polygon element");
    mBoundaryPolygon.clear();
    for (const TiXmlElement* pPoint = pPolygon->FirstChildElement(); pPoint; pPoint = pPoint->NextSiblingElement())
    {
        mBoundaryPolygon.emplace_back(SceneFiles::readFloat(pPoint, "x", 0.0f),
                                      SceneFiles::readFloat(pPoint, "y", 0.0f));
    }
    QOR_ASSERT_MSG(mBoundaryPolygon.size() > 1, Not enough points to create polygon.);
}

void Terrain::addCircleArea(Coll::CircleArea* pArea)
{
    mCircleAreas.push_back(pArea);
}

int findNearestByNode(const std::vector<FieldSet*>& fieldSets, const Ogre::Vector3& point)
{
    int nearest = -1;
    float nearestDistance = 0.0f;
    for (size_t i = 0; i < fieldSets.size(); ++i)
    {
        const float d = fieldSets[i]->getNode()->_getDerivedPosition().squaredDistance(point);
        if (nearest < 0 || d < nearestDistance)
        {
            nearest = static_cast<int>(i);
            nearestDistance = d;
        }
    }
    return nearest;
}

void Terrain::addFieldSet(FieldSet* pFieldSet)
{
    mFieldSets.push_back(pFieldSet);
}

FieldSet* Terrain::getFieldSet(int number) const
{
    for (FieldSet* pFieldSet : mFieldSets)
    {
        if (pFieldSet->getId() == number)
            return pFieldSet;
    }
    return nullptr;
}

FieldSet* Terrain::getNearestFieldSet(const Ogre::Vector3& point) const
{
    const int index = findNearestByNode(mFieldSets, point);
    return index < 0 ? nullptr : mFieldSets[static_cast<size_t>(index)];
}

Tile* Terrain::getTile(int fieldSetNumber, int x, int y) const
{
    const FieldSet* pFieldSet = getFieldSet(fieldSetNumber);
    if (!pFieldSet)
        return nullptr;
    for (Tile* pTile : pFieldSet->getTiles())
    {
        if (pTile->getX() == x && pTile->getY() == y)
            return pTile;
    }
    return nullptr;
}

void Terrain::collectTiles(std::vector<Tile*>& tiles) const
{
    for (const FieldSet* pFieldSet : mFieldSets)
        tiles.insert(tiles.end(), pFieldSet->getTiles().begin(), pFieldSet->getTiles().end());
}

Tile* Terrain::pickTile(const Ogre::Ray& ray) const
{
    for (const FieldSet* pFieldSet : mFieldSets)
    {
        for (Tile* pTile : pFieldSet->getTiles())
        {
            if (pTile->intersects(ray))
                return pTile;
        }
    }
    return nullptr;
}

void Terrain::showRoadMarkers(bool show)
{
    for (FieldSet* pFieldSet : mFieldSets)
        pFieldSet->showRoadMarkers(show);
}

void Terrain::refreshRoads()
{
    for (FieldSet* pFieldSet : mFieldSets)
        pFieldSet->refreshRoads();
}

void Terrain::setRoadsLook(FieldSet* fset, bool clean)
{
    QOR_ASSERT(fset);
    QOR_ASSERT(mpTerrainEntity);
    Ogre::SubEntity* pRoads = mpTerrainEntity->getSubEntity("roads_" + fset->getNode()->getName());
    pRoads->setMaterialName(mName + (clean ? "_terrain_roads" : "_terrain_grass_wild"));
    fset->setClean(clean);
}

void Terrain::turnCameraSpots()
{
    for (FieldSet* pFieldSet : mFieldSets)
        pFieldSet->turnCameraSpots();
}

void Terrain::setOverlayVisible(bool visible)
{
    QOR_ASSERT(mpTerrainOverlay);
    mpTerrainOverlay->setVisible(visible);
}

} // namespace Game
