/*
 * Runs the workstation program and a test server as child processes in one temporary folder and
 * drives the program over a Unix socket. StartServer learns the server's port and writes the
 * settings that name it, so it comes before StartProgram, which returns once the control socket
 * accepts a connection. From then on clicks, keys and questions about windows and fields are text
 * requests sent through Ask, while the server is followed through its signals, transcript and
 * output file. The destructor prints what both programs wrote when the test has failed, then ends
 * them and removes the folder.
 */
#include "e2e/WorkstationRun.h"

#include "app/ProgramVersion.h"
#include "common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace TheTovrik::e2e {

namespace fs = std::filesystem;

namespace {

// The pause between two looks in the wait loops, and the longest single poll on the control line.
// A limit can therefore be overrun by about one step.
constexpr std::chrono::milliseconds kPollStep{50};
constexpr int kEnterKey = 0x0D;

// The crash reports either program wrote under the folder, each headed by its path.
std::string CrashReports(const std::string& folder) {
    std::string reports;
    std::error_code ignored;
    // Given an error code, the iterator of a folder that does not exist is already at its end, so
    // the result is empty instead of an exception.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
        if (entry.is_regular_file(ignored) && entry.path().filename().string().ends_with(".crash.log"))
            reports += "[" + entry.path().string() + "]\n" + ReadWholeFile(entry.path().string()) + "\n";
    }
    return reports;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The flush pushes the buffered text out before the result is taken, so a full disk counts as
    // a failure just as a file that could not be opened does.
    return static_cast<bool>(out.flush());
}

} // namespace

std::string Tail(const std::string& text, size_t size) {
    // Counts bytes, not lines, so the result may begin in the middle of a line.
    return text.size() > size ? text.substr(text.size() - size) : text;
}

// A file that cannot be opened reads as empty. The waits on files still to be written, such as the
// server's port file, rely on that.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the end adds no empty line, but a last line without its newline is kept: a file
    // read while it is being written may end in half a line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}


ChildProcess::~ChildProcess() {
    // Waiting after the kill also collects the exit status, so no zombie is left behind.
    if (IsRunning()) {
        Signal(SIGKILL);
        WaitForExit(std::chrono::seconds(10));
    }
}

bool ChildProcess::Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         const std::string& outputFile) {
    // Both arrays point into the caller's strings and are filled before the fork: the child then
    // makes nothing but system calls, since allocating memory there could block on a heap lock
    // another thread held at the fork.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The program and the server never outlive the test, however it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The two descriptors close at execve, but dup2 does not pass that flag on, so their
        // copies 0, 1 and 2 stay open in the new program.
        const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // A child that cannot be set up ends with 126, one that cannot be executed with 127. Start
        // has returned true by then, so such a failure shows only in the exit code. _exit keeps
        // the child from flushing output buffers copied from the test.
        if (out < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    pid_ = pid;
    exitCode_.reset();
    return true;
}

bool ChildProcess::IsRunning() {
    // waitpid hands over an exit status once, so it is stored and later calls answer from it.
    if (pid_ <= 0 || exitCode_)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        // A death by signal is given as the shell gives it: SIGKILL, 9, becomes 137.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return done == 0;
}

// An empty result means the limit passed or the process was never started. After the limit the
// child is left running, and the caller may wait again or signal it.
std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (IsRunning()) {
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        std::this_thread::sleep_for(kPollStep);
    }
    return exitCode_;
}

// Exchanges ownership of the processes: each pid stays with one object, so one destructor ends it.
void swap(ChildProcess& a, ChildProcess& b) noexcept {
    std::swap(a.pid_, b.pid_);
    std::swap(a.exitCode_, b.exitCode_);
}

void ChildProcess::Signal(int signal) {
    // A child that has ended keeps its pid until it is waited for, and IsRunning stops the signal
    // once that has happened, so it cannot hit another process given the same number.
    if (IsRunning())
        ::kill(pid_, signal);
}

ControlLine::~ControlLine() {
    Close();
}

bool ControlLine::Connect(const std::string& path) {
    Close();
    sockaddr_un address{};
    // The path needs room for its closing zero, which the copy below includes: with the 108 bytes
    // Linux gives sun_path, 107 characters are the longest that fit.
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    return true;
}

void ControlLine::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Text left from the old connection would otherwise be read as the start of the first answer
    // on the next one.
    pending_.clear();
}

// A request is one line; its answer is any number of lines closed by a line holding a single dot,
// which is not returned. Failures come back as one line starting with "ERR", so a caller that
// compares with "OK" needs no separate error path.
std::vector<std::string> ControlLine::Ask(const std::string& request) {
    if (fd_ < 0)
        return {"ERR not connected"};
    const std::string line = request + "\n";
    // Without MSG_NOSIGNAL, writing to a program that has gone would end the whole test with
    // SIGPIPE.
    if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return {"ERR cannot send"};
    std::vector<std::string> answer;
    const auto end = std::chrono::steady_clock::now() + WorkstationRun::kWait;
    for (;;) {
        size_t newline;
        // One read may bring several lines or part of one. Whole lines are taken out here, and an
        // unfinished one waits in pending_ for its rest.
        while ((newline = pending_.find('\n')) != std::string::npos) {
            std::string text = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            if (text == ".")
                return answer;
            answer.push_back(std::move(text));
        }
        if (std::chrono::steady_clock::now() > end)
            return {"ERR no answer"};
        pollfd wait{fd_, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(kPollStep.count())) < 0 && errno != EINTR)
            return {"ERR line broken"};
        // A hang-up is read too: recv first delivers what is still queued, then returns 0, which
        // ends the wait at once. After an interrupted poll revents is still 0 and the loop goes
        // round again.
        if (wait.revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0)
                return {"ERR line closed"};
            pending_.append(buffer, static_cast<size_t>(got));
        }
    }
}

WorkstationRun::WorkstationRun() {
    std::string pattern = (fs::temp_directory_path() / "tovrik-e2e.XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder. On failure folder_ stays empty,
    // which the destructor checks before removing anything.
    if (::mkdtemp(pattern.data()))
        folder_ = pattern;
    // Environment names these folders to the programs, so they exist before the first start. The
    // runtime folder is then closed to other users, as XDG_RUNTIME_DIR demands.
    for (const char* sub : {"home", "config", "state", "cache", "data", "runtime", "tmp"})
        fs::create_directories(fs::path(folder_) / sub);
    ::chmod((folder_ + "/runtime").c_str(), 0700);
    // The program's font library keeps caches for the life of the process. Under X with no session
    // bus named, the toolkit's D-Bus library tries to start one through the X server; without a
    // launcher installed that fails and leaves a block behind, which is the library's, not ours.
    WriteFile(folder_ + "/lsan.supp", "leak:libfontconfig.so\nleak:libdbus-1.so\n");
}

WorkstationRun::~WorkstationRun() {
    // A failed test shows what both programs said, sanitizer reports included.
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "---- program output (end) ----\n%s\n---- server output (end) ----\n%s\n",
                     Tail(ProgramOutput(), 6000).c_str(), Tail(ServerOutput(), 6000).c_str());
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder_, ignored)) {
            if (entry.path().filename().string().starts_with("sanitizer"))
                std::fprintf(stderr, "---- %s ----\n%s\n", entry.path().filename().c_str(),
                             ReadWholeFile(entry.path().string()).c_str());
        }
        std::fprintf(stderr, "---- crash reports ----\n%s\n", CrashReports(folder_).c_str());
    }
    // The program and the server are ended before the folder they write into is removed. A server
    // that ignores StopServer's request is killed later by its ChildProcess destructor.
    control_.Close();
    if (program_.IsRunning()) {
        program_.Signal(SIGKILL);
        program_.WaitForExit(kWait);
    }
    StopServer();
    std::error_code ignored;
    if (!folder_.empty())
        fs::remove_all(folder_, ignored);
}

// Built from nothing instead of copied, so the tester's other variables do not reach the programs
// and their settings and files stay under the folder.
std::vector<std::string> WorkstationRun::Environment() const {
    std::vector<std::string> env;
    if (const char* path = std::getenv("PATH"))
        env.push_back(std::string("PATH=") + path);
    // The user's locale: the one the test asked for, else each category as the tests were given it.
    if (!userLocale_.empty()) {
        // The tester's LC_ variables are left out here because they outrank LANG: an LC_ALL=C in
        // the shell would undo the locale the test asked for.
        env.push_back("LANG=" + userLocale_);
    } else {
        if (const char* lang = std::getenv("LANG"))
            env.push_back(std::string("LANG=") + lang);
        for (char** variable = environ; *variable; ++variable)
            if (std::string_view(*variable).starts_with("LC_"))
                env.emplace_back(*variable);
    }
    // The programs take their standard error for their own logs: sanitizer reports go to files
    // the test shows when it fails. An abort, which would end a program without a word, leaves
    // the sanitizer's stack of it there too.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        // The tester's own options go first, since the sanitizers let a later setting win:
        // "detect_leaks=0" becomes "detect_leaks=0:handle_abort=1:log_path=" and the path. Each
        // report's file name starts with "sanitizer", which the destructor looks for.
        const char* value = std::getenv(name);
        env.push_back(std::string(name) + "=" + (value ? std::string(value) + ":" : std::string()) +
                      "handle_abort=1:log_path=" + folder_ + "/sanitizer");
    }
    env.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" + folder_ + "/lsan.supp");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("HOME=" + folder_ + "/home");
    env.push_back("XDG_CONFIG_HOME=" + folder_ + "/config");
    env.push_back("XDG_STATE_HOME=" + folder_ + "/state");
    env.push_back("XDG_CACHE_HOME=" + folder_ + "/cache");
    env.push_back("XDG_DATA_HOME=" + folder_ + "/data");
    env.push_back("XDG_RUNTIME_DIR=" + folder_ + "/runtime");
    env.push_back("TMPDIR=" + folder_ + "/tmp");
    // No desktop bus: secrets go to the profile's encrypted file, never the tester's keyring.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    // StartServer writes the first of these files, and StartProgram waits for the control socket
    // at the last path: the names must agree with theirs.
    env.push_back("TOVRIK_USER_SETTINGS=" + folder_ + "/user.reg");
    env.push_back("TOVRIK_MACHINE_SETTINGS=" + folder_ + "/machine.reg");
    env.push_back("TOVRIK_TEST_CONTROL=" + folder_ + "/runtime/control");
    return env;
}

bool WorkstationRun::StartServer(const std::vector<std::string>& arguments) {
    // A server started again comes back where the program knows it.
    std::vector<std::string> argv{TOVRIK_TEST_SERVER_PATH, "--port", std::to_string(port_), "--port-file",
                                  folder_ + "/port",
                                  "--transcript", folder_ + "/transcript", "--client-versions",
                                  std::string(kApplicationGuidText) + ":" + TOVRIK_TEST_VERSION};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A port file from an earlier start would end the wait below at once, before the new server
    // listens.
    fs::remove(folder_ + "/port");
    if (!server_.Start(argv, Environment(), folder_ + "/server.log"))
        return false;
    const bool listening = WaitUntil([&] {
        const std::string text = ReadWholeFile(folder_ + "/port");
        // The closing newline marks the number as complete: "54" read while "54321" is being
        // written is not taken for the port.
        return !text.empty() && text.back() == '\n';
    });
    if (!listening)
        return false;
    port_ = std::atoi(ReadWholeFile(folder_ + "/port").c_str());
    // Added values fall under the section heading above them, so the places where the two texts
    // are joined in matter.
    const std::string profile = "REGEDIT4\n\n[Software\\TheTOVRIK\\MorvelantDesktop]\n\"Server Bank\"=dword:00000000\n" +
                                applicationValues_ +
                                "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0]\n\"Name\"=\"Test server\"\n"
                                "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank0\\Server0]\n"
                                "\"Name\"=\"127.0.0.1\"\n\"Port\"=\"" +
                                std::to_string(port_) + "\"\n" + serverEntryValues_;
    // A profile kept from an earlier start of the program keeps what that run stored.
    if (!fs::exists(folder_ + "/user.reg") && !WriteFile(folder_ + "/user.reg", profile))
        return false;
    ::chmod((folder_ + "/user.reg").c_str(), 0600);
    return port_ > 0;
}

// Call it before the first StartServer, which writes the profile only when there is none. Calls
// add up, so each text must end with its own newline.
void WorkstationRun::AddProfileValues(std::string application, std::string serverEntry) {
    applicationValues_ += application;
    serverEntryValues_ += serverEntry;
}

bool WorkstationRun::StopServer() {
    // A server that has already ended, or was never started, counts as stopped, whatever its exit
    // code.
    if (!server_.IsRunning())
        return true;
    server_.Signal(SIGTERM);
    const std::optional<int> code = server_.WaitForExit(kWait);
    if (code && *code == 0)
        return true;
    // Goes into the server's own output file, so ServerOutput also tells how the server ended.
    std::ofstream log(folder_ + "/server.log", std::ios::app);
    log << "\n[the server " << (code ? "ended with " + std::to_string(*code) : std::string("did not end")) << "]\n";
    // A crash report of either program says where.
    log << CrashReports(folder_ + "/state");
    return false;
}

// Standard signals do not queue: two calls in quick succession may reach the server as one, so a
// test should see the effect of the first before it sends another.
void WorkstationRun::StepServerUpdates() {
    server_.Signal(SIGUSR1);
}

void WorkstationRun::SendServerHostile() {
    server_.Signal(SIGUSR2);
}

bool WorkstationRun::StartProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{programPath_.empty() ? std::string(TOVRIK_WORKSTATION_PATH) : programPath_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string control = folder_ + "/runtime/control";
    // The old socket's name must go first: the wait below would otherwise find it and could
    // connect to the program started before.
    fs::remove(control);
    if (program_.IsRunning()) {
        // The one before writes on into its own output file.
        swap(program_, earlier_);
        // The running program keeps its open file through the rename. Under the old name, the
        // O_TRUNC in Start would empty it.
        fs::rename(folder_ + "/program.log", folder_ + "/earlier-program.log");
    }
    // An environment set by the test replaces the whole list, so such a test begins with
    // Environment() and adds to it.
    if (!program_.Start(argv, programEnvironment_.empty() ? Environment() : programEnvironment_,
                        folder_ + "/program.log"))
        return false;
    // The socket's file can appear before the program listens on it. Connect then fails, closes
    // its socket and is tried again.
    return WaitUntil([&] { return program_.IsRunning() && fs::exists(control) && control_.Connect(control); });
}

std::optional<int> WorkstationRun::WaitForProgramExit(std::chrono::milliseconds limit) {
    const std::optional<int> code = program_.WaitForExit(limit);
    // Once the program has ended, later requests fail at once with "ERR not connected". On a
    // timeout the line stays open for further questions.
    if (code)
        control_.Close();
    return code;
}

std::vector<ShownWindow> WorkstationRun::Windows() {
    std::vector<ShownWindow> windows;
    for (const std::string& line : Ask("windows")) {
        std::istringstream in(line);
        ShownWindow window;
        int enabled = 0;
        // The title comes last because it may hold spaces. A line of another form is skipped, so
        // "ERR no answer", whose second word is no number, yields no window.
        if (!(in >> window.hwnd >> enabled))
            continue;
        window.enabled = enabled != 0;
        std::getline(in >> std::ws, window.title);
        windows.push_back(window);
    }
    return windows;
}

std::string WorkstationRun::FindWindow(const std::string& titlePart) {
    for (const ShownWindow& window : Windows()) {
        if (window.title.find(titlePart) != std::string::npos)
            return window.hwnd;
    }
    return {};
}

std::vector<ShownField> WorkstationRun::Fields(const std::string& hwnd) {
    std::vector<ShownField> fields;
    for (const std::string& line : Ask("fields " + hwnd)) {
        std::istringstream in(line);
        ShownField field;
        if (!(in >> field.id >> field.type >> field.left >> field.top >> field.right >> field.bottom))
            continue;
        // Removes just the one separating space, so spaces the field's text itself begins with are
        // kept.
        if (in.peek() == ' ')
            in.get();
        std::getline(in, field.text);
        fields.push_back(field);
    }
    return fields;
}

std::vector<ShownView> WorkstationRun::Views() {
    std::vector<ShownView> views;
    for (const std::string& line : Ask("views")) {
        std::istringstream in(line);
        ShownView view;
        if (!(in >> view.hwnd >> view.frame >> view.screenId >> view.updates >> view.tab))
            continue;
        std::getline(in >> std::ws, view.title);
        views.push_back(view);
    }
    return views;
}

std::optional<ShownField> WorkstationRun::Field(const std::string& hwnd, int id) {
    for (const ShownField& field : Fields(hwnd)) {
        if (field.id == id)
            return field;
    }
    return std::nullopt;
}

std::vector<std::string> WorkstationRun::Status() {
    return Ask("status");
}

bool WorkstationRun::IsConnected() {
    const std::vector<std::string> status = Status();
    // The connection state is expected as the last line of the status, after however many others
    // there are.
    return !status.empty() && status.back() == "connected 1";
}

bool WorkstationRun::ClickField(const std::string& hwnd, int id, bool asWindowSystem) {
    // Asks for the fields anew, so the click goes to where the field is now. Its middle is rounded
    // down: edges 10 and 31 give 20.
    const std::optional<ShownField> field = Field(hwnd, id);
    if (!field)
        return false;
    const int x = (field->left + field->right) / 2;
    const int y = (field->top + field->bottom) / 2;
    const std::vector<std::string> answer = Ask((asWindowSystem ? "wmclick " : "click ") + hwnd + " " +
                                                std::to_string(x) + " " + std::to_string(y));
    return answer == std::vector<std::string>{"OK"};
}

// Clicks, waits for the editor the click opens, types and presses Enter. True means the program
// accepted each step, not that the field already shows the text; the caller waits for that.
bool WorkstationRun::TypeIntoField(const std::string& hwnd, int id, const std::string& text) {
    // Each step says why it failed: a bare false told nothing of which one did.
    const auto failed = [&](const std::string& step, const std::vector<std::string>& answer) {
        typingFailure_ = step + " (field " + std::to_string(id) + " of window " + hwnd + "): " +
                         ::testing::PrintToString(answer);
        return false;
    };
    if (!ClickField(hwnd, id))
        return failed("the click on the field", Ask("fields " + hwnd));
    std::string editor;
    std::vector<std::string> answer;
    const bool opened = WaitUntil([&] {
        answer = Ask("editor " + hwnd);
        // "0" is the answer while no editor is open; any other single line that is no error is the
        // editor's window.
        if (answer.size() != 1 || answer[0] == "0" || answer[0].starts_with("ERR"))
            return false;
        editor = answer[0];
        return true;
    });
    if (!opened)
        return failed("the editor the click opens", answer);
    // The text is the rest of the request line, so it must hold no newline: Ask would send two
    // requests and read the answer to the first alone.
    if (answer = Ask("type " + editor + " " + text); answer != std::vector<std::string>{"OK"})
        return failed("the typing into editor " + editor, answer);
    if (answer = Ask("key " + editor + " " + std::to_string(kEnterKey)); answer != std::vector<std::string>{"OK"})
        return failed("Enter in editor " + editor, answer);
    return true;
}

bool WorkstationRun::PressKey(const std::string& hwnd, int virtualKey) {
    return Ask("key " + hwnd + " " + std::to_string(virtualKey)) == std::vector<std::string>{"OK"};
}

std::vector<std::string> WorkstationRun::Transcript() const {
    return Lines(ReadWholeFile(folder_ + "/transcript"));
}

// After a second start this is the newer program's output; the earlier one's has moved to
// earlier-program.log.
std::string WorkstationRun::ProgramOutput() const {
    return ReadWholeFile(folder_ + "/program.log");
}

std::string WorkstationRun::LogPath() const {
    // Lies under the XDG_STATE_HOME that Environment sets, so a test that replaces that variable
    // will not find the log here.
    return folder_ + "/state/TheTOVRIK/TovrikWorkstation.log";
}

std::string WorkstationRun::ServerOutput() const {
    return ReadWholeFile(folder_ + "/server.log");
}

std::string WorkstationRun::ProgramStacks() {
    if (!program_.IsRunning())
        return "(the program has ended)";
    return StacksOf(program_.GetPid());
}

std::string WorkstationRun::ServerStacks() {
    if (!server_.IsRunning())
        return "(the server has ended)";
    return StacksOf(server_.GetPid());
}

std::string WorkstationRun::StacksOf(pid_t pid) {
    // Bounded: a debugger that cannot attach must not hang the test in turn.
    const std::string command = "timeout 60 gdb -p " + std::to_string(pid) +
                                " -batch -ex 'thread apply all bt' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "(no debugger could be started)";
    std::string stacks;
    char block[4096];
    // Reads to the end before closing, as gdb would block on a full pipe.
    for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
        stacks.append(block, got);
    // This is the raw wait status, with the exit code in its high byte: 124, with which timeout
    // reports that time ran out, shows as 31744. Stacks printed before a failure are still used.
    const int status = ::pclose(pipe);
    if (status != 0 && stacks.find("Thread ") == std::string::npos)
        return "(no stacks: gdb ended with " + std::to_string(status) + ")\n" + stacks;
    // Only the frames: the debugger's own chatter says nothing about the program.
    std::string frames;
    for (const std::string& line : Lines(stacks)) {
        if (line.starts_with("Thread ") || line.starts_with("#"))
            frames += line + "\n";
    }
    return frames;
}

// The condition is tried at least once, even with a limit of zero, and then repeatedly, so it must
// bear repeating. The limit is checked between tries and does not cut short a slow one, such as an
// Ask waiting for its answer.
bool WorkstationRun::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

} // namespace TheTovrik::e2e
