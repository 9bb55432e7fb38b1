#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Game
{

/** The farmhouse as the workers see it: where its door is, how it stands,
    and its doors that swing open as someone walks through. Declared here as
    far as the walks in and out of the house use it; the farmhouse fills it
    in. Main thread only. */
class Building
{
public:
    virtual ~Building() = default;

    /// World position of the doors (those of part 0).
    virtual Ogre::Vector3 getDoorPosition() const = 0;
    /// Keeps the doors open for that long, swinging them open when shut.
    virtual void setDoorsOpening(float seconds) = 0;
    virtual Ogre::Vector3 getPosition() const = 0;
    virtual Ogre::Quaternion getOrientation() const = 0;
};

} // namespace Game
