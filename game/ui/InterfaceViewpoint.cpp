/*
 * Reports the camera's position, its direction and the ground point under the pointer, read afresh
 * from the interface at each call.
 */
#include "game/ui/InterfaceViewpoint.h"

#include "game/ui/Interface.h"
#include "game/ui/InterfaceView.h"
#include "gui/Cursor.h"

#include <OgreCamera.h>
#include <OgrePlane.h>
#include <OgreRay.h>

namespace Game
{

Ogre::Vector3 InterfaceViewpoint::getCameraPosition() const
{
    const Ogre::Camera* camera = mInterface.getView().getCamera();
    return camera ? camera->getDerivedPosition() : Ogre::Vector3::ZERO;
}

Ogre::Quaternion InterfaceViewpoint::getCameraOrientation() const
{
    const Ogre::Camera* camera = mInterface.getView().getCamera();
    return camera ? camera->getDerivedOrientation() : Ogre::Quaternion::IDENTITY;
}

Ogre::Vector3 InterfaceViewpoint::getPointerTerrainPoint()
{
    if (VelGui::Cursor* cursor = mInterface.getCursor())
        return cursor->getTerrainPoint();
    const Ogre::Ray look(getCameraPosition(), getCameraOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z);
    const std::pair<bool, Ogre::Real> ground = look.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0.0f));
    // From height 10, looking 45 degrees down, the ray meets the plane at height 0 about 14.14
    // units along. A level look never meets it, and the camera's own position stands in.
    return ground.first ? look.getPoint(ground.second) : look.getOrigin();
}

} // namespace Game
