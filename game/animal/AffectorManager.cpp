/*
 * Keeps a yard's affectors in one owning list and lets their lifetimes decide when they go. Worker
 * repulsors sit in that list like the others, while a second list, sorted by worker address, holds
 * plain pointers to them. A pass over the sightings stamps the entries it meets with the pass
 * number, then drops those with an older stamp and sets their repulsors' lifetime to 0. The
 * deletion itself comes from a later update, so the plain pointer is gone before its repulsor is.
 */
#include "game/animal/AffectorManager.h"

#include "game/animal/Affector.h"
#include "game/animal/Boundary.h"
#include "game/animal/WorkerSightings.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <functional>
#include <utility>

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
        // An affector whose time runs out in this pass stays until the next one: 0.1 seconds left
        // and a dt of 0.25 give -0.15, and the next call erases it.
        if ((*it)->isAlive())
        {
            (*it)->tick(dt);
            ++it;
        }
        else
            it = mAffectors.erase(it);
    }
}

namespace
{
/** How far from the centre of the yard's box a worker keeps a repulsor, and
    that centre; a range below 0 for a box without bounds. */
std::pair<float, Ogre::Vector2> repulsorRange(const Boundary& boundary)
{
    const Ogre::AxisAlignedBox& box = boundary.getBox();
    if (!box.isFinite())
        return {-1.0f, Ogre::Vector2::ZERO};
    const Ogre::Vector3 centre = box.getCenter();
    // The range is the whole diagonal, not half of it, plus the margin: a flat box of 6 by 8 gives
    // 10 + 2 = 12 around the centre.
    return {box.getSize().length() + AffectorManager::kRepulsorRangeMargin, Ogre::Vector2(centre.x, centre.z)};
}
}

void AffectorManager::updateWorkerRepulsors()
{
    QOR_ASSERT(mpBoundary);
    QOR_ASSERT(mpWorkManager);
    WorkerSightings workers;
    workers.gather(*mpWorkManager);
    updateWorkerRepulsors(workers);
}

void AffectorManager::updateWorkerRepulsors(const WorkerSightings& workers)
{
    QOR_ASSERT(mpBoundary);
    // Only the workers in range matter: a repulsor whose worker is not among
    // them goes, whether he walked away or left the farm.
    const std::pair<float, Ogre::Vector2> range = repulsorRange(*mpBoundary);
    workers.collectNear(range.second, range.first, mSightings);
    updateRepulsors(mSightings);
}

void AffectorManager::updateRepulsors(const std::vector<WorkerSighting>& workers)
{
    QOR_ASSERT(mpBoundary);
    const std::pair<float, Ogre::Vector2> range = repulsorRange(*mpBoundary);
    // Without bounds there is no range to test, so the repulsors already out stay as they are.
    if (range.first < 0.0f)
        return;
    ++mPass;
    for (const WorkerSighting& sighting : workers)
    {
        if (sighting.position.distance(range.second) > range.first)
            continue;
        const std::size_t at = findFollowed(sighting.worker);
        if (at < mWorkerRepulsors.size() && mWorkerRepulsors[at].worker == sighting.worker)
        {
            FollowedWorker& followed = mWorkerRepulsors[at];
            followed.repulsor->setPosition(sighting.position);
            followed.repulsor->setRadius(sighting.walking ? kWalkingRepulsorRadius : kStandingRepulsorRadius);
            followed.pass = mPass;
        }
        else
        {
            Affector* repulsor = new Affector();
            repulsor->setPosition(sighting.position);
            // The first sighting takes the walking radius even for a standing worker; the next
            // pass that sees him sets the one that fits.
            repulsor->setRadius(kWalkingRepulsorRadius);
            repulsor->setKind(Affector::AK_REPULSOR);
            addAffector(repulsor);
            // Inserting at the index found keeps the list sorted, which the binary search relies
            // on.
            mWorkerRepulsors.insert(mWorkerRepulsors.begin() + static_cast<std::ptrdiff_t>(at),
                                    FollowedWorker{sighting.worker, repulsor, mPass});
        }
    }

    // A worker out of range, or who left the farm, takes his repulsor with
    // him; without this it would stand where he was last seen for ever.
    std::size_t kept = 0;
    // Kept entries move forward in place; the write index never passes the entry being read, so
    // none is overwritten before it is looked at.
    for (FollowedWorker& followed : mWorkerRepulsors)
    {
        if (followed.pass == mPass)
            mWorkerRepulsors[kept++] = followed;
        else
            followed.repulsor->setLifetime(0.0f);
    }
    mWorkerRepulsors.resize(kept);
}

std::size_t AffectorManager::findFollowed(const Worker* worker) const
{
    const auto it = std::lower_bound(mWorkerRepulsors.begin(), mWorkerRepulsors.end(), worker,
                                     [](const FollowedWorker& followed, const Worker* key) {
                                         // std::less gives a total order over pointers to
                                         // unrelated objects, which the built-in < does not
                                         // promise.
                                         return std::less<const Worker*>()(followed.worker, key);
                                     });
    return static_cast<std::size_t>(it - mWorkerRepulsors.begin());
}

Affector* AffectorManager::findWorkerRepulsor(const Worker* worker) const
{
    const std::size_t at = findFollowed(worker);
    return at < mWorkerRepulsors.size() && mWorkerRepulsors[at].worker == worker ? mWorkerRepulsors[at].repulsor
                                                                                 : nullptr;
}

} // namespace Game
