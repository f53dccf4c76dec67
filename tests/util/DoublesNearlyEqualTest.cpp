/*
 * Runs pairs of values through DoublesNearlyEqual and checks each verdict. The margin grows with
 * the values: 1.0 accepts a difference of 5e-11 but not 2e-10, while -1e6 still accepts 1e-5.
 */
#include "util/DoublesNearlyEqual.h"

#include <gtest/gtest.h>

#include <limits>

namespace TheTovrik {
namespace {

struct NearlyEqualCase {
    double a;
    double b;
    bool equal;
};

class DoublesNearlyEqualTest : public ::testing::TestWithParam<NearlyEqualCase> {};

TEST_P(DoublesNearlyEqualTest, ComparesRelativeToEitherValue) {
    const NearlyEqualCase& c = GetParam();
    EXPECT_EQ(DoublesNearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Zero brings no margin of its own, so even 1e-300 differs from it, in either order. Infinity
// equals itself but not 1.0, and NaN does not equal 1.0. The last pair is given both ways round,
// since the order must not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoublesNearlyEqualTest,
    ::testing::Values(NearlyEqualCase{0.0, 0.0, true}, NearlyEqualCase{1.0, 1.0, true},
                      NearlyEqualCase{1.0, 1.0 + 5e-11, true}, NearlyEqualCase{1.0, 1.0 + 2e-10, false},
                      NearlyEqualCase{-1e6, -1e6 - 1e-5, true}, NearlyEqualCase{-1e6, -1e6 - 1e-3, false},
                      NearlyEqualCase{0.0, 1e-300, false}, NearlyEqualCase{1e-300, 0.0, false},
                      NearlyEqualCase{0.0, -0.0, true}, NearlyEqualCase{kInf, kInf, true},
                      NearlyEqualCase{1.0, kInf, false},
                      NearlyEqualCase{std::numeric_limits<double>::quiet_NaN(), 1.0, false},
                      // The difference is within one part in 1e10 of the larger value only.
                      NearlyEqualCase{0x1.9426147ae0da3p+12, 0x1.9426147b8e6edp+12, true},
                      NearlyEqualCase{0x1.9426147b8e6edp+12, 0x1.9426147ae0da3p+12, true}));

} // namespace
} // namespace TheTovrik
