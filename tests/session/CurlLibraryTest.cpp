#include "session/CurlLibrary.h"

#include "../common/MappedLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

// libcurl and the libraries under it come with the HTTP tunnel's first use, not with the program.
TEST(CurlLibraryTest, LibcurlIsLoadedWhenTheTunnelFirstAsksForIt) {
    if (!CurlLibrary::IsLoaded()) {
        EXPECT_FALSE(TheTovrik::testing::IsMapped("libcurl"));
    }
    const CurlLibrary& curl = CurlLibrary::Get();
    ASSERT_TRUE(CurlLibrary::IsLoaded());
    EXPECT_TRUE(TheTovrik::testing::IsMapped("libcurl"));
    CURLU* parts = curl.url();
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(curl.urlSet(parts, CURLUPART_URL, "http://127.0.0.1:8080/tunnel", 0), CURLUE_OK);
    char* port = nullptr;
    ASSERT_EQ(curl.urlGet(parts, CURLUPART_PORT, &port, 0), CURLUE_OK);
    EXPECT_STREQ(port, "8080");
    curl.free(port);
    curl.urlCleanup(parts);
}

} // namespace
} // namespace TheTovrik
