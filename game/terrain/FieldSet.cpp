#include "game/terrain/FieldSet.h"

#include "game/terrain/NavGraph.h"
#include "game/terrain/TilePlanIcon.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>

namespace Game
{

namespace
{
/// Direction offsets of the neighbours: 0 x + 1, 1 y + 1, 2 x - 1, 3 y - 1.
const int kStepX[4] = {1, 0, -1, 0};
const int kStepY[4] = {0, 1, 0, -1};
const Ogre::Degree kCameraPitch(-90.0f);
} // namespace

Tile::Tile(Ogre::SceneNode* sn, int x, int y)
    : mpFieldSet(nullptr), mpNode(sn), mX(x), mY(y), mpNeighbours{nullptr, nullptr, nullptr, nullptr},
      mpPlan(nullptr)
{
    QOR_ASSERT(sn != NULL);
}

Tile::~Tile() = default;

Ogre::Vector3 Tile::getCorner(int index) const
{
    static const Ogre::Vector3 kCorners[4] = {
        Ogre::Vector3(kHalfSize, 0, kHalfSize), Ogre::Vector3(-kHalfSize, 0, kHalfSize),
        Ogre::Vector3(-kHalfSize, 0, -kHalfSize), Ogre::Vector3(kHalfSize, 0, -kHalfSize)};
    if (index < 0 || index > 3)
        QOR_THROW("Invalid corner index");
    return mpNode->_getFullTransform() * kCorners[index];
}

Tile* Tile::getNeighbour(int direction) const
{
    return (direction >= 0 && direction < 4) ? mpNeighbours[direction] : nullptr;
}

void Tile::setNeighbour(Tile* t, int idx)
{
    QOR_ASSERT(t);
    QOR_ASSERT((idx >= 0) && (idx < 4));
    mpNeighbours[idx] = t;
}

int Tile::countInDirection(int direction) const
{
    int count = 0;
    for (const Tile* pTile = getNeighbour(direction); pTile && pTile != this; pTile = pTile->getNeighbour(direction))
        ++count;
    return count;
}

bool Tile::intersects(const Ogre::Ray& ray) const
{
    const Ogre::Vector3 centre = mpNode->_getDerivedPosition();
    const Ogre::Quaternion orientation = mpNode->_getDerivedOrientation();
    const Ogre::Plane plane(orientation.yAxis(), centre);
    const std::pair<bool, Ogre::Real> hit = ray.intersects(plane);
    if (!hit.first)
        return false;
    const Ogre::Vector3 local = orientation.Inverse() * (ray.getPoint(hit.second) - centre);
    return std::fabs(local.x) < kHalfSize && std::fabs(local.z) < kHalfSize;
}

int Tile::getFieldSetId() const
{
    QOR_ASSERT(mpFieldSet);
    return mpFieldSet->getId();
}

TileKey Tile::getKey() const
{
    return TileKey{mX, mY, getFieldSetId()};
}

void Tile::setPlan(TileContentPlan* pPlan)
{
    QOR_ASSERT(mpTilePlanIcon);
    mpPlan = pPlan;
    mpTilePlanIcon->setPlan(pPlan);
}

void Tile::clearPlan()
{
    mpPlan = nullptr;
    if (mpTilePlanIcon)
        mpTilePlanIcon->setPlan(nullptr);
}

TileContentType Tile::getContentType() const
{
    return mpPlan ? TileContentServices::single().getContentType(*mpPlan) : TC_CLEAR;
}

void Tile::createPlanIcon()
{
    TileContentServices& services = TileContentServices::single();
    mpTilePlanIcon = services.createPlanIcon(*this, TC_CLEAR);
    mpTilePlanIcon->setIcon(services.createConstructionEntity(TC_CLEAR), TC_CLEAR);
    mpTilePlanIcon->getNode()->setVisible(false);
}

void Tile::updatePlanIcon(Tile* pTile)
{
    QOR_ASSERT(pTile);
    pTile->refreshPlanIcon();
}

void Tile::refreshPlanIcon()
{
    QOR_ASSERT(mpTilePlanIcon);
    const TileContentType type = getContentType();
    // Wild land keeps whatever icon the tile showed: it has no construction entity.
    if (type != TC_WILD && type != mpTilePlanIcon->getKind())
        mpTilePlanIcon->setIcon(TileContentServices::single().createConstructionEntity(type), type);
    mpTilePlanIcon->setMode(0);
}

TilePlanIcon* Tile::getPlanIcon() const
{
    QOR_ASSERT(mpTilePlanIcon);
    return mpTilePlanIcon.get();
}

// ---------------------------------------------------------------------------

FieldRoad::FieldRoad(Ogre::SceneNode* sn)
    : mOpen(true), mpNode(sn), mpTileBehind(nullptr), mpTileInFront(nullptr), mpNavNode(nullptr)
{
    QOR_ASSERT(sn);
}

void FieldRoad::setOpen(bool open)
{
    QOR_ASSERT(mpNode);
    QOR_ASSERT(mpNavNode);
    if (open == mOpen)
        return;
    mOpen = open;
    mpNode->setVisible(open, true);
    mpNavNode->setEnabled(open);
}

// ---------------------------------------------------------------------------

FieldSet::FieldSet(Ogre::SceneNode* sn, int number) : mpNode(sn), mNumber(number), mClean(false), mpPlanCamera(nullptr)
{
    QOR_ASSERT(sn);
    mRoads.reserve(2);
    mNavNodes.reserve(1);
}

FieldSet::~FieldSet()
{
    for (Tile* pTile : mTiles)
        delete pTile;
    for (FieldRoad* pRoad : mRoads)
        delete pRoad;
}

Tile* FieldSet::getTile(int x, int y) const
{
    for (Tile* pTile : mTiles)
    {
        if (pTile->getX() == x && pTile->getY() == y)
            return pTile;
    }
    QOR_THROW("Tile not found!");
}

void FieldSet::addTile(Tile* pTile)
{
    pTile->setFieldSet(this);
    mTiles.push_back(pTile);
}

void FieldSet::addRoad(FieldRoad* pRoad)
{
    mRoads.push_back(pRoad);
}

void FieldSet::addNavNode(NavNode* pNavNode)
{
    mNavNodes.push_back(pNavNode);
}

void FieldSet::addCameraSpot(Ogre::SceneNode* pNode, int key)
{
    mCameraSpots.emplace(key, pNode);
}

Ogre::SceneNode* FieldSet::getCameraSpot(int key) const
{
    auto it = mCameraSpots.find(key);
    return it == mCameraSpots.end() ? nullptr : it->second;
}

void FieldSet::turnCameraSpots()
{
    for (auto& spot : mCameraSpots)
        spot.second->pitch(kCameraPitch, Ogre::Node::TS_LOCAL);
    if (mpPlanCamera)
        mpPlanCamera->pitch(kCameraPitch, Ogre::Node::TS_LOCAL);
}

void FieldSet::showRoadMarkers(bool show)
{
    for (FieldRoad* pRoad : mRoads)
        pRoad->getNode()->setVisible(show && pRoad->isOpen(), true);
}

void FieldSet::refreshRoads()
{
    if (mClean)
    {
        for (FieldRoad* pRoad : mRoads)
        {
            const Tile* behind = pRoad->getTileBehind();
            const Tile* front = pRoad->getTileInFront();
            pRoad->setOpen(!behind || !front || behind->getPlan() != front->getPlan());
        }
        updateNavNodes();
        return;
    }
    for (FieldRoad* pRoad : mRoads)
    {
        pRoad->setOpen(false);
        pRoad->getNavNode()->setEnabled(true);
    }
}

void FieldSet::updateNavNodes()
{
    for (NavNode* pNavNode : mNavNodes)
    {
        bool enabled = false;
        for (const NavNode* pLinked : pNavNode->getLinks())
        {
            if (pLinked->isEnabled())
            {
                enabled = true;
                break;
            }
        }
        pNavNode->setEnabled(enabled);
    }
}

void FieldSet::setClean(bool clean)
{
    mClean = clean;
    const std::string cleanName = mpNode->getName() + "_sceneclean";
    const std::string wildName = mpNode->getName() + "_scenewild";
    for (Ogre::Node* pChild : mpNode->getChildren())
    {
        Ogre::SceneNode* pSceneChild = static_cast<Ogre::SceneNode*>(pChild);
        if (pChild->getName() == cleanName)
            pSceneChild->setVisible(clean, true);
        else if (pChild->getName() == wildName)
            pSceneChild->setVisible(!clean, true);
    }
    // Every road is closed through its own flag, so that the next refresh opens the ones that separate
    // different plans; closed roads on wild land stay walkable.
    for (FieldRoad* pRoad : mRoads)
    {
        pRoad->setOpen(false);
        pRoad->getNavNode()->setEnabled(!clean);
    }
    updateNavNodes();
}

} // namespace Game
