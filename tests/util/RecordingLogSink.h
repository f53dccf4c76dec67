#pragma once

#include "platform/WaitableEvent.h"
#include "../common/BoundedWait.h"
#include "util/Logger.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// Catches the log records of a test while installed.
class RecordingLogSink final : public LogSink {
public:
    struct Record {
        uint32_t id;
        std::string file;
        std::string text;
    };

    RecordingLogSink() { SetLogSink(this); }
    ~RecordingLogSink() override {
        SetLogSink(nullptr);
        // A record another thread posted just before is complete before the records go.
        std::lock_guard guard(lock_);
    }

    bool IsCategoryEnabled(uint32_t) override { return true; }
    void Post(uint32_t id, const char* file, int, std::string text) override {
        // The event is set under the lock too: the destructor's wait for the lock then also waits
        // for the poster to be done with the event.
        std::lock_guard guard(lock_);
        records_.push_back(Record{id, file ? file : "", std::move(text)});
        posted_.Set();
    }

    std::vector<Record> Records() {
        std::lock_guard guard(lock_);
        return records_;
    }

    size_t Count(const std::string& part) {
        std::lock_guard guard(lock_);
        size_t n = 0;
        for (const Record& r : records_)
            n += r.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    bool Contains(const std::string& part) { return Count(part) > 0; }

    // Waits until a record containing part was posted. Only the test's own thread calls it.
    void WaitFor(const std::string& part) {
        while (!Contains(part)) {
            if (!WaitForEvent(posted_, ("the log line \"" + part + "\"").c_str()))
                return;
        }
    }

    // Waits until count records containing part were posted.
    void WaitForCount(const std::string& part, size_t count) {
        while (Count(part) < count) {
            if (!WaitForEvent(posted_, ("the log lines \"" + part + "\"").c_str()))
                return;
        }
    }

private:
    std::mutex lock_;
    std::vector<Record> records_;
    platform::WaitableEvent posted_{false, false};
};

} // namespace TheTovrik::testing
