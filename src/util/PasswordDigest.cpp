/*
 * Turns a typed password into an MD5 digest and manages the digest's memory. The typed text goes
 * through MeetsPolicy first, and only a passing, non-empty text is digested and overwritten.
 * Copies and stored bytes go through Assign, which gives each object its own buffer and wipes the
 * former one.
 */
#include "util/PasswordDigest.h"

#include "util/MD5.h"

#include <cctype>
#include <cstring>

namespace TheTovrik {

namespace {

// The rule of one character class: none, at least one, or at least two when the "two" bit is set.
bool MeetsClassRule(const std::string& text, uint32_t policy, uint32_t oneBit, uint32_t twoBit,
                    int (*inClass)(int)) {
    // With no bit set nothing is needed, and the loop ends before it looks at a character.
    size_t needed = (policy & twoBit) ? 2 : (policy & oneBit) ? 1 : 0;
    size_t found = 0;
    for (char c : text) {
        if (found >= needed)
            break;
        // The character functions are undefined for negative values, which a plain char may have.
        found += inClass(static_cast<unsigned char>(c)) != 0;
    }
    return found >= needed;
}

} // namespace

bool PasswordDigest::MeetsPolicy(const std::string& text, uint32_t policy) {
    if (policy == 0)
        return true;
    // Policy 0x08000011 asks for eight bytes, one lower-case letter and one digit.
    return text.size() >= (policy >> kMinLengthShift) &&
           MeetsClassRule(text, policy, kLowerOne, kLowerTwo, std::islower) &&
           MeetsClassRule(text, policy, kUpperOne, kUpperTwo, std::isupper) &&
           MeetsClassRule(text, policy, kDigitOne, kDigitTwo, std::isdigit) &&
           MeetsClassRule(text, policy, kPunctOne, kPunctTwo, std::ispunct);
}

PasswordDigest::PasswordDigest(std::string& text, uint32_t policy) : policy_(policy) {
    passed_ = MeetsPolicy(text, policy);
    // An empty text that meets the policy counts as passed but has no digest.
    if (!passed_ || text.empty())
        return;
    MD5 md5;
    md5.update(text.data(), text.size());
    md5.finalize();
    digest_ = md5.raw_digest();
    length_ = MD5::kDigestSize;
    std::memset(text.data(), kWipeCharacter, text.size());
}

PasswordDigest::PasswordDigest(const uint8_t* bytes, size_t length) : passed_(true) {
    Assign(bytes, length);
}

PasswordDigest::PasswordDigest(const PasswordDigest& other) : policy_(other.policy_), passed_(other.passed_) {
    Assign(other.digest_.get(), other.length_);
}

PasswordDigest& PasswordDigest::operator=(const PasswordDigest& other) {
    // Assign wipes the old bytes before copying, so self-assignment would destroy its own source.
    if (this == &other)
        return *this;
    Assign(other.digest_.get(), other.length_);
    policy_ = other.policy_;
    passed_ = other.passed_;
    return *this;
}

PasswordDigest::~PasswordDigest() {
    Wipe();
}

void PasswordDigest::Wipe() {
    // explicit_bzero is used because a compiler may drop an ordinary memset just before the memory
    // is freed.
    if (digest_)
        explicit_bzero(digest_.get(), length_);
    digest_.reset();
    length_ = 0;
}

void PasswordDigest::Assign(const uint8_t* bytes, size_t length) {
    Wipe();
    if (!bytes || length == 0)
        return;
    digest_ = std::make_unique<uint8_t[]>(length);
    std::memcpy(digest_.get(), bytes, length);
    length_ = length;
}

bool operator==(const PasswordDigest& a, const PasswordDigest& b) {
    // Policy and pass state are not compared, and two empty digests are equal.
    return a.length_ == b.length_ &&
           (a.length_ == 0 || std::memcmp(a.digest_.get(), b.digest_.get(), a.length_) == 0);
}

} // namespace TheTovrik
