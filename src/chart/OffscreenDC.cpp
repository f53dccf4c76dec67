/*
 * Buffers one paint in a memory bitmap. GetDC builds the buffer once and gives it the target's
 * coordinates, and Flush copies it over, so drawing must come between the two calls.
 */
#include "chart/OffscreenDC.h"

#include <cstdlib>

namespace TheTovrik {

OffscreenDC::OffscreenDC(platform::DC* target, const ChartRect& rect) : target_(target), rect_(rect) {}

// bitmap_ is declared after memoryDC_ and so destroyed first; it must be deselected before that.
OffscreenDC::~OffscreenDC() {
    if (bitmap_)
        memoryDC_->SelectBitmap(previousBitmap_);
}

platform::DC* OffscreenDC::GetDC() {
    if (memoryDC_)
        return memoryDC_.get();
    memoryDC_ = platform::DC::CreateCompatibleDC();
    const platform::POINT origin = target_->LPtoDP(platform::POINT{0, 0});
    const platform::POINT corner = target_->LPtoDP(platform::POINT{rect_.Width(), rect_.Height()});
    // The mapping may flip an axis, so only the distance between the converted corners counts.
    const int width = std::abs(corner.x - origin.x);
    const int height = std::abs(corner.y - origin.y);
    // An empty rectangle leaves the context without a bitmap, and Flush then does nothing.
    if (width <= 0 || height <= 0)
        return memoryDC_.get();
    bitmap_ = platform::Bitmap::CreateCompatible(width, height);
    previousBitmap_ = memoryDC_->SelectBitmap(bitmap_.get());
    // Drawing with the target's logical coordinates lands in the buffer.
    memoryDC_->SetMapMode(target_->GetMapMode());
    // The rectangle's top left corner maps to pixel 0, 0 of the bitmap.
    memoryDC_->SetWindowOrg(rect_.left, rect_.top);
    memoryDC_->SetWindowExt(rect_.Width(), rect_.Height());
    memoryDC_->SetViewportOrg(0, 0);
    memoryDC_->SetViewportExt(width, height);
    return memoryDC_.get();
}

void OffscreenDC::Flush() {
    if (!bitmap_)
        return;
    target_->BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), *memoryDC_, rect_.left, rect_.top);
}

} // namespace TheTovrik
