#pragma once

namespace TheTovrik {

class LogEntry;

// A watcher of the client log. It is called with the log's lock held, on whatever thread added
// the record, so it must not wait for another thread (a window posts the change to itself).
class LogView {
public:
    virtual ~LogView() = default;
    virtual void OnEntryAdded(const LogEntry& entry) = 0;
    virtual void OnEntryRemoved(int number) = 0;
};

} // namespace TheTovrik
