#pragma once

#include <OgreVector.h>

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

/** Takes a visible animal out of its yard (asserts "pAnimalYard"), hides it
    and takes it out of picking. An invisible animal is left as it is. */
void takeAnimal(Animal* pAnimal);

/** Puts the animal into the yard at the ground position on the home's
    height, shows it, makes it pickable when it has traits and lets its
    brain choose afresh. */
void placeAnimalInYard(Animal* pAnimal, AnimalYard* pAnimalYard, PickableRegistry* pInterface,
                       const Ogre::Vector2& position);

/** Places the animal in the yard of the home, which the yard manager must
    keep (asserts "pAnimalYard"). */
void placeAnimal(Animal* pAnimal, AnimalHome* pAnimalHome, PickableRegistry* pInterface,
                 const Ogre::Vector2& position);

} // namespace AnimalMoverInterface

} // namespace Game
