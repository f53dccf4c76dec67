#include "platform/gui/InstanceChannel.h"

#include "platform/Paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <csignal>
#include <sys/socket.h>
#include <sys/types.h>

namespace TheTovrik::platform {

namespace {

// One request byte, one answer byte.
constexpr char kProbe = 'P';
constexpr char kRaise = 'R';
constexpr char kRunning = '0';
constexpr char kQuitting = '1';
constexpr char kRaised = 'r';
constexpr int kConnectProbeMs = 100;

std::string SocketPath(const std::string& name) {
    const std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool PeerCredentials(const QLocalSocket& socket, ucred& credentials) {
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0;
}

} // namespace

struct InstanceServer::Impl {
    QLocalServer server;
    Handlers handlers;
    uint32_t acceptedUid = 0;
    int refused = 0;

    void Accept() {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            ucred peer{};
            if (!PeerCredentials(*socket, peer) || peer.uid != acceptedUid) {
                ++refused;
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Serve(*socket); });
        }
    }

    void Serve(QLocalSocket& socket) {
        QPointer<QLocalSocket> alive(&socket);
        for (char request : socket.readAll()) {
            if (request == kProbe) {
                const bool quitting = handlers.probe && handlers.probe();
                if (!alive)
                    return;
                socket.write(quitting ? &kQuitting : &kRunning, 1);
            } else if (request == kRaise) {
                if (handlers.raise)
                    handlers.raise();
                if (!alive)
                    return;
                socket.write(&kRaised, 1);
            }
        }
        socket.flush();
    }
};

InstanceServer::InstanceServer() : impl_(std::make_unique<Impl>()) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen(const std::string& name, Handlers handlers, uint32_t acceptedUid) {
    const std::string path = SocketPath(name);
    if (path.empty())
        return false;
    impl_->handlers = std::move(handlers);
    impl_->acceptedUid = acceptedUid;
    const QString qpath = QString::fromStdString(path);
    // An instance that answers keeps its name; a socket nobody answers on is left from one that
    // ended without closing it. The folder is the user's own (0700), which guards the socket.
    QLocalSocket probe;
    probe.connectToServer(qpath);
    if (probe.waitForConnected(kConnectProbeMs))
        return false;
    QLocalServer::removeServer(qpath);
    if (!impl_->server.listen(qpath))
        return false;
    QObject::connect(&impl_->server, &QLocalServer::newConnection, &impl_->server,
                     [this] { impl_->Accept(); });
    return true;
}

int InstanceServer::RefusedPeers() const {
    return impl_->refused;
}

struct InstanceClient::Impl {
    QLocalSocket socket;
    uint32_t peerProcess = 0;

    char Ask(char request, int timeoutMs) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return 0;
        socket.write(&request, 1);
        if (!socket.waitForBytesWritten(timeoutMs))
            return 0;
        while (socket.bytesAvailable() < 1) {
            if (!socket.waitForReadyRead(timeoutMs))
                return 0;
        }
        char answer = 0;
        socket.read(&answer, 1);
        return answer;
    }
};

InstanceClient::InstanceClient() : impl_(std::make_unique<Impl>()) {}

InstanceClient::~InstanceClient() = default;

bool InstanceClient::Connect(const std::string& name, uint32_t expectedUid, int timeoutMs) {
    const std::string path = SocketPath(name);
    if (path.empty())
        return false;
    impl_->socket.connectToServer(QString::fromStdString(path));
    if (!impl_->socket.waitForConnected(timeoutMs))
        return false;
    ucred peer{};
    if (!PeerCredentials(impl_->socket, peer) || peer.uid != expectedUid) {
        impl_->socket.abort();
        return false;
    }
    impl_->peerProcess = static_cast<uint32_t>(peer.pid);
    return true;
}

InstanceClient::ProbeAnswer InstanceClient::Probe(int timeoutMs) {
    switch (impl_->Ask(kProbe, timeoutMs)) {
    case kRunning:
        return ProbeAnswer::Running;
    case kQuitting:
        return ProbeAnswer::Quitting;
    default:
        return ProbeAnswer::NoAnswer;
    }
}

bool InstanceClient::Raise(int timeoutMs) {
    return impl_->Ask(kRaise, timeoutMs) == kRaised;
}

uint32_t InstanceClient::PeerProcessId() const {
    return impl_->peerProcess;
}

bool InstanceClient::TerminatePeer() {
    const auto pid = static_cast<pid_t>(impl_->peerProcess);
    if (pid <= 0)
        return false;
    impl_->socket.abort();
    return ::kill(pid, SIGKILL) == 0;
}

} // namespace TheTovrik::platform
