/*
 * Stacks given-back material clones by resource group. Taking one pops the newest spare of the
 * source's group and overwrites it with the source's details, or makes a freshly numbered clone if
 * that stack is empty. The destructor removes only what is still stacked.
 */
#include "game/present/MaterialClonePool.h"

#include <OgreMaterialManager.h>

#include <utility>

namespace Game
{

MaterialClonePool::MaterialClonePool(std::string namePrefix) : mPrefix(std::move(namePrefix)) {}

MaterialClonePool::~MaterialClonePool()
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    // The singleton pointer is null once the material manager is gone, and then there is nothing
    // to remove from.
    if (!materials)
        return;
    for (const auto& group : mSpare)
        for (const Ogre::MaterialPtr& clone : group.second)
            materials->remove(clone);
}

Ogre::MaterialPtr MaterialClonePool::take(const Ogre::MaterialPtr& source)
{
    std::vector<Ogre::MaterialPtr>& spare = mSpare[source->getGroup()];
    if (spare.empty())
        return source->clone(mPrefix + std::to_string(mMade++));
    Ogre::MaterialPtr clone = std::move(spare.back());
    spare.pop_back();
    // The same copy a new clone gets: everything but the clone's own name, handle and group.
    source->copyDetailsTo(clone);
    return clone;
}

void MaterialClonePool::giveBack(const Ogre::MaterialPtr& clone)
{
    if (clone)
        mSpare[clone->getGroup()].push_back(clone);
}

std::size_t MaterialClonePool::countSpare() const
{
    std::size_t spare = 0;
    for (const auto& group : mSpare)
        spare += group.second.size();
    return spare;
}

} // namespace Game
