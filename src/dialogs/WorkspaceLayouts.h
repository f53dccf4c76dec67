/*
 * Ties four dialog layouts to their names and field ids, each in a namespace of its own because an
 * id is unique only within its layout: 1 is kWorkspaces in LoadWorkspaceLayout but kWorkspaceName
 * in SaveWorkspaceLayout.
 */
#pragma once

#include <cstdint>

namespace TheTovrik {

// The embedded layouts of the workspace dialogs, with the ids of their fields.
namespace LoadWorkspaceLayout {
inline constexpr const char* kName = "LoadWorkspaceDlg";
inline constexpr int32_t kWorkspaces = 1;
inline constexpr int32_t kOk = 10;
inline constexpr int32_t kCancel = 11;
void Register();
} // namespace LoadWorkspaceLayout

namespace SaveWorkspaceLayout {
inline constexpr const char* kName = "SaveWorkspaceDlg";
inline constexpr int32_t kWorkspaceName = 1;
inline constexpr int32_t kSaveMode = 2;
inline constexpr int32_t kSelectFromList = 3;
inline constexpr int32_t kSaveAsDefault = 4;
inline constexpr int32_t kOk = 10;
inline constexpr int32_t kCancel = 11;
void Register();
} // namespace SaveWorkspaceLayout

namespace WorkspaceConfigLayout {
inline constexpr const char* kName = "WorkspaceConfigDlg";
inline constexpr int32_t kWorkspaces = 1;
inline constexpr int32_t kAction = 2;
inline constexpr int32_t kRenameTo = 3;
// Ok and Cancel are 100 and 101 here but 10 and 11 in the load and save layouts, so a handler has
// to take them from its own layout's namespace.
inline constexpr int32_t kOk = 100;
inline constexpr int32_t kCancel = 101;
void Register();
} // namespace WorkspaceConfigLayout

namespace ViewManagerLayout {
inline constexpr const char* kName = "ViewmanagerDlg";
inline constexpr int32_t kCreateNew = 1;
inline constexpr int32_t kRename = 2;
inline constexpr int32_t kDelete = 3;
inline constexpr int32_t kSwitchTo = 4;
inline constexpr int32_t kNext = 5;
inline constexpr int32_t kPrev = 6;
inline constexpr int32_t kOk = 10;
// Lies above the other ids of this layout, 1 to 6 and 10, so ids counted up from here meet none of
// them.
inline constexpr int32_t kFirstRow = 100;
inline constexpr int32_t kRowsPerPage = 6;
void Register();
} // namespace ViewManagerLayout

} // namespace TheTovrik
