// Preloaded into a program under test (LD_PRELOAD), it makes the syncs of one file as slow as a
// busy disk's, and lets a test hold them:
//   TOVRIK_SLOW_SYNC_FILE  the file whose syncs are slowed, by its path
//   TOVRIK_SLOW_SYNC_MS    what each of its syncs costs on top of its own
//   TOVRIK_SLOW_SYNC_HOLD  a file: while another process holds it locked (flock, exclusive), each
//                          sync of the slowed file waits for it
// The program's own sync runs as ever, after the delay: what is on the disk stays the program's.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using SyncFunction = int (*)(int);

bool IsSlowedFile(int fd) {
    const char* slowed = std::getenv("TOVRIK_SLOW_SYNC_FILE");
    if (!slowed || !*slowed)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return std::strcmp(path, slowed) == 0;
}

void WaitWhileHeld() {
    const char* hold = std::getenv("TOVRIK_SLOW_SYNC_HOLD");
    if (!hold || !*hold)
        return;
    const int fd = ::open(hold, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

void Delay() {
    const char* text = std::getenv("TOVRIK_SLOW_SYNC_MS");
    const long ms = text ? std::strtol(text, nullptr, 10) : 0;
    if (ms <= 0)
        return;
    timespec left{ms / 1000, (ms % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

int Sync(const char* name, int fd) {
    const int error = errno;
    if (IsSlowedFile(fd)) {
        WaitWhileHeld();
        Delay();
    }
    errno = error;
    auto real = reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, name));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd);
}

} // namespace

extern "C" int fdatasync(int fd) {
    return Sync("fdatasync", fd);
}

extern "C" int fsync(int fd) {
    return Sync("fsync", fd);
}
