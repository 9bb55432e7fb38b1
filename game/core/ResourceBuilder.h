#pragma once

#include <string>

namespace Ogre
{
class ConfigFile;
}

/** Tells the engine's resource groups where the game's models, textures,
    fonts and layouts lie, as listed in Resources.cfg. A short-lived object
    of the start-up code, used once before the resource groups are
    initialised. Locations in the file are relative to the base path. */
class ResourceBuilder
{
public:
    /// The file read by loadResourceLocations, in the working folder.
    static const char* const kConfigFile;
    /// The sub-folder section used when the run names none.
    static const char* const kDefaultSubfolderSection;
    /// The section, and resource group, of the fonts.
    static const char* const kFontGroup;

    /** Reads the file and adds its sections "System", "General", "Fonts"
        and then the sub-folder section: runSection, or "OneLevelDepth"
        when that is empty. Anything but a readable file, and a file that
        names no location in those sections, throws QOR::Exception naming it;
        so does a location the engine refuses. */
    void loadResourceLocations(const std::string& basePath, const std::string& runSection,
                               const std::string& configFile = kConfigFile);

    /** Adds every location of the section to the group of the same name, in
        the order of the file's settings (sorted by archive type, equal
        types in file order). With sub-folders, each location must be a
        folder ("FileSystem") and its immediate sub-folders go to "General".
        The file's folders are added as FolderArchives. A missing or empty
        section adds nothing. */
    void addSection(const Ogre::ConfigFile& file, const std::string& section, bool withSubdirectories);

    /// Adds the immediate sub-folders of the folder to the group, not recursively.
    void addSubdirectories(const std::string& folder, const std::string& group);

private:
    std::string mBasePath;   ///< put in front of every location of the file
    std::string mConfigFile; ///< the file being read, for messages
    int mLocationCount = 0;  ///< locations of the file added so far, sub-folders not counted
};
