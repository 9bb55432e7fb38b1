/*
 * Turns the sections of a config file into locations of the engine's resource groups.
 * loadResourceLocations reads the file and hands its sections one by one to addSection, which
 * passes each folder of the last section on to addSubdirectories. The base path, the file name and
 * the running count are shared through members that loadResourceLocations sets first, so
 * addSection called by itself works with whatever those hold. A throw midway leaves the locations
 * added before it in their groups.
 */
#include "game/core/ResourceBuilder.h"

#include "game/core/FolderArchive.h"
#include "platform/Desktop.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"

#include <OgreConfigFile.h>
#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <vector>

const char* const ResourceBuilder::kConfigFile = "Resources.cfg";
const char* const ResourceBuilder::kDefaultSubfolderSection = "OneLevelDepth";
const char* const ResourceBuilder::kFontGroup = "Fonts";

namespace
{
const char* const kFolderType = "FileSystem";
const char* const kSubfolderGroup = "General";
const char* const kPlainSections[] = {"System", "General", ResourceBuilder::kFontGroup};

/// The archive type a location of the file is added as: the file's folders are the game's listed folders.
std::string archiveType(const std::string& type)
{
    // Other types pass through unchanged for the engine to resolve.
    return type == kFolderType ? std::string(FolderArchive::kType) : type;
}
}

void ResourceBuilder::loadResourceLocations(const std::string& basePath, const std::string& runSection,
                                            const std::string& configFile)
{
    mBasePath = basePath;
    mConfigFile = configFile;
    // Starts the count afresh, so that locations of an earlier call can't hide that this file
    // names none.
    mLocationCount = 0;
    // The engine's reader never ends on a folder in place of the file.
    const std::string problem = QOR::findFileProblem(configFile);
    if (!problem.empty())
        QOR_THROW(configFile + ": " + problem);
    Ogre::ConfigFile file;
    file.load(configFile);
    // Must come before the first addSection: the engine looks an archive's factory up by type name
    // and throws for a type it doesn't know.
    FolderArchive::registerFactory();
    for (const char* section : kPlainSections)
        addSection(file, section, false);
    const std::string subfolderSection = runSection.empty() ? std::string(kDefaultSubfolderSection) : runSection;
    addSection(file, subfolderSection, true);
    // Without a single location no model, texture or font could load.
    if (mLocationCount == 0)
        QOR_THROW(configFile + ": no resource location in the sections System, General, Fonts or " + subfolderSection);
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
        // Joined without a separator: "data/" and "fonts" give "data/fonts", but "data" and
        // "fonts" give "datafonts".
        const std::string location = mBasePath + setting.second;
        // The engine accepts a missing folder without a word; a wrong data
        // folder should stop the start instead of failing later, one
        // resource at a time.
        const std::string where = " (" + mConfigFile + ", section " + section + ")";
        if (type == kFolderType && !Desktop::isDirectory(location))
            QOR_THROW("Resource location not found: " + QOR::clipText(location) + where);
        try
        {
            groups.addResourceLocation(location, archiveType(type), section, false);
        }
        catch (const Ogre::Exception& e)
        {
            QOR_THROW("Can't add resource location " + QOR::clipText(location) + " of type " + QOR::clipText(type) +
                      where + ": " + e.getDescription());
        }
        ++mLocationCount;

        if (!withSubdirectories)
            continue;
        if (type != kFolderType)
            QOR_THROW("Resource type (when adding subdirectories) must be FileSystem, is: " + QOR::clipText(type) +
                      where);
        // With "models" listed in OneLevelDepth, the folder itself is in group OneLevelDepth by
        // now, and its sub-folder "models/a" goes to General.
        addSubdirectories(location, kSubfolderGroup);
    }
}

void ResourceBuilder::addSubdirectories(const std::string& folder, const std::string& group)
{
    std::vector<std::string> subfolders;
    Desktop::listSubdirectories(folder, subfolders);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Each entry is used as listed, without the parent put in front, so the listing has to give
    // whole paths. An engine exception leaves here unwrapped, unlike in addSection.
    for (const std::string& subfolder : subfolders)
        groups.addResourceLocation(subfolder, FolderArchive::kType, group, false);
}
