/*
 * Runs AES-256 in counter mode over a stream cut into calls of any size. Each call uses up
 * leftover keystream, then ciphers whole blocks, then makes one more block for a short tail.
 */
#include "net/AesCtr.h"

#include "platform/CryptoLibrary.h"
#include "platform/SecretBytes.h"

#include <algorithm>
#include <cstring>

namespace TheTovrik {

namespace {

void Crypt(aes256_ctx& aes, uint8_t* counter, uint8_t* bytes, size_t size) {
    const platform::CryptoLibrary& crypto = platform::CryptoLibrary::Get();
    crypto.ctrCrypt(&aes, reinterpret_cast<nettle_cipher_func*>(crypto.aes256Encrypt), AES_BLOCK_SIZE, counter, size,
                    bytes, bytes);
}

} // namespace

AesCtr::AesCtr(const uint8_t* key, const uint8_t* iv) {
    // The encryption key serves both directions, since only counter blocks are ever enciphered.
    platform::CryptoLibrary::Get().aes256SetEncryptKey(&aes_, key);
    std::memcpy(counter_, iv, kBlockSize);
}

AesCtr::~AesCtr() {
    platform::Wipe(&aes_, sizeof aes_);
    platform::Wipe(counter_, sizeof counter_);
    platform::Wipe(keystream_, sizeof keystream_);
}

void AesCtr::Apply(uint8_t* bytes, size_t size) {
    // After a first call of 20 bytes, 4 bytes of the kept block are used and 12 are left here.
    const size_t left = std::min(size, kBlockSize - keystreamUsed_);
    for (size_t i = 0; i < left; ++i)
        bytes[i] ^= keystream_[keystreamUsed_ + i];
    keystreamUsed_ += left;
    bytes += left;
    size -= left;
    const size_t whole = size - size % kBlockSize;
    Crypt(aes_, counter_, bytes, whole);
    bytes += whole;
    size -= whole;
    if (size == 0)
        return;
    // nettle drops the rest of a partial block's keystream; it is kept for the next call.
    std::memset(keystream_, 0, kBlockSize);
    // Enciphering zeros yields the bare keystream.
    Crypt(aes_, counter_, keystream_, kBlockSize);
    for (size_t i = 0; i < size; ++i)
        bytes[i] ^= keystream_[i];
    keystreamUsed_ = size;
}

} // namespace TheTovrik
