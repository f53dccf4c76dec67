/*
 * Checks that the process-wide clock reads system time by default, that a scoped replacement takes
 * over and then gives way, and that local time follows the rules in TZ.
 */
#include "platform/WallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace TheTovrik::platform {
namespace {

TEST(WallClockTest, SystemClockIsInstalledByDefault) {
    // time() counts whole seconds, so this value is rounded down and stays at or below a
    // millisecond reading taken after it.
    const int64_t before = static_cast<int64_t>(::time(nullptr)) * 1000;
    const int64_t now = GetWallClock().NowUtcMs();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 60000);
}

TEST(WallClockTest, CoarseReadingIsTheSameCalendarTime) {
    const int64_t precise = GetWallClock().NowUtcMs();
    const int64_t coarse = GetWallClock().NowCoarseUtcMs();
    // A few milliseconds of resolution at most, never a different second by much.
    EXPECT_LT(std::llabs(coarse - precise), 1000);
    ManualWallClock manual(1532088000123);
    EXPECT_EQ(manual.NowCoarseUtcMs(), 1532088000123);
}

TEST(WallClockTest, ScopedClockInstallsAndRestores) {
    const WallClock* system = &GetWallClock();
    {
        ManualWallClock manual(1532088000000); // 2018-07-20 12:00:00 UTC
        // Declared after the manual clock, so it is destroyed first and the clock is uninstalled
        // while it still exists.
        ScopedWallClock installed(manual);
        EXPECT_EQ(GetWallClock().NowUtcMs(), 1532088000000);
        manual.Advance(1500);
        EXPECT_EQ(GetWallClock().NowUtcMs(), 1532088001500);
    }
    EXPECT_EQ(&GetWallClock(), system);
}

TEST(WallClockTest, MachineLocalTimeAppliesTheZoneRuleOfThatInstant) {
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ::tzset();
    CivilTime local;
    // 12:00 UTC less the four hours of daylight time is 08:00.
    ASSERT_TRUE(MachineLocalTime(1532088000, local)); // July: daylight time
    EXPECT_EQ(local.year, 2018);
    EXPECT_EQ(local.month, 7);
    EXPECT_EQ(local.day, 20);
    EXPECT_EQ(local.hour, 8);
    EXPECT_EQ(local.minute, 0);
    EXPECT_EQ(local.dayOfWeek, 5);
    // Standard time is five hours behind, so 17:00 UTC reads 12:00.
    ASSERT_TRUE(MachineLocalTime(1516035600, local)); // 2018-01-15 17:00 UTC: standard time
    EXPECT_EQ(local.hour, 12);
    ::unsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace TheTovrik::platform
