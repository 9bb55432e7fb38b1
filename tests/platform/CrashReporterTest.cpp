/*
 * Crashes a child process on purpose and checks what the crash reporter leaves behind. The parent
 * tests start the child test with a dump folder, a way to crash and a notes path; the child
 * installs the reporter and dies. The callback writes its arguments and the kind of thread it ran
 * on to the notes file, since the child's memory is gone by the time the parent looks. The parent
 * then compares the exit signal, the dump and the notes.
 */
#include "platform/CrashReporter.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

const char* const kFolderSetting = "ORVALEN_CRASH_FOLDER";
const char* const kHowSetting = "ORVALEN_CRASH_HOW";
const char* const kNotesSetting = "ORVALEN_CRASH_NOTES";

// Set by the thread about to crash, just before it does, so the callback can tell whether it runs
// on that same thread.
long gCrashedThread = 0;
std::string gNotesPath;

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Notes what it was told, and on which thread.
bool noteCrash(const std::string& folder, const std::string& id, bool succeeded)
{
    const long thread = syscall(SYS_gettid);
    std::ofstream(gNotesPath.c_str()) << folder << "\n"
                                      << id << "\n"
                                      << succeeded << "\n"
                                      << (thread == gCrashedThread ? "crashed thread" : "handler thread") << "\n";
    return true;
}

// The sanitizers are off here so that the bad write reaches the processor and raises a real
// SIGSEGV instead of their own report.
__attribute__((no_sanitize_address, no_sanitize_undefined, noinline)) void writeThrough(volatile int* pointer)
{
    *pointer = 1;
}

// Volatile, so the compiler cannot assume the recursion is endless and drop it.
volatile bool gDeeper = true;

/// Recurses until the thread's stack runs out.
__attribute__((noinline)) int recurseDeeper(int depth)
{
    // A kilobyte per call uses the stack up quickly, and reading the frame after the recursive
    // call keeps that call from becoming a loop.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (gDeeper)
        return recurseDeeper(depth + 1) + frame[0];
    return frame[0];
}

// Run only as the child of the tests below: installs the reporter and crashes.
TEST(CrashReporterChild, CrashesAsTold)
{
    const char* folder = OrvalenTest::childSetting(kFolderSetting);
    const char* how = OrvalenTest::childSetting(kHowSetting);
    const char* notes = OrvalenTest::childSetting(kNotesSetting);
    // In an ordinary run of the whole suite the settings are absent, and the test must not crash
    // it.
    if (!folder || !how || !notes)
        GTEST_SKIP() << "started by the crash reporter tests only";
    gNotesPath = notes;
    gCrashedThread = syscall(SYS_gettid);
    ASSERT_TRUE(CrashReporter::install(folder, &noteCrash));
    // A second install is refused while the first is in place.
    ASSERT_FALSE(CrashReporter::install(folder, &noteCrash));
    const std::string what = how;
    // The address goes through atoi so that the compiler cannot see a constant bad pointer; 16 is
    // the 0x10 looked for in the dump.
    if (what == "segv")
        writeThrough(reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(std::atoi("16"))));
    else if (what == "abort")
        std::abort();
    else if (what == "thread stack")
    {
        // A thread the game starts makes its signal stack first; it then runs out of its own.
        std::thread([] {
            const CrashReporter::ThreadSignalStack signalStack;
            gCrashedThread = syscall(SYS_gettid);
            recurseDeeper(0);
        }).join();
    }
    else
        std::raise(std::atoi(how));
    // Leaves with a plain exit code, so a crash that never happened shows in the parent as a child
    // without a signal.
    std::_Exit(0); // not reached when the crash is caught
}

TEST(CrashReporter, AFatalSignalLeavesADumpAndCallsBackOnTheHandlerThread)
{
    struct Case
    {
        const char* how;
        int signal;
    };
    // Numbers are raised as they stand, and each is paired with the signal it has on Linux.
    // Running out of stack arrives as SIGSEGV.
    const Case cases[] = {
        {"segv", SIGSEGV}, {"abort", SIGABRT}, {"7", SIGBUS}, {"4", SIGILL}, {"8", SIGFPE}, {"thread stack", SIGSEGV},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        const std::string folder = OrvalenTest::makeTempDir("crash") + "/";
        const std::string notes = OrvalenTest::makeTempDir("notes") + "/callback.txt";
        const OrvalenTest::ChildOutcome outcome =
            OrvalenTest::runChildTest("CrashReporterChild.CrashesAsTold", {std::string(kFolderSetting) + "=" + folder,
                                                                           std::string(kHowSetting) + "=" + c.how,
                                                                           std::string(kNotesSetting) + "=" + notes});
        ASSERT_FALSE(outcome.timedOut);
        EXPECT_TRUE(outcome.signalled) << outcome.errorText;
        // The reporter must not swallow the crash: the child still dies of the original signal.
        EXPECT_EQ(outcome.signal, c.signal) << outcome.errorText;

        std::vector<fs::path> dumps;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".dmp")
                dumps.push_back(entry.path());
        // Asserted, not expected, because the first entry is used right after.
        ASSERT_EQ(dumps.size(), 1u) << outcome.errorText;
        const std::string id = dumps[0].stem().string();
        // The file name is a random UUID: version digit 4, then 8, 9, a or b as the variant.
        EXPECT_TRUE(
            std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
            << id;
        const std::string dump = readFile(dumps[0].string());
        EXPECT_EQ(dump.find("Orvalen crash dump\nsignal: " + std::to_string(c.signal) + "\n"), 0u) << dump;
        if (std::string(c.how) == "segv")
        {
            EXPECT_NE(dump.find("address: 0x10\n"), std::string::npos) << dump;
        }
        EXPECT_TRUE(std::regex_search(dump, std::regex("\nthread: [0-9]+\nbacktrace:\n(0x[0-9a-f]+\n){3,}"))) << dump;

        // The callback gets the same id as the file name, and 1 for a dump that was written.
        EXPECT_EQ(readFile(notes), folder + "\n" + id + "\n1\nhandler thread\n");
    }
}

TEST(CrashReporter, ADumpThatCannotBeWrittenIsStillReported)
{
    // The last folder is never created, so writing the dump fails.
    const std::string folder = OrvalenTest::makeTempDir("crash") + "/missing/";
    const std::string notes = OrvalenTest::makeTempDir("notes") + "/callback.txt";
    const OrvalenTest::ChildOutcome outcome =
        OrvalenTest::runChildTest("CrashReporterChild.CrashesAsTold",
                                  {std::string(kFolderSetting) + "=" + folder, std::string(kHowSetting) + "=abort",
                                   std::string(kNotesSetting) + "=" + notes});
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.signalled);
    EXPECT_EQ(outcome.signal, SIGABRT);
    const std::string told = readFile(notes);
    // The callback still gets a 36-character id, now with 0 for the failed dump.
    EXPECT_TRUE(std::regex_match(told, std::regex(folder + "\n[0-9a-f-]{36}\n0\nhandler thread\n"))) << told;
}

} // namespace
