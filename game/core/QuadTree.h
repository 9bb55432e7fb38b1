#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreVector.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ogre
{
class Plane;
}

namespace Game
{

class FaceHint;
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
    the faces are borrowed and must outlive the tree.

    The tree's depth is fixed (and so is the cache's), so on a large farm
    its leaves hold many faces. For the heights asked every frame, a grid
    of cells made from the tree beside it lists, per cell, the leaves that
    reach into it and the few faces of each that can hold a point there:
    the lookup answers what the tree answers without walking it. */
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

    /// Some of a leaf's borrowed faces, in the leaf's order.
    struct FaceRun
    {
        TerrainFace* const* faces = nullptr;
        std::size_t count = 0;
        bool found = false; ///< a leaf contains the point
    };
    /** The faces of the leaf containing the ground point (world x, z), in
        the leaf's order, less those that cannot hold it by the engine's
        point-in-triangle test (TerrainFace::reach): the first of them that
        holds the point is the first of the whole leaf that does. Empty when
        no leaf contains the point. */
    FaceRun findFacesNear(const Ogre::Vector2& point) const;

    /** The first face of the leaf containing the ground point, in the
        leaf's order, that holds the point by the engine's test, as a walk
        over the leaf's faces finds it; null when none does or no leaf
        contains the point. The walker's hint is read first and then kept
        up to date: the answer is the same with any hint. The plane of the
        face found goes to pPlane, read where the lookup read the face;
        pPlane is left alone when none is found. */
    TerrainFace* findFace(const Ogre::Vector2& point, FaceHint& hint, const Ogre::Plane** pPlane) const;
    /// Tells this tree from every other, also one built later at the same address.
    std::uint64_t getGeneration() const { return mGeneration; }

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

    /// A leaf with the box that it and all its ancestors hold in common: the lookup finds it for the points of that box.
    struct IndexedLeaf
    {
        const Node* node;
        Ogre::Vector3 low, high;
    };
    /** A leaf reaching into a cell: its box as the lookup tests it (x and
        z; a leaf whose box misses the ground plane has none), with the run
        of its faces that may hold a point of the cell. All a lookup reads
        lies in the cell's entries and runs. */
    struct CellEntry
    {
        float minX, minZ, maxX, maxZ;
        std::uint32_t firstFace, faceCount;
    };
    /// The cell of a ground point; false outside the root, where the tree finds nothing. Only with cells.
    bool findCell(const Ogre::Vector2& point, std::size_t& cell) const;
    /// The cell's first entry whose box holds the point, in the lookup's order, or null.
    const CellEntry* findEntry(std::size_t cell, const Ogre::Vector2& point) const;
    /** Keeps in the hint the box round the point where the entry's leaf and
        its face found answer, and the faces of the entry's run up to the
        one found that may hold a point there; leaves the hint empty when
        there are too many. */
    void keepHint(FaceHint& hint, const Ogre::Vector2& point, std::size_t cell, const CellEntry& entry,
                  TerrainFace* const* run, std::size_t found) const;
    /// Makes the cells from the tree; none when a node's box is not finite, and the tree answers alone.
    void buildCells();
    /// Lists the leaves under the node in the order the tree's lookup tries them; false at a box not finite.
    static bool collectLeaves(const Node* pNode, Ogre::Vector3 low, Ogre::Vector3 high,
                              std::vector<IndexedLeaf>& leaves);

    Node* mpRoot; ///< owned; null until built

    std::vector<std::uint32_t>
        mCellStart; ///< per cell, row by row, its first entry; one more at the end; empty without cells
    std::vector<CellEntry> mEntries;                 ///< per cell, its leaves in the order the tree's lookup tries them
    std::vector<TerrainFace*> mCellFaces;            ///< the entries' runs of borrowed faces
    Ogre::Vector2 mCellOrigin = Ogre::Vector2::ZERO; ///< the low corner of the root's rectangle
    Ogre::Vector2 mCellsPerUnit = Ogre::Vector2::ZERO; ///< cells per world unit along x and z
    int mCellsX = 0;                                   ///< cells along x
    int mCellsZ = 0;                                   ///< cells along z
    std::uint64_t mGeneration = 0;                     ///< new at every build of the cells
};

} // namespace Game
