#pragma once

// The manager tool's marks with their generated materials read from the
// script, five passes each: a mesh loaded before would leave a plain
// material of one pass under the same name.

#include "tests/game/tool/ScriptMaterials.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>

namespace ToolTest
{

inline void useMarkMaterials()
{
    OrvalenTest::useGeneratedModels();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr ring = materials.getByName("misc_characterselection", Ogre::RGN_DEFAULT);
    if (ring && ring->getNumTechniques() > 0 && ring->getTechnique(0)->getNumPasses() == 5)
        return;
    parseMaterialScript("models/misc/misc_selection.material",
                        {"misc_characterselection", "misc_characterselection2", "misc_characterdestination"});
}

} // namespace ToolTest
