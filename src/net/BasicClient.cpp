/*
 * Keeps one outgoing connection and tries again when it fails or drops. Connect only posts a
 * notice; its handler makes the connection on the dispatcher, and a failure arms a timer whose
 * firing posts the next notice. The map lock guards the stop and pending flags that keep a second
 * timer from being armed. The connect event marks the end of an attempt, good or bad, and is what
 * a blocking connect waits for.
 */
#include "net/BasicClient.h"

#include "net/MessageTypes.h"
#include "net/RegularDispatchEntry.h"
#include "util/Logger.h"
#include "util/TimedWait.h"
#include "util/TimerThread.h"

#include <cstdio>
#include <memory>

namespace TheTovrik {

BasicClient::BasicClient(MessageWindow* window, const char* url, bool sessionRequired)
    : BasicConnection(window, url, sessionRequired),
      connectEvent_(false, MakeDefaultLockName("BasicClient::Connect", this).c_str()),
      retryTimer_(this, &BasicClient::OnRetryTimer, kRetryTimerName, false, false) {
    using Entry = RegularDispatchEntry<BasicClient, MessageObject*>;
    GetDispatcher().RegisterHandler(MessageType::kConnectAttempt, 0,
                                    std::make_unique<Entry>(this, &BasicClient::OnConnectAttempt));
    GetDispatcher().RegisterHandler(MessageType::kSessionFailed, 0,
                                    std::make_unique<Entry>(this, &BasicClient::OnSessionFailed));
}

// The timer and both handlers refer to this client, so they are cancelled and unregistered before
// its members go.
BasicClient::~BasicClient() {
    StopAndShutdown(false);
    StopActivity();
    GetDispatcher().UnregisterHandler(MessageType::kConnectAttempt, 0);
    GetDispatcher().UnregisterHandler(MessageType::kSessionFailed, 0);
}

ConnectionId BasicClient::GetConnectionId() {
    return FirstConnectionId();
}

bool BasicClient::IsRetryPending() {
    KQLock_Guard guard(GetMapLock());
    return retryPending_;
}

bool BasicClient::Connect(const char* url) {
    {
        // The inner block releases the name lock before the map lock is taken below.
        KQLock_Guard guard(GetNameLock());
        if (url)
            SetName(url);
    }
    // Retrying a URL that can never work would only fill the log.
    if (const std::string refusal = GetUrlRefusal(); !refusal.empty()) {
        KQ_LOG(LogId::Error, "BasicClient: Refusing to connect to " + GetName() + ": " + refusal);
        return false;
    }
    KQLock_Guard guard(GetMapLock());
    if (stopped_)
        return false;
    // The pending timer will make the attempt, so this counts as success and posts nothing.
    if (retryPending_)
        return true;
    return StartConnectAttempt(true);
}

// A caller's own Connect passes force and goes ahead even with retry seconds of 0; the timer does
// not, so 0 ends the retries.
bool BasicClient::StartConnectAttempt(bool force) {
    if (retrySeconds_ == 0 && !force)
        return false;
    auto notice = std::make_unique<MessageObject>(MessageType::kConnectAttempt, 0, 0, true);
    if (!GetDispatcher().Post(notice.get(), false))
        return false;
    // A posted notice belongs to the dispatcher; one that could not be posted is freed here.
    notice.release();
    return true;
}

bool BasicClient::OnConnectAttempt(MessageObject*) {
    if (!GetDispatcher().IsRunning()) {
        KQ_LOG(LogId::Information,
               "BasicClient: Dispatcher NOT VALID for URL " + GetName() + " Attempting Retry");
        return false;
    }
    KQLock_Guard guard(GetMapLock());
    // An attempt posted, or its retry fired, just before the stop connects no more.
    if (stopped_) {
        SignalConnectDone();
        return false;
    }
    // Two Connect calls may each post a notice before the first is handled; the second then finds
    // the connection and does nothing.
    if (!GetConnectionId().IsNone())
        return false;
    if (!ConnectNow())
        ScheduleRetry(-1);
    return false;
}

// OnConnectAttempt calls this with the map lock held, so the lock has to let the same thread in
// again.
bool BasicClient::ConnectNow() {
    KQLock_Guard guard(GetMapLock());
    if (!GetConnectionId().IsNone()) {
        KQ_LOG(LogId::MessagingTrace,
               "BasicClient: **ERROR** Connect Called while Connection already exists URL " + GetName());
        OnConnectFailed();
        return false;
    }
    // Success here does not signal the connect event; HandleConnect or OnSessionFailed does that
    // later.
    if (CreateConnection(0, nullptr))
        return true;
    SignalConnectDone();
    OnConnectFailed();
    return false;
}

// A delay of -1 stands for the configured retry seconds and 0 means no retry: with 30 configured,
// -1 arms the timer for 30 seconds. Each case only fills in the text, which is logged once at the
// end, after the map lock is released.
void BasicClient::ScheduleRetry(int32_t delaySeconds) {
    const int32_t delay = delaySeconds == -1 ? retrySeconds_.load() : delaySeconds;
    const std::string name = GetName();
    char text[512];
    if (!GetDispatcher().IsRunning()) {
        std::snprintf(text, sizeof text, "BasicClient: Dispatcher NOT VALID for URL %s Not Scheduling Timer",
                      name.c_str());
    } else if (delay == 0) {
        std::snprintf(text, sizeof text, "BasicClient: RetryTime = 0 for URL %s Not Scheduling Timer",
                      name.c_str());
    } else {
        // The flags are tested and the timer armed under one lock, so a stop cannot slip in
        // between and leave a timer running.
        KQLock_Guard guard(GetMapLock());
        if (stopped_) {
            std::snprintf(text, sizeof text,
                          "BasicClient: Connecting stopped for URL %s Not Scheduling Timer", name.c_str());
        } else if (retryPending_) {
            std::snprintf(text, sizeof text,
                          "BasicClient: Schedule Retry called for URL %s with one already pending",
                          name.c_str());
        } else {
            retryPending_ = TimerThread::Instance()->Schedule(&retryTimer_, static_cast<uint32_t>(delay), 0,
                                                              TimerThreadInterface::kTimerThreadOwner);
            if (retryPending_)
                std::snprintf(text, sizeof text,
                              "BasicClient: Scheduling Connection Retry for URL %s in %d seconds",
                              name.c_str(), delay);
            else
                std::snprintf(text, sizeof text,
                              "BasicClient: Failed to Schedule Connection Retry for URL %s", name.c_str());
        }
    }
    KQ_LOG(LogId::MessagingTrace, text);
}

void BasicClient::OnRetryTimer() {
    KQLock_Guard guard(GetMapLock());
    // Cleared before the new attempt, since this firing is used up; left set, it would make
    // Connect and ScheduleRetry believe a timer is still to come.
    retryPending_ = false;
    // Without retry seconds no attempt follows; a blocking connect waiting for one must end.
    if (!StartConnectAttempt(false))
        SignalConnectDone();
}

bool BasicClient::ConnectBlocking(const char* url) {
    if (!GetConnectionId().IsNone())
        return false;
    // Reset before Connect: a signal left from an earlier attempt would end the wait at once, and
    // a later reset could wipe out the new one.
    connectEvent_.Reset();
    if (Connect(url)) {
        KQ_LOG(LogId::MessagingTrace, "Basic Client Blocking on Connect");
        platform::WaitableEvent* events[] = {connectEvent_.GetHandle()};
        // The wait has no time-out, so any path that gives up an attempt for good has to signal
        // the event.
        TimedWaitForMultipleObjects(events, platform::kInfinite, true);
        // The event only says that the attempt is over, so the connection itself decides the
        // result.
        if (IsConnected(GetConnectionId())) {
            KQ_LOG(LogId::MessagingTrace, "Basic Client Connected Successfully");
            return true;
        }
    }
    KQ_LOG(LogId::MessagingTrace, "Basic Client Connect Failed");
    return false;
}

void BasicClient::SignalConnectDone() {
    connectEvent_.Set();
}

bool BasicClient::HandleConnect(MessageObject* notice) {
    KQ_LOG(LogId::Information,
           "BasicClient: Successfully Connected to " + std::string(notice->GetSender()) +
               " ConnectionID=" + std::to_string(static_cast<int32_t>(notice->GetConnectionId().LowWord())));
    SignalConnectDone();
    return false;
}

bool BasicClient::HandleDisconnect(MessageObject* notice) {
    // A retry follows only when the notice's connection was closed here, and after the reconnect
    // delay instead of the retry seconds.
    if (CloseThis(notice->GetConnectionId()))
        ScheduleRetry(reconnectDelay_);
    else
        KQ_LOG(LogId::Information, "BasicClient: " + GetName() +
                                       " HandleDisconnect: Close This returned false for Proto " +
                                       notice->GetSender());
    return false;
}

bool BasicClient::OnSessionFailed(MessageObject* notice) {
    KQ_LOG(LogId::Information,
           "BasicClient: Failed To Establish Session to " + std::string(notice->GetSender()));
    // A blocking connect must not wait for ever on an attempt that failed this way.
    SignalConnectDone();
    ScheduleRetry(-1);
    return false;
}

void BasicClient::OnConnectFailed() {}

// Drops the connection and the pending retry but does not set the stop, so a later Connect can
// start again. If the timer cannot be cancelled, the pending flag stays set until the firing
// clears it.
bool BasicClient::Disconnect(bool force) {
    KQLock_Guard guard(GetMapLock());
    if (retryPending_) {
        // No wait: a firing in progress needs the map lock held here.
        if (TimerThread::Instance()->Cancel(&retryTimer_, 0))
            retryPending_ = false;
        else
            KQ_LOG(LogId::MessagingTrace, "BC::Disconnect Unable To Cancel Retry Timer");
    }
    return CloseConnections(force);
}

void BasicClient::StopConnecting() {
    KQLock_Guard guard(GetMapLock());
    // From here on Connect refuses, a notice already posted makes no connection, and ScheduleRetry
    // arms no timer.
    stopped_ = true;
    // No wait: a firing in progress needs the map lock held here, and finds the stop.
    if (retryPending_ && TimerThread::Instance()->Cancel(&retryTimer_, 0))
        retryPending_ = false;
}

bool BasicClient::StopAndShutdown(bool drain) {
    // This cancel may wait for a firing in progress, which needs the map lock, so the caller must
    // not hold that lock.
    TimerThread::Instance()->Cancel(&retryTimer_, TimerThreadInterface::kDefaultCancelWait);
    return Shutdown(drain);
}

bool BasicClient::DispatchHook(MessageObject* message) {
    return SendsOutboundHeartbeat(message);
}

} // namespace TheTovrik
