#include "game/animal/AnimalHomeServices.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalYard.h"
#include "game/content/AnimalHome.h"
#include "qor/QorException.h"

namespace Game
{

void AnimalHomeServices::takeCoopPlace()
{
    QOR_THROW("takeCoopPlace");
}

void AnimalHomeServices::giveBackCoopPlace()
{
    QOR_THROW("giveBackCoopPlace");
}

Ogre::Quaternion AnimalHomeServices::getCoopLadderOrientation() const
{
    QOR_THROW("getCoopLadderOrientation");
}

Ogre::Vector2 AnimalHomeServices::getCoopLadderPosition() const
{
    QOR_THROW("getCoopLadderPosition");
}

Ogre::Quaternion AnimalHomeServices::getCoopFenceOrientation() const
{
    QOR_THROW("getCoopFenceOrientation");
}

Ogre::Vector2 AnimalHomeServices::getCoopFencePosition() const
{
    QOR_THROW("getCoopFencePosition");
}

RouteManager* AnimalHomeServices::getRouteManager() const
{
    QOR_THROW("getRouteManager");
}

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

AnimalHomeServices* findHomeServices(const Animal& animal)
{
    AnimalYard* yard = animal.getYard();
    AnimalHome* home = yard ? yard->getHome() : nullptr;
    return dynamic_cast<AnimalHomeServices*>(home);
}

AnimalHomeServices& requireHomeServices(const Animal& animal, const std::string& operation)
{
    AnimalHomeServices* services = dynamic_cast<AnimalHomeServices*>(animal.getHome());
    if (!services)
        QOR_THROW(operation);
    return *services;
}

} // namespace Game
