#pragma once

#include "util/ErrorStatus.h"
#include "util/Locks.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

namespace platform {
class WaitableEvent;
struct Overlapped;
} // namespace platform

class AsynchOpBase;

// Issues the reads and writes of one transport on its socket. With an operation a call starts
// overlapped I/O and returns; the operation completes later on the calling thread. Without one
// the call waits for the I/O, at most the direction's time-out or until the shutdown event.
// Reads are serialised among themselves, and so are writes, each for the whole call.
class AsyncIO : public virtual ErrorStatus {
public:
    static constexpr int kNoHandle = 0;
    static constexpr int32_t kWaitForever = -1;
    // The last error a blocking call leaves when its time-out expired.
    static constexpr uint32_t KQE_APP_IOTIMEOUT_REACHED = 0xE3FF0003;

    // The transport whose socket it is (ProtocolImpl), which does each primitive read and write.
    class Owner {
    public:
        // One read (write) of one buffer on the socket: with an operation on its own block and
        // the completion routine, true when done or under way; without, on the given block,
        // true only when done at once.
        virtual bool ReadIO(void* buffer, int32_t length, size_t& transferred, platform::Overlapped* block,
                            AsynchOpBase* op) = 0;
        virtual bool WriteIO(const void* buffer, int32_t length, size_t& transferred,
                             platform::Overlapped* block, AsynchOpBase* op) = 0;
        // The transport's name, for the log.
        virtual std::string GetName() = 0;

    protected:
        ~Owner() = default;
    };

    // Without a shutdown event it makes and owns one.
    AsyncIO(int handle, Owner* owner, platform::WaitableEvent* shutdownEvent, int32_t writeTimeoutMs,
            int32_t readTimeoutMs);
    ~AsyncIO() override;
    AsyncIO(const AsyncIO&) = delete;
    AsyncIO& operator=(const AsyncIO&) = delete;

    void SetHandle(int handle);
    bool IsValid() const { return valid_.load(); }

    // A failed call with an operation has deleted it: the caller must not touch it again.
    // A blocking read leaves the bytes read in length.
    bool ReadAsync(void* buffer, int32_t& length, AsynchOpBase* op);
    bool WriteAsync(const void* buffer, int32_t& length, AsynchOpBase* op);

private:
    // After a primitive returned false: waits when the I/O is under way. True with the bytes
    // moved when it then finished.
    bool WaitBlocking(const char* operation, platform::Overlapped& block, int32_t timeoutMs,
                      size_t& transferred);
    std::string Identity() const;

    const int32_t writeTimeoutMs_;
    const int32_t readTimeoutMs_;
    std::unique_ptr<KQEvent> ownShutdownEvent_;
    platform::WaitableEvent* const shutdownEvent_;
    std::atomic<int> handle_{kNoHandle};
    std::atomic<bool> valid_{false};
    Owner* const owner_;
    KQLocal_Lock readLock_;
    KQLocal_Lock writeLock_;
    KQEvent readEvent_;
    KQEvent writeEvent_;
};

} // namespace TheTovrik
