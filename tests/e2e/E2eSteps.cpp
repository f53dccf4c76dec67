/*
 * Steps shared by end-to-end tests that drive the running program from outside. A step sends a
 * text request through WorkstationRun::Ask or clicks and types into fields, then polls with
 * WaitUntil until the effect shows, since the program works on in its own time. Windows are
 * recognised by the field ids they contain. Steps returning a value report failures without
 * stopping the test, so their callers check for an empty result; void steps use fatal assertions.
 * PreloadedDisk, OwnXServer and the environment helpers prepare the surroundings and have to come
 * before the program starts.
 */
#include "e2e/E2eSteps.h"
#include "e2e/XWindows.h"

#include "app/FrameMetrics.h"
#include "app/OptionsDialog.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/PreferenceLayouts.h"
#include "dialogs/WorkspaceLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <unistd.h>

namespace TheTovrik::e2e {

// Returns the first enabled window that contains all the ids, or an empty string. Further fields
// do not prevent a match, so the ids given have to tell the wanted window from others that may be
// open.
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

// Sends the command and waits for the window that answers it. A timeout is recorded with the list
// of open windows but does not stop the test; the caller has to check for an empty string.
std::string DialogOfCommand(WorkstationRun& run, int command, const std::vector<int>& ids, const char* what) {
    std::string dialog;
    EXPECT_EQ(run.Ask("command " + std::to_string(command)), std::vector<std::string>{"OK"});
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        dialog = WindowWithFields(run, ids);
        return !dialog.empty();
    })) << what << ": " << ::testing::PrintToString(run.Ask("windows"));
    return dialog;
}

namespace {

bool LocaleInstalled(const char* name) {
    // Creates a separate locale object and frees it again, so the test's own locale stays
    // unchanged. A null result means the system does not have the locale.
    const locale_t locale = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (!locale)
        return false;
    ::freelocale(locale);
    return true;
}

} // namespace

void InEachUserLocale(const std::function<void(const char* locale)>& steps) {
    std::string missing;
    for (const char* locale : {"de_DE.UTF-8", "tr_TR.UTF-8"}) {
        SCOPED_TRACE(locale);
        if (LocaleInstalled(locale))
            steps(locale);
        else
            missing += std::string(" ") + locale;
        // A fatal assertion inside steps leaves only steps, so it has to be looked for here to
        // keep the second locale from running.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Comes after the loop so that an installed locale is still tested; with one of the two
    // missing, a test that passed is reported as skipped.
    if (!missing.empty())
        GTEST_SKIP() << "not installed (scripts/setup makes them):" << missing;
}

std::string OpenSaveWorkspaceDialog(WorkstationRun& run) {
    constexpr int kSaveWorkspaceCommand = 32804;
    return DialogOfCommand(run, kSaveWorkspaceCommand, {SaveWorkspaceLayout::kWorkspaceName, SaveWorkspaceLayout::kOk},
                           "the Save Workspace dialog");
}

void PressOkOnSaveWorkspace(WorkstationRun& run) {
    const std::string dialog = OpenSaveWorkspaceDialog(run);
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(run.ClickField(dialog, SaveWorkspaceLayout::kOk));
}

void SaveWorkspaceAs(WorkstationRun& run, const std::string& name) {
    const std::string dialog = OpenSaveWorkspaceDialog(run);
    ASSERT_FALSE(dialog.empty());
    // A window manager activates the dialog some time after it shows: an editor opened before then
    // closes as it does.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("active " + dialog) == std::vector<std::string>{"1"}; }))
        << "the Save Workspace dialog active";
    ASSERT_TRUE(run.TypeIntoField(dialog, SaveWorkspaceLayout::kWorkspaceName, name));
    // Enter has taken the name and closed its editor before OK is pressed.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        const std::optional<ShownField> typed = run.Field(dialog, SaveWorkspaceLayout::kWorkspaceName);
        return run.Ask("editor " + dialog) == std::vector<std::string>{"0"} && typed && typed->text == name;
    })) << "the name taken: " << ::testing::PrintToString(run.Ask("fields " + dialog));
    // The status of an earlier save stays until this one begins: it counts once the server has this
    // one (the status says it is under way until its answer is in).
    const auto saves = [&] {
        const std::vector<std::string> lines = run.Transcript();
        return CountLines(lines, "StoreObject class 103") + CountLines(lines, "UpdateObject class 103");
    };
    // Counted before the click: a quick save could otherwise already be in the count, and the wait
    // for a higher one would never end well.
    const size_t before = saves();
    ASSERT_TRUE(run.ClickField(dialog, SaveWorkspaceLayout::kOk));
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] { return saves() > before && Contains(run.Status(), "Save workspace succeeded"); }))
        << ::testing::PrintToString(run.Status()) << "\nboxes: " << ::testing::PrintToString(run.Ask("boxes"))
        << "\ntranscript: " << ::testing::PrintToString(run.Transcript());
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Waits until the screen's view has received at least one update and returns a copy from that
// moment, so later updates do not show in it. After a timeout the copy is a default one and the
// failure is recorded.
ShownView LiveViewOf(WorkstationRun& run, int screen) {
    ShownView live;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        for (const ShownView& view : run.Views()) {
            if (view.screenId == screen && view.updates > 0) {
                live = view;
                return true;
            }
        }
        return false;
    })) << "screen " << screen << " live: " << ::testing::PrintToString(run.Ask("views"));
    return live;
}

void OpenScreen(WorkstationRun& run, int screen, int version) {
    const std::string request = "open " + std::to_string(screen) + " " + std::to_string(version);
    std::vector<std::string> answer;
    // The request is sent again on each poll until the program accepts it. The last answer is kept
    // for the failure message.
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return (answer = run.Ask(request)) == std::vector<std::string>{"OK"}; }))
        << request << ": " << ::testing::PrintToString(answer);
}

std::string TypeCredentials(WorkstationRun& run, const std::string& user) {
    std::string dialog;
    const bool shown = WorkstationRun::WaitUntil([&] {
        dialog = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kPassword, LogonLayout::kConnect});
        return !dialog.empty();
    });
    EXPECT_TRUE(shown) << run.ProgramOutput();
    // The chain stops at the first step that fails, so a password is not typed after a failed
    // name, and the dialog is returned only when both went in. Connect is left to the caller.
    const bool typed = shown && run.TypeIntoField(dialog, LogonLayout::kUserName, user) &&
                       run.TypeIntoField(dialog, LogonLayout::kPassword, "secret");
    EXPECT_TRUE(typed) << "the name and password typed into the logon dialog: " << run.TypingFailure()
                       << "\nwindows: " << ::testing::PrintToString(run.Ask("windows"))
                       << "\nwindows gone: " << ::testing::PrintToString(run.Ask("gone"));
    return typed ? dialog : std::string();
}

// Counts lines, not occurrences: a line containing the text twice adds 1.
size_t CountLines(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

void LogOn(WorkstationRun& run, const std::string& user) {
    const std::string dialog = TypeCredentials(run, user);
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(run.ClickField(dialog, LogonLayout::kConnect));
    // A logon that never connects says where each side stands: the status tells a refusal from a
    // silence, and the stacks of both programs a thread that is held from one that waits.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return run.IsConnected(); }))
        << "status: " << ::testing::PrintToString(run.Status()) << "\ntranscript:\n"
        << ::testing::PrintToString(run.Transcript()) << "\nprogram:\n" << run.ProgramOutput()
        << "\nprogram's log (end):\n" << Tail(ReadWholeFile(run.LogPath()), 4000) << "\nprogram's stacks:\n"
        << run.ProgramStacks() << "\nserver's stacks:\n" << run.ServerStacks();
}

void ConfirmQuit(WorkstationRun& run) {
    ASSERT_EQ(run.Ask("command " + std::to_string(kExitCommand)), std::vector<std::string>{"OK"});
    std::string box;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        box = WindowWithFields(run, {MessageBoxLayout::kText, MessageBoxLayout::kMiddleButton});
        return !box.empty();
    })) << "no quit question came";
    const std::optional<ShownField> text = run.Field(box, MessageBoxLayout::kText);
    ASSERT_TRUE(text.has_value());
    // Other message boxes have the same fields, so the text has to be compared before the button
    // is pressed.
    ASSERT_EQ(text->text, kQuitQuestion);
    ASSERT_TRUE(run.ClickField(box, MessageBoxLayout::kMiddleButton));
}

bool IsMainFrame(const ShownWindow& window) {
    return window.title.starts_with("The Tovrik Apps Desktop v");
}

const char* QuitPathName(QuitPath path) {
    return path == QuitPath::ExitCommand ? "the Exit command" : "the main frame's close box";
}

// Starts quitting in one of two ways and returns whether the request was accepted, which says
// nothing yet about the program ending. Without a main frame the close box path returns false.
bool ChooseQuit(WorkstationRun& run, QuitPath path) {
    if (path == QuitPath::ExitCommand)
        return run.Ask("command " + std::to_string(kExitCommand)) == std::vector<std::string>{"OK"};
    const std::vector<ShownWindow> windows = run.Windows();
    const auto main = std::find_if(windows.begin(), windows.end(), IsMainFrame);
    return main != windows.end() && run.Ask("closebox " + main->hwnd) == std::vector<std::string>{"OK"};
}

// Unlike ConfirmQuit it records no failure and presses nothing, so a test can also use it to show
// that no question comes within the limit. Boxes with another text are passed over while the wait
// goes on.
std::string QuitQuestionWithin(WorkstationRun& run, std::chrono::milliseconds limit) {
    std::string question;
    WorkstationRun::WaitUntil(
        [&] {
            const std::string box = WindowWithFields(run, {MessageBoxLayout::kText, MessageBoxLayout::kMiddleButton});
            const std::optional<ShownField> text = box.empty() ? std::nullopt : run.Field(box, MessageBoxLayout::kText);
            if (text && text->text == kQuitQuestion)
                question = box;
            return !question.empty();
        },
        limit);
    return question;
}

void Quit(WorkstationRun& run) {
    // A fatal assertion in ConfirmQuit returns from that function alone; without this check the
    // wait for the exit would still begin.
    ASSERT_NO_FATAL_FAILURE(ConfirmQuit(run));
    const std::optional<int> code = run.WaitForProgramExit();
    ASSERT_TRUE(code.has_value()) << "the program did not end; windows:\n"
                                  << ::testing::PrintToString(run.Ask("windows")) << "\ntranscript:\n"
                                  << ::testing::PrintToString(run.Transcript());
    EXPECT_EQ(*code, 0) << run.ProgramOutput();
}

// Reads a one-line answer as whole numbers and stops at the first thing that is not one: "12 7 x
// 3" gives 12 and 7. An error or an answer of several lines gives an empty list, so callers check
// the size.
std::vector<int> AskNumbers(WorkstationRun& run, const std::string& question) {
    const std::vector<std::string> answer = run.Ask(question);
    std::vector<int> values;
    if (answer.size() != 1 || answer[0].starts_with("ERR"))
        return values;
    std::istringstream in(answer[0]);
    for (int value = 0; in >> value;)
        values.push_back(value);
    return values;
}

std::vector<int> FramePlace(WorkstationRun& run, const std::string& frame) {
    return AskNumbers(run, "place " + frame);
}

// The framestate answer starts with 1 for a minimised frame and ends with 1 for a shown one, so "1
// 0" is minimised and not shown. Any other form of answer counts as false in both checks.
bool IsMinimised(WorkstationRun& run, const std::string& frame) {
    const std::vector<std::string> answer = run.Ask("framestate " + frame);
    return answer.size() == 1 && answer[0].starts_with("1 ");
}

bool IsFrameShown(WorkstationRun& run, const std::string& frame) {
    const std::vector<std::string> answer = run.Ask("framestate " + frame);
    return answer.size() == 1 && answer[0].ends_with(" 1");
}

bool ClickMinimiseBox(WorkstationRun& run, const std::string& frame, int frameWidth) {
    using namespace FrameMetrics;
    // Counted from the right edge: past the border and two caption buttons, then 8 pixels into the
    // third. The point is relative to the frame, so the width must be the frame's current one.
    const int x = frameWidth - kFrameBorder - 2 * kCaptionButton - 8;
    const int y = kFrameBorder + 8;
    return run.Ask("click " + frame + " " + std::to_string(x) + " " + std::to_string(y)) ==
           std::vector<std::string>{"OK"};
}

void MinimiseByItsBox(WorkstationRun& run, const ShownView& view) {
    const std::vector<int> place = FramePlace(run, view.frame);
    ASSERT_EQ(place.size(), 8u);
    ASSERT_TRUE(ClickMinimiseBox(run, view.frame, place[2] - place[0]));
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return IsMinimised(run, view.frame); }))
        << "screen " << view.screenId << " minimised";
}

// Changes the mode through the dialogs, lets the program end and starts it again, logged on.
// settledCheck runs while the Options dialog is active and nothing has been pressed yet. The waits
// for an active window and the final logon need a run under a window manager.
void SwitchModeAndRestart(WorkstationRun& run, const std::function<void()>& settledCheck) {
    ASSERT_EQ(run.Ask("command " + std::to_string(kOptionsCommand)), std::vector<std::string>{"OK"});
    std::string hub;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        hub = WindowWithFields(run, {OptionsDialog::kWorkstationSettings});
        return !hub.empty() && run.Ask("active " + hub) == std::vector<std::string>{"1"};
    })) << "the Options dialog active";
    ASSERT_NO_FATAL_FAILURE(settledCheck());
    ASSERT_TRUE(run.ClickField(hub, OptionsDialog::kWorkstationSettings));
    std::string settings;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        return !(settings = WindowWithFields(run, {WorkstationLayout::kFloatingMode, WorkstationLayout::kOk})).empty();
    })) << "the Workstation Settings dialog";
    ASSERT_TRUE(run.ClickField(settings, WorkstationLayout::kFloatingMode));
    ASSERT_TRUE(run.ClickField(settings, WorkstationLayout::kOk));
    std::string box;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        box = WindowWithFields(run, {MessageBoxLayout::kText, MessageBoxLayout::kMiddleButton});
        const std::optional<ShownField> text = box.empty() ? std::nullopt : run.Field(box, MessageBoxLayout::kText);
        return text && text->text.starts_with("Please re-start");
    })) << "the restart's question";
    ASSERT_TRUE(run.ClickField(box, MessageBoxLayout::kMiddleButton));
    const std::optional<int> code = run.WaitForProgramExit();
    ASSERT_TRUE(code.has_value()) << "the program did not end for the restart";
    ASSERT_EQ(*code, 0) << run.ProgramOutput();

    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
}

void TellServer(WorkstationRun& run, const std::vector<std::string>& commands) {
    const std::string file = run.Folder() + "/commands";
    // Answers to earlier commands stay in the file, so the new ones start after them: with 3 there
    // already and 2 commands sent, the wait is for 5, and answers[3] belongs to commands[0].
    const size_t before = Lines(ReadWholeFile(file + ".done")).size();
    {
        // Appends, and closes the file at the end of the block; until then the commands could sit
        // in the stream's buffer while the wait below runs.
        std::ofstream out(file, std::ios::app);
        for (const std::string& command : commands)
            out << command << "\n";
    }
    std::vector<std::string> answers;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        answers = Lines(ReadWholeFile(file + ".done"));
        return answers.size() >= before + commands.size();
    })) << "the server's answers to " << ::testing::PrintToString(commands);
    for (size_t i = before; i < answers.size(); ++i) {
        // A release answers the number of messages it let go.
        if (const std::string& command = commands[i - before]; command == "release")
            EXPECT_NE(answers[i], "0") << command;
        else
            EXPECT_EQ(answers[i], "ok") << command;
    }
}

char ProcessState(pid_t pid) {
    const std::string text = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    // The state follows the program's name, which stands in parentheses and may itself contain
    // some. Searching from the end finds the right one: "42 (a) b) S 1" gives S. Text without that
    // pattern gives '?'.
    const size_t name = text.rfind(") ");
    return name == std::string::npos || name + 2 >= text.size() ? '?' : text[name + 2];
}

void HoldProcess(pid_t pid) {
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // The signal's delivery is not finished when kill returns, so the step waits until the system
    // reports the process as stopped. It stays so until someone sends SIGCONT.
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return ProcessState(pid) == 'T'; }))
        << "process " << pid << " stopped; its state: " << ProcessState(pid);
}

void LogOnUnderAWindowManager(WorkstationRun& run) {
    std::string dialog;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        dialog = WindowWithFields(run, {LogonLayout::kUserName, LogonLayout::kPassword, LogonLayout::kConnect});
        return !dialog.empty() && run.Ask("active " + dialog) == std::vector<std::string>{"1"};
    })) << "the logon dialog active";
    // The program gives the dialog the keyboard itself; the window manager activates it some time
    // later and takes the keyboard from an editor opened meanwhile, which closes as it does.
    const auto display = std::find_if(run.ProgramEnvironment().begin(), run.ProgramEnvironment().end(),
                                      [](const std::string& entry) { return entry.starts_with("DISPLAY="); });
    // The program's own view of the active window was checked above; this asks the X server for
    // the window manager's view, which uses X window ids and hence needs the xid request. Without
    // a DISPLAY entry the check is left out.
    if (display != run.ProgramEnvironment().end()) {
        XWindows windows(display->substr(std::string_view("DISPLAY=").size()));
        const std::vector<int> xid = AskNumbers(run, "xid " + dialog);
        ASSERT_TRUE(windows.IsConnected() && xid.size() == 1u) << *display << ", xid " << ::testing::PrintToString(xid);
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return windows.ActiveWindow() == static_cast<uint32_t>(xid[0]); }))
            << "the window manager's active window the logon dialog " << xid[0] << ": " << windows.ActiveWindow();
    }
    LogOn(run);
}

namespace {

// The process an X display's lock file names; 0 without one.
pid_t DisplayLockOwner(const std::string& number) {
    std::istringstream text(ReadWholeFile("/tmp/.X" + number + "-lock"));
    // With no text to read, the extraction leaves the variable untouched, so the 0 set here is the
    // answer.
    pid_t pid = 0;
    text >> pid;
    return pid;
}

// Whether a live X server holds the display. The lock and socket of one that was killed are taken
// away, so that killed servers of earlier runs do not use the numbers up.
bool IsDisplayTaken(const std::string& number) {
    namespace fs = std::filesystem;
    const std::string lock = "/tmp/.X" + number + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + number;
    if (!fs::exists(lock) && !fs::exists(socket))
        return false;
    const pid_t owner = DisplayLockOwner(number);
    // Signal 0 sends nothing and only tests whether the process exists. Being refused permission
    // means it does, under another user, so ESRCH alone counts as gone.
    if (owner > 0 && (::kill(owner, 0) == 0 || errno != ESRCH))
        return true;
    // A lock without a number may be one being written; a socket without a lock, a server starting.
    if (owner <= 0)
        return true;
    std::error_code ignored;
    fs::remove(lock, ignored);
    fs::remove(socket, ignored);
    return false;
}

} // namespace

// Prepares the environment for a program that loads the library ahead of others and learns the
// path of the hold file from holdVariable. Hold and LetGo then take and release an exclusive lock
// on that file. A process gets its environment when it starts, so this object has to be created
// first.
PreloadedDisk::PreloadedDisk(WorkstationRun& run, const std::string& library, const std::string& holdVariable,
                             const std::vector<std::string>& settings)
    : hold_(run.Folder() + "/disk-hold") {
    // A lock taken with flock belongs to the open file and is shared by inherited descriptors.
    // Closing on exec keeps started programs from holding it after this object has closed its own.
    fd_ = ::open(hold_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd_, 0) << hold_;
    std::vector<std::string> environment = run.Environment();
    // The address sanitizer's runtime insists on being loaded first, which LD_PRELOAD upsets, so
    // its check is switched off where the sanitizer has options set.
    for (std::string& entry : environment)
        if (entry.starts_with("ASAN_OPTIONS="))
            entry += ":verify_asan_link_order=0";
    environment.push_back("LD_PRELOAD=" + library);
    environment.push_back(holdVariable + "=" + hold_);
    environment.insert(environment.end(), settings.begin(), settings.end());
    run.SetProgramEnvironment(environment);
}

PreloadedDisk::~PreloadedDisk() {
    if (fd_ >= 0)
        ::close(fd_);
}

void PreloadedDisk::Hold() {
    // Blocks until no other process has a lock on the file.
    ASSERT_EQ(::flock(fd_, LOCK_EX), 0);
}

void PreloadedDisk::LetGo() {
    ASSERT_EQ(::flock(fd_, LOCK_UN), 0);
}

// Tries display numbers from 800 to 899 until a server of its own holds one, then starts a window
// manager if asked to. A server that ends early, as one does that lost its number to another,
// leads on to the next number. display_ is set at the very end, so an empty Display() tells
// callers that some part did not start.
OwnXServer::OwnXServer(const std::string& folder, bool windowManager) {
    namespace fs = std::filesystem;
    std::string display;
    for (int number = 800; number < 900 && display.empty(); ++number) {
        const std::string n = std::to_string(number);
        if (IsDisplayTaken(n))
            continue;
        if (!server_.Start({"/usr/bin/Xvfb", ":" + n, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}, {},
                           folder + "/xvfb.log"))
            return;
        // Another test may have started a server on the same number at the same time: the display
        // is ours once the lock names our server.
        if (WorkstationRun::WaitUntil([&] {
                return (DisplayLockOwner(n) == server_.GetPid() && fs::exists("/tmp/.X11-unix/X" + n)) ||
                       !server_.IsRunning();
            }) &&
            server_.IsRunning())
            display = ":" + n;
    }
    if (display.empty() || !windowManager) {
        display_ = display;
        return;
    }
    // The window manager has taken the display over once it runs its start-up command.
    const std::string ready = folder + "/window-manager-ready";
    if (!windowManager_.Start({"/usr/bin/openbox", "--startup", "/usr/bin/touch " + ready},
                              {"DISPLAY=" + display, "HOME=" + folder, "PATH=/usr/bin:/bin"},
                              folder + "/window-manager.log"))
        return;
    // The wait also ends when the window manager does, so a failed start does not use up the whole
    // time; the second test then tells the two cases apart.
    if (WorkstationRun::WaitUntil([&] { return fs::exists(ready) || !windowManager_.IsRunning(); }) &&
        windowManager_.IsRunning())
        display_ = display;
}

OwnXServer::~OwnXServer() {
    // Ended so, the server takes its lock and socket away itself.
    for (ChildProcess* process : {&windowManager_, &server_}) {
        // The window manager goes first, while the display it is connected to still exists.
        process->Signal(SIGTERM);
        process->WaitForExit(std::chrono::seconds(5));
    }
}

void OwnXServer::HoldWindowManager(bool hold) const {
    // The test for a positive id matters: kill with 0 would signal the test's whole process group.
    // A held window manager acts on SIGTERM only after it is continued, so holds should be
    // released again.
    if (const pid_t pid = windowManager_.GetPid(); pid > 0)
        ::kill(pid, hold ? SIGSTOP : SIGCONT);
}

void RunUnderTheWindowManager(WorkstationRun& run, const OwnXServer& x) {
    ASSERT_FALSE(x.Display().empty()) << "no X server with a window manager started: scripts/setup installs "
                                         "Xvfb and openbox\n"
                                      << ReadWholeFile(run.Folder() + "/xvfb.log")
                                      << ReadWholeFile(run.Folder() + "/window-manager.log");
    // Takes effect at the next start of the program, so this step belongs before StartProgram.
    run.SetProgramEnvironment(WithoutDisplay(run, x.Display()));
}

// Returns the run's environment with its display settings replaced. Old entries are removed, not
// just followed by new ones, because a lookup commonly takes the first of two entries with one
// name. Given a display, the result names that one; given none, it has no DISPLAY at all.
std::vector<std::string> WithoutDisplay(const WorkstationRun& run, const std::optional<std::string>& display) {
    std::vector<std::string> env;
    for (const std::string& entry : run.Environment()) {
        if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("DISPLAY=") &&
            !entry.starts_with("WAYLAND_DISPLAY="))
            env.push_back(entry);
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
    if (display)
        env.push_back("DISPLAY=" + *display);
    return env;
}

} // namespace TheTovrik::e2e
