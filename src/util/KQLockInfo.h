#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace TheTovrik {

// "%s:%d %d" (prefix, process id, address as a signed number), or "%d %d" without a prefix.
std::string MakeDefaultLockName(const char* prefix, const void* object);

// Who holds a lock, how often and since when. Written only by the holder; read without locking
// by diagnostics in other threads, hence the relaxed atomics.
class KQLockInfo {
public:
    static constexpr size_t kNameSize = 260;

    explicit KQLockInfo(const char* name = nullptr, const char* prefix = nullptr);
    KQLockInfo(const KQLockInfo& other);
    KQLockInfo& operator=(const KQLockInfo& other);

    void OnAcquire();
    void OnRelease();
    // The same for a holder that knows its ids: only the holder writes the record, so plain
    // stores do (no read-modify-write).
    void OnAcquire(uint32_t processId, uint32_t threadId, uint32_t tick) {
        processId_.store(processId, std::memory_order_relaxed);
        threadId_.store(threadId, std::memory_order_relaxed);
        recursion_.store(static_cast<uint16_t>(recursion_.load(std::memory_order_relaxed) + 1),
                         std::memory_order_relaxed);
        acquireTick_.store(tick, std::memory_order_relaxed);
    }
    // "Lock: %s, pid: %d (%s),  thr_id: %d, thr. name: %s, recursion: %d, held for: %d milisec"
    std::string Describe() const;

    // Locks sit below the framework's threads, so the thread module installs how a holder's
    // thread is named; until it does, every thread reads "N/A".
    using ThreadNameSource = std::string (*)(uint32_t threadId);
    static void SetThreadNameSource(ThreadNameSource source);

    // Fills the record from a holder observed elsewhere (another process).
    void SetHolder(uint32_t processId, uint32_t threadId, uint16_t recursion, uint32_t acquireTick);

    const char* GetName() const { return name_; }
    uint32_t GetProcessId() const { return processId_.load(std::memory_order_relaxed); }
    uint32_t GetThreadId() const { return threadId_.load(std::memory_order_relaxed); }
    uint16_t GetRecursion() const { return recursion_.load(std::memory_order_relaxed); }
    uint32_t GetAcquireTick() const { return acquireTick_.load(std::memory_order_relaxed); }

private:
    char name_[kNameSize]{};
    std::atomic<uint32_t> processId_{0};
    std::atomic<uint32_t> threadId_{0};
    std::atomic<uint16_t> recursion_{0};
    std::atomic<uint32_t> acquireTick_{0};
};

} // namespace TheTovrik
