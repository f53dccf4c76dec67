/*
 * Runs other programs through posix_spawn in two ways: RunChildProcess waits for the end and
 * captures standard output in a file, while StartChildProcess detaches the program and returns a
 * handle to it. Both prepare the child's streams as file actions, which take effect in the child
 * and leave the caller's own descriptors alone. The action and attribute wrappers must outlive the
 * spawn call, and release what they hold on each return path.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <csignal>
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

// Like FileActions, remembers whether init succeeded, because only an initialised object may be
// destroyed. Copying is barred so that it is not destroyed twice.
class SpawnAttributes {
public:
    SpawnAttributes() { ok_ = ::posix_spawnattr_init(&attributes_) == 0; }
    ~SpawnAttributes() {
        if (ok_)
            ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    bool Ok() const { return ok_; }
    posix_spawnattr_t* Get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
    bool ok_;
};

// The pointers refer into the caller's strings, so arguments must stay alive and unchanged until
// the spawn returns. Three arguments give four entries, the last being the null that ends the
// list.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

bool AddNullStream(FileActions& actions, int fd, int flags) {
    return ::posix_spawn_file_actions_addopen(actions.Get(), fd, "/dev/null", flags, 0) == 0;
}

// A program started to run on its own neither shares our terminal session nor inherits the
// signal mask and handlers of the thread that started it.
bool MakeIndependent(SpawnAttributes& attributes) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // The actions of SIGKILL and SIGSTOP cannot be changed, so they are taken out of the set to be
    // reset to default.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    return attributes.Ok() &&
           ::posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                            POSIX_SPAWN_SETSIGDEF) == 0 &&
           ::posix_spawnattr_setsigmask(attributes.Get(), &none) == 0 &&
           ::posix_spawnattr_setsigdefault(attributes.Get(), &all) == 0;
}

} // namespace

ChildResult RunChildProcess(const std::vector<std::string>& arguments, const std::string& outputPath) {
    ChildResult result;
    if (arguments.empty() || arguments[0].empty()) {
        // An empty command is reported like a program that does not exist, and argv[0] below is
        // sure to be a real string.
        result.startError = ENOENT;
        return result;
    }
    FileActions actions;
    if (!actions.Ok()) {
        result.startError = ENOMEM;
        return result;
    }
    // Close-on-exec keeps this descriptor out of the program; the copy that dup2 makes on standard
    // output does not inherit the flag and stays open.
    const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (!AddNullStream(actions, STDIN_FILENO, O_RDONLY) || !AddNullStream(actions, STDERR_FILENO, O_WRONLY) ||
        !(output >= 0 ? ::posix_spawn_file_actions_adddup2(actions.Get(), output, STDOUT_FILENO) == 0
                      : AddNullStream(actions, STDOUT_FILENO, O_WRONLY))) {
        if (output >= 0)
            ::close(output);
        result.startError = ENOMEM;
        return result;
    }
    std::vector<char*> argv = ArgumentVector(arguments);
    pid_t pid = 0;
    // posix_spawn returns its error instead of setting errno. No attributes are passed, so this
    // child stays in the caller's session and keeps its signal mask.
    result.startError = ::posix_spawn(&pid, argv[0], actions.Get(), nullptr, argv.data(), environ);
    // The child has its own copy by now, so ours is closed whether or not the start succeeded.
    if (output >= 0)
        ::close(output);
    if (result.startError != 0)
        return result;
    int status = 0;
    // Waiting resumes after an interrupting signal. On any other error startError remains 0 and
    // exitStatus -1, as for a program that a signal ended.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    // An exit with status 3 gives 3; after death by a signal there is no exit status and the -1
    // stays.
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

ProcessHandle StartChildProcess(const std::vector<std::string>& arguments, int& error) {
    error = 0;
    if (arguments.empty() || arguments[0].empty()) {
        error = ENOENT;
        return {};
    }
    FileActions actions;
    SpawnAttributes attributes;
    // The steps run in the child in the order they are added: the three streams are opened first,
    // then each descriptor from 3 upwards is closed. A failure in any of this preparation is
    // reported as ENOMEM before a process exists.
    if (!actions.Ok() || !AddNullStream(actions, STDIN_FILENO, O_RDONLY) ||
        !AddNullStream(actions, STDOUT_FILENO, O_WRONLY) ||
        !AddNullStream(actions, STDERR_FILENO, O_WRONLY) ||
        ::posix_spawn_file_actions_addclosefrom_np(actions.Get(), STDERR_FILENO + 1) != 0 ||
        !MakeIndependent(attributes)) {
        error = ENOMEM;
        return {};
    }
    std::vector<char*> argv = ArgumentVector(arguments);
    pid_t pid = 0;
    error = ::posix_spawn(&pid, argv[0], actions.Get(), attributes.Get(), argv.data(), environ);
    if (error != 0)
        return {};
    // The child cannot be reaped by anyone else before this, so its id still names it.
    ProcessHandle process = ProcessHandle::OpenChild(static_cast<uint32_t>(pid));
    if (!process.IsValid())
        error = errno;
    return process;
}

} // namespace TheTovrik::platform
