/*
 * Keeps one animal's affectors twice, as a list to search for the closest and as a set of ids to
 * test membership, and changes both together. Adding and removing each end in a fresh choice over
 * the whole list, which is compared with the stored pair to find what the listener must hear.
 */
#include "game/animal/AffectorProcessor.h"

#include "game/animal/Affector.h"
#include "game/animal/AffectorReceiverListener.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

bool AffectorProcessor::isInAffector(const Affector* pAffector) const
{
    return mAffectorIDs.count(pAffector->getId()) != 0;
}

void AffectorProcessor::addAffector(Affector* pAffector, const Ogre::Vector2& position,
                                    AffectorReceiverListener* listener, int key)
{
    QOR_ASSERT(!isInAffector(pAffector));
    mAffectors.push_back(pAffector);
    mAffectorIDs.insert(pAffector->getId());
    updateClosest(position, listener, key);
}

void AffectorProcessor::removeAffector(Affector* pAffector, const Ogre::Vector2& position,
                                       AffectorReceiverListener* listener, int key)
{
    auto it = mAffectorIDs.find(pAffector->getId());
    QOR_ASSERT(it != mAffectorIDs.end());
    mAffectorIDs.erase(it);
    // Erasing in place keeps the order of the rest, which decides between equal distances.
    auto entry = std::find(mAffectors.begin(), mAffectors.end(), pAffector);
    if (entry != mAffectors.end())
        mAffectors.erase(entry);
    // The removed affector may have been a closest one, so its stored pointer has to be replaced
    // here.
    updateClosest(position, listener, key);
}

void AffectorProcessor::updateClosest(const Ogre::Vector2& position, AffectorReceiverListener* listener, int key)
{
    Affector* attractor = nullptr;
    Affector* repulsor = nullptr;
    float attractorDistance = 0.0f;
    float repulsorDistance = 0.0f;
    for (Affector* affector : mAffectors)
    {
        if (affector->getOwnerKey() == key)
            continue;
        const float distance = affector->getPosition().squaredDistance(position);
        if (affector->getKind() == Affector::AK_ATTRACTOR)
        {
            // Squared distances order as plain ones do. With two attractors at 4, the second
            // passes 4 <= 4 and replaces the first.
            if (!attractor || distance <= attractorDistance)
            {
                attractor = affector;
                attractorDistance = distance;
            }
        }
        else if (!repulsor || distance <= repulsorDistance)
        {
            repulsor = affector;
            repulsorDistance = distance;
        }
    }

    // Both changes are noted before the new pair overwrites the old, and the pair is stored before
    // either call, so the listener reads the new one.
    const bool attractorChanged = attractor != mpClosestAttractor;
    const bool repulsorChanged = repulsor != mpClosestRepulsor;
    mpClosestAttractor = attractor;
    mpClosestRepulsor = repulsor;
    if (!listener)
        return;
    if (attractorChanged)
        listener->onClosestAttractionChanged();
    if (repulsorChanged)
        listener->onClosestRepulsionChanged();
}

void AffectorProcessor::clear()
{
    mAffectors.clear();
    mAffectorIDs.clear();
    mpClosestAttractor = nullptr;
    mpClosestRepulsor = nullptr;
}

} // namespace Game
