#include "util/MD5.h"

#include <cstdio>
#include <cstring>
#include <openssl/evp.h>

namespace TheTovrik {

struct MD5::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

MD5::MD5() : state_(std::make_unique<State>()) {
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_md5(), nullptr) != 1)
        std::fputs("MD5::MD5:  Can't initialize the digest!\n", stderr);
}

MD5::~MD5() = default;

void MD5::update(const uint8_t* input, size_t length) {
    if (finalized_) {
        std::fputs("MD5::update:  Can't update a finalized digest!\n", stderr);
        return;
    }
    if (length)
        EVP_DigestUpdate(state_->context, input, length);
}

void MD5::finalize() {
    if (finalized_) {
        std::fputs("MD5::finalize:  Already finalized this digest!\n", stderr);
        return;
    }
    unsigned int size = 0;
    EVP_DigestFinal_ex(state_->context, digest_, &size);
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
