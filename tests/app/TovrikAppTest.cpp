/*
 * Checks how the application object reads its settings, picks a server bank from the command line
 * and reports an exception that escapes a message handler. Settings are written as text to a user
 * and a machine store before the application is built, and the expected values differ between the
 * two so that a result tells which store it came from. The command line tests feed arguments in
 * and then look at both the selected bank and what the framework's parser kept. The last test runs
 * the real message loop and catches the fatal box through a handler that writes to two file-level
 * variables.
 */
#include "app/TovrikApp.h"

#include "../dialogs/ServerBankTestFolder.h"
#include "../util/RecordingLogSink.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Window.h"
#include "util/KQException.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// The opening bracket is left unclosed on purpose: a test appends the subkey and the closing
// bracket to complete a section header.
constexpr const char* kAppKey = "[Software\\TheTOVRIK\\MorvelantDesktop";

class TovrikAppTest : public ::testing::Test {
protected:
    // The message box handler is not part of the fixture object, so it would outlive a test that
    // installs one unless it is cleared here.
    void TearDown() override { platform::SetMessageBoxHandler(nullptr); }

    testing::ServerBankTestFolder settings_;
};

TEST_F(TovrikAppTest, ProfileReadsTakeTheUserThenTheMachineThenTheDefault) {
    settings_.WriteUser(std::string(kAppKey) +
                        "\\Sec]\n\"Both\"=dword:00000001\n\"UserOnly\"=dword:00000002\n"
                        "\"BothText\"=\"user\"\n\"BothBinary\"=hex:01,02\n");
    settings_.WriteMachine(std::string(kAppKey) +
                           "\\Sec]\n\"Both\"=dword:00000010\n\"MachineOnly\"=dword:00000020\n"
                           "\"BothText\"=\"machine\"\n\"MachineText\"=\"m\"\n\"BothBinary\"=hex:0a\n"
                           "\"MachineBinary\"=hex:0b,0c,0d\n");
    TovrikApp app({"TovrikWorkstation"});
    struct IntCase {
        const char* entry;
        int expected;
    };
    // Both is 1 for the user and 0x10 for the machine, so reading 1 proves that the user wins.
    // MachineOnly falls through to the machine's 0x20, and Neither ends at -7, a value that
    // neither store holds.
    for (const IntCase& c :
         {IntCase{"Both", 1}, IntCase{"UserOnly", 2}, IntCase{"MachineOnly", 0x20}, IntCase{"Neither", -7}}) {
        EXPECT_EQ(app.GetProfileInt("Sec", c.entry, -7), c.expected) << c.entry;
    }
    // The entry exists under Sec, so getting the default back shows that a value is looked up
    // within its own section.
    EXPECT_EQ(app.GetProfileInt("NoSection", "Both", 5), 5);
    EXPECT_EQ(app.GetProfileString("Sec", "BothText", "d"), "user");
    EXPECT_EQ(app.GetProfileString("Sec", "MachineText", "d"), "m");
    EXPECT_EQ(app.GetProfileString("Sec", "Neither", "d"), "d");

    struct BinaryCase {
        const char* entry;
        bool found;
        std::vector<uint8_t> bytes;
    };
    // Binary values are not merged: the user's 01,02 replaces the machine's 0a as a whole. The hex
    // digits 0b,0c,0d come back as 11, 12, 13. An entry found nowhere returns false and leaves the
    // vector empty.
    for (const BinaryCase& c :
         {BinaryCase{"BothBinary", true, {1, 2}}, BinaryCase{"MachineBinary", true, {11, 12, 13}},
          BinaryCase{"Neither", false, {}}}) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(app.GetProfileBinary("Sec", c.entry, bytes), c.found) << c.entry;
        EXPECT_EQ(bytes, c.bytes) << c.entry;
    }
}

TEST_F(TovrikAppTest, CommandLineSelectsTheNamedServerBank) {
    // Server Bank2 gets a header but no values, which makes it a bank that exists without a name.
    settings_.WriteUser(std::string(kAppKey) + "\\Server Bank0]\n\"Name\"=\"Production\"\n" + kAppKey +
                        "\\Server Bank1]\n\"Name\"=\"Backup\"\n" + kAppKey + "\\Server Bank2]\n");
    struct Case {
        std::vector<std::string> arguments;
        int bank;
        std::string name;
        bool showSplash;
        std::string fileName;
    };
    // The switch matches with a dash, a slash or no mark, and in either case of letters. For a
    // named bank the stored spelling is reported, so "backup" gives "Backup"; for the nameless
    // bank the name is the one typed. Where no bank is selected the index stays 0 and the name
    // stays empty, which tells it apart from a chosen bank 0.
    const Case cases[] = {
        {{}, 0, "", true, ""},
        {{"-serverBank", "Backup"}, 1, "Backup", true, ""},
        {{"/SERVERBANK", "backup"}, 1, "Backup", true, ""},
        {{"serverbank", "PRODUCTION"}, 0, "Production", true, ""},
        // The bank without a name matches whatever is asked for.
        {{"-serverBank", "Test"}, 2, "Test", true, ""},
        // The name is not seen by the framework's parser.
        {{"-serverBank", "Unknown.qmox", "-nologo"}, 2, "Unknown.qmox", false, ""},
        // Malformed: no name after the switch, an empty argument, a lone mark.
        {{"-serverBank"}, 0, "", true, ""},
        {{"file.qmox", "/serverBank"}, 0, "", true, "file.qmox"},
        {{"", "-", "/"}, 0, "", true, ""},
        {{"-Embedding", "-serverBank", ""}, 2, "", false, ""},
    };
    for (const Case& c : cases) {
        // The first argument takes the place of the program name. The first case expects an empty
        // file name, so the parser has to skip it.
        std::vector<std::string> arguments{"TovrikWorkstation"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        TovrikApp app(arguments);
        CommandLineInfo info;
        app.ParseCommandLine(info);
        const std::string trace = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(app.GetSelectedServerBank(), c.bank) << trace;
        EXPECT_EQ(app.GetSelectedServerBankName(), c.name) << trace;
        EXPECT_EQ(info.showSplash, c.showSplash) << trace;
        EXPECT_EQ(info.fileName, c.fileName) << trace;
    }
}

TEST_F(TovrikAppTest, BanksComeFromTheMachineOnlyWithoutAUserBankZero) {
    settings_.WriteMachine(std::string(kAppKey) + "\\Server Bank0]\n\"Name\"=\"Machine0\"\n" + kAppKey +
                           "\\Server Bank1]\n\"Name\"=\"Machine1\"\n");
    {
        // The inner block destroys this application before the user settings are written, so that
        // the second one is built with both stores in place.
        TovrikApp app({"TovrikWorkstation", "-serverBank", "machine1"});
        CommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(app.GetSelectedServerBank(), 1);
    }
    // A single user bank 0 hides both machine banks. Machine1 is then found nowhere, and the
    // selection stays at 0 with an empty name.
    settings_.WriteUser(std::string(kAppKey) + "\\Server Bank0]\n\"Name\"=\"User0\"\n");
    TovrikApp app({"TovrikWorkstation", "-serverBank", "Machine1"});
    CommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(app.GetSelectedServerBank(), 0);
    EXPECT_EQ(app.GetSelectedServerBankName(), "");
}

TEST_F(TovrikAppTest, FloatingModeIsCreatedOffAndOnlyOneMeansOn) {
    // Reading with no entry present returns false and also creates the entry as zero, which the
    // next check finds in the user's text.
    EXPECT_FALSE(TovrikApp::ReadFloatingMode());
    EXPECT_NE(settings_.UserText().find("\"FloatingMode\"=dword:00000000"), std::string::npos);
    // The value 2 is the telling case: a plain test for nonzero would turn the mode on.
    for (const auto& [value, floating] : {std::pair{1, true}, std::pair{2, false}, std::pair{0, false}}) {
        WriteProfileInt("", "FloatingMode", value);
        EXPECT_EQ(TovrikApp::ReadFloatingMode(), floating) << value;
    }
}

// A window whose handler of a posted message throws what the test gives it.
class ThrowingWindow final : public platform::Window {
public:
    explicit ThrowingWindow(std::function<void()> thrower) : thrower_(std::move(thrower)) {}
    // The window is destroyed while this class is still whole. Once the base destructor runs,
    // messages no longer reach the override below and the thrower is gone.
    ~ThrowingWindow() override { DestroyWindow(); }

protected:
    platform::LRESULT DefWindowProc(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override {
        // The thrower runs inside the dispatch of a message, so what it throws leaves through the
        // message loop and not through the test body.
        if (message == platform::WM_USER + 1)
            thrower_();
        return platform::Window::DefWindowProc(message, wParam, lParam);
    }

private:
    std::function<void()> thrower_;
};

// Kept at file level because the message box lambda captures nothing and still has to hand its
// text and its count to the test.
std::string fatalText;
int fatalBoxes = 0;

TEST_F(TovrikAppTest, AnExceptionOutOfAHandlerIsLoggedShownAndEndsTheLoop) {
    struct Case {
        std::function<void()> thrower;
        std::string logged;
    };
    // One case for each kind of thrown value: a standard exception is logged with its message, the
    // library's own one with its identifiers, file and line, and a plain int has no text, so the
    // line ends after the prefix.
    const Case cases[] = {
        {[] { throw std::runtime_error("disk full"); }, "Unhandled exception disk full"},
        {[] { throw StreamException(kStreamPastEnd, "Stream.cpp", 12); },
         "Unhandled exception ZolkApp::PumpMessage() : KQException Exception caught. ClassID: 4, "
         "ExceptionID: 1, "
         "FILE: Stream.cpp, LINE: 12. "},
        {[] { throw 42; }, "Unhandled exception "},
    };
    for (const Case& c : cases) {
        fatalText.clear();
        fatalBoxes = 0;
        platform::SetMessageBoxHandler(
            [](platform::Window*, std::string_view text, std::string_view, platform::UINT) {
                fatalText = std::string(text);
                ++fatalBoxes;
                return platform::IDOK;
            });
        testing::RecordingLogSink log;
        TovrikApp app({"TovrikWorkstation"});
        ThrowingWindow window(c.thrower);
        ASSERT_TRUE(window.Create(nullptr, platform::RECT{0, 0, 50, 50}, "thrower", false));
        // Posting leaves the message in the queue until Run takes it out. The test queues no quit
        // message, so it is the exception that has to end the loop, with 1 as the result.
        window.PostMessage(platform::WM_USER + 1);
        EXPECT_EQ(app.Run(), 1);
        const std::vector<testing::RecordingLogSink::Record> records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].id, TovrikApp::kUnhandledCategory);
        EXPECT_EQ(records[0].text, c.logged);
        EXPECT_EQ(fatalBoxes, 1);
        EXPECT_EQ(fatalText, TovrikApp::kFatalText);
    }
}

} // namespace
} // namespace TheTovrik
