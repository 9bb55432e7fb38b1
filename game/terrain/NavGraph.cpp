#include "game/terrain/NavGraph.h"

#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreEdgeListBuilder.h>
#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgreVertexIndexData.h>

#include <algorithm>

namespace Game
{

/// Whether the list holds the item.
#define CONTAIN(list, item) (std::find((list).begin(), (list).end(), (item)) != (list).end())

namespace
{
// Path values are written as floats; the thresholds are compared in double.
const double kPathThreshold = 0.99;
const double kRoadThreshold = 0.74;
const double kVergeThreshold = 0.24;

/// The three position floats of every vertex of the element's buffer.
void readPositions(const Ogre::VertexData* pData, const Ogre::VertexElement* ve, std::vector<Ogre::Vector3>& out)
{
    Ogre::HardwareVertexBufferSharedPtr buffer = pData->vertexBufferBinding->getBuffer(ve->getSource());
    const unsigned char* base = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    base += pData->vertexStart * buffer->getVertexSize();
    for (size_t i = 0; i < pData->vertexCount; ++i, base += buffer->getVertexSize())
    {
        float* pFloat = nullptr;
        ve->baseVertexPointerToElement(const_cast<unsigned char*>(base), &pFloat);
        out.emplace_back(pFloat[0], pFloat[1], pFloat[2]);
    }
    buffer->unlock();
}

/// The float lying index floats after the element's first float, for every vertex.
void readPathValues(const Ogre::VertexData* pData, const Ogre::VertexElement* ve, size_t index,
                    std::vector<float>& out)
{
    Ogre::HardwareVertexBufferSharedPtr buffer = pData->vertexBufferBinding->getBuffer(ve->getSource());
    QOR_ASSERT_MSG(ve->getOffset() + (index + 1) * sizeof(float) <= buffer->getVertexSize(),
                   "Terrain mesh texture coordinates are too short for the path value!");
    const unsigned char* base = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    base += pData->vertexStart * buffer->getVertexSize();
    for (size_t i = 0; i < pData->vertexCount; ++i, base += buffer->getVertexSize())
    {
        float* pFloat = nullptr;
        ve->baseVertexPointerToElement(const_cast<unsigned char*>(base), &pFloat);
        out.push_back(pFloat[index]);
    }
    buffer->unlock();
}

/// The node of the lists nearest the point among those the test takes; the earliest of equally near ones.
template <class Takes>
NavNode* nearestOf(const std::vector<NavNode*>& nodes, const std::vector<NavNode*>& entries,
                   const Ogre::Vector2& point, const Takes& takes)
{
    NavNode* pNearest = nullptr;
    float nearest = 0.0f;
    for (const std::vector<NavNode*>* pList : {&nodes, &entries})
    {
        for (NavNode* n : *pList)
        {
            if (!takes(*n))
                continue;
            const float d = n->getPosition().squaredDistance(point);
            if (!pNearest || d < nearest)
            {
                pNearest = n;
                nearest = d;
            }
        }
    }
    return pNearest;
}
} // namespace

int getPathClass(float value)
{
    const double v = value;
    if (v > kPathThreshold)
        return 2;
    if (v > kRoadThreshold)
        return 4;
    if (v > kVergeThreshold)
        return 1;
    return 0;
}

// ---------------------------------------------------------------------------

NavNode::NavNode() : mPosition(Ogre::Vector2::ZERO), mKind(0), mEnabled(true)
{
    mLinks.reserve(2);
}

NavNode::NavNode(const Ogre::Vector3& position, int kind)
    : mPosition(position.x, position.z), mKind(kind), mEnabled(true)
{
    mLinks.reserve(2);
}

NavNode::NavNode(const Ogre::Vector2& position, int kind) : mPosition(position), mKind(kind), mEnabled(true)
{
    mLinks.reserve(2);
}

unsigned long long NavNode::sLayoutChanges = 0;

// A node that comes back at a deleted node's address is added to a graph first, which counts.
NavNode::~NavNode() = default;

void NavNode::addLink(NavNode* pNavNode)
{
    if (std::find(mLinks.begin(), mLinks.end(), pNavNode) != mLinks.end())
        return;
    mLinks.push_back(pNavNode);
    ++sLayoutChanges;
}

void NavNode::removeLink(NavNode* pNavNode)
{
    const auto kept = std::remove(mLinks.begin(), mLinks.end(), pNavNode);
    if (kept == mLinks.end())
        return;
    mLinks.erase(kept, mLinks.end());
    ++sLayoutChanges;
}

void NavNode::unlinkAll()
{
    for (NavNode* pLinked : getLinks())
        pLinked->removeLink(this);
    if (!mLinks.empty())
        ++sLayoutChanges;
    mLinks.clear();
}

void NavNode::setEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    ++sLayoutChanges;
}

// ---------------------------------------------------------------------------

NavGraph::NavGraph() = default;

NavGraph::~NavGraph()
{
    for (NavNode* pNavNode : mNavNodes)
        delete pNavNode;
}

void NavGraph::build(Ogre::Mesh* pMesh, size_t pathIndex, std::vector<VertexSet*>* pVertexSets)
{
    QOR::logMessage(QOR::classChannel<NavGraph>(), "Creating nav graph", QOR::LL_REPORT);
    if (!pMesh->isEdgeListBuilt())
        pMesh->buildEdgeList();
    const Ogre::EdgeData* pEdges = pMesh->getEdgeList(0);
    QOR_ASSERT(pEdges);

    for (const Ogre::EdgeData::EdgeGroup& group : pEdges->edgeGroups)
    {
        VertexSet* vtxSet = new VertexSet;
        const Ogre::VertexData* pData = group.vertexData;
        vtxSet->pos.reserve(pData->vertexCount);
        vtxSet->path.reserve(pData->vertexCount);

        const Ogre::VertexElement* ve = pData->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION, 0);
        QOR_ASSERT(ve && "Terrain mesh doesn't contain position vertex element!");
        readPositions(pData, ve, vtxSet->pos);

        ve = pData->vertexDeclaration->findElementBySemantic(Ogre::VES_TEXTURE_COORDINATES, 0);
        QOR_ASSERT(ve && "Terrain mesh doesn't contain texture coord vertex element!");
        readPathValues(pData, ve, pathIndex, vtxSet->path);

        QOR_ASSERT(vtxSet->pos.size() == vtxSet->path.size());

        for (const Ogre::EdgeData::Edge& edge : group.edges)
        {
            NavNode* ends[2] = {nullptr, nullptr};
            for (int e = 0; e < 2; ++e)
            {
                const size_t index = edge.vertIndex[e];
                QOR_ASSERT(index < vtxSet->pos.size());
                const int pathClass = getPathClass(vtxSet->path[index]);
                if (pathClass != NNK_PATH && pathClass != NNK_ROAD)
                    break;
                const Ogre::Vector3& p = vtxSet->pos[index];
                const Ogre::Vector2 point(p.x, p.z);
                ends[e] = findNodeAt(point);
                if (!ends[e])
                {
                    ends[e] = new NavNode(point, pathClass);
                    addNode(ends[e]);
                }
            }
            if (ends[0] && ends[1])
            {
                ends[0]->addLink(ends[1]);
                ends[1]->addLink(ends[0]);
            }
        }

        if (pVertexSets)
            pVertexSets->push_back(vtxSet);
        else
            delete vtxSet;
    }
}

void NavGraph::addNode(NavNode* pNavNode)
{
    mNavNodes.push_back(pNavNode);
    ++NavNode::sLayoutChanges;
}

void NavGraph::addEntryNode(NavNode* pNavNode)
{
    QOR_ASSERT(!CONTAIN(mEntryNavNodes, pNavNode));
    mEntryNavNodes.push_back(pNavNode);
    ++NavNode::sLayoutChanges;
}

void NavGraph::removeEntryNode(NavNode* pNavNode)
{
    auto it = std::find(mEntryNavNodes.begin(), mEntryNavNodes.end(), pNavNode);
    QOR_ASSERT(it != mEntryNavNodes.end());
    mEntryNavNodes.erase(it);
    ++NavNode::sLayoutChanges;
}

int NavGraph::connectNode(NavNode* pNavNode, int kindMask, float maxDistance)
{
    int linked = 0;
    for (NavNode* n : mNavNodes)
    {
        if (n == pNavNode || (kindMask & n->getKind()) == 0)
            continue;
        if (n->getPosition().distance(pNavNode->getPosition()) < maxDistance)
        {
            pNavNode->addLink(n);
            n->addLink(pNavNode);
            ++linked;
        }
    }
    return linked;
}

NavNode* NavGraph::findNearestNode(const Ogre::Vector2& point, bool enabledOnly) const
{
    QOR_ASSERT(!mNavNodes.empty());
    return nearestOf(mNavNodes, mEntryNavNodes, point,
                     [enabledOnly](const NavNode& n) { return !enabledOnly || n.isEnabled(); });
}

NavNode* NavGraph::findNearestEnabled(const Ogre::Vector2& point, const NavNodeTest& enabled) const
{
    QOR_ASSERT(!mNavNodes.empty());
    return nearestOf(mNavNodes, mEntryNavNodes, point, enabled);
}

std::unordered_set<const NavNode*> NavGraph::findExpandedNodes(const NavNode* pStart, const NavNodeTest& enabled) const
{
    std::unordered_set<const NavNode*> expanded;
    if (!pStart)
        return expanded;
    expanded.reserve(mNavNodes.size());
    std::vector<const NavNode*> open{pStart};
    expanded.insert(pStart);
    while (!open.empty())
    {
        const NavNode* pNode = open.back();
        open.pop_back();
        for (const NavNode* n : pNode->viewLinks())
        {
            // The route search enters these only as its goal and goes on from none of them.
            if (n->getKind() == NNK_ENTRANCE || !enabled(*n))
                continue;
            if (expanded.insert(n).second)
                open.push_back(n);
        }
    }
    return expanded;
}

NavNode* NavGraph::findNodeAt(const Ogre::Vector2& point) const
{
    for (NavNode* n : mNavNodes)
    {
        if (n->getPosition().x == point.x && n->getPosition().y == point.y)
            return n;
    }
    return nullptr;
}

} // namespace Game
