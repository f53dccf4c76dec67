#pragma once

#include "net/DispatchEntryBase.h"
#include "../common/BoundedWait.h"
#include "net/MessageObject.h"
#include "net/MessageTypeRegistry.h"
#include "net/StackElement.h"
#include "net/TransportState.h"
#include "util/Logger.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::testing {

using Octets = std::vector<uint8_t>;

inline Octets BytesOf(NetworkStream& stream) {
    const auto* data = stream.GetBuffer();
    return Octets(data, data + stream.GetSize());
}

inline Octets Concat(const Octets& a, const Octets& b) {
    Octets out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// A whole frame: the 10-byte header and the body.
inline Octets Frame(uint32_t size, uint8_t version, uint8_t flags, uint16_t type, uint16_t cmd,
                   const Octets& body = {}) {
    Octets out = {static_cast<uint8_t>(size >> 24),
                 static_cast<uint8_t>(size >> 16),
                 static_cast<uint8_t>(size >> 8),
                 static_cast<uint8_t>(size),
                 version,
                 flags,
                 static_cast<uint8_t>(type >> 8),
                 static_cast<uint8_t>(type),
                 static_cast<uint8_t>(cmd >> 8),
                 static_cast<uint8_t>(cmd)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Octets Frame(uint16_t type, uint16_t cmd, const Octets& body = {}) {
    return Frame(static_cast<uint32_t>(10 + body.size()), 1, 0, type, cmd, body);
}

// Keeps what the top of a stack delivers.
class RecordingEntry final : public DispatchEntryBase<MessageObject*> {
public:
    bool Invoke(MessageObject* message) override {
        std::lock_guard guard(lock_);
        if (!accept_)
            return false;
        messages_.emplace_back(message);
        arrived_.notify_all();
        return true;
    }

    // Waits until at least n messages are kept.
    void WaitForCount(size_t n) {
        std::unique_lock guard(lock_);
        WaitOrFail(arrived_, guard, [&] { return messages_.size() >= n; }, "the messages to arrive");
    }

    void SetAccept(bool accept) { accept_ = accept; }
    std::vector<std::unique_ptr<MessageObject>> Take() {
        std::lock_guard guard(lock_);
        return std::move(messages_);
    }
    size_t Count() {
        std::lock_guard guard(lock_);
        return messages_.size();
    }

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    bool accept_ = true;
    std::vector<std::unique_ptr<MessageObject>> messages_;
};

// Stands in for the transport at the bottom of a stack: collects what is written and lets the
// test hand received bytes up in blocks of its choice.
class WireEnd final : public StackElement {
public:
    explicit WireEnd(std::unique_ptr<StackElement> upper, std::string name = "TCP:PEER:5000")
        : StackElement(std::move(upper)), name_(std::move(name)) {}

    using StackElement::DataBack;
    bool DataBack(StreamPtr stream, bool) override {
        if (!Write(*stream))
            return false;
        std::lock_guard guard(lock_);
        lastStream_ = std::move(stream);
        return true;
    }
    bool DataBack(std::unique_ptr<NetworkStream> stream, bool) override { return Write(*stream); }
    // Reports the last stream written down (as a StreamPtr) as a write that failed, as the
    // transport does for what the socket never took.
    void FailLastWrite() {
        StreamPtr stream;
        {
            std::lock_guard guard(lock_);
            stream = std::move(lastStream_);
        }
        WriteCompleted(std::move(stream), kWriteFailed);
    }
    std::string GetName() override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    bool IsValid() override { return true; }
    int GetState() override { return Connected; }
    bool Start() override { return OnConnect(ConnectionId(7, 0)); }
    bool Destroy(int graceful) override {
        // Notified under the lock: the waiter may destroy this element as soon as it wakes.
        std::lock_guard guard(lock_);
        destroyed_.push_back(graceful);
        destroyedChanged_.notify_all();
        return true;
    }

    // Hands bytes up as one received block; false when the stack refused them.
    bool Receive(const uint8_t* data, size_t size) {
        auto block = std::make_unique<NetworkStream>(const_cast<uint8_t*>(data), static_cast<int32_t>(size),
                                                     true, true);
        block->Rewind();
        return StackElement::DataForward(std::move(block), true);
    }
    bool Receive(const Octets& bytes) { return Receive(bytes.data(), bytes.size()); }

    Octets TakeWritten() {
        std::lock_guard guard(lock_);
        Octets out;
        out.swap(written_);
        return out;
    }
    std::vector<Octets> Writes() {
        std::lock_guard guard(lock_);
        return writes_;
    }
    void SetRefuse(bool refuse) { refuse_ = refuse; }
    std::vector<int> Destroyed() {
        std::lock_guard guard(lock_);
        return destroyed_;
    }
    // Waits until Destroy was called at least n times (the time-out calls it on the timer thread).
    void WaitForDestroyed(size_t n) {
        std::unique_lock guard(lock_);
        WaitOrFail(destroyedChanged_, guard, [&] { return destroyed_.size() >= n; }, "the stack to be destroyed");
    }

private:
    StreamPtr lastStream_;

    bool Write(NetworkStream& stream) {
        if (refuse_)
            return false;
        std::lock_guard guard(lock_);
        const uint8_t* data = stream.GetBuffer();
        written_.insert(written_.end(), data, data + stream.GetSize());
        writes_.emplace_back(data, data + stream.GetSize());
        return true;
    }

    std::string name_;
    std::mutex lock_;
    Octets written_;
    std::vector<Octets> writes_;
    bool refuse_ = false;
    std::vector<int> destroyed_;
    std::condition_variable destroyedChanged_;
};

// A registry list with plain prototypes for the given types.
class TestRegistry {
public:
    explicit TestRegistry(std::initializer_list<int32_t> types = {108, 109, 2000, 2001}) {
        for (int32_t type : types)
            registry_.Register(std::make_unique<MessageObject>(type, 0, 0, true));
        list_.Add(&registry_);
    }
    MessageTypeRegistryList& List() { return list_; }

private:
    MessageTypeRegistry registry_;
    MessageTypeRegistryList list_;
};

// Catches the log records of a test while installed.
class RecordingLog final : public LogSink {
public:
    RecordingLog() { SetLogSink(this); }
    ~RecordingLog() override { SetLogSink(nullptr); }

    bool IsCategoryEnabled(uint32_t) override { return true; }
    void Post(uint32_t id, const char*, int, std::string text) override {
        std::lock_guard guard(lock_);
        records_.push_back({id, std::move(text)});
    }
    size_t Count(const std::string& part) {
        std::lock_guard guard(lock_);
        size_t n = 0;
        for (const auto& r : records_)
            n += r.second.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    bool Contains(const std::string& text, uint32_t id) {
        std::lock_guard guard(lock_);
        for (const auto& r : records_)
            if (r.first == id && r.second == text)
                return true;
        return false;
    }
    std::vector<std::pair<uint32_t, std::string>> Records() {
        std::lock_guard guard(lock_);
        return records_;
    }
    void Clear() {
        std::lock_guard guard(lock_);
        records_.clear();
    }

private:
    std::mutex lock_;
    std::vector<std::pair<uint32_t, std::string>> records_;
};

} // namespace TheTovrik::testing
