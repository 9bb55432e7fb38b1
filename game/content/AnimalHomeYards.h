#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace Game
{

class Animal;
class AnimalHome;
class AnimalYard;

/// What a home reads of the traits of one of its animals.
struct HomeAnimalTraits
{
    std::string species;  ///< the species name
    std::string typeName; ///< species + "_" + variant: the animal's content type
    bool male = false;    ///< the sex flag
};

/** The animal side of the homes as the homes reach it: the yard that the
    yard manager keeps for each home, with its groups, their relations, its
    boundary and its animals, and new animals for a yard. The animal library
    implements it over its yard manager and registers it with
    AnimalHome::setYards for as long as the farm's animals live. Yards and
    animals stay opaque here. Main thread only. */
class AnimalHomeYards
{
public:
    /// The home's yard, or null.
    virtual AnimalYard* findYard(const AnimalHome& home) const = 0;
    /// The home's yard, made when it has none.
    virtual AnimalYard* getOrCreateYard(AnimalHome& home) = 0;
    /** Deletes the home's yard with its animals; a home without a yard throws
        QOR::Exception "AnimalYard doesn't exist for this AnimalHome.". */
    virtual void removeYard(AnimalHome& home) = 0;

    /// Appends the yard's animals, group by group; with the flag only those that have traits.
    virtual void collectAnimals(const AnimalYard& yard, std::vector<Animal*>& animals, bool withTraitsOnly) const = 0;
    /// The animals of the yard's first group of the name; null when there is no such group.
    virtual const std::vector<Animal*>* findGroupAnimals(const AnimalYard& yard, const std::string& group) const = 0;
    /// Fills the record from the animal's traits; false, leaving it as it was, when the animal has none.
    virtual bool readTraits(const Animal& animal, HomeAnimalTraits& traits) const = 0;
    /// Shows or hides every animal of the yard.
    virtual void setAnimalsVisible(AnimalYard& yard, bool visible) = 0;

    /// Deletes every group with its animals and their relations, and empties the boundary.
    virtual void clearYard(AnimalYard& yard) = 0;
    /// Appends a new, empty group of the name; returns the group's id.
    virtual int addGroup(AnimalYard& yard, const std::string& name) = 0;
    /** The hunter group pursues the prey group, whose animals evade it. Both
        are groups of the yard by id, and neither may have relations yet. */
    virtual void addHunting(AnimalYard& yard, int hunterGroup, int preyGroup) = 0;

    /// Makes the boundary the closed outline of the points.
    virtual void buildPolygonBoundary(AnimalYard& yard, const std::vector<Ogre::Vector2>& points) = 0;
    /** Adds the walls of the smallest rectangle in the frame of the
        orientation around the points, widened by half the margin on each side. */
    virtual void buildBoundaryAroundPoints(AnimalYard& yard, const std::vector<Ogre::Vector2>& points,
                                           const Ogre::Quaternion& orientation, float margin) = 0;
    /// Adds the walls of a coop's square of the side, its corner towards the ladder cut off.
    virtual void buildCoopBoundary(AnimalYard& yard, const Ogre::Vector2& centre, const Ogre::Quaternion& orientation,
                                   float side) = 0;

    /** Makes an animal of the species without traits (of any of its variants
        when the variant is empty) and puts it at a free position of the yard;
        when there is none the animal is destroyed. Whether it was placed. */
    virtual bool addNewAnimal(AnimalYard& yard, const std::string& species, const std::string& variant) = 0;

protected:
    ~AnimalHomeYards() = default; ///< never deleted through this interface
};

} // namespace Game
