#include "dialogs/ProcessTracker.h"

#include "dialogs/ProcessWatch.h"
#include "platform/ChildProcess.h"
#include "platform/Process.h"
#include "util/KQException.h"
#include "util/Logger.h"

#include <algorithm>
#include <cerrno>
#include <exception>

namespace TheTovrik {

namespace {

// Runs the tracker's watch body on a framework thread. The thread object belongs to its watch,
// so when the watcher lets go of the watch last, the object is deleted as the thread's last act.
class ProcessWatchThread : public ThreadBase {
public:
    explicit ProcessWatchThread(std::shared_ptr<ProcessWatch> watch)
        : ThreadBase(ProcessTracker::kWatcherName), watch_(std::move(watch)) {}

    // Breaks the tie between the watch and its thread object when the thread never ran.
    void Release() { watch_.reset(); }

protected:
    void Run() override {
        const std::shared_ptr<ProcessWatch> watch = std::move(watch_);
        ProcessTracker::WatchThread(watch);
    }

private:
    std::shared_ptr<ProcessWatch> watch_;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void AppendArguments(const std::string& text, std::vector<std::string>& arguments) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        if (i == text.size())
            return;
        std::string argument;
        bool quoted = false;
        for (; i < text.size() && (quoted || !IsBlank(text[i])); ++i) {
            if (text[i] == '"')
                quoted = !quoted;
            else
                argument += text[i];
        }
        arguments.push_back(std::move(argument));
    }
}

// A failing sink must not take the watcher thread, or the process, with it.
void Notify(ProcessTrackNotificationSink& sink, ProcessWatch& watch, int stopped) {
    try {
        sink.ProcessEnded(watch, stopped);
    } catch (const std::exception& e) {
        KQ_LOG(LogId::Error, std::string("ProcessTracker: process-end notification failed: ") + e.what());
    } catch (const KQException& e) {
        KQ_LOG(LogId::Error, "ProcessTracker: process-end notification failed with exception " +
                                 std::to_string(e.GetExceptionId()) + " at " + e.GetFile() + ":" +
                                 std::to_string(e.GetLine()));
    }
}

} // namespace

std::vector<std::string> ProcessTracker::SplitCommandLine(const std::string& command) {
    const size_t start = std::min(command.find_first_not_of('"'), command.size());
    const size_t end = command.find('"', start);
    std::vector<std::string> arguments{command.substr(start, end == std::string::npos ? end : end - start)};
    if (end != std::string::npos)
        AppendArguments(command.substr(end + 1), arguments);
    return arguments;
}

ProcessInformation ProcessTracker::Launch(const std::string& command,
                                          std::unique_ptr<ProcessTrackNotificationSink> sink,
                                          const StartupInfo*) {
    ProcessInformation information;
    int error = 0;
    platform::ProcessHandle process = platform::StartChildProcess(SplitCommandLine(command), error);
    if (!process.IsValid()) {
        errno = error;
        return information;
    }
    const ProcessInformation started{process.Get(), process.GetProcessId(), process.GetProcessId()};
    if (Track(std::move(process), std::move(sink)) == 0) {
        // The program runs, but nothing tracks it under this handle any more.
        information.processId = started.processId;
        information.threadId = started.threadId;
        errno = EAGAIN;
        return information;
    }
    return started;
}

uint32_t ProcessTracker::Track(platform::ProcessHandle process,
                               std::unique_ptr<ProcessTrackNotificationSink> sink) {
    if (!process.IsValid())
        return 0;
    // Holding the watch keeps the thread object alive until its id has been read, however soon
    // the process ends.
    auto watch = std::make_shared<ProcessWatch>(std::move(process), std::move(sink));
    if (!watch->stopEvent.IsValid()) {
        KQ_LOG(LogId::Error,
               "ProcessTracker: no stop event for process " + std::to_string(watch->GetProcessId()));
        return 0;
    }
    auto thread = std::make_unique<ProcessWatchThread>(watch);
    ProcessWatchThread& watcher = *thread;
    watch->thread = std::move(thread);
    Instance().Add(watch);
    if (!watcher.Start()) {
        Instance().Remove(watch->GetProcess());
        watcher.Release();
        KQ_LOG(LogId::Error,
               "ProcessTracker: no watcher thread for process " + std::to_string(watch->GetProcessId()));
        return 0;
    }
    return watcher.GetThreadId();
}

int ProcessTracker::WatchThread(const std::shared_ptr<ProcessWatch>& watch) {
    const platform::WaitResult woken = watch->process.WaitForExitOr(watch->stopEvent);
    const bool stopped = woken != platform::WaitObject0 || watch->IsStopped();
    // The sink goes last, once the watch is out of the registry, so its end tells that all is done.
    const std::unique_ptr<ProcessTrackNotificationSink> sink = std::move(watch->sink);
    if (sink)
        Notify(*sink, *watch, stopped ? 1 : 0);
    // A stopped watch belongs to the Stop that took it out of the registry. The handle closes only
    // once the watch is out: closed first, its number could key another watch by then.
    if (!stopped && Instance().Remove(watch->GetProcess()) == watch)
        watch->process.Close();
    watch->finished.Set();
    return 0;
}

void ProcessTracker::Stop(platform::ProcessHandle::Native process) {
    const std::shared_ptr<ProcessWatch> watch = Instance().Remove(process);
    if (!watch)
        return;
    watch->stopped = true;
    watch->stopEvent.Set();
    // A sink that stops its own process from the notification must not wait for itself.
    if (watch->thread->GetThreadId() == platform::CurrentThreadId())
        return;
    if (!watch->finished.Wait(kStopWaitMs))
        KQ_LOG(LogId::ErrorDetail, "ProcessTracker: watcher of process " +
                                       std::to_string(watch->GetProcessId()) + " did not end within " +
                                       std::to_string(kStopWaitMs) + " ms");
}

ProcessTracker& ProcessTracker::Instance() {
    // Never destroyed: worker threads may still use it while the process exits.
    static auto* instance = new ProcessTracker;
    return *instance;
}

void ProcessTracker::Add(std::shared_ptr<ProcessWatch> watch) {
    KQLock_Guard guard(lock_);
    watches_.push_back(std::move(watch));
}

std::shared_ptr<ProcessWatch> ProcessTracker::Remove(platform::ProcessHandle::Native process) {
    KQLock_Guard guard(lock_);
    const auto found = std::find_if(watches_.begin(), watches_.end(),
                                    [process](const auto& watch) { return watch->GetProcess() == process; });
    if (found == watches_.end())
        return nullptr;
    std::shared_ptr<ProcessWatch> watch = std::move(*found);
    watches_.erase(found);
    return watch;
}

size_t ProcessTracker::GetCount() {
    KQLock_Guard guard(lock_);
    return watches_.size();
}

} // namespace TheTovrik
