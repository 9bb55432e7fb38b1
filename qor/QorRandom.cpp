/*
 * Draws integers, floats and raw words from one shared Mersenne Twister, so each result depends on
 * the seed and on the draws made since.
 */
#include "qor/QorRandom.h"

#include "qor/QorAssert.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_01.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <cmath>
#include <ctime>

namespace QOR
{

namespace
{
boost::random::mt19937& generator()
{
    // Until seedRandom is called, this fixed seed gives the same sequence in every run.
    static boost::random::mt19937 gen(5489u);
    return gen;
}
}

void seedRandom(uint32_t seed)
{
    generator().seed(seed);
}

uint32_t timeSeed(int64_t seconds)
{
    uint32_t seed = 0;
    uint64_t bits = static_cast<uint64_t>(seconds);
    for (int i = 0; i < 8; ++i)
    {
        // Wraps modulo 2^32. A time of 258 has the low bytes 2 and 1, giving 2, then 515; the zero
        // bytes above still multiply.
        seed = seed * 257u + static_cast<uint32_t>(bits & 0xff);
        bits >>= 8;
    }
    return seed;
}

uint32_t clockSeed()
{
    return timeSeed(static_cast<int64_t>(std::time(nullptr)));
}

int randInt(int min, int max)
{
    QOR_ASSERT(min <= max);
    boost::random::uniform_int_distribution<int> dist(min, max);
    return dist(generator());
}

float randFloat(float min, float max)
{
    QOR_ASSERT(min <= max);
    // The raw output scaled by 2^-32: always below 1.
    const double u = static_cast<double>(generator()()) * (1.0 / 4294967296.0);
    const float value = static_cast<float>(static_cast<double>(min) + u * (static_cast<double>(max) - min));
    // For the range 0 to 1, the top draw 1 - 2^-32 rounds to 1.0f and becomes 1 - 2^-24.
    if (value >= max && min < max)
        return std::nextafter(max, min);
    return value;
}

float rand01()
{
    return randFloat(0.0f, 1.0f);
}

uint32_t randRaw()
{
    return static_cast<uint32_t>(generator()());
}

} // namespace QOR
