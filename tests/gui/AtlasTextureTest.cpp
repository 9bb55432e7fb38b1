/*
 * Checks that readPlainDds accepts uncompressed 32-bit DDS data with alpha, in either order of red
 * and blue, and refuses other layouts without filling in the result. A real atlas read from disk
 * is the baseline, and each case spoils a fresh copy of it in one respect, so that a refusal can
 * be put down to that change.
 */
#include "gui/AtlasTexture.h"
#include "qor/QorFile.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using VelGui::PlainDds;
using VelGui::readPlainDds;

namespace
{

// Writes the lowest byte first, as DDS headers store their words: 0x00FF0000 becomes 00 00 FF 00.
// The four bytes must already exist, since the index is not checked.
void putWord(std::string& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool isPlain(const std::string& bytes, PlainDds& dds)
{
    return readPlainDds(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), dds);
}

} // namespace

TEST(PlainDds, TheGeneratedAtlasesAreReadAndEveryOtherLayoutLeftToTheEngine)
{
    std::string atlas;
    std::string problem;
    ASSERT_TRUE(QOR::readWholeFile(OrvalenTest::dataDir() + "/ui/interface/gallery.dds", atlas, problem)) << problem;
    PlainDds dds;
    ASSERT_TRUE(isPlain(atlas, dds));
    EXPECT_EQ(dds.width, 256u);
    EXPECT_EQ(dds.height, 256u);
    // The 4 bytes of the magic and the 124 of the header; the pixels follow.
    EXPECT_EQ(dds.offset, 128u);
    EXPECT_TRUE(dds.redFirst);
    // A file of blue first is read as well, in its own order.
    std::string blueFirst = atlas;
    // Swaps the red mask at 92 with the blue one at 100. The pixels stay as they are, so the order
    // is taken from the masks alone.
    putWord(blueFirst, 92, 0x00FF0000);
    putWord(blueFirst, 100, 0x000000FF);
    PlainDds older;
    ASSERT_TRUE(isPlain(blueFirst, older));
    EXPECT_FALSE(older.redFirst);
    EXPECT_EQ(older.width, 256u);

    // Offsets count from the start of the file, magic included. The top level ends at 128 + 256 *
    // 256 * 4 = 262272 bytes, so the cut to one byte less must fail, and a height of 512 would
    // need 524416.
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> spoil;
    } const cases[] = {
        {"another magic", [](std::string& b) { b[3] = 'X'; }},
        {"a header of another size", [](std::string& b) { putWord(b, 4, 100); }},
        {"compressed", [](std::string& b) { putWord(b, 80, 0x4); }},
        {"without alpha", [](std::string& b) { putWord(b, 80, 0x40); }},
        {"24 bits a pixel", [](std::string& b) { putWord(b, 88, 24); }},
        {"red where green is", [](std::string& b) { putWord(b, 92, 0x0000FF00), putWord(b, 96, 0x000000FF); }},
        {"red and blue in one byte", [](std::string& b) { putWord(b, 100, 0x000000FF); }},
        {"a cube map", [](std::string& b) { putWord(b, 112, 0xFE00); }},
        {"no width", [](std::string& b) { putWord(b, 16, 0); }},
        {"wider than any texture", [](std::string& b) { putWord(b, 16, 1u << 20); }},
        {"higher than the file holds", [](std::string& b) { putWord(b, 12, 512); }},
        {"cut inside the top level", [](std::string& b) { b.resize(128 + 256 * 256 * 4 - 1); }},
        {"cut inside the header", [](std::string& b) { b.resize(100); }},
    };
    for (const Case& c : cases)
    {
        std::string spoilt = atlas;
        c.spoil(spoilt);
        PlainDds left;
        EXPECT_FALSE(isPlain(spoilt, left)) << c.what;
        // A refusal must leave the result as it was constructed, with a width of 0.
        EXPECT_EQ(left.width, 0u) << c.what;
    }
    EXPECT_FALSE(readPlainDds(nullptr, 0, dds));
}
