#pragma once

#include "util/ThreadMap.h"

#include <cstdint>

namespace TheTovrik {

// Runs object.member(argument) in a given framework thread, at that thread's next alertable wait.
template <class T> class ThreadApcBinder {
public:
    using Member = void (T::*)(uintptr_t);

    ThreadApcBinder(T* object, Member member, uint32_t threadId)
        : object_(object), member_(member), threadId_(threadId) {}

    // False when the thread is not a running framework thread; nothing is queued then.
    bool QueueApc(uintptr_t argument) const {
        T* object = object_;
        Member member = member_;
        return ThreadMap::Instance().QueueTask(threadId_,
                                               [object, member, argument] { (object->*member)(argument); });
    }

    void SetThreadId(uint32_t threadId) { threadId_ = threadId; }
    uint32_t GetThreadId() const { return threadId_; }

private:
    T* object_;
    Member member_;
    uint32_t threadId_;
};

} // namespace TheTovrik
