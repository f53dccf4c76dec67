#pragma once

#include "session/CommandNotification.h"

namespace TheTovrik {

// Forwards the notification to a member function of a target it does not own; a virtual member
// dispatches on the target's dynamic type.
template <class T> class CommandNotificationAdaptor final : public CommandNotification {
public:
    using Member = void (T::*)(AsyncCommand*);

    CommandNotificationAdaptor(T* target, Member member) : target_(target), member_(member) {}

    void Notify(AsyncCommand* command) override { (target_->*member_)(command); }

private:
    T* target_;
    Member member_;
};

} // namespace TheTovrik
