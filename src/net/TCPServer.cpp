/*
 * Opens a TCP listen socket, accepts connections from it and closes it again. The constructor
 * binds at once, and the running flag is set only after listening has succeeded. AcceptIt blocks
 * on the socket without holding listenLock_; StopAccepting wakes it by stopping the listening. The
 * socket is closed by the destructor after StopThreads, or by AcceptIt itself when an accept fails
 * while the server is running.
 */
#include "net/TCPServer.h"

#include "net/ModuleToken.h"
#include "net/SocketInit.h"
#include "platform/Sockets.h"
#include "util/Logger.h"

#include <cerrno>
#include <string>

namespace TheTovrik {

namespace {

// What accept reports once the listen socket was stopped or closed under it.
bool IsStoppedListening(int error) {
    return error == EINVAL || error == EBADF || error == ENOTSOCK || error == EINTR;
}

} // namespace

TCPServer::TCPServer(const ModuleToken& token, Owner& owner, int32_t maxConnections)
    : ProtocolServer(owner, maxConnections) {
    Bind(token);
}

TCPServer::~TCPServer() {
    // The accept must be woken before StopThreads, or its thread could still sit blocked in it.
    TCPServer::StopAccepting();
    StopThreads();
    CloseListenSocket();
    KQ_LOG(LogId::MessagingTrace, "TCP Server Shutting Down Thread Terminated gracefully");
}

void TCPServer::StopAccepting() {
    SetRunning(false);
    {
        // Wakes a blocked accept; the descriptor stays ours until the accept thread is gone, so
        // that it cannot be reused under it.
        std::lock_guard guard(listenLock_);
        if (listenSocket_ >= 0 && !platform::StopListening(listenSocket_))
            ReportLastError(__FILE_NAME__, __LINE__, "NET: TCPServer stopping the listen socket");
    }
    ProtocolServer::StopAccepting();
}

void TCPServer::Bind(const ModuleToken& token) {
    // Every early return below leaves the server not running.
    SetRunning(false);
    if (!SocketInit::ForListeners().IsStarted())
        return;
    const size_t count = token.GetArgumentCount();
    if (count < 1 || !ParsePortArgument(token.GetArgument(0), port_)) {
        SetLastErrorCode(EINVAL);
        ReportError(__FILE_NAME__, __LINE__, "NET:## Invalid listening port in " + token.GetText());
        return;
    }
    const bool hostGiven = count > 1 && !token.GetArgument(1).empty();
    // Cleared so that a code found after the look-up comes from it; when it left none,
    // EADDRNOTAVAIL is reported.
    errno = 0;
    bindAddress_ = SocketInit::ForListeners().ResolveHost(hostGiven ? token.GetArgument(1).c_str() : nullptr);
    if (bindAddress_ == 0) {
        SetLastErrorCode(errno != 0 ? static_cast<uint32_t>(errno) : static_cast<uint32_t>(EADDRNOTAVAIL));
        ReportError(__FILE_NAME__, __LINE__,
                    "NET:## Cannot resolve the listening address of " + token.GetText());
        return;
    }
    // Without a host argument it listens on 0, the any-address, while bindAddress_ keeps this
    // machine's own address.
    const int socket = platform::ListenTcp(hostGiven ? bindAddress_ : 0, port_, kBacklog);
    if (socket < 0) {
        ReportLastError(__FILE_NAME__, __LINE__, "NET:## Cannot listen on " + token.GetText());
        return;
    }
    listenSocket_ = socket;
    // Port 0 lets the system choose, so the port actually taken is read back.
    if (port_ == 0)
        port_ = platform::LocalPort(socket);
    SetRunning(true);
}

intptr_t TCPServer::AcceptIt() {
    for (;;) {
        const int socket = platform::AcceptConnection(listenSocket_);
        if (socket < 0)
            break;
        if (platform::WaitUsable(socket, kUsableWaitMs))
            return socket;
        // Read before the close, while the descriptor still refers to this socket.
        const int error = platform::TakeSocketError(socket);
        platform::CloseSocket(socket);
        KQ_LOG(LogId::MessagingTrace,
               "NET:## TCPServer::Discarding Accepted Socket in a bad state err=" + std::to_string(error));
    }
    // Saved at once, since the reporting and closing below may change errno, and put back at the
    // end: a result of 0 with errno 0 means a stop, with another errno a failure.
    int code = errno;
    if (IsStoppedListening(code)) {
        code = 0;
    } else {
        SetLastErrorCode(static_cast<uint32_t>(code));
        if (IsRunning()) {
            SetRunning(false);
            CloseListenSocket();
        }
        ReportError(__FILE_NAME__, __LINE__, "NET:## TCPServer accept failed");
    }
    errno = code;
    return 0;
}

void TCPServer::CloseConnection(intptr_t handle) {
    if (handle > 0)
        platform::CloseSocket(static_cast<int>(handle));
}

void TCPServer::CloseListenSocket() {
    std::lock_guard guard(listenLock_);
    if (listenSocket_ < 0)
        return;
    if (!platform::CloseSocket(listenSocket_))
        ReportLastError(__FILE_NAME__, __LINE__, "NET: TCPServer closing the listen socket");
    // Makes a later call do nothing, as when the destructor runs after AcceptIt has closed the
    // socket.
    listenSocket_ = -1;
}

} // namespace TheTovrik
