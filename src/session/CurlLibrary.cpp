/*
 * Binds libcurl at run time and hands out its functions as one table. The first Get runs Load,
 * which fills the table by symbol name or falls back to kMissing, whose stubs fail or do nothing.
 * Callers can therefore call through the table without checking whether the library is there.
 */
#include "session/CurlLibrary.h"

#include <atomic>
#include <dlfcn.h>
#include <type_traits>

namespace TheTovrik {

namespace {

std::atomic<bool> loaded{false};

// What every call does without the library.
CURLcode FailInit(long) { return CURLE_FAILED_INIT; }
CURL* NoHandle() { return nullptr; }
void NoEffect(CURL*) {}
CURLcode FailOption(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode FailPerform(CURL*) { return CURLE_FAILED_INIT; }
CURLcode FailInfo(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }
curl_slist* NoList(curl_slist*, const char*) { return nullptr; }
void NoListEffect(curl_slist*) {}
CURLU* NoUrl() { return nullptr; }
void NoUrlEffect(CURLU*) {}
CURLUcode FailUrlSet(CURLU*, CURLUPart, const char*, unsigned int) { return CURLUE_OUT_OF_MEMORY; }
CURLUcode FailUrlGet(const CURLU*, CURLUPart, char**, unsigned int) { return CURLUE_OUT_OF_MEMORY; }
void NoFree(void*) {}

// The entries are positional and must follow the field order of CurlLibrary. The compiler would
// not notice a swap of two with the same signature, such as easyCleanup and easyReset.
constexpr CurlLibrary kMissing{FailInit,     NoHandle,  NoEffect,    NoEffect,   FailOption,
                               FailPerform,  FailInfo,  NoList,      NoListEffect, NoUrl,
                               NoUrlEffect,  FailUrlSet, FailUrlGet, NoFree};

CurlLibrary Load() {
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return kMissing;
    CurlLibrary library{};
    bool complete = true;
    auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        complete = complete && function;
    };
    find(library.globalInit, "curl_global_init");
    find(library.easyInit, "curl_easy_init");
    find(library.easyCleanup, "curl_easy_cleanup");
    find(library.easyReset, "curl_easy_reset");
    find(library.easySetopt, "curl_easy_setopt");
    find(library.easyPerform, "curl_easy_perform");
    find(library.easyGetinfo, "curl_easy_getinfo");
    find(library.slistAppend, "curl_slist_append");
    find(library.slistFreeAll, "curl_slist_free_all");
    find(library.url, "curl_url");
    find(library.urlCleanup, "curl_url_cleanup");
    find(library.urlSet, "curl_url_set");
    find(library.urlGet, "curl_url_get");
    find(library.free, "curl_free");
    // One missing symbol rejects the whole library, so a table never mixes real functions with
    // null pointers or stubs.
    if (!complete) {
        dlclose(handle);
        return kMissing;
    }
    // Kept loaded for the life of the process: handles may outlive any one tunnel.
    loaded = true;
    return library;
}

} // namespace

const CurlLibrary& CurlLibrary::Get() {
    // Initialised once, even with several threads calling. A failed load is kept as well: later
    // calls get kMissing again without another try.
    static const CurlLibrary library = Load();
    return library;
}

bool CurlLibrary::IsLoaded() {
    return loaded;
}

} // namespace TheTovrik
