#pragma once

#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik::MainFrameMessage {

struct ProxyCredentialsRequest {
    std::string* user;
    std::string* password;
    // False: the tunnel service itself asks, not a proxy.
    bool proxy = true;
};

// The main frame's private window messages.
inline constexpr platform::UINT LogonStatus = 0x400;
inline constexpr platform::UINT ConnectionStatus = 0x401;
// wParam the pane, lParam a std::string* the handler deletes.
inline constexpr platform::UINT StatusText = 0x402;
inline constexpr platform::UINT ConnectionIndicator = 0x403;
inline constexpr platform::UINT LoadWorkspace = 0x404;
inline constexpr platform::UINT SaveWorkspaceAs = 0x405;
inline constexpr platform::UINT RunClientInstaller = 0x406;
inline constexpr platform::UINT ServerSettings = 0x407;
// Sent: wParam a const std::string* text, lParam the box style; the box's answer is returned.
inline constexpr platform::UINT ShowMessageBox = 0x408;
inline constexpr platform::UINT ConnectionCommand = 0x40A;
inline constexpr platform::UINT StartLogon = 0x40C;
inline constexpr platform::UINT ForceInternetCheck = 0x40D;
// wParam a std::string* the handler deletes.
inline constexpr platform::UINT VersionNotice = 0x40E;
inline constexpr platform::UINT ShowLogonDialog = 0x40F;
inline constexpr platform::UINT DownloadProgress = 0x413;
inline constexpr platform::UINT StatusStatistics = 0x416;
inline constexpr platform::UINT InstanceProbe = 0x41D;
inline constexpr platform::UINT TrayNotify = 0x422;
// Sent by the tunnel's relay thread: wParam a ProxyCredentialsRequest*; 1 when the user gave them.
inline constexpr platform::UINT ProxyCredentials = 0x430;
inline constexpr platform::UINT NetworkMessage = 0x2B10;

} // namespace TheTovrik::MainFrameMessage
