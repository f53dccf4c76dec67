#include "platform/MailProgram.h"

#include "platform/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

MailProgram* replacement = nullptr;

ProcessHandle Start(const std::vector<std::string>& arguments, int& error) {
    error = 0;
    if (arguments.empty() || arguments.front().empty()) {
        error = ENOENT;
        return {};
    }
    return StartChildProcess(arguments, error);
}

} // namespace

std::string XdgEmailProgram::FindProgram() {
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        // An empty entry would mean the current directory, which is never searched.
        if (dir.empty() || dir.front() != '/')
            continue;
        std::string candidate(dir);
        candidate += '/';
        candidate += kProgramName;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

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

MailProgram& GetMailProgram() {
    static XdgEmailProgram xdgEmail;
    return replacement ? *replacement : xdgEmail;
}

void SetMailProgramForTesting(MailProgram* program) {
    replacement = program;
}

} // namespace TheTovrik::platform
