/*
 * Owns a pidfd together with its process id and a flag for children that must be reaped. Open and
 * OpenChild yield an empty handle on failure, and moves carry all three fields over and empty the
 * source, so one object alone closes the descriptor. Waiting polls the pidfd beside the event's
 * descriptor.
 */
#include "platform/ProcessHandle.h"

#include "platform/PollableEvent.h"

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace TheTovrik::platform {

namespace {

int OpenPidFd(uint32_t processId) {
    // Zero names no process; it is refused with the errno the kernel gives for a missing one.
    if (processId == 0) {
        errno = ESRCH;
        return ProcessHandle::kNone;
    }
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0u);
    return fd < 0 ? ProcessHandle::kNone : static_cast<int>(fd);
}

} // namespace

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, kNone)), pid_(std::exchange(other.pid_, 0)),
      child_(std::exchange(other.child_, false)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    // Without this test a self-move would close the very descriptor it is meant to keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, kNone);
        pid_ = std::exchange(other.pid_, 0);
        child_ = std::exchange(other.child_, false);
    }
    return *this;
}

ProcessHandle::~ProcessHandle() {
    Close();
}

ProcessHandle ProcessHandle::Open(uint32_t processId) {
    const int fd = OpenPidFd(processId);
    return fd == kNone ? ProcessHandle() : ProcessHandle(fd, processId, false);
}

ProcessHandle ProcessHandle::OpenChild(uint32_t processId) {
    const int fd = OpenPidFd(processId);
    return fd == kNone ? ProcessHandle() : ProcessHandle(fd, processId, true);
}

void ProcessHandle::Close() {
    if (fd_ == kNone)
        return;
    // A child that has ended is reaped here; one still running is left to run.
    if (child_) {
        // WNOHANG returns at once for a running child, so destroying or overwriting a handle does
        // not block on it.
        siginfo_t info{};
        ::waitid(P_PID, pid_, &info, WEXITED | WNOHANG);
    }
    ::close(fd_);
    // The emptied fields make a second Close, such as the destructor's, do nothing.
    fd_ = kNone;
    pid_ = 0;
    child_ = false;
}

WaitResult ProcessHandle::WaitForExitOr(PollableEvent& event) const {
    if (fd_ == kNone || !event.IsValid())
        return WaitFailed;
    pollfd fds[] = {{fd_, POLLIN, 0}, {event.Native(), POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || ((fds[0].revents | fds[1].revents) & (POLLERR | POLLNVAL)))
            return WaitFailed;
        if (fds[0].revents & (POLLIN | POLLHUP))
            return WaitObject0;
        // Another waiter may have consumed the event since poll reported it; Consume then returns
        // false and the loop polls again.
        if ((fds[1].revents & POLLIN) && event.Consume())
            return static_cast<WaitResult>(WaitObject0 + 1);
    }
}

} // namespace TheTovrik::platform
