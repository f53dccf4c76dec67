#pragma once

#include "util/ThreadBase.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace TheTovrik {

// Reads what the process writes to its standard error (through a pipe) and logs it line by line
// as "Stderr Msg: " records of the given logger.
class StderrMsgMonitor : public ThreadBase {
public:
    static constexpr size_t kBufferSize = 256;
    static constexpr int64_t kStopMs = 5000;
    static constexpr const char* kLinePrefix = "Stderr Msg: ";

    // The logger the monitor writes to: the one that owns it.
    class Reporter {
    public:
        virtual bool IsCategoryEnabled(uint32_t id) const = 0;
        virtual bool Report(uint32_t id, std::string_view sourceFile, int line, std::string_view text) = 0;

    protected:
        ~Reporter() = default;
    };

    // Takes over readFd and closes it when destroyed.
    StderrMsgMonitor(Reporter& notifier, int readFd);
    ~StderrMsgMonitor() override;

    bool StartMonitor();
    // Reads what is in the pipe now, logs it and ends the thread.
    bool StopMonitor();

protected:
    void Run() override;

private:
    // Result of one read: false when the reader is to end.
    bool ReadOnce();
    void Scan(size_t newBytes);
    void LogLine(std::string_view line);
    bool WaitForData();

    Reporter& notifier_;
    int readFd_;
    // Wakes the reader out of its wait on the pipe when it is to stop.
    int wakeFds_[2] = {-1, -1};
    bool stopping_ = false;
    char buffers_[2][kBufferSize + 1] = {};
    int current_ = 0;
    size_t filled_ = 0;
};

} // namespace TheTovrik
