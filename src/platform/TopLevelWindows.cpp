/*
 * Lists top-level windows from an installed source or, without one, makes an entry for each
 * process in /proc that belongs to the current user. The fallback takes ids from the folder names
 * and parents from the stat files, then clears owners that are not listed themselves.
 */
#include "platform/TopLevelWindows.h"

#include <charconv>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace TheTovrik::platform {

namespace {

std::mutex sourceLock;
TopLevelWindowSource installedSource;

// The whole name must be a nonzero number: "1234" passes, while "self", "12a" and "0" do not.
bool ParseId(const char* text, uint32_t& id) {
    const char* end = text + std::char_traits<char>::length(text);
    const auto [last, error] = std::from_chars(text, end, id);
    return error == std::errc() && last == end && id != 0;
}

// The parent's id sits after the command name, which is in parentheses and may hold anything.
uint32_t ParentProcessId(const std::string& folder) {
    std::ifstream file(folder + "/stat");
    std::stringstream text;
    text << file.rdbuf();
    const std::string stat = text.str();
    // Searching from the end skips parentheses inside the name: "42 (a) b) S 7" leaves " S 7", so
    // the parent is 7.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    uint32_t parent = 0;
    fields >> state >> parent;
    return fields ? parent : 0;
}

std::vector<TopLevelWindow> ProgramsOfTheUser() {
    std::vector<TopLevelWindow> windows;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc)
        return windows;
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(proc.get())) {
        uint32_t processId = 0;
        if (!ParseId(entry->d_name, processId))
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat info {};
        // A process can end after its folder was read; it is then left out.
        if (::stat(folder.c_str(), &info) != 0 || info.st_uid != user)
            continue;
        windows.push_back({processId, ParentProcessId(folder), processId, processId, true});
    }
    // Owners are checked once the list is complete, since a parent may be read after its child. A
    // parent run by another user becomes 0.
    std::unordered_set<uintptr_t> listed;
    for (const TopLevelWindow& window : windows)
        listed.insert(window.window);
    for (TopLevelWindow& window : windows) {
        if (!listed.contains(window.owner))
            window.owner = 0;
    }
    return windows;
}

} // namespace

std::vector<TopLevelWindow> EnumerateTopLevelWindows() {
    TopLevelWindowSource source;
    {
        // Only the copy is made under the lock, so a slow source holds up nobody and may itself
        // call SetTopLevelWindowSource.
        std::lock_guard guard(sourceLock);
        source = installedSource;
    }
    return source ? source() : ProgramsOfTheUser();
}

void SetTopLevelWindowSource(TopLevelWindowSource source) {
    std::lock_guard guard(sourceLock);
    installedSource = std::move(source);
}

} // namespace TheTovrik::platform
