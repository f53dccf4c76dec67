#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include "app/FrameMetrics.h"
#include "app/OptionsDialog.h"
#include "dialogs/LogonLayouts.h"
#include "common/TestOutputFolder.h"
#include "platform/gui/Bitmap.h"
#include "support/InputScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

namespace Screens = testing::FixtureScreens;

constexpr int kInputVkUp = 0x26;
constexpr int kInputVkDown = 0x28;
constexpr int kInputToggleZoom = 32791;

// The program started on the screen, logged on, with the screen's view live.
ShownView OpenInputScreenLive(WorkstationRun& run, int screenId) {
    EXPECT_TRUE(run.StartServer()) << run.ServerOutput();
    EXPECT_TRUE(run.StartProgram({"-openScreen", std::to_string(screenId) + ":1"})) << run.ProgramOutput();
    LogOn(run);
    ShownView live;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        for (const ShownView& view : run.Views())
            if (view.screenId == screenId && view.updates > 0) {
                live = view;
                return true;
            }
        return false;
    })) << "screen " << screenId << " live: " << ::testing::PrintToString(run.Ask("views"));
    return live;
}

std::map<int, std::string> InputFieldTexts(WorkstationRun& run, const std::string& view) {
    std::map<int, std::string> texts;
    for (const ShownField& field : run.Fields(view))
        texts[field.id] = field.text;
    return texts;
}

// What each input screen shows as it opens.
TEST(InputScreensE2eTest, EachInputScreenOpensLiveWithTheValuesAUserSees) {
    const struct {
        int screenId;
        std::map<int, std::string> texts;
    } kScreens[] = {
        {Screens::kSpinScreen, {{Screens::kIntegerSpinField, "100"}, {Screens::kDoubleSpinField, "1.50"}}},
        // The program's own lists: curve methods, term units and day counts, no "!List".
        {Screens::kCurveBasisScreen,
         {{Screens::kCurveField, "Random"},
          {Screens::kDaysBasisField, "6D/AA"},
          {Screens::kWeeksBasisField, "2W/AA"},
          {Screens::kYearBasisField, "1Y/AA"}}},
        {Screens::kSortedGridScreen, {{Screens::kDropEditField, ""}}},
        {Screens::kPasteScreen,
         {{Screens::kPasteFirstPrice, "100.00"},
          {Screens::kLockedPriceField, "99.50"},
          {Screens::kPasteListField, "1M"}}},
    };
    for (const auto& screen : kScreens) {
        SCOPED_TRACE(screen.screenId);
        WorkstationRun run;
        const ShownView view = OpenInputScreenLive(run, screen.screenId);
        ASSERT_FALSE(view.hwnd.empty());
        std::map<int, std::string> texts;
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
            texts = InputFieldTexts(run, view.hwnd);
            for (const auto& [id, text] : screen.texts)
                if (texts.count(id) == 0 || texts[id] != text)
                    return false;
            return true;
        })) << ::testing::PrintToString(texts);
        Quit(run);
    }
}

// The arrow keys step the spin box by its step. (Leaving the box sends the number; the focus moves
// only in an active window, which the offscreen platform never has.)
TEST(InputScreensE2eTest, ArrowKeysStepASpinBoxByItsStep) {
    WorkstationRun run;
    const ShownView view = OpenInputScreenLive(run, Screens::kSpinScreen);
    ASSERT_FALSE(view.hwnd.empty());
    ASSERT_TRUE(run.ClickField(view.hwnd, Screens::kIntegerSpinField));
    ASSERT_TRUE(run.PressKey(view.hwnd, kInputVkUp));
    ASSERT_TRUE(run.PressKey(view.hwnd, kInputVkUp));
    const std::string stepped = std::to_string(Screens::kIntegerSpinStart + 2 * Screens::kIntegerSpinStep);
    EXPECT_TRUE(WorkstationRun::WaitUntil(
        [&] { return InputFieldTexts(run, view.hwnd)[Screens::kIntegerSpinField] == stepped; }))
        << ::testing::PrintToString(InputFieldTexts(run, view.hwnd));
    ASSERT_TRUE(run.PressKey(view.hwnd, kInputVkDown));
    const std::string back = std::to_string(Screens::kIntegerSpinStart + Screens::kIntegerSpinStep);
    EXPECT_TRUE(WorkstationRun::WaitUntil(
        [&] { return InputFieldTexts(run, view.hwnd)[Screens::kIntegerSpinField] == back; }))
        << ::testing::PrintToString(InputFieldTexts(run, view.hwnd));
    Quit(run);
}


// Quits as the user does, starts the program again and logs on: the screen's view once live, empty
// (with a failure) when the program did not come back.
ShownView ViewAfterARestart(WorkstationRun& run, int screenId) {
    Quit(run);
    if (::testing::Test::HasFatalFailure())
        return {};
    EXPECT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);
    if (::testing::Test::HasFatalFailure())
        return {};
    return LiveViewOf(run, screenId);
}

// The rectangle of a field of the window as the program shows it, nothing when it has no such field.
std::optional<std::vector<int>> ShownRect(WorkstationRun& run, const std::string& view, int id) {
    const std::optional<ShownField> field = run.Field(view, id);
    if (!field)
        return std::nullopt;
    return std::vector<int>{field->left, field->top, field->right, field->bottom};
}

// The spin screen zoomed with Toggle Zoom (once 150 %, twice 50 %) is saved in "Last" by the quit
// and comes back at the next start and logon painted as it was zoomed: both spin boxes where the
// zoom put them, beside their labels, not at their unzoomed places.
TEST(InputScreensE2eTest, AZoomedSpinScreenComesBackFromLastAsItWasZoomed) {
    const struct {
        int toggles;
        double zoom;
        bool floating;
    } kCases[] = {{1, 1.5, false}, {2, 0.5, false}, {1, 1.5, true}, {2, 0.5, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.zoom * 100 << " %" << (c.floating ? ", floating" : ", MDI"));
        WorkstationRun run;
        if (c.floating)
            run.AddProfileValues("\"FloatingMode\"=dword:00000001\n", "");
        ShownView view = OpenInputScreenLive(run, Screens::kSpinScreen);
        ASSERT_FALSE(view.hwnd.empty());
        const std::optional<std::vector<int>> unzoomed = ShownRect(run, view.hwnd, Screens::kDoubleSpinField);
        ASSERT_TRUE(unzoomed.has_value());
        // A frame kept at its smallest width holds the image above the preset's 50 %.
        std::vector<int> zoomed;
        for (int i = 0; i < c.toggles; ++i)
            ASSERT_EQ(run.Ask("command " + std::to_string(kInputToggleZoom)), std::vector<std::string>{"OK"});
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            zoomed = ShownRect(run, view.hwnd, Screens::kDoubleSpinField).value_or(std::vector<int>{});
            return zoomed.size() == 4 && (c.zoom > 1 ? zoomed[2] == std::lround((*unzoomed)[2] * c.zoom)
                                                     : zoomed[2] < (*unzoomed)[2] && zoomed[2] >= (*unzoomed)[2] * c.zoom);
        })) << "the screen zoomed: " << ::testing::PrintToString(zoomed);
        const std::string name = "spin-" + std::to_string(c.toggles) + (c.floating ? "-floating" : "-mdi");
        const std::string live = testing::TestOutputFile(name + "-live.png");
        ASSERT_EQ(run.Ask("grab " + view.hwnd + " " + live), std::vector<std::string>{"OK"});
        view = ViewAfterARestart(run, Screens::kSpinScreen);
        ASSERT_FALSE(view.hwnd.empty());
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            return ShownRect(run, view.hwnd, Screens::kDoubleSpinField) == zoomed &&
                   InputFieldTexts(run, view.hwnd)[Screens::kDoubleSpinField] == "1.50";
        })) << "the screen back zoomed: " << ::testing::PrintToString(ShownRect(run, view.hwnd, Screens::kDoubleSpinField));
        const std::string restored = testing::TestOutputFile(name + "-restored.png");
        ASSERT_EQ(run.Ask("grab " + view.hwnd + " " + restored), std::vector<std::string>{"OK"});
        const auto before = platform::Bitmap::LoadFromFile(live);
        const auto after = platform::Bitmap::LoadFromFile(restored);
        ASSERT_TRUE(before && after);
        EXPECT_TRUE(after->SamePixels(*before)) << "the screen zoomed live: " << live << ", back from Last: " << restored;
        Quit(run);
    }
}

// A screen minimised by its caption's minimise box, or by a zoom preset of "Minimized", is saved
// minimised in "Last" by the quit and comes back minimised at the next start and logon: in MDI mode
// as its caption bar at the bottom of the image area, in the same place, whose restore box brings
// back the screen's rectangle; in floating mode as a minimised window.
TEST(InputScreensE2eTest, AMinimisedScreenComesBackFromLastMinimised) {
    const struct {
        bool byZoom;
        bool floating;
    } kCases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << (c.byZoom ? "by the zoom preset" : "by the box")
                                          << (c.floating ? ", floating" : ", MDI"));
        WorkstationRun run;
        if (c.floating)
            run.AddProfileValues("\"FloatingMode\"=dword:00000001\n", "");
        if (c.byZoom)
            run.AddProfileValues("\n[Software\\TheTOVRIK\\MorvelantDesktop\\WorkspaceSettings]\n"
                                 "\"ZoomFactor1\"=\"-2.00\"\n",
                                 "");
        ShownView view = OpenInputScreenLive(run, Screens::kSpinScreen);
        ASSERT_FALSE(view.hwnd.empty());
        const std::vector<int> normal = FramePlace(run, view.frame);
        ASSERT_EQ(normal.size(), 8u);
        if (c.byZoom)
            ASSERT_EQ(run.Ask("command " + std::to_string(kInputToggleZoom)), std::vector<std::string>{"OK"});
        else
            ASSERT_TRUE(ClickMinimiseBox(run, view.frame, normal[2] - normal[0]));
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return IsMinimised(run, view.frame); })) << "the screen minimised";
        const std::vector<int> minimised = FramePlace(run, view.frame);
        if (!c.floating) {
            using namespace FrameMetrics;
            const int bottom = normal[7];
            EXPECT_EQ(minimised, (std::vector<int>{normal[4], bottom - kCaptionHeight - 2 * kFrameBorder,
                                                   normal[4] + kMinimizedWidth, bottom, normal[4], normal[5],
                                                   normal[6], normal[7]}));
        }
        view = ViewAfterARestart(run, Screens::kSpinScreen);
        ASSERT_FALSE(view.hwnd.empty());
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            return IsMinimised(run, view.frame) && (c.floating || FramePlace(run, view.frame) == minimised);
        })) << "the screen back minimised: " << ::testing::PrintToString(FramePlace(run, view.frame));
        if (!c.floating) {
            ASSERT_TRUE(ClickMinimiseBox(run, view.frame, FrameMetrics::kMinimizedWidth));
            EXPECT_TRUE(WorkstationRun::WaitUntil(
                [&] { return !IsMinimised(run, view.frame) && FramePlace(run, view.frame) == normal; }))
                << "the screen restored: " << ::testing::PrintToString(FramePlace(run, view.frame)) << " for "
                << ::testing::PrintToString(normal);
        }
        Quit(run);
    }
}

// "<active image frame> <the frame the main frame's commands reach>".
std::vector<std::string> ActiveFrames(WorkstationRun& run) {
    const std::vector<std::string> answer = run.Ask("activeframe");
    std::vector<std::string> frames(2);
    if (answer.size() == 1)
        std::istringstream(answer[0]) >> frames[0] >> frames[1];
    return frames;
}

// Whether each frame is a caption bar inside the image area along its bottom, in rows as wide as
// the area has room for: the first in the first place from the left, the next beside it, and
// the row above when the row is full.
bool BarsInRowsAlongTheBottom(WorkstationRun& run, const std::vector<std::string>& frames) {
    using namespace FrameMetrics;
    const int height = kCaptionHeight + 2 * kFrameBorder;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::vector<int> p = FramePlace(run, frames[i]);
        if (p.size() != 8 || !IsMinimised(run, frames[i]))
            return false;
        const size_t columns = static_cast<size_t>(std::max(1, (p[6] - p[4]) / kMinimizedWidth));
        const int left = p[4] + static_cast<int>(i % columns) * kMinimizedWidth;
        const int bottom = p[7] - static_cast<int>(i / columns) * height;
        if (p != std::vector<int>{left, bottom - height, left + kMinimizedWidth, bottom, p[4], p[5], p[6], p[7]})
            return false;
    }
    return true;
}

std::string PlacesOf(WorkstationRun& run, const std::vector<std::string>& frames) {
    std::string places;
    for (const std::string& frame : frames)
        places += ::testing::PrintToString(FramePlace(run, frame)) + " ";
    return places;
}

// A minimise by the box hands the screen in use on to the next one shown, which the toolbar's
// Close then closes; with none shown left the minimised one stays in use. The caption bars stay
// along the bottom of the image area as the main window is un-maximised to a smaller size and
// maximised again, those a narrow window put in a row above back along the bottom, and as "Last"
// comes back into a smaller window.
TEST(InputScreensE2eTest, MinimisedScreensHandOnTheActiveScreenAndKeepToTheBottomOfTheImageArea) {
    constexpr int kCloseCommand = 57602;
    WorkstationRun run;
    std::vector<ShownView> views{OpenInputScreenLive(run, Screens::kSpinScreen)};
    for (const int screen : {Screens::kCurveBasisScreen, Screens::kSortedGridScreen, Screens::kPasteScreen}) {
        OpenScreen(run, screen);
        views.push_back(LiveViewOf(run, screen));
    }
    for (const ShownView& view : views)
        ASSERT_FALSE(view.frame.empty());
    // The newest screen is in front of the other two shown.
    ASSERT_NO_FATAL_FAILURE(MinimiseByItsBox(run, views[0]));
    EXPECT_EQ(ActiveFrames(run), (std::vector<std::string>{views[3].frame, views[3].frame}));
    ASSERT_EQ(run.Ask("command " + std::to_string(kCloseCommand)), std::vector<std::string>{"OK"});
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.Views().size() == 3; }))
        << ::testing::PrintToString(run.Ask("views"));
    EXPECT_TRUE(IsMinimised(run, views[0].frame));
    ASSERT_NO_FATAL_FAILURE(MinimiseByItsBox(run, views[1]));
    EXPECT_EQ(ActiveFrames(run), (std::vector<std::string>{views[2].frame, views[2].frame}));
    ASSERT_NO_FATAL_FAILURE(MinimiseByItsBox(run, views[2]));
    EXPECT_EQ(ActiveFrames(run), (std::vector<std::string>{views[2].frame, views[2].frame}));

    const std::vector<std::string> bars{views[0].frame, views[1].frame, views[2].frame};
    ASSERT_TRUE(BarsInRowsAlongTheBottom(run, bars)) << PlacesOf(run, bars);
    for (const char* size : {"900 500", "max", "500 500", "max", "700 450", "1100 800"}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(run.Ask(std::string("size ") + size), std::vector<std::string>{"OK"});
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return BarsInRowsAlongTheBottom(run, bars); }))
            << PlacesOf(run, bars);
    }

    // Saved in the large window, the bars come back into a smaller one along its bottom.
    ASSERT_NO_FATAL_FAILURE(Quit(run));
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    ASSERT_EQ(run.Ask("size 700 400"), std::vector<std::string>{"OK"});
    LogOn(run);
    std::vector<std::string> restored;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        restored.clear();
        for (const ShownView& view : run.Views())
            if (IsMinimised(run, view.frame))
                restored.push_back(view.frame);
        return restored.size() == 3;
    })) << ::testing::PrintToString(run.Ask("views"));
    std::sort(restored.begin(), restored.end(),
              [&](const std::string& a, const std::string& b) { return FramePlace(run, a) < FramePlace(run, b); });
    EXPECT_TRUE(BarsInRowsAlongTheBottom(run, restored)) << PlacesOf(run, restored);
    Quit(run);
}

// A close of the screen in use, by the toolbar's Close (the command File > Close gives too) or by
// its close box, hands it on to the screen in front of those still shown; a tab in front that
// shows no screen leaves none in use, and Toggle Zoom then zooms none that the tab hides.
TEST(InputScreensE2eTest, AClosedScreenHandsOnTheScreenInUseAndATabShowingNoneLeavesNone) {
    constexpr int kCloseCommand = 57602;
    const std::vector<std::string> ok{"OK"};
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating ? "floating" : "MDI");
        WorkstationRun run;
        if (floating)
            run.AddProfileValues("\"FloatingMode\"=dword:00000001\n", "");
        std::vector<ShownView> views{OpenInputScreenLive(run, Screens::kSpinScreen)};
        for (const int screen : {Screens::kCurveBasisScreen, Screens::kSortedGridScreen}) {
            OpenScreen(run, screen);
            views.push_back(LiveViewOf(run, screen));
        }
        for (const ShownView& view : views)
            ASSERT_FALSE(view.frame.empty());
        const std::function<bool(const ShownView&)> closes[] = {
            [&](const ShownView&) { return run.Ask("command " + std::to_string(kCloseCommand)) == ok; },
            [&](const ShownView& view) {
                using namespace FrameMetrics;
                const std::vector<int> place = FramePlace(run, view.frame);
                return place.size() == 8 && run.Ask("click " + view.frame + " " +
                                                    std::to_string(place[2] - place[0] - kFrameBorder - 8) + " " +
                                                    std::to_string(kFrameBorder + 8)) == ok;
            },
        };
        // The newest screen is in use, the one opened before it in front of the rest.
        for (size_t i = 0; i < std::size(closes); ++i) {
            const ShownView& closed = views[views.size() - 1 - i];
            const ShownView& next = views[views.size() - 2 - i];
            ASSERT_EQ(ActiveFrames(run)[0], closed.frame);
            ASSERT_TRUE(closes[i](closed));
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Views().size() == views.size() - 1 - i; }))
                << "screen " << closed.screenId << " closed: " << ::testing::PrintToString(run.Ask("views"));
            EXPECT_EQ(ActiveFrames(run), (std::vector<std::string>{next.frame, next.frame})) << "after close " << i;
        }

        const ShownView& hidden = views[0];
        ASSERT_EQ(run.Ask("tab 1"), ok);
        std::vector<std::string> active;
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
            active = ActiveFrames(run);
            return !IsFrameShown(run, hidden.frame) && active[0] == "0" && active[1] != hidden.frame;
        })) << "no screen in use on a tab showing none: " << ::testing::PrintToString(active);
        const std::vector<int> place = FramePlace(run, hidden.frame);
        ASSERT_EQ(run.Ask("command " + std::to_string(kInputToggleZoom)), ok);
        // Posted after Toggle Zoom: once the Options dialog shows, Toggle Zoom has been handled.
        ASSERT_EQ(run.Ask("command " + std::to_string(kOptionsCommand)), ok);
        std::string hub;
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return !(hub = WindowWithFields(run, {OptionsDialog::kWorkstationSettings})).empty(); }))
            << "the Options dialog";
        EXPECT_EQ(FramePlace(run, hidden.frame), place) << "Toggle Zoom reached the screen the tab in front hides";
        ASSERT_EQ(run.Ask("closebox " + hub), ok);
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return WindowWithFields(run, {OptionsDialog::kWorkstationSettings}).empty(); }))
            << "the Options dialog closed";
        Quit(run);
    }
}

// Screens minimised in one mode come back minimised in the other after the switch and its
// restart, each time, and the window system shows them so: in floating mode as minimised windows
// that no window shows, in MDI mode as caption bars along the bottom of the image area.
TEST(InputScreensE2eTest, MinimisedScreensStayMinimisedAcrossAChangeOfMode) {
    const std::vector<int> screens = {Screens::kSpinScreen, Screens::kQuoteScreen, Screens::kGridScreen};
    WorkstationRun run;
    const OwnXServer x(run.Folder(), true);
    ASSERT_NO_FATAL_FAILURE(RunUnderTheWindowManager(run, x));
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
    for (const int screen : screens)
        OpenScreen(run, screen);
    for (const int screen : screens) {
        const ShownView view = LiveViewOf(run, screen);
        ASSERT_FALSE(view.hwnd.empty());
        const std::vector<int> place = FramePlace(run, view.frame);
        ASSERT_EQ(place.size(), 8u);
        ASSERT_TRUE(ClickMinimiseBox(run, view.frame, place[2] - place[0]));
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return IsMinimised(run, view.frame); })) << "screen " << screen;
    }
    // Each screen minimised as the mode has it, and its window not shown.
    const auto minimised = [&](bool floating, const ShownView& view, std::string& seen) {
        const std::vector<int> place = FramePlace(run, view.frame);
        const std::vector<std::string> exposed = run.Ask("exposed " + view.frame);
        seen = ::testing::PrintToString(run.Ask("framestate " + view.frame)) + ", exposed " +
               ::testing::PrintToString(exposed) + ", at " + ::testing::PrintToString(place);
        if (!IsMinimised(run, view.frame) || place.size() != 8u)
            return false;
        if (floating)
            return exposed == std::vector<std::string>{"0"};
        return place[2] - place[0] == FrameMetrics::kMinimizedWidth && place[3] == place[7];
    };
    bool floating = false;
    std::vector<ShownView> views;
    const auto stillMinimised = [&] {
        for (const ShownView& view : views) {
            std::string seen;
            EXPECT_TRUE(minimised(floating, view, seen)) << "still minimised: " << seen;
        }
    };
    for (int change = 0; change < 6; ++change) {
        SCOPED_TRACE(floating ? "to MDI mode" : "to floating mode");
        ASSERT_NO_FATAL_FAILURE(SwitchModeAndRestart(run, stillMinimised));
        floating = !floating;
        views.clear();
        std::vector<int> bars;
        for (const int screen : screens) {
            SCOPED_TRACE(::testing::Message() << "screen " << screen);
            views.push_back(LiveViewOf(run, screen));
            ASSERT_FALSE(views.back().hwnd.empty());
            std::string seen;
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return minimised(floating, views.back(), seen); }))
                << "back minimised: " << seen;
            if (!floating)
                bars.push_back(FramePlace(run, views.back().frame).at(0));
        }
        std::sort(bars.begin(), bars.end());
        EXPECT_EQ(std::adjacent_find(bars.begin(), bars.end()), bars.end()) << "bars over each other";
    }
    Quit(run);
}

// Quotes and Controls minimised, Quotes first: their caption bars side by side along the bottom.
// A workspace saved so and loaded over the two screens, Controls minimised again meanwhile (its bar
// now first from the left), leaves Controls' bar where it is and minimises Quotes into the first
// free place, whichever of the two the load meets first. A "Last" whose bars the user laid one on
// the other (with Ctrl, which keeps a drag from snapping) comes back at the next start with one
// beside the other.
TEST(InputScreensE2eTest, NoCaptionBarLiesOnAnotherAfterALoadOrAStart) {
    constexpr int kLoadWorkspaceCommand = 32777;
    const struct {
        const char* what;
        // A press on Quotes' bar before the save brings it in front: the workspace then keeps
        // Controls first, and the load meets the bar already down first.
        bool quotesInFront;
        // In place of the save and the load: Quotes' bar laid on Controls', a quit and a start.
        bool lastAtStart;
    } kCases[] = {
        {"a load meeting Quotes first", false, false},
        {"a load meeting Controls first", true, false},
        {"Last at the start with one bar saved on the other", false, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        WorkstationRun run;
        ShownView quotes = OpenInputScreenLive(run, Screens::kQuoteScreen);
        OpenScreen(run, Screens::kControlsScreen);
        ShownView controls = LiveViewOf(run, Screens::kControlsScreen);
        ASSERT_FALSE(quotes.frame.empty() || controls.frame.empty());
        ASSERT_NO_FATAL_FAILURE(MinimiseByItsBox(run, quotes));
        ASSERT_NO_FATAL_FAILURE(MinimiseByItsBox(run, controls));
        ASSERT_TRUE(BarsInRowsAlongTheBottom(run, {quotes.frame, controls.frame}))
            << PlacesOf(run, {quotes.frame, controls.frame});
        if (c.quotesInFront) {
            ASSERT_EQ(run.Ask("click " + quotes.frame + " 40 12"), std::vector<std::string>{"OK"});
        }

        if (c.lastAtStart) {
            const std::vector<int> under = FramePlace(run, controls.frame);
            ASSERT_EQ(run.Ask("move " + quotes.frame + " " + std::to_string(under[0]) + " " +
                              std::to_string(under[1])),
                      std::vector<std::string>{"OK"});
            ASSERT_EQ(FramePlace(run, quotes.frame), under);
            ASSERT_NO_FATAL_FAILURE(Quit(run));
            ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
            LogOn(run);
            quotes = LiveViewOf(run, Screens::kQuoteScreen);
            controls = LiveViewOf(run, Screens::kControlsScreen);
            ASSERT_FALSE(quotes.frame.empty() || controls.frame.empty());
            std::vector<std::string> bars{quotes.frame, controls.frame};
            EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
                std::sort(bars.begin(), bars.end(), [&](const std::string& a, const std::string& b) {
                    return FramePlace(run, a) < FramePlace(run, b);
                });
                return BarsInRowsAlongTheBottom(run, bars);
            })) << PlacesOf(run, bars);
            Quit(run);
            continue;
        }

        ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAs(run, "Z"));
        for (const ShownView* view : {&quotes, &controls}) {
            ASSERT_TRUE(ClickMinimiseBox(run, view->frame, FrameMetrics::kMinimizedWidth));
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return !IsMinimised(run, view->frame); }))
                << "screen " << view->screenId << " restored";
        }
        ASSERT_NO_FATAL_FAILURE(MinimiseByItsBox(run, controls));
        ASSERT_TRUE(BarsInRowsAlongTheBottom(run, {controls.frame})) << PlacesOf(run, {controls.frame});
        // With one workspace saved, Load Workspace loads it without asking.
        ASSERT_EQ(run.Ask("command " + std::to_string(kLoadWorkspaceCommand)),
                  std::vector<std::string>{"OK"});
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return IsMinimised(run, quotes.frame); }))
            << "Quotes minimised by the load";
        EXPECT_TRUE(BarsInRowsAlongTheBottom(run, {controls.frame, quotes.frame}))
            << PlacesOf(run, {controls.frame, quotes.frame});
        Quit(run);
    }
}

} // namespace
} // namespace TheTovrik::e2e
