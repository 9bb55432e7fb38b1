#pragma once

#include "qor/QorSingleton.h"

#include <boost/serialization/split_member.hpp>

#include <memory>
#include <vector>

namespace Game
{

class Animal;
class AnimalFactory;
class AnimalTraits;
class AnimalYardManager;
class FarmServices;

/** The farm's animals as a whole: owns the yard manager (and through it
    every yard and animal) and the animal factory, steps the yards once a
    frame, and lists the traits of the living animals for saving, browsing
    and goals. The list is rebuilt on each such use rather than kept up to
    date.

    A loaded farm hands it the saved traits; restoreAnimals then re-creates
    each animal in the home its traits name. Until then the manager owns
    those traits; from then on their animals do.

    A process-wide singleton made by the farm. Main thread only. */
class AnimalManager : public QOR::Singleton<AnimalManager>
{
public:
    /// The manager of the farm's animals (asserts "mpFarm").
    explicit AnimalManager(FarmServices* pFarm);
    /// Deletes the yard manager (every yard and animal), then the factory.
    ~AnimalManager();
    AnimalManager(const AnimalManager&) = delete;
    AnimalManager& operator=(const AnimalManager&) = delete;

    /// Takes the factory over (asserts "pAnimalFactory").
    void setFactory(AnimalFactory* pAnimalFactory);
    /// Takes the yard manager over (asserts "pAnimalYardManager").
    void setYardManager(AnimalYardManager* pAnimalYardManager);
    AnimalFactory* getFactory() const { return mpAnimalFactory.get(); }
    AnimalYardManager* getYardManager() const { return mpAnimalYardManager.get(); }
    FarmServices* getFarm() const { return mpFarm; }

    /// Every yard in creation order.
    void update(float dt);

    /** Rebuilds the list: the traits of every animal with traits, by yard,
        group and animal; with storePose each first takes the animal's
        position and orientation. Does nothing while restoring. */
    void collectTraits(bool storePose);
    /// The list as last collected (the traits are the animals').
    const std::vector<AnimalTraits*>& getTraits() const { return mTraits; }

    /** The traits of the animal after (before) this one in the collected
        list, wrapping; the animal's own when it is the only one. Asserts
        "it != animals.end()" for an animal without listed traits. */
    AnimalTraits* getNextAnimalTraits(const Animal* pAnimal);
    AnimalTraits* getPreviousAnimalTraits(const Animal* pAnimal);
    /// Some animal with traits lives on the farm.
    bool hasAnimals();

    /// Takes over the traits a saved farm was loaded with, to be restored.
    void setLoadedTraits(std::vector<std::unique_ptr<AnimalTraits>> traits);
    const std::vector<std::unique_ptr<AnimalTraits>>& getLoadedTraits() const { return mLoadedTraits; }
    /** Re-creates every loaded animal through the factory and places it, in
        its home's yard found by the traits' home guid, at its stored
        position and orientation; then collects the list again. A guid that
        names no yard throws "Animal yard not found!": the animals placed so
        far stay, the rest of the loaded traits are kept for clear. */
    void restoreAnimals(bool restoring);
    bool isRestoring() const { return mRestoring; }
    /// Forgets the list and frees the loaded traits that were never restored.
    void clear();

    /** Writes "traits": copies of the traits of every animal with traits,
        yard by yard, each with the animal's position and orientation of
        this moment (while restoring, copies of the list as it stands).
        Neither the animals nor the list change. */
    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /** Reads the list into the loaded traits; a broken archive or a count
        beyond any farm's throws QOR::Exception "Bad saved animals: " and
        the reason, a broken record "Bad animal traits: "; nothing of a
        refused list is kept. */
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    AnimalTraits* stepTraits(const Animal* pAnimal, int step);
    /// Copies of the traits of the animals as they stand, with their poses.
    std::vector<std::unique_ptr<AnimalTraits>> snapshotTraits() const;

    std::vector<AnimalTraits*> mTraits;                       ///< of living animals; not owned
    std::vector<std::unique_ptr<AnimalTraits>> mLoadedTraits; ///< loaded, not yet restored
    std::unique_ptr<AnimalYardManager> mpAnimalYardManager;
    std::unique_ptr<AnimalFactory> mpAnimalFactory;
    FarmServices* mpFarm;    ///< not owned
    bool mRestoring = false; ///< saved animals are being restored
};

} // namespace Game
