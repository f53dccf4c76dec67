/*
 * Lets several processes share a file that is read whole and replaced whole. A writer first calls
 * LockExclusive, keeps that descriptor open while it reads and calls ReplaceFile, and then closes
 * it to let the next writer in. Readers need no lock, because the rename shows them either the old
 * file or the new one, never a mixture.
 */
#include "platform/AtomicFile.h"

#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace TheTovrik::platform {

namespace {

// A write may take only part of the data: if 4096 of 10000 bytes go out, the next round starts at
// offset 4096 with 5904 left.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller to report.
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void FileDescriptor::Reset(int fd) {
    Close();
    fd_ = fd;
}

int FileDescriptor::Close() {
    int result = fd_ >= 0 ? ::close(fd_) : 0;
    // Forgotten even when close fails, so the number is never closed twice; another Close returns
    // 0.
    fd_ = -1;
    return result;
}

int LockExclusive(const std::string& path, FileDescriptor& lock) {
    // The lock sits on a separate file because ReplaceFile gives path a new inode, and a lock on
    // the old one would no longer exclude anybody.
    lock.Reset(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock)
        return errno;
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            // Saved first, since closing may overwrite errno.
            int error = errno;
            lock.Close();
            return error;
        }
    }
    return 0;
}

int ReadWholeFile(const std::string& path, std::string& contents, struct stat* info) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return errno;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    contents.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    if (info)
        *info = st;
    return 0;
}

int ReplaceFile(const std::string& path, const std::string& contents, mode_t mode,
                const std::function<void()>& beforeCommit, const char*& failedStep, struct stat* written) {
    const std::string temporary = path + ".tmp";
    auto fail = [&](const char* step) {
        // Kept before the unlink, which may change errno.
        int error = errno;
        failedStep = step;
        ::unlink(temporary.c_str());
        return error;
    };
    // A writer killed before its rename leaves its temporary file; the lock is ours, so it is stale.
    ::unlink(temporary.c_str());
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd)
        return fail("create");
    // The mode given to open is cut by the umask, for example 0666 to 0644 under 022; this sets it
    // exactly.
    if (::fchmod(fd.Get(), mode) != 0)
        return fail("chmod");
    if (!WriteAll(fd.Get(), contents))
        return fail("write");
    if (beforeCommit)
        beforeCommit();
    // The data must reach the disk before the rename, or a crash could leave path naming an
    // incomplete file.
    if (::fsync(fd.Get()) != 0)
        return fail("fsync");
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return fail("stat");
    if (fd.Close() != 0)
        return fail("close");
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail("rename");
    // Syncing the folder makes the rename itself durable. A failure is ignored because the new
    // file is already in place.
    FileDescriptor folder(::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder)
        ::fsync(folder.Get());
    if (written)
        *written = st;
    return 0;
}

} // namespace TheTovrik::platform
