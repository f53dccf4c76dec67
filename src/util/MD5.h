#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace TheTovrik {

// The MD5 message digest (RFC 1321). Misuse (adding to or finishing a finished digest, asking
// for the digest too early) is reported on standard error and otherwise ignored.
class MD5 {
public:
    static constexpr size_t kDigestSize = 16;

    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    void update(const uint8_t* input, size_t length);
    void update(const char* input, size_t length) { update(reinterpret_cast<const uint8_t*>(input), length); }
    void finalize();
    // A copy of the 16 digest bytes for the caller; null before finalize.
    std::unique_ptr<uint8_t[]> raw_digest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    uint8_t digest_[kDigestSize] = {};
    bool finalized_ = false;
};

} // namespace TheTovrik
