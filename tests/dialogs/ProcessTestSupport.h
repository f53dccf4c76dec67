#pragma once

#include "dialogs/ProcessTrackNotificationSink.h"
#include "dialogs/ProcessWatch.h"
#include "platform/ChildProcess.h"
#include "platform/WaitableEvent.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace TheTovrik {

inline constexpr int64_t kTestWaitMs = 10000;

// What the sinks of one test heard, and events that prove the notification and the sink's end.
struct SinkRecord {
    std::mutex lock;
    std::vector<int> stopped;
    std::vector<uint32_t> processIds;
    platform::WaitableEvent told{true, false};
    platform::WaitableEvent gone{true, false};

    std::vector<int> Stopped() {
        std::lock_guard guard(lock);
        return stopped;
    }
};

class RecordingSink : public ProcessTrackNotificationSink {
public:
    explicit RecordingSink(SinkRecord& record) : record_(record) {}
    ~RecordingSink() override { record_.gone.Set(); }

    void ProcessEnded(ProcessWatch& watch, int stopped) override {
        {
            std::lock_guard guard(record_.lock);
            record_.stopped.push_back(stopped);
            record_.processIds.push_back(watch.GetProcessId());
        }
        record_.told.Set();
    }

private:
    SinkRecord& record_;
};

// A /bin/sleep started by the test; killed and reaped when the test ends.
class SleepingChild {
public:
    SleepingChild() {
        int error = 0;
        handle_ = platform::StartChildProcess({"/bin/sleep", "30"}, error);
        pid_ = handle_.GetProcessId();
        EXPECT_TRUE(handle_.IsValid()) << error;
    }
    ~SleepingChild() {
        if (pid_ == 0)
            return;
        ::kill(static_cast<pid_t>(pid_), SIGKILL);
        ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    }
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;

    uint32_t Pid() const { return pid_; }
    // Hands the handle over; the child is still killed and reaped by this object.
    platform::ProcessHandle TakeHandle() { return std::move(handle_); }

private:
    platform::ProcessHandle handle_;
    uint32_t pid_ = 0;
};

} // namespace TheTovrik
