#pragma once

#include "game/animal/WorkerSightings.h"
#include "qor/QorSingleton.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Game
{

class AnimalHome;
class AnimalYard;
class WorkManager;

/** Keeps the yard of every animal home, in creation order, and steps them
    once a frame, the work manager's workers sighted once for them all.
    Owned by the animal manager. Main thread only. */
class AnimalYardManager : public QOR::Singleton<AnimalYardManager>
{
public:
    AnimalYardManager() = default;
    /// Deletes every yard with its animals.
    ~AnimalYardManager();

    /// Whose workers the yards' animals make way for (not owned).
    void setWorkManager(const WorkManager* pWorkManager) { mpWorkManager = pWorkManager; }

    /** The home's yard, made when it has none. Without a work manager the
        animals of a new yard follow no workers. */
    AnimalYard* getOrCreateYard(AnimalHome* pAnimalHome);
    /// The home's yard, or null.
    AnimalYard* findYard(const AnimalHome* pAnimalHome) const;
    /// The yard whose home has the guid, or null.
    AnimalYard* findYardByGuid(uint32_t guid) const;
    /** Deletes the home's yard with its animals; a home without a yard throws
        "AnimalYard doesn't exist for this AnimalHome.". */
    void removeYard(AnimalHome* pAnimalHome);
    void update(float dt);
    const std::vector<std::unique_ptr<AnimalYard>>& getYards() const { return mYards; }

private:
    std::vector<std::unique_ptr<AnimalYard>> mYards; ///< in creation order
    const WorkManager* mpWorkManager = nullptr;      ///< not owned
    WorkerSightings mWorkerSightings;                ///< this frame's, for every yard
};

} // namespace Game
