#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

namespace TheTovrik::platform {

// Closes its descriptor, which also drops a flock held through it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd);
    int Close();

private:
    int fd_;
};

// Takes the exclusive flock on the lock file beside path (path + ".lock", mode 0600) that
// serialises the writers of path between processes. 0 or the errno of the failure.
int LockExclusive(const std::string& path, FileDescriptor& lock);

// Reads a whole regular file. 0, or the errno of the failure (ENOENT when it does not exist).
int ReadWholeFile(const std::string& path, std::string& contents, struct stat* info = nullptr);

// Replaces path with contents through a temporary file of the given mode, fsync and rename; the
// caller holds the lock. beforeCommit runs after the data is written and before it is put in
// place. 0, or the errno of the failure with failedStep naming the step.
int ReplaceFile(const std::string& path, const std::string& contents, mode_t mode,
                const std::function<void()>& beforeCommit, const char*& failedStep,
                struct stat* written = nullptr);

} // namespace TheTovrik::platform
