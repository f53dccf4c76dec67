#pragma once

// Every wait of a test has a bound: a test whose awaited event never comes fails, saying what it
// waited for, instead of hanging the run. In the project's namespace itself, so that tests in any
// of its namespaces name these alike.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/types.h>
#include <sys/wait.h>

namespace TheTovrik {

// Far beyond what a step takes on a loaded machine: reaching it means what was awaited never came.
inline constexpr std::chrono::seconds kTestWaitLimit{60};
inline constexpr int64_t kTestWaitLimitMs = 60000;

// Waits on the condition variable until done holds; at the limit the test fails saying what it
// waited for, and the result is false.
template <class Changed, class Guard, class Done>
bool WaitOrFail(Changed& changed, Guard& guard, Done done, const char* what) {
    if (changed.wait_for(guard, kTestWaitLimit, done))
        return true;
    ADD_FAILURE() << "waited " << kTestWaitLimit.count() << " s in vain for " << what;
    return false;
}

// Waits for a child process to end, as waitpid does; at the limit the test fails saying what it
// waited for and the child is killed, so that the wait still ends. The result is waitpid's.
inline pid_t WaitForChild(pid_t child, int* status, const char* what) {
    const auto end = std::chrono::steady_clock::now() + kTestWaitLimit;
    for (;;) {
        const pid_t ended = ::waitpid(child, status, WNOHANG);
        if (ended != 0)
            return ended;
        if (std::chrono::steady_clock::now() > end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "waited " << kTestWaitLimit.count() << " s in vain for " << what << " to end";
    ::kill(child, SIGKILL);
    return ::waitpid(child, status, 0);
}

// Yields until done holds; at the limit of the real clock the test fails saying what it waited
// for, and the result is false.
template <class Done>
bool SpinUntil(Done done, const char* what) {
    const auto end = std::chrono::steady_clock::now() + kTestWaitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "waited " << kTestWaitLimit.count() << " s in vain for " << what;
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Runs a wait that ends when wake is called; a watchdog on the real clock calls it at the limit,
// and the test fails saying what it waited for. For waits timed by the program's clock, which a
// test may have replaced with a manual one that never moves on its own. The result is the wait's
// own, and whether it ended before the limit.
template <class Wait, class Wake>
auto WatchedWait(const char* what, Wait wait, Wake wake) {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool expired = false;
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (changed.wait_for(guard, kTestWaitLimit, [&] { return done; }))
            return;
        expired = true;
        guard.unlock();
        wake();
    });
    auto result = wait();
    {
        std::lock_guard guard(lock);
        done = true;
    }
    changed.notify_all();
    watchdog.join();
    if (expired)
        ADD_FAILURE() << "waited " << kTestWaitLimit.count() << " s in vain for " << what;
    return std::make_pair(result, !expired);
}

// Waits for the event; at the limit the test fails naming it, and the result is false.
template <class Event>
bool WaitForEvent(Event& event, const char* what) {
    const auto [signalled, inTime] = WatchedWait(what, [&] { return event.Wait(-1); }, [&] { event.Set(); });
    return signalled && inTime;
}

} // namespace TheTovrik
