#include "util/Logger.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <unistd.h>

namespace TheTovrik {

namespace {

class StandardErrorSink final : public LogSink {
public:
    bool IsCategoryEnabled(uint32_t) override { return true; }
    void Post(uint32_t id, const char* file, int line, std::string text) override {
        static constexpr const char* severities[] = {"SUCCESS", "INFO", "WARNING", "ERROR"};
        char head[160];
        int n = std::snprintf(head, sizeof head, "%s 0x%08X %s(%d): ", severities[LogId::Severity(id)], id,
                              file ? file : "", line);
        std::string record(head, n > 0 ? static_cast<size_t>(n) : 0);
        record += text;
        record += '\n';
        // One write per record keeps lines from different threads whole.
        ssize_t ignored = ::write(STDERR_FILENO, record.data(), record.size());
        (void)ignored;
    }
};

// Never destroyed: threads still running at exit may log.
LogSink& StandardError() {
    static auto* sink = new StandardErrorSink;
    return *sink;
}

std::atomic<LogSink*> currentSink{nullptr};
// Held shared by every call into a sink and exclusively by an installation, which so waits for the
// calls into the sink it replaces: that sink may go once it returns.
std::shared_timed_mutex sinkLock;

LogSink& CurrentSink() {
    LogSink* sink = currentSink.load();
    return sink ? *sink : StandardError();
}

} // namespace

void SetLogSink(LogSink* sink) {
    std::unique_lock lock(sinkLock, std::defer_lock);
    // Bounded: a sink that never returns from a call is not waited for.
    (void)lock.try_lock_for(std::chrono::seconds(2));
    currentSink.store(sink);
}

bool IsLogCategoryEnabled(uint32_t id) {
    std::shared_lock lock(sinkLock);
    return CurrentSink().IsCategoryEnabled(id);
}

void LogMessage(uint32_t id, const char* file, int line, std::string text) {
    std::shared_lock lock(sinkLock);
    CurrentSink().Post(id, file, line, std::move(text));
}

} // namespace TheTovrik
