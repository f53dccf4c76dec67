#pragma once

#include "net/StackElement.h"
#include "util/Locks.h"
#include "util/TimerAdaptor.h"
#include "util/TimerThreadInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace TheTovrik {

class MessageObject;

// Counts a stack as connected only once the peer has answered with its own session handshake:
// on the raw connect it sends the handshake (type 109, the wish bits as command) and waits up to
// 20 seconds for the peer's, letting nothing up meanwhile. Without the handshake the session
// fails and the transport is destroyed. A connection that requires no session makes it
// transparent.
class SessionEstablishedFilter : public StackElement {
public:
    static constexpr const char* kTimerName = "SessionEstablishedFilter";
    static constexpr uint32_t kTimeoutSeconds = 20;
    // Bits of the handshake's command.
    static constexpr int32_t kWantCompression = 1;
    static constexpr int32_t kWantEncryption = 2;

    SessionEstablishedFilter(bool requiresSession, std::unique_ptr<StackElement> upper, bool compressWanted,
                             bool secureWanted, TimerThreadInterface& timers);
    ~SessionEstablishedFilter() override;

    using StackElement::DataBack;
    bool DataForward(std::unique_ptr<NetworkStream> stream, bool synch) override;
    bool OnConnect(ConnectionId connectionId) override;
    bool OnDisconnect() override;
    bool Destroy(int graceful) override;
    void WriteCompleted(StreamPtr stream, int code) override;
    void WriteCompletedStream(std::unique_ptr<NetworkStream> stream, int code) override;

    // The timer's routine: the peer's handshake did not come in time.
    void OnTimeout();

private:
    int32_t Wishes() const;
    // Ends a session that never got established: the failure notice up, the transport destroyed.
    void FailSession();
    void CancelTimer();
    // True when a failed write before establishment has ended the session.
    bool FailedUnestablishedWrite(int code);

    KQLocal_Lock lock_; // failed_, established_ and the timer
    bool failed_ = false;
    bool established_;
    // Established for good (the session is up and can no longer fail): received messages then
    // pass without the lock.
    std::atomic<bool> open_;
    const bool compressWanted_;
    const bool secureWanted_;
    TimerThreadInterface& timers_;
    // Last, so it is disarmed (a firing in progress waited for) before the other members go.
    TimerAdaptor<SessionEstablishedFilter> timer_;
};

} // namespace TheTovrik
