#pragma once

#include "net/BasicConnection.h"
#include "../common/BoundedWait.h"
#include "net/EndPointAdaptor.h"
#include "net/MessageWindow.h"
#include "net/StackElement.h"
#include "net/TransportState.h"
#include "platform/WaitableEvent.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::connectiontest {

// Stands at the bottom of a stack in place of a socket: notes what is written and closed, and
// raises the notices a transport raises.
class FakeTransport final : public StackElement {
public:
    FakeTransport(std::unique_ptr<StackElement> upper, std::string name)
        : StackElement(std::move(upper)), name_(std::move(name)) {}

    bool DataBack(StreamPtr stream, bool) override {
        std::lock_guard guard(lock_);
        if (!accept_)
            return false;
        auto* message = dynamic_cast<MessageObject*>(stream.Raw());
        const uint8_t* bytes = message->GetBuffer();
        written_.emplace_back(bytes, bytes + message->GetSize());
        return true;
    }
    bool Destroy(int graceful) override {
        std::lock_guard guard(lock_);
        destroyed_.push_back(graceful);
        state_ = TransportState::Destroyed;
        return true;
    }
    std::string GetName() override {
        std::lock_guard guard(lock_);
        return name_;
    }
    void SetName(const std::string& name) override {
        std::lock_guard guard(lock_);
        name_ = name;
    }
    int GetState() override {
        std::lock_guard guard(lock_);
        return state_;
    }
    bool IsValid() override { return valid_; }
    bool Start() override { return true; }

    // What a transport does once the session is up.
    void Connect(ConnectionId id) { StackElement::OnConnect(id); }
    bool Receive(std::unique_ptr<MessageObject> message) {
        return GetFront()->DataForward(std::move(message), true);
    }

    void MakeInvalid() { valid_ = false; }
    void Refuse() {
        std::lock_guard guard(lock_);
        accept_ = false;
    }
    std::vector<std::vector<uint8_t>> Written() {
        std::lock_guard guard(lock_);
        return written_;
    }
    std::vector<int> Destroyed() {
        std::lock_guard guard(lock_);
        return destroyed_;
    }

private:
    std::mutex lock_;
    std::string name_;
    int state_ = TransportState::Connected;
    bool accept_ = true;
    bool valid_ = true;
    std::vector<std::vector<uint8_t>> written_;
    std::vector<int> destroyed_;
};

// An end point over a fake transport, as the stack builder would make it.
struct FakeStack {
    EndPointAdaptor* adaptor;
    std::unique_ptr<FakeTransport> transport;

    FakeStack(BasicConnection& connection, std::string name) {
        auto a = std::make_unique<EndPointAdaptor>(connection.GetDeliveryEntry(),
                                                   std::make_unique<StackCookieJar>());
        adaptor = a.get();
        transport = std::make_unique<FakeTransport>(std::move(a), std::move(name));
    }
};

// The GUI thread's window: keeps what the endpoint posts until the test dispatches it.
class FakeWindow final : public MessageWindow {
public:
    ~FakeWindow() override { Clear(); }

    bool PostReceived(std::unique_ptr<MessageObject>& message) override {
        {
            std::lock_guard guard(lock_);
            if (!open_)
                return false;
            posted_.push_back(message.release());
        }
        arrived_.Set();
        return true;
    }

    void Close() {
        std::lock_guard guard(lock_);
        open_ = false;
    }

    // Waits for the next posted message; the caller owns it.
    std::unique_ptr<MessageObject> Next() {
        for (;;) {
            {
                std::lock_guard guard(lock_);
                if (!posted_.empty()) {
                    std::unique_ptr<MessageObject> message(posted_.front());
                    posted_.pop_front();
                    return message;
                }
            }
            if (!WaitForEvent(arrived_, "a posted message"))
                return nullptr;
        }
    }

    size_t Pending() {
        std::lock_guard guard(lock_);
        return posted_.size();
    }

    // Dispatches what was posted so far, as the window's owner does on the GUI thread; returns
    // the types dispatched.
    std::vector<int32_t> DispatchAll(BasicConnection& connection) {
        std::vector<int32_t> types;
        while (Pending() > 0) {
            std::unique_ptr<MessageObject> message = Next();
            types.push_back(message->GetType());
            if (connection.GetDispatcher().Dispatch(message.get()))
                message.release();
        }
        return types;
    }

private:
    void Clear() {
        std::lock_guard guard(lock_);
        for (MessageObject* message : posted_)
            delete message;
        posted_.clear();
    }

    std::mutex lock_;
    bool open_ = true;
    std::deque<MessageObject*> posted_;
    platform::WaitableEvent arrived_{false, false};
};

} // namespace TheTovrik::connectiontest
