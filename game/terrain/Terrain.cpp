/*
 * Answers questions about the farm's ground: the height at a point, the ground point under a ray,
 * and field sets and tiles by number, nearness or ray. Heights need the quad tree, so the faces
 * come first through addFace, then buildQuadTree or setQuadTree; until then no face is found.
 * Heights are worked out in heightOn, which keeps the last one in mLastHeight and returns it again
 * where there is no ground, so one caller's query can shape the next caller's answer.
 */
#include "game/terrain/Terrain.h"

#include "game/core/CircleArea.h"
#include "game/core/QuadTree.h"
#include "game/core/TerrainFace.h"
#include "game/terrain/FieldSet.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/XmlUtils.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>

#include <tinyxml.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace Game
{

Terrain::Terrain() : mpQuadTree(nullptr), mpTerrainEntity(nullptr), mpTerrainOverlay(nullptr), mLastHeight(0.0f)
{
    mFaces.reserve(kReservedFaces);
    mFieldSets.reserve(kReservedFieldSets);
}

// The overlay is destroyed through the scene manager that made it, so that manager has to outlive
// the terrain whenever an overlay was set. mpTerrainEntity is borrowed and left alone.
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

// The quad tree narrows the search to a run of faces, which are then tested in plan view, height
// ignored. Where two triangles cover the same point, the first in the run wins.
TerrainFace* Terrain::findFace(const Ogre::Vector2& point) const
{
    if (!mpQuadTree)
        return nullptr;
    // Only the leaf's faces that can hold the point, in the leaf's order: the same first face as the whole leaf.
    const QuadTree::FaceRun near = mpQuadTree->findFacesNear(point);
    for (std::size_t i = 0; i < near.count; ++i)
    {
        TerrainFace* pFace = near.faces[i];
        if (Ogre::Math::pointInTri2D(point, pFace->verts[0], pFace->verts[1], pFace->verts[2]))
            return pFace;
    }
    return nullptr;
}

float Terrain::heightOn(const Ogre::Plane* pPlane, const Ogre::Vector2& point)
{
    if (pPlane)
    {
        // Solves the plane equation normal * p + d = 0 for y, with point.y standing for world z. A
        // level plane with normal (0, 1, 0) and d = -5 gives 5 / 1 = 5. The normal's y must not be
        // 0; the builder adds only faces that pass givesHeight.
        mLastHeight = (-pPlane->normal.x * point.x - pPlane->normal.z * point.y - pPlane->d) / pPlane->normal.y;
    }
    else
    {
        QOR::logMessage(QOR::classChannel<Terrain>(), "Face not found at: " + Ogre::StringConverter::toString(point),
                        QOR::LL_WARNING);
    }
    return mLastHeight;
}

float Terrain::getHeight(const Ogre::Vector2& point)
{
    const TerrainFace* pFace = findFace(point);
    return heightOn(pFace ? &pFace->plane : nullptr, point);
}

float Terrain::getHeight(const Ogre::Vector2& point, FaceHint& hint)
{
    const Ogre::Plane* pPlane = nullptr;
    if (mpQuadTree)
        mpQuadTree->findFace(point, hint, &pPlane);
    return heightOn(pPlane, point);
}

Ogre::Vector3 Terrain::getTerrainPoint(const Ogre::Vector2& point)
{
    return Ogre::Vector3(point.x, getHeight(point), point.y);
}

Ogre::Vector3 Terrain::getTerrainPoint(const Ogre::Vector2& point, FaceHint& hint)
{
    return Ogre::Vector3(point.x, getHeight(point, hint), point.y);
}

void Terrain::snapToTerrain(Ogre::Vector3& point)
{
    point.y = getHeight(Ogre::Vector2(point.x, point.z));
}

void Terrain::snapToTerrain(Ogre::Vector3& point, FaceHint& hint)
{
    point.y = getHeight(Ogre::Vector2(point.x, point.z), hint);
}

Ogre::Vector3 Terrain::rayToTerrain(const Ogre::Ray& ray, Ogre::Vector3* pPlanePoint)
{
    const Ogre::Plane ground(Ogre::Vector3::UNIT_Y, 0.0f);
    // Only the crossing with y = 0 is looked for, not the first hit on the relief: x and z stay
    // those of the crossing, and just y moves to the ground's height.
    Ogre::Vector3 point = ray.getPoint(ray.intersects(ground).second);
    if (pPlanePoint)
        *pPlanePoint = point;
    // The view reaches past the terrain's edge: a ray that crosses the plane there keeps the plane's point.
    const TerrainFace* face = findFace(Ogre::Vector2(point.x, point.z));
    // heightOn is called only with a face in hand, so a ray past the edge neither logs a warning
    // nor picks up the last height.
    if (face)
        point.y = heightOn(&face->plane, Ogre::Vector2(point.x, point.z));
    return point;
}

void Terrain::addFace(TerrainFace* pFace)
{
    mFaces.push_back(pFace);
}

// The tree is built from the faces gathered so far, so this call belongs after the last addFace.
void Terrain::buildQuadTree(const Ogre::AxisAlignedBox& box)
{
    delete mpQuadTree;
    mpQuadTree = new QuadTree;
    mpQuadTree->build(box, mFaces);
}

void Terrain::setQuadTree(QuadTree* pQuadTree)
{
    delete mpQuadTree;
    mpQuadTree = pQuadTree;
}

namespace
{
/// A coordinate of a camera-limit point: 0 when missing, else a finite number written out in full.
float readLimitCoordinate(const TiXmlElement* pPoint, const char* name, const std::string& fileName)
{
    const char* text = pPoint->Attribute(name);
    if (!text)
        return 0.0f;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    while (end && *end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    // strtof leaves end at the first character it could not use. "12.5 " passes once the trailing
    // space is skipped, "12.5m" stops at the m and throws, and "1e99" overflows a float to
    // infinity and fails isfinite.
    if (end == text || !end || *end != '\0' || !std::isfinite(value))
    {
        QOR_THROW("The camera-limit file " + fileName + " has a point whose \"" + name +
                  "\" is not a finite number: \"" + QOR::clipText(text) + "\"");
    }
    return value;
}
} // namespace

std::vector<Ogre::Vector2> readCameraLimits(const std::string& text, const std::string& fileName)
{
    TiXmlDocument document;
    XmlUtils::parseDataText(document, text, fileName, "camera-limit", false);
    // Element names are not looked at: the root's first child is taken as the polygon whatever it
    // is called, and each of its child elements counts as a point.
    const TiXmlElement* pRoot = document.FirstChildElement();
    const TiXmlElement* pPolygon = pRoot ? pRoot->FirstChildElement() : nullptr;
    if (!pPolygon)
        QOR_THROW("The camera-limit file " + fileName + " has no polygon element");
    std::vector<Ogre::Vector2> polygon;
    for (const TiXmlElement* pPoint = pPolygon->FirstChildElement(); pPoint; pPoint = pPoint->NextSiblingElement())
    {
        polygon.emplace_back(readLimitCoordinate(pPoint, "x", fileName), readLimitCoordinate(pPoint, "y", fileName));
    }
    if (polygon.size() < 2)
        QOR_THROW("Not enough points to create polygon. The camera-limit file " + fileName + " has " +
                  std::to_string(polygon.size()) + ".");
    return polygon;
}

void Terrain::loadCameraLimits(const std::string& farmName)
{
    const std::string fileName = farmName + ".cameralimits";
    std::string text;
    try
    {
        text = Ogre::ResourceGroupManager::getSingleton().openResource(fileName, Ogre::RGN_DEFAULT)->getAsString();
    }
    catch (const Ogre::Exception& error)
    {
        QOR_THROW("Can't open the XML file: " + fileName + " (" + error.getDescription() + ")");
    }
    // The member is assigned only once the whole text has been read, so a throw on the way keeps
    // the old polygon.
    mBoundaryPolygon = readCameraLimits(text, fileName);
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
        // Squared distances order the same way as distances and save the root. Height counts too,
        // as the points are 3D. The strict comparison below keeps the earlier field set when two
        // are equally near.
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

// The result is the first hit in list order, not the hit nearest the ray's origin.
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
    // The sub-mesh is found by the field set's node name: a node "fieldset3" needs a sub-mesh
    // "roads_fieldset3". The material name starts with the farm's name, so TerrainBuilder::finish
    // has to have set entity and name before.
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
