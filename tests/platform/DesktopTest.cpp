/*
 * Exercises the parts of Desktop that can be checked without a window on screen: folder lookup and
 * creation, opening a document, error output, leaving the program, the file size limit, the clock
 * and the restart that puts the heap on huge pages. Folder tests build small trees below a fresh
 * temporary folder and steer the lookup through HOME and XDG_DATA_HOME. Cases that end, limit or
 * replace the process run in a child through EXPECT_EXIT, which turns the child's exit code into
 * the result. The restart test is a pair: one test starts this program again, and a disabled probe
 * does the checking there.
 */
#include "platform/Desktop.h"
#include "qor/QorLog.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using OrvalenTest::EnvGuard;

namespace
{

// Makes one level only, so a test has to create parents before children. The result is not looked
// at; a folder that could not be made shows up in the expectations that follow.
void makeFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0755);
}
void makeFile(const std::string& path)
{
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the function returns.
    std::ofstream(path) << "x\n";
}

// Returns an empty string when the file can't be opened, which the polling loop of the shell test
// uses as its sign for "not there yet".
std::string readDesktopFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(DesktopFolders, IsDirectoryAndCreateDirectory)
{
    const std::string base = OrvalenTest::makeTempDir("desktop");
    makeFile(base + "/file");

    EXPECT_TRUE(Desktop::isDirectory(base));
    EXPECT_TRUE(Desktop::isDirectory(base + "/"));
    EXPECT_FALSE(Desktop::isDirectory(base + "/file"));
    EXPECT_FALSE(Desktop::isDirectory(base + "/missing"));

    EXPECT_TRUE(Desktop::createDirectory(base + "/new"));
    EXPECT_TRUE(Desktop::isDirectory(base + "/new"));
    EXPECT_FALSE(Desktop::createDirectory(base + "/new")) << "an existing folder is a failure";
    EXPECT_FALSE(Desktop::createDirectory(base + "/a/b")) << "one level only";
    // The parent exists here but is a file, a different failure from the missing parent one line
    // up.
    EXPECT_FALSE(Desktop::createDirectory(base + "/file/sub"));
}

TEST(DesktopFolders, ListSubdirectoriesYieldsFoldersOnlyWithoutSvn)
{
    const std::string base = OrvalenTest::makeTempDir("desktop");
    makeFile(base + "/file");
    makeFolder(base + "/a");
    makeFolder(base + "/.svn");
    // A folder below a listed one: it must stay out of the result, which holds direct children
    // only.
    makeFolder(base + "/a/deeper");
    ::symlink((base + "/a").c_str(), (base + "/link").c_str());

    // The entry put in beforehand shows that the function appends to the list and does not clear
    // it.
    std::vector<std::string> list = {"kept"};
    Desktop::listSubdirectories(base, list);
    // The system returns folder entries in no fixed order, so the found ones are sorted; the first
    // entry is left out of the sort to prove that it kept its place.
    std::sort(list.begin() + 1, list.end());
    // The link counts because it leads to a folder. The file, .svn and a/deeper are absent.
    EXPECT_EQ(list, (std::vector<std::string>{"kept", base + "/a", base + "/link"}));

    std::vector<std::string> none;
    Desktop::listSubdirectories(base + "/missing", none);
    Desktop::listSubdirectories(base + "/file", none);
    EXPECT_TRUE(none.empty());
}

TEST(DesktopFolders, UserDataFolderFollowsXdgThenHome)
{
    // One setting of both variables with the outcome it must give.
    struct Case
    {
        const char* xdg;  // null: unset
        const char* home; // null: unset
        bool found;
        const char* expected;
    };
    // A trailing slash is not doubled, as the second row shows. An empty or relative XDG_DATA_HOME
    // counts as unset and HOME decides: "relative/xdg" with /home/u gives
    // /home/u/.local/share/Orvalen/. A relative HOME is no use either, so the last row finds
    // nothing.
    const Case cases[] = {
        {"/data/xdg", "/home/u", true, "/data/xdg/Orvalen/"},
        {"/data/xdg/", "/home/u", true, "/data/xdg/Orvalen/"},
        {nullptr, "/home/u", true, "/home/u/.local/share/Orvalen/"},
        {"", "/home/u", true, "/home/u/.local/share/Orvalen/"},
        {"relative/xdg", "/home/u", true, "/home/u/.local/share/Orvalen/"},
        {nullptr, nullptr, false, ""},
        {nullptr, "relative", false, ""},
    };
    for (const Case& c : cases)
    {
        EnvGuard xdg("XDG_DATA_HOME", c.xdg);
        EnvGuard home("HOME", c.home);
        std::string path = "unchanged";
        EXPECT_EQ(Desktop::getUserDataFolder(path), c.found) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
        // The path is compared after a success only; what it holds after a failure is left open.
        if (c.found)
        {
            EXPECT_EQ(path, c.expected);
        }
    }
    EXPECT_FALSE(Desktop::isDirectory("/data/xdg")) << "finding the folder creates nothing";

    std::string data;
    Desktop::getDataFolder(data);
    EXPECT_EQ(data, "../../");
}

TEST(DesktopFolders, FindUserFolderPrefersTheLocalFolder)
{
    const std::string base = OrvalenTest::makeTempDir("userfolder");
    makeFolder(base + "/user");
    // Points at a folder that does not exist, so a lookup that wrongly went on to the per-user
    // folder would give itself away by creating it.
    EnvGuard xdg("XDG_DATA_HOME", (base + "/xdg").c_str());

    std::string path;
    EXPECT_EQ(Desktop::findUserFolder(path, base + "/user/"), Desktop::UFS_FOUND);
    EXPECT_EQ(path, base + "/user/");
    EXPECT_FALSE(Desktop::isDirectory(base + "/xdg"));
}

TEST(DesktopFolders, FindUserFolderCreatesThePerUserFolder)
{
    const std::string base = OrvalenTest::makeTempDir("userfolder");
    // A local folder that isn't there sends the lookup on to the per-user folder.
    const std::string missingLocal = base + "/no-user/";

    {
        // A fresh account: not even ~/.local/share exists yet.
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EnvGuard home("HOME", (base + "/home").c_str());
        // Only the home folder itself is made, which leaves .local, share and Orvalen for the call
        // to create.
        makeFolder(base + "/home");
        std::string path;
        EXPECT_EQ(Desktop::findUserFolder(path, missingLocal), Desktop::UFS_FOUND);
        EXPECT_EQ(path, base + "/home/.local/share/Orvalen/");
        EXPECT_TRUE(Desktop::isDirectory(path));
        // Found again on the next start.
        EXPECT_EQ(Desktop::findUserFolder(path, missingLocal), Desktop::UFS_FOUND);
    }
    {
        EnvGuard xdg("XDG_DATA_HOME", (base + "/xdg").c_str());
        // Here the base exists already and Orvalen is the one level to add.
        makeFolder(base + "/xdg");
        std::string path;
        EXPECT_EQ(Desktop::findUserFolder(path, missingLocal), Desktop::UFS_FOUND);
        EXPECT_EQ(path, base + "/xdg/Orvalen/");
        EXPECT_TRUE(Desktop::isDirectory(path));
    }
}

TEST(DesktopFolders, FindUserFolderFailures)
{
    const std::string base = OrvalenTest::makeTempDir("userfolder");
    const std::string missingLocal = base + "/no-user/";
    {
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EnvGuard home("HOME", nullptr);
        std::string path;
        // With neither variable set there is no place to try, which is reported differently from a
        // place that could not be created.
        EXPECT_EQ(Desktop::findUserFolder(path, missingLocal), Desktop::UFS_NOT_FOUND);
    }
    {
        // A file where the data folder should be: nothing can be created below it.
        makeFile(base + "/blocked");
        EnvGuard xdg("XDG_DATA_HOME", (base + "/blocked").c_str());
        std::string path;
        Desktop::FolderFailure failure;
        EXPECT_EQ(Desktop::findUserFolder(path, missingLocal, &failure), Desktop::UFS_NOT_CREATED);
        // The path names the folder that was wanted even though it was not made, while the failure
        // names the folder that stood in the way, without a closing slash.
        EXPECT_EQ(path, base + "/blocked/Orvalen/");
        EXPECT_EQ(failure.folder, base + "/blocked");
        // This is the C library's own text for ENOTDIR, so the comparison assumes its untranslated
        // messages.
        EXPECT_EQ(failure.reason, "Not a directory");
    }
    {
        // A data folder deeper than the system allows: the folders above the
        // first that can't be made are not left behind.
        std::string deep = base + "/deep";
        // 6000 characters exceed Linux's PATH_MAX of 4096, and the parts are two letters long, so
        // it is the whole path that is too long and no single name.
        while (deep.size() < 6000)
            deep += "/aa";
        EnvGuard xdg("XDG_DATA_HOME", deep.c_str());
        std::string path;
        Desktop::FolderFailure failure;
        EXPECT_EQ(Desktop::findUserFolder(path, missingLocal, &failure), Desktop::UFS_NOT_CREATED);
        EXPECT_EQ(failure.reason, "File name too long");
        // The reported folder has to be a leading piece of the requested path, however far the
        // creation got.
        EXPECT_EQ(deep.compare(0, failure.folder.size(), failure.folder), 0) << failure.folder;
        // PATH_MAX counts the closing null, so the longest usable path has PATH_MAX - 1 characters
        // and the first refused one is at least PATH_MAX long.
        EXPECT_GE(failure.folder.size(), static_cast<std::size_t>(PATH_MAX));
        // This is the topmost folder of the chain, so its absence shows that the clean-up went all
        // the way back up.
        EXPECT_FALSE(Desktop::isDirectory(base + "/deep"));
    }
}

TEST(DesktopShell, ShellOpenPassesTheTargetAsOneArgument)
{
    // A stand-in for xdg-open that records its arguments, one per line.
    const std::string bin = OrvalenTest::makeTempDir("shellopen");
    const std::string record = bin + "/record";
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(bin + "/xdg-open");
        // The arguments are collected in a second file and renamed into place, so the polling loop
        // can't read a half-written record. A target split into two arguments would give two
        // lines.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record << ".tmp\n"
               << "mv " << record << ".tmp " << record << "\n";
    }
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    EnvGuard path("PATH", (bin + ":" + (oldPath ? oldPath : "/usr/bin:/bin")).c_str());

    struct Case
    {
        std::string target;
        std::string received;
    };
    // The second target would create the file hacked if a shell ever interpreted it. The third
    // starts with a dash and must arrive as ./--help, or the opener would take it for an option.
    const Case cases[] = {
        {"docs/Manual_en.html", "docs/Manual_en.html\n"},
        {"a file; touch " + bin + "/hacked $(id)", "a file; touch " + bin + "/hacked $(id)\n"},
        {"--help", "./--help\n"},
    };
    for (const Case& c : cases)
    {
        ::unlink(record.c_str());
        Desktop::shellOpen(c.target);
        // The opener runs as a process of its own, so the record may appear after the call
        // returns. The loop waits up to 500 times 10 ms, five seconds, before the comparison
        // fails.
        for (int i = 0; i < 500 && readDesktopFile(record).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(readDesktopFile(record), c.received);
    }
    std::ifstream hacked(bin + "/hacked");
    EXPECT_FALSE(hacked.good()) << "the target must never reach a shell";
}

TEST(DesktopMessages, ErrorMessageGoesToStandardError)
{
    ::testing::internal::CaptureStderr();
    Desktop::showErrorMessage("Failed to find user directory!");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Exception!\nFailed to find user directory!\n");
}

TEST(DesktopMessages, ExitApplicationLogsAndEndsWithZero)
{
    // The pattern is a regular expression matched against the child's standard error, hence the
    // escaped brackets; the spelling has to follow the logged text exactly.
    EXPECT_EXIT(Desktop::exitApplication(), ::testing::ExitedWithCode(0), "\\[report\\] Log: Exitting from app");
}

namespace
{
/** In a child: two blocks written to the file under a limit of one block;
    exit code 0 when the first went in and the second was refused (EFBIG). */
[[noreturn]] void writePastTheFileSizeLimit(const std::string& path)
{
    const std::size_t kBlock = 4096;
    // Has to come before the writes: by default the system sends SIGXFSZ to a process that passes
    // its limit, and that signal ends it before write can return an error.
    Desktop::failWritesPastFileSizeLimit();
    rlimit limit;
    // The limit holds for the whole process and a lowered hard limit can't normally be raised
    // again, which is why this runs in a child.
    limit.rlim_cur = kBlock;
    limit.rlim_max = kBlock;
    setrlimit(RLIMIT_FSIZE, &limit);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(kBlock, 'x');
    // The first block ends exactly at the limit of 4096 bytes. The second therefore has no room at
    // all and is refused outright, where a limit inside the block would allow a short write.
    const bool first = write(file, block.data(), block.size()) == static_cast<ssize_t>(kBlock);
    const bool refused = write(file, block.data(), block.size()) == -1 && errno == EFBIG;
    // Leaves at once, without the exit handlers and the clean-up the child inherited from the test
    // program.
    _exit(first && refused ? 0 : 1);
}
} // namespace

TEST(DesktopFiles, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess)
{
    const std::string path = OrvalenTest::makeTempDir("filesize") + "/big";
    EXPECT_EXIT(writePastTheFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
}

TEST(DesktopWindow, WindowCallsWithoutAWindowDoNothing)
{
    // No window yet (before the render window exists): nothing happens, nothing fails.
    Desktop::showCursor(0, false);
    Desktop::showCursor(0, true);
    Desktop::clipCursorToWindow(0);
    Desktop::setCursorPosInClient(0, 10, 10);
    // The icon path is the one the window tests use, so the missing window is what stops this
    // call.
    Desktop::setWindowIcon(0, OrvalenTest::dataDir() + "/" + Desktop::kWindowIconFile);
}

TEST(DesktopClock, PerformanceSecondsAdvanceInSeconds)
{
    const double start = Desktop::getPerformanceSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double elapsed = Desktop::getPerformanceSeconds() - start;
    // The lower bound sits just under the 20 ms slept to allow for clock rounding. The upper one
    // catches a wrong unit: counted in milliseconds, the same pause would read about 20.
    EXPECT_GE(elapsed, 0.019);
    EXPECT_LT(elapsed, 2.0);
}

TEST(DesktopHeap, HugePageTunablesJoinWhatIsSetUnlessTheKernelOrThePlayerSaysNo)
{
    // The tunables already set (null: unset), the kernel's huge page line with the active mode in
    // brackets, and the value to restart with; an empty result means no restart.
    struct Case
    {
        const char* tunables;
        const char* kernel;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "always [madvise] never", "glibc.malloc.hugetlb=1"},
        {nullptr, "[always] madvise never", "glibc.malloc.hugetlb=1"},
        {"", "always [madvise] never", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "always [madvise] never", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        // Set already, by the restart itself or by the player: nothing to do, no second restart.
        {"glibc.malloc.hugetlb=1", "always [madvise] never", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", "always [madvise] never", ""},
        // The kernel gives no huge pages.
        {nullptr, "always madvise [never]", ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Desktop::hugePageTunables(c.tunables, c.kernel), c.expected)
            << (c.tunables ? c.tunables : "(unset)") << " / " << c.kernel;
}

namespace
{

// Without the file the line stays empty, which hugePageTunables treats like a kernel that gives no
// huge pages.
std::string kernelHugePages()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    return line;
}

/// In a child: the test program started again through the restart, running only the probe below.
void restartIntoTheProbe()
{
    ::unsetenv("GLIBC_TUNABLES");
    ::setenv("ORVALEN_HEAP_PROBE", "kept", 1);
    // readlink adds no closing null; the zeroed buffer and the one byte held back supply it.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        _exit(5);
    // Must spell the probe's suite and test name exactly; renaming the probe means changing this
    // too.
    char filter[] = "--gtest_filter=DesktopHeap.DISABLED_ProbeOfTheRestartedProgram";
    char alsoDisabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {self, filter, alsoDisabled, nullptr};
    // On success this call does not return: the restarted program takes over the process, and its
    // exit code tells whether the probe passed.
    Desktop::startWithHeapOnHugePages(argv);
    _exit(7); // not started again
}

} // namespace

TEST(DesktopHeap, TheProgramStartsAgainOnceWithItsHeapOnHugePages)
{
    if (!Desktop::heapIsTheCLibrarys())
        GTEST_SKIP() << "a sanitizer's or valgrind's heap stands in for the C library's";
    // Asked with null because the child removes GLIBC_TUNABLES before it restarts.
    if (Desktop::hugePageTunables(nullptr, kernelHugePages()).empty())
        GTEST_SKIP() << "the kernel gives no huge pages";
    EXPECT_EXIT(restartIntoTheProbe(), ::testing::ExitedWithCode(0), "");
}

// Run only by the test above, in the program it started again.
TEST(DesktopHeap, DISABLED_ProbeOfTheRestartedProgram)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    ASSERT_NE(tunables, nullptr);
    // Exact equality also shows that the setting was added once and not joined to itself by a
    // second restart.
    EXPECT_EQ(std::string(tunables), "glibc.malloc.hugetlb=1");
    // Set by the child before the restart, so it proves that the rest of the environment was
    // carried over.
    EXPECT_STREQ(std::getenv("ORVALEN_HEAP_PROBE"), "kept");
    // The process goes by the program's name in the system's lists (at most 15 letters of it).
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    const std::string program = self;
    // Linux names a process after the file it was started from, so a start through /proc/self/exe
    // would show "exe" here. The name is cut to the 15 letters that fit.
    EXPECT_EQ(name, program.substr(program.rfind('/') + 1, 15));
}
