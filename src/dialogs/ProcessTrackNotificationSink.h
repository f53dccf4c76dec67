#pragma once

namespace TheTovrik {

class ProcessWatch;

// Told once that a tracked process has ended or that its tracking was stopped. The call comes
// on the watcher thread of the process, never on the GUI thread.
class ProcessTrackNotificationSink {
public:
    virtual ~ProcessTrackNotificationSink() = default;
    // stopped is 0 when the process ended and 1 when tracking was stopped on request.
    virtual void ProcessEnded(ProcessWatch& watch, int stopped) = 0;
};

} // namespace TheTovrik
