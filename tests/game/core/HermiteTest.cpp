/*
 * Tests a cubic curve through timed keys: its points and tangents, its arc lengths, and the step
 * along it by a given distance. Lengths are checked in two ways, by summing chords between the
 * curve's own points and against a double-precision model that is integrated numerically. Steps
 * are checked mainly by measuring back: the length from the start time to the returned time must
 * equal the distance asked for. A curve takes its keys once, before it is queried, and the last
 * tests fix what happens when that order or the input is wrong.
 */
#include "game/core/Hermite.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using Ogre::Vector3;

namespace
{

/// Arc length by summing many short chords of the curve's points.
float chordLength(const Hermite& curve, float t0, float t1)
{
    // Chords cut corners, so the sum approaches the arc length from below. With 20000 steps a span
    // from 1 to 3 is cut into pieces of 0.0001 time units.
    const int steps = 20000;
    // Summed in double, because adding thousands of tiny floats to a growing float total would
    // lose their low digits.
    double length = 0.0;
    Vector3 previous = curve.getPoint(t0);
    for (int k = 1; k <= steps; ++k)
    {
        const Vector3 next = curve.getPoint(t0 + (t1 - t0) * static_cast<float>(k) / steps);
        length += previous.distance(next);
        previous = next;
    }
    return static_cast<float>(length);
}

/// Four keys at times 0, 1, 3 and 4 along a bent, rising path.
struct BentCurve
{
    // The arrays below have default initialisers, so they are filled before this body hands them
    // to the curve. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // constructor.
    BentCurve() { EXPECT_TRUE(curve.setPoints(points, startTangents, endTangents, times, 4)); }

    const Vector3 points[4] = {Vector3(0, 0, 0), Vector3(2, 0, 1), Vector3(3, 1, 4), Vector3(3, 1, 6)};
    // Tangents belong to segments, not keys: four keys make three segments, each with one start
    // and one end tangent. At time 1 the path arrives with (1, 0, 2) and leaves with (0, 0, 3), so
    // tests can tell which segment answers at a shared key.
    const Vector3 startTangents[3] = {Vector3(2, 0, 0), Vector3(0, 0, 3), Vector3(0, 0, 2)};
    const Vector3 endTangents[3] = {Vector3(1, 0, 2), Vector3(0, 2, 2), Vector3(0, 0, 2)};
    const float times[4] = {0.0f, 1.0f, 3.0f, 4.0f};
    Hermite curve;
};

/** The same curve in double precision, written from the Hermite basis, and
    its length measure: each piece of a segment between two times
    integrated by five-point Gauss-Legendre quadrature. The float curve's
    travelled distances are held against it. */
class ReferenceCurve
{
public:
    ReferenceCurve(const std::vector<Vector3>& points, const std::vector<Vector3>& startTangents,
                   const std::vector<Vector3>& endTangents, const std::vector<float>& times)
        : mPoints(points), mStart(startTangents), mEnd(endTangents), mTimes(times)
    {
    }

    /// Arc length between two times inside the key range.
    double length(double t0, double t1) const
    {
        // Clips the asked range to each segment and adds the pieces. With keys at 0, 1, 3 and 4,
        // the range 0.5 to 2.5 gives parameters 0.5 to 1 of the first segment and 0 to 0.75 of the
        // second; the third is skipped because its clipped range is reversed. A reversed range
        // sums to zero.
        double sum = 0.0;
        for (size_t i = 0; i + 1 < mTimes.size(); ++i)
        {
            const double from = std::max(t0, double(mTimes[i]));
            const double to = std::min(t1, double(mTimes[i + 1]));
            if (from < to)
                sum += segmentLength(i, toParameter(i, from), toParameter(i, to));
        }
        return sum;
    }

    /// The time at which the arc length from t reaches the distance, by bisection.
    double timeAfter(double t, double distance) const
    {
        // Bisection works because the length from t never shrinks as the end time grows. If the
        // distance is more than what remains, the low bound keeps moving up and the result settles
        // on the last key.
        double low = t;
        double high = mTimes.back();
        // Sixty halvings shrink even a range of 80 time units to less than a double can resolve at
        // ordinary times.
        for (int k = 0; k < 60; ++k)
        {
            const double middle = 0.5 * (low + high);
            (length(t, middle) < distance ? low : high) = middle;
        }
        return 0.5 * (low + high);
    }

private:
    // Maps a time to 0 to 1 within segment i, so time 2 between keys at 1 and 3 gives 0.5. Segment
    // times must differ, or this divides by zero.
    double toParameter(size_t i, double t) const { return (t - mTimes[i]) / (double(mTimes[i + 1]) - mTimes[i]); }

    /// Speed by the segment parameter: the derivative of the cubic Hermite basis.
    double speed(size_t i, double s) const
    {
        // These are derivatives by the segment parameter, not by time. Integrated over the
        // parameter they give the true length whatever the segment's duration, so no division by
        // the duration is needed.
        const double h00 = 6 * s * s - 6 * s, h10 = 3 * s * s - 4 * s + 1;
        // The two point weights of the basis add up to one, so their derivatives cancel and the
        // speed depends on the difference of the two points, not on where they lie.
        const double h01 = -h00, h11 = 3 * s * s - 2 * s;
        double squared = 0.0;
        for (int axis = 0; axis < 3; ++axis)
        {
            const double d =
                h00 * mPoints[i][axis] + h10 * mStart[i][axis] + h01 * mPoints[i + 1][axis] + h11 * mEnd[i][axis];
            squared += d * d;
        }
        return std::sqrt(squared);
    }

    double segmentLength(size_t i, double s0, double s1) const
    {
        // The nodes and weights are for the range -1 to 1. The rule is exact for polynomials up to
        // degree nine; the speed is the square root of a quartic, so in general the result is a
        // close approximation.
        const double inner = std::sqrt(5.0 - 2.0 * std::sqrt(10.0 / 7.0)) / 3.0;
        const double outer = std::sqrt(5.0 + 2.0 * std::sqrt(10.0 / 7.0)) / 3.0;
        const double nodes[5] = {0.0, -inner, inner, -outer, outer};
        const double innerWeight = (322.0 + 13.0 * std::sqrt(70.0)) / 900.0;
        const double outerWeight = (322.0 - 13.0 * std::sqrt(70.0)) / 900.0;
        // Must stay in the same order as the nodes: centre, inner pair, outer pair. The five
        // weights add up to 2, the width of the range -1 to 1.
        const double weights[5] = {128.0 / 225.0, innerWeight, innerWeight, outerWeight, outerWeight};
        double sum = 0.0;
        // Moves each node from -1 to 1 into s0 to s1: the midpoint plus the node times half the
        // width. The same half width scales the sum on return.
        for (int k = 0; k < 5; ++k)
            sum += weights[k] * speed(i, 0.5 * (s0 + s1) + 0.5 * (s1 - s0) * nodes[k]);
        return 0.5 * (s1 - s0) * sum;
    }

    std::vector<Vector3> mPoints, mStart, mEnd;
    std::vector<float> mTimes;
};

} // namespace

TEST(Hermite, StraightTwoKeyCurve)
{
    Hermite line;
    // With both tangents equal to the chord the cubic terms cancel and x equals the parameter, so
    // the expected values below can be read off directly. This overload places its two keys at
    // times 0 and 1.
    ASSERT_TRUE(line.setPoints(Vector3::ZERO, Vector3::UNIT_X, Vector3::UNIT_X, Vector3::UNIT_X));
    EXPECT_EQ(line.getCount(), 2u);
    EXPECT_TRUE(line.getPoint(0.5f).positionEquals(Vector3(0.5f, 0.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(line.getTangent(0.3f).positionEquals(Vector3::UNIT_X, 1e-5f));
    EXPECT_NEAR(line.getTotalLength(), 1.0f, 1e-5f);
    EXPECT_NEAR(line.getLength(0.25f, 0.75f), 0.5f, 1e-5f);
    // Speed is 1 along this line, so the time gained equals the distance travelled.
    EXPECT_NEAR(line.advance(0.0f, 0.25f), 0.25f, 0.001f);
    EXPECT_NEAR(line.advance(0.5f, 0.4f), 0.9f, 0.001f);
    EXPECT_EQ(line.getFirstPoint(), Vector3::ZERO);
    EXPECT_EQ(line.getSecondPoint(), Vector3::UNIT_X);
}

TEST(Hermite, TimesOutsideTheKeysClampToTheEnds)
{
    BentCurve bent;
    const Hermite& curve = bent.curve;
    // Compared exactly, not within a tolerance: at or beyond an end the curve must return the key
    // itself, without rounding from the basis.
    EXPECT_EQ(curve.getPoint(-0.5f), bent.points[0]);
    EXPECT_EQ(curve.getPoint(0.0f), bent.points[0]);
    EXPECT_EQ(curve.getPoint(4.0f), bent.points[3]);
    EXPECT_EQ(curve.getPoint(7.0f), bent.points[3]);
    EXPECT_EQ(curve.getTangent(-1.0f), bent.startTangents[0]);
    EXPECT_EQ(curve.getTangent(9.0f), bent.endTangents[2]);
    // Both times clamp to the same end, which leaves an empty range. The same holds for ranges
    // that start at or after the last key.
    EXPECT_EQ(curve.getLength(-5.0f, -1.0f), 0.0f);
    EXPECT_EQ(curve.getLength(4.0f, 6.0f), 0.0f);
    EXPECT_EQ(curve.getLength(5.0f, 6.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.getLength(-5.0f, 10.0f), curve.getTotalLength());
}

TEST(Hermite, SegmentsFollowTheKeyTimesWithUnscaledTangents)
{
    BentCurve bent;
    const Hermite& curve = bent.curve;
    // Each key is reached at its time, with its segment's tangents.
    EXPECT_TRUE(curve.getPoint(1.0f).positionEquals(bent.points[1], 1e-5f));
    // Just before the key the first segment still answers. At a speed of about 2.2 the point is
    // some 0.0002 short of the key, hence the wider tolerance.
    EXPECT_TRUE(curve.getPoint(1.0f - 1e-4f).positionEquals(bent.points[1], 1e-3f));
    // At the key's own time the later segment answers, giving (0, 0, 3); just before it the
    // earlier one gives nearly (1, 0, 2).
    EXPECT_TRUE(curve.getTangent(1.0f).positionEquals(bent.startTangents[1], 1e-5f));
    EXPECT_TRUE(curve.getTangent(1.0f - 1e-4f).positionEquals(bent.endTangents[0], 1e-3f));

    // Time 2 is the middle of the second segment (1 to 3): s = 0.5, tangents as given.
    const Vector3 p0 = bent.points[1], p1 = bent.points[2];
    const Vector3 m0 = bent.startTangents[1], m1 = bent.endTangents[1];
    // The basis at 0.5 weighs the points by 0.5 each and the tangents by 0.125 and -0.125, which
    // gives (2.5, 0.25, 2.625) here.
    const Vector3 middle = 0.5f * (p0 + p1) + 0.125f * (m0 - m1);
    EXPECT_TRUE(curve.getPoint(2.0f).positionEquals(middle, 1e-5f));
    // The expected tangent, (1.5, 1, 3.25), is the derivative by segment parameter. A derivative
    // by time would be half of it, as this segment lasts two time units.
    EXPECT_TRUE(curve.getTangent(2.0f).positionEquals(1.5f * (p1 - p0) - 0.25f * (m0 + m1), 1e-5f));

    // A two-key curve over 0 to 2 is the same line, reached at double the time.
    Hermite slow;
    const Vector3 points[2] = {Vector3::ZERO, Vector3::UNIT_X};
    const float times[2] = {0.0f, 2.0f};
    // Two keys need one tangent of each kind, so the address of a single vector serves as the
    // array.
    ASSERT_TRUE(slow.setPoints(points, &Vector3::UNIT_X, &Vector3::UNIT_X, times, 2));
    EXPECT_TRUE(slow.getPoint(1.0f).positionEquals(Vector3(0.5f, 0.0f, 0.0f), 1e-6f));
    // Still the unit vector, not half of it: stretching the times does not scale the tangents.
    EXPECT_TRUE(slow.getTangent(1.0f).positionEquals(Vector3::UNIT_X, 1e-5f));
}

TEST(Hermite, ArcLengthsMatchTheCurvesPoints)
{
    BentCurve bent;
    const Hermite& curve = bent.curve;
    // Added in key order and in float, then compared with the total within a few units in the last
    // place.
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float chords = chordLength(curve, bent.times[i], bent.times[i + 1]);
        EXPECT_NEAR(curve.getSegmentLength(i, 0.0f, 1.0f), chords, 2e-3f * chords) << i;
        sum += curve.getSegmentLength(i, 0.0f, 1.0f);
    }
    EXPECT_FLOAT_EQ(curve.getTotalLength(), sum);
    // A whole segment or the whole curve measures what the curve keeps, to the bit.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(curve.getLength(bent.times[i], bent.times[i + 1]), curve.getSegmentLength(i, 0.0f, 1.0f)) << i;
    EXPECT_EQ(curve.getLength(bent.times[0], bent.times[3]), curve.getTotalLength());

    struct Span
    {
        float t0;
        float t1;
    };
    // The spans cover parts of one segment, ranges across one or two keys, and ranges that begin
    // or end exactly on a key.
    const Span spans[] = {{0.2f, 0.7f}, {0.5f, 2.5f}, {1.0f, 1.5f}, {0.9f, 3.0f},
                          {0.5f, 3.5f}, {0.0f, 4.0f}, {1.0f, 3.0f}};
    for (const Span& span : spans)
    {
        const float expected = chordLength(curve, span.t0, span.t1);
        EXPECT_NEAR(curve.getLength(span.t0, span.t1), expected, 2e-3f * expected) << span.t0 << " to " << span.t1;
    }

    // Parameters are clamped into the segment; an empty or reversed range has no length.
    EXPECT_FLOAT_EQ(curve.getSegmentLength(1, -2.0f, 5.0f), curve.getSegmentLength(1, 0.0f, 1.0f));
    EXPECT_EQ(curve.getSegmentLength(0, 0.6f, 0.6f), 0.0f);
    EXPECT_EQ(curve.getSegmentLength(0, 0.8f, 0.2f), 0.0f);
    // A range wholly outside the segment has none either, not a negative one.
    EXPECT_EQ(curve.getSegmentLength(0, 1.5f, 2.0f), 0.0f);
    EXPECT_EQ(curve.getSegmentLength(0, -2.0f, -1.0f), 0.0f);
    EXPECT_EQ(curve.getLength(2.0f, 1.0f), 0.0f);
}

TEST(Hermite, AdvanceTravelsTheArcLength)
{
    BentCurve bent;
    const Hermite& curve = bent.curve;
    struct Case
    {
        float t;
        float distance;
    };
    // Each distance is shorter than what remains after its start time, so the result must lie
    // strictly between the start and the last key at 4.
    const Case cases[] = {{0.0f, 0.5f}, {0.0f, 2.0f}, {0.3f, 3.5f}, {1.2f, 1.0f}, {0.9f, 0.2f}, {0.5f, 5.0f}};
    for (const Case& c : cases)
    {
        const float u = curve.advance(c.t, c.distance);
        ASSERT_GT(u, c.t) << c.t << " + " << c.distance;
        ASSERT_LT(u, 4.0f) << c.t << " + " << c.distance;
        // Measures the travelled range back instead of comparing with a precomputed time, so the
        // cases need no expected times.
        EXPECT_NEAR(curve.getLength(c.t, u), c.distance, 0.001f) << c.t << " + " << c.distance;
    }

    const float rest = curve.getLength(0.5f, 4.0f);
    // A distance beyond the remaining length stops at the last key's exact time.
    EXPECT_EQ(curve.advance(0.5f, rest + 0.1f), 4.0f);
    EXPECT_EQ(curve.advance(0.5f, 100.0f), 4.0f);
    // The start time is clamped even when there is nothing to travel: 5 becomes 4.
    EXPECT_EQ(curve.advance(5.0f, 0.0f), 4.0f);
    EXPECT_EQ(curve.advance(0.5f, 0.0f), 0.5f);
    // A negative distance does not travel backwards; like zero, it returns the start time.
    EXPECT_EQ(curve.advance(0.5f, -1.0f), 0.5f);
}

// A curve that is slow at its start and fast at its end: spreading the
// distance evenly over the whole curve guesses a time beyond the last key.
// Stretched over ten time units, the length grows ten times slower per unit
// of time than per unit of segment parameter.
TEST(Hermite, AdvanceReachesDistancesNearTheEndAndOverLongSegments)
{
    // With the tangents below, x is 6s³ + 3s² + s at parameter s. It has covered only 2 of the 10
    // units at s = 0.5, and its speed rises from 1 to 25.
    const Vector3 points[2] = {Vector3::ZERO, Vector3(10.0f, 0.0f, 0.0f)};
    const Vector3 start = Vector3::UNIT_X;
    const Vector3 end(25.0f, 0.0f, 0.0f);
    struct Case
    {
        float duration;
        float t;
        float distance;
        float expected;
        const char* what;
    };
    // In the first case x starts at 2 and must reach 9.9. At a speed near 25 the missing 0.1 takes
    // about 0.004, hence 0.9960. An even spread would guess 0.5 + 7.9 / 10 = 1.29, past the key at
    // 1.
    const Case cases[] = {
        {1.0f, 0.5f, 7.9f, 0.9960f, "first guess beyond the last key"},
        {1.0f, 0.9f, 2.2f, 0.9961f, "late start, guess beyond the last key"},
        {10.0f, 0.0f, 5.0f, 7.52f, "over ten time units"},
        {10.0f, 5.0f, 4.0f, 8.119f, "late start over ten time units"},
    };
    for (const Case& c : cases)
    {
        Hermite curve;
        const float times[2] = {0.0f, c.duration};
        ASSERT_TRUE(curve.setPoints(points, &start, &end, times, 2));
        const float u = curve.advance(c.t, c.distance);
        // The time tolerance grows with the duration, as the same error in the segment parameter
        // becomes ten times larger in time on the long curve.
        EXPECT_NEAR(u, c.expected, 0.0005f * c.duration) << c.what;
        EXPECT_NEAR(curve.getLength(c.t, u), c.distance, 0.001f) << c.what;
    }
}

// Random curves with keys far apart in time, advanced mostly from late
// times and mostly over nearly all of the rest: every reachable distance is
// reached, at the time the double-precision curve reaches it.
TEST(Hermite, AdvanceAgreesWithTheDoublePrecisionCurve)
{
    // The fixed seed repeats the same curves on each run, so the curve number in a failure message
    // identifies a case that can be run again.
    std::mt19937 random(20261214u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto uniform = [&](float low, float high) { return low + (high - low) * unit(random); };
    const auto randomVector = [&](float size) {
        return Vector3(uniform(-size, size), uniform(-size, size), uniform(-size, size));
    };

    int checked = 0;
    for (int curveIndex = 0; curveIndex < 120; ++curveIndex)
    {
        // Cycles through two to five keys, which is one to four segments.
        const unsigned count = 2 + curveIndex % 4;
        std::vector<Vector3> points(1, randomVector(5.0f));
        std::vector<Vector3> startTangents, endTangents;
        std::vector<float> times(1, uniform(-5.0f, 5.0f));
        for (unsigned k = 1; k < count; ++k)
        {
            const Vector3 chord = randomVector(6.0f);
            points.push_back(points.back() + chord);
            // Tangents from a tenth to four times the chord, so that segments
            // run slow at one end and fast at the other.
            startTangents.push_back(chord * uniform(0.1f, 4.0f) + randomVector(1.0f));
            endTangents.push_back(chord * uniform(0.1f, 4.0f) + randomVector(1.0f));
            // About half of the segments are long, so short and long ones meet within one curve.
            const bool longSegment = unit(random) < 0.5f;
            times.push_back(times.back() + (longSegment ? uniform(2.0f, 20.0f) : uniform(0.1f, 2.0f)));
        }
        Hermite curve;
        ASSERT_TRUE(curve.setPoints(points.data(), startTangents.data(), endTangents.data(), times.data(), count));
        const ReferenceCurve reference(points, startTangents, endTangents, times);

        const float first = times.front();
        const float last = times.back();
        for (int k = 0; k < 25; ++k)
        {
            // Late start times are the common case.
            const float late = std::pow(unit(random), 3.0f);
            const float t = last - late * (last - first);
            const float rest = curve.getLength(t, last);
            // So close to the end, the tolerance of 0.001 would be large against the distance
            // itself.
            if (rest < 0.01f)
                continue;
            // The fraction stays below one, so the distance can be reached and stopping at the end
            // is not an excuse for a wrong result. Odd rounds ask for at least nine tenths of the
            // rest.
            const float fraction = k % 2 ? uniform(0.9f, 0.9995f) : uniform(0.01f, 0.9f);
            const float distance = fraction * rest;
            const float u = curve.advance(t, distance);
            ++checked;

            // The upper bound check below would reject this value too; testing for it first
            // reports the start time, the distance and the rest.
            ASSERT_NE(u, std::numeric_limits<float>::max())
                << "curve " << curveIndex << ": advance(" << t << ", " << distance << ") of " << rest;
            ASSERT_GT(u, t) << "curve " << curveIndex;
            ASSERT_LE(u, last) << "curve " << curveIndex;
            EXPECT_NEAR(curve.getLength(t, u), distance, 0.001f) << "curve " << curveIndex;
            // The check above uses the curve's own measure, which could share an error with the
            // step; this one does not. The allowance grows with the distance to cover float
            // rounding. The bisection in the message runs only on failure.
            EXPECT_NEAR(reference.length(t, u), distance, 0.001 + 1e-5 * distance)
                << "curve " << curveIndex << ": advance(" << t << ", " << distance << ") = " << u << ", reference "
                << reference.timeAfter(t, distance);
        }
    }
    // Of 120 times 25 = 3000 draws, fewer than 500 may be skipped, so the test cannot pass by
    // checking almost nothing.
    EXPECT_GT(checked, 2500);
}

TEST(Hermite, SetPointsRefusesBadInputAndSecondCalls)
{
    const Vector3 points[3] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)};
    const Vector3 tangents[2] = {Vector3::UNIT_X, Vector3::UNIT_X};
    const float times[3] = {0.0f, 1.0f, 2.0f};
    // Key times must strictly increase. Two equal times would make a segment of zero duration, on
    // which a time has no parameter.
    const float flatTimes[3] = {0.0f, 1.0f, 1.0f};
    const float backwardTimes[3] = {0.0f, 2.0f, 1.0f};
    struct Case
    {
        const Vector3* points;
        const Vector3* start;
        const Vector3* end;
        const float* times;
        unsigned count;
        const char* what;
    };
    const Case refused[] = {
        {points, tangents, tangents, times, 1, "one key"},
        {points, tangents, tangents, times, 0, "no keys"},
        {nullptr, tangents, tangents, times, 3, "no points"},
        {points, nullptr, tangents, times, 3, "no start tangents"},
        {points, tangents, nullptr, times, 3, "no end tangents"},
        {points, tangents, tangents, nullptr, 3, "no times"},
        {points, tangents, tangents, flatTimes, 3, "two keys at one time"},
        {points, tangents, tangents, backwardTimes, 3, "times going back"},
    };
    for (const Case& c : refused)
    {
        Hermite curve;
        EXPECT_FALSE(curve.setPoints(c.points, c.start, c.end, c.times, c.count)) << c.what;
        // A refused call leaves the curve empty, with no keys stored halfway.
        EXPECT_EQ(curve.getCount(), 0u) << c.what;
    }

    Hermite built;
    ASSERT_TRUE(built.setPoints(points, tangents, tangents, times, 3));
    // The second call is valid in itself and is refused only because the curve already has keys.
    // The first keys must survive it, as the checks below show.
    EXPECT_FALSE(built.setPoints(Vector3(5, 5, 5), Vector3(9, 9, 9), Vector3::UNIT_Y, Vector3::UNIT_Y));
    EXPECT_EQ(built.getCount(), 3u);
    EXPECT_EQ(built.getPoint(2.0f), points[2]);
    EXPECT_NEAR(built.getTotalLength(), 2.0f, 1e-5f);
}

TEST(Hermite, QueriesOnAnEmptyCurveAreFatal)
{
    const Hermite empty;
    // The total length is the one query here that an empty curve answers, with zero.
    EXPECT_EQ(empty.getTotalLength(), 0.0f);
    EXPECT_ASSERTION(empty.getPoint(0.0f), "mCount >= 2");
    EXPECT_ASSERTION(empty.getTangent(0.0f), "mCount >= 2");
    EXPECT_ASSERTION(empty.getLength(0.0f, 1.0f), "mCount >= 2");
    EXPECT_ASSERTION(empty.advance(0.0f, 1.0f), "mCount >= 2");
    EXPECT_ASSERTION(empty.getSegmentLength(0, 0.0f, 1.0f), "mCount >= 2");
    // Needs just one key, unlike the other queries, so its condition differs.
    EXPECT_ASSERTION(empty.getFirstPoint(), "mCount >= 1");
    EXPECT_ASSERTION(empty.getSecondPoint(), "mCount >= 2");

    BentCurve bent;
    EXPECT_ASSERTION(bent.curve.getSegmentLength(-1, 0.0f, 1.0f), "i >= 0 && i < mCount-1");
    // Four keys make segments 0 to 2, so 3 is the first index past the end.
    EXPECT_ASSERTION(bent.curve.getSegmentLength(3, 0.0f, 1.0f), "i >= 0 && i < mCount-1");
}

TEST(Hermite, DestroysItsDebugDrawing)
{
    OrvalenTest::headlessOgre();
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    {
        // The inner scope destroys the curve while the scene still exists, so the scene can be
        // asked afterwards what is left in it.
        Hermite curve;
        curve.setPoints(Vector3::ZERO, Vector3::UNIT_X, Vector3::UNIT_X, Vector3::UNIT_X);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode("HermiteTest/Node");
        Ogre::ManualObject* line = scene->createManualObject("HermiteTest/Line");
        Ogre::ManualObject* keys = scene->createManualObject("HermiteTest/Keys");
        node->attachObject(line);
        node->attachObject(keys);
        // From here the curve owns the node and both objects and destroys them with itself. The
        // local pointers dangle after the scope, which is why the checks go by name.
        curve.setDebugDrawing(node, line, keys);
    }
    EXPECT_FALSE(scene->hasSceneNode("HermiteTest/Node"));
    EXPECT_FALSE(scene->hasManualObject("HermiteTest/Line"));
    EXPECT_FALSE(scene->hasManualObject("HermiteTest/Keys"));
    OrvalenTest::clearScenes();
}
