#include "qor/QorRandom.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <set>

TEST(Random, PublishedFirstOutputAfterStandardSeed)
{
    QOR::seedRandom(5489u);
    EXPECT_EQ(QOR::randRaw(), 3499211612u);
}

TEST(Random, SameSeedRepeatsTheDraws)
{
    QOR::seedRandom(123456u);
    const int a = QOR::randInt(0, 1000);
    const float b = QOR::randFloat(-3.0f, 7.0f);
    QOR::seedRandom(123456u);
    EXPECT_EQ(QOR::randInt(0, 1000), a);
    EXPECT_EQ(QOR::randFloat(-3.0f, 7.0f), b);
}

TEST(Random, RangesAndDegenerateRanges)
{
    QOR::seedRandom(42u);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(QOR::randInt(5, 5), 5);
        seen.insert(QOR::randInt(0, 1));
        EXPECT_EQ(QOR::randFloat(2.0f, 2.0f), 2.0f);
        const float u = QOR::rand01();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
        const int r = QOR::randInt(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 4);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST(Random, ReversedRangeAsserts)
{
    EXPECT_ASSERTION(QOR::randInt(2, 1), "min <= max");
    EXPECT_ASSERTION(QOR::randFloat(1.0f, 0.5f), "min <= max");
}

TEST(Random, TimeSeedFoldsBytesLeastSignificantFirst)
{
    EXPECT_EQ(QOR::timeSeed(0), 0u);
    // Only the lowest byte set: it is folded first, then multiplied by 257 seven times.
    uint32_t expected = 1;
    for (int i = 0; i < 7; ++i)
        expected *= 257u;
    EXPECT_EQ(QOR::timeSeed(1), expected);
    // The highest byte is folded last, with no multiplication after it.
    EXPECT_EQ(QOR::timeSeed(int64_t(5) << 56), 5u);
}
