#pragma once

#include "game/terrain/Environment.h"
#include "game/work/WorkerTask.h"

namespace Game
{
class Interface;

/** The player's view as the farm reads it: where the camera stands and
    looks, for the rain that falls in front of it and the idle workers who
    turn to it, and the ground under the mouse pointer, where the rain
    splashes. Owned by the interface, whose camera and cursor it reads as
    they are at each call; without a camera it stands at the origin, and
    without a cursor the pointer is where the camera looks at the ground.
    Main thread only. */
class InterfaceViewpoint : public WeatherViewpoint, public WorkerTask::CameraViewpoint
{
public:
    explicit InterfaceViewpoint(const Interface& ui) : mInterface(ui) {}

    Ogre::Vector3 getCameraPosition() const override;
    Ogre::Quaternion getCameraOrientation() const override;
    Ogre::Vector3 getPointerTerrainPoint() override;

private:
    const Interface& mInterface;
};

} // namespace Game
