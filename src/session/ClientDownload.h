#pragma once

#include "net/GuidString.h"
#include "net/ServerKey.h"
#include "platform/Guarded.h"
#include "session/LoadClientCommand.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class SessionWindow;

namespace SessionNotice {
// Sent: wParam the part number (0 when the count is known, -1 at the end), lParam the part count
// (-1 at the end); the answer is 0 when the user cancelled.
inline constexpr uint32_t kClientProgress = 0x413;
// Posted once the installer is saved and the user was told where: the program closes, since the
// server will not take this version again.
inline constexpr uint32_t kClientDownloaded = 0x406;
} // namespace SessionNotice

// The one download of a new client: the parts of the installer, each written to a file of its
// own in a private folder, then joined into the installer. The installer is never started: the
// user is told where it is and its SHA-256, to check and install it himself, and the program then
// closes, as it does after any download.
class ClientDownload : public InstallerDownload {
public:
    static constexpr const char* kPartNameFormat = "InstallClient%d.tmp";
    static constexpr const char* kInstallerName = "InstallClient.exe";
    static constexpr const char* kFolderName = "ClientDownload";
    static constexpr const char* kNoErrorDetailsText = "No Error Details!";
    static constexpr const char* kErrorLoadingText = "Error loading client.";
    static constexpr const char* kNoFileText = "Can not get a file handle";
    static constexpr const char* kTooManyPartsText = "The new client has more parts than allowed.";
    static constexpr const char* kTooLargeText = "The new client is larger than allowed.";
    static constexpr const char* kDownloadedFormat =
        "The new client was saved as\n%s\nSHA-256: %s\nThis program must be updated: check the installer, "
        "install it, then start the program again.\nThe program closes now.";
    static constexpr int kProgressEvery = 10;
    static constexpr int32_t kMaxParts = 1000;
    static constexpr uint64_t kMaxTotalBytes = 512ull * 1024 * 1024;
    // The copy buffer of the join.
    static constexpr size_t kJoinBufferBytes = 52200;

    // folder: where the private download folder is made (the cache folder when empty).
    ClientDownload(SessionWindow* window, const GuidString& installer, std::string folder = {});
    ~ClientDownload();

    // Requests the installer's header object from the server of the key; the commands keep the
    // download alive until it ends.
    static bool Start(const std::shared_ptr<ClientDownload>& download, const ServerKey& key);

    // What the commands report.
    bool OnHeader(int32_t partCount) override;
    bool OnPart(int32_t part, const uint8_t* data, size_t length) override;
    void OnFailed(std::string errorText) override;

    const std::string& GetFolder() const { return folder_; }
    std::string GetPartPath(int32_t part) const;
    std::string GetInstallerPath() const;
    int32_t GetPartCount() const { return partCount_; }
    bool IsFinished() const { return finished_; }
    bool IsFailed() const { return failed_; }
    const GuidString& GetInstaller() const override { return installer_; }

private:
    // The private folder, made or checked; false when it is not a folder of this user only.
    bool PrepareFolder();
    bool WritePart(int32_t part, const uint8_t* data, size_t length);
    // Streams the parts into the installer; its SHA-256 in hex, empty on failure.
    std::string Join();
    void RemoveParts();
    void Fail(const std::string& text);
    void End(bool close);
    bool Progress(intptr_t part, intptr_t count);
    void Show(const std::string& text);

    // The commands may keep the download past the window; then nothing is shown or asked.
    platform::Guarded<SessionWindow> window_;
    std::string folder_;
    GuidString installer_;
    int32_t partCount_ = 0;
    uint64_t totalBytes_ = 0;
    bool continue_ = true;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace TheTovrik
