/*
 * Puts folders into the engine's default resource group: a temporary one for the files a test
 * writes, and the build's model folders. Each write ends by indexing the folder again, so the new
 * file can be found by name.
 */
#include "tests/support/ResourceFolder.h"

#include "tests/support/OgreTestEnv.h"

#include <OgreResourceGroupManager.h>

#include <fstream>
#include <stdexcept>

namespace OrvalenTest
{

ResourceFolder::ResourceFolder(const std::string& tag) : mPath(makeTempDir(tag))
{
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(mPath, "FileSystem", Ogre::RGN_DEFAULT);
}

ResourceFolder::~ResourceFolder()
{
    // Only the group lets go of the folder here; the files stay on disk until the process ends and
    // makeTempDir's list is cleared.
    Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(mPath, Ogre::RGN_DEFAULT);
}

void ResourceFolder::write(const std::string& name, const std::string& text)
{
    std::ofstream file(mPath + "/" + name, std::ios::binary);
    file << text;
    if (!file)
        throw std::runtime_error("cannot write " + name);
    // Closing flushes the buffered text, so the file is complete on disk before the folder is
    // indexed.
    file.close();
    refresh();
}

void ResourceFolder::refresh()
{
    // The group indexes a folder's files when the folder is added.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.removeResourceLocation(mPath, Ogre::RGN_DEFAULT);
    groups.addResourceLocation(mPath, "FileSystem", Ogre::RGN_DEFAULT);
}

void useGeneratedModels()
{
    static bool sAdded = false;
    if (sAdded)
        return;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const char* folder : {"models/characters", "models/tools", "models/buildings", "models/farms/meadow",
                               "models/farms/hollow", "models/farms/ridge", "models/misc", "models/animals"})
        groups.addResourceLocation(dataDir() + "/" + folder, "FileSystem", Ogre::RGN_DEFAULT);
    // Set after the loop, so a call that throws midway doesn't count as done.
    sAdded = true;
}

} // namespace OrvalenTest
