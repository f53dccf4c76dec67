#pragma once

#include "platform/WaitableEvent.h"
#include "util/ThreadBase.h"

#include <mutex>
#include <span>
#include <string>

namespace TheTovrik {

// The timer thread's watchdog: times each routine run in the timer thread and, when one runs
// longer than its maximum fire time, reports the hang and ends the process with a crash report.
class TimerWatchThread final : public ThreadBase {
public:
    // How long the watchdog lets the hang report reach the log before it raises the crash.
    static constexpr int64_t kCrashDelayMs = 5000;
    // A routine counts as hung only after running this long in real time as well.
    static constexpr int64_t kMinimumRealHangMs = 1000;

    TimerWatchThread(platform::WaitableEvent& running, platform::WaitableEvent& watcherReady);
    ~TimerWatchThread() override;

    void SetWatched(const std::string& name, int maxFireTimeMs);

protected:
    void Run() override;

private:
    static bool FiringEndsSoonInRealTime(std::span<platform::WaitableEvent* const> firingEnded);

    platform::WaitableEvent& running_;
    platform::WaitableEvent& watcherReady_;
    std::mutex watchedLock_;
    std::string watchedName_;
    int watchedMaxFireTimeMs_ = 0;
};

} // namespace TheTovrik
