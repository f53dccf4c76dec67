/*
 * Hands each report to the reporter that is set, or writes it to standard error as one prefixed
 * line.
 */
#include "platform/ReportChannel.h"

#include <unistd.h>

namespace TheTovrik::platform {

void ReportChannel::SetReporter(Reporter reporter) {
    std::lock_guard lock(mutex_);
    reporter_ = std::move(reporter);
}

void ReportChannel::Deliver(const std::vector<std::string>& reports) {
    if (reports.empty())
        return;
    Reporter reporter;
    {
        // The reporter is copied here and called after the lock is released, so it may itself call
        // SetReporter without deadlock.
        std::lock_guard lock(mutex_);
        reporter = reporter_;
    }
    for (const std::string& text : reports) {
        if (reporter)
            reporter(text);
        else
            WriteToStandardError(text);
    }
}

void ReportChannel::WriteToStandardError(const std::string& text) const {
    std::string line = prefix_ + text + "\n";
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

} // namespace TheTovrik::platform
