#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace TheTovrik::platform {

// The timers of the GUI thread, timed by the layer's clock. A Qt timer wakes the loop when the
// next one is due; tests that install a manual clock advance it and call RunDue instead.
class GuiTimerQueue {
public:
    using Callback = std::function<void()>;

    // The one queue; never destroyed, so timers may be killed by static destructors at exit.
    static GuiTimerQueue& Instance();

    // Returns the timer's id (never 0). A period below 1 ms is taken as 1 ms.
    int Add(int64_t periodMs, bool oneShot, Callback callback);
    bool Remove(int id);
    bool Contains(int id) const;
    // Fires every timer due by now, each at most once: a periodic timer that fell behind is
    // coalesced, as the platform coalesces timer messages.
    void RunDue();

private:
    struct Entry {
        int64_t due;
        int64_t period;
        bool oneShot;
        Callback callback;
    };

    GuiTimerQueue();
    void Rearm();

    std::map<int, Entry> entries_;
    int nextId_ = 1;
    bool running_ = false;
    std::unique_ptr<QTimer> wake_;
    // The due time wake_ was started for: the queue is run at every turn of the message loop, and
    // starting the timer again for the same moment would cost a turn as much as running it.
    int64_t armedDue_ = 0;
};

} // namespace TheTovrik::platform
