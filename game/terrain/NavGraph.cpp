/*
 * Turns a terrain mesh into a graph of walkable points and tells which node lies nearest a point
 * and which nodes a route can go on from. Building reads positions and path values from the vertex
 * buffers and links nodes along the mesh edges whose two ends both class as path or road. Nodes
 * and entrances are also filed in a grid of square cells, which serves both the exact lookup while
 * building and the ring search for the nearest node. Changes to links, enabled flags and
 * membership raise one counter shared by all graphs. The graph deletes its own nodes but not the
 * entrances.
 */
#include "game/terrain/NavGraph.h"

#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreEdgeListBuilder.h>
#include <OgreHardwareBuffer.h>
#include <OgreMesh.h>
#include <OgreVertexIndexData.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    // The vertex data may begin partway into its buffer, so the walk starts vertexStart vertices
    // in, not at byte 0.
    base += pData->vertexStart * buffer->getVertexSize();
    for (size_t i = 0; i < pData->vertexCount; ++i, base += buffer->getVertexSize())
    {
        float* pFloat = nullptr;
        // Ogre's accessor wants a non-const pointer, hence the cast; the buffer is locked
        // read-only, so nothing may be written through pFloat.
        ve->baseVertexPointerToElement(const_cast<unsigned char*>(base), &pFloat);
        out.emplace_back(pFloat[0], pFloat[1], pFloat[2]);
    }
    buffer->unlock();
}

/// The float lying index floats after the element's first float, for every vertex.
void readPathValues(const Ogre::VertexData* pData, const Ogre::VertexElement* ve, size_t index, std::vector<float>& out)
{
    Ogre::HardwareVertexBufferSharedPtr buffer = pData->vertexBufferBinding->getBuffer(ve->getSource());
    // The index may run past the element itself but not past the vertex: with an offset of 24 and
    // index 2 the value ends at byte 36, which the vertex size must cover.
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

/// The side of the square cells the nearest-node search files the nodes by, in metres.
const float kCellSize = 8.0f;

int cellOf(float coordinate)
{
    // Rounds down, not towards zero, so the cells on both sides of 0 are equally wide: -0.5 falls
    // in cell -1 and 0.5 in cell 0.
    return static_cast<int>(std::floor(coordinate / kCellSize));
}

long long cellKey(int x, int z)
{
    // Both halves pass through 32 unsigned bits. A negative z widened with its sign would fill the
    // upper half with ones and wipe out x, so that cells (0, -1) and (5, -1) shared a key.
    const std::uint64_t high = static_cast<std::uint32_t>(x);
    return static_cast<long long>((high << 32) | static_cast<std::uint32_t>(z));
}
} // namespace

// The cell comes from the position the node has now and is not updated later, so a filed node must
// keep its position.
void NavGraph::file(NavNode* pNavNode, bool entrance, unsigned long long order)
{
    const int x = cellOf(pNavNode->getPosition().x);
    const int z = cellOf(pNavNode->getPosition().y);
    mCells[cellKey(x, z)].push_back({pNavNode, entrance, order});
    // A minimum above the maximum means nothing is filed yet; the first node then sets all four
    // bounds.
    if (mCellsMinX > mCellsMaxX)
    {
        mCellsMinX = mCellsMaxX = x;
        mCellsMinZ = mCellsMaxZ = z;
        return;
    }
    mCellsMinX = std::min(mCellsMinX, x);
    mCellsMaxX = std::max(mCellsMaxX, x);
    mCellsMinZ = std::min(mCellsMinZ, z);
    mCellsMaxZ = std::max(mCellsMaxZ, z);
}

// Searches square rings of cells outwards from the point's own cell and keeps the nearest node
// that the test accepts. Null when nothing is filed or nothing is accepted.
template <class Takes>
NavNode* NavGraph::nearestFiled(const Ogre::Vector2& point, const Takes& takes) const
{
    if (mCellsMinX > mCellsMaxX)
        return nullptr;
    const FiledNode* pNearest = nullptr;
    float nearest = 0.0f;
    // The earliest of equally near ones: the graph's nodes before the entrances, each in list order.
    const auto before = [](const FiledNode& a, const FiledNode& b) {
        return a.entrance != b.entrance ? !a.entrance : a.order < b.order;
    };
    const auto visit = [&](int x, int z) {
        const auto cell = mCells.find(cellKey(x, z));
        if (cell == mCells.end())
            return;
        for (const FiledNode& filed : cell->second)
        {
            if (!takes(*filed.node))
                continue;
            const float d = filed.node->getPosition().squaredDistance(point);
            if (!pNearest || d < nearest || (d == nearest && before(filed, *pNearest)))
            {
                pNearest = &filed;
                nearest = d;
            }
        }
    };
    const int cx = cellOf(point.x);
    const int cz = cellOf(point.y);
    // Rings of cells round the point's own, from the first that reaches a filed cell.
    const int first = std::max({0, mCellsMinX - cx, cx - mCellsMaxX, mCellsMinZ - cz, cz - mCellsMaxZ});
    // With the point in cell 0 and the filed cells at x 3 to 5, first is at least 3: the smaller
    // rings cannot touch a filed cell and are skipped.
    for (int ring = first;; ++ring)
    {
        const int x0 = std::max(cx - ring, mCellsMinX), x1 = std::min(cx + ring, mCellsMaxX);
        const int z0 = std::max(cz - ring, mCellsMinZ), z1 = std::min(cz + ring, mCellsMaxZ);
        // The rows take in the ring's corners and the columns below leave them out, so no cell is
        // visited twice. At ring 0 both rows are the same cell, which the ring > 0 test keeps to
        // one visit.
        for (int x = x0; x <= x1; ++x)
        {
            if (cz - ring >= mCellsMinZ)
                visit(x, cz - ring);
            if (ring > 0 && cz + ring <= mCellsMaxZ)
                visit(x, cz + ring);
        }
        for (int z = std::max(z0, cz - ring + 1); z <= std::min(z1, cz + ring - 1); ++z)
        {
            if (cx - ring >= mCellsMinX)
                visit(cx - ring, z);
            if (ring > 0 && cx + ring <= mCellsMaxX)
                visit(cx + ring, z);
        }
        // Every cell of the next ring lies at least this far from the point.
        const float beyond = static_cast<float>(ring) * kCellSize;
        // After ring 1 only a node nearer than 8 m ends the search, after ring 2 one nearer than
        // 16 m. The comparison is strict because a node at exactly that distance could still tie
        // with an earlier one in the next ring.
        if (pNearest && nearest < beyond * beyond)
            break;
        // Once the ring encloses the bounds no filed cell is left. Without this exit a search in
        // which no node is accepted would never end.
        if (cx - ring <= mCellsMinX && cx + ring >= mCellsMaxX && cz - ring <= mCellsMinZ && cz + ring >= mCellsMaxZ)
            break;
    }
    return pNearest ? pNearest->node : nullptr;
}

int getPathClass(float value)
{
    // Widening matters at the limits: 0.99f becomes slightly more than 0.99 and gives 2, where a
    // comparison in float would find them equal and give 4. In the same way 0.24f becomes slightly
    // less than 0.24 and gives 0.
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

// Links in one direction only; the caller links the other end. A link that exists already leaves
// the counter alone.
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
    // Only nodes this one links to are told to drop it, so this relies on links being made both
    // ways, as build and connectNode make them.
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
                // An edge with an unwalkable end makes no link. If only the second end fails, the
                // node of the first has already been added and stays.
                if (pathClass != NNK_PATH && pathClass != NNK_ROAD)
                    break;
                const Ogre::Vector3& p = vtxSet->pos[index];
                const Ogre::Vector2 point(p.x, p.z);
                // Vertices repeated at the same x and z share one node, which joins edges across
                // groups. Height is ignored, and the node keeps the kind of the vertex that made
                // it.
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

        // With a list given, the sets pass to its holder and are not deleted here.
        if (pVertexSets)
            pVertexSets->push_back(vtxSet);
        else
            delete vtxSet;
    }
}

void NavGraph::addNode(NavNode* pNavNode)
{
    // Filed before it is appended, so that its order equals its index in the list. From here on
    // the graph deletes the node.
    file(pNavNode, false, mNavNodes.size());
    mNavNodes.push_back(pNavNode);
    ++NavNode::sLayoutChanges;
}

void NavGraph::addEntryNode(NavNode* pNavNode)
{
    QOR_ASSERT(!CONTAIN(mEntryNavNodes, pNavNode));
    // A running count, not the list size, which would repeat after a removal: with entrances 0, 1
    // and 2 filed and 0 removed, the size is 2 again, but the next order is 3.
    file(pNavNode, true, mEntrancesFiled++);
    mEntryNavNodes.push_back(pNavNode);
    ++NavNode::sLayoutChanges;
}

void NavGraph::removeEntryNode(NavNode* pNavNode)
{
    auto it = std::find(mEntryNavNodes.begin(), mEntryNavNodes.end(), pNavNode);
    QOR_ASSERT(it != mEntryNavNodes.end());
    mEntryNavNodes.erase(it);
    // The cell is worked out anew from the position. The grid's bounds do not shrink, which costs
    // later searches some empty lookups but no wrong result. The node's links stay, and it is not
    // deleted.
    std::vector<FiledNode>& cell =
        mCells[cellKey(cellOf(pNavNode->getPosition().x), cellOf(pNavNode->getPosition().y))];
    cell.erase(std::remove_if(cell.begin(), cell.end(), [pNavNode](const FiledNode& f) { return f.node == pNavNode; }),
               cell.end());
    ++NavNode::sLayoutChanges;
}

// Kinds are tested as bits: mask 6 takes kinds 2 and 4 but not 1, and kind 0 never matches.
// Entrances are not considered as targets. The result counts the nodes in range, including ones
// that were linked before.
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
    // Entrances alone do not satisfy this, though the search may return one. The result is null
    // when no node passes.
    QOR_ASSERT(!mNavNodes.empty());
    return nearestFiled(point, [enabledOnly](const NavNode& n) { return !enabledOnly || n.isEnabled(); });
}

// The given test replaces the nodes' own flags, so a caller can ask about a layout without
// applying it.
NavNode* NavGraph::findNearestEnabled(const Ogre::Vector2& point, const NavNodeTest& enabled) const
{
    QOR_ASSERT(!mNavNodes.empty());
    return nearestFiled(point, enabled);
}

std::unordered_set<const NavNode*> NavGraph::findExpandedNodes(const NavNode* pStart, const NavNodeTest& enabled) const
{
    std::unordered_set<const NavNode*> expanded;
    if (!pStart)
        return expanded;
    expanded.reserve(mNavNodes.size());
    std::vector<const NavNode*> open{pStart};
    // The start goes in untested, even if it is disabled or an entrance.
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
            // Only a first insertion is pushed, so each node is expanded once and loops in the
            // graph come to an end.
            if (expanded.insert(n).second)
                open.push_back(n);
        }
    }
    return expanded;
}

NavNode* NavGraph::findNodeAt(const Ogre::Vector2& point) const
{
    // Equal coordinates always fall in the same cell, so one cell is enough. The match is exact,
    // with no tolerance, and entrances are passed over.
    const auto cell = mCells.find(cellKey(cellOf(point.x), cellOf(point.y)));
    if (cell == mCells.end())
        return nullptr;
    // A cell holds its nodes in the order they were added.
    for (const FiledNode& filed : cell->second)
    {
        const Ogre::Vector2& at = filed.node->getPosition();
        if (!filed.entrance && at.x == point.x && at.y == point.y)
            return filed.node;
    }
    return nullptr;
}

} // namespace Game
