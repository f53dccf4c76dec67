/*
 * Collects the numbered parts of an installer in a folder only this user can enter, joins them
 * into one file while hashing it, and shows the user the path and SHA-256. OnHeader has to come
 * first: it empties the folder and sets the part count that OnPart checks against. OnHeader and
 * OnPart answer whether the commands should go on. Success, failure and cancel all set finished_,
 * after which further parts and failures are ignored.
 */
#include "session/ClientDownload.h"

#include "platform/CryptoLibrary.h"
#include "platform/HexDigit.h"
#include "platform/Paths.h"
#include "session/SessionWindow.h"
#include "util/Logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace TheTovrik {

namespace {

// Closes a file descriptor when it goes.
struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A write may take fewer bytes than asked, so the loop advances by what was taken: 100 bytes with
// 60 written leaves 40 for the next round.
bool WriteAll(int fd, const uint8_t* data, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too, since retrying it could loop forever.
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// A new file only: never an existing one, never through a link.
int CreateExclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void LogDownload(const std::string& text) {
    KQ_LOG(LogId::MessagingTrace, text);
}

} // namespace

ClientDownload::ClientDownload(SessionWindow* window, const GuidString& installer, std::string folder)
    : window_(window), folder_((folder.empty() ? platform::CacheFolder() : folder) + "/" + kFolderName),
      installer_(installer) {}

ClientDownload::~ClientDownload() = default;

bool ClientDownload::Start(const std::shared_ptr<ClientDownload>& download, const ServerKey& key) {
    // Owns itself from here on.
    return (new LoadClientCommandChain(download->installer_, download, key))->Execute();
}

std::string ClientDownload::GetPartPath(int32_t part) const {
    char name[64];
    std::snprintf(name, sizeof name, kPartNameFormat, part);
    return folder_ + "/" + name;
}

std::string ClientDownload::GetInstallerPath() const {
    return folder_ + "/" + kInstallerName;
}

// Removes all kMaxParts possible names, because the part count of an earlier run is not known and
// CreateExclusive fails on any file left over.
bool ClientDownload::PrepareFolder() {
    if (platform::MakeFolders(folder_, 0700) != 0)
        return false;
    struct stat st {};
    // lstat does not follow a link, so a link standing in for the folder is refused, as is a
    // folder owned by another user.
    if (::lstat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // A folder that already existed may have a wider mode; it is narrowed only after the owner
    // check.
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder_.c_str(), 0700) != 0)
        return false;
    // What an earlier download left behind is ours, in our own folder: it goes.
    for (int32_t part = 1; part <= kMaxParts; ++part)
        ::unlink(GetPartPath(part).c_str());
    ::unlink(GetInstallerPath().c_str());
    return true;
}

bool ClientDownload::OnHeader(int32_t partCount) {
    if (partCount < 1 || partCount > kMaxParts) {
        Fail(kTooManyPartsText);
        return false;
    }
    if (!PrepareFolder()) {
        Fail(kNoFileText);
        return false;
    }
    // Set only once the folder is ready. When a first header fails above, the count is still 0 and
    // RemoveParts has nothing to delete.
    partCount_ = partCount;
    Progress(0, partCount);
    return true;
}

bool ClientDownload::WritePart(int32_t part, const uint8_t* data, size_t length) {
    // A part that arrives twice finds its own file here and fails, which ends the download.
    const int fd = CreateExclusive(GetPartPath(part));
    if (fd < 0)
        return false;
    FileCloser closer{fd};
    return WriteAll(fd, data, length);
}

bool ClientDownload::OnPart(int32_t part, const uint8_t* data, size_t length) {
    if (finished_ || part < 1 || part > partCount_)
        return false;
    // Counted before writing, so the part that passes the limit never reaches the disk; a total of
    // exactly kMaxTotalBytes is still accepted.
    totalBytes_ += length;
    if (totalBytes_ > kMaxTotalBytes) {
        Fail(kTooLargeText);
        return false;
    }
    if (!WritePart(part, data, length)) {
        Fail(kNoFileText);
        return false;
    }
    // With 25 parts the window is asked at 10 and 20, then once more with -1 at the end. Between
    // these calls a cancel is not noticed.
    if (part % kProgressEvery == 0)
        continue_ = Progress(part, partCount_);
    // The highest number starts the join, whatever came before it. Parts must therefore arrive
    // with the last one last; one still absent makes Join fail when it opens the file.
    if (continue_ && part == partCount_) {
        continue_ = Progress(-1, -1);
        if (continue_) {
            // Set before the join and the message box, so a part or failure reported meanwhile is
            // ignored.
            finished_ = true;
            const std::string digest = Join();
            // The parts go whether or not the join worked; only the joined file can remain.
            RemoveParts();
            if (digest.empty()) {
                ::unlink(GetInstallerPath().c_str());
                Fail(kDownloadFailedText);
                return false;
            }
            char text[1024];
            std::snprintf(text, sizeof text, kDownloadedFormat, GetInstallerPath().c_str(), digest.c_str());
            Show(text);
            if (window_)
                window_->PostNotice({SessionNotice::kClientDownloaded, 0, 0, {}});
            // False on success as well: it means that no further part is wanted.
            return false;
        }
    }
    if (!continue_) {
        // Cancelled: nothing more is asked for and nothing is kept.
        End(true);
        return false;
    }
    return true;
}

void ClientDownload::OnFailed(std::string errorText) {
    if (finished_)
        return;
    Fail(errorText.empty() ? kNoErrorDetailsText : errorText);
}

void ClientDownload::Fail(const std::string& text) {
    // After a cancel continue_ is false and the failure is not shown, but the files are still
    // removed and the window is still told to close.
    if (continue_)
        Show(text + "\n" + kErrorLoadingText);
    failed_ = true;
    End(true);
}

void ClientDownload::End(bool close) {
    finished_ = true;
    RemoveParts();
    ::unlink(GetInstallerPath().c_str());
    if (close && window_)
        window_->PostNotice({SessionNotice::kClose, 0, 1, {}});
}

void ClientDownload::RemoveParts() {
    // Parts that were never written are simply not found; the result of unlink is not needed.
    for (int32_t part = 1; part <= partCount_; ++part)
        ::unlink(GetPartPath(part).c_str());
}

// Hashes the same buffer it has just written, so the digest is made without reading the installer
// back. On any error it returns an empty string, and OnPart then deletes the partial file.
std::string ClientDownload::Join() {
    const int out = CreateExclusive(GetInstallerPath());
    if (out < 0) {
        LogDownload("Error in Writing InstallClient.exe: " + std::string(std::strerror(errno)));
        return {};
    }
    FileCloser outCloser{out};
    const platform::CryptoLibrary& crypto = platform::CryptoLibrary::Get();
    sha256_ctx hash;
    crypto.sha256Init(&hash);
    std::vector<uint8_t> buffer(kJoinBufferBytes);
    for (int32_t part = 1; part <= partCount_; ++part) {
        const std::string name = GetPartPath(part);
        const int in = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0) {
            LogDownload("Error in Openning File: " + name);
            return {};
        }
        FileCloser inCloser{in};
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                LogDownload("Error in Reading File: " + name);
                return {};
            }
            if (got == 0)
                break;
            if (!WriteAll(out, buffer.data(), static_cast<size_t>(got))) {
                LogDownload("Error in Writing InstallClient.exe: " + std::string(std::strerror(errno)));
                return {};
            }
            crypto.sha256Update(&hash, static_cast<size_t>(got), buffer.data());
        }
    }
    // Delayed write errors can surface here, so the digest is given out only after the data has
    // been flushed.
    if (::fsync(out) != 0)
        return {};
    uint8_t digest[SHA256_DIGEST_SIZE];
    crypto.sha256Digest(&hash, sizeof digest, digest);
    return platform::HexText(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool ClientDownload::Progress(intptr_t part, intptr_t count) {
    // Without a window the answer is true and the download carries on unattended. A part of -1
    // reaches the window as the largest uintptr_t value.
    return !window_ || window_->SendNotice({SessionNotice::kClientProgress, static_cast<uintptr_t>(part), count, {}}) != 0;
}

void ClientDownload::Show(const std::string& text) {
    if (!window_)
        return;
    window_->SendNotice({SessionNotice::kMessageBox, 0, 0, text});
}

} // namespace TheTovrik
