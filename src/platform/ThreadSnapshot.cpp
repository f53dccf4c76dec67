/*
 * Has a thread record its own registers and stack from a signal handler. StopAndCaptureThread
 * publishes the target's id in requested and signals it; OnSnapshot, on that thread, claims the
 * request, fills answer, sets answered and parks until resumed is set. After a resume,
 * HoldStoppedThreads must come before the next stop, or the thread runs on at once.
 */
#include "platform/ThreadSnapshot.h"

#include "platform/StackCapture.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

// The thread asked to answer; kAnswering once it has taken the request.
constexpr uint32_t kAnswering = UINT32_MAX;
std::atomic<uint32_t> requested{0};
std::atomic<uint32_t> answered{0};
std::atomic<uint32_t> resumed{0};
FaultContext answer;

int SnapshotSignal() {
    return SIGRTMIN + 3;
}

void FutexWait(std::atomic<uint32_t>& word, uint32_t expected, const timespec* timeout) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr,
              0);
}

void FutexWakeAll(std::atomic<uint32_t>& word) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr,
              0);
}

int64_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void OnSnapshot(int, siginfo_t*, void* signalContext) {
    auto self = static_cast<uint32_t>(::syscall(SYS_gettid));
    uint32_t expected = self;
    // Claiming by exchange settles the race with a caller giving up: a signal that arrives after
    // the request was withdrawn finds another value and leaves answer alone.
    if (!requested.compare_exchange_strong(expected, kAnswering))
        return;
    // The interrupted code may be about to read errno, which the calls below can change.
    const int savedErrno = errno;
    answer = FaultContext{};
    ReadSignalRegisters(signalContext, answer);
    answer.threadId = self;
    CaptureInterruptedStack(answer);
    answered.store(1);
    FutexWakeAll(answered);
    WaitUntilResumed();
    errno = savedErrno;
}

} // namespace

void PrepareThreadSnapshots() {
    struct sigaction action {};
    action.sa_sigaction = OnSnapshot;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SnapshotSignal(), &action, nullptr);
}

bool StopAndCaptureThread(uint32_t threadId, FaultContext& context, int timeoutMs) {
    answered.store(0);
    requested.store(threadId);
    if (::syscall(SYS_tgkill, ::getpid(), threadId, SnapshotSignal()) != 0) {
        requested.store(0);
        return false;
    }
    const int64_t deadline = NowMs() + timeoutMs;
    while (answered.load() == 0) {
        int64_t left = deadline - NowMs();
        uint32_t expected = threadId;
        // A thread that took the request is already reading its stack: wait for it to finish.
        if (left <= 0 && requested.compare_exchange_strong(expected, 0))
            return false;
        // tv_nsec must stay below one second: 250 ms left gives 250,000,000, while 1000 ms or more
        // is waited in slices of one second. Past the deadline, a thread still answering is polled
        // every millisecond.
        timespec wait{0, (left > 0 ? left : 1) * 1000000};
        if (left >= 1000)
            wait = {1, 0};
        // Returns at once if answered is no longer 0, so an answer given since the test above is
        // not slept through.
        FutexWait(answered, 0, &wait);
    }
    context = answer;
    requested.store(0);
    return true;
}

void HoldStoppedThreads() {
    resumed.store(0);
}

void ResumeStoppedThreads() {
    resumed.store(1);
    FutexWakeAll(resumed);
}

void WaitUntilResumed() {
    // A futex wait can also end by a signal or without cause, so the word is tested again.
    while (resumed.load() == 0)
        FutexWait(resumed, 0, nullptr);
}

} // namespace TheTovrik::platform
