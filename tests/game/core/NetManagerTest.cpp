/*
 * Runs Game::NetManager against HTTP servers inside the test program. A test gives a server its
 * answer, points a manager at it through startNet and calls send, which returns while the transfer
 * goes on in another thread. The outcome arrives at a request object, so the tests poll until the
 * request is finished and then until the manager is idle. Only one manager may exist at a time, so
 * loops over several cases destroy theirs at the end of each round. That also ends the transfer
 * before the request and the server of the round go out of scope.
 */
#include "game/core/AppConfig.h"
#include "game/core/NetManager.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using OrvalenTest::HttpReply;
using OrvalenTest::HttpRequest;
using OrvalenTest::LoopbackHttpServer;

// An upper limit for slow machines and not a delay: waitUntil returns as soon as its condition
// holds.
const int kWaitMilliseconds = 10000;

/// Counts how often each handler ran and keeps the reply's root name.
class CountingRequest : public Game::NetRequest
{
public:
    // The counter is optional; requests that live on the stack do without it.
    explicit CountingRequest(std::atomic<int>* destroyed = nullptr) : mpDestroyed(destroyed) {}
    ~CountingRequest() override
    {
        // The counter lives outside the object because the tests read it after the object is gone.
        if (mpDestroyed)
            ++*mpDestroyed;
    }

    void onReply(const TiXmlDocument& reply) override
    {
        ++mReplies;
        // The name is copied, so nothing of the document is needed after the call. A document
        // without a root element gives an empty name.
        mRootName = reply.RootElement() ? reply.RootElement()->ValueStr() : "";
    }
    void onError() override { ++mErrors; }

    // Plain integers written by the handlers; the tests read them once isFinished() is true.
    int mReplies = 0;
    int mErrors = 0;
    std::string mRootName;

private:
    // Atomic, since a request handed over to the manager can be destroyed on the transfer's thread
    // while the test's thread reads the count.
    std::atomic<int>* mpDestroyed;
};

// The condition is tested before the clock, so one that already holds succeeds without a sleep. It
// runs again and again on the calling thread, about every 5 milliseconds, and must bear that.
bool waitUntil(const std::function<bool()>& done, int milliseconds = kWaitMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class NetManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLogPath = OrvalenTest::makeTempDir("net") + "/Run.log";
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
    }
    void TearDown() override
    {
        // The manager goes first: destroying it ends a running transfer, which could otherwise
        // still write to the log.
        mpNet.reset();
        mpLog.reset();
    }

    Game::NetManager& startNet(const std::string& host)
    {
        // The configuration ends with this method, so init has to take what it needs from it
        // during the call.
        Game::AppConfig config;
        config.setServiceHost(host);
        // The new manager is constructed before reset deletes an old one, and a second manager
        // fails its assertion. A test that calls startNet again therefore has to empty mpNet
        // first.
        mpNet.reset(new Game::NetManager());
        mpNet->init(config);
        return *mpNet;
    }

    bool logHas(const std::string& text) const
    {
        // Looks for a part of a line, so the time stamp in front does not matter.
        const std::vector<std::string> lines = OrvalenTest::readLines(mLogPath);
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
    std::unique_ptr<Game::NetManager> mpNet;
};

TEST(NetManager, PostBodyEscapesValuesAndEndsEveryPairWithAnAmpersand)
{
    struct Case
    {
        Game::NetParams params;
        const char* body;
    };
    // The pairs come out in the order of their keys and not as given: "score" and "key" become
    // "key=...&score=...". In the value "x&y=z/?" the four signs turn into %26, %3D, %2F and %3F,
    // so that they cannot be taken for separators. No pairs give an empty body.
    const Case cases[] = {
        {{{"name", "a b"}, {"scenario", "5"}}, "name=a%20b&scenario=5&"},
        {{{"score", "10"}, {"key", "x&y=z/?"}}, "key=x%26y%3Dz%2F%3F&score=10&"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::NetManager::buildPostBody(c.params), c.body);
}

TEST(NetManager, ASecondManagerFailsItsAssertion)
{
    Game::NetManager first;
    // The failed construction must not take over the global pointer, which the next check compares
    // with the first manager.
    EXPECT_ASSERTION(Game::NetManager second, "msItself == NULL");
    EXPECT_EQ(Game::NetManager::singlePtr(), &first);
}

TEST_F(NetManagerFixture, AGreetingPostsItsFormAndHandsOverTheXmlReply)
{
    LoopbackHttpServer server(
        [](const HttpRequest&) { return LoopbackHttpServer::reply("<hello status=\"ok\"><key>K</key></hello>"); });
    Game::NetManager& net = startNet(server.url());
    CountingRequest request;
    net.send("/live/hello", {{"name", "Jo Doe"}, {"key", "a+b&c"}}, &request);
    ASSERT_TRUE(waitUntil([&] { return request.isFinished(); }));

    EXPECT_FALSE(request.isFailed());
    EXPECT_EQ(request.mReplies, 1);
    EXPECT_EQ(request.mErrors, 0);
    EXPECT_EQ(request.mRootName, "hello");
    // Ends the test if the count is wrong, before the first entry is used.
    ASSERT_EQ(server.requests().size(), 1u);
    // A copy that can be changed, since the lookups by name below use the index operator; the
    // header names are in lower case.
    HttpRequest seen = server.requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/live/hello");
    // A plus sign in a value has to be escaped as %2B, because form decoding would read a bare one
    // as a space.
    EXPECT_EQ(seen.body, "key=a%2Bb%26c&name=Jo%20Doe&");
    EXPECT_EQ(seen.headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.headers["user-agent"], "Orvalen-linux");
    EXPECT_EQ(seen.headers["referer"], Game::AppConfig().getReferer());
    // The request can be finished a moment before the manager is idle, so this is waited for on
    // its own.
    EXPECT_TRUE(waitUntil([&] { return !net.isBusy(); }));
}

TEST_F(NetManagerFixture, EachReplyIsParsedWholeAndDeliveredOnce)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> chunks;
        bool failed;
        const char* rootName; ///< of a reply that succeeded
        const char* logLine;  ///< a warning expected in the log, or null
    };
    // This text alone has the greatest length allowed; the tags around it add 3 and 4 bytes, so
    // the reply is 7 bytes too long. It is well-formed XML, so only its length can make it fail.
    const std::string longText(Game::NetManager::kMaxReplyBytes, 'x');
    std::string deepText;
    // Makes 300000 bytes on one line. That has to stay within kMaxReplyBytes, or the reply would
    // fail for its length and not for its depth.
    for (int i = 0; i < 100000; ++i)
        deepText += "<a>";
    const Case cases[] = {
        {"one piece", {"<score rank=\"3\"/>"}, false, "score", nullptr},
        {"several pieces", {"<score>", "<rank>3</rank>", "</score>"}, false, "score", nullptr},
        {"an error page", {"<html><body>500</body></html>"}, true, nullptr, "Server error (output is html)"},
        {"malformed XML", {"<score><rank>3</score>"}, true, nullptr, "XML error: "},
        {"no XML at all", {"Internal error"}, true, nullptr, "XML error: "},
        {"an empty reply", {}, true, nullptr, "XML error: "},
        {"a reply too long", {"<a>", longText, "</a>"}, true, nullptr, nullptr},
        // Nesting the parser would recurse through until the thread's stack ends.
        {"a reply nested too deeply",
         {deepText},
         true,
         nullptr,
         "XML error: elements nested deeper than 256 levels at line 1 (the reply to /live/score)"},
        {"a declaration only", {"<?xml version=\"1.0\"?>"}, true, nullptr, "XML error: "},
        {"a broken character",
         {"<score>\n\xE2\x82</score>"},
         true,
         nullptr,
         "XML error: a broken UTF-8 sequence at line 2 (the reply to /live/score)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server([&c](const HttpRequest&) {
            HttpReply reply;
            reply.chunks = c.chunks;
            // The pause sends the pieces apart, so the reply has to be put together from several
            // reads before it is parsed.
            reply.chunkDelayMilliseconds = 50;
            return reply;
        });
        Game::NetManager& net = startNet(server.url());
        CountingRequest request;
        net.send("/live/score", {{"score", "1"}}, &request);
        ASSERT_TRUE(waitUntil([&] { return request.isFinished(); }));
        EXPECT_TRUE(waitUntil([&] { return !net.isBusy(); }));

        EXPECT_EQ(request.isFailed(), c.failed);
        // One of the two handlers runs, and runs once: a reply in three pieces must not be
        // delivered three times.
        EXPECT_EQ(request.mReplies, c.failed ? 0 : 1);
        EXPECT_EQ(request.mErrors, c.failed ? 1 : 0);
        // Failed cases have a null name here, which must not be compared with a string.
        if (c.rootName)
        {
            EXPECT_EQ(request.mRootName, c.rootName);
        }
        if (c.logLine)
        {
            EXPECT_TRUE(logHas("[warning] NetManager: " + std::string(c.logLine)));
        }
        // Makes room for the manager of the next round while this round's server and request still
        // exist.
        mpNet.reset();
    }
}

TEST_F(NetManagerFixture, OnlyASuccessfulStatusIsReadWhateverTheBody)
{
    // The body is the same good XML for every status, so the status alone decides the outcome.
    const struct
    {
        int status;
        bool failed;
    } cases[] = {{200, false}, {404, true}, {500, true}, {503, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        LoopbackHttpServer server(
            [&c](const HttpRequest&) { return LoopbackHttpServer::reply("<hello msg=\"Hi\"/>", c.status); });
        Game::NetManager& net = startNet(server.url());
        CountingRequest request;
        net.send("/live/hello", {{"name", "Jo"}}, &request);
        ASSERT_TRUE(waitUntil([&] { return request.isFinished(); }));
        EXPECT_TRUE(waitUntil([&] { return !net.isBusy(); }));
        EXPECT_EQ(request.isFailed(), c.failed);
        EXPECT_EQ(request.mReplies, c.failed ? 0 : 1);
        // Checked both ways: the line must be there for a failure and absent for 200. The log is
        // shared by the rounds, and the status within the text tells their lines apart.
        EXPECT_EQ(logHas("[warning] NetManager: Server error (status " + std::to_string(c.status) +
                         ") in the reply to /live/hello"),
                  c.failed);
        mpNet.reset();
    }
}

TEST_F(NetManagerFixture, AFewRedirectionsAreFollowedOnTheServiceHostOnly)
{
    // Stands for the other host; it would answer properly, so a redirection followed by mistake
    // would show up in its list of requests.
    LoopbackHttpServer elsewhere([](const HttpRequest&) { return LoopbackHttpServer::reply("<hello/>"); });
    const std::string away = elsewhere.url() + "/live/hello";
    const auto redirect = [](int status, const std::string& location) {
        OrvalenTest::HttpReply reply = LoopbackHttpServer::reply("", status);
        reply.location = location;
        return reply;
    };
    const struct
    {
        const char* what;
        std::function<OrvalenTest::HttpReply(const HttpRequest&, const std::string& url)> answer;
        // For the endless redirection this is 4: the first post and the 3 redirections that are
        // followed. The fourth answer redirects once more and is refused.
        std::size_t requests; ///< that reach the service host
        const char* refusal;  ///< logged; empty: the reply is read
    } cases[] = {
        {"moved on the host, the same post again",
         [&](const HttpRequest& r, const std::string& url) {
             // Status 307 asks for the same method and body at the new place, so the post is
             // repeated at the second path, which then answers.
             return r.path == "/live/hello" ? redirect(307, url + "/live/hello2")
                                            : LoopbackHttpServer::reply("<hello/>");
         },
         2, ""},
        {"to itself, for ever",
         [&](const HttpRequest& r, const std::string& url) { return redirect(307, url + r.path); }, 4,
         "Not followed in the reply to /live/hello: more than 3 redirections"},
        {"to another host", [&](const HttpRequest&, const std::string&) { return redirect(302, away); }, 1,
         "Not followed in the reply to /live/hello: a redirection away from "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The server's address is known only once it runs, so the handler refers to this string
        // and it is filled in afterwards, before the first request is sent.
        std::string url;
        LoopbackHttpServer server([&](const HttpRequest& r) { return c.answer(r, url); });
        url = server.url();
        Game::NetManager& net = startNet(server.url());
        CountingRequest request;
        net.send("/live/hello", {{"name", "Jo"}}, &request);
        ASSERT_TRUE(waitUntil([&] { return request.isFinished(); }));
        EXPECT_TRUE(waitUntil([&] { return !net.isBusy(); }));
        // A refusal text that is not empty marks the cases that fail.
        EXPECT_EQ(request.isFailed(), *c.refusal != '\0');
        const std::vector<HttpRequest> seen = server.requests();
        EXPECT_EQ(seen.size(), c.requests);
        // A redirected post has to carry its form along on every hop.
        for (const HttpRequest& r : seen)
            EXPECT_EQ(r.body, "name=Jo&");
        if (*c.refusal)
        {
            EXPECT_TRUE(logHas(c.refusal));
        }
        mpNet.reset();
    }
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(NetManagerFixture, ARequestThatRefusesItsReplyFailsAndTheTransferThreadGoesOn)
{
    struct Refusing : public CountingRequest
    {
        void onReply(const TiXmlDocument& reply) override
        {
            // The base class counts the reply first, so the handler has run before it throws.
            CountingRequest::onReply(reply);
            QOR_THROW("no rank in the reply");
        }
    };
    Refusing request;
    // Called directly, without a server or a manager, so the result is there when the call
    // returns.
    Game::NetManager::deliver("<score/>", "/live/score", request);
    EXPECT_TRUE(request.isFinished());
    EXPECT_TRUE(request.isFailed());
    // The exception ends in deliver, which turns it into the request's onError, so the caller sees
    // none.
    EXPECT_EQ(request.mErrors, 1);
    EXPECT_TRUE(logHas("[warning] NetManager: The reply to /live/score was refused: no rank in the reply"));
}

TEST_F(NetManagerFixture, TransferFailuresFailTheRequestAndFreeTheTransport)
{
    // Takes the request but sends no reply, so only the manager's own time limit can end the
    // transfer.
    LoopbackHttpServer silent([](const HttpRequest&) {
        HttpReply reply;
        reply.silent = true;
        return reply;
    });
    struct Case
    {
        const char* what;
        std::string host;
    };
    const Case cases[] = {
        {"a server that never answers", silent.url()},
        {"a refused connection", OrvalenTest::refusedUrl()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::NetManager& net = startNet(c.host);
        // Short limits let the silent server's case end well within the 10 seconds that waitUntil
        // allows.
        net.setTimeouts(500, 700);
        CountingRequest request;
        net.send("/live/hello", {}, &request);
        ASSERT_TRUE(waitUntil([&] { return request.isFinished(); }));
        EXPECT_TRUE(request.isFailed());
        EXPECT_EQ(request.mErrors, 1);
        EXPECT_EQ(request.mReplies, 0);
        EXPECT_TRUE(waitUntil([&] { return !net.isBusy(); }));
        mpNet.reset();
    }
}

TEST_F(NetManagerFixture, ASendWhileBusyFailsAtOnceAndLeavesTheRunningOneAlone)
{
    // Declared before the server, so that it outlives the handler that reads it from the server's
    // thread.
    std::atomic<bool> answer(false);
    LoopbackHttpServer server([&answer](const HttpRequest&) {
        // Holds the first transfer open until the test sets the flag; the time limit in waitUntil
        // keeps the handler from hanging if the test ends early.
        waitUntil([&answer] { return answer.load(); });
        return LoopbackHttpServer::reply("<hello/>");
    });
    Game::NetManager& net = startNet(server.url());
    CountingRequest first;
    net.send("/live/hello", {{"key", "1"}}, &first);
    ASSERT_TRUE(net.isBusy());

    CountingRequest second;
    net.send("/live/score", {{"score", "2"}}, &second);
    // Checked without waiting: the refusal happens within send, and onError has run by the time it
    // returns.
    EXPECT_TRUE(second.isFinished());
    EXPECT_TRUE(second.isFailed());
    EXPECT_EQ(second.mErrors, 1);
    EXPECT_FALSE(first.isFinished());
    EXPECT_TRUE(logHas("[warning] class Game::NetManager: Pending request!"));

    answer = true;
    ASSERT_TRUE(waitUntil([&] { return first.isFinished(); }));
    EXPECT_FALSE(first.isFailed());
    EXPECT_TRUE(waitUntil([&] { return !net.isBusy(); }));
    // One request in all, so the refused one was not queued and sent later.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/live/hello");
}

TEST_F(NetManagerFixture, RequestsHandedOverAreFreedAfterTheirLastUse)
{
    LoopbackHttpServer server([](const HttpRequest& request) {
        return LoopbackHttpServer::reply(request.path == "/ok" ? "<ok/>" : "not xml");
    });
    Game::NetManager& net = startNet(server.url());
    std::atomic<int> destroyed(0);
    for (const char* path : {"/ok", "/bad"})
    {
        CountingRequest* request = new CountingRequest(&destroyed);
        // From here on the manager owns the object; after send it may be gone at any moment and
        // must not be touched.
        request->setDeleteWhenDone(true);
        net.send(path, {}, request);
        // Asks the manager and not the request, which may already be deleted. The manager is idle
        // only after the object is freed, as the count after the loop relies on.
        ASSERT_TRUE(waitUntil([&] { return !net.isBusy(); }));
    }
    EXPECT_EQ(destroyed.load(), 2);

    // One refused while another runs is freed as well.
    CountingRequest* busy = new CountingRequest(&destroyed);
    // This transfer has no object of its own, so it adds nothing to the count; it is there to keep
    // the manager occupied.
    net.send("/ok", {}, nullptr);
    busy->setDeleteWhenDone(true);
    net.send("/ok", {}, busy);
    EXPECT_TRUE(waitUntil([&] { return !net.isBusy(); }));
    // Two from the loop and the refused one.
    EXPECT_EQ(destroyed.load(), 3);
}

TEST_F(NetManagerFixture, ARequestWithoutAnObjectIsStillPosted)
{
    LoopbackHttpServer server([](const HttpRequest&) { return LoopbackHttpServer::reply("<score/>"); });
    Game::NetManager& net = startNet(server.url());
    net.send("/live/score", {{"score", "7"}}, nullptr);
    // With no request object to ask, the server's side shows that the post went out.
    ASSERT_TRUE(server.waitForRequests(1, kWaitMilliseconds));
    EXPECT_EQ(server.requests()[0].body, "score=7&");
    EXPECT_TRUE(waitUntil([&] { return !net.isBusy(); }));
}

TEST_F(NetManagerFixture, WithoutInitNothingIsSentAndTheRequestNeverFinishes)
{
    LoopbackHttpServer server([](const HttpRequest&) { return LoopbackHttpServer::reply("<hello/>"); });
    // A manager of the test's own, without init; mpNet stays empty, so it is the only one.
    Game::NetManager net;
    CountingRequest request;
    net.send("/live/hello", {{"key", "1"}}, &request);
    EXPECT_FALSE(net.isEnabled());
    // A wait for something that must not happen, so it always takes its full time and is kept
    // short.
    EXPECT_FALSE(server.waitForRequests(1, 300));
    // Neither handler is called: the request stays open for good, so a caller cannot rely on being
    // told.
    EXPECT_FALSE(request.isFinished());
    EXPECT_FALSE(request.isFailed());

    // One handed over is not kept for ever.
    std::atomic<int> destroyed(0);
    CountingRequest* handedOver = new CountingRequest(&destroyed);
    handedOver->setDeleteWhenDone(true);
    net.send("/live/score", {}, handedOver);
    // Read right after send, so the object is deleted within that call.
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(NetManagerFixture, DestroyingTheManagerEndsARunningTransferWithoutWaitingForTheServer)
{
    LoopbackHttpServer silent([](const HttpRequest&) {
        HttpReply reply;
        reply.silent = true;
        return reply;
    });
    // Declared in the test, so it is still there for the last check after the manager has gone.
    CountingRequest request;
    Game::NetManager& net = startNet(silent.url());
    net.send("/live/hello", {}, &request);
    // Makes sure that the transfer is really under way, with the server holding the request,
    // before the manager is destroyed.
    ASSERT_TRUE(silent.waitForRequests(1, kWaitMilliseconds));

    const auto start = std::chrono::steady_clock::now();
    mpNet.reset();
    // The silent server never answers, so a manager that waited for the reply would exceed this
    // limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(Game::NetManager::singlePtr(), nullptr);
    // The transfer was cancelled, not completed: nobody is told.
    EXPECT_FALSE(request.isFinished());
}

} // namespace
