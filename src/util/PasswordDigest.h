#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A password kept only as its MD5 digest. Made from the typed text, it overwrites that text in
// place; made from stored bytes, it takes them as they are.
//
// Policy word: bits 24-31 the minimum length; 0x1 at least one lower-case letter, 0x2 at least
// two; 0x4 / 0x8 the same for upper-case letters, 0x10 / 0x20 for digits, 0x40 / 0x80 for
// punctuation. With both bits of a class set the rule of two applies. Policy 0 accepts any text.
class PasswordDigest {
public:
    static constexpr uint32_t kLowerOne = 0x1, kLowerTwo = 0x2;
    static constexpr uint32_t kUpperOne = 0x4, kUpperTwo = 0x8;
    static constexpr uint32_t kDigitOne = 0x10, kDigitTwo = 0x20;
    static constexpr uint32_t kPunctOne = 0x40, kPunctTwo = 0x80;
    static constexpr int kMinLengthShift = 24;
    // What the typed text is overwritten with.
    static constexpr char kWipeCharacter = '|';

    PasswordDigest() = default;
    // Checks the policy; when it passes and the text is not empty, digests the text and
    // overwrites every character of it with '|'. A failed text is left as it was.
    PasswordDigest(std::string& text, uint32_t policy);
    // Stored digest bytes; passed is true.
    PasswordDigest(const uint8_t* bytes, size_t length);
    PasswordDigest(const PasswordDigest& other);
    PasswordDigest& operator=(const PasswordDigest& other);
    // The bytes are overwritten before they are freed.
    ~PasswordDigest();

    // Overwrites the bytes and forgets them: the digest is empty afterwards.
    void Wipe();

    friend bool operator==(const PasswordDigest& a, const PasswordDigest& b);
    friend bool operator!=(const PasswordDigest& a, const PasswordDigest& b) { return !(a == b); }

    const uint8_t* GetDigest() const { return digest_.get(); }
    size_t GetLength() const { return length_; }
    uint32_t GetPolicy() const { return policy_; }
    bool IsPassed() const { return passed_; }

    static bool MeetsPolicy(const std::string& text, uint32_t policy);

private:
    void Assign(const uint8_t* bytes, size_t length);

    std::unique_ptr<uint8_t[]> digest_;
    size_t length_ = 0;
    uint32_t policy_ = 0;
    bool passed_ = false;
};

} // namespace TheTovrik
