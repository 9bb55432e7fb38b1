#include "qor/QorRandom.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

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

// Each float draw is one raw output scaled by 2^-32 into [0, 1) and spread
// over the range in double precision; a replay depends on that mapping to
// the last bit. Drawn from the same seed, the raw outputs give the floats.
TEST(Random, FloatDrawsScaleTheRawOutputs)
{
    struct Range
    {
        float min;
        float max;
    };
    const Range ranges[] = {{0.0f, 1.0f}, {-3.0f, 7.0f}, {0.25f, 0.5f}, {-1e6f, 1e6f}, {2.0f, 2.0f}, {1e-3f, 3e-3f}};
    const int draws = 1000;
    for (const Range& range : ranges)
    {
        QOR::seedRandom(20261214u);
        std::vector<uint32_t> raw(draws);
        for (uint32_t& value : raw)
            value = QOR::randRaw();
        QOR::seedRandom(20261214u);
        for (int k = 0; k < draws; ++k)
        {
            const double u = raw[k] / 4294967296.0;
            const float expected = static_cast<float>(range.min + u * (double(range.max) - range.min));
            ASSERT_EQ(QOR::randFloat(range.min, range.max), expected)
                << "draw " << k << " of [" << range.min << ", " << range.max << ")";
        }
    }
}

TEST(Random, FloatDrawsSpreadEvenlyOverTheRange)
{
    QOR::seedRandom(5u);
    const int draws = 20000;
    const int bins = 10;
    int counts[bins] = {};
    double sum = 0.0;
    for (int k = 0; k < draws; ++k)
    {
        const float u = QOR::rand01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        sum += u;
        ++counts[std::min(bins - 1, static_cast<int>(u * bins))];
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
    for (int bin = 0; bin < bins; ++bin)
        EXPECT_NEAR(counts[bin], draws / bins, 200) << "bin " << bin;
}
