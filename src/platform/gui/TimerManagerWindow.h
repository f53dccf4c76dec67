#pragma once

#include "platform/gui/GuiTypes.h"

#include <memory>
#include <vector>

namespace TheTovrik {

// Counts every running KQTimer down on one window timer of 100 ms. Timers due within a cycle
// of 100 ticks sit in the near list and are counted every tick; the others wait in the far list
// and are counted once per cycle. GUI thread only.
class TimerManagerWindow {
public:
    static constexpr platform::UINT TimerId = 10;
    static constexpr platform::UINT TickMs = 100;
    static constexpr int CycleTicks = 100;

    // What the manager counts down (a KQTimer): the manager keeps its countdown and calls
    // OnTimer when it reaches 0.
    class Countdown {
    public:
        // Called on the GUI thread when the countdown reaches 0. May start, restart or stop any
        // timer, this one included.
        virtual void OnTimer() = 0;

    protected:
        Countdown() = default;
        Countdown(int interval, bool oneShot) : interval_(interval), oneShot_(oneShot) {}
        ~Countdown() = default;

        int interval_ = 0;
        int countdown_ = -1;
        bool oneShot_ = false;

    private:
        friend class TimerManagerWindow;

        // Registered while a tick was being processed: it does not reach 0 before the next tick.
        bool startedInTick_ = false;
    };

    // The one manager, made on first use and never destroyed, so timers that outlive main
    // (static objects) can still unregister.
    static TimerManagerWindow& Instance();

    void Add(Countdown* timer);
    int Remove(Countdown* timer);
    void OnTick();

    // Ticks left in the current cycle of 100.
    int GetCycle() const { return cycle_; }
    size_t NearCount() const { return near_.size(); }
    size_t FarCount() const { return far_.size(); }

private:
    class TickWindow;

    TimerManagerWindow();
    // The window needs the GUI application; a manager first used before it exists makes its
    // window when the next timer starts.
    void EnsureWindow();
    static void RemoveFrom(std::vector<Countdown*>& list, Countdown* timer, bool leaveHole);
    void MoveFarTimersDown();

    std::vector<Countdown*> near_;
    std::vector<Countdown*> far_;
    std::unique_ptr<TickWindow> window_;
    int cycle_ = CycleTicks;
    bool inTick_ = false;
};

} // namespace TheTovrik
