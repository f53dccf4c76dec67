#include "util/Logger.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <linux/membarrier.h>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace TheTovrik {

namespace {

class StandardErrorSink final : public LogSink {
public:
    bool IsCategoryEnabled(uint32_t) override { return true; }
    void Post(uint32_t id, const char* file, int line, std::string text) override {
        static constexpr const char* severities[] = {"SUCCESS", "INFO", "WARNING", "ERROR"};
        char head[160];
        int n = std::snprintf(head, sizeof head, "%s 0x%08X %s(%d): ", severities[LogId::Severity(id)], id,
                              file ? file : "", line);
        std::string record(head, n > 0 ? static_cast<size_t>(n) : 0);
        record += text;
        record += '\n';
        // One write per record keeps lines from different threads whole.
        ssize_t ignored = ::write(STDERR_FILENO, record.data(), record.size());
        (void)ignored;
    }
};

// Never destroyed: threads still running at exit may log.
LogSink& StandardError() {
    static auto* sink = new StandardErrorSink;
    return *sink;
}

std::atomic<LogSink*> currentSink{nullptr};

LogSink* Resolve(LogSink* sink) {
    return sink ? sink : &StandardError();
}

// A log call must stay as cheap as the category test it mostly is, from any number of threads at
// once: no lock and no shared counter. Each thread marks, in a mark of its own, the sink it is
// calling into, and an installation waits until no mark names the sink it replaced. Between a
// caller's mark and its second look at the current sink only the compiler is kept from reordering;
// the installation makes every running thread of the process pass a full barrier instead
// (membarrier), which it can afford as it is rare. Until that is set up, callers pass the barrier
// themselves.
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer knows no fences: there the mark and the looks at it are sequentially consistent
// operations instead, which order them alike at a cost only a test build pays.
constexpr std::memory_order kMarkOrder = std::memory_order_seq_cst;
constexpr std::memory_order kLookOrder = std::memory_order_seq_cst;

void CallerBarrier() {}
void InstallerBarrier() {}
#else
constexpr std::memory_order kMarkOrder = std::memory_order_relaxed;
constexpr std::memory_order kLookOrder = std::memory_order_acquire;

std::atomic<bool> callersSkipBarrier{false};

bool ExpeditedBarriers() {
    static const bool registered = [] {
        const bool done = ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
        callersSkipBarrier.store(done);
        return done;
    }();
    return registered;
}

// Set up as the program starts; a call made before then passes its own barrier.
[[maybe_unused]] const bool expeditedAtStart = ExpeditedBarriers();

void CallerBarrier() {
    if (callersSkipBarrier.load(std::memory_order_relaxed))
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

void InstallerBarrier() {
    if (ExpeditedBarriers())
        (void)::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
#endif

// One thread's mark: the sink it is inside, or null. A line of its own, so that threads logging at
// once do not share one.
struct alignas(64) CallMark {
    std::atomic<LogSink*> inside{nullptr};
    CallMark* next = nullptr; // under marksLock
};

std::mutex marksLock;
CallMark* marks = nullptr;
// The calls of threads whose mark has gone already (their thread-local objects are being
// destroyed, and may log as they go).
std::atomic<int> unmarkedCalls{0};

thread_local CallMark* threadMark = nullptr;
thread_local bool threadMarkGone = false;

// Takes the thread's mark out of the list as the thread ends.
struct ThreadMarkOwner {
    ~ThreadMarkOwner() {
        std::lock_guard guard(marksLock);
        for (CallMark** link = &marks; *link; link = &(*link)->next) {
            if (*link == threadMark) {
                *link = threadMark->next;
                break;
            }
        }
        delete threadMark;
        threadMark = nullptr;
        threadMarkGone = true;
    }
};

CallMark* MakeThreadMark() {
    auto* mark = new CallMark;
    {
        std::lock_guard guard(marksLock);
        mark->next = marks;
        marks = mark;
    }
    threadMark = mark;
    thread_local ThreadMarkOwner owner;
    return mark;
}

CallMark* ThisThreadMark() {
    if (threadMark || threadMarkGone)
        return threadMark;
    return MakeThreadMark();
}

// The calls that take no mark of their own: one made from inside a sink's own call stays with that
// sink, which its outer call keeps; one of a thread whose mark has gone is counted instead.
LogSink& EnterUnmarked(CallMark* mark) {
    if (mark)
        return *mark->inside.load(std::memory_order_relaxed);
    unmarkedCalls.fetch_add(1);
    return *Resolve(currentSink.load());
}

void LeaveUnmarked(CallMark* mark) {
    if (!mark)
        unmarkedCalls.fetch_sub(1, std::memory_order_release);
}

// Any call: a thread's first, one of a thread whose mark has gone, a nested one, one into the
// standard error sink, or one that met a replacement.
template <class Call> [[gnu::noinline]] auto CallSinkSlowly(Call call) {
    CallMark* const mark = ThisThreadMark();
    if (!mark || mark->inside.load(std::memory_order_relaxed)) {
        struct Leave {
            CallMark* mark;
            ~Leave() { LeaveUnmarked(mark); }
        } leave{mark};
        return call(EnterUnmarked(mark));
    }
    LogSink* sink = Resolve(currentSink.load(std::memory_order_acquire));
    for (;;) {
        mark->inside.store(sink, kMarkOrder);
        CallerBarrier();
        LogSink* const now = Resolve(currentSink.load(kLookOrder));
        if (now == sink)
            break;
        sink = now;
    }
    struct Leave {
        CallMark* mark;
        ~Leave() { mark->inside.store(nullptr, std::memory_order_release); }
    } leave{mark};
    return call(*sink);
}

// The usual call, kept to a few instructions: a marked thread, not nested, into an installed sink
// that stays installed. Only locals lie between the mark and the second look, so the barrier holds
// nothing else back.
template <class Call> auto CallSink(Call call) {
    CallMark* const mark = threadMark;
    LogSink* const sink = currentSink.load(std::memory_order_acquire);
    if (!mark || !sink || mark->inside.load(std::memory_order_relaxed)) [[unlikely]]
        return CallSinkSlowly(call);
    mark->inside.store(sink, kMarkOrder);
    CallerBarrier();
    if (currentSink.load(kLookOrder) != sink) [[unlikely]] {
        mark->inside.store(nullptr, std::memory_order_release);
        return CallSinkSlowly(call);
    }
    struct Leave {
        CallMark* mark;
        ~Leave() { mark->inside.store(nullptr, std::memory_order_release); }
    } leave{mark};
    return call(*sink);
}

bool IsAnyCallInside(const LogSink* sink) {
    if (unmarkedCalls.load() != 0)
        return true;
    std::lock_guard guard(marksLock);
    for (const CallMark* mark = marks; mark; mark = mark->next)
        if (mark->inside.load(kLookOrder) == sink)
            return true;
    return false;
}

std::mutex installLock;

} // namespace

void SetLogSink(LogSink* sink) {
    std::lock_guard guard(installLock);
    LogSink* replaced = Resolve(currentSink.exchange(sink));
    if (replaced == &StandardError() || replaced == Resolve(sink))
        return;
    InstallerBarrier();
    // Calls begun from now on find the new sink, so the wait ends with the calls under way; it is
    // bounded for a sink that never returns from one.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int round = 0; IsAnyCallInside(replaced) && std::chrono::steady_clock::now() < end; ++round) {
        if (round < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

bool IsLogCategoryEnabled(uint32_t id) {
    return CallSink([id](LogSink& sink) { return sink.IsCategoryEnabled(id); });
}

void LogMessage(uint32_t id, const char* file, int line, std::string text) {
    CallSink([&](LogSink& sink) { sink.Post(id, file, line, std::move(text)); });
}

} // namespace TheTovrik
