/*
 * Lets the mouse pick an animal by testing the ray against a sphere. Construction collects the
 * entities of both models, so switching models needs no new object. Registration is a separate
 * step, and mRegistered records whether the registry was given a pointer to this object that the
 * destructor still has to withdraw.
 */
#include "game/animal/AnimalActiveEntity.h"

#include "game/animal/Animal.h"
#include "game/present/Model.h"
#include "game/work/PickableRegistry.h"
#include "qor/QorAssert.h"

#include <OgreSphere.h>

namespace Game
{

AnimalActiveEntity::AnimalActiveEntity(Animal* pAnimal, Model* first, Model* second) : mpAnimal(pAnimal)
{
    QOR_ASSERT_MSG(mpAnimal, "mpAnimal");
    QOR_ASSERT(first);
    for (Ogre::Entity* entity : first->getEntities())
        addEntity(entity);
    if (second)
        for (Ogre::Entity* entity : second->getEntities())
            addEntity(entity);
}

AnimalActiveEntity::~AnimalActiveEntity()
{
    if (mRegistered)
    {
        QOR_ASSERT_MSG(mpInterface, "mpInterface");
        mpInterface->forgetPickable(this);
    }
}

void AnimalActiveEntity::registerWithInterface(PickableRegistry* pInterface)
{
    QOR_ASSERT_MSG(pInterface, "pInterface");
    mpInterface = pInterface;
    mpInterface->addPickable(this, kPickLayer);
    mRegistered = true;
}

void AnimalActiveEntity::unregister()
{
    if (!mRegistered)
        return;
    QOR_ASSERT_MSG(mpInterface, "mpInterface");
    mpInterface->removePickable(this);
    mRegistered = false;
}

Animal* AnimalActiveEntity::getAnimal() const
{
    QOR_ASSERT_MSG(mpAnimal, "mpAnimal");
    return mpAnimal;
}

Animal* AnimalActiveEntity::getAnimalOf(ActiveEntity* entity)
{
    AnimalActiveEntity* animalEntity = dynamic_cast<AnimalActiveEntity*>(entity);
    return animalEntity ? animalEntity->getAnimal() : nullptr;
}

bool AnimalActiveEntity::intersects(const Ogre::Ray& ray)
{
    if (!mpAnimal->isVisible())
        return false;
    const float radius = mpAnimal->getRadius();
    // The sphere rests on the animal's position instead of being centred there: at height 0 with
    // radius 2 it spans the heights 0 to 4.
    const Ogre::Vector3 centre = mpAnimal->getWorldPosition() + Ogre::Vector3(0.0f, radius, 0.0f);
    return intersectsSphere(Ogre::Sphere(centre, radius), ray);
}

} // namespace Game
