/*
 * Answers queries about props and their places with null or no hit, and keeps the farm pointer it
 * was made with. Creating or registering something also returns null, so callers must check the
 * result.
 */
#include "game/work/PropManager.h"

#include "game/work/Prop.h"

namespace Game
{

// Skeleton: filled in by the props work.

bool PropPlaceSite::intersects(const Ogre::Ray&) const { return false; }

PropManager::PropManager(Farm* farm) : mpFarm(farm) {}
PropManager::~PropManager() = default;
Prop* PropManager::createProp(const std::string&, Ogre::SceneNode*) { return nullptr; }
void PropManager::deleteProp(Prop*) {}
PropPlace* PropManager::addPropPlace(int, Ogre::SceneNode*) { return nullptr; }
void PropManager::deletePropPlace(PropPlace*) {}
PropPlaceSite* PropManager::registerPlace(PropPlace*, bool, Ogre::SceneNode*) { return nullptr; }
Prop* PropManager::findProp(const std::string&) const { return nullptr; }
// Leaves the caller's list as it was passed, so entries already in it stay.
void PropManager::findPropsOfType(const std::string&, std::list<Prop*>&) const {}
PropPlace* PropManager::findPropPlace(int) const { return nullptr; }
void PropManager::showAllPlaces(bool) {}
void PropManager::showFreePlaces(bool, int) {}
PropPlaceSite* PropManager::pickPropSite(const Ogre::Ray&) const { return nullptr; }

} // namespace Game
