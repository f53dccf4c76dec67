#pragma once

#include "platform/gui/TimerManagerWindow.h"

namespace TheTovrik {

// A GUI-thread timer counted in ticks of 100 ms by the TimerManagerWindow. All operations belong
// to the GUI thread.
class KQTimer : public TimerManagerWindow::Countdown {
public:
    KQTimer() = default;
    // Unregisters a running timer.
    virtual ~KQTimer();
    KQTimer(const KQTimer&) = delete;
    KQTimer& operator=(const KQTimer&) = delete;

    // Called when the countdown reaches 0 (Countdown::OnTimer).
    void OnTimer() override = 0;

    void Start(int interval, bool oneShot);
    // A fresh countdown of the interval; an interval below 1 leaves the timer stopped.
    void Restart();
    // Takes effect at the next Start or Restart.
    void SetInterval(int interval) { interval_ = interval; }
    // The countdown it had (ticks left, plus the ticks elapsed in the current cycle for a timer
    // due beyond it), or -1 when it was not running.
    int Stop();
    bool IsRunning() const { return countdown_ >= 0; }
    int GetInterval() const { return interval_; }
    bool IsOneShot() const { return oneShot_; }

protected:
    // Sets the interval without starting the timer.
    KQTimer(int interval, bool oneShot) : Countdown(interval, oneShot) {}
};

// Binds a timer to a member function of another object.
template <class T> class KQTimerAdaptor : public KQTimer {
public:
    using Member = void (T::*)();
    KQTimerAdaptor(T& object, Member member) : object_(&object), member_(member) {}
    void OnTimer() override { (object_->*member_)(); }

private:
    T* object_;
    Member member_;
};

} // namespace TheTovrik
