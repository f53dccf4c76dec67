/*
 * Writes text to descriptor 1 past the stdio buffer, and swaps descriptor 2 for a pipe and back.
 * Redirect keeps a duplicate of the old standard error in savedStderr_, which IsRedirected tests;
 * Restore puts that duplicate back and forgets it.
 */
#include "platform/StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace TheTovrik::platform {

void WriteStandardOutput(std::string_view text) {
    // Text still buffered in stdout goes out first, so the output keeps its order.
    std::fflush(stdout);
    while (!text.empty()) {
        ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // A write may take only part: 4 of 10 bytes leaves 6 for the next round.
        text.remove_prefix(static_cast<size_t>(n));
    }
}

StderrCapture::~StderrCapture() {
    if (IsRedirected())
        Restore();
    if (readEnd_ >= 0)
        ::close(readEnd_);
}

StderrCapture::Result StderrCapture::Redirect() {
    std::fflush(stderr);
    savedStderr_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        if (savedStderr_ >= 0)
            ::close(savedStderr_);
        savedStderr_ = -1;
        return Result::PipeFailed;
    }
    // dup2 leaves the new standard error inheritable, as a standard stream must be.
    if (::dup2(ends[1], STDERR_FILENO) < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        if (savedStderr_ >= 0)
            ::close(savedStderr_);
        savedStderr_ = -1;
        return Result::DuplicateFailed;
    }
    ::close(ends[1]);
    readEnd_ = ends[0];
    return Result::Redirected;
}

int StderrCapture::TakeReadEnd() {
    int fd = readEnd_;
    // Forgotten here, or the destructor would close a descriptor the caller now owns.
    readEnd_ = -1;
    return fd;
}

bool StderrCapture::Restore() {
    std::fflush(stderr);
    bool restored = ::dup2(savedStderr_, STDERR_FILENO) >= 0;
    // Left open, descriptor 2 would still be the pipe's write end and its reader would never see
    // the end.
    if (!restored)
        ::close(STDERR_FILENO);
    ::close(savedStderr_);
    savedStderr_ = -1;
    return restored;
}

} // namespace TheTovrik::platform
