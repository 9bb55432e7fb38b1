/*
 * Evaluates and measures a piecewise cubic curve in 3D and turns a travelled distance back into a
 * time. setPoints must succeed first: it copies the keys, works out the polynomial factors and
 * then the segment lengths, and the queries only read that data. A time query goes through
 * findSegment, which gives a segment and a parameter s from 0 to 1 inside it, and then through the
 * polynomial or its derivative. Lengths are integrals of the derivative's size, and advance
 * searches over getLength for the time that matches a distance.
 */
#include "game/core/Hermite.h"

#include "qor/QorAssert.h"

#include <OgreMovableObject.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <limits>

namespace
{
// Five-point Gauss-Legendre quadrature on [-1, 1].
const float kGaussNodes[5] = {0.0f, -0.5384693f, 0.5384693f, -0.9061798f, 0.9061798f};
// Paired by index with kGaussNodes. The weights add up to 2, the width of [-1, 1], which is why
// measureSegment scales its sum by half the span.
const float kGaussWeights[5] = {0.5688889f, 0.4786287f, 0.4786287f, 0.2369269f, 0.2369269f};

// Upper limit on the search in advance, so that a curve on which it doesn't settle still ends the
// loop.
const int kAdvanceRounds = 32;
/// advance stops once the travelled length is this close to the distance asked for.
const float kAdvanceTolerance = 0.001f;
} // namespace

// A count of 0 marks the curve as not built; setPoints accepts only that state.
Hermite::Hermite() : mLength(0.0f), mCount(0), mpDebugNode(nullptr), mpDebugFirst(nullptr), mpDebugSecond(nullptr) {}

Hermite::~Hermite()
{
    destroyDebugDrawing();
}

bool Hermite::setPoints(const Ogre::Vector3* points, const Ogre::Vector3* startTangents,
                        const Ogre::Vector3* endTangents, const float* times, unsigned count)
{
    if (mCount != 0 || count < 2 || !points || !startTangents || !endTangents || !times)
        return false;
    // The negated comparison refuses NaN as well as equal or falling times. Equal times would make
    // findSegment divide by zero.
    for (unsigned k = 0; k + 1 < count; ++k)
        if (!(times[k] < times[k + 1]))
            return false;

    mPoints.assign(points, points + count);
    mStartTangents.assign(startTangents, startTangents + count - 1);
    mEndTangents.assign(endTangents, endTangents + count - 1);
    mTimes.assign(times, times + count);
    mCount = count;

    // The factors must be ready before the lengths below, because measureSegment reads them
    // through segmentTangent.
    mSquareFactors.resize(count - 1);
    mCubeFactors.resize(count - 1);
    for (unsigned i = 0; i + 1 < count; ++i)
    {
        const Ogre::Vector3& p0 = mPoints[i];
        const Ogre::Vector3& p1 = mPoints[i + 1];
        const Ogre::Vector3& m0 = mStartTangents[i];
        const Ogre::Vector3& m1 = mEndTangents[i];
        // With these factors the polynomial gives p0 at s = 0 and p1 at s = 1, with slopes m0 and
        // m1 there. If both tangents equal p1 - p0, both factors are zero and the segment is a
        // straight line at even speed.
        mSquareFactors[i] = 3.0f * (p1 - p0) - 2.0f * m0 - m1;
        mCubeFactors[i] = 2.0f * (p0 - p1) + m0 + m1;
    }

    mSegmentLengths.resize(count - 1);
    mLength = 0.0f;
    for (unsigned i = 0; i + 1 < count; ++i)
    {
        mSegmentLengths[i] = measureSegment(i, 0.0f, 1.0f);
        mLength += mSegmentLengths[i];
    }
    return true;
}

bool Hermite::setPoints(const Ogre::Vector3& first, const Ogre::Vector3& second, const Ogre::Vector3& startTangent,
                        const Ogre::Vector3& endTangent)
{
    const Ogre::Vector3 points[2] = {first, second};
    const float times[2] = {0.0f, 1.0f};
    // The single tangents serve as arrays of one element. With times 0 and 1, a time inside the
    // curve equals the segment parameter.
    return setPoints(points, &startTangent, &endTangent, times, 2);
}

void Hermite::findSegment(float t, size_t& segment, float& s) const
{
    // The first key time greater than t ends the segment.
    const size_t end = std::upper_bound(mTimes.begin() + 1, mTimes.end() - 1, t) - mTimes.begin();
    // The search leaves out the first and last times, so end stays between 1 and the last index
    // and the segment is valid for any t. With times 0, 1, 3, t = 2 gives segment 1 and s = 0.5,
    // and t = 1 gives segment 1 and s = 0. Outside the keys s is not clamped: t = 5 gives s = 2.
    segment = end - 1;
    s = (t - mTimes[segment]) / (mTimes[end] - mTimes[segment]);
}

float Hermite::segmentDuration(float t) const
{
    size_t segment;
    float s;
    findSegment(t, segment, s);
    return mTimes[segment + 1] - mTimes[segment];
}

Ogre::Vector3 Hermite::segmentPoint(size_t i, float s) const
{
    return mPoints[i] + s * mStartTangents[i] + s * s * mSquareFactors[i] + s * s * s * mCubeFactors[i];
}

// Derivative of segmentPoint by s. Dividing it by the segment's duration gives the change per unit
// of time.
inline Ogre::Vector3 Hermite::segmentTangent(size_t i, float s) const
{
    return mStartTangents[i] + 2.0f * s * mSquareFactors[i] + 3.0f * s * s * mCubeFactors[i];
}

float Hermite::measureSegment(size_t i, float s0, float s1) const
{
    // Maps the nodes from [-1, 1] onto [s0, s1]: for 0 to 0.5 both the middle and the half span
    // are 0.25.
    const float halfSpan = 0.5f * (s1 - s0);
    const float middle = 0.5f * (s0 + s1);
    float sum = 0.0f;
    for (int k = 0; k < 5; ++k)
        sum += kGaussWeights[k] * segmentTangent(i, middle + halfSpan * kGaussNodes[k]).length();
    return halfSpan * sum;
}

Ogre::Vector3 Hermite::getPoint(float t) const
{
    QOR_ASSERT(mCount >= 2);
    if (t <= mTimes.front())
        return mPoints.front();
    if (t >= mTimes.back())
        return mPoints.back();
    size_t segment;
    float s;
    findSegment(t, segment, s);
    return segmentPoint(segment, s);
}

Ogre::Vector3 Hermite::getTangent(float t) const
{
    QOR_ASSERT(mCount >= 2);
    // At an inner key time findSegment picks the later segment, so the result is the tangent
    // leaving that key, not the one arriving.
    if (t <= mTimes.front())
        return mStartTangents.front();
    if (t >= mTimes.back())
        return mEndTangents.back();
    size_t segment;
    float s;
    findSegment(t, segment, s);
    return segmentTangent(segment, s);
}

float Hermite::getSegmentLength(int i, float s0, float s1) const
{
    QOR_ASSERT(mCount >= 2);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
    // The assertion's text is fixed as it stands.
    // clang-format off
    QOR_ASSERT(i >= 0 && i < mCount-1);
    // clang-format on
#pragma GCC diagnostic pop
    s0 = std::max(s0, 0.0f);
    s1 = std::min(s1, 1.0f);
    // Tested after clamping, so that a range beyond either end has no length.
    if (s0 >= s1)
        return 0.0f;
    // The exact comparison is reliable because clamping yields exactly 0 and 1. A request for -0.5
    // to 2 thus returns the stored length without integrating.
    if (s0 == 0.0f && s1 == 1.0f)
        return mSegmentLengths[static_cast<size_t>(i)];
    return measureSegment(static_cast<size_t>(i), s0, s1);
}

float Hermite::getLength(float t0, float t1) const
{
    QOR_ASSERT(mCount >= 2);
    if (t0 >= t1)
        return 0.0f;
    t0 = std::max(t0, mTimes.front());
    t1 = std::min(t1, mTimes.back());
    // Both ends beyond the same end of the curve.
    if (t0 >= t1)
        return 0.0f;

    size_t first;
    float s0;
    findSegment(t0, first, s0);
    // The first segment whose end time is at or after t1.
    const size_t last = std::lower_bound(mTimes.begin() + 1, mTimes.end(), t1) - mTimes.begin() - 1;
    // t1 was clamped to the last key time, so the search above finds an entry. With times 0, 1, 3,
    // a t1 of 1 belongs to segment 0 with s1 = 1, and a t1 of 2 to segment 1 with s1 = 0.5.
    const float s1 = (t1 - mTimes[last]) / (mTimes[last + 1] - mTimes[last]);

    if (first == last)
        return getSegmentLength(static_cast<int>(first), s0, s1);
    // The rest of the first segment, the stored lengths of whole segments between, then the start
    // of the last one.
    float length = getSegmentLength(static_cast<int>(first), s0, 1.0f);
    for (size_t i = first + 1; i < last; ++i)
        length += mSegmentLengths[i];
    return length + getSegmentLength(static_cast<int>(last), 0.0f, s1);
}

float Hermite::advance(float t, float distance) const
{
    QOR_ASSERT(mCount >= 2);
    const float lastTime = mTimes.back();
    // Tested before the check for no distance, so a t at or past the end gives lastTime for a
    // distance of 0. Beyond both checks the distance is positive and shorter than the rest of the
    // curve, so the answer lies between t and lastTime.
    if (getLength(t, lastTime) <= distance)
        return lastTime;
    if (distance <= 0.0f)
        return t;

    // Newton steps on the travelled length, falling back to bisection
    // whenever a step would leave the bracket or the slope is too flat.
    // The first guess spreads the distance evenly over the whole curve, which
    // overshoots the last key where the rest of the curve is slow; the
    // bracket ends there.
    float u = std::min(t + distance * (lastTime - mTimes.front()) / mLength, lastTime);
    float low = t;
    float high = lastTime;
    for (int round = 0; round < kAdvanceRounds; ++round)
    {
        const float f = getLength(t, u) - distance;
        if (std::fabs(f) < kAdvanceTolerance)
            return u;
        // Length doesn't shrink as time grows, so a negative f means u is too early and becomes
        // the lower bound.
        if (f < 0.0f)
            low = u;
        else
            high = u;
        // Length per unit of time: the tangent is per segment parameter.
        const float slope = getTangent(u).length() / segmentDuration(u);
        // The product is negative when the Newton step lands inside the bracket. With low = u = 4,
        // high = 10 and f = -2, a slope of 1 gives -4 * 2 = -8 and steps to 6; a slope of 0.1
        // gives 1.4 * 2 = 2.8 and bisects to 7. A slope of 0 gives f squared, so the division
        // below is not reached.
        if (((u - high) * slope - f) * ((u - low) * slope - f) > -kAdvanceTolerance)
            u = 0.5f * (low + high);
        else
            u -= f / slope;
    }
    // Callers must expect this value; getPoint would answer it with the last key.
    return std::numeric_limits<float>::max();
}

const Ogre::Vector3& Hermite::getFirstPoint() const
{
    QOR_ASSERT(mCount >= 1);
    return mPoints[0];
}

const Ogre::Vector3& Hermite::getSecondPoint() const
{
    QOR_ASSERT(mCount >= 2);
    return mPoints[1];
}

void Hermite::setDebugDrawing(Ogre::SceneNode* node, Ogre::MovableObject* first, Ogre::MovableObject* second)
{
    // The old drawing is destroyed before the new pointers are stored, so the objects handed over
    // must not be the ones already held.
    destroyDebugDrawing();
    mpDebugNode = node;
    mpDebugFirst = first;
    mpDebugSecond = second;
}

void Hermite::destroyDebugDrawing()
{
    // Both objects go before the node, through their own scene manager, which must therefore still
    // exist when the curve is destroyed. The pointers are cleared afterwards, so a repeated call
    // does nothing.
    for (Ogre::MovableObject* object : {mpDebugFirst, mpDebugSecond})
        if (object)
            object->_getManager()->destroyMovableObject(object);
    if (mpDebugNode)
        mpDebugNode->getCreator()->destroySceneNode(mpDebugNode);
    mpDebugNode = nullptr;
    mpDebugFirst = nullptr;
    mpDebugSecond = nullptr;
}
