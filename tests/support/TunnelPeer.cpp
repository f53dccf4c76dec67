/*
 * Plays an HTTP tunnel service on the loopback interface: commands in the request target open,
 * write, read and close TCP connections to a server. One thread accepts clients and gives each a
 * thread of its own, which cuts request heads out of the stream, has them answered and sends the
 * replies. Tunnels are kept by id apart from the client connections, so the requests for one
 * tunnel may come over several of them. A single lock guards the shared state and is let go while
 * a tunnel is connected, read or written. Bodies made here start with "00" for success and "01"
 * for failure or a tunnel that is over.
 */
#include "support/TunnelPeer.h"

#include "platform/HexDigit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <utility>

namespace TheTovrik::testing {

namespace {

constexpr const char* kPath = "/httptunnelserver/tunnel";
// A read is held this long when the server has nothing yet, as the service holds one until data comes.
constexpr int kReadHoldMs = 100;
// Looked at before each receive while the head has no end yet, so pending can pass it by at most
// one buffer.
constexpr size_t kMaxHeadBytes = 64 * 1024;

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 may be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value of a header of the request head, empty when it has none.
std::string HeaderValue(const std::string& head, const std::string& name) {
    // The search runs in a lower-case copy but the value is cut from head itself, since the case
    // of Base64 text matters. Both have the same length, so positions carry over.
    const std::string lower = Lower(head);
    // The line end in front makes the name match only at the start of a line; otherwise
    // "Authorization" would also be found inside "Proxy-Authorization".
    const std::string key = "\r\n" + Lower(name) + ":";
    const size_t at = lower.find(key);
    if (at == std::string::npos)
        return {};
    size_t begin = at + key.size();
    while (begin < head.size() && head[begin] == ' ')
        ++begin;
    const size_t end = head.find("\r\n", begin);
    return head.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::string Hex(const char* bytes, size_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // Made unsigned first, as a negative char would give an index outside the digits. Byte
        // 0xAF gives 10 and 15, so "AF".
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

const char* ReasonPhrase(int status) {
    static constexpr std::pair<int, const char*> kPhrases[] = {
        {200, "OK"}, {400, "Bad Request"}, {401, "Unauthorized"}, {407, "Proxy Authentication Required"}};
    for (const auto& [code, phrase] : kPhrases)
        if (code == status)
            return phrase;
    return "Error";
}

sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// The request of a head, none when it has no request line with a target.
std::optional<TunnelRequest> ParseRequest(const std::string& head) {
    // "GET <target> HTTP/1.1": the query follows the path.
    const size_t space = head.find(' ');
    const size_t targetEnd = space == std::string::npos ? std::string::npos : head.find(' ', space + 1);
    if (targetEnd == std::string::npos)
        return std::nullopt;
    TunnelRequest request;
    request.target = head.substr(space + 1, targetEnd - space - 1);
    request.authorization = HeaderValue(head, "Authorization");
    request.proxyAuthorization = HeaderValue(head, "Proxy-Authorization");
    const std::string& target = request.target;
    // "/p?DoWrite?a&4142&TUN1" gives the command "DoWrite" and the arguments "a", "4142" and
    // "TUN1". A target without both question marks comes back with an empty command.
    const size_t query = target.find("?Do");
    const size_t second = query == std::string::npos ? std::string::npos : target.find('?', query + 1);
    if (second == std::string::npos)
        return request;
    request.command = target.substr(query + 1, second - query - 1);
    // At least one argument is added, even an empty one, so Handle may use arguments.back()
    // whenever there is a command.
    for (size_t at = second + 1;;) {
        const size_t amp = target.find('&', at);
        request.arguments.push_back(
            target.substr(at, amp == std::string::npos ? std::string::npos : amp - at));
        if (amp == std::string::npos)
            break;
        at = amp + 1;
    }
    return request;
}

// The port of "host:port", 0 when there is none.
uint16_t PortOf(const std::string& hostAndPort) {
    const size_t colon = hostAndPort.rfind(':');
    // The distance counts the colon, so more than 6 means over five digits. That bounds the sum
    // below to 99999, and the last line turns away what is above 65535.
    if (colon == std::string::npos || colon + 1 == hostAndPort.size() || hostAndPort.size() - colon > 6)
        return 0;
    unsigned port = 0;
    for (size_t i = colon + 1; i < hostAndPort.size(); ++i) {
        if (hostAndPort[i] < '0' || hostAndPort[i] > '9')
            return 0;
        port = port * 10 + static_cast<unsigned>(hostAndPort[i] - '0');
    }
    return port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

} // namespace

// Port 0 lets the system choose, and getsockname then fills in the port it took. The caller owns
// the returned descriptor; on failure the result is -1 and port is left unchanged.
int ListenOnLoopback(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// The socket is bound but does not listen, so connecting to its port is refused, while holding it
// keeps the system from handing the port to someone else.
RefusingLoopbackPort::RefusingLoopbackPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

RefusingLoopbackPort::~RefusingLoopbackPort() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The caller owns the returned descriptor, or gets -1 when nothing accepts the connection.
int ConnectToLoopback(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Tunnels are held by shared pointers, so the descriptor closes when the last user lets go, and
// its number cannot be reused under a read still going on.
TunnelPeer::Tunnel::~Tunnel() {
    ::close(fd);
}

TunnelPeer::TunnelPeer(uint16_t serverPort) : serverPort_(serverPort) {}

TunnelPeer::~TunnelPeer() {
    Stop();
}

void TunnelPeer::RequireCredentials(std::string userColonPassword) {
    std::lock_guard guard(lock_);
    credentials_ = std::move(userColonPassword);
}

void TunnelPeer::RequireProxyCredentials(std::string userColonPassword) {
    std::lock_guard guard(lock_);
    proxyCredentials_ = std::move(userColonPassword);
}

void TunnelPeer::SetOverride(Override answer) {
    std::lock_guard guard(lock_);
    override_ = std::move(answer);
}

void TunnelPeer::RecordRequests() {
    std::lock_guard guard(lock_);
    recording_ = true;
}

// The listener is set before the thread starts, because AcceptLoop reads it without the lock.
bool TunnelPeer::Start() {
    listener_ = ListenOnLoopback(port_);
    if (listener_ < 0)
        return false;
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
}

// A second call finds listener_ at -1 and returns, so the destructor may follow an explicit Stop.
void TunnelPeer::Stop() {
    if (listener_ < 0)
        return;
    std::vector<std::thread> workers;
    {
        std::lock_guard guard(lock_);
        // Set under the same lock as the shutdowns: a connection accepted afterwards sees it in
        // AcceptLoop and is closed there instead of being missed. The shutdowns wake the workers
        // waiting in recv.
        stopping_ = true;
        for (int fd : clients_)
            ::shutdown(fd, SHUT_RDWR);
        // A request still using a tunnel holds its own pointer to it, so that tunnel closes when
        // the request is done.
        tunnels_.clear();
    }
    ::shutdown(listener_, SHUT_RDWR);
    // Joined before the listener is closed, so the thread cannot accept on a descriptor number
    // that has been given out again. No worker is added from here on.
    acceptor_.join();
    ::close(listener_);
    listener_ = -1;
    {
        std::lock_guard guard(lock_);
        // The threads are moved out and joined without the lock, because each worker takes it on
        // its way out; joining with it held would hang.
        workers.swap(workers_);
    }
    for (std::thread& worker : workers)
        worker.join();
}

std::string TunnelPeer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + kPath;
}

int TunnelPeer::GetRefusedCount() {
    std::lock_guard guard(lock_);
    return refused_;
}

int TunnelPeer::GetTunnelCount() {
    std::lock_guard guard(lock_);
    return tunnelCount_;
}

std::vector<TunnelRequest> TunnelPeer::Requests() {
    std::lock_guard guard(lock_);
    return requests_;
}

std::vector<TunnelRequest> TunnelPeer::RequestsOf(const std::string& command) {
    std::vector<TunnelRequest> found;
    for (const TunnelRequest& request : Requests())
        if (request.command == command)
            found.push_back(request);
    return found;
}

bool TunnelPeer::WaitFor(const std::function<bool(const std::vector<TunnelRequest>&)>& done) {
    // Gives up after 60 seconds with false. done runs with the lock held, so it must not call
    // methods of this class that take it.
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(60), [&] { return done(requests_); });
}

bool TunnelPeer::WaitForCount(const std::string& command, size_t count) {
    return WaitFor([&](const std::vector<TunnelRequest>& requests) {
        size_t n = 0;
        for (const TunnelRequest& request : requests)
            n += request.command == command;
        return n >= count;
    });
}

// Three bytes make 24 bits, cut into four groups of 6; missing bytes count as zero and their
// places become "=". "ab" is 0x616200, the groups 24, 22 and 8, so "YWI=".
std::string TunnelPeer::Base64(const std::string& text) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 16;
        if (i + 1 < text.size())
            n |= static_cast<uint32_t>(static_cast<uint8_t>(text[i + 1])) << 8;
        if (i + 2 < text.size())
            n |= static_cast<uint8_t>(text[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < text.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

void TunnelPeer::AcceptLoop() {
    for (;;) {
        // Fails once Stop has shut the listener down, which is how this thread ends.
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        std::lock_guard guard(lock_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        // The descriptor and its thread are added under one lock, so Stop either finds both or
        // neither.
        clients_.push_back(fd);
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

// Serves one client until it closes, sends an oversized head or Stop shuts it down. Bytes behind a
// head stay in pending, so requests sent back to back are answered in order. Only heads are read;
// a request body would be taken for the next request.
void TunnelPeer::Serve(int fd) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const size_t end = pending.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (pending.size() > kMaxHeadBytes)
                break;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(got));
            continue;
        }
        // The cut keeps the last header's line end but not the blank line. The erase takes all 4
        // characters, so pending then begins with the next request.
        const TunnelAnswer answer = Handle(pending.substr(0, end + 2));
        pending.erase(0, end + 4);
        // The connection stays open after a reply, so the client needs the length to know where
        // the body ends.
        std::string reply =
            "HTTP/1.1 " + std::to_string(answer.status) + " " + ReasonPhrase(answer.status) +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n";
        if (answer.status == 407)
            reply += "Proxy-Authenticate: Basic realm=\"tunnel\"\r\n";
        if (answer.status == 401)
            reply += "WWW-Authenticate: Basic realm=\"tunnel\"\r\n";
        reply += "\r\n" + answer.body;
        if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
            break;
    }
    // Removing and closing happen under one lock, so Stop cannot shut down a number that already
    // belongs to another socket.
    std::lock_guard guard(lock_);
    std::erase(clients_, fd);
    ::close(fd);
}

// The order of the checks matters: a request is recorded before the credentials are looked at, so
// refused ones show up too, and the proxy's come before the tunnel's own. The override sees only
// what passed both.
TunnelAnswer TunnelPeer::Handle(const std::string& head) {
    const std::optional<TunnelRequest> parsed = ParseRequest(head);
    if (!parsed)
        return {400, ""};
    const TunnelRequest& request = *parsed;
    std::unique_lock guard(lock_);
    if (recording_) {
        requests_.push_back(request);
        changed_.notify_all();
    }
    if (!proxyCredentials_.empty() && request.proxyAuthorization != "Basic " + Base64(proxyCredentials_))
        return {407, ""};
    if (!credentials_.empty() && request.authorization != "Basic " + Base64(credentials_)) {
        // Counts only refusals of the tunnel's own credentials, not the 407 answers above.
        ++refused_;
        return {401, ""};
    }
    if (override_) {
        // Copied so that it can run without the lock: it may then take its time or call methods
        // that lock, and SetOverride may replace it meanwhile. When it returns false the request
        // is handled as usual.
        const Override answerer = override_;
        guard.unlock();
        TunnelAnswer answer;
        if (answerer(request, answer))
            return answer;
        guard.lock();
    }
    if (request.command.empty())
        return {400, ""};
    if (request.command == "DoConnect") {
        // Connect takes the lock itself, and a std::mutex must not be locked twice by one thread.
        guard.unlock();
        return Connect(request);
    }
    // The id is the last argument of the commands that name a tunnel; an unknown or closed one
    // answers "01".
    const auto found = tunnels_.find(request.arguments.back());
    if (found == tunnels_.end())
        return {200, "01"};
    // This copy keeps the tunnel's socket open after the unlock, even when another client
    // disconnects it meanwhile.
    const std::shared_ptr<Tunnel> tunnel = found->second;
    if (request.command == "DoDisconnect") {
        tunnels_.erase(found);
        return {200, "00"};
    }
    guard.unlock();
    if (request.command == "DoWrite" && request.arguments.size() == 3) {
        const std::string& hex = request.arguments[1];
        std::string bytes;
        // Two digits make a byte: "4142" gives 4 * 16 + 1 = 65 and 66, so "AB". Sending waits
        // until the text is decoded, so a bad digit means nothing is sent.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            const int high = platform::HexDigitValue(hex[i]);
            const int low = platform::HexDigitValue(hex[i + 1]);
            if (high < 0 || low < 0)
                return {200, "01"};
            bytes += static_cast<char>(high * 16 + low);
        }
        // A send that took only some of the bytes counts as failed too.
        if (::send(tunnel->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(bytes.size()))
            return {200, "01"};
        return {200, "00"};
    }
    if (request.command == "DoRead")
        return Read(*tunnel);
    return {200, "01"};
}

// A fixed server port wins; with 0 the port comes from the second argument, "host:port". The host
// part is not used, as the connection goes to loopback either way.
TunnelAnswer TunnelPeer::Connect(const TunnelRequest& request) {
    uint16_t port = serverPort_;
    if (port == 0 && request.arguments.size() > 1)
        port = PortOf(request.arguments[1]);
    const int fd = port == 0 ? -1 : ConnectToLoopback(port);
    if (fd < 0)
        return {200, "01"};
    // Taken only after the connection stands, so a slow connect holds up no other request. The
    // count only grows, so an id is not given out twice.
    std::lock_guard guard(lock_);
    const std::string id = "TUN" + std::to_string(++tunnelCount_);
    tunnels_[id] = std::make_shared<Tunnel>(fd);
    return {200, "00" + id + "\r\n"};
}

TunnelAnswer TunnelPeer::Read(const Tunnel& tunnel) {
    pollfd ready{tunnel.fd, POLLIN, 0};
    // Nothing within the hold time answers "00" without data, and the client is expected to ask
    // again.
    if (::poll(&ready, 1, kReadHoldMs) <= 0)
        return {200, "00"};
    char bytes[4096];
    // Two reads of one tunnel can both be told that data is there. The one that comes too late
    // gets -1 here instead of blocking, and answers as if nothing had come.
    const ssize_t got = ::recv(tunnel.fd, bytes, sizeof bytes, MSG_DONTWAIT);
    // The peer closed the connection: the tunnel is over.
    if (got == 0)
        return {200, "01"};
    // "Hi" goes out as "004869"; a full buffer of 4096 bytes makes 8192 digits behind the "00".
    return {200, "00" + (got > 0 ? Hex(bytes, static_cast<size_t>(got)) : std::string())};
}

} // namespace TheTovrik::testing
