#pragma once

#include <nettle/aes.h>
#include <nettle/ctr.h>
#include <nettle/curve25519.h>
#include <nettle/gcm.h>
#include <nettle/hkdf.h>
#include <nettle/hmac.h>
#include <nettle/md5.h>
#include <nettle/memops.h>
#include <nettle/sha2.h>

namespace TheTovrik::platform {

// The ciphers, hashes and key agreement of nettle and hogweed, loaded on their first use: the
// program's first window needs none of them, and a start that never logs on never loads them.
struct CryptoLibrary {
    decltype(&md5_init) md5Init;
    decltype(&md5_update) md5Update;
    decltype(&md5_digest) md5Digest;
    decltype(&sha256_init) sha256Init;
    decltype(&sha256_update) sha256Update;
    decltype(&sha256_digest) sha256Digest;
    decltype(&hmac_sha256_set_key) hmacSha256SetKey;
    decltype(&hmac_sha256_update) hmacSha256Update;
    decltype(&hmac_sha256_digest) hmacSha256Digest;
    decltype(&hkdf_extract) hkdfExtract;
    decltype(&hkdf_expand) hkdfExpand;
    decltype(&aes256_set_encrypt_key) aes256SetEncryptKey;
    decltype(&aes256_encrypt) aes256Encrypt;
    decltype(&ctr_crypt) ctrCrypt;
    decltype(&gcm_aes256_set_key) gcmAes256SetKey;
    decltype(&gcm_aes256_set_iv) gcmAes256SetIv;
    decltype(&gcm_aes256_update) gcmAes256Update;
    decltype(&gcm_aes256_encrypt) gcmAes256Encrypt;
    decltype(&gcm_aes256_decrypt) gcmAes256Decrypt;
    decltype(&gcm_aes256_digest) gcmAes256Digest;
    decltype(&curve25519_mul) curve25519Mul;
    decltype(&curve25519_mul_g) curve25519MulG;
    decltype(&memeql_sec) memeqlSec;

    // Loads the libraries on the first call. Without them the program cannot keep a secret or
    // talk to a server: the process ends with a message, as it would have at start when they
    // were linked.
    static const CryptoLibrary& Get();
    static bool IsLoaded();
};

} // namespace TheTovrik::platform
