#pragma once

#include "session/HTTPTRelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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

// A listening socket on the loopback interface at a free port.
inline int ListenOnLoopback(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 16);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// One request the service received.
struct TunnelRequest {
    std::string command; // "DoConnect", "DoRead", ...
    std::vector<std::string> arguments;
    std::string target; // the request target as sent
    std::string proxyAuthorization;
    std::string authorization;
};

// What the service answers: an HTTP status and the body.
struct TunnelAnswer {
    int status = 200;
    std::string body;
};

// A tunnel web service on the loopback interface: a small HTTP/1.1 server with keep-alive that
// bridges each tunnel to a TCP connection with the target its "?DoConnect?" names. Tests may
// replace the answer to any request, or make it act as a proxy that wants Basic credentials.
class TunnelService {
public:
    using Override = std::function<bool(const TunnelRequest&, TunnelAnswer&)>;

    TunnelService() {
        listener_ = ListenOnLoopback(port_);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~TunnelService() {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
            for (int fd : clients_)
                ::shutdown(fd, SHUT_RDWR);
            for (auto& [id, fd] : tunnels_)
                ::close(fd);
            tunnels_.clear();
        }
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        for (std::thread& worker : workers_)
            worker.join();
    }

    uint16_t GetPort() const { return port_; }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/httptunnelserver/tunnel";
    }

    void SetOverride(Override answer) {
        std::lock_guard guard(lock_);
        override_ = std::move(answer);
    }
    // Every request wants "Proxy-Authorization: Basic <credentials>" first.
    void RequireProxyCredentials(std::string basic) {
        std::lock_guard guard(lock_);
        proxyCredentials_ = std::move(basic);
    }

    // Every request wants "Authorization: Basic <credentials>" first, as a service behind a login.
    void RequireServerCredentials(std::string basic) {
        std::lock_guard guard(lock_);
        serverCredentials_ = std::move(basic);
    }

    std::vector<TunnelRequest> Requests() {
        std::lock_guard guard(lock_);
        return requests_;
    }
    std::vector<TunnelRequest> RequestsOf(const std::string& command) {
        std::vector<TunnelRequest> found;
        for (const TunnelRequest& request : Requests())
            if (request.command == command)
                found.push_back(request);
        return found;
    }
    // Waits (at most a minute) until the predicate over the requests holds.
    bool WaitFor(const std::function<bool(const std::vector<TunnelRequest>&)>& done) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(60), [&] { return done(requests_); });
    }
    bool WaitForCount(const std::string& command, size_t count) {
        return WaitFor([&](const std::vector<TunnelRequest>& requests) {
            size_t n = 0;
            for (const TunnelRequest& request : requests)
                n += request.command == command;
            return n >= count;
        });
    }

    static std::string Base64(const std::string& text) {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < text.size(); i += 3) {
            uint32_t n = static_cast<uint8_t>(text[i]) << 16;
            if (i + 1 < text.size())
                n |= static_cast<uint8_t>(text[i + 1]) << 8;
            if (i + 2 < text.size())
                n |= static_cast<uint8_t>(text[i + 2]);
            out += kAlphabet[(n >> 18) & 63];
            out += kAlphabet[(n >> 12) & 63];
            out += i + 1 < text.size() ? kAlphabet[(n >> 6) & 63] : '=';
            out += i + 2 < text.size() ? kAlphabet[n & 63] : '=';
        }
        return out;
    }

private:
    void AcceptLoop() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            std::lock_guard guard(lock_);
            if (stopping_) {
                ::close(fd);
                return;
            }
            clients_.push_back(fd);
            workers_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                pending.append(buffer, static_cast<size_t>(got));
                continue;
            }
            const std::string head = pending.substr(0, end);
            pending.erase(0, end + 4);
            const TunnelAnswer answer = Answer(Parse(head));
            std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\nContent-Length: " +
                                std::to_string(answer.body.size()) + "\r\n";
            if (answer.status == 407)
                reply += "Proxy-Authenticate: Basic realm=\"tunnel\"\r\n";
            if (answer.status == 401)
                reply += "WWW-Authenticate: Basic realm=\"tunnel\"\r\n";
            reply += "\r\n" + answer.body;
            if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
                break;
        }
        std::lock_guard guard(lock_);
        std::erase(clients_, fd);
        ::close(fd);
    }

    static TunnelRequest Parse(const std::string& head) {
        TunnelRequest request;
        const size_t space = head.find(' ');
        request.target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        const std::string header = "\r\nProxy-Authorization: ";
        if (const size_t at = head.find(header); at != std::string::npos)
            request.proxyAuthorization = head.substr(at + header.size(), head.find("\r\n", at + 2) - at - header.size());
        const std::string service = "\r\nAuthorization: ";
        if (const size_t at = head.find(service); at != std::string::npos)
            request.authorization = head.substr(at + service.size(), head.find("\r\n", at + 2) - at - service.size());
        const size_t query = request.target.find("?Do");
        if (query == std::string::npos)
            return request;
        const size_t second = request.target.find('?', query + 1);
        request.command = request.target.substr(query + 1, second - query - 1);
        std::string rest = request.target.substr(second + 1);
        for (size_t at = 0;;) {
            const size_t amp = rest.find('&', at);
            request.arguments.push_back(rest.substr(at, amp - at));
            if (amp == std::string::npos)
                break;
            at = amp + 1;
        }
        return request;
    }

    TunnelAnswer Answer(const TunnelRequest& request) {
        std::unique_lock guard(lock_);
        requests_.push_back(request);
        changed_.notify_all();
        if (!proxyCredentials_.empty() && request.proxyAuthorization != "Basic " + proxyCredentials_)
            return {407, ""};
        if (!serverCredentials_.empty() && request.authorization != "Basic " + serverCredentials_)
            return {401, ""};
        TunnelAnswer answer;
        if (override_) {
            Override copy = override_;
            guard.unlock();
            if (copy(request, answer))
                return answer;
            guard.lock();
        }
        if (request.command == "DoConnect")
            return Connect(request);
        const std::string& id = request.arguments.back();
        const auto tunnel = tunnels_.find(id);
        if (tunnel == tunnels_.end())
            return {200, "01"};
        const int fd = tunnel->second;
        if (request.command == "DoWrite") {
            std::string bytes;
            const std::string& hex = request.arguments.at(1);
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            return {200, "00"};
        }
        if (request.command == "DoDisconnect") {
            ::close(fd);
            tunnels_.erase(tunnel);
            return {200, "00"};
        }
        guard.unlock();
        // A read is held a little while, as the service holds it until data comes.
        pollfd ready{fd, POLLIN, 0};
        std::string body = "00";
        if (::poll(&ready, 1, 100) > 0) {
            uint8_t bytes[4096];
            const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (got > 0)
                body += HTTPTRelay::EncodeHex(bytes, static_cast<size_t>(got));

        }
        return {200, body};
    }

    // Under the lock.
    TunnelAnswer Connect(const TunnelRequest& request) {
        const std::string& target = request.arguments.at(1);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(target.substr(target.rfind(':') + 1))));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return {200, "01"};
        }
        const std::string id = "TUN" + std::to_string(++tunnelCount_);
        tunnels_[id] = fd;
        return {200, "00" + id + "\r\n"};
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
    std::vector<int> clients_;
    std::map<std::string, int> tunnels_;
    std::vector<TunnelRequest> requests_;
    Override override_;
    std::string proxyCredentials_;
    std::string serverCredentials_;
    int tunnelCount_ = 0;
    bool stopping_ = false;
};

} // namespace TheTovrik::testing
