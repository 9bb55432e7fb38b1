#include "qor/QorRandom.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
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
        EXPECT_LT(u, 1.0f);
        const int r = QOR::randInt(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 4);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST(Random, TopDrawStaysBelowTheTopOfTheRange)
{
    // The first output after this seed is 2^32 - 17, which scaled to [0, 1)
    // lies closer to 1 than any float below 1.
    const uint32_t topSeed = 14784396u;
    QOR::seedRandom(topSeed);
    ASSERT_EQ(QOR::randRaw(), 4294967279u);

    struct Case
    {
        float min, max, expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, std::nextafter(1.0f, 0.0f)},
        {-3.0f, 7.0f, std::nextafter(7.0f, 0.0f)},
        {50.0f, 100.0f, std::nextafter(100.0f, 0.0f)},
        {1.0f, std::nextafter(1.0f, 2.0f), 1.0f}, // two neighbouring floats: only the lower one
        {2.0f, 2.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        QOR::seedRandom(topSeed);
        EXPECT_EQ(QOR::randFloat(c.min, c.max), c.expected) << c.min << " " << c.max;
    }
    QOR::seedRandom(topSeed);
    EXPECT_LT(QOR::rand01(), 1.0f);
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
