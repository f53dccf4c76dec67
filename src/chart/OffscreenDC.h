#pragma once

#include "chart/ChartTypes.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"

#include <memory>

namespace TheTovrik {

// A double buffer for one paint: drawing goes into a memory bitmap the size of the rectangle,
// in the target's logical coordinates, and Flush copies it to the target in one step.
class OffscreenDC {
public:
    // The target is not owned; rect is in its logical coordinates.
    OffscreenDC(platform::DC* target, const ChartRect& rect);
    ~OffscreenDC();
    OffscreenDC(const OffscreenDC&) = delete;
    OffscreenDC& operator=(const OffscreenDC&) = delete;

    // The memory device context, made with its bitmap on the first call.
    platform::DC* GetDC();
    // Copies the buffer to the target; nothing before the first GetDC.
    void Flush();

private:
    platform::DC* target_;
    ChartRect rect_;
    std::unique_ptr<platform::DC> memoryDC_;
    std::unique_ptr<platform::Bitmap> bitmap_;
    platform::Bitmap* previousBitmap_ = nullptr;
};

} // namespace TheTovrik
