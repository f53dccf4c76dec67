#include "platform/Sockets.h"

#include "platform/Reactor.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/sockios.h>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    sa.sin_port = htons(port);
    return sa;
}

bool SetIntOption(int socket, int level, int name, int value) {
    return ::setsockopt(socket, level, name, &value, sizeof value) == 0;
}

// Descriptor 0 means "no socket yet" to the framework, so a socket never keeps it.
int AvoidDescriptorZero(int fd) {
    if (fd != 0)
        return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return moved;
}

} // namespace

int CreateTcpSocket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? -1 : AvoidDescriptorZero(fd);
}

bool SetSendBufferSize(int socket, int bytes) {
    return SetIntOption(socket, SOL_SOCKET, SO_SNDBUF, bytes);
}

bool SetNonBlocking(int socket, bool nonBlocking) {
    int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0)
        return false;
    flags = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    return ::fcntl(socket, F_SETFL, flags) == 0;
}

bool SetNoDelay(int socket, bool noDelay) {
    return SetIntOption(socket, IPPROTO_TCP, TCP_NODELAY, noDelay ? 1 : 0);
}

bool AcknowledgeAtOnce(int socket) {
    return SetIntOption(socket, IPPROTO_TCP, TCP_QUICKACK, 1);
}

bool ConnectWithTimeout(int socket, uint32_t address, uint16_t port, int timeoutMs) {
    const sockaddr_in sa = MakeAddress(address, port);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0)
        return true;
    if (errno != EINPROGRESS && errno != EINTR)
        return false;

    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    for (;;) {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd watched{socket, POLLIN | POLLOUT, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        // Ready also means failed: the outcome is the socket's pending error.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            return false;
        if (error == 0)
            return true;
        errno = error;
        return false;
    }
}

namespace {

// How often a closing socket looks again whether the reactor and then the system have sent its
// last bytes.
constexpr int kLingerStepMs = 5;

// Reads and drops what the peer sent so far; false once its stream has ended or failed.
bool DiscardInput(int socket) {
    char sink[4096];
    for (;;) {
        const ssize_t n = ::recv(socket, sink, sizeof sink, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

using CloseClock = std::chrono::steady_clock;

// The graceful closes under way. The end of the process gives them their time, each within its
// own bound: the system would otherwise close their sockets with the reactor's writes unsent, and
// reset a peer whose words wait unread. Kept for the life of the process, as the reactor is: a
// close may still end while the globals of the process are destroyed.
class Closings {
public:
    static Closings& Instance() {
        static auto* closings = new Closings;
        return *closings;
    }

    void WaitForAll() {
        std::unique_lock guard(lock_);
        ended_.wait_until(guard, latest_ + kLastLook, [this] { return count_ == 0; });
    }

    void Began(CloseClock::time_point deadline) {
        static const bool waitsAtExit = std::atexit([] { Instance().WaitForAll(); }) == 0;
        (void)waitsAtExit;
        std::lock_guard guard(lock_);
        ++count_;
        latest_ = std::max(latest_, deadline);
    }
    void Ended() {
        std::lock_guard guard(lock_);
        if (--count_ == 0)
            ended_.notify_all();
    }

private:
    // Past its deadline a close needs one more look of the reactor thread to end.
    static constexpr std::chrono::milliseconds kLastLook{500};

    std::mutex lock_;
    std::condition_variable ended_;
    int count_ = 0;
    CloseClock::time_point latest_;
};

struct GracefulClose {
    int socket = -1;
    CloseClock::time_point deadline;
    std::function<void(bool timedOut)> ending;
    bool shut = false;
};

enum class CloseStep { Wait, Close, TimedOut, ShutdownFailed };

// Input left unread when a socket closes makes the system reset the connection, which drops what
// it still holds to send, and so does input that arrives after the close: until the last byte has
// left, the socket stays open and what comes in is read away. One look, which never waits.
CloseStep Advance(GracefulClose& close) {
    Reactor& reactor = Reactor::Instance();
    const bool late = CloseClock::now() >= close.deadline;
    if (!close.shut) {
        if (reactor.HoldsWrites(close.socket))
            return late ? CloseStep::TimedOut : CloseStep::Wait;
        close.shut = true;
        const bool shut = ::shutdown(close.socket, SHUT_WR) == 0;
        // The pending reads end; nothing but this close uses the socket any more.
        reactor.Forget(close.socket);
        if (!shut)
            return CloseStep::ShutdownFailed;
    }
    if (!DiscardInput(close.socket) || late)
        return CloseStep::Close;
    int unsent = 0;
    if (::ioctl(close.socket, SIOCOUTQNSD, &unsent) != 0 || unsent == 0)
        return CloseStep::Close;
    return CloseStep::Wait;
}

// The close settles what the reactor still holds first: until then another thread may be
// completing one of the socket's writes, whose outcome the one who hears of the end reads.
bool Finish(GracefulClose& close, CloseStep step) {
    const bool closed = Reactor::Instance().Close(close.socket);
    close.ending(step == CloseStep::TimedOut);
    return closed && step == CloseStep::Close;
}

// Nothing tells of bytes leaving, only of input arriving: the reactor thread looks again a moment
// later, until the close is done.
void LookAgainLater(std::shared_ptr<GracefulClose> close) {
    Reactor::Instance().Post(
        [close = std::move(close)]() mutable {
            const CloseStep step = Advance(*close);
            if (step == CloseStep::Wait) {
                LookAgainLater(std::move(close));
                return;
            }
            Finish(*close, step);
            Closings::Instance().Ended();
        },
        int64_t{kLingerStepMs} * 1'000'000);
}

} // namespace

bool CloseGracefullyThen(int socket, int timeoutMs, std::function<void(bool timedOut)> ending) {
    auto close = std::make_shared<GracefulClose>();
    close->socket = socket;
    close->deadline = CloseClock::now() + std::chrono::milliseconds(timeoutMs);
    close->ending = std::move(ending);
    const CloseStep step = Advance(*close);
    if (step != CloseStep::Wait)
        return Finish(*close, step);
    Closings::Instance().Began(close->deadline);
    LookAgainLater(std::move(close));
    return true;
}

void WaitForGracefulCloses() {
    Closings::Instance().WaitForAll();
}

bool CloseSocket(int socket) {
    return Reactor::Instance().Close(socket);
}

bool PeerAddressText(int socket, std::string& text) {
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&sa), &size) != 0 || sa.sin_family != AF_INET)
        return false;
    char dotted[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &sa.sin_addr, dotted, sizeof dotted))
        return false;
    text = std::string(dotted) + ":" + std::to_string(ntohs(sa.sin_port));
    return true;
}

std::string LocalHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

uint32_t ResolveHostName(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (result != 0 || !found) {
        if (result != EAI_SYSTEM)
            errno = 0;
        return 0;
    }
    uint32_t address = 0;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    ::freeaddrinfo(found);
    return address;
}

uint32_t ParseDottedAddress(const std::string& text) {
    return ::inet_addr(text.c_str());
}

int ListenTcp(uint32_t address, uint16_t port, int backlog) {
    int fd = CreateTcpSocket();
    if (fd < 0)
        return -1;
    // A server that ended normally leaves its last connections in TIME-WAIT on the port for a
    // minute; without this a restarted server could not listen there again until they expire.
    const int reuse = 1;
    const sockaddr_in sa = MakeAddress(address, port);
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, backlog) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

namespace {

bool LocalAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

int ListenLocal(const std::string& path) {
    sockaddr_un address;
    if (!LocalAddress(path, address))
        return -1;
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Nobody can connect before listen(), so the file is private before anyone can use it.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = saved;
        return -1;
    }
    return fd;
}

bool LocalListenerAnswers(const std::string& path) {
    sockaddr_un address;
    if (!LocalAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

bool LocalPeer(int socket, uint32_t& uid, uint32_t& pid) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (socket < 0 || ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    uid = peer.uid;
    pid = static_cast<uint32_t>(peer.pid);
    return true;
}

uint16_t LocalPort(int socket) {
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &size) != 0 || sa.sin_family != AF_INET)
        return 0;
    return ntohs(sa.sin_port);
}

int AcceptConnection(int listenSocket) {
    for (;;) {
        int fd = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return AvoidDescriptorZero(fd);
        if (errno != EINTR)
            return -1;
    }
}

bool StopListening(int listenSocket) {
    return ::shutdown(listenSocket, SHUT_RDWR) == 0;
}

bool WaitUsable(int socket, int timeoutMs) {
    pollfd entry{socket, POLLIN | POLLOUT, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready == 1 && (entry.revents & (POLLIN | POLLOUT)) != 0 &&
           (entry.revents & (POLLERR | POLLNVAL)) == 0;
}

int TakeSocketError(int socket) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

} // namespace TheTovrik::platform

namespace TheTovrik::platform {

bool GetInternetConnectedState(uint32_t& flags) {
    constexpr uint32_t kLanConnection = 0x02;
    flags = 0;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return false;
    bool connected = false;
    for (const ifaddrs* entry = interfaces; entry && !connected; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP) ||
            !(entry->ifa_flags & IFF_RUNNING))
            continue;
        const int family = entry->ifa_addr->sa_family;
        connected = family == AF_INET || family == AF_INET6;
    }
    ::freeifaddrs(interfaces);
    if (connected)
        flags = kLanConnection;
    return connected;
}

} // namespace TheTovrik::platform
