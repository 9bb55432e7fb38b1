#include "game/animal/AffectorManager.h"

#include "game/animal/Affector.h"
#include "game/animal/Boundary.h"
#include "game/present/PresentationHost.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerState.h"
#include "qor/QorAssert.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <functional>

namespace Game
{

AffectorManager::AffectorManager(const Boundary* boundary, const WorkManager* workManager)
    : mpBoundary(boundary), mpWorkManager(workManager)
{
}

AffectorManager::~AffectorManager() = default;

void AffectorManager::addAffector(Affector* affector)
{
    QOR_ASSERT(affector);
    mAffectors.emplace_back(affector);
    PresentationHost* host = PresentationHost::singlePtr();
    if (Ogre::SceneManager* scene = host ? host->getSceneManager() : nullptr)
        affector->setMarkerNode(scene->getRootSceneNode()->createChildSceneNode(uniqueEngineName("affector_")));
}

void AffectorManager::update(float dt)
{
    for (auto it = mAffectors.begin(); it != mAffectors.end();)
    {
        if ((*it)->isAlive())
        {
            (*it)->tick(dt);
            ++it;
        }
        else
            it = mAffectors.erase(it);
    }
}

void AffectorManager::updateWorkerRepulsors()
{
    QOR_ASSERT(mpBoundary);
    QOR_ASSERT(mpWorkManager);
    mSightings.clear();
    for (const Worker* worker : mpWorkManager->getWorkers())
    {
        const int state = worker->getStateKind();
        mSightings.push_back({worker, worker->getPosition2D(), state == WS_WALK_NAV || state == WS_WALK_CP});
    }
    updateRepulsors(mSightings);
}

void AffectorManager::updateRepulsors(const std::vector<WorkerSighting>& workers)
{
    QOR_ASSERT(mpBoundary);
    const Ogre::AxisAlignedBox& box = mpBoundary->getBox();
    if (!box.isFinite())
        return;
    const float range = box.getSize().length() + kRepulsorRangeMargin;
    const Ogre::Vector3 centre3 = box.getCenter();
    const Ogre::Vector2 centre(centre3.x, centre3.z);

    mSighted.clear();
    for (const WorkerSighting& sighting : workers)
    {
        mSighted.push_back(sighting.worker);
        const float distance = sighting.position.distance(centre);
        auto it = mWorkerRepulsors.find(sighting.worker);
        if (it != mWorkerRepulsors.end())
        {
            if (distance > range)
            {
                it->second->setLifetime(0.0f);
                mWorkerRepulsors.erase(it);
                continue;
            }
            it->second->setPosition(sighting.position);
            it->second->setRadius(sighting.walking ? kWalkingRepulsorRadius : kStandingRepulsorRadius);
        }
        else if (distance <= range)
        {
            Affector* repulsor = new Affector();
            repulsor->setPosition(sighting.position);
            repulsor->setRadius(kWalkingRepulsorRadius);
            repulsor->setKind(Affector::AK_REPULSOR);
            addAffector(repulsor);
            mWorkerRepulsors[sighting.worker] = repulsor;
        }
    }

    // A worker who left the farm takes his repulsor with him; without this it
    // would stand where he was last seen for ever.
    const std::less<const Worker*> order;
    std::sort(mSighted.begin(), mSighted.end(), order);
    for (auto it = mWorkerRepulsors.begin(); it != mWorkerRepulsors.end();)
    {
        if (std::binary_search(mSighted.begin(), mSighted.end(), it->first, order))
            ++it;
        else
        {
            it->second->setLifetime(0.0f);
            it = mWorkerRepulsors.erase(it);
        }
    }
}

Affector* AffectorManager::findWorkerRepulsor(const Worker* worker) const
{
    auto it = mWorkerRepulsors.find(worker);
    return it == mWorkerRepulsors.end() ? nullptr : it->second;
}

} // namespace Game
