#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Game
{

/** What a worker walking into or out of the farmhouse needs of it: where
    the house stands and faces (he waits before it), where its doors are and
    the doors swinging open as he comes near. The farmhouse implements it;
    an assignment keeps a plain pointer for as long as it lasts, and the
    house outlives every worker. Main thread only. */
class HouseDoors
{
public:
    virtual Ogre::Vector3 getDoorPosition() const = 0;
    /// The doors open and close again within about that many seconds.
    virtual void setDoorsOpening(float seconds) = 0;
    virtual Ogre::Vector3 getPosition() const = 0;
    virtual Ogre::Quaternion getOrientation() const = 0;

protected:
    ~HouseDoors() = default; ///< never deleted through this interface
};

} // namespace Game
