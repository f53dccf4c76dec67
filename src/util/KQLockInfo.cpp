/*
 * Keeps a record of a lock's holder and turns it into text for diagnostics. The holder calls
 * OnAcquire and OnRelease in pairs, which count the recursion and clear the ids at the last
 * release; Describe reads the same fields from whatever thread reports. Names of threads come
 * through one process-wide function pointer that another module installs.
 */
#include "util/KQLockInfo.h"

#include "platform/Clock.h"
#include "platform/Process.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace TheTovrik {

namespace {
// Cuts text that does not fit and always terminates it. size must be at least 1, or size - 1 wraps
// around.
void CopyName(char* dest, size_t size, const std::string& text) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

std::atomic<KQLockInfo::ThreadNameSource> threadNameSource{nullptr};

std::string ThreadName(uint32_t threadId) {
    const KQLockInfo::ThreadNameSource source = threadNameSource.load(std::memory_order_acquire);
    return source ? source(threadId) : "N/A";
}
} // namespace

std::string MakeDefaultLockName(const char* prefix, const void* object) {
    auto address = static_cast<long long>(reinterpret_cast<intptr_t>(object));
    auto pid = static_cast<int>(platform::CurrentProcessId());
    char text[512];
    if (prefix)
        std::snprintf(text, sizeof text, "%s:%d %lld", prefix, pid, address);
    else
        std::snprintf(text, sizeof text, "%d %lld", pid, address);
    return text;
}

void KQLockInfo::SetThreadNameSource(ThreadNameSource source) {
    threadNameSource.store(source, std::memory_order_release);
}

KQLockInfo::KQLockInfo(const char* name, const char* prefix) {
    // A given name wins over the prefix. The default name holds this object's address, and since
    // assignment copies the name, a copy still shows the address of the original.
    CopyName(name_, kNameSize, name ? std::string(name) : MakeDefaultLockName(prefix, this));
}

KQLockInfo::KQLockInfo(const KQLockInfo& other) {
    *this = other;
}

KQLockInfo& KQLockInfo::operator=(const KQLockInfo& other) {
    if (this == &other)
        return *this;
    std::memcpy(name_, other.name_, kNameSize);
    processId_.store(other.GetProcessId(), std::memory_order_relaxed);
    threadId_.store(other.GetThreadId(), std::memory_order_relaxed);
    recursion_.store(other.GetRecursion(), std::memory_order_relaxed);
    acquireTick_.store(other.GetAcquireTick(), std::memory_order_relaxed);
    return *this;
}

void KQLockInfo::SetHolder(uint32_t processId, uint32_t threadId, uint16_t recursion, uint32_t acquireTick) {
    processId_.store(processId, std::memory_order_relaxed);
    threadId_.store(threadId, std::memory_order_relaxed);
    recursion_.store(recursion, std::memory_order_relaxed);
    acquireTick_.store(acquireTick, std::memory_order_relaxed);
}

void KQLockInfo::OnAcquire() {
    // Read only when a report says how long the lock was held: the coarse clock does, and it
    // costs a fraction of the precise one on every acquisition.
    OnAcquire(platform::CurrentProcessId(), platform::CurrentThreadId(), platform::GetCoarseTickCount());
}

// Must run while the lock is still held, because the load and store are not one atomic step. Going
// from 2 to 1 keeps the holder; going from 1 to 0 clears it.
void KQLockInfo::OnRelease() {
    const auto recursion = recursion_.load(std::memory_order_relaxed);
    recursion_.store(static_cast<uint16_t>(recursion - 1), std::memory_order_relaxed);
    if (recursion == 1) {
        processId_.store(0, std::memory_order_relaxed);
        threadId_.store(0, std::memory_order_relaxed);
        acquireTick_.store(0, std::memory_order_relaxed);
    }
}

std::string KQLockInfo::Describe() const {
    // Each id is read once, so a number and the name beside it belong together. Tick 0 means not
    // held and gives a time of 0. A recursive acquisition overwrites the tick, so the time counts
    // from the latest one.
    uint32_t pid = GetProcessId();
    uint32_t tid = GetThreadId();
    uint32_t tick = GetAcquireTick();
    int heldFor = tick == 0 ? 0 : static_cast<int>(platform::GetTickCount() - tick);
    char text[513];
    std::snprintf(text, sizeof text,
                  "Lock: %s, pid: %d (%s),  thr_id: %d, thr. name: %s, recursion: %d, held for: %d milisec",
                  name_, static_cast<int>(pid), platform::ProcessModuleName(pid).c_str(), static_cast<int>(tid),
                  ThreadName(tid).c_str(), static_cast<int>(GetRecursion()), heldFor);
    return text;
}

} // namespace TheTovrik
