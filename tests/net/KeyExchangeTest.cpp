#include "WireBytes.h"

#include "net/KeyExchange.h"

#include <gtest/gtest.h>

#include <vector>

namespace TheTovrik::testing {
namespace {

// The key pairs of RFC 7748, section 6.1.
const std::vector<uint8_t> kAlicePrivate = Hex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
const std::vector<uint8_t> kAlicePublic = Hex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
const std::vector<uint8_t> kBobPrivate = Hex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
const std::vector<uint8_t> kBobPublic = Hex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");

std::vector<uint8_t> Filler(uint8_t start) {
    std::vector<uint8_t> filler(KeyExchange::kFillerSize);
    for (size_t i = 0; i < filler.size(); ++i)
        filler[i] = static_cast<uint8_t>(start + i);
    return filler;
}

std::vector<uint8_t> KeyBytes(const KeyExchange::DirectionKey& key) {
    std::vector<uint8_t> bytes(key.key.begin(), key.key.end());
    bytes.insert(bytes.end(), key.iv.begin(), key.iv.end());
    return bytes;
}

TEST(KeyExchangeTest, DerivesTheKnownKeysFromKnownKeyPairsAndRecords) {
    KeyExchange alice, bob;
    ASSERT_TRUE(alice.Generate(kAlicePrivate.data(), Filler(0).data()));
    ASSERT_TRUE(bob.Generate(kBobPrivate.data(), Filler(0x80).data()));
    EXPECT_EQ(std::vector<uint8_t>(alice.GetRecord().begin() + 6, alice.GetRecord().begin() + 38), kAlicePublic);
    EXPECT_EQ(std::vector<uint8_t>(bob.GetRecord().begin() + 6, bob.GetRecord().begin() + 38), kBobPublic);
    ASSERT_TRUE(alice.Derive(bob.GetRecord().data()));
    ASSERT_TRUE(bob.Derive(alice.GetRecord().data()));
    // Alice's public key is the lower, so hers is the first direction.
    EXPECT_EQ(KeyBytes(alice.GetSendKey()), Hex("a218270dc04380cb73e31b9ed43f08b8ce20c483d04f159d71ee5d5ebc071a8e"
                                                "235d5912c34f0f66441d373e98cac4db"));
    EXPECT_EQ(KeyBytes(alice.GetReceiveKey()), Hex("d106307688482836299fcb8d584178b6fb1f212a56dd422ebd8592c2347f6b1c"
                                                   "f83c99a42cf20f3ff786471e5a97ae07"));
    EXPECT_EQ(KeyBytes(alice.GetSendKey()), KeyBytes(bob.GetReceiveKey()));
    EXPECT_EQ(KeyBytes(alice.GetReceiveKey()), KeyBytes(bob.GetSendKey()));
}

} // namespace
} // namespace TheTovrik::testing
