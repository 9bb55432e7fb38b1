#include "game/core/CurlLibrary.h"

#include "platform/SharedLibrary.h"
#include "qor/QorLog.h"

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

const CurlLibrary* loadCurl()
{
    std::call_once(gLoadOnce, [] { gpCurl = load(); });
    return gpCurl;
}

} // namespace Game
