#include "game/app/PlaybackDatabase.h"

#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <cerrno>
#include <filesystem>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Game
{

namespace
{
namespace fs = std::filesystem;

/// How the private folders' names start; the owning process's id, a "-" and a random number follow.
const char* const kPlaybackFolderPrefix = "orvalen-replay-";
/// Names tried before the temporary folder counts as unusable.
const int kPlaybackFolderTries = 16;

/** A new folder below the system's temporary folder that only this user
    may enter: its name is new, so no other process holds it. */
fs::path makePrivateFolder()
{
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        QOR_THROW("No temporary folder for a replay's database: " + error.message());
    // Drawn from the system, not from the game's generator, whose draws a replay repeats.
    std::random_device device;
    for (int i = 0; i < kPlaybackFolderTries; ++i)
    {
        std::ostringstream name;
        name << kPlaybackFolderPrefix << getpid() << '-' << std::hex << device() << device();
        const fs::path folder = base / name.str();
        if (!fs::create_directory(folder, error))
        {
            if (error)
                QOR_THROW("Can't make a folder for a replay's database in " + base.string() + ": " + error.message());
            continue; // the name is taken
        }
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error)
        {
            std::error_code ignored;
            fs::remove(folder, ignored);
            QOR_THROW("Can't make " + folder.string() + " private: " + error.message());
        }
        return folder;
    }
    QOR_THROW("Can't find a free folder name for a replay's database in " + base.string());
}

/** The process that made a private folder of that name, or 0 when the name
    is not one of ours. */
pid_t folderOwnerProcess(const std::string& name)
{
    const std::string prefix = kPlaybackFolderPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || dash == prefix.size() || dash + 1 == name.size())
        return 0;
    long long pid = 0;
    for (std::size_t i = prefix.size(); i < dash; ++i)
    {
        if (name[i] < '0' || name[i] > '9' || pid > 99999999)
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return static_cast<pid_t>(pid);
}

/// Whether a process of that id runs, ours or not.
bool isProcessAlive(pid_t pid)
{
    return kill(pid, 0) == 0 || errno == EPERM;
}
} // namespace

int PlaybackDatabase::removeStaleFolders()
{
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        return 0;
    std::vector<fs::path> stale;
    fs::directory_iterator entries(base, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
    {
        const fs::path folder = entries->path();
        const pid_t owner = folderOwnerProcess(folder.filename().string());
        // Our own folders only, never through a link, and none whose process still runs.
        struct stat info;
        if (owner > 0 && owner != getpid() && lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == geteuid() && !isProcessAlive(owner))
            stale.push_back(folder);
    }
    int removed = 0;
    for (const fs::path& folder : stale)
    {
        std::error_code removeError;
        fs::remove_all(folder, removeError);
        if (removeError)
        {
            QOR::logMessage(QOR::classChannel<PlaybackDatabase>(),
                            "Can't remove the database copy of an ended playback " + folder.string() + ": " +
                                removeError.message(),
                            QOR::LL_WARNING);
            continue;
        }
        QOR::logMessage(QOR::classChannel<PlaybackDatabase>(),
                        "Removed the database copy of an ended playback: " + folder.string(), QOR::LL_REPORT);
        ++removed;
    }
    return removed;
}

PlaybackDatabase::PlaybackDatabase(const std::string& storedPath)
{
    const fs::path folder = makePrivateFolder();
    const fs::path copy = folder / fs::path(storedPath).filename();
    std::error_code error;
    const bool stored = fs::exists(storedPath, error);
    if (stored && !error)
        fs::copy_file(storedPath, copy, error);
    if (error)
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        QOR_THROW("Can't copy the replay's database " + storedPath + " to " + copy.string() + ": " + error.message());
    }
    mFolder = folder.string();
    mPath = copy.string();
}

PlaybackDatabase::~PlaybackDatabase()
{
    std::error_code error;
    fs::remove_all(mFolder, error);
    if (error)
        QOR::logMessage(QOR::classChannel<PlaybackDatabase>(),
                        "Can't remove the replay's database copy " + mFolder + ": " + error.message(), QOR::LL_WARNING);
}

} // namespace Game
