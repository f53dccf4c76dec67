/*
 * Turns a field's file name and bytes into a file on disk. Write reduces the name to a base name,
 * refuses program and script types, then creates the file in a folder that PrivateFolder makes
 * once and remembers for the process. Each refusal or failure ends in an empty result, so a
 * returned path means that the bytes were written and the file closed.
 */
#include "fields/FieldFileWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>

namespace TheTovrik {

namespace {

// Lower case and without the dot, because IsExecutableType lowers the type before it searches.
constexpr std::array<std::string_view, 30> kExecutableTypes = {
    "exe", "com", "bat", "cmd", "scr", "pif", "msi", "msp", "cpl", "vbs", "vbe", "js",  "jse", "wsf", "wsh",
    "ps1", "psm1", "hta", "lnk", "reg", "jar", "sh", "bash", "csh", "ksh", "zsh", "run", "bin", "desktop", "appimage"};
constexpr std::array<std::string_view, 4> kScriptTypes = {"py", "pl", "rb", "php"};
constexpr int kFolderAttempts = 16;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// The steps build on each other: "C:\docs\a:b.txt. " becomes "a:b.txt. " after the last separator,
// "b.txt. " after the colon and "b.txt" after trimming. Control characters go before the trimming,
// so one at the end cannot shield a dot or space.
std::string FieldFileWriter::SafeBaseName(const std::string& name) {
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    const size_t slash = text.find_last_of('/');
    std::string base = slash == std::string::npos ? text : text.substr(slash + 1);
    // Drive prefixes and control characters never reach the file system.
    if (const size_t colon = base.find_last_of(':'); colon != std::string::npos)
        base = base.substr(colon + 1);
    base.erase(std::remove_if(base.begin(), base.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }),
               base.end());
    while (!base.empty() && (base.back() == '.' || base.back() == ' '))
        base.pop_back();
    if (base.empty() || base == "." || base == "..")
        return {};
    return base;
}

bool FieldFileWriter::IsExecutableType(const std::string& baseName) {
    // Only the last dot counts: "report.pdf.exe" has type "exe", and a name without a dot has
    // none.
    const size_t dot = baseName.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    const std::string type = Lower(baseName.substr(dot + 1));
    return std::find(kExecutableTypes.begin(), kExecutableTypes.end(), type) != kExecutableTypes.end() ||
           std::find(kScriptTypes.begin(), kScriptTypes.end(), type) != kScriptTypes.end();
}

std::string FieldFileWriter::PrivateFolder() {
    static std::mutex lock;
    static std::string folder;
    // Held through the creation, so threads asking at once share one folder.
    std::lock_guard guard(lock);
    if (!folder.empty())
        return folder;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        return {};
    std::random_device random;
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        const fs::path candidate = base / ("tovrik-files-" + std::to_string(random()));
        // create_directory fails on an existing entry, so the folder is always a new one of ours.
        if (fs::create_directory(candidate, error) && !error) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
            if (error)
                return {};
            // Remembered only after the permissions are set; a failed call leaves it empty and the
            // next one tries again.
            folder = candidate.string();
            return folder;
        }
    }
    return {};
}

std::optional<std::string> FieldFileWriter::Write(const std::string& name, const uint8_t* bytes, int length) {
    const std::string base = SafeBaseName(name);
    if (base.empty() || IsExecutableType(base) || !bytes || length <= 0)
        return std::nullopt;
    const std::string folder = PrivateFolder();
    if (folder.empty())
        return std::nullopt;
    const std::string path = (std::filesystem::path(folder) / base).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return std::nullopt;
    out.write(reinterpret_cast<const char*>(bytes), length);
    // Closing flushes buffered bytes, so the check after it also catches a late write error.
    out.close();
    if (!out)
        return std::nullopt;
    return path;
}

} // namespace TheTovrik
