/*
 * Locks on two levels: ownerThread_, guarded by stateLock_, decides between threads sharing one
 * object, and flock decides between processes and between separate objects of the same name.
 * Acquire reserves the object for its thread first and then polls for the file lock; Release gives
 * up the file lock and then the reservation. While held, the lock file also contains a text record
 * of the holder, which serves diagnosis only and plays no part in the locking.
 */
#include "platform/NamedMutex.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

using SteadyTime = std::chrono::steady_clock;

// Kernel object names carry blanks, colons and backslashes; keep the file name readable and safe.
std::string SafeFileName(const std::string& name) {
    // Other bytes become % and two hex digits: "A\b c" gives "A%5Cb%20c.lock". The percent sign is
    // escaped too, so a literal "%20" in a name does not collide with an escaped blank.
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    if (out.empty() || out[0] == '.')
        out = "m" + out;
    if (out.size() > 200) {
        // Shortened names stay below the usual 255-byte limit: 150 + 1 + 16 + 5 = 172. The hash
        // runs over the full original name, to keep apart long names with the same beginning.
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : name)
            h = (h ^ c) * 1099511628211ull;
        char hex[20];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        out = out.substr(0, 150) + "~" + hex;
    }
    return out + ".lock";
}

} // namespace

std::string NamedMutex::LockFilePath(const std::string& name) {
    std::string folder = RuntimeFolder();
    if (folder.empty())
        return {};
    return folder + "/" + SafeFileName(name);
}

// A failure does not surface here: error_ keeps the reason, and every later Acquire returns
// WaitFailed with it.
NamedMutex::NamedMutex(const std::string& name) : name_(name) {
    std::string path = LockFilePath(name);
    if (path.empty()) {
        error_ = EACCES;
        return;
    }
    // O_CLOEXEC matters for the lock itself: a started program that inherited the descriptor would
    // keep the flock alive after this process has ended.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        error_ = errno;
}

// Closing drops a lock still held. The file stays, because deleting it could leave two processes
// holding locks on different files under one name.
NamedMutex::~NamedMutex() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The deadline covers both levels together. With a timeout of 0 each level is still tried once
// before WaitTimedOut is returned.
WaitResult NamedMutex::Acquire(int64_t timeoutMs) {
    if (fd_ < 0) {
        errno = error_;
        return WaitFailed;
    }
    const uint32_t self = CurrentThreadId();
    const bool limited = timeoutMs >= 0;
    const auto deadline = SteadyTime::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);

    std::unique_lock lock(stateLock_);
    // Has to come before the wait, or a thread that already owns the mutex would wait for itself.
    if (ownerThread_ == self) {
        ++recursion_;
        return WaitAcquired;
    }
    auto freeInProcess = [this] { return ownerThread_ == 0; };
    if (limited) {
        if (!released_.wait_until(lock, deadline, freeInProcess))
            return WaitTimedOut;
    } else {
        released_.wait(lock, freeInProcess);
    }
    // Reserve the object for this thread while the other processes are waited for.
    ownerThread_ = self;
    // Polling happens without stateLock_, so other threads of this object can still reach their
    // own timeouts.
    lock.unlock();

    // flock offers no timeout, hence the polling, with pauses of 1, 2, 4, 8 and then 10 ms.
    auto backoff = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // Saved because the unlocking steps below may change errno, which the caller reads.
            int err = errno;
            lock.lock();
            ownerThread_ = 0;
            released_.notify_one();
            errno = err;
            return WaitFailed;
        }
        auto now = SteadyTime::now();
        if (limited && now >= deadline) {
            lock.lock();
            ownerThread_ = 0;
            released_.notify_one();
            return WaitTimedOut;
        }
        auto pause = backoff;
        // The cast cuts 2.7 ms down to 2, so 1 ms is added to sleep past the deadline; without it,
        // a remainder below 1 ms would make the loop spin.
        if (limited)
            pause = std::min(pause, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                        std::chrono::milliseconds(1));
        std::this_thread::sleep_for(pause);
        backoff = std::min(backoff * 2, std::chrono::milliseconds(10));
    }
    RecordHolder();
    lock.lock();
    recursion_ = 1;
    return WaitAcquired;
}

// Lets a waiter in another process name who blocks it.
void NamedMutex::RecordHolder() {
    char text[64];
    int n =
        std::snprintf(text, sizeof text, "%u %u %u\n", CurrentProcessId(), CurrentThreadId(), GetTickCount());
    // Truncating first keeps the tail of a longer, older record from surviving behind a shorter
    // one.
    if (n > 0 && ::ftruncate(fd_, 0) == 0) {
        ssize_t written = ::pwrite(fd_, text, static_cast<size_t>(n), 0);
        (void)written;
    }
}

// Takes no lock, so the record may be changing or outdated when read. Fewer than three numbers or
// a process id of 0 counts as no holder.
bool NamedMutex::ReadHolder(Holder& holder) const {
    if (fd_ < 0)
        return false;
    char text[64] = {};
    ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
    if (n <= 0)
        return false;
    unsigned pid = 0, tid = 0, tick = 0;
    if (std::sscanf(text, "%u %u %u", &pid, &tid, &tick) != 3 || pid == 0)
        return false;
    holder = {pid, tid, tick};
    return true;
}

bool NamedMutex::Release() {
    std::lock_guard lock(stateLock_);
    if (ownerThread_ != CurrentThreadId() || recursion_ == 0) {
        errno = EPERM;
        return false;
    }
    if (--recursion_ == 0) {
        // A stale holder record would only mislead a diagnostic text.
        (void)!::ftruncate(fd_, 0);
        ::flock(fd_, LOCK_UN);
        // Cleared after the unlock and under the same stateLock_. The flock belongs to the
        // descriptor all threads here share, so an unlock arriving after the next thread's Acquire
        // would take away that thread's lock.
        ownerThread_ = 0;
        released_.notify_one();
    }
    return true;
}

} // namespace TheTovrik::platform
