#pragma once

#include <cstdint>

namespace QOR
{

/// The game's one random generator (MT19937), seeded at start-up. Main thread only.
void seedRandom(uint32_t seed);
/// The seed made from the current calendar time.
uint32_t clockSeed();
/// Folds the eight bytes of a time value, least significant first, into a seed.
uint32_t timeSeed(int64_t seconds);

/// A whole number uniformly drawn from [min, max], both included.
int randInt(int min, int max);
/** A number uniformly drawn from [min, max); min itself when both are
    equal. The draw is made in double precision; the very top draws, which
    would round to max as a float, give the float just below max. */
float randFloat(float min, float max);
/// randFloat(0, 1): always below 1.
float rand01();

/// The next raw 32-bit output of the generator.
uint32_t randRaw();

} // namespace QOR
