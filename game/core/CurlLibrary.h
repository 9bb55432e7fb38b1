#pragma once

#include <curl/curl.h>

#include <functional>
#include <string>

namespace Game
{

/** The functions of libcurl that the game calls. The library is loaded by
    the first transfer that needs it, not with the program: libcurl brings
    its TLS, Kerberos and LDAP libraries, and most runs never send a thing. */
struct CurlLibrary
{
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_mime_init) mimeInit;
    decltype(&::curl_mime_addpart) mimeAddpart;
    decltype(&::curl_mime_name) mimeName;
    decltype(&::curl_mime_data) mimeData;
    decltype(&::curl_mime_filedata) mimeFiledata;
    decltype(&::curl_mime_filename) mimeFilename;
    decltype(&::curl_mime_free) mimeFree;
};

/// Redirections a transfer follows at the most.
const int kMostRedirections = 3;

/** Performs the transfer set up on the handle, whose address lies on the
    host ("http://name:port"), and follows its redirections itself: up to
    kMostRedirections of them, each only to an address on the same host
    (307 and 308 send the same request again, 301 to 303 ask with GET), so
    that a request never goes round in circles nor elsewhere. `restart` runs
    before each attempt (to forget what the last one received). Answers the
    last attempt's result, with its HTTP status; a redirection that is not
    followed leaves `refused` saying why (empty otherwise). Any thread that
    holds the handle. */
CURLcode performOnHost(const CurlLibrary& curl, CURL* handle, const std::string& host,
                       const std::function<void()>& restart, long& status, std::string& refused);

/** libcurl, loaded and initialised for every thread on the first call, and
    kept until the process ends. Null when it can't be loaded or lacks a
    function; the first such call logs why. Any thread. */
const CurlLibrary* loadCurl();

} // namespace Game
