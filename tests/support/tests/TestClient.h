#pragma once

#include "net/BasicClient.h"
#include "net/MessageTypeRegistry.h"
#include "support/QueuedSender.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace TheTovrik::testing {

// A client endpoint of the net layer that keeps every message it receives for the test to take,
// and reconnects only when told to.
class TestClient final : public BasicClient {
public:
    static constexpr std::chrono::seconds kWait{20};

    explicit TestClient(const std::string& url);
    ~TestClient() override;

    // The first received message of the type (and command, unless -1) not taken yet; null when
    // none came in time.
    std::unique_ptr<MessageObject> Take(int32_t type, int32_t command = -1);
    template <class T> std::unique_ptr<T> TakeAs(int32_t type, int32_t command = -1) {
        std::unique_ptr<MessageObject> message = Take(type, command);
        auto* typed = dynamic_cast<T*>(message.get());
        if (typed)
            message.release();
        return std::unique_ptr<T>(typed);
    }
    // Through the dispatcher thread; false without a connection.
    bool Send(MessageObject& message);
    // Forgets what was received and not taken.
    void Discard();
    // Waits until the client has seen `count` disconnects in all.
    bool WaitForDisconnects(int count);

    // Whether a message of the type and command (-1: any) is waiting, without waiting for one.
    bool Has(int32_t type, int32_t command = -1);

    bool HandleDisconnect(MessageObject* notice) override;
    // Heartbeats are kept like every other message.
    bool OnHeartbeatMessage(MessageObject* message) override { return OnMessage(message); }

private:
    bool OnMessage(MessageObject* message);

    MessageTypeRegistry registry_;
    QueuedSender sender_{*this};
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<MessageObject>> received_;
    int disconnects_ = 0;
};

} // namespace TheTovrik::testing
