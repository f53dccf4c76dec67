/*
 * Opens the hogweed library at run time and fills a table of function pointers through which
 * callers reach nettle. The first Get runs Load, which looks up each symbol by its exported name
 * and ends the process if the library or a symbol is missing, so a table that is returned is
 * complete. IsLoaded tells whether a load has finished, without starting one.
 */
#include "platform/CryptoLibrary.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <type_traits>

namespace TheTovrik::platform {

namespace {

// hogweed brings nettle with it; both sonames are those the headers were built for.
constexpr const char* kLibraryFile = "libhogweed.so.6";

std::atomic<bool> loaded{false};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "The cryptography library %s cannot be used: %s\n", kLibraryFile, what);
    std::abort();
}

CryptoLibrary Load() {
    // RTLD_NOW resolves the library's own references here, so a broken dependency fails now and
    // not in a later call. A lookup on this handle also searches the libraries it depends on,
    // which is how the nettle symbols are found through hogweed.
    void* handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        Fail(dlerror());
    CryptoLibrary library{};
    auto find = [&](auto& function, const char* name) {
        // The pointer type comes from the field, so each name below must be the export of the
        // function that field was declared from.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function)
            Fail(name);
    };
    find(library.md5Init, "nettle_md5_init");
    find(library.md5Update, "nettle_md5_update");
    find(library.md5Digest, "nettle_md5_digest");
    find(library.sha256Init, "nettle_sha256_init");
    find(library.sha256Update, "nettle_sha256_update");
    find(library.sha256Digest, "nettle_sha256_digest");
    find(library.hmacSha256SetKey, "nettle_hmac_sha256_set_key");
    find(library.hmacSha256Update, "nettle_hmac_sha256_update");
    find(library.hmacSha256Digest, "nettle_hmac_sha256_digest");
    find(library.hkdfExtract, "nettle_hkdf_extract");
    find(library.hkdfExpand, "nettle_hkdf_expand");
    find(library.aes256SetEncryptKey, "nettle_aes256_set_encrypt_key");
    find(library.aes256Encrypt, "nettle_aes256_encrypt");
    find(library.ctrCrypt, "nettle_ctr_crypt");
    find(library.gcmAes256SetKey, "nettle_gcm_aes256_set_key");
    find(library.gcmAes256SetIv, "nettle_gcm_aes256_set_iv");
    find(library.gcmAes256Update, "nettle_gcm_aes256_update");
    find(library.gcmAes256Encrypt, "nettle_gcm_aes256_encrypt");
    find(library.gcmAes256Decrypt, "nettle_gcm_aes256_decrypt");
    find(library.gcmAes256Digest, "nettle_gcm_aes256_digest");
    find(library.curve25519Mul, "nettle_curve25519_mul");
    find(library.curve25519MulG, "nettle_curve25519_mul_g");
    find(library.memeqlSec, "nettle_memeql_sec");
    // Kept for the life of the process: contexts and keys outlive any one user.
    loaded = true;
    return library;
}

} // namespace

const CryptoLibrary& CryptoLibrary::Get() {
    // Threads that arrive during the first call wait until Load has returned.
    static const CryptoLibrary library = Load();
    return library;
}

bool CryptoLibrary::IsLoaded() {
    return loaded;
}

} // namespace TheTovrik::platform
