/*
 * Lets a starting instance find, question, raise or kill one already running, over a local socket
 * in the runtime folder. The server at first only watches its listening socket with a notifier;
 * the first knock fetches the network module, which takes the socket over and passes request bytes
 * to Answer. The client looks for a listener before it fetches the same module, and compares the
 * peer's user id before it sends a request. Probe, Raise and TerminatePeer need a successful
 * Connect first.
 */
#include "platform/gui/InstanceChannel.h"

#include "platform/Paths.h"
#include "platform/Sockets.h"
#include "platform/gui/network/NetworkModule.h"

#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

// One request byte, one answer byte.
constexpr char kProbe = 'P';
constexpr char kRaise = 'R';
// The character '0' has code 48, so it stays distinct from the zero byte that Ask returns without
// a connection.
constexpr char kRunning = '0';
constexpr char kQuitting = '1';
constexpr char kRaised = 'r';

std::string SocketPath(const std::string& name) {
    const std::string folder = RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/" + name;
}

} // namespace

// Until a later instance knocks, the socket is only watched: Qt Network, which serves it, is
// loaded then.
struct InstanceServer::Impl {
    std::string path;
    int listening = -1;
    std::unique_ptr<QSocketNotifier> knock;
    std::unique_ptr<LocalService> service;
    Handlers handlers;
    uint32_t acceptedUid = 0;

    ~Impl() {
        // The service closes the socket it took over.
        const bool served = service != nullptr;
        // The flag above is read first because this reset clears the pointer. Without it the
        // descriptor would be closed twice, and by then its number could belong to another file.
        service.reset();
        knock.reset();
        if (listening >= 0 && !served)
            ::close(listening);
        // Listen sets the path only after it has the socket, so a server that was refused the name
        // does not unlink the running instance's socket.
        if (!path.empty())
            ::unlink(path.c_str());
    }

    void Serve() {
        // The notifier keeps firing while a connection waits to be accepted, so it is silenced
        // before the service takes over.
        knock->setEnabled(false);
        const NetworkModule* module = NetworkModule::Get();
        if (!module)
            return;
        const uint32_t uid = acceptedUid;
        // A peer whose user id cannot be read is refused like a foreign one.
        const auto ownUser = [uid](int connection) {
            uint32_t peerUid = 0;
            uint32_t peerProcess = 0;
            return LocalPeer(connection, peerUid, peerProcess) && peerUid == uid;
        };
        service = module->serveLocal(listening, ownUser, [this](char request) { return Answer(request); });
        // Serve runs inside the notifier's own signal, so the notifier is left to the event loop
        // to delete and not destroyed here.
        if (service)
            knock.release()->deleteLater();
    }

    char Answer(char request) {
        if (request == kProbe)
            return handlers.probe && handlers.probe() ? kQuitting : kRunning;
        if (request == kRaise) {
            if (handlers.raise)
                handlers.raise();
            return kRaised;
        }
        return 0;
    }
};

InstanceServer::InstanceServer() : impl_(std::make_unique<Impl>()) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listen(const std::string& name, Handlers handlers, uint32_t acceptedUid) {
    const std::string path = SocketPath(name);
    if (path.empty() || impl_->listening >= 0)
        return false;
    // An instance that answers keeps its name; a socket nobody answers on is left from one that
    // ended without closing it. The folder is the user's own (0700), which guards the socket.
    if (LocalListenerAnswers(path))
        return false;
    impl_->listening = ListenLocal(path);
    if (impl_->listening < 0)
        return false;
    impl_->path = path;
    impl_->handlers = std::move(handlers);
    impl_->acceptedUid = acceptedUid;
    impl_->knock = std::make_unique<QSocketNotifier>(impl_->listening, QSocketNotifier::Read);
    QObject::connect(impl_->knock.get(), &QSocketNotifier::activated, impl_->knock.get(), [this] { impl_->Serve(); });
    return true;
}

int InstanceServer::RefusedPeers() const {
    return impl_->service ? impl_->service->RefusedPeers() : 0;
}

struct InstanceClient::Impl {
    std::unique_ptr<LocalConnection> connection;
    uint32_t peerProcess = 0;

    char Ask(char request, int timeoutMs) { return connection ? connection->Ask(request, timeoutMs) : 0; }
};

InstanceClient::InstanceClient() : impl_(std::make_unique<Impl>()) {}

InstanceClient::~InstanceClient() = default;

bool InstanceClient::Connect(const std::string& name, uint32_t expectedUid, int timeoutMs) {
    const std::string path = SocketPath(name);
    // Most starts find nobody: they ask without loading the module.
    if (path.empty() || !LocalListenerAnswers(path))
        return false;
    const NetworkModule* module = NetworkModule::Get();
    if (!module)
        return false;
    impl_->connection = module->newLocalConnection();
    if (!impl_->connection->Connect(path, timeoutMs)) {
        impl_->connection.reset();
        return false;
    }
    uint32_t peerUid = 0;
    uint32_t peerProcess = 0;
    // When the check fails the connection is dropped, so a following Probe gives NoAnswer and
    // Raise gives false.
    if (!LocalPeer(impl_->connection->Descriptor(), peerUid, peerProcess) || peerUid != expectedUid) {
        impl_->connection->Abort();
        impl_->connection.reset();
        return false;
    }
    impl_->peerProcess = peerProcess;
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
    // To kill, 0 means the caller's whole process group and -1 every process it may signal; an id
    // of 4294967295 would become -1 in a 32-bit pid_t.
    if (pid <= 0)
        return false;
    if (impl_->connection)
        impl_->connection->Abort();
    // SIGKILL runs no destructors in the peer, so its socket file stays behind and Listen later
    // replaces it. True means that the signal was sent, not that the process has already gone.
    return ::kill(pid, SIGKILL) == 0;
}

} // namespace TheTovrik::platform
