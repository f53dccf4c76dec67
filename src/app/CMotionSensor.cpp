/*
 * Latches movement once either axis strays further than its threshold, even if the pointer
 * returns.
 */
#include "app/CMotionSensor.h"

#include <cstdlib>

namespace TheTovrik {

void CMotionSensor::OnMouseMove(platform::POINT screen) {
    if (moved_)
        return;
    moved_ = std::abs(screen.x - start_.x) > thresholdX_ || std::abs(screen.y - start_.y) > thresholdY_;
}

} // namespace TheTovrik
