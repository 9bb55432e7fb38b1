/*
 * Serves canned HTTP answers to tests over real sockets. One thread accepts connections and gives
 * each its own thread, which reads one request, asks the handler for the answer, records the
 * request and writes the reply. The mutex guards the recorded requests, and the condition variable
 * wakes tests waiting for them. A pipe carries the stop signal: each wait for input or for time to
 * pass also watches it, so destruction can join the threads. Two free functions help tests with a
 * refused address and with taking form bodies apart.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace OrvalenTest
{

namespace
{

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// Reads more from the socket; false at its end, on an error or when stopped.
bool readMore(int socket, int stopFd, std::string& data)
{
    pollfd fds[2] = {{socket, POLLIN, 0}, {stopFd, POLLIN, 0}};
    // The stop signal wins even when data is waiting too.
    if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
        return false;
    char buffer[4096];
    const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
    if (got <= 0)
        return false;
    data.append(buffer, static_cast<std::size_t>(got));
    return true;
}

void sendAll(int socket, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size())
    {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error here instead of a SIGPIPE that would end the test program.
        const ssize_t n = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

/// Waits for the stop signal, or for the time to pass; true when stopped.
bool waitForStop(int stopFd, int milliseconds)
{
    pollfd fd = {stopFd, POLLIN, 0};
    // A negative time waits without limit. The stop byte is left in the pipe for the other
    // threads.
    return poll(&fd, 1, milliseconds) > 0;
}

}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : mHandler(std::move(handler))
{
    if (pipe(mStopPipe) != 0)
        throw std::runtime_error("no pipe for the test server");
    mListener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(mListener, 16) != 0 || getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    mPort = ntohs(address.sin_port);
    // Started last, because the loop uses the listener and the pipe at once.
    mAcceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // One byte is enough for all threads: nobody reads it, so the pipe stays readable for each
    // poll. Without it the joins below could wait forever, so a failed write aborts.
    const char stop = 's';
    if (write(mStopPipe[1], &stop, 1) != 1)
        std::abort();
    // The accept thread goes first, as it alone adds to mClients; after this join the list can be
    // walked without the lock.
    mAcceptThread.join();
    for (std::thread& client : mClients)
        client.join();
    close(mListener);
    close(mStopPipe[0]);
    close(mStopPipe[1]);
}

std::string LoopbackHttpServer::url() const
{
    return "http://127.0.0.1:" + std::to_string(mPort);
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, int milliseconds) const
{
    std::unique_lock<std::mutex> lock(mMutex);
    // The count is checked before waiting, so requests that came earlier satisfy the call at once.
    return mArrived.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this, count] { return mRequests.size() >= count; });
}

HttpReply LoopbackHttpServer::reply(const std::string& body, int status)
{
    HttpReply result;
    result.status = status;
    result.chunks.push_back(body);
    return result;
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;)
    {
        pollfd fds[2] = {{mListener, POLLIN, 0}, {mStopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN))
            return;
        const int client = accept(mListener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> lock(mMutex);
        mClients.emplace_back([this, client] {
            serve(client);
            close(client);
        });
    }
}

void LoopbackHttpServer::serve(int client)
{
    std::string data;
    std::size_t headerEnd = std::string::npos;
    // Reads until the blank line that ends the headers. The last read may already hold the start
    // of the body, which is kept in data.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
        if (!readMore(client, mStopPipe[0], data))
            return;
    }
    HttpRequest request;
    const std::string head = data.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the path is the 2 characters from 4,
    // "/a".
    const std::size_t firstBlank = requestLine.find(' ');
    const std::size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    request.method = requestLine.substr(0, firstBlank);
    request.path = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    // The head was cut before its final line break, so the last header finds no further one and
    // ends the loop. A name sent twice keeps its later value.
    while (lineEnd != std::string::npos)
    {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers[lower(line.substr(0, colon))] = value;
    }
    // Such a client holds its body back until it gets this interim answer, so it must go out
    // before the body is awaited.
    if (lower(request.headers["expect"]) == "100-continue")
        sendAll(client, "HTTP/1.1 100 Continue\r\n\r\n");
    // A missing Content-Length counts as 0 and gives an empty body.
    const std::size_t length = std::strtoul(request.headers["content-length"].c_str(), nullptr, 10);
    std::string body = data.substr(headerEnd + 4);
    while (body.size() < length)
    {
        if (!readMore(client, mStopPipe[0], body))
            return;
    }
    request.body = body.substr(0, length);

    // Called on the connection's thread without the lock, so handlers of parallel connections can
    // overlap, and a handler may itself call requests().
    const HttpReply answer = mHandler(request);
    {
        // Recorded before any of the reply is sent, so a client that has its answer can count on
        // finding its request in requests().
        std::lock_guard<std::mutex> lock(mMutex);
        mRequests.push_back(request);
    }
    mArrived.notify_all();
    if (answer.silent)
    {
        waitForStop(mStopPipe[0], -1);
        return;
    }
    // The length covers all pieces and is announced before the first one: pieces of 2 and 3 bytes
    // give Content-Length 5.
    std::size_t total = 0;
    for (const std::string& chunk : answer.chunks)
        total += chunk.size();
    sendAll(client, "HTTP/1.1 " + std::to_string(answer.status) + " Reply\r\nContent-Type: " + answer.contentType +
                        (answer.location.empty() ? "" : "\r\nLocation: " + answer.location) +
                        "\r\nContent-Length: " + std::to_string(total) + "\r\nConnection: close\r\n\r\n");
    for (std::size_t i = 0; i < answer.chunks.size(); ++i)
    {
        // A stop during the pause ends the reply early, with the rest of the body unsent.
        if (i > 0 && waitForStop(mStopPipe[0], answer.chunkDelayMilliseconds))
            return;
        sendAll(client, answer.chunks[i]);
    }
}

std::string refusedUrl()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is still 0 here, so the system chooses one that is free.
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe); // bound but never listening: the port refuses
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

std::vector<FormPart> parseMultipartForm(const HttpRequest& request)
{
    std::vector<FormPart> parts;
    const auto type = request.headers.find("content-type");
    if (type == request.headers.end() || type->second.find("multipart/form-data") != 0)
        return parts;
    const std::size_t at = type->second.find("boundary=");
    if (at == std::string::npos)
        return parts;
    // In the body each delimiter is the header's boundary with "--" in front: boundary=XY is
    // looked for as "--XY".
    const std::string boundary = "--" + type->second.substr(at + 9);
    const std::string& body = request.body;
    std::size_t position = body.find(boundary);
    while (position != std::string::npos)
    {
        const std::size_t start = position + boundary.size();
        // A delimiter followed by "--" closes the form.
        if (body.compare(start, 2, "--") == 0)
            break;
        const std::size_t headEnd = body.find("\r\n\r\n", start);
        const std::size_t next = body.find("\r\n" + boundary, headEnd);
        if (headEnd == std::string::npos || next == std::string::npos)
            break;
        const std::string head = body.substr(start, headEnd - start);
        FormPart part;
        // The offsets skip the searched text itself, 6 characters here and 10 for the file name;
        // the value runs to the next quote.
        const std::size_t name = head.find("name=\"");
        if (name != std::string::npos)
            part.name = head.substr(name + 6, head.find('"', name + 6) - name - 6);
        const std::size_t file = head.find("filename=\"");
        if (file != std::string::npos)
            part.fileName = head.substr(file + 10, head.find('"', file + 10) - file - 10);
        // The content starts after the 4 characters of the blank line and stops before the line
        // break that belongs to the next delimiter.
        part.content = body.substr(headEnd + 4, next - headEnd - 4);
        parts.push_back(part);
        // Skips that line break, so position is again at the "--" of a delimiter.
        position = next + 2;
    }
    return parts;
}

} // namespace OrvalenTest
