#pragma once

#include "dialogs/ProcessTrackNotificationSink.h"
#include "platform/ProcessHandle.h"
#include "util/Locks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class ProcessWatch;

// How a started program first shows its window. The desktop decides that here, so the values are
// kept for the callers' sake only.
struct StartupInfo {
    static constexpr uint32_t STARTF_USESHOWWINDOW = 0x1;
    static constexpr uint16_t SW_SHOWNORMAL = 1;
    static constexpr uint16_t SW_SHOWMINNOACTIVE = 7;

    uint32_t flags = 0;
    uint16_t showWindow = SW_SHOWNORMAL;
};

// A started program: its process handle (the tracking key) and ids; all empty when the start
// failed.
struct ProcessInformation {
    platform::ProcessHandle::Native process = platform::ProcessHandle::kNone;
    uint32_t processId = 0;
    uint32_t threadId = 0;
};

// Starts external programs and watches their processes: one watcher thread per tracked process
// tells its sink whether the process ended or tracking was stopped. The registry of running
// watches lets tracking be stopped by process handle.
class ProcessTracker {
public:
    static constexpr int64_t kStopWaitMs = 1000;
    static constexpr const char* kWatcherName = "ProcessWatch";

    // Starts the program of a command line and tracks it. The command is split at double quotes:
    // the first token names the program, the text after its closing quote holds the arguments.
    // On failure the result is empty, errno tells why, and the sink is freed untold.
    static ProcessInformation Launch(const std::string& command,
                                     std::unique_ptr<ProcessTrackNotificationSink> sink,
                                     const StartupInfo* startup = nullptr);
    // Watches the process until it ends or Stop is called; the watch is registered before this
    // returns. Returns the watcher thread's id, 0 when no watcher could be started.
    static uint32_t Track(platform::ProcessHandle process,
                          std::unique_ptr<ProcessTrackNotificationSink> sink);
    // Stops the tracking of a process; an unknown handle does nothing.
    static void Stop(platform::ProcessHandle::Native process);
    // The watcher thread's body.
    static int WatchThread(const std::shared_ptr<ProcessWatch>& watch);

    // The program path and argument vector of a command line: a quoted first token names the
    // program (a command without quotes is all program name); the rest is split at blanks, a
    // double-quoted run staying one argument.
    static std::vector<std::string> SplitCommandLine(const std::string& command);

    static ProcessTracker& Instance();
    void Add(std::shared_ptr<ProcessWatch> watch);
    // Takes the first watch of the process out of the registry; null when there is none.
    std::shared_ptr<ProcessWatch> Remove(platform::ProcessHandle::Native process);
    size_t GetCount();

private:
    ProcessTracker() = default;

    KQLocal_Lock lock_{"ProcessTracker"};
    std::vector<std::shared_ptr<ProcessWatch>> watches_;
};

} // namespace TheTovrik
