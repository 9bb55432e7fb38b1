/*
 * Checks that a replay plays on a private copy of its stored database, made in its own folder
 * under the temporary folder and gone once the playback object is destroyed. Each test first
 * builds a guard that points TMPDIR at an empty folder, then creates playback objects, so whatever
 * they leave behind shows up in the guard's listing. TMPDIR belongs to the whole process, so the
 * guard must outlive the playbacks it watches. The later tests cover a missing stored database,
 * refused copies and the sweep of folders left by ended processes.
 */
#include "game/app/PlaybackDatabase.h"
#include "qor/QorException.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

/** The system's temporary folder, TMPDIR, pointed at a new folder of the
    test's for as long as this lives. */
class PlaybackTemporaryFolder
{
public:
    PlaybackTemporaryFolder() : mRoot(OrvalenTest::makeTempDir("playback")), mFolder(mRoot + "/tmp")
    {
        const char* before = std::getenv("TMPDIR");
        // The text is copied because the pointer from getenv may no longer hold the old value once
        // setenv has run.
        if (before)
            mBefore.reset(new std::string(before));
        // The folder is made before TMPDIR changes: if this throws, the destructor won't run, and
        // the variable is still as it was.
        fs::create_directory(mFolder);
        setenv("TMPDIR", mFolder.c_str(), 1);
    }
    ~PlaybackTemporaryFolder()
    {
        if (mBefore)
            setenv("TMPDIR", mBefore->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // A copy would restore TMPDIR a second time, perhaps while another guard is in use.
    PlaybackTemporaryFolder(const PlaybackTemporaryFolder&) = delete;
    PlaybackTemporaryFolder& operator=(const PlaybackTemporaryFolder&) = delete;

    /// A folder of the test's beside the temporary one.
    const std::string& root() const { return mRoot; }
    const std::string& folder() const { return mFolder; }
    // Lists direct children only, in no fixed order, so a comparison with more than one name would
    // need sorting.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    // Must stay declared before mFolder, whose initial value is built from it.
    std::string mRoot;
    std::string mFolder;
    std::unique_ptr<std::string> mBefore; ///< TMPDIR as it was; null when unset
};

// A file that can't be opened reads as an empty string, so a match with non-empty bytes also shows
// that the file exists.
std::string playbackFileBytes(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The unnamed stream closes at the end of the statement, so the bytes
// can be read back straight away.
void writePlaybackFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

TEST(PlaybackDatabase, APlaybackRunsOnAPrivateCopyThatGoesWithEverythingInIt)
{
    PlaybackTemporaryFolder temporary;
    fs::create_directory(temporary.root() + "/replays");
    const std::string stored = temporary.root() + "/replays/spring-farm.db";
    const std::string bytes("SQLite format 3\0\x10\0\x01\x01", 22);
    writePlaybackFile(stored, bytes);
    {
        Game::PlaybackDatabase first(stored);
        Game::PlaybackDatabase second(stored);
        EXPECT_EQ(fs::path(first.getPath()).filename().string(), "spring-farm.db");
        EXPECT_EQ(fs::path(first.getPath()).parent_path().string(), first.getFolder());
        EXPECT_EQ(fs::path(first.getFolder()).parent_path().string(), temporary.folder());
        EXPECT_NE(first.getFolder(), second.getFolder()) << "two playbacks never share a copy";
        EXPECT_EQ(playbackFileBytes(first.getPath()), bytes);
        EXPECT_EQ(fs::status(first.getFolder()).permissions(), fs::perms::owner_all);

        // What the playback writes stays in its copy.
        writePlaybackFile(first.getPath(), "changed by play");
        // A file the playback object didn't make itself: its folder must go with this inside too.
        writePlaybackFile(first.getPath() + "-journal", "left by the database");
        EXPECT_EQ(playbackFileBytes(stored), bytes);
        EXPECT_EQ(playbackFileBytes(second.getPath()), bytes);
    }
    // Both playbacks ended with the block above, so their folders must be gone while the stored
    // file stays as it was.
    EXPECT_EQ(temporary.entries(), std::vector<std::string>());
    EXPECT_EQ(playbackFileBytes(stored), bytes);
}

TEST(PlaybackDatabase, AReplayWithoutAStoredDatabasePlaysOnANewOne)
{
    PlaybackTemporaryFolder temporary;
    const std::string stored = temporary.root() + "/spring-farm.db";
    {
        Game::PlaybackDatabase copy(stored);
        EXPECT_EQ(fs::path(copy.getPath()).filename().string(), "spring-farm.db");
        EXPECT_TRUE(fs::is_directory(copy.getFolder()));
        EXPECT_FALSE(fs::exists(copy.getPath())) << "the database is made where the copy would be";
        writePlaybackFile(copy.getPath(), "made by play");
    }
    // Playing creates a database in the copy's place only; nothing is written back to the stored
    // path.
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_EQ(temporary.entries(), std::vector<std::string>());
}

TEST(PlaybackDatabase, ACopyThatCantBeMadeIsRefusedAndLeavesNothing)
{
    struct Case
    {
        const char* what;
        bool storedIsFolder;  ///< a folder stands where the database is stored
        bool temporaryIsFile; ///< TMPDIR names a file
        const char* message;  ///< how the refusal starts
    };
    const Case cases[] = {
        {"a folder as the stored database", true, false, "Can't copy the replay's database "},
        {"a file as the temporary folder", false, true, "No temporary folder for a replay's database: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlaybackTemporaryFolder temporary;
        const std::string stored = temporary.root() + "/spring-farm.db";
        if (c.storedIsFolder)
            fs::create_directory(stored);
        else
            writePlaybackFile(stored, "stored");
        const std::string notAFolder = temporary.root() + "/not-a-folder";
        if (c.temporaryIsFile)
        {
            writePlaybackFile(notAFolder, "a file");
            setenv("TMPDIR", notAFolder.c_str(), 1);
        }
        // Stays empty if nothing is thrown, and the prefix check below then fails.
        std::string text;
        try
        {
            Game::PlaybackDatabase copy(stored);
        }
        catch (const QOR::Exception& e)
        {
            text = e.what();
        }
        EXPECT_EQ(text.compare(0, std::string(c.message).size(), c.message), 0) << text;
        if (c.storedIsFolder)
        {
            EXPECT_NE(text.find(stored), std::string::npos) << text;
        }
        // In the first case TMPDIR still names this folder, so a copy's folder left after the
        // refusal would be listed here.
        EXPECT_EQ(temporary.entries(), std::vector<std::string>());
    }
}

TEST(PlaybackDatabase, FoldersThatEndedPlaybacksLeftGoAtTheNextStart)
{
    PlaybackTemporaryFolder temporary;
    const std::string ended = std::to_string(OrvalenTest::endedProcessId());
    const std::string outside = temporary.root() + "/outside";
    fs::create_directory(outside);
    writePlaybackFile(outside + "/keep.txt", "not the game's");
    enum Kind
    {
        kFolder,
        kFile,
        // Following the link while removing would delete keep.txt, which the last check looks for.
        kLink, ///< to the folder outside
    };
    struct Case
    {
        std::string name;
        Kind kind;
        bool removed;
    };
    // Only the first row has all it takes: the prefix, an ended process's number, a dash, a
    // non-empty ending and a real folder. The others each miss one condition. In "1a2b3c4d" the
    // leading 1 is not a process number, since no dash follows it.
    const Case cases[] = {
        {"orvalen-replay-" + ended + "-1a2b", kFolder, true},
        {"orvalen-replay-" + std::to_string(getpid()) + "-3c4d", kFolder, false},  // this process's
        {"orvalen-replay-" + std::to_string(getppid()) + "-5e6f", kFolder, false}, // a process that runs
        {"orvalen-replay-" + ended + "-7a8b", kLink, false},
        {"orvalen-replay-" + ended + "-9c0d", kFile, false},
        {"orvalen-replay-1a2b3c4d", kFolder, false}, // no process named
        {"orvalen-replay-" + ended + "-", kFolder, false},
        {"other-replay-" + ended + "-1a2b", kFolder, false},
    };
    for (const Case& c : cases)
    {
        const std::string path = temporary.folder() + "/" + c.name;
        if (c.kind == kFolder)
        {
            fs::create_directory(path);
            // Makes the folder non-empty, so removing it has to take its contents as well.
            writePlaybackFile(path + "/farm.db", "a copy");
        }
        else if (c.kind == kFile)
            writePlaybackFile(path, "a file");
        else
            fs::create_directory_symlink(outside, path);
    }
    // Started before the sweep, so its live folder is among those examined.
    Game::PlaybackDatabase running(temporary.root() + "/farm.db");

    EXPECT_EQ(Game::PlaybackDatabase::removeStaleFolders(), 1);
    for (const Case& c : cases)
    {
        // symlink_status looks at the link itself, not at the folder it points to.
        EXPECT_EQ(fs::exists(fs::symlink_status(temporary.folder() + "/" + c.name)), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_directory(running.getFolder())) << "a running playback keeps its copy";
    EXPECT_EQ(playbackFileBytes(outside + "/keep.txt"), "not the game's");
}

} // namespace
