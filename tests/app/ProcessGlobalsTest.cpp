#include "app/ProcessGlobals.h"

#include "interface/InterfaceDefinitionRegistry.h"
#include "net/SocketInit.h"
#include "util/KQDate.h"
#include "util/KQMarket.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

TEST(ProcessGlobalsTest, TheGeneralDefinitionAndTheSocketUsersExistAfterStartUp) {
    ProcessGlobals globals;
    EXPECT_NE(GetInterfaceDefinition(1), nullptr);
    EXPECT_TRUE(SocketInit::ForTransports().IsStarted());
    EXPECT_TRUE(SocketInit::ForListeners().IsStarted());
}

// Start-up makes the calendars the markets' source of holidays: before it London has only its
// weekends, after it Boxing Day 2021 (a Tuesday) is no business day.
TEST(ProcessGlobalsTest, StartUpInstallsTheHolidayCalendarsIntoTheMarkets) {
    const KQMarket london(KQMarket::kLondonId);
    const KQDate boxingDay(2021, 11, 28);
    KQMarket::SetHolidays(nullptr);
    ASSERT_TRUE(london.IsBusinessDay(boxingDay));
    ProcessGlobals globals;
    EXPECT_FALSE(london.IsBusinessDay(boxingDay));
}

} // namespace
} // namespace TheTovrik
