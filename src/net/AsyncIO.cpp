/*
 * Carries out one transport's reads and writes through its owner's primitives, and does the
 * waiting when a call has no operation. The primitives report through their result and errno; a
 * false result leads to a wait on the I/O and the shutdown event, or straight to failure. Reads
 * and writes have separate locks and events, so one direction does not hold up the other.
 */
#include "net/AsyncIO.h"

#include "net/AsynchOpBase.h"
#include "platform/Overlapped.h"
#include "platform/WaitableEvent.h"
#include "util/Logger.h"

#include <cerrno>
#include <string>

namespace TheTovrik {

namespace {

// The peer or the socket is simply gone: not worth a log line.
bool IsQuietError(uint32_t error) {
    switch (error) {
    case EBADF:
    case ENOTCONN:
    case ECONNRESET:
    case EPIPE:
        return true;
    default:
        return false;
    }
}

} // namespace

// The owned event is declared before the pointer to it and so is made first. An event passed in
// stays the caller's and must outlive this object.
AsyncIO::AsyncIO(int handle, Owner* owner, platform::WaitableEvent* shutdownEvent,
                 int32_t writeTimeoutMs, int32_t readTimeoutMs)
    : writeTimeoutMs_(writeTimeoutMs), readTimeoutMs_(readTimeoutMs),
      ownShutdownEvent_(shutdownEvent ? nullptr
                                      : std::make_unique<KQEvent>(true, false, nullptr, "AsyncIO:Shutdown")),
      shutdownEvent_(shutdownEvent ? shutdownEvent : ownShutdownEvent_->GetHandle()), owner_(owner),
      readEvent_(false, false, nullptr, "AIO:R_EVENT"), writeEvent_(false, false, nullptr, "AIO:W_EVENT") {
    if (handle != kNoHandle)
        SetHandle(handle);
}

AsyncIO::~AsyncIO() {
    valid_ = false;
    // Ends blocking waits. An event passed in is signalled too, which other users of it will see.
    shutdownEvent_->Set();
}

void AsyncIO::SetHandle(int handle) {
    handle_ = handle;
    // Set after the handle, so a thread that finds the object valid also finds the handle.
    valid_ = true;
}

std::string AsyncIO::Identity() const {
    return std::to_string(reinterpret_cast<uintptr_t>(this));
}

bool AsyncIO::ReadAsync(void* buffer, int32_t& length, AsynchOpBase* op) {
    if (!IsValid()) {
        KQ_LOG(LogId::MessagingTrace, "ReadAsync Called on Invalid AsynchIO " + Identity());
        delete op;
        return false;
    }
    KQLock_Guard guard(readLock_);
    platform::Overlapped block;
    block.event = readEvent_.GetHandle();
    // Noted before the call, as the operation may be gone afterwards.
    const bool blocking = op == nullptr;
    size_t transferred = 0;
    bool done = owner_->ReadIO(buffer, length, transferred, &block, op);
    if (!done) {
        done = WaitBlocking("Read", block, readTimeoutMs_, transferred);
        delete op;
    }
    // With an operation the length stays as it was; the count reaches the operation when it
    // completes.
    if (done && blocking)
        length = static_cast<int32_t>(transferred);
    return done;
}

bool AsyncIO::WriteAsync(const void* buffer, int32_t& length, AsynchOpBase* op) {
    if (!IsValid()) {
        KQ_LOG(LogId::MessagingTrace, "WriteAsync Called on Invalid AsynchIO " + Identity());
        delete op;
        return false;
    }
    KQLock_Guard guard(writeLock_);
    platform::Overlapped block;
    block.event = writeEvent_.GetHandle();
    size_t transferred = 0;
    bool done = owner_->WriteIO(buffer, length, transferred, &block, op);
    if (!done) {
        done = WaitBlocking("Write", block, writeTimeoutMs_, transferred);
        delete op;
    }
    // A short write counts as a failure: 60 of 100 bytes returns false. A count of 0 is let
    // through, as for a write that is only under way.
    if (done && transferred != 0 && transferred != static_cast<size_t>(length)) {
        KQ_LOG(LogId::Error, "**********NET: WriteAsync Partial WRITE COMPLETED to " + owner_->GetName() +
                                 " REQ=" + std::to_string(length) + " XFER=" + std::to_string(transferred) +
                                 " Failing IO*******");
        return false;
    }
    return done;
}

bool AsyncIO::WaitBlocking(const char* operation, platform::Overlapped& block, int32_t timeoutMs,
                           size_t& transferred) {
    // Read before anything else can overwrite errno, which tells pending I/O from a real failure.
    uint32_t lastError = static_cast<uint32_t>(errno);
    const bool waited = lastError == static_cast<uint32_t>(platform::kIoPending);
    std::string reason;
    if (waited) {
        // The order fixes the case numbers below: 0 is the shutdown, 1 the finished I/O.
        platform::WaitableEvent* events[] = {shutdownEvent_, block.event};
        switch (platform::WaitableEvent::WaitAny(events, timeoutMs)) {
        case 0:
            reason = "SHUTDOWN EVENT SIGNALLED";
            break;
        case 1:
            if (platform::GetOverlappedResult(&block, transferred))
                return true;
            lastError = static_cast<uint32_t>(errno);
            reason = "GetOverlappedResult Returned FALSE err=" + std::to_string(lastError);
            break;
        default:
            lastError = KQE_APP_IOTIMEOUT_REACHED;
            reason = "KQE_APP_IOTIMEOUT_REACHED timeout = " + std::to_string(timeoutMs);
            break;
        }
        // The block lives on the caller's stack, so the I/O must not go on using it after the
        // return.
        platform::CancelOverlapped(handle_.load(), &block);
    }
    // Quiet errors leave the last error code unchanged as well as the log.
    if (IsQuietError(lastError))
        return false;
    SetLastErrorCode(lastError);
    KQ_LOG(LogId::MessagingTrace, std::string("NET : ") + (waited ? "" : "NON") + " Blocking " + operation +
                                      " on " + owner_->GetName() + " FAILED: " + reason +
                                      " LastErr=" + std::to_string(lastError));
    return false;
}

} // namespace TheTovrik
