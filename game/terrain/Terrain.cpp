#include "game/terrain/Terrain.h"

#include "game/core/CircleArea.h"
#include "game/core/QuadTree.h"
#include "game/core/TerrainFace.h"
#include "platform/SceneXml.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <OgreMath.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>

#include <tinyxml.h>

namespace Game
{

Terrain::Terrain() : mpQuadTree(nullptr), mpTerrainEntity(nullptr), mLastHeight(0.0f)
{
    mFaces.reserve(kReservedFaces);
}

Terrain::~Terrain()
{
    for (TerrainFace* pFace : mFaces)
        delete pFace;
    for (Coll::CircleArea* pArea : mCircleAreas)
        delete pArea;
    delete mpQuadTree;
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
    delete mpQuadTree;
    mpQuadTree = new QuadTree;
    mpQuadTree->build(box, mFaces);
}

void Terrain::setQuadTree(QuadTree* pQuadTree)
{
    delete mpQuadTree;
    mpQuadTree = pQuadTree;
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

} // namespace Game
