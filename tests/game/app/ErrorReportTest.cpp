/*
 * Checks how failures are reported to the developers and what the player is told about it. The
 * first tests call the posting and text functions directly, with loopback HTTP servers that record
 * what they receive or fail on purpose. The later ones run a single test of this program as a
 * child process, which sets up reporting as the game does and then fails an assertion or raises
 * SIGSEGV. The child learns its user folder, server and way to fail from three settings. Once it
 * has ended, the parent compares its exit, its error text, the files in the folder and the
 * recorded request.
 */
#include "game/app/ErrorReport.h"
#include "game/core/AppConfig.h"
#include "platform/CrashReporter.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using OrvalenTest::FormPart;
using OrvalenTest::HttpReply;
using OrvalenTest::HttpRequest;
using OrvalenTest::LoopbackHttpServer;

// The parent passes these settings by name and the child looks them up by the same names; the
// child skips itself when one is absent.
const char* const kUserSetting = "ORVALEN_REPORT_USER";
const char* const kHostSetting = "ORVALEN_REPORT_HOST";
const char* const kFailSetting = "ORVALEN_REPORT_FAIL";
const char* const kRevision = "4711";

// A file that cannot be opened reads as an empty string, so a comparison of contents alone does
// not show that the file exists.
std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode keeps zero bytes and line ends as given. The stream is a temporary that closes at
// the end of the statement, so the file is complete when the function returns.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path.c_str(), std::ios::binary) << text;
}

// Keeps the order of the form. Asserting on this list first is what lets the tests reach for parts
// by index afterwards.
std::vector<std::string> partNames(const std::vector<FormPart>& parts)
{
    std::vector<std::string> names;
    for (const FormPart& part : parts)
        names.push_back(part.name);
    return names;
}

// Only the host differs between callers; the address and revision are fixed so that the tests can
// compare against them.
Game::ReportSettings settingsFor(const std::string& host)
{
    Game::ReportSettings settings;
    settings.host = host;
    settings.supportAddress = "help@example.org";
    settings.revision = kRevision;
    return settings;
}

/// A user folder with both logs.
std::string makeUserFolder()
{
    // The closing slash belongs to the folder's name, as file names are appended to it directly.
    const std::string folder = OrvalenTest::makeTempDir("report") + "/";
    writeFile(folder + "Run.log", "run log line\n");
    writeFile(folder + "Ogre.log", "engine log line\n");
    return folder;
}

TEST(ErrorReport, PostsTheRevisionAndTheFilesAsAMultipartForm)
{
    LoopbackHttpServer server([](const HttpRequest&) { return LoopbackHttpServer::reply("ok", 200); });
    const std::string folder = makeUserFolder();
    // The length is given because the text holds a zero byte: without it the string would end
    // after "dump", and the test would not show that binary content arrives whole.
    writeFile(folder + "crash.dmp", std::string("dump\0bytes", 10));
    struct Case
    {
        const char* kind;
        // An empty path means there is no dump, and the form then has no such part.
        std::string dump;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"assertmsg", "", {"revision", "runlog", "ogrelog"}},
        {"dump", folder + "crash.dmp", {"revision", "runlog", "ogrelog", "dump"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Both cases post to the same server, so the count is taken before each one and must grow
        // by exactly one.
        const std::size_t before = server.requests().size();
        EXPECT_TRUE(
            Game::postReport(settingsFor(server.url()), c.kind, folder + "Run.log", folder + "Ogre.log", c.dump));
        ASSERT_EQ(server.requests().size(), before + 1);
        const HttpRequest request = server.requests().back();
        EXPECT_EQ(request.method, "POST");
        // The kind of report is the last piece of the path, so the server can tell a failed
        // assertion from a crash.
        EXPECT_EQ(request.path, std::string("/devel/") + c.kind);
        const std::vector<FormPart> parts = OrvalenTest::parseMultipartForm(request);
        ASSERT_EQ(partNames(parts), c.fields);
        EXPECT_EQ(parts[0].content, kRevision);
        EXPECT_EQ(parts[1].fileName, "Run.log");
        EXPECT_EQ(parts[1].content, "run log line\n");
        EXPECT_EQ(parts[2].fileName, "Ogre.log");
        EXPECT_EQ(parts[2].content, "engine log line\n");
        if (parts.size() == 4)
        {
            EXPECT_EQ(parts[3].fileName, "crash.dmp");
            EXPECT_EQ(parts[3].content, std::string("dump\0bytes", 10));
        }
    }
}

TEST(ErrorReport, AMissingLogStillLeavesTheRestOfTheReport)
{
    LoopbackHttpServer server([](const HttpRequest&) { return LoopbackHttpServer::reply("ok"); });
    const std::string folder = OrvalenTest::makeTempDir("report") + "/";
    writeFile(folder + "Run.log", "early failure\n");
    // Ogre.log was not written here, as when the game fails before the engine starts. Its part is
    // still sent, with its file name and no content, so the form keeps its shape.
    EXPECT_TRUE(Game::postReport(settingsFor(server.url()), "assertmsg", folder + "Run.log", folder + "Ogre.log", ""));
    const std::vector<FormPart> parts = OrvalenTest::parseMultipartForm(server.requests().at(0));
    ASSERT_EQ(partNames(parts), (std::vector<std::string>{"revision", "runlog", "ogrelog"}));
    EXPECT_EQ(parts[1].content, "early failure\n");
    EXPECT_EQ(parts[2].fileName, "Ogre.log");
    EXPECT_EQ(parts[2].content, "");
}

// Covers ways in which delivery fails, from no host at all to a server that reads the report and
// stays quiet. Each must give false, and soon enough.
TEST(ErrorReport, AReportThatCannotBeDeliveredCountsAsNotSentWithinSeconds)
{
    LoopbackHttpServer failing([](const HttpRequest&) { return LoopbackHttpServer::reply("broken", 500); });
    LoopbackHttpServer silent([](const HttpRequest&) {
        // The request is accepted and recorded but gets no answer, so the post can end only by its
        // own time limit.
        HttpReply reply;
        reply.silent = true;
        return reply;
    });
    const std::string folder = makeUserFolder();
    struct Case
    {
        const char* what;
        std::string host;
    };
    const Case cases[] = {
        {"no report server set", ""},
        {"a refused connection", OrvalenTest::refusedUrl()},
        {"a server error", failing.url()},
        {"a server that takes the report and never answers", silent.url()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The player sees a black, frozen window until the post ends.
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(Game::postReport(settingsFor(c.host), "assertmsg", folder + "Run.log", folder + "Ogre.log", ""));
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(6));
    }
    // Shows that this case failed while waiting for the answer, and not earlier because the report
    // did not get through.
    EXPECT_EQ(silent.requests().size(), 1u) << "the silent server read the report";
}

TEST(ErrorReport, ThePlayerIsToldWhetherTheReportWasSent)
{
    EXPECT_EQ(Game::reportOutcomeText(Game::RO_NOT_SENT, "help@example.org", "/home/jo/.orvalen/"),
              "Ops! >:(, sorry! The game crashed, but it was not possible to send crash data to developers... No "
              "connection? Firewall?");
    EXPECT_EQ(Game::reportOutcomeText(Game::RO_SENT, "help@example.org", "/home/jo/.orvalen/"),
              "Ops! >:( We are sorry - the game crashed - but useful data has been sent to developers... Send them "
              "email with additional information about context of the crash to help@example.org so they could "
              "prepare update soon!");
    // With sending switched off nothing was tried: the player is told what to send, and where.
    EXPECT_EQ(Game::reportOutcomeText(Game::RO_SWITCHED_OFF, "help@example.org", "/home/jo/.orvalen/"),
              "Ops! >:(, sorry! The game crashed. Sending crash data to developers is switched off: please send "
              "Run.log and Ogre.log from /home/jo/.orvalen/ to help@example.org with what you were doing, so they "
              "could prepare update soon!");

    // An error that stopped the game is told as it is, with no word of a
    // crash nor of where in the source it was thrown.
    const std::string error = "../../user/profiles.sql: near \";\": syntax error";
    // The same error with the line that tells where it was thrown. The loop expects the same
    // message for both, so that line must be dropped.
    const std::string thrown = error + "\nThrown in /build/orvalen/game/play/ProfileManager.cpp on line 155";
    for (const std::string& text : {error, thrown})
    {
        EXPECT_EQ(Game::errorOutcomeText(text, Game::RO_NOT_SENT, "help@example.org", "/home/jo/.orvalen/"),
                  error + "\n\nThe game had to stop. It was not possible to send a report to the developers... No "
                          "connection? Firewall?");
        EXPECT_EQ(Game::errorOutcomeText(text, Game::RO_SENT, "help@example.org", "/home/jo/.orvalen/"),
                  error + "\n\nThe game had to stop. A report with its logs has been sent to the developers; write "
                          "to help@example.org if you can tell them more about it.");
        EXPECT_EQ(Game::errorOutcomeText(text, Game::RO_SWITCHED_OFF, "help@example.org", "/home/jo/.orvalen/"),
                  error + "\n\nThe game had to stop. If the text above does not tell you what to change, write to "
                          "help@example.org with Run.log from /home/jo/.orvalen/.");
    }
    // Only the line naming the source is cut; text after it stays and moves up, so the result
    // begins with "a", a line break and "b".
    EXPECT_EQ(Game::errorOutcomeText("a\nThrown in X.cpp on line 3\nb", Game::RO_SENT, "s", "f").substr(0, 3), "a\nb");
}

// Run only as the child of the tests below: reports as the game does, then
// fails an assertion or crashes.
TEST(ErrorReportChild, FailsAsTold)
{
    const char* user = OrvalenTest::childSetting(kUserSetting);
    const char* host = OrvalenTest::childSetting(kHostSetting);
    const char* fail = OrvalenTest::childSetting(kFailSetting);
    // In an ordinary run of the tests the settings are absent, and skipping keeps this test from
    // ending the whole program.
    if (!user || !host || !fail)
        GTEST_SKIP() << "started by the error report tests only";
    QOR::Log log((std::string(user) + "Run.log").c_str());
    writeFile(std::string(user) + "Ogre.log", "engine log line\n");
    Game::startErrorReports(user, kRevision);
    // Read back after reporting has started and changed in the host alone, so the support address
    // stays the game's own. The parent looks for that address in the text shown to the player.
    Game::ReportSettings settings = Game::getReportSettings();
    settings.host = host;
    Game::setReportSettings(settings);
    QOR::setAssertHook(nullptr); // the real end of a failed assertion
    // Dumps go to the user folder, and the callback reports one once it is written.
    CrashReporter::install(user, &Game::onCrashDumpWritten);
    // The word "assert" picks the assertion; any other, such as "crash", raises the signal.
    if (std::string(fail) == "assert")
        QOR_ASSERT(1 == 2);
    else
        std::raise(SIGSEGV);
    // Should neither failure end the process, exit code 0 matches neither the 1 nor the signal
    // that the parent expects.
    std::_Exit(0); // not reached
}

// Gives each test its own server and user folder. GoogleTest builds the fixture anew for each
// test, so the requests counted and the dumps found come from that test's child alone.
class ReportServer : public ::testing::Test
{
protected:
    ReportServer()
        : mServer([](const HttpRequest&) { return LoopbackHttpServer::reply("thanks"); })
        , mUser(OrvalenTest::makeTempDir("user") + "/")
    {
    }

    // The first argument is the suite and name of the child test above and has to change with
    // them. The host is a parameter so that a test can point the child at an address that refuses
    // connections.
    OrvalenTest::ChildOutcome runChild(const char* fail, const std::string& host)
    {
        return OrvalenTest::runChildTest("ErrorReportChild.FailsAsTold", {std::string(kUserSetting) + "=" + mUser,
                                                                          std::string(kHostSetting) + "=" + host,
                                                                          std::string(kFailSetting) + "=" + fail});
    }

    LoopbackHttpServer mServer;
    std::string mUser;
};

TEST_F(ReportServer, AFailedAssertionIsReportedAndEndsWithExitCodeOne)
{
    const OrvalenTest::ChildOutcome outcome = runChild("assert", mServer.url());
    // A child that had to be stopped has no exit code or report worth comparing, so the test ends
    // here.
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_TRUE(outcome.exited) << outcome.errorText;
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errorText;

    // Exactly one report is expected: a failed assertion must not also be sent as a crash.
    ASSERT_EQ(mServer.requests().size(), 1u);
    const HttpRequest request = mServer.requests()[0];
    EXPECT_EQ(request.path, "/devel/assertmsg");
    const std::vector<FormPart> parts = OrvalenTest::parseMultipartForm(request);
    ASSERT_EQ(partNames(parts), (std::vector<std::string>{"revision", "runlog", "ogrelog"}));
    EXPECT_EQ(parts[0].content, kRevision);
    // The log was posted with the failure already in it, so the assertion has to be logged before
    // the report is put together.
    EXPECT_NE(parts[1].content.find("[system] Main: Assertion Failed: 1 == 2\nFile: "), std::string::npos)
        << parts[1].content;
    EXPECT_EQ(parts[2].content, "engine log line\n");

    // The player sees what failed and that the report went out.
    EXPECT_NE(outcome.errorText.find("Assertion Failed: 1 == 2"), std::string::npos) << outcome.errorText;
    EXPECT_NE(outcome.errorText.find("useful data has been sent to developers... Send them email with additional "
                                     "information about context of the crash to " +
                                     Game::AppConfig().getSupportAddress()),
              std::string::npos)
        << outcome.errorText;
}

// A failed delivery changes what the player reads but not how the game ends: the exit code is
// still 1.
TEST_F(ReportServer, AnAssertionWithoutTheServerShowsTheFailureTextAndStillEndsWithOne)
{
    const OrvalenTest::ChildOutcome outcome = runChild("assert", OrvalenTest::refusedUrl());
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errorText;
    EXPECT_NE(outcome.errorText.find("it was not possible to send crash data to developers... No connection? "
                                     "Firewall?"),
              std::string::npos)
        << outcome.errorText;
}

TEST_F(ReportServer, ACrashLeavesADumpAndSendsItWithTheLogs)
{
    const OrvalenTest::ChildOutcome outcome = runChild("crash", mServer.url());
    ASSERT_FALSE(outcome.timedOut);
    // The process must still die of the signal itself after the dump and the report, not leave
    // with an ordinary exit code.
    EXPECT_TRUE(outcome.signalled) << outcome.errorText;
    EXPECT_EQ(outcome.signal, SIGSEGV);

    // The dump's name is not known beforehand, so it is looked for by its extension. Exactly one
    // must be there before its name and content are compared with the form.
    std::vector<fs::path> dumps;
    for (const fs::directory_entry& entry : fs::directory_iterator(mUser))
        if (entry.path().extension() == ".dmp")
            dumps.push_back(entry.path());
    ASSERT_EQ(dumps.size(), 1u);
    const std::string runLog = readFile(mUser + "Run.log");
    // The brackets and dots are escaped because they have a meaning of their own in a regular
    // expression. The time before them is left open.
    EXPECT_TRUE(std::regex_search(runLog, std::regex("\\] \\[system\\] System: Crash! Dump generated\\.\\.\\.\n")))
        << runLog;

    ASSERT_EQ(mServer.requests().size(), 1u);
    const HttpRequest request = mServer.requests()[0];
    EXPECT_EQ(request.path, "/devel/dump");
    const std::vector<FormPart> parts = OrvalenTest::parseMultipartForm(request);
    ASSERT_EQ(partNames(parts), (std::vector<std::string>{"revision", "runlog", "ogrelog", "dump"}));
    EXPECT_EQ(parts[0].content, kRevision);
    EXPECT_EQ(parts[2].content, "engine log line\n");
    EXPECT_EQ(parts[3].fileName, dumps[0].filename().string());
    EXPECT_EQ(parts[3].content, readFile(dumps[0].string()));
    // Position 0 means that the dump begins with this header; 11 is the number of SIGSEGV on
    // Linux. It also rules out that the comparison above matched two empty texts.
    EXPECT_EQ(parts[3].content.find("Orvalen crash dump\nsignal: 11\n"), 0u);
}

} // namespace
