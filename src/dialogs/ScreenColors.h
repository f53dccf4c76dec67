#pragma once

#include "platform/Guarded.h"

#include <functional>

namespace TheTovrik {

// The screen colours of an image view: colour-table entries of its background and foreground,
// which the view paints with at once when asked.
class ScreenColors : public virtual platform::GuardedTarget {
public:
    virtual ~ScreenColors() = default;
    virtual int GetScreenBackgroundColor() const = 0;
    virtual int GetScreenForegroundColor() const = 0;
    virtual void SetScreenBackgroundColor(int index) = 0;
    virtual void SetScreenForegroundColor(int index) = 0;
    virtual void RepaintNow() = 0;
};

// The image view active in the main window, null when there is none; the views install the source.
using ActiveScreenSource = std::function<ScreenColors*()>;
void SetActiveScreenSource(ActiveScreenSource source);
ScreenColors* GetActiveScreen();

} // namespace TheTovrik
