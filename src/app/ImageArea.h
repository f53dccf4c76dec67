#pragma once

#include "platform/gui/GuiTypes.h"

#include <vector>

namespace TheTovrik {

namespace platform {
class FrameWnd;
class Window;
}

// What the image frames share as the area they live in: where the caption bars of the minimised
// ones stand as the area changes, and which screen the user works in next when the one in use
// goes out of sight. It reaches the screens as frame windows that are workspace frames. GUI thread
// only.
class ImageArea {
public:
    // How the screen in use went out of sight.
    enum class Leave { Minimised, Closed, Hidden };

    // The first place of a caption bar along the bottom of the area that none of `taken`
    // overlaps: from the left, rows upwards.
    static platform::RECT FirstFreePlace(const platform::RECT& area, const std::vector<platform::RECT>& taken);
    // Whether a bar at `place` lies on none of `taken`.
    static bool IsFreePlace(const platform::RECT& place, const std::vector<platform::RECT>& taken);
    // The caption bars of the frames minimised in the parent's image area, as that area changes
    // from `before` to `after`: each stays inside it, along its bottom.
    static void KeepBars(const platform::Window& parent, const std::vector<platform::FrameWnd*>& frames,
                         const platform::RECT& before, const platform::RECT& after);

    // `leaving` went out of sight: when it was the screen in use, the next one shown takes over,
    // as the desktop's MDI hands on the active child.
    static void HandOn(platform::FrameWnd& leaving, Leave how);
    // After the tab in front changed: the screen in use, when the tab left behind took it out of
    // sight, hands on to one the tab in front shows, or to none.
    static void FollowTabInFront();
    // The screen in use, and the order the screens were last in use, for windows of their own,
    // whose stacking the window system does not tell.
    static void NoteActive(platform::FrameWnd& frame, bool active);
    // The screen in use, or null.
    static platform::FrameWnd* InUse();

private:
    static platform::FrameWnd* NextShownFrame(const platform::FrameWnd& leaving, bool barsToo);
};

} // namespace TheTovrik
