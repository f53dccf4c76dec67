#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include "support/FixtureScreens.h"
#include "support/InputScreens.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

namespace Screens = testing::FixtureScreens;

const std::vector<std::string> kOk = {"OK"};

// A floating screen as the program holds it: its place counted from the area below the toolbar
// window, and its framestate ("<minimised> <shown>").
struct HeldScreen {
    std::vector<int> place;
    std::string state;
    friend bool operator==(const HeldScreen&, const HeldScreen&) = default;
};

void PrintTo(const HeldScreen& screen, std::ostream* out) {
    *out << ::testing::PrintToString(screen.place) << " state " << screen.state;
}

HeldScreen Held(WorkstationRun& run, const std::string& frame) {
    const std::vector<int> place = FramePlace(run, frame);
    const std::vector<std::string> state = run.Ask("framestate " + frame);
    if (place.size() != 8u || state.size() != 1u)
        return {};
    return {{place[0] - place[4], place[1] - place[5], place[2] - place[4], place[3] - place[5]}, state[0]};
}

bool IsExposed(WorkstationRun& run, const std::string& frame) {
    return run.Ask("exposed " + frame) == std::vector<std::string>{"1"};
}

// Starts the server and the program in floating mode under the window manager and logs on.
void StartFloating(WorkstationRun& run, const OwnXServer& x) {
    ASSERT_NO_FATAL_FAILURE(RunUnderTheWindowManager(run, x));
    run.AddProfileValues("\"FloatingMode\"=dword:00000001\n", "");
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
}

// Floating screens, one of them minimised, keep the places and states they have across switches
// to another tab and back, as the program holds them and as the window manager shows them, and
// what the quit stores brings them back there. Hidden and shown again, a window is taken on anew
// by the window manager, which reports a place of its own making on the way (0, 0 under openbox)
// in some of the round trips only: the trips are many, each one ending once the window manager
// has shown the screens again.
TEST(TabSwitchE2eTest, FloatingScreensKeepTheirPlacesAndStatesAcrossTabSwitchesAndTheQuit) {
    constexpr int kTrips = 40;
    const std::vector<int> screens = {Screens::kSpinScreen, Screens::kQuoteScreen, Screens::kChartScreen};
    const int minimised = Screens::kQuoteScreen;
    WorkstationRun run;
    const OwnXServer x(run.Folder(), true);
    ASSERT_NO_FATAL_FAILURE(StartFloating(run, x));
    // Tab Two holds a screen of its own, which shows once the window manager has it in front.
    ASSERT_EQ(run.Ask("tab 1"), kOk);
    OpenScreen(run, Screens::kBlotterScreen);
    const ShownView away = LiveViewOf(run, Screens::kBlotterScreen);
    ASSERT_FALSE(away.hwnd.empty());
    ASSERT_EQ(run.Ask("tab 0"), kOk);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return !IsFrameShown(run, away.frame); })) << "tab One in front";
    std::map<int, ShownView> views;
    for (const int screen : screens) {
        OpenScreen(run, screen);
        views[screen] = LiveViewOf(run, screen);
        ASSERT_FALSE(views[screen].hwnd.empty());
    }
    const std::vector<int> normal = FramePlace(run, views[minimised].frame);
    ASSERT_EQ(normal.size(), 8u);
    ASSERT_TRUE(ClickMinimiseBox(run, views[minimised].frame, normal[2] - normal[0]));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return !IsExposed(run, views[minimised].frame); }))
        << "the screen minimised";
    std::map<int, HeldScreen> before;
    for (const int screen : screens)
        before[screen] = Held(run, views[screen].frame);
    ASSERT_EQ(before[minimised].state, "1 1");

    const auto shownAgain = [&] {
        for (const int screen : screens)
            if (screen != minimised && !IsExposed(run, views[screen].frame))
                return false;
        return !IsFrameShown(run, away.frame);
    };
    for (int round = 0; round < kTrips && !::testing::Test::HasFailure(); ++round) {
        SCOPED_TRACE(::testing::Message() << "round trip " << round + 1);
        ASSERT_EQ(run.Ask("tab 1"), kOk);
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return !IsFrameShown(run, views[screens.front()].frame) && IsExposed(run, away.frame); }))
            << "tab Two in front";
        ASSERT_EQ(run.Ask("tab 0"), kOk);
        ASSERT_TRUE(WorkstationRun::WaitUntil(shownAgain)) << "the screens of tab One shown again";
        for (const int screen : screens)
            EXPECT_EQ(Held(run, views[screen].frame), before[screen]) << "screen " << screen;
        EXPECT_FALSE(IsExposed(run, views[minimised].frame)) << "the minimised screen shown";
    }

    Quit(run);
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
    for (const int screen : screens) {
        const ShownView view = LiveViewOf(run, screen);
        ASSERT_FALSE(view.hwnd.empty());
        HeldScreen back;
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
            back = Held(run, view.frame);
            return back == before[screen] && (screen == minimised || IsExposed(run, view.frame));
        })) << "screen " << screen << " back from Last: " << ::testing::PrintToString(back) << " for "
            << ::testing::PrintToString(before[screen]);
    }
    Quit(run);
}

} // namespace
} // namespace TheTovrik::e2e
