#include "app/SessionServerHost.h"

#include "app/BaseApp.h"
#include "app/ConnectionIdentity.h"
#include "app/LogEntry.h"
#include "app/LogManager.h"

#include "platform/gui/MessageBatch.h"
#include "platform/gui/Window.h"
#include "session/ServerConnection.h"
#include "session/SessionWindow.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace TheTovrik {

// The frame's window as the session posts to it. The session posts from its own threads, so the
// window is kept by its handle, which any thread may use and which refuses once the window is
// destroyed, never through its object. What the session posts reaches the window in batches: a
// flood of updates is taken a frame's time at a time, between the loop's input and paints.
class SessionServerHost::WindowAdapter final : public SessionWindow {
public:
    explicit WindowAdapter(platform::Window& window) : hwnd_(window.GetSafeHwnd()), posted_(hwnd_) {}
    bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        return !closed_ && posted_.Post(message, wParam, lParam);
    }
    intptr_t SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        return closed_ ? 0 : platform::SendMessage(hwnd_, message, wParam, lParam);
    }
    // The window goes: what the session still tells it would never be handled, and a refused
    // post leaves the message with its sender, who frees it.
    void Close() { closed_ = true; }

private:
    const platform::HWND hwnd_;
    platform::MessageBatch posted_;
    std::atomic<bool> closed_{false};
};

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
    DestroyConnection();
}

void SessionServerHost::CreateConnection(platform::Window& window, int) {
    DestroyConnection();
    window_ = std::make_unique<WindowAdapter>(window);
    ServerConnection* session = imageHost_.CreateConnection(window_.get(), nullptr);
    if (session) {
        clientLog_ = std::make_unique<ClientLog>(*session);
        session->SetClientLog(clientLog_.get());
        ConnectionIdentity::SetDefault(clientLog_.get());
    }
    bytesBase_ = sumBase_ = 0;
    countBase_ = 0;
    Install(this);
}

void SessionServerHost::DestroyConnection() {
    if (Get() == this)
        Install(nullptr);
    if (clientLog_ && ConnectionIdentity::GetDefault() == clientLog_.get())
        ConnectionIdentity::SetDefault(nullptr);
    if (ServerConnection* connection = imageHost_.GetConnection())
        connection->SetClientLog(nullptr);
    if (window_)
        window_->Close();
    if (ServerConnection* connection = imageHost_.GetConnection())
        connection->Disconnect();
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
