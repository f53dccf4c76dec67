#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"
#include "common/BuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

constexpr int kQuotesToPrint = 42;
constexpr int kButtonsWithStatus = 47;
constexpr int kPrintTheScreens = 32787;
constexpr int kStatusEnterKey = 0x0D;
constexpr int kStatusBackspaceKey = 0x08;
// The print dialog's subject, the fields that tell the dialog, and the image status window's fields.
constexpr int kPrintSubject = 8;
const std::vector<int> kPrintDialog = {6, 7, kPrintSubject};
constexpr int kStatusName = 6;
constexpr int kStatusCode = 7;
constexpr int kStatusOk = 2;
constexpr int kStatusDescription = 12;
// The id the Buttons screen's description has at the server.
constexpr const char* kDescriptionAtServer = "99999996=";

const std::vector<std::string> kStatusServer = {
    "--updates", std::string(TOVRIK_FIXTURES_DIR) + "/screens/quotes.updates", "--tick-ms", "3600000"};

void StartShowingScreen(WorkstationRun& run, int screen, ShownView& view) {
    ASSERT_TRUE(run.StartServer(kStatusServer)) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(screen) + ":1"})) << run.ProgramOutput();
    LogOn(run);
    view = LiveViewOf(run, screen);
    ASSERT_FALSE(view.hwnd.empty());
}

// A window shown now that was not before, with all the fields.
std::string NewWindowWithFields(WorkstationRun& run, const std::vector<ShownWindow>& before,
                                const std::vector<int>& ids) {
    std::string found;
    WorkstationRun::WaitUntil([&] {
        found = WindowWithFields(run, ids);
        for (const ShownWindow& window : before)
            if (window.hwnd == found)
                found.clear();
        return !found.empty();
    });
    return found;
}

// The image status window a click on the frame's caption button opens; the button's value
// (the status's colour) in `value`.
void OpenStatusWindow(WorkstationRun& run, const ShownView& view, std::string& status, std::string& value) {
    std::vector<std::string> button;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<std::string> answer = run.Ask("captionbutton " + view.frame);
        std::istringstream words(answer.empty() ? std::string() : answer[0]);
        button.clear();
        for (std::string word; words >> word;)
            button.push_back(word);
        return button.size() == 5;
    })) << "the caption button";
    value = button[4];
    const std::vector<ShownWindow> before = run.Windows();
    const int x = (std::stoi(button[0]) + std::stoi(button[2])) / 2;
    const int y = (std::stoi(button[1]) + std::stoi(button[3])) / 2;
    run.Ask("click " + view.frame + " " + std::to_string(x) + " " + std::to_string(y));
    status = NewWindowWithFields(run, before, {kStatusName, kStatusCode, kStatusOk});
    ASSERT_FALSE(status.empty()) << "the image status window";
    ASSERT_TRUE(run.Field(status, kStatusDescription));
}

// The status window's description given the text by the keyboard, then OK, which closes it.
void ChangeDescription(WorkstationRun& run, const std::string& status, const std::string& text) {
    const std::string old = run.Field(status, kStatusDescription)->text;
    ASSERT_TRUE(run.ClickField(status, kStatusDescription));
    std::string editor;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::vector<std::string> answer = run.Ask("editor " + status);
        editor = answer.size() == 1 ? answer[0] : "0";
        return editor != "0";
    })) << "the description's editor";
    for (size_t i = 0; i < old.size(); ++i)
        run.PressKey(editor, kStatusBackspaceKey);
    run.Ask("type " + editor + " " + text);
    run.PressKey(editor, kStatusEnterKey);
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.Field(status, kStatusDescription)->text == text; }))
        << run.Field(status, kStatusDescription)->text;
    ASSERT_TRUE(run.ClickField(status, kStatusOk));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return WindowWithFields(run, {kStatusName, kStatusCode}).empty(); }))
        << "the image status window closed by OK";
}

// The Buttons screen's frame shows the status its server sent in a caption button; a click on it
// opens the image status window with that status, and a description changed there reaches the
// server once the window's OK closes it.
TEST(StatusWindowsE2eTest, TheCaptionButtonOpensTheImageStatusWindowWhoseNewDescriptionReachesTheServer) {
    WorkstationRun run;
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartShowingScreen(run, kButtonsWithStatus, view));
    std::string status;
    std::string value;
    ASSERT_NO_FATAL_FAILURE(OpenStatusWindow(run, view, status, value));
    EXPECT_EQ(value, "200") << "the warning the server sent";
    EXPECT_EQ(run.Field(status, kStatusCode)->text, "Warning (200)");
    EXPECT_EQ(run.Field(status, kStatusName)->text, view.title);
    EXPECT_EQ(run.Field(status, kStatusDescription)->text, "Desk buttons");
    ASSERT_NO_FATAL_FAILURE(ChangeDescription(run, status, "Morning desk"));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        return Contains(run.Transcript(), std::string(kDescriptionAtServer) + "Morning desk");
    })) << ::testing::PrintToString(run.Transcript());
    Quit(run);
}

// An image another user owns is locked: the control line tells it, and a description changed in
// its status window goes nowhere, until the image is free again.
TEST(StatusWindowsE2eTest, TheStatusWindowOfAnImageAnotherUserOwnsSendsNoDescription) {
    WorkstationRun run;
    ASSERT_TRUE(run.StartServer({"--updates", std::string(TOVRIK_FIXTURES_DIR) + "/screens/quotes.updates",
                                 "--tick-ms", "3600000", "--commands", run.Folder() + "/commands"}))
        << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", std::to_string(kButtonsWithStatus) + ":1"})) << run.ProgramOutput();
    LogOn(run);
    const ShownView view = LiveViewOf(run, kButtonsWithStatus);
    ASSERT_FALSE(view.hwnd.empty());
    EXPECT_EQ(run.Ask("lock " + view.hwnd), std::vector<std::string>{"0 0"});
    size_t commands = 0;
    const auto server = [&](const std::string& command) {
        {
            std::ofstream file(run.Folder() + "/commands", std::ios::app);
            file << command << "\n";
        }
        ++commands;
        return WorkstationRun::WaitUntil(
            [&] { return Lines(ReadWholeFile(run.Folder() + "/commands.done")).size() >= commands; });
    };

    ASSERT_TRUE(server("owner rival"));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("lock " + view.hwnd) == std::vector<std::string>{"1 0"}; }))
        << ::testing::PrintToString(run.Ask("lock " + view.hwnd));
    std::string status;
    std::string value;
    ASSERT_NO_FATAL_FAILURE(OpenStatusWindow(run, view, status, value));
    ASSERT_NO_FATAL_FAILURE(ChangeDescription(run, status, "Rival desk"));
    const auto sent = [&](const std::string& text) {
        return Contains(run.Transcript(), std::string(kDescriptionAtServer) + text);
    };
    EXPECT_FALSE(WorkstationRun::WaitUntil([&] { return sent("Rival desk"); }, std::chrono::seconds(2)));
    EXPECT_EQ(CountLines(run.Transcript(), "Manual Update"), 0u);

    ASSERT_TRUE(server("owner -"));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("lock " + view.hwnd) == std::vector<std::string>{"0 0"}; }));
    ASSERT_NO_FATAL_FAILURE(OpenStatusWindow(run, view, status, value));
    ASSERT_NO_FATAL_FAILURE(ChangeDescription(run, status, "Own desk"));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return sent("Own desk"); })) << ::testing::PrintToString(run.Transcript());
    Quit(run);
}

// The status of a print lives only while the page prints, when the program answers nothing: the
// control line tells it afterwards, as it was when the print ended.
TEST(StatusWindowsE2eTest, PrintStatusShowsThePrintOnTheDefaultPrinterAndGoesWithIt) {
    WorkstationRun run;
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartShowingScreen(run, kQuotesToPrint, view));
    const std::string pdf = run.Folder() + "/page.pdf";
    ASSERT_EQ(run.Ask("pdfprinter " + pdf), std::vector<std::string>{"OK"});
    run.Ask("gone");
    const std::vector<ShownWindow> before = run.Windows();
    run.Ask("command " + std::to_string(kPrintTheScreens));
    const std::string print = NewWindowWithFields(run, before, kPrintDialog);
    ASSERT_FALSE(print.empty()) << "the Print dialog";
    const std::string subject = "TOVRIK: " + view.title;
    EXPECT_EQ(run.Field(print, kPrintSubject)->text, subject);
    run.PressKey(print, kStatusEnterKey);
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return WindowWithFields(run, kPrintDialog).empty(); }))
        << "the print to end";
    EXPECT_EQ(ReadWholeFile(pdf).substr(0, 4), "%PDF");
    std::vector<std::string> status;
    for (const std::string& line : run.Ask("gone"))
        if (line.starts_with("Print Status|"))
            status.push_back(line);
    EXPECT_EQ(status, std::vector<std::string>{"Print Status|Printer Name:|PDF|Document Name:|" + subject +
                                               "|Port Name:|on PDF|Image Name:||Status:|Finished Printing"});
    for (const ShownWindow& window : run.Windows())
        EXPECT_NE(window.title, "Print Status");
    Quit(run);
}

} // namespace
} // namespace TheTovrik::e2e
