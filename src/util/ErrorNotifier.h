#pragma once

#include "platform/StandardStreams.h"
#include "util/ErrorDestination.h"
#include "util/ErrorInfo.h"
#include "util/EventQueue.h"
#include "util/Locks.h"
#include "util/Logger.h"
#include "util/Singleton.h"
#include "util/StderrMsgMonitor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

// The process logger: any thread posts records and goes on; the logger's own thread hands each
// record to every destination whose group and severity switches accept it. It also logs what
// the process writes to its standard error, and it backs the KQ_LOG facade.
//
// A destination may hold the logger's thread for as long as it likes, so the logger's end waits
// for the thread only for a while: what the thread uses (the queue, the routes, the destinations
// the logger owns) is shared with it and goes only when the thread has ended.
class ErrorNotifier : public Singleton<ErrorNotifier>, public StderrMsgMonitor::Reporter {
public:
    static constexpr uint32_t kAllCategories = LogId::AllCategories;
    static constexpr int kGroupCount = 12;
    static constexpr int kSeverityCount = 4;
    static constexpr int64_t kShutdownMs = 3000;
    static constexpr size_t kErrorTextLimit = 100;

    struct Options {
        // Read the process's standard error through a pipe.
        bool captureStderr = true;
        // Take over the KQ_LOG facade while alive.
        bool backLogFacade = true;
        // How long the end of the logger waits for its thread to deliver what is queued.
        int64_t stopMs = kShutdownMs;
    };

    // The process's logger, as Instance() makes it: capturing stderr and backing the facade.
    ErrorNotifier();
    explicit ErrorNotifier(Options options);
    ~ErrorNotifier();
    ErrorNotifier(const ErrorNotifier&) = delete;
    ErrorNotifier& operator=(const ErrorNotifier&) = delete;

    bool IsCategoryEnabled(uint32_t id) const override;
    // The switch that lets the detailed traces be made; off until switched on.
    void SetAllCategories(bool on) { allCategories_.store(on); }

    // False when the logger has stopped.
    bool Report(uint32_t id, std::string_view sourceFile, int line, std::string_view text) override;
    // Queues a record; false (and the record is gone) when the logger has stopped.
    bool Post(std::unique_ptr<ErrorInfo> record);

    // Registers a sink with all group switches set to groups and all severity switches set to
    // severities. A sink already registered keeps its first registration. False when the logger
    // has stopped.
    bool AddDestination(std::unique_ptr<ErrorDestination> sink, bool groups, bool severities);
    // The same for a sink the caller keeps; it must outlive the logger.
    bool AddDestination(ErrorDestination& sink, bool groups, bool severities);

    // Stops accepting records and waits up to timeoutMs for the thread; with drain, what is queued
    // is delivered first. A thread still running then is told on standard output, once, with the
    // number of records it has not written yet.
    bool Shutdown(bool drain, int64_t timeoutMs);
    bool IsRunning() const;
    // The records the thread is done with: handed to every destination that takes them, whether it
    // could write them or not, or, while there is none, kept for the first one.
    uint32_t GetDeliveredCount() const;

    bool IsCapturingStderr() const;
    // Logs what is left in the pipe, ends the reader and gives standard error back. The process
    // does this for its capturing logger at exit too, before static objects are destroyed, so that
    // the reader never runs into them and what is written at exit reaches the real stderr.
    void StopCapturingStderr();

private:
    // The thread and everything it uses.
    class Queue;

    // Feeds the KQ_LOG facade into the logger.
    class FacadeSink final : public LogSink {
    public:
        explicit FacadeSink(ErrorNotifier& notifier) : notifier_(notifier) {}
        bool IsCategoryEnabled(uint32_t id) override;
        void Post(uint32_t id, const char* file, int line, std::string text) override;

    private:
        ErrorNotifier& notifier_;
    };

    void RedirectStderr();
    void RestoreStderr();

    std::shared_ptr<Queue> queue_;
    const int64_t stopMs_;
    std::atomic<bool> allCategories_{false};
    const std::array<bool, kSeverityCount> severitySwitches_{true, true, true, true};
    platform::StderrCapture stderrCapture_;
    std::unique_ptr<StderrMsgMonitor> monitor_; // under the capture lock
    mutable std::mutex captureLock_;
    std::unique_ptr<FacadeSink> facade_;
    std::atomic<bool> toldUnended_{false};
};

// The system's text for a message id (a system error code); empty when it has none.
std::string FormatSystemMessage(uint32_t id);

} // namespace TheTovrik
