#pragma once

#include "../common/BoundedWait.h"
#include "util/Logger.h"

#include <condition_variable>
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
        // Told under the lock, which takes no other: the destructor's wait for the lock then also
        // waits for a poster to be done with the sink.
        std::lock_guard guard(lock_);
        records_.push_back(Record{id, file ? file : "", std::move(text)});
        posted_.notify_all();
    }

    std::vector<Record> Records() {
        std::lock_guard guard(lock_);
        return records_;
    }

    size_t Count(const std::string& part) {
        std::lock_guard guard(lock_);
        return CountLocked(part);
    }

    bool Contains(const std::string& part) { return Count(part) > 0; }

    // Waits until a record containing part was posted.
    void WaitFor(const std::string& part) { WaitForCount(part, 1); }

    // Waits until count records containing part were posted.
    void WaitForCount(const std::string& part, size_t count) {
        std::unique_lock guard(lock_);
        WaitOrFail(posted_, guard, [&] { return CountLocked(part) >= count; },
                   ("the log lines \"" + part + "\"").c_str());
    }

private:
    size_t CountLocked(const std::string& part) const {
        size_t n = 0;
        for (const Record& r : records_)
            n += r.text.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    std::mutex lock_;
    std::vector<Record> records_;
    std::condition_variable posted_;
};

} // namespace TheTovrik::testing
