/*
 * Checks that the cryptography libraries are mapped into the process on first use, then proves the
 * loaded functions work by computing an MD5 digest through them.
 */
#include "platform/CryptoLibrary.h"

#include "../common/MappedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace TheTovrik::platform {
namespace {

// nettle and hogweed come with the first digest, cipher or key agreement, not with the program.
TEST(CryptoLibraryTest, NettleIsLoadedWhenCryptographyIsFirstUsed) {
    // An earlier test in the same process may already have loaded the libraries, so their absence
    // is checked just when nothing has used them yet.
    if (!CryptoLibrary::IsLoaded()) {
        EXPECT_FALSE(TheTovrik::testing::IsMapped("libnettle"));
        EXPECT_FALSE(TheTovrik::testing::IsMapped("libhogweed"));
    }
    const CryptoLibrary& crypto = CryptoLibrary::Get();
    ASSERT_TRUE(CryptoLibrary::IsLoaded());
    EXPECT_TRUE(TheTovrik::testing::IsMapped("libnettle"));
    EXPECT_TRUE(TheTovrik::testing::IsMapped("libhogweed"));
    md5_ctx context;
    crypto.md5Init(&context);
    crypto.md5Update(&context, 3, reinterpret_cast<const uint8_t*>("abc"));
    uint8_t digest[MD5_DIGEST_SIZE];
    crypto.md5Digest(&context, sizeof digest, digest);
    // The well-known MD5 digest of the three letters abc, compared both by memcmp and by the
    // library's own memeqlSec.
    constexpr uint8_t kAbc[MD5_DIGEST_SIZE] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                               0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(std::memcmp(digest, kAbc, sizeof digest), 0);
    EXPECT_TRUE(crypto.memeqlSec(digest, kAbc, sizeof digest));
}

} // namespace
} // namespace TheTovrik::platform
