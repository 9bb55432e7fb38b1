#pragma once

#include <OgreVector.h>

namespace Ogre
{
class SceneNode;
}

namespace Game
{

class Animal;
class AnimalHome;
class AnimalYard;
class PickableRegistry;

/** Takes animals out of their yards and puts them into others: the animal
    mover tool, the factory, the homes and the restore of a loaded farm
    place every animal through these. Main thread only. */
namespace AnimalMoverInterface
{

/// The effect template that marks where an animal was put down.
extern const char* const kPlaceEffect; ///< "place_animal"

/** Takes a visible animal out of its yard (asserts "pAnimalYard"), hides it
    and takes it out of picking. An invisible animal, and one that a worker
    is tending right now, is left as it is. */
void takeAnimal(Animal* pAnimal);

/** Puts the animal into the yard at the ground position on the home's
    height, moves its dummy ahead of it, shows it, makes it pickable when it
    has traits and lets its brain choose afresh; with the effect, the
    placement effect plays at it. */
void placeAnimalInYard(Animal* pAnimal, AnimalYard* pAnimalYard, PickableRegistry* pInterface,
                       const Ogre::Vector2& position, bool withEffect = false);

/** Places the animal in the yard of the home, which the yard manager must
    keep (asserts "pAnimalYard"). */
void placeAnimal(Animal* pAnimal, AnimalHome* pAnimalHome, PickableRegistry* pInterface, const Ogre::Vector2& position,
                 bool withEffect = false);

/** Plays the placement effect at the node, in its full transform; an owner
    whose placement effect still runs gets that one again, restarted. The
    owner key is never dereferenced (asserts the node). */
void startPlaceEffect(const Ogre::SceneNode* node, const void* ownerKey);

} // namespace AnimalMoverInterface

} // namespace Game
