#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

class TiXmlDocument;

namespace Game
{

class AppConfig;
class SendRequest;

/** A request that waits for the online service's reply. The caller keeps
    it and polls isFinished() each frame; the handlers run on the transfer
    thread, and whatever they store is visible to the poller once it sees
    the request finished. A request marked delete-when-done belongs to the
    transport once sent: it is freed after its outcome was delivered, and
    the caller must not touch it again.

    States: new (no flags), then finished, or finished and failed. */
class NetRequest
{
public:
    NetRequest() = default;
    virtual ~NetRequest();

    NetRequest(const NetRequest&) = delete;
    NetRequest& operator=(const NetRequest&) = delete;

    /// The service answered with this XML document. Transfer thread.
    virtual void onReply(const TiXmlDocument& reply) = 0;
    /// The request failed: no connection, no answer in time, a reply that
    /// is no XML or an error page, or one that onReply refused by throwing
    /// QOR::Exception. Transfer thread or main thread.
    virtual void onError() = 0;

    bool isFinished() const { return mFinished.load(std::memory_order_acquire); }
    bool isFailed() const { return mFailed.load(std::memory_order_acquire); }
    bool isDeleteWhenDone() const { return mDeleteWhenDone.load(std::memory_order_acquire); }
    void setDeleteWhenDone(bool on) { mDeleteWhenDone.store(on, std::memory_order_release); }

    /// Hands the reply to onReply and marks the request finished.
    void deliverReply(const TiXmlDocument& reply);
    /// Calls onError and marks the request finished and failed.
    void deliverError();

private:
    std::atomic<bool> mFinished{false};       ///< the request has ended
    std::atomic<bool> mFailed{false};         ///< ... and it failed
    std::atomic<bool> mDeleteWhenDone{false}; ///< the transport frees it after delivering
};

/// Form fields of a post, sent in ascending order of their names.
typedef std::map<std::string, std::string> NetParams;

/** Sends small HTTP form posts to the online service and hands its XML
    reply to a request object. One per process, owned by the application
    root, made in its constructor and started by init(). The connection
    (and the HTTP library) is made by the first post, so that a run that
    posts nothing never loads it; when it can't be made, the manager stays
    inert. At most one transfer runs at a time, on a thread of its own, so
    the main loop never waits for the network; a send while one runs fails
    at once.

    States: idle, busy from send() until the transfer thread has delivered
    its outcome, idle again. Destroying the manager cancels a running
    transfer and waits (a bounded time) for its thread to let go of the
    connection. send() and the destructor: main thread only. */
class NetManager
{
public:
    NetManager();
    ~NetManager();

    NetManager(const NetManager&) = delete;
    NetManager& operator=(const NetManager&) = delete;

    static NetManager* singlePtr() { return msItself; }

    /** Copies the networking switch, the host, the referer and the build's
        platform (for the user agent "Orvalen-<os>") from the settings;
        with networking off the manager stays inert. */
    void init(const AppConfig& config);

    /** Posts the fields to host + path. A null request is posted without
        anyone hearing the outcome. Inert: nothing happens and the request
        never finishes. Busy: "Pending request!" and the request fails. */
    void send(const std::string& path, const NetParams& params, NetRequest* request);

    bool isEnabled() const { return mEnabled; }
    bool isBusy() const;

    /// Time-outs of the transfers to come: connecting, and the whole transfer.
    void setTimeouts(long connectMilliseconds, long totalMilliseconds);

    /// The body of a form post: "name=escaped value&" per field, in the map's order.
    static std::string buildPostBody(const NetParams& params);

    /** Reads a whole reply to the path and tells the request how it went:
        the document when it is XML (not nested too deeply) with a root
        element other than "html"; else, or when onReply throws
        QOR::Exception, an error, with a warning naming the path. */
    static void deliver(const std::string& reply, const std::string& path, NetRequest& request);

    /** Largest reply accepted, in bytes; a longer one fails the request. */
    static const std::size_t kMaxReplyBytes = 1024 * 1024;

private:
    friend class SendRequest;
    struct Connection;

    /// Makes the connection on the first call; false when it can't be made (told once).
    bool openConnection();

    static NetManager* msItself; ///< the one instance, or null

    bool mEnabled = false;                    ///< networking switch, copied by init
    bool mConnectFailed = false;              ///< the connection could not be made: stay inert
    std::shared_ptr<Connection> mpConnection; ///< the reused handle and the busy flag; null until the first post
    std::string mHost;                        ///< online service, prefix of every path
    std::string mReferer;                     ///< sent with every post
    std::string mAgent;                       ///< the user agent, "Orvalen-<os>"
    long mConnectMilliseconds;                ///< time-out of connecting, for the next post
    long mTotalMilliseconds;                  ///< time-out of the whole transfer, for the next post
};

} // namespace Game
