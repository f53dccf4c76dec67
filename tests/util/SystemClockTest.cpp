/*
 * Checks SystemClock's readings in UTC, local and server-adjusted time against a hand-moved clock
 * and a fixed eastern time zone rule. Times are serials: whole days plus the time of day as a
 * fraction, so .5 is noon. The fixture installs clock and zone for each test. The server offset is
 * static state that outlives a test, so TearDown clears it.
 */
#include "util/SystemClock.h"

#include "ScopedTimeZoneRule.h"
#include "platform/WallClock.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/KQTime.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

constexpr int64_t kMsPerDay = 86400000;
// The serial of 1 January 1970, where Unix time starts.
constexpr int64_t kEpochSerial = 25569;

int64_t UtcMs(double serial) {
    // For 43301.5 this is 17732.5 days, or 1532088000000 ms. The added 0.5 turns the cast's
    // truncation into rounding, since a fraction such as .1 is not exact in a double.
    return static_cast<int64_t>((serial - kEpochSerial) * kMsPerDay + 0.5);
}

// 2018-07-20 12:00:00.000 UTC.
constexpr double kNoonSerial = 43301.5;

class SystemClockTest : public ::testing::Test {
protected:
    platform::ManualWallClock clock_{UtcMs(kNoonSerial)};
    // Refers to clock_, so it has to be declared after it.
    platform::ScopedWallClock installed_{clock_};
    ScopedTimeZoneRule zone_{kEasternRule};

    // A server time equal to our own clock makes the offset zero; the manual clock is still
    // installed at this point.
    void TearDown() override { SystemClock::SetServerTime(clock_.NowUtcMs() / 1000); }
};

TEST_F(SystemClockTest, NowInUtcIsTheSerialOfTheInstant) {
    EXPECT_EQ(SystemClock::NowAsDouble(true), 43301.5);
    // Moves noon on to 17:07:08.123.
    clock_.Advance(5 * 3600000 + 7 * 60000 + 8000 + 123);
    const KQTime now = SystemClock::Now(true);
    EXPECT_EQ(now.GetDays(), 43301);
    EXPECT_EQ(now.GetHours(), 17);
    EXPECT_EQ(now.GetMinutes(), 7);
    EXPECT_EQ(now.GetSeconds(), 8);
    EXPECT_EQ(now.GetMillisecond(), 123);
    EXPECT_FALSE(now.IsNegative());
}

TEST_F(SystemClockTest, LocalReadingFollowsTheMachineZone) {
    clock_.Advance(1);
    const KQTime local = SystemClock::Now(false);
    EXPECT_EQ(local.GetDays(), 43301);
    EXPECT_EQ(local.GetHours(), 8); // daylight time, four hours behind UTC
    EXPECT_EQ(local.GetMinutes(), 0);
    EXPECT_EQ(local.GetMillisecond(), 1);
    EXPECT_EQ(SystemClock::Today(true).AsSerial(), 43301);

    clock_.Set(UtcMs(43302.1)); // 02:24 UTC on the 21st is still the 20th in New York
    EXPECT_EQ(SystemClock::Today(true).AsSerial(), 43302);
    EXPECT_EQ(SystemClock::Today(false).AsSerial(), 43301);
}

TEST_F(SystemClockTest, UtcToLocalConvertsTheInstant) {
    EXPECT_NEAR(SystemClock::UtcToLocal(kNoonSerial), 43301.0 + 8.0 / 24.0, 1e-9);
    // January: standard time, five hours behind.
    const double january = KQDate(2018, 0, 15).AsDouble() + 17.0 / 24.0;
    // 17:00 UTC less five hours is noon, hence the .5; month 0 is January.
    EXPECT_NEAR(SystemClock::UtcToLocal(january), KQDate(2018, 0, 15).AsDouble() + 0.5, 1e-9);
    // Across midnight the date moves back.
    EXPECT_NEAR(SystemClock::UtcToLocal(43302.125), 43301.0 + 23.0 / 24.0, 1e-9);
}

TEST_F(SystemClockTest, UtcToLocalKeepsMilliseconds) {
    KQTime t;
    t.SetDays(43301);
    t.Set(12, 0, 0);
    t.SetMillisecond(456);
    SystemClock::ConvertToLocal(t);
    EXPECT_EQ(t.GetDays(), 43301);
    EXPECT_EQ(t.GetHours(), 8);
    EXPECT_EQ(t.GetMillisecond(), 456);
}

TEST_F(SystemClockTest, ATimeWithoutDaysGetsTheDefaultDate) {
    // A quarter day is 06:00. The fraction comes back unchanged and only day 367 is added, so no
    // zone shift is applied.
    EXPECT_EQ(SystemClock::UtcToLocal(0.25), 367.25);
}

TEST_F(SystemClockTest, ANegativeTimeIsRejected) {
    try {
        SystemClock::UtcToLocal(-1.5);
        // Reached only when nothing was thrown.
        ADD_FAILURE();
    } catch (const ValueException& e) {
        EXPECT_EQ(e.GetExceptionId(), 2);
    }
}

TEST_F(SystemClockTest, ServerAdjustedTimeAddsTheServerOffset) {
    clock_.Advance(700); // 12:00:00.700 UTC
    // The division drops the 700 ms, so the server stands at 12:00:00 plus 90 seconds, which is
    // 12:01:30 with no milliseconds.
    SystemClock::SetServerTime(clock_.NowUtcMs() / 1000 + 90);

    const KQTime utc(SystemClock::NowServerAdjusted(true));
    EXPECT_EQ(utc.GetDays(), 43301);
    EXPECT_EQ(utc.GetHours(), 12);
    EXPECT_EQ(utc.GetMinutes(), 1);
    EXPECT_EQ(utc.GetSeconds(), 30);
    EXPECT_EQ(utc.GetMillisecond(), 0);

    const KQTime local(SystemClock::NowServerAdjusted(false));
    EXPECT_EQ(local.GetHours(), 8);
    EXPECT_EQ(local.GetMinutes(), 1);
    EXPECT_EQ(local.GetSeconds(), 30);
    EXPECT_EQ(local.GetMillisecond(), 0);

    clock_.Advance(10000); // the offset stays while our clock runs on
    EXPECT_EQ(KQTime(SystemClock::NowServerAdjusted(true)).GetSeconds(), 40);
}

} // namespace
} // namespace TheTovrik
