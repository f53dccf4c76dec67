#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace TheTovrik::platform {

class ThreadTaskQueue;
class WaitableEvent;

// errno of a request that was started and will finish later.
inline constexpr int kIoPending = EINPROGRESS;

// Our overlapped block: names one socket request and receives its outcome. With a completion
// routine the outcome is recorded too, before the routine is queued: whoever closes the socket
// (which waits for the reactor) may then read it, before the routine has run, to learn whether
// the request had finished.
struct Overlapped {
    // Set when a request started without a completion routine finishes later.
    WaitableEvent* event = nullptr;
    bool complete = false;
    int error = 0;
    size_t transferred = 0;
    uint64_t request = 0;
    // With a routine: false leaves a request that finished at once to the caller, who finds
    // finishedAtOnce set and the routine not queued; only a request under way has its routine.
    bool queueImmediate = true;
    bool finishedAtOnce = false;
    // A write whose first bytes an earlier gathered send took: they count as transferred.
    size_t sentBefore = 0;
    // Called instead of the routine when the issuing thread has ended before the request
    // finished, so that a block the routine would have freed is not lost with it.
    void (*lost)(Overlapped* block) = nullptr;
    // With a routine: the thread whose queue runs it, when not the issuing thread. Also where
    // a started request keeps the queue it reports to.
    std::shared_ptr<ThreadTaskQueue> completionQueue;
};

// Called on the thread that started the request (or the block's completion queue's), during one
// of its alertable waits, also when the request finished at once. error is 0 or an errno value.
using CompletionRoutine = void (*)(int error, size_t transferred, Overlapped* block);

// One overlapped read (write) of one buffer, which must stay alive until the request finishes.
// With a routine: true when done at once, false with kIoPending when under way, the routine
// following in both cases; false with another errno when it failed (no routine then).
// Without a routine: true only when done at once (transferred holds the bytes); false with
// kIoPending when the block will receive the outcome and its event be set.
bool ReceiveOverlapped(int socket, void* buffer, size_t length, size_t& transferred, Overlapped* block,
                       CompletionRoutine routine);
bool SendOverlapped(int socket, const void* buffer, size_t length, size_t& transferred, Overlapped* block,
                    CompletionRoutine routine);

// The outcome of a request without routine whose event was set; no wait. False with its errno
// when it failed, with kIoPending when it has not finished.
bool GetOverlappedResult(const Overlapped* block, size_t& transferred);

// Withdraws the block's request if it is still pending; afterwards the block is not written
// again and its event carries no leftover signal.
void CancelOverlapped(int socket, Overlapped* block);

} // namespace TheTovrik::platform
