#pragma once

#include "platform/gui/GuiTypes.h"
#include "session/ClientDownload.h"
#include "session/SessionWindow.h"

namespace TheTovrik::MainFrameMessage {

// The main frame's private window messages. None carries a pointer: what the session tells the
// frame with a text (status texts, message boxes, a refused logon's text) reaches it as a
// SessionNote through its SessionNoticeListener; the numbers the session tells are its own.
inline constexpr platform::UINT LogonStatus = SessionNotice::kLogonStatus;
inline constexpr platform::UINT ConnectionStatus = SessionNotice::kConnectionState;
inline constexpr platform::UINT ConnectionIndicator = SessionNotice::kLinkIndicator;
inline constexpr platform::UINT LoadWorkspace = 0x404;
inline constexpr platform::UINT SaveWorkspaceAs = 0x405;
inline constexpr platform::UINT RunClientInstaller = SessionNotice::kClientDownloaded;
inline constexpr platform::UINT ServerSettings = 0x407;
inline constexpr platform::UINT ConnectionCommand = SessionNotice::kCommandTimedOut;
inline constexpr platform::UINT StartLogon = 0x40C;
inline constexpr platform::UINT ForceInternetCheck = 0x40D;
inline constexpr platform::UINT ShowLogonDialog = 0x40F;
inline constexpr platform::UINT DownloadProgress = SessionNotice::kClientProgress;
inline constexpr platform::UINT StatusStatistics = SessionNotice::kServerTime;
inline constexpr platform::UINT InstanceProbe = 0x41D;
inline constexpr platform::UINT TrayNotify = 0x422;
// A workspace box waits in the frame's queue until the handling that asked for it has ended.
inline constexpr platform::UINT WorkspaceBox = 0x424;

} // namespace TheTovrik::MainFrameMessage
