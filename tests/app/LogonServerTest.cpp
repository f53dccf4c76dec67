/*
 * Runs the real program against a scripted server on the local machine and checks logon,
 * reconnection, password change, client update and screen opening from both ends. The fixture
 * starts the server, writes a server bank that names its port, and replaces message boxes with a
 * recorder. Start then installs a script that plays the user in each modal dialog and initialises
 * the program. Results cross threads and message queues, so the tests poll with WaitUntil and then
 * compare the program's state with the server's transcript. What the server offers must be set
 * before Start, since the first logon already asks for it.
 */
#include "app/ApplicationViewShell.h"
#include "app/BaseStatusBar.h"
#include "app/Log.h"
#include "app/LogEntry.h"
#include "app/LogFilter.h"
#include "app/LogManager.h"
#include "app/LogView.h"
#include "app/MainFrame.h"
#include "app/MailManager.h"
#include "app/MainFrameMessage.h"
#include "app/OptionsDialog.h"
#include "app/ProgramVersion.h"
#include "app/ImageChildFrame.h"
#include "app/ScreenOpener.h"
#include "app/ServerHost.h"
#include "app/TovrikApp.h"
#include "ScriptedDialogInput.h"

#include "../dialogs/ServerBankTestFolder.h"
#include "dialogs/ChangePwdDlg.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/LogonDialog.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/OpenDialog.h"
#include "dialogs/OpenImageLayouts.h"
#include "dialogs/ServerBankRegistry.h"
#include "dialogs/ServerConfigDlg.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "platform/Sockets.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "session/ImageHost.h"
#include "session/ServerConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "support/FixtureScreens.h"
#include "support/ScriptedServer.h"
#include "views/TovrikView.h"
#include "util/MD5.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

using platform::ModalLoop;
using platform::ScriptedInput;

using testing::CentreOf;
using testing::FieldOf;
using testing::Press;
using testing::Type;
using testing::WaitUntil;

// The image view of a frame that has had its first update; null when none has.
TovrikView* FindLiveImageView() {
    // The cast passes over frames whose view is of another kind or missing, and the update count
    // over views the server has not filled yet. With several live views the first in the order of
    // AllFrames wins.
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames())
        if (auto* shown = dynamic_cast<TovrikView*>(frame->GetView()); shown && shown->GetUpdateSequence() > 0)
            return shown;
    return nullptr;
}


// A field without text may give a null pointer, from which no std::string can be built, so null
// reads as empty.
std::string ValueOf(BaseDialog& dialog, int32_t id) {
    const char* text = FieldOf(dialog, id).GetStringValue();
    return text ? text : "";
}

// Types the user's name and the password into the logon dialog and presses Connect; null, with a
// failure, when the window is no logon dialog.
LogonDialog* PressConnect(platform::Window& window, const std::string& password) {
    auto* dialog = dynamic_cast<LogonDialog*>(&window);
    // EXPECT and a plain return rather than ASSERT, because the ASSERT macros only work in
    // functions that return void.
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
        return nullptr;
    Type(*dialog, LogonLayout::kUserName, "trader");
    Type(*dialog, LogonLayout::kPassword, password);
    // Returns as soon as Connect is pressed, without waiting for the answer; the caller decides
    // whether to wait for the dialog's end or for a refusal.
    Press(*dialog, LogonLayout::kConnect);
    return dialog;
}

// Binary mode keeps the bytes as they are on disk, which the search for a raw digest needs. A file
// that cannot be opened reads as empty.
std::string ReadLogonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes two digits for each byte, the high half first: 0x3C becomes "3c", or "3C" with `upper`.
std::string Hex(const std::vector<uint8_t>& bytes, bool upper) {
    static const char* lower = "0123456789abcdef";
    static const char* capital = "0123456789ABCDEF";
    const char* digits = upper ? capital : lower;
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// Owns the server, the settings folder and the program for one test. Derived fixtures change the
// command line through the constructor or add screens before calling this SetUp.
class LogonServerTest : public ::testing::Test {
protected:
    explicit LogonServerTest(std::vector<std::string> arguments = {"TovrikWorkstation"})
        : program_(std::make_unique<TovrikApp>(std::move(arguments))) {}

    void SetUp() override {
        platform::SetDesktopRectForTesting(&screen_);
        // Stands in for the user at message boxes: it keeps the text, drops caption and flags, and
        // answers at once so that no test blocks. It captures nothing and reaches the list and the
        // answer through static functions.
        platform::SetMessageBoxHandler([](platform::Window*, std::string_view text, std::string_view,
                                          platform::UINT) {
            boxes().emplace_back(text);
            return boxAnswer();
        });
        // The list and the answer are statics that outlive a test. Without this reset the IDYES of
        // the download test would answer the boxes of the tests run after it.
        boxes().clear();
        boxAnswer() = platform::IDOK;
        // The server has to run before the bank is written, as the bank carries its port.
        ASSERT_TRUE(server_.Start());
        WriteBank(server_.GetPort());
        // The process id keeps the names apart when several test processes run at the same time.
        app_.SetInstanceName("logon-test-" + std::to_string(::getpid()));
    }
    void TearDown() override {
        // The program ends first, and the server takes in that its client has gone before it
        // stops itself.
        frame_ = nullptr;
        // Destroys the program, so neither `app_` nor a pointer taken from it may be used after
        // this.
        program_.reset();
        EXPECT_TRUE(WaitUntil([&] { return server_.GetConnectionCount() == 0; }));
        // Scripts capture locals of their test by reference; none may stay installed for the next
        // one.
        ModalLoop::SetScript(nullptr);
        platform::SetMessageBoxHandler(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
    }
    // Holds the answer given to later message boxes. A test that wants Yes sets it before the box
    // can appear.
    static int& boxAnswer() {
        static int answer = platform::IDOK;
        return answer;
    }
    // Texts of the message boxes in the order shown; an empty list at the end of a test proves
    // that nothing was asked or reported.
    static std::vector<std::string>& boxes() {
        static std::vector<std::string> shown;
        return shown;
    }

    // Starts the program; the script plays the user in each dialog it opens.
    void Start(std::function<void(platform::Window&)> script) {
        // The first logon checks this program's version against what the server accepts.
        if (serveVersions_)
            server_.PutClientVersions(ApplicationGuid(), serverVersions_);
        // Installed before InitInstance, because the logon dialog runs during startup and would
        // otherwise find nobody to play the user.
        ModalLoop::SetScript(std::move(script));
        ASSERT_TRUE(app_.InitInstance());
        // Borrowed from the program, which may destroy the frame when it closes; tests that expect
        // a close keep the window handle instead.
        frame_ = app_.GetFrame();
        ASSERT_NE(frame_, nullptr);
        // Handles what startup has posted, so a test begins with that work done.
        platform::GuiApplication::ProcessPendingMessages();
    }

    // Every file under the folder, as bytes.
    static std::vector<std::pair<std::string, std::string>> FilesUnder(const std::filesystem::path& folder) {
        std::vector<std::pair<std::string, std::string>> files;
        // With the error code, a folder that does not exist yields an empty list instead of an
        // exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
            if (entry.is_regular_file())
                files.emplace_back(entry.path().string(), ReadLogonFile(entry.path()));
        return files;
    }

    // Looks in the settings and state folders for the password itself and for its digest as raw
    // bytes, as lower-case hex and as upper-case hex. The digest counts as a secret as well: it
    // belongs in the secret store and not in a file.
    void ExpectNoFileHolds(const std::string& password) {
        // The digest is made from a copy, as `password` must still hold its text for the search
        // below.
        std::string copy = password;
        const PasswordDigest digest(copy, 0);
        const std::vector<uint8_t> bytes(digest.GetDigest(), digest.GetDigest() + digest.GetLength());
        const std::string raw(bytes.begin(), bytes.end());
        // TOVRIK_USER_SETTINGS must be set, since a path cannot be built from a null pointer.
        // XDG_STATE_HOME is optional and adds a second folder when present.
        std::vector<std::filesystem::path> folders{
            std::filesystem::path(std::getenv("TOVRIK_USER_SETTINGS")).parent_path()};
        if (const char* state = std::getenv("XDG_STATE_HOME"))
            folders.emplace_back(state);
        // Counts the files read, so that an empty or wrong folder fails the check instead of
        // passing it without a search.
        size_t seen = 0;
        for (const auto& folder : folders)
            for (const auto& [path, text] : FilesUnder(folder)) {
                ++seen;
                for (const std::string& secret : {password, raw, Hex(bytes, false), Hex(bytes, true)})
                    EXPECT_EQ(text.find(secret), std::string::npos) << path;
            }
        EXPECT_GT(seen, 0u);
    }

    // One server bank naming the server on that port.
    void WriteBank(uint16_t port) {
        // Writes bank 0 with one server, Server0, and the port as quoted text. No "Retry" value is
        // given on purpose of the test for a missing retry count, which relies on the program
        // adding it.
        settings_.WriteUser("\n[Software\\TheTOVRIK\\MorvelantDesktop]\n\"Server Bank\"=dword:00000000\n"
                            "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0]\n\"Name\"=\"Test server\"\n"
                            "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0\\Server0]\n"
                            "\"Name\"=\"127.0.0.1\"\n\"Port\"=\"" +
                            std::to_string(port) + "\"\n");
    }

    // Client versions must be filed under the same id the program asks with, or the version check
    // finds none.
    static GuidString ApplicationGuid() {
        GuidString guid;
        guid.SetFromString(kApplicationGuidText);
        return guid;
    }

    // When false, Start gives the server no versions at all, which the program treats as a missing
    // version.
    bool serveVersions_ = true;
    // Handed to the server in Start; a change made later has no effect on that server. Newest
    // first, as the version test uses it.
    std::vector<std::string> serverVersions_ = KnownClientVersions();
    testing::ServerBankTestFolder settings_;
    platform::RECT screen_{0, 0, 1280, 1024};
    testing::ScriptedServer server_;
    // Declared after the settings and the server, so that it is destroyed before them even when
    // TearDown did not reset it.
    std::unique_ptr<TovrikApp> program_;
    // Bound once, to the program the constructor made, and therefore declared after `program_`.
    // Tests that put another program into `program_` must go through that pointer, because this
    // reference does not follow.
    TovrikApp& app_ = *program_;
    // Null until Start has succeeded and again from TearDown on.
    MainFrame* frame_ = nullptr;
};

// Options > Connection Configuration, the only way a user has: `atHub` runs over the hub first,
// then `atSettings` over the connection settings the hub opens.
void OpenSettingsFromTheHub(MainFrame& frame, const std::function<void(ServerConfigDlg&)>& atSettings,
                            const std::function<void()>& atHub = {}) {
    // One script serves both windows, since it is called anew for each modal dialog: the hub takes
    // the branch below, and the next window must be the connection settings, or the cast to a
    // reference throws.
    ModalLoop::SetScript([&](platform::Window& window) {
        if (auto* hub = dynamic_cast<OptionsDialog*>(&window)) {
            if (atHub)
                atHub();
            Press(*hub, OptionsDialog::kConnectionConfiguration);
            Press(*hub, OptionsDialog::kOk);
            return;
        }
        atSettings(dynamic_cast<ServerConfigDlg&>(window));
    });
    // SendMessage returns only after the dialogs are done, so the references the script captured
    // are valid throughout. The script is removed right after, before they go out of scope.
    frame.SendMessage(platform::WM_COMMAND, MainFrame::ID_OPTIONS, 0);
    ModalLoop::SetScript(nullptr);
}

TEST_F(LogonServerTest, TheUserLogsOnThroughTheDialog) {
    // The dialog is gone once Start returns, so the script copies what it sees into these locals
    // for the checks afterwards.
    int logonDialogs = 0;
    std::string shownPassword;
    std::string lastStatus;
    Start([&](platform::Window& window) {
        auto* dialog = dynamic_cast<LogonDialog*>(&window);
        ASSERT_NE(dialog, nullptr);
        ++logonDialogs;
        EXPECT_EQ(FieldOf(*dialog, LogonLayout::kStatusLine).GetTitle(), LogonDialog::kIdleText);
        EXPECT_EQ(dialog->GetBankListText(), "Test server");
        Type(*dialog, LogonLayout::kUserName, "trader");
        Type(*dialog, LogonLayout::kPassword, "secret");
        shownPassword = ValueOf(*dialog, LogonLayout::kPassword);
        Press(*dialog, LogonLayout::kConnect);
        // Connect goes dead in the same call that pressed it, before an answer is handled; this
        // keeps a second press from starting another attempt.
        EXPECT_FALSE(FieldOf(*dialog, LogonLayout::kConnect).IsEnabled());
        ASSERT_TRUE(WaitUntil([&] { return dialog->IsEnded(); }));
        lastStatus = FieldOf(*dialog, LogonLayout::kStatusLine).GetTitle();
        EXPECT_EQ(dialog->GetResult(), LogonDialog::kLogonFinished);
    });
    EXPECT_EQ(logonDialogs, 1);
    // One bar for each typed character: six for "secret". The typed text itself never shows.
    EXPECT_EQ(shownPassword, "||||||");
    EXPECT_EQ(lastStatus, "Successfully logged in");
    EXPECT_EQ(frame_->GetLogonUserName(), "trader");
    // The dialog's end and the connected state are separate events, so this one is polled.
    EXPECT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    EXPECT_EQ(server_.GetLoggedOnCount(), 1);
    EXPECT_TRUE(boxes().empty());

    // The digest went to the secret store, the user name to the settings.
    std::string secret = "secret";
    // Reads the digest of bank 0, the bank WriteBank has written. The assertion guards the
    // dereference below.
    const std::optional<PasswordDigest> stored = ServerBankRegistry::ReadPasswordDigest(0);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, PasswordDigest(secret, 0));
    EXPECT_NE(settings_.UserText().find("\"LogonName\"=\"trader\""), std::string::npos);
    ExpectNoFileHolds("secret");
}

TEST_F(LogonServerTest, ARefusedLogonKeepsTheDialogWithTheServersText) {
    // Set before Start, so that the very first attempt is refused.
    server_.RefuseLogons(99, "Account suspended");
    std::vector<std::string> statuses;
    Start([&](platform::Window& window) {
        LogonDialog* dialog = PressConnect(window, "secret");
        ASSERT_NE(dialog, nullptr);
        BaseField& status = FieldOf(*dialog, LogonLayout::kStatusLine);
        BaseField& connect = FieldOf(*dialog, LogonLayout::kConnect);
        // Waits for the text and the button together. The flow writes the status before it enables
        // the input, so the text alone could be seen while Connect is still dead and the next
        // press would be lost.
        ASSERT_TRUE(WaitUntil([&] { return status.GetTitle() == "Account suspended" && connect.IsEnabled(); }))
            << status.GetTitle();
        EXPECT_FALSE(dialog->IsEnded());

        // A wrong password is refused in the session's own words; the dialog stays again.
        server_.AcceptLogons();
        Type(*dialog, LogonLayout::kPassword, "wrong");
        Press(*dialog, LogonLayout::kConnect);
        ASSERT_TRUE(WaitUntil(
            [&] { return status.GetTitle() == LogonFlow::kVerificationFailedText && connect.IsEnabled(); }))
            << status.GetTitle() << " enabled " << connect.IsEnabled();
        EXPECT_FALSE(dialog->IsEnded());

        // The third attempt in the same dialog; the user name typed at first is still in its
        // field, so the password is all that changes.
        Type(*dialog, LogonLayout::kPassword, "secret");
        Press(*dialog, LogonLayout::kConnect);
        ASSERT_TRUE(WaitUntil([&] { return dialog->IsEnded(); }));
        EXPECT_EQ(dialog->GetResult(), LogonDialog::kLogonFinished);
    });
    EXPECT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    EXPECT_TRUE(boxes().empty());
    ExpectNoFileHolds("secret");
    // The refused password must leave no trace either.
    ExpectNoFileHolds("wrong");
}

// Logs on as the user would and leaves the script to the next dialogs.
void LogOnScript(platform::Window& window, const std::string& password) {
    // A refused logon leaves the dialog open, so the wait below then fails the test instead of
    // letting it run on without a session.
    LogonDialog* dialog = PressConnect(window, password);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dialog->IsEnded(); }));
}

// Follows the client log as the log window does.
class CollectedLog final : public LogView {
public:
    // Entries may be added on another thread than the one that reads them, hence the lock here and
    // in Entries.
    void OnEntryAdded(const LogEntry& entry) override {
        std::lock_guard guard(lock_);
        entries_.push_back(entry);
    }
    void OnEntryRemoved(int) override {}
    // Hands out a copy taken under the lock, so callers can walk it at leisure while new entries
    // arrive. Iterators of two separate calls must not be mixed.
    std::vector<LogEntry> Entries() {
        std::lock_guard guard(lock_);
        return entries_;
    }
    // Wants the whole text and the type to match. An incoming line does not satisfy a search for
    // the outgoing one with the same words.
    bool Has(const std::string& text, int32_t type) {
        for (const LogEntry& entry : Entries())
            if (entry.Text == text && entry.Type == type)
                return true;
        return false;
    }

private:
    std::mutex lock_;
    std::vector<LogEntry> entries_;
};

TEST_F(LogonServerTest, TheSessionWritesItsMessagesAndALostConnectionIntoTheClientLog) {
    CollectedLog* collected = new CollectedLog;
    // Registered before Start, so that the first lines of the logon are collected too.
    Log* log = LogManager::GetInstance().RegisterView(collected);
    ASSERT_NE(log, nullptr) << "the client log did not open";
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected() && frame_->IsWorkspaceListReceived(); }));

    // The version check went out and its answer came back, each as a line of its own.
    const std::string request = "server message: PersistentObjectRequestMessage:: ";
    // Each poll looks through all entries afresh and needs one line in each direction.
    // `rfind(request, 0) == 0` is true only when the text begins with the request prefix.
    EXPECT_TRUE(WaitUntil([&] {
        bool out = false, in = false;
        for (const LogEntry& entry : collected->Entries()) {
            out |= entry.Type == LogEntry::kNetMessageOut && entry.Text.rfind(request, 0) == 0;
            in |= entry.Type == LogEntry::kNetMessageIn && entry.Text.rfind(request, 0) == 0;
        }
        return out && in;
    })) << "a request and its reply in the client log";
    const std::string server = "127.0.0.1 :" + std::to_string(server_.GetPort());
    for (const LogEntry& entry : collected->Entries()) {
        if (entry.Text.rfind("server message: ", 0) != 0)
            continue;
        EXPECT_EQ(entry.Server, server) << entry.Text;
        EXPECT_EQ(entry.Level, 0);
    }
    // A fixed copy, so that the emptiness check and back() look at the same list. Its last line is
    // from after the logon and has to carry the user's name.
    const std::vector<LogEntry> afterLogon = collected->Entries();
    ASSERT_FALSE(afterLogon.empty());
    EXPECT_EQ(afterLogon.back().User, "trader");

    // A lost connection is told in the program's words, and the logon that follows is logged too.
    const size_t before = collected->Entries().size();
    server_.DropAll();
    EXPECT_TRUE(WaitUntil([&] { return collected->Has("Disconnected from server.  Reconnecting", LogEntry::kNetMessageIn); }))
        << "the lost connection in the client log";
    EXPECT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    EXPECT_TRUE(WaitUntil([&] { return collected->Entries().size() > before + 2; }));

    // What the log window shows is what the file holds.
    std::vector<LogEntry> stored;
    // Reads the entries back from the log file with a filter left at its defaults, independently
    // of what the view has collected.
    ASSERT_TRUE(log->ReadEntries(stored, LogFilter()));
    bool disconnectStored = false;
    for (const LogEntry& entry : stored)
        disconnectStored |= entry.Text == "Disconnected from server.  Reconnecting" && entry.User == "trader";
    EXPECT_TRUE(disconnectStored);
    // Must come before the delete, or the log would go on calling a view that no longer exists.
    LogManager::GetInstance().UnregisterView(collected);
    delete collected;
}

// Each line of a message names the message's class and what it is about: the logon
// conversation and the lists the server sends say so as the screens' messages do.
TEST_F(LogonServerTest, EveryServerMessageLineOfTheClientLogSaysWhichMessageItIs) {
    CollectedLog* collected = new CollectedLog;
    ASSERT_NE(LogManager::GetInstance().RegisterView(collected), nullptr) << "the client log did not open";
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected() && frame_->IsWorkspaceListReceived(); }));
    const std::string list = "server message: ListTransportMessage:: Update for list ";
    // The workspace list is polled for in the log separately, because the frame's own flag does
    // not prove that its line has reached the view.
    EXPECT_TRUE(WaitUntil([&] {
        for (const LogEntry& entry : collected->Entries())
            if (entry.Type == LogEntry::kNetMessageIn && entry.Text.rfind(list, 0) == 0)
                return true;
        return false;
    })) << "the workspace list in the client log";
    EXPECT_TRUE(collected->Has("server message: LogonMessage:: LogonRequest", LogEntry::kNetMessageOut));
    EXPECT_TRUE(collected->Has("server message: LogonMessage:: LogonAccepted", LogEntry::kNetMessageIn));

    const std::string prefix = "server message: ";
    int lines = 0;
    for (const LogEntry& entry : collected->Entries()) {
        if (entry.Text.rfind(prefix, 0) != 0)
            continue;
        ++lines;
        // For "server message: LogonMessage:: LogonRequest" the rest is "LogonMessage::
        // LogonRequest", 27 characters with ":: " at 12. A class stands before it (12 > 0) and a
        // detail after it (12 + 3 < 27), so the line passes.
        const std::string rest = entry.Text.substr(prefix.size());
        const size_t blank = rest.find(":: ");
        EXPECT_TRUE(blank != std::string::npos && blank > 0 && blank + 3 < rest.size())
            << "a line without class or detail: \"" << entry.Text << "\"";
    }
    // Keeps the loop from passing on a log with no or hardly any message lines.
    EXPECT_GT(lines, 3);
    LogManager::GetInstance().UnregisterView(collected);
    delete collected;
}

TEST_F(LogonServerTest, TheUserLogsOnWithTheKeyboardAloneAndEnterConnects) {
    for (const bool keypad : {false, true}) {
        SCOPED_TRACE(keypad ? "keypad Enter" : "Return");
        // The new program is built before the old one is destroyed. From here on `app_` no longer
        // refers to a live program, so this test goes through `program_`.
        program_ = std::make_unique<TovrikApp>(std::vector<std::string>{"TovrikWorkstation"});
        program_->SetInstanceName("keyboard-test-" + std::to_string(::getpid()) + (keypad ? "-k" : "-r"));
        testing::ScriptedServer server;
        ASSERT_TRUE(server.Start());
        // The bank is written again to name this round's server instead of the fixture's.
        WriteBank(server.GetPort());
        server.PutClientVersions(ApplicationGuid(), serverVersions_);
        std::string typedName;
        ModalLoop::SetScript([&](platform::Window& window) {
            auto* dialog = dynamic_cast<LogonDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            // The dialog opens ready for the name: typing starts its editor.
            ScriptedInput::TypeText(*dialog, "t");
            platform::Window* editor = dialog->GetFieldList()->GetActiveWidget();
            ASSERT_NE(editor, nullptr) << "typing opened no editor";
            ScriptedInput::TypeText(*editor, "rader");
            // Return inside an editor only closes it. The null check below confirms that the key
            // was used up there.
            ScriptedInput::PressKey(*editor, platform::VK_RETURN);
            typedName = ValueOf(*dialog, LogonLayout::kUserName);
            ASSERT_EQ(dialog->GetFieldList()->GetActiveWidget(), nullptr);
            // Moves from the name to the password, where typing has to open a new editor in the
            // same way.
            ScriptedInput::PressKey(*dialog, platform::VK_TAB);
            ScriptedInput::TypeText(*dialog, "s");
            editor = dialog->GetFieldList()->GetActiveWidget();
            ASSERT_NE(editor, nullptr) << "typing opened no password editor";
            ScriptedInput::TypeText(*editor, "ecret");
            ScriptedInput::PressKey(*editor, platform::VK_RETURN);
            // Neither Return so far may have started a logon; only an Enter pressed on the dialog
            // with no editor open does.
            EXPECT_EQ(server.GetConnectionCount(), 0);
            if (keypad)
                ScriptedInput::PressKeypadEnter(*dialog);
            else
                ScriptedInput::PressKey(*dialog, platform::VK_RETURN);
            EXPECT_FALSE(FieldOf(*dialog, LogonLayout::kConnect).IsEnabled());
            ASSERT_TRUE(WaitUntil([&] { return dialog->IsEnded(); })) << "the logon to finish";
            EXPECT_EQ(dialog->GetResult(), LogonDialog::kLogonFinished);
        });
        ASSERT_TRUE(program_->InitInstance());
        EXPECT_TRUE(WaitUntil([&] { return program_->IsServerConnected(); }));
        EXPECT_EQ(typedName, "trader");
        EXPECT_EQ(program_->GetFrame()->GetLogonUserName(), "trader");
        EXPECT_EQ(server.GetLoggedOnCount(), 1);
        std::string secret = "secret";
        // Compares an optional with a value, which is false when nothing is stored, so a missing
        // digest fails here too.
        EXPECT_EQ(ServerBankRegistry::ReadPasswordDigest(0), PasswordDigest(secret, 0));
        // The script refers to this round's server and locals. It is removed first, then the
        // program ends, and the server sees its client go before its own destructor runs.
        ModalLoop::SetScript(nullptr);
        program_.reset();
        EXPECT_TRUE(WaitUntil([&] { return server.GetConnectionCount() == 0; }));
    }
}

TEST_F(LogonServerTest, TheFirstLogonChecksTheClientVersionAndAsksOrCloses) {
    const std::string own = ProgramVersion();
    // An empty `box` means that no box may appear. `closes` tells whether the frame must go away
    // by itself.
    struct Case {
        bool serve;
        std::vector<std::string> versions;
        std::string box;
        bool closes;
    };
    // The box answers OK, which is no Yes: a newer version is declined, a missing one closes.
    const Case cases[] = {
        {true, {own}, "", false},
        {true, {"DEVELOPMENT", "0.0.1"}, "", false},
        {true, {"99.0.0", own},
         "This is version " + own + ".\nThe most recent version on the session server is 99.0.0.\n"
         "Would you like to download?", false},
        {true, {"99.0.0"},
         "This is version " + own + ".\nYou need version 99.0.0 to be compatible.\nWould you like to download now?",
         true},
        {false, {}, "Version info for TovrikWorkstation is not found. Exiting!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.versions));
        boxes().clear();
        // Replaces the fixture's program, so the loop uses `app` below and leaves `app_` alone.
        program_ = std::make_unique<TovrikApp>(std::vector<std::string>{"TovrikWorkstation"});
        program_->SetInstanceName("version-test-" + std::to_string(::getpid()));
        TovrikApp& app = *program_;
        testing::ScriptedServer server;
        ASSERT_TRUE(server.Start());
        WriteBank(server.GetPort());
        if (c.serve)
            server.PutClientVersions(ApplicationGuid(), c.versions);
        ModalLoop::SetScript([](platform::Window& window) { LogOnScript(window, "secret"); });
        ASSERT_TRUE(app.InitInstance());
        // The handle and not the frame pointer is kept, since IsWindow can still be asked about it
        // after the frame is destroyed.
        const platform::HWND frame = app.GetFrame()->GetSafeHwnd();
        // Waits until the version request has reached the server; a check for boxes before that
        // would prove nothing.
        ASSERT_TRUE(WaitUntil([&] {
            return server.GetTranscript().Size() > 0 &&
                   !server.GetTranscript().Of(MessageType::kPersistentObjectRequest).empty();
        }));
        if (c.box.empty()) {
            EXPECT_TRUE(WaitUntil([&] { return app.IsServerConnected(); }));
            // A few more rounds of messages give an unwanted box the chance to show up before the
            // list is checked.
            for (int i = 0; i < 5; ++i)
                platform::GuiApplication::ProcessPendingMessages();
            // The streamed text is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(boxes().empty()) << boxes().front();
        } else {
            EXPECT_TRUE(WaitUntil([&] { return !boxes().empty(); }));
            EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
        }
        // The wait itself gives the result to compare. A close has up to ten seconds to happen;
        // where none is expected the wait runs its full second and must come back false.
        EXPECT_EQ(WaitUntil([&] { return !platform::Window::IsWindow(frame); }, std::chrono::seconds(c.closes ? 10 : 1)),
                  c.closes);
        ModalLoop::SetScript(nullptr);
        program_.reset();
        // Waits for the client's end as TearDown does, because this round's server goes out of
        // scope next.
        EXPECT_TRUE(WaitUntil([&] { return server.GetConnectionCount() == 0; }));
    }
}

// The object requests the server took, by class, in order ("RetrieveObject class 200", ...).
std::vector<std::string> ObjectRequests(testing::ScriptedServer& server) {
    // Cuts each body before " object", so "RetrieveObject class 200 object ..." leaves
    // "RetrieveObject class 200". The blank and the small letter keep the cut from falling inside
    // "RetrieveObject". A body without that word stays whole.
    std::vector<std::string> classes;
    for (const testing::TranscriptEntry& entry : server.GetTranscript().Of(MessageType::kPersistentObjectRequest))
        classes.push_back(entry.body.substr(0, entry.body.find(" object")));
    return classes;
}

// The connection goes while the version check waits for its answer: that is an outage, not a
// missing version. Nothing is shown, the program stays, and the session's own logon after the
// reconnection checks the version again and goes on to the workspace list.
TEST_F(LogonServerTest, AConnectionLostBeforeTheVersionAnswerChecksAgainAfterTheReconnection) {
    // Armed before Start, as the first version check is sent during the logon.
    server_.DropOnNextObjectRequest(testing::kClientObjectClass);
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    const platform::HWND frame = frame_->GetSafeHwnd();
    // The object requests in order: the version checks (class 200), then the workspace list.
    auto objectRequests = [&] { return ObjectRequests(server_); };
    const std::string version = "RetrieveObject class " + std::to_string(testing::kClientObjectClass);
    // Also ends when the window is gone, so a program that wrongly closes fails at the next
    // assertion instead of after 30 seconds.
    ASSERT_TRUE(WaitUntil([&] { return objectRequests().size() >= 3 || !platform::Window::IsWindow(frame); },
                          std::chrono::seconds(30)))
        << server_.GetTranscript().Describe();
    ASSERT_TRUE(platform::Window::IsWindow(frame)) << "the program closed";
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const std::vector<std::string> requests = objectRequests();
    // The wait and the assertion above make sure that three requests are there to compare. The
    // version comes twice, the lost check and its repetition, and only then class 103; requests
    // that follow are left out.
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 3),
              (std::vector<std::string>{version, version, "RetrieveObject class 103"}))
        << server_.GetTranscript().Describe();
    // The user's logon and the session's own after the reconnection.
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kLogon).size(), 2u) << server_.GetTranscript().Describe();
    EXPECT_TRUE(WaitUntil([&] { return frame_->IsWorkspaceListReceived(); })) << "the workspace list";
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

// The logon's answer comes and the server drops the line at once: the version request cannot even
// be sent. That too is an outage, not a missing version: nothing is shown, the program stays, and
// the logon after the reconnection checks the version and goes on to the workspace list.
TEST_F(LogonServerTest, AConnectionGoneBeforeTheVersionRequestIsSentChecksAfterTheReconnection) {
    // Keeps the answer to the next logon back, so the script can decide when it goes out.
    server_.HoldNext(MessageType::kLogon, -1);
    bool goneFirst = false;
    Start([&](platform::Window& window) {
        LogonDialog* dialog = PressConnect(window, "secret");
        ASSERT_NE(dialog, nullptr);
        // The request must have reached the server first, or there would be no held answer to
        // release.
        ASSERT_TRUE(WaitUntil([&] { return !server_.GetTranscript().Of(MessageType::kLogon).empty(); }))
            << "the logon request";
        ServerConnection* session = app_.GetFrame()->GetServerConnection();
        ASSERT_NE(session, nullptr);
        // The answer, then the drop; this thread handles neither until the link is seen down, so
        // that the logon is handled with the connection already gone.
        server_.ReleaseHeld();
        server_.DropAll();
        // Spins with yield instead of WaitUntil, so that this thread does not handle the answer
        // while waiting. The bound ends the loop if the link never goes down.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (session->IsConnected(session->GetConnectionId()) && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        // Asked once more, since the loop also ends on time. The test asserts this after Start:
        // without a dead link it would have checked a different case.
        goneFirst = !session->IsConnected(session->GetConnectionId());
        ASSERT_TRUE(WaitUntil([&] { return dialog->IsEnded(); })) << "the logon dialog's end";
    });
    ASSERT_TRUE(goneFirst) << "the link was not seen down within 10 s";
    const platform::HWND frame = frame_->GetSafeHwnd();
    const std::string version = "RetrieveObject class " + std::to_string(testing::kClientObjectClass);
    // Two requests suffice here, against three when the check itself is cut off: the first version
    // request never reached the server, so it is missing from the transcript.
    ASSERT_TRUE(WaitUntil([&] { return ObjectRequests(server_).size() >= 2 || !platform::Window::IsWindow(frame); },
                          std::chrono::seconds(30)))
        << server_.GetTranscript().Describe();
    ASSERT_TRUE(platform::Window::IsWindow(frame)) << "the program closed";
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const std::vector<std::string> requests = ObjectRequests(server_);
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 2),
              (std::vector<std::string>{version, "RetrieveObject class 103"}))
        << server_.GetTranscript().Describe();
    // Two logons again, the answered one whose line was dropped and the one after the
    // reconnection.
    EXPECT_EQ(server_.GetTranscript().Of(MessageType::kLogon).size(), 2u) << server_.GetTranscript().Describe();
    EXPECT_TRUE(WaitUntil([&] { return frame_->IsWorkspaceListReceived(); })) << "the workspace list";
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

TEST_F(LogonServerTest, TheFirstWorkspaceListMakesTheMailManagerWithoutAskingAnything) {
    // Mail manager and remembered mail logon belong to the process and may be left over from an
    // earlier test. Both are cleared so that this logon has to make the manager itself.
    MailManager::DeleteInstance();
    MainFrame::ForgetMailLogonForTesting();
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return frame_->IsWorkspaceListReceived(); }));
    MailManager* mail = MailManager::GetInstance();
    ASSERT_NE(mail, nullptr);
    // Compared with what the machine has, so the test holds with and without a mail client
    // installed.
    EXPECT_EQ(mail->IsLoggedOn(), MailManager::IsMailClientInstalled());
    EXPECT_TRUE(boxes().empty());
    MailManager::DeleteInstance();
}

TEST_F(LogonServerTest, ANewerClientIsDownloadedUnderTheProgressWindowSavedNeverStartedAndTheProgramCloses) {
    // The own version stays in the list behind a newer one, which makes the update an offer and
    // not a requirement. Must be set before Start hands the list to the server.
    serverVersions_ = {"99.0.0", ProgramVersion()};
    GuidString installer;
    installer.SetFromString(kInstallerGuidText);
    std::vector<std::vector<uint8_t>> parts;
    // 25 parts of 100 bytes, each filled with its own index, make a file of 2500 bytes.
    for (int k = 0; k < 25; ++k)
        parts.push_back(std::vector<uint8_t>(100, static_cast<uint8_t>(k)));
    server_.PutInstaller(installer, parts);
    // Yes to the download question. The second box gets the same answer.
    boxAnswer() = platform::IDYES;
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    // Two boxes are expected: the question, then the message about the saved file. The longer
    // limit leaves time for the download between them.
    ASSERT_TRUE(WaitUntil([&] { return boxes().size() >= 2; }, std::chrono::seconds(30))) << boxes().size();
    EXPECT_EQ(boxes()[0], "This is version " + ProgramVersion() +
                              ".\nThe most recent version on the session server is 99.0.0.\nWould you like to download?");
    EXPECT_EQ(boxes()[1].rfind("The new client was saved as\n", 0), 0u) << boxes()[1];
    EXPECT_NE(boxes()[1].find("\nThis program must be updated"), std::string::npos) << boxes()[1];
    // The progress window came and went, and the frame closes without asking.
    EXPECT_EQ(frame_->GetDownloadProgress(), nullptr);
    const platform::HWND frame = frame_->GetSafeHwnd();
    EXPECT_TRUE(WaitUntil([&] { return !platform::Window::IsWindow(frame); })) << "the frame to close";
    EXPECT_EQ(boxes().size(), 2u);
    // The path is the second line of the box: what follows the first line's break, up to the next
    // one.
    const std::string saved = boxes()[1].substr(std::string("The new client was saved as\n").size());
    const std::string path = saved.substr(0, saved.find('\n'));
    // 25 x 100 bytes, so no part is missing or written twice.
    EXPECT_EQ(std::filesystem::file_size(path), 2500u);
    // The saved file is outside the fixture's care, so the test removes it itself.
    std::filesystem::remove(path);
}

TEST_F(LogonServerTest, APasswordChangeTheServerRefusesShowsItsTextAndKeepsTheDialog) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));

    std::vector<std::string> notices;
    bool visibleAfterRefusal = false;
    ChangePwdDlg* running = nullptr;
    // The script is called again, nested, for the notice that comes up while the password dialog
    // waits. That branch notes the title and text and presses field 2 to dismiss it, so the outer
    // wait can go on.
    ModalLoop::SetScript([&](platform::Window& window) {
        if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
            notices.push_back(box->GetFieldList()->GetRootField().GetTitle() + ": " +
                              box->GetFieldList()->FindField(4)->GetTitle());
            Press(*box, 2);
            return;
        }
        auto* dialog = dynamic_cast<ChangePwdDlg*>(&window);
        ASSERT_NE(dialog, nullptr);
        running = dialog;
        EXPECT_EQ(ValueOf(*dialog, ChangePasswordLayout::kUserName), "trader");
        // The confirmation first: only the last of the three entries makes the dialog ready.
        Type(*dialog, ChangePasswordLayout::kConfirmation, "better");
        Type(*dialog, ChangePasswordLayout::kNewPassword, "better");
        // Two of the three entries are not enough. The old password comes last here, which shows
        // that readiness does not hang on the order of typing.
        EXPECT_FALSE(dialog->IsReady());
        Type(*dialog, ChangePasswordLayout::kOldPassword, "guessed");
        EXPECT_TRUE(dialog->IsReady());
        // Seven bars for the seven letters of "guessed".
        EXPECT_EQ(ValueOf(*dialog, ChangePasswordLayout::kOldPassword), "|||||||");
        Press(*dialog, ChangePasswordLayout::kOk);
        ASSERT_TRUE(WaitUntil([&] { return !dialog->IsWaiting(); }));
        // Noted while the dialog still runs, before Cancel ends it.
        visibleAfterRefusal = dialog->IsWindowVisible() && !dialog->IsEnded();
        // The refusal leaves the dialog open, so DoModal returns only because of this press.
        Press(*dialog, ChangePasswordLayout::kCancel);
    });
    ChangePwdDlg dialog("trader", frame_->GetServerConnection(), frame_);
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // The window the script saw is this very dialog and not another one opened by the program.
    EXPECT_EQ(running, &dialog);
    EXPECT_TRUE(visibleAfterRefusal);
    EXPECT_EQ(notices, std::vector<std::string>{"Change Password: Old password does not match"});
    // The stored digest is still the one of the logon.
    std::string secret = "secret";
    EXPECT_EQ(ServerBankRegistry::ReadPasswordDigest(0), PasswordDigest(secret, 0));
}

TEST_F(LogonServerTest, ATimedOutRequestTheFrameIsToldOfFailsItsCommandAsTimedOut) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    // With the answer held back the command stays open until the test has it time out.
    server_.HoldNext(MessageType::kChangePassword, -1);

    std::vector<std::string> notices;
    bool visibleAfterTimeOut = false;
    ModalLoop::SetScript([&](platform::Window& window) {
        if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
            notices.push_back(box->GetFieldList()->FindField(4)->GetTitle());
            Press(*box, 2);
            return;
        }
        auto* dialog = dynamic_cast<ChangePwdDlg*>(&window);
        ASSERT_NE(dialog, nullptr);
        Type(*dialog, ChangePasswordLayout::kOldPassword, "secret");
        Type(*dialog, ChangePasswordLayout::kNewPassword, "better");
        Type(*dialog, ChangePasswordLayout::kConfirmation, "better");
        Press(*dialog, ChangePasswordLayout::kOk);
        // The request has to be in the transcript before back() may read its transaction.
        ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kChangePassword, -1, 1)) << "the change request";
        const std::string transaction = server_.GetTranscript().Of(MessageType::kChangePassword).back().transaction;
        // Takes the number after the '#': a transaction ending in "#17" gives 17. The frame is
        // told of the timed-out request by this number.
        const uint32_t number = static_cast<uint32_t>(std::stoul(transaction.substr(transaction.find('#') + 1)));
        EXPECT_TRUE(dialog->IsWaiting());
        // Posts the message that reports a timed-out request, so the test need not sit through a
        // real time limit.
        frame_->PostMessage(MainFrameMessage::ConnectionCommand, number);
        ASSERT_TRUE(WaitUntil([&] { return !dialog->IsWaiting(); })) << "the command to fail";
        visibleAfterTimeOut = dialog->IsWindowVisible() && !dialog->IsEnded();
        Press(*dialog, ChangePasswordLayout::kCancel);
    });
    ChangePwdDlg dialog("trader", frame_->GetServerConnection(), frame_);
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    // Exactly one notice, so the timeout is told once and not as a refusal by the server.
    EXPECT_EQ(notices, std::vector<std::string>{"Request Timed Out"});
    EXPECT_TRUE(visibleAfterTimeOut);
    // The late answer finds no command and changes nothing.
    server_.ReleaseHeld();
    std::string secret = "secret";
    EXPECT_EQ(ServerBankRegistry::ReadPasswordDigest(0), PasswordDigest(secret, 0));
}

TEST_F(LogonServerTest, TheInternetCheckDropsTheSessionShowsTheStateAndConnectsAgain) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected() && server_.GetLoggedOnCount() == 1; }));
    ASSERT_TRUE(boxes().empty());
    uint32_t flags = 0;
    // Asks for the state in the same way as the expected texts describe it, so the test fits a
    // machine with or without internet access.
    const bool online = platform::GetInternetConnectedState(flags);
    // SendMessage returns when the frame has handled the check, so all three boxes are already in
    // the list.
    frame_->SendMessage(MainFrameMessage::ForceInternetCheck);
    const std::vector<std::string> expected{
        "Posted force internet connection.\n",
        "Connection state " + std::to_string(online ? 1 : 0) + " & connection value " + std::to_string(flags),
        online ? "Initiating connection" : "Can not establish internet connection.\n"};
    EXPECT_EQ(boxes(), expected);
    // The session went and comes back by itself, logged on with the stored name and digest.
    EXPECT_TRUE(WaitUntil([&] { return server_.GetTranscript().Of(MessageType::kLogon).size() >= 2; }))
        << "a second logon";
    EXPECT_TRUE(WaitUntil([&] { return app_.IsServerConnected() && server_.GetLoggedOnCount() == 1; }));
}

TEST_F(LogonServerTest, AnAcceptedPasswordChangeStoresTheNewDigestAndEndsWithOk) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));

    std::vector<std::string> notices;
    ModalLoop::SetScript([&](platform::Window& window) {
        if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
            notices.push_back(box->GetFieldList()->FindField(4)->GetTitle());
            Press(*box, 2);
            return;
        }
        auto* dialog = dynamic_cast<ChangePwdDlg*>(&window);
        ASSERT_NE(dialog, nullptr);
        // A mismatch is reported and nothing is sent.
        Type(*dialog, ChangePasswordLayout::kOldPassword, "secret");
        Type(*dialog, ChangePasswordLayout::kNewPassword, "better");
        Type(*dialog, ChangePasswordLayout::kConfirmation, "butter");
        Press(*dialog, ChangePasswordLayout::kOk);
        // The differing entries were caught before sending: no command is running.
        EXPECT_FALSE(dialog->IsWaiting());
        // Only the confirmation is typed again; the other two entries have to survive the
        // mismatch.
        Type(*dialog, ChangePasswordLayout::kConfirmation, "better");
        Press(*dialog, ChangePasswordLayout::kOk);
        ASSERT_TRUE(WaitUntil([&] { return dialog->IsEnded(); }));
    });
    ChangePwdDlg dialog("trader", frame_->GetServerConnection(), frame_);
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    // One notice, for the mismatch; the accepted change itself reports nothing through this box.
    EXPECT_EQ(notices, std::vector<std::string>{ChangePwdDlg::kMismatchText});
    std::string better = "better";
    EXPECT_EQ(ServerBankRegistry::ReadPasswordDigest(0), PasswordDigest(better, 0));
    // The session logs on again with the new password.
    EXPECT_TRUE(WaitUntil([&] { return server_.GetLoggedOnCount() == 1 && app_.IsServerConnected(); }));
    // Neither the new password nor the replaced one may be found in a file, in plain form or as a
    // digest.
    ExpectNoFileHolds("better");
    ExpectNoFileHolds("secret");
}

TEST_F(LogonServerTest, ApplyAndReconnectSavesTheOpenImagesFirstThenLogsOnAgain) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    // The logon has used the flag up. If it were still set, the check near the end could not tell
    // that the reconnection set it again.
    ASSERT_FALSE(frame_->GetLogonFlow().IsFirstLogonPending());

    std::vector<std::string> steps;
    ModalLoop::SetScript([&](platform::Window& window) {
        auto& dialog = dynamic_cast<ServerConfigDlg&>(window);
        // A live session is what makes a password change possible; after the session has ended the
        // same button is disabled.
        EXPECT_TRUE(dialog.GetFieldList()->FindField(ServerConfigLayout::kChangePassword)->IsEnabled());
        Press(dialog, ServerConfigLayout::kApplyAndReconnect);
    });
    ServerConfigDlg dialog(frame_->GetServerConnection(), frame_);
    ServerConfigDlg::ReconnectHooks hooks;
    // Notes the connection state at the moment of saving. Saving has to come before the session is
    // dropped, as the server could not take the images afterwards.
    hooks.saveOpenImages = [&] {
        steps.push_back(app_.IsServerConnected() ? "save while connected" : "save while not connected");
    };
    // Marks the next logon as a first one, so that it runs the first logon steps again.
    hooks.reconnected = [&](bool) {
        steps.push_back("reconnected");
        frame_->GetLogonFlow().SetFirstLogonPending(true);
    };
    // The hooks must be in place before DoModal, which runs the script and with it the press on
    // Apply.
    dialog.SetReconnectHooks(std::move(hooks));
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(steps, (std::vector<std::string>{"save while connected", "reconnected"}));
    // The session logs on again with the stored name and digest, and that logon is a first one.
    EXPECT_TRUE(WaitUntil([&] { return !frame_->GetLogonFlow().IsFirstLogonPending(); }));
    EXPECT_TRUE(WaitUntil([&] { return app_.IsServerConnected() && server_.GetLoggedOnCount() == 1; }));
    EXPECT_TRUE(boxes().empty());
}

// Quitting ends the session while the Options hub may still be up: the connection settings opened
// from the hub afterwards go without a session instead of with the one that ended.
TEST_F(LogonServerTest, ConnectionSettingsOpenedFromTheHubAfterTheSessionEndedGoWithoutIt) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    bool settingsShown = false;
    // Starts as true, so the check for false passes only if the script has really read the button.
    bool changePasswordEnabled = true;
    // The last argument runs while the hub is up and ends the session; only then are the settings
    // opened. They have to look up the connection at that point and not use one taken earlier.
    OpenSettingsFromTheHub(
        *frame_,
        [&](ServerConfigDlg& settings) {
            settingsShown = true;
            changePasswordEnabled = FieldOf(settings, ServerConfigLayout::kChangePassword).IsEnabled();
            // Escape leaves the settings without applying anything.
            platform::ScriptedInput::PressKey(settings, platform::VK_ESCAPE);
        },
        [&] { app_.GetImageHost(BaseApp::kDefaultServer)->DestroyConnection(); });
    EXPECT_TRUE(settingsShown);
    EXPECT_FALSE(changePasswordEnabled);
    EXPECT_EQ(frame_->GetServerConnection(), nullptr);
}

TEST_F(LogonServerTest, TheServerSettingsMessageOpensTheDialogOverTheFrame) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    bool opened = false;
    ModalLoop::SetScript([&](platform::Window& window) {
        // Any other kind of window gives a null cast and leaves the flag false. Escape is pressed
        // in either case, so the test does not hang.
        opened = dynamic_cast<ServerConfigDlg*>(&window) != nullptr;
        platform::ScriptedInput::PressKey(window, platform::VK_ESCAPE);
    });
    // The message is answered with the dialog's result, so the call returns only after Escape has
    // closed it.
    EXPECT_EQ(frame_->SendMessage(MainFrameMessage::ServerSettings), platform::IDCANCEL);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(app_.IsServerConnected());
}

// The bank of a fresh user names its server without a retry count: the session uses 0 and
// writes it back, and the connection settings show what is stored.
TEST_F(LogonServerTest, AServerWithoutAStoredRetryCountIsUsedAndShownWithZero) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    const std::vector<ServerEntry> servers = frame_->GetServerConnection()->GetServers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].retry, 0);
    // The bank was written without this value, so finding it shows that the program has stored its
    // zero.
    EXPECT_NE(settings_.UserText().find("\"Retry\"=\"0\""), std::string::npos) << settings_.UserText();

    bool settingsShown = false;
    int shownRetry = 0;
    int retryState = -1;
    OpenSettingsFromTheHub(*frame_, [&](ServerConfigDlg& settings) {
        settingsShown = true;
        shownRetry = FieldOf(settings, ServerConfigLayout::kServerRetries).GetIntValue();
        retryState = FieldOf(settings, ServerConfigLayout::kServerRetries).GetState();
        platform::ScriptedInput::PressKey(settings, platform::VK_ESCAPE);
    });
    // `shownRetry` starts at the very value expected below, so this assertion is needed to prove
    // that it was read from the dialog.
    ASSERT_TRUE(settingsShown);
    EXPECT_EQ(shownRetry, 0);
    // The number alone does not settle it: the state has to show that the field holds a value and
    // is not blank.
    EXPECT_NE(retryState, BaseField::kStateBlank);
}

// The message pane shows each connect attempt; after the logon it must not still read as one.
TEST_F(LogonServerTest, AfterTheLogonTheMessagePaneNoLongerShowsTheConnectAttempt) {
    BaseStatusBar& bar = BaseStatusBar::GetInstance();
    // The status bar is one object for the whole process, so text from an earlier test is cleared
    // first.
    bar.SetPaneTextAndTip(BaseStatusBar::kMessagePane, "");
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    // Handles pane texts still waiting in the queue, so the last one written is what gets
    // compared.
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(bar.GetPaneText(BaseStatusBar::kMessagePane), "Successfully logged in");
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

// The program started with a screen to open shows it once the user has logged on.
class OpenScreenOnLogonTest : public LogonServerTest {
protected:
    // "42:1" is screen id and version, in the form that ScreenRequest::Parse accepts.
    OpenScreenOnLogonTest() : LogonServerTest({"TovrikWorkstation", "-openScreen", "42:1"}) {}
    void SetUp() override {
        // Screens are added before the base SetUp starts the server, so they are there for the
        // first client.
        server_.Screens().AddFixtureScreens();
        LogonServerTest::SetUp();
    }
};

TEST_F(OpenScreenOnLogonTest, TheScreenOpensInAnImageFrameAfterTheLogon) {
    CommandLineInfo info;
    // Parsed here so that the request can be checked before the program starts.
    app_.ParseCommandLine(info);
    ASSERT_TRUE(app_.GetScreenToOpen().has_value());
    Start([&](platform::Window& window) { LogOnScript(window, "secret"); });
    TovrikView* view = nullptr;
    // The condition also stores the view it finds, so the view tested is the one that ended the
    // wait.
    ASSERT_TRUE(WaitUntil([&] { return (view = FindLiveImageView()) != nullptr; }));
    // The request has been used up, so a later logon does not open the screen again.
    EXPECT_FALSE(app_.GetScreenToOpen().has_value());
    EXPECT_EQ(view->GetScreenId(), testing::FixtureScreens::kQuoteScreen);
    EXPECT_EQ(view->GetDisplayFieldList(), view->GetImageFields());
    BaseField* bid = view->GetImageFields()->FindField(testing::FixtureScreens::kBidField);
    ASSERT_NE(bid, nullptr);
    // 99.25 is the fixture's value for this field; it proves that data has arrived and not just an
    // empty screen.
    EXPECT_DOUBLE_EQ(bid->GetDoubleValue(), 99.25);
    // One image on the server: the screen was requested once only.
    EXPECT_EQ(server_.GetImageGuids().size(), 1u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(OpenScreenOnLogonTest, ApplyAndReconnectFromTheHubSavesLastAndKeepsTheScreensOnlyWhenAskedToRevive) {
    // The same class number as the workspace list request that follows the version check.
    constexpr uint32_t kWorkspaceType = 103;
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return FindLiveImageView() != nullptr && frame_->IsWorkspaceListReceived(); }));
    // The rounds build on each other: the second needs the one live screen that the first has
    // brought back.
    for (const bool revive : {false, true}) {
        SCOPED_TRACE(revive ? "revive" : "no revive");
        // Counted anew in each round, so that the wait below looks for a logon made after this
        // point.
        const size_t logons = server_.GetTranscript().Of(MessageType::kLogon).size();
        std::string current;
        bool settingsShown = false;
        OpenSettingsFromTheHub(*frame_, [&](ServerConfigDlg& settings) {
            settingsShown = true;
            current = FieldOf(settings, ServerConfigLayout::kCurrentlyUsing).GetTitle();
            if (revive) {
                // On the box itself, at the left of its field.
                const platform::RECT& box = FieldOf(settings, ServerConfigLayout::kReviveImages).GetRect();
                // Clicks 8 units in from the left edge at half height: with top 20 and bottom 40
                // that is y = 30.
                ScriptedInput::Click(settings, platform::POINT{box.left + 8, (box.top + box.bottom) / 2});
            }
            // Checked in both rounds, so the box must also start out cleared when nobody clicks
            // it.
            EXPECT_EQ(FieldOf(settings, ServerConfigLayout::kReviveImages).GetIntValue(), revive ? 1 : 0);
            Press(settings, ServerConfigLayout::kApplyAndReconnect);
        });
        ASSERT_TRUE(settingsShown);
        EXPECT_EQ(current, "Currently Using 127.0.0.1  :  Has 1 Images Running");
        // "Last" went to the server before the reconnection; without reviving the tabs start empty.
        EXPECT_TRUE(server_.FindObjectByName(kWorkspaceType, "Last").has_value());
        // With reviving, the frame must still be there right after the dialog. Without it, the
        // frames go away in their own time, so that case is polled.
        if (revive)
            EXPECT_EQ(ImageChildFrame::AllFrames().size(), 1u);
        else
            EXPECT_TRUE(WaitUntil([] { return ImageChildFrame::AllFrames().empty(); })) << "the tabs to be reset";
        // A higher count and a live connection together mark the new session; either alone could
        // still describe the old one.
        ASSERT_TRUE(WaitUntil([&] {
            return server_.GetTranscript().Of(MessageType::kLogon).size() > logons && app_.IsServerConnected();
        })) << "the logon after the reconnection";
        // The next logon counts as a first one: the workspace comes back, and the screen is live.
        ASSERT_TRUE(WaitUntil([&] { return FindLiveImageView() != nullptr && frame_->IsWorkspaceListReceived(); }))
            << "the screen live again";
        // One frame in both rounds: the restored workspace must not add a second copy to a revived
        // screen.
        EXPECT_EQ(ImageChildFrame::AllFrames().size(), 1u);
    }
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

// The server asks the logged-on program to show a screen: its view manager opens an image view.
class ServerAsksForAScreenTest : public LogonServerTest {
protected:
    void SetUp() override {
        // The server must know the screens before it can ask for one, so they are added before it
        // starts.
        server_.Screens().AddFixtureScreens();
        LogonServerTest::SetUp();
    }
};

TEST_F(ServerAsksForAScreenTest, ImageCreateRequestOpensTheScreenInAnImageFrame) {
    Start([&](platform::Window& window) { LogOnScript(window, "secret"); });
    ServerImages* host = nullptr;
    // Waits for the list of stock images as well as the host; the request below names a screen
    // from that list.
    ASSERT_TRUE(WaitUntil([&] {
        host = ServerConnectionDirectory::FindImageHost(ImageHost::kApplicationServer);
        return host && host->GetStockImages().GetRowCount() > 0;
    }));
    ASSERT_TRUE(server_.SendImageCreateRequest(testing::FixtureScreens::kQuoteScreen,
                                               testing::FixtureScreens::kVersion, "Desk 7", ""));
    TovrikView* view = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (view = FindLiveImageView()) != nullptr; }));
    EXPECT_EQ(view->GetScreenId(), testing::FixtureScreens::kQuoteScreen);
    // Screen id and version must be those the server asked for, not just some version of the
    // screen.
    EXPECT_EQ(view->GetVersion(), testing::FixtureScreens::kVersion);
    EXPECT_EQ(host->GetUsedImages().GetImageState(view), UsedImages::kActive);
    ImageChildFrame* frame = ApplicationViewShell::FrameOf(view);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    // The server holds one image and it carries this view's id, so both sides speak of the same
    // one.
    EXPECT_EQ(server_.GetImageGuids(), std::vector<GuidString>{view->GetImageGuid()});
    EXPECT_TRUE(boxes().empty());
}

// The user opens a screen through the open-image dialog: a live image view in its frame.
using OpenCommandServerTest = ServerAsksForAScreenTest;

TEST_F(OpenCommandServerTest, ScreenCreatedThroughTheOpenDialogAppearsLiveInAFrame) {
    Start([](platform::Window& window) { LogOnScript(window, "secret"); });
    ASSERT_TRUE(WaitUntil([&] { return app_.IsServerConnected(); }));
    ServerImages* host = ServerConnectionDirectory::FindImageHost(BaseApp::kDefaultServer);
    ASSERT_NE(host, nullptr);
    // The dialog offers what the stock list holds, so it must be filled before the dialog opens.
    ASSERT_TRUE(WaitUntil([&] { return host->GetStockImages().GetRowCount() > 0; }));
    std::vector<int32_t> screens;
    ModalLoop::SetScript([&](platform::Window& window) {
        auto* dialog = dynamic_cast<OpenDialog*>(&window);
        ASSERT_NE(dialog, nullptr);
        const auto& offered = dialog->GetSubGroups();
        for (const OpenDialog::SubGroupInfo& screen : offered)
            screens.push_back(screen.screenId);
        const auto quote = std::find(screens.begin(), screens.end(), testing::FixtureScreens::kQuoteScreen);
        ASSERT_NE(quote, screens.end());
        // Screen buttons are numbered from kFirstScreen in the order offered: a screen in third
        // place has kFirstScreen + 2. This holds only while `screens` keeps the dialog's order.
        Press(*dialog, OpenDialogLayout::kFirstScreen + static_cast<int32_t>(quote - screens.begin()));
        Press(*dialog, OpenDialogLayout::kCreateNew);
    });
    // Returns after the dialog has closed, so `screens` is complete for the count below.
    frame_->SendMessage(platform::WM_COMMAND, MainFrame::ID_FILE_OPEN);
    // Each stock image must be offered once, with none left out.
    EXPECT_EQ(static_cast<int>(screens.size()), host->GetStockImages().GetRowCount());
    TovrikView* view = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (view = FindLiveImageView()) != nullptr; }));
    EXPECT_EQ(view->GetScreenId(), testing::FixtureScreens::kQuoteScreen);
    // Opening through the dialog has to register the view as active with its host, just as a
    // request from the server does.
    EXPECT_EQ(host->GetUsedImages().GetImageState(view), UsedImages::kActive);
    ImageChildFrame* frame = ApplicationViewShell::FrameOf(view);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    BaseField* bid = view->GetImageFields()->FindField(testing::FixtureScreens::kBidField);
    ASSERT_NE(bid, nullptr);
    EXPECT_DOUBLE_EQ(bid->GetDoubleValue(), 99.25);
    EXPECT_EQ(server_.GetImageGuids(), std::vector<GuidString>{view->GetImageGuid()});
    EXPECT_TRUE(boxes().empty());
}

// Checks the text form of a screen request by itself, without program or server.
TEST(ScreenRequestTest, OnlySidColonVersionNamesAScreen) {
    struct Case {
        const char* text;
        bool valid;
        int32_t screenId;
        int32_t version;
    };
    // The version may be 0 but the screen id must be above it: "7:0" is valid, "0:1" and "-3:1"
    // are not. A missing part, letters or a third part make the whole text invalid, so "42:1:2" is
    // not read as "42:1".
    const Case cases[] = {{"42:1", true, 42, 1}, {"7:0", true, 7, 0},  {"42", false, 0, 0},
                          {"0:1", false, 0, 0},  {"-3:1", false, 0, 0}, {"42:x", false, 0, 0},
                          {":1", false, 0, 0},   {"42:1:2", false, 0, 0}, {"", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ScreenRequest> parsed = ScreenRequest::Parse(c.text);
        // Ends the test on a wrong verdict; the values are then compared only for texts that were
        // accepted.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (parsed) {
            EXPECT_EQ(parsed->screenId, c.screenId);
            EXPECT_EQ(parsed->version, c.version);
        }
    }
}

} // namespace
} // namespace TheTovrik
