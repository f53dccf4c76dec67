#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"
#include "e2e/XWindows.h"

#include "dialogs/LogonLayouts.h"
#include "support/FixtureScreens.h"
#include "support/InputScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Each view's line, with its frame's state ("<minimised> <shown>").
std::string Described(WorkstationRun& run, const std::vector<ShownView>& views) {
    std::string text;
    for (const ShownView& view : views)
        text += "\n  frame " + view.frame + " of screen " + std::to_string(view.screenId) + " on tab " + view.tab +
                ", state " + ::testing::PrintToString(run.Ask("framestate " + view.frame));
    return text;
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
    // Each screen back in its place, shown by the window system; the minimised one an iconic
    // window.
    XWindows windows(x.Display());
    ASSERT_TRUE(windows.IsConnected()) << x.Display();
    for (const int screen : screens) {
        const ShownView view = LiveViewOf(run, screen);
        ASSERT_FALSE(view.hwnd.empty());
        HeldScreen back;
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
            back = Held(run, view.frame);
            return back == before[screen] && (screen == minimised || IsExposed(run, view.frame));
        })) << "screen " << screen << " back from Last, exposed: " << ::testing::PrintToString(back) << " for "
            << ::testing::PrintToString(before[screen]);
        if (screen == minimised) {
            const std::vector<int> xid = AskNumbers(run, "xid " + view.frame);
            ASSERT_EQ(xid.size(), 1u);
            EXPECT_TRUE(windows.WaitFor(
                static_cast<uint32_t>(xid[0]),
                [](const XState& state) { return state.wmState == WmState::Iconic && !state.viewable; }, "iconic"));
        }
    }
    Quit(run);
}

// The screen in use is one of the tab in front, or none: once "Last" has opened the screens of the
// other tabs behind tab One (each shown and in use as it is made, and, floating, activated by the
// window manager as well), tab Four's a second view of the image tab One shows (the running image
// taken again for the tab that has no window of it); and after every switch among the four tabs
// that follows, and after each reconnection that restores the screens (a server restart with a
// refused, then accepted, logon; a dropped line and a restart whose screens come back while the
// user has put another tab in front).
TEST(TabSwitchE2eTest, ATabSwitchLeavesAScreenOfTheTabInFrontInUseOrNone) {
    static const char* const kTabs[] = {"One", "Two", "Three", "Four"};
    constexpr int kRefusedReason = 5;
    const struct {
        bool floating;
    } kCases[] = {{false}, {true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.floating ? "floating" : "MDI");
        WorkstationRun run;
        const OwnXServer x(run.Folder(), true);
        ASSERT_NO_FATAL_FAILURE(RunUnderTheWindowManager(run, x));
        if (c.floating)
            run.AddProfileValues("\"FloatingMode\"=dword:00000001\n", "");
        ASSERT_TRUE(run.StartServer({"--commands", run.Folder() + "/commands"})) << run.ServerOutput();
        ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
        ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
        // One: quotes; Two: a chart; Four: the same quotes image again.
        const struct {
            int tab;
            int screen;
        } kOpened[] = {{0, Screens::kQuoteScreen}, {1, Screens::kChartScreen}, {3, Screens::kQuoteScreen}};
        for (const auto& opened : kOpened) {
            ASSERT_EQ(run.Ask("tab " + std::to_string(opened.tab)), kOk);
            const size_t before = run.Views().size();
            OpenScreen(run, opened.screen);
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
                const std::vector<ShownView> views = run.Views();
                return views.size() == before + 1 && views.back().updates > 0 && views.back().tab == kTabs[opened.tab];
            })) << ::testing::PrintToString(run.Ask("views"));
        }
        // Tab One in front at the quit: "Last" opens the screens of the other tabs behind it.
        ASSERT_EQ(run.Ask("tab 0"), kOk);
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            const std::vector<ShownView> views = run.Views();
            return std::all_of(views.begin(), views.end(), [&](const ShownView& view) {
                return IsFrameShown(run, view.frame) == (view.tab == kTabs[0]);
            });
        })) << "tab One in front";
        Quit(run);
        ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
        ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
        const auto allLive = [&] {
            const std::vector<ShownView> views = run.Views();
            return views.size() == 3 &&
                   std::all_of(views.begin(), views.end(), [](const ShownView& view) { return view.updates > 0; });
        };
        ASSERT_TRUE(WorkstationRun::WaitUntil(allLive)) << "Last back: " << ::testing::PrintToString(run.Ask("views"));

        // The screen in use once the tab is in front: checked before any switch too, after the
        // screens came back behind the tab the user had in front.
        const auto inUse = [&](int tab) {
            std::vector<ShownView> views;
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
                views = run.Views();
                return std::all_of(views.begin(), views.end(), [&](const ShownView& view) {
                    return IsFrameShown(run, view.frame) == (view.tab == kTabs[tab]);
                });
            })) << "tab " << kTabs[tab] << " in front: " << Described(run, views);
            const std::vector<std::string> active = run.Ask("activeframe");
            std::string frame = "?";
            if (active.size() == 1)
                frame = active[0].substr(0, active[0].find(' '));
            const bool ofTheTab = std::any_of(views.begin(), views.end(), [&](const ShownView& view) {
                return view.frame == frame && view.tab == kTabs[tab];
            });
            EXPECT_TRUE(frame == "0" || ofTheTab)
                << "tab " << kTabs[tab] << " in front, the screen in use " << ::testing::PrintToString(active)
                << ", the views " << Described(run, views);
        };
        // "Last" keeps the tab in front at the quit.
        int front = 0;
        const auto switches = [&](const char* after, const std::vector<int>& tabs) {
            SCOPED_TRACE(after);
            ASSERT_NO_FATAL_FAILURE(inUse(front));
            for (const int tab : tabs) {
                ASSERT_EQ(run.Ask("tab " + std::to_string(tab)), kOk);
                front = tab;
                ASSERT_NO_FATAL_FAILURE(inUse(tab));
            }
        };
        ASSERT_NO_FATAL_FAILURE(switches("Last loaded", {1, 3, 0, 3, 1, 2, 0, 1, 3, 2, 3, 0, 1}));

        // A screen comes back with a request of its image: a restore, or an open of one the server
        // still runs.
        const auto requests = [&] {
            const std::vector<std::string> transcript = run.Transcript();
            return CountLines(transcript, "Restore Image") + CountLines(transcript, "Open Image");
        };
        // The reconnections, each with the tab switches that follow it; the last tab of one is in
        // front as the next comes.
        const struct {
            const char* name;
            const char* server;
            bool refused;
            // The tab put in front while the server holds its answer to the first of the
            // screens' requests, -1 for none.
            int tabWhileHeld;
            std::vector<int> tabs;
        } kReconnections[] = {
            {"a restart and a refused logon", "restart keep", true, -1, {0, 3, 1, 2, 3, 0, 2, 1, 3}},
            {"a dropped line, tab Four in front as the screens come back", "drop", false, 3, {1, 0, 3, 1}},
            {"a restart that forgot the images, tab Two in front as they come back", "restart forget", false, 1,
             {3, 1, 0, 2, 1}},
        };
        for (const auto& reconnection : kReconnections) {
            const size_t asked = requests();
            const auto restored = [&] { return run.IsConnected() && requests() >= asked + 3 && allLive(); };
            if (reconnection.refused) {
                TellServer(run, {"refuse-logons " + std::to_string(kRefusedReason), reconnection.server});
                std::string dialog;
                ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
                    dialog = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kConnect});
                    return !dialog.empty();
                })) << "the logon dialog after the refusal: " << ::testing::PrintToString(run.Transcript());
                TellServer(run, {"accept-logons"});
                ASSERT_TRUE(run.ClickField(dialog, LogonLayout::kConnect));
            } else if (reconnection.tabWhileHeld >= 0) {
                TellServer(run, {"hold", reconnection.server});
                ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return requests() > asked; }))
                    << "a screen's request after the reconnection: " << ::testing::PrintToString(run.Transcript());
                ASSERT_EQ(run.Ask("tab " + std::to_string(reconnection.tabWhileHeld)), kOk);
                front = reconnection.tabWhileHeld;
                ASSERT_NO_FATAL_FAILURE(inUse(front));
                TellServer(run, {"release"});
            } else {
                TellServer(run, {reconnection.server});
            }
            ASSERT_TRUE(WorkstationRun::WaitUntil(restored))
                << reconnection.name << ", the screens restored: " << ::testing::PrintToString(run.Transcript());
            ASSERT_NO_FATAL_FAILURE(switches(reconnection.name, reconnection.tabs));
        }
        Quit(run);
    }
}

} // namespace
} // namespace TheTovrik::e2e
