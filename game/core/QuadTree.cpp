#include "game/core/QuadTree.h"

#include "game/core/TerrainFace.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

namespace
{
/// The face's bounding rectangle in the tree's ground coordinates.
Ogre::AxisAlignedBox faceRect(const TerrainFace& face)
{
    const Ogre::Vector2& a = face.verts[0];
    const Ogre::Vector2& b = face.verts[1];
    const Ogre::Vector2& c = face.verts[2];
    return Ogre::AxisAlignedBox(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), 0.0f,
                                std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), 0.0f);
}
} // namespace

Node::Node()
    : leaf(false)
    , sons{nullptr, nullptr, nullptr, nullptr}
{
}

Node::~Node()
{
    for (Node*& son : sons)
    {
        delete son;
        son = nullptr;
    }
}

QuadTree::QuadTree()
    : mpRoot(nullptr)
{
}

QuadTree::~QuadTree()
{
    delete mpRoot;
}

void QuadTree::build(const Ogre::AxisAlignedBox& terrainBox, const std::vector<TerrainFace*>& faces)
{
    Ogre::AxisAlignedBox terrainAABB = terrainBox;
    QOR_ASSERT(terrainAABB.isFinite() && !terrainAABB.isNull());
    // Into the ground plane: world z becomes the rectangle's y.
    const Ogre::Vector3 low = terrainAABB.getMinimum();
    const Ogre::Vector3 high = terrainAABB.getMaximum();
    terrainAABB.setExtents(low.x, low.z, 0.0f, high.x, high.z, 0.0f);

    delete mpRoot;
    mpRoot = new Node();
    fill(mpRoot, terrainAABB, faces);
    if (mpRoot->getNumber() > MIN_FACES)
        split(mpRoot, 0);
}

void QuadTree::fill(Node* pNode, const Ogre::AxisAlignedBox& rect, const std::vector<TerrainFace*>& candidates)
{
    pNode->aabb = rect;
    for (TerrainFace* face : candidates)
        if (faceRect(*face).intersects(rect))
            pNode->faces.push_back(face);
    pNode->leaf = true;
    std::fill(std::begin(pNode->sons), std::end(pNode->sons), nullptr);
}

void QuadTree::split(Node* pNode, int depth)
{
    QOR_ASSERT(pNode);
    QOR_ASSERT(pNode->getNumber() > MIN_FACES);
    QOR_ASSERT(depth < MAX_DEPTH);

    const Ogre::AxisAlignedBox& nodeExtent = pNode->aabb;
    QOR_ASSERT(nodeExtent.isFinite());
    const Ogre::Vector3& low = nodeExtent.getMinimum();
    const Ogre::Vector3& high = nodeExtent.getMaximum();
    // The upper quadrants start exactly where the lower ones end: computed
    // from the other side (high - half) the start can round above the end
    // and leave a strip of ground in no son.
    const float midX = low.x + 0.5f * (high.x - low.x);
    const float midZ = low.y + 0.5f * (high.y - low.y);
    const Ogre::AxisAlignedBox quadrants[4] = {
        Ogre::AxisAlignedBox(low.x, low.y, 0.0f, midX, midZ, 0.0f),
        Ogre::AxisAlignedBox(midX, low.y, 0.0f, high.x, midZ, 0.0f),
        Ogre::AxisAlignedBox(low.x, midZ, 0.0f, midX, high.y, 0.0f),
        Ogre::AxisAlignedBox(midX, midZ, 0.0f, high.x, high.y, 0.0f),
    };

    const std::vector<TerrainFace*> faces = pNode->faces;
    Node* pSons[4];
    for (int q = 0; q < 4; ++q)
    {
        pSons[q] = new Node();
        fill(pSons[q], quadrants[q], faces);
        if (pSons[q]->getNumber() == 0)
        {
            delete pSons[q];
            pSons[q] = nullptr;
        }
    }
    QOR_ASSERT(pSons[0] || pSons[1] || pSons[2] || pSons[3]);
    pNode->leaf = false;
    pNode->faces.clear();
    std::copy(std::begin(pSons), std::end(pSons), pNode->sons);

    for (Node* son : pSons)
        if (son && depth + 1 < MAX_DEPTH && son->getNumber() > MIN_FACES)
            split(son, depth + 1);
}

const Node* QuadTree::findLeaf(const Node* pNode, const Ogre::Vector3& point)
{
    if (!pNode->aabb.contains(point))
        return nullptr;
    if (pNode->leaf)
        return pNode;
    for (const Node* son : pNode->sons)
        if (son)
            if (const Node* found = findLeaf(son, point))
                return found;
    return nullptr;
}

void QuadTree::getFacesAt(const Ogre::Vector2& point, std::vector<TerrainFace*>& faces) const
{
    if (!mpRoot)
        return;
    if (const Node* found = findLeaf(mpRoot, Ogre::Vector3(point.x, point.y, 0.0f)))
        faces = found->faces;
}

} // namespace Game
