#pragma once

// The plan tool's resize arrows with their generated material read from its
// script: a mesh loaded before would leave a plain material of one unnamed
// pass under the same name.

#include "game/tool/ResizeArrowManager.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ToolTest
{

inline void useArrowMaterials()
{
    OrvalenTest::useGeneratedModels();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr plain = materials.getByName(Game::ResizeArrowManager::kPlainMaterial, Ogre::RGN_DEFAULT);
    if (plain && plain->getNumTechniques() > 0 && plain->getTechnique(0)->getPass("main"))
        return;
    for (const char* name : {"misc_resizearrow", "misc_resizearrow_target"})
        if (materials.resourceExists(name, Ogre::RGN_DEFAULT))
            materials.remove(name, Ogre::RGN_DEFAULT);
    std::ifstream file(OrvalenTest::dataDir() + "/models/misc/misc_resizearrow.material");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    std::string script = text.str();
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&script[0], script.size(), false, true));
    materials.parseScript(stream, Ogre::RGN_DEFAULT);
}

} // namespace ToolTest
