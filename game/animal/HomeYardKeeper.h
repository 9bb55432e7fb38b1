#pragma once

#include "game/content/AnimalHomeYards.h"

#include <string>
#include <vector>

namespace Game
{

class Animal;
class AnimalYardManager;
class PickableRegistry;

/** Makes the animals without traits that homes fill their yards with: the
    fish of a water area, the butterflies of a flower bed. The animal
    factory implements it. */
class YardAnimalMaker
{
public:
    /** A new animal of the species without traits, not in any yard, of the
        variant, or of one of the species' variants drawn at random when the
        variant is empty. */
    virtual Animal* createAnimal(const std::string& species, const std::string& variant) = 0;

protected:
    ~YardAnimalMaker() = default; ///< never deleted through this interface
};

/** The animal side of the homes, over the yard manager: each home's yard,
    its groups and their relations, its boundary and its animals, and new
    animals placed at free positions. While it lives it is the one that
    AnimalHome::setYards names. The farm makes it beside its yard manager
    with its animal maker and its interface, which all outlive it.
    Main thread only. */
class HomeYardKeeper final : public AnimalHomeYards
{
public:
    /// Registers with the homes; asserts no other keeper is registered.
    HomeYardKeeper(AnimalYardManager& yardManager, YardAnimalMaker& maker, PickableRegistry& picking);
    /// Unregisters.
    ~HomeYardKeeper();
    HomeYardKeeper(const HomeYardKeeper&) = delete;
    HomeYardKeeper& operator=(const HomeYardKeeper&) = delete;

    AnimalYard* findYard(const AnimalHome& home) const override;
    AnimalYard* getOrCreateYard(AnimalHome& home) override;
    void removeYard(AnimalHome& home) override;

    void collectAnimals(const AnimalYard& yard, std::vector<Animal*>& animals, bool withTraitsOnly) const override;
    const std::vector<Animal*>* findGroupAnimals(const AnimalYard& yard, const std::string& group) const override;
    bool readTraits(const Animal& animal, HomeAnimalTraits& traits) const override;
    void setAnimalsVisible(AnimalYard& yard, bool visible) override;

    /// The animals are destroyed as a yard's removal destroys them, then the groups go.
    void clearYard(AnimalYard& yard) override;
    int addGroup(AnimalYard& yard, const std::string& name) override;
    void addHunting(AnimalYard& yard, int hunterGroup, int preyGroup) override;

    void buildPolygonBoundary(AnimalYard& yard, const std::vector<Ogre::Vector2>& points) override;
    void buildBoundaryAroundPoints(AnimalYard& yard, const std::vector<Ogre::Vector2>& points,
                                   const Ogre::Quaternion& orientation, float margin) override;
    void buildCoopBoundary(AnimalYard& yard, const Ogre::Vector2& centre, const Ogre::Quaternion& orientation,
                           float side) override;

    /** Placed at a free position of the animal's radius, clear of the yard's
        dummies, as the animal mover places animals, with the keeper's
        interface; without one the animal is destroyed and false returned. */
    bool addNewAnimal(AnimalYard& yard, const std::string& species, const std::string& variant) override;

private:
    AnimalYardManager& mYardManager; ///< keeps the yards
    YardAnimalMaker& mMaker;         ///< makes the new animals
    PickableRegistry& mPicking;      ///< where placed animals with traits become pickable
};

} // namespace Game
