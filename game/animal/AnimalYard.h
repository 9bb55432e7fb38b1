#pragma once

#include "game/animal/Steerable.h"

#include <OgreVector.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Game
{

class AffectorManager;
class Affector;
class Animal;
class AnimalHome;
class Boundary;
class Dummy;
class WorkManager;
class WorkerSightings;

/** The animals of one species class in a yard: each other's steering
    neighbours. Owns its animals. Main thread only. */
class AnimalGroup : public SteerableGroup
{
public:
    explicit AnimalGroup(const std::string& name);
    /// Deletes the animals directly.
    ~AnimalGroup() override;
    AnimalGroup(const AnimalGroup&) = delete;
    AnimalGroup& operator=(const AnimalGroup&) = delete;

    int getId() const { return mId; }
    const std::string& getName() const { return mName; }
    const std::vector<Animal*>& getAnimals() const { return mAnimals; }
    /// Takes the animal over; its group becomes this one.
    void addAnimal(Animal* pAnimal);
    /// Gives the animal back (its group becomes null); false when it was not here.
    bool removeAnimal(Animal* pAnimal);
    /// Destroys every animal and empties the group.
    void deleteAllAnimals();
    /// The mean position of the animals (asserts "size != 0").
    Ogre::Vector2 getCentre() const;
    void update(float dt);
    /** Adds each affector to the animals that stand alive inside it and takes
        it out of those that left it or whose affector died. */
    static void processAffectors(AnimalGroup* pAnimalGroup, AffectorManager* pAffectors);

    size_t getBodyCount() const override { return mAnimals.size(); }
    Steerable* getBody(size_t index) const override;

private:
    std::vector<Animal*> mAnimals; ///< owned, in insertion order
    int mId;                       ///< from a process-wide counter
    std::string mName;             ///< the class of its animals
};

/// The groups of a yard and who preys on whom among them.
class AnimalGroupManager
{
public:
    AnimalGroupManager() = default;
    AnimalGroupManager(const AnimalGroupManager&) = delete;
    AnimalGroupManager& operator=(const AnimalGroupManager&) = delete;

    /// Takes the group over (asserts "pAnimalGroup").
    void addGroup(AnimalGroup* pAnimalGroup);
    AnimalGroup* findGroup(const std::string& name) const;
    /// One record per group (asserts the group has none yet).
    void addRelation(int id, const GroupRelation& relation);
    const GroupRelation* findRelation(int id) const;
    /// Deletes every group with its animals.
    void clear();
    const std::vector<std::unique_ptr<AnimalGroup>>& getGroups() const { return mGroups; }

private:
    std::vector<std::unique_ptr<AnimalGroup>> mGroups; ///< in insertion order
    std::map<int, GroupRelation> mGroupRelationMap;    ///< group id -> prey and threat groups
};

/** Where the animals of one home live: the home's fence, its affectors, its
    groups by class and the collision dummies of its animals. Kept by the
    yard manager, one per home. Main thread only. */
class AnimalYard
{
public:
    /// The yard of the home; the work manager (may be null) feeds the worker repulsors.
    AnimalYard(AnimalHome* pAnimalHome, const WorkManager* pWorkManager);
    ~AnimalYard();
    AnimalYard(const AnimalYard&) = delete;
    AnimalYard& operator=(const AnimalYard&) = delete;

    /** Puts the animal into the group of its class (asserts "pAnimalGroup")
        and into this yard; its dummy joins the yard's dummies and a home
        that is a tile content refreshes its query icon. */
    void addAnimal(Animal* pAnimal);
    /** Takes the animal out of its group and this yard without destroying it;
        it forgets the yard's affectors, its dummy leaves the yard's dummies
        and the home refreshes its query icon. */
    void removeAnimal(Animal* pAnimal);
    /** Animals, affectors, worker repulsors, then the affectors reach the
        animals. The repulsors follow the sighted workers when given, else
        the yard sights its work manager's workers itself; a yard without
        animals leaves them until one comes in, and one with neither animals
        nor affectors is left at once. */
    void update(float dt, const WorkerSightings* workers = nullptr);
    static void addAffector(AnimalYard* pAnimalYard, Affector* pAffector);
    static void setAnimalsVisible(AnimalYard* pAnimalYard, bool visible);
    /// Destroys every animal; the groups stay.
    void deleteAllAnimals();
    /** Deletes every group with its animals and the groups' relations (a
        home that rebuilds its yard); the yard forgets their dummies. */
    void clearGroups();
    void collectAnimals(std::vector<Animal*>& animals, bool withTraitsOnly) const;

    Boundary* getBoundary() const { return mpBoundary.get(); }
    AffectorManager* getAffectorManager() const { return mpAffectorManager.get(); }
    AnimalGroupManager* getGroupManager() const { return mpAnimalGroupManager.get(); }
    AnimalHome* getHome() const { return mpAnimalHome; }
    /// The collision dummies of the yard's animals, in the order they came.
    const std::vector<Dummy*>& getDummies() const { return mDummies; }

private:
    /// A home that is a tile content shows whether it asks the player for a choice.
    void refreshHomeQueryIcon();

    std::unique_ptr<Boundary> mpBoundary; ///< first: the affector manager keeps a pointer to it
    std::unique_ptr<AffectorManager> mpAffectorManager;
    std::unique_ptr<AnimalGroupManager> mpAnimalGroupManager;
    AnimalHome* mpAnimalHome;     ///< not owned
    std::vector<Dummy*> mDummies; ///< of its animals; not owned
    std::size_t mAnimalCount = 0; ///< in all its groups, so that an empty yard is passed over at a glance
    bool mFollowsWorkers;         ///< a work manager was given
};

} // namespace Game
