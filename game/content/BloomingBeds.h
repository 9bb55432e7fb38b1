#pragma once

#include <OgreVector.h>

namespace Game
{
class FlowerBed;
class FlowerBedManager;
class Terrain;

/** The first flower bed of the field set nearest the point (as the terrain
    finds it) that has planted flowers and whose position lies closer than
    the squared range; null when there is none, also for a field set without
    beds. What a child at the point notices of the beds. */
const FlowerBed* findFlowersNear(const FlowerBedManager& beds, const Terrain& terrain, const Ogre::Vector2& at,
                                 float squaredRange);

} // namespace Game
