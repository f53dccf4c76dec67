#include "platform/Overlapped.h"

#include "platform/Reactor.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/WaitableEvent.h"

#include <memory>
#include <utility>

namespace TheTovrik::platform {

namespace {

// A completion routine goes to the queue of the thread that is to run it. A thread that has
// ended has closed its queue and loses the completion, as a thread that ends with I/O pending
// does; the block's lost handler then frees what it owns.
void QueueRoutine(ThreadTaskQueue& queue, CompletionRoutine routine, Overlapped* block, int error,
                  size_t transferred) {
    void (*lost)(Overlapped*) = block->lost;
    if (!queue.Queue([routine, block, error, transferred] { routine(error, transferred, block); }) && lost)
        lost(block);
}

void RecordOutcome(Overlapped* block, int error, size_t transferred) {
    block->error = error;
    block->transferred = transferred;
    block->complete = true;
}

bool StartOverlapped(Reactor::Outcome outcome, size_t moved, size_t& transferred, Overlapped* block,
                     CompletionRoutine routine) {
    switch (outcome) {
    case Reactor::Outcome::Completed:
        transferred = moved;
        block->transferred = moved;
        block->complete = true;
        block->finishedAtOnce = true;
        if (routine && block->queueImmediate)
            QueueRoutine(*block->completionQueue, routine, block, 0, moved);
        return true;
    case Reactor::Outcome::Pending:
        errno = kIoPending;
        return false;
    case Reactor::Outcome::Failed:
        break;
    }
    return false;
}

// Small enough to live inside the std::function: a request costs no allocation of its own.
Reactor::Completion MakeCompletion(Overlapped* block, CompletionRoutine routine) {
    if (routine) {
        return [routine, block](int error, size_t transferred) {
            // The routine may free the block as soon as it is queued.
            const std::shared_ptr<ThreadTaskQueue> queue = block->completionQueue;
            RecordOutcome(block, error, transferred);
            QueueRoutine(*queue, routine, block, error, transferred);
        };
    }
    return [block](int error, size_t transferred) {
        RecordOutcome(block, error, transferred);
        if (block->event)
            block->event->Set();
    };
}

// A request with a routine reports to the block's queue, the issuing thread's unless set.
void PrepareBlock(Overlapped* block, CompletionRoutine routine) {
    if (routine && !block->completionQueue)
        block->completionQueue = ThreadTaskQueue::CurrentShared();
    block->complete = false;
    block->finishedAtOnce = false;
    block->error = 0;
}

} // namespace

bool ReceiveOverlapped(int socket, void* buffer, size_t length, size_t& transferred, Overlapped* block,
                       CompletionRoutine routine) {
    PrepareBlock(block, routine);
    size_t moved = 0;
    // The reads of a socket whose routines run on a home thread are serviced by that thread.
    Reactor::Outcome outcome =
        Reactor::Instance().Receive(socket, buffer, length, moved, MakeCompletion(block, routine),
                                    block->request, routine ? block->completionQueue->GetHome() : nullptr);
    return StartOverlapped(outcome, moved, transferred, block, routine);
}

bool SendOverlapped(int socket, const void* buffer, size_t length, size_t& transferred, Overlapped* block,
                    CompletionRoutine routine) {
    PrepareBlock(block, routine);
    size_t moved = 0;
    Reactor::Outcome outcome = Reactor::Instance().Send(
        socket, buffer, length, moved, MakeCompletion(block, routine), block->request, block->sentBefore);
    return StartOverlapped(outcome, moved, transferred, block, routine);
}

bool GetOverlappedResult(const Overlapped* block, size_t& transferred) {
    if (!block->complete) {
        errno = kIoPending;
        return false;
    }
    transferred = block->transferred;
    if (block->error != 0) {
        errno = block->error;
        return false;
    }
    return true;
}

void CancelOverlapped(int socket, Overlapped* block) {
    Reactor::Instance().Cancel(socket, block->request);
    // Either withdrawn or finished before the cancel: any signal it left is stale now.
    if (block->event)
        block->event->Reset();
}

} // namespace TheTovrik::platform
