#pragma once

#include "platform/gui/GuiTypes.h"

#include <memory>
#include <vector>

namespace TheTovrik {

class KQTimer;

// Counts every running KQTimer down on one window timer of 100 ms. Timers due within a cycle
// of 100 ticks sit in the near list and are counted every tick; the others wait in the far list
// and are counted once per cycle. GUI thread only.
class TimerManagerWindow {
public:
    static constexpr platform::UINT TimerId = 10;
    static constexpr platform::UINT TickMs = 100;
    static constexpr int CycleTicks = 100;

    // The one manager, made on first use and never destroyed, so timers that outlive main
    // (static objects) can still unregister.
    static TimerManagerWindow& Instance();

    void Add(KQTimer* timer);
    int Remove(KQTimer* timer);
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
    static void RemoveFrom(std::vector<KQTimer*>& list, KQTimer* timer, bool leaveHole);
    void MoveFarTimersDown();

    std::vector<KQTimer*> near_;
    std::vector<KQTimer*> far_;
    std::unique_ptr<TickWindow> window_;
    int cycle_ = CycleTicks;
    bool inTick_ = false;
};

} // namespace TheTovrik
