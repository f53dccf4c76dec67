#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"
#include "support/FixtureScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <locale.h>

namespace TheTovrik::e2e {
namespace {

namespace Screens = testing::FixtureScreens;

// A user whose name has the letter the Turkish locale cases apart from the others ('i' and 'I' are
// no pair there), and the same name as a server writes it, in capitals.
constexpr const char* kUser = "kim";
constexpr const char* kUserInCapitals = "KIM";

// Picks an item of the context menu of the field, as the user does with the right button.
void PickFromContextMenu(WorkstationRun& run, const ShownView& view, const ShownField& field,
                         const std::string& item) {
    run.Ask("rclick " + view.hwnd + " " + std::to_string((field.left + field.right) / 2) + " " +
            std::to_string((field.top + field.bottom) / 2));
    std::vector<std::string> menu;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return !(menu = run.Ask("menu")).empty(); }))
        << "the field's context menu";
    ASSERT_EQ(run.Ask("menuitem " + item), std::vector<std::string>{"OK"}) << ::testing::PrintToString(menu);
}

// A user whose locale writes numbers with a decimal comma (German), or cases letters its own way
// (Turkish, which writes a decimal comma too): a price the user pastes reaches the server as the
// number it is, Copy puts the number with its point, and the server's name of the user, written
// in another case, is still the user's own.
TEST(UserLocaleE2eTest, APastedPriceACopiedPriceAndTheOwnersNameAreTheSameInTheUsersLocale) {
    InEachUserLocale([](const char* locale) {
        WorkstationRun run;
        run.SetUserLocale(locale);
        ASSERT_TRUE(run.StartServer({"--user", kUser, "--commands", run.Folder() + "/commands"}))
            << run.ServerOutput();
        ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(Screens::kQuoteScreen) + ":1"}))
            << run.ProgramOutput();
        ASSERT_NO_FATAL_FAILURE(LogOn(run, kUser));
        const ShownView view = LiveViewOf(run, Screens::kQuoteScreen);
        ASSERT_FALSE(view.hwnd.empty());
        const std::optional<ShownField> bid = run.Field(view.hwnd, Screens::kBidField);
        ASSERT_TRUE(bid.has_value());

        ASSERT_NO_FATAL_FAILURE(PickFromContextMenu(run, view, *bid, "Copy"));
        std::vector<std::string> clipboard;
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
            return (clipboard = run.Ask("clipboard")) == std::vector<std::string>{"99.250000"};
        })) << ::testing::PrintToString(clipboard);

        // Copied in another program.
        ASSERT_EQ(run.Ask("clipboard 1.0875"), std::vector<std::string>{"OK"});
        ASSERT_NO_FATAL_FAILURE(PickFromContextMenu(run, view, *bid, "Paste"));
        std::vector<std::string> transcript;
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return CountLines(transcript = run.Transcript(), "Manual Update") > 0; }))
            << "the pasted price sent: " << ::testing::PrintToString(transcript);
        EXPECT_TRUE(Contains(transcript, " " + std::to_string(Screens::kBidField) + "=1.0875"))
            << ::testing::PrintToString(transcript);

        // Unowned, the image is neither locked nor the user's; then the server names its owner.
        // (The sanitizers' own strcasecmp folds ASCII alone, so their build keeps this even in a
        // Turkish C library; the release program did not.)
        ASSERT_EQ(run.Ask("lock " + view.hwnd), (std::vector<std::string>{"0 0"}));
        ASSERT_NO_FATAL_FAILURE(TellServer(run, {std::string("owner ") + kUserInCapitals}));
        std::vector<std::string> lock;
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return (lock = run.Ask("lock " + view.hwnd)) != std::vector<std::string>{"0 0"}; }))
            << "the owner's name taken";
        EXPECT_EQ(lock, (std::vector<std::string>{"0 1"})) << "locked, owned";
        Quit(run);
    });
}

// Time zones of the program's run (POSIX TZ), and the hours each is ahead of UTC.
struct RunZone {
    const char* tz;
    int hoursAhead;
};
constexpr RunZone kRunZones[] = {{"UTC0", 0}, {"UTC-14", 14}, {"UTC12", -12}};

// The date, day first as the log writes it in such a locale ("17/12/26"), in the zone at the time.
std::string DayFirstDate(const RunZone& zone, std::time_t at) {
    const std::time_t local = at + zone.hoursAhead * 3600;
    std::tm parts{};
    ::gmtime_r(&local, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%d/%m/%y", &parts);
    return text;
}

// Whether the date reads differently month first: not so on the 1st of January, say.
bool TellsTheOrder(const std::string& dayFirst) {
    return dayFirst.substr(0, 2) != dayFirst.substr(3, 2);
}

// A user whose locale writes the day first: every line of the log, its first ("... started") among
// them, gives the date day first. The run's zone is one whose date tells the order.
TEST(UserLocaleE2eTest, EveryLineOfTheLogWritesTheDateInTheUsersOrderFromTheFirst) {
    InEachUserLocale([](const char* locale) {
        const std::time_t start = std::time(nullptr);
        const auto zone = std::find_if(std::begin(kRunZones), std::end(kRunZones), [&](const RunZone& z) {
            return TellsTheOrder(DayFirstDate(z, start));
        });
        ASSERT_NE(zone, std::end(kRunZones));
        WorkstationRun run;
        run.SetUserLocale(locale);
        std::vector<std::string> environment = run.Environment();
        environment.push_back(std::string("TZ=") + zone->tz);
        run.SetProgramEnvironment(environment);
        ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
        ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
        ASSERT_NO_FATAL_FAILURE(LogOn(run));
        ASSERT_NO_FATAL_FAILURE(Quit(run));
        const std::set<std::string> dates = {DayFirstDate(*zone, start), DayFirstDate(*zone, std::time(nullptr))};

        const std::vector<std::string> lines = Lines(ReadWholeFile(run.LogPath()));
        ASSERT_GT(lines.size(), 1u);
        EXPECT_NE(lines.front().find(" started"), std::string::npos) << lines.front();
        for (const std::string& line : lines)
            EXPECT_TRUE(dates.count(line.substr(0, 8)) == 1) << ::testing::PrintToString(dates) << "\n" << line;
    });
}

} // namespace
} // namespace TheTovrik::e2e
