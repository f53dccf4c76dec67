#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::platform {

// Where a store's problem reports go: standard error, prefixed with the store's name, until a
// reporter is set (the logger, tests). Reports are collected under the store's lock and
// delivered after it is released, so a reporter may call back into the store.
class ReportChannel {
public:
    using Reporter = std::function<void(const std::string&)>;

    explicit ReportChannel(std::string prefix) : prefix_(std::move(prefix)) {}

    // nullptr returns to standard error.
    void SetReporter(Reporter reporter);
    void Deliver(const std::vector<std::string>& reports);

private:
    void WriteToStandardError(const std::string& text) const;

    const std::string prefix_;
    std::mutex mutex_;
    Reporter reporter_;
};

} // namespace TheTovrik::platform
