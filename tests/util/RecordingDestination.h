/*
 * Keeps written records in memory and lets a test wait for those arriving from other threads.
 * Write stores under lock_ and signals changed_, on which the WaitUntil family sleeps. To park a
 * writer, a test calls Hold before the write, WaitUntilEntered to know it has begun, and Release
 * to let it go on.
 */
#pragma once

#include "platform/WaitableEvent.h"
#include "../common/BoundedWait.h"
#include "util/ErrorDestination.h"
#include "util/ErrorInfo.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// A log sink that keeps what it is given; it can be held up to stand for a slow sink.
class RecordingDestination final : public ErrorDestination {
public:
    RecordingDestination() { SetReady(true); }

    bool Write(const ErrorInfo& record) override {
        // The wait comes before lock_ is taken, so a test can still call Records or Count while a
        // write is held.
        if (held_) {
            entered_.Set();
            WaitForEvent(release_, "release");
        }
        std::lock_guard guard(lock_);
        records_.push_back(record);
        changed_.notify_all();
        return true;
    }
    bool Truncate() override {
        std::lock_guard guard(lock_);
        records_.clear();
        return true;
    }

    // Writes wait until Release.
    void Hold() { held_ = true; }
    void Release() { release_.Set(); }
    // Waits until a held write has begun.
    void WaitUntilEntered() { WaitForEvent(entered_, "a held write to begin"); }

    // Returns a copy, which the caller can go through without the lock while writes continue.
    std::vector<ErrorInfo> Records() {
        std::lock_guard guard(lock_);
        return records_;
    }
    std::vector<std::string> Texts() {
        std::lock_guard guard(lock_);
        std::vector<std::string> texts;
        for (const ErrorInfo& record : records_)
            texts.push_back(record.text);
        return texts;
    }
    size_t Count() {
        std::lock_guard guard(lock_);
        return records_.size();
    }
    // Waits until the records satisfy done.
    void WaitUntil(const std::function<bool(const std::vector<ErrorInfo>&)>& done) {
        // done runs with lock_ held, so it may look only at its argument; calling Count or Texts
        // from it would lock the same mutex twice.
        std::unique_lock guard(lock_);
        WaitOrFail(changed_, guard, [&] { return done(records_); }, "the reported errors");
    }
    void WaitForCount(size_t count) {
        // At least count, because further records may arrive before the waiter wakes.
        WaitUntil([count](const std::vector<ErrorInfo>& records) { return records.size() >= count; });
    }
    void WaitForText(const std::string& text) {
        WaitUntil([&text](const std::vector<ErrorInfo>& records) {
            for (const ErrorInfo& record : records) {
                if (record.text == text)
                    return true;
            }
            return false;
        });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<ErrorInfo> records_;
    // Atomic because Write reads it without lock_. Release leaves it set, so later writes still
    // pass through the wait.
    std::atomic<bool> held_{false};
    platform::WaitableEvent release_{true, false};
    platform::WaitableEvent entered_{true, false};
};

} // namespace TheTovrik::testing
