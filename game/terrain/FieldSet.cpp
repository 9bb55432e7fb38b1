#include "game/terrain/FieldSet.h"

#include "game/terrain/NavGraph.h"
#include "game/terrain/TilePlanIcon.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Game
{

namespace
{
/// Direction offsets of the neighbours: 0 x + 1, 1 y + 1, 2 x - 1, 3 y - 1.
const int kStepX[4] = {1, 0, -1, 0};
const int kStepY[4] = {0, 1, 0, -1};
const Ogre::Degree kCameraPitch(-90.0f);

/// The plan a tile carries now, as the roads see it.
RoadPlan currentPlan(const Tile* pTile)
{
    return RoadPlan{pTile->getPlan(), 0};
}

/// A road is open where a side has no tile or the tiles on its sides carry different plans.
template <class PlanOf>
bool opensWith(const FieldRoad& road, const PlanOf& planOf)
{
    const Tile* behind = road.getTileBehind();
    const Tile* front = road.getTileInFront();
    return !behind || !front || planOf(behind) != planOf(front);
}

/// A tile-block node is enabled while one of its links is.
template <class Enabled>
bool anyLinkEnabled(const NavNode& node, const Enabled& enabled)
{
    for (const NavNode* pLinked : node.viewLinks())
    {
        if (enabled(*pLinked))
            return true;
    }
    return false;
}
} // namespace

Tile::Tile(Ogre::SceneNode* sn, int x, int y)
    : mpFieldSet(nullptr), mpNode(sn), mX(x), mY(y), mpNeighbours{nullptr, nullptr, nullptr, nullptr}, mpPlan(nullptr)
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
            pRoad->setOpen(opensWith(*pRoad, currentPlan));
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
        pNavNode->setEnabled(anyLinkEnabled(*pNavNode, [](const NavNode& linked) { return linked.isEnabled(); }));
}

std::set<const Tile*> FieldSet::findReachedTiles(const std::function<RoadPlan(const Tile*)>& planOf, bool freeLandOpen,
                                                 const NavGraph& graph, const Ogre::Vector2& from) const
{
    const auto isFree = [&planOf](const Tile* pTile) { return pTile && planOf(pTile).isFree(); };
    // The field set's own nodes as the layout would set them, every other node as it stands.
    std::unordered_map<const NavNode*, bool> enabled;
    for (const FieldRoad* pRoad : mRoads)
        enabled[pRoad->getNavNode()] =
            opensWith(*pRoad, planOf) ||
            (freeLandOpen && (isFree(pRoad->getTileBehind()) || isFree(pRoad->getTileInFront())));
    const auto isEnabled = [&enabled](const NavNode& node) {
        const auto found = enabled.find(&node);
        return found == enabled.end() ? node.isEnabled() : found->second;
    };
    std::vector<std::pair<const NavNode*, bool>> blocks;
    for (const NavNode* pBlock : mNavNodes)
        blocks.emplace_back(pBlock, anyLinkEnabled(*pBlock, isEnabled));
    for (const auto& block : blocks)
        enabled[block.first] = block.second;

    // A tile counts as reached when the search goes on from an open road beside it. That is what
    // its content's workers need: the entrances of a workplace on the tiles link to the roads along
    // them (and to the tile-block nodes at their corners, which the search only goes on from after
    // one of the roads around the corner; for a plan, one of those lies beside a tile of the plan or
    // brings the search to one that does).
    std::set<const Tile*> reached;
    const NavNode* pStart = graph.findNearestEnabled(from, isEnabled);
    const std::unordered_set<const NavNode*> expanded = graph.findExpandedNodes(pStart, isEnabled);
    for (const FieldRoad* pRoad : mRoads)
    {
        if (expanded.count(pRoad->getNavNode()) == 0)
            continue;
        for (const Tile* pTile : {pRoad->getTileBehind(), pRoad->getTileInFront()})
            if (pTile)
                reached.insert(pTile);
    }
    return reached;
}

std::vector<Tile*> FieldSet::findCutOffTiles(const std::vector<TilePlanChange>& changes, const NavGraph& graph,
                                             const Ogre::Vector2& from) const
{
    std::vector<Tile*> cutOff;
    if (!mClean || changes.empty())
        return cutOff;
    std::map<const Tile*, RoadPlan> changed;
    for (const TilePlanChange& change : changes)
        changed[change.tile] = change.plan;
    const auto planAfter = [&changed](const Tile* pTile) {
        const auto found = changed.find(pTile);
        return found == changed.end() ? currentPlan(pTile) : found->second;
    };
    // The ways a plan has now, and the ways it could get with the free land planned.
    std::set<const Tile*> reachedBefore[2];
    std::set<const Tile*> reachedAfter[2];
    for (int freeLandOpen = 0; freeLandOpen < 2; ++freeLandOpen)
    {
        reachedBefore[freeLandOpen] = findReachedTiles(currentPlan, freeLandOpen != 0, graph, from);
        reachedAfter[freeLandOpen] = findReachedTiles(planAfter, freeLandOpen != 0, graph, from);
    }

    // Every plan of the new layout with its tiles, in the field set's order.
    std::vector<std::pair<RoadPlan, std::vector<Tile*>>> plans;
    for (Tile* pTile : mTiles)
    {
        const RoadPlan plan = planAfter(pTile);
        if (plan.isFree())
            continue;
        auto found =
            std::find_if(plans.begin(), plans.end(), [&plan](const auto& entry) { return entry.first == plan; });
        if (found == plans.end())
            plans.emplace_back(plan, std::vector<Tile*>{pTile});
        else
            found->second.push_back(pTile);
    }
    for (const auto& entry : plans)
    {
        const RoadPlan& plan = entry.first;
        const std::vector<Tile*>& tiles = entry.second;
        // Before, an existing plan stood on its own tiles; a new one's land was free or another plan's.
        const auto stoodHere = [&plan, &planAfter](const Tile* pTile) {
            return plan.newPlan > 0 ? planAfter(pTile) == plan : currentPlan(pTile) == plan;
        };
        bool lost = false;
        for (int freeLandOpen = 0; freeLandOpen < 2 && !lost; ++freeLandOpen)
        {
            const std::set<const Tile*>& before = reachedBefore[freeLandOpen];
            const std::set<const Tile*>& after = reachedAfter[freeLandOpen];
            const bool wasReached = std::any_of(before.begin(), before.end(), stoodHere);
            const bool isReached =
                std::any_of(tiles.begin(), tiles.end(), [&after](const Tile* pTile) { return after.count(pTile) > 0; });
            lost = wasReached && !isReached;
        }
        if (lost)
            cutOff.insert(cutOff.end(), tiles.begin(), tiles.end());
    }
    return cutOff;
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
