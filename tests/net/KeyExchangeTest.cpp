/*
 * Checks the key exchange against published answers, from the curve and the key derivation up to
 * whole records passed between two sides. Alice and Bob each generate a record from a fixed
 * private key and filler, then derive from the other's record, which makes the results repeatable.
 * The last test covers the records that must give no keys.
 */
#include "WireBytes.h"

#include "net/KeyExchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace TheTovrik::testing {
namespace {

// The key pairs of RFC 7748, section 6.1.
const std::vector<uint8_t> kAlicePrivate = Hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
const std::vector<uint8_t> kAlicePublic = Hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
const std::vector<uint8_t> kBobPrivate = Hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
const std::vector<uint8_t> kBobPublic = Hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");

// Counts up from start, one per byte and wrapping at 256, so that Filler(0) and Filler(0x80) give
// the two sides different but repeatable filler.
std::vector<uint8_t> Filler(uint8_t start) {
    std::vector<uint8_t> filler(KeyExchange::kFillerSize);
    for (size_t i = 0; i < filler.size(); ++i)
        filler[i] = static_cast<uint8_t>(start + i);
    return filler;
}

// Joins key and iv into one run of bytes, so that a single comparison covers both.
std::vector<uint8_t> KeyBytes(const KeyExchange::DirectionKey& key) {
    std::vector<uint8_t> bytes(key.key.begin(), key.key.end());
    bytes.insert(bytes.end(), key.iv.begin(), key.iv.end());
    return bytes;
}

TEST(KeyExchangeTest, DerivesTheKnownKeysFromKnownKeyPairsAndRecords) {
    KeyExchange alice, bob;
    alice.Generate(kAlicePrivate.data(), Filler(0).data());
    bob.Generate(kBobPrivate.data(), Filler(0x80).data());
    // The public key takes 32 bytes of the record, from offset 6 up to 38. Checking it first
    // separates a wrong public key from a wrong derivation below.
    EXPECT_EQ(std::vector<uint8_t>(alice.GetRecord().begin() + 6, alice.GetRecord().begin() + 38), kAlicePublic);
    EXPECT_EQ(std::vector<uint8_t>(bob.GetRecord().begin() + 6, bob.GetRecord().begin() + 38), kBobPublic);
    // Both sides must have generated before either derives, as each needs the other's finished
    // record.
    ASSERT_TRUE(alice.Derive(bob.GetRecord().data()));
    ASSERT_TRUE(bob.Derive(alice.GetRecord().data()));
    // Alice's public key is the lower, so hers is the first direction.
    EXPECT_EQ(KeyBytes(alice.GetSendKey()), Hex("a218270dc04380cb73e31b9ed43f08b8ce20c483d04f159d71ee5d5ebc071a8e"
                                                "235d5912c34f0f66441d373e98cac4db"));
    EXPECT_EQ(KeyBytes(alice.GetReceiveKey()), Hex("d106307688482836299fcb8d584178b6fb1f212a56dd422ebd8592c2347f6b1c"
                                                   "f83c99a42cf20f3ff786471e5a97ae07"));
    // The directions cross over: what one side sends with, the other receives with. Were both to
    // pick their send key by the same fixed rule, neither could read the other.
    EXPECT_EQ(KeyBytes(alice.GetSendKey()), KeyBytes(bob.GetReceiveKey()));
    EXPECT_EQ(KeyBytes(alice.GetReceiveKey()), KeyBytes(bob.GetSendKey()));
}

struct X25519Case {
    const char* scalar;
    const char* u;
    const char* result; // empty: refused
};

TEST(KeyExchangeTest, X25519GivesTheAnswersOfRfc7748AndRefusesLowOrderPoints) {
    // Numbers are little-endian, so the top bit of u sits in its last byte: the second case ends
    // in 93, which is read as 13.
    const X25519Case cases[] = {
        // Section 5.2: scalars that need clamping; the second u has its top bit set, which is ignored.
        {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
         "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
         "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
        {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
         "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
         "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
        // Section 6.1: both sides reach the same shared secret.
        {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
         "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f",
         "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"},
        {"5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
         "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a",
         "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742"},
        // Points of order 1, 4 and 8.
        {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
         "0000000000000000000000000000000000000000000000000000000000000000", ""},
        {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
         "0100000000000000000000000000000000000000000000000000000000000000", ""},
        {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
         "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800", ""},
    };
    for (const auto& c : cases) {
        // Prefilled with a value that is not zero, so that the refused cases prove the output was
        // really cleared and not just left untouched.
        std::vector<uint8_t> result(32, 0xAA);
        const bool agreed = KeyExchange::X25519(Hex(c.scalar).data(), Hex(c.u).data(), result.data());
        if (*c.result) {
            EXPECT_TRUE(agreed) << c.u;
            EXPECT_EQ(result, Hex(c.result)) << c.u;
        } else {
            EXPECT_FALSE(agreed) << c.u;
            // A refusal also wipes the output, so a caller that overlooks the return value finds
            // zeros there and not a half-made secret.
            EXPECT_EQ(result, std::vector<uint8_t>(32, 0)) << c.u;
        }
    }
}

TEST(KeyExchangeTest, HkdfWithoutSaltGivesTheAnswerOfRfc5869) {
    // Test case 3: no salt, no info, a length that ends inside a block.
    const std::vector<uint8_t> secret(22, 0x0b);
    // SHA-256 yields 32 bytes a block, so 42 takes one whole block and the first 10 bytes of a
    // second.
    std::vector<uint8_t> out(42);
    KeyExchange::HkdfSha256(secret.data(), secret.size(), nullptr, 0, out.data(), out.size());
    EXPECT_EQ(out, Hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"));
}

TEST(KeyExchangeTest, ALowOrderPeerKeyIsRefusedAndTheRecordSentBackToo) {
    KeyExchange alice;
    alice.Generate(kAlicePrivate.data(), Filler(0).data());
    std::array<uint8_t, KeyExchange::kRecordSize> record = alice.GetRecord();
    // Only the public key is zeroed. The header and length stay valid, so the refusal must come
    // from the key itself.
    std::fill(record.begin() + 6, record.begin() + 38, 0);
    EXPECT_FALSE(alice.Derive(record.data()));
    // Generating again from the same inputs restores the starting state, so the second refusal
    // does not depend on what the failed Derive left behind.
    alice.Generate(kAlicePrivate.data(), Filler(0).data());
    // With her own record sent back both public keys are equal. Neither is the lower, so the rule
    // that assigns the two directions has no answer.
    EXPECT_FALSE(alice.Derive(alice.GetRecord().data()));
}

} // namespace
} // namespace TheTovrik::testing
