#pragma once

// The manager tool's marks with their generated materials read from the
// script, five passes each: a mesh loaded before would leave a plain
// material of one pass under the same name.

#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ToolTest
{

inline void useMarkMaterials()
{
    OrvalenTest::useGeneratedModels();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr ring = materials.getByName("misc_characterselection", Ogre::RGN_DEFAULT);
    if (ring && ring->getNumTechniques() > 0 && ring->getTechnique(0)->getNumPasses() == 5)
        return;
    for (const char* name : {"misc_characterselection", "misc_characterselection2", "misc_characterdestination"})
        if (materials.resourceExists(name, Ogre::RGN_DEFAULT))
            materials.remove(name, Ogre::RGN_DEFAULT);
    std::ifstream file(OrvalenTest::dataDir() + "/models/misc/misc_selection.material");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    std::string script = text.str();
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&script[0], script.size(), false, true));
    materials.parseScript(stream, Ogre::RGN_DEFAULT);
}

} // namespace ToolTest
