/*
 * Feeds update steps to a scripted server from a thread of its own. Command adds the steps asked
 * to a shared count and wakes the thread, which works the count off one step per period. The lock
 * is released while a step runs, so a command need not wait for the step to finish. The destructor
 * raises the stop flag, wakes the thread and joins it.
 */
#include "support/ScriptPacer.h"

#include "support/TestServerCommandLine.h"

#include <charconv>
#include <chrono>
#include <sstream>

namespace TheTovrik::testing {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kMaxStepsAsked = 100000000;

} // namespace

ScriptPacer::ScriptPacer(ScriptedServer& server, std::vector<ScriptedServer::ScriptStep> steps, int perSecond,
                         const std::string& logPath)
    : server_(server), steps_(std::move(steps)), perSecond_(perSecond > 0 ? perSecond : 1) {
    if (!logPath.empty())
        log_.open(logPath, std::ios::app);
    // Started last, once the log is open, since Run uses the other members at once.
    thread_ = std::thread([this] { Run(); });
}

ScriptPacer::~ScriptPacer() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::optional<std::string> ScriptPacer::Command(const std::string& line) {
    std::istringstream words(line);
    std::string name, count, rate, rest;
    if (!(words >> name) || name != "steps")
        return std::nullopt;
    const auto number = [](const std::string& text, long& value) {
        // The text is a number only when the parse ends at its last character, so "12x" is
        // refused.
        return std::from_chars(text.data(), text.data() + text.size(), value).ptr == text.data() + text.size();
    };
    long steps = 0;
    long perSecond = 0;
    const bool read = static_cast<bool>(words >> count) && number(count, steps) &&
                      (!(words >> rate) || (number(rate, perSecond) && !(words >> rest)));
    if (!read || steps < 1 || steps > kMaxStepsAsked || perSecond < 0 || perSecond > kMaxStepsPerSecond)
        return "ERR steps <count> [<per second>], count from 1 to " + std::to_string(kMaxStepsAsked) +
               ", at most " + std::to_string(kMaxStepsPerSecond) + " a second";
    {
        std::lock_guard guard(lock_);
        pending_ += steps;
        if (perSecond > 0)
            perSecond_ = static_cast<int>(perSecond);
    }
    wake_.notify_all();
    return "ok";
}

void ScriptPacer::Run() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || pending_ > 0; });
        if (stopping_)
            return;
        const auto period = std::chrono::nanoseconds(1'000'000'000 / perSecond_);
        // Each run keeps its own pace from its start: a late step does not delay the next ones.
        const Clock::time_point start = Clock::now();
        for (long k = 0; pending_ > 0 && !stopping_; ++k) {
            // Step k is due at start + k * period: at 50 a second the period is 20,000,000 ns, so
            // step 3 is due after 60 ms.
            if (wake_.wait_until(guard, start + period * k, [this] { return stopping_; }))
                return;
            guard.unlock();
            const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
            server_.RunUpdateStep(steps_);
            if (log_.is_open())
                log_ << done_ << " " << at.count() << "\n";
            guard.lock();
            // Steps asked during a run raise pending_ before this count falls, so they join the
            // run at its old rate.
            ++done_;
            --pending_;
        }
        if (log_.is_open())
            log_.flush();
    }
}

} // namespace TheTovrik::testing
