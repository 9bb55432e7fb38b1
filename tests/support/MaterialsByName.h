#pragma once

// The game's generated material scripts name shader programs, which the
// engine without a renderer cannot read: the tests and the benchmarks make
// each material such a script defines as an empty one of that name, which
// is all that models and batches ask of a material there. No test framework
// here: the benchmarks use it too.

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace OrvalenTest
{

/** Makes, in the default group, every material the script at the path
    defines that the group does not hold yet; with a pass name, the first
    pass of each material made gets it (the game looks passes up by name).
    Answers the names the script defines, made now or before; throws
    std::runtime_error naming the file when it cannot be read. */
inline std::vector<std::string> makeMaterialsByName(const std::string& scriptPath,
                                                    const std::string& firstPassName = std::string())
{
    std::ifstream script(scriptPath);
    if (!script.good())
        throw std::runtime_error("cannot read the material script " + scriptPath);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const std::string keyword = "material ";
    std::vector<std::string> names;
    for (std::string line; std::getline(script, line);)
    {
        if (line.compare(0, keyword.size(), keyword) != 0)
            continue;
        const std::string name = line.substr(keyword.size());
        names.push_back(name);
        if (materials.resourceExists(name, Ogre::RGN_DEFAULT))
            continue;
        Ogre::MaterialPtr material = materials.create(name, Ogre::RGN_DEFAULT);
        if (!firstPassName.empty())
            material->getTechnique(0)->getPass(0)->setName(firstPassName);
    }
    return names;
}

/// The paths of the ".material" scripts in the folder, sorted; throws std::runtime_error naming a missing folder.
inline std::vector<std::string> materialScriptsIn(const std::string& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        throw std::runtime_error("cannot list the folder " + folder + ": " + error.message());
    std::vector<std::string> paths;
    for (const std::filesystem::directory_entry& entry : entries)
    {
        if (entry.path().extension() == ".material")
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

/// makeMaterialsByName for every ".material" script in the folder; answers every name they define.
inline std::vector<std::string> makeFolderMaterialsByName(const std::string& folder,
                                                          const std::string& firstPassName = std::string())
{
    std::vector<std::string> names;
    for (const std::string& path : materialScriptsIn(folder))
    {
        const std::vector<std::string> defined = makeMaterialsByName(path, firstPassName);
        names.insert(names.end(), defined.begin(), defined.end());
    }
    return names;
}

} // namespace OrvalenTest
