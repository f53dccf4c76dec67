#pragma once

#include "platform/WaitResult.h"

#include <cstdint>

namespace TheTovrik::platform {

class PollableEvent;

// A handle on a process (a pidfd): it names that one process for as long as it is open, even
// after the process has ended and its id has been given to another.
class ProcessHandle {
public:
    using Native = int;
    static constexpr Native kNone = -1;

    ProcessHandle() = default;
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ~ProcessHandle();

    // A handle on a running process; empty (errno set) when there is none.
    static ProcessHandle Open(uint32_t processId);
    // The same for a child of this process, which the handle reaps once it has ended.
    static ProcessHandle OpenChild(uint32_t processId);

    bool IsValid() const { return fd_ != kNone; }
    Native Get() const { return fd_; }
    uint32_t GetProcessId() const { return pid_; }
    void Close();

    // Waits without limit until the process has ended or the event is signalled (and consumed):
    // WaitObject0 for the process (which wins when both are), WaitObject0 + 1 for the event,
    // WaitFailed when the wait itself fails.
    WaitResult WaitForExitOr(PollableEvent& event) const;

private:
    ProcessHandle(Native fd, uint32_t pid, bool child) : fd_(fd), pid_(pid), child_(child) {}

    Native fd_ = kNone;
    uint32_t pid_ = 0;
    bool child_ = false;
};

} // namespace TheTovrik::platform
