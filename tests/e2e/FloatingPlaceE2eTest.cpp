/*
 * Drives the workstation through scripted lists of user and window manager steps on an X server of
 * its own, checking that the places and states the program holds for its screens are those of
 * their X windows. Each table row becomes one test, which starts the program in the row's mode and
 * takes the steps in order through a Path. The Path carries what one step leaves for later ones,
 * such as the places noted and whether the window manager is held. Expect steps check one screen
 * against what the list calls for, while the comparison between steps covers the screens together.
 * Steps build on earlier ones, so the first fatal failure ends the case.
 */
#include "e2e/E2eSteps.h"
#include "e2e/FloatingSteps.h"
#include "e2e/WorkstationRun.h"

#include "support/FixtureScreens.h"
#include "support/InputScreens.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Its own namespace: the e2e sources compile as one unit.
namespace TheTovrik::e2e::floating_place {
namespace {

namespace Screens = testing::FixtureScreens;
using namespace floating;

// One row of the table. ValuesIn copies the rows into the test's parameters: the steps are copied
// with them, while the name stays a pointer and so has to be a string literal or something else
// that lives as long.
struct PathCase {
    // Becomes the last part of the test's name as it stands, so it may hold only letters, digits
    // and underscores, may not be empty, and has to differ from the other rows' names.
    const char* name;
    // The mode the program starts in, not one for the whole case: a row with false can go over to
    // floating mode on the way by a ToFloating step.
    bool floating;
    // Taken front to back. What the numbers after the kind mean depends on the kind: {Do::Move,
    // kQuote, 300, 300} names a screen and a place, {Do::WmSize, kQuote, 300, 300} a screen and a
    // size, and {Do::Tab, 0, 1} goes to the tab of index 1, its 0 only filling the screen's field.
    std::vector<Step> steps;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. Without it a failure would print the parameter as raw bytes.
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
    // The program fits each screen to its image as it opens, while the window manager takes the
    // window on; a busy one does what it was asked then only after it has shown the window.
    {"ScreensOpenedWhileTheWindowManagerIsBusyOpenAtTheirImagesOwnSize",
     true,
     {{Do::WmHold},
      {Do::Open, kSpin},
      {Do::Open, kChart},
      {Do::WmLetGo},
      {Do::ExpectNormal, kSpin},
      {Do::ExpectNormal, kChart},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectZoom, kSpin, 100},
      {Do::ExpectZoom, kChart, 100},
      {Do::Restart},
      {Do::ExpectZoom, kSpin, 100},
      {Do::ExpectZoom, kChart, 100},
      {Do::Restart},
      {Do::ExpectZoom, kSpin, 100},
      {Do::ExpectZoom, kChart, 100}}},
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
    {"AScreenTheWindowManagerMovesWhereTheProgramHadPutItStaysThere",
     true,
     {{Do::Open, kQuote},
      {Do::Move, kQuote, 280, 400},
      {Do::Move, kQuote, 120, 260},
      {Do::WmMove, kQuote, 280, 400},
      {Do::ExpectAt, kQuote, 280, 400},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectAt, kQuote, 280, 400}}},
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
    {"AMaximisedScreenTheWindowManagerIconifiesComesBackFromLastAtItsNormalSize",
     true,
     {{Do::Open, kGrid},
      {Do::Note, kGrid},
      {Do::Maximise},
      {Do::ExpectMaximised, kGrid},
      {Do::WmIconify, kGrid},
      {Do::ExpectMinimised, kGrid},
      {Do::Restart},
      {Do::ExpectNoted, kGrid}}},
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
    {"AMaximisedScreenMinimisedByItsBoxStaysMinimised",
     true,
     {{Do::Open, kBlotter},
      {Do::Move, kBlotter, 560, 460},
      {Do::Maximise},
      {Do::ExpectMaximised, kBlotter},
      {Do::WmMove, kBlotter, 320, 440},
      {Do::MinimiseByBox, kBlotter},
      {Do::ExpectMinimised, kBlotter},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kBlotter}}},
    {"AMinimisedScreenALoadMovesOnATabBehindComesInFrontMinimised",
     true,
     {{Do::Open, kQuote},
      {Do::Move, kQuote, 300, 300},
      {Do::MinimiseByBox, kQuote},
      {Do::Tab, 0, 1},
      {Do::Save},
      {Do::Tab, 0, 0},
      {Do::Restore, kQuote},
      {Do::Move, kQuote, 500, 200},
      {Do::MinimiseByBox, kQuote},
      {Do::Tab, 0, 1},
      {Do::Load},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kQuote},
      {Do::ExpectAt, kQuote, 300, 300},
      {Do::Restore, kQuote},
      {Do::ExpectAt, kQuote, 300, 300}}},
    {"AMaximisedScreenMinimisedComesBackFromALoadAsSaved",
     true,
     {{Do::Open, kQuote},
      {Do::Move, kQuote, 640, 380},
      {Do::Note, kQuote},
      {Do::Save},
      {Do::Maximise},
      {Do::ExpectMaximised, kQuote},
      {Do::MinimiseByBox, kQuote},
      {Do::ExpectMinimised, kQuote},
      {Do::Load},
      {Do::ExpectNormal, kQuote},
      {Do::ExpectNoted, kQuote}}},
    {"AMaximisedScreenTheWindowManagerIconifiesKeepsThePlaceGivenItAcrossATabRoundTrip",
     true,
     {{Do::Open, kGrid},
      {Do::Maximise},
      {Do::ExpectMaximised, kGrid},
      {Do::WmIconify, kGrid},
      {Do::ExpectMinimised, kGrid},
      {Do::Move, kGrid, 120, 460},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::ExpectMinimised, kGrid},
      {Do::ExpectAt, kGrid, 120, 460},
      {Do::WmActivate, kGrid},
      {Do::ExpectAt, kGrid, 120, 460}}},
    {"AScreenTheWindowManagerIconifiedStaysMinimisedAsALoadMovesItOnATabBehind",
     true,
     {{Do::Open, kQuote},
      {Do::WmIconify, kQuote},
      {Do::Tab, 0, 1},
      {Do::Save},
      {Do::Tab, 0, 0},
      {Do::Move, kQuote, 280, 380},
      {Do::Tab, 0, 1},
      {Do::Tab, 0, 0},
      {Do::Load},
      {Do::ExpectMinimised, kQuote}}},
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

// Holds no state: each case makes its own program run, X server and Path in the test's body, so
// nothing one path leaves behind reaches the next.
class FloatingPlaceE2eTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FloatingPlaceE2eTest, WhatTheProgramHoldsIsWhereTheWindowIs) {
    const PathCase& c = GetParam();
    // Declared before the X server and the Path, which are made from it: locals are destroyed in
    // reverse order, so the run outlives both.
    WorkstationRun run;
    // The true asks for a window manager, which the Wm steps act through.
    const OwnXServer x(run.Folder(), true);
    // A fatal failure in a helper returns only from that helper; the wrapper makes it end the test
    // too, rather than going on to steps with no program to take them.
    ASSERT_NO_FATAL_FAILURE(StartUnderTheWindowManager(run, x, c.floating));
    Path path(run, x);
    // The windows' states are read over this connection, apart from the program's own account of
    // them, so without it there would be nothing to compare with.
    ASSERT_TRUE(path.x_.IsConnected()) << "no connection to the X server " << x.Display();
    // Set before the first step, and only as a starting value: the loop reads the Path's flag
    // afresh after each step, not the row's.
    path.floating_ = c.floating;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // Counted from 1, so the row's first entry, i = 0, reads "step 1 (...)". The same text
        // labels the trace and the comparison.
        const std::string what = "step " + std::to_string(i + 1) + " (" + Described(step) + ")";
        // Lives for one pass of the loop, so a failure deep inside a helper is reported with the
        // step being taken and not with those before it.
        SCOPED_TRACE(what);
        // Expect steps go through here like the actions. A failure leaves the test at once,
        // without reaching the Quit below.
        ASSERT_NO_FATAL_FAILURE(floating::Take(path, step));
        // A window manager held does nothing the program asks: the two agree once it runs again.
        if (path.floating_ && !path.windowManagerHeld_) {
            // Comparing after each step pins a disagreement to the step that made it, not to the
            // next Expect. In the first row the window manager is held from step 1, so the screens
            // opened in steps 2 and 3 are first compared after it is let go in step 4.
            ASSERT_NO_FATAL_FAILURE(path.AllAgree(what));
        }
    }
    // Part of what is tested: the program has to end cleanly after the whole path. It needs the
    // window manager running to be judged fairly, so a list that holds it should also let it go
    // before its end.
    Quit(run);
}

// Names each case after its row instead of its index, so one path can be picked with a test filter
// and keeps its name when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Paths, FloatingPlaceE2eTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace TheTovrik::e2e::floating_place
