#include "platform/SettingsFile.h"

#include "platform/Paths.h"
#include "platform/SettingsText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

long StatusOfErrno(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return RegStatus::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return RegStatus::DiskFull;
    default:
        return RegStatus::WriteFault;
    }
}

std::string ErrnoText(int error) {
    return std::string(std::strerror(error)) + " (errno " + std::to_string(error) + ")";
}

// Closes its descriptor, which also drops a flock held through it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    int Close() {
        int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The lock file that serialises writers of one settings file between processes.
int LockExclusive(const std::string& path, FileDescriptor& lock) {
    lock.Reset(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode));
    if (!lock)
        return errno;
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            int error = errno;
            lock.Close();
            return error;
        }
    }
    return 0;
}

} // namespace

SettingsFile::Identity SettingsFile::IdentityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

SettingsFile::SettingsFile(std::string path, bool readOnly)
    : path_(std::move(path)), readOnly_(readOnly), tree_(std::make_unique<SettingsKey>()) {}

SettingsFile::Load SettingsFile::ReadAndParse(std::unique_ptr<SettingsKey>& tree, Identity& identity,
                                              std::string& problem) const {
    FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT)
            return Load::Missing;
        problem = ErrnoText(errno);
        return Load::Unreadable;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return Load::Unreadable;
    }
    identity = IdentityOf(st);
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = ErrnoText(errno);
            return Load::Unreadable;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    SettingsText::ParseResult parsed = SettingsText::Parse(text);
    if (!parsed.root) {
        problem = parsed.error;
        return Load::Damaged;
    }
    tree = std::move(parsed.root);
    return Load::Loaded;
}

void SettingsFile::Refresh(std::vector<std::string>& reports) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT && loaded_) {
            tree_ = std::make_unique<SettingsKey>();
            loaded_.reset();
        }
        return;
    }
    Identity now = IdentityOf(st);
    if (loaded_ && *loaded_ == now)
        return;
    std::unique_ptr<SettingsKey> tree;
    Identity identity;
    std::string problem;
    switch (ReadAndParse(tree, identity, problem)) {
    case Load::Loaded:
        tree_ = std::move(tree);
        loaded_ = identity;
        return;
    case Load::Missing:
        tree_ = std::make_unique<SettingsKey>();
        loaded_.reset();
        return;
    case Load::Unreadable:
        reports.push_back("Settings file " + path_ + " cannot be read: " + problem +
                          "; its values are ignored.");
        break;
    case Load::Damaged:
        if (!readOnly_) {
            FileDescriptor lock;
            if (LockExclusive(path_, lock) == 0) {
                LoadLocked(reports);
                return;
            }
        }
        reports.push_back("Settings file " + path_ + " is damaged (" + problem +
                          "); its values are ignored.");
        break;
    }
    tree_ = std::make_unique<SettingsKey>();
    loaded_ = now;
}

long SettingsFile::LoadLocked(std::vector<std::string>& reports) {
    std::unique_ptr<SettingsKey> tree;
    Identity identity;
    std::string problem;
    switch (ReadAndParse(tree, identity, problem)) {
    case Load::Loaded:
        tree_ = std::move(tree);
        loaded_ = identity;
        return RegStatus::Success;
    case Load::Missing:
        tree_ = std::make_unique<SettingsKey>();
        loaded_.reset();
        return RegStatus::Success;
    case Load::Unreadable:
        reports.push_back("Settings file " + path_ + " cannot be read: " + problem +
                          "; it is left unchanged.");
        tree_ = std::make_unique<SettingsKey>();
        loaded_ = identity;
        return RegStatus::ReadFault;
    case Load::Damaged:
        break;
    }
    tree_ = std::make_unique<SettingsKey>();
    std::string aside = DamagedName();
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        reports.push_back("Settings file " + path_ + " is damaged (" + problem +
                          ") and cannot be moved aside: " + ErrnoText(errno) +
                          "; it is left unchanged and its values are ignored.");
        loaded_ = identity;
        return RegStatus::BadDatabase;
    }
    reports.push_back("Settings file " + path_ + " is damaged (" + problem + "); it was moved aside to " +
                      aside + " and its values are ignored.");
    loaded_.reset();
    return RegStatus::Success;
}

std::string SettingsFile::DamagedName() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path_ + ".damaged-" + stamp;
    std::string name = base;
    struct stat st {};
    for (int n = 1; ::lstat(name.c_str(), &st) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

long SettingsFile::Modify(const std::function<long(SettingsKey&)>& change,
                          std::vector<std::string>& reports) {
    if (readOnly_)
        return RegStatus::AccessDenied;
    if (int error = MakeFolders(ParentFolder(path_), kFolderMode)) {
        reports.push_back("Settings folder for " + path_ + " cannot be made: " + ErrnoText(error));
        return StatusOfErrno(error);
    }
    FileDescriptor lock;
    if (int error = LockExclusive(path_, lock)) {
        reports.push_back("Settings file " + path_ + " cannot be locked: " + ErrnoText(error));
        return StatusOfErrno(error);
    }
    if (long status = LoadLocked(reports))
        return status;
    if (long status = change(*tree_)) {
        loaded_.reset(); // the change may have touched the tree before failing
        return status;
    }
    long status = Store(reports);
    if (status)
        loaded_.reset();
    return status;
}

long SettingsFile::Store(std::vector<std::string>& reports) {
    const std::string text = SettingsText::Format(*tree_);
    const std::string temporary = path_ + ".tmp";
    auto fail = [&](const char* step, int error) {
        reports.push_back("Settings file " + path_ + " cannot be written (" + step +
                          "): " + ErrnoText(error));
        ::unlink(temporary.c_str());
        return StatusOfErrno(error);
    };
    // A writer killed before its rename leaves its temporary file; we hold the lock, so it is stale.
    ::unlink(temporary.c_str());
    FileDescriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode));
    if (!fd)
        return fail("create", errno);
    if (::fchmod(fd.Get(), kFileMode) != 0)
        return fail("chmod", errno);
    if (!WriteAll(fd.Get(), text))
        return fail("write", errno ? errno : EIO);
    if (beforeCommit_)
        beforeCommit_();
    if (::fsync(fd.Get()) != 0)
        return fail("fsync", errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return fail("stat", errno);
    if (fd.Close() != 0)
        return fail("close", errno);
    if (::rename(temporary.c_str(), path_.c_str()) != 0)
        return fail("rename", errno);
    FileDescriptor folder(::open(ParentFolder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.Get());
    loaded_ = IdentityOf(st);
    return RegStatus::Success;
}

} // namespace TheTovrik::platform
