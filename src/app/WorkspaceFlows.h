#pragma once

namespace TheTovrik {

// The user-level flows around stored workspaces that the main frame starts (the saves are
// PersistentWorkspace::SaveInteractive and SaveAs). GUI thread only.
class WorkspaceSite;

namespace WorkspaceFlows {

inline constexpr const char* kDefaultName = "Default Configuration";
inline constexpr const char* kLastName = "Last";
inline constexpr const char* kNoWorkspaceText = "No Workspace To Load";
inline constexpr const char* kLoadCaption = "Load Workspace";
inline constexpr const char* kReadOnlyText = "Workspace %s is Read-Only and Cannot be Saved";
inline constexpr const char* kSaveErrorCaption = "Save Workspace Error";
inline constexpr const char* kReplaceText = "A workspace with name \"%s\" already exists.\n Replace it?";
inline constexpr const char* kReplaceCaption = "Save As";
inline constexpr const char* kNotReplacedText = "A workspace with name \"%s\" already exists.";
inline constexpr const char* kConfigCaption = "Workspace Configuartion";
inline constexpr const char* kReadOnlyActionText = "Can not take action on read only workspace!";
inline constexpr const char* kNameInUseText =
    "A workspace With that name already exists.\n Please use a different name!";

// Replace modes of the save dialog.
inline constexpr int kAlwaysReplace = 0;
inline constexpr int kNeverReplace = 1;
inline constexpr int kAskBeforeReplacing = 2;

inline constexpr int kConfigDelete = 100;
inline constexpr int kConfigRename = 200;

// Loads a stored workspace of the site's list: the only one, the one the user picks, or quietly
// the last row. True when a load command was started.
bool LoadWorkspace(WorkspaceSite& site);
// Deletes or renames a stored workspace the user picks.
void ConfigureWorkspaces(WorkspaceSite& site);

} // namespace WorkspaceFlows

} // namespace TheTovrik
