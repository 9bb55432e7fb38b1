#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace Game
{

class Animal;
class Dummy;
class RouteManager;

/** What an animal's brain and goals ask of the home its yard belongs to: a
    coop's places, ladder and fence for its poultry; a corral's routes, its
    animals' collision dummies and the maintenance a worker is doing on one
    of them; and whether the home is busy. A home class that keeps animals
    with brains implements it beside its `AnimalHome` base; the goals find it
    through the animal's home (findHomeServices).

    A home that does not offer an operation keeps its base version, which
    throws QOR::Exception with the operation's name. Main thread only. */
class AnimalHomeServices
{
public:
    virtual ~AnimalHomeServices() = default;

    /// A job at the home is under way: the animals keep to themselves.
    virtual bool isBusy() const { return false; }

    // Coops.
    /// Places in the coop that a hen may still walk in to take.
    virtual int getFreeCoopPlaces() const { return 0; }
    /// A hen sets off towards the coop: one place fewer.
    virtual void takeCoopPlace();
    /// A hen gave up on its way in: the place is free again.
    virtual void giveBackCoopPlace();
    virtual Ogre::Quaternion getCoopLadderOrientation() const;
    virtual Ogre::Vector2 getCoopLadderPosition() const;
    virtual Ogre::Quaternion getCoopFenceOrientation() const;
    /// May differ slightly from call to call.
    virtual Ogre::Vector2 getCoopFencePosition() const;

    // Corrals.
    /// The route manager over the home's own navigation graph.
    virtual RouteManager* getRouteManager() const;
    /// The collision dummy of an animal of the home that uses one.
    virtual Dummy* getAnimalDummy(const Animal& animal) const;
    /// Appends the dummies of the home's yard (animals and workers in it).
    virtual void collectYardDummies(std::vector<Dummy*>& dummies) const;
    /// A worker is at the animal's work place: the maintenance is under way.
    virtual bool isMaintenanceInProgress(const Animal& animal) const;
    /// The dummy of the worker who maintains the animal, or null when none does.
    virtual Dummy* getMaintainingWorkerDummy(const Animal& animal) const;
};

/// The services of the animal's home, or null when it has no yard, no home, or a home without them.
AnimalHomeServices* findHomeServices(const Animal& animal);

/** The services of the animal's home for the operation of the name; a home
    without them throws QOR::Exception with that name, as a home that does
    not provide the operation does. Asserts "mpAnimalHome". */
AnimalHomeServices& requireHomeServices(const Animal& animal, const std::string& operation);

} // namespace Game
