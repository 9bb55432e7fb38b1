/*
 * Checks that a terrain cache survives saving and loading, that a damaged or inconsistent one is
 * refused with an exact message, and that the small stamp text beside it is read strictly. Cache
 * bytes come either from real terrains written by saveCache or from CacheImage, a hand-made
 * payload that a case alters before sealTerrainCache puts the header on it. The fixture's tests
 * load those bytes from one path through loadMessage and compare the refusal, or the heights, tree
 * and graph after a good load. Altering must come before sealing: a payload changed afterwards is
 * refused for its checksum, and the value checks would go untested.
 */
#include "game/core/QuadTree.h"
#include "game/core/TerrainFace.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"
#include "game/terrain/TerrainCache.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreAxisAlignedBox.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using Game::NavNode;
using Game::Terrain;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

// NaN makes every ordered comparison false, so a check written as "value > limit" would let it
// through; the cases below need an explicit test for finite numbers.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string readFile(const std::string& path)
{
    // Binary mode keeps each byte as stored, which matters because the result is altered by offset
    // and written back. A file that can't be opened gives an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the caller loads them. Streaming a std::string writes its full length, zero bytes included.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/** A small terrain as the cache stores it, value by value, so that a test
    can change one value and write the payload: two faces of the ground
    rising along x (height 0.5 x + 1) over (0, 0) .. (10, 10), a root with
    one leaf son listing both, and three graph nodes A - B - C. */
struct CacheImage
{
    // The record holds no son positions: the flags alone say how many sons follow, so a changed
    // flag also changes how the records after it are read.
    struct TreeNode
    {
        std::uint8_t flags; ///< bit 0 leaf, bits 1-4 sons present
        float rect[4];      ///< min x, min z, max x, max z
        std::vector<std::uint32_t> faces;
    };
    // Links are positions in the node list, so the order of the nodes is part of the data.
    struct GraphNode
    {
        float x, z;
        std::int32_t kind;
        std::uint8_t enabled;
        std::vector<std::uint32_t> links;
    };

    CacheImage()
    {
        auto height = [](float x) { return 0.5f * x + 1.0f; };
        const Vector3 corners[2][3] = {
            {Vector3(0, height(0), 0), Vector3(10, height(10), 0), Vector3(10, height(10), 10)},
            {Vector3(0, height(0), 0), Vector3(10, height(10), 10), Vector3(0, height(0), 10)}};
        for (const auto& c : corners)
        {
            Game::TerrainFace face;
            face.set(c[0], c[1], c[2]);
            // Ten floats make a 40-byte record: indices 0 to 5 are the corner pairs, 6 to 8 the
            // plane's normal and 9 its distance. The cases pick values by these indices, so
            // reordering them would make a case alter something else.
            faces.push_back({face.verts[0].x, face.verts[0].y, face.verts[1].x, face.verts[1].y, face.verts[2].x,
                             face.verts[2].y, face.plane.normal.x, face.plane.normal.y, face.plane.normal.z,
                             face.plane.d});
        }
        // Flags 2 set bit 1 only, an inner node with its first son; flags 1 mark the leaf, whose
        // faces 0 and 1 are positions in the face list above.
        tree = {{2, {0, 0, 10, 10}, {}}, {1, {0, 0, 10, 10}, {0, 1}}};
        // Each link is given from both ends: A lists 1, B lists 0 and 2, C lists 1. Only C is
        // disabled, so a loader that ignored the flag would be noticed.
        nodes = {{0, 0, Game::NNK_PATH, 1, {1}}, {5, 0, Game::NNK_ROAD, 1, {0, 2}}, {5, 5, Game::NNK_PATH, 0, {1}}};
    }

    template <class T>
    void put(std::string& out, T value) const
    {
        // Copies the value as it lies in memory, so the argument's type fixes the width in the
        // file: a std::uint8_t takes one byte, a std::uint32_t or float four. Passing a plain int
        // for a flag would shift everything after it.
        out.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    std::string payload() const
    {
        std::string out;
        put(out, faceCount ? *faceCount : std::uint32_t(faces.size()));
        for (const std::vector<float>& face : faces)
            for (float value : face)
                put(out, value);
        // The flag is written by itself and does not look at the tree list, so a case that clears
        // it must empty the list too.
        put(out, hasTree);
        for (const TreeNode& node : tree)
        {
            put(out, node.flags);
            for (float value : node.rect)
                put(out, value);
            put(out, std::uint32_t(node.faces.size()));
            for (std::uint32_t face : node.faces)
                put(out, face);
        }
        put(out, std::uint32_t(nodes.size()));
        for (const GraphNode& node : nodes)
        {
            put(out, node.x);
            put(out, node.z);
            put(out, node.kind);
            put(out, node.enabled);
        }
        // Links follow in a second pass, after all node records, so a link can name a node that
        // comes later in the list, as A does with B.
        for (const GraphNode& node : nodes)
        {
            put(out, std::uint32_t(node.links.size()));
            for (std::uint32_t link : node.links)
                put(out, link);
        }
        // Cutting comes before appending. With the defaults, substr keeps everything and nothing
        // is added, which gives 206 bytes for the unchanged image.
        return out.substr(0, keep) + extra;
    }

    std::vector<std::vector<float>> faces;
    // Not owned: the number pointed to must outlive the call to payload(). Null writes the true
    // count.
    const std::uint32_t* faceCount = nullptr; ///< a count to write in place of the true one
    std::uint8_t hasTree = 1;
    std::vector<TreeNode> tree; ///< depth first, each node before its sons
    std::vector<GraphNode> nodes;
    // The face count takes bytes 0 to 3, so keeping 2 cuts the count itself, while keeping 30
    // leaves a count of 2 with only 26 of the 80 bytes its faces need.
    size_t keep = std::string::npos; ///< bytes kept of the payload
    std::string extra;               ///< bytes after the end
};

// Gives each test its own path in a directory from makeTempDir. The file does not exist until a
// test writes it.
class TerrainCacheFile : public ::testing::Test
{
protected:
    TerrainCacheFile() : path(OrvalenTest::makeTempDir("terrain_cache") + "/farm.cache") {}

    /// Loads the file into a fresh terrain; the exception's message, or empty when it loaded.
    std::string loadMessage(Terrain& terrain)
    {
        try
        {
            terrain.loadCache(path);
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            // Drops the part that tells where the exception was thrown, so tests can compare whole
            // messages. If that part is absent, find returns npos and the full text stays.
            return text.substr(0, text.find("\nThrown in "));
        }
        return "";
    }

    std::string path;
};

/// Every node of a tree, depth first: rectangle, leaf flag, sons and faces (by position in the face list).
std::vector<std::string> describeTree(const Terrain& terrain)
{
    std::vector<std::string> out;
    const std::vector<Game::TerrainFace*>& faces = terrain.getFaces();
    // A std::function held by reference, so that the lambda can call itself for the sons.
    const std::function<void(const Game::Node*)> walk = [&](const Game::Node* pNode) {
        std::ostringstream line;
        line << pNode->aabb << (pNode->leaf ? " leaf" : " inner") << " sons";
        for (const Game::Node* pSon : pNode->sons)
            line << ' ' << (pSon != nullptr);
        line << " faces";
        // Pointers differ between the built and the loaded terrain, so a face is named by its
        // position. This also makes the comparison depend on both terrains keeping the faces in
        // the same order.
        for (const Game::TerrainFace* pFace : pNode->faces)
            line << ' ' << (std::find(faces.begin(), faces.end(), pFace) - faces.begin());
        // The line is stored before the sons are visited, so a father precedes his sons and
        // differing shapes give differing lists.
        out.push_back(line.str());
        for (const Game::Node* pSon : pNode->sons)
            if (pSon)
                walk(pSon);
    };
    if (terrain.getQuadTree() && terrain.getQuadTree()->getRoot())
        walk(terrain.getQuadTree()->getRoot());
    return out;
}

} // namespace

TEST_F(TerrainCacheFile, StoresTheQuadTreeNodeByNode)
{
    // Holds plain text, so it outlives the built terrain, which is gone before the second one
    // loads.
    std::vector<std::string> built;
    {
        Terrain terrain;
        for (int i = 0; i < 400; ++i)
        {
            auto* face = new Game::TerrainFace;
            // Lays 20 by 20 cells of side 1, one triangle in each: i = 47 gives x = 7, z = 2.
            const float x = float(i % 20), z = float(i / 20);
            face->set(Vector3(x, 0, z), Vector3(x + 1, 0.5f, z), Vector3(x, 0.25f, z + 1));
            terrain.addFace(face);
        }
        terrain.buildQuadTree(Ogre::AxisAlignedBox(0, -1, 0, 21, 2, 21));
        // One node is enough, but it is needed: a cache without graph nodes is refused on loading.
        terrain.addNavNode(new NavNode(Vector2(1, 1), Game::NNK_PATH));
        ASSERT_TRUE(terrain.saveCache(path));
        built = describeTree(terrain);
    }
    Terrain loaded;
    loaded.loadCache(path);
    EXPECT_EQ(describeTree(loaded), built);
    // Makes sure the tree was really divided; comparing two trees of a single node would prove
    // little.
    EXPECT_GT(built.size(), 20u);
    // The point lies 0.25 into cell (3, 7) both ways, within its triangle since 0.25 + 0.25 is
    // below 1. The slopes 0.5 along x and 0.25 along z give 0.125 + 0.0625 = 0.1875.
    EXPECT_NEAR(loaded.getHeight(Vector2(3.25f, 7.25f)), 0.25f * 0.5f + 0.25f * 0.25f, 1e-5f);
}

TEST_F(TerrainCacheFile, ASmallImageLoadsWithItsHeightsAndGraph)
{
    // Loads the unaltered image first: the refusals in the next test mean something only if their
    // starting point is accepted.
    writeFile(path, Game::sealTerrainCache(CacheImage().payload()));
    Terrain terrain;
    ASSERT_EQ(loadMessage(terrain), "");
    // The two points fall in different triangles, (2, 7) where z exceeds x and (8, 1) where x
    // exceeds z. The slope gives 0.5 * 2 + 1 = 2 and 0.5 * 8 + 1 = 5.
    EXPECT_NEAR(terrain.getHeight(Vector2(2, 7)), 2.0f, 1e-5f);
    EXPECT_NEAR(terrain.getHeight(Vector2(8, 1)), 5.0f, 1e-5f);
    const auto& nodes = terrain.getNavGraph().getNodes();
    ASSERT_EQ(nodes.size(), 3u);
    // Comparing vectors checks the order of the links as well as their targets.
    EXPECT_EQ(nodes[1]->getLinks(), (std::vector<NavNode*>{nodes[0], nodes[2]}));
    EXPECT_EQ(nodes[1]->getKind(), Game::NNK_ROAD);
    EXPECT_FALSE(nodes[2]->isEnabled());
}

TEST_F(TerrainCacheFile, EveryValueIsCheckedAndABadOneLeavesTheTerrainEmpty)
{
    // Declared outside the cases because one of them stores its address in the image.
    const std::uint32_t hugeCount = 0xffffffffu;
    // The refusal is only the end of the message; the loop puts the common start and the path
    // before it.
    struct Case
    {
        const char* name;
        std::function<void(CacheImage&)> change;
        const char* refusal;
    };
    // Each case should break one rule while its neighbours still hold, since the loader reports a
    // single refusal. Where two rules are broken, the expected text fixes which is reported: the
    // inner node without sons still lists faces, yet the missing sons are named.
    const Case cases[] = {
        {"enabled flag of 2", [](CacheImage& c) { c.nodes[2].enabled = 2; },
         "has a graph node enabled flag that is neither 0 nor 1"},
        {"tree flag of 2", [](CacheImage& c) { c.hasTree = 2; }, "has a quad-tree flag that is neither 0 nor 1"},
        {"NaN corner", [](CacheImage& c) { c.faces[1][2] = kNaN; }, "has a face corner that is not a finite number"},
        {"infinite plane", [](CacheImage& c) { c.faces[0][9] = INFINITY; },
         "has a face plane that is not a finite number"},
        {"far corner", [](CacheImage& c) { c.faces[0][0] = 3e30f; }, "has a face corner farther out than any farm"},
        {"upright face",
         [](CacheImage& c) {
             // The normal (1, 0, 0) keeps length 1, so only the uprightness is wrong. With no
             // vertical part, the plane can't be solved for a height.
             c.faces[0][6] = 1;
             c.faces[0][7] = 0;
             c.faces[0][8] = 0;
         },
         "has an upright face, which gives no height"},
        {"normal not of length 1", [](CacheImage& c) { c.faces[0][7] = 2; },
         "has a face plane whose normal is not of length 1"},
        {"inverted rectangle", [](CacheImage& c) { std::swap(c.tree[0].rect[0], c.tree[0].rect[2]); },
         "has a quad-tree rectangle whose minimum lies beyond its maximum"},
        {"NaN rectangle", [](CacheImage& c) { c.tree[1].rect[3] = kNaN; },
         "has a quad-tree rectangle that is not a finite number"},
        {"leaf with sons", [](CacheImage& c) { c.tree[0].flags = 3; }, "has a quad-tree leaf with sons"},
        // The builder's tree: a root with ground under it, sons within their
        // father, leaves that touch the faces they list.
        {"empty root",
         [](CacheImage& c) {
             // Root and leaf shrink together to x = 5; shrinking the root alone would also leave
             // the son outside its father. The narrow root in the next case does the same with
             // 1e-40, which is above 0, so a bare "maximum > minimum" check would accept it.
             c.tree[0].rect[2] = c.tree[0].rect[0] = 5;
             c.tree[1].rect[2] = c.tree[1].rect[0] = 5;
         },
         "has a quad-tree root whose rectangle is empty"},
        {"root too narrow for a grid of cells", [](CacheImage& c) { c.tree[0].rect[2] = c.tree[1].rect[2] = 1e-40f; },
         "has a quad-tree root whose rectangle is empty"},
        {"son beyond its father", [](CacheImage& c) { c.tree[1].rect[3] = 11; },
         "has a quad-tree node reaching beyond its father's rectangle"},
        {"leaf away from its faces",
         [](CacheImage& c) {
             // The root grows to 30 so that the leaf at 20 to 30 stays inside it. Both faces end
             // at 10, so only the rule about listed faces is broken.
             c.tree[0].rect[2] = c.tree[0].rect[3] = 30;
             c.tree[1] = {1, {20, 20, 30, 30}, {0, 1}};
         },
         "has a quad-tree leaf listing a face outside its rectangle"},
        {"inner node without sons", [](CacheImage& c) { c.tree[1].flags = 0; },
         "has an inner quad-tree node without sons"},
        {"inner node with faces", [](CacheImage& c) { c.tree[0].faces = {0}; },
         "has an inner quad-tree node with faces"},
        {"unknown node flags", [](CacheImage& c) { c.tree[1].flags = 0x21; }, "has a quad-tree node of unknown flags"},
        {"unknown face", [](CacheImage& c) { c.tree[1].faces[1] = 2; },
         "has a quad-tree node with a face that does not exist"},
        {"tree deeper than built",
         [](CacheImage& c) {
             // Eight inner nodes, each with one son, take depths 0 to 7 and put the leaf at depth
             // 8, one past the limit.
             c.tree = {};
             for (int depth = 0; depth < 8; ++depth)
                 c.tree.push_back({2, {0, 0, 10, 10}, {}});
             c.tree.push_back({1, {0, 0, 10, 10}, {0}});
         },
         "has a quad tree deeper than 7"},
        {"unknown kind", [](CacheImage& c) { c.nodes[0].kind = 16; }, "has a graph node of unknown kind 16"},
        {"NaN node", [](CacheImage& c) { c.nodes[1].z = kNaN; },
         "has a graph node position that is not a finite number"},
        {"link to no node", [](CacheImage& c) { c.nodes[0].links = {3}; }, "links to a node that does not exist"},
        {"link to itself", [](CacheImage& c) { c.nodes[0].links = {0}; }, "links a node to itself"},
        {"link twice",
         [](CacheImage& c) {
             c.nodes[1].links = {0, 2, 0};
         },
         "lists a link twice"},
        {"face count beyond the file", [&](CacheImage& c) { c.faceCount = &hugeCount; },
         "counts more faces than it holds"},
        {"cut short", [](CacheImage& c) { c.keep = 2; }, "is cut short"},
        {"cut short in a face", [](CacheImage& c) { c.keep = 30; }, "counts more faces than it holds"},
        {"bytes after the end", [](CacheImage& c) { c.extra = "x"; }, "has bytes after its end"},
        // Heights and routes need all three: the first route would fail on a terrain without one.
        {"no faces",
         [](CacheImage& c) {
             // The tree becomes a single leaf without faces; the old leaf would name faces that no
             // longer exist and could be refused for that instead.
             c.faces = {};
             c.tree = {{1, {0, 0, 10, 10}, {}}};
         },
         "has no faces"},
        {"no quad tree",
         [](CacheImage& c) {
             // The node records go along with the flag, so that the graph follows the flag
             // directly, as a reader expects when there is no tree.
             c.hasTree = 0;
             c.tree = {};
         },
         "has no quad tree"},
        {"no graph nodes", [](CacheImage& c) { c.nodes = {}; }, "has no graph nodes"},
    };
    for (const Case& c : cases)
    {
        // A new image for each case, so that no change carries over to the next.
        CacheImage image;
        c.change(image);
        writeFile(path, Game::sealTerrainCache(image.payload()));
        Terrain terrain;
        EXPECT_EQ(loadMessage(terrain), "The terrain cache " + path + " " + c.refusal) << c.name;
        // These three show that a refusal leaves nothing half loaded, even when the bad value
        // comes last, in the links, after faces and tree have been read.
        EXPECT_TRUE(terrain.getFaces().empty()) << c.name;
        EXPECT_TRUE(terrain.getNavGraph().getNodes().empty()) << c.name;
        EXPECT_FALSE(terrain.getQuadTree()) << c.name;
    }
}

TEST_F(TerrainCacheFile, TheHeaderGuardsVersionLengthAndChecksum)
{
    const std::string good = Game::sealTerrainCache(CacheImage().payload());
    const size_t header = Game::kTerrainCacheHeaderBytes;
    struct Case
    {
        const char* name;
        // A function rather than a string, so each row can build its bytes from the good file; the
        // captured good and header must outlive the table.
        std::function<std::string()> bytes;
        std::string refusal;
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "is not a terrain cache"},
        {"another format", [] { return std::string("22 serialization::archive 17"); }, "is not a terrain cache"},
        {"other version",
         [&] {
             std::string b = good;
             // The version begins at byte 8. Its refusal names both numbers, so it must be
             // reported before anything else can reject the file.
             b[8] = 3;
             return b;
         },
         "is of version 3, not 2"},
        {"header cut short", [&] { return good.substr(0, header - 1); }, "is cut short"},
        {"payload cut short", [&] { return good.substr(0, good.size() - 1); }, "is not as long as its header says"},
        {"a byte longer", [&] { return good + "\n"; }, "is not as long as its header says"},
        {"changed byte",
         [&] {
             std::string b = good;
             // Flips one bit in the second float of the first face: payload bytes 0 to 3 are the
             // count and 4 to 7 the first float. The length stays right, leaving the checksum to
             // notice the change.
             b[header + 9] ^= 0x10;
             return b;
         },
         "is damaged: its checksum does not match"},
    };
    for (const Case& c : cases)
    {
        writeFile(path, c.bytes());
        Terrain terrain;
        EXPECT_EQ(loadMessage(terrain), "The terrain cache " + path + " " + c.refusal) << c.name;
        EXPECT_TRUE(terrain.getFaces().empty()) << c.name;
    }
    // The untouched bytes still load, so the refusals above came from the changes and not from the
    // file they started from.
    writeFile(path, good);
    {
        Terrain terrain;
        EXPECT_EQ(loadMessage(terrain), "");
    }
    // A missing file has a message of its own, apart from the one for an empty file, which exists
    // but is not a cache.
    std::remove(path.c_str());
    Terrain terrain;
    EXPECT_EQ(loadMessage(terrain), "Can't open the terrain cache " + path + ": not found");
}

TEST_F(TerrainCacheFile, EveryChangedByteOfARealCacheIsRefused)
{
    {
        Terrain built;
        for (int i = 0; i < 8; ++i)
        {
            auto* face = new Game::TerrainFace;
            const float x = float(i % 4), z = float(i / 4);
            face->set(Vector3(x, 0, z), Vector3(x + 1, 0.5f, z), Vector3(x, 0.25f, z + 1));
            built.addFace(face);
        }
        // The terrain is kept small because the loop below writes and loads the file three times
        // for every byte in it.
        built.buildQuadTree(Ogre::AxisAlignedBox(0, -1, 0, 5, 2, 3));
        NavNode* a = new NavNode(Vector2(1, 1), Game::NNK_PATH);
        NavNode* b = new NavNode(Vector2(2, 1), Game::NNK_ROAD);
        a->addLink(b);
        b->addLink(a);
        built.addNavNode(a);
        built.addNavNode(b);
        ASSERT_TRUE(built.saveCache(path));
    }
    const std::string good = readFile(path);
    for (size_t i = 0; i < good.size(); ++i)
    {
        // The lowest bit, the highest bit and all eight. An exclusive or with a nonzero value
        // always alters the byte, so no round tests the good file by accident.
        for (unsigned char flip : {0x01, 0x80, 0xff})
        {
            std::string bytes = good;
            bytes[i] = char(bytes[i] ^ flip);
            writeFile(path, bytes);
            Terrain terrain;
            // Only some refusal is required, because which check speaks first depends on where the
            // byte lies.
            EXPECT_NE(loadMessage(terrain), "") << "byte " << i << " xor " << int(flip);
        }
    }
}

TEST_F(TerrainCacheFile, AHugeCountInASmallFileIsRefusedAtOnce)
{
    // 1.5 KB whose first count claims four billion faces.
    std::string payload(1536, '\0');
    // The count becomes 4294967295; at 40 bytes a face that would be about 172 GB. A loader that
    // reserved room before comparing the count with the bytes left would fail or stall here.
    std::memset(&payload[0], 0xff, 8);
    writeFile(path, Game::sealTerrainCache(payload));
    Terrain terrain;
    // Started after the file is written, so that only the load is timed.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(loadMessage(terrain), "The terrain cache " + path + " counts more faces than it holds");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

TEST(TerrainCacheStamp, IsAWholeNumberOfSecondsOrRefusedByName)
{
    const std::string path = OrvalenTest::makeTempDir("terrain_cache_stamp") + "/farm.lastCache";
    // A missing stamp is not an error and reads as 0, the same value as a stamp of "0"; an empty
    // file, by contrast, is refused below.
    EXPECT_EQ(Game::readCacheStamp(path), 0); // no stamp yet
    struct Case
    {
        std::string text;
        bool accepted;
        long stamp;
    };
    // One trailing newline is allowed, but a leading space, a fraction or letters after the digits
    // are not. The long rows of digits exceed even a 64-bit range and must be refused rather than
    // clipped. For refused rows the stamp value is unused.
    const Case cases[] = {
        {"1700000000", true, 1700000000},
        {"1700000000\n", true, 1700000000},
        {"0", true, 0},
        {"-5", true, -5},
        {"", false, 0},
        {"17000x", false, 0},
        {" 1700000000", false, 0},
        {"99999999999999999999999", false, 0},
        {"1.5", false, 0},
        {std::string(100, '1'), false, 0},
    };
    for (const Case& c : cases)
    {
        writeFile(path, c.text);
        if (c.accepted)
        {
            EXPECT_EQ(Game::readCacheStamp(path), c.stamp) << c.text;
            continue;
        }
        try
        {
            Game::readCacheStamp(path);
            // Reached only when no exception came, so a wrongly accepted text fails the test
            // instead of passing silently.
            ADD_FAILURE() << "accepted \"" << c.text << "\"";
        }
        catch (const QOR::Exception& e)
        {
            // Checks just the start of the message, which names the file; the reason after "is"
            // may differ from row to row.
            EXPECT_NE(std::string(e.what()).find("The terrain cache stamp " + path + " is "), std::string::npos)
                << e.what();
        }
    }
}
