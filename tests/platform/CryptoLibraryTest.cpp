#include "platform/CryptoLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace TheTovrik::platform {
namespace {

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

// nettle and hogweed come with the first digest, cipher or key agreement, not with the program.
TEST(CryptoLibraryTest, NettleIsLoadedWhenCryptographyIsFirstUsed) {
    if (!CryptoLibrary::IsLoaded()) {
        EXPECT_FALSE(Mapped("libnettle"));
        EXPECT_FALSE(Mapped("libhogweed"));
    }
    const CryptoLibrary& crypto = CryptoLibrary::Get();
    ASSERT_TRUE(CryptoLibrary::IsLoaded());
    EXPECT_TRUE(Mapped("libnettle"));
    EXPECT_TRUE(Mapped("libhogweed"));
    md5_ctx context;
    crypto.md5Init(&context);
    crypto.md5Update(&context, 3, reinterpret_cast<const uint8_t*>("abc"));
    uint8_t digest[MD5_DIGEST_SIZE];
    crypto.md5Digest(&context, sizeof digest, digest);
    constexpr uint8_t kAbc[MD5_DIGEST_SIZE] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                               0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(std::memcmp(digest, kAbc, sizeof digest), 0);
    EXPECT_TRUE(crypto.memeqlSec(digest, kAbc, sizeof digest));
}

} // namespace
} // namespace TheTovrik::platform
