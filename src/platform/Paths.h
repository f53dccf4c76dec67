#pragma once

#include <string>

namespace TheTovrik::platform {

// Folder name of our own below each of the user's base folders.
inline constexpr const char* kProductFolder = "TheTOVRIK";

// $XDG_CONFIG_HOME/TheTOVRIK (default ~/.config/TheTOVRIK): the user's settings.
std::string ConfigFolder();
// $XDG_STATE_HOME/TheTOVRIK (default ~/.local/state/TheTOVRIK): logs and crash reports.
std::string StateFolder();
// $XDG_CACHE_HOME/TheTOVRIK (default ~/.cache/TheTOVRIK): the interface-file cache.
std::string CacheFolder();
// $XDG_DATA_HOME/TheTOVRIK (default ~/.local/share/TheTOVRIK): holiday files and the help file.
std::string DataFolder();

// $XDG_RUNTIME_DIR/TheTOVRIK, else /tmp/TheTOVRIK-<uid>: lock files and the instance socket. Made
// with mode 0700 when missing; empty when it is not a folder of this user (a link or a stranger's).
std::string RuntimeFolder();

// $TOVRIK_USER_SETTINGS, or user.reg in the configuration folder.
std::string UserSettingsPath();
// $TOVRIK_MACHINE_SETTINGS, or /etc/TheTOVRIK/machine.reg.
std::string MachineSettingsPath();

// The folder part of a path ("." when it has none).
std::string ParentFolder(const std::string& path);

// Creates a folder and its missing parents with the given mode; 0 or the errno of the failure.
int MakeFolders(const std::string& folder, unsigned mode);

} // namespace TheTovrik::platform
