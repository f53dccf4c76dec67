/*
 * Spans a rectangle between a fixed start point and the moving pointer, erasing the old outline
 * before each change and drawing the new one after it.
 */
#include "views/RubberBandTracker.h"
#include "platform/gui/DC.h"
#include "platform/gui/Window.h"

#include <algorithm>

namespace TheTovrik {

void RubberBandTracker::SetWindow(platform::Window* window) {
    window_ = window;
}

void RubberBandTracker::Begin(int x, int y) {
    rect_ = platform::RECT{x, y, x, y};
    start_ = platform::POINT{x, y};
    current_ = start_;
    tracking_ = true;
    if (window_) {
        window_->SetCapture();
        DrawFocus();
    }
}

void RubberBandTracker::Track(int x, int y) {
    if (!tracking_)
        return;
    DrawFocus();
    current_ = platform::POINT{x, y};
    // Sorting the coordinates lets the drag go in any direction: start (50, 40) and pointer (20,
    // 70) give left 20, top 40, right 50, bottom 70.
    rect_ = platform::RECT{std::min(start_.x, x), std::min(start_.y, y), std::max(start_.x, x),
                           std::max(start_.y, y)};
    DrawFocus();
}

void RubberBandTracker::End(int x, int y) {
    if (!tracking_)
        return;
    Track(x, y);
    // Takes away the outline Track has just drawn; rect_ keeps the final rectangle for the caller.
    DrawFocus();
    if (window_)
        platform::Window::ReleaseCapture();
    tracking_ = false;
}

void RubberBandTracker::DrawFocus() {
    if (!window_)
        return;
    if (std::unique_ptr<platform::DC> dc = window_->GetClientDC())
        dc->DrawFocusRect(rect_);
}

} // namespace TheTovrik
