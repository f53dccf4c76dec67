/*
 * Derives the program's folders and settings files from environment variables, with fallbacks
 * below the home folder or in fixed places. Most functions only build strings and create nothing;
 * MakeFolders and RuntimeFolder do touch the file system. The environment is read on each call, so
 * a changed variable takes effect at once.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

// Unset and empty variables look the same to the callers.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

// XDG says a relative value is invalid and must be ignored.
std::string BaseFolder(const char* variable, const char* fallbackBelowHome) {
    // With HOME=/home/u and XDG_CONFIG_HOME=conf, the relative value is dropped and the base is
    // /home/u/.config.
    std::string folder = Environment(variable);
    if (folder.empty() || folder[0] != '/')
        folder = HomeFolder() + "/" + fallbackBelowHome;
    return folder + "/" + kProductFolder;
}

} // namespace

std::string ConfigFolder() {
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}

std::string StateFolder() {
    return BaseFolder("XDG_STATE_HOME", ".local/state");
}

std::string CacheFolder() {
    return BaseFolder("XDG_CACHE_HOME", ".cache");
}

std::string DataFolder() {
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

std::string UserSettingsPath() {
    // The override is taken as it stands, even when relative.
    std::string path = Environment("TOVRIK_USER_SETTINGS");
    return path.empty() ? ConfigFolder() + "/user.reg" : path;
}

std::string MachineSettingsPath() {
    std::string path = Environment("TOVRIK_MACHINE_SETTINGS");
    return path.empty() ? std::string("/etc/") + kProductFolder + "/machine.reg" : path;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string ParentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Creates missing parents first and returns 0 or an errno; parents get the same mode, reduced by
// the umask.
int MakeFolders(const std::string& folder, unsigned mode) {
    if (folder.empty())
        return ENOENT;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    std::string parent = ParentFolder(folder);
    if (parent != folder && parent != "." && parent != "/") {
        if (int error = MakeFolders(parent, mode))
            return error;
    }
    // EEXIST is accepted because another process may create the folder between the stat and this
    // call.
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

std::string RuntimeFolder() {
    std::string base = Environment("XDG_RUNTIME_DIR");
    base = base.empty() ? "/tmp/TheTOVRIK-" + std::to_string(::getuid()) : base + "/" + kProductFolder;
    ::mkdir(base.c_str(), 0700);
    struct stat st {};
    // The mkdir result is ignored since the folder often exists already; this check decides. lstat
    // does not follow a symbolic link, so a link fails the directory test, as does a folder of
    // another user. The empty result makes NamedMutex report EACCES.
    if (::lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    return base;
}

} // namespace TheTovrik::platform
