#pragma once

#include <functional>
#include <mutex>

namespace TheTovrik {

// Whether the endpoint that built a stack is still there to hear from it, for what the stack's
// transport reports on another thread after the stack was closed (a graceful close that finished
// later). The endpoint withdraws before it goes; withdrawing waits for a report under way.
class EndpointPresence {
public:
    // Runs the report unless the endpoint has withdrawn; false when it had.
    bool ReportIfPresent(const std::function<void()>& report) {
        std::lock_guard guard(lock_);
        if (!present_)
            return false;
        report();
        return true;
    }
    void Withdraw() {
        std::lock_guard guard(lock_);
        present_ = false;
    }

private:
    std::mutex lock_;
    bool present_ = true;
};

} // namespace TheTovrik
