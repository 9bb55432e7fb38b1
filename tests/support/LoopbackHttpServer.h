#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OrvalenTest
{

/// One request as the server read it.
struct HttpRequest
{
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; ///< names in lower case
    std::string body;
};

/// How the server answers one request.
struct HttpReply
{
    int status = 200;
    std::string contentType = "text/xml";
    std::vector<std::string> chunks; ///< the body, written piece by piece
    int chunkDelayMilliseconds = 0;  ///< pause before each piece after the first
    bool silent = false;             ///< never answer; hold the connection until the server stops
    std::string location;            ///< sent as the Location header when not empty
};

/// One part of a multipart form body.
struct FormPart
{
    std::string name;
    std::string fileName; ///< empty for a plain field
    std::string content;
};

/** An HTTP/1.1 server on 127.0.0.1 for tests: listens on a free port,
    reads each request whole (headers and a Content-Length body) on a thread
    per connection, keeps it, and answers as the handler says. Stops and
    joins its threads when destroyed. */
class LoopbackHttpServer
{
public:
    typedef std::function<HttpReply(const HttpRequest&)> Handler;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    /// "http://127.0.0.1:<port>".
    std::string url() const;
    /// Every request read so far, in arrival order.
    std::vector<HttpRequest> requests() const;
    /// Waits until at least count requests were read; false after the time-out.
    bool waitForRequests(std::size_t count, int milliseconds) const;

    /// A reply of one piece.
    static HttpReply reply(const std::string& body, int status = 200);

private:
    void acceptLoop();
    void serve(int client);

    Handler mHandler;
    int mListener = -1;
    int mStopPipe[2] = {-1, -1};
    int mPort = 0;
    std::thread mAcceptThread;
    mutable std::mutex mMutex;
    mutable std::condition_variable mArrived;
    std::vector<HttpRequest> mRequests;
    std::vector<std::thread> mClients;
};

/// An address on 127.0.0.1 where nobody listens.
std::string refusedUrl();

/// The parts of a multipart form body, in order; empty when it is none.
std::vector<FormPart> parseMultipartForm(const HttpRequest& request);

} // namespace OrvalenTest
