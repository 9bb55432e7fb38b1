/*
 * Binds libcurl's functions at run time and runs HTTP transfers that follow redirections by hand.
 * loadCurl() runs load() once and gives every caller its one result: the filled table, or null
 * when loading, symbol lookup or global initialisation failed. performOnHost() takes such a table
 * and a handle the caller has set up, then loops: perform, read the status, hold the redirect
 * address against the host, set it and go again.
 */
#include "game/core/CurlLibrary.h"

#include "platform/SharedLibrary.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <cctype>
#include <mutex>
#include <string>

namespace Game
{

namespace
{
const char* const kCurlChannel = "Curl";

std::once_flag gLoadOnce;
const CurlLibrary* gpCurl = nullptr;

/// Finds one function by its name into the slot of its type; false when the library lacks it.
template <typename Function>
bool find(const SharedLibrary& library, const char* name, Function& slot, std::string& missing)
{
    slot = reinterpret_cast<Function>(library.findSymbol(name));
    // Names pile up in one string, so a single log line lists every absent function.
    if (!slot)
        missing += std::string(missing.empty() ? "" : ", ") + name;
    return slot != nullptr;
}

const CurlLibrary* load()
{
    // The library of the curl headers the game is built with, or the one
    // with the same interface over another TLS library.
    static const SharedLibrary library({"libcurl.so.4", "libcurl-gnutls.so.4"});
    if (!library.isLoaded())
    {
        QOR::logMessage(kCurlChannel, "libcurl could not be loaded: " + library.getProblem(), QOR::LL_WARNING);
        return nullptr;
    }
    // Static because callers keep the returned pointer; the library object above is static too, so
    // these function pointers stay valid.
    static CurlLibrary curl;
    std::string missing;
    decltype(&::curl_global_init) globalInit = nullptr;
    find(library, "curl_global_init", globalInit, missing);
    find(library, "curl_easy_init", curl.easyInit, missing);
    find(library, "curl_easy_setopt", curl.easySetopt, missing);
    find(library, "curl_easy_perform", curl.easyPerform, missing);
    find(library, "curl_easy_getinfo", curl.easyGetinfo, missing);
    find(library, "curl_easy_cleanup", curl.easyCleanup, missing);
    find(library, "curl_mime_init", curl.mimeInit, missing);
    find(library, "curl_mime_addpart", curl.mimeAddpart, missing);
    find(library, "curl_mime_name", curl.mimeName, missing);
    find(library, "curl_mime_data", curl.mimeData, missing);
    find(library, "curl_mime_filedata", curl.mimeFiledata, missing);
    find(library, "curl_mime_filename", curl.mimeFilename, missing);
    find(library, "curl_mime_free", curl.mimeFree, missing);
    if (!missing.empty())
    {
        QOR::logMessage(kCurlChannel, "libcurl lacks " + missing, QOR::LL_WARNING);
        return nullptr;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    {
        QOR::logMessage(kCurlChannel, "libcurl could not start.", QOR::LL_WARNING);
        return nullptr;
    }
    return &curl;
}
} // namespace

namespace
{
bool isRedirection(long status)
{
    return (status >= 301 && status <= 303) || status == 307 || status == 308;
}

/// Whether the address lies on the host: the same scheme, name and port, then its path.
bool liesOnHost(const std::string& address, std::string host)
{
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (address.size() <= host.size() || address[host.size()] != '/')
        return false;
    for (std::size_t i = 0; i < host.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != std::tolower(static_cast<unsigned char>(host[i])))
            return false;
    return true;
}
} // namespace

CURLcode performOnHost(const CurlLibrary& curl, CURL* handle, const std::string& host,
                       const std::function<void()>& restart, long& status, std::string& refused)
{
    refused.clear();
    // With libcurl's own following off, a 3xx answer comes back here to be checked before anything
    // is sent on.
    curl.easySetopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    for (int followed = 0;; ++followed)
    {
        if (restart)
            restart();
        status = 0;
        const CURLcode result = curl.easyPerform(handle);
        if (result != CURLE_OK)
            return result;
        if (curl.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
            status = 0;
        if (!isRedirection(status))
            return result;
        char* location = nullptr;
        if (curl.easyGetinfo(handle, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
        {
            refused = "a redirection without an address";
            return result;
        }
        // Copied because libcurl owns the string and the handle is used again below.
        const std::string address = location;
        if (!liesOnHost(address, host))
        {
            refused = "a redirection away from " + host + ", to '" + QOR::clipText(address) + "'";
            return result;
        }
        // With a limit of 3, passes 0 to 2 may go on and a redirection on pass 3 is refused, so at
        // most four requests are sent.
        if (followed == kMostRedirections)
        {
            refused = "more than " + std::to_string(kMostRedirections) + " redirections";
            return result;
        }
        curl.easySetopt(handle, CURLOPT_URL, address.c_str());
        // Only 301 to 303 get here with a status this low; 307 and 308 keep the method and body
        // already set.
        if (status <= 303)
            curl.easySetopt(handle, CURLOPT_HTTPGET, 1L);
    }
}

const CurlLibrary* loadCurl()
{
    // A failure is remembered as well: later calls get null without another try.
    std::call_once(gLoadOnce, [] { gpCurl = load(); });
    return gpCurl;
}

} // namespace Game
