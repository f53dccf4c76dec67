/*
 * Turns each message of one window timer into a pass over the near list that fires the timers
 * reaching 0, sweeps out removed entries and, when a cycle ends, pulls timers over from the far
 * list. Add picks a list by the interval, and Remove finds it again from the countdown alone, so a
 * countdown in the far list has to stay above CycleTicks. OnTimer may add and remove timers in the
 * middle of a pass, which inTick_ tells both methods.
 */
#include "platform/gui/TimerManagerWindow.h"
#include "platform/gui/Window.h"

#include <algorithm>

namespace TheTovrik {

class TimerManagerWindow::TickWindow final : public platform::Window {
public:
    explicit TickWindow(TimerManagerWindow& manager) : manager_(manager) {}

protected:
    void OnTimer(platform::UINT id) override {
        if (id == TimerId)
            manager_.OnTick();
    }

private:
    TimerManagerWindow& manager_;
};

TimerManagerWindow& TimerManagerWindow::Instance() {
    static TimerManagerWindow* manager = new TimerManagerWindow();
    return *manager;
}

TimerManagerWindow::TimerManagerWindow() : window_(std::make_unique<TickWindow>(*this)) {
    near_.reserve(128);
    far_.reserve(128);
    EnsureWindow();
}

void TimerManagerWindow::EnsureWindow() {
    if (window_->GetSafeHwnd() == 0 && window_->CreateMessageOnly("TimerManagerWindow"))
        window_->SetTimer(TimerId, TickMs);
}

void TimerManagerWindow::Add(Countdown* timer) {
    EnsureWindow();
    timer->countdown_ = timer->interval_;
    timer->startedInTick_ = inTick_ && timer->interval_ <= CycleTicks;
    if (timer->interval_ <= CycleTicks) {
        near_.push_back(timer);
    } else {
        // Far timers lose 100 at a cycle's end, so the ticks already gone in this cycle are added
        // beforehand. With 30 ticks left, interval 150 is stored as 220: 120 after 30 ticks, 20
        // after 100 more, then 20 near ticks.
        timer->countdown_ = timer->interval_ - cycle_ + CycleTicks;
        far_.push_back(timer);
    }
}

void TimerManagerWindow::RemoveFrom(std::vector<Countdown*>& list, Countdown* timer, bool leaveHole) {
    auto it = std::find(list.begin(), list.end(), timer);
    if (it == list.end())
        return;
    // During a tick the entry is only blanked, since moving the last one here could make the
    // running loop skip it.
    if (leaveHole) {
        *it = nullptr;
    } else {
        *it = list.back();
        list.pop_back();
    }
}

// For a far timer the returned count exceeds the ticks really left by 100 - cycle_.
int TimerManagerWindow::Remove(Countdown* timer) {
    const int countdown = timer->countdown_;
    if (countdown <= CycleTicks)
        RemoveFrom(near_, timer, inTick_);
    else
        RemoveFrom(far_, timer, false);
    timer->countdown_ = -1;
    return countdown;
}

void TimerManagerWindow::OnTick() {
    const bool wasInTick = inTick_;
    inTick_ = true;
    --cycle_;
    for (size_t i = 0; i < near_.size(); ++i) {
        Countdown* timer = near_[i];
        if (!timer || timer->countdown_ < 1 || timer->countdown_ > CycleTicks)
            continue;
        // A timer started during this tick may count down here but fires at the next tick at the
        // earliest: otherwise a timer restarting itself with interval 1 would never let go.
        if (timer->startedInTick_ && timer->countdown_ == 1)
            continue;
        if (--timer->countdown_ != 0)
            continue;
        timer->OnTimer();
        if (near_.size() <= i)
            break;
        // Read again, because OnTimer may have removed the timer and left a hole here.
        timer = near_[i];
        if (!timer)
            continue;
        if (timer->oneShot_) {
            near_[i] = nullptr;
            timer->countdown_ = -1;
        } else if (timer->interval_ <= CycleTicks) {
            timer->countdown_ = timer->interval_;
        } else {
            near_[i] = nullptr;
            timer->countdown_ = timer->interval_ + CycleTicks - cycle_;
            far_.push_back(timer);
        }
    }
    std::erase(near_, nullptr);
    for (Countdown* timer : near_)
        timer->startedInTick_ = false;
    if (cycle_ == 0) {
        cycle_ = CycleTicks;
        // Runs after the near pass, so a timer moved over is first counted at the next tick.
        MoveFarTimersDown();
    }
    inTick_ = wasInTick;
}

void TimerManagerWindow::MoveFarTimersDown() {
    for (size_t i = 0; i < far_.size();) {
        Countdown* timer = far_[i];
        timer->countdown_ -= CycleTicks;
        if (timer->countdown_ <= CycleTicks) {
            near_.push_back(timer);
            far_[i] = far_.back();
            far_.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace TheTovrik
