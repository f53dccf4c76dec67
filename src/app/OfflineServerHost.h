#pragma once

#include "app/ServerHost.h"

namespace TheTovrik {

// The host of the default server while the program has no server session: it makes none, so the
// frame shows a connection that is not connected.
class OfflineServerHost final : public ServerHost {
public:
    void CreateConnection(SessionNoticeListener&, int) override {}
    void DestroyConnection() override {}
    ServerConnection* GetServerConnection() override { return nullptr; }
    StatusBarLink* GetStatusBarLink() override { return nullptr; }
    bool IsConnected() override { return false; }
};

} // namespace TheTovrik
