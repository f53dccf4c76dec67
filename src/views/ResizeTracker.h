#pragma once

#include "platform/gui/Cursor.h"
#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

namespace platform {
class Window;
} // namespace platform

// The layout designer's resize tracker: one handle of a field rectangle follows the pointer as
// long as the pointer has not crossed the opposite edge. Handles are numbered 0 to 7: left-top,
// top, right-top, left, right, left-bottom, bottom, right-bottom. GUI thread only.
class ResizeTracker {
public:
    static constexpr int kHandleCount = 8;

    // The pointer shape that shows a handle.
    static platform::CursorShape GetHandleCursor(int handle);

    // The tracker may outlive the window it draws on; it then draws nothing.
    void SetWindow(platform::Window* window);
    platform::Window* GetWindow() const { return window_.Get(); }

    void Begin(int x, int y, const platform::RECT& rect, int handle);
    void Track(int x, int y);
    void End(int x, int y);

    bool IsTracking() const { return tracking_; }
    int GetHandle() const { return handle_; }
    const platform::RECT& GetRect() const { return rect_; }
    platform::POINT GetLastPoint() const { return last_; }

private:
    void DrawFocus();

    int handle_ = 0;
    bool tracking_ = false;
    platform::Guarded<platform::Window> window_;
    platform::RECT rect_;
    platform::POINT last_;
};

} // namespace TheTovrik
