#include "game/core/NetManager.h"

#include "game/core/AppConfig.h"
#include "game/core/CurlLibrary.h"
#include "platform/CrashReporter.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/XmlUtils.h"

#include <tinyxml.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Game
{

namespace
{
const char* const kReplyChannel = "NetManager";
const long kDefaultConnectMilliseconds = 10000;
const long kDefaultTotalMilliseconds = 30000;
/// The HTTP statuses of a success; a few redirections on the host are followed first.
const long kFirstSuccessStatus = 200;
const long kLastSuccessStatus = 299;
/// How long the destructor waits for a cancelled transfer to let go.
const std::chrono::milliseconds kShutdownWait(2000);
}

NetRequest::~NetRequest() = default;

void NetRequest::deliverReply(const TiXmlDocument& reply)
{
    onReply(reply);
    mFinished.store(true, std::memory_order_release);
}

void NetRequest::deliverError()
{
    onError();
    mFailed.store(true, std::memory_order_release);
    mFinished.store(true, std::memory_order_release);
}

/** What the manager and its transfer thread share: the easy handle, reused
    for every transfer, and the busy flag. Whoever lets go last releases
    the handle, so a transfer that outlives the manager still ends safely. */
struct NetManager::Connection
{
    Connection(const CurlLibrary& curl, CURL* handle) : mCurl(curl), mpHandle(handle) {}
    ~Connection() { mCurl.easyCleanup(mpHandle); }

    const CurlLibrary& mCurl;
    CURL* mpHandle;
    std::mutex mMutex;
    std::condition_variable mIdle;    ///< signalled when busy clears
    bool mBusy = false;               ///< guarded by mMutex
    std::atomic<bool> mCancel{false}; ///< the manager goes: end the transfer now
};

namespace
{

/// Reply data of one transfer, gathered until the transfer ends.
struct ReplyBuffer
{
    std::string mData;
    bool mTooLong = false;
};

size_t receiveReply(char* data, size_t size, size_t count, void* userData)
{
    ReplyBuffer& buffer = *static_cast<ReplyBuffer*>(userData);
    const size_t length = size * count;
    if (buffer.mData.size() + length > NetManager::kMaxReplyBytes)
    {
        buffer.mTooLong = true;
        return 0; // ends the transfer with an error
    }
    buffer.mData.append(data, length);
    return length;
}

int checkCancel(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const std::atomic<bool>& cancel = *static_cast<const std::atomic<bool>*>(userData);
    return cancel.load() ? 1 : 0;
}

void logReplyWarning(const std::string& message)
{
    QOR::logMessage(kReplyChannel, message, QOR::LL_WARNING);
}

}

void NetManager::deliver(const std::string& reply, const std::string& path, NetRequest& request)
{
    TiXmlDocument document;
    std::string problem;
    if (!XmlUtils::parseText(document, reply, problem))
    {
        logReplyWarning("XML error: " + problem + " (the reply to " + path + ")");
        request.deliverError();
        return;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root)
    {
        logReplyWarning("XML error: no root element (the reply to " + path + ")");
        request.deliverError();
        return;
    }
    if (root->ValueStr() == "html")
    {
        logReplyWarning("Server error (output is html) in the reply to " + path);
        request.deliverError();
        return;
    }
    try
    {
        request.deliverReply(document);
    }
    catch (const QOR::Exception& error)
    {
        // The transfer thread must not end on a reply the request refuses.
        logReplyWarning("The reply to " + path + " was refused: " + QOR::clipText(error.what()));
        request.deliverError();
    }
}

namespace
{

void finishRequest(NetRequest* request)
{
    if (request && request->isDeleteWhenDone())
        delete request;
}

}

/** The transfer thread's work: performs the prepared post on the shared
    handle, delivers the outcome once the transfer has ended, frees a
    delete-when-done request, and clears busy last of all. */
class SendRequest
{
public:
    SendRequest(std::shared_ptr<NetManager::Connection> connection, NetRequest* request, const std::string& host,
                const std::string& path)
        : mpConnection(std::move(connection)), mpRequest(request), mHost(host), mPath(path)
    {
    }

    void operator()()
    {
        const CrashReporter::ThreadSignalStack signalStack;
        ReplyBuffer buffer;
        const CurlLibrary& curl = mpConnection->mCurl;
        CURL* handle = mpConnection->mpHandle;
        curl.easySetopt(handle, CURLOPT_WRITEDATA, &buffer);
        curl.easySetopt(handle, CURLOPT_XFERINFODATA, &mpConnection->mCancel);
        long status = 0;
        std::string refused;
        // Each attempt's reply replaces the last: a redirection's body is not the reply.
        const auto forgetReply = [data = &buffer.mData, tooLong = &buffer.mTooLong] {
            data->clear();
            *tooLong = false;
        };
        const CURLcode result = performOnHost(curl, handle, mHost, forgetReply, status, refused);
        curl.easySetopt(handle, CURLOPT_WRITEDATA, nullptr);
        if (!refused.empty())
            logReplyWarning("Not followed in the reply to " + mPath + ": " + refused);
        if (mpRequest && !mpConnection->mCancel.load())
        {
            if (result != CURLE_OK)
                mpRequest->deliverError();
            else if (status < kFirstSuccessStatus || status > kLastSuccessStatus)
            {
                // A server in trouble may still answer in XML: only a success is read.
                logReplyWarning("Server error (status " + std::to_string(status) + ") in the reply to " + mPath);
                mpRequest->deliverError();
            }
            else
                NetManager::deliver(buffer.mData, mPath, *mpRequest);
        }
        finishRequest(mpRequest);
        {
            std::lock_guard<std::mutex> lock(mpConnection->mMutex);
            mpConnection->mBusy = false;
        }
        mpConnection->mIdle.notify_all();
    }

private:
    std::shared_ptr<NetManager::Connection> mpConnection;
    NetRequest* mpRequest;
    std::string mHost; ///< the online service: redirections are followed on it only
    std::string mPath; ///< the request's path, for messages
};

NetManager* NetManager::msItself = nullptr;

NetManager::NetManager()
    : mConnectMilliseconds(kDefaultConnectMilliseconds), mTotalMilliseconds(kDefaultTotalMilliseconds)
{
    QOR_ASSERT(msItself == NULL);
    msItself = this;
}

NetManager::~NetManager()
{
    if (mpConnection)
    {
        mpConnection->mCancel.store(true);
        std::unique_lock<std::mutex> lock(mpConnection->mMutex);
        Connection& connection = *mpConnection;
        connection.mIdle.wait_for(lock, kShutdownWait, [&connection] { return !connection.mBusy; });
    }
    // A transfer still running keeps the connection alive until it ends.
    mpConnection.reset();
    msItself = nullptr;
}

void NetManager::init(const AppConfig& config)
{
    mEnabled = config.isNetworkingOn();
    mHost = config.getLiveUrl();
    mReferer = config.getReferer();
    mAgent = "Orvalen-" + config.getBuildOs();
}

bool NetManager::openConnection()
{
    if (mpConnection)
        return true;
    if (mConnectFailed)
        return false;
    // The library and the connection come with the first post: a run that
    // never posts never loads them.
    const CurlLibrary* curl = loadCurl();
    CURL* handle = curl ? curl->easyInit() : nullptr;
    if (!handle)
    {
        QOR::logMessage(QOR::classChannel<NetManager>(), "Networking could not start.", QOR::LL_WARNING);
        mConnectFailed = true;
        return false;
    }
    mpConnection = std::make_shared<Connection>(*curl, handle);
    curl->easySetopt(handle, CURLOPT_USERAGENT, mAgent.c_str());
    curl->easySetopt(handle, CURLOPT_REFERER, mReferer.c_str());
    curl->easySetopt(handle, CURLOPT_WRITEFUNCTION, &receiveReply);
    curl->easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl->easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &checkCancel);
    // Transfers run on their own thread: no signals for time-outs.
    curl->easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    return true;
}

bool NetManager::isBusy() const
{
    if (!mpConnection)
        return false;
    std::lock_guard<std::mutex> lock(mpConnection->mMutex);
    return mpConnection->mBusy;
}

void NetManager::setTimeouts(long connectMilliseconds, long totalMilliseconds)
{
    mConnectMilliseconds = connectMilliseconds;
    mTotalMilliseconds = totalMilliseconds;
}

std::string NetManager::buildPostBody(const NetParams& params)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string body;
    for (const NetParams::value_type& field : params)
    {
        body += field.first + "=";
        // Only the unreserved characters of an address stand as they are.
        for (const unsigned char c : field.second)
        {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~')
                body += static_cast<char>(c);
            else
            {
                body += '%';
                body += kHexDigits[c >> 4];
                body += kHexDigits[c & 0x0F];
            }
        }
        body += "&";
    }
    return body;
}

void NetManager::send(const std::string& path, const NetParams& params, NetRequest* request)
{
    if (!mEnabled || !openConnection())
    {
        // Nobody will deliver anything: a request handed over is let go of.
        finishRequest(request);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mpConnection->mMutex);
        if (mpConnection->mBusy)
        {
            QOR::logMessage(QOR::classChannel<NetManager>(), "Pending request!", QOR::LL_WARNING);
            if (request)
            {
                request->deliverError();
                finishRequest(request);
            }
            return;
        }
        mpConnection->mBusy = true;
    }

    // Busy now: the handle is the main thread's until the thread starts.
    const CurlLibrary& curl = mpConnection->mCurl;
    CURL* handle = mpConnection->mpHandle;
    const std::string address = mHost + path;
    curl.easySetopt(handle, CURLOPT_URL, address.c_str());
    const std::string body = buildPostBody(params);
    curl.easySetopt(handle, CURLOPT_POST, 1L);
    curl.easySetopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl.easySetopt(handle, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl.easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, mConnectMilliseconds);
    curl.easySetopt(handle, CURLOPT_TIMEOUT_MS, mTotalMilliseconds);
    std::thread(SendRequest(mpConnection, request, mHost, path)).detach();
}

} // namespace Game
