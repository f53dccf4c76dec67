/*
 * Pins two forms of error text: one adds the number and says "Unknown error" for codes without a
 * text, the other returns the bare text or nothing.
 */
#include "platform/SystemMessage.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace TheTovrik::platform {
namespace {

TEST(SystemMessageTest, AnErrnoTextNamesTheErrorAndItsNumber) {
    EXPECT_EQ(ErrnoText(ENOENT), "No such file or directory (errno 2)");
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    // Codes the system has no text for.
    EXPECT_EQ(ErrnoText(99999), "Unknown error (errno 99999)");
    EXPECT_EQ(ErrnoText(-1), "Unknown error (errno -1)");
    EXPECT_EQ(SystemErrorText(99999), "");
}

} // namespace
} // namespace TheTovrik::platform
