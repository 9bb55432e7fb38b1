#pragma once

#include <OgreVector.h>

#include <set>
#include <vector>

namespace Game
{

class Affector;
class AffectorReceiverListener;

/** The affectors one animal stands in, and the closest attractor and the
    closest repulsor among those that are not its own. The yard adds and
    removes affectors as the animal enters and leaves them; the animal's
    brain hears when a closest one changes. One per animal, owned by it;
    the affectors belong to the yard. Main thread only.

    The position, the listener (may be null) and the key (the animal's id)
    are passed with every change. */
class AffectorProcessor
{
public:
    AffectorProcessor() = default;
    AffectorProcessor(const AffectorProcessor&) = delete;
    AffectorProcessor& operator=(const AffectorProcessor&) = delete;

    bool isInAffector(const Affector* affector) const;
    /// The animal entered the affector (asserts it was not in it).
    void addAffector(Affector* affector, const Ogre::Vector2& position, AffectorReceiverListener* listener, int key);
    /// The animal left the affector (asserts it was in it).
    void removeAffector(Affector* affector, const Ogre::Vector2& position, AffectorReceiverListener* listener, int key);
    /** Chooses the nearest attractor and the nearest repulsor whose owner key
        differs from the key (the later one on equal distances) and tells the
        listener which of the two changed, the attractor first. */
    void updateClosest(const Ogre::Vector2& position, AffectorReceiverListener* listener, int key);
    /** Forgets every affector without telling anyone: the animal leaves its
        yard, whose affectors it must no longer read. */
    void clear();

    Affector* getClosestAttractor() const { return mpClosestAttractor; }
    Affector* getClosestRepulsor() const { return mpClosestRepulsor; }
    const std::vector<Affector*>& getAffectors() const { return mAffectors; }

private:
    std::vector<Affector*> mAffectors;      ///< the affectors the animal stands in; not owned
    std::set<int> mAffectorIDs;             ///< their ids, for the membership test
    Affector* mpClosestAttractor = nullptr; ///< of mAffectors, or null
    Affector* mpClosestRepulsor = nullptr;  ///< of mAffectors, or null
};

} // namespace Game
