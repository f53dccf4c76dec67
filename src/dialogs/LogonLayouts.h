/*
 * Gives the layouts their names and their fields the ids by which layout code and dialogs agree on
 * them. Ids count per layout and mean nothing without it: 2 is the password in LogonLayout but
 * Cancel in ServerConfigLayout. A dialog calls the namespace's Register first and then loads the
 * layout by kName.
 */
#pragma once

#include <cstdint>

namespace TheTovrik {

// The embedded layouts of the logon dialog and the change-password dialog, with the ids of their
// fields.
namespace LogonLayout {
inline constexpr const char* kName = "LogonDialog";
inline constexpr int32_t kUserName = 1;
inline constexpr int32_t kPassword = 2;
inline constexpr int32_t kNameLabel = 3;
inline constexpr int32_t kPasswordLabel = 4;
inline constexpr int32_t kConnect = 5;
inline constexpr int32_t kCancel = 6;
inline constexpr int32_t kPicture = 7;
inline constexpr int32_t kSettings = 8;
inline constexpr int32_t kStatusLine = 9;
inline constexpr int32_t kBankSelector = 11;
inline constexpr int32_t kForgotPassword = 12;
inline constexpr int32_t kUnused = 99999993;

// Adds the layout to the program's resources; later calls do nothing.
void Register();
} // namespace LogonLayout

namespace ChangePasswordLayout {
inline constexpr const char* kName = "ChangePassword";
// The ids 3, 4, 8 and 10 are taken as well, by the labels that Register adds with plain numbers.
inline constexpr int32_t kUserName = 1;
inline constexpr int32_t kOldPassword = 2;
inline constexpr int32_t kNewPassword = 11;
inline constexpr int32_t kConfirmation = 12;
inline constexpr int32_t kOk = 5;
inline constexpr int32_t kCancel = 6;
inline constexpr int32_t kPicture = 7;

void Register();
} // namespace ChangePasswordLayout

namespace ServerConfigLayout {
inline constexpr const char* kName = "ServerConfigDialog";
inline constexpr int32_t kApplyAndReconnect = 1;
inline constexpr int32_t kCancel = 2;
inline constexpr int32_t kApply = 3;
inline constexpr int32_t kReviveImages = 4;
inline constexpr int32_t kBankSelector = 10;
inline constexpr int32_t kCreateBank = 11;
inline constexpr int32_t kAutoLogon = 12;
inline constexpr int32_t kUserName = 13;
inline constexpr int32_t kPassword = 14;
inline constexpr int32_t kHttpTunnel = 15;
inline constexpr int32_t kTunnelUrl = 16;
inline constexpr int32_t kProxyServer = 17;
inline constexpr int32_t kProxyPort = 18;
inline constexpr int32_t kProxyUser = 19;
inline constexpr int32_t kProxyPassword = 20;
inline constexpr int32_t kServerList = 21;
inline constexpr int32_t kChangePassword = 22;
inline constexpr int32_t kCurrentlyUsing = 55;
// Base ids: row k, counted from 0, uses base + k in each block, so the third row has 102, 202 and
// 302.
inline constexpr int32_t kServerNames = 100;
inline constexpr int32_t kServerPorts = 200;
inline constexpr int32_t kServerRetries = 300;
// Must not exceed 100, or the name ids would run into kServerPorts.
inline constexpr int32_t kRows = 10;
// The first of three ids in a row, for the name, port and retry headings: 1010, 1011 and 1012.
inline constexpr int32_t kHeadings = 1010;
// The first server row's top, under the buttons.
inline constexpr int kFirstRowTop = 346;

void Register();
} // namespace ServerConfigLayout

} // namespace TheTovrik
