/*
 * Takes an animal out of its yard and puts it into one, keeping yard membership, position,
 * visibility and pick registration in step. Placing by home first finds the home's yard and then
 * follows the same path as placing by yard. Taking hides and unregisters the animal, and placing
 * reverses both, so the two can alternate on the same animal.
 */
#include "game/animal/AnimalMoverInterface.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Brain.h"
#include "game/content/AnimalHome.h"
#include "game/present/EffectManager.h"
#include "qor/QorAssert.h"

namespace Game
{
namespace AnimalMoverInterface
{

const char* const kPlaceEffect = "place_animal";

void takeAnimal(Animal* pAnimal)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    // A hidden animal counts as already taken, so a repeated call returns before it reaches the
    // yard assertion.
    if (!pAnimal->isVisible())
        return;
    // A worker is tending it: it stays where it is.
    if (pAnimal->getAnimalWork() && pAnimal->getAnimalWork()->isInProgress())
        return;
    AnimalYard* pAnimalYard = pAnimal->getYard();
    QOR_ASSERT_MSG(pAnimalYard, "pAnimalYard");
    pAnimalYard->removeAnimal(pAnimal);
    pAnimal->setVisible(false);
    if (AnimalActiveEntity* entity = pAnimal->getActiveEntity())
        entity->unregister();
}

void placeAnimalInYard(Animal* pAnimal, AnimalYard* pAnimalYard, PickableRegistry* pInterface,
                       const Ogre::Vector2& position, bool withEffect)
{
    QOR_ASSERT_MSG(pAnimal, "pAnimal");
    QOR_ASSERT_MSG(pAnimalYard, "pAnimalYard");
    QOR_ASSERT_MSG(pInterface, "pInterface");
    pAnimalYard->addAnimal(pAnimal);
    const AnimalHome* mpAnimalHome = pAnimalYard->getHome();
    QOR_ASSERT(mpAnimalHome);
    // The flat position lies on the ground plane: its y becomes the world's z, and the home
    // supplies the height. A position of (3, 7) in a home of height 2 gives (3, 2, 7).
    pAnimal->set3DPosition(Ogre::Vector3(position.x, mpAnimalHome->getHeight(), position.y));
    // Follows the positioning above, so the dummy is placed for the new spot and not the old one.
    pAnimal->placeDummy();
    pAnimal->setVisible(true);
    // Animals without traits (flocks, fish, butterflies) cannot be picked.
    AnimalActiveEntity* entity = pAnimal->getActiveEntity();
    // An animal moved without being taken first is still registered, and the test keeps it from
    // being registered twice.
    if (entity && !entity->isRegistered())
        entity->registerWithInterface(pInterface);
    // Subgoals from before the move are dropped, so the animal does not go on with plans made for
    // its former place.
    if (Animal::Brain* brain = pAnimal->getBrain())
        brain->clearSubgoals("", false);
    if (withEffect)
        startPlaceEffect(pAnimal->getNode(), pAnimal);
}

void placeAnimal(Animal* pAnimal, AnimalHome* pAnimalHome, PickableRegistry* pInterface, const Ogre::Vector2& position,
                 bool withEffect)
{
    // The assertion's text is fixed as it stands.
    // clang-format off
    QOR_ASSERT(pAnimal&&pAnimalHome&&pInterface);
    // clang-format on
    AnimalYard* pAnimalYard = AnimalYardManager::single().findYard(pAnimalHome);
    // The home must already have a yard with the yard manager; none is made here.
    QOR_ASSERT(pAnimalYard);
    placeAnimalInYard(pAnimal, pAnimalYard, pInterface, position, withEffect);
}

void startPlaceEffect(const Ogre::SceneNode* node, const void* ownerKey)
{
    QOR_ASSERT(node);
    EffectManager* effects = EffectManager::singlePtr();
    // The effect is optional: without a manager, or when none can be attached, the animal is still
    // placed.
    if (!effects)
        return;
    // Found or made for the owner, and put at the template's offset in the node's frame.
    Effect* fx = effects->attachEffect(kPlaceEffect, ownerKey, node, false);
    if (fx)
        fx->start();
}

} // namespace AnimalMoverInterface
} // namespace Game
