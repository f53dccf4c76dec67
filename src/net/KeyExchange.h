#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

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

    // Makes the key pair and this side's record; false when the library fails.
    bool Generate();
    // Generate with the random parts given: the private key and the record's filler.
    static constexpr size_t kFillerSize = kRecordSize - kRecordHeaderSize - kPublicKeySize;
    bool Generate(const uint8_t* privateKey, const uint8_t* filler);
    const std::array<uint8_t, kRecordSize>& GetRecord() const { return record_; }

    // True when the record starts with the fixed header.
    static bool HasRecordHeader(const uint8_t* record);
    // Derives both directions from the peer's record; false for a malformed or reflected record
    // or when the library fails. The private key is gone afterwards.
    bool Derive(const uint8_t* peerRecord);

    const DirectionKey& GetSendKey() const { return send_; }
    const DirectionKey& GetReceiveKey() const { return receive_; }

private:
    struct KeyDeleter {
        void operator()(void* key) const;
    };

    std::unique_ptr<void, KeyDeleter> privateKey_; // EVP_PKEY
    std::array<uint8_t, kRecordSize> record_{};
    DirectionKey send_;
    DirectionKey receive_;
};

} // namespace TheTovrik
