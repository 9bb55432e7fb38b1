/*
 * Covers log lines and their mask, exceptions, assertions, listener lists and singletons. Most log
 * tests share a fixture that opens a QOR::Log on a new file, write through the global functions
 * and read the file back. The log instance and gLogMask are shared by the whole process, so one
 * log must be destroyed before another is made, and a changed mask must be put back. Without a
 * log, lines go to standard error. The last two tests log while another thread builds or destroys
 * the log, with std::cout diverted to a string.
 */
#include "game/core/ListenerManager.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using OrvalenTest::readLines;

namespace
{

/// A log on a fresh file, with the mask restored afterwards.
class LogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPath = OrvalenTest::makeTempDir("log") + "/Run.log";
        mSavedMask = QOR::gLogMask;
        mpLog.reset(new QOR::Log(mPath.c_str()));
    }
    void TearDown() override
    {
        // The log has to go before the next test makes its own, as a second live instance fails
        // the singleton assertion.
        mpLog.reset();
        QOR::gLogMask = mSavedMask;
    }

    std::string mPath;
    uint32_t mSavedMask = 0;
    std::unique_ptr<QOR::Log> mpLog;
};

/// Strips the "[h:m:s] " stamp.
std::string withoutStamp(const std::string& line)
{
    // Cuts behind the first "] ", so "[7:5:3] [system] Main: hello" becomes "[system] Main:
    // hello". The line must carry a stamp.
    return line.substr(line.find("] ") + 2);
}

} // namespace

TEST(LogFormat, LineShapePerLevel)
{
    const QOR::TimeOfDay time{7, 5, 3, 42};
    struct Case
    {
        uint32_t level;
        const char* expected;
    };
    // A level is a bit, and just a single known bit has a name: 3 is 1 and 2 together and reads as
    // unknown, like 0. The debug level alone adds the milliseconds, here 42. Numbers are not
    // padded, so five minutes past seven starts "7:5".
    const Case cases[] = {
        {1, "[7:5:3] [system] Main: hello"},    {2, "[7:5:3] [warning] Main: hello"},
        {4, "[7:5:3] [report] Main: hello"},    {8, "[7:5:3] [test] Main: hello"},
        {16, "[7:5:3:42] [debug] Main: hello"}, {3, "[7:5:3] [<UNKNOWN>] Main: hello"},
        {0, "[7:5:3] [<UNKNOWN>] Main: hello"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QOR::formatLogLine("Main", "hello", c.level, time), c.expected) << c.level;
}

TEST(LogFormat, ChannelOfAClassIsItsQualifiedName)
{
    for (int time = 0; time < 2; ++time) // the second time from what the first one learnt
    {
        EXPECT_EQ(QOR::classChannel<QOR::Log>(), "class QOR::Log");
        EXPECT_EQ(QOR::classChannel(typeid(QOR::Exception)), "class QOR::Exception");
    }
}

TEST(LogFormat, AddressesReadAsAStreamWritesThem)
{
    int local = 0;
    // How a stream writes a pointer is up to the standard library, so the expected text is taken
    // from a stream instead of being spelled out. The samples include null and an address with all
    // bits set.
    const void* const addresses[] = {nullptr, &local, reinterpret_cast<const void*>(std::uintptr_t(0x10)),
                                     reinterpret_cast<const void*>(~std::uintptr_t(0))};
    for (const void* address : addresses)
    {
        std::ostringstream stream;
        stream << address;
        EXPECT_EQ(QOR::addressText(address), stream.str());
    }
}

TEST_F(LogFixture, MaskDecidesWhatIsWritten)
{
    // 7 is 1 + 2 + 4, so levels 8 and 16 share no bit with it and are dropped. The call without a
    // channel is logged under "Log".
    QOR::gLogMask = 7;
    QOR::logMessage("Main", "kept system", 1);
    QOR::logMessage("Main", "kept two bits", 3);
    QOR::logMessage("Main", "dropped debug", 16);
    QOR::logMessage("Main", "dropped test", 8);
    QOR::logMessage("no channel", 4);

    const auto lines = readLines(mPath);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(withoutStamp(lines[0]), "[system] Main: kept system");
    EXPECT_EQ(withoutStamp(lines[1]), "[<UNKNOWN>] Main: kept two bits");
    EXPECT_EQ(withoutStamp(lines[2]), "[report] Log: no channel");
}

TEST_F(LogFixture, LinesBelowTheMaskAreNeverBuilt)
{
    // The channel and the message of a line the mask leaves out are not even
    // evaluated; a written line is built once and reads as logMessage writes it.
    struct Case
    {
        uint32_t mask;
        uint32_t level;
        int built; ///< evaluations of the channel and of the message
        std::size_t lines;
    };
    // One shared bit is enough: debug with warning passes mask 7 through the warning bit, though
    // debug alone does not. Mask 0 drops even system lines. A count of 2 means the channel and the
    // message were built once each.
    const Case cases[] = {
        {7, QOR::LL_DEBUG, 0, 0},
        {7, QOR::LL_TEST, 0, 0},
        {0, QOR::LL_SYSTEM, 0, 0},
        {7, QOR::LL_REPORT, 2, 1},
        {7, QOR::LL_DEBUG | QOR::LL_WARNING, 2, 1},
        {255, QOR::LL_DEBUG, 2, 1},
    };
    for (const Case& c : cases)
    {
        // The old log must be destroyed first. A lone reset(new ...) would construct the new log
        // while the old one still lives and fail the singleton assertion.
        mpLog.reset();
        mpLog.reset(new QOR::Log(mPath.c_str())); // a fresh, empty file
        QOR::gLogMask = c.mask;
        int built = 0;
        const auto channel = [&built] {
            ++built;
            return std::string("Main");
        };
        const auto message = [&built] {
            ++built;
            return std::string("line ") + std::to_string(7);
        };
        // The two calls stand inside the macro's arguments on purpose: passed to a plain function
        // they would run whatever the mask says.
        QOR_LOG(channel(), message(), c.level);
        EXPECT_EQ(built, c.built) << c.mask << " " << c.level;
        const auto lines = readLines(mPath);
        ASSERT_EQ(lines.size(), c.lines) << c.mask << " " << c.level;
        if (c.lines)
        {
            const std::string line = withoutStamp(lines[0]);
            EXPECT_EQ(line.substr(line.find("] ") + 2), "Main: line 7");
        }
    }
}

TEST_F(LogFixture, DebugLinesCarryMillisecondsWhenTheMaskAllows)
{
    QOR::gLogMask = 255;
    QOR::logMessage("Main", "dbg", 16);
    QOR::logMessage("Main", "sys", 1);
    const auto lines = readLines(mPath);
    ASSERT_EQ(lines.size(), 2u);
    // Keeps the text before the first ']', so the colon after the channel is not counted. Hours,
    // minutes and seconds need two colons, milliseconds a third.
    const std::string debugStamp = lines[0].substr(0, lines[0].find(']'));
    const std::string systemStamp = lines[1].substr(0, lines[1].find(']'));
    EXPECT_EQ(std::count(debugStamp.begin(), debugStamp.end(), ':'), 3);
    EXPECT_EQ(std::count(systemStamp.begin(), systemStamp.end(), ':'), 2);
}

TEST_F(LogFixture, FileStartsEmptyAndRawWritesIgnoreTheMask)
{
    mpLog.reset();
    {
        // The unnamed stream closes at the end of the statement, so the old text is in the file
        // before the log reopens it and has to empty it.
        std::ofstream(mPath) << "old content\n";
    }
    mpLog.reset(new QOR::Log(mPath.c_str()));
    // With mask 0 logMessage would write nothing, so the four lines below show that print and
    // printLine bypass the mask.
    QOR::gLogMask = 0;
    mpLog->print("raw");
    mpLog->print(12);
    mpLog->print(0.5f);
    QOR::Log::printLine("raw through the live log");
    EXPECT_EQ(readLines(mPath), (std::vector<std::string>{"raw", "12", "0.5", "raw through the live log"}));
}

TEST_F(LogFixture, ExceptionTextAndBannerEvenWhenCaught)
{
    try
    {
        // Constructing the exception with a file and line is what writes the banner; the handler
        // below logs nothing itself.
        throw QOR::Exception("Bad thing", "Loader.cpp", 58);
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_STREQ(e.what(), "Bad thing\nThrown in Loader.cpp on line 58");
        EXPECT_EQ(e.getFile(), "Loader.cpp");
        EXPECT_EQ(e.getLine(), 58);
    }
    const auto lines = readLines(mPath);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "---------------------------------  Exception!  ---------------------------------");
    EXPECT_EQ(lines[1], "Bad thing");
    EXPECT_EQ(lines[2], "Thrown in Loader.cpp on line 58");
    EXPECT_EQ(lines[3], std::string(80, '-'));
}

TEST_F(LogFixture, RethrownOutsideErrorIsNotLogged)
{
    // With a message alone there is no place to report: what() stays the bare text and nothing is
    // logged.
    QOR::Exception e("device lost");
    EXPECT_STREQ(e.what(), "device lost");
    EXPECT_TRUE(e.getFile().empty());
    EXPECT_TRUE(readLines(mPath).empty());
}

TEST_F(LogFixture, SecondLogFailsTheSingletonAssertion)
{
    EXPECT_ASSERTION(QOR::Log second(nullptr), "mSingle == NULL");
}

TEST(LogWithoutInstance, FallsBackToStandardError)
{
    // The test needs a process without a live log, or the lines would not go to standard error.
    ASSERT_EQ(QOR::Log::singlePtr(), nullptr);
    testing::internal::CaptureStderr();
    QOR::logMessage("Main", "orphan line", 1);
    QOR::Exception e("orphan", "X.cpp", 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[system] Main: orphan line\n"), std::string::npos);
    EXPECT_NE(err.find("Exception!"), std::string::npos);
    EXPECT_NE(err.find("Thrown in X.cpp on line 3"), std::string::npos);
}

TEST(LogWithoutInstance, SingleAccessorAsserts)
{
    EXPECT_ASSERTION(QOR::Log::single(), "mSingle != NULL");
}

TEST(Assertions, TextWithAndWithoutMessage)
{
    EXPECT_EQ(QOR::formatAssertionMessage("a < b", "File.cpp", 12), "Assertion Failed: a < b\nFile: File.cpp Line: 12");
    EXPECT_EQ(QOR::formatAssertionMessage("x", "F.cpp", 1, "\"Run name not found\""),
              "Assertion Failed: x\nFile: F.cpp Line: 1\nMessage: \"Run name not found\"");
    // Overlong text is cut: the result is 999 characters in all, including the "Assertion Failed:
    // " in front.
    const std::string longCondition(3000, 'c');
    EXPECT_EQ(QOR::formatAssertionMessage(longCondition.c_str(), "F.cpp", 1).size(), 999u);
}

TEST(Assertions, MessageIsPrintedAsWritten)
{
    const int limit = 3;
    try
    {
        QOR_ASSERT_MSG(limit > 5, "Run name not found");
        // Reached just when the macro lets a false condition pass; here a failed assertion arrives
        // as an exception.
        FAIL() << "no assertion";
    }
    catch (const OrvalenTest::AssertionFailure& e)
    {
        const std::string text = e.what();
        // rfind with position 0 tests for a prefix without searching further. The path and line
        // are left out of the comparison, as they change with the build and with edits.
        EXPECT_EQ(text.rfind("Assertion Failed: limit > 5\nFile: ", 0), 0u);
        // The quotes of the literal are part of the printed message.
        EXPECT_NE(text.find("\nMessage: \"Run name not found\""), std::string::npos);
    }
}

namespace
{
// Empty, because the tests compare just the addresses of listeners.
struct Listener
{
};
struct Source : ListenerManager<Listener>
{
};
}

TEST(ListenerManager, AddRemoveAndOrder)
{
    Source source;
    Listener a, b, c;
    EXPECT_TRUE(source.addListener(&a));
    EXPECT_TRUE(source.addListener(&b));
    // A duplicate is refused with false and leaves the order as it was. A null pointer, by
    // contrast, fails an assertion.
    EXPECT_FALSE(source.addListener(&a));
    EXPECT_TRUE(source.addListener(&c));
    EXPECT_EQ(source.getListeners(), (std::vector<Listener*>{&a, &b, &c}));
    EXPECT_TRUE(source.removeListener(&b));
    EXPECT_FALSE(source.removeListener(&b));
    EXPECT_EQ(source.getListeners(), (std::vector<Listener*>{&a, &c}));
    EXPECT_ASSERTION(source.addListener(nullptr), "pListenerTemplate");
    EXPECT_ASSERTION(source.removeListener(nullptr), "pListenerTemplate");
}

namespace
{
struct Manager : QOR::Singleton<Manager>
{
    int value = 7;
};
struct Base
{
    // Base takes up room of its own, so the singleton part need not start where the whole object
    // does, and a pointer that is not adjusted could show up as a wrong address or value.
    virtual ~Base() = default;
    int pad = 0;
};
/// The singleton base is not the first base: single() must still answer the whole object.
struct Derived : Base, QOR::Singleton<Derived>
{
    int value = 9;
};
}

TEST(Singleton, LifetimeAndSecondInstance)
{
    EXPECT_ASSERTION(Manager::single(), "mSingle != NULL");
    {
        Manager first;
        EXPECT_EQ(&Manager::single(), &first);
        EXPECT_ASSERTION(Manager second, "mSingle == NULL");
    }
    // Leaving the scope destroyed the instance and cleared the pointer, so a new one could be
    // made.
    EXPECT_EQ(Manager::singlePtr(), nullptr);
    Derived d;
    EXPECT_EQ(&Derived::single(), &d);
    EXPECT_EQ(Derived::single().value, 9);
}

TEST(LogAcrossThreads, LinesFromAnotherThreadWhileTheLogComesAndGoes)
{
    // A thread that logs while the main thread makes and destroys the log
    // must find either a whole log or none. Its lines go nowhere: the log's
    // standard output is muted, and it only logs while a log is meant to
    // exist, so at most a stray line per round reaches standard error.
    const std::string path = OrvalenTest::makeTempDir("logthreads") + "/Run.log";
    std::ostringstream muted;
    // std::cout is shared by the whole process. Its buffer must be put back before muted is
    // destroyed, and after the worker has stopped writing.
    std::streambuf* const savedOut = std::cout.rdbuf(muted.rdbuf());
    std::atomic<bool> logExists(false);
    std::atomic<bool> stop(false);
    std::atomic<int> written(0);
    std::thread worker([&] {
        while (!stop)
        {
            if (!logExists)
                continue;
            QOR::logMessage("Worker", "line", QOR::LL_SYSTEM);
            ++written;
        }
    });
    for (int round = 0; round < 300; ++round)
    {
        std::unique_ptr<QOR::Log> log(new QOR::Log(path.c_str()));
        logExists = true;
        // Each round waits for three more lines, say from 10 to 13, so the worker is busy logging
        // when the log is destroyed.
        const int target = written + 3;
        while (written < target)
            std::this_thread::yield();
        // Cleared before the log's destructor runs at the end of the round. The worker may already
        // be past its check, and that overlap is what the test is after.
        logExists = false;
    }
    stop = true;
    worker.join();
    std::cout.rdbuf(savedOut);
    EXPECT_EQ(QOR::Log::singlePtr(), nullptr);
    EXPECT_NE(muted.str().find("[system] Worker: line\n"), std::string::npos);
}

TEST(LogAcrossThreads, NothingGoesThroughALogStillBeingBuilt)
{
    // The log's file is a pipe, so building the log stops in opening it
    // until the test opens the other end: the log is registered as the
    // singleton but not whole yet. Lines from another thread in that window
    // must take the path for "no log" (standard error); once the log is
    // built they reach its output and its file whole.
    const std::string path = OrvalenTest::makeTempDir("logpipe") + "/Run.log";
    // Without the pipe the log would open an ordinary file and never stall, so the test cannot go
    // on if this fails.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::ostringstream muted;
    std::streambuf* const savedOut = std::cout.rdbuf(muted.rdbuf());

    std::unique_ptr<QOR::Log> log;
    // The variable log is assigned after the constructor returns, so this thread must leave it
    // alone until the join and watch singlePtr() instead.
    std::thread builder([&] { log.reset(new QOR::Log(path.c_str())); });
    while (!QOR::Log::singlePtr())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // now blocked in opening the pipe

    testing::internal::CaptureStderr();
    QOR::logMessage("Worker", "early", QOR::LL_SYSTEM);
    QOR::Exception early("early exception", "Early.cpp", 1);
    QOR::Log::printLine("early raw line");
    // Must return as well while the log is half built, not wait for it.
    QOR::Log::flushLive();
    const std::string earlyErr = testing::internal::GetCapturedStderr();

    // Has to come before the join: the builder is waiting for a reader, and joining first would
    // hang for good.
    const int reader = open(path.c_str(), O_RDONLY); // lets the builder open its end
    builder.join();
    QOR::logMessage("Worker", "late", QOR::LL_SYSTEM);
    // Destroying the log closes the writing end. The late line waits in the pipe's buffer, and
    // read() then returns 0 after it, which ends the loop below; with the writer still open it
    // would block.
    log.reset();
    std::string fileText;
    char buffer[4096];
    for (ssize_t got; reader >= 0 && (got = read(reader, buffer, sizeof(buffer))) > 0;)
        fileText.append(buffer, static_cast<size_t>(got));
    if (reader >= 0)
        close(reader);
    std::cout.rdbuf(savedOut);

    EXPECT_NE(earlyErr.find("[system] Worker: early\n"), std::string::npos);
    EXPECT_NE(earlyErr.find("early exception\nThrown in Early.cpp on line 1\n"), std::string::npos);
    EXPECT_NE(earlyErr.find("early raw line\n"), std::string::npos);
    // Checked after std::cout has its buffer back, since a failed ASSERT leaves the test at once.
    ASSERT_GE(reader, 0);
    const std::string lateLine = "[system] Worker: late\n";
    for (const std::string& written : {muted.str(), fileText})
    {
        EXPECT_EQ(written.find("early"), std::string::npos) << written;
        // A shorter text would make the subtraction below wrap around and substr throw.
        ASSERT_GE(written.size(), lateLine.size()) << written;
        EXPECT_EQ(written.substr(written.size() - lateLine.size()), lateLine);
        // Together with the matching end, a single newline means the late line is the whole
        // output, with nothing but its stamp in front.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    }
}
