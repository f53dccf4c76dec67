#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik::testing {

// A socket listening on 127.0.0.1 at a free port, written to port; -1 when none can be had.
int ListenOnLoopback(uint16_t& port);

// A port of 127.0.0.1 that refuses every connection for as long as this lives: bound and never
// listening. A free port closed again could be taken meanwhile by another program on the machine,
// which then answered in its place. Port() is 0 when none could be had.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};
// A socket connected to 127.0.0.1 at port; -1 when nothing listens there.
int ConnectToLoopback(uint16_t port);

// One request the tunnel service received.
struct TunnelRequest {
    std::string command; // "DoConnect", "DoRead", ...; empty when the target names none
    std::vector<std::string> arguments;
    std::string target; // the request target as sent
    std::string proxyAuthorization;
    std::string authorization;
};

// What the tunnel service answers: an HTTP status and the body.
struct TunnelAnswer {
    int status = 200;
    std::string body;
};

// The web service end of the workstation's HTTP tunnel, on 127.0.0.1: an HTTP/1.1 server with
// keep-alive that answers "?DoConnect?", "?DoWrite?", "?DoRead?" and "?DoDisconnect?" and carries
// each tunnel's bytes to a TCP peer on this machine. It answers 407 with a Basic challenge until a
// request carries the proxy credentials set, and then 401 until it carries the service's own, as a
// proxy, or a service behind a login, does. Tests may replace the answer to any request.
class TunnelPeer {
public:
    using Override = std::function<bool(const TunnelRequest&, TunnelAnswer&)>;

    // Bytes go to 127.0.0.1 at serverPort, whatever host the tunnel names; with 0, to the port the
    // target of "?DoConnect?" names.
    explicit TunnelPeer(uint16_t serverPort = 0);
    ~TunnelPeer();
    TunnelPeer(const TunnelPeer&) = delete;
    TunnelPeer& operator=(const TunnelPeer&) = delete;

    // "user:password"; empty lets every request through.
    void RequireCredentials(std::string userColonPassword);
    void RequireProxyCredentials(std::string userColonPassword);
    // Answers a request itself where the override returns true; called off the peer's lock.
    void SetOverride(Override answer);
    // Keeps every request from now on, for Requests() and WaitFor(); a long-running peer keeps none.
    void RecordRequests();
    // Listens on a free port; false when it cannot.
    bool Start();
    void Stop();
    uint16_t GetPort() const { return port_; }
    // The tunnel URL a workstation is given.
    std::string Url() const;

    // What the peer saw, for tests and the log: requests refused for want of the service's
    // credentials, tunnels opened, and the requests recorded.
    int GetRefusedCount();
    int GetTunnelCount();
    std::vector<TunnelRequest> Requests();
    std::vector<TunnelRequest> RequestsOf(const std::string& command);
    // Waits (at most a minute) until the predicate over the recorded requests holds.
    bool WaitFor(const std::function<bool(const std::vector<TunnelRequest>&)>& done);
    bool WaitForCount(const std::string& command, size_t count);

    static std::string Base64(const std::string& text);

private:
    // A tunnel's connection to its peer; closed when the last request using it is done.
    struct Tunnel {
        explicit Tunnel(int socket) : fd(socket) {}
        ~Tunnel();
        int fd;
    };

    void AcceptLoop();
    void Serve(int fd);
    TunnelAnswer Handle(const std::string& head);
    TunnelAnswer Connect(const TunnelRequest& request);
    static TunnelAnswer Read(const Tunnel& tunnel);

    uint16_t serverPort_;
    uint16_t port_ = 0;
    int listener_ = -1;
    std::thread acceptor_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::string credentials_;
    std::string proxyCredentials_;
    Override override_;
    std::vector<std::thread> workers_;
    std::vector<int> clients_;
    // The tunnels by id: each a connection to its peer.
    std::map<std::string, std::shared_ptr<Tunnel>> tunnels_;
    std::vector<TunnelRequest> requests_;
    bool recording_ = false;
    int tunnelCount_ = 0;
    int refused_ = 0;
    bool stopping_ = false;
};

} // namespace TheTovrik::testing
