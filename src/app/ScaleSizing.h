#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

// The sizing rules of an image frame in Scale mode, where the image is zoomed to the window and
// the window keeps the image's aspect ratio.
namespace ScaleSizing {

// The edge being dragged, as the sizing message numbers it.
enum Edge : int {
    kLeft = 1,
    kRight = 2,
    kTop = 3,
    kTopLeft = 4,
    kTopRight = 5,
    kBottom = 6,
    kBottomLeft = 7,
    kBottomRight = 8,
};

inline constexpr platform::SIZE kMaxTrack{3400, 2000};

// The largest window in Scale mode; a window already at one limit keeps its other side.
platform::SIZE MaxTrackSize(platform::SIZE window);

struct Result {
    platform::RECT rect;
    double zoom = 0;
};

// The proposed rectangle for the dragged edge made to fit the image; frameExtra is what the
// window adds around the image. The height is always the image's at the zoom of the width. An
// image without width or height keeps the rectangle and the zoom.
Result Apply(int edge, const platform::RECT& proposed, platform::SIZE frameExtra, platform::SIZE maxTrack,
             platform::SIZE image, double zoom);

} // namespace ScaleSizing
} // namespace TheTovrik
