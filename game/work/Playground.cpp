/*
 * Finds the farm scene's playground node by its fixed name.
 */
#include "game/work/Playground.h"

#include "qor/QorException.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Game
{

const char* const kPlaygroundNodeName = "playground";

Ogre::SceneNode* requirePlayground(Ogre::SceneManager& scene, const std::string& sceneFile)
{
    // Asked first, so that a missing node is reported with the scene file's name in the message.
    if (!scene.hasSceneNode(kPlaygroundNodeName))
        QOR_THROW("The farm scene has no \"" + std::string(kPlaygroundNodeName) + "\" node: " + sceneFile);
    return scene.getSceneNode(kPlaygroundNodeName);
}

} // namespace Game
