#pragma once

#include "app/ServerHost.h"
#include "app/StatusBarLink.h"
#include "session/TovrikImageHost.h"
#include "session/ServerConnectionDirectory.h"

#include <memory>

namespace TheTovrik {

class ServerConnection;
class SessionMessageWindow;

// The host of the default server with a real session, made by the image host that takes the
// session's images: the session posts to a window of its own, which tells the frame's listener
// its notices; commands find it through the server directory, and the status bar measures its
// link.
class SessionServerHost final : public ServerHost, public StatusBarLink, public ServerConnectionDirectory {
public:
    SessionServerHost();
    ~SessionServerHost() override;

    // ServerHost. The session is made, not connected: the logon dialog starts the connection.
    void CreateConnection(SessionNoticeListener& listener, int serverBank) override;
    void DestroyConnection() override;
    ServerConnection* GetServerConnection() override { return imageHost_.GetConnection(); }
    StatusBarLink* GetStatusBarLink() override { return imageHost_.GetConnection() ? this : nullptr; }
    bool IsConnected() override;
    ImageHost* GetImages() override { return &imageHost_; }

    // StatusBarLink: counted from the last reset.
    uint32_t GetReceivedBytes() override;
    void ResetReceivedBytes() override;
    LinkTimes GetLinkStatistics() override;
    void ResetLinkStatistics() override;

    // ServerConnectionDirectory.
    CommandConnection* GetServerConnection(const ServerKey& key) override;
    ImageHost* GetImageHost(const ServerKey&) override { return &imageHost_; }
    // The application's.
    BaseViewManager* GetViewManager(const ServerKey& key) override;
    void SetViewManager(BaseViewManager* manager, const ServerKey& key) override;

private:
    class ClientLog;

    // At once, whatever runs.
    void Destroy();

    TovrikImageHost imageHost_;
    std::unique_ptr<SessionMessageWindow> window_;
    std::unique_ptr<ClientLog> clientLog_;
    int64_t bytesBase_ = 0;
    int64_t sumBase_ = 0;
    int32_t countBase_ = 0;
};

} // namespace TheTovrik
