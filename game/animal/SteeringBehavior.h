#pragma once

#include <OgreVector.h>

namespace Game
{

class Boundary;
class Steerable;
class SteerableGroup;

/** The steering values of a species, in the order of its template file,
    plus viewDistanceSq, which is derived. Values marked "kept" are read
    but no behaviour uses them. */
struct SteeringTuning
{
    float wanderRad = 0.0f;          ///< radius of the wander circle
    float wanderDist = 0.0f;         ///< distance of the wander circle ahead of the body
    float wanderJitterPerSec = 0.0f; ///< wander target jitter per second
    float separationWeight = 0.0f;
    float alignmentWeight = 0.0f;
    float cohesionWeight = 0.0f;
    float obstacleAvoidanceWeight = 0.0f; ///< kept
    float wallAvoidanceWeight = 0.0f;
    float wanderWeight = 0.0f;
    float seekWeight = 0.0f;
    float fleeWeight = 0.0f;
    float arriveWeight = 0.0f; ///< kept
    float pursuitWeight = 0.0f;
    float offsetPursuitWeight = 0.0f; ///< kept
    float hideWeight = 0.0f;          ///< kept
    float evadeWeight = 0.0f;
    float viewDistance = 0.0f;              ///< added to the body's radius to give the neighbourhood
    float minDetectionBoxLength = 0.0f;     ///< kept
    float wallDetectionFeelerLength = 0.0f; ///< length of the front feeler of wall avoidance
    float threatRangeSq = 0.0f;             ///< squared distance within which another body is a threat
    float pursuitRangeSq = 0.0f;            ///< squared distance within which another body is prey
    float viewDistanceSq = 0.0f;            ///< viewDistance squared
};

/** Turns one animal's situation into one force on the ground, once per
    steering step: the prioritised, weighted sum of the behaviours that the
    brain and its goals switched on. The behaviours are summed in a fixed
    order (wall avoidance, evade, flee, seek, separation, alignment,
    cohesion, wander, pursuit) until the species' maximum force is used up,
    so the earlier ones win when they saturate it. Owned by its animal; the
    brain and goals set the flags, targets, pursuer and evader directly.
    Main thread only. */
class SteeringBehavior
{
public:
    /// The behaviour bits.
    enum Behaviour
    {
        SB_NONE = 0x0,
        SB_SEEK = 0x2,
        SB_FLEE = 0x4,
        SB_WANDER = 0x10,
        SB_COHESION = 0x20,
        SB_SEPARATION = 0x40,
        SB_ALIGNMENT = 0x80,
        SB_WALL_AVOIDANCE = 0x200,
        SB_PURSUIT = 0x800,
        SB_EVADE = 0x1000
    };
    /// Distances whose square is at most this count as none for separation.
    static constexpr float kMinSeparationSquared = 0.00001f;
    /// Pursuit seeks an evader ahead straight on when their headings' dot product is below this.
    static constexpr float kHeadOnCosine = -0.95f;

    /// The steering of the body (not owned), with no behaviour on and no targets.
    explicit SteeringBehavior(Steerable* owner);
    virtual ~SteeringBehavior() = default;

    SteeringBehavior(const SteeringBehavior&) = delete;
    SteeringBehavior& operator=(const SteeringBehavior&) = delete;

    /** The force for this step: starts from (0, 0), tags the neighbours when a
        group behaviour is on, and returns calculate of the same arguments.
        The boundary and the neighbours may be null (no walls, no group). */
    Ogre::Vector2 getSteeringForce(float dt, const Boundary* boundary, const SteerableGroup* neighbours,
                                   const SteeringTuning& tuning);
    /// The prioritised sum of the behaviours that are on.
    Ogre::Vector2 calculate(float dt, const Boundary* boundary, const SteerableGroup* neighbours,
                            const SteeringTuning& tuning);

    // The single behaviours, each a force before weighting.
    Ogre::Vector2 seek(const Ogre::Vector2& target) const;
    Ogre::Vector2 flee(const Ogre::Vector2& target) const;
    /// Towards where the evader will be; asserts an evader.
    Ogre::Vector2 pursuit() const;
    /// Away from where the pursuer will be; asserts a pursuer.
    Ogre::Vector2 evade() const;
    /// A unit vector towards a target that wanders on a circle ahead of the body.
    Ogre::Vector2 wander(float dt, const SteeringTuning& tuning);
    Ogre::Vector2 wallAvoidance(const Boundary& boundary, const SteeringTuning& tuning);
    Ogre::Vector2 separation(const SteerableGroup& neighbours) const;
    Ogre::Vector2 alignment(const SteerableGroup& neighbours) const;
    Ogre::Vector2 cohesion(const SteerableGroup& neighbours) const;

    /** Clears every neighbour's tagged flag; while separation, alignment and
        cohesion are all on, tags each other body nearer than the body's
        radius plus the view distance. */
    void tagNeighbours(const SteerableGroup& neighbours, const SteeringTuning& tuning);
    /// The three feelers of wall avoidance, from the position along and beside the heading.
    void createFeelers(const SteeringTuning& tuning);
    /** Adds as much of the force as the maximum force leaves room for;
        false, adding nothing, when no room is left. */
    bool accumulateForce(const Ogre::Vector2& force);
    /// Whether the maximum force leaves room for another behaviour.
    bool hasForceLeft() const;

    // Flags and targets, set by the brain and the goals.
    void turnOn(int behaviours) { mFlags |= behaviours; }
    void turnOff(int behaviours) { mFlags &= ~behaviours; }
    bool isOn(int behaviour) const { return (mFlags & behaviour) == behaviour; }
    int getFlags() const { return mFlags; }
    void setSeekTarget(const Ogre::Vector2& target) { mSeekTarget = target; }
    const Ogre::Vector2& getSeekTarget() const { return mSeekTarget; }
    void setFleeTarget(const Ogre::Vector2& target) { mFleeTarget = target; }
    const Ogre::Vector2& getFleeTarget() const { return mFleeTarget; }
    void setPursuer(Steerable* pursuer) { mpPursuer = pursuer; }
    Steerable* getPursuer() const { return mpPursuer; }
    void setEvader(Steerable* evader) { mpEvader = evader; }
    Steerable* getEvader() const { return mpEvader; }

    const Ogre::Vector2& getForce() const { return mSteeringForce; }
    const Ogre::Vector2* getFeelers() const { return mFeelers; }
    const Ogre::Vector2& getWanderTarget() const { return mWanderTarget; }

private:
    Steerable* mpOwner;           ///< the animal; its agent tells self among neighbours; not owned
    Ogre::Vector2 mSteeringForce; ///< accumulated in this step, never above the maximum force
    Steerable* mpPursuer;         ///< the body to evade, or null; not owned
    Steerable* mpEvader;          ///< the body to pursue, or null; not owned
    Ogre::Vector2 mFleeTarget;    ///< the point to flee from
    Ogre::Vector2 mSeekTarget;    ///< the point to seek
    Ogre::Vector2 mFeelers[3];    ///< wall feelers of the last wall avoidance
    Ogre::Vector2 mWanderTarget;  ///< on the wander circle, in the body's local frame
    int mFlags;                   ///< the Behaviour bits that are on
};

/** The local point (+y along the heading) in the world: turned about the up
    axis so that local (0, 1) becomes the heading, then moved to the position. */
Ogre::Vector2 pointToWorldSpace(const Ogre::Vector2& local, const Ogre::Vector2& heading,
                                const Ogre::Vector2& position);

} // namespace Game
