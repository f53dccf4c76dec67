#include "app/ImageArea.h"

#include "app/FrameMetrics.h"
#include "app/WorkspaceWindow.h"
#include "platform/Guarded.h"
#include "platform/gui/FrameWnd.h"

#include <algorithm>

namespace TheTovrik {

using platform::POINT;
using platform::RECT;
using platform::SIZE;

namespace {

// A caption bar that a change of the area moved off its place, and that place, counted from the
// area's bottom-left corner: it goes back there when the area has room for it again. It counts
// as long as the bar stands where the area put it.
struct MovedBar {
    platform::Guarded<platform::FrameWnd> bar;
    RECT placedAt;
    POINT home;
};

std::vector<MovedBar> movedBars;
// The screens in the order they were last in use, the latest last.
std::vector<platform::Guarded<platform::FrameWnd>> usedOrder;
platform::Guarded<platform::FrameWnd> inUse;

WorkspaceFrame* AsScreen(platform::Window* window) {
    return dynamic_cast<WorkspaceFrame*>(window);
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Holds(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

bool ImageArea::IsFreePlace(const RECT& place, const std::vector<RECT>& taken) {
    return std::none_of(taken.begin(), taken.end(), [&](const RECT& other) { return Overlap(other, place); });
}

RECT ImageArea::FirstFreePlace(const RECT& area, const std::vector<RECT>& taken) {
    const SIZE size{FrameMetrics::kMinimizedWidth, FrameMetrics::kCaptionHeight + 2 * FrameMetrics::kFrameBorder};
    const int columns = std::max(1, area.Width() / size.cx);
    for (int slot = 0;; ++slot) {
        const int left = area.left + (slot % columns) * size.cx;
        const int top = area.bottom - (slot / columns + 1) * size.cy;
        const RECT place{left, top, left + size.cx, top + size.cy};
        // An area full of caption bars takes the next one over its top row.
        if (IsFreePlace(place, taken) || top <= area.top)
            return place;
    }
}

void ImageArea::KeepBars(const platform::Window& parent, const std::vector<platform::FrameWnd*>& frames,
                         const RECT& before, const RECT& after) {
    std::erase_if(movedBars, [](const MovedBar& moved) {
        return !moved.bar || !moved.bar->IsIconic() || moved.bar->GetWindowRect() != moved.placedAt;
    });
    struct Bar {
        platform::FrameWnd* frame;
        POINT home;
    };
    // As the desktop keeps minimised windows, each bar keeps its place counted from the area's
    // bottom-left corner; one the area moved before wants back to where it was then.
    std::vector<Bar> bars;
    for (platform::FrameWnd* frame : frames) {
        if (frame->GetParent() != &parent || !frame->IsIconic())
            continue;
        const auto moved = std::find_if(movedBars.begin(), movedBars.end(),
                                        [&](const MovedBar& m) { return m.bar.Get() == frame; });
        const RECT now = frame->GetWindowRect();
        bars.push_back({frame, moved != movedBars.end() ? moved->home
                                                        : POINT{now.left - before.left, before.bottom - now.bottom}});
    }
    // In their order: the bottom row from the left first, then the rows above it.
    std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
        return a.home.y != b.home.y ? a.home.y < b.home.y : a.home.x < b.home.x;
    });
    // The bars of a tab not in front stand apart from those shown.
    std::vector<std::pair<platform::FrameWnd*, RECT>> placed;
    const auto takenFor = [&placed](const platform::FrameWnd* bar) {
        std::vector<RECT> taken;
        for (const auto& [other, place] : placed) {
            if (other->IsWindowVisible() == bar->IsWindowVisible())
                taken.push_back(place);
        }
        return taken;
    };
    // A bar whose place does not fit, or lies on another, takes the first place left free, in the
    // bars' order.
    std::vector<Bar> away;
    for (const Bar& bar : bars) {
        const RECT now = bar.frame->GetWindowRect();
        const RECT wanted{after.left + bar.home.x, after.bottom - bar.home.y - now.Height(),
                          after.left + bar.home.x + now.Width(), after.bottom - bar.home.y};
        if (Holds(after, wanted) && IsFreePlace(wanted, takenFor(bar.frame))) {
            placed.emplace_back(bar.frame, wanted);
            std::erase_if(movedBars, [&](const MovedBar& m) { return m.bar.Get() == bar.frame; });
        } else {
            away.push_back(bar);
        }
    }
    for (const Bar& bar : away) {
        const RECT place = FirstFreePlace(after, takenFor(bar.frame));
        placed.emplace_back(bar.frame, place);
        std::erase_if(movedBars, [&](const MovedBar& m) { return m.bar.Get() == bar.frame; });
        movedBars.push_back({platform::Guarded<platform::FrameWnd>(bar.frame), place, bar.home});
    }
    for (const auto& [bar, place] : placed) {
        if (bar->GetWindowRect() != place)
            bar->platform::FrameWnd::MoveWindow(place);
    }
}

void ImageArea::HandOn(platform::FrameWnd& leaving, Leave how) {
    if (inUse.Get() != &leaving || (how == Leave::Minimised && !leaving.IsIconic()))
        return;
    // A minimise keeps the screen in use when no other is shown, as the desktop keeps it; a screen
    // closed or hidden hands on to a caption bar then, or to none.
    if (platform::FrameWnd* next = NextShownFrame(leaving, how != Leave::Minimised))
        AsScreen(next)->Activate();
    else if (how != Leave::Minimised)
        AsScreen(&leaving)->Deactivate();
}

void ImageArea::FollowTabInFront() {
    if (platform::FrameWnd* active = inUse.Get(); active && !active->IsWindowVisible())
        HandOn(*active, Leave::Hidden);
}

platform::FrameWnd* ImageArea::InUse() {
    return inUse.Get();
}

void ImageArea::NoteActive(platform::FrameWnd& frame, bool active) {
    if (!active) {
        if (inUse.Get() == &frame)
            inUse.Reset();
        return;
    }
    inUse.Reset(&frame);
    std::erase_if(usedOrder, [&](const platform::Guarded<platform::FrameWnd>& used) {
        return !used || used.Get() == &frame;
    });
    usedOrder.emplace_back(&frame);
}

platform::FrameWnd* ImageArea::NextShownFrame(const platform::FrameWnd& leaving, bool barsToo) {
    const auto shown = [&leaving](platform::FrameWnd* frame, bool bar) {
        return frame && AsScreen(frame) && frame != &leaving && frame->GetParent() == leaving.GetParent() && frame->IsWindowVisible() &&
               frame->IsIconic() == bar;
    };
    // Inside the image area the stacking tells which was in front last; a screen comes before a
    // caption bar.
    if (leaving.GetParent()) {
        const std::vector<platform::Window*> siblings = leaving.GetSiblingsBottomFirst();
        for (const bool bar : {false, true}) {
            if (bar && !barsToo)
                break;
            for (auto sibling = siblings.rbegin(); sibling != siblings.rend(); ++sibling) {
                if (auto* frame = dynamic_cast<platform::FrameWnd*>(*sibling); shown(frame, bar))
                    return frame;
            }
        }
        return nullptr;
    }
    // Windows of their own: the one last in use. The window system activates no minimised window.
    for (auto used = usedOrder.rbegin(); used != usedOrder.rend(); ++used) {
        if (shown(used->Get(), false))
            return used->Get();
    }
    return nullptr;
}

} // namespace TheTovrik
