/*
 * Reaches the services of an animal's home through its yard, and supplies base operations that
 * throw their own name when a home class does not override them. A lookup gives null when a link
 * is absent, while the requiring form throws the caller's operation name.
 */
#include "game/animal/AnimalHomeServices.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalYard.h"
#include "game/content/AnimalHome.h"
#include "qor/QorException.h"

namespace Game
{

Dummy* AnimalHomeServices::getAnimalDummy(const Animal&) const
{
    QOR_THROW("getAnimalDummy");
}

void AnimalHomeServices::collectYardDummies(std::vector<Dummy*>&) const
{
    QOR_THROW("collectYardDummies");
}

bool AnimalHomeServices::isMaintenanceInProgress(const Animal&) const
{
    QOR_THROW("isMaintenanceInProgress");
}

Dummy* AnimalHomeServices::getMaintainingWorkerDummy(const Animal&) const
{
    QOR_THROW("getMaintainingWorkerDummy");
}

AnimalHome* findAnimalHome(const Animal& animal)
{
    AnimalYard* yard = animal.getYard();
    return yard ? yard->getHome() : nullptr;
}

AnimalHomeServices* findHomeServices(const Animal& animal)
{
    // This casts sideways from the home base to its sibling interface; a null home passes through
    // as null, so no earlier check is needed.
    return dynamic_cast<AnimalHomeServices*>(findAnimalHome(animal));
}

AnimalHomeServices& requireHomeServices(const Animal& animal, const std::string& operation)
{
    AnimalHomeServices* services = dynamic_cast<AnimalHomeServices*>(animal.getHome());
    if (!services)
        QOR_THROW(operation);
    return *services;
}

} // namespace Game
