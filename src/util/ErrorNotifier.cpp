#include "util/ErrorNotifier.h"

#include "platform/SystemMessage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace TheTovrik {

namespace {

// The logger whose reader holds standard error; only one can.
std::atomic<ErrorNotifier*> stderrOwner{nullptr};

void StopCaptureAtExit() {
    if (ErrorNotifier* owner = stderrOwner.load())
        owner->StopCapturingStderr();
}

} // namespace

class ErrorNotifier::Queue final : public EventQueue<ErrorInfo*> {
public:
    Queue() : EventQueue<ErrorInfo*>(0) {
        SetName("Error notifier");
        SetThreadName("ERR.NTF.");
        Start();
    }
    // Runs once the thread has ended: on the owner's thread, or on the logger's own thread when it
    // ended after its owner had gone.
    ~Queue() override {
        StopBeforeDestruction(kDefaultShutdownMs);
        KQLock_Guard guard(destinationsLock_);
        destinations_.clear();
    }

    bool Register(ErrorDestination* sink, std::unique_ptr<ErrorDestination> owned, bool groups,
                  bool severities);
    // The records accepted and not yet handed to the destinations: queued, or held for the batch.
    size_t GetUnwrittenCount();
    uint32_t GetDeliveredCount() const { return deliveredCount_.load(std::memory_order_acquire); }

protected:
    bool Process(ErrorInfo* record) override;
    void OnBatchEnd() override { Deliver(); }
    void ThreadRun() override;

private:
    // A sink's writes failing since the first that failed: told once as they begin, and once as
    // they end, with the records lost meanwhile.
    struct WriteFailure {
        bool failing = false;
        uint64_t lost = 0;
    };

    // What the logger thread needs of one registration, copied so that sinks are called with no
    // lock held.
    struct Route {
        ErrorDestination* sink;
        std::array<bool, kGroupCount> groups;
        std::array<bool, kSeverityCount> severities;
        // Shared by the copies; used only by whoever calls the sink, which is one thread at a time.
        std::shared_ptr<WriteFailure> failure;
        bool Accepts(const ErrorInfo& record) const;
        // Hands the record to the sink when the switches accept it.
        void Write(const ErrorInfo& record) const;
        // Hands the records the switches accept to the sink, in one call when it writes in batches.
        void Write(const std::vector<std::unique_ptr<ErrorInfo>>& records) const;
        // The sink stored that many of the records handed to it: tells where its writes begin or
        // stop failing.
        void Count(size_t handed, size_t stored) const;
        // Tells the records lost when the sink's writes still fail at the logger's end.
        void TellUnendedFailure() const;
    };
    struct Registration {
        Route route;
        std::unique_ptr<ErrorDestination> owned;
    };

    // Hands the records kept while there was no destination to the first one, before it is
    // registered: no record of the logger's thread reaches the sink at the same time.
    void ReplayEarlyRecords(const Route& route);

    // The records of the process's first moments (its start, the settings it read) come before
    // any log is open: the first destination registered gets them.
    static constexpr size_t kEarlyRecordLimit = 1000;

    std::map<ErrorDestination*, Registration> destinations_;
    KQLocal_Lock destinationsLock_;
    uint64_t destinationsVersion_ = 0; // under the destinations lock
    // Under the destinations lock.
    std::vector<std::unique_ptr<ErrorInfo>> earlyRecords_;
    std::vector<Route> routes_;        // the logger thread's copy
    uint64_t routesVersion_ = 0;       // the logger thread's

    // A file synced after every line keeps up with a few hundred lines a second on a busy disk:
    // the records the queue holds at a time are written together, with one sync, at the end of
    // the queue's batch (or once this many are held).
    static constexpr size_t kWriteBatchLimit = 1000;
    void Deliver();
    // Brings the logger thread's copy of the routes up to date.
    void RefreshRoutes();
    std::vector<std::unique_ptr<ErrorInfo>> held_; // the logger thread's
    std::atomic<size_t> heldCount_{0};
    std::atomic<uint32_t> deliveredCount_{0};
};

ErrorNotifier::ErrorNotifier() : ErrorNotifier(Options{}) {}

ErrorNotifier::ErrorNotifier(Options options) : queue_(std::make_shared<Queue>()), stopMs_(options.stopMs) {
    queue_->KeepAliveWhileRunning(queue_);
    if (options.captureStderr)
        RedirectStderr();
    if (options.backLogFacade) {
        facade_ = std::make_unique<FacadeSink>(*this);
        SetLogSink(facade_.get());
    }
}

ErrorNotifier::~ErrorNotifier() {
    if (facade_)
        SetLogSink(nullptr);
    StopCapturingStderr();
    Shutdown(true, stopMs_);
}

bool ErrorNotifier::Shutdown(bool drain, int64_t timeoutMs) {
    const bool done = queue_->Shutdown(drain, timeoutMs);
    // The queue goes with the thread's share when the thread is still held by a destination. What
    // it has not written by now is likely lost with the process: said once, where the log file
    // says its own failures.
    if (queue_->IsThreadRunning() && !toldUnended_.exchange(true))
        platform::WriteStandardOutput("ErrorNotifier: the logger's thread did not end within " +
                                      std::to_string(timeoutMs) + " ms, with " +
                                      std::to_string(queue_->GetUnwrittenCount()) +
                                      " log records not yet written; it finishes on its own\n");
    return done;
}

bool ErrorNotifier::IsRunning() const {
    return queue_->IsRunning();
}

uint32_t ErrorNotifier::GetDeliveredCount() const {
    return queue_->GetDeliveredCount();
}

bool ErrorNotifier::IsCapturingStderr() const {
    std::lock_guard guard(captureLock_);
    return monitor_ != nullptr;
}

void ErrorNotifier::StopCapturingStderr() {
    std::lock_guard guard(captureLock_);
    if (!monitor_)
        return;
    // Told first, the reader takes the end of the pipe for the end of its work.
    monitor_->Shutdown();
    RestoreStderr();
    monitor_->StopMonitor();
    monitor_.reset();
    ErrorNotifier* self = this;
    stderrOwner.compare_exchange_strong(self, nullptr);
}

bool ErrorNotifier::IsCategoryEnabled(uint32_t id) const {
    if (id == kAllCategories)
        return allCategories_.load();
    return severitySwitches_[id >> 30];
}

bool ErrorNotifier::Report(uint32_t id, std::string_view sourceFile, int line, std::string_view text) {
    if (!queue_->IsRunning())
        return false;
    return Post(std::make_unique<ErrorInfo>(id, sourceFile, line, text));
}

bool ErrorNotifier::Post(std::unique_ptr<ErrorInfo> record) {
    if (!queue_->IsRunning() || !queue_->Post(record.get()))
        return false;
    record.release();
    return true;
}

bool ErrorNotifier::AddDestination(std::unique_ptr<ErrorDestination> sink, bool groups, bool severities) {
    ErrorDestination* raw = sink.get();
    return raw && queue_->Register(raw, std::move(sink), groups, severities);
}

bool ErrorNotifier::AddDestination(ErrorDestination& sink, bool groups, bool severities) {
    return queue_->Register(&sink, nullptr, groups, severities);
}

bool ErrorNotifier::Queue::Register(ErrorDestination* sink, std::unique_ptr<ErrorDestination> owned,
                                    bool groups, bool severities) {
    if (!IsRunning())
        return false;
    Route route{sink, {}, {}, std::make_shared<WriteFailure>()};
    route.groups.fill(groups);
    route.severities.fill(severities);
    for (;;) {
        ReplayEarlyRecords(route);
        KQLock_Guard guard(destinationsLock_);
        if (destinations_.count(sink) != 0) {
            // The first registration stays in charge of the sink.
            owned.release();
            return true;
        }
        // A record kept while the early ones were written goes to the sink first as well.
        if (destinations_.empty() && !earlyRecords_.empty())
            continue;
        destinations_.emplace(sink, Registration{route, std::move(owned)});
        ++destinationsVersion_;
        return true;
    }
}

void ErrorNotifier::Queue::ReplayEarlyRecords(const Route& route) {
    for (;;) {
        std::vector<std::unique_ptr<ErrorInfo>> early;
        {
            KQLock_Guard guard(destinationsLock_);
            if (earlyRecords_.empty() || !destinations_.empty())
                return;
            early.swap(earlyRecords_);
        }
        for (const auto& record : early)
            route.Write(*record);
    }
}

bool ErrorNotifier::Queue::Process(ErrorInfo* record) {
    {
        KQLock_Guard guard(destinationsLock_);
        if (destinations_.empty()) {
            const bool kept = earlyRecords_.size() < kEarlyRecordLimit;
            if (kept)
                earlyRecords_.emplace_back(record);
            deliveredCount_.fetch_add(1, std::memory_order_release);
            return kept;
        }
    }
    held_.emplace_back(record);
    heldCount_.store(held_.size(), std::memory_order_relaxed);
    if (held_.size() >= kWriteBatchLimit)
        Deliver();
    return true;
}

// Records still queued at shutdown are delivered too: the logger loses nothing it accepted.
void ErrorNotifier::Queue::Deliver() {
    if (held_.empty())
        return;
    RefreshRoutes();
    for (const Route& route : routes_)
        route.Write(held_);
    const auto delivered = static_cast<uint32_t>(held_.size());
    held_.clear();
    heldCount_.store(0, std::memory_order_relaxed);
    deliveredCount_.fetch_add(delivered, std::memory_order_release);
}

void ErrorNotifier::Queue::RefreshRoutes() {
    KQLock_Guard guard(destinationsLock_);
    if (routesVersion_ == destinationsVersion_)
        return;
    routes_.clear();
    for (const auto& [sink, registration] : destinations_)
        routes_.push_back(registration.route);
    routesVersion_ = destinationsVersion_;
}

// What is still lost when the logger ends would otherwise never be told.
void ErrorNotifier::Queue::ThreadRun() {
    EventQueue<ErrorInfo*>::ThreadRun();
    RefreshRoutes();
    for (const Route& route : routes_)
        route.TellUnendedFailure();
}

size_t ErrorNotifier::Queue::GetUnwrittenCount() {
    return static_cast<size_t>(GetQueueLength()) + heldCount_.load(std::memory_order_relaxed);
}

namespace {

// A sink that throws must not cost the other sinks their records, nor end the logger.
template <class Call> void GuardSinkCall(Call call) {
    try {
        call();
    } catch (...) {
        platform::WriteStandardOutput(
            "ERROR: **ERROR** Error Notifier::CallbackFunc Threw an Unhandled Exception****\n");
    }
}

} // namespace

void ErrorNotifier::Queue::Route::Write(const std::vector<std::unique_ptr<ErrorInfo>>& records) const {
    if (!sink->WritesInBatches()) {
        for (const auto& record : records)
            Write(*record);
        return;
    }
    std::vector<const ErrorInfo*> accepted;
    accepted.reserve(records.size());
    for (const auto& record : records)
        if (Accepts(*record))
            accepted.push_back(record.get());
    if (accepted.empty())
        return;
    GuardSinkCall([&] { Count(accepted.size(), sink->WriteBatch(accepted)); });
}

void ErrorNotifier::Queue::Route::Write(const ErrorInfo& record) const {
    if (Accepts(record))
        GuardSinkCall([&] { Count(1, sink->Write(record) ? 1 : 0); });
}

// Said on standard output, where the log file says its own failures: once as writing fails (a
// full disk fails every write for as long as it is full), once as it works again.
void ErrorNotifier::Queue::Route::Count(size_t handed, size_t stored) const {
    if (stored >= handed) {
        if (failure->failing)
            platform::WriteStandardOutput(sink->Describe() + ": writing works again; log records lost: " +
                                          std::to_string(failure->lost) + "\n");
        *failure = WriteFailure{};
        return;
    }
    if (!failure->failing) {
        const std::string why = platform::SystemErrorText(static_cast<uint32_t>(errno));
        platform::WriteStandardOutput(sink->Describe() + ": writing failed (" +
                                      why.substr(0, ErrorNotifier::kErrorTextLimit) +
                                      "); log records are lost until it works again\n");
        failure->failing = true;
    }
    failure->lost += handed - stored;
}

void ErrorNotifier::Queue::Route::TellUnendedFailure() const {
    if (failure->failing)
        platform::WriteStandardOutput(sink->Describe() + ": writing failed to the end; log records lost: " +
                                      std::to_string(failure->lost) + "\n");
}

bool ErrorNotifier::Queue::Route::Accepts(const ErrorInfo& record) const {
    const int group = record.Group();
    const bool groupOn = group < kGroupCount
                             ? groups[group]
                             : std::all_of(groups.begin(), groups.end(), [](bool on) { return on; });
    return groupOn && severities[record.severity];
}

void ErrorNotifier::RedirectStderr() {
    switch (stderrCapture_.Redirect()) {
    case platform::StderrCapture::Result::PipeFailed:
        platform::WriteStandardOutput("ErrorNotifier: Can't create pipe.\n");
        return;
    case platform::StderrCapture::Result::DuplicateFailed:
        platform::WriteStandardOutput("ErrorNotifier: Failed to duplicate write end of pipe to stderr.\n");
        return;
    case platform::StderrCapture::Result::Redirected:
        break;
    }
    {
        std::lock_guard guard(captureLock_);
        monitor_ = std::make_unique<StderrMsgMonitor>(*this, stderrCapture_.TakeReadEnd());
        monitor_->StartMonitor();
    }
    // Also for an exit() that never returns through the owner.
    static const bool registered = std::atexit(StopCaptureAtExit) == 0;
    (void)registered;
    stderrOwner.store(this);
}

void ErrorNotifier::RestoreStderr() {
    if (!stderrCapture_.Restore())
        platform::WriteStandardOutput(
            "ErrorNotifier: Failed to duplicate original stderr back to into stderr.\n");
}

bool ErrorNotifier::FacadeSink::IsCategoryEnabled(uint32_t id) {
    // Detailed traces are made only while asked for.
    if (id == LogId::DetailedTrace)
        return notifier_.IsCategoryEnabled(kAllCategories);
    return notifier_.IsCategoryEnabled(id);
}

void ErrorNotifier::FacadeSink::Post(uint32_t id, const char* file, int line, std::string text) {
    notifier_.Report(id, file ? file : "", line, text);
}

std::string FormatSystemMessage(uint32_t id) {
    return platform::SystemErrorText(id);
}

} // namespace TheTovrik
