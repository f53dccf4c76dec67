#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

class ThreadBase;

// What a watcher may see and do of one event queue; a queue keeps its monitor in its thread's
// cookie jar under ThreadBase::kQueueMonitorCookie.
class EventQueueMonitor {
public:
    virtual ~EventQueueMonitor() = default;
    // True when the queue processed something since the previous call.
    virtual bool HasProgressed() = 0;
    virtual bool Shutdown(bool drain) = 0;
    virtual bool ShutdownDefault() = 0;
    virtual bool SetPriority(int priority) = 0;
    virtual int GetQueueLength() = 0;
    virtual uint32_t GetLastLatency() = 0;
    virtual int GetMaxLength() = 0;
    virtual uint32_t GetProcessedCount() = 0;
    virtual std::string GetName() = 0;
    virtual ThreadBase* GetQueue() = 0;
};

template <class Q> class EventQueueMonitorAdapter final : public EventQueueMonitor {
public:
    explicit EventQueueMonitorAdapter(Q* queue) : queue_(queue) {}

    bool HasProgressed() override {
        uint32_t processed = queue_->GetProcessedCount();
        bool progressed = processed != lastSeen_;
        lastSeen_ = processed;
        return progressed;
    }
    bool Shutdown(bool drain) override { return queue_->Shutdown(drain, Q::kDefaultShutdownMs); }
    bool ShutdownDefault() override { return queue_->ShutdownDefault(); }
    bool SetPriority(int priority) override { return queue_->SetPriority(priority); }
    int GetQueueLength() override { return queue_->GetQueueLength(); }
    uint32_t GetLastLatency() override { return queue_->GetLastLatency(); }
    int GetMaxLength() override { return queue_->GetMaxLength(); }
    uint32_t GetProcessedCount() override { return queue_->GetProcessedCount(); }
    std::string GetName() override { return queue_->GetName(); }
    ThreadBase* GetQueue() override { return queue_; }

private:
    Q* queue_;
    uint32_t lastSeen_ = 0;
};

} // namespace TheTovrik
