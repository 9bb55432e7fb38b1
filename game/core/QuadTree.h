#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreVector.h>

#include <cstddef>
#include <vector>

namespace Game
{

struct TerrainFace;

/** One node of the quad tree. Its rectangle lies in the ground plane: the
    box's x range is the world x range, its y range the world z range, its
    z range 0 to 0. Leaves list the faces touching their rectangle; inner
    nodes list none and own up to four sons. */
class Node
{
public:
    Node();
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    size_t getNumber() const { return faces.size(); }

    Ogre::AxisAlignedBox aabb;       ///< the node's rectangle; null in a new node
    std::vector<TerrainFace*> faces; ///< borrowed faces touching the rectangle (leaves only)
    bool leaf;                       ///< true for a leaf
    /// Owned sons: 0 low x low z, 1 high x low z, 2 low x high z, 3 high x high z; null without faces.
    Node* sons[4];
};

/** Indexes the terrain's faces in the ground plane so that the few faces
    under a ground point are found quickly. Built once by the terrain (or
    restored from its cache) and not changed afterwards. Owns its nodes;
    the faces are borrowed and must outlive the tree. */
class QuadTree
{
public:
    /// A node with more faces than this is split, unless it is too deep.
    static constexpr size_t MIN_FACES = 4;
    /// Depth of the deepest nodes; the root has depth 0.
    static constexpr int MAX_DEPTH = 7;

    QuadTree();
    ~QuadTree();
    QuadTree(const QuadTree&) = delete;
    QuadTree& operator=(const QuadTree&) = delete;

    /// Builds the tree over the terrain's bounding box (3D, world) from all its faces.
    void build(const Ogre::AxisAlignedBox& terrainBox, const std::vector<TerrainFace*>& faces);
    /** Replaces the list by the faces of the leaf containing the ground point
        (world x, z); leaves it unchanged when no leaf does. */
    void getFacesAt(const Ogre::Vector2& point, std::vector<TerrainFace*>& faces) const;
    /** The faces of the leaf containing the ground point (world x, z), in
        the leaf's order, or null when no leaf does: the list itself, not a
        copy, for the lookups made every frame. */
    const std::vector<TerrainFace*>* findFacesAt(const Ogre::Vector2& point) const;

    const Node* getRoot() const { return mpRoot; }
    /** Takes ownership of a tree restored elsewhere (the terrain cache, which
        checks it), replacing the one built before. */
    void setRoot(Node* pRoot);

private:
    /// A face's bounding rectangle in the ground plane, computed once per build.
    struct FaceRect
    {
        float minX, minZ, maxX, maxZ;
    };

    static void fill(Node* pNode, const Ogre::AxisAlignedBox& rect, const std::vector<TerrainFace*>& candidates,
                     const std::vector<FaceRect>& candidateRects, std::vector<FaceRect>& keptRects);
    static void split(Node* pNode, int depth, const std::vector<FaceRect>& rects);
    static const Node* findLeaf(const Node* pNode, const Ogre::Vector3& point);

    Node* mpRoot; ///< owned; null until built
};

} // namespace Game
