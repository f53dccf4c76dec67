/*
 * Gives the process one shared timer thread and forwards its calls to TimerThreadImpl, which holds
 * all the state.
 */
#include "util/TimerThread.h"

#include "util/Singleton.h"
#include "util/TimerThreadImpl.h"

namespace TheTovrik {

TimerThread* TimerThread::Instance() {
    return &Singleton<TimerThread>::Instance();
}

TimerThread::TimerThread() : impl_(std::make_unique<TimerThreadImpl>()) {}

// Defined here because unique_ptr needs the complete TimerThreadImpl to delete it, and the header
// only declares that class.
TimerThread::~TimerThread() = default;

bool TimerThread::Schedule(Timer* timer, uint32_t seconds, uint16_t milliseconds, uint32_t ownerThread) {
    return impl_->Schedule(timer, seconds, milliseconds, ownerThread);
}

bool TimerThread::Cancel(Timer* timer, int64_t waitMs) {
    return impl_->Cancel(timer, waitMs);
}

uint32_t TimerThread::GetThreadId() const {
    return impl_->GetThreadId();
}

void TimerThread::Reset() {
    impl_->Reset();
}

} // namespace TheTovrik
