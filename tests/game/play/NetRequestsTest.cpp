/*
 * Tests the requests the game sends to its online service: how their fields become a POST body,
 * when a greeting is really sent, and how its reply is read. Each test gets a log on a temporary
 * file and a player, and starts a network manager only if it needs one. One test sends through a
 * loopback server and polls until the reply has been handled; the table of replies skips the
 * network and hands each text straight to a request. The log file is read back to check what was
 * written about them.
 */
#include "game/core/AppConfig.h"
#include "game/play/NetRequests.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace
{

using OrvalenTest::HttpRequest;
using OrvalenTest::LoopbackHttpServer;

// Polls every 5 ms for up to 10 seconds and answers whether the condition came true. It is tested
// before the clock, so one that already holds returns at once without sleeping.
bool waitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class NetRequestsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLogPath = OrvalenTest::makeTempDir("netrequests") + "/Run.log";
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
        mPlayer.setId(7);
        mPlayer.setName("Jo Doe");
    }
    void TearDown() override
    {
        // The manager goes first, so anything it logs while shutting down still finds an open log.
        mpNet.reset();
        mpLog.reset();
    }

    Game::NetManager& startNet(const std::string& url)
    {
        Game::AppConfig config;
        config.setLiveUrl(url);
        mpNet.reset(new Game::NetManager());
        mpNet->init(config);
        return *mpNet;
    }
    std::string log() const
    {
        // Flushes first: lines still buffered would be missing from the file, and a check that
        // some text is absent would pass for nothing.
        QOR::Log::flushLive();
        std::string text;
        for (const std::string& line : OrvalenTest::readLines(mLogPath))
            text += line + "\n";
        return text;
    }

    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
    std::unique_ptr<Game::NetManager> mpNet;
    // Declared before mPlayer, which is built from it: members are initialised in this order and
    // destroyed in reverse, so the player is gone before its manager.
    Game::ProfileManager mProfiles;
    Game::Profile mPlayer{mProfiles};
};

TEST_F(NetRequestsFixture, TheBodiesNameTheirFieldsInAscendingOrder)
{
    // The key holds a slash so that its escape, %2F, shows up in the body.
    Game::Profile keyed(mProfiles);
    keyed.setName("Ann");
    keyed.setLiveKey("k/1");
    const struct
    {
        Game::NetParams fields;
        const char* body;
    } cases[] = {
        // Without a key the player is known by name; with one, by the key alone.
        {Game::NetRequests::helloFields(mPlayer, "velworks"), "nick=Jo%20Doe&publisher=velworks&release_build=3&"},
        {Game::NetRequests::helloFields(keyed, "pellucor"), "key=k%2F1&publisher=pellucor&release_build=3&"},
        {Game::NetRequests::scoreFields("k/1", 4, 125000), "key=k%2F1&scenario=4&valuation=125000&"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Game::NetManager::buildPostBody(c.fields), c.body);
}

TEST_F(NetRequestsFixture, AGreetingGoesToTheLiveAddressOnlyWhileTheSwitchIsOn)
{
    // Id 1 comes twice in the reply, with 900 and then 950, to pin down that the later median
    // wins.
    LoopbackHttpServer server([](const HttpRequest&) {
        return LoopbackHttpServer::reply("<hello live=\"true\" key=\"K42\" msg=\"Welcome\"><s id=\"1\" median=\"900\"/>"
                                         "<s id=\"2\" median=\"1500\"/><s id=\"1\" median=\"950\"/></hello>");
    });
    Game::NetManager& net = startNet(server.url());

    // The manager is running here too, so the null answer comes from the switch alone.
    Game::NetRequests off(&net, false, "velworks");
    EXPECT_EQ(off.sendHelloRequest(mPlayer), nullptr);

    Game::NetRequests on(&net, true, "velworks");
    std::shared_ptr<Game::HelloRequest> hello = on.sendHelloRequest(mPlayer);
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->getProfileId(), 7);
    // The reply comes in while the test waits, so nothing of it may be read earlier; ASSERT stops
    // the test if the ten seconds run out.
    ASSERT_TRUE(waitUntil([&] { return hello->isFinished(); }));
    EXPECT_FALSE(hello->isFailed());
    EXPECT_TRUE(hello->isLive());
    EXPECT_EQ(hello->getKey(), "K42");
    EXPECT_EQ(hello->getMessage(), "Welcome");
    EXPECT_EQ(hello->getMedians(), (std::map<int, int>{{1, 950}, {2, 1500}}));
    // One request in all: had the switched-off sender reached the server, there would be two.
    // ASSERT guards the index below.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/live/hello");
    EXPECT_EQ(server.requests()[0].body, "nick=Jo%20Doe&publisher=velworks&release_build=3&");
    EXPECT_EQ(log().find("K42"), std::string::npos) << "the key is never logged";
}

TEST_F(NetRequestsFixture, AReplyIsTakenWholeOrRefusedAsAFailure)
{
    // One byte over each limit, 257 and 4097 bytes, the shortest texts that must be refused.
    const std::string longKey(Game::HelloRequest::kMaxKeyBytes + 1, 'k');
    const std::string longMessage(Game::HelloRequest::kMaxMessageBytes + 1, 'm');
    // A refused reply leaves no part behind: key and medians stay empty and the message is the
    // fixed failure text, even where the key itself was well-formed. An accepted one may have
    // blanks around an id (" 3 " reads as 3) and a negative median.
    const struct
    {
        std::string reply;
        bool failed;
        const char* message;
        const char* key;
        std::map<int, int> medians;
        const char* logLine; ///< the refusal's reason, for a refused reply
    } cases[] = {
        {"<hello/>", false, "", "", {}, nullptr},
        {"<hello live=\"false\" msg=\"Hi there\"/>", false, "Hi there", "", {}, nullptr},
        {"<hello key=\"abc\"><s id=\" 3 \" median=\"-20\"/></hello>", false, "", "abc", {{3, -20}}, nullptr},
        // Broken UTF-8 and control characters never reach the screen.
        {"<hello msg=\"Hi\xff\xfe there\x01\"/>", false, "Hi there", "", {}, nullptr},
        {"<hello key=\"secret\"><s id=\"1x\" median=\"3\"/></hello>",
         true,
         "Failed to say hello to server!",
         "",
         {},
         "\"id\" is not a whole number: \"1x\""},
        {"<hello key=\"secret\"><s id=\"1\" median=\"2.5\"/></hello>",
         true,
         "Failed to say hello to server!",
         "",
         {},
         "\"median\" is not a whole number"},
        {"<hello key=\"secret\"><s id=\"1\" median=\"99999999999\"/></hello>",
         true,
         "Failed to say hello to server!",
         "",
         {},
         "\"median\" is not a whole number"},
        // Beyond any integer: refused before it is ever cast to one.
        {"<hello key=\"secret\"><s id=\"1e300\" median=\"3\"/></hello>",
         true,
         "Failed to say hello to server!",
         "",
         {},
         "\"id\" is not a whole number: \"1e300\""},
        {"<hello key=\"secret\"><s id=\"1\" median=\"-1e300\"/></hello>",
         true,
         "Failed to say hello to server!",
         "",
         {},
         "\"median\" is not a whole number: \"-1e300\""},
        {"<hello key=\"secret\"><s median=\"3\"/></hello>",
         true,
         "Failed to say hello to server!",
         "",
         {},
         "\"id\" missing"},
        {"<hello key=\"" + longKey + "\"/>",
         true,
         "Failed to say hello to server!",
         "",
         {},
         "the key is longer than 256 bytes"},
        {"<hello key=\"secret\" msg=\"" + longMessage + "\"/>",
         true,
         "Failed to say hello to server!",
         "",
         {},
         "the message is longer than 4096 bytes"},
    };
    for (const auto& c : cases)
    {
        Game::HelloRequest hello(7);
        // The reply is handed over directly and the request is finished when deliver returns, so
        // no server or wait is needed.
        Game::NetManager::deliver(c.reply, "/live/hello", hello);
        ASSERT_TRUE(hello.isFinished()) << c.reply;
        EXPECT_EQ(hello.isFailed(), c.failed) << c.reply;
        EXPECT_EQ(hello.getMessage(), c.message) << c.reply;
        EXPECT_EQ(hello.getKey(), c.key) << c.reply;
        EXPECT_EQ(hello.getMedians(), c.medians) << c.reply;
        if (c.logLine)
        {
            EXPECT_NE(log().find(c.logLine), std::string::npos) << c.reply << "\n" << log();
            EXPECT_NE(log().find("HelloRequest: Fail!"), std::string::npos);
        }
    }
    EXPECT_EQ(log().find("secret"), std::string::npos) << "the key is never logged";
}

} // namespace
