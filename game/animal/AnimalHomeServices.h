#pragma once

#include <string>
#include <vector>

namespace Game
{

class Animal;
class AnimalHome;
class Dummy;

/** What a corral's animals ask of their home beyond the home's own
    operations (AnimalHome): the animals' collision dummies and the
    maintenance a worker is doing on one of them. A home class that keeps
    animals with dummies implements it beside its `AnimalHome` base; the
    goals find it through the animal's home (findHomeServices).

    A home that does not offer an operation keeps its base version, which
    throws QOR::Exception with the operation's name. Main thread only. */
class AnimalHomeServices
{
public:
    virtual ~AnimalHomeServices() = default;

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

/// The home of the animal's yard, or null when it has no yard or the yard no home.
AnimalHome* findAnimalHome(const Animal& animal);

} // namespace Game
