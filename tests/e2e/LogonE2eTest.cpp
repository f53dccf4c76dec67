#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"
#include "e2e/XWindows.h"

#include "dialogs/LogonLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

constexpr int kLogonEnterKey = 0x0D;

TEST(WorkstationE2eTest, TheUserLogsOnThroughTheDialogAndQuits) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);
    // The server writes its transcript a moment after it answers.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), "Logon user trader"); }))
        << ::testing::PrintToString(run.Transcript());
    // The first logon checks the program's version; the server accepts it, so nothing is asked.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Transcript(), "RetrieveObject class 200"); }));
    Quit(run);
    EXPECT_FALSE(run.IsProgramRunning());
    EXPECT_TRUE(run.StopServer()) << run.ServerOutput();
    // Both processes are gone (reaped), and what the program keeps went to the run's own folders.
    EXPECT_NE(::kill(run.GetProgramPid(), 0), 0);
    EXPECT_NE(::kill(run.GetServerPid(), 0), 0);
    EXPECT_TRUE(std::filesystem::exists(run.Folder() + "/user.reg"));
    EXPECT_TRUE(std::filesystem::exists(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log"));
}

TEST(WorkstationE2eTest, ALostConnectionShowsAndTheProgramLogsOnAgainByItself) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);

    ASSERT_TRUE(run.StopServer()) << run.ServerOutput();
    std::vector<std::string> lost;
    // The status bar says so once the session has told the loss, a moment after the link's state.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        lost = run.Status();
        return Contains(lost, "connected 0") && Contains(lost, "Not Connected");
    })) << ::testing::PrintToString(lost);
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }, std::chrono::seconds(90)))
        << ::testing::PrintToString(run.Status());
    Quit(run);
}

// The main frame stands behind the logon dialog and takes no input, but the window system may still
// give it the keyboard: a click on it, or an activation the window system applies late. The name
// being typed stays in its editor, and the keyboard goes back to the dialog.
TEST(WorkstationE2eTest, TheNameBeingTypedStaysWhenTheWindowBehindTheLogonDialogIsClicked) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    std::string dialog;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        dialog = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kPassword, LogonLayout::kConnect});
        return !dialog.empty() && run.Ask("active " + dialog) == std::vector<std::string>{"1"};
    })) << "the logon dialog active";
    const std::vector<ShownWindow> windows = run.Windows();
    const auto main = std::find_if(windows.begin(), windows.end(), IsMainFrame);
    ASSERT_NE(main, windows.end()) << "the main frame behind the dialog";
    ASSERT_FALSE(main->enabled);

    ASSERT_TRUE(run.ClickField(dialog, LogonLayout::kUserName));
    std::string editor;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<std::string> answer = run.Ask("editor " + dialog);
        editor = answer.size() == 1 && answer[0] != "0" && !answer[0].starts_with("ERR") ? answer[0] : "";
        return !editor.empty() && run.Ask("active " + editor) == std::vector<std::string>{"1"};
    })) << "the name's editor open and active";
    ASSERT_EQ(run.Ask("type " + editor + " tra"), std::vector<std::string>{"OK"});
    ASSERT_EQ(run.Ask("wmclick " + main->hwnd + " 5 5"), std::vector<std::string>{"OK"});
    // Active again only once the main frame has had the keyboard and handed it back.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("active " + dialog) == std::vector<std::string>{"1"}; }))
        << "the keyboard back with the dialog";
    EXPECT_EQ(run.Ask("editor " + dialog), std::vector<std::string>{editor}) << "the name's editor still open";
    // What the user types on goes where the keyboard is, the dialog, which hands it to its editor.
    ASSERT_EQ(run.Ask("type " + dialog + " der"), std::vector<std::string>{"OK"});
    ASSERT_TRUE(run.PressKey(dialog, kLogonEnterKey));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::optional<ShownField> name = run.Field(dialog, LogonLayout::kUserName);
        return run.Ask("editor " + dialog) == std::vector<std::string>{"0"} && name && name->text == "trader";
    })) << "the name typed before and after the click: "
        << ::testing::PrintToString(run.Fields(dialog));
}

// The window system may take the keyboard from the program as a whole and give it back: the user
// switches to another application and returns, or the window manager holds it for a moment between
// windows (openbox did so under load, and the name or password being typed was lost). The editor
// stays open with what was typed, and the keyboard comes back to it.
TEST(WorkstationE2eTest, TheNameBeingTypedStaysWhileAnotherApplicationHasTheKeyboard) {
    WorkstationRun run;
    const OwnXServer x(run.Folder(), true);
    ASSERT_NO_FATAL_FAILURE(RunUnderTheWindowManager(run, x));
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    XWindows windows(x.Display());
    ASSERT_TRUE(windows.IsConnected()) << "no connection to the X server " << x.Display();
    std::string dialog;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        dialog = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kPassword, LogonLayout::kConnect});
        return !dialog.empty() && run.Ask("active " + dialog) == std::vector<std::string>{"1"};
    })) << "the logon dialog active";
    ASSERT_TRUE(run.ClickField(dialog, LogonLayout::kUserName));
    std::string editor;
    std::vector<int> editorXid;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<std::string> answer = run.Ask("editor " + dialog);
        editor = answer.size() == 1 && answer[0] != "0" && !answer[0].starts_with("ERR") ? answer[0] : "";
        editorXid = editor.empty() ? std::vector<int>{} : AskNumbers(run, "xid " + editor);
        return editorXid.size() == 1u && run.Ask("active " + editor) == std::vector<std::string>{"1"} &&
               windows.ActiveWindow() == static_cast<uint32_t>(editorXid[0]);
    })) << "the name's editor open and the window manager's active window";
    ASSERT_EQ(run.Ask("type " + editor + " tra"), std::vector<std::string>{"OK"});

    const uint32_t other = windows.OpenWindow({600, 400, 800, 500});
    ASSERT_TRUE(windows.WaitFor(other, [](const XState& state) { return state.viewable; }, "shown"));
    windows.Activate(other);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        return windows.ActiveWindow() == other && run.Ask("active " + dialog) == std::vector<std::string>{"0"} &&
               run.Ask("active " + editor) != std::vector<std::string>{"1"};
    })) << "the other application's window active, the program's not";
    EXPECT_EQ(run.Ask("editor " + dialog), std::vector<std::string>{editor}) << "the name's editor still open";

    windows.Activate(static_cast<uint32_t>(editorXid[0]));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("active " + editor) == std::vector<std::string>{"1"}; }))
        << "the keyboard back with the name's editor: " << ::testing::PrintToString(run.Ask("windows"));
    ASSERT_EQ(run.Ask("type " + editor + " der"), std::vector<std::string>{"OK"});
    ASSERT_EQ(run.Ask("key " + editor + " " + std::to_string(kLogonEnterKey)), std::vector<std::string>{"OK"});
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::optional<ShownField> name = run.Field(dialog, LogonLayout::kUserName);
        return run.Ask("editor " + dialog) == std::vector<std::string>{"0"} && name && name->text == "trader";
    })) << "the name typed before and after the other application had the keyboard: "
        << ::testing::PrintToString(run.Fields(dialog));
}

} // namespace
} // namespace TheTovrik::e2e
