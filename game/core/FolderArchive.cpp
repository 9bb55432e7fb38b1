/*
 * Serves the engine's resource lookups in a folder from remembered listings, and leaves opening,
 * creating, removing and dating files to a wrapped engine archive. The four listing calls all end
 * in findNames, which splits the pattern, takes the folder's names from entries and goes down into
 * subfolders. A folder is read from the disk the first time entries is asked for it and stays
 * remembered until unload. The factory has to be registered with the engine's archive manager
 * before folders can be added under this type.
 */
#include "game/core/FolderArchive.h"

#include <OgreArchiveManager.h>
#include <OgreFileSystem.h>
#include <OgreResourceGroupManager.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

const char* const FolderArchive::kType = "ListedFolder";

namespace
{

/// The engine's own folder archives, which the game's wrap.
Ogre::FileSystemArchiveFactory& engineFolders()
{
    static Ogre::FileSystemArchiveFactory sFactory;
    return sFactory;
}

class FolderArchiveFactory : public Ogre::ArchiveFactory
{
public:
    const Ogre::String& getType() const override
    {
        static const Ogre::String sType = FolderArchive::kType;
        return sType;
    }
    using Ogre::ArchiveFactory::createInstance;
    Ogre::Archive* createInstance(const Ogre::String& name, bool readOnly) override
    {
        return new FolderArchive(name, readOnly);
    }
    void destroyInstance(Ogre::Archive* archive) override { delete archive; }
};

// stat follows links, so a link to a folder counts as a folder; a path that can't be read does
// not.
bool isFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

/// The size of the file, or 0 when the system can't tell.
size_t fileSize(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? static_cast<size_t>(status.st_size) : 0;
}

/** The last part of a pattern, matched against a folder's names as fnmatch
    matches it without flags. The engine asks most for a plain name (a
    resource it looks for) and for "*" before a plain ending (each kind of
    script, in every folder of a group): those two are compared as they
    are, every other pattern goes to fnmatch. */
class NameMask
{
public:
    explicit NameMask(const std::string& mask) : mMask(mask)
    {
        // "pig.mesh" has no special character and is compared whole; "*.mesh" becomes the ending
        // ".mesh"; "*" alone becomes an empty ending, which fits every name. "pig*.mesh" and
        // "*.[ch]" fit neither case and keep the default shape, MS_PATTERN.
        const std::string::size_type special = mask.find_first_of(kSpecials);
        if (special == std::string::npos)
            mShape = MS_NAME;
        else if (special == 0 && mask[0] == '*' && mask.find_first_of(kSpecials, 1) == std::string::npos)
        {
            mShape = MS_ENDING;
            mEnding = mask.substr(1);
        }
    }

    bool matches(const std::string& name) const
    {
        switch (mShape)
        {
        case MS_NAME:
            return name == mMask;
        case MS_ENDING:
            // The length is tested first because the subtraction is unsigned: for the name "a" and
            // the ending ".mesh", 1 - 5 would wrap round to a huge position.
            return name.size() >= mEnding.size() &&
                   name.compare(name.size() - mEnding.size(), mEnding.size(), mEnding) == 0;
        case MS_PATTERN:
            break;
        }
        return ::fnmatch(mMask.c_str(), name.c_str(), 0) == 0;
    }

private:
    /// What fnmatch reads as more than itself: wildcards, a set, an escape.
    static constexpr const char* kSpecials = "*?[\\";

    enum Shape
    {
        MS_NAME,
        MS_ENDING,
        MS_PATTERN,
    };

    std::string mMask;
    Shape mShape = MS_PATTERN;
    std::string mEnding; ///< what follows the "*" of an ending
};

} // namespace

// The wrapped archive comes straight from the engine's factory, not from the archive manager, so
// this object owns it and the destructor must give it back to that same factory.
FolderArchive::FolderArchive(const std::string& name, bool readOnly)
    : Ogre::Archive(name, kType), mpFolder(engineFolders().createInstance(name, readOnly))
{
    mReadOnly = readOnly;
}

FolderArchive::~FolderArchive()
{
    engineFolders().destroyInstance(mpFolder);
}

void FolderArchive::registerFactory()
{
    // The manager keeps the pointer it is given, so the factory is static and outlives the call;
    // later calls register the same object again.
    static FolderArchiveFactory sFactory;
    Ogre::ArchiveManager::getSingleton().addArchiveFactory(&sFactory);
}

// Lists nothing yet: folders are read when a search first reaches them.
void FolderArchive::load()
{
    mpFolder->load();
}

void FolderArchive::unload()
{
    mpFolder->unload();
    // Dropping the listings makes the next search read the disk again, which is how files added
    // meanwhile come to be listed.
    mEntries.clear();
}

Ogre::DataStreamPtr FolderArchive::open(const Ogre::String& filename, bool readOnly) const
{
    return mpFolder->open(filename, readOnly);
}

Ogre::DataStreamPtr FolderArchive::create(const Ogre::String& filename)
{
    return mpFolder->create(filename);
}

void FolderArchive::remove(const Ogre::String& filename)
{
    mpFolder->remove(filename);
}

bool FolderArchive::exists(const Ogre::String& filename) const
{
    return mpFolder->exists(filename);
}

time_t FolderArchive::getModifiedTime(const Ogre::String& filename) const
{
    return mpFolder->getModifiedTime(filename);
}

Ogre::StringVectorPtr FolderArchive::list(bool recursive, bool dirs) const
{
    return find("*", recursive, dirs);
}

Ogre::FileInfoListPtr FolderArchive::listFileInfo(bool recursive, bool dirs) const
{
    return findFileInfo("*", recursive, dirs);
}

Ogre::StringVectorPtr FolderArchive::find(const Ogre::String& pattern, bool recursive, bool dirs) const
{
    Ogre::StringVectorPtr names(new Ogre::StringVector());
    findNames(pattern, recursive, dirs, names.get(), nullptr);
    return names;
}

Ogre::FileInfoListPtr FolderArchive::findFileInfo(const Ogre::String& pattern, bool recursive, bool dirs) const
{
    Ogre::FileInfoListPtr infos(new Ogre::FileInfoList());
    findNames(pattern, recursive, dirs, nullptr, infos.get());
    return infos;
}

// The key is the folder part exactly as findNames cuts it, with its closing separator. A folder
// that can't be opened is remembered as empty, so it too is not tried again before unload.
const std::vector<FolderArchive::Entry>& FolderArchive::entries(const std::string& folder) const
{
    const auto listed = mEntries.find(folder);
    if (listed != mEntries.end())
        return listed->second;
    std::vector<Entry> found;
    // With the archive "data", the folder "" gives "data/" and "models/" gives "data/models/";
    // either way a name can be appended directly.
    const std::string path = mName + "/" + folder;
    if (DIR* dir = ::opendir(path.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Links and names of a file system that doesn't tell are asked about.
            const bool folderEntry =
                entry->d_type == DT_DIR ||
                ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && isFolder(path + name));
            found.push_back({name, folderEntry});
        }
        ::closedir(dir);
    }
    // The reference stays good while further folders are added, since a std::map does not move its
    // elements. The recursion in findNames relies on this: it adds listings while the caller is
    // still walking one.
    return mEntries.emplace(folder, std::move(found)).first->second;
}

void FolderArchive::findNames(const std::string& pattern, bool recursive, bool dirs, Ogre::StringVector* names,
                              Ogre::FileInfoList* infos) const
{
    // The pattern's folder part (up to its last separator) is where it looks.
    const std::string::size_type split = pattern.find_last_of("/\\");
    const std::string folder = split == std::string::npos ? std::string() : pattern.substr(0, split + 1);
    const std::string mask = split == std::string::npos ? pattern : pattern.substr(split + 1);
    const bool ignoreHidden = Ogre::FileSystemArchiveFactory::getIgnoreHidden();
    const NameMask nameMask(mask);
    for (const Entry& entry : entries(folder))
    {
        // A search returns either files or folders, never both: dirs selects which.
        if (entry.folder != dirs || (ignoreHidden && entry.name[0] == '.') || !nameMask.matches(entry.name))
            continue;
        if (names)
            names->push_back(folder + entry.name);
        else if (infos)
        {
            Ogre::FileInfo info;
            info.archive = this;
            info.filename = folder + entry.name;
            info.basename = entry.name;
            info.path = folder;
            // Only entries that matched cost a question to the disk, and only when infos are
            // wanted; a plain name search asks for no sizes.
            info.compressedSize = entry.folder ? 0 : fileSize(mName + "/" + info.filename);
            info.uncompressedSize = info.compressedSize;
            infos->push_back(info);
        }
    }
    if (!recursive)
        return;
    for (const Entry& entry : entries(folder))
    {
        if (entry.folder && !(ignoreHidden && entry.name[0] == '.'))
            findNames(folder + entry.name + "/" + mask, recursive, dirs, names, infos);
    }
}

std::string FolderArchive::findFileOnDisk(const std::string& group, const std::string& name)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(group))
        return std::string();
    const Ogre::FileInfoListPtr infos = groups.findResourceFileInfo(group, name);
    if (!infos || infos->empty())
        return std::string();
    const Ogre::FileInfo& info = infos->front();
    // Archive name and file name joined make a disk path only for a folder; a resource inside a
    // packed archive has no file of its own.
    if (!info.archive || (info.archive->getType() != "FileSystem" && info.archive->getType() != kType))
        return std::string();
    return info.archive->getName() + "/" + info.filename;
}
