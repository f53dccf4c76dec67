#include "net/KeyExchange.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstring>

namespace TheTovrik {

namespace {

constexpr char kKeyLabel[] = "TheTovrik stack keys";

struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct KdfCtxDeleter {
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

bool SharedSecret(EVP_PKEY* own, const uint8_t* peerPublic, uint8_t* secret, size_t size) {
    std::unique_ptr<EVP_PKEY, PkeyDeleter> peer(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublic, KeyExchange::kPublicKeySize));
    if (!peer)
        return false;
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new(own, nullptr));
    size_t length = size;
    // The library refuses a low-order peer key, whose shared secret would be all zero.
    return ctx && EVP_PKEY_derive_init(ctx.get()) == 1 &&
           EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) == 1 &&
           EVP_PKEY_derive(ctx.get(), secret, &length) == 1 && length == size;
}

bool Hkdf(const uint8_t* secret, size_t secretSize, const uint8_t* info, size_t infoSize, uint8_t* out,
          size_t outSize) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf)
        return false;
    std::unique_ptr<EVP_KDF_CTX, KdfCtxDeleter> ctx(EVP_KDF_CTX_new(kdf));
    EVP_KDF_free(kdf);
    if (!ctx)
        return false;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(secret), secretSize),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<uint8_t*>(info), infoSize),
        OSSL_PARAM_construct_end(),
    };
    return EVP_KDF_derive(ctx.get(), out, outSize, params) == 1;
}

} // namespace

void KeyExchange::KeyDeleter::operator()(void* key) const {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key));
}

KeyExchange::KeyExchange() = default;

KeyExchange::~KeyExchange() {
    OPENSSL_cleanse(&send_, sizeof send_);
    OPENSSL_cleanse(&receive_, sizeof receive_);
}

bool KeyExchange::Generate(const uint8_t* privateKey, const uint8_t* filler) {
    privateKey_.reset(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey, kPublicKeySize));
    if (!privateKey_)
        return false;
    record_.fill(0);
    record_[4] = static_cast<uint8_t>(kRecordPayloadSize >> 8);
    record_[5] = static_cast<uint8_t>(kRecordPayloadSize & 0xFF);
    size_t length = kPublicKeySize;
    uint8_t* publicKey = record_.data() + kRecordHeaderSize;
    std::memcpy(publicKey + kPublicKeySize, filler, kFillerSize);
    return EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(privateKey_.get()), publicKey, &length) == 1 &&
           length == kPublicKeySize;
}

bool KeyExchange::Generate() {
    privateKey_.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519"));
    if (!privateKey_)
        return false;
    record_.fill(0);
    record_[4] = static_cast<uint8_t>(kRecordPayloadSize >> 8);
    record_[5] = static_cast<uint8_t>(kRecordPayloadSize & 0xFF);
    size_t length = kPublicKeySize;
    uint8_t* publicKey = record_.data() + kRecordHeaderSize;
    const size_t fillerSize = kRecordSize - kRecordHeaderSize - kPublicKeySize;
    return EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(privateKey_.get()), publicKey, &length) == 1 &&
           length == kPublicKeySize &&
           RAND_bytes(publicKey + kPublicKeySize, static_cast<int>(fillerSize)) == 1;
}

bool KeyExchange::HasRecordHeader(const uint8_t* record) {
    static constexpr uint8_t kHeader[kRecordHeaderSize] = {
        0, 0, 0, 0, kRecordPayloadSize >> 8, kRecordPayloadSize & 0xFF};
    return std::memcmp(record, kHeader, kRecordHeaderSize) == 0;
}

bool KeyExchange::Derive(const uint8_t* peerRecord) {
    if (!privateKey_ || !HasRecordHeader(peerRecord))
        return false;
    const uint8_t* ownPublic = record_.data() + kRecordHeaderSize;
    const uint8_t* peerPublic = peerRecord + kRecordHeaderSize;
    const int order = std::memcmp(ownPublic, peerPublic, kPublicKeySize);
    // Our own record sent back to us is no peer.
    if (order == 0)
        return false;
    uint8_t secret[32];
    const bool agreed =
        SharedSecret(static_cast<EVP_PKEY*>(privateKey_.get()), peerPublic, secret, sizeof secret);
    privateKey_.reset();
    if (!agreed) {
        OPENSSL_cleanse(secret, sizeof secret);
        return false;
    }
    // Both sides list the records in the order of their public keys, so both derive the same bytes;
    // the first direction is the one from the lower key to the higher.
    const uint8_t* low = order < 0 ? record_.data() : peerRecord;
    const uint8_t* high = order < 0 ? peerRecord : record_.data();
    uint8_t info[sizeof kKeyLabel - 1 + 2 * kRecordSize];
    std::memcpy(info, kKeyLabel, sizeof kKeyLabel - 1);
    std::memcpy(info + sizeof kKeyLabel - 1, low, kRecordSize);
    std::memcpy(info + sizeof kKeyLabel - 1 + kRecordSize, high, kRecordSize);
    DirectionKey directions[2];
    const bool derived = Hkdf(secret, sizeof secret, info, sizeof info,
                              reinterpret_cast<uint8_t*>(directions), sizeof directions);
    OPENSSL_cleanse(secret, sizeof secret);
    if (derived) {
        send_ = directions[order < 0 ? 0 : 1];
        receive_ = directions[order < 0 ? 1 : 0];
    }
    OPENSSL_cleanse(directions, sizeof directions);
    return derived;
}

} // namespace TheTovrik
