#include "e2e/WorkstationRun.h"

#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

constexpr int kExitCommand = 57665;

// The shown window whose fields include all the ids; empty when none.
std::string WindowWithFields(WorkstationRun& run, const std::vector<int>& ids) {
    for (const ShownWindow& window : run.Windows()) {
        const std::vector<ShownField> fields = run.Fields(window.hwnd);
        const bool all = std::all_of(ids.begin(), ids.end(), [&](int id) {
            return std::any_of(fields.begin(), fields.end(), [&](const ShownField& f) { return f.id == id; });
        });
        if (all && window.enabled)
            return window.hwnd;
    }
    return {};
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Logs on through the logon dialog as the user does.
void LogOn(WorkstationRun& run) {
    std::string dialog;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        dialog = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kPassword, LogonLayout::kConnect});
        return !dialog.empty();
    })) << run.ProgramOutput();
    ASSERT_TRUE(run.TypeIntoField(dialog, LogonLayout::kUserName, "trader"));
    ASSERT_TRUE(run.TypeIntoField(dialog, LogonLayout::kPassword, "secret"));
    ASSERT_TRUE(run.ClickField(dialog, LogonLayout::kConnect));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }))
        << "transcript:\n" << ::testing::PrintToString(run.Transcript()) << "\nprogram:\n" << run.ProgramOutput();
}

// Quits through the Exit command and its question, as the user does.
void Quit(WorkstationRun& run) {
    ASSERT_EQ(run.Ask("command " + std::to_string(kExitCommand)), std::vector<std::string>{"OK"});
    std::string box;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        box = WindowWithFields(run, {MessageBoxLayout::kText, MessageBoxLayout::kMiddleButton});
        return !box.empty();
    }));
    const std::optional<ShownField> text = run.Field(box, MessageBoxLayout::kText);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->text, "Do you really want to quit The TOVRIK?");
    ASSERT_TRUE(run.ClickField(box, MessageBoxLayout::kMiddleButton));
    const std::optional<int> code = run.WaitForProgramExit();
    ASSERT_TRUE(code.has_value()) << "the program did not end; windows:\n"
                                  << ::testing::PrintToString(run.Ask("windows")) << "\ntranscript:\n"
                                  << ::testing::PrintToString(run.Transcript());
    EXPECT_EQ(*code, 0) << run.ProgramOutput();
}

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
}

TEST(WorkstationE2eTest, ALostConnectionShowsAndTheProgramLogsOnAgainByItself) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    LogOn(run);

    ASSERT_TRUE(run.StopServer());
    std::vector<std::string> lost;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        lost = run.Status();
        return Contains(lost, "connected 0");
    }));
    EXPECT_TRUE(Contains(lost, "Not Connected")) << ::testing::PrintToString(lost);
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }, std::chrono::seconds(90)))
        << ::testing::PrintToString(run.Status());
    Quit(run);
}

} // namespace
} // namespace TheTovrik::e2e
