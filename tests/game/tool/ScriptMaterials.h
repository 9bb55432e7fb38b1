#pragma once

// Generated materials read from their script in the data folder: a mesh
// loaded before them would have left plain materials of one unnamed pass
// under the same names, which are removed first.

#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace ToolTest
{

/// Parses the data folder's material script (path below the data folder)
/// after removing the named materials it defines.
inline void parseMaterialScript(const std::string& script, std::initializer_list<const char*> names)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const char* name : names)
        if (materials.resourceExists(name, Ogre::RGN_DEFAULT))
            materials.remove(name, Ogre::RGN_DEFAULT);
    std::ifstream file(OrvalenTest::dataDir() + "/" + script);
    ASSERT_TRUE(file.good()) << script;
    std::stringstream text;
    text << file.rdbuf();
    std::string contents = text.str();
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&contents[0], contents.size(), false, true));
    materials.parseScript(stream, Ogre::RGN_DEFAULT);
}

} // namespace ToolTest
