/*
 * Looks through groups of bodies for the one nearest to an animal and reports whether it is within
 * range. An update checks threats first and prey second, storing each result before it calls the
 * listener, which can thus read it. The listener hears the outcome of a check even when it is the
 * same as before.
 */
#include "game/animal/Agent.h"

#include "game/animal/AnimalRelationListener.h"
#include "game/animal/Locomotion.h"
#include "game/animal/Steerable.h"
#include "game/animal/SteeringBehavior.h"
#include "qor/QorAssert.h"

#include <limits>

namespace Game
{

namespace
{
/// The nearest body of the groups when it lies strictly within the squared range, else null.
Steerable* nearestWithin(const Steerable& seeker, const std::vector<const SteerableGroup*>& groups, float rangeSquared)
{
    Steerable* nearest = Agent::findNearest(seeker, groups);
    if (!nearest)
        return nullptr;
    // The range comes squared, so no root is needed; with a squared range of 25, a body 5 units
    // away fails 25 < 25 and is out.
    const float distanceSquared =
        nearest->getLocomotion().getPosition().squaredDistance(seeker.getLocomotion().getPosition());
    return distanceSquared < rangeSquared ? nearest : nullptr;
}
} // namespace

Steerable* Agent::findNearest(const Steerable& seeker, const std::vector<const SteerableGroup*>& groups)
{
    const Steerable* pSeekingAnimal = &seeker;
    const Ogre::Vector2& from = seeker.getLocomotion().getPosition();
    Steerable* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const SteerableGroup* group : groups)
    {
        for (size_t i = 0; i < group->getBodyCount(); ++i)
        {
            Steerable* pAnimal = group->getBody(i);
            QOR_ASSERT(pSeekingAnimal != pAnimal);
            const float distanceSquared = pAnimal->getLocomotion().getPosition().squaredDistance(from);
            // The first body is taken whatever its distance; later ones must be strictly nearer.
            if (!nearest || distanceSquared < best)
            {
                nearest = pAnimal;
                best = distanceSquared;
            }
        }
    }
    return nearest;
}

void Agent::update()
{
    QOR_ASSERT(mpOwner);
    const GroupRelation* relation = mpOwner->findGroupRelation();
    // Without a relation the threat and prey found earlier stay stored.
    if (!relation)
        return;
    const SteeringTuning& tuning = mpOwner->getSteeringTuning();
    AnimalRelationListener* listener = mpOwner->getRelationListener();

    if (!relation->threatGroups.empty())
    {
        // A null result overwrites the last threat, so one that has moved out of range is not
        // kept.
        mpThreat = nearestWithin(*mpOwner, relation->threatGroups, tuning.threatRangeSq);
        if (listener)
        {
            if (mpThreat)
                listener->onThreatNear();
            else
                listener->onThreatGone();
        }
    }
    if (!relation->preyGroups.empty())
    {
        mpPursuitedAnimal = nearestWithin(*mpOwner, relation->preyGroups, tuning.pursuitRangeSq);
        if (listener)
        {
            if (mpPursuitedAnimal)
                listener->onPreyNear();
            else
                listener->onPreyGone();
        }
    }
}

} // namespace Game
