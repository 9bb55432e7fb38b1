#pragma once

#include <OgreGpuProgram.h>
#include <OgrePass.h>

namespace Game
{

/** Whether the pass's vertex program poses a skinned mesh by its bones.
    The engine skins a mesh on the GPU only while its material's first pass
    does, and then hands every pass the mesh in its rest pose: a pass added
    to such a material must skin as well. */
inline bool isSkinnedByProgram(const Ogre::Pass& pass)
{
    return pass.hasVertexProgram() && pass.getVertexProgram()->isSkeletalAnimationIncluded();
}

} // namespace Game
