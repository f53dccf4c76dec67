#pragma once

// libcurl, loaded when the HTTP tunnel first needs it rather than at start-up: it brings a long
// chain of libraries (TLS, HTTP/2, SSH, LDAP, IDN) that a session over a plain socket never uses.
// Where it cannot be loaded, every call fails as libcurl reports a failed start (a null handle,
// CURLE_FAILED_INIT), so the tunnel reports its requests as not sent.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace TheTovrik {

struct CurlLibrary {
    CURLcode (*globalInit)(long flags);
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL* easy);
    void (*easyReset)(CURL* easy);
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easyPerform)(CURL* easy);
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...);
    curl_slist* (*slistAppend)(curl_slist* list, const char* text);
    void (*slistFreeAll)(curl_slist* list);
    CURLU* (*url)();
    void (*urlCleanup)(CURLU* parts);
    CURLUcode (*urlSet)(CURLU* parts, CURLUPart what, const char* part, unsigned int flags);
    CURLUcode (*urlGet)(const CURLU* parts, CURLUPart what, char** part, unsigned int flags);
    void (*free)(void* text);

    // Loads the library on the first call; thread-safe.
    static const CurlLibrary& Get();
    // Whether the library is loaded, without loading it.
    static bool IsLoaded();
};

} // namespace TheTovrik
