/*
 * Turns a firing into a call of a bound member function, which Bind can replace between firings.
 */
#pragma once

#include "util/Timer.h"

#include <mutex>
#include <string>

namespace TheTovrik {

// A timer whose routine is a member function of an object it does not own.
template <class T> class TimerAdaptor final : public Timer {
public:
    using Member = void (T::*)();

    TimerAdaptor(T* object, Member member, std::string name, bool periodic, bool autoDelete)
        : Timer(periodic, autoDelete), object_(object), member_(member), name_(std::move(name)) {}
    // The base destructor would be too late: a firing in progress still uses bindLock_.
    ~TimerAdaptor() override { Disarm(); }

    void Timeout() override {
        T* object;
        Member member;
        {
            // Object and member are copied as a pair and called after the lock is released, so the
            // routine may itself call Bind.
            std::lock_guard guard(bindLock_);
            object = object_;
            member = member_;
        }
        (object->*member)();
    }
    std::string GetName() const override { return name_; }

    // Does not wait for a call already started on the old object.
    void Bind(T* object, Member member) {
        std::lock_guard guard(bindLock_);
        object_ = object;
        member_ = member;
    }

private:
    std::mutex bindLock_;
    T* object_;
    Member member_;
    const std::string name_;
};

} // namespace TheTovrik
