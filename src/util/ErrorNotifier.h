#pragma once

#include "platform/StandardStreams.h"
#include "util/ErrorDestination.h"
#include "util/ErrorInfo.h"
#include "util/EventQueue.h"
#include "util/Locks.h"
#include "util/Logger.h"
#include "util/Singleton.h"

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

class StderrMsgMonitor;

// The process logger: any thread posts records and goes on; the logger's own thread hands each
// record to every destination whose group and severity switches accept it. It also logs what
// the process writes to its standard error, and it backs the KQ_LOG facade.
class ErrorNotifier : public Singleton<ErrorNotifier>, public EventQueue<ErrorInfo*> {
public:
    // The category of texts made only on demand (the detailed traces).
    static constexpr uint32_t kAllCategories = 0xFFFFFFFF;
    static constexpr int kGroupCount = 12;
    static constexpr int kSeverityCount = 4;
    static constexpr int64_t kShutdownMs = 3000;
    static constexpr size_t kErrorTextLimit = 100;

    struct Options {
        // Read the process's standard error through a pipe.
        bool captureStderr = true;
        // Take over the KQ_LOG facade while alive.
        bool backLogFacade = true;
    };

    // The process's logger, as Instance() makes it: capturing stderr and backing the facade.
    ErrorNotifier();
    explicit ErrorNotifier(Options options);
    ~ErrorNotifier() override;

    bool IsCategoryEnabled(uint32_t id) const;
    // The switch that lets the detailed traces be made; off until switched on.
    void SetAllCategories(bool on) { allCategories_.store(on); }

    // False when the logger has stopped.
    bool Report(uint32_t id, std::string_view sourceFile, int line, std::string_view text);
    // Queues a record; false (and the record is gone) when the logger has stopped.
    bool Post(std::unique_ptr<ErrorInfo> record);

    // Registers a sink with all group switches set to groups and all severity switches set to
    // severities. A sink already registered keeps its first registration. False when the logger
    // has stopped.
    bool AddDestination(std::unique_ptr<ErrorDestination> sink, bool groups, bool severities);
    // The same for a sink the caller keeps; it must outlive the logger.
    bool AddDestination(ErrorDestination& sink, bool groups, bool severities);

    bool IsCapturingStderr() const;
    // Logs what is left in the pipe, ends the reader and gives standard error back. The process
    // does this for its capturing logger at exit too, before static objects are destroyed, so that
    // the reader never runs into them and what is written at exit reaches the real stderr.
    void StopCapturingStderr();

protected:
    bool Process(ErrorInfo* record) override;

private:
    using EventQueue<ErrorInfo*>::Post;

    // What the logger thread needs of one registration, copied so that sinks are called with no
    // lock held.
    struct Route {
        ErrorDestination* sink;
        std::array<bool, kGroupCount> groups;
        std::array<bool, kSeverityCount> severities;
        bool Accepts(const ErrorInfo& record) const;
    };
    struct Registration {
        Route route;
        std::unique_ptr<ErrorDestination> owned;
    };

    // Feeds the KQ_LOG facade into the logger.
    class FacadeSink final : public LogSink {
    public:
        explicit FacadeSink(ErrorNotifier& notifier) : notifier_(notifier) {}
        bool IsCategoryEnabled(uint32_t id) override;
        void Post(uint32_t id, const char* file, int line, std::string text) override;

    private:
        ErrorNotifier& notifier_;
    };

    bool Register(ErrorDestination* sink, std::unique_ptr<ErrorDestination> owned, bool groups,
                  bool severities);
    void Deliver(const ErrorInfo& record);
    void RedirectStderr();
    void RestoreStderr();

    std::map<ErrorDestination*, Registration> destinations_;
    KQLocal_Lock destinationsLock_;
    uint64_t destinationsVersion_ = 0; // under the destinations lock
    std::vector<Route> routes_;        // the logger thread's copy
    uint64_t routesVersion_ = 0;       // the logger thread's
    std::atomic<bool> allCategories_{false};
    const std::array<bool, kSeverityCount> severitySwitches_{true, true, true, true};
    platform::StderrCapture stderrCapture_;
    std::unique_ptr<StderrMsgMonitor> monitor_; // under the capture lock
    mutable std::mutex captureLock_;
    std::unique_ptr<FacadeSink> facade_;
};

// The system's text for a message id (a system error code); empty when it has none.
std::string FormatSystemMessage(uint32_t id);

} // namespace TheTovrik
