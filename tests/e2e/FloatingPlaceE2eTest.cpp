#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"
#include "e2e/XWindows.h"

#include "support/FixtureScreens.h"
#include "support/InputScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the e2e sources compile as one unit.
namespace TheTovrik::e2e::floating_place {
namespace {

namespace Screens = testing::FixtureScreens;

constexpr int kToggleZoomCommand = 32791;
constexpr int kLoadWorkspaceCommand = 32777;
constexpr const char* kTabNames[] = {"One", "Two", "Three", "Four"};
const std::vector<std::string> kOk = {"OK"};

// A floating screen as the program holds it, and its X window.
struct Held {
    bool minimised = false;
    bool maximised = false;
    bool shown = false;
    // Where the program says the window is, and where it is when neither minimised nor maximised.
    XRect place;
    XRect normal;
    uint32_t xid = 0;
};

std::optional<Held> HeldOf(WorkstationRun& run, const std::string& frame) {
    const std::vector<int> placement = AskNumbers(run, "placement " + frame);
    const std::vector<int> place = FramePlace(run, frame);
    const std::vector<int> xid = AskNumbers(run, "xid " + frame);
    if (placement.size() != 7u || place.size() != 8u || xid.size() != 1u)
        return std::nullopt;
    return Held{placement[0] == 1,
                placement[1] == 1,
                placement[2] == 1,
                {place[0], place[1], place[2], place[3]},
                {placement[3], placement[4], placement[5], placement[6]},
                static_cast<uint32_t>(xid[0])};
}

// What the program holds of the screen and what the X server shows of its window, as one line.
std::string Described(const ShownView& view, const std::optional<Held>& held, const XState& x) {
    std::ostringstream text;
    text << "screen " << view.screenId << " on tab " << view.tab << ": ";
    if (!held) {
        text << "gone";
        return text.str();
    }
    text << (held->shown ? "shown" : "hidden") << (held->minimised ? ", minimised" : "")
         << (held->maximised ? ", maximised" : "") << " at " << ::testing::PrintToString(held->place) << ", normal "
         << ::testing::PrintToString(held->normal) << "; X window " << held->xid << ": " << ::testing::PrintToString(x);
    return text.str();
}

// Empty when the program's account of the screen is what the X server shows: a screen of the tab
// in front shown, minimised as an iconic window, otherwise mapped where the program says; one of
// another tab withdrawn, out of the window manager's list; and every place with a size.
std::string Disagreement(const Held& held, const XState& x, bool ofTabInFront) {
    if (held.shown != ofTabInFront)
        return ofTabInFront ? "the program hides a screen of the tab in front" : "the program shows a screen behind";
    if (held.place.Width() <= 0 || held.place.Height() <= 0 || held.normal.Width() <= 0 || held.normal.Height() <= 0)
        return "a place of no size";
    if (!held.minimised && !held.maximised && held.place != held.normal)
        return "a normal screen away from its normal place";
    if (!x.exists)
        return "no X window";
    if (!held.shown)
        return x.mapped || x.wmState != WmState::Withdrawn || x.listed ? "hidden, the X window not withdrawn" : "";
    if (held.minimised)
        return x.viewable || x.wmState != WmState::Iconic || !x.listed ? "minimised, the X window not iconic" : "";
    if (!x.viewable || x.wmState != WmState::Normal || !x.listed)
        return "shown, the X window not";
    return x.client == held.place ? "" : "the X window elsewhere";
}

// Drives the program through a path of steps and, after each, checks that every screen's place
// and state as the program holds it is the X window's.
struct Path {
    Path(WorkstationRun& run, const OwnXServer& x) : run_(run), x_(x.Display()) {}

    // Every screen agrees with its X window, within the bound.
    void AllAgree(const std::string& after) {
        std::string seen;
        const bool agreed = WorkstationRun::WaitUntil([&] {
            seen.clear();
            bool all = true;
            const std::vector<ShownView> views = run_.Views();
            for (const ShownView& view : views) {
                const std::optional<Held> held = HeldOf(run_, view.frame);
                const XState x = held ? x_.State(held->xid) : XState{};
                const std::string wrong =
                    held ? Disagreement(*held, x, view.tab == kTabNames[front_]) : std::string("gone");
                all = all && wrong.empty();
                seen += "\n  " + (wrong.empty() ? std::string("agrees: ") : wrong + ": ") + Described(view, held, x);
            }
            return all;
        });
        ASSERT_TRUE(agreed) << "after " << after << ", tab " << kTabNames[front_]
                            << " in front, the program's screens as the X server shows them, at the bound:" << seen;
    }

    ShownView ViewOf(int screen) { return LiveViewOf(run_, screen); }

    // Waits until the screen's account holds.
    void WaitHeld(int screen, const std::function<bool(const Held&)>& condition, const std::string& what) {
        const ShownView view = ViewOf(screen);
        ASSERT_FALSE(view.frame.empty());
        std::optional<Held> held;
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return (held = HeldOf(run_, view.frame)) && condition(*held); }))
            << "screen " << screen << " " << what << ": "
            << Described(view, held, held ? x_.State(held->xid) : XState{});
    }

    WorkstationRun& run_;
    XWindows x_;
    bool floating_ = true;
    int front_ = 0;
    int savedFront_ = 0;
    std::map<int, XRect> noted_;
};

enum class Do {
    Open,          // the screen opened on the tab in front
    OpenAndMove,   // opened and moved by the program to x, y as soon as its frame is there
    MinimiseByBox, // its caption's minimise box
    Maximise,      // Toggle Zoom on the screen in use, to the preset that maximises
    Restore,       // opened again: the program brings the open screen back
    Move,          // moved by the program to x, y
    WmMove,        // the window manager moves it to x, y
    WmSize,        // the window manager sizes it, its top-left kept, to x wide and y high
    WmIconify,     // the window manager iconifies it, as a task bar does
    WmActivate,    // the window manager brings it up, as a pick from its window list
    Tab,           // tab x put in front
    Save,          // Save Workspace as "Last"
    Load,          // Load Workspace: the one saved
    Restart,       // quit and start: "Last" brings the screens back
    ToFloating,    // MDI to floating mode through the settings and their restart
    Note,          // remember the screen's normal place
    ExpectNoted,   // the screen at the place remembered
    ExpectAt,      // the screen's normal place at x, y
    ExpectMinimised,
    ExpectNormal,  // neither minimised nor maximised
    ExpectMaximised,
};

struct Step {
    Do what;
    int screen = 0;
    int x = 0;
    int y = 0;
};

const char* Name(Do what) {
    static const char* const kNames[] = {"open",
                                         "open and move",
                                         "minimise by the box",
                                         "maximise",
                                         "restore",
                                         "move",
                                         "window manager move",
                                         "window manager size",
                                         "window manager iconify",
                                         "window manager activate",
                                         "tab",
                                         "save",
                                         "load",
                                         "restart",
                                         "to floating mode",
                                         "note",
                                         "expect noted",
                                         "expect at",
                                         "expect minimised",
                                         "expect normal",
                                         "expect maximised"};
    static_assert(std::size(kNames) == static_cast<size_t>(Do::ExpectMaximised) + 1, "a name for every step");
    return kNames[static_cast<int>(what)];
}

void Take(Path& path, const Step& step) {
    WorkstationRun& run = path.run_;
    const auto moveTo = [&](const std::string& frame) {
        ASSERT_EQ(run.Ask("move " + frame + " " + std::to_string(step.x) + " " + std::to_string(step.y)), kOk);
    };
    switch (step.what) {
    case Do::Open:
    case Do::Restore:
        OpenScreen(run, step.screen);
        if (step.what == Do::Restore)
            ASSERT_NO_FATAL_FAILURE(path.WaitHeld(step.screen, [](const Held& h) { return !h.minimised; }, "restored"));
        else
            ASSERT_FALSE(path.ViewOf(step.screen).frame.empty());
        return;
    case Do::OpenAndMove: {
        const size_t before = run.Views().size();
        OpenScreen(run, step.screen);
        std::string frame;
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            const std::vector<ShownView> views = run.Views();
            if (views.size() > before)
                frame = views.back().frame;
            return !frame.empty();
        })) << "screen " << step.screen << " opened";
        ASSERT_NO_FATAL_FAILURE(moveTo(frame));
        ASSERT_FALSE(path.ViewOf(step.screen).frame.empty());
        return;
    }
    case Do::MinimiseByBox:
        ASSERT_NO_FATAL_FAILURE(MinimiseByItsBox(run, path.ViewOf(step.screen)));
        return;
    case Do::Maximise:
        ASSERT_EQ(run.Ask("command " + std::to_string(kToggleZoomCommand)), kOk);
        return;
    case Do::Move:
        ASSERT_NO_FATAL_FAILURE(moveTo(path.ViewOf(step.screen).frame));
        return;
    case Do::WmMove:
    case Do::WmSize:
    case Do::WmIconify:
    case Do::WmActivate: {
        const std::optional<Held> held = HeldOf(run, path.ViewOf(step.screen).frame);
        ASSERT_TRUE(held.has_value());
        if (step.what == Do::WmIconify)
            path.x_.Iconify(held->xid);
        else if (step.what == Do::WmActivate)
            path.x_.Activate(held->xid);
        else if (step.what == Do::WmSize)
            path.x_.MoveResize(held->xid, {held->normal.left, held->normal.top, held->normal.left + step.x,
                                           held->normal.top + step.y});
        else
            path.x_.MoveResize(held->xid, {step.x, step.y, step.x + held->normal.Width(),
                                           step.y + held->normal.Height()});
        return;
    }
    case Do::Tab:
        ASSERT_EQ(run.Ask("tab " + std::to_string(step.x)), kOk);
        path.front_ = step.x;
        return;
    case Do::Save:
        // Under "Last", which the quit saves over: the start loads it without asking.
        ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAs(run, "Last"));
        path.savedFront_ = path.front_;
        return;
    case Do::Load:
        ASSERT_EQ(run.Ask("command " + std::to_string(kLoadWorkspaceCommand)), kOk);
        path.front_ = path.savedFront_;
        return;
    case Do::Restart:
    case Do::ToFloating: {
        const size_t views = run.Views().size();
        if (step.what == Do::ToFloating) {
            ASSERT_NO_FATAL_FAILURE(SwitchModeAndRestart(run, [] {}));
            path.floating_ = true;
        } else {
            ASSERT_NO_FATAL_FAILURE(Quit(run));
            ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
            ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
        }
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            const std::vector<ShownView> shown = run.Views();
            return shown.size() == views &&
                   std::all_of(shown.begin(), shown.end(), [](const ShownView& view) { return view.updates > 0; });
        })) << "the screens back from Last: " << ::testing::PrintToString(run.Ask("views"));
        return;
    }
    case Do::Note: {
        const std::optional<Held> held = HeldOf(run, path.ViewOf(step.screen).frame);
        ASSERT_TRUE(held.has_value());
        path.noted_[step.screen] = held->normal;
        return;
    }
    case Do::ExpectNoted: {
        const XRect noted = path.noted_[step.screen];
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(
            step.screen, [&](const Held& h) { return h.normal == noted; },
            "at its place " + ::testing::PrintToString(noted)));
        return;
    }
    case Do::ExpectAt:
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(
            step.screen, [&](const Held& h) { return h.normal.left == step.x && h.normal.top == step.y; },
            "at " + std::to_string(step.x) + ", " + std::to_string(step.y)));
        return;
    case Do::ExpectMinimised:
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(step.screen, [](const Held& h) { return h.minimised; }, "minimised"));
        return;
    case Do::ExpectNormal:
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(
            step.screen, [](const Held& h) { return !h.minimised && !h.maximised; }, "normal"));
        return;
    case Do::ExpectMaximised:
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(step.screen, [](const Held& h) { return h.maximised; }, "maximised"));
        return;
    }
}

struct PathCase {
    const char* name;
    bool floating;
    std::vector<Step> steps;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr int kSpin = Screens::kSpinScreen;
constexpr int kQuote = Screens::kQuoteScreen;
constexpr int kChart = Screens::kChartScreen;
constexpr int kBlotter = Screens::kBlotterScreen;
constexpr int kGrid = Screens::kGridScreen;

// Each path as a user (or the window manager) takes it; after every step each screen's place and
// state as the program holds them are its X window's.
const PathCase kPaths[] = {
    {"LastBringsEachScreenBackShownWhereItWas",
     true,
     {{Do::Open, kSpin},
      {Do::Open, kQuote},
      {Do::Open, kChart},
      {Do::MinimiseByBox, kQuote},
      {Do::Note, kSpin},
      {Do::Note, kChart},
      {Do::Restart},
      {Do::ExpectMinimised, kQuote},
      {Do::ExpectNoted, kSpin},
      {Do::ExpectNoted, kChart},
      {Do::Restart},
      {Do::ExpectMinimised, kQuote},
      {Do::ExpectNoted, kSpin},
      {Do::ExpectNoted, kChart}}},
    {"ScreensOfMdiModeComeUpFloatingShownOrIconic",
     false,
     {{Do::Open, kQuote},
      {Do::Open, kSpin},
      {Do::Open, kChart},
      {Do::MinimiseByBox, kSpin},
      {Do::ToFloating},
      {Do::ExpectNormal, kQuote},
      {Do::ExpectMinimised, kSpin},
      {Do::ExpectNormal, kChart}}},
    {"AScreenTheWindowManagerBringsBackStaysBackAcrossATabRoundTrip",
     true,
     {{Do::Open, kSpin},
      {Do::Open, kQuote},
      {Do::Note, kQuote},
      {Do::MinimiseByBox, kQuote},
      {Do::WmActivate, kQuote},
      {Do::ExpectNormal, kQuote},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectNormal, kQuote},
      {Do::ExpectNoted, kQuote},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectNormal, kQuote}}},
    {"AScreenTheWindowManagerMovesAfterALoadStaysWhereItWasMoved",
     true,
     {{Do::Tab, 0, 1},
      {Do::Open, kQuote},
      {Do::Move, kQuote, 300, 300},
      {Do::MinimiseByBox, kQuote},
      {Do::Tab, 0, 0},
      {Do::Save},
      {Do::Tab, 0, 1},
      {Do::Restore, kQuote},
      {Do::Tab, 0, 0},
      {Do::Load},
      {Do::ExpectMinimised, kQuote},
      {Do::Tab, 0, 1},
      {Do::Restore, kQuote},
      {Do::ExpectAt, kQuote, 300, 300},
      {Do::WmMove, kQuote, 700, 500},
      {Do::ExpectAt, kQuote, 700, 500},
      {Do::Tab, 0, 0},
      {Do::Tab, 0, 1},
      {Do::ExpectAt, kQuote, 700, 500},
      {Do::Restart},
      {Do::ExpectAt, kQuote, 700, 500}}},
    {"AScreenTheWindowManagerSizesComesBackFromLastAsSized",
     true,
     {{Do::Open, kQuote},
      {Do::WmSize, kQuote, 300, 300},
      {Do::Note, kQuote},
      {Do::Restart},
      {Do::ExpectNoted, kQuote}}},
    {"AScreenTheWindowManagerMinimisesOnATabBehindComesBackFromLastAsItWas",
     true,
     {{Do::Open, kQuote},
      {Do::Move, kQuote, 478, 292},
      {Do::WmIconify, kQuote},
      {Do::Note, kQuote},
      {Do::Tab, 0, 1},
      {Do::Restart},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kQuote},
      {Do::ExpectNoted, kQuote}}},
    {"AScreenMinimisedOnItsTabStaysSoAsItsImageOpensOnAnother",
     true,
     {{Do::Open, kQuote},
      {Do::MinimiseByBox, kQuote},
      {Do::Tab, 0, 3},
      {Do::Open, kQuote},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kQuote}}},
    {"AScreenMovedAsItOpensShowsWhereItWasMoved",
     true,
     {{Do::OpenAndMove, kQuote, 400, 350},
      {Do::ExpectAt, kQuote, 400, 350},
      {Do::OpenAndMove, kSpin, 60, 420},
      {Do::ExpectAt, kSpin, 60, 420}}},
    {"NormalMinimisedAndMaximisedScreensInFrontAndBehindKeepTheirStatesAcrossTabRoundTrips",
     true,
     {{Do::Tab, 0, 1},
      {Do::Open, kBlotter},
      {Do::Open, kGrid},
      {Do::MinimiseByBox, kGrid},
      {Do::Tab, 0, 0},
      {Do::Open, kSpin},
      {Do::Open, kQuote},
      {Do::MinimiseByBox, kQuote},
      {Do::Open, kChart},
      {Do::Maximise},
      {Do::ExpectMaximised, kChart},
      {Do::Note, kSpin},
      {Do::Note, kBlotter},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::Tab, 0, 1},
      {Do::ExpectMinimised, kGrid},
      {Do::ExpectNoted, kBlotter},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kQuote},
      {Do::ExpectMaximised, kChart},
      {Do::ExpectNoted, kSpin},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kQuote},
      {Do::ExpectMaximised, kChart},
      {Do::ExpectNoted, kSpin},
      {Do::Restart},
      {Do::ExpectMinimised, kQuote},
      {Do::ExpectNoted, kSpin}}},
    {"ScreensOfATabBehindAtTheQuitComeBackFromLastAsTheyWere",
     true,
     {{Do::Open, kChart},
      {Do::Open, kBlotter},
      {Do::Open, kQuote},
      {Do::MinimiseByBox, kChart},
      {Do::MinimiseByBox, kQuote},
      {Do::Note, kChart},
      {Do::Note, kBlotter},
      {Do::Note, kQuote},
      {Do::Tab, 0, 1},
      {Do::Restart},
      {Do::ExpectNoted, kChart},
      {Do::ExpectNoted, kBlotter},
      {Do::ExpectNoted, kQuote},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kChart},
      {Do::ExpectMinimised, kQuote},
      {Do::ExpectNoted, kChart},
      {Do::ExpectNoted, kBlotter},
      {Do::ExpectNoted, kQuote}}},
    {"AMaximisedScreenTheWindowManagerIconifiesStaysMinimisedAcrossATabRoundTrip",
     true,
     {{Do::Open, kSpin},
      {Do::Maximise},
      {Do::ExpectMaximised, kSpin},
      {Do::WmIconify, kSpin},
      {Do::ExpectMinimised, kSpin},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kSpin}}},
    {"AScreenTheWindowManagerIconifiesIsHeldMinimised",
     true,
     {{Do::Open, kSpin},
      {Do::Open, kQuote},
      {Do::Note, kSpin},
      {Do::WmIconify, kSpin},
      {Do::ExpectMinimised, kSpin},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kSpin},
      {Do::WmActivate, kSpin},
      {Do::ExpectNormal, kSpin},
      {Do::ExpectNoted, kSpin},
      {Do::WmIconify, kSpin},
      {Do::ExpectMinimised, kSpin},
      {Do::Restart},
      {Do::ExpectMinimised, kSpin}}},
};

class FloatingPlaceE2eTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FloatingPlaceE2eTest, WhatTheProgramHoldsIsWhereTheWindowIs) {
    const PathCase& c = GetParam();
    WorkstationRun run;
    const OwnXServer x(run.Folder(), true);
    ASSERT_NO_FATAL_FAILURE(RunUnderTheWindowManager(run, x));
    // The first zoom preset maximises.
    run.AddProfileValues(std::string(c.floating ? "\"FloatingMode\"=dword:00000001\n" : "") +
                             "\n[Software\\TheTOVRIK\\MorvelantDesktop\\WorkspaceSettings]\n"
                             "\"ZoomFactor1\"=\"-1.00\"\n",
                         "");
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
    Path path(run, x);
    ASSERT_TRUE(path.x_.IsConnected()) << "no connection to the X server " << x.Display();
    path.floating_ = c.floating;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        const std::string what = "step " + std::to_string(i + 1) + " (" + Name(step.what) + " " +
                                 std::to_string(step.screen) + " " + std::to_string(step.x) + " " +
                                 std::to_string(step.y) + ")";
        SCOPED_TRACE(what);
        ASSERT_NO_FATAL_FAILURE(Take(path, step));
        if (path.floating_) {
            ASSERT_NO_FATAL_FAILURE(path.AllAgree(what));
        }
    }
    Quit(run);
}

INSTANTIATE_TEST_SUITE_P(Paths, FloatingPlaceE2eTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace TheTovrik::e2e::floating_place
