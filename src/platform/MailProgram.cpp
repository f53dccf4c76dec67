/*
 * Finds helper programs on PATH and starts them with argument vectors: xdg-email to hand over a
 * message, xdg-mime to read or change the mailto handler. Compose and Open look the program up
 * again on every call and go through Start, which turns a failed lookup into an errno. Listing the
 * installed handlers starts no program; it scans the desktop entries itself. The replacement
 * pointer is the one piece of shared state and is read without a lock, so set it before other
 * threads ask for the mail program.
 */
#include "platform/MailProgram.h"

#include "platform/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

// Not owned: whoever sets it keeps the object alive until it is replaced or set to null.
MailProgram* replacement = nullptr;

// FindOnPath reports a missing program as an empty string, which arrives here as an empty first
// argument and becomes ENOENT without a process being started.
ProcessHandle Start(const std::vector<std::string>& arguments, int& error) {
    error = 0;
    if (arguments.empty() || arguments.front().empty()) {
        error = ENOENT;
        return {};
    }
    return StartChildProcess(arguments, error);
}

} // namespace

// The first match in PATH order wins. With PATH "bin::/usr/bin", the relative and the empty entry
// are skipped and only /usr/bin/<name> is tried.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // The npos case needs its own branch: npos + 1 wraps to 0, so substr would return the last
        // entry again and the loop would not end.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // An empty entry would mean the current directory, which is never searched.
        if (dir.empty() || dir.front() != '/')
            continue;
        std::string candidate(dir);
        candidate += '/';
        candidate += name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Option and value are separate elements, so blanks or quotes in a subject or file name need no
// escaping. Each attachment repeats its option; an empty subject leaves its option out.
std::vector<std::string> XdgEmailProgram::ComposeArguments(const std::string& program, const MailMessage& message) {
    std::vector<std::string> arguments{program, "--utf8"};
    if (!message.subject.empty()) {
        arguments.push_back("--subject");
        arguments.push_back(message.subject);
    }
    for (const std::string& file : message.attachments) {
        arguments.push_back("--attach");
        arguments.push_back(file);
    }
    return arguments;
}

ProcessHandle XdgEmailProgram::Compose(const MailMessage& message, int& error) {
    return Start(ComposeArguments(FindProgram(), message), error);
}

ProcessHandle XdgEmailProgram::Open(int& error) {
    const std::string program = FindProgram();
    return Start({program, "mailto:"}, error);
}

// The user's folder comes first, then the system ones, but the order does not affect the result:
// the set sorts the file names and merges an entry present in several folders.
std::vector<std::string> ListMailPrograms() {
    std::vector<std::string> folders;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset and falls back to HOME; if that is not absolute
    // either, only the system folders are scanned.
    if (dataHome && *dataHome == '/')
        folders.push_back(dataHome);
    else if (home && *home == '/')
        folders.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        if (const std::string_view dir = dirs.substr(0, colon); !dir.empty() && dir.front() == '/')
            folders.emplace_back(dir);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    }
    std::set<std::string> found;
    for (const std::string& folder : folders) {
        // With an error code the iterator's constructor does not throw for a folder that is
        // missing or unreadable; it yields an empty range.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/applications", error)) {
            if (entry.path().extension() != ".desktop")
                continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("MimeType=", 0) == 0 && line.find("x-scheme-handler/mailto") != std::string::npos) {
                    found.insert(entry.path().filename().string());
                    break;
                }
            }
        }
    }
    return {found.begin(), found.end()};
}

std::string DefaultMailProgram() {
    const std::string program = FindOnPath("xdg-mime");
    if (program.empty())
        return {};
    // Must be a writable array: mkstemp replaces the X characters in place, and pattern is
    // afterwards the name of the file that receives the child's output.
    char pattern[] = "/tmp/mailto-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0)
        return {};
    ::close(fd);
    const ChildResult result = RunChildProcess({program, "query", "default", "x-scheme-handler/mailto"}, pattern);
    std::string answer;
    // The file is read only after a successful exit; otherwise the answer stays empty, the same
    // result as when no default is set.
    if (result.startError == 0 && result.exitStatus == 0) {
        std::ifstream in(pattern);
        std::getline(in, answer);
    }
    ::unlink(pattern);
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' '))
        answer.pop_back();
    return answer;
}

bool SetDefaultMailProgram(const std::string& entry) {
    const std::string program = FindOnPath("xdg-mime");
    if (program.empty() || entry.empty())
        return false;
    const ChildResult result = RunChildProcess({program, "default", entry, "x-scheme-handler/mailto"}, "/dev/null");
    return result.startError == 0 && result.exitStatus == 0;
}

MailProgram& GetMailProgram() {
    static XdgEmailProgram xdgEmail;
    return replacement ? *replacement : xdgEmail;
}

void SetMailProgramForTesting(MailProgram* program) {
    replacement = program;
}

} // namespace TheTovrik::platform
