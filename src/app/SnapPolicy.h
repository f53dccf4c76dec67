#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <vector>

namespace TheTovrik {

// The geometry of one frame drag: the borders of the area the frames live in and the other
// windows of the tab. Snap pulls a rectangle onto the nearest of their edges within the snap
// distance, on each axis on its own.
class SnapPolicy {
public:
    virtual ~SnapPolicy() = default;

    void Reset();
    void SetBounds(const platform::RECT& rect);
    void AddObstacle(const platform::RECT& rect);
    platform::RECT Snap(const platform::RECT& src, bool useEdges) const;

    // Twice the caption height, set by the workspace manager before a drag.
    void SetSnapDistance(int32_t distance) { snapDistance_ = distance; }

private:
    int32_t snapDistance_ = 0;
    std::vector<platform::RECT> obstacles_;
    std::vector<platform::RECT> edges_;
    // Each obstacle shrunk by half the snap distance: a rectangle reaching into one of these is
    // deep among the other windows and snaps to the borders only.
    std::vector<platform::RECT> occupied_;
    platform::RECT bounds_;
};

} // namespace TheTovrik
