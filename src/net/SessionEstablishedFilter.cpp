/*
 * Holds a raw connection back from the elements above until the peer's handshake arrives. Where a
 * session is required, OnConnect runs twice: called from below, it sends the handshake and arms
 * the timer; called by DataForward on the peer's answer, it finds established_ set and passes the
 * connect up. The answer, the timeout, a disconnect, a failed write and Destroy compete to settle
 * the wait: whichever first changes the flags under lock_ acts, and the others find it settled.
 * Timer cancels and calls to other elements are made with the lock released.
 */
#include "net/SessionEstablishedFilter.h"

#include "net/LowLevelProtocolMsg.h"
#include "net/MessageObject.h"
#include "net/MessageTypes.h"
#include "util/Logger.h"

#include <string>
#include <utility>

namespace TheTovrik {

namespace {

// The wish bits as log text: 1 gives "C_ON:S_OFF", 3 gives "C_ON:S_ON", or "C_ON:S_ON:" with the
// trailing colon.
std::string WishText(int32_t wishes, bool trailingColon) {
    std::string text = (wishes & SessionEstablishedFilter::kWantCompression) ? "C_ON:" : "C_OFF:";
    text += (wishes & SessionEstablishedFilter::kWantEncryption) ? "S_ON" : "S_OFF";
    if (trailingColon)
        text += ":";
    return text;
}

} // namespace

// When no session is required, established_ and open_ start true, so OnConnect goes straight up,
// no handshake is sent and the timer is not armed.
SessionEstablishedFilter::SessionEstablishedFilter(bool requiresSession, std::unique_ptr<StackElement> upper,
                                                   bool compressWanted, bool secureWanted,
                                                   TimerThreadInterface& timers)
    : StackElement(std::move(upper)), established_(!requiresSession), open_(!requiresSession),
      compressWanted_(compressWanted), secureWanted_(secureWanted), timers_(timers),
      timer_(this, &SessionEstablishedFilter::OnTimeout, kTimerName, false, false) {}

SessionEstablishedFilter::~SessionEstablishedFilter() {
    // A firing in progress finds the session settled and does nothing; the timer's own
    // destruction then waits for it. Waiting here, under the lock, could deadlock with it.
    KQLock_Guard guard(lock_);
    established_ = true;
}

int32_t SessionEstablishedFilter::Wishes() const {
    return (compressWanted_ ? kWantCompression : 0) | (secureWanted_ ? kWantEncryption : 0);
}

// Call it without lock_: a firing in progress needs that lock in OnTimeout, so a cancel that waits
// for the firing could not finish.
void SessionEstablishedFilter::CancelTimer() {
    timers_.Cancel(&timer_, TimerThreadInterface::kDefaultCancelWait);
}

bool SessionEstablishedFilter::OnConnect(ConnectionId connectionId) {
    bool established;
    {
        KQLock_Guard guard(lock_);
        established = established_;
    }
    if (established)
        return StackElement::OnConnect(connectionId);
    // Stored now because DataForward passes this id to the second OnConnect once the peer answers.
    SetConnectionId(connectionId);
    const std::string name = GetName();
    KQ_LOG(LogId::MessagingTrace, "NET: SessionFilter Recieved Raw Connect From " + name);
    auto handshake = std::make_unique<LowLevelProtocolMsg>(MessageType::kSessionEstablished, connectionId);
    handshake->SetCmd(Wishes());
    if (!DataBack(std::unique_ptr<NetworkStream>(std::move(handshake)), false)) {
        KQ_LOG(LogId::MessagingTrace, "NET: FAILED TO WRITE PROTOCOL_SESSION_ESTABLISHED to " + name);
        return false;
    }
    // The answer may come on another thread before the timer is armed; the late firing then finds
    // established_ set and returns.
    if (!timers_.Schedule(&timer_, kTimeoutSeconds, 0, TimerThreadInterface::kTimerThreadOwner)) {
        KQ_LOG(LogId::MessagingTrace, "NET: FAILED to ScheduleSessionEstablished Timer for " + name);
        return false;
    }
    KQ_LOG(LogId::MessagingTrace,
           "NET: Sucessfully Sent SessionEstablished:" + WishText(Wishes(), false) + " msg to " + name);
    return true;
}

bool SessionEstablishedFilter::DataForward(std::unique_ptr<NetworkStream> stream, bool synch) {
    const MessageObject* message = AsMessage(stream.get());
    const bool handshake = message && message->GetType() == MessageType::kSessionEstablished;
    bool failed = false;
    // With open_ true the lock is skipped. Otherwise the flags are copied under it, and the local
    // established keeps the value from before this handshake, so the message that opens the
    // session still reaches the cancel and OnConnect below.
    bool established = open_.load(std::memory_order_acquire);
    if (!established) {
        KQLock_Guard guard(lock_);
        failed = failed_;
        established = established_;
        if (!failed && !established && handshake) {
            established_ = true;
            open_.store(true, std::memory_order_release);
        }
    }
    // Tested before established, because OnDisconnect, Destroy and a failed write set both flags.
    if (failed) {
        KQ_LOG(LogId::MessagingTrace, "NET: Received  SESSION_ESTABLISHED ON " + GetName() +
                                          "but Timeout already fired, discarding");
        return false;
    }
    if (established) {
        if (!handshake)
            return StackElement::DataForward(std::move(stream), synch);
        // Only this filter announces a session; a second handshake from the peer is forged.
        KQ_LOG(LogId::MessagingTrace, "NET: SessionFilter Received INTERNAL MSG from " + GetName() +
                                          " type=" + std::to_string(message->GetType()) +
                                          " cmd=" + std::to_string(message->GetCmd()));
        return true;
    }
    if (!handshake) {
        KQ_LOG(LogId::MessagingTrace, "NET: Received  SessionFilter Recieved Message type " +
                                          std::to_string(message ? message->GetType() : -1) +
                                          " before SessionEstablished from " + GetName());
        return false;
    }
    CancelTimer();
    // The peer's wishes are only logged here; they do not change this side's.
    KQ_LOG(LogId::MessagingTrace, "NET: Received  SESSION_ESTABLISHED:" + WishText(message->GetCmd(), true) +
                                      " from " + GetName() + " Calling OnForwardConnect");
    return OnConnect(GetConnectionId());
}

// Callers have set failed_ already, so the Destroy at the end finds nothing pending and does not
// cancel again.
void SessionEstablishedFilter::FailSession() {
    CancelTimer();
    StackElement::OnSessionFailed(GetConnectionId());
    Destroy(false);
}

bool SessionEstablishedFilter::OnDisconnect() {
    bool established;
    bool failed;
    {
        KQLock_Guard guard(lock_);
        established = established_;
        failed = failed_;
        // Settled in the same locked step as the test, so a timeout arriving now returns without a
        // second failure notice. open_ stays false, which keeps DataForward on the locked path,
        // where it sees failed_.
        if (!established && !failed)
            failed_ = established_ = true;
    }
    if (established) {
        KQ_LOG(LogId::MessagingTrace, "NET: SessionFilter Recieved Disconnect for good session, forwarding");
        return StackElement::OnDisconnect();
    }
    if (!failed) {
        KQ_LOG(LogId::MessagingTrace,
               "NET: SessionFilter Recieved Disconnect for UNESTABLISHED session, Destroying");
        FailSession();
    }
    return true;
}

bool SessionEstablishedFilter::Destroy(int graceful) {
    bool pending;
    {
        KQLock_Guard guard(lock_);
        pending = !established_ && !failed_;
        if (pending)
            failed_ = established_ = true;
    }
    // Closed while waiting for the peer: the timer must not report, later, a failure into an
    // endpoint that closed the stack and may be gone.
    if (pending)
        CancelTimer();
    return StackElement::Destroy(graceful);
}

void SessionEstablishedFilter::OnTimeout() {
    {
        KQLock_Guard guard(lock_);
        if (established_ || failed_)
            return;
        // established_ stays false here, so OnDisconnect swallows a disconnect that follows: the
        // failure has been reported already.
        failed_ = true;
    }
    KQ_LOG(LogId::MessagingTrace, "NET: Failed to Receive  SESSION_ESTABLISHED From " + GetName());
    StackElement::OnSessionFailed(GetConnectionId());
    // Destroy sees failed_ and skips CancelTimer, so the timer's routine does not cancel its own
    // timer.
    Destroy(false);
}

// On true both WriteCompleted forms drop the notice: the elements above were not told of a
// connection and get OnSessionFailed instead.
bool SessionEstablishedFilter::FailedUnestablishedWrite(int code) {
    // Every success notice and every notice of a session up for good passes without the lock.
    if (code != kWriteFailed || open_.load(std::memory_order_acquire))
        return false;
    {
        KQLock_Guard guard(lock_);
        if (established_ || code != kWriteFailed || failed_)
            return false;
        failed_ = established_ = true;
    }
    KQ_LOG(LogId::MessagingTrace, "NET: SessionFilter WRITE FAILED ON UNESTABLISHED session, Destroying");
    FailSession();
    return true;
}

void SessionEstablishedFilter::WriteCompleted(StreamPtr stream, int code) {
    if (!FailedUnestablishedWrite(code))
        StackElement::WriteCompleted(std::move(stream), code);
}

void SessionEstablishedFilter::WriteCompletedStream(std::unique_ptr<NetworkStream> stream, int code) {
    if (!FailedUnestablishedWrite(code))
        StackElement::WriteCompletedStream(std::move(stream), code);
}

} // namespace TheTovrik
