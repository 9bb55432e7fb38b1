#include "game/app/PlaybackDatabase.h"

#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <filesystem>
#include <random>
#include <sstream>
#include <system_error>

namespace Game
{

namespace
{
namespace fs = std::filesystem;

/// How the private folders' names start; a random number follows.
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
        name << kPlaybackFolderPrefix << std::hex << device() << device();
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
} // namespace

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
                        "Can't remove the replay's database copy " + mFolder + ": " + error.message(),
                        QOR::LL_WARNING);
}

} // namespace Game
