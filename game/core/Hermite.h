#pragma once

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <vector>

/** A cubic Hermite curve through 3D keys at ascending key times, with arc
    length measurement. Segment i runs from key i to key i + 1, leaving with
    start tangent i and arriving with end tangent i; the tangents are taken
    per segment parameter (0 to 1), not scaled by the segment's duration.

    Built once with setPoints and then only read. Owned by its user (faders,
    route corners, camera paths); it may also own a debug drawing of itself. */
class Hermite
{
public:
    Hermite();
    ~Hermite();
    Hermite(const Hermite&) = delete;
    Hermite& operator=(const Hermite&) = delete;

    /** Copies count keys with their times and the count - 1 segment tangents.
        Refused (false, nothing changed) on a built curve, fewer than two
        keys, a missing array or key times that don't strictly ascend. */
    bool setPoints(const Ogre::Vector3* points, const Ogre::Vector3* startTangents, const Ogre::Vector3* endTangents,
                   const float* times, unsigned count);
    /// One segment from first (time 0) to second (time 1).
    bool setPoints(const Ogre::Vector3& first, const Ogre::Vector3& second, const Ogre::Vector3& startTangent,
                   const Ogre::Vector3& endTangent);

    /// Position at time t, clamped to the first and last keys.
    Ogre::Vector3 getPoint(float t) const;
    /// Derivative by the segment parameter at time t.
    Ogre::Vector3 getTangent(float t) const;
    /// Arc length of segment i between the parameters s0 and s1 (clamped to [0, 1]).
    float getSegmentLength(int i, float s0, float s1) const;
    /// Arc length between two times.
    float getLength(float t0, float t1) const;
    /** The time reached after travelling the distance along the curve from t:
        the last key time when the rest of the curve is shorter, t for no
        distance, and the largest float when the search doesn't converge. */
    float advance(float t, float distance) const;

    float getTotalLength() const { return mLength; }
    unsigned getCount() const { return mCount; }
    const Ogre::Vector3& getFirstPoint() const;
    const Ogre::Vector3& getSecondPoint() const;

    /** Hands over a drawing of the curve: a scene node and two objects of its
        scene manager, destroyed with the curve. Any may be null. */
    void setDebugDrawing(Ogre::SceneNode* node, Ogre::MovableObject* first, Ogre::MovableObject* second);

private:
    /** Segment of time t and the parameter within it: the segment ended by
        the first key time after t; the last segment at or after the last key
        time, the first before the first. */
    void findSegment(float t, size_t& segment, float& s) const;
    /// Duration between the key times of the segment findSegment gives for t.
    float segmentDuration(float t) const;
    Ogre::Vector3 segmentPoint(size_t i, float s) const;
    Ogre::Vector3 segmentTangent(size_t i, float s) const;
    /// Arc length of segment i between parameters already clamped, s0 below s1.
    float measureSegment(size_t i, float s0, float s1) const;
    void destroyDebugDrawing();

    std::vector<Ogre::Vector3> mPoints;        ///< key points, mCount of them
    std::vector<Ogre::Vector3> mStartTangents; ///< per segment, leaving key i
    std::vector<Ogre::Vector3> mEndTangents;   ///< per segment, reaching key i + 1
    /** Per segment, the factors of s squared and s cubed in its point,
        3 (p1 - p0) - 2 m0 - m1 and 2 (p0 - p1) + m0 + m1: walkers measure
        their corner curves every frame, so they are worked out once. */
    std::vector<Ogre::Vector3> mSquareFactors;
    std::vector<Ogre::Vector3> mCubeFactors;
    std::vector<float> mTimes;          ///< key times, ascending
    std::vector<float> mSegmentLengths; ///< arc length of each whole segment
    float mLength;                      ///< sum of mSegmentLengths
    unsigned mCount;                    ///< number of keys
    Ogre::SceneNode* mpDebugNode;       ///< owned debug drawing, or null
    Ogre::MovableObject* mpDebugFirst;  ///< owned debug drawing, or null
    Ogre::MovableObject* mpDebugSecond; ///< owned debug drawing, or null
};
