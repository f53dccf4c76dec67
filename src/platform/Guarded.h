#pragma once

#include <memory>

namespace TheTovrik::platform {

// Base of anything a non-owner may keep: windows, views, frames, fields, editors. Its life token
// dies with it, so every Guarded handle taken from it reads empty from then on. A copy is a new
// object with a token of its own: handles follow identity, never value. Classes that may meet in
// one object (windows, views, image interfaces) derive from it virtually, so that object has one
// token; fields, never windows, derive plainly and keep their copies free of it.
class GuardedTarget {
public:
    GuardedTarget() = default;
    GuardedTarget(const GuardedTarget&) {}
    GuardedTarget& operator=(const GuardedTarget&) { return *this; }
    ~GuardedTarget() = default;

    // Ends every handle at once, before the destructor runs: for objects whose teardown calls out
    // to code that might still reach them through a handle.
    void RevokeHandles() { token_ = std::make_shared<char>(); }

    std::weak_ptr<const char> LifeToken() const { return token_; }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>();
};

// A non-owning handle that reads empty once its target is gone. GUI-thread objects only: the
// target must not die on another thread while the handle is being read.
template <class T>
class Guarded {
public:
    Guarded() = default;
    Guarded(std::nullptr_t) {}
    Guarded(T* target) { Reset(target); }
    Guarded(T& target) { Reset(&target); }

    template <class U>
    Guarded(const Guarded<U>& other) : target_(other.Get()), token_(other.token_)
    {
    }

    void Reset(T* target = nullptr)
    {
        target_ = target;
        token_ = target != nullptr ? static_cast<const GuardedTarget*>(target)->LifeToken()
                                   : std::weak_ptr<const char>();
    }

    T* Get() const { return token_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // True for a handle that was set and whose target has gone since.
    bool Expired() const { return target_ != nullptr && token_.expired(); }

    friend bool operator==(const Guarded& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Guarded;

    T* target_ = nullptr;
    std::weak_ptr<const char> token_;
};

} // namespace TheTovrik::platform
