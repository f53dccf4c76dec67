#pragma once

#include "net/DispatchEntryBase.h"

namespace TheTovrik {

// Calls a member function of an object it does not own.
template <class T, class M> class RegularDispatchEntry final : public DispatchEntryBase<M> {
public:
    using Member = bool (T::*)(M);

    RegularDispatchEntry(T* object, Member member) : object_(object), member_(member) {}

    bool Invoke(M message) override { return (object_->*member_)(message); }

private:
    T* object_;
    Member member_;
};

} // namespace TheTovrik
