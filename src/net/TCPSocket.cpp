#include "net/TCPSocket.h"

#include "net/ModuleToken.h"
#include "net/SocketInit.h"
#include "platform/Overlapped.h"
#include "platform/Reactor.h"
#include "platform/Sockets.h"
#include "util/Logger.h"

#include <cerrno>

namespace TheTovrik {

namespace {

constexpr size_t kHostNameLimit = 128;

const std::string& Argument(const ModuleToken& token, size_t index) {
    static const std::string none;
    return index < token.GetArgumentCount() ? token.GetArgument(index) : none;
}

} // namespace

TCPSocket::TCPSocket(const ModuleToken& token, std::unique_ptr<StackElement> upper, int32_t writeTimeoutMs)
    : ProtocolImpl(std::move(upper), writeTimeoutMs, nullptr) {
    std::string host = Argument(token, 0);
    if (!ParsePortArgument(Argument(token, 1), port_)) {
        SetLastErrorCode(EINVAL);
        ReportError(__FILE_NAME__, __LINE__, "NET:## Invalid port in " + token.GetText());
        MarkInvalid();
        return;
    }
    if (host.empty())
        host = platform::LocalHostName().substr(0, kHostNameLimit);
    if (IsValid())
        Connect(host.c_str(), kConnectTimeoutMs);
}

TCPSocket::TCPSocket(int socket, std::unique_ptr<StackElement> upper, ProtocolServer* listener,
                     int32_t writeTimeoutMs)
    : ProtocolImpl(std::move(upper), writeTimeoutMs, listener) {
    if (IsValid() && socket != -1) {
        SetHandle(socket);
        Connect(nullptr, kConnectTimeoutMs);
    } else {
        MarkInvalid();
    }
}

// A transport normally closes its socket in Destroy; one deleted without it must not leak it.
TCPSocket::~TCPSocket() {
    int socket = TakeHandle();
    if (socket > 0)
        platform::CloseSocket(socket);
}

void TCPSocket::Connect(const char* host, int timeoutMs) {
    if (!SocketInit::ForTransports().IsStarted()) {
        MarkInvalid();
        return;
    }
    if (GetHandle() == kNoHandle) {
        const int socket = platform::CreateTcpSocket();
        if (socket < 0) {
            SetHandle(kClosedHandle);
            ReportLastError(__FILE_NAME__, __LINE__, "");
            MarkInvalid();
            return;
        }
        SetHandle(socket);
    }
    SetOptions(GetHandle());
    if (!host)
        return;

    errno = 0;
    const uint32_t address = SocketInit::ForTransports().ResolveHost(host);
    if (address == 0) {
        SetLastErrorCode(errno != 0 ? static_cast<uint32_t>(errno) : kHostNotResolved);
        ReportError(__FILE_NAME__, __LINE__, host);
        MarkInvalid();
        return;
    }
    if (!platform::ConnectWithTimeout(GetHandle(), address, port_, timeoutMs)) {
        errno = 0;
        platform::CloseSocket(TakeHandle());
        MarkInvalid();
    }
}

// A failed option is logged and the socket used all the same. The send buffer keeps the
// system's size: a buffer of 0 would not send from our buffers here, as it does where the
// framework came from, but throttle every connection to a few kilobytes in flight.
bool TCPSocket::SetOptions(int socket) {
    bool set = platform::SetNonBlocking(socket, true);
    if (!platform::SetNoDelay(socket, kNoDelay)) {
        KQ_LOG(LogId::MessagingTrace, "NET:## Unable to Set TCP_NODELAY for socket");
        set = false;
    }
    return set;
}

bool TCPSocket::IsZeroReadAllowed() {
    return false;
}

void TCPSocket::GetPeerName(std::string& text) {
    if (IsValid() && platform::PeerAddressText(GetHandle(), text)) {
        SetName(text);
        return;
    }
    text = "Unknown";
}

bool TCPSocket::ReadIO(void* buffer, int32_t length, size_t& transferred, platform::Overlapped* block,
                       AsynchOpBase* op) {
    const auto size = static_cast<size_t>(length);
    // What the last read brought is consumed. When nothing was written since (traffic one way),
    // it is acknowledged at once: the peer's Nagle-held tail need not wait for the delayed-ACK
    // timer. Otherwise our writes carry the acknowledgement, and a request's reply is not held
    // up by a separate one.
    const uint64_t writes = GetWritesAccepted();
    if (writes == writesAtLastRead_)
        platform::AcknowledgeAtOnce(GetHandle());
    writesAtLastRead_ = writes;
    if (!op)
        return platform::ReceiveOverlapped(GetHandle(), buffer, size, transferred, block, nullptr);
    return platform::ReceiveOverlapped(GetHandle(), buffer, size, transferred, op,
                                       &AsynchOpBase::CompletionRoutine) ||
           errno == platform::kIoPending;
}

bool TCPSocket::WriteIO(const void* buffer, int32_t length, size_t& transferred, platform::Overlapped* block,
                        AsynchOpBase* op) {
    const auto size = static_cast<size_t>(length);
    if (!op)
        return platform::SendOverlapped(GetHandle(), buffer, size, transferred, block, nullptr);
    return platform::SendOverlapped(GetHandle(), buffer, size, transferred, op,
                                    &AsynchOpBase::CompletionRoutine) ||
           errno == platform::kIoPending;
}

bool TCPSocket::WriteGatheredIO(const iovec* parts, size_t count, size_t& taken) {
    return platform::Reactor::Instance().SendGathered(GetHandle(), parts, count, taken);
}

bool TCPSocket::CloseIT(bool graceful) {
    MarkInvalid();
    SetState(Closing);
    const int socket = TakeHandle();
    if (socket <= 0)
        return true;
    KQ_LOG(LogId::MessagingTrace, "NET:## TCPSocket::CloseIT Called for remote Connection " + GetName() +
                                      "Gracefull = " + (graceful ? "1" : "0"));
    if (!graceful)
        return platform::CloseSocket(socket);
    // A peer that does not read holds the close up to its bound: the caller, maybe the GUI
    // thread, does not wait for it.
    return platform::CloseGracefullyThen(
        socket, kGracefulCloseMs, [ended = HandOverClose(), name = GetName()](bool timedOut) {
            if (timedOut)
                KQ_LOG(LogId::MessagingTrace,
                       "NET:## TCPSocket::CloseIT " + name + " did not take what was left to send within " +
                           std::to_string(kGracefulCloseMs) + " ms; closed without the rest");
            ended();
        });
}

} // namespace TheTovrik
