#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik::testing {

// The web service end of the workstation's HTTP tunnel, on 127.0.0.1: an HTTP/1.1 server with
// keep-alive that answers "?DoConnect?", "?DoWrite?", "?DoRead?" and "?DoDisconnect?" and carries
// each tunnel's bytes to the scripted server on this machine. With credentials set it answers 401
// with a Basic challenge until a request carries them, as a service behind a login does.
class TunnelPeer {
public:
    // Bytes go to 127.0.0.1 at serverPort, whatever host the tunnel names.
    explicit TunnelPeer(uint16_t serverPort);
    ~TunnelPeer();
    TunnelPeer(const TunnelPeer&) = delete;
    TunnelPeer& operator=(const TunnelPeer&) = delete;

    // "user:password"; empty lets every request through.
    void RequireCredentials(std::string userColonPassword);
    // Listens on a free port; false when it cannot.
    bool Start();
    void Stop();
    uint16_t GetPort() const { return port_; }
    // The tunnel URL a workstation is given.
    std::string Url() const;

    // What the peer saw, for tests and the log: requests refused for want of credentials, and
    // tunnels opened.
    int GetRefusedCount();
    int GetTunnelCount();

    static std::string Base64(const std::string& text);

private:
    struct Answer {
        int status = 200;
        std::string body;
    };
    // A tunnel's connection to the server; closed when the last request using it is done.
    struct Tunnel {
        explicit Tunnel(int socket) : fd(socket) {}
        ~Tunnel();
        int fd;
    };

    void AcceptLoop();
    void Serve(int fd);
    Answer Handle(const std::string& head);
    Answer Connect();
    static Answer Read(const Tunnel& tunnel);

    uint16_t serverPort_;
    uint16_t port_ = 0;
    int listener_ = -1;
    std::thread acceptor_;
    std::mutex lock_;
    std::string credentials_;
    std::vector<std::thread> workers_;
    std::vector<int> clients_;
    // The tunnels by id: each a connection to the server.
    std::map<std::string, std::shared_ptr<Tunnel>> tunnels_;
    int tunnelCount_ = 0;
    int refused_ = 0;
    bool stopping_ = false;
};

} // namespace TheTovrik::testing
