#pragma once

#include "util/Locks.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

namespace TheTovrik {

// Arithmetic that is safe between threads. Over KQNull_Lock it needs no lock object: the
// operations are atomic.
template <class T, class Lock> class KQSafe_Arith {
public:
    explicit KQSafe_Arith(T value = 0) : value_(value) {}
    T Increment() { return value_.fetch_add(1, std::memory_order_relaxed) + 1; }
    T Decrement() { return value_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    T Value() const { return value_.load(std::memory_order_acquire); }
    void Store(T value) { value_.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

// Intrusive reference count; the object deletes itself when the last reference goes.
template <class Counter = KQSafe_Arith<long, KQNull_Lock>> class KQRef_Counted {
public:
    virtual ~KQRef_Counted() = default;

    void AddRef() {
        // Nobody holds the object yet: only the thread wrapping it can reach it (another could not
        // know it stays alive), so the first reference needs no locked increment, which would wait
        // for every store made while building the object to drain.
        if (count_.Value() == 0) {
            count_.Store(1);
            return;
        }
        count_.Increment();
    }
    long Release() {
        // The last holder: no other thread can reach the count any more, so the object goes
        // without a locked decrement (which would wait for every earlier store to drain).
        if (count_.Value() == 1) {
            delete this;
            return 0;
        }
        long remaining = count_.Decrement();
        if (remaining == 0)
            delete this;
        return remaining;
    }
    long RefCount() const { return count_.Value(); }

protected:
    KQRef_Counted() = default;
    // A copy is a new object with no holders.
    KQRef_Counted(const KQRef_Counted&) : count_(0) {}
    KQRef_Counted& operator=(const KQRef_Counted&) { return *this; }

private:
    Counter count_{0};
};

// Readable name of a type, for diagnostics.
std::string DemangledTypeName(const std::type_info& type);

[[noreturn]] void ThrowNullDereference(const std::type_info& pointerType);

// Holds one reference to a counted object; refuses to dereference null.
template <class T> class KQRef_Ptr {
public:
    KQRef_Ptr(T* object = nullptr) : object_(object) {
        if (object_)
            object_->AddRef();
    }
    KQRef_Ptr(const KQRef_Ptr& other) : KQRef_Ptr(other.object_) {}
    KQRef_Ptr(KQRef_Ptr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U> KQRef_Ptr(const KQRef_Ptr<U>& other) : KQRef_Ptr(other.Raw()) {}
    ~KQRef_Ptr() {
        if (object_)
            object_->Release();
    }

    KQRef_Ptr& operator=(KQRef_Ptr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    T* Get() const {
        if (!object_)
            ThrowNullDereference(typeid(T*));
        return object_;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // The pointer without the null check, for tests of presence and hand-over.
    T* Raw() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    friend bool operator==(const KQRef_Ptr& a, const KQRef_Ptr& b) { return a.object_ == b.object_; }

private:
    T* object_;
};

// Non-intrusive counted pointer. Its count is not atomic: copies of one pointer are made and
// dropped by one thread at a time.
template <class T> class smartptr_ref {
public:
    smartptr_ref() = default;
    explicit smartptr_ref(T* object) : holder_(object ? new Holder{object, 1} : nullptr) {}
    smartptr_ref(const smartptr_ref& other) : holder_(other.holder_) {
        if (holder_)
            ++holder_->count;
    }
    smartptr_ref(smartptr_ref&& other) noexcept : holder_(std::exchange(other.holder_, nullptr)) {}
    ~smartptr_ref() { Release(); }

    smartptr_ref& operator=(smartptr_ref other) noexcept {
        std::swap(holder_, other.holder_);
        return *this;
    }

    void Release() {
        if (holder_ && --holder_->count == 0) {
            delete holder_->object;
            delete holder_;
        }
        holder_ = nullptr;
    }

    T* get() const { return holder_ ? holder_->object : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    int32_t use_count() const { return holder_ ? holder_->count : 0; }

private:
    struct Holder {
        T* object;
        int32_t count;
    };
    Holder* holder_ = nullptr;
};

} // namespace TheTovrik
