#pragma once

#include <OgreVector.h>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ogre
{
class Mesh;
}

namespace Game
{

/// Kinds of navigation nodes; bits, so that a connection mask names several.
enum NavNodeKind
{
    NNK_PATH = 2,      ///< path vertices of the terrain, a route's own ends, animal-home grids
    NNK_ROAD = 4,      ///< road vertices of the terrain and the field sets' road nodes
    NNK_TILE = 8,      ///< the centre of a 2 x 2 block of field-set tiles
    NNK_ENTRANCE = 32, ///< a workplace entrance; entered by a route only as its goal
};

/// The path class of a terrain vertex from its path value: 2 path, 4 road, 1 or 0 nothing walkable.
int getPathClass(float value);

/** A point of the walkable network on the ground plane (x is world x, y is
    world z). Made with new by whoever adds it; a graph owns the nodes of its
    node list, workplaces own their entrance nodes. Links are kept symmetric
    by every operation that joins two nodes, except a route's start link. */
class NavNode
{
public:
    /// An empty node for the terrain cache to fill.
    NavNode();
    NavNode(const Ogre::Vector3& position, int kind);
    NavNode(const Ogre::Vector2& position, int kind);
    virtual ~NavNode();
    NavNode(const NavNode&) = delete;
    NavNode& operator=(const NavNode&) = delete;

    /** Counts the changes to the walkable network of every graph: a link
        added or removed, a node enabled or disabled or added to a graph (a
        route's own start, linked one way into a graph, is none). What was
        learnt of a graph (a goal no route reaches) holds while the count
        stays the same. Main thread only. */
    static unsigned long long countLayoutChanges() { return sLayoutChanges; }

    /// Appends the node to the links unless it is there already (one way).
    void addLink(NavNode* pNavNode);
    /// Removes every occurrence of the node from the links (one way).
    void removeLink(NavNode* pNavNode);
    /// Unlinks this node from every linked node and empties its links.
    void unlinkAll();
    /// A copy of the links, safe to iterate while links change.
    std::vector<NavNode*> getLinks() const { return mLinks; }
    /// The links themselves, for walks that change no link (the route search).
    const std::vector<NavNode*>& viewLinks() const { return mLinks; }
    size_t numLinks() const { return mLinks.size(); }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return mEnabled; }
    const Ogre::Vector2& getPosition() const { return mPosition; }
    int getKind() const { return mKind; }

private:
    friend class RouteManager;
    friend class Route;
    friend class NavGraph;

    static unsigned long long sLayoutChanges; ///< see countLayoutChanges

    // What the route search reads of every linked node lies together, ahead of the links.
    Ogre::Vector2 mPosition; ///< world x, world z
    int mKind;               ///< one NavNodeKind value
    bool mEnabled;           ///< disabled nodes are entered only as a route's goal
    // What the last route search to reach this node knows of it: cheaper than the search's own sets.
    mutable bool mClosed = false;          ///< the search has expanded the node
    mutable unsigned mReachedBySearch = 0; ///< number of that search
    mutable float mShortestLength = 0.0f;  ///< shortest length from its start found so far
    std::vector<NavNode*> mLinks;          ///< linked nodes in the order they were added, each once
};

/// Tells whether a node counts as enabled, for a layout of open and closed roads the graph does not hold.
using NavNodeTest = std::function<bool(const NavNode&)>;

/** The walkable network of a farm (or of an animal home). Owns the nodes of
    mNavNodes: the terrain-mesh nodes first, then those added by addNode.
    Entrance nodes of workplaces are listed in mEntryNavNodes but belong to
    their workplaces, which remove, unlink and delete them.
    Main thread only. */
class NavGraph
{
public:
    /// Vertex positions and path values of one vertex set of the terrain mesh.
    struct VertexSet
    {
        std::vector<Ogre::Vector3> pos; ///< vertex positions
        std::vector<float> path;        ///< path value per vertex
    };

    NavGraph();
    virtual ~NavGraph();
    NavGraph(const NavGraph&) = delete;
    NavGraph& operator=(const NavGraph&) = delete;

    /** Adds a node for every path or road vertex of the mesh, linked along the
        mesh edges. The path value is the float pathIndex floats after the first
        texture coordinate of a vertex. The vertex sets go to the list when one
        is given (the caller then owns them). */
    void build(Ogre::Mesh* pMesh, size_t pathIndex, std::vector<VertexSet*>* pVertexSets = nullptr);

    /// Takes ownership of the node; nothing is linked.
    void addNode(NavNode* pNavNode);
    void addEntryNode(NavNode* pNavNode);
    void removeEntryNode(NavNode* pNavNode);
    /** Links the node both ways with every other node of mNavNodes whose kind
        shares a bit with the mask and that lies nearer than maxDistance;
        returns how many there were. */
    int connectNode(NavNode* pNavNode, int kindMask, float maxDistance);
    /** The node of mNavNodes, then mEntryNavNodes, nearest the point; the
        earliest of equally near ones. Null when every node was skipped. */
    NavNode* findNearestNode(const Ogre::Vector2& point, bool enabledOnly) const;
    /// As findNearestNode over the enabled nodes, the test telling which nodes are enabled.
    NavNode* findNearestEnabled(const Ogre::Vector2& point, const NavNodeTest& enabled) const;
    /** The nodes a route search from the start goes on from, the test telling
        which nodes are enabled: the start, then every enabled node that is no
        entrance linked to one of them. A route from the start reaches exactly
        the nodes linked to one of these (a disabled node or an entrance only
        as its goal). Changes no node. */
    std::unordered_set<const NavNode*> findExpandedNodes(const NavNode* pStart, const NavNodeTest& enabled) const;
    /// The first node of mNavNodes exactly at the point, or null.
    NavNode* findNodeAt(const Ogre::Vector2& point) const;
    /// Called after workplaces added their entrances; nothing to do yet.
    void update() {}

    const std::vector<NavNode*>& getNodes() const { return mNavNodes; }
    const std::vector<NavNode*>& getEntryNodes() const { return mEntryNavNodes; }

private:
    /// A node filed by its cell: the node, whether it is an entrance, and its place in the list it is on.
    struct FiledNode
    {
        NavNode* node;
        bool entrance;
        unsigned long long order; ///< grows with each node added to its list, so that it keeps the list's order
    };
    /// Files the node in the cell of its position.
    void file(NavNode* pNavNode, bool entrance, unsigned long long order);
    /// The node of both lists nearest the point that the test takes, found ring by ring of cells round it.
    template <class Takes>
    NavNode* nearestFiled(const Ogre::Vector2& point, const Takes& takes) const;

    std::vector<NavNode*> mNavNodes;      ///< owned, in the order added
    std::vector<NavNode*> mEntryNavNodes; ///< borrowed workplace entrances, each once
    /** Both lists' nodes by square cell of the ground (kCellSize), so that the
        nearest node of a farm of many is looked for round the point alone. */
    std::unordered_map<long long, std::vector<FiledNode>> mCells;
    int mCellsMinX = 0, mCellsMaxX = -1, mCellsMinZ = 0, mCellsMaxZ = -1; ///< the cells ever filed in; none at first
    unsigned long long mEntrancesFiled = 0;                               ///< the order of the next entrance
};

} // namespace Game
