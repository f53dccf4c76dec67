#pragma once

#include <nettle/aes.h>

#include <cstddef>
#include <cstdint>

namespace TheTovrik {

// One direction's AES-256-CTR keystream, applied to the bytes in the order they cross the wire.
// The counter block starts at the IV and is incremented as one 128-bit big-endian number. Calls
// may split the stream anywhere: what is left of a block's keystream serves the next call.
class AesCtr {
public:
    static constexpr size_t kKeySize = AES256_KEY_SIZE;
    static constexpr size_t kBlockSize = AES_BLOCK_SIZE;

    AesCtr(const uint8_t* key, const uint8_t* iv);
    ~AesCtr();
    AesCtr(const AesCtr&) = delete;
    AesCtr& operator=(const AesCtr&) = delete;

    // Encrypts or decrypts in place: the two are the same transform.
    void Apply(uint8_t* bytes, size_t size);

private:
    aes256_ctx aes_;
    uint8_t counter_[kBlockSize];
    uint8_t keystream_[kBlockSize];
    size_t keystreamUsed_ = kBlockSize;
};

} // namespace TheTovrik
