#include "game/core/ResourceBuilder.h"

#include "platform/Desktop.h"
#include "qor/QorException.h"

#include <OgreConfigFile.h>
#include <OgreResourceGroupManager.h>

#include <vector>

const char* const ResourceBuilder::kConfigFile = "Resources.cfg";
const char* const ResourceBuilder::kDefaultSubfolderSection = "OneLevelDepth";

namespace
{
const char* const kFolderType = "FileSystem";
const char* const kSubfolderGroup = "General";
const char* const kPlainSections[] = {"System", "General", "Fonts"};
}

void ResourceBuilder::loadResourceLocations(const std::string& basePath, const std::string& runSection,
                                            const std::string& configFile)
{
    mBasePath = basePath;
    Ogre::ConfigFile file;
    file.load(configFile);
    for (const char* section : kPlainSections)
        addSection(file, section, false);
    addSection(file, runSection.empty() ? std::string(kDefaultSubfolderSection) : runSection, true);
}

void ResourceBuilder::addSection(const Ogre::ConfigFile& file, const std::string& section, bool withSubdirectories)
{
    const Ogre::ConfigFile::SettingsBySection_& sections = file.getSettingsBySection();
    const Ogre::ConfigFile::SettingsBySection_::const_iterator found = sections.find(section);
    if (found == sections.end())
        return;

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const auto& setting : found->second)
    {
        const std::string& type = setting.first;
        const std::string location = mBasePath + setting.second;
        // The engine accepts a missing folder without a word; a wrong data
        // folder should stop the start instead of failing later, one
        // resource at a time.
        if (type == kFolderType && !Desktop::isDirectory(location))
            QOR_THROW("Resource location not found: " + location);
        groups.addResourceLocation(location, type, section, false);

        if (!withSubdirectories)
            continue;
        if (type != kFolderType)
            QOR_THROW("Resource type (when adding subdirectories) must be FileSystem, is: " + type);
        addSubdirectories(location, kSubfolderGroup);
    }
}

void ResourceBuilder::addSubdirectories(const std::string& folder, const std::string& group)
{
    std::vector<std::string> subfolders;
    Desktop::listSubdirectories(folder, subfolders);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& subfolder : subfolders)
        groups.addResourceLocation(subfolder, kFolderType, group, false);
}
