#pragma once

#include <curl/curl.h>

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

/** libcurl, loaded and initialised for every thread on the first call, and
    kept until the process ends. Null when it can't be loaded or lacks a
    function; the first such call logs why. Any thread. */
const CurlLibrary* loadCurl();

} // namespace Game
