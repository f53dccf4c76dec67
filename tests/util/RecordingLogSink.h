#pragma once

#include "util/Logger.h"

#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// Collects log records while installed.
class RecordingLogSink final : public LogSink {
public:
    struct Record {
        uint32_t id;
        std::string text;
    };

    RecordingLogSink() { SetLogSink(this); }
    ~RecordingLogSink() override { SetLogSink(nullptr); }

    bool IsCategoryEnabled(uint32_t) override { return true; }
    void Post(uint32_t id, const char*, int, std::string text) override {
        std::lock_guard lock(mutex_);
        records_.push_back({id, std::move(text)});
    }
    std::vector<Record> Records() {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    std::mutex mutex_;
    std::vector<Record> records_;
};

} // namespace TheTovrik::testing
