#pragma once

#include "dialogs/ProcessTrackNotificationSink.h"
#include "platform/PollableEvent.h"
#include "platform/ProcessHandle.h"
#include "platform/WaitableEvent.h"
#include "util/ThreadBase.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace TheTovrik {

// One tracked process and its watcher thread. Shared by the tracker's registry, the watcher and
// a Stop in progress, so that whichever of them finishes last frees the handles.
class ProcessWatch {
public:
    ProcessWatch(platform::ProcessHandle process, std::unique_ptr<ProcessTrackNotificationSink> sink)
        : sink(std::move(sink)), process(std::move(process)) {}
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // The handle that keys the watch in the registry.
    platform::ProcessHandle::Native GetProcess() const { return process.Get(); }
    uint32_t GetProcessId() const { return process.GetProcessId(); }
    bool IsStopped() const { return stopped.load(); }

private:
    friend class ProcessTracker;

    std::unique_ptr<ProcessTrackNotificationSink> sink;
    platform::PollableEvent stopEvent;
    platform::ProcessHandle process;
    std::unique_ptr<ThreadBase> thread;
    std::atomic<bool> stopped{false};
    // Set by the watcher once the sink has been told.
    platform::WaitableEvent finished{true, false};
};

} // namespace TheTovrik
