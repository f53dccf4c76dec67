#pragma once

#include "net/BasicConnection.h"
#include "util/Locks.h"
#include "util/TimerAdaptor.h"

#include <atomic>
#include <cstdint>

namespace TheTovrik {

// The outgoing endpoint: connects to one URL, through its own dispatcher thread or blocking
// until the first connection is up, and reconnects by itself after a failed attempt, a failed
// session handshake or a lost connection. Sends the endpoint's outbound heartbeats to its
// connection. Has at most one connection at a time.
//
// Its threads call virtual operations: a class derived from it calls StopAndShutdown first in its
// own destructor, so that they have stopped before any part of the object is torn down.
class BasicClient : public BasicConnection {
public:
    static constexpr int32_t kDefaultReconnectDelay = 1;
    static constexpr const char* kRetryTimerName = "BasicClient::Retry Timer";

    BasicClient(MessageWindow* window, const char* url, bool sessionRequired);
    ~BasicClient() override;

    bool Connect(const char* url) override;
    // Waits, without a time limit, until the attempt succeeded or failed. Never from the
    // dispatcher thread: the attempt runs there.
    bool ConnectBlocking(const char* url) override;
    void SignalConnectDone() override;
    bool HandleConnect(MessageObject* notice) override;
    bool HandleDisconnect(MessageObject* notice) override;
    bool DispatchHook(MessageObject* message) override;

    virtual bool Disconnect(bool force);
    // For good: no attempt starts from now on, neither a retry nor one already posted, nor a new
    // Connect. A connection already made or under way stays until it is closed.
    void StopConnecting();
    virtual bool StopAndShutdown(bool drain);
    virtual bool OnSessionFailed(MessageObject* notice);
    virtual bool OnConnectAttempt(MessageObject* notice);
    virtual void OnConnectFailed();

    ConnectionId GetConnectionId();
    bool StartConnectAttempt(bool force);
    bool ConnectNow();
    // -1: the retry seconds.
    void ScheduleRetry(int32_t delaySeconds);

    // 0 disables every automatic attempt.
    void SetRetrySeconds(int32_t seconds) { retrySeconds_ = seconds; }
    int32_t GetRetrySeconds() const { return retrySeconds_; }
    void SetReconnectDelay(int32_t seconds) { reconnectDelay_ = seconds; }
    int32_t GetReconnectDelay() const { return reconnectDelay_; }
    bool IsRetryPending();

private:
    void OnRetryTimer();

    KQAutoEvent connectEvent_;
    TimerAdaptor<BasicClient> retryTimer_;
    std::atomic<int32_t> retrySeconds_{0};
    std::atomic<int32_t> reconnectDelay_{kDefaultReconnectDelay};
    bool retryPending_ = false; // under the map lock
    bool stopped_ = false;      // under the map lock
};

} // namespace TheTovrik
