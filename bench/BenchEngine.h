#pragma once

// The engine without a window for the benchmarks, made once per process.

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <initializer_list>
#include <string>

namespace OrvalenBench
{

/// Starts the headless engine on the first call and adds the given folders of
/// the data folder ("/models/characters", ...) to the default resource group.
inline void headlessEngine(std::initializer_list<const char*> folders)
{
    static bool sMade = false;
    if (sMade)
        return;
    Ogre::LogManager* logs = new Ogre::LogManager();
    logs->createLog("bench.log", true, false, true);
    new Ogre::Root("", "", "");
    new Ogre::DefaultHardwareBufferManager();
    Ogre::MaterialManager::getSingleton().initialise();
    for (const char* folder : folders)
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(std::string(ORVALEN_DATA_DIR) + folder,
                                                                       "FileSystem", Ogre::RGN_DEFAULT);
    sMade = true;
}

} // namespace OrvalenBench
