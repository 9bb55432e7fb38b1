#pragma once

#include <OgreArchive.h>
#include <OgreArchiveFactory.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

/** A folder of the game's data as the engine reads its resources from it:
    the engine's own folder archive ("FileSystem"), except that each folder
    is listed once, when it is first looked into. The engine looks into
    every folder of a resource group once for each pattern of each kind of
    script it reads, and the models' folders hold many files; the engine's
    own archive lists the folder again each time and asks the system about
    every name it lists. Names match as the engine's archive matches them
    (a shell pattern on the last part of the name, an optional folder part
    before it; hidden names, those starting with ".", are left out). Files
    are opened, sized and looked for on the disk, so a file added after
    its folder was listed can be opened, but is not listed. Main thread
    only, as the engine's resource groups are. */
class FolderArchive : public Ogre::Archive
{
public:
    /// The archive type the game's folders are added as.
    static const char* const kType;

    FolderArchive(const std::string& name, bool readOnly);
    ~FolderArchive() override;

    bool isCaseSensitive() const override { return true; }
    void load() override;
    void unload() override;
    Ogre::DataStreamPtr open(const Ogre::String& filename, bool readOnly = true) const override;
    Ogre::DataStreamPtr create(const Ogre::String& filename) override;
    void remove(const Ogre::String& filename) override;
    Ogre::StringVectorPtr list(bool recursive = true, bool dirs = false) const override;
    Ogre::FileInfoListPtr listFileInfo(bool recursive = true, bool dirs = false) const override;
    Ogre::StringVectorPtr find(const Ogre::String& pattern, bool recursive = true, bool dirs = false) const override;
    Ogre::FileInfoListPtr findFileInfo(const Ogre::String& pattern, bool recursive = true,
                                       bool dirs = false) const override;
    bool exists(const Ogre::String& filename) const override;
    time_t getModifiedTime(const Ogre::String& filename) const override;

    /** Makes the engine's archive manager make FolderArchives for kType;
        again for each engine made. */
    static void registerFactory();

    /** The path on the disk of the group's resource of that name when it
        lies in a folder (ours or the engine's own folder archive), to be
        read without the engine's streams; empty when it lies elsewhere or
        nowhere. Main thread only. */
    static std::string findFileOnDisk(const std::string& group, const std::string& name);

private:
    /// A name of a folder, as listed.
    struct Entry
    {
        std::string name;
        bool folder;
    };

    /// The names of a folder below this one ("" for itself, else ending in "/"), listed on first use.
    const std::vector<Entry>& entries(const std::string& folder) const;
    /** The names matching the pattern, with the folder part, as the
        engine's archive finds them: in one list or the other. */
    void findNames(const std::string& pattern, bool recursive, bool dirs, Ogre::StringVector* names,
                   Ogre::FileInfoList* infos) const;

    Ogre::Archive* mpFolder; ///< the engine's own archive on the folder, for the disk's answers
    mutable std::map<std::string, std::vector<Entry>> mEntries; ///< by folder below this one
};
