/*
 * Adds up the forces of the switched-on behaviours for one body and one step, capped at the
 * locomotion's maximum force. getSteeringForce empties the sum, has near group members tagged and
 * passes on to calculate, which feeds each weighted behaviour to accumulateForce. Pursuit, evade
 * and cohesion only pick a point and leave the force to seek or flee. The tagged flags sit on the
 * neighbours and are shared by the whole group, so they fit the owner only until another body
 * tags. The wander target carries over from step to step.
 */
#include "game/animal/SteeringBehavior.h"

#include "game/animal/Boundary.h"
#include "game/animal/Locomotion.h"
#include "game/animal/Steerable.h"
#include "game/core/OgreUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace Game
{

namespace
{
/// The unit vector along v; (0, 0) for (0, 0).
Ogre::Vector2 unitOrZero(const Ogre::Vector2& v)
{
    // The test keeps a zero vector from being divided by zero, which would spread NaN through the
    // whole sum.
    const float length = v.length();
    return length > 0.0f ? v / length : Ogre::Vector2::ZERO;
}

/// The ground vector turned by the turn about the world up axis.
Ogre::Vector2 turnAbout(const Ogre::Vector2& v, const Ogre::Quaternion& turn)
{
    return OgreUtils::toVector2XZ(turn * OgreUtils::toVector3XZ(v));
}

/// The ground vector turned about the world up axis by the angle.
Ogre::Vector2 turnAboutUp(const Ogre::Vector2& v, float radians)
{
    return turnAbout(v, Ogre::Quaternion(Ogre::Radian(radians), Ogre::Vector3::UNIT_Y));
}

/** Seconds until a body at the distance meets one moving at the speed; 0
    when neither moves (the target's present place is then the aim). */
float lookAheadTime(float distance, float maxSpeed, float targetSpeed)
{
    // A body 12 away with a top speed of 2 and a target moving at 1 gives 12 / 3 = 4 seconds. The
    // speeds are added whatever the directions, so this is an estimate and not an exact meeting
    // time.
    const float closingSpeed = maxSpeed + targetSpeed;
    return closingSpeed > 0.0f ? distance / closingSpeed : 0.0f;
}

/// Whether the neighbour counts for a group behaviour of the owner.
bool isOtherTagged(const Steerable* owner, const Steerable* neighbour)
{
    return neighbour != owner && neighbour->isTagged();
}
} // namespace

Ogre::Vector2 pointToWorldSpace(const Ogre::Vector2& local, const Ogre::Vector2& heading, const Ogre::Vector2& position)
{
    // The arguments of atan2 are x first because the angle is counted from +y. Heading (1, 0)
    // gives a quarter turn, which takes local (0, 1) to (1, 0).
    return turnAboutUp(local, std::atan2(heading.x, heading.y)) + position;
}

SteeringBehavior::SteeringBehavior(Steerable* owner)
    : mpOwner(owner)
    , mSteeringForce(Ogre::Vector2::ZERO)
    , mpPursuer(nullptr)
    , mpEvader(nullptr)
    , mFleeTarget(Ogre::Vector2::ZERO)
    , mSeekTarget(Ogre::Vector2::ZERO)
    , mFeelers{Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2::ZERO}
    , mWanderTarget(Ogre::Vector2::ZERO)
    , mFlags(SB_NONE)
{
    // Only the pointer is kept and nothing is asked of the owner here, so an owner still under
    // construction may pass itself.
    QOR_ASSERT(mpOwner);
}

Ogre::Vector2 SteeringBehavior::getSteeringForce(float dt, const Boundary* boundary, const SteerableGroup* neighbours,
                                                 const SteeringTuning& tuning)
{
    // Only this line empties the sum. A direct call to calculate adds to whatever the last step
    // left there.
    mSteeringForce = Ogre::Vector2::ZERO;
    if (neighbours && (isOn(SB_SEPARATION) || isOn(SB_ALIGNMENT) || isOn(SB_COHESION)))
        tagNeighbours(*neighbours, tuning);
    return calculate(dt, boundary, neighbours, tuning);
}

Ogre::Vector2 SteeringBehavior::calculate(float dt, const Boundary* boundary, const SteerableGroup* neighbours,
                                          const SteeringTuning& tuning)
{
    // Once a behaviour has used the budget up, the ones after it are not even
    // worked out: their share would be nothing.
    if (isOn(SB_WALL_AVOIDANCE) && boundary)
    {
        // The two tests do different jobs: hasForceLeft saves working out a behaviour when the
        // budget is gone, and accumulateForce clips the one that overruns it. A clipped force
        // still returns true, so the stop comes at the next behaviour that is on.
        if (!hasForceLeft() || !accumulateForce(wallAvoidance(*boundary, tuning) * tuning.wallAvoidanceWeight))
            return mSteeringForce;
    }
    // Evade needs a pursuer, so the flag may be on only while one is set.
    if (isOn(SB_EVADE) && (!hasForceLeft() || !accumulateForce(evade() * tuning.evadeWeight)))
        return mSteeringForce;
    if (isOn(SB_FLEE) && (!hasForceLeft() || !accumulateForce(flee(mFleeTarget) * tuning.fleeWeight)))
        return mSteeringForce;
    if (isOn(SB_SEEK) && (!hasForceLeft() || !accumulateForce(seek(mSeekTarget) * tuning.seekWeight)))
        return mSteeringForce;
    if (neighbours)
    {
        if (isOn(SB_SEPARATION) &&
            (!hasForceLeft() || !accumulateForce(separation(*neighbours) * tuning.separationWeight)))
            return mSteeringForce;
        if (isOn(SB_ALIGNMENT) &&
            (!hasForceLeft() || !accumulateForce(alignment(*neighbours) * tuning.alignmentWeight)))
            return mSteeringForce;
        if (isOn(SB_COHESION) && (!hasForceLeft() || !accumulateForce(cohesion(*neighbours) * tuning.cohesionWeight)))
            return mSteeringForce;
    }
    if (isOn(SB_WANDER) && (!hasForceLeft() || !accumulateForce(wander(dt, tuning) * tuning.wanderWeight)))
        return mSteeringForce;
    // Nothing follows pursuit, so the result of accumulateForce does not matter here.
    if (isOn(SB_PURSUIT) && hasForceLeft())
        accumulateForce(pursuit() * tuning.pursuitWeight);
    return mSteeringForce;
}

bool SteeringBehavior::hasForceLeft() const
{
    return mpOwner->getLocomotion().getMaxForce() - mSteeringForce.length() > 0.0f;
}

bool SteeringBehavior::accumulateForce(const Ogre::Vector2& force)
{
    // The budget is measured on the length of the sum, not on the lengths added so far. With a
    // maximum of 10, a first force of 6 leaves 4; an opposite force of 6 is cut to 4, the sum
    // shrinks to 2, and 8 is free again for the next behaviour.
    const float remaining = mpOwner->getLocomotion().getMaxForce() - mSteeringForce.length();
    if (remaining <= 0.0f)
        return false;
    if (force.length() <= remaining)
        mSteeringForce += force;
    else
        mSteeringForce += unitOrZero(force) * remaining;
    return true;
}

Ogre::Vector2 SteeringBehavior::seek(const Ogre::Vector2& target) const
{
    const Locomotion& body = mpOwner->getLocomotion();
    const Ogre::Vector2 toTarget = target - body.getPosition();
    // Exactly on the target there is no direction to take, and the body's velocity is not braked
    // either.
    if (toTarget == Ogre::Vector2::ZERO)
        return Ogre::Vector2::ZERO;
    // The force is the wanted velocity less the present one. With a top speed of 2, a target along
    // +x and velocity (0, 1), it is (2, 0) - (0, 1) = (2, -1). The wanted speed does not drop near
    // the target.
    return unitOrZero(toTarget) * body.getMaxSpeed() - body.getVelocityVector();
}

Ogre::Vector2 SteeringBehavior::flee(const Ogre::Vector2& target) const
{
    const Locomotion& body = mpOwner->getLocomotion();
    const Ogre::Vector2 fromTarget = body.getPosition() - target;
    if (fromTarget == Ogre::Vector2::ZERO)
        return Ogre::Vector2::ZERO;
    // Distance plays no part: the body flees a far point as hard as a near one, so whoever sets
    // the flag decides when to stop.
    return unitOrZero(fromTarget) * body.getMaxSpeed() - body.getVelocityVector();
}

Ogre::Vector2 SteeringBehavior::pursuit() const
{
    QOR_ASSERT(mpEvader && "pursuit target not assigned");
    const Locomotion& body = mpOwner->getLocomotion();
    const Locomotion& evader = mpEvader->getLocomotion();
    const Ogre::Vector2 heading = body.getHeading();
    const Ogre::Vector2 toEvader = evader.getPosition() - body.getPosition();
    const float relativeHeading = heading.dotProduct(evader.getHeading());
    // A dot product below -0.95 means headings within about 18 degrees of opposite. An evader in
    // front and coming on like that is met where it stands, without prediction.
    if (toEvader.dotProduct(heading) > 0.0f && relativeHeading < kHeadOnCosine)
        return seek(evader.getPosition());
    const float lookAhead = lookAheadTime(toEvader.length(), body.getMaxSpeed(), evader.getVelocityVector().length());
    return seek(evader.getPosition() + evader.getVelocityVector() * lookAhead);
}

Ogre::Vector2 SteeringBehavior::evade() const
{
    QOR_ASSERT(mpPursuer && "Evade target not assigned");
    const Locomotion& body = mpOwner->getLocomotion();
    const Locomotion& pursuer = mpPursuer->getLocomotion();
    const Ogre::Vector2 toPursuer = pursuer.getPosition() - body.getPosition();
    const float lookAhead = lookAheadTime(toPursuer.length(), body.getMaxSpeed(), pursuer.getVelocityVector().length());
    // Unlike pursuit, there is no head-on case: the predicted place is used whichever way the
    // pursuer faces.
    return flee(pursuer.getPosition() + pursuer.getVelocityVector() * lookAhead);
}

Ogre::Vector2 SteeringBehavior::wander(float dt, const SteeringTuning& tuning)
{
    const float jitter = tuning.wanderJitterPerSec * dt;
    const float r1 = QOR::randFloat(-1.0f, 1.0f);
    const float r2 = QOR::randFloat(-1.0f, 1.0f);
    mWanderTarget += Ogre::Vector2(r1 * jitter, r2 * jitter);
    // The jitter pushes the target off its circle and this puts it back, so only its angle drifts.
    // Since the target is kept, the path bends gradually instead of jumping to a new direction
    // each step.
    mWanderTarget = unitOrZero(mWanderTarget) * tuning.wanderRad;

    const Locomotion& body = mpOwner->getLocomotion();
    const Ogre::Vector2 local = mWanderTarget + Ogre::Vector2(0.0f, tuning.wanderDist);
    const Ogre::Vector2 world = pointToWorldSpace(local, body.getHeading(), body.getPosition());
    // The length is 1 whatever the circle's size, so radius and distance shape only the direction
    // and wanderWeight alone sets the strength.
    return unitOrZero(world - body.getPosition());
}

void SteeringBehavior::createFeelers(const SteeringTuning& tuning)
{
    // The side feelers' turns are the same every step: made once.
    static const Ogre::Quaternion kRightTurn(Ogre::Radian(3.5f * Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
    // 3.5 quarter turns are 315 degrees, the same as 45 degrees the other way, so the side feelers
    // mirror each other. For heading (0, 1) they point along about (-0.71, 0.71) and (0.71, 0.71).
    static const Ogre::Quaternion kLeftTurn(Ogre::Radian(0.5f * Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
    const Locomotion& body = mpOwner->getLocomotion();
    const Ogre::Vector2& position = body.getPosition();
    const Ogre::Vector2 heading = body.getHeading();
    const float length = tuning.wallDetectionFeelerLength;
    mFeelers[0] = position + heading * length;
    mFeelers[1] = position + turnAbout(heading, kRightTurn) * (length * 0.5f);
    mFeelers[2] = position + turnAbout(heading, kLeftTurn) * (length * 0.5f);
}

Ogre::Vector2 SteeringBehavior::wallAvoidance(const Boundary& boundary, const SteeringTuning& tuning)
{
    // The feelers must be laid out first, because the loops below read mFeelers and would
    // otherwise test those of an earlier step.
    createFeelers(tuning);
    const Locomotion& body = mpOwner->getLocomotion();
    const Ogre::Vector2& position = body.getPosition();
    const Wall* closestWalls[3] = {nullptr, nullptr, nullptr};
    float closestDistances[3];
    std::fill(std::begin(closestDistances), std::end(closestDistances), std::numeric_limits<float>::max());
    Ogre::Vector2 closestPoints[3] = {Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2::ZERO};
    // Wall by wall, each feeler in turn: a feeler meets the walls in their order all the same.
    for (const Wall& wall : boundary.getWalls())
    {
        // The body's centre may come no nearer a wall than its radius (the
        // locomotion drops any step across that line), so that line is
        // what the feelers feel: a wide body touches it long before its
        // feelers would reach the wall itself, and would stand there.
        const Ogre::Vector2 shift = wall.normal * body.getBoundingRadius();
        const Ogre::Vector2 from = wall.from + shift;
        const Ogre::Vector2 to = wall.to + shift;
        for (int i = 0; i < 3; ++i)
        {
            float distance;
            Ogre::Vector2 point;
            // The distance and point are read only after the intersection has succeeded. The
            // strict comparison keeps the earlier wall when two are equally far.
            if (OgreUtils::intersectSegments(position, mFeelers[i], from, to, distance, point) &&
                distance < closestDistances[i])
            {
                closestWalls[i] = &wall;
                closestDistances[i] = distance;
                closestPoints[i] = point;
            }
        }
    }
    Ogre::Vector2 force = Ogre::Vector2::ZERO;
    for (int i = 0; i < 3; ++i)
    {
        // Each feeler pushes along the normal of its nearest wall by the length that sticks out
        // past the line. A feeler 4 long that crosses at 1 pushes with 3, so the force grows as
        // the wall comes nearer.
        if (closestWalls[i])
            force += closestWalls[i]->normal * (mFeelers[i] - closestPoints[i]).length();
    }
    return force;
}

void SteeringBehavior::tagNeighbours(const SteerableGroup& neighbours, const SteeringTuning& tuning)
{
    const bool groupBehavioursOn = isOn(SB_SEPARATION | SB_ALIGNMENT | SB_COHESION);
    const Locomotion& body = mpOwner->getLocomotion();
    const float range = body.getBoundingRadius() + tuning.viewDistance;
    for (size_t i = 0; i < neighbours.getBodyCount(); ++i)
    {
        Steerable* neighbour = neighbours.getBody(i);
        // Clearing comes before any test, so a tag set by another body's step cannot survive, and
        // the owner's own flag is cleared as well.
        neighbour->setTagged(false);
        if (!groupBehavioursOn || neighbour == mpOwner)
            continue;
        const float distanceSquared = neighbour->getLocomotion().getPosition().squaredDistance(body.getPosition());
        // With a radius of 0.5 and a view distance of 4.5 the range is 5, and squares are compared
        // to spare a root. A neighbour exactly 5 away stays untagged.
        if (distanceSquared < range * range)
            neighbour->setTagged(true);
    }
}

Ogre::Vector2 SteeringBehavior::separation(const SteerableGroup& neighbours) const
{
    const Ogre::Vector2& position = mpOwner->getLocomotion().getPosition();
    Ogre::Vector2 force = Ogre::Vector2::ZERO;
    for (size_t i = 0; i < neighbours.getBodyCount(); ++i)
    {
        const Steerable* neighbour = neighbours.getBody(i);
        if (!isOtherTagged(mpOwner, neighbour))
            continue;
        const Ogre::Vector2 toAgent = position - neighbour->getLocomotion().getPosition();
        const float distanceSquared = toAgent.squaredLength();
        // The push has the strength 1 / distance: 2 at a distance of 0.5, but 0.5 at a distance of
        // 2. Two bodies on the very same point have no direction between them, so they add
        // nothing.
        if (distanceSquared > kMinSeparationSquared)
            force += unitOrZero(toAgent) / std::sqrt(distanceSquared);
        else
            force += unitOrZero(toAgent) / kMinSeparationSquared;
    }
    return force;
}

Ogre::Vector2 SteeringBehavior::alignment(const SteerableGroup& neighbours) const
{
    Ogre::Vector2 headings = Ogre::Vector2::ZERO;
    int count = 0;
    for (size_t i = 0; i < neighbours.getBodyCount(); ++i)
    {
        const Steerable* neighbour = neighbours.getBody(i);
        // Tagged is not enough: the neighbour must be aligning itself and free to move, so a
        // locked animal does not turn the group its way. Separation has no such test and keeps
        // clear of locked bodies too.
        if (!isOtherTagged(mpOwner, neighbour) || !neighbour->getSteering().isOn(SB_ALIGNMENT) ||
            neighbour->getLocomotion().isMovementLocked())
            continue;
        headings += neighbour->getLocomotion().getHeading();
        ++count;
    }
    if (count == 0)
        return Ogre::Vector2::ZERO;
    // This is the change from the owner's heading to the average one, so it is zero once they
    // agree. For an average of (1, 0) and an own heading of (0, 1) it is (1, -1).
    return headings / static_cast<float>(count) - mpOwner->getLocomotion().getHeading();
}

Ogre::Vector2 SteeringBehavior::cohesion(const SteerableGroup& neighbours) const
{
    Ogre::Vector2 positions = Ogre::Vector2::ZERO;
    int count = 0;
    for (size_t i = 0; i < neighbours.getBodyCount(); ++i)
    {
        const Steerable* neighbour = neighbours.getBody(i);
        if (!isOtherTagged(mpOwner, neighbour) || !neighbour->getSteering().isOn(SB_COHESION) ||
            neighbour->getLocomotion().isMovementLocked())
            continue;
        positions += neighbour->getLocomotion().getPosition();
        ++count;
    }
    // Without this the average would divide by zero when no neighbour qualifies.
    if (count == 0)
        return Ogre::Vector2::ZERO;
    // Seek takes the present velocity into account, and then only the direction is kept, so
    // cohesionWeight alone sets the strength.
    return unitOrZero(seek(positions / static_cast<float>(count)));
}

} // namespace Game
