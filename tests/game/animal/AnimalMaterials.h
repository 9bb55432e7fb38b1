#pragma once

#include "tests/support/OgreTestEnv.h"

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

namespace AnimalTest
{

/** The animals' materials from the bundled "animals.material", which the
    game's resource groups parse at start-up and the headless engine does
    not; once per process. */
inline void readAnimalMaterials()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.resourceExists("animal_fish_gold", Ogre::RGN_DEFAULT))
        return;
    Ogre::DataStreamPtr script = Ogre::ResourceGroupManager::getSingleton().openResource("animals.material");
    materials.parseScript(script, Ogre::RGN_DEFAULT);
}

} // namespace AnimalTest
