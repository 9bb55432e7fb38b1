// The terrain cache: the faces, the quad tree over them and the graph nodes
// built from the terrain mesh, so that the next start of the same farm skips
// that work. The file lives in the user folder and is read back on a later
// start, so it is outside data: every value is checked before it is used,
// and anything that does not fit makes the builder build again.
//
// Layout (little-endian, fixed widths):
//   header   8-byte magic, u32 version, u64 payload size, u64 payload checksum
//   faces    u32 count; per face 6 f32 corners (x, z) and 4 f32 plane (normal, d)
//   tree     u8 present (always 1); then the nodes depth first, each: u8 flags (bit 0
//            leaf, bits 1-4 sons 0-3 present), 4 f32 rectangle (min x, min z,
//            max x, max z), u32 face count and the face indices, then its sons
//   nodes    u32 count; per node 2 f32 position, i32 kind, u8 enabled
//   links    per node u32 count and the linked node indices
// Graph links are indices, so neither writing nor reading recurses along the graph.

#include "game/terrain/TerrainCache.h"
#include "game/terrain/Terrain.h"

#include "game/core/QuadTree.h"
#include "game/core/TerrainFace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the terrain cache is written in the machine's byte order");

namespace Game
{

namespace
{

const char kCacheMagic[8] = {'O', 'R', 'V', 'T', 'E', 'R', 'R', '\n'};
/// Raised whenever the layout changes; a cache of another version is built again.
const std::uint32_t kCacheVersion = 2;

/// Farther from the origin than any farm reaches: heights and distances stay finite within it.
const float kMaxCoordinate = 1.0e6f;
/// Narrower than any farm: a quad-tree root must be at least this wide and deep.
const float kMinRootExtent = 1.0e-3f;
/// A face plane's normal is a unit vector, up to rounding.
const float kNormalLengthTolerance = 1.0e-3f;
const std::uint8_t kLeafFlag = 1;
const std::uint8_t kKnownNodeFlags = 0x1f; ///< leaf and the four sons
const size_t kFaceBytes = 10 * sizeof(float);
const size_t kNavNodeBytes = 2 * sizeof(float) + sizeof(std::int32_t) + sizeof(std::uint8_t);
const size_t kTreeNodeBytes = 1 + 4 * sizeof(float) + sizeof(std::uint32_t);

/** A 64-bit checksum of the payload, eight bytes at a time. Each step is a
    bijection of the running value, so any change of a single word (and so
    of any single byte) changes the result. */
std::uint64_t checksum(const char* data, size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const auto step = [&h](std::uint64_t word) {
        h = (h ^ word) * 0x100000001b3ULL;
        h ^= h >> 29;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        step(word);
    }
    for (; i < size; ++i)
        step(static_cast<unsigned char>(data[i]));
    step(size);
    return h;
}

/// Appends plain values to a byte string.
class CacheWriter
{
public:
    template <class T>
    void put(T value)
    {
        static_assert(std::is_arithmetic<T>::value, "plain values only");
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        mBytes.append(bytes, sizeof(T));
    }
    void putCount(size_t count)
    {
        QOR_ASSERT(count <= UINT32_MAX);
        put(static_cast<std::uint32_t>(count));
    }
    std::string& bytes() { return mBytes; }

private:
    std::string mBytes;
};

/** Takes plain values from the payload, refusing with the file's name
    whatever runs past its end or does not fit. */
class CacheReader
{
public:
    CacheReader(const char* data, size_t size, const std::string& path) : mpData(data), mLeft(size), mPath(path) {}

    [[noreturn]] void refuse(const std::string& what) const { QOR_THROW("The terrain cache " + mPath + " " + what); }

    template <class T>
    T get()
    {
        if (mLeft < sizeof(T))
            refuse("is cut short");
        T value;
        std::memcpy(&value, mpData, sizeof(T));
        mpData += sizeof(T);
        mLeft -= sizeof(T);
        return value;
    }
    /// A coordinate: a finite number within kMaxCoordinate of the origin.
    float getCoordinate(const char* what)
    {
        const float value = get<float>();
        if (!std::isfinite(value))
            refuse(std::string("has a ") + what + " that is not a finite number");
        if (std::fabs(value) > kMaxCoordinate)
            refuse(std::string("has a ") + what + " farther out than any farm");
        return value;
    }
    /// A count of records of at least recordBytes each, which must fit in what is left of the file.
    size_t getCount(size_t recordBytes, const char* what)
    {
        const size_t count = get<std::uint32_t>();
        if (count > mLeft / recordBytes)
            refuse(std::string("counts more ") + what + " than it holds");
        return count;
    }
    bool getFlag(const char* what)
    {
        const std::uint8_t value = get<std::uint8_t>();
        if (value > 1)
            refuse(std::string("has a ") + what + " flag that is neither 0 nor 1");
        return value == 1;
    }
    bool atEnd() const { return mLeft == 0; }

private:
    const char* mpData;
    size_t mLeft;
    const std::string& mPath;
};

void writeNode(CacheWriter& out, const Node& node, const std::unordered_map<const TerrainFace*, std::uint32_t>& index)
{
    std::uint8_t flags = node.leaf ? kLeafFlag : 0;
    for (int q = 0; q < 4; ++q)
        if (node.sons[q])
            flags |= static_cast<std::uint8_t>(2 << q);
    out.put(flags);
    const Ogre::Vector3& low = node.aabb.getMinimum();
    const Ogre::Vector3& high = node.aabb.getMaximum();
    out.put(low.x);
    out.put(low.y);
    out.put(high.x);
    out.put(high.y);
    out.putCount(node.faces.size());
    for (const TerrainFace* pFace : node.faces)
    {
        auto it = index.find(pFace);
        QOR_ASSERT(it != index.end());
        out.put(it->second);
    }
    for (const Node* pSon : node.sons)
        if (pSon)
            writeNode(out, *pSon, index);
}

/// A rectangle in the ground plane as the cache stores a node's: min x, min z, max x, max z.
struct CachedRect
{
    float minX, minZ, maxX, maxZ;
};

/** One node and its sons, checked: a finite rectangle with min <= max
    within its father's (the root's at least kMinRootExtent wide and deep),
    a leaf with faces and no sons or an inner node with sons and no faces,
    known faces that touch the leaf's rectangle, as the builder lists them,
    and no deeper than the tree is ever built. `father` is null at the root. */
std::unique_ptr<Node> readNode(CacheReader& in, const std::vector<std::unique_ptr<TerrainFace>>& faces, int depth,
                               const CachedRect* father)
{
    if (depth > QuadTree::MAX_DEPTH)
        in.refuse("has a quad tree deeper than " + std::to_string(QuadTree::MAX_DEPTH));
    const std::uint8_t flags = in.get<std::uint8_t>();
    if (flags & ~kKnownNodeFlags)
        in.refuse("has a quad-tree node of unknown flags");
    const bool leaf = (flags & kLeafFlag) != 0;
    const bool anySon = (flags & ~kLeafFlag) != 0;
    if (leaf == anySon)
        in.refuse(leaf ? "has a quad-tree leaf with sons" : "has an inner quad-tree node without sons");
    CachedRect rect;
    rect.minX = in.getCoordinate("quad-tree rectangle");
    rect.minZ = in.getCoordinate("quad-tree rectangle");
    rect.maxX = in.getCoordinate("quad-tree rectangle");
    rect.maxZ = in.getCoordinate("quad-tree rectangle");
    if (!(rect.minX <= rect.maxX && rect.minZ <= rect.maxZ))
        in.refuse("has a quad-tree rectangle whose minimum lies beyond its maximum");
    // The lookup grid divides the root's rectangle into cells of it.
    if (!father && !(rect.maxX - rect.minX >= kMinRootExtent && rect.maxZ - rect.minZ >= kMinRootExtent))
        in.refuse("has a quad-tree root whose rectangle is empty");
    if (father && !(father->minX <= rect.minX && rect.maxX <= father->maxX && father->minZ <= rect.minZ &&
                    rect.maxZ <= father->maxZ))
        in.refuse("has a quad-tree node reaching beyond its father's rectangle");

    auto pNode = std::make_unique<Node>();
    pNode->aabb.setExtents(rect.minX, rect.minZ, 0.0f, rect.maxX, rect.maxZ, 0.0f);
    pNode->leaf = leaf;
    const size_t faceCount = in.getCount(sizeof(std::uint32_t), "quad-tree faces");
    if (!leaf && faceCount > 0)
        in.refuse("has an inner quad-tree node with faces");
    pNode->faces.reserve(faceCount);
    for (size_t i = 0; i < faceCount; ++i)
    {
        const std::uint32_t face = in.get<std::uint32_t>();
        if (face >= faces.size())
            in.refuse("has a quad-tree node with a face that does not exist");
        // The corners' rectangle with closed bounds, as the builder lists a face: touching counts.
        const Ogre::Vector2* v = faces[face]->verts;
        if (!(std::max({v[0].x, v[1].x, v[2].x}) >= rect.minX && std::min({v[0].x, v[1].x, v[2].x}) <= rect.maxX &&
              std::max({v[0].y, v[1].y, v[2].y}) >= rect.minZ && std::min({v[0].y, v[1].y, v[2].y}) <= rect.maxZ))
            in.refuse("has a quad-tree leaf listing a face outside its rectangle");
        pNode->faces.push_back(faces[face].get());
    }
    for (int q = 0; q < 4; ++q)
        if (flags & (2 << q))
            pNode->sons[q] = readNode(in, faces, depth + 1, &rect).release();
    return pNode;
}

} // namespace

const size_t kTerrainCacheHeaderBytes = sizeof(kCacheMagic) + sizeof(std::uint32_t) + 2 * sizeof(std::uint64_t);

std::string sealTerrainCache(const std::string& payload)
{
    CacheWriter header;
    header.bytes().append(kCacheMagic, sizeof(kCacheMagic));
    header.put(kCacheVersion);
    header.put(static_cast<std::uint64_t>(payload.size()));
    header.put(checksum(payload.data(), payload.size()));
    return header.bytes() + payload;
}

bool Terrain::saveCache(const std::string& path) const
{
    CacheWriter out;
    std::unordered_map<const TerrainFace*, std::uint32_t> faceIndex;
    faceIndex.reserve(mFaces.size());
    out.putCount(mFaces.size());
    for (const TerrainFace* pFace : mFaces)
    {
        faceIndex.emplace(pFace, static_cast<std::uint32_t>(faceIndex.size()));
        for (const Ogre::Vector2& corner : pFace->verts)
        {
            out.put(corner.x);
            out.put(corner.y);
        }
        out.put(pFace->plane.normal.x);
        out.put(pFace->plane.normal.y);
        out.put(pFace->plane.normal.z);
        out.put(pFace->plane.d);
    }

    const Node* pRoot = mpQuadTree ? mpQuadTree->getRoot() : nullptr;
    out.put(static_cast<std::uint8_t>(pRoot ? 1 : 0));
    if (pRoot)
        writeNode(out, *pRoot, faceIndex);

    const std::vector<NavNode*>& nodes = mNavGraph.getNodes();
    std::unordered_map<const NavNode*, std::uint32_t> nodeIndex;
    nodeIndex.reserve(nodes.size());
    out.putCount(nodes.size());
    for (const NavNode* pNode : nodes)
    {
        nodeIndex.emplace(pNode, static_cast<std::uint32_t>(nodeIndex.size()));
        out.put(pNode->getPosition().x);
        out.put(pNode->getPosition().y);
        out.put(static_cast<std::int32_t>(pNode->getKind()));
        out.put(static_cast<std::uint8_t>(pNode->isEnabled() ? 1 : 0));
    }
    for (const NavNode* pNode : nodes)
    {
        const std::vector<NavNode*>& links = pNode->viewLinks();
        out.putCount(links.size());
        for (const NavNode* pLinked : links)
        {
            auto it = nodeIndex.find(pLinked);
            QOR_ASSERT(it != nodeIndex.end());
            out.put(it->second);
        }
    }

    std::string error;
    return QOR::writeFileAtomically(path, sealTerrainCache(out.bytes()), error);
}

void Terrain::loadCache(const std::string& path)
{
    QOR_ASSERT(mFaces.empty() && mNavGraph.getNodes().empty());
    std::string bytes;
    std::string problem;
    if (!QOR::readWholeFile(path, bytes, problem))
        QOR_THROW("Can't open the terrain cache " + path + ": " + problem);

    CacheReader header(bytes.data(), std::min(bytes.size(), kTerrainCacheHeaderBytes), path);
    if (bytes.size() < sizeof(kCacheMagic) || std::memcmp(bytes.data(), kCacheMagic, sizeof(kCacheMagic)) != 0)
        header.refuse("is not a terrain cache");
    header.get<std::uint64_t>(); // the magic
    const std::uint32_t version = header.get<std::uint32_t>();
    if (version != kCacheVersion)
        header.refuse("is of version " + std::to_string(version) + ", not " + std::to_string(kCacheVersion));
    const std::uint64_t payloadSize = header.get<std::uint64_t>();
    const std::uint64_t storedSum = header.get<std::uint64_t>();
    if (payloadSize != bytes.size() - kTerrainCacheHeaderBytes)
        header.refuse("is not as long as its header says");
    const char* payload = bytes.data() + kTerrainCacheHeaderBytes;
    if (checksum(payload, bytes.size() - kTerrainCacheHeaderBytes) != storedSum)
        header.refuse("is damaged: its checksum does not match");

    CacheReader in(payload, bytes.size() - kTerrainCacheHeaderBytes, path);
    std::vector<std::unique_ptr<TerrainFace>> faces(in.getCount(kFaceBytes, "faces"));
    for (std::unique_ptr<TerrainFace>& pFace : faces)
    {
        pFace = std::make_unique<TerrainFace>();
        for (Ogre::Vector2& corner : pFace->verts)
        {
            corner.x = in.getCoordinate("face corner");
            corner.y = in.getCoordinate("face corner");
        }
        Ogre::Plane& plane = pFace->plane;
        plane.normal.x = in.getCoordinate("face plane");
        plane.normal.y = in.getCoordinate("face plane");
        plane.normal.z = in.getCoordinate("face plane");
        plane.d = in.getCoordinate("face plane");
        if (std::fabs(plane.normal.squaredLength() - 1.0f) > kNormalLengthTolerance)
            in.refuse("has a face plane whose normal is not of length 1");
        // Heights divide by it; the builder keeps no face that stands upright.
        if (!pFace->givesHeight())
            in.refuse("has an upright face, which gives no height");
    }

    // The builder never writes a terrain without faces, quad tree or graph:
    // heights and routes need all three, and a cache without one is built again.
    if (faces.empty())
        in.refuse("has no faces");
    if (!in.getFlag("quad-tree"))
        in.refuse("has no quad tree");
    auto pTree = std::make_unique<QuadTree>();
    pTree->setRoot(readNode(in, faces, 0, nullptr).release());

    std::vector<std::unique_ptr<NavNode>> nodes(in.getCount(kNavNodeBytes, "graph nodes"));
    if (nodes.empty())
        in.refuse("has no graph nodes");
    for (std::unique_ptr<NavNode>& pNode : nodes)
    {
        const float x = in.getCoordinate("graph node position");
        const float z = in.getCoordinate("graph node position");
        const std::int32_t kind = in.get<std::int32_t>();
        if (kind != NNK_PATH && kind != NNK_ROAD && kind != NNK_TILE)
            in.refuse("has a graph node of unknown kind " + std::to_string(kind));
        pNode = std::make_unique<NavNode>(Ogre::Vector2(x, z), kind);
        pNode->setEnabled(in.getFlag("graph node enabled"));
    }
    // The node that last linked each node, to find a link listed twice at once.
    std::vector<size_t> linkedFrom(nodes.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const size_t linkCount = in.getCount(sizeof(std::uint32_t), "links");
        for (size_t l = 0; l < linkCount; ++l)
        {
            const std::uint32_t linked = in.get<std::uint32_t>();
            if (linked >= nodes.size())
                in.refuse("links to a node that does not exist");
            if (linked == i)
                in.refuse("links a node to itself");
            if (linkedFrom[linked] == i)
                in.refuse("lists a link twice");
            linkedFrom[linked] = i;
            nodes[i]->addLink(nodes[linked].get());
        }
    }
    if (!in.atEnd())
        in.refuse("has bytes after its end");

    for (std::unique_ptr<TerrainFace>& pFace : faces)
        mFaces.push_back(pFace.release());
    for (std::unique_ptr<NavNode>& pNode : nodes)
        mNavGraph.addNode(pNode.release());
    setQuadTree(pTree.release());
}

} // namespace Game
