#pragma once

#include "e2e/WorkstationRun.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace TheTovrik::e2e {

// The main frame's Exit command, and the question it asks.
inline constexpr int kExitCommand = 57665;
inline constexpr const char* kQuitQuestion = "Do you really want to quit The TOVRIK?";
// What a screen left in edit mode asks as it closes.
inline constexpr const char* kSaveChangesQuestion = "Save UI changes?";

// Runs the steps once in each user locale that data paths must not follow: German (a decimal
// comma) and Turkish (its own case of 'i'), up to the first fatal failure; one the machine lacks is
// named and the test skipped.
void InEachUserLocale(const std::function<void(const char* locale)>& steps);
// Appends the commands for the test server and waits until it has answered all it was given.
void TellServer(WorkstationRun& run, const std::vector<std::string>& commands);
// The process's state as the system tells it ('T' stopped, 'Z' ended and not yet waited for).
char ProcessState(pid_t pid);
// Stops the process and waits until it has stopped: none of its threads runs on.
void HoldProcess(pid_t pid);
// The shown, enabled window whose fields include all the ids; empty when none.
std::string WindowWithFields(WorkstationRun& run, const std::vector<int>& ids);
bool Contains(const std::vector<std::string>& lines, const std::string& text);
// How many of the lines hold the text.
size_t CountLines(const std::vector<std::string>& lines, const std::string& text);
// Runs Save Workspace from the menu: its dialog once shown; empty, with a failure, when none comes.
std::string OpenSaveWorkspaceDialog(WorkstationRun& run);
// Save Workspace from the menu, its dialog's OK taking the name it offers.
void PressOkOnSaveWorkspace(WorkstationRun& run);
// Save Workspace from the menu under the name typed into its dialog, once the save is told to have
// succeeded.
void SaveWorkspaceAs(WorkstationRun& run, const std::string& name);
// The dialog a main frame command shows, found by its fields' ids; what names it when none comes.
std::string DialogOfCommand(WorkstationRun& run, int command, const std::vector<int>& ids, const char* what);
// The view of the screen once its first full update is in; empty, with a failure, when none comes.
ShownView LiveViewOf(WorkstationRun& run, int screen);
// Opens an image of the screen once the server's catalogue, which follows the logon, holds it.
void OpenScreen(WorkstationRun& run, int screen, int version = 1);
// Types the user's name and password into the logon dialog, as the user does; the dialog.
std::string TypeCredentials(WorkstationRun& run, const std::string& user = "trader");
// Logs on through the logon dialog as the user does.
void LogOn(WorkstationRun& run, const std::string& user = "trader");
// Answers the Exit command's question with OK, as the user does, without waiting for the end.
void ConfirmQuit(WorkstationRun& run);
// The main frame, told by its title.
bool IsMainFrame(const ShownWindow& window);
// The ways a user chooses Quit: the Exit command (as the menu, the toolbar and Ctrl+Q give it) and
// the main frame's close box.
enum class QuitPath { ExitCommand, CloseBox };
inline constexpr QuitPath kQuitPaths[] = {QuitPath::ExitCommand, QuitPath::CloseBox};
const char* QuitPathName(QuitPath path);
// Chooses Quit that way; false when the program took no input (it has ended, say).
bool ChooseQuit(WorkstationRun& run, QuitPath path);
// The quit question, once it is on screen within the limit; empty when none came.
std::string QuitQuestionWithin(WorkstationRun& run, std::chrono::milliseconds limit);
// Quits through the Exit command and its question, as the user does; the program ends cleanly.
void Quit(WorkstationRun& run);

// The numbers of a one-line answer to the test control's question; empty for an error or no answer.
std::vector<int> AskNumbers(WorkstationRun& run, const std::string& question);
// The image frame's rectangle, then its area's, as "place" answers; empty when there is no such frame.
std::vector<int> FramePlace(WorkstationRun& run, const std::string& frame);
bool IsMinimised(WorkstationRun& run, const std::string& frame);
// Shown: on the current workspace tab, or in floating mode.
bool IsFrameShown(WorkstationRun& run, const std::string& frame);
// A click on the minimise box of an image frame that wide, which is the restore box of a caption bar.
bool ClickMinimiseBox(WorkstationRun& run, const std::string& frame, int frameWidth);
// Minimises the screen by its minimise box and waits until it is minimised.
void MinimiseByItsBox(WorkstationRun& run, const ShownView& view);
// The main frame's Options command.
inline constexpr int kOptionsCommand = 32797;
// Switches between MDI and floating mode as a user does: Options, Workstation Settings, its
// Floating Mode box and OK, and OK to the restart's question, which saves "Last" and ends the
// program. Then starts the program again and logs on. Once the window manager has made the Options
// dialog active, it has done all the program asked of it before: the check runs then.
void SwitchModeAndRestart(WorkstationRun& run, const std::function<void()>& settledCheck);

// A disk under the program's log as a library preloaded into the program makes it
// (tests/support/preload), held by the test through a lock file the library watches.
class PreloadedDisk {
public:
    // The library's settings are "NAME=value" entries of the program's environment; holdVariable
    // names the lock file to the library.
    PreloadedDisk(WorkstationRun& run, const std::string& library, const std::string& holdVariable,
                  const std::vector<std::string>& settings);
    ~PreloadedDisk();
    PreloadedDisk(const PreloadedDisk&) = delete;
    PreloadedDisk& operator=(const PreloadedDisk&) = delete;

    void Hold();
    void LetGo();

private:
    std::string hold_;
    int fd_ = -1;
};

// An X server of the test's own (Xvfb), on a display above those the other tests take as unused,
// with a window manager on it when asked (openbox).
class OwnXServer {
public:
    explicit OwnXServer(const std::string& folder, bool windowManager = false);
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    // Empty when the server, or the window manager asked for, could not be started.
    const std::string& Display() const { return display_; }
    // The window manager stopped, as on a machine too busy to run it, or let go on; stopped, it
    // keeps what the programs ask of it until it runs again.
    void HoldWindowManager(bool hold) const;

private:
    ChildProcess server_;
    ChildProcess windowManager_;
    std::string display_;
};

// The program of the run is to start on `x`, an X server of the test's own with a window manager;
// fails when that server did not start.
void RunUnderTheWindowManager(WorkstationRun& run, const OwnXServer& x);

// Logs on as LogOn does, once the window manager has made the logon dialog the active window: a
// popup editor opened before closes as the dialog is activated.
void LogOnUnderAWindowManager(WorkstationRun& run);

// The environment of the run on the display, the window system's platform asked for as a user's
// desktop has it; with no display, none is named.
std::vector<std::string> WithoutDisplay(const WorkstationRun& run, const std::optional<std::string>& display);

} // namespace TheTovrik::e2e
