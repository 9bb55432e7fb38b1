#pragma once

#include "game/work/WorkerTask.h"

namespace Game
{
class FlowerBedManager;
class Terrain;
class TileContentManager;

/** What the farm's children notice around them: the flower beds in bloom of
    the nearest field set and the animals of the corrals. The farm owns it
    beside the managers it reads and hands it to the work manager
    (`WorkManager::setChildSurroundings`). Main thread only. */
class PlaygroundSights : public WorkerTask::ChildSurroundings
{
public:
    /// Any of the three may be null: nothing of that kind is noticed then. None is owned.
    PlaygroundSights(const TileContentManager* contents, const FlowerBedManager* flowerBeds, const Terrain* terrain);
    bool findFlowersNear(const Ogre::Vector2& at, float squaredRange, Ogre::Vector2& position) const override;
    bool findAnimalNear(const Ogre::Vector2& at, float squaredRange, Ogre::Vector2& position) const override;

private:
    const TileContentManager* mpContents;
    const FlowerBedManager* mpFlowerBeds;
    const Terrain* mpTerrain;
};

} // namespace Game
