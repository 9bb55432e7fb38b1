/*
 * Answers two questions about a point on the ground: is a flower bed in range, and is a corral
 * animal in range. The bed search is handed to a free function, while the animal search walks the
 * content plans itself. Both return true and fill in the position on success, and leave the
 * caller's position untouched otherwise.
 */
#include "game/animal/PlaygroundSights.h"

#include "game/animal/Animal.h"
#include "game/content/AnimalHome.h"
#include "game/content/BloomingBeds.h"
#include "game/content/FlowerBed.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/design/GameEnums.h"

#include <vector>

namespace Game
{

PlaygroundSights::PlaygroundSights(const TileContentManager* contents, const FlowerBedManager* flowerBeds,
                                   const Terrain* terrain)
    : mpContents(contents), mpFlowerBeds(flowerBeds), mpTerrain(terrain)
{
}

bool PlaygroundSights::findFlowersNear(const Ogre::Vector2& at, float squaredRange, Ogre::Vector2& position) const
{
    if (!mpFlowerBeds || !mpTerrain)
        return false;
    // The namespace must be spelled out: inside this method the bare name would find the method
    // itself.
    const FlowerBed* bed = Game::findFlowersNear(*mpFlowerBeds, *mpTerrain, at, squaredRange);
    if (bed)
        position = bed->getPosition();
    return bed != nullptr;
}

bool PlaygroundSights::findAnimalNear(const Ogre::Vector2& at, float squaredRange, Ogre::Vector2& position) const
{
    if (!mpContents)
        return false;
    std::vector<Animal*> animals;
    for (const TileContentPlan* plan : mpContents->getPlans())
    {
        const TileContent* content = plan->getContent();
        if (!content || content->getType() != TC_CORRAL)
            continue;
        const auto* home = dynamic_cast<const AnimalHome*>(content);
        if (!home)
            continue;
        animals.clear();
        home->collectAnimals(animals, false);
        for (const Animal* animal : animals)
        {
            const Ogre::Vector3 world = animal->getWorldPosition();
            const Ogre::Vector2 ground(world.x, world.z);
            // The first animal in range wins, not the nearest. The limit itself is outside: with a
            // squared range of 25, an animal 3 and 4 away along the axes is passed over.
            if (ground.squaredDistance(at) < squaredRange)
            {
                position = ground;
                return true;
            }
        }
    }
    return false;
}

} // namespace Game
