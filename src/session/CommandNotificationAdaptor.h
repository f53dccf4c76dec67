#pragma once

#include "platform/Guarded.h"
#include "session/CommandNotification.h"

#include <type_traits>

namespace TheTovrik {

// Forwards the notification to a member function of a target it does not own; a virtual member
// dispatches on the target's dynamic type. A target that can go before the reply comes (a view)
// is held through a guarded handle, and a notification for a target gone reaches nobody.
template <class T> class CommandNotificationAdaptor final : public CommandNotification {
public:
    using Member = void (T::*)(AsyncCommand*);

    CommandNotificationAdaptor(T* target, Member member) : target_(target), member_(member) {}

    void Notify(AsyncCommand* command) override {
        if (T* target = Target())
            (target->*member_)(command);
    }

private:
    using Holder = std::conditional_t<std::is_base_of_v<platform::GuardedTarget, T>, platform::Guarded<T>, T*>;

    T* Target() const {
        if constexpr (std::is_pointer_v<Holder>)
            return target_;
        else
            return target_.Get();
    }

    Holder target_;
    Member member_;
};

} // namespace TheTovrik
