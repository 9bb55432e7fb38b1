#include "game/core/TerrainFace.h"

namespace Game
{

void TerrainFace::set(const Ogre::Vector3& v0, const Ogre::Vector3& v1, const Ogre::Vector3& v2)
{
    plane.redefine(v0, v1, v2);
    verts[0] = Ogre::Vector2(v0.x, v0.z);
    verts[1] = Ogre::Vector2(v1.x, v1.z);
    verts[2] = Ogre::Vector2(v2.x, v2.z);
}

} // namespace Game
