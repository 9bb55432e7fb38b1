#pragma once

#include "game/core/ListenerManager.h"

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <utility>
#include <vector>

namespace Game
{

class TagPoints;

/// Told whenever the set of shown entities may have changed.
class TagPointsListener
{
public:
    virtual void onTagPointsChanged(TagPoints* tagPoints) = 0;

protected:
    ~TagPointsListener() = default;
};

/** Small entities hung on bone tag points (the fruit and blossoms of an
    orchard tree), shown, hidden or taken one by one from the first on. The
    owner creates and destroys the entities and tag points; this list only
    refers to them. Main thread only. */
class TagPoints : public ListenerManager<TagPointsListener>
{
public:
    TagPoints() = default;
    virtual ~TagPoints() = default;

    /// Appends the pair; nobody is told.
    void addEntity(Ogre::Entity* entity, Ogre::TagPoint* tagPoint);
    /// Forgets every pair; nothing is hidden, destroyed or told.
    void clear() { mTagEntityPairs.clear(); }
    size_t getSize() const { return mTagEntityPairs.size(); }
    /// The material of the first entity's first sub-entity.
    Ogre::MaterialPtr getMaterial() const;

    /// Shows the first n entities and hides the others; returns how many are shown.
    unsigned showFirst(unsigned n);
    /** Shows entity i for every i from 0 on while i / count is below the
        fraction; the others keep their visibility. Returns how many it showed. */
    unsigned showFraction(float fraction);
    /** Hides the first visible entity and gives its tag point's world
        position; false (nothing written, nobody told) when none is visible. */
    bool takeVisible(Ogre::Vector3& position);
    /// Scales the tag point of every entity whose visible flag is set.
    void setScale(float x, float y, float z);

private:
    /** Tells every listener; one that a listener removes during the walk is
        not told any more, and one added is told from the next change on. */
    void notifyChanged();

    std::vector<std::pair<Ogre::Entity*, Ogre::TagPoint*>> mTagEntityPairs; ///< in the order added; not owned
};

} // namespace Game
