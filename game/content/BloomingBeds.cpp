/*
 * Looks up flowers near a ground point by searching just the beds of the nearest field set.
 */
#include "game/content/BloomingBeds.h"

#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"

namespace Game
{

const FlowerBed* findFlowersNear(const FlowerBedManager& beds, const Terrain& terrain, const Ogre::Vector2& at,
                                 float squaredRange)
{
    const FieldSet* fieldSet = terrain.getNearestFieldSet(Ogre::Vector3(at.x, 0.0f, at.y));
    // A field set without beds has no entry in the manager.
    if (!fieldSet || !beds.hasFieldSet(fieldSet->getId()))
        return nullptr;
    for (const FlowerBed* bed : beds.getFlowerBed(fieldSet->getId()))
    {
        // Both sides are squared: for a range of 5 the caller passes 25, and a bed exactly 5 away
        // does not count.
        if (bed->hasFlowers() && bed->getPosition().squaredDistance(at) < squaredRange)
            return bed;
    }
    return nullptr;
}

} // namespace Game
