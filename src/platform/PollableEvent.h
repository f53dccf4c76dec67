#pragma once

namespace TheTovrik::platform {

// An auto-reset event that a poll set can include beside other descriptors (an eventfd).
class PollableEvent {
public:
    PollableEvent();
    ~PollableEvent();
    PollableEvent(const PollableEvent&) = delete;
    PollableEvent& operator=(const PollableEvent&) = delete;

    // False when the system had no descriptor to give.
    bool IsValid() const { return fd_ >= 0; }
    void Set();
    // Clears the event; true when it was signalled.
    bool Consume();
    int Native() const { return fd_; }

private:
    int fd_;
};

} // namespace TheTovrik::platform
