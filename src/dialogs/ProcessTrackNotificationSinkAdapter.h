#pragma once

#include "dialogs/ProcessTrackNotificationSink.h"

namespace TheTovrik {

// Hands the one notification of a tracked process to a member function of its owner. Each
// tracked process takes an adapter of its own; the tracker frees it once it has delivered.
template <class T> class ProcessTrackNotificationSinkAdapter : public ProcessTrackNotificationSink {
public:
    using Handler = void (T::*)(ProcessWatch& watch, int stopped);

    ProcessTrackNotificationSinkAdapter(T& owner, Handler handler) : owner_(owner), handler_(handler) {}

    void ProcessEnded(ProcessWatch& watch, int stopped) override { (owner_.*handler_)(watch, stopped); }

private:
    T& owner_;
    Handler handler_;
};

} // namespace TheTovrik
