#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include "common/MappedLibrary.h"
#include "common/ReferencePicture.h"
#include "platform/gui/Bitmap.h"
#include "common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

constexpr int kQuoteScreen = 42;
constexpr int kBid = 10;
constexpr int kAsk = 11;
constexpr int kLast = 12;

// The server moves bid, ask and last at each step of its script, and only when told to.
const std::vector<std::string> kScriptedQuotes = {"--updates", std::string(TOVRIK_FIXTURES_DIR) + "/screens/quotes.updates",
                                                  "--tick-ms", "3600000"};

// The quote screen's view once its first full update is in.
ShownView LiveQuoteView(WorkstationRun& run) {
    return LiveViewOf(run, kQuoteScreen);
}

// Starts the server and the program, which opens the quote screen from its command line once the
// user has logged on.
void StartWithLiveQuote(WorkstationRun& run, ShownView& view) {
    ASSERT_TRUE(run.StartServer(kScriptedQuotes)) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
    LogOn(run);
    view = LiveQuoteView(run);
    ASSERT_FALSE(view.hwnd.empty());
}

std::map<int, std::string> TextsOf(WorkstationRun& run, const std::string& view) {
    std::map<int, std::string> texts;
    for (const ShownField& field : run.Fields(view))
        texts[field.id] = field.text;
    return texts;
}

TEST(WorkstationE2eTest, TheQuoteScreenOpensLiveAndAnUpdateChangesExactlyItsCells) {
    WorkstationRun run;
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartWithLiveQuote(run, view));
    // Qt Network, with the libraries it brings, comes with a later instance or a web page only.
    EXPECT_FALSE(testing::IsMapped("libQt6Network", run.GetProgramPid()));

    const std::string painted = run.Folder() + "/quote.png";
    ASSERT_EQ(run.Ask("grab " + view.hwnd + " " + painted), std::vector<std::string>{"OK"});
    auto picture = platform::Bitmap::LoadFromFile(painted);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(testing::MatchesReferencePicture(*picture, "gui/e2e-quote-screen.png"));

    const std::map<int, std::string> before = TextsOf(run, view.hwnd);
    run.StepServerUpdates();
    std::map<int, std::string> after;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        after = TextsOf(run, view.hwnd);
        return after[kLast] != before.at(kLast);
    }));
    std::vector<int> changed;
    for (const auto& [id, text] : after) {
        if (before.count(id) == 0 || before.at(id) != text)
            changed.push_back(id);
    }
    EXPECT_EQ(changed, (std::vector<int>{kBid, kAsk, kLast}))
        << ::testing::PrintToString(before) << "\n" << ::testing::PrintToString(after);
    Quit(run);
}

TEST(WorkstationE2eTest, AValueTheUserTypesReachesTheServer) {
    WorkstationRun run;
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartWithLiveQuote(run, view));

    // The field shows the server's value until the user sets one.
    EXPECT_EQ(run.Ask("manual " + view.hwnd + " " + std::to_string(kBid)), std::vector<std::string>{"0"});
    ASSERT_TRUE(run.TypeIntoField(view.hwnd, kBid, "98.5"));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), "values 10=98.5 manual 10"); }))
        << ::testing::PrintToString(run.Transcript());
    EXPECT_EQ(run.Ask("manual " + view.hwnd + " " + std::to_string(kBid)), std::vector<std::string>{"1"});
    Quit(run);
}

TEST(WorkstationE2eTest, AfterTheServerComesBackTheScreenIsLiveAgain) {
    WorkstationRun run;
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartWithLiveQuote(run, view));

    ASSERT_TRUE(run.StopServer()) << run.ServerOutput();
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return !run.IsConnected(); }));
    ASSERT_TRUE(run.StartServer(kScriptedQuotes)) << run.ServerOutput();
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }, std::chrono::seconds(90)));
    // The view asks the restarted server to restore its image and follows its updates again.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), "Restore Image"); },
                                          std::chrono::seconds(90)))
        << ::testing::PrintToString(run.Transcript());
    std::map<int, std::string> before;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        before = TextsOf(run, view.hwnd);
        return before[kLast] == "99.38";
    }));
    run.StepServerUpdates();
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return TextsOf(run, view.hwnd)[kLast] != before[kLast]; }))
        << ::testing::PrintToString(run.Status());
    EXPECT_EQ(run.Views().size(), 1u);
    Quit(run);
}

// Every kind of field the test server's screens hold, live in the real program, and the program
// still ends cleanly with them open.
TEST(WorkstationE2eTest, EachScreenOfTheServerOpensLiveAndTheProgramEndsCleanly) {
    const struct {
        int screenId;
        std::vector<int> fields;
    } kScreens[] = {{43, {20, 23, 24, 25, 26}}, {44, {30}}, {45, {40, 41, 42, 43, 44}}, {46, {50}}, {47, {60, 61, 62, 63}}};
    for (const auto& screen : kScreens) {
        SCOPED_TRACE(screen.screenId);
        WorkstationRun run;
        ASSERT_TRUE(run.StartServer(kScriptedQuotes)) << run.ServerOutput();
        ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(screen.screenId) + ":1"})) << run.ProgramOutput();
        LogOn(run);
        std::vector<ShownView> views;
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            views = run.Views();
            return views.size() == 1 && views[0].screenId == screen.screenId && views[0].updates > 0;
        })) << ::testing::PrintToString(run.Ask("views"));
        std::vector<int> shown;
        for (const ShownField& field : run.Fields(views[0].hwnd))
            shown.push_back(field.id);
        for (int id : screen.fields)
            EXPECT_NE(std::find(shown.begin(), shown.end(), id), shown.end()) << id;
        Quit(run);
    }
}

TEST(WorkstationE2eTest, QuittingSavesLastAndTheNextStartBringsTheScreensBackOnTheirTabs) {
    WorkstationRun run;
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartWithLiveQuote(run, view));
    EXPECT_EQ(view.tab, "One");
    Quit(run);
    // "Last" went to the server before the program ended; the server writes it down in its own time.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        return Contains(run.Transcript(), "UpdateObject class 103");
    })) << ::testing::PrintToString(run.Transcript());

    // Started again as the user starts it, without naming a screen.
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);
    const ShownView back = LiveQuoteView(run);
    EXPECT_EQ(back.tab, "One");
    EXPECT_EQ(run.Views().size(), 1u);
    Quit(run);
}

// Turns floating mode on or off for the next start, as Workstation Settings does.
void SetFloatingMode(WorkstationRun& run, bool on) {
    const std::string path = run.Folder() + "/user.reg";
    std::string profile = ReadWholeFile(path);
    const std::string value = std::string("\"FloatingMode\"=dword:0000000") + (on ? "1" : "0");
    const std::string key = "[Software\\TheTOVRIK\\MorvelantDesktop]\n";
    if (const size_t at = profile.find("\"FloatingMode\"="); at != std::string::npos)
        profile.replace(at, profile.find('\n', at) - at, value);
    else if (const size_t found = profile.find(key); found != std::string::npos)
        profile.insert(found + key.size(), value + "\n");
    std::ofstream(path, std::ios::trunc) << profile;
}

// Each live screen's frame, by screen, counted from the top-left of the area it lives in. A restored
// frame standing above its area (under the toolbar window, say) fails.
std::map<int, std::vector<int>> PlacesInArea(WorkstationRun& run, size_t screens, bool restored) {
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<ShownView> views = run.Views();
        return views.size() == screens &&
               std::all_of(views.begin(), views.end(), [](const ShownView& view) { return view.updates > 0; });
    })) << ::testing::PrintToString(run.Ask("views"));
    std::map<int, std::vector<int>> places;
    for (const ShownView& view : run.Views()) {
        const std::vector<std::string> answer = run.Ask("place " + view.frame);
        std::istringstream in(answer.empty() ? std::string() : answer[0]);
        int frame[4] = {};
        int area[4] = {};
        for (int& value : frame)
            in >> value;
        for (int& value : area)
            in >> value;
        EXPECT_TRUE(!restored || frame[1] >= area[1])
            << view.title << ": " << ::testing::PrintToString(answer);
        places[view.screenId] = {frame[0] - area[0], frame[1] - area[1], frame[2] - area[0], frame[3] - area[1]};
    }
    return places;
}

// Tiled screens saved as "Last" in MDI mode come back to the same places in floating mode, below
// the toolbar window, and, saved there, to the same places in MDI mode again.
TEST(WorkstationE2eTest, AFloatingSessionBetweenTwoMdiSessionsKeepsTheScreensPlaces) {
    constexpr int kControls = 45;
    constexpr int kChart = 46;
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer(kScriptedQuotes)) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
    LogOn(run);
    for (int screen : {kControls, kChart})
        OpenScreen(run, screen);
    PlacesInArea(run, 3, false);
    ASSERT_EQ(run.Ask("command 32790"), std::vector<std::string>{"OK"});
    std::map<int, std::vector<int>> tiled;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        tiled = PlacesInArea(run, 3, false);
        return tiled.size() == 3 &&
               std::any_of(tiled.begin(), tiled.end(), [](const auto& place) { return place.second[1] < 0; });
    })) << "the tiled screens: " << ::testing::PrintToString(tiled);
    // The tiler lays the top row a pixel above the area, where a restore keeps a caption inside it.
    std::map<int, std::vector<int>> expected = tiled;
    for (auto& [screen, place] : expected) {
        if (place[1] < 0) {
            place[3] -= place[1];
            place[1] = 0;
        }
    }
    size_t saved = 0;
    for (const bool floating : {true, false}) {
        SCOPED_TRACE(floating ? "floating" : "MDI again");
        Quit(run);
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return CountLines(run.Transcript(), "UpdateObject class 103") > saved; }))
            << ::testing::PrintToString(run.Transcript());
        ++saved;
        SetFloatingMode(run, floating);
        ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
        LogOn(run);
        // Floating, the main frame stays hidden.
        EXPECT_EQ(run.FindWindow("The Tovrik Apps Desktop").empty(), floating);
        EXPECT_EQ(PlacesInArea(run, 3, true), expected);
    }
    Quit(run);
}

// A new definition of the quote screen reaches its open view after the server's restart: the
// view is restored with the new version, whose definition the program asks the server for, and
// the editor left open on the old field list goes with it.
TEST(WorkstationE2eTest, ANewDefinitionAfterARestartReplacesTheScreensFieldsAndClosesItsEditor) {
    WorkstationRun run;
    std::vector<std::string> arguments = kScriptedQuotes;
    arguments.insert(arguments.end(), {"--commands", run.Folder() + "/commands"});
    ASSERT_TRUE(run.StartServer(arguments)) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
    LogOn(run);
    const ShownView view = LiveQuoteView(run);
    ASSERT_FALSE(view.hwnd.empty());

    ASSERT_TRUE(run.ClickField(view.hwnd, kBid));
    std::string editor;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<std::string> answer = run.Ask("editor " + view.hwnd);
        editor = answer.size() == 1 && answer[0] != "0" && !answer[0].starts_with("ERR") ? answer[0] : "";
        return !editor.empty();
    })) << "an editor on the bid";

    {
        std::ofstream commands(run.Folder() + "/commands", std::ios::app);
        commands << "define 42\nrestart forget\n";
    }
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] { return Lines(ReadWholeFile(run.Folder() + "/commands.done")) == std::vector<std::string>{"ok", "ok"}; }))
        << "the server's answers to define and restart: " << ReadWholeFile(run.Folder() + "/commands.done");
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<std::string> transcript = run.Transcript();
        return std::any_of(transcript.begin(), transcript.end(), [](const std::string& line) {
            return line.find("Restore Image") != std::string::npos && line.find("sid 42 version 2") != std::string::npos;
        });
    })) << "the view restored with the new version: " << ::testing::PrintToString(run.Transcript());
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<ShownWindow> windows = run.Windows();
        return std::none_of(windows.begin(), windows.end(), [&](const ShownWindow& w) { return w.hwnd == editor; });
    })) << "the editor on the old fields to close";
    ShownView restored;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<ShownView> views = run.Views();
        if (views.size() != 1 || views[0].updates == 0 || TextsOf(run, views[0].hwnd)[kLast].empty())
            return false;
        restored = views[0];
        return true;
    })) << "the restored view live: " << ::testing::PrintToString(run.Ask("views"));
    ASSERT_TRUE(run.TypeIntoField(restored.hwnd, kBid, "97.25"));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), "values 10=97.25"); }))
        << ::testing::PrintToString(run.Transcript());
    Quit(run);
}

// The image frame's Edit Mode item and the commands of the designer's menu.
constexpr int kEditMode = 52;
constexpr int kDefaultValues = 32906;
constexpr int kMoveSelectionUp = 32912;
constexpr int kEscape = 0x1B;

std::vector<int> ListOrder(WorkstationRun& run, const std::string& view) {
    std::vector<int> ids;
    for (const ShownField& field : run.Fields(view))
        ids.push_back(field.id);
    return ids;
}

TEST(WorkstationE2eTest, InEditModeTheDesignersCommandsReachTheScreen) {
    WorkstationRun run;
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartWithLiveQuote(run, view));
    const std::vector<int> listed = ListOrder(run, view.hwnd);
    ASSERT_GE(listed.size(), 3u);
    ASSERT_EQ(std::vector<int>(listed.begin(), listed.begin() + 3), (std::vector<int>{kBid, kAsk, kLast}));

    ASSERT_EQ(run.Ask("post " + view.frame + " " + std::to_string(kEditMode)), std::vector<std::string>{"OK"});
    // In edit mode a click selects the field, and Move Selection Up puts it before the one above.
    ASSERT_TRUE(run.ClickField(view.hwnd, kLast));
    ASSERT_EQ(run.Ask("command " + std::to_string(kMoveSelectionUp)), std::vector<std::string>{"OK"});
    std::vector<int> moved = listed;
    std::swap(moved[1], moved[2]);
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return ListOrder(run, view.hwnd) == moved; }))
        << ::testing::PrintToString(ListOrder(run, view.hwnd));

    // Default Values opens its dialog, which Escape closes.
    ASSERT_EQ(run.Ask("command " + std::to_string(kDefaultValues)), std::vector<std::string>{"OK"});
    std::string dialog;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return !(dialog = run.FindWindow("Default Values")).empty(); }))
        << ::testing::PrintToString(run.Ask("windows"));
    ASSERT_TRUE(run.PressKey(dialog, kEscape));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.FindWindow("Default Values").empty(); }))
        << "the Default Values dialog did not close on Escape";

    // Leaving without saving asks first.
    ASSERT_EQ(run.Ask("post " + view.frame + " " + std::to_string(kEditMode)), std::vector<std::string>{"OK"});
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Ask("boxes"), "Save UI changes?"); }))
        << ::testing::PrintToString(run.Ask("boxes"));
    ASSERT_EQ(run.Ask("boxbutton No"), std::vector<std::string>{"OK"});
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("boxes").empty(); }));
    Quit(run);
}

// The cells of a grid's text form, as the fields line tells it (its line ends turned to spaces):
// the headings, then each row, left to right.
std::vector<std::string> GridCells(const std::string& text) {
    std::vector<std::string> cells;
    std::istringstream in(text);
    for (std::string piece; std::getline(in, piece, '|');) {
        // A row's end is one space wide; every cell is padded to its column's width.
        if (piece.size() <= 1)
            continue;
        piece.erase(piece.find_last_not_of(' ') + 1);
        cells.push_back(piece);
    }
    return cells;
}

// The grid's value drives a Show/Hide Fields action the screen owns, so the program asks for the
// grid's updates without its value group. Its cells come from the server all the same, in the full
// image and in each update.
TEST(WorkstationE2eTest, AGridWhoseValueDrivesAViewActionShowsTheServersCells) {
    constexpr int kActionGridScreen = 49;
    constexpr int kGrid = 30;
    // Pair, Bid, Ask and Size: the headings first.
    constexpr size_t kFirstPair = 4;
    constexpr size_t kFirstBid = 5;
    const std::string folder = std::string(TOVRIK_FIXTURES_DIR) + "/action-grid";
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer({"--screens", folder, "--updates", folder + "/grid.updates", "--tick-ms", "3600000"}))
        << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(kActionGridScreen) + ":1"})) << run.ProgramOutput();
    LogOn(run);
    const ShownView view = LiveViewOf(run, kActionGridScreen);
    ASSERT_FALSE(view.hwnd.empty());
    const auto cells = [&] {
        const std::optional<ShownField> grid = run.Field(view.hwnd, kGrid);
        return grid ? GridCells(grid->text) : std::vector<std::string>();
    };
    std::vector<std::string> seen = cells();
    ASSERT_GT(seen.size(), kFirstBid) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[kFirstPair], "EURUSD") << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[kFirstBid], "1.00") << ::testing::PrintToString(seen);

    run.StepServerUpdates();
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        for (const ShownView& now : run.Views())
            if (now.hwnd == view.hwnd)
                return now.updates > view.updates;
        return false;
    })) << "waited for the server's next update of the grid: " << ::testing::PrintToString(run.Ask("views"));
    seen = cells();
    ASSERT_GT(seen.size(), kFirstBid) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[kFirstBid], "1.50") << ::testing::PrintToString(seen);
    Quit(run);
}

// A click inside a screen makes it the active screen, as a click on its caption does, wherever it
// lands: a painted field, a field's control window, a grid cell. Toggle Zoom then sizes that screen.
TEST(WorkstationE2eTest, AClickInsideAScreenMakesItTheOneToggleZoomActsOn) {
    constexpr int kToggleZoom = 32791;
    constexpr int kTileImages = 32790;
    struct Target {
        int screen;
        int field;
    };
    const Target targets[] = {{46, 50}, {44, 30}, {45, 41}};
    WorkstationRun run;
    ShownView quote;
    ASSERT_NO_FATAL_FAILURE(StartWithLiveQuote(run, quote));
    for (const Target& target : targets)
        OpenScreen(run, target.screen);
    PlacesInArea(run, 4, false);
    ASSERT_EQ(run.Ask("command " + std::to_string(kTileImages)), std::vector<std::string>{"OK"});
    auto place = [&](const std::string& frame) {
        const std::vector<std::string> answer = run.Ask("place " + frame);
        return answer.empty() ? std::string() : answer[0];
    };
    for (const Target& target : targets) {
        SCOPED_TRACE("screen " + std::to_string(target.screen));
        const ShownView view = LiveViewOf(run, target.screen);
        ASSERT_FALSE(view.hwnd.empty());
        // The quote screen's caption first.
        ASSERT_EQ(run.Ask("click " + quote.frame + " 40 13"), std::vector<std::string>{"OK"});
        ASSERT_TRUE(run.ClickField(view.hwnd, target.field));
        const std::string quotePlace = place(quote.frame);
        const std::string before = place(view.frame);
        ASSERT_EQ(run.Ask("command " + std::to_string(kToggleZoom)), std::vector<std::string>{"OK"});
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return place(view.frame) != before; }))
            << "the clicked screen zoomed: " << place(view.frame);
        EXPECT_EQ(place(quote.frame), quotePlace);
    }
    Quit(run);
}

} // namespace
} // namespace TheTovrik::e2e
