/*
 * Moves the edges that belong to one grabbed handle of a rectangle and shows the result as a focus
 * outline. Begin comes first: it stores the rectangle, handle and last point that Track works
 * from, and Track and End return at once while no drag is running. Drawing the same outline twice
 * removes it, so Track changes the rectangle between two DrawFocus calls.
 */
#include "views/ResizeTracker.h"
#include "platform/gui/DC.h"
#include "platform/gui/Window.h"

namespace TheTovrik {

void ResizeTracker::SetWindow(platform::Window* window) {
    window_ = window;
}

using platform::CursorShape;

CursorShape ResizeTracker::GetHandleCursor(int handle) {
    static constexpr CursorShape kCursors[kHandleCount] = {
        CursorShape::SizeNWSE, CursorShape::SizeNS,   CursorShape::SizeNESW, CursorShape::SizeWE,
        CursorShape::SizeWE,   CursorShape::SizeNESW, CursorShape::SizeNS,   CursorShape::SizeNWSE,
    };
    return handle >= 0 && handle < kHandleCount ? kCursors[handle] : CursorShape::Arrow;
}

void ResizeTracker::Begin(int x, int y, const platform::RECT& rect, int handle) {
    tracking_ = true;
    // Kept even without a window: the rectangle is what the resize ends with.
    rect_ = rect;
    handle_ = handle;
    last_ = platform::POINT{x, y};
    if (!window_)
        return;
    platform::SetCursor(GetHandleCursor(handle));
    window_->SetCapture();
    DrawFocus();
}

void ResizeTracker::Track(int x, int y) {
    if (!tracking_)
        return;
    // Erases the outline while rect_ still holds the values it was drawn with; once rect_ has
    // changed, the old outline could no longer be removed.
    DrawFocus();
    const int dx = x - last_.x;
    const int dy = y - last_.y;
    bool applied = false;
    switch (handle_) {
    case 0:
        // A corner moves on both axes or on neither: crossing just one opposite edge refuses the
        // whole step.
        if ((applied = x <= rect_.right && y <= rect_.bottom)) {
            rect_.left += dx;
            rect_.top += dy;
        }
        break;
    case 1:
        if ((applied = y <= rect_.bottom))
            rect_.top += dy;
        break;
    case 2:
        if ((applied = x >= rect_.left && y <= rect_.bottom)) {
            rect_.right += dx;
            rect_.top += dy;
        }
        break;
    case 3:
        if ((applied = x <= rect_.right))
            rect_.left += dx;
        break;
    case 4:
        if ((applied = x >= rect_.left))
            rect_.right += dx;
        break;
    case 5:
        if ((applied = x <= rect_.right && y >= rect_.top)) {
            rect_.left += dx;
            rect_.bottom += dy;
        }
        break;
    case 6:
        if ((applied = y >= rect_.top))
            rect_.bottom += dy;
        break;
    case 7:
        if ((applied = x >= rect_.left && y >= rect_.top)) {
            rect_.right += dx;
            rect_.bottom += dy;
        }
        break;
    default:
        break;
    }
    // A refused step leaves last_ alone, so the next accepted delta covers the whole way and the
    // edge stays with the pointer. With handle 3, left 10, right 50 and a start at x 10, x 60 is
    // refused; x 30 then gives dx 20 and left 30.
    if (applied)
        last_ = platform::POINT{x, y};
    DrawFocus();
}

void ResizeTracker::End(int x, int y) {
    if (!tracking_)
        return;
    Track(x, y);
    platform::SetCursor(CursorShape::Arrow);
    // Track has left the outline on the window, so this second drawing removes it.
    DrawFocus();
    if (window_)
        platform::Window::ReleaseCapture();
    tracking_ = false;
}

void ResizeTracker::DrawFocus() {
    if (!window_)
        return;
    if (std::unique_ptr<platform::DC> dc = window_->GetClientDC())
        dc->DrawFocusRect(rect_);
}

} // namespace TheTovrik
