/*
 * Checks that IsKeyDown reads no key as held by default and that an installed reader function
 * takes over the answer.
 */
#include "platform/gui/KeyState.h"

#include <gtest/gtest.h>

namespace TheTovrik::platform {
namespace {

bool OnlyShift(UINT key) {
    return key == VK_SHIFT;
}

TEST(KeyStateTest, NoModifierIsHeldWithoutAKeyboardAndAReaderReplacesTheSystem) {
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    EXPECT_FALSE(IsKeyDown('A'));
    SetKeyStateReader(&OnlyShift);
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    // The reader is global state, so it is taken out again for later tests.
    SetKeyStateReader(nullptr);
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
}

} // namespace
} // namespace TheTovrik::platform
