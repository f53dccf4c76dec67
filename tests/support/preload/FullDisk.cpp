// Preloaded into a program under test (LD_PRELOAD), it puts one file on a disk that a test fills
// and empties again:
//   TOVRIK_FULL_DISK_FILE  the file, by path
//   TOVRIK_FULL_DISK_HOLD  a file: while another process holds it locked (flock, exclusive), the
//                          disk is full
//   TOVRIK_FULL_DISK_ROOM  the bytes the disk still takes as it fills (default 0): the writes to the
//                          file made once it is full take that much between them, cutting a write
//                          short where it runs out; after that every write fails with ENOSPC
// A disk that has room again writes as ever; the next filling starts with the room anew.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The file's descriptor while the program has it open, else -1.
std::atomic<int> fileFd{-1};
std::atomic<bool> wasFull{false};
std::atomic<long> roomLeft{0};

template <class Function> Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

const char* Setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void NoteIfTheFile(int fd) {
    const char* file = Setting("TOVRIK_FULL_DISK_FILE");
    if (fd < 0 || !file)
        return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = '\0';
    if (std::strcmp(path, file) == 0)
        fileFd.store(fd);
}

bool IsFull() {
    const char* hold = Setting("TOVRIK_FULL_DISK_HOLD");
    if (!hold)
        return false;
    const int fd = Real<int (*)(const char*, int, ...)>("open")(hold, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    Real<int (*)(int)>("close")(fd);
    return held;
}

// How much of a write of count bytes the disk takes: all of it while it has room, else what is
// left of the room it had as it filled.
size_t Taken(size_t count) {
    if (!IsFull()) {
        wasFull.store(false);
        return count;
    }
    if (!wasFull.exchange(true)) {
        const char* room = Setting("TOVRIK_FULL_DISK_ROOM");
        roomLeft.store(room ? std::strtol(room, nullptr, 10) : 0);
    }
    const long left = roomLeft.load();
    const size_t taken = left <= 0 ? 0 : std::min(count, static_cast<size_t>(left));
    roomLeft.fetch_sub(static_cast<long>(taken));
    return taken;
}

// The mode an open passes after its flags, when it creates a file.
mode_t ModeOf(int flags, va_list rest) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
}

int Noted(int fd) {
    const int error = errno;
    NoteIfTheFile(fd);
    errno = error;
    return fd;
}

using OpenFunction = int (*)(const char*, int, ...);

} // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = ModeOf(flags, rest);
    va_end(rest);
    return Noted(Real<OpenFunction>("open")(path, flags, mode));
}

// The same call on a 64-bit system.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

extern "C" int close(int fd) {
    int expected = fd;
    fileFd.compare_exchange_strong(expected, -1);
    return Real<int (*)(int)>("close")(fd);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    using WriteFunction = ssize_t (*)(int, const void*, size_t);
    static const auto real = Real<WriteFunction>("write");
    if (fd < 0 || fd != fileFd.load() || count == 0)
        return real(fd, bytes, count);
    const size_t taken = Taken(count);
    if (taken == 0) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, bytes, taken);
}
