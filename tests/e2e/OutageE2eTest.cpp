#include "common/BuildPaths.h"
#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include "app/MainFrame.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/WorkspaceLayouts.h"
#include "views/BaseImageView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TheTovrik::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr const char* kUnableText = "Unable to connect to server.";
constexpr const char* kTimedOutText = "Request Timed Out. Retrying";
constexpr const char* kLastSaved = "UpdateObject class 103";
// The list of workspaces, which the first logon asks for once the version check has passed.
constexpr const char* kWorkspaceListAsked =
    "RetrieveObject class 103 object 00000000-0000-0000-0000-000000000000";
// The version check of the first logon asks for the client versions, the objects of class 200.
constexpr int kClientObjectClass = 200;
const std::string kVersionAsked = "RetrieveObject class " + std::to_string(kClientObjectClass) + " ";
constexpr const char* kVersionNotFound = "Version info for TovrikWorkstation is not found";
// The process log's line of a request that went unanswered, before the command's name.
constexpr const char* kLoggedTimeOut = "Request Timed Out: ";
// A request nobody answers times out within seconds rather than a minute.
constexpr const char* kShortRequestTimeOut = "\"RequestTimeOut\"=dword:00000003\n";

// Each server of the bank is tried every second: an outage retires it after four attempts, and the
// program says it cannot connect within seconds instead of a minute.
constexpr const char* kQuickRetry = "\"RetryDelay\"=\"1\"\n";

// A logon dialog on screen, enabled or not; empty when none.
std::string ShownLogonDialog(WorkstationRun& run) {
    for (const ShownWindow& window : run.Windows()) {
        const std::vector<ShownField> fields = run.Fields(window.hwnd);
        auto has = [&](int id) {
            return std::any_of(fields.begin(), fields.end(), [&](const ShownField& f) { return f.id == id; });
        };
        if (has(LogonLayout::kUserName) && has(LogonLayout::kConnect) && has(LogonLayout::kStatusLine))
            return window.hwnd;
    }
    return {};
}

std::vector<std::string> CommandServer(WorkstationRun& run) {
    return {"--commands", run.Folder() + "/commands"};
}

// Presses OK in every message box until none is left.
void CloseEveryBox(WorkstationRun& run) {
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        if (run.Ask("boxes").empty())
            return true;
        run.Ask("boxbutton OK");
        return false;
    })) << ::testing::PrintToString(run.Ask("boxes"));
}

bool LiveView(WorkstationRun& run) {
    const std::vector<ShownView> views = run.Views();
    return views.size() == 1 && views[0].updates > 0;
}

// The status line of the logon dialog reads the text at some moment within the limit.
bool StatusLineShows(WorkstationRun& run, const std::string& dialog, const std::string& text, seconds limit) {
    return WorkstationRun::WaitUntil(
        [&] {
            return run.Ask("fieldtitle " + dialog + " " + std::to_string(LogonLayout::kStatusLine)) ==
                   std::vector<std::string>{text};
        },
        limit);
}

// Logs on, with the quick retry, to a live screen, and takes the server away.
void LiveScreenThenOutage(WorkstationRun& run) {
    run.AddProfileValues("", kQuickRetry);
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
    LogOn(run);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return LiveView(run); })) << ::testing::PrintToString(run.Ask("views"));
    ASSERT_TRUE(run.StopServer()) << run.ServerOutput();
}

// The server goes away for a short while; the program says it cannot connect, and logs on again by
// itself when the server is back, before the user has closed the box. Closing it then must not
// leave a logon dialog over the session, and the quit saves the workspace as "Last".
TEST(OutageE2eTest, AShortOutageLeavesNoLogonDialogOverTheSessionThatLoggedOnAgain) {
    WorkstationRun run;
    ASSERT_NO_FATAL_FAILURE(LiveScreenThenOutage(run));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Ask("boxes"), kUnableText); }, seconds(60)))
        << ::testing::PrintToString(run.Status());
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] { return CountLines(run.Transcript(), "Logon user trader") >= 2 && run.IsConnected(); }, seconds(60)))
        << ::testing::PrintToString(run.Transcript());

    ASSERT_NO_FATAL_FAILURE(CloseEveryBox(run));
    EXPECT_FALSE(WorkstationRun::WaitUntil([&] { return !ShownLogonDialog(run).empty(); }, seconds(3)))
        << "a logon dialog over the logged-on session";
    EXPECT_TRUE(run.IsConnected());
    ASSERT_NO_FATAL_FAILURE(Quit(run));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), kLastSaved); }))
        << ::testing::PrintToString(run.Transcript());
}

// While the server stays away the program's boxes pile up; the logon dialog waits until the user
// has closed them instead of opening over one (which then lay behind it, out of reach), and when
// the server comes back the program logs on by itself and the dialog goes.
TEST(OutageE2eTest, TheLogonDialogWaitsForTheBoxesAndGoesWhenTheProgramLogsOnAgain) {
    WorkstationRun run;
    ASSERT_NO_FATAL_FAILURE(LiveScreenThenOutage(run));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("boxes").size() >= 2; }, seconds(60)))
        << ::testing::PrintToString(run.Ask("boxes"));
    ASSERT_EQ(run.Ask("boxbutton OK"), std::vector<std::string>{"OK"});
    EXPECT_FALSE(WorkstationRun::WaitUntil([&] { return !ShownLogonDialog(run).empty(); }, seconds(2)))
        << "a logon dialog over the boxes still open: " << ::testing::PrintToString(run.Ask("boxes"));

    std::string dialog;
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] {
            run.Ask("boxbutton OK");
            dialog = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kConnect});
            return !dialog.empty();
        },
        seconds(60)))
        << "the logon dialog once the boxes are closed";

    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }, seconds(60)))
        << ::testing::PrintToString(run.Transcript());
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return ShownLogonDialog(run).empty(); }))
        << "the logon dialog left open over the session that logged on again";
    ASSERT_NO_FATAL_FAILURE(CloseEveryBox(run));
    ASSERT_NO_FATAL_FAILURE(Quit(run));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), kLastSaved); }))
        << ::testing::PrintToString(run.Transcript());
}

// The server refuses the logon the program makes by itself after a reconnection: the dialog that
// comes up holds the user's name, and Connect logs on with it.
TEST(OutageE2eTest, ARefusedReLogonOpensTheDialogWithTheUsersNameAndConnectUsesIt) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);
    // The drop waits until the first logon's steps have passed, so that only the re-logon meets it.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), kWorkspaceListAsked); }))
        << ::testing::PrintToString(run.Transcript());

    constexpr int kRefusedReason = 5;
    TellServer(run, {"refuse-logons " + std::to_string(kRefusedReason), "drop"});
    std::string dialog;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        dialog = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kConnect});
        return !dialog.empty();
    })) << ::testing::PrintToString(run.Transcript());
    const std::optional<ShownField> name = run.Field(dialog, LogonLayout::kUserName);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->text, "trader");

    TellServer(run, {"accept-logons"});
    ASSERT_TRUE(run.ClickField(dialog, LogonLayout::kConnect));
    // The server may answer the logon before its transcript has the line.
    EXPECT_TRUE(WorkstationRun::WaitUntil(
        [&] { return run.IsConnected() && CountLines(run.Transcript(), "Logon user trader") >= 3; }))
        << ::testing::PrintToString(run.Transcript());
    const std::vector<std::string> transcript = run.Transcript();
    EXPECT_EQ(CountLines(transcript, "Logon user trader"), 3u) << ::testing::PrintToString(transcript);
    ASSERT_NO_FATAL_FAILURE(Quit(run));
}

// The connection drops around the first logon's version check: while its answer is on the way, or
// before its request could be sent (the logon answered, then the line gone at once). An outage, not
// a missing version: the program neither says the version is not found nor closes, and when it has
// logged on again by itself it checks the version again and asks for the workspace list.
TEST(OutageE2eTest, AConnectionLostBeforeTheVersionAnswerIsCheckedAgainAfterTheReLogon) {
    const struct {
        std::string fault;
        // The object requests the server takes, in order.
        std::vector<std::string> objects;
    } kCases[] = {
        {"drop-at-object " + std::to_string(kClientObjectClass), {"version", "version", "workspace list"}},
        {"drop-after-logon", {"version", "workspace list"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fault);
        WorkstationRun run;
        ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
        TellServer(run, {c.fault});
        ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
        LogOn(run);

        const size_t versions = static_cast<size_t>(std::count(c.objects.begin(), c.objects.end(), "version"));
        auto versionCheckedAgain = [&] {
            const std::vector<std::string> transcript = run.Transcript();
            return CountLines(transcript, kVersionAsked) >= versions && Contains(transcript, kWorkspaceListAsked);
        };
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return versionCheckedAgain() || Contains(run.Ask("boxes"), kVersionNotFound); }, seconds(60)))
            << ::testing::PrintToString(run.Transcript());
        ASSERT_FALSE(Contains(run.Ask("boxes"), kVersionNotFound)) << ::testing::PrintToString(run.Ask("boxes"));
        ASSERT_TRUE(versionCheckedAgain()) << ::testing::PrintToString(run.Transcript());
        const std::vector<std::string> transcript = run.Transcript();
        EXPECT_EQ(CountLines(transcript, "Logon user trader"), 2u) << ::testing::PrintToString(transcript);
        std::vector<std::string> objects;
        for (const std::string& line : transcript)
            if (line.find(kVersionAsked) != std::string::npos)
                objects.push_back("version");
            else if (line.find(kWorkspaceListAsked) != std::string::npos)
                objects.push_back("workspace list");
        EXPECT_EQ(objects, c.objects) << ::testing::PrintToString(transcript);
        EXPECT_TRUE(run.Ask("boxes").empty()) << ::testing::PrintToString(run.Ask("boxes"));
        EXPECT_TRUE(run.IsProgramRunning());
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }));
        ASSERT_NO_FATAL_FAILURE(Quit(run));
    }
}

// The connection drops while the first logon's workspace list is on its way. That says nothing of
// the stored workspaces: after the re-logon the program asks for the list again and loads "Last",
// which the program before saved, its screen live again, as without the outage.
TEST(OutageE2eTest, AWorkspaceListLostToAnOutageIsAskedForAgainAndItsWorkspaceLoads) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
    LogOn(run);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return LiveView(run); })) << ::testing::PrintToString(run.Ask("views"));
    ASSERT_NO_FATAL_FAILURE(Quit(run));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), kLastSaved); }))
        << ::testing::PrintToString(run.Transcript());

    TellServer(run, {"drop-at-object 103"});
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);
    // The first program asked once; the second asks, loses it, and asks again.
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] { return CountLines(run.Transcript(), kWorkspaceListAsked) >= 3 && LiveView(run); }, seconds(60)))
        << ::testing::PrintToString(run.Transcript()) << "\n" << ::testing::PrintToString(run.Ask("views"));
    EXPECT_EQ(CountLines(run.Transcript(), "Logon user trader"), 3u) << ::testing::PrintToString(run.Transcript());
    EXPECT_TRUE(run.Ask("boxes").empty()) << ::testing::PrintToString(run.Ask("boxes"));
    ASSERT_NO_FATAL_FAILURE(Quit(run));
}

// A request of the first logon that the server takes and never answers, the line and its
// heartbeats kept up: the version check, or the workspace list after it. Neither is a missing
// version nor an empty list: within the request time-out the status bar says the request timed
// out and the process log has it, the session drops and logs on again by itself, and then the
// step runs again, the workspace loads and the screen named on the command line opens; no box.
TEST(OutageE2eTest, AFirstLogonStepNobodyAnswersTimesOutAndRunsAgainAfterTheReLogon) {
    const struct {
        std::string fault;
        std::string command;
        // The object requests the server takes, in order.
        std::vector<std::string> objects;
    } kCases[] = {
        {"unanswered object " + std::to_string(kClientObjectClass), "Request Client Version Info",
         {"version", "version", "workspace list"}},
        {"unanswered object 103", "Get workspace list command", {"version", "workspace list", "workspace list"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fault);
        WorkstationRun run;
        run.AddProfileValues(kShortRequestTimeOut, "");
        ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
        TellServer(run, {c.fault});
        ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
        LogOn(run);

        EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Status(), kTimedOutText); }))
            << "the status bar telling the time-out: " << ::testing::PrintToString(run.Status());
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return CountLines(run.Transcript(), "Logon user trader") >= 2 && LiveView(run); }, seconds(60)))
            << ::testing::PrintToString(run.Transcript()) << "\n"
            << ::testing::PrintToString(run.Ask("views")) << ::testing::PrintToString(run.Ask("boxes"));
        std::vector<std::string> objects;
        for (const std::string& line : run.Transcript())
            if (line.find(kVersionAsked) != std::string::npos)
                objects.push_back("version");
            else if (line.find(kWorkspaceListAsked) != std::string::npos)
                objects.push_back("workspace list");
        EXPECT_EQ(objects, c.objects) << ::testing::PrintToString(run.Transcript());
        EXPECT_EQ(CountLines(run.Transcript(), "Logon user trader"), 2u) << ::testing::PrintToString(run.Transcript());
        EXPECT_TRUE(run.Ask("boxes").empty()) << ::testing::PrintToString(run.Ask("boxes"));
        const std::string log = ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
        EXPECT_NE(log.find(std::string(kLoggedTimeOut) + c.command), std::string::npos) << log;
        ASSERT_NO_FATAL_FAILURE(Quit(run));
    }
}

// The Buttons screen opened on three tabs: the second and third windows show the image the first
// made. Each comes live, all three come back live after an outage, and once the image is closed
// (while the restore after the outage may still be the server's view manager) the next open makes
// a new one, live as well; no window shows a failed request.
TEST(OutageE2eTest, ThreeWindowsOfOneRunningImageComeBackLiveAfterAnOutage) {
    constexpr int kButtons = 47;
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);
    auto liveWindows = [&] {
        size_t live = 0;
        for (const ShownView& view : run.Views())
            if (view.screenId == kButtons && view.updates > 0 && run.Ask("stale " + view.frame) == std::vector<std::string>{"0"})
                ++live;
        return live;
    };
    auto failedRequests = [&] {
        std::vector<std::string> failed;
        for (const ShownView& view : run.Views())
            for (const std::string& field : run.Ask("fields " + view.hwnd))
                if (field.ends_with(" Failed"))
                    failed.push_back(view.title + ": " + field);
        return failed;
    };
    for (size_t tab = 0; tab < 3; ++tab) {
        run.Ask("tab " + std::to_string(tab));
        OpenScreen(run, kButtons);
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return liveWindows() == tab + 1; }))
            << "window " << tab + 1 << ": " << ::testing::PrintToString(run.Ask("views"));
    }
    // The server writes a request down once it has answered it.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<std::string> transcript = run.Transcript();
        return CountLines(transcript, "Create Image") == 1 && CountLines(transcript, "Open Image") == 2;
    })) << ::testing::PrintToString(run.Transcript());

    TellServer(run, {"drop"});
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] { return CountLines(run.Transcript(), "Logon user trader") == 2 && liveWindows() == 3; }, seconds(60)))
        << ::testing::PrintToString(run.Ask("views")) << ::testing::PrintToString(run.Transcript());
    EXPECT_TRUE(failedRequests().empty()) << ::testing::PrintToString(failedRequests());

    run.Ask("closebox " + run.Views().front().frame);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Views().empty(); }))
        << "the windows of the closed image: " << ::testing::PrintToString(run.Ask("views"));
    run.Ask("tab 1");
    OpenScreen(run, kButtons);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return liveWindows() == 1; })) << ::testing::PrintToString(run.Ask("views"));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return CountLines(run.Transcript(), "Create Image") == 2; }))
        << ::testing::PrintToString(run.Transcript());
    EXPECT_TRUE(failedRequests().empty()) << ::testing::PrintToString(failedRequests());
    EXPECT_TRUE(run.Ask("boxes").empty()) << ::testing::PrintToString(run.Ask("boxes"));
    ASSERT_NO_FATAL_FAILURE(Quit(run));
}

// A logon the server never answers, or a server that takes the connection and never speaks: the
// logon times out as a request does, says so, and is tried again.
TEST(OutageE2eTest, ALogonThatGetsNoAnswerTimesOutSaysSoAndIsTriedAgain) {
    const struct {
        const char* name;
        std::string applicationValues;
        std::string fault;
        std::string mend;
        seconds limit;
    } kCases[] = {
        {"unanswered logon", kShortRequestTimeOut, "unanswered-logons 1", "", seconds(30)},
        {"silent server", "", "silent on", "silent off", seconds(60)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        WorkstationRun run;
        run.AddProfileValues(c.applicationValues, kQuickRetry);
        ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
        TellServer(run, {c.fault});
        ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
        const std::string dialog = TypeCredentials(run);
        ASSERT_TRUE(run.ClickField(dialog, LogonLayout::kConnect));

        EXPECT_TRUE(StatusLineShows(run, dialog, kTimedOutText, c.limit)) << ::testing::PrintToString(run.Transcript());
        if (!c.mend.empty())
            TellServer(run, {c.mend});
        EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }, c.limit))
            << ::testing::PrintToString(run.Transcript());
        ASSERT_NO_FATAL_FAILURE(Quit(run));
        const std::string log = ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
        EXPECT_NE(log.find(std::string("Logon: ") + kTimedOutText), std::string::npos) << log;
    }
}

// The texts of the boxes shown: the toolkit's and the program's own.
std::vector<std::string> ShownBoxes(WorkstationRun& run) {
    std::vector<std::string> texts;
    for (const std::string& box : run.Ask("boxes"))
        if (!box.starts_with("ERR"))
            texts.push_back(box);
    for (const ShownWindow& window : run.Windows())
        if (const std::optional<ShownField> text = run.Field(window.hwnd, MessageBoxLayout::kText))
            texts.push_back(text->text);
    return texts;
}

// Waits for the program to end within the limit; the boxes it showed meanwhile go into `boxes`.
std::optional<int> EndWithin(WorkstationRun& run, seconds limit, std::vector<std::string>& boxes) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::optional<int> code;
    while (!(code = run.WaitForProgramExit(std::chrono::milliseconds(100))) && std::chrono::steady_clock::now() < end) {
        for (const std::string& box : ShownBoxes(run))
            if (!Contains(boxes, box))
                boxes.push_back(box);
    }
    return code;
}

// Two live screens, the quote screen and the blotter.
void TwoLiveScreens(WorkstationRun& run) {
    ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
    LogOn(run);
    // The second once the first logon's steps have opened the first.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return LiveView(run); })) << ::testing::PrintToString(run.Ask("views"));
    ASSERT_EQ(run.Ask("open 43 1"), std::vector<std::string>{"OK"});
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<ShownView> views = run.Views();
        return views.size() == 2 && std::all_of(views.begin(), views.end(), [](const ShownView& v) { return v.updates > 0; });
    })) << ::testing::PrintToString(run.Ask("views"));
}

// Started with the quote screen, logged on: the screen is live and the first logon's steps have
// asked for the workspace list.
void StartWithTheQuoteScreenAndItsWorkspaceList(WorkstationRun& run) {
    ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
    LogOn(run);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return LiveView(run) && Contains(run.Transcript(), kWorkspaceListAsked); }))
        << ::testing::PrintToString(run.Transcript());
}

// What a quit must end within, whatever the server does.
constexpr seconds kQuitLimit{10};
// The process log's word on a quit that did not save "Last".
constexpr const char* kLastNotSaved = "Quit: the workspace \"Last\" was not saved";

// What a confirmed quit came to: the exit code (none when the program still ran at the limit, which
// fails the test and is then waited out), how long it took, and the boxes it showed meanwhile.
struct QuitEnd {
    std::optional<int> code;
    std::chrono::milliseconds took{};
    std::vector<std::string> boxes;
};

// meanwhile: what the test does as the quit begins, before it waits for the end.
void ConfirmQuitAndWaitForTheEnd(WorkstationRun& run, QuitEnd& end, const std::function<void()>& meanwhile = {}) {
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit(run));
    const auto confirmed = std::chrono::steady_clock::now();
    if (meanwhile) {
        ASSERT_NO_FATAL_FAILURE(meanwhile());
    }
    end.code = EndWithin(run, kQuitLimit, end.boxes);
    end.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - confirmed);
    if (!end.code)
        ADD_FAILURE() << "the program still runs " << kQuitLimit.count() << " s after the quit; boxes "
                      << ::testing::PrintToString(end.boxes) << "\n" << run.ProgramStacks();
    ASSERT_TRUE(end.code || run.WaitForProgramExit(seconds(90)).has_value()) << "the program never ended";
    EXPECT_TRUE(end.boxes.empty()) << ::testing::PrintToString(end.boxes);
    if (end.code) {
        EXPECT_EQ(*end.code, 0) << run.ProgramOutput();
    }
}

// The server stops reading and answering, its connection kept open, with two screens live, and
// the user confirms the quit: the program ends within seconds, without a box, without connecting
// or logging on again, and the process log says that "Last" was not saved. The save went out:
// the server reads it once it goes on.
TEST(OutageE2eTest, AQuitWhileTheServerHasStoppedAnsweringEndsWithinSecondsAndLogsOnNoMore) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_NO_FATAL_FAILURE(TwoLiveScreens(run));
    TellServer(run, {"stall on"});
    QuitEnd end;
    ASSERT_NO_FATAL_FAILURE(ConfirmQuitAndWaitForTheEnd(run, end));
    std::printf("quit against a stalled server took %lld ms\n", static_cast<long long>(end.took.count()));

    TellServer(run, {"stall off"});
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), kLastSaved); }))
        << "the save sent before the end: " << ::testing::PrintToString(run.Transcript());
    EXPECT_EQ(CountLines(run.Transcript(), "Logon user trader"), 1u) << ::testing::PrintToString(run.Transcript());
    const std::string log = ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
    EXPECT_EQ(CountLines(Lines(log), "Successfully Connected"), 1u) << log;
    EXPECT_NE(log.find(kLastNotSaved), std::string::npos) << log;
}

// The connection drops and the session connects again, but the server does not log it on; the
// quit confirmed meanwhile cannot save "Last" and says so in the process log, ends at once, and
// sends nothing on the new connection before its logon (the screens' Close Image requests).
TEST(OutageE2eTest, AQuitWhileTheSessionConnectsAgainSendsNothingBeforeTheLogonAndLogsTheUnsavedLast) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_NO_FATAL_FAILURE(TwoLiveScreens(run));
    TellServer(run, {"silent on", "drop"});
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Status(), "Negotiating with"); }))
        << ::testing::PrintToString(run.Status());
    QuitEnd end;
    ASSERT_NO_FATAL_FAILURE(ConfirmQuitAndWaitForTheEnd(run, end));
    const std::vector<std::string> transcript = run.Transcript();
    EXPECT_EQ(CountLines(transcript, "Close Image"), 0u) << ::testing::PrintToString(transcript);
    EXPECT_EQ(CountLines(transcript, "Logon user trader"), 1u) << ::testing::PrintToString(transcript);
    const std::string log = ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
    EXPECT_NE(log.find(kLastNotSaved), std::string::npos) << log;
}

// The server stops reading and answering as the user saves the workspace, its connection kept open,
// until the program's heartbeat monitor ends the link. The box that says the save failed comes once
// the program has handled the lost link, which it no longer holds up: while the box is up, the
// server goes on, and the program connects, logs on again and brings its screen back by itself.
TEST(OutageE2eTest, ASaveLostToAnOutageIsToldOnceTheOutageIsHandled) {
    constexpr const char* kClosedText = "Server Connection Closed";
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_NO_FATAL_FAILURE(StartWithTheQuoteScreenAndItsWorkspaceList(run));
    TellServer(run, {"stall on"});

    ASSERT_NO_FATAL_FAILURE(PressOkOnSaveWorkspace(run));
    // The heartbeat monitor gives a silent server half a minute.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(ShownBoxes(run), kClosedText); }, seconds(60)))
        << ::testing::PrintToString(ShownBoxes(run));
    TellServer(run, {"stall off"});
    EXPECT_TRUE(WorkstationRun::WaitUntil(
        [&] { return CountLines(run.Transcript(), "Logon user trader") == 2 && run.IsConnected() && LiveView(run); },
        seconds(20)))
        << "the logon after the outage while the box is up: " << ::testing::PrintToString(run.Transcript());
    EXPECT_TRUE(Contains(ShownBoxes(run), kClosedText)) << "the box closed by itself";

    std::string box;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        box = WindowWithFields(run, {MessageBoxLayout::kText, MessageBoxLayout::kMiddleButton});
        return !box.empty();
    }));
    ASSERT_TRUE(run.ClickField(box, MessageBoxLayout::kMiddleButton));
    ASSERT_NO_FATAL_FAILURE(CloseEveryBox(run));
    ASSERT_NO_FATAL_FAILURE(Quit(run));
}

// The quote screen and its bid price, which the user types into.
constexpr int kTypedQuoteScreen = 42;
constexpr int kQuoteBidPrice = 10;
// The process log's word on a box the program did not show because the user was quitting.
constexpr const char* kBoxNotShownWhileQuitting = "Box not shown while quitting: ";

// The captions of the program's boxes on screen.
std::vector<std::string> BoxCaptions(WorkstationRun& run) {
    std::vector<std::string> captions;
    for (const ShownWindow& window : run.Windows())
        if (run.Field(window.hwnd, MessageBoxLayout::kText))
            captions.push_back(window.title);
    return captions;
}

// Types prices into the quote screen one after another for the time given, as a user trading does;
// returns how many were typed.
size_t TypePricesFor(WorkstationRun& run, const std::string& view, std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    size_t typed = 0;
    while (std::chrono::steady_clock::now() < end) {
        EXPECT_TRUE(run.TypeIntoField(view, kQuoteBidPrice, std::to_string(7 + typed % 3) + ".5"));
        ++typed;
    }
    return typed;
}

// Two live screens, the quotes moving four times a second, then the server stops reading but goes
// on sending, its heartbeats and the screens' updates, so that the link looks alive and nothing
// ends it; quote: the quote screen's view.
void TwoLiveScreensOnADeafServer(WorkstationRun& run, ShownView& quote,
                                 const std::vector<std::string>& serverOptions = {}) {
    std::vector<std::string> server = CommandServer(run);
    server.insert(server.end(),
                  {"--updates", std::string(TOVRIK_FIXTURES_DIR) + "/screens/quotes.updates", "--tick-ms", "250"});
    server.insert(server.end(), serverOptions.begin(), serverOptions.end());
    ASSERT_TRUE(run.StartServer(server)) << run.ServerOutput();
    ASSERT_NO_FATAL_FAILURE(TwoLiveScreens(run));
    TellServer(run, {"deaf on"});
    quote = LiveViewOf(run, kTypedQuoteScreen);
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return LiveViewOf(run, kTypedQuoteScreen).updates > quote.updates + 2; }))
        << "the quotes moving while the server does not read";
}

// A thread of a running program, stopped (traced) while it waits in a system call, so that it holds
// none of the program's locks, until released or destroyed; the rest of the program runs on.
class HeldThread {
public:
    HeldThread() = default;
    ~HeldThread() { Release(); }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;

    // Holds the program's thread of that name; false when it has none or it could not be held.
    bool Hold(pid_t pid, const std::string& name) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        std::error_code error;
        for (const auto& task : fs::directory_iterator(tasks, error))
            if (ReadWholeFile(task.path().string() + "/comm") == name + "\n")
                tid_ = std::atoi(task.path().filename().c_str());
        if (tid_ <= 0)
            return false;
        const std::string syscall = tasks + "/" + std::to_string(tid_) + "/syscall";
        return WorkstationRun::WaitUntil([&] {
            if (!Stop())
                return false;
            // Stopped between two waits it may hold a lock the rest needs: it runs on a little.
            const std::string in = ReadWholeFile(syscall);
            if (!in.empty() && std::isdigit(static_cast<unsigned char>(in[0])))
                return true;
            Release();
            return false;
        });
    }

    void Release() {
        if (stopped_)
            ::ptrace(PTRACE_DETACH, tid_, nullptr, nullptr);
        stopped_ = false;
    }

private:
    bool Stop() {
        if (::ptrace(PTRACE_SEIZE, tid_, nullptr, nullptr) != 0)
            return false;
        stopped_ = true;
        int status = 0;
        if (::ptrace(PTRACE_INTERRUPT, tid_, nullptr, nullptr) != 0 ||
            !WorkstationRun::WaitUntil([&] { return ::waitpid(tid_, &status, __WALL | WNOHANG) == tid_; }))
            return false;
        return WIFSTOPPED(status);
    }

    pid_t tid_ = 0;
    bool stopped_ = false;
};

// The server stops reading but goes on sending, its heartbeats and the screens' updates, so the
// link looks alive and nothing ends it. The user types prices, which go unanswered, and confirms
// the quit; the prices time out while the quit waits for the save of "Last". The program ends
// within seconds without a box (the prices' failures and the unsaved "Last" go to the process log)
// and without connecting or logging on again.
TEST(OutageE2eTest, AQuitWhileTheServerHasStoppedReadingEndsWithinSecondsWithoutABox) {
    // The program's timer thread, which has the session look for requests that timed out, is held
    // while the prices are typed and the quit is confirmed: none times out before the quit, and
    // the first is overdue when the timers go on, within the quit's wait. A request times out once
    // its 3 s have passed in whole seconds, 4 s after it was sent at most.
    constexpr std::chrono::milliseconds kTypingSpan{4000};
    WorkstationRun run;
    run.AddProfileValues(kShortRequestTimeOut, "");
    ShownView quote;
    ASSERT_NO_FATAL_FAILURE(TwoLiveScreensOnADeafServer(run, quote));
    HeldThread timers;
    ASSERT_TRUE(timers.Hold(run.GetProgramPid(), "Timer")) << "the program's timer thread held";
    const size_t typed = TypePricesFor(run, quote.hwnd, kTypingSpan);
    ASSERT_TRUE(ShownBoxes(run).empty()) << "a box before the quit: " << ::testing::PrintToString(ShownBoxes(run));

    QuitEnd end;
    ASSERT_NO_FATAL_FAILURE(ConfirmQuitAndWaitForTheEnd(run, end, [&] { timers.Release(); }));
    std::printf("quit against a server that does not read took %lld ms after %zu prices typed\n",
                static_cast<long long>(end.took.count()), typed);
    const std::string log = ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
    EXPECT_NE(log.find(kLastNotSaved), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(kBoxNotShownWhileQuitting) + "Update Request"), std::string::npos) << log;
    EXPECT_EQ(CountLines(Lines(log), "Successfully Connected"), 1u) << log;
    EXPECT_EQ(CountLines(run.Transcript(), "Logon user trader"), 1u) << ::testing::PrintToString(run.Transcript());
}

// The window has gone, and with it the program's test control line and its instance socket, which
// a new start asks first.
void WaitUntilTheWindowHasGone(WorkstationRun& run) {
    const std::string control = run.Folder() + "/runtime/control";
    const std::string instance = run.Folder() + "/runtime/TheTOVRIK/TovrikWorkstation.instance";
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return !fs::exists(control) && !fs::exists(instance); }, kQuitLimit))
        << "the window of the quit program still there " << kQuitLimit.count() << " s after the quit";
}

// What a program logs last as it ends: the stderr reader stops.
constexpr const char* kLastLoggedLine = "Stop: method called on thread Stderr Msg Monitor";

// A process log's lines, each whole: the time, the thread and two blanks before the text.
std::vector<std::string> WholeLogLines(const std::string& log) {
    static const std::regex kLineStart(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} Thrd\(\d+\)  .*)");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = log.find("\r\n"); end != std::string::npos; start = end + 2, end = log.find("\r\n", start)) {
        lines.push_back(log.substr(start, end - start));
        EXPECT_TRUE(std::regex_match(lines.back(), kLineStart)) << "not a whole line: " << lines.back();
    }
    EXPECT_EQ(start, log.size()) << "the log ends inside a line: " << log.substr(start);
    return lines;
}

// Where the lines holding the text stand among the lines.
std::vector<size_t> LinesWith(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<size_t> found;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            found.push_back(i);
    return found;
}

// Whether the log is claimed by none: a program lets its log go as its window goes, or at its end.
bool IsLogLetGo(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool unclaimed = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unclaimed;
}

// A quit against a server that stopped reading, with bytes still unsent: the window goes, and the
// process ends once its closes under way have had their time, which it logs. The user starts the
// program again the moment the window has gone, while the first still ends. The new program has the
// process log from its start, and the log keeps every line of both: the first's quit and closes,
// the second's start and session.
TEST(OutageE2eTest, AStartWhileTheQuitProgramStillEndsHasTheProcessLogAndNeitherLosesALine) {
    WorkstationRun run;
    // The first program stops itself the moment it has let its log go, before its closes have had
    // their time, and is held there until the new program has started its log, however long that
    // start takes.
    std::vector<std::string> heldAtTheLetGo = run.Environment();
    heldAtTheLetGo.push_back("TOVRIK_TEST_HOLD=log-let-go");
    run.SetProgramEnvironment(heldAtTheLetGo);
    ShownView quote;
    // A server that takes in little before it stops reading: what the program writes then stays
    // unsent, and its last close waits for it.
    ASSERT_NO_FATAL_FAILURE(TwoLiveScreensOnADeafServer(run, quote, {"--receive-buffer", "2048"}));
    TypePricesFor(run, quote.hwnd, std::chrono::milliseconds(2000));
    const pid_t first = run.GetProgramPid();
    const std::string logFile = run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log";
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit(run));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return ProcessState(first) == 'T'; }, kQuitLimit))
        << "the quit program did not come to the let-go of its log within " << kQuitLimit.count()
        << " s; its state: " << ProcessState(first);
    ASSERT_TRUE(IsLogLetGo(logFile)) << "the quit program still claims its log once it has let it go";
    ASSERT_TRUE(LinesWith(Lines(ReadWholeFile(logFile)), kLastLoggedLine).empty())
        << "the quit program logged its end before its log was free: " << ReadWholeFile(logFile);
    ASSERT_NO_FATAL_FAILURE(WaitUntilTheWindowHasGone(run));
    run.SetProgramEnvironment({});
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return LinesWith(Lines(ReadWholeFile(logFile)), " started").size() == 2; }))
        << "the new program's start in the log: " << ReadWholeFile(logFile) << run.ProgramOutput();
    ::kill(first, SIGCONT);
    const std::optional<int> firstCode = run.WaitForEarlierProgramExit(kQuitLimit);
    ASSERT_TRUE(firstCode.has_value()) << "the quit program still runs " << kQuitLimit.count()
                                       << " s after it was let go on";
    EXPECT_EQ(*firstCode, 0) << ReadWholeFile(run.Folder() + "/earlier-program.log");

    TellServer(run, {"deaf off"});
    LogOn(run);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }))
        << ::testing::PrintToString(run.Transcript());
    ASSERT_NO_FATAL_FAILURE(Quit(run));
    EXPECT_EQ(run.ProgramOutput().find("Open of Log File"), std::string::npos) << run.ProgramOutput();

    const std::string log = ReadWholeFile(logFile);
    const std::vector<std::string> lines = WholeLogLines(log);
    const std::vector<size_t> starts = LinesWith(lines, " started");
    const std::vector<size_t> connected = LinesWith(lines, "Successfully Connected");
    const std::vector<size_t> last = LinesWith(lines, kLastLoggedLine);
    ASSERT_EQ(starts.size(), 2u) << log;
    ASSERT_EQ(connected.size(), 2u) << log;
    EXPECT_LT(connected[0], starts[1]) << log;
    EXPECT_GT(connected[1], starts[1]) << log;
    EXPECT_EQ(LinesWith(lines, kLastNotSaved).size(), 1u) << log;
    // The last line of each, logged once its closes had had their time; the first's after the
    // second had started its log.
    ASSERT_EQ(last.size(), 2u) << log;
    EXPECT_GT(last[0], starts[1]) << log;
}

// The user confirms the quit while the server has stopped answering, and while the quit waits for
// the save of "Last" chooses Quit again, each way a user can: nothing asks again (a question that
// comes is answered OK, as the user would), nothing is saved again, and the program ends within
// seconds of the first OK.
TEST(OutageE2eTest, QuitChosenAgainWhileAQuitWaitsAsksNothingAndSavesOnce) {
    constexpr std::chrono::milliseconds kQuestionWait{500};
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_NO_FATAL_FAILURE(StartWithTheQuoteScreenAndItsWorkspaceList(run));
    TellServer(run, {"stall on"});
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit(run));

    std::vector<std::string> askedBy;
    size_t chosen = 0;
    for (const QuitPath path : {QuitPath::ExitCommand, QuitPath::CloseBox, QuitPath::ExitCommand}) {
        if (!ChooseQuit(run, path))
            break;
        ++chosen;
        if (const std::string question = QuitQuestionWithin(run, kQuestionWait); !question.empty()) {
            askedBy.push_back(QuitPathName(path));
            run.ClickField(question, MessageBoxLayout::kMiddleButton);
        }
    }
    EXPECT_GT(chosen, 1u) << "the program ended before Quit was chosen again more than once";
    EXPECT_TRUE(askedBy.empty()) << "asked again by " << ::testing::PrintToString(askedBy);
    std::vector<std::string> boxes;
    const std::optional<int> code = EndWithin(run, kQuitLimit, boxes);
    ASSERT_TRUE(code.has_value()) << "the program still runs " << kQuitLimit.count() << " s after the quit\n"
                                  << run.ProgramStacks();
    EXPECT_EQ(*code, 0) << run.ProgramOutput();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

    // The server reads what the program sent once it goes on.
    TellServer(run, {"stall off"});
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), kLastSaved); }))
        << "the save sent before the end: " << ::testing::PrintToString(run.Transcript());
    EXPECT_FALSE(WorkstationRun::WaitUntil([&] { return CountLines(run.Transcript(), kLastSaved) > 1; },
                                           std::chrono::milliseconds(1500)))
        << "\"Last\" saved again: " << ::testing::PrintToString(run.Transcript());
}

// The connection drops; the session connects and logs on again, and the restore's Open Image
// request gets no answer until the user has confirmed the quit: the server refuses it as the save of
// "Last" arrives, which it leaves unanswered, so the restore's box of the images it could not open
// comes while the quit waits for that save. It goes to the process log instead, and the program ends
// within seconds. The restore tells what it found only at its 2 s ticks, which fall behind on a busy
// machine: the program is held, as such a machine holds it, from the moment the refusal is on the
// screen until the quit's wait has run out, so that the wait ends before the restore's next tick.
TEST(OutageE2eTest, TheRestoresFailuresThatComeWhileAQuitWaitsGoToTheLogAndHoldNothing) {
    const std::string kRestoreBoxLogged = std::string(kBoxNotShownWhileQuitting) + "MorvelantDesktop: " +
                                          "The folllowing images could not be opened";
    constexpr const char* kRefusal = "Refused by the test";
    WorkstationRun run;
    run.AddProfileValues("", kQuickRetry);
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_NO_FATAL_FAILURE(StartWithTheQuoteScreenAndItsWorkspaceList(run));
    const ShownView quote = LiveViewOf(run, kTypedQuoteScreen);
    TellServer(run, {"refuse held 102", "drop"});
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] {
            const std::vector<std::string> transcript = run.Transcript();
            return CountLines(transcript, "Logon user trader") == 2 && Contains(transcript, "Open Image");
        },
        seconds(30)))
        << "the restore's Open Image after the logon again: " << ::testing::PrintToString(run.Transcript());
    TellServer(run, {"unanswered object 103 release"});
    ASSERT_TRUE(ShownBoxes(run).empty()) << "a box before the quit: " << ::testing::PrintToString(ShownBoxes(run));

    const std::string statusLine =
        "fieldtitle " + quote.hwnd + " " + std::to_string(BaseImageView::kStatusMessageField);
    const auto holdPastTheWait = [&] {
        // The screen shows the refusal once its restore has had it: the restore has every answer.
        const std::vector<std::string> refused{kRefusal};
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask(statusLine) == refused; }))
            << "the refusal of the restore's Open Image on its screen while the quit waits: "
            << ::testing::PrintToString(run.Ask(statusLine)) << "\n"
            << ::testing::PrintToString(run.Transcript());
        // The quit's wait began as the save went out, before the server had it and let the refusal
        // go: it has run out by then.
        const auto waitOver =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(MainFrame::kCloseAfterSaveMs);
        ASSERT_NO_FATAL_FAILURE(HoldProcess(run.GetProgramPid()));
        std::this_thread::sleep_until(waitOver);
        ASSERT_EQ(::kill(run.GetProgramPid(), SIGCONT), 0);
    };
    QuitEnd end;
    ASSERT_NO_FATAL_FAILURE(ConfirmQuitAndWaitForTheEnd(run, end, holdPastTheWait));
    std::printf("quit as the restore failed took %lld ms\n", static_cast<long long>(end.took.count()));
    const std::string log = ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
    EXPECT_NE(log.find(kLastNotSaved), std::string::npos) << log;
    EXPECT_EQ(CountLines(Lines(log), kRestoreBoxLogged), 1u) << log;
}

// The server stops reading but goes on sending. A price the user typed and the workspace they then
// save go unanswered and time out together: the price's box comes first, and the save's failure is
// told once the user has closed it, never in a second box over it.
TEST(OutageE2eTest, ASaveThatTimesOutWithATypedPriceIsToldAfterThePricesBoxNotOverIt) {
    WorkstationRun run;
    run.AddProfileValues(kShortRequestTimeOut, "");
    ASSERT_TRUE(run.StartServer(CommandServer(run))) << run.ServerOutput();
    ASSERT_NO_FATAL_FAILURE(StartWithTheQuoteScreenAndItsWorkspaceList(run));
    TellServer(run, {"deaf on"});
    ASSERT_TRUE(run.TypeIntoField(LiveViewOf(run, kTypedQuoteScreen).hwnd, kQuoteBidPrice, "7.5"));
    ASSERT_NO_FATAL_FAILURE(PressOkOnSaveWorkspace(run));

    const std::string logFile = run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log";
    const auto saveTimedOut = [&] {
        return CountLines(Lines(ReadWholeFile(logFile)), kLoggedTimeOut) >= 2;
    };
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return saveTimedOut() && !BoxCaptions(run).empty(); }))
        << "the price and the save timed out: " << ReadWholeFile(logFile);
    EXPECT_EQ(BoxCaptions(run), std::vector<std::string>{"Update Request"});
    EXPECT_FALSE(WorkstationRun::WaitUntil([&] { return BoxCaptions(run).size() > 1; }, std::chrono::milliseconds(1500)))
        << "a second box over the first: " << ::testing::PrintToString(BoxCaptions(run));

    const auto closeBox = [&](const std::string& caption) {
        for (const ShownWindow& window : run.Windows())
            if (window.title == caption && run.Field(window.hwnd, MessageBoxLayout::kText))
                return run.ClickField(window.hwnd, MessageBoxLayout::kMiddleButton);
        return false;
    };
    ASSERT_TRUE(closeBox("Update Request"));
    std::vector<std::string> captions;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        captions = BoxCaptions(run);
        return captions == std::vector<std::string>{"Save Workspace Failed"};
    })) << "the save's failure once the price's box is closed: " << ::testing::PrintToString(captions);
    EXPECT_TRUE(Contains(ShownBoxes(run), "Request Timed Out")) << ::testing::PrintToString(ShownBoxes(run));
    ASSERT_TRUE(closeBox("Save Workspace Failed"));
    EXPECT_FALSE(WorkstationRun::WaitUntil([&] { return !BoxCaptions(run).empty(); }, std::chrono::milliseconds(1500)))
        << "the save's failure told again: " << ::testing::PrintToString(BoxCaptions(run));

    TellServer(run, {"deaf off"});
    ASSERT_NO_FATAL_FAILURE(CloseEveryBox(run));
    ASSERT_NO_FATAL_FAILURE(Quit(run));
}

// A damaged settings file is told in a box that holds nothing up: the user logs on and works with
// it still open, the quit ends the process, and the process log has the session.
TEST(OutageE2eTest, TheDamagedSettingsNoticeHoldsNothingUpAndTheQuitEndsTheProcess) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    {
        std::ofstream profile(run.Folder() + "/user.reg", std::ios::app);
        profile << "\nthis line is no setting\n";
    }
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Ask("boxes"), "settings file was damaged"); }))
        << run.ProgramOutput();
    LogOn(run);
    EXPECT_TRUE(Contains(run.Ask("boxes"), "settings file was damaged"));
    ASSERT_NO_FATAL_FAILURE(Quit(run));
    // The session's connection is in the process log, and so is the damaged file, read before the
    // log was open: which file, what was wrong with it, where it went and what was kept.
    const std::string log = ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log");
    EXPECT_NE(log.find("Successfully Connected"), std::string::npos) << log;
    const size_t damaged = log.find("Settings: Settings file " + run.Folder() + "/user.reg is damaged (line ");
    ASSERT_NE(damaged, std::string::npos) << log;
    const std::string line = log.substr(damaged, log.find('\n', damaged) - damaged);
    EXPECT_NE(line.find("neither a key nor a value); it was moved aside to " + run.Folder() + "/user.reg.damaged-"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(" still read"), std::string::npos) << line;
    EXPECT_NE(line.find(" kept."), std::string::npos) << line;
}

} // namespace
} // namespace TheTovrik::e2e
