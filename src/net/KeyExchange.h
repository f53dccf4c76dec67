#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace TheTovrik {

// The keying of an encrypted stack. Each side sends a key-exchange record in clear: u32 0, u16
// 400, then 400 bytes holding an ephemeral X25519 public key and random filler. From its own
// private key and the peer's record each side derives, with HKDF-SHA256 over the shared secret and
// both records, one key and IV per direction. Nothing that would let a listener decrypt goes on
// the wire, and a changed byte anywhere in either record gives both sides different keys.
class KeyExchange {
public:
    static constexpr size_t kRecordSize = 406;
    static constexpr size_t kRecordHeaderSize = 6;
    static constexpr uint16_t kRecordPayloadSize = 400;
    static constexpr size_t kPublicKeySize = 32;
    static constexpr size_t kKeySize = 32; // AES-256
    static constexpr size_t kIvSize = 16;

    struct DirectionKey {
        std::array<uint8_t, kKeySize> key{};
        std::array<uint8_t, kIvSize> iv{};
    };

    KeyExchange();
    ~KeyExchange();
    KeyExchange(const KeyExchange&) = delete;
    KeyExchange& operator=(const KeyExchange&) = delete;

    static constexpr size_t kPrivateKeySize = 32;
    static constexpr size_t kFillerSize = kRecordSize - kRecordHeaderSize - kPublicKeySize;

    // Makes the key pair and this side's record; false when no random bytes can be had.
    bool Generate();
    // Generate with the random parts given: the private key and the record's filler.
    void Generate(const uint8_t* privateKey, const uint8_t* filler);
    const std::array<uint8_t, kRecordSize>& GetRecord() const { return record_; }

    // True when the record starts with the fixed header.
    static bool HasRecordHeader(const uint8_t* record);
    // Derives both directions from the peer's record; false for a malformed or reflected record
    // or a low-order peer key. The private key is gone afterwards.
    bool Derive(const uint8_t* peerRecord);

    // The parts of the derivation. X25519 (RFC 7748) of a scalar and a u-coordinate; false, with
    // the result wiped, when it is all zero, which a low-order u gives for every scalar.
    static bool X25519(const uint8_t* scalar, const uint8_t* u, uint8_t* result);
    // HKDF-SHA256 (RFC 5869) without salt.
    static void HkdfSha256(const uint8_t* secret, size_t secretSize, const uint8_t* info, size_t infoSize,
                           uint8_t* out, size_t outSize);

    const DirectionKey& GetSendKey() const { return send_; }
    const DirectionKey& GetReceiveKey() const { return receive_; }

private:
    void ForgetPrivateKey();

    std::array<uint8_t, kPrivateKeySize> privateKey_{};
    bool hasPrivateKey_ = false;
    std::array<uint8_t, kRecordSize> record_{};
    DirectionKey send_;
    DirectionKey receive_;
};

} // namespace TheTovrik
