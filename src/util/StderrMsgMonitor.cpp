#include "util/StderrMsgMonitor.h"

#include "util/Logger.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace TheTovrik {

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

} // namespace

StderrMsgMonitor::StderrMsgMonitor(Reporter& notifier, int readFd)
    : ThreadBase("Stderr Msg Monitor"), notifier_(notifier), readFd_(readFd) {
    SetThreadName("Stderr Msg Monitor");
    SetHangTimeout(kNotWatched);
    if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0)
        wakeFds_[0] = wakeFds_[1] = -1;
}

StderrMsgMonitor::~StderrMsgMonitor() {
    StopMonitor();
    StopBeforeDestruction(kStopMs);
    for (int fd : {readFd_, wakeFds_[0], wakeFds_[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool StderrMsgMonitor::StartMonitor() {
    Start();
    return true;
}

bool StderrMsgMonitor::StopMonitor() {
    Shutdown();
    if (wakeFds_[1] >= 0) {
        const char wake = 1;
        ssize_t ignored = ::write(wakeFds_[1], &wake, 1);
        (void)ignored;
    }
    Stop(kStopMs);
    return true;
}

void StderrMsgMonitor::Run() {
    try {
        while (WaitForData() && ReadOnce()) {
        }
        // A last line the process wrote without its end is passed on too.
        if (filled_ > 0)
            LogLine(std::string_view(buffers_[current_], filled_));
        filled_ = 0;
    } catch (const std::exception& e) {
        // The reader ends; the process, whose stderr is then no longer read, goes on.
        notifier_.Report(LogId::Error, __FILE_NAME__, __LINE__,
                         std::string("StderrMsgMonitor::Exception: ") + e.what());
    }
}

bool StderrMsgMonitor::WaitForData() {
    // Without a wake pipe the reader looks at its shutdown event now and then.
    constexpr int kShutdownPollMs = 100;
    const bool canWake = wakeFds_[0] >= 0;
    for (;;) {
        if (!IsRunning() && !canWake)
            stopping_ = true;
        pollfd fds[2] = {{readFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        const int count = ::poll(fds, canWake ? 2 : 1, stopping_ ? 0 : canWake ? -1 : kShutdownPollMs);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return true; // the read reports the failure
        }
        if (fds[1].revents != 0)
            stopping_ = true;
        if (fds[0].revents != 0)
            return true;
        if (stopping_)
            return false;
    }
}

bool StderrMsgMonitor::ReadOnce() {
    char* buffer = buffers_[current_];
    const ssize_t count = ::read(readFd_, buffer + filled_, kBufferSize - filled_);
    if (count < 0 && errno == EINTR)
        return true;
    if (count < 1) {
        // The end of the pipe is expected once stopping: restoring stderr closes its write end.
        if (!stopping_ && IsRunning())
            notifier_.Report(LogId::Error, __FILE_NAME__, __LINE__,
                             "StderrMsgMonitor::Run() -- Problem reading from pipe.");
        return false;
    }
    const size_t size = static_cast<size_t>(count);
    if (notifier_.IsCategoryEnabled(LogId::AllCategories)) {
        notifier_.Report(LogId::DetailedTrace, __FILE_NAME__, __LINE__,
                         "StderrMsgMonitor:" + std::to_string(size) + " " +
                             std::string(buffer + filled_, size));
    }
    Scan(size);
    return true;
}

void StderrMsgMonitor::Scan(size_t newBytes) {
    char* buffer = buffers_[current_];
    const size_t end = filled_ + newBytes;
    size_t start = 0;
    size_t i = filled_;
    while (i < end) {
        if (!IsLineEnd(buffer[i])) {
            ++i;
            continue;
        }
        LogLine(std::string_view(buffer + start, i - start));
        while (i < end && IsLineEnd(buffer[i]))
            ++i;
        start = i;
    }
    const size_t rest = end - start;
    if (rest > 0 && rest < kBufferSize) {
        // The unfinished line waits for its end at the start of the other buffer.
        current_ = 1 - current_;
        std::memmove(buffers_[current_], buffer + start, rest);
        filled_ = rest;
        return;
    }
    if (rest == kBufferSize)
        LogLine(std::string_view(buffer, rest));
    filled_ = 0;
}

void StderrMsgMonitor::LogLine(std::string_view line) {
    // A CR LF split over two reads would otherwise show as an empty line.
    if (line.empty() || !notifier_.IsCategoryEnabled(LogId::Information))
        return;
    std::string text(kLinePrefix);
    text += line;
    notifier_.Report(LogId::Information, __FILE_NAME__, __LINE__, text);
}

} // namespace TheTovrik
