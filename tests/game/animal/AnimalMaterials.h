#pragma once

#include "tests/support/OgreTestEnv.h"

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

/** Every material a generated script of the data folder defines, made by
    name without its passes: the headless engine reads no programs. */
inline void makeMaterialsOf(const std::string& script)
{
    std::ifstream file(OrvalenTest::dataDir() + "/" + script);
    ASSERT_TRUE(file.good()) << script;
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const std::string keyword = "material ";
    for (std::string line; std::getline(file, line);)
    {
        if (line.compare(0, keyword.size(), keyword) != 0)
            continue;
        const std::string name = line.substr(keyword.size());
        if (!materials.resourceExists(name, Ogre::RGN_DEFAULT))
            materials.create(name, Ogre::RGN_DEFAULT);
    }
}

} // namespace AnimalTest
