#pragma once

#include "net/DispatchEntryBase.h"
#include "../common/BoundedWait.h"
#include "net/MessageObject.h"
#include "platform/WaitableEvent.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace TheTovrik::dispatchtest {

// What one dispatch entry saw.
struct ProbeLog {
    std::mutex lock;
    // The type of every message received; -1 for a call without a message.
    std::vector<int32_t> calls;
    std::vector<std::unique_ptr<MessageObject>> kept;
    platform::WaitableEvent called{false, false};
    std::atomic<bool> destroyed{false};

    std::vector<int32_t> Calls() {
        std::lock_guard guard(lock);
        return calls;
    }
    size_t Count() {
        std::lock_guard guard(lock);
        return calls.size();
    }
    // Waits until at least n calls were made. Only the test's own thread calls it.
    void WaitForCalls(size_t n) {
        while (Count() < n) {
            if (!WaitForEvent(called, "the handler's calls"))
                return;
        }
    }
};

// An entry that notes each call in its log and keeps the message when told to.
class ProbeEntry final : public DispatchEntryBase<MessageObject*> {
public:
    explicit ProbeEntry(ProbeLog& log, bool keep = false) : log_(log), keep_(keep) {}
    ~ProbeEntry() override { log_.destroyed = true; }

    bool Invoke(MessageObject* message) override {
        {
            std::lock_guard guard(log_.lock);
            log_.calls.push_back(message ? message->GetType() : -1);
            if (keep_ && message)
                log_.kept.emplace_back(message);
        }
        log_.called.Set();
        return keep_ && message;
    }

private:
    ProbeLog& log_;
    const bool keep_;
};

inline std::unique_ptr<DispatchEntryBase<MessageObject*>> Probe(ProbeLog& log, bool keep = false) {
    return std::make_unique<ProbeEntry>(log, keep);
}

} // namespace TheTovrik::dispatchtest
