#include "app/SessionServerHost.h"

#include "app/BaseApp.h"
#include "app/ConnectionIdentity.h"
#include "app/LogEntry.h"
#include "app/LogManager.h"

#include "platform/gui/TestControl.h"
#include "session/ServerConnection.h"
#include "session/SessionMessageWindow.h"
#include "util/Logger.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace TheTovrik {

// The session's lines in the client log, and the session as the log's default user and server.
class SessionServerHost::ClientLog final : public ClientLogWriter, public ConnectionIdentity {
public:
    explicit ClientLog(ServerConnection& session) : session_(session) {}

    bool TakesNetworkMessages() override { return (LogManager::GetInstance().GetMessageFilter() & 1) != 0; }
    void AddEntry(const std::string& text, int32_t type) override {
        LogEntry entry(text, type, 0);
        LogManager::GetInstance().AddEntry(entry);
    }
    void AddEntryFromStringId(uint16_t id, int32_t type) override {
        LogEntry entry(id, type, 0);
        LogManager::GetInstance().AddEntry(entry);
    }

    // The host and extra stack text of the server in use, and its port.
    bool GetServerAddress(std::string& server, std::string& host, int32_t& port) const override {
        int current = 0;
        const bool known = session_.GetServerAddress(server, host, current);
        port = current;
        return known;
    }
    std::string GetLogonUserName() const override { return session_.GetUserName(); }

private:
    ServerConnection& session_;
};

SessionServerHost::SessionServerHost() = default;

SessionServerHost::~SessionServerHost() {
    Destroy();
}

void SessionServerHost::CreateConnection(SessionNoticeListener& listener, int) {
    Destroy();
    window_ = std::make_unique<SessionMessageWindow>(listener);
    if (!window_->Create())
        LogMessage(LogId::Information, __FILE_NAME__, __LINE__, "The session's window could not be made");
    ServerConnection* session = imageHost_.CreateConnection(window_.get(), nullptr);
    if (session) {
        window_->Attach(*session);
        clientLog_ = std::make_unique<ClientLog>(*session);
        session->SetClientLog(clientLog_.get());
        ConnectionIdentity::SetDefault(clientLog_.get());
    }
    bytesBase_ = sumBase_ = 0;
    countBase_ = 0;
    Install(this);
}

void SessionServerHost::DestroyConnection() {
    // Inside the session's handling of a received message (a box of it saw the frame go), the
    // session goes once that handling has returned; until then its window hands on nothing more.
    if (window_ && window_->IsDispatching()) {
        window_->Close();
        window_->AfterDispatch([this] { Destroy(); });
        return;
    }
    Destroy();
}

void SessionServerHost::Destroy() {
    if (Get() == this)
        Install(nullptr);
    if (clientLog_ && ConnectionIdentity::GetDefault() == clientLog_.get())
        ConnectionIdentity::SetDefault(nullptr);
    if (ServerConnection* connection = imageHost_.GetConnection())
        connection->SetClientLog(nullptr);
    if (window_) {
        window_->Close();
        // Where a test keeps the session's line open after its window has gone.
        platform::TestControlServer::WaitAt("session-window-closed");
    }
    if (ServerConnection* connection = imageHost_.GetConnection()) {
        // Whichever way the end came, a reconnect due at this moment opens nothing.
        connection->StopReconnecting();
        connection->Disconnect();
    }
    imageHost_.DestroyConnection();
    clientLog_.reset();
    window_.reset();
}

bool SessionServerHost::IsConnected() {
    ServerConnection* const connection = imageHost_.GetConnection();
    return connection && !connection->IsConnecting() &&
           connection->GetLinkStatus().GetState() == LinkStatus::kStateLoggedOn;
}

uint32_t SessionServerHost::GetReceivedBytes() {
    ServerConnection* const connection = imageHost_.GetConnection();
    if (!connection)
        return 0;
    const int64_t bytes = connection->GetBytesIn() - bytesBase_;
    return static_cast<uint32_t>(std::clamp<int64_t>(bytes, 0, std::numeric_limits<uint32_t>::max()));
}

void SessionServerHost::ResetReceivedBytes() {
    ServerConnection* const connection = imageHost_.GetConnection();
    if (connection)
        bytesBase_ = connection->GetBytesIn();
}

LinkTimes SessionServerHost::GetLinkStatistics() {
    ServerConnection* const connection = imageHost_.GetConnection();
    if (!connection)
        return {};
    const LinkStatistics session = connection->GetLinkStatistics();
    const auto narrow = [](int64_t value) {
        return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
    };
    LinkTimes times;
    times.sum = session.sum - sumBase_;
    times.count = session.count - countBase_;
    times.minimum = narrow(session.min);
    times.maximum = narrow(session.max);
    times.last = narrow(session.last);
    return times;
}

void SessionServerHost::ResetLinkStatistics() {
    ServerConnection* const connection = imageHost_.GetConnection();
    if (!connection)
        return;
    const LinkStatistics session = connection->GetLinkStatistics();
    sumBase_ = session.sum;
    countBase_ = session.count;
}

CommandConnection* SessionServerHost::GetServerConnection(const ServerKey&) {
    // One server: every key, the session's connection ids among them, names the default one.
    return imageHost_.GetConnection();
}

BaseViewManager* SessionServerHost::GetViewManager(const ServerKey& key) {
    BaseApp* app = BaseApp::Get();
    return app ? app->GetViewManager(key) : nullptr;
}

void SessionServerHost::SetViewManager(BaseViewManager* manager, const ServerKey& key) {
    if (BaseApp* app = BaseApp::Get())
        app->SetViewManager(manager, key);
}

} // namespace TheTovrik
