#pragma once

#include "platform/Guarded.h"

namespace TheTovrik {

// The box a spin button sits beside: the arrows only say which way, the buddy decides what a step
// does.
class SpinButtonBuddy : public virtual platform::GuardedTarget {
public:
    virtual ~SpinButtonBuddy() = default;
    // An arrow was clicked, held or keyed: one step, up for delta > 0, down for delta < 0.
    virtual void OnDeltaPos(int delta) = 0;
};

} // namespace TheTovrik
