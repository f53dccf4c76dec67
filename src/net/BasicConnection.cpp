/*
 * Keeps the connections of one endpoint, from building a protocol stack out of a URL to sending,
 * receiving and closing. A new stack is first filed as an attempt; when its session notice comes
 * through the dispatcher, OnNewConnection moves it to the connection map, and a disconnect notice
 * leads to CloseThis, which takes it out and destroys it. Received messages go to a window or to
 * the dispatcher, whose handlers call back into the class. The map lock is re-entrant and, where
 * both are needed, taken before the attempt lock.
 */
#include "net/BasicConnection.h"
#include "util/TextCase.h"

#include "net/CompressionFilter.h"
#include "net/DefaultMessageBuilder.h"
#include "net/EncryptionFilter.h"
#include "net/EndPointAdaptor.h"
#include "net/LowLevelProtocolMsg.h"
#include "net/MessageTypes.h"
#include "net/MessageWindow.h"
#include "net/ModuleList.h"
#include "net/ProtocolImpl.h"
#include "net/ProtocolServer.h"
#include "net/RawMessageBuilder.h"
#include "net/SessionEstablishedFilter.h"
#include "net/StackPlan.h"
#include "net/TCPSocket.h"
#include "net/Token.h"
#include "net/TransportState.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WallClock.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "util/TimerThread.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace TheTovrik {

namespace {

// Seconds on the calendar clock, as the end points stamp "KQ_LastHeartbeat".
uint32_t NowSeconds32() {
    // Milliseconds are cut down to whole seconds and kept in 32 bits: 1700000000999 ms gives
    // 1700000000. CheckHeartbeats subtracts two such values as unsigned numbers.
    return static_cast<uint32_t>(platform::GetWallClock().NowUtcMs() / 1000);
}

// Keeps the order of the URL's modules, because the plan refers back to them by index: BuildStack
// looks up modules[step.module] in the same list.
std::vector<std::string> ModuleNames(const ModuleList& modules) {
    std::vector<std::string> names;
    for (const auto& module : modules.GetModules())
        names.push_back(module->GetModuleName());
    return names;
}

// The number itself is stored in the pointer, with no memory behind it, so the result must not be
// dereferenced or freed. CheckHeartbeats reads it back with the reverse cast.
void* SecondsCookie(uint32_t seconds) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(seconds));
}

} // namespace

BasicConnection::BasicConnection(MessageWindow* window, const char* url, bool sessionRequired)
    : monitorTimer_(this, &BasicConnection::CheckHeartbeats, kMonitorTimerName, true, false),
      generatorTimer_(this, &BasicConnection::GeneratorTimeout, kGeneratorTimerName, true, false),
      sessionRequired_(sessionRequired), window_(window),
      deliveryEntry_(this, &BasicConnection::DeliverMessage) {
    Initialise(url);
}

BasicConnection::BasicConnection(const char* url, bool sessionRequired)
    : BasicConnection(nullptr, url, sessionRequired) {}

// The presence goes first, so that a close finishing late no longer reports to an object being
// torn down. The handlers are removed after the dispatcher was told to stop, and the count of
// undelivered messages is reported last, when it can still include what was refused meanwhile.
BasicConnection::~BasicConnection() {
    presence_->Withdraw();
    StopActivity();
    UnregisterOwnHandlers();
    TellUndelivered();
}

// A null url is allowed: the endpoint then has an empty name, and BuildStack gives no stack until
// SetName supplies one. The two control types are put in the registry list that BuildStack later
// hands to each stack through its cookie jar.
void BasicConnection::Initialise(const char* url) {
    SetName(url);
    controlRegistry_.Register(std::make_unique<MessageObject>(MessageType::kHeartbeat, 0, 0, true));
    controlRegistry_.Register(std::make_unique<MessageObject>(MessageType::kSessionEstablished, 0, 0, true));
    GetRegistryList().Add(&controlRegistry_);
    RegisterOwnHandlers();
    // The connection's reads complete on the dispatcher thread: waiting for messages, it reads
    // its sockets itself, so an arriving message wakes one thread, not the reactor and then it.
    if (const std::shared_ptr<platform::ThreadTaskQueue> tasks = GetDispatcher().GetTaskQueue())
        tasks->HomeReads();
}

void BasicConnection::RegisterOwnHandlers() {
    using Entry = RegularDispatchEntry<BasicConnection, MessageObject*>;
    MessageDispatcher& d = GetDispatcher();
    // Each entry calls the virtual operation, so overrides take effect.
    d.RegisterHandler(MessageType::kHeartbeat, 0,
                      std::make_unique<Entry>(this, &BasicConnection::OnHeartbeatMessage));
    d.RegisterHandler(MessageType::kSessionEstablished, 0,
                      std::make_unique<Entry>(this, &BasicConnection::OnNewConnection));
    d.RegisterHandler(MessageType::kDisconnectNotice, 0,
                      std::make_unique<Entry>(this, &BasicConnection::HandleDisconnectNotice));
    // Registered for any command, unlike the others, because a send failure carries the command of
    // the message that failed, which OnSendFailed logs.
    d.RegisterAnyCommand(MessageType::kSendFailed,
                         std::make_unique<Entry>(this, &BasicConnection::OnSendFailed));
    d.RegisterHandler(MessageType::kHeartbeatMissed, 0,
                      std::make_unique<Entry>(this, &BasicConnection::OnHeartbeatMissed));
}

// Mirrors RegisterOwnHandlers: an entry added there needs its removal here, since the entries hold
// a plain pointer to this object.
void BasicConnection::UnregisterOwnHandlers() {
    MessageDispatcher& d = GetDispatcher();
    d.UnregisterHandler(MessageType::kHeartbeat, 0);
    d.UnregisterHandler(MessageType::kSessionEstablished, 0);
    d.UnregisterHandler(MessageType::kDisconnectNotice, 0);
    d.UnregisterAnyCommand(MessageType::kSendFailed);
    d.UnregisterHandler(MessageType::kHeartbeatMissed, 0);
}

// The timers stop before the dispatcher, so that no new heartbeat or missed-heartbeat notice is
// produced for a queue that is shutting down. Stacks are not closed here; that is done by
// Shutdown.
void BasicConnection::StopActivity() {
    StopHeartbeatGenerator();
    StopHeartbeatMonitor();
    GetDispatcher().Shutdown(false, kShutdownWaitMs);
}

// The stored name is upper-case, which lets BuildStack search it for module names in capitals; the
// dispatcher's name keeps the case of the url. Returns false for a null url, after clearing the
// name.
bool BasicConnection::SetName(const char* url) {
    KQLock_Guard guard(nameLock_);
    if (!url) {
        GetDispatcher().SetName("BC at: N/A");
        GetDispatcher().SetThreadName("BC:N/A");
        name_.clear();
        return false;
    }
    name_ = ToUpperAscii(url);
    const std::string threadName = std::string("BC at: ") + url;
    GetDispatcher().SetName(threadName);
    // Keeps the last nine characters, where URLs differ most from the fixed prefix: "BC at:
    // abc:1234" has 15 characters and becomes " abc:1234". A text of nine or fewer stays whole.
    GetDispatcher().SetThreadName(threadName.size() > 9 ? threadName.substr(threadName.size() - 9)
                                                        : threadName);
    return true;
}

std::string BasicConnection::GetName() {
    KQLock_Guard guard(nameLock_);
    return name_;
}

// Read when BuildStack creates the protocol, so a change affects stacks built afterwards, not
// those already running.
void BasicConnection::SetWriteTimeout(int32_t ms) {
    writeTimeoutMs_ = ms;
}

int32_t BasicConnection::GetWriteTimeout() {
    return writeTimeoutMs_;
}

void BasicConnection::SetMaxConnections(int32_t) {}

int32_t BasicConnection::GetMaxConnections() {
    return 0;
}

void BasicConnection::Reserved1() {}

int32_t BasicConnection::Reserved2() {
    return 0;
}

// Handed to the session filter when a stack is built; stacks that exist already keep the value
// they were built with.
void BasicConnection::SetSessionFlag(bool required) {
    sessionRequired_ = required;
}

bool BasicConnection::GetSessionFlag() {
    return sessionRequired_;
}

// Records the number without scheduling the timer or touching one that runs. SetHeartbeatInterval
// is the call that starts the heartbeats.
void BasicConnection::SetGeneratorIntervalValue(int32_t seconds) {
    generatorInterval_ = seconds;
}

int32_t BasicConnection::GetHeartbeatInterval() {
    return generatorInterval_;
}

// Starts no timer, but a monitor already running takes its limit from this value at its next
// check, while its period stays as scheduled.
void BasicConnection::SetMonitorIntervalValue(int32_t seconds) {
    monitorInterval_ = seconds;
}

int32_t BasicConnection::GetMonitorInterval() {
    return monitorInterval_;
}

// Replaces a running timer: the old one is cancelled before the new one is scheduled. 0 just turns
// the heartbeats off. A negative value must not be passed, as the cast to unsigned would turn -1
// into 4294967295 seconds.
void BasicConnection::SetHeartbeatInterval(int32_t seconds) {
    if (generatorInterval_ != 0)
        StopHeartbeatGenerator();
    // Must come after the stop above, which sets the interval to 0 and would wipe out the new
    // value.
    generatorInterval_ = seconds;
    if (seconds == 0)
        return;
    KQ_LOG(LogId::Information,
           "NET: " + GetName() + " Enabling HeartBeat Generation. Interval =  " + std::to_string(seconds));
    TimerThread::Instance()->Schedule(&generatorTimer_, static_cast<uint32_t>(seconds), 0,
                                      TimerThreadInterface::kTimerThreadOwner);
}

void BasicConnection::StopHeartbeatGenerator() {
    TimerThread::Instance()->Cancel(&generatorTimer_, TimerThreadInterface::kDefaultCancelWait);
    generatorInterval_ = 0;
}

// Works like SetHeartbeatInterval for the incoming side. The number is both the period of the
// check and the base of the limit in CheckHeartbeats, which is two and a half periods.
void BasicConnection::SetHeartbeatMonitorInterval(int32_t seconds) {
    if (monitorInterval_ != 0)
        StopHeartbeatMonitor();
    monitorInterval_ = seconds;
    if (seconds != 0)
        TimerThread::Instance()->Schedule(&monitorTimer_, static_cast<uint32_t>(seconds), 0,
                                          TimerThreadInterface::kTimerThreadOwner);
}

void BasicConnection::StopHeartbeatMonitor() {
    TimerThread::Instance()->Cancel(&monitorTimer_, TimerThreadInterface::kDefaultCancelWait);
    monitorInterval_ = 0;
}

// The flag is kept twice: the registry list acts on it, and the copy here answers the getter. Set
// both together.
void BasicConnection::SetPlainMessageFallback(bool plain) {
    plainFallback_ = plain;
    GetRegistryList().SetCreatePlainForUnknown(plain);
}

bool BasicConnection::GetPlainMessageFallback() {
    return plainFallback_;
}

// The two ways differ in when the records go. A forced close marks the filed connections and
// notifies their stacks, and the records stay until the disconnect notices are handled; it does
// not touch attempts. The other way empties both maps at once and destroys the stacks itself.
bool BasicConnection::CloseConnections(bool force) {
    if (force)
        ForceDisconnect(ConnectionId());
    else
        CloseAll();
    return true;
}

// The heartbeats stop first, then the connections close, then the dispatcher stops. With drain
// passed on to the dispatcher, handlers may still run during its shutdown, so they must cope with
// connections that are gone already.
bool BasicConnection::Shutdown(bool drain) {
    KQ_LOG(LogId::MessagingTrace, "NET: " + GetName() + " BasicConnection::Shutdown()");
    StopHeartbeatGenerator();
    StopHeartbeatMonitor();
    const bool closed = CloseConnections(false);
    GetDispatcher().Shutdown(drain, kShutdownWaitMs);
    // The dispatcher's last handlers may have started an attempt after the close above.
    CloseAll();
    // A graceful close still finishing tells nobody any more: what derives from this is being
    // taken down.
    presence_->Withdraw();
    // Nothing is delivered from here on.
    TellUndelivered();
    return closed;
}

int32_t BasicConnection::GetConnectionCount() {
    KQLock_Guard guard(mapLock_);
    return static_cast<int32_t>(connections_.size());
}

// Collects the stacks under both locks and destroys them after the locks are released. Since the
// maps are emptied first, a second call, or a CloseThis for the same id, finds nothing and does
// not destroy a stack twice.
void BasicConnection::CloseAll() {
    std::vector<std::pair<StackElement*, bool>> closing;
    {
        KQLock_Guard guard(mapLock_);
        KQLock_Guard attempts(attemptLock_);
        if (connections_.empty() && attempts_.empty())
            return;
        // Called while the map lock is held, so an override must not wait here for something that
        // needs that lock.
        SignalConnectDone();
        // A connection marked by ForceDisconnect is destroyed without a graceful close; one that
        // was not marked, and an attempt, is closed gracefully.
        for (auto& [id, record] : connections_)
            closing.emplace_back(record->top, !record->forced);
        connections_.clear();
        // Closed from its top like a filed stack, so that every element hears of it: the session
        // filter then stops waiting for the peer instead of reporting a failure later.
        for (auto& [id, top] : attempts_) {
            closing.emplace_back(top, true);
            // The session notice of this stack may already be waiting in the dispatcher.
            // Remembering the id lets OnNewConnection discard that notice instead of filing a
            // pointer to a destroyed stack.
            closedAttempts_.insert(id);
        }
        attempts_.clear();
    }
    // Destroying a stack may raise notices that come back into the endpoint.
    for (auto [top, graceful] : closing)
        top->Destroy(graceful);
}

// The caller holds the map lock and uses the pointer no longer than that: CloseThis or CloseAll on
// another thread may delete the record as soon as the lock is free.
ConnectionRecord* BasicConnection::FindRecord(ConnectionId id) {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
}

std::string BasicConnection::GetTextOf(ConnectionRecord& record) {
    return record.top->GetName();
}

void BasicConnection::SetConnectionText(ConnectionId id, const std::string& text) {
    KQLock_Guard guard(mapLock_);
    if (ConnectionRecord* record = FindRecord(id))
        record->top->SetName(text);
}

// An unknown id yields a fixed text rather than an error, so the failure logs can call this for a
// connection that has just gone or for an id of none.
std::string BasicConnection::GetConnectionText(ConnectionId id) {
    KQLock_Guard guard(mapLock_);
    ConnectionRecord* record = FindRecord(id);
    return record ? GetTextOf(*record) : kInvalidConnectionText;
}

// These cookies belong to the record and are separate from the stack's own jar, which holds the
// heartbeat stamp. They exist from OnNewConnection until the record is erased, so setting one for
// a mere attempt returns false.
bool BasicConnection::SetConnectionCookie(ConnectionId id, int key, void* value) {
    KQLock_Guard guard(mapLock_);
    ConnectionRecord* record = FindRecord(id);
    if (!record)
        return false;
    record->cookies.Set(key, value);
    return true;
}

bool BasicConnection::GetConnectionCookie(ConnectionId id, int key, void*& value) {
    KQLock_Guard guard(mapLock_);
    ConnectionRecord* record = FindRecord(id);
    return record && record->cookies.Get(key, value);
}

bool BasicConnection::RemoveConnectionCookie(ConnectionId id, int key) {
    KQLock_Guard guard(mapLock_);
    ConnectionRecord* record = FindRecord(id);
    return record && record->cookies.Remove(key);
}

bool BasicConnection::PostToDispatcher(MessageObject* message) {
    return GetDispatcher().Post(message, false);
}

void BasicConnection::PrepareOutboundHeartbeat(MessageObject*) {}

bool BasicConnection::OnHeartbeatMissed(MessageObject* notice) {
    KQ_LOG(LogId::Error, "NET: CONNECTION " + GetName() + " Failed to Receive HeartBeat From " +
                             notice->GetSender() + " DISCONNECTING");
    // Marks and notifies, but does not remove the record: that happens when the disconnect notice
    // reaches HandleDisconnect.
    ForceDisconnect(notice->GetConnectionId());
    return false;
}

void BasicConnection::FatalExit() {
    // Throws a plain int, which a handler for an exception class does not match. Thrown inside
    // HandleConnect, it passes through OnNewConnection, which logs and rethrows it.
    throw -1;
}

void BasicConnection::SetConnectionTimeout(int32_t ms) {
    connectionTimeoutMs_ = ms;
}

int32_t BasicConnection::GetConnectionTimeout() {
    return connectionTimeoutMs_;
}

void BasicConnection::SignalConnectDone() {}

bool BasicConnection::HandleConnect(MessageObject*) {
    return false;
}

// The default reaction to a lost connection is to drop its record and destroy the stack. An
// override that does not call this must call CloseThis itself, or the dead connection stays in the
// map and goes on being counted.
bool BasicConnection::HandleDisconnect(MessageObject* notice) {
    CloseThis(notice->GetConnectionId());
    return false;
}

bool BasicConnection::OnSendFailed(MessageObject* notice) {
    KQ_LOG(LogId::Error, "NET: CONNECTION " + GetName() + " Asynch Send Type:" +
                             std::to_string(static_cast<uint32_t>(notice->GetFailedType())) +
                             " Cmd:" + std::to_string(static_cast<uint32_t>(notice->GetCmd())) +
                             " Failed to " + notice->GetSender() + " DISCONNECTING");
    ForceDisconnect(notice->GetConnectionId());
    return false;
}

// Nothing to do here: the monitor judges a peer by the stamp in the stack's jar, not by this call.
bool BasicConnection::OnHeartbeatMessage(MessageObject*) {
    return false;
}

// Plans the stack without building it and returns the reason why the URL can't connect. An empty
// result does not prove a good URL: it is also the answer for an endpoint without a name and for a
// malformed URL.
std::string BasicConnection::GetUrlRefusal() {
    const std::string url = GetName();
    if (url.empty())
        return {};
    try {
        return PlanStack(ModuleNames(ModuleList(url.c_str()))).refusal;
    } catch (Token::InvalidToken) {
        // A malformed URL is the stack builder's to report.
        return {};
    }
}

// The limit is compared with established connections; stacks whose session is still being set up
// are not in this map and so not counted. Null means that the endpoint is full or that no stack
// could be built or started.
StackElement* BasicConnection::CreateConnection(intptr_t handle, ProtocolServer* listener) {
    KQLock_Guard guard(mapLock_);
    if (listener && listener->IsFull(static_cast<int32_t>(connections_.size())))
        return nullptr;
    return BuildStack(handle, listener);
}

// Builds from the top down: the end point comes first, the session filter takes it over, and each
// further element takes over what exists so far. For a plan of default builder, S_COMPRESS and TCP
// the result, read upwards, is TCPSocket, CompressionFilter, DefaultMessageBuilder,
// SessionEstablishedFilter, EndPointAdaptor. Until the transport is released, leaving early frees
// the whole chain.
StackElement* BasicConnection::BuildStack(intptr_t handle, ProtocolServer* listener) {
    auto jar = std::make_unique<StackCookieJar>();
    jar->Set(StackCookie::kMsgTypeRegListPtr, &GetRegistryList());
    auto adaptor = std::make_unique<EndPointAdaptor>(deliveryEntry_, std::move(jar));
    const std::string url = GetName();
    const bool compress = url.find("S_COMPRESS") != std::string::npos;
    // Matches S_SECURE_C too, as a substring. The search relies on SetName having stored the URL
    // in capitals.
    const bool secure = url.find("S_SECURE") != std::string::npos;
    // The lowest element made so far owns everything above it.
    std::unique_ptr<StackElement> current = std::make_unique<SessionEstablishedFilter>(
        sessionRequired_, std::move(adaptor), compress, secure, *TimerThread::Instance());
    std::unique_ptr<StackElement> bottom;
    bool violated = url.empty();
    if (!violated) {
        const ModuleList modules(url.c_str());
        const StackPlan plan = PlanStack(ModuleNames(modules));
        violated = plan.violated;
        if (!plan.refusal.empty())
            KQ_LOG(LogId::Error, "NET: " + url + " can never connect: " + plan.refusal);
        for (const StackPlan::Step& step : plan.steps) {
            // The default builder belongs to no module of the URL, so its step.module must not be
            // used as an index.
            const ModuleToken* token =
                step.make == StackPlan::Make::DefaultBuilder ? nullptr : &modules[step.module];
            switch (step.make) {
            case StackPlan::Make::DefaultBuilder:
                current = std::make_unique<DefaultMessageBuilder>(std::move(current));
                break;
            case StackPlan::Make::RawBuilder:
                current = std::make_unique<RawMessageBuilder>(std::move(current));
                break;
            case StackPlan::Make::Module:
            case StackPlan::Make::Unknown:
                // An element that can't be created is left out: the factory returns null before it
                // moves the upper part, so current is still whole and the next step builds on it.
                if (auto element = CreateStackElement(ToUpperAscii(token->GetModuleName()), token, current))
                    current = std::move(element);
                break;
            case StackPlan::Make::Protocol:
                // The protocol ends the chain. If the factory returns null, current keeps the
                // elements, and they are freed when the function returns.
                bottom = CreateProtocol(ToUpperAscii(token->GetModuleName()), handle, token, current,
                                        listener, writeTimeoutMs_);
                break;
            }
        }
    }
    // A violation is logged but does not stop the build by itself; what decides below is whether a
    // protocol was made.
    if (violated)
        KQ_LOG(LogId::ErrorDetail, "NET: Invalid URL detected: " + url);
    if (!bottom)
        return nullptr;
    // Received messages go to the dispatcher: an accepted stack whose reads complete on the
    // dispatcher thread hands them over without waking a second thread for each.
    if (auto* protocol = dynamic_cast<ProtocolImpl*>(bottom.get()); protocol && listener && !window_)
        protocol->CompleteReadsOn(GetDispatcher().GetTaskQueue());
    if (auto* protocol = dynamic_cast<ProtocolImpl*>(bottom.get()))
        protocol->ReportLateThrough(presence_);
    // From here on the transport owns the stack and deletes it some time after Destroy.
    StackElement* transport = bottom.release();
    // Filed before it starts: a failure reported while it starts finds it already.
    auto* protocol = dynamic_cast<ProtocolImpl*>(transport);
    if (protocol) {
        // The walk to the front ends at the element without a front neighbour. Its address is what
        // CloseAll needs, because a stack is closed from the top.
        StackElement* top = transport;
        while (top->GetFront())
            top = top->GetFront();
        FileAttempt(protocol->GetTransportId(), top);
    }
    // The attempt is forgotten before the stack is destroyed, so the map does not keep a pointer
    // into it. The accepted handle is likewise released first, otherwise the transport would still
    // hold it when it is destroyed.
    if (!transport->IsValid() || !transport->Start()) {
        if (protocol)
            ForgetAttempt(protocol->GetTransportId());
        // An accepted handle stays with the listener, which closes it.
        if (protocol && handle != ProtocolImpl::kNoHandle)
            protocol->ReleaseHandle();
        transport->Destroy(false);
        return nullptr;
    }
    return transport;
}

void BasicConnection::FileAttempt(ConnectionId id, StackElement* top) {
    KQLock_Guard guard(attemptLock_);
    attempts_[id] = top;
}

// Also clears the mark left by CloseAll: a stack whose session failed will send no session notice
// that could use it up.
void BasicConnection::ForgetAttempt(ConnectionId id) {
    KQLock_Guard guard(attemptLock_);
    attempts_.erase(id);
    closedAttempts_.erase(id);
}

// The upper part is passed by reference and moved just when an element is made, so after a null
// result the caller still owns it.
std::unique_ptr<StackElement> BasicConnection::CreateStackElement(const std::string& name,
                                                                  const ModuleToken* token,
                                                                  std::unique_ptr<StackElement>& upper) {
    const std::string upperName = ToUpperAscii(name);
    if (upperName == "S_COMPRESS")
        return std::make_unique<CompressionFilter>(token, std::move(upper));
    if (upperName == "S_SECURE_C")
        return std::make_unique<EncryptionFilter>(token, std::move(upper));
    KQ_LOG(LogId::ErrorDetail, "NET: " + GetName() + " Unable To Create StackElement " + name);
    return nullptr;
}

// An accepted handle makes a socket around it, tied to the listener; without one the socket takes
// its target from the URL's token. The name is compared as it is, so callers pass it in capitals.
std::unique_ptr<StackElement> BasicConnection::CreateProtocol(const std::string& name, intptr_t handle,
                                                              const ModuleToken* token,
                                                              std::unique_ptr<StackElement>& upper,
                                                              ProtocolServer* listener,
                                                              int32_t writeTimeoutMs) {
    if (name != "TCP")
        return nullptr;
    if (handle != ProtocolImpl::kNoHandle)
        return std::make_unique<TCPSocket>(static_cast<int>(handle), std::move(upper), listener,
                                           writeTimeoutMs);
    return std::make_unique<TCPSocket>(*token, std::move(upper), writeTimeoutMs);
}

// Returns false for an id that is already filed and leaves the existing record as it was.
bool BasicConnection::AddConnection(ConnectionId id, StackCookieJar* jar, StackElement* top) {
    KQLock_Guard guard(mapLock_);
    return connections_.emplace(id, std::make_unique<ConnectionRecord>(jar, top)).second;
}

// DeliverMessage takes ownership when it returns true, hence the release; when it returns false,
// the notice is freed here. Without a window it arrives at OnHeartbeatMissed through the
// dispatcher.
bool BasicConnection::QueueConnectionEvent(ConnectionId id) {
    auto notice = std::make_unique<LowLevelProtocolMsg>(MessageType::kHeartbeatMissed, id);
    if (!DeliverMessage(notice.get()))
        return false;
    notice.release();
    return true;
}

// The heartbeat does not go to the connections from here. It is put at the front of the
// dispatcher's queue, so a backlog does not delay it, and SendsOutboundHeartbeat sends it when its
// turn comes.
bool BasicConnection::SendOutboundHeartbeat() {
    auto heartbeat = std::make_unique<MessageObject>(MessageType::kHeartbeat, 0, 0, true);
    heartbeat->WriteU32(NowSeconds32());
    PrepareOutboundHeartbeat(heartbeat.get());
    heartbeat->SetKind(MessageKind::OutboundHeartbeat);
    KQ_LOG(LogId::DetailedTrace, "NET: " + GetName() + " Posting OutboundHeartBeat Message ");
    if (!GetDispatcher().PostFront(heartbeat.get()))
        return false;
    heartbeat.release();
    return true;
}

// Returns true for an ordinary message, which the caller goes on handling, and false for an
// outbound heartbeat, which is dealt with here. Without connections the heartbeat is dropped,
// which avoids a failed send being logged at each interval.
bool BasicConnection::SendsOutboundHeartbeat(MessageObject* message) {
    if (message->GetKind() != MessageKind::OutboundHeartbeat)
        return true;
    const int32_t count = GetConnectionCount();
    if (count > 0)
        SendMessage(message, message->GetConnectionId(), 1);
    if (message->GetType() != MessageType::kHeartbeat)
        return false;
    if (count > 0)
        KQ_LOG(LogId::DetailedTrace, "NET: " + GetName() + " Sending OutboundHeartBeat Message ClientCount=" +
                                         std::to_string(count));
    else
        KQ_LOG(LogId::DetailedTrace, "NET: " + GetName() + " Eating OutboundHeartBeat Message, NO CLIENTS ");
    return false;
}

void BasicConnection::GeneratorTimeout() {
    SendOutboundHeartbeat();
}

// Turns an attempt into a connection: it checks that the notice comes from a stack, takes the id
// out of the attempts, files the record, stamps the connect time and calls HandleConnect. A notice
// for a stack closed meanwhile, or for an id already filed, ends with false and no HandleConnect.
bool BasicConnection::OnNewConnection(MessageObject* notice) {
    auto* connect = dynamic_cast<EndPointAdaptor::ConnectMessage*>(notice);
    if (!connect) {
        // Only a stack's own end point announces connections; a 109 from anywhere else is ignored.
        KQ_LOG(LogId::ErrorDetail, "NET: " + GetName() + " Session Established notice without a stack from " +
                                       notice->GetSender() + " Discarding");
        return false;
    }
    // Held from leaving the attempts to joining the connections. CloseAll takes this lock first,
    // so it finds the stack in one of the two maps and can't miss it in between.
    KQLock_Guard guard(mapLock_);
    bool closed;
    {
        KQLock_Guard attempts(attemptLock_);
        attempts_.erase(notice->GetConnectionId());
        closed = closedAttempts_.erase(notice->GetConnectionId()) > 0;
    }
    if (closed) {
        KQ_LOG(LogId::MessagingTrace, "NET: " + GetName() + " Session Established from " + notice->GetSender() +
                                          " after its stack was closed Discarding");
        return false;
    }
    if (!AddConnection(notice->GetConnectionId(), connect->GetCookieJar(), connect->GetAdaptor())) {
        KQ_LOG(LogId::ErrorDetail, "NET: " + GetName() +
                                       " HandleConnect Received Duplicate Session Established from " +
                                       notice->GetSender() + " CONFIGURATION MISMATCH");
        return false;
    }
    SetConnectionCookie(notice->GetConnectionId(), kConnectTimeCookie, SecondsCookie(NowSeconds32()));
    KQ_LOG(LogId::MessagingTrace,
           "NET: " + GetName() + " Received New Connection From " + notice->GetSender());
    // The handler is virtual and may take long or close connections, so it runs without the lock.
    guard.Release();
    try {
        return HandleConnect(notice);
    } catch (...) {
        KQ_LOG(LogId::MessagingTrace, "NET: " + GetName() +
                                          " HandleConnect Threw an Exception handling connect for PROTO " +
                                          notice->GetSender());
        throw;
    }
}

bool BasicConnection::HandleDisconnectNotice(MessageObject* notice) {
    KQLock_Guard guard(mapLock_);
    if (!HasConnection(notice->GetConnectionId())) {
        KQ_LOG(LogId::MessagingTrace, "NET: " + GetName() + " DISCONNECT Recieved for UNKNOWN CONN " +
                                          notice->GetSender() + " Discarding");
        return false;
    }
    KQ_LOG(LogId::MessagingTrace, "NET: " + GetName() + " DISCONNECT Recieved from " + notice->GetSender() +
                                      " Calling HandleDisconnect");
    // Released before the handler, because CloseThis destroys the stack after its own guard ends;
    // a lock still held here would cover that destruction, whose notices may come back into the
    // endpoint.
    guard.Release();
    return HandleDisconnect(notice);
}

bool BasicConnection::HasConnection(ConnectionId id) {
    KQLock_Guard guard(mapLock_);
    return FindRecord(id) != nullptr;
}

// Asks more than HasConnection: a record may still be filed while its stack has already left the
// connected state.
bool BasicConnection::IsConnected(ConnectionId id) {
    KQLock_Guard guard(mapLock_);
    ConnectionRecord* record = FindRecord(id);
    return record && record->top->GetState() == TransportState::Connected;
}

// Returns none when there are no connections. Check for that before passing the result to
// ForceDisconnect or SendMessage, where none stands for all connections.
ConnectionId BasicConnection::FirstConnectionId() {
    KQLock_Guard guard(mapLock_);
    return connections_.empty() ? ConnectionId() : connections_.begin()->first;
}

// Erasing the record under the lock decides who destroys the stack: of two threads closing the
// same id, one finds the record and the other returns false. An id of none closes nothing here,
// unlike in ForceDisconnect.
bool BasicConnection::CloseThis(ConnectionId id) {
    if (id.IsNone())
        return false;
    StackElement* top = nullptr;
    bool graceful = true;
    {
        KQLock_Guard guard(mapLock_);
        auto it = connections_.find(id);
        if (it == connections_.end())
            return false;
        SignalConnectDone();
        top = it->second->top;
        graceful = !it->second->forced;
        connections_.erase(it);
    }
    top->Destroy(graceful);
    return true;
}

bool BasicConnection::ForceDisconnect(ConnectionId id) {
    KQLock_Guard guard(mapLock_);
    if (!id.IsNone()) {
        ConnectionRecord* record = FindRecord(id);
        if (!record)
            return false;
        KQ_LOG(LogId::MessagingTrace,
               "NET: " + GetName() + " Forcing Remote Disconnect from " + GetTextOf(*record));
        // Remembered for later: when the disconnect notice brings CloseThis, the stack is
        // destroyed without a graceful close.
        record->forced = true;
        record->top->OnDisconnect();
        return true;
    }
    // The loop requires that OnDisconnect does not erase from the map during the call; removal
    // comes later, by way of the notice.
    for (auto& [each, record] : connections_) {
        KQ_LOG(LogId::MessagingTrace,
               "NET: " + GetName() + " Forcing Remote Disconnect from  " + GetTextOf(*record));
        record->forced = true;
        record->top->OnDisconnect();
    }
    return true;
}

// True means that the message now belongs to the receiver and must not be touched; false leaves it
// with the caller. That is why the type is checked before handing on, and read again only after a
// refusal.
bool BasicConnection::DeliverMessage(MessageObject* message) {
    // A stack whose session failed destroys itself: forgotten as the notice leaves it, not when
    // the notice is handled, which it may never be.
    if (message->GetType() == MessageType::kSessionFailed)
        ForgetAttempt(message->GetConnectionId());
    if (HandOn(message))
        return true;
    // A server that goes on sending after the window has gone would otherwise fill the log with a
    // line for each message, the process's last lines held up behind them.
    undelivered_.fetch_add(1, std::memory_order_relaxed);
    // Type and command share one atomic value, so a reader gets both from the same message. Type
    // 109 with command 3 is stored as 109 * 4294967296 + 3 = 468151435267. The cast of the command
    // to 32 unsigned bits keeps a negative one from overwriting the type.
    lastUndelivered_.store(static_cast<uint64_t>(static_cast<uint32_t>(message->GetType())) << 32 |
                               static_cast<uint32_t>(message->GetCmd()),
                           std::memory_order_relaxed);
    return false;
}

bool BasicConnection::HandOn(MessageObject* message) {
    if (!HasWindow())
        return PostToDispatcher(message);
    // An endpoint made for a window does not fall back to the dispatcher once the window is gone:
    // the message counts as undelivered.
    MessageWindow* window = window_.Get();
    if (!window)
        return false;
    std::unique_ptr<MessageObject> owned(message);
    const bool taken = window->PostReceived(owned);
    // Refused, it goes back to the element that read it, which frees it.
    owned.release();
    return taken;
}

// Taking the count and setting it to 0 in one step keeps the destructor from reporting again what
// Shutdown has reported.
void BasicConnection::TellUndelivered() {
    const uint64_t count = undelivered_.exchange(0);
    if (count == 0)
        return;
    const uint64_t last = lastUndelivered_.load(std::memory_order_relaxed);
    KQ_LOG(LogId::MessagingTrace,
           "NET: " + GetName() + " could not deliver " + std::to_string(count) +
               " received messages, the last Type=" + std::to_string(static_cast<int32_t>(last >> 32)) +
               ",CMD=" + std::to_string(static_cast<int32_t>(last & 0xFFFFFFFFu)) +
               ": its window or dispatcher took no more");
}

bool BasicConnection::QueueMessage(MessageObject* message, bool front) {
    return front ? GetDispatcher().PostFront(message) : GetDispatcher().Post(message, false);
}

// The caller holds the map lock, since the record is used by reference. A refused send costs the
// connection: it is marked as forced and notified, while its record stays in place for now.
bool BasicConnection::SendCopy(ConnectionId id, ConnectionRecord& record, const StreamPtr& copy, bool synch) {
    if (record.top->DataBack(copy, synch))
        return true;
    ForceDisconnect(id);
    return false;
}

namespace {

// Packs the message and makes the copy that goes down the stacks; null when it cannot be packed.
// The name is asked for only when there is a failure to report: it costs a lock and a copy.
StreamPtr PackedCopy(MessageObject* message, BasicConnection& connection) {
    try {
        message->Pack();
    } catch (const KQException&) {
        KQ_LOG(LogId::ErrorDetail, "BasicConn: URL: " + connection.GetName() +
                                       " Unable to pack message Type=" + std::to_string(message->GetType()));
        return StreamPtr();
    }
    return StreamPtr(new MessageObject(*message));
}

} // namespace

// Packing is done before the lock is taken, so a large message does not hold up other users of the
// map. The stacks get a copy, and the message itself stays with the caller.
bool BasicConnection::Send(ConnectionId id, MessageObject* message, bool synch) {
    StreamPtr copy = PackedCopy(message, *this);
    if (!copy)
        return false;
    KQLock_Guard guard(mapLock_);
    return SendPackedLocked(id, copy, synch);
}

bool BasicConnection::SendPackedLocked(ConnectionId id, const StreamPtr& copy, bool synch) {
    ConnectionRecord* record = FindRecord(id);
    return record && SendCopy(id, *record, copy, synch);
}

// Packs once and gives the same copy to each stack. The result is the number of connections tried,
// not of successes: with three connections of which one refuses, it is 3. It is 0 without
// connections or when packing fails.
int32_t BasicConnection::SendToAll(MessageObject* message, bool synch) {
    StreamPtr copy = PackedCopy(message, *this);
    if (!copy)
        return 0;
    KQLock_Guard guard(mapLock_);
    // A refusal force-disconnects through the stack's notice, which leaves the map unchanged here.
    std::vector<std::pair<ConnectionId, ConnectionRecord*>> records;
    for (auto& [id, record] : connections_)
        records.emplace_back(id, record.get());
    for (auto& [id, record] : records)
        SendCopy(id, *record, copy, synch);
    return static_cast<int32_t>(records.size());
}

bool BasicConnection::SendMessage(MessageObject* message, ConnectionId id, int flag) {
    KQLock_Guard guard(mapLock_);
    const bool synch = flag == 0;
    bool sent;
    if (id.IsNone()) {
        // True as soon as there is one connection to try, even if its stack refuses the message.
        sent = SendToAll(message, synch) > 0;
    } else {
        // As Send does, without taking the lock held here a second time.
        const StreamPtr copy = PackedCopy(message, *this);
        sent = copy && SendPackedLocked(id, copy, synch);
    }
    if (!sent)
        KQ_LOG(LogId::MessagingTrace, "BasicConn: URL: " + GetName() + " Send Failed to " +
                                          GetConnectionText(id) + " Synch = " + (flag != 0 ? "Y" : "N"));
    return sent;
}

// An id of none is refused before the entry is moved, so the caller still has it then. A failed
// send is undone by cancelling the transaction, otherwise it would stay registered for an answer
// that can't come.
bool BasicConnection::PostSendTransaction(bool flag, MessageObject* message, ConnectionId id,
                                          std::unique_ptr<DispatchEntry>&& entry, int32_t timeoutSeconds) {
    if (id.IsNone()) {
        KQ_LOG(LogId::MessagingTrace,
               "BasicConn: URL: " + GetName() + " PostSendTransaction Failed MultiCast Not Allowed");
        return false;
    }
    const ObjectId transactionId = message->GetTransactionId();
    // Registered before sending: the answer may arrive while Send is still returning and must find
    // its entry.
    if (!GetDispatcher().AddTransaction(transactionId, std::move(entry), timeoutSeconds, 0)) {
        KQ_LOG(LogId::MessagingTrace, "BasicConn: URL: " + GetName() + " PostSendTransaction Failed on " +
                                          GetConnectionText(id) + " AddTransactionFailed");
        return false;
    }
    const bool sent = Send(id, message, !flag);
    if (!sent) {
        KQ_LOG(LogId::MessagingTrace, "BasicConn: URL: " + GetName() +
                                          " PostSendTransaction Failed on Proto " + GetConnectionText(id));
        GetDispatcher().CancelTransaction(transactionId, false, 0);
    }
    return sent;
}

bool BasicConnection::SendTransaction(MessageObject* message, ConnectionId id,
                                      std::unique_ptr<DispatchEntry>&& entry, int32_t timeoutSeconds) {
    return PostSendTransaction(true, message, id, std::move(entry), timeoutSeconds);
}

// Compares the last heartbeat stamp of each connection with the clock and queues a notice for
// those that are too old. A stack whose jar has no stamp yet is passed over.
void BasicConnection::CheckHeartbeats() {
    KQLock_Guard guard(mapLock_);
    const uint32_t now = NowSeconds32();
    // Two and a half intervals in whole seconds: an interval of 10 gives 25, and 3 gives 7.
    const int32_t limit = monitorInterval_ * 5 / 2;
    for (auto& [id, record] : connections_) {
        void* value = nullptr;
        if (!record->jar->Get(StackCookie::kLastHeartbeat, value))
            continue;
        const auto age =
            static_cast<int32_t>(now - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value)));
        // A stamp ahead of the clock gives a negative age and is not a miss: now 100 and stamp 103
        // make -3. With a limit of 25, an age of 24 passes and 25 is reported.
        if (age < 0 || age < limit)
            continue;
        KQ_LOG(LogId::Error, "NET: " + GetName() + " Missed HB Detected from " + GetTextOf(*record) +
                                 " Calling OnMissed HeartBeat Last HB was " + std::to_string(age) +
                                 "Seconds ago");
        // Restarts the count, so the next check does not queue a second notice while the first is
        // still waiting to be handled.
        record->jar->Change(StackCookie::kLastHeartbeat, SecondsCookie(now), false);
        QueueConnectionEvent(id);
    }
}

} // namespace TheTovrik
