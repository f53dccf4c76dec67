/*
 * Implements the named mutex, the events and the shutdown signal on top of the platform layer.
 * KQMutex_Lock pairs the platform mutex with an owner record that has to change in step with it.
 * Shuttable uses a manual-reset event, so once signalled it stays so for every waiter.
 */
#include "util/Locks.h"

#include "platform/Clock.h"
#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <sched.h>

namespace TheTovrik {

bool IsDebuggerAttached() {
    return platform::IsDebuggerPresent();
}

uint32_t KQLocal_Lock::CurrentThread() {
    return platform::CurrentThreadId();
}

uint32_t KQLocal_Lock::CurrentProcess() {
    return platform::CurrentProcessId();
}

uint32_t KQLocal_Lock::AcquireTick() {
    return platform::GetCoarseTickCount();
}

// The mutex takes its name from info_, which therefore has to stay declared before mutex_.
KQMutex_Lock::KQMutex_Lock(const char* name) : info_(name), mutex_(info_.GetName()) {
    if (mutex_.Error() != 0)
        KQ_THROW_OS(mutex_.Error());
}

int32_t KQMutex_Lock::Acquire(int64_t timeoutMs) {
    platform::WaitResult r = mutex_.Acquire(timeoutMs);
    // A time-out or failure leaves the owner record alone and is returned for the caller to
    // handle.
    if (r == platform::WaitAcquired)
        info_.OnAcquire();
    return r;
}

KQLockInfo KQMutex_Lock::GetLockInfo() const {
    KQLockInfo copy(info_);
    platform::NamedMutex::Holder holder;
    // Recursion 0 means nobody holds the mutex through this object, so the holder recorded with
    // the mutex is put into the copy.
    if (copy.GetRecursion() == 0 && mutex_.ReadHolder(holder))
        copy.SetHolder(holder.processId, holder.threadId, 1, holder.acquireTick);
    return copy;
}

int KQMutex_Lock::Release() {
    int remaining = info_.GetRecursion() - 1;
    // The record is updated while the mutex is still held; after the release another thread could
    // acquire it and write the record at the same time.
    info_.OnRelease();
    mutex_.Release();
    return remaining;
}

KQEvent::KQEvent(bool manualReset, bool initialState, const char* name, const char* prefix)
    : event_(manualReset, initialState) {
    // A name longer than 63 characters is cut to fit, with its NUL, into name_.
    std::snprintf(name_, kNameSize, "%s", name ? name : MakeDefaultLockName(prefix, this).c_str());
}

void KQEvent::Set() {
    event_.Set();
}

void KQEvent::Reset() {
    event_.Reset();
}

bool KQEvent::Wait(int64_t timeoutMs) {
    return event_.Wait(timeoutMs);
}

Shuttable::Shuttable() : shutdownEvent_(true, false, nullptr, "Shuttable::ShutEvt") {}

bool Shuttable::Shutdown() {
    try {
        shutdownEvent_.Set();
    } catch (const OSException&) {
        return false;
    }
    sched_yield();
    return true;
}

// Asked on every post to a queue: a look at the event, not a wait on it.
bool Shuttable::IsRunning() {
    // Shutdown does not clear running_, so the event has to be looked at as well.
    return running_.load() && !shutdownEvent_.GetHandle()->IsSignalled();
}

} // namespace TheTovrik
