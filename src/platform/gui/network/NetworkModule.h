#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace TheTovrik::platform {

// What the program does through Qt Network, built apart as a module of its own and loaded when
// first needed: Qt Network brings its Kerberos and proxy libraries into every process that links
// it, and most sessions use it for nothing but a later instance knocking or a web page shown.

// Local connections served on a listening socket; destroying it ends them and stops listening.
class LocalService {
public:
    virtual ~LocalService() = default;
    // Connections refused for their user so far.
    virtual int RefusedPeers() const = 0;
};

// One connection to a local socket, asked one byte at a time; blocking.
class LocalConnection {
public:
    virtual ~LocalConnection() = default;
    virtual bool Connect(const std::string& path, int timeoutMs) = 0;
    // The connected socket, -1 when not connected.
    virtual int Descriptor() const = 0;
    // The answer byte, 0 when none came in time.
    virtual char Ask(char request, int timeoutMs) = 0;
    virtual void Abort() = 0;
};

// A web page being fetched; destroying it abandons the fetch without a word.
class PageFetch {
public:
    virtual ~PageFetch() = default;
};

struct FetchedPage {
    bool loaded = false;
    // Where the page came from, after redirections; its body, cut at the size asked for.
    std::string address;
    std::string body;
    // When not loaded: the address asked for and why it failed.
    std::string requested;
    std::string error;
};

struct NetworkModule {
    // Takes over the listening socket and serves each connection acceptPeer() lets in: every
    // request byte gets the byte answer() gives back, none for 0.
    std::unique_ptr<LocalService> (*serveLocal)(int listeningSocket, std::function<bool(int)> acceptPeer,
                                                std::function<char(char)> answer);
    std::unique_ptr<LocalConnection> (*newLocalConnection)();
    // Fetches an http or https page, never redirected to a less safe scheme; done is called
    // once, on the GUI thread, unless the fetch is destroyed first.
    std::unique_ptr<PageFetch> (*fetchPage)(const std::string& address, int64_t maxBytes,
                                            std::function<void(const FetchedPage&)> done);

    // Loads the module on the first call; nullptr, said on standard error, without it.
    static const NetworkModule* Get();
};

// The module's one entry point, looked up by this name.
inline constexpr const char* kNetworkModuleEntry = "TovrikNetworkModule";
inline constexpr const char* kNetworkModuleFile = "libtovrik_network.so";

} // namespace TheTovrik::platform
