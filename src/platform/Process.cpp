/*
 * Reports the process's and the calling thread's ids, the names the kernel shows for threads and
 * processes, and whether a tracer is attached. Both ids go through caches in which 0 means not
 * asked yet, and a fork handler installed during static initialisation refills them in a child.
 * Names and tracer state are read from /proc anew at each call, unless a forced answer stands in
 * for the debugger probe.
 */
#include "platform/Process.h"

#include <atomic>
#include <fstream>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {
// -1: ask the kernel; 0 or 1: forced by a test.
std::atomic<int> forcedDebugger{-1};

// Ids are asked for on every lock acquisition, so they are cached; a forked child (whose only
// thread is the forking one) refreshes both.
std::atomic<uint32_t> cachedProcessId{0};
thread_local uint32_t cachedThreadId = 0;

// The child starts with a copy of the parent's memory, so without this both caches would keep
// giving the parent's ids.
void RefreshAfterFork() {
    cachedProcessId.store(static_cast<uint32_t>(::getpid()), std::memory_order_relaxed);
    cachedThreadId = static_cast<uint32_t>(::syscall(SYS_gettid));
}

[[maybe_unused]] const bool forkHandlerInstalled = [] {
    ::pthread_atfork(nullptr, nullptr, RefreshAfterFork);
    return true;
}();
} // namespace

uint32_t CurrentProcessId() {
    // Relaxed order is enough: threads racing through the first call all store the same id.
    uint32_t pid = cachedProcessId.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = static_cast<uint32_t>(::getpid());
        cachedProcessId.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

uint32_t CurrentThreadId() {
    if (cachedThreadId == 0)
        cachedThreadId = static_cast<uint32_t>(::syscall(SYS_gettid));
    return cachedThreadId;
}

namespace {
std::string ThreadCommPath(uint32_t threadId) {
    return "/proc/self/task/" + std::to_string(threadId) + "/comm";
}
} // namespace

bool SetKernelThreadName(uint32_t threadId, const std::string& name) {
    static constexpr size_t kMaxName = 15;
    std::ofstream comm(ThreadCommPath(threadId));
    comm << name.substr(0, kMaxName);
    // The stream buffers the name, so a refused write shows only after the flush; the state
    // returned covers a failed open too.
    comm.flush();
    return static_cast<bool>(comm);
}

std::string KernelThreadName(uint32_t threadId) {
    std::ifstream comm(ThreadCommPath(threadId));
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string ProcessModuleName(uint32_t processId) {
    std::ifstream comm("/proc/" + std::to_string(processId) + "/comm");
    std::string name;
    if (!comm || !std::getline(comm, name) || name.empty())
        return "N/A";
    return name;
}

bool IsDebuggerPresent() {
    int forced = forcedDebugger.load();
    if (forced >= 0)
        return forced == 1;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        static constexpr std::string_view key = "TracerPid:";
        // The number after the key is the tracer's id, 0 for none; stol skips the tab before it.
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size())) != 0;
    }
    return false;
}

void ForceDebuggerPresent(std::optional<bool> present) {
    forcedDebugger = present ? (*present ? 1 : 0) : -1;
}

} // namespace TheTovrik::platform
