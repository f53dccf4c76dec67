#pragma once

#include "util/Locks.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace TheTovrik {

struct ErrorInfo;

// A sink of log records. The logger calls it from its own thread only: one record at a time, or,
// for a sink that writes in batches, all the records it holds at a time in one call.
class ErrorDestination {
public:
    ErrorDestination() = default;
    virtual ~ErrorDestination() = default;
    ErrorDestination(const ErrorDestination&) = delete;
    ErrorDestination& operator=(const ErrorDestination&) = delete;

    // False when the record could not be stored; errno tells why.
    virtual bool Write(const ErrorInfo& record) = 0;
    // Empties the sink.
    virtual bool Truncate() = 0;
    // Whether the logger hands the sink its records through WriteBatch.
    virtual bool WritesInBatches() const { return false; }
    // The records in their order; how many of them were stored, errno telling why when fewer than
    // all.
    virtual size_t WriteBatch(const std::vector<const ErrorInfo*>& records);
    // What names the sink where the logger tells of its failures.
    virtual std::string Describe() const { return "Log destination"; }

    bool IsReady() const { return ready_.load(); }

protected:
    void SetReady(bool ready) { ready_.store(ready); }
    // For the sink's own use.
    KQLocal_Lock& DestinationLock() { return lock_; }

private:
    std::atomic<bool> ready_{false};
    KQLocal_Lock lock_;
};

} // namespace TheTovrik
