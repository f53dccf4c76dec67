/*
 * Feeds bytes into a library MD5 context until finalize stores the result in digest_. From then on
 * finalized_ makes update and a second finalize only print a message, and raw_digest hands out
 * copies.
 */
#include "util/MD5.h"

#include "platform/CryptoLibrary.h"

#include <cstdio>
#include <cstring>

namespace TheTovrik {

struct MD5::State {
    md5_ctx context;
};

MD5::MD5() : state_(std::make_unique<State>()) {
    platform::CryptoLibrary::Get().md5Init(&state_->context);
}

// Defaulted here and not in the class, because unique_ptr needs the complete State to delete it.
MD5::~MD5() = default;

void MD5::update(const uint8_t* input, size_t length) {
    if (finalized_) {
        std::fputs("MD5::update:  Can't update a finalized digest!\n", stderr);
        return;
    }
    platform::CryptoLibrary::Get().md5Update(&state_->context, length, input);
}

void MD5::finalize() {
    if (finalized_) {
        std::fputs("MD5::finalize:  Already finalized this digest!\n", stderr);
        return;
    }
    platform::CryptoLibrary::Get().md5Digest(&state_->context, kDigestSize, digest_);
    finalized_ = true;
}

std::unique_ptr<uint8_t[]> MD5::raw_digest() const {
    if (!finalized_) {
        std::fputs("MD5::raw_digest:  Can't get digest if you haven't finalized the digest!\n", stderr);
        return nullptr;
    }
    auto copy = std::make_unique<uint8_t[]>(kDigestSize);
    std::memcpy(copy.get(), digest_, kDigestSize);
    return copy;
}

} // namespace TheTovrik
