#pragma once

#include "platform/WaitResult.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace TheTovrik::platform {

// A mutex shared by every thread and process that opens the same name: an exclusive flock on a
// lock file in the user's runtime folder. It is recursive for the owning thread. When the holding
// process dies the kernel drops its lock, so the next waiter acquires it (an abandoned mutex
// counts as acquired).
class NamedMutex {
public:
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // 0 when the lock file is open; otherwise the errno of the failure.
    int Error() const { return error_; }
    const std::string& Name() const { return name_; }

    // timeoutMs < 0 waits without limit. On WaitFailed, errno holds the reason.
    WaitResult Acquire(int64_t timeoutMs);
    // False (errno EPERM) when the calling thread does not hold the mutex.
    bool Release();

    // The holder another process recorded in the lock file; false when none is recorded.
    struct Holder {
        uint32_t processId = 0;
        uint32_t threadId = 0;
        uint32_t acquireTick = 0;
    };
    bool ReadHolder(Holder& holder) const;

    // The file that stands for a mutex name (exposed for diagnostics and tests).
    static std::string LockFilePath(const std::string& name);

private:
    void RecordHolder();

    std::string name_;
    int fd_ = -1;
    int error_ = 0;
    std::mutex stateLock_;
    std::condition_variable released_;
    uint32_t ownerThread_ = 0;
    uint32_t recursion_ = 0;
};

} // namespace TheTovrik::platform
