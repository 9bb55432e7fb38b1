/*
 * Keeps pairs of an entity and its tag point, and shows, hides or scales them as a group. The
 * order in which pairs were added decides which are shown or taken first. Listeners are told after
 * the entities have been changed, so they see the new state.
 */
#include "game/present/TagPoints.h"

#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreSubEntity.h>
#include <OgreTagPoint.h>

#include <algorithm>

namespace Game
{

void TagPoints::addEntity(Ogre::Entity* entity, Ogre::TagPoint* tagPoint)
{
    mTagEntityPairs.emplace_back(entity, tagPoint);
}

// There must be at least one pair; the first entity's first sub-entity answers for the whole
// group.
Ogre::MaterialPtr TagPoints::getMaterial() const
{
    QOR_ASSERT(!mTagEntityPairs.empty());
    return mTagEntityPairs.front().first->getSubEntity(0)->getMaterial();
}

unsigned TagPoints::showFirst(unsigned n)
{
    unsigned shown = 0;
    for (auto& pair : mTagEntityPairs)
    {
        if (n > 0)
        {
            pair.first->setVisible(true);
            ++shown;
            --n;
        }
        else
            pair.first->setVisible(false);
    }
    notifyChanged();
    return shown;
}

unsigned TagPoints::showFraction(float fraction)
{
    const size_t count = mTagEntityPairs.size();
    unsigned shown = 0;
    // A started share counts as a whole entity: of four, a fraction of 0.3 shows two, as 0 and
    // 0.25 lie below it. An empty list ends the loop before the division.
    for (size_t i = 0; i < count && static_cast<double>(i) / static_cast<double>(count) < fraction; ++i)
    {
        mTagEntityPairs[i].first->setVisible(true);
        ++shown;
    }
    notifyChanged();
    return shown;
}

// When no entity is visible, position keeps the caller's value and no listener is told.
bool TagPoints::takeVisible(Ogre::Vector3& position)
{
    for (auto& pair : mTagEntityPairs)
    {
        if (!pair.first->isVisible())
            continue;
        pair.first->setVisible(false);
        position = pair.second->_getDerivedPosition();
        notifyChanged();
        return true;
    }
    return false;
}

void TagPoints::setScale(float x, float y, float z)
{
    for (auto& pair : mTagEntityPairs)
    {
        if (pair.first->getVisible())
            pair.second->setScale(x, y, z);
    }
}

void TagPoints::notifyChanged()
{
    // Iterates over a copy, since a listener may remove itself or others during the call; the
    // lookup below skips those already gone.
    const std::vector<TagPointsListener*> listeners = mListeners;
    for (TagPointsListener* listener : listeners)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->onTagPointsChanged(this);
    }
}

} // namespace Game
