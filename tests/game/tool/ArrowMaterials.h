#pragma once

// The plan tool's resize arrows with their generated material read from its
// script: a mesh loaded before would leave a plain material of one unnamed
// pass under the same name.

#include "game/tool/ResizeArrowManager.h"
#include "tests/game/tool/ScriptMaterials.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

namespace ToolTest
{

inline void useArrowMaterials()
{
    OrvalenTest::useGeneratedModels();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr plain = materials.getByName(Game::ResizeArrowManager::kPlainMaterial, Ogre::RGN_DEFAULT);
    if (plain && plain->getNumTechniques() > 0 && plain->getTechnique(0)->getPass("main"))
        return;
    parseMaterialScript("models/misc/misc_resizearrow.material", {"misc_resizearrow", "misc_resizearrow_target"});
}

} // namespace ToolTest
