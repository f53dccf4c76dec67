/*
 * Makes an ephemeral key pair and the record that announces it, then turns the peer's record into
 * a send and a receive key. Generate must come first, and Derive follows once the peer's record is
 * in. Getting as far as the key agreement uses up the private key, so another Derive needs another
 * Generate. Derive joins X25519 and HKDF-SHA256 and wipes its secrets once they have served; the
 * direction keys stay until the destructor.
 */
#include "net/KeyExchange.h"

#include "platform/CryptoLibrary.h"
#include "platform/SecretBytes.h"

#include <cstring>

namespace TheTovrik {

namespace {

// Part of the HKDF input, so both ends need the same text; its closing zero byte is left out.
constexpr char kKeyLabel[] = "TheTovrik stack keys";

} // namespace

KeyExchange::KeyExchange() = default;

KeyExchange::~KeyExchange() {
    ForgetPrivateKey();
    platform::Wipe(&send_, sizeof send_);
    platform::Wipe(&receive_, sizeof receive_);
}

void KeyExchange::ForgetPrivateKey() {
    platform::Wipe(privateKey_.data(), privateKey_.size());
    hasPrivateKey_ = false;
}

bool KeyExchange::X25519(const uint8_t* scalar, const uint8_t* u, uint8_t* result) {
    // nettle clamps the scalar and ignores the top bit of u, as RFC 7748 decodes them.
    platform::CryptoLibrary::Get().curve25519Mul(result, scalar, u);
    // Stays 0 only when all 32 bytes are 0; the loop has no early exit, so its length tells
    // nothing of the secret.
    uint8_t any = 0;
    for (size_t i = 0; i < CURVE25519_SIZE; ++i)
        any |= result[i];
    if (any != 0)
        return true;
    platform::Wipe(result, CURVE25519_SIZE);
    return false;
}

void KeyExchange::HkdfSha256(const uint8_t* secret, size_t secretSize, const uint8_t* info, size_t infoSize,
                             uint8_t* out, size_t outSize) {
    const platform::CryptoLibrary& crypto = platform::CryptoLibrary::Get();
    auto* update = reinterpret_cast<nettle_hash_update_func*>(crypto.hmacSha256Update);
    auto* digest = reinterpret_cast<nettle_hash_digest_func*>(crypto.hmacSha256Digest);
    hmac_sha256_ctx mac;
    uint8_t pseudoRandomKey[SHA256_DIGEST_SIZE] = {};
    // No salt means a salt of zero bytes the size of the hash, which as an HMAC key is the empty key.
    crypto.hmacSha256SetKey(&mac, 0, pseudoRandomKey);
    crypto.hkdfExtract(&mac, update, digest, SHA256_DIGEST_SIZE, secretSize, secret, pseudoRandomKey);
    // Extract has replaced the zeros in pseudoRandomKey with its result, which expand needs as the
    // HMAC key.
    crypto.hmacSha256SetKey(&mac, sizeof pseudoRandomKey, pseudoRandomKey);
    crypto.hkdfExpand(&mac, update, digest, SHA256_DIGEST_SIZE, infoSize, info, outSize, out);
    platform::Wipe(pseudoRandomKey, sizeof pseudoRandomKey);
    platform::Wipe(&mac, sizeof mac);
}

bool KeyExchange::Generate() {
    // One draw of 400 bytes: the first 32 become the private key, the other 368 the filler.
    uint8_t random[kPrivateKeySize + kFillerSize];
    const bool drawn = platform::FillRandom(random, sizeof random) == 0;
    if (drawn)
        Generate(random, random + kPrivateKeySize);
    platform::Wipe(random, sizeof random);
    return drawn;
}

void KeyExchange::Generate(const uint8_t* privateKey, const uint8_t* filler) {
    std::memcpy(privateKey_.data(), privateKey, kPrivateKeySize);
    hasPrivateKey_ = true;
    record_.fill(0);
    // High byte first: 400 is 0x0190, so the header ends in 0x01 0x90.
    record_[4] = static_cast<uint8_t>(kRecordPayloadSize >> 8);
    record_[5] = static_cast<uint8_t>(kRecordPayloadSize & 0xFF);
    uint8_t* publicKey = record_.data() + kRecordHeaderSize;
    platform::CryptoLibrary::Get().curve25519MulG(publicKey, privateKey_.data());
    std::memcpy(publicKey + kPublicKeySize, filler, kFillerSize);
}

bool KeyExchange::HasRecordHeader(const uint8_t* record) {
    static constexpr uint8_t kHeader[kRecordHeaderSize] = {
        0, 0, 0, 0, kRecordPayloadSize >> 8, kRecordPayloadSize & 0xFF};
    return std::memcmp(record, kHeader, kRecordHeaderSize) == 0;
}

bool KeyExchange::Derive(const uint8_t* peerRecord) {
    // A record turned away here or by the comparison below leaves the private key in place;
    // peerRecord must hold all 406 bytes.
    if (!hasPrivateKey_ || !HasRecordHeader(peerRecord))
        return false;
    const uint8_t* ownPublic = record_.data() + kRecordHeaderSize;
    const uint8_t* peerPublic = peerRecord + kRecordHeaderSize;
    const int order = std::memcmp(ownPublic, peerPublic, kPublicKeySize);
    // Our own record sent back to us is no peer.
    if (order == 0)
        return false;
    uint8_t secret[CURVE25519_SIZE];
    const bool agreed = X25519(privateKey_.data(), peerPublic, secret);
    ForgetPrivateKey();
    if (!agreed)
        return false;
    // Both sides list the records in the order of their public keys, so both derive the same bytes;
    // the first direction is the one from the lower key to the higher.
    const uint8_t* low = order < 0 ? record_.data() : peerRecord;
    const uint8_t* high = order < 0 ? peerRecord : record_.data();
    uint8_t info[sizeof kKeyLabel - 1 + 2 * kRecordSize];
    std::memcpy(info, kKeyLabel, sizeof kKeyLabel - 1);
    std::memcpy(info + sizeof kKeyLabel - 1, low, kRecordSize);
    std::memcpy(info + sizeof kKeyLabel - 1 + kRecordSize, high, kRecordSize);
    // HKDF fills both at once, 96 bytes: 32 of key and 16 of IV for the first direction, then the
    // same for the second. This relies on DirectionKey having no padding.
    DirectionKey directions[2];
    HkdfSha256(secret, sizeof secret, info, sizeof info, reinterpret_cast<uint8_t*>(directions), sizeof directions);
    platform::Wipe(secret, sizeof secret);
    // With the lower public key this side sends with the first and receives with the second; the
    // peer sees the opposite order and picks the other way round.
    send_ = directions[order < 0 ? 0 : 1];
    receive_ = directions[order < 0 ? 1 : 0];
    platform::Wipe(directions, sizeof directions);
    return true;
}

} // namespace TheTovrik
