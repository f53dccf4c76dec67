#pragma once

#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

namespace platform {
class Window;
} // namespace platform

// The layout designer's rubber band: a rectangle spanned from the press point to the pointer,
// drawn as an XOR focus rectangle on its window. Without a window it draws nothing and takes no
// capture. GUI thread only.
class RubberBandTracker {
public:
    // The tracker may outlive the window it draws on; it then draws nothing.
    void SetWindow(platform::Window* window);
    platform::Window* GetWindow() const { return window_.Get(); }

    void Begin(int x, int y);
    void Track(int x, int y);
    void End(int x, int y);

    bool IsTracking() const { return tracking_; }
    const platform::RECT& GetRect() const { return rect_; }
    platform::POINT GetStartPoint() const { return start_; }
    platform::POINT GetCurrentPoint() const { return current_; }

private:
    // XOR, so a second call erases the first.
    void DrawFocus();

    bool tracking_ = false;
    platform::Guarded<platform::Window> window_;
    platform::RECT rect_;
    platform::POINT start_;
    platform::POINT current_;
};

} // namespace TheTovrik
