#include "WireBytes.h"

#include "net/AesCtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace TheTovrik::testing {
namespace {

struct AesCtrCase {
    const char* name;
    const char* key;
    const char* iv;
    const char* plain; // empty: zeros as long as the cipher
    const char* cipher;
};

const AesCtrCase kAesCtrCases[] = {
    // NIST SP 800-38A, F.5.5.
    {"nist", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
     "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
     "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6"},
    // The counter is one 128-bit number: the carry crosses the middle, and the top wraps to zero.
    // Recorded from the libcrypto build.
    {"carry", "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f", "0000000000000000fffffffffffffffe",
     "", "b7b5046648859852e5904b3be096d73c59266b80c820c2c1ba3a6770788ea4ea5a99d71963cf799e6a7918045dc0dad7"},
    {"wrap", "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f", "fffffffffffffffffffffffffffffffe",
     "", "ec717452f14b9291e8e4a25b21947dde50f756cb878ec008b813402ad1825a08f34744ebcd337f209c19e3ac13d82dec"},
};

TEST(AesCtrTest, GivesTheKnownStreamHoweverTheBytesAreSplit) {
    for (const auto& c : kAesCtrCases) {
        const std::vector<uint8_t> expected = Hex(c.cipher);
        const std::vector<uint8_t> plain = *c.plain ? Hex(c.plain) : std::vector<uint8_t>(expected.size());
        // Whole, block by block, and in pieces that start and end inside blocks.
        for (size_t piece : {expected.size(), size_t{16}, size_t{1}, size_t{5}, size_t{17}, size_t{31}}) {
            AesCtr ctr(Hex(c.key).data(), Hex(c.iv).data());
            std::vector<uint8_t> bytes = plain;
            for (size_t at = 0; at < bytes.size(); at += piece)
                ctr.Apply(bytes.data() + at, std::min(piece, bytes.size() - at));
            EXPECT_EQ(bytes, expected) << c.name << " in pieces of " << piece;
        }
        AesCtr back(Hex(c.key).data(), Hex(c.iv).data());
        std::vector<uint8_t> bytes = expected;
        back.Apply(bytes.data(), 0);
        back.Apply(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, plain) << c.name;
    }
}

} // namespace
} // namespace TheTovrik::testing
