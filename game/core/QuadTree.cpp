#include "game/core/QuadTree.h"

#include "game/core/TerrainFace.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{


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

    // Each face's rectangle is worked out once and travels down beside it.
    std::vector<FaceRect> rects;
    rects.reserve(faces.size());
    for (const TerrainFace* face : faces)
    {
        const Ogre::Vector2& a = face->verts[0];
        const Ogre::Vector2& b = face->verts[1];
        const Ogre::Vector2& c = face->verts[2];
        rects.push_back({std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                         std::max({a.y, b.y, c.y})});
    }

    delete mpRoot;
    mpRoot = new Node();
    std::vector<FaceRect> rootRects;
    fill(mpRoot, terrainAABB, faces, rects, rootRects);
    if (mpRoot->getNumber() > MIN_FACES)
        split(mpRoot, 0, rootRects);
}

void QuadTree::setRoot(Node* pRoot)
{
    delete mpRoot;
    mpRoot = pRoot;
}

void QuadTree::fill(Node* pNode, const Ogre::AxisAlignedBox& rect, const std::vector<TerrainFace*>& candidates,
                    const std::vector<FaceRect>& candidateRects, std::vector<FaceRect>& keptRects)
{
    pNode->aabb = rect;
    // Closed bounds, as the boxes' own intersection test: touching counts.
    const Ogre::Vector3& low = rect.getMinimum();
    const Ogre::Vector3& high = rect.getMaximum();
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const FaceRect& r = candidateRects[i];
        if (r.maxX >= low.x && r.minX <= high.x && r.maxZ >= low.y && r.minZ <= high.y)
        {
            pNode->faces.push_back(candidates[i]);
            keptRects.push_back(r);
        }
    }
    // A leaf keeps its faces for the terrain's life: no room to spare.
    pNode->faces.shrink_to_fit();
    pNode->leaf = true;
    std::fill(std::begin(pNode->sons), std::end(pNode->sons), nullptr);
}

void QuadTree::split(Node* pNode, int depth, const std::vector<FaceRect>& rects)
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

    // The node becomes an inner one, which keeps no faces and no room for them.
    std::vector<TerrainFace*> faces;
    faces.swap(pNode->faces);
    Node* pSons[4];
    std::vector<FaceRect> sonRects[4];
    for (int q = 0; q < 4; ++q)
    {
        pSons[q] = new Node();
        fill(pSons[q], quadrants[q], faces, rects, sonRects[q]);
        if (pSons[q]->getNumber() == 0)
        {
            delete pSons[q];
            pSons[q] = nullptr;
        }
    }
    QOR_ASSERT(pSons[0] || pSons[1] || pSons[2] || pSons[3]);
    pNode->leaf = false;
    std::copy(std::begin(pSons), std::end(pSons), pNode->sons);

    for (int q = 0; q < 4; ++q)
        if (pSons[q] && depth + 1 < MAX_DEPTH && pSons[q]->getNumber() > MIN_FACES)
            split(pSons[q], depth + 1, sonRects[q]);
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
    if (const std::vector<TerrainFace*>* found = findFacesAt(point))
        faces = *found;
}

const std::vector<TerrainFace*>* QuadTree::findFacesAt(const Ogre::Vector2& point) const
{
    if (!mpRoot)
        return nullptr;
    const Node* found = findLeaf(mpRoot, Ogre::Vector3(point.x, point.y, 0.0f));
    return found ? &found->faces : nullptr;
}

} // namespace Game
