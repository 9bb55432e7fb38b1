/*
 * Keeps a list of yards, one per home, and looks them up by a linear scan comparing home pointers
 * or guids. A yard is created on the first request for its home and lives until it is removed or
 * the manager dies. The frame step gathers the workers once and hands the same sightings to every
 * yard.
 */
#include "game/animal/AnimalYardManager.h"

#include "game/animal/AnimalYard.h"
#include "game/content/AnimalHome.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

namespace Game
{

AnimalYardManager::~AnimalYardManager()
{
    mYards.clear();
}

AnimalYard* AnimalYardManager::getOrCreateYard(AnimalHome* pAnimalHome)
{
    if (AnimalYard* yard = findYard(pAnimalHome))
        return yard;
    // The vector may grow, but only the owning pointers move, so yards handed out earlier keep
    // their address.
    mYards.emplace_back(new AnimalYard(pAnimalHome, mpWorkManager));
    return mYards.back().get();
}

AnimalYard* AnimalYardManager::findYard(const AnimalHome* pAnimalHome) const
{
    for (const std::unique_ptr<AnimalYard>& yard : mYards)
    {
        const AnimalHome* mpAnimalHome = yard->getHome();
        QOR_ASSERT(mpAnimalHome);
        if (mpAnimalHome == pAnimalHome)
            return yard.get();
    }
    return nullptr;
}

AnimalYard* AnimalYardManager::findYardByGuid(uint32_t guid) const
{
    for (const std::unique_ptr<AnimalYard>& yard : mYards)
    {
        const AnimalHome* mpAnimalHome = yard->getHome();
        QOR_ASSERT(mpAnimalHome);
        if (mpAnimalHome->getGuid() == guid)
            return yard.get();
    }
    return nullptr;
}

void AnimalYardManager::removeYard(AnimalHome* pAnimalHome)
{
    for (auto it = mYards.begin(); it != mYards.end(); ++it)
    {
        if ((*it)->getHome() != pAnimalHome)
            continue;
        // Taken out of the list before its animals are destroyed, so a lookup made during the
        // deletion no longer finds this yard.
        std::unique_ptr<AnimalYard> yard = std::move(*it);
        mYards.erase(it);
        yard->deleteAllAnimals();
        return;
    }
    QOR_THROW("AnimalYard doesn't exist for this AnimalHome.");
}

void AnimalYardManager::update(float dt)
{
    if (mYards.empty())
        return;
    const WorkerSightings* workers = nullptr;
    if (mpWorkManager)
    {
        mWorkerSightings.gather(*mpWorkManager);
        workers = &mWorkerSightings;
    }
    for (const std::unique_ptr<AnimalYard>& yard : mYards)
        yard->update(dt, workers);
}

} // namespace Game
