/*
 * Puts a listener in front of the endpoint's stack map. Listen builds one from the first module of
 * the URL and starts it, and the listener then calls back through CreateConnection for each socket
 * it accepts. A failed accept arrives as a kAcceptEnd message on the dispatcher, where OnAcceptEnd
 * closes everything and calls Listen again. The name lock guards the listener pointer, and closing
 * takes the pointer out under that lock but destroys the listener outside it.
 */
#include "net/BasicServer.h"
#include "util/TextCase.h"

#include "net/LowLevelProtocolMsg.h"
#include "net/MessageTypes.h"
#include "net/ModuleList.h"
#include "net/PipeServer.h"
#include "net/RegularDispatchEntry.h"
#include "net/TCPServer.h"
#include "util/Logger.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace TheTovrik {

BasicServer::BasicServer(MessageWindow* window, const char* url, bool sessionRequired)
    : BasicConnection(window, url, sessionRequired) {
    GetDispatcher().SetPriority(ThreadBase::kPriorityAboveNormal);
    using Entry = RegularDispatchEntry<BasicServer, MessageObject*>;
    // The entry holds a bare pointer to this server, so the destructor has to take it out again.
    GetDispatcher().RegisterHandler(MessageType::kAcceptEnd, 0,
                                    std::make_unique<Entry>(this, &BasicServer::OnAcceptEnd));
}

BasicServer::BasicServer(const char* url, bool sessionRequired)
    : BasicServer(nullptr, url, sessionRequired) {}

BasicServer::~BasicServer() {
    // Not under the map lock: the listener queue thread may be waiting for it to build a stack,
    // and shutting down waits for that thread.
    BasicServer::Shutdown(false);
    // The dispatcher thread stops before the handler is removed, so OnAcceptEnd cannot be running
    // on it while the members go.
    StopActivity();
    GetDispatcher().UnregisterHandler(MessageType::kAcceptEnd, 0);
}

void BasicServer::SetMaxConnections(int32_t count) {
    maxConnections_ = count;
}

int32_t BasicServer::GetMaxConnections() {
    return maxConnections_;
}

bool BasicServer::Connect(const char* url) {
    return Listen(url);
}

bool BasicServer::ConnectBlocking(const char* url) {
    return Listen(url);
}

bool BasicServer::Listen(const char* url) {
    // Held over the whole method, so two callers cannot both find no listener and start one each.
    KQLock_Guard guard(GetNameLock());
    if (listener_) {
        KQ_LOG(LogId::Error, "BasicServer: Failing Connect Call for Url " +
                                 (url ? std::string(url) : GetName()) + " Already Connected AT:" + GetName());
        return false;
    }
    // A name set here stays even if the listener then fails to start, and a later call with null
    // tries it again.
    if (url)
        SetName(url);
    if (GetName().empty())
        return false;
    std::unique_ptr<ProtocolServer> listener = CreateProtocolServer();
    if (!listener || !listener->IsRunning() || !listener->Start())
        return false;
    // Stored only once started: after a failure the local pointer destroys the listener, and the
    // endpoint is free to try again.
    listener_ = std::move(listener);
    return true;
}

std::unique_ptr<ProtocolServer> BasicServer::CreateProtocolServer() {
    const std::string name = GetName();
    // Only the first module picks the listener. With "tcp:4000|X" the name "tcp" is raised to
    // "TCP" and gives a TCPServer, while X plays no part here. A name that is neither TCP nor
    // NPIPE gives null, which makes Listen fail.
    const ModuleList modules(name.c_str());
    if (modules.size() == 0)
        return nullptr;
    const ModuleToken& first = modules[0];
    const std::string module = ToUpperAscii(first.GetModuleName());
    if (module == "TCP")
        return std::make_unique<TCPServer>(first, *this, maxConnections_);
    if (module == "NPIPE")
        return std::make_unique<PipeServer>(first, *this, maxConnections_);
    return nullptr;
}

std::unique_ptr<ProtocolServer> BasicServer::TakeListener() {
    KQLock_Guard guard(GetNameLock());
    // The move leaves the member null, so from here on Listen no longer refuses and GetListenPort
    // returns 0.
    return std::move(listener_);
}

bool BasicServer::CloseConnections(bool force) {
    // Destroyed outside the lock: its queue thread may be building a stack, which reads the name.
    std::unique_ptr<ProtocolServer> listener = TakeListener();
    // Accepting stops first, so that new clients do not keep adding stacks while the existing ones
    // are closed.
    if (listener)
        listener->StopAccepting();
    const bool closed = BasicConnection::CloseConnections(force);
    // Accepted stacks complete their I/O on the listener's queue thread, which runs what is
    // still pending before it ends: it goes after the stacks were closed.
    listener.reset();
    return closed;
}

bool BasicServer::Shutdown(bool drain) {
    // Set before the closing starts, so an accept failure reported meanwhile is already seen as
    // part of the shutdown. Nothing clears it again.
    shuttingDown_ = true;
    return BasicConnection::Shutdown(drain);
}

bool BasicServer::OnAcceptEnd(MessageObject* message) {
    message->SeekToBody();
    if (message->GetBodyLength() < 4) {
        KQ_LOG(LogId::ErrorDetail, "NET: " + GetName() + " AcceptEnd without an error code Discarding");
        return false;
    }
    const uint32_t code = message->ReadU32();
    // Code 0 reports no failure, so nothing is closed or restarted.
    if (code == 0)
        return false;
    // A listener restarted now would outlive the shutdown that is closing everything.
    if (shuttingDown_) {
        KQ_LOG(LogId::Error, "NET: Accepting of Connections on " + GetName() + " Failed Reason(" +
                                 std::to_string(code) + ") while shutting down; not restarting");
        return false;
    }
    KQ_LOG(LogId::Error, "NET: Accepting of Connections on " + GetName() + " Failed Reason(" +
                             std::to_string(code) + ") Attempting to restart protocol server");
    // This also empties the listener pointer, without which Listen would refuse as already
    // connected. The null URL then keeps the current name.
    CloseConnections(false);
    if (!Listen(nullptr)) {
        KQ_LOG(LogId::Error,
               "NET: Attempt to Restart Protoserver on " + GetName() + " Failed terminating process");
        FatalExit();
    }
    return false;
}

bool BasicServer::DispatchHook(MessageObject* message) {
    return SendsOutboundHeartbeat(message);
}

bool BasicServer::DisconnectClient(ConnectionId id) {
    if (!IsConnected(id))
        return false;
    // The stack is not closed here: the notice goes the way of one its top element would deliver,
    // and its handling does the rest.
    auto notice = std::make_unique<LowLevelProtocolMsg>(MessageType::kDisconnectNotice, id);
    if (!DeliverMessage(notice.get()))
        return false;
    // Ownership passes only when the notice was taken; a refused one is deleted by the unique_ptr.
    notice.release();
    return true;
}

uint16_t BasicServer::GetListenPort() {
    KQLock_Guard guard(GetNameLock());
    auto* tcp = dynamic_cast<TCPServer*>(listener_.get());
    // A pipe listener fails the cast and gives 0, just as a null pointer does.
    return tcp ? tcp->GetPort() : 0;
}

} // namespace TheTovrik
