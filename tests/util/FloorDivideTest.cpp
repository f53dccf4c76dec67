/*
 * Runs FloorDivide over a table of operand pairs with their expected floors.
 */
#include "util/FloorDivide.h"

#include <gtest/gtest.h>

#include <limits>

namespace TheTovrik {
namespace {

TEST(FloorDivideTest, RoundsTowardsMinusInfinityWhateverTheSigns) {
    // Truncating division rounds this negative value up, as it is no multiple of 1000, so the last
    // row expects one less than kLowest / 1000.
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    const struct {
        int64_t a, b, quotient;
    } cases[] = {
        {7, 2, 3},
        {-7, 2, -4},
        {7, -2, -4},
        {-7, -2, 3},
        {6, 3, 2},
        {-6, 3, -2},
        {0, 5, 0},
        {-1, 1440, -1},
        {-1440, 1440, -1},
        {-1441, 1440, -2},
        {kLowest, 1000, kLowest / 1000 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloorDivide(c.a, c.b), c.quotient) << c.a << " / " << c.b;
}

} // namespace
} // namespace TheTovrik
