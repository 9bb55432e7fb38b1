#include "game/animal/AnimalMoverInterface.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Brain.h"
#include "game/content/AnimalHome.h"
#include "qor/QorAssert.h"

namespace Game
{
namespace AnimalMoverInterface
{

void takeAnimal(Animal* pAnimal)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    if (!pAnimal->isVisible())
        return;
    AnimalYard* pAnimalYard = pAnimal->getYard();
    QOR_ASSERT_MSG(pAnimalYard, "pAnimalYard");
    pAnimalYard->removeAnimal(pAnimal);
    pAnimal->setVisible(false);
    if (AnimalActiveEntity* entity = pAnimal->getActiveEntity())
        entity->unregister();
}

void placeAnimalInYard(Animal* pAnimal, AnimalYard* pAnimalYard, PickableRegistry* pInterface,
                       const Ogre::Vector2& position)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    QOR_ASSERT_MSG(pAnimalYard, "pAnimalYard");
    QOR_ASSERT_MSG(pInterface, "pInterface");
    pAnimalYard->addAnimal(pAnimal);
    AnimalHome* home = pAnimalYard->getHome();
    QOR_ASSERT_MSG(home, "mpAnimalHome");
    pAnimal->set3DPosition(Ogre::Vector3(position.x, home->getHeight(), position.y));
    pAnimal->setVisible(true);
    // Animals without traits (flocks, fish, butterflies) cannot be picked.
    AnimalActiveEntity* entity = pAnimal->getActiveEntity();
    if (entity && !entity->isRegistered())
        entity->registerWithInterface(pInterface);
    if (Animal::Brain* brain = pAnimal->getBrain())
        brain->clearSubgoals("", false);
}

void placeAnimal(Animal* pAnimal, AnimalHome* pAnimalHome, PickableRegistry* pInterface,
                 const Ogre::Vector2& position)
{
    QOR_ASSERT_MSG(pAnimal && pAnimalHome && pInterface, "pAnimal&&pAnimalHome&&pInterface");
    AnimalYard* pAnimalYard = AnimalYardManager::single().findYard(pAnimalHome);
    QOR_ASSERT(pAnimalYard);
    placeAnimalInYard(pAnimal, pAnimalYard, pInterface, position);
}

} // namespace AnimalMoverInterface
} // namespace Game
