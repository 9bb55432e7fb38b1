/*
 * Looks up the current host on each call and settles what callers get when there is none.
 */
#include "game/present/PresentationHost.h"

#include "qor/QorAssert.h"

#include <OgreSceneNode.h>

namespace Game
{

bool overlaysHidden()
{
    const PresentationHost* host = PresentationHost::singlePtr();
    return host && host->areOverlaysHidden();
}

std::string uniqueEngineName(const std::string& prefixWithoutHost)
{
    // Shared by all prefixes and advanced only without a host: "a" then "b" give "a0" and "b1".
    // With a host the prefix is ignored.
    static int sCounter = 0;
    if (PresentationHost* host = PresentationHost::singlePtr())
        return host->getUniqueName();
    return prefixWithoutHost + std::to_string(sCounter++);
}

Ogre::SceneManager* sceneOf(Ogre::SceneNode* node)
{
    if (node)
        return node->getCreator();
    PresentationHost* host = PresentationHost::singlePtr();
    Ogre::SceneManager* scene = host ? host->getSceneManager() : nullptr;
    QOR_ASSERT(scene != NULL);
    return scene;
}

} // namespace Game
