#include "platform/PollableEvent.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace TheTovrik::platform {

PollableEvent::PollableEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PollableEvent::~PollableEvent() {
    if (fd_ >= 0)
        ::close(fd_);
}

void PollableEvent::Set() {
    if (fd_ < 0)
        return;
    const uint64_t one = 1;
    // A full counter is still signalled, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

bool PollableEvent::Consume() {
    uint64_t count = 0;
    return fd_ >= 0 && ::read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

} // namespace TheTovrik::platform
