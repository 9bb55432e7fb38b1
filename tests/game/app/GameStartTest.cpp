// Starts the built game where it cannot open a window: it must end with
// exit code 1 and say why, in every build; the usage and a command line it
// cannot follow end it before it looks for a window.

#include "tests/game/app/GameProcess.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace
{

const int kStartSeconds = 90; ///< a sanitised build starts slowly

TEST(GameStartWithoutDisplay, EndsWithExitCodeOneAndSaysWhy)
{
    // The engine's error comes from inside its GL plug-in while the engine
    // fails to start; it must still reach the player as it is.
    OrvalenTest::GameFolder folder("nodisplay");
    OrvalenTest::GameProcess game(folder, {}, {"DISPLAY="});
    const std::string runLog = folder.userFile("Run.log");
    EXPECT_EQ(game.waitForExit(kStartSeconds), 1) << OrvalenTest::failureText(game, runLog);
    EXPECT_NE(game.err().find("X display"), std::string::npos) << OrvalenTest::failureText(game, runLog);
}

TEST(GameCommandLine, TheUsageAndALineTheGameCannotFollowEndItWithoutAWindowOrAReport)
{
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        const char* told; ///< the start of what the game writes first
    };
    const char* const usage = "Usage: orvalen [game]\n";
    const Case cases[] = {
        {{"--help"}, 0, usage},
        {{"-h"}, 0, usage},
        {{"quick", "profiles.db", "--help"}, 0, usage},
        {{"play"}, 2, "orvalen: unknown run \"play\"\n\nUsage: orvalen [game]\n"},
        {{"game", "now"}, 2, "orvalen: the run \"game\" takes no further words: \"now\"\n"},
        {{"quick", "profiles.db", "spring", "play"},
         2,
         "orvalen: the quick run's fourth word can only be \"record\": \"play\"\n"},
        {{"quick", "profiles.db", "spring", "record", "twice"},
         2,
         "orvalen: the quick run takes at most three words after \"quick\": \"twice\"\n"},
        {{"quick", "..", "spring"},
         2,
         "orvalen: the profile database name must be a plain file name, without a folder or \"..\": \"..\"\n"},
        {{"quick", "profiles.db", "../spring"},
         2,
         "orvalen: the replay name must be a plain file name, without a folder or \"..\": \"../spring\"\n"},
    };
    OrvalenTest::LoopbackHttpServer reports(
        [](const OrvalenTest::HttpRequest&) { return OrvalenTest::LoopbackHttpServer::reply(""); });
    for (const Case& c : cases)
    {
        std::string line;
        for (const std::string& arg : c.args)
            line += " " + arg;
        SCOPED_TRACE(line);
        OrvalenTest::GameFolder folder("cmdline");
        // A display that is not there: a game that went on would fail to open its window and say so.
        OrvalenTest::GameProcess game(folder, c.args, {"DISPLAY=:none", "ORVALEN_SERVICE_HOST=" + reports.url()});
        const std::string runLog = folder.userFile("Run.log");
        EXPECT_EQ(game.waitForExit(kStartSeconds), c.exitCode) << OrvalenTest::failureText(game, runLog);
        const std::string told = c.exitCode == 0 ? game.out() : game.err();
        EXPECT_EQ(told.substr(0, std::string(c.told).size()), c.told) << OrvalenTest::failureText(game, runLog);
        EXPECT_NE(told.find("quick [DATABASE [REPLAY [record]]]"), std::string::npos) << told;
        EXPECT_NE(told.find("ORVALEN_SERVICE_HOST"), std::string::npos) << told;
        EXPECT_EQ(c.exitCode == 0 ? game.err() : game.out(), "");
        EXPECT_FALSE(OrvalenTest::fs::exists(runLog)) << "nothing started";
    }
    EXPECT_TRUE(reports.requests().empty()) << "no report was posted";
}

} // namespace
