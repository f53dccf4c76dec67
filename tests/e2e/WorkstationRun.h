#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TheTovrik::e2e {

// The whole file, empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The last size characters of the text.
std::string Tail(const std::string& text, size_t size);
// The text's lines, without their ends.
std::vector<std::string> Lines(const std::string& text);

// A program started as a separate process, its output kept in a file. Killed when still running
// as it goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& outputFile);
    bool IsRunning();
    // The exit code (128 + signal when a signal ended it); nothing when it still runs at the limit.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    void Signal(int signal);
    pid_t GetPid() const { return pid_; }
    friend void swap(ChildProcess& a, ChildProcess& b) noexcept;

private:
    pid_t pid_ = 0;
    std::optional<int> exitCode_;
};

// The test control line of a running workstation.
class ControlLine {
public:
    ~ControlLine();
    bool Connect(const std::string& path);
    // The answer lines; empty with an "ERR" line when the line broke.
    std::vector<std::string> Ask(const std::string& request);
    void Close();

private:
    int fd_ = -1;
    std::string pending_;
};

// A shown top-level window of the program.
struct ShownWindow {
    std::string hwnd;
    bool enabled = false;
    std::string title;
};

// A field of a dialog or view, its rectangle in the window's client coordinates.
struct ShownField {
    int id = 0;
    int type = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
};

// An image view of the program.
struct ShownView {
    std::string hwnd;
    std::string frame;
    int screenId = 0;
    int updates = 0;
    // The workspace tab's name, "-" for none.
    std::string tab;
    std::string title;
};

// One run of the workstation against the scripted test server, each in private temporary
// folders: settings profile, XDG folders and home, removed at the end. Stops whatever it started.
class WorkstationRun {
public:
    static constexpr std::chrono::seconds kWait{30};

    WorkstationRun();
    ~WorkstationRun();
    WorkstationRun(const WorkstationRun&) = delete;
    WorkstationRun& operator=(const WorkstationRun&) = delete;

    const std::string& Folder() const { return folder_; }
    // Starts TovrikTestServer with the extra arguments and writes a server bank naming it; started
    // again, it listens on the same port.
    bool StartServer(const std::vector<std::string>& arguments = {});
    // Lines added to the profile the first StartServer writes, in its text form ("\"Name\"=..."):
    // to the application key and to the bank's server entry.
    void AddProfileValues(std::string application, std::string serverEntry);
    // Stops the server (SIGTERM) and waits for it; true when it ended cleanly.
    bool StopServer();
    int GetServerPort() const { return port_; }
    // The server runs the next step of its update script at once.
    void StepServerUpdates();
    // The server sends the next of its hostile inputs (--hostile).
    void SendServerHostile();
    // Starts TovrikWorkstation and connects to its control line. Started while the program before
    // still ends, as a user starts it again the moment its window has gone, the one before is
    // kept as the earlier program, its output in "earlier-program.log".
    bool StartProgram(const std::vector<std::string>& arguments = {});
    std::optional<int> WaitForEarlierProgramExit(std::chrono::milliseconds limit = kWait) {
        return earlier_.WaitForExit(limit);
    }
    // Another build of the program for StartProgram (a bench compares two); empty: this build's.
    void SetProgramPath(std::string path) { programPath_ = std::move(path); }
    // The user's locale both programs start in from now on, named by LANG alone, with no LC_
    // variable; empty: the tests' own.
    void SetUserLocale(std::string lang) { userLocale_ = std::move(lang); }
    // Another environment for StartProgram; empty: Environment().
    void SetProgramEnvironment(std::vector<std::string> environment) { programEnvironment_ = std::move(environment); }
    const std::vector<std::string>& ProgramEnvironment() const { return programEnvironment_; }
    // The program's exit code once it has ended, nothing when it still runs at the limit.
    std::optional<int> WaitForProgramExit(std::chrono::milliseconds limit = kWait);
    bool IsProgramRunning() { return program_.IsRunning(); }
    pid_t GetProgramPid() const { return program_.GetPid(); }
    pid_t GetServerPid() const { return server_.GetPid(); }

    std::vector<std::string> Ask(const std::string& request) { return control_.Ask(request); }
    std::vector<ShownWindow> Windows();
    // The first shown window whose title holds the text; empty when none.
    std::string FindWindow(const std::string& titlePart);
    std::vector<ShownField> Fields(const std::string& hwnd);
    std::vector<ShownView> Views();
    std::optional<ShownField> Field(const std::string& hwnd, int id);
    // The status bar's pane texts; the last entry is "connected 0|1".
    std::vector<std::string> Status();
    bool IsConnected();
    // Clicks the middle of a field of the window.
    // asWindowSystem: the window is activated first, as a click-to-focus window manager does, and
    // the press comes through the window system, whatever holds the window's input.
    bool ClickField(const std::string& hwnd, int id, bool asWindowSystem = false);
    // Clicks the field, types into the editor it opens and takes the text with Enter.
    bool TypeIntoField(const std::string& hwnd, int id, const std::string& text);
    // What the last TypeIntoField that failed was refused, and the answer it had.
    const std::string& TypingFailure() const { return typingFailure_; }
    bool PressKey(const std::string& hwnd, int virtualKey);

    // What reached the server, one "type/command body" line per message.
    std::vector<std::string> Transcript() const;
    std::string ProgramOutput() const;
    // The program's log file.
    std::string LogPath() const;
    std::string ServerOutput() const;
    // The stacks of every thread of the running program, as gdb tells them; why not, when it
    // cannot.
    std::string ProgramStacks();
    // The same of the running server.
    std::string ServerStacks();

    // Polls until the condition holds; false at the limit.
    static bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWait);
    // The environment the programs run in.
    std::vector<std::string> Environment() const;

private:
    static std::string StacksOf(pid_t pid);

    std::string folder_;
    std::string programPath_;
    std::vector<std::string> programEnvironment_;
    std::string userLocale_;
    std::string applicationValues_;
    std::string serverEntryValues_;
    int port_ = 0;
    ChildProcess server_;
    ChildProcess program_;
    ChildProcess earlier_;
    ControlLine control_;
    std::string typingFailure_;
};

} // namespace TheTovrik::e2e
