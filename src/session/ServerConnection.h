#pragma once

#include "net/BasicClient.h"
#include "net/GuidString.h"
#include "net/MessageTypeRegistry.h"
#include "platform/Guarded.h"
#include "platform/RegistryCodes.h"
#include "session/CommandConnection.h"
#include "session/QDSRequestListNotify.h"
#include "session/ServerConversationRestore.h"
#include "util/Locks.h"
#include "util/PasswordDigest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class ClientLogWriter;
class ConnectionNotifySink;
class HTTPTRelay;
class ListDataSubscriber;
class ListDefinition;
class ListTransportSink;
class ServerImageSink;
class SessionWindow;
struct SessionNote;

// One server of a bank, as the rotation tries it.
struct ServerEntry {
    static constexpr int kDefaultRetryDelay = 10;
    static constexpr int kCycles = 4;

    std::string name;
    // Extra stack specification appended to the connect string.
    std::string urlString;
    int port = 0;
    // Seconds between attempts while this entry is current.
    int retryDelay = kDefaultRetryDelay;
    // Attempts per cycle; -1: the entry is never retired.
    int retry = 0;
    int cycles = kCycles;
    int attempts = 0;
    int cycleCount = 0;
};

// Where the link stands: bit 0 transport connected, bit 1 logged on.
struct LinkStatus {
    static constexpr uint8_t kConnected = 0x1;
    static constexpr uint8_t kLoggedOn = 0x2;
    static constexpr int kStateLoggedOn = 0;
    static constexpr int kStateNegotiating = 1;
    static constexpr int kStateNotConnected = 2;

    ConnectionId connectionId;
    uint8_t flags = 0;

    int GetState() const;
};

// The reply times of the commands, in milliseconds.
struct LinkStatistics {
    int64_t sum = 0;
    int32_t count = 0;
    // 0 while no reply has been timed.
    int64_t min = 0;
    int64_t max = 0;
    int64_t last = 0;
};

// The workstation's session with one server bank: reads the bank and rotates through its
// servers, connects, logs on with the stored user name and password digest (again after every
// reconnection, with the session GUID the server gave first), routes every reply to the command
// waiting for it and fails the waiting commands when the connection drops.
//
// With a window, every received message and notice is posted to it and comes back through
// DispatchPosted on the window thread, so all handlers, commands and timers run there; only the
// connect attempts run on the dispatcher thread. What both threads touch is guarded by the
// session lock.
class ServerConnection : public BasicClient, public CommandConnection, public virtual platform::GuardedTarget {
public:
    static constexpr const char* kRegistryErrorText =
        "The client was Not Properly Installed\n. Please Re-Install or Call Support.\nServer Connection "
        "Registry Error.";
    static constexpr const char* kAttemptFormat = "Attempting connection to %s, retry count %d";
    static constexpr const char* kConnectionFailedFormat = "Connection to %1 failed.";
    static constexpr const char* kRequestTimedOutText = "Request Timed Out";
    static constexpr const char* kUnknownErrorText = "Unknown Error";
    static constexpr const char* kLoggedOnFormat = "%s Connected to %s on %s  %s";
    static constexpr const char* kNegotiatingFormat = "Negotiating with %s %s";
    static constexpr const char* kNotConnectedText = "Not Connected";
    static constexpr const char* kTunnelSuffix = " - TUNNELING";
    static constexpr const char* kDevelopmentEnvironment = "Development";
    // The client-log line of a lost connection, in the program's string table.
    static constexpr uint16_t kDisconnectedStringId = 24;

    // The online service: a bank entry naming its host stands for its numbered hosts.
    static constexpr const char* kOnlineServiceHost = "ss.tovrik.com";
    static constexpr const char* kOnlineServiceNumberedHost = "ss%d.tovrik.com";
    static constexpr const char* kOnlineServiceMarker = ".com";

    // Profile values of the application section.
    static constexpr const char* kHeartBeatInterval = "HeartBeatInterval";
    static constexpr const char* kServerHeartBeatInterval = "ServerHeartBeatInterval";
    static constexpr const char* kWriteHeartBeatMessages = "WriteHeartBeatMessages";
    static constexpr const char* kWriteImageUpdateMessages = "WriteImageUpdateMessages";
    static constexpr const char* kInitialReconnectDelay = "InitialReconnectDelay";
    static constexpr const char* kMaxConnectionRetry = "MaxConnectionRetry";
    static constexpr const char* kRequestTimeOut = "RequestTimeOut";
    static constexpr const char* kConnectionTimeOut = "ConnectionTimeOut";
    static constexpr const char* kLogToFile = "LogToFile";
    static constexpr int32_t kDefaultRequestTimeOut = 60;
    static constexpr int kDefaultPort = 8200;
    static constexpr int kTunnelDefaultPort = 5400;

    static constexpr int64_t kLogonPromptWaitMs = 30000;
    static constexpr int64_t kReconnectDelayMs = 2000;
    // Logon refusal reasons 0 to 7 and the logon status each is told as.
    static constexpr uintptr_t kRefusalStatus[] = {4, 5, 6, 7, 8, 2, 12, 13};

    // Either may be null; without both the session tells nobody.
    ServerConnection(SessionWindow* window, ConnectionNotifySink* sink);
    ~ServerConnection() override;

    using BasicClient::Connect;
    using BasicClient::Disconnect;
    // Reads the bank and starts connecting; false when already connected.
    virtual bool Connect(int reserved, int bankIndex);
    // True when a connection was open. Pending commands are dropped without being told.
    virtual bool Disconnect();
    // Whether the command failed for want of the link: it closed under the command, or was gone
    // when the command was to be sent. The session logs on again by itself once it is back.
    bool IsLostToOutage(const AsyncCommand& command);
    // Whether the command failed because the server never answered its request in time.
    static bool IsTimedOut(const AsyncCommand& command);
    // A request the session cannot go on without went unanswered: told as a timed-out logon, the
    // link is dropped and the session connects and logs on again, as after a lapsed logon.
    void ReconnectAfterTimeOut();
    // The program is ending: the session connects no more, neither after a request that timed
    // out, nor after a logon prompt that never came, nor after a lost link, and what it had
    // scheduled is dropped. A disconnect alone leaves those alone, since a logon flow that drops a
    // timed-out logon relies on them.
    void StopReconnecting();
    virtual void RegisterListSink(ListDataSubscriber* target, ListDefinition* definition);
    void RegisterCommand(uint32_t transactionNumber, AsyncCommand* command) override;
    void CancelCommandsOf(const void* owner) override;
    // Fails one pending command as timed out, with a line in the process log.
    virtual void FailCommand(uint32_t transactionNumber);
    void FailTimedOut(uint32_t transactionNumber) override;
    // True when the message was dropped; the caller deletes it in every case.
    virtual bool DispatchPosted(MessageObject* message);
    // False, after telling the window, when the bank is in neither settings root.
    virtual bool ReadServerConfig(int reserved, int bankIndex);

    bool HandleConnect(MessageObject* notice) override;
    bool HandleDisconnect(MessageObject* notice) override;
    bool OnHeartbeatMessage(MessageObject* message) override;
    bool OnConnectAttempt(MessageObject* notice) override;
    void OnConnectFailed() override;

    // What the commands need.
    void LogMessage(MessageObject& message, bool outgoing) override;
    int32_t GetRequestTimeOut() const override { return requestTimeOut_; }
    MultiServerConversationRestore& GetMultiServerRestore() { return multiServerRestore_; }
    ConnectionId GetConnectionId() override { return BasicClient::GetConnectionId(); }
    bool SendTransaction(MessageObject* message, ConnectionId id, std::unique_ptr<DispatchEntry>&& entry,
                         int32_t timeoutSeconds) override;
    bool AddTransaction(const ObjectId& id, std::unique_ptr<DispatchEntry>&& entry,
                        int32_t timeoutSeconds) override;

    // The logon dialog's fields, stored before Connect. The digest is kept only while the
    // session may have to log on again.
    void SetLogon(std::string userName, const PasswordDigest& password);
    // Forgets the user name and wipes the digest (logout, exit).
    void ClearLogon();
    std::string GetUserName() override;
    bool HasPassword();

    // Makes and runs the logon command with the stored fields.
    void SendLogon();
    void OnLogonCommandDone(AsyncCommand* command);

    std::string BuildConnectString();
    // The current entry's host, extra specification and port.
    bool GetServerAddress(std::string& host, std::string& urlString, int& port) override;
    LinkStatistics GetLinkStatistics() const;
    LinkStatus GetLinkStatus();
    std::vector<ServerEntry> GetServers();
    int GetServerIndex();
    int GetBankIndex();
    std::string GetBankName();
    const GuidString& GetSessionGuid() const { return sessionGuid_; }
    bool GetCheckClientVersion() const { return checkClientVersion_; }
    bool IsConnecting() const { return connecting_; }
    bool IsClientLoadRequested() const { return clientLoadRequested_; }
    int64_t GetBytesIn() const { return bytesIn_; }
    int64_t GetBytesOut() const { return bytesOut_; }
    size_t GetPendingCount() const { return pendingCommands_.size(); }
    QDSRequestListNotify& GetRequestListNotifier() { return requestListNotifier_; }

    // Downloads the new client whose installer is the persistent object of this GUID; the window
    // is told the progress and, at the end, where the installer lies.
    virtual bool LoadClient(const GuidString& installer);

    // Set by the tunnel: the connect string then names the local relay.
    void SetTunnelRelayPort(int port);
    // Asked on a worker thread when the tunnel's proxy wants credentials; the window's owner
    // installs it. Without one the proxy's refusal fails the tunnel request.
    // proxy: the tunnel's proxy asks (407), else the tunnel service itself (401).
    void SetTunnelCredentialPrompt(std::function<bool(bool proxy, std::string& user, std::string& password)> prompt);
    // The relay of a tunnelled bank, null otherwise.
    HTTPTRelay* GetTunnelRelay() { return relay_.get(); }

    void SetImageSink(ServerImageSink* sink) { imageSink_ = sink; }
    void SetClientLog(ClientLogWriter* log) { clientLog_ = log; }

    // Tells the window (posted) or the sink; window-only messages skip the sink.
    void Notify(uint32_t message, uintptr_t wParam, intptr_t lParam, bool windowOnly = false);
    // Posts the notice with the text; the sink gets a heap copy, which it deletes.
    void NotifyText(uint32_t message, uintptr_t wParam, const std::string& text, bool windowOnly = true) override;
    // Sends to the window, or tells the sink with the extra argument; 0 without either.
    intptr_t NotifySend(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t sinkExtra = 0);
    // The main window's message box with the text and style, and its answer; the sink gets the
    // text's address with the extra argument.
    intptr_t NotifyBox(const std::string& text, intptr_t style, intptr_t sinkExtra = 0) override;

protected:
    // Handlers of the session's message types.
    bool OnImageUpdate(MessageObject* message);
    bool OnCommandReply(MessageObject* message);
    bool OnImageCreateRequest(MessageObject* message);
    bool OnListTransport(MessageObject* message);
    bool OnListRequestNotice(MessageObject* message);
    bool OnImageStatus(MessageObject* message);
    bool OnLogonReply(MessageObject* message);
    bool OnConnectionFailed(MessageObject* message);
    bool OnChangePasswordReply(MessageObject* message);
    // A tunnel error to be shown, on the window thread.
    bool OnTunnelError(MessageObject* message);

    void OnReconnectTimer();
    void OnReconnectDelayElapsed();
    // Drops the connection and connects again after the reconnect delay.
    void ReconnectSoon();

private:
    // Makes, configures or deletes the relay as the bank asks.
    void SetUpHttpTunnel();
    void ReadSettings();
    void RegisterHandlers();
    void UnregisterHandlers();
    // Under the session lock: the entries of the bank, read and written back.
    void ReadServers(int bankIndex, platform::RegKey root);
    void AppendEntry(ServerEntry entry, bool first);
    void ChooseServer();
    // Under the session lock.
    void MakeCurrent(const ServerEntry& entry);
    void SetFlags(uint8_t flags);
    void PublishLinkStatus();
    void ResetListSinks();
    void FailPendingCommands();
    // Takes every pending command off the table and out of the dispatcher.
    std::vector<AsyncCommand*> TakePendingCommands();
    void KillTimer(int& id);
    void LogIfWindowless(MessageObject* message);
    // False when the window is gone.
    bool PostToWindow(SessionNote note);
    intptr_t SendToWindow(const SessionNote& note);
    void LogDroppedNotice(uint32_t message);
    void RunWriteCompletions();
    bool IsPrompted();

    // Whether there is one at all is HasWindow's: a window that went leaves the session windowed,
    // its notices dropped.
    platform::Guarded<SessionWindow> notifyWindow_;
    ConnectionNotifySink* notifySink_;
    ServerImageSink* imageSink_ = nullptr;
    ClientLogWriter* clientLog_ = nullptr;

    // Under the session lock.
    KQLocal_Lock sessionLock_;
    std::vector<ServerEntry> servers_;
    int serverIndex_ = 0;
    std::string host_;
    std::string bankName_;
    int bankIndex_ = -1;
    std::string userName_;
    PasswordDigest password_;
    int port_ = 0;
    int relayPort_ = 0;
    LinkStatus linkStatus_;
    int attemptCount_ = 0;
    std::string urlString_;
    bool useTunnel_ = false;

    std::atomic<int> maxConnectionRetry_{0};
    GuidString sessionGuid_{0};
    std::atomic<int64_t> bytesIn_{0};
    std::atomic<int64_t> bytesOut_{0};
    std::atomic<bool> connecting_{false};
    std::atomic<bool> clientLoadRequested_{false};
    std::atomic<int32_t> requestTimeOut_{kDefaultRequestTimeOut};
    // Window thread.
    int32_t replyCount_ = 0;
    int64_t replySum_ = 0;
    int64_t replyMin_ = 0x7FFFFFFF;
    int64_t replyMax_ = 0;
    int64_t replyLast_ = 0;
    int64_t lastReceiveClock_ = 0;
    bool writeImageUpdateMessages_ = false;
    bool writeHeartBeatMessages_ = false;
    std::atomic<bool> checkClientVersion_{true};
    int initialReconnectDelay_ = 1;
    int logonPromptTimer_ = 0;
    int reconnectDelayTimer_ = 0;
    bool reconnectStopped_ = false;
    // The pending commands are failing for a lost connection: boxes wait until that has ended.
    bool failingPending_ = false;

    MessageTypeRegistry registry_;
    std::map<int, std::unique_ptr<ListTransportSink>> listSinks_;
    std::map<uint32_t, AsyncCommand*> pendingCommands_;
    QDSRequestListNotify requestListNotifier_;
    std::function<bool(bool, std::string&, std::string&)> tunnelPrompt_;
    std::unique_ptr<HTTPTRelay> relay_;
    // The per-server restore; idle while the program runs single-server.
    MultiServerConversationRestore multiServerRestore_;
};

} // namespace TheTovrik
