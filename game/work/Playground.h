#pragma once

#include <string>

namespace Ogre
{
class SceneManager;
class SceneNode;
} // namespace Ogre

namespace Game
{

/// The name of the farm scene's node whose box the children play in.
extern const char* const kPlaygroundNodeName;

/** The farm scene's playground node. A farm scene without one cannot be
    played (the children would have nowhere to go): the farm builder calls
    this once the scene is loaded and hands the node to the work manager
    (`WorkManager::setPlayground`). Throws QOR::Exception naming the scene
    file when the node is missing. */
Ogre::SceneNode* requirePlayground(Ogre::SceneManager& scene, const std::string& sceneFile);

} // namespace Game
