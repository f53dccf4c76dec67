#pragma once

#include "platform/WaitableEvent.h"
#include "util/ThreadBase.h"

#include <mutex>
#include <string>

namespace TheTovrik {

// The timer thread's watchdog: times each routine run in the timer thread and, when one runs
// longer than its maximum fire time, reports the hang and ends the process with a crash report.
class TimerWatchThread final : public ThreadBase {
public:
    // How long the watchdog lets the hang report reach the log before it raises the crash.
    static constexpr int64_t kCrashDelayMs = 5000;

    TimerWatchThread(platform::WaitableEvent& running, platform::WaitableEvent& watcherReady);
    ~TimerWatchThread() override;

    void SetWatched(const std::string& name, int maxFireTimeMs);

protected:
    void Run() override;

private:
    platform::WaitableEvent& running_;
    platform::WaitableEvent& watcherReady_;
    std::mutex watchedLock_;
    std::string watchedName_;
    int watchedMaxFireTimeMs_ = 0;
};

} // namespace TheTovrik
