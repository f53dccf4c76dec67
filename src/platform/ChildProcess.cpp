#include "platform/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TheTovrik::platform {

namespace {

// Releases the spawn attributes however the start ends.
class FileActions {
public:
    FileActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~FileActions() {
        if (ok_)
            ::posix_spawn_file_actions_destroy(&actions_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    bool Ok() const { return ok_; }
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
    bool ok_;
};

} // namespace

ChildResult RunChildProcess(const std::vector<std::string>& arguments, const std::string& outputPath) {
    ChildResult result;
    if (arguments.empty() || arguments[0].empty()) {
        result.startError = ENOENT;
        return result;
    }
    FileActions actions;
    if (!actions.Ok()) {
        result.startError = ENOMEM;
        return result;
    }
    const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (::posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
        ::posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
        (output >= 0 ? ::posix_spawn_file_actions_adddup2(actions.Get(), output, STDOUT_FILENO)
                     : ::posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY,
                                                          0)) != 0) {
        if (output >= 0)
            ::close(output);
        result.startError = ENOMEM;
        return result;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    result.startError = ::posix_spawn(&pid, argv[0], actions.Get(), nullptr, argv.data(), environ);
    if (output >= 0)
        ::close(output);
    if (result.startError != 0)
        return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

} // namespace TheTovrik::platform
