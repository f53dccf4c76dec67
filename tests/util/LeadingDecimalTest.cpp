/*
 * Runs ParseLeadingDecimal over a table of texts: blanks and one sign may lead, reading stops at
 * the first non-digit, no digits give 0, and values outside int32_t stop at its ends.
 */
#include "util/LeadingDecimal.h"

#include <gtest/gtest.h>

#include <climits>

namespace TheTovrik {
namespace {

TEST(LeadingDecimalTest, ReadsLikeAtoiButClamps) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  -7kg", -7},
        {"+3", 3},
        {"- 3", 0},
        {"12 34", 12},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseLeadingDecimal(text), value) << text;
}

} // namespace
} // namespace TheTovrik
