#pragma once

#include "platform/Clock.h"
#include "platform/WaitableEvent.h"
#include "util/EventQueueExceptionLogger.h"
#include "util/EventQueueMonitor.h"
#include "util/KQException.h"
#include "util/Locks.h"
#include "util/ThreadBase.h"
#include "util/TimedWait.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

namespace TheTovrik {

// A producer/consumer queue with its own thread: items (always pointers) posted by any thread
// are handed one by one, in order, to Process. Two buffers keep producers and the consumer off
// each other's lock: producers append to the write buffer while the thread drains the read
// buffer, and the two are swapped after each batch.
//
// The queue thread is not started by the constructor: the most-derived class calls Start() at
// the end of its own constructor, and shuts the queue down in its own destructor, so Process
// never runs on a half-built or half-destroyed object.
template <class T> class EventQueue : public ThreadBase {
public:
    static constexpr int64_t kIdleMs = 3000;
    static constexpr size_t kBatchLimit = 10000;
    static constexpr int64_t kInformationIntervalMs = 300000;
    static constexpr uint32_t kLatencyThresholdMs = 2000;
    static constexpr int64_t kErrorIntervalMs = 60000;
    static constexpr int64_t kDefaultShutdownMs = 60000;

    // maxLength 0: unlimited; otherwise posts are refused while the write buffer holds that many.
    explicit EventQueue(int maxLength = 0, int comWord = kNoCom)
        : ThreadBase(RuntimeTypeName(typeid(EventQueue<T>)), comWord), maxLength_(maxLength),
          lastReport_(platform::GetClock().NowCoarseMs()),
          monitor_(std::make_unique<EventQueueMonitorAdapter<EventQueue<T>>>(this)) {
        GetCookieJar().Set(kQueueMonitorCookie, static_cast<EventQueueMonitor*>(monitor_.get()));
    }

    // Items still queued are disposed of, not processed.
    ~EventQueue() override {
        StopBeforeDestruction(kDefaultShutdownMs);
        for (auto* buffer : {&front_, &buffer1_, &buffer2_}) {
            for (const EventQueueEntry& entry : *buffer)
                DisposeItem(entry.item);
            buffer->clear();
        }
        GetCookieJar().Remove(kQueueMonitorCookie);
    }

    // Appends an item; refused (false) once the queue stopped, unless forced, or when it is full.
    // The caller keeps a refused item.
    virtual bool Post(T item, bool force = false) { return PostItem(item, force, false); }
    // Puts an item before everything queued; only while the queue runs.
    virtual bool PostFront(T item) { return PostItem(item, false, true); }

    using Shuttable::Shutdown;
    // Stops accepting posts and stops the thread; with drain, everything queued is processed
    // first, otherwise what is left stays queued until the queue is destroyed.
    virtual bool Shutdown(bool drain, int64_t timeoutMs) {
        SetRunning(false);
        drain_ = drain;
        Stop(timeoutMs);
        return true;
    }
    virtual bool ShutdownDefault() { return Shutdown(false, kDefaultShutdownMs); }

    int GetQueueLength() {
        KQLock_Guard producer(producerLock_);
        KQLock_Guard consumer(consumerLock_);
        return static_cast<int>(buffer1_.size() + buffer2_.size() + front_.size() +
                                inHand_.load(std::memory_order_relaxed));
    }
    uint32_t GetProcessedCount() const { return processedCount_.load(std::memory_order_relaxed); }
    uint32_t GetLastLatency() const { return lastLatency_.load(std::memory_order_relaxed); }
    int GetMaxLength() const { return maxLength_; }

protected:
    // True when the subclass kept (or deleted) the item; false lets the queue delete it.
    virtual bool Process(T item) = 0;
    // Called after kIdleMs without any event.
    virtual void OnIdle() {}
    // Called when the items taken in one batch are done, before the thread looks for more: a
    // subclass that holds items back finishes them here.
    virtual void OnBatchEnd() {}
    // The text that names an item in the log when processing it throws.
    virtual std::string DescribeItem(T) { return RuntimeTypeName(typeid(T)); }

    void Run() override { ThreadRun(); }

    virtual void ThreadRun() {
        try {
            MsglProc();
        } catch (...) {
            EventQueueExceptionLogger::LogError("EVTQ: ***EXCEPTION THROWN***** in MsgArrivalThread");
            throw;
        }
    }

    virtual void MsglProc() {
        platform::WaitableEvent* handles[] = {GetShutdownEvent(), queueEvent_.GetHandle()};
        platform::WaitableEvent* shutdownOnly[] = {GetShutdownEvent()};
        for (;;) {
            platform::WaitResult r = TimedWaitForMultipleObjects(handles, kIdleMs, true);
            TimedWaitForMultipleObjects(shutdownOnly, 0, true);
            switch (static_cast<int>(r)) {
            case platform::WaitObject0:
                while (drain_ && GetQueueLength() > 0)
                    ProcessQueue();
                EventQueueExceptionLogger::LogError("EQ<T>::MsglProc: ShutdownEvent signalled EXITING");
                return;
            case platform::WaitObject0 + 1:
                ProcessQueue();
                break;
            case platform::WaitTimedOut:
                OnIdle();
                break;
            default: {
                int error = errno;
                char text[128];
                std::snprintf(text, sizeof text,
                              "EQ<T>::MsglProc: WaitForMultipleObjectsEx returned a bad value(%d) EXITING\n",
                              static_cast<int>(r));
                EventQueueExceptionLogger::LogError(text);
                KQ_THROW_OS(error);
            }
            }
        }
    }

private:
    // Stamped from the coarse clock: the latency is only reported in whole milliseconds against
    // thresholds of seconds, and the precise clock costs a system call per item on a hot path.
    // The stamp is the tick the producer lock's owner record took as the item was posted: the
    // same coarse clock, read once for both.
    struct EventQueueEntry {
        T item;
        uint32_t postedTick;
    };
    using Buffer = std::deque<EventQueueEntry>;

    bool PostItem(T item, bool force, bool front) {
        if (!force && !IsRunning())
            return false;
        KQLock_Guard producer(producerLock_);
        const bool idle = !signalled_;
        if (maxLength_ != 0 && write_->size() >= static_cast<size_t>(maxLength_))
            return false;
        EventQueueEntry entry{item, producerLock_.GetLockInfo().GetAcquireTick()};
        if (front) {
            KQLock_Guard consumer(consumerLock_);
            front_.push_front(entry);
            frontWaiting_.store(true, std::memory_order_release);
        } else if (idle) {
            KQLock_Guard consumer(consumerLock_);
            read_->push_back(entry);
        } else {
            write_->push_back(entry);
        }
        if (idle) {
            signalled_ = true;
            queueEvent_.Set();
        }
        return true;
    }

    // The next item: a front-posted one first, else the next of the batch in hand, which is
    // refilled from the read buffer under one lock.
    bool TakeNext(Buffer& batch, EventQueueEntry& entry) {
        if (frontWaiting_.load(std::memory_order_acquire)) {
            KQLock_Guard consumer(consumerLock_);
            if (!front_.empty()) {
                entry = front_.front();
                front_.pop_front();
                frontWaiting_.store(!front_.empty(), std::memory_order_relaxed);
                return true;
            }
        }
        if (batch.empty()) {
            KQLock_Guard consumer(consumerLock_);
            batch.swap(*read_);
            inHand_.store(batch.size(), std::memory_order_relaxed);
        }
        if (batch.empty())
            return false;
        entry = batch.front();
        batch.pop_front();
        inHand_.store(batch.size(), std::memory_order_relaxed);
        return true;
    }

    // What a batch leaves unprocessed goes back to the front of the read buffer, still in order.
    void GiveBack(Buffer& batch) {
        if (batch.empty())
            return;
        KQLock_Guard consumer(consumerLock_);
        read_->insert(read_->begin(), batch.begin(), batch.end());
        batch.clear();
        inHand_.store(0, std::memory_order_relaxed);
    }

    // One batch: the read buffer, at most kBatchLimit items, then the swap and the statistics.
    // The read buffer is taken in one piece; items posted in front overtake what is in hand.
    void ProcessQueue() {
        Buffer batch;
        for (size_t done = 0;; ++done) {
            if (done == kBatchLimit) {
                GiveBack(batch);
                OnBatchEnd();
                // The queue event stays signalled, so the loop comes straight back.
                platform::SleepEx(0, true);
                return;
            }
            EventQueueEntry entry;
            if (!TakeNext(batch, entry))
                break;
            // The latency kept is the last item's, as it is taken: the clock is read for the item
            // that leaves nothing known in hand (posts meanwhile go to the write buffer), or the
            // last one the batch allows.
            if ((batch.empty() && !frontWaiting_.load(std::memory_order_acquire)) || done + 1 == kBatchLimit)
                lastLatency_.store(platform::GetCoarseTickCount() - entry.postedTick,
                                   std::memory_order_relaxed);
            try {
                ProcessOne(entry.item);
            } catch (...) {
                GiveBack(batch);
                throw;
            }
            processedCount_.fetch_add(1, std::memory_order_relaxed);
            ++messageCount_;
            if (!drain_)
                break;
        }
        GiveBack(batch);
        OnBatchEnd();
        SwapBuffers();
        WriteStatistics();
    }

    // A failing item is logged and dropped; it never stops the queue. It is not deleted either:
    // Process may already have given it away.
    void ProcessOne(T item) {
        try {
            if (!Process(item))
                DisposeItem(item);
        } catch (...) {
            EventQueueExceptionLogger::LogError("EVTQ:***EXCEPTION THROWN***** Processing: " +
                                                (item ? DescribeItem(item) : std::string("NULL Message")));
        }
    }

    void SwapBuffers() {
        KQLock_Guard producer(producerLock_);
        KQLock_Guard consumer(consumerLock_);
        if (!read_->empty() || !front_.empty())
            return;
        if (write_->empty()) {
            signalled_ = false;
            queueEvent_.Reset();
        } else {
            std::swap(read_, write_);
        }
    }

    void WriteStatistics() {
        const int64_t now = platform::GetClock().NowCoarseMs();
        const int64_t since = now - lastReport_;
        const uint32_t latency = GetLastLatency();
        const bool slow = latency > kLatencyThresholdMs;
        const char* format;
        if (since > kInformationIntervalMs)
            format = "EQINF:%s MsgCount=%d LastLatency=%d ms";
        else if (since > kErrorIntervalMs && slow)
            format = "EQERR:%s MsgCount=%d LastLatency=%d ms";
        else
            return;
        char text[512];
        std::snprintf(text, sizeof text, format, GetName().c_str(), static_cast<int>(messageCount_),
                      static_cast<int>(latency));
        if (slow)
            EventQueueExceptionLogger::LogError(text);
        else
            EventQueueExceptionLogger::LogInfo(text);
        messageCount_ = 0;
        lastReport_ = now;
    }

    static void DisposeItem(T item) { delete item; }

    KQLocal_Lock producerLock_; // the write buffer, the swap and the idle test
    KQLocal_Lock consumerLock_; // the read buffer and the front items
    Buffer front_;              // posted in front, newest first
    std::atomic<bool> frontWaiting_{false};
    std::atomic<size_t> inHand_{0}; // taken from the read buffer, not yet processed
    Buffer buffer1_;
    Buffer buffer2_;
    Buffer* write_ = &buffer1_;
    Buffer* read_ = &buffer2_;
    KQManualEvent queueEvent_;
    bool signalled_ = false; // the queue event's state, under the producer lock
    const int maxLength_;
    std::atomic<uint32_t> lastLatency_{0};
    int64_t lastReport_;
    uint32_t messageCount_ = 0;
    std::atomic<bool> drain_{true};
    std::atomic<uint32_t> processedCount_{0};
    std::unique_ptr<EventQueueMonitor> monitor_;
};

} // namespace TheTovrik
