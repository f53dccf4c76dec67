/*
 * Checks the conversion between day counts held as doubles and month/day/year text. Day 0 is
 * 12/30/1899, the whole part counts days and the fraction is the time of day. A table fixes the
 * exact text, a round trip feeds such text back to the parser, and the last cases pin down which
 * spellings parse.
 */
#include "app/OleDateTime.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

struct FormatCase {
    double value;
    const char* text;
};

// A negative value counts its days back but its fraction forward: -1.25 is one day before day 0
// plus a quarter day, hence 12/29/1899 6:00:00 AM.
TEST(OleDateTimeTest, FormatsDateAndTimeOmittingAZeroPart) {
    const FormatCase cases[] = {
        {0.0, "12:00:00 AM"},
        {0.5, "12:00:00 PM"},
        {1.0, "12/31/1899"},
        {36526.0, "1/1/2000"},
        {36526.75, "1/1/2000 6:00:00 PM"},
        {36526.0 + 13.0 / 24 + 5.0 / 1440 + 9.0 / 86400, "1/1/2000 1:05:09 PM"},
        {-1.25, "12/29/1899 6:00:00 AM"},
        {2958465.0, "12/31/9999"},
        {-657434.0, "1/1/100"},
        // Rounds to the nearest second, carrying into the next day.
        {36526.9999999, "1/2/2000"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(OleDateTime(c.value).Format(), c.text) << c.value;
}

TEST(OleDateTimeTest, InvalidAndNullValues) {
    EXPECT_EQ(OleDateTime(36526.0, OleDateTime::Invalid).Format(), "Invalid DateTime");
    EXPECT_EQ(OleDateTime(36526.0, OleDateTime::Null).Format(), "");
    EXPECT_EQ(OleDateTime(3000000.0).Format(), "Invalid DateTime");
    EXPECT_EQ(OleDateTime(2000, 2, 30, 0, 0, 0).GetStatus(), OleDateTime::Invalid);
    // Day 36526 is 1/1/2000; 59 days later (30 to the end of January, 29 in February) is the leap
    // day.
    EXPECT_EQ(OleDateTime(2000, 2, 29, 0, 0, 0).GetValue(), 36585.0);
}

TEST(OleDateTimeTest, ParsesWhatItWrites) {
    for (double value : {0.0, 0.5, 1.0, 36526.0, 36526.75, 46003.5423611111, -1.25}) {
        const OleDateTime written(value);
        const OleDateTime read = OleDateTime::Parse(written.Format());
        EXPECT_EQ(read.GetStatus(), OleDateTime::Valid) << written.Format();
        EXPECT_EQ(read.Format(), written.Format());
        // The text holds whole seconds, so rounding may move the value by up to half a second.
        EXPECT_NEAR(read.GetValue(), value, 0.5 / 86400) << written.Format();
    }
}

TEST(OleDateTimeTest, ParseAcceptsItsVariantsAndRejectsTheRest) {
    // Two-digit years split: 00 reads as 2000, 99 as 1999.
    EXPECT_DOUBLE_EQ(OleDateTime::Parse("1/1/00 18:00").GetValue(), 36526.75);
    EXPECT_DOUBLE_EQ(OleDateTime::Parse(" 01/01/2000 6:00 pm ").GetValue(), 36526.75);
    EXPECT_DOUBLE_EQ(OleDateTime::Parse("12/31/99").GetValue(), 36525.0);
    EXPECT_EQ(OleDateTime::Parse("").GetStatus(), OleDateTime::Null);
    for (const char* text : {"Invalid DateTime", "13/1/2000", "2/30/2000", "1/1/2000 25:00", "1/1/2000 x",
                             "12:00 PMX", "0:00 AM", "1/1"})
        EXPECT_EQ(OleDateTime::Parse(text).GetStatus(), OleDateTime::Invalid) << text;
}

} // namespace
} // namespace TheTovrik
