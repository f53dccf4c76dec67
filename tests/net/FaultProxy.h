#pragma once

// A small TCP relay on the loopback interface that can break the path between a client and a
// server the way networks do: reset both ends, or go silent (stop reading, so that what a sender
// writes piles up in kernel buffers and then in its own queues). Each client connection gets its
// own connection to the server; when either end closes, so does the other.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace TheTovrik::testing {

class FaultProxy {
public:
    // The buffer the proxy reads the client with: small, so that a silent path fills up soon.
    static constexpr int kClientReceiveBuffer = 65536;
    static constexpr std::chrono::seconds kRequestLimit{60};

    explicit FaultProxy(uint16_t serverPort) : serverPort_(serverPort) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &kClientReceiveBuffer, sizeof kClientReceiveBuffer);
        sockaddr_in address = Loopback(0);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_, 8);
        socklen_t size = sizeof address;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK);
        thread_ = std::thread([this] { Run(); });
    }
    ~FaultProxy() {
        stop_ = true;
        Wake();
        thread_.join();
        for (const Pair& pair : pairs_)
            Close(pair);
        ::close(listen_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    uint16_t GetPort() const { return port_; }

    // Stops relaying: nothing more is read from either end once this returns true.
    [[nodiscard]] bool GoSilent() { return Request(silent_); }
    // Resets both ends of every relayed connection, as a failing network or a killed peer does.
    [[nodiscard]] bool Reset() { return Request(resetRequested_); }
    // The client connections accepted and relayed to the server so far.
    int GetRelayedCount() const { return relayed_.load(); }
    // The relayed connections the last Reset found and reset.
    int GetLastResetCount() const { return lastResetCount_.load(); }
    void SetServerPort(uint16_t port) { serverPort_ = port; }

private:
    struct Pair {
        int client;
        int server;
    };

    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    // Sets the flag and returns once the relay thread has acted on it; false when it has not
    // within the limit.
    bool Request(bool& flag) {
        std::unique_lock guard(lock_);
        flag = true;
        const uint64_t request = ++requests_;
        Wake();
        return handledChanged_.wait_for(guard, kRequestLimit, [&] { return handled_ >= request; });
    }

    void Wake() {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &byte, 1);
    }

    static void Close(const Pair& pair) {
        ::close(pair.client);
        ::close(pair.server);
    }

    static void Abort(int socket) {
        const linger hard{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(socket);
    }

    void Accept() {
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(serverPort_.load());
        if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        pairs_.push_back({client, server});
        ++relayed_;
    }

    // One read from one end written whole to the other; false when the pair is finished.
    static bool Relay(int from, int to) {
        char buffer[65536];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }

    void Run() {
        while (!stop_) {
            uint64_t taken;
            bool reset;
            bool silent;
            {
                std::lock_guard guard(lock_);
                taken = requests_;
                reset = std::exchange(resetRequested_, false);
                silent = silent_;
            }
            if (reset) {
                lastResetCount_ = static_cast<int>(pairs_.size());
                for (const Pair& pair : pairs_) {
                    Abort(pair.client);
                    Abort(pair.server);
                }
                pairs_.clear();
            }
            {
                std::lock_guard guard(lock_);
                handled_ = taken;
                handledChanged_.notify_all();
            }
            std::vector<pollfd> watched = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
            if (!silent) {
                for (const Pair& pair : pairs_) {
                    watched.push_back({pair.client, POLLIN, 0});
                    watched.push_back({pair.server, POLLIN, 0});
                }
            }
            if (::poll(watched.data(), watched.size(), -1) <= 0)
                continue;
            if (watched[0].revents) {
                char drained[64];
                while (::read(wake_[0], drained, sizeof drained) > 0) {
                }
            }
            if (watched[1].revents & POLLIN)
                Accept();
            for (size_t i = 2; i < watched.size(); i += 2) {
                const Pair pair = pairs_[(i - 2) / 2];
                const bool ok = (!watched[i].revents || Relay(pair.client, pair.server)) &&
                                (!watched[i + 1].revents || Relay(pair.server, pair.client));
                if (!ok) {
                    Close(pair);
                    pairs_[(i - 2) / 2].client = -1;
                }
            }
            std::erase_if(pairs_, [](const Pair& pair) { return pair.client < 0; });
        }
    }

    std::atomic<uint16_t> serverPort_;
    uint16_t port_ = 0;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::mutex lock_; // guards the requests
    std::condition_variable handledChanged_;
    bool silent_ = false;
    bool resetRequested_ = false;
    uint64_t requests_ = 0;
    uint64_t handled_ = 0;
    std::vector<Pair> pairs_; // the relay thread's own
    std::atomic<int> relayed_{0};
    std::atomic<int> lastResetCount_{0};
    std::thread thread_;
};

} // namespace TheTovrik::testing
