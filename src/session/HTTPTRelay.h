#pragma once

#include "net/BasicServer.h"
#include "net/ConnectionId.h"
#include "util/Locks.h"
#include "util/ThreadBase.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace TheTovrik {

namespace platform {
class WaitableEvent;
}

// Carries the session's raw protocol bytes to a tunnel web service in HTTP GET requests, for
// banks that cannot be reached directly. The session connects its stack to the relay's local
// port; bytes from it go out as upper-case hexadecimal in "?DoWrite?" requests, and the reader
// thread polls the service with "?DoRead?" and hands what arrives back to the local connection.
// Every response starts with a status byte; any failure drops the local connection, so the
// session reconnects and the tunnel is opened again under a new GUID.
class HTTPTRelay : public BasicServer {
public:
    // Loopback only: nothing but this machine can reach the relay.
    static constexpr const char* kListenUrl = "TCP:0:127.0.0.1|RAW";
    static constexpr const char* kReaderName = "HTTPT Reader";
    static constexpr const char* kAgent = "Sarendi";
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr const char* kDefaultPath = "/";
    static constexpr int kDefaultPort = 80;
    static constexpr int kSecurePort = 443;
    static constexpr int kDefaultPollTimeOutMs = 60000;
    // "HeartBeatInterval" seconds times this gives the poll time-out.
    static constexpr int kPollTimeOutPerHeartBeat = 12000;
    static constexpr int64_t kReadIntervalMs = 300;
    static constexpr int64_t kIdleWaitMs = 200;
    static constexpr int64_t kWritePauseMs = 100;
    static constexpr size_t kWriteChunkBytes = 40;
    static constexpr size_t kMinimumTunnelIdLength = 3;
    static constexpr const char* kTunnelErrorCaption = "HTTP Tunnel Error";
    static constexpr const char* kProxyMismatchText =
        "\nYour global proxy settings are different than\nThe proxy settings you've specified.";
    static constexpr const char* kNoDetailsText = "Error details not available.";
    // The in-process notice by which the session shows a relay error on its window thread.
    static constexpr int32_t kErrorNoticeType = 112;
    static constexpr const char* kPlainHttpWarning =
        "HTTPRELAY: The tunnel runs over plain HTTP: its traffic can be read and changed on the way\n";

    // Asked for a user and password when the proxy (407, proxy true) or the tunnel service (401,
    // proxy false) refuses a request; false when the user gave none. Called on a worker thread with
    // no lock of the relay held.
    using CredentialPrompt = std::function<bool(bool proxy, std::string& user, std::string& password)>;
    // Shows an error to the user; called with no lock of the relay held.
    using ErrorSink = std::function<void(const std::string& text)>;

    explicit HTTPTRelay(const char* url = kListenUrl);
    ~HTTPTRelay() override;

    // Splits the tunnel URL; false, changing nothing, when it does not parse or is neither http
    // nor https.
    bool SetUrl(const std::string& url);
    // The tunnel service's password, from the secret store.
    void SetServerPassword(std::string password);
    // When the URL carried a password: moves it into the secret store and takes it out of url.
    bool MoveUrlPassword(std::string& url);
    void SetServer(std::string host, int port, std::string path, std::string user, std::string password,
                   bool secure);
    // The proxy as host and port, and its credentials; an empty server leaves the system's proxy
    // (the environment's) to apply.
    void SetProxyFields(std::string server, std::string user, std::string password);
    // "host:port" of the real server, sent with every "?DoConnect?".
    void SetTarget(std::string target);
    void SetPollTimeOut(int ms);
    int GetPollTimeOut() const { return pollTimeOutMs_; }
    void SetCredentialPrompt(CredentialPrompt prompt);
    void SetErrorSink(ErrorSink sink);

    // Once: starts the reader and listens. False when listening failed.
    bool Open();
    uint16_t GetRelayPort() { return GetListenPort(); }
    bool IsTunnelConnected();
    std::string GetTunnelId();
    // The URL the requests go to, without any query.
    std::string GetServiceUrl();

    bool HandleConnect(MessageObject* notice) override;
    bool HandleDisconnect(MessageObject* notice) override;
    // Every message of the local connection.
    bool DoWrite(MessageObject* message);

    // Two upper-case digits per byte, high nibble first.
    static std::string EncodeHex(const uint8_t* bytes, size_t length);
    // Only '0'-'9' and 'A'-'F' count; anything else is skipped. Returns the characters consumed up
    // to and including the second digit, or 0 when the text ends first.
    static size_t DecodeHexByte(std::string_view text, uint8_t& byte);
    // What a user is told for a failed request's error code.
    static const char* ErrorText(int code);

private:
    class Reader;
    struct Channel;

    enum class Outcome { Succeeded, Failed, NotSent };

    void ReadLoop(platform::WaitableEvent& stop);
    // Runs one request on the channel; the body, past its status byte, is appended to response.
    // Prompts once for credentials on 407 (the proxy's) or 401 (the service's) and retries with them.
    Outcome Request(Channel& channel, const std::string& query, std::string& response, uint64_t generation);
    Outcome Perform(Channel& channel, const std::string& url, std::string& body, long& status, int& error,
                    uint64_t generation);
    bool AskCredentials(bool proxy);
    void ReportNotSent(int error);
    // Under the relay lock.
    void Abort(const std::string& why);
    void Deliver(const std::string& text, uint64_t generation);
    void CloseChannels();
    bool IsCurrent(uint64_t generation) const { return generation_.load() == generation; }

    KQLocal_Lock relayLock_;
    // The settings; under the relay lock.
    std::string host_;
    int port_ = kDefaultPort;
    std::string path_ = kDefaultPath;
    std::string user_;
    std::string password_;
    bool secure_ = false;
    std::string proxyServer_;
    std::string proxyUser_;
    std::string proxyPassword_;
    std::string target_;
    std::atomic<int> pollTimeOutMs_{kDefaultPollTimeOutMs};
    CredentialPrompt prompt_;
    ErrorSink errorSink_;

    // The tunnel; under the relay lock.
    std::string tunnelGuid_;
    std::string tunnelId_;
    std::string readStream_;
    ConnectionId localConnection_;
    bool connecting_ = false;
    bool tunnelConnected_ = false;
    // Counts the tunnels: a request of an older one is cancelled and its data dropped.
    std::atomic<uint64_t> generation_{0};

    std::unique_ptr<Channel> readChannel_;
    std::unique_ptr<Channel> writeChannel_;
    // Set when the relay goes: ends the pauses between writes.
    std::unique_ptr<platform::WaitableEvent> closing_;
    std::unique_ptr<Reader> reader_;
    std::once_flag opened_;
    bool listening_ = false;
};

} // namespace TheTovrik
